// Settings texts: every conversion in both directions in one table per kind, the refusals with
// their messages, and the reader of delimited texts.
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <functional>

#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/serialisation/ConversionChaine.h"

using namespace Qt::Literals::StringLiterals;
using C = TMethodesConversionChaine;

namespace {
TDateTime DateTime(int annee, int mois, int jour, int h = 0, int m = 0, int s = 0) {
  // Before day 0 the time of day still counts forward from midnight.
  const double jours = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(annee, mois, jour)));
  const double temps = (h * 3600 + m * 60 + s) / 86400.0;
  return jours >= 0 ? jours + temps : jours - temps;
}
}  // namespace

TEST(ConversionChaine, VersTexteEtRetour) {
  // Numbers.
  EXPECT_EQ(C::CardinalToString(5, 3), u"005"_s);
  EXPECT_EQ(C::StrCardinal(1234, 2), u"1234"_s);
  EXPECT_EQ(C::StrCardinal(4294967295u, 0), u"4294967295"_s);
  struct CasCardinal {
    QString texte;
    uint32_t valeur;
  };
  for (const CasCardinal& c : {CasCardinal{u"005"_s, 5}, {u"-1"_s, 4294967295u}, {u"2147483647"_s, 2147483647u},
                               {u"2147483648"_s, 0}, {u"12a"_s, 0}, {u""_s, 0}, {u"-"_s, 0}, {u"$FF"_s, 0}})
    EXPECT_EQ(C::StringToCardinal(c.texte), c.valeur) << c.texte.toStdString();

  // Booleans.
  EXPECT_EQ(C::StrBoolean(true), u"vrai"_s);
  EXPECT_EQ(C::BooleanToString(false), u"faux"_s);
  struct CasBooleen {
    QString texte;
    bool valeur;
  };
  for (const CasBooleen& c : {CasBooleen{u"1"_s, true}, {u"vrai"_s, true}, {u"True"_s, true}, {u"VRAI"_s, true},
                              {u"oui"_s, false}, {u"0"_s, false}, {u" 1"_s, false}, {u""_s, false}})
    EXPECT_EQ(C::StringToBoolean(c.texte), c.valeur) << c.texte.toStdString();

  // Dates.
  struct CasDate {
    TDateTime valeur;
    bool avecHeure;
    QString texte;
  };
  for (const CasDate& c : {CasDate{DateTime(2012, 3, 1, 9, 5, 0), true, u"01/03/2012 09:05:00"_s},
                           {DateTime(2012, 3, 1, 9, 5, 0), false, u"01/03/2012"_s},
                           {DateTime(2012, 3, 1), true, u"01/03/2012"_s},
                           {DateTime(1899, 12, 29, 6, 0, 0), true, u"29/12/1899 06:00:00"_s},
                           {DateTime(2024, 12, 31, 23, 59, 59), true, u"31/12/2024 23:59:59"_s}}) {
    EXPECT_EQ(C::TDateTimeToString(c.valeur, c.avecHeure), c.texte);
    EXPECT_DOUBLE_EQ(C::StringToTDateTime(c.texte, c.avecHeure),
                     c.avecHeure ? c.valeur : DateTime(2012, 3, 1));
  }
  EXPECT_DOUBLE_EQ(C::StringToTDateTime(u"1.3.2012 9:5:0"_s, true), DateTime(2012, 3, 1, 9, 5, 0));
  EXPECT_DOUBLE_EQ(C::StringToTDateTime(u"1.3.2012 9:5:0"_s, false), DateTime(2012, 3, 1));
  EXPECT_DOUBLE_EQ(C::StringToTDateTime(u"1/3/12"_s, false), DateTime(12, 3, 1));  // no century added
  EXPECT_DOUBLE_EQ(C::StringToTDateTime(u"1/3/2012 9"_s, true), DateTime(2012, 3, 1, 9, 0, 0));

  // Colours.
  struct CasCouleur {
    TColor valeur;
    QString texte;
  };
  for (const CasCouleur& c : {CasCouleur{255, u"#FF0000"_s}, {0x00FF0000, u"#0000FF"_s}, {0x00123456, u"#563412"_s},
                              {0, u"#000000"_s}}) {
    EXPECT_EQ(C::TColorToString(c.valeur), c.texte);
    EXPECT_EQ(C::StringToTColor(c.texte), c.valeur) << c.texte.toStdString();
  }
  EXPECT_EQ(C::TColorToString(0x12345678), u"#563412"_s);  // more than six digits: same rule
  EXPECT_EQ(C::StringToTColor(u"ff0000"_s), 255u);
  EXPECT_EQ(C::StringToTColor(u"#"_s), 0u);

  // Week sets.
  const QString dix = u"1010000001"_s;
  const TypeDomaine domaine = C::StringToTypeDomaine(dix + u"1111"_s.repeated(20));
  EXPECT_TRUE(domaine.Contient(1));
  EXPECT_FALSE(domaine.Contient(2));
  EXPECT_TRUE(domaine.Contient(52));
  const TypeDomaine court = C::StringToTypeDomaine(dix);
  EXPECT_EQ(court, TypeDomaine::DepuisListe({1, 3, 10}));
  EXPECT_EQ(C::TypeDomaineToString(court), dix + QString(42, u'0'));
  EXPECT_EQ(C::TypeDomaineToString(DomainePlein()), QString(52, u'1'));

  // Bit fields, alignments, font styles.
  EXPECT_EQ(C::TypeChampsDeBitsToString({true, false, true}), u"101"_s);
  EXPECT_EQ(C::TypeChampsDeBitsToString({}), QString());
  for (const TAlignment a : {TAlignment::taLeftJustify, TAlignment::taRightJustify, TAlignment::taCenter})
    EXPECT_EQ(C::StringToTAlignment(C::TAlignmentToString(a)), a);
  EXPECT_EQ(C::TAlignmentToString(TAlignment::taCenter), u"taCenter"_s);
  EXPECT_EQ(C::StringToTAlignment(u"tacenter"_s), TAlignment::taLeftJustify);
  const TFontStyles grasSouligne{TFontStyle::fsBold, TFontStyle::fsUnderline};
  EXPECT_EQ(C::TFontStylesToString(grasSouligne), u"fsBoldfsUnderline"_s);
  EXPECT_EQ(C::StringToTFontStyles(u"fsUnderline, fsBold"_s), grasSouligne);
  EXPECT_EQ(C::StringToTFontStyles(u"fsItalicfsStrikeOut"_s),
            (TFontStyles{TFontStyle::fsItalic, TFontStyle::fsStrikeOut}));
  EXPECT_EQ(C::TFontStylesToString({}), QString());
  EXPECT_TRUE(C::StringToTFontStyles(u"FSBOLD"_s).EstVide());
}

TEST(ConversionChaine, RefusAvecLeurMessage) {
  struct Cas {
    std::function<void()> appel;
    QString message;
  };
  const Cas cas[] = {
      {[] { (void)C::StringToTDateTime(u"31/02/2012"_s, false); },
       u"'31/02/2012' n'est pas une date et heure correcte"_s},
      {[] { (void)C::StringToTDateTime(QString(), true); }, u"'' n'est pas une date et heure correcte"_s},
      {[] { (void)C::StringToTDateTime(u"01/03/2012 24:00:00"_s, true); },
       u"'01/03/2012 24:00:00' n'est pas une date et heure correcte"_s},
      {[] { (void)C::StringToTDateTime(u"01/03/10000"_s, false); },
       u"'01/03/10000' n'est pas une date et heure correcte"_s},
      {[] { (void)C::StringToTColor(u"#GG0000"_s); }, u"'$000000GG' n'est pas une valeur entière correcte"_s},
      {[] { (void)C::StringToTColor(u"#-10000"_s); }, u"'$000000-1' n'est pas une valeur entière correcte"_s},
      {[] { (void)C::TDateTimeToString(std::nan(""), true); }, u"'nan' n'est pas une date et heure correcte"_s},
  };
  for (const Cas& c : cas) {
    try {
      c.appel();
      ADD_FAILURE() << "no error for " << c.message.toStdString();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ConversionChaine, LectureDeTextesDelimites) {
  QString texte = u"a;b;c"_s;
  EXPECT_EQ(C::DecodeTexte(texte, u";"_s), u"a"_s);
  EXPECT_EQ(texte, u"b;c"_s);
  texte = u"abc"_s;
  EXPECT_EQ(C::DecodeTexte(texte, u";"_s), u"abc"_s);
  EXPECT_EQ(texte, QString());
  texte = u"abc"_s;
  EXPECT_EQ(C::DecodeTexte(texte, QString()), u"abc"_s);
  EXPECT_EQ(texte, u"abc"_s);
  texte = u"un<>deux<>"_s;  // a separator of several characters, exact case
  EXPECT_EQ(C::DecodeTexte(texte, u"<>"_s), u"un"_s);
  EXPECT_EQ(C::DecodeTexte(texte, u"<>"_s), u"deux"_s);
  EXPECT_EQ(texte, QString());
  texte = u"aXbxc"_s;
  EXPECT_EQ(C::DecodeTexte(texte, u"x"_s), u"aXb"_s);

  // A settings text of entries ";" made of parts ":".
  QString reglages = u"NiveauSecurite:2;Actif:true;Nom:école;Port:-5;Poids:x"_s;
  QString entree = C::DecodeTexte(reglages, u";"_s);
  QString cle;
  int32_t niveau = -1;
  EXPECT_TRUE(C::DecodeString(entree, u":"_s, cle));
  EXPECT_EQ(cle, u"NiveauSecurite"_s);
  EXPECT_TRUE(C::DecodeInteger(entree, u":"_s, niveau));
  EXPECT_EQ(niveau, 2);
  EXPECT_EQ(entree, QString());

  entree = C::DecodeTexte(reglages, u";"_s);
  bool actif = false;
  EXPECT_TRUE(C::DecodeString(entree, u":"_s, cle));
  EXPECT_TRUE(C::DecodeBoolean(entree, u":"_s, actif));
  EXPECT_TRUE(actif);

  entree = C::DecodeTexte(reglages, u";"_s);
  QString nom;
  C::DecodeString(entree, u":"_s, cle);
  EXPECT_TRUE(C::DecodeString(entree, u":"_s, nom));
  EXPECT_EQ(nom, u"école"_s);

  entree = C::DecodeTexte(reglages, u";"_s);
  C::DecodeString(entree, u":"_s, cle);
  uint32_t port = 7;
  QString copie = entree;
  EXPECT_FALSE(C::DecodeCardinal(entree, u":"_s, port));  // negative
  EXPECT_EQ(port, 7u);
  EXPECT_EQ(entree, QString());  // consumed all the same
  int32_t signe = 0;
  EXPECT_TRUE(C::DecodeInteger(copie, u":"_s, signe));
  EXPECT_EQ(signe, -5);

  entree = C::DecodeTexte(reglages, u";"_s);
  C::DecodeString(entree, u":"_s, cle);
  int32_t poids = 3;
  EXPECT_FALSE(C::DecodeInteger(entree, u":"_s, poids));
  EXPECT_EQ(poids, 3);
  EXPECT_EQ(reglages, QString());

  struct CasBooleen {
    QString tete;
    bool lu;
    bool valeur;
  };
  for (const CasBooleen& c : {CasBooleen{u"1"_s, true, true}, {u"TRUE"_s, true, true}, {u"False"_s, true, false},
                              {u"0"_s, true, false}, {u"VRAI"_s, false, true}, {u"2"_s, false, true}}) {
    QString t = c.tete + u";suite"_s;
    bool v = true;
    EXPECT_EQ(C::DecodeBoolean(t, u";"_s, v), c.lu) << c.tete.toStdString();
    EXPECT_EQ(v, c.valeur) << c.tete.toStdString();
    EXPECT_EQ(t, u"suite"_s);
  }
  QString grand = u"4294967296:2147483648"_s;
  uint32_t cardinal = 9;
  EXPECT_FALSE(C::DecodeCardinal(grand, u":"_s, cardinal));
  EXPECT_FALSE(C::DecodeCardinal(grand, u":"_s, cardinal));
  EXPECT_EQ(cardinal, 9u);
}
