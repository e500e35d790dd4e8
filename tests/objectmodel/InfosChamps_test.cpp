/*
 * Checks the descriptions of types and fields that let generic code compare, serialise, print and
 * index records through untyped pointers. The types at the top are registered with names, offsets
 * and optional functions of their own; the tests then fetch a field descriptor by name and apply
 * its function at the record's address plus the field's offset. A type's own functions take
 * precedence over those chosen from its kind, and a null function means that the operation is not
 * available. The later tests cover key comparators built from field names and the byte stream that
 * carries the texts.
 */
#include "objectmodel/meta/InfosChamps.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <limits>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/Serialiseurs.h"

namespace {
enum class TCouleur : uint8_t { Rouge, Vert };
// Serves as the index type of TPoints, which is why its elements are named t[A] and t[B] rather
// than by number.
enum class TAB : uint8_t { A, B };

struct TPointChamps {
  int32_t x = 0;
  int32_t y = 0;
};
using TPoints = std::array<TPointChamps, 2>;

// Has its own comparator, serialiser and text. Those functions get the record's address and treat
// it as an integer, which works because Valeur is the first member.
struct TMesure {
  int32_t Valeur = 0;
};
// The reversed sign gives an order that differs from that of a plain integer.
int ComparerMesureInverse(const void* a, const void* b) { return -TBaseComparer::ComparerInteger(a, b); }
int SerialiserMesure(TypeModeSerialisation m, void* c, IFormatterTypesSimples* f) {
  return TBaseSerialiseur::SerialiserInteger(m, c, f);
}
QString TexteMesure(const void* p) {
  return QStringLiteral("m=") + QString::number(static_cast<const TMesure*>(p)->Valeur);
}
constexpr TStringReprDecl KReprMesure{&TexteMesure, nullptr};
// The order is comparator, serialiser, text; a null entry means the type brings none of its own.
constexpr TAttributsType KAttributsMesure{&ComparerMesureInverse, &SerialiserMesure, &KReprMesure};

// Gathers one field of each sort the tests need: simple types, an enumeration, a nested record, an
// array of records, a type with its own functions and a field without type description.
struct TFiche {
  QString Nom;
  uint32_t Numero = 0;
  int16_t Petit = 0;
  bool Actif = false;
  TCouleur Couleur = TCouleur::Rouge;
  TPointChamps Position;
  TPoints t{};
  TMesure Mesure;
  int64_t Grand = 0;
  double Reel = 0;
  std::array<int32_t, 2> Sans{};
};
}  // namespace

// Names are matched to values by position, so they must follow the order of the enumerators.
KR_TYPEINFO_ENUMERATION(TCouleur, "Rouge", "Vert")
KR_TYPEINFO_ENUMERATION(TAB, "A", "B")
KR_TYPEINFO_RECORD(TPointChamps, KR_CHAMP(TPointChamps, x), KR_CHAMP(TPointChamps, y))
KR_TYPEINFO(TPoints,
            AvecTypeIndex(TypeInfoTableauFixe<TPoints>("TPoints", TypeInfo<TPointChamps>(), 2), TypeInfo<TAB>()))
template <>
struct TTypeInfoDe<TMesure> {
  // Written out by hand to attach the attributes. As a specialisation, it has to come before
  // anything that uses the description of TMesure, such as the registration of TFiche.
  static constexpr TChampInfo Champs[] = {KR_CHAMP(TMesure, Valeur)};
  static constexpr TTypeInfo Info =
      AvecAttributs(TypeInfoRecord<TMesure>("TMesure", Champs), &KAttributsMesure);
};
// Sans is registered raw: it keeps a name and an offset, but its size reads as -1 and its type as
// null.
KR_TYPEINFO_RECORD(TFiche, KR_CHAMP(TFiche, Nom), KR_CHAMP(TFiche, Numero), KR_CHAMP(TFiche, Petit),
                   KR_CHAMP(TFiche, Actif), KR_CHAMP(TFiche, Couleur), KR_CHAMP(TFiche, Position),
                   KR_CHAMP(TFiche, t), KR_CHAMP(TFiche, Mesure), KR_CHAMP(TFiche, Grand),
                   KR_CHAMP(TFiche, Reel), KR_CHAMP_BRUT(TFiche, Sans))

TEST(Comparateurs, ValeursSimples) {
  // Comparators take addresses, so the operands can be kept as double for real numbers and dates
  // alike.
  struct Cas {
    TComparateur_ f;
    double a, b;
    int attendu;
  };
  // NaN equals itself and sorts below every number, even -1e300, so it has a fixed place in a
  // sort. The cases at 1.0 and 1e6 show a tolerance that grows with the size of the values: 1e-7
  // counts as equal at 1e6, while 1e-11 does not at 1.0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Cas cas[] = {
      {&TBaseComparer::ComparerReal, 1.0, 1.0 + 1e-13, 0},
      {&TBaseComparer::ComparerReal, 1.0, 1.0 + 1e-11, -1},
      {&TBaseComparer::ComparerReal, 1e6, 1e6 + 1e-7, 0},
      {&TBaseComparer::ComparerReal, nan, nan, 0},
      {&TBaseComparer::ComparerReal, nan, -1e300, -1},
      {&TBaseComparer::ComparerReal, -1e300, nan, 1},
      {&TBaseComparer::ComparerDouble, nan, 0.0, -1},
      {&TBaseComparer::ComparerDouble, 0.0, nan, 1},
      {&TBaseComparer::ComparerDouble, 2.0, 1.0, 1},
      // 3 and 28 March 2021, then March against April.
      {&TBaseComparer::ComparerMois, 44258.0, 44283.5, 0},
      {&TBaseComparer::ComparerMois, 44283.0, 44288.0, -1},
  };
  for (const Cas& c : cas) EXPECT_EQ(c.f(&c.a, &c.b), c.attendu) << c.a << " " << c.b;

  // The same four bytes are 2147483648 unsigned and -2147483648 signed, so the two comparators
  // must disagree.
  const uint32_t grand = 0x80000000u, petit = 1;
  EXPECT_EQ(TBaseComparer::ComparerCardinal(&grand, &petit), 1);
  EXPECT_EQ(TBaseComparer::ComparerInteger(&grand, &petit), -1);
  const QString a = QStringLiteral("abc"), b = QStringLiteral("ABC"), c = QStringLiteral("abd");
  EXPECT_EQ(TBaseComparer::ComparerTexte(&a, &b), 0);
  // Only the difference is checked here, not which of the two comes first.
  EXPECT_NE(TBaseComparer::ComparerString(&a, &b), 0);
  EXPECT_EQ(TBaseComparer::ComparerTexte(&b, &c), -1);
  const TGUID g1 = TGUID::DepuisChaine(QStringLiteral("{00000001-0000-0000-0000-000000000000}"));
  const TGUID g2 = TGUID::DepuisChaine(QStringLiteral("{00000100-0000-0000-0000-000000000000}"));
  EXPECT_EQ(TBaseComparer::ComparerTGUID(&g1, &g2), 1);  // memory order: first byte 01 against 00
}

TEST(RegistresTypes, AttributsEnregistrementsEtReplis) {
  using C = TInfosGlobalesComparateurs;
  using S = TInfosGlobalesSerialiseurs;
  using B = TBaseSerialiseur;
  // A null type gives null whatever the size.
  EXPECT_EQ(C::GetInfo(nullptr, 4), nullptr);
  EXPECT_EQ(S::GetInfo(nullptr, 4), nullptr);
  EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(nullptr, 4), nullptr);
  // Expected functions for each type. Comparator and serialiser are looked up separately, so one
  // can exist without the other: int64_t has only a comparator, float only a serialiser.
  struct Cas {
    PTypeInfo type;
    TComparateur_ comparateur;
    TSerialiseur_ serialiseur;
  };
  const Cas cas[] = {
      {TypeInfo<TMesure>(), &ComparerMesureInverse, &SerialiserMesure},
      {TypeInfo<uint32_t>(), &TBaseComparer::ComparerCardinal, &B::SerialiserCardinal},
      {TypeInfo<int32_t>(), &TBaseComparer::ComparerInteger, &B::SerialiserInteger},
      {TypeInfo<uint16_t>(), &TBaseComparer::ComparerWord, &B::SerialiserWord},
      {TypeInfo<uint8_t>(), &TBaseComparer::ComparerByte, &B::SerialiserByte},
      {TypeInfo<int16_t>(), &ComparerSmallInt, &B::SerialiserWord},
      {TypeInfo<int64_t>(), &TBaseComparer::ComparerInt64, nullptr},
      {TypeInfo<QString>(), &TBaseComparer::ComparerTexte, &B::SerialiserString},
      {TypeInfo<QChar>(), &TBaseComparer::ComparerChar, &B::SerialiserChar},
      {TypeInfo<bool>(), &TBaseComparer::ComparerBoolean, &B::SerialiserBool},
      {TypeInfo<TCouleur>(), &TBaseComparer::ComparerByte, nullptr},
      {TypeInfo<float>(), nullptr, &B::SerialiserSingle},
      {TypeInfo<double>(), &TBaseComparer::ComparerReal, &B::SerialiserReal},
      {TypeInfo<long double>(), nullptr, &B::SerialiserExtended},
      {&TypeInfoTDateTime, &TBaseComparer::ComparerDate, &B::SerialiserTDateTime},
      {TypeInfo<TGUID>(), &TBaseComparer::ComparerTGUID, nullptr},
      {TypeInfo<TPointChamps>(), nullptr, nullptr},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(C::GetInfo(c.type, c.type->Taille), c.comparateur) << c.type->Nom;
    EXPECT_EQ(S::GetInfo(c.type, c.type->Taille), c.serialiseur) << c.type->Nom;
  }
  // The address is compared, so the registered object itself must come back, not an equal one.
  EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(TypeInfo<TMesure>(), 4), &KReprMesure);
  EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(TypeInfo<int32_t>(), 4), nullptr);
  // Read as unsigned words, -1 would be 65535 and compare greater than 1; the result -1 shows that
  // the sign is respected, although int16_t shares its serialiser with uint16_t.
  const int16_t moins = -1, plus = 1;
  EXPECT_EQ(C::GetInfo(TypeInfo<int16_t>(), 2)(&moins, &plus), -1);
}

TEST(Serialiseurs, AllerRetourParLesDescripteursDeChamps) {
  const TInfosChamps& infos = TInfosChamps::De<TFiche>();
  TFiche f;
  f.Nom = QStringLiteral("Zoé");
  // Above the signed range, to show that all 32 bits survive the round trip.
  f.Numero = 0xFFFFFFF0u;
  f.Actif = true;
  f.Mesure.Valeur = -12;
  f.Reel = 2.5;
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TBinaryFormatter ecrivain(&buffer);
  // Both loops use this one list, because the values must be read back in the order they were
  // written.
  const QStringList noms{QStringLiteral("Nom"), QStringLiteral("Numero"), QStringLiteral("Actif"),
                         QStringLiteral("Mesure"), QStringLiteral("Reel")};
  for (const QString& nom : noms) {
    const TInfoChamp* c = infos.GetInfoChamp(nom);
    // Stops the test before a null function could be called.
    ASSERT_NE(c->Serialiseur(), nullptr) << nom.toStdString();
    // The cast to char* makes the offset count in bytes from the start of the record.
    EXPECT_GT(c->Serialiseur()(TypeModeSerialisation::mSerialise, reinterpret_cast<char*>(&f) + c->Offset(),
                               &ecrivain),
              0);
  }
  // Writing left the position at the end of the buffer; reading has to start from the first byte.
  buffer.seek(0);
  TBinaryFormatter lecteur(&buffer);
  TFiche g;
  for (const QString& nom : noms) {
    const TInfoChamp* c = infos.GetInfoChamp(nom);
    c->Serialiseur()(TypeModeSerialisation::mDeserialise, reinterpret_cast<char*>(&g) + c->Offset(),
                     &lecteur);
  }
  EXPECT_EQ(g.Nom, f.Nom);
  EXPECT_EQ(g.Numero, f.Numero);
  EXPECT_EQ(g.Actif, true);
  EXPECT_EQ(g.Mesure.Valeur, -12);
  EXPECT_EQ(g.Reel, 2.5);
}

TEST(InfosChamps, DescripteursRecursifsEtTableauxIndexesParEnumeration) {
  const TInfosChamps& infos = TInfosChamps::De<TFiche>();
  // The lookup ignores case, while NomChamp gives back the registered spelling.
  const TInfoChamp* x = infos.GetInfoChamp(QStringLiteral("POSITION.X"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->NomChamp(), QStringLiteral("Position.x"));
  // Offsets of nested fields count from the outermost record, so one addition reaches the field at
  // any depth.
  EXPECT_EQ(x->Offset(), static_cast<int>(offsetof(TFiche, Position) + offsetof(TPointChamps, x)));
  EXPECT_EQ(x->Parent(), infos.GetInfoChamp(QStringLiteral("Position")));
  EXPECT_EQ(infos.GetInfoChamp(QStringLiteral("inconnu")), nullptr);

  // [*] stands for all elements of an array. On a field that is not an array, such as Nom below,
  // it yields an empty list.
  const auto champs = infos.GetChamps(QStringLiteral("t[*].y"));
  ASSERT_EQ(champs.size(), 2u);
  EXPECT_EQ(champs[0]->NomChamp(), QStringLiteral("t[A].y"));
  EXPECT_EQ(champs[1]->NomChamp(), QStringLiteral("t[B].y"));
  // With 8 bytes per point and y at 4, t[B].y lies 12 bytes after the start of t.
  EXPECT_EQ(champs[1]->Offset(),
            static_cast<int>(offsetof(TFiche, t) + sizeof(TPointChamps) + offsetof(TPointChamps, y)));
  EXPECT_TRUE(infos.GetChamps(QStringLiteral("Nom[*]")).empty());
  EXPECT_EQ(infos.GetChamps(QStringLiteral("Numero")).front()->ToString(),
            QStringLiteral("Numero @") + QString::number(offsetof(TFiche, Numero)) +
                QStringLiteral(" : tkInteger"));

  TFiche f;
  f.Nom = QStringLiteral("Zoé");
  f.Numero = 7;
  f.Actif = true;
  f.Mesure.Valeur = 3;
  // With true, each text is preceded by the field name and a colon.
  const QStringList textes = infos.StrContenu(&f, true);
  EXPECT_TRUE(textes.contains(QStringLiteral("Nom:Zoé")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Actif:True")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Mesure:m=3")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Couleur:Rouge")));
  // Mesure has its own text, yet its sub-field is listed as well, since this call does not apply
  // the standard filter.
  EXPECT_TRUE(textes.contains(QStringLiteral("Mesure.Valeur:3")));
  const TInfoChamp* sans = infos.GetInfoChamp(QStringLiteral("Sans"));
  EXPECT_EQ(sans->Size(), -1);
  EXPECT_EQ(sans->GetTypeInfo(), nullptr);

  TFiche g = f;
  g.Numero = 8;
  // One changed leaf also marks the fields that contain it: t, t[B] and t[B].x are reported, while
  // t[A] and Position are not.
  g.t[1].x = 4;
  const auto diff = infos.CompareContenus(&f, &g);
  QStringList noms;
  for (const TInfoChamp* c : diff) noms.append(c->NomChamp());
  EXPECT_EQ(noms, (QStringList{QStringLiteral("Numero"), QStringLiteral("t"), QStringLiteral("t[B]"),
                               QStringLiteral("t[B].x")}));

  // The standard filter drops the sub-fields of a field with a text form and the records without one.
  TDebugStream brut, standard;
  infos.AjouterStrContenu(&f, brut, TypeModeFiltreChamps::mfRaw);
  infos.AjouterStrContenu(&f, standard, TypeModeFiltreChamps::mfStd);
  const QStringList b = TDebugStream::Decoder(brut.Octets().constData(), brut.Octets().size());
  const QStringList s = TDebugStream::Decoder(standard.Octets().constData(), standard.Octets().size());
  // The raw mode writes one entry per descriptor, even for fields that have no text to show.
  EXPECT_EQ(b.size(), static_cast<qsizetype>(infos.GetListeChamps().size()));
  EXPECT_EQ(s.size(), b.size() - 4);  // Position, t[A], t[B] (records), Mesure.Valeur (shown by Mesure)
}

namespace {
struct TPanne {
  int32_t v = 0;
};
// Always throws, to see what a failing text function does to the rest of the output.
QString TextePanne(const void*) { throw EConvertError(QStringLiteral("panne")); }
constexpr TStringReprDecl KReprPanne{&TextePanne, nullptr};
constexpr TAttributsType KAttributsPanne{nullptr, nullptr, &KReprPanne};
struct TAvecPanne {
  TPanne p;
  TCouleur c = TCouleur::Vert;
};
}  // namespace
template <>
struct TTypeInfoDe<TPanne> {
  static constexpr TChampInfo Champs[] = {KR_CHAMP(TPanne, v)};
  static constexpr TTypeInfo Info = AvecAttributs(TypeInfoRecord<TPanne>("TPanne", Champs), &KAttributsPanne);
};
KR_TYPEINFO_RECORD(TAvecPanne, KR_CHAMP(TAvecPanne, p), KR_CHAMP(TAvecPanne, c))

TEST(InfosChamps, TextesNomsEtContenusInexistants) {
  const TInfosChamps& infos = TInfosChamps::De<TAvecPanne>();
  TAvecPanne a;
  // Three descriptors give three texts: p fails and is replaced by a marker, while p.v and c are
  // still printed after it.
  EXPECT_EQ(infos.StrContenu(&a, false),
            (QStringList{QStringLiteral("<Invalide, exception dans TInfoChamp.StrContenuChamp>"),
                         QStringLiteral("0"), QStringLiteral("Vert")}));
  const auto decoder = [](const TDebugStream& s) {
    return TDebugStream::Decoder(s.Octets().constData(), s.Octets().size());
  };
  TDebugStream noms, inexistant;
  infos.AjouterNomsChamps(noms, TypeModeFiltreChamps::mfStd);
  infos.AjouterContenuInexistant(inexistant, TypeModeFiltreChamps::mfRaw);
  // Since p has a text function, the standard filter leaves out p.v, even though that function
  // throws.
  EXPECT_EQ(decoder(noms),
            (QStringList{QStringLiteral("p @0 : tkRecord"),
                         QStringLiteral("c @%1 : tkEnumeration").arg(offsetof(TAvecPanne, c))}));
  // The raw mode puts one "<>" per descriptor, p.v included, so the entries still line up with the
  // fields.
  EXPECT_EQ(decoder(inexistant),
            (QStringList{QStringLiteral("<>"), QStringLiteral("<>"), QStringLiteral("<>")}));
  EXPECT_TRUE(infos.ToString().startsWith(QStringLiteral("p @0 : tkRecord; p.v @0 : tkInteger; ")));
}

TEST(ComparateurChamps, OrdreDescendantPuisAscendantEtErreurs) {
  const TInfosChamps& infos = TInfosChamps::De<TFiche>();
  TComparateurChamps c(QStringList{QStringLiteral("!Nom"), QStringLiteral("Numero")}, infos);
  EXPECT_EQ(c.ToString(), QStringLiteral("[!Nom, Numero]"));
  TFiche a, b;
  a.Nom = QStringLiteral("alain");
  b.Nom = QStringLiteral("Bruno");
  // Ignoring case, "alain" precedes "Bruno", and the descending key turns this into 1. A
  // case-sensitive order would put "B" before "a" and give -1.
  EXPECT_EQ(c.ComparerArticles(&a, &b, 0), 1);
  b.Nom = QStringLiteral("ALAIN");
  a.Numero = 2;
  b.Numero = 1;
  // The names are now equal without case, so Numero decides: 2 against 1, ascending, gives 1.
  EXPECT_EQ(c.ComparerArticles(&a, &b, 0), 1);
  // The last argument limits the number of key fields compared, and 0 means all of them. With 1,
  // only Nom counts and the records are equal.
  EXPECT_EQ(c.ComparerArticles(&a, &b, 1), 0);
  EXPECT_EQ(c.CompareContenus_(&a, &b).size(), 1u);

  struct CasErreur {
    QString nom;
    QString message;
  };
  const CasErreur erreurs[] = {
      {QStringLiteral("Inconnu"), QStringLiteral("Erreur lors de la création de l'index : Champ \"Inconnu\" "
                                                 "inexistant ou infos RTTI non renseignées ! : ")},
      {QStringLiteral("Position"),
       QStringLiteral(
           "Erreur lors de la création de l'index : par de comparateur pour le champ \"Position\"")},
  };
  for (const CasErreur& e : erreurs) {
    try {
      // The valid field comes first, so the failure happens when part of the key has already been
      // handled.
      c.CreerDepuisChamps(QStringList{QStringLiteral("Nom"), e.nom}, infos);
      ADD_FAILURE() << e.nom.toStdString();
    } catch (const EExceptionErreurCreationIndex& ex) {
      EXPECT_EQ(ex.Message(), e.message);
    }
    // After a failure the comparator is empty: neither its former fields nor the valid first one
    // remain.
    EXPECT_EQ(c.NbChamps(), 0);
  }

  TComparateurChamps d;
  // A null descriptor is accepted at creation and printed as (nil); the difference shows when
  // contents are compared.
  d.CreerDepuisInfosChamps({infos.GetInfoChamp(QStringLiteral("Numero")), nullptr});
  EXPECT_EQ(d.ToString(), QStringLiteral("[Numero, (nil)]"));
  // This variant passes over the null entry and reports Numero alone, while CompareContenus_
  // throws on the same key.
  EXPECT_EQ(d.CompareContenusGaranti_(&a, &b).size(), 1u);
  EXPECT_THROW((void)d.CompareContenus_(&a, &b), EInvalidOperation);
}

TEST(DebugStream, DecoderSArreteALaDerniereEntreeComplete) {
  TDebugStream s;
  s.AjouterChaine(QStringLiteral("un"));
  s.AjouterChaine(QStringLiteral("é"));
  s.AjouterChaine(QStringLiteral("trois"));
  QByteArray octets = s.Octets();
  EXPECT_EQ(TDebugStream::Decoder(octets.constData(), octets.size()),
            (QStringList{QStringLiteral("un"), QStringLiteral("é"), QStringLiteral("trois")}));
  // The last text is one byte short of its count, so the whole entry is dropped instead of being
  // returned cut.
  octets.chop(1);
  EXPECT_EQ(TDebugStream::Decoder(octets.constData(), octets.size()),
            (QStringList{QStringLiteral("un"), QStringLiteral("é")}));
  QByteArray negatif = s.Octets();
  // The first entry takes 6 bytes, a 4-byte count and the 2 bytes of "un", so the second count
  // fills bytes 6 to 9. Setting both its ends to ff gives 0xFF0000FF, which is negative as a
  // signed count, and decoding stops after "un".
  negatif[6 + 3] = '\xff';  // count of the second entry
  negatif[6] = '\xff';
  EXPECT_EQ(TDebugStream::Decoder(negatif.constData(), negatif.size()), (QStringList{QStringLiteral("un")}));
}
