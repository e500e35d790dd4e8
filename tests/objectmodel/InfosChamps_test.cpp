#include "objectmodel/InfosChamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
enum class TCouleur : uint8_t { Rouge, Vert };

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
};
inline void DecrireChamps(TDescripteurChamps<TPoint>& d) { d.Champ("x", &TPoint::x).Champ("y", &TPoint::y); }

struct TMesure {
  int32_t Valeur = 0;
};
int ComparerMesureInverse(const void* a, const void* b) { return -TBaseComparer::ComparerInteger(a, b); }
const TStringReprDecl KReprMesure{[](const void* p) {
                                    return QStringLiteral("m=") +
                                           QString::number(static_cast<const TMesure*>(p)->Valeur);
                                  },
                                  nullptr};
}  // namespace

template <>
struct TAttributsType<TMesure> {
  static constexpr TComparateur_ DefaultComparer = &ComparerMesureInverse;
  static constexpr TClassStringReprDecl DefaultStringRepr = &KReprMesure;
};

namespace {
struct TFiche {
  QString Nom;
  uint32_t Numero = 0;
  int16_t Petit = 0;
  bool Actif = false;
  TCouleur Couleur = TCouleur::Rouge;
  TPoint Position;
  std::array<TPoint, 2> t{};
  TMesure Mesure;
  int64_t Grand = 0;
  double Reel = 0;
  std::array<int32_t, 2> Sans{};
};
inline void DecrireChamps(TDescripteurChamps<TFiche>& d) {
  d.Champ("Nom", &TFiche::Nom)
      .Champ("Numero", &TFiche::Numero)
      .Champ("Petit", &TFiche::Petit)
      .Champ("Actif", &TFiche::Actif)
      .Champ("Couleur", &TFiche::Couleur)
      .Champ("Position", &TFiche::Position)
      .ChampTableau("t", &TFiche::t, {QStringLiteral("A"), QStringLiteral("B")})
      .Champ("Mesure", &TFiche::Mesure)
      .Champ("Grand", &TFiche::Grand)
      .Champ("Reel", &TFiche::Reel);
}
}  // namespace

TEST(Comparateurs, ValeursSimples) {
  struct Cas {
    TComparateur_ f;
    double a, b;
    int attendu;
  };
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

  const uint32_t grand = 0x80000000u, petit = 1;
  EXPECT_EQ(TBaseComparer::ComparerCardinal(&grand, &petit), 1);
  EXPECT_EQ(TBaseComparer::ComparerInteger(&grand, &petit), -1);
  const QString a = QStringLiteral("abc"), b = QStringLiteral("ABC"), c = QStringLiteral("abd");
  EXPECT_EQ(TBaseComparer::ComparerTexte(&a, &b), 0);
  EXPECT_NE(TBaseComparer::ComparerString(&a, &b), 0);
  EXPECT_EQ(TBaseComparer::ComparerTexte(&b, &c), -1);
  const TGUID g1 = TGUID::DepuisChaine(QStringLiteral("{00000001-0000-0000-0000-000000000000}"));
  const TGUID g2 = TGUID::DepuisChaine(QStringLiteral("{00000100-0000-0000-0000-000000000000}"));
  EXPECT_EQ(TBaseComparer::ComparerTGUID(&g1, &g2), 1);  // memory order: first byte 01 against 00
}

TEST(RegistresTypes, AttributsEnregistrementsEtReplis) {
  using C = TInfosGlobalesComparateurs;
  EXPECT_EQ(C::GetInfo(nullptr, 4), nullptr);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<TMesure>(), 4), &ComparerMesureInverse);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<uint32_t>(), 4), &TBaseComparer::ComparerCardinal);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<uint16_t>(), 2), &TBaseComparer::ComparerWord);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<uint8_t>(), 1), &TBaseComparer::ComparerByte);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<uint64_t>(), 8), nullptr);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<int64_t>(), 8), &TBaseComparer::ComparerInt64);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<QString>(), 8), &TBaseComparer::ComparerTexte);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<TCouleur>(), 1), &TBaseComparer::ComparerByte);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<float>(), 4), nullptr);
  EXPECT_EQ(C::GetInfo(InfoTypeDe<TPoint>(), 8), nullptr);
  const int16_t moins = -1, plus = 1;
  EXPECT_EQ(C::GetInfo(InfoTypeDe<int16_t>(), 2)(&moins, &plus), -1);
}

TEST(InfosChamps, DescripteursRecursifsEtTableauxIndexesParEnumeration) {
  const TInfosChamps& infos = TInfosChamps::De<TFiche>();
  const TInfoChamp* x = infos.GetInfoChamp(QStringLiteral("POSITION.X"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->NomChamp(), QStringLiteral("Position.x"));
  EXPECT_EQ(x->Offset(), static_cast<int>(offsetof(TFiche, Position) + offsetof(TPoint, x)));
  EXPECT_EQ(x->Parent(), infos.GetInfoChamp(QStringLiteral("Position")));
  EXPECT_EQ(infos.GetInfoChamp(QStringLiteral("inconnu")), nullptr);

  const auto champs = infos.GetChamps(QStringLiteral("t[*].y"));
  ASSERT_EQ(champs.size(), 2u);
  EXPECT_EQ(champs[0]->NomChamp(), QStringLiteral("t[A].y"));
  EXPECT_EQ(champs[1]->NomChamp(), QStringLiteral("t[B].y"));
  EXPECT_EQ(champs[1]->Offset(),
            static_cast<int>(offsetof(TFiche, t) + sizeof(TPoint) + offsetof(TPoint, y)));
  EXPECT_TRUE(infos.GetChamps(QStringLiteral("Nom[*]")).empty());
  EXPECT_EQ(infos.GetChamps(QStringLiteral("Numero")).front()->ToString(),
            QStringLiteral("Numero @") + QString::number(offsetof(TFiche, Numero)) +
                QStringLiteral(" : tkInteger"));

  TFiche f;
  f.Nom = QStringLiteral("Zoé");
  f.Numero = 7;
  f.Actif = true;
  f.Mesure.Valeur = 3;
  const QStringList textes = infos.StrContenu(&f, true);
  EXPECT_TRUE(textes.contains(QStringLiteral("Nom:Zoé")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Actif:True")));
  EXPECT_TRUE(textes.contains(QStringLiteral("Mesure:m=3")));

  TFiche g = f;
  g.Numero = 8;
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
  EXPECT_EQ(b.size(), static_cast<qsizetype>(infos.GetListeChamps().size()));
  EXPECT_EQ(s.size(), b.size() - 3);  // Position, t[A], t[B]
}

TEST(ComparateurChamps, OrdreDescendantPuisAscendantEtErreurs) {
  const TInfosChamps& infos = TInfosChamps::De<TFiche>();
  TComparateurChamps c(QStringList{QStringLiteral("!Nom"), QStringLiteral("Numero")}, infos);
  EXPECT_EQ(c.ToString(), QStringLiteral("[!Nom, Numero]"));
  TFiche a, b;
  a.Nom = QStringLiteral("alain");
  b.Nom = QStringLiteral("Bruno");
  EXPECT_EQ(c.ComparerArticles(&a, &b, 0), 1);
  b.Nom = QStringLiteral("ALAIN");
  a.Numero = 2;
  b.Numero = 1;
  EXPECT_EQ(c.ComparerArticles(&a, &b, 0), 1);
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
      c.CreerDepuisChamps(QStringList{QStringLiteral("Nom"), e.nom}, infos);
      ADD_FAILURE() << e.nom.toStdString();
    } catch (const EExceptionErreurCreationIndex& ex) {
      EXPECT_EQ(ex.Message(), e.message);
    }
    EXPECT_EQ(c.NbChamps(), 0);
  }

  TComparateurChamps d;
  d.CreerDepuisInfosChamps({infos.GetInfoChamp(QStringLiteral("Numero")), nullptr});
  EXPECT_EQ(d.ToString(), QStringLiteral("[Numero, (nil)]"));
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
  octets.chop(1);
  EXPECT_EQ(TDebugStream::Decoder(octets.constData(), octets.size()),
            (QStringList{QStringLiteral("un"), QStringLiteral("é")}));
  QByteArray negatif = s.Octets();
  negatif[6 + 3] = '\xff';  // count of the second entry
  negatif[6] = '\xff';
  EXPECT_EQ(TDebugStream::Decoder(negatif.constData(), negatif.size()), (QStringList{QStringLiteral("un")}));
}
