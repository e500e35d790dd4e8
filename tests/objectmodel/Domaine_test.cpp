#include "objectmodel/values/Domaine.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/MethodesDomaine.h"
#include "objectmodel/meta/RegistresTypes.h"

namespace {

QByteArray Octets(const TypeDomaine& d) { return QByteArray(reinterpret_cast<const char*>(&d), sizeof d); }

TypeDomaine DepuisOctets(const QByteArray& o) {
  TypeDomaine d;
  std::memcpy(&d, o.constData(), sizeof d);
  return d;
}

TypeDomaine Semaines(std::initializer_list<int> s) { return TypeDomaine::DepuisListe(s); }

TEST(Domaine, OctetsEtTextesEnUneTable) {
  struct Cas {
    TypeDomaine domaine;
    const char* octets;
    const char* runs;
    const char* ensemble;
  };
  const Cas cas[] = {
      {Semaines({1, 2, 3, 5, 7, 8}), "ae01000000000000", "[1..3,5,7..8]", "[1,2,3,5,7,8]"},
      {DomaineVide(), "0000000000000000", "[]", "[]"},
      {Semaines({52}), "0000000000001000", "[52]", "[52]"},
      {Semaines({1, 52}), "0200000000001000", "[1,52]", "[1,52]"},
      {Semaines({8, 9, 40}), "0003000000010000", "[8..9,40]", "[8,9,40]"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.runs);
    EXPECT_EQ(Octets(c.domaine).toHex(), QByteArray(c.octets));
    EXPECT_EQ(DomaineEnChaine(c.domaine), QString::fromLatin1(c.runs));
    EXPECT_EQ(TStringReprDomaine::ToStringRepr(&c.domaine), QString::fromLatin1(c.ensemble));
    TypeDomaine relu;
    EXPECT_TRUE(ChaineEnDomaine(QString::fromLatin1(c.runs), relu));
    EXPECT_EQ(Octets(relu), Octets(c.domaine));
    EXPECT_TRUE(ChaineEnDomaine(QString::fromLatin1(c.ensemble), relu));
    EXPECT_EQ(Octets(relu), Octets(c.domaine));
  }
  const TypeDomaine plein = DomainePlein();
  EXPECT_EQ(Octets(plein).toHex(), QByteArray("feffffffffff1f00"));
  EXPECT_EQ(plein.Image(), ImageDomainePlein);
  EXPECT_EQ(DomaineEnChaine(plein), QStringLiteral("[1..52]"));
  EXPECT_EQ(NombreDeSemaines(plein), 52);
}

TEST(Domaine, LecturesRefusees) {
  struct Cas {
    const char* texte;
    bool lu;
    TypeDomaine attendu;
  };
  const Cas cas[] = {
      {"[0]", false, {}},
      {"[53]", false, {}},
      {"[1..53]", false, {}},
      {"[-1]", false, {}},
      {"[+1]", false, {}},
      {"[ 1]", false, {}},
      {"[1,,2]", false, Semaines({1})},
      {"[1,2,x,4]", false, Semaines({1, 2})},  // the items before the fault stay
      {"[1..]", false, {}},
      {"1,2", false, {}},
      {"[", false, {}},
      {"", false, {}},
      {"[]", true, {}},
      {"[5..3]", true, {}},  // a range written backwards adds nothing
      {"[3..5,1]", true, Semaines({1, 3, 4, 5})},
  };
  for (const Cas& c : cas) {
    TypeDomaine d = DomainePlein();
    EXPECT_EQ(ChaineEnDomaine(QString::fromLatin1(c.texte), d), c.lu) << c.texte;
    EXPECT_EQ(Octets(d), Octets(c.attendu)) << c.texte;
  }
}

TEST(Domaine, AlgebreMasqueeEtPositionsHorsSemaines) {
  const TypeDomaine a = Semaines({1, 2, 3});
  const TypeDomaine b = Semaines({3, 4});
  EXPECT_EQ(a + b, Semaines({1, 2, 3, 4}));
  EXPECT_EQ(a - b, Semaines({1, 2}));
  EXPECT_EQ(a * b, Semaines({3}));
  EXPECT_EQ(a ^ b, Semaines({1, 2, 4}));
  EXPECT_EQ(NombreDeSemaines(~a), 49);
  EXPECT_EQ(TypeDomaine::Plage(50, 60), Semaines({50, 51, 52}));
  EXPECT_TRUE(TypeDomaine::Plage(5, 4).EstVide());

  // Raw bytes with bit 0, positions 53..55 and the empty-flag byte set.
  const TypeDomaine brut = DepuisOctets(QByteArray::fromHex("0f0000000000e0ff"));
  const TypeDomaine bitZero = DepuisOctets(QByteArray::fromHex("0f00000000000000"));
  EXPECT_EQ(brut, a);  // weeks 1..52 only
  EXPECT_EQ(TComparerDomaine::ComparerDomaines(&brut, &a), 0);
  EXPECT_EQ(DomaineEnChaine(brut), QStringLiteral("[1..3]"));
  EXPECT_EQ(Octets(TMethodesDomaine::Int64EnDomaine(TMethodesDomaine::DomaineEnInt64(brut))), Octets(brut));
  EXPECT_EQ(TMethodesDomaine::DomaineEnInt64(brut), static_cast<int64_t>(0xFFE000000000000Full));
  EXPECT_TRUE(TMethodesDomaine::PlusTardQue(bitZero, a));  // the unmasked image counts there
  EXPECT_FALSE(TMethodesDomaine::PlusTardQue(brut, a));    // FEmpty 0xFF: a negative image
  EXPECT_EQ(Octets(brut + DomaineVide()).toHex(), QByteArray("0e00000000000000"));  // results are masked
  EXPECT_EQ(Octets(~DomainePlein()).toHex(), QByteArray("0000000000000000"));
  EXPECT_EQ(Octets(TypeDomaine::DepuisSemaines(brut.FSemaines)).right(1), QByteArray(1, '\0'));
}

TEST(Domaine, SemainesEtPremiereSuite) {
  struct Cas {
    TypeDomaine d;
    int nombre, premiere, derniere, debut, fin;
    bool tout;
  };
  const Cas cas[] = {
      {{}, 0, 0, 0, 0, 0, false},
      {Semaines({7}), 1, 7, 7, 7, 7, true},
      {Semaines({3, 4, 5, 9}), 4, 3, 9, 3, 5, false},
      {Semaines({50, 51, 52}), 3, 50, 52, 50, 52, true},
      {DomainePlein(), 52, 1, 52, 1, 52, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(DomaineEnChaine(c.d).toStdString());
    EXPECT_EQ(NombreDeSemaines(c.d), c.nombre);
    EXPECT_EQ(PremiereSemaineDuDomaine(c.d), c.premiere);
    EXPECT_EQ(DerniereSemaineDuDomaine(c.d), c.derniere);
    int debut = -1, fin = -1;
    bool tout = true;
    PremiereSuite(c.d, debut, fin, tout);
    EXPECT_EQ(debut, c.debut);
    EXPECT_EQ(fin, c.fin);
    EXPECT_EQ(tout, c.tout);
    EXPECT_EQ(TMethodesDomaine::EstContinu(c.d), c.tout);
  }
  TypeDomaine d;
  AjouterSemaine(d, 0);
  AjouterSemaine(d, 53);
  AjouterSemaines(d, 9, 8);
  EXPECT_TRUE(d.EstVide());
}

TEST(Domaine, Comparateurs) {
  const TypeDomaine un = Semaines({1});
  const TypeDomaine deux = Semaines({2});
  const TypeDomaine unTrois = Semaines({1, 3});
  EXPECT_EQ(TComparerDomaine::ComparerDomaines(&un, &deux), -1);
  EXPECT_EQ(TComparerDomaine::ComparerDomaines(&deux, &un), 1);
  EXPECT_EQ(TComparerDomaine::ComparerDomaines(&un, &un), 0);
  EXPECT_EQ(TComparerDomaine::GetComparateur(), &TComparerDomaine::ComparerDomaines);
  // The lowest week held by one set only decides: set 1 holding it comes first.
  EXPECT_EQ(TComparerDomaine::ComparerDomainesCompat(&un, &deux), -1);
  EXPECT_EQ(TComparerDomaine::ComparerDomainesCompat(&deux, &un), 1);
  EXPECT_EQ(TComparerDomaine::ComparerDomainesCompat(&un, &unTrois), 1);
  EXPECT_EQ(TComparerDomaine::ComparerDomainesCompat(&unTrois, &unTrois), 0);
}

TEST(Domaine, AttributsEtSerialisation) {
  EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(TypeInfo<TypeDomaine>(), 8), &TComparerDomaine::ComparerDomaines);
  EXPECT_EQ(TInfosGlobalesSerialiseurs::GetInfo(TypeInfo<TypeDomaine>(), 8), TSerializerDomaine::GetSerialiseur());
  EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(TypeInfo<TypeDomaine>(), 8), &TStringReprDomaine::Decl);
  EXPECT_EQ(TypeInfo<TypeDomaine>()->Taille, 8);

  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter formatter(&flux);
  TypeDomaine d = TMethodesDomaine::Int64EnDomaine(static_cast<int64_t>(0x01000000000001AEull));
  EXPECT_EQ(TSerializerDomaine::SerialiserDomaine(TypeModeSerialisation::mSerialise, &d, &formatter), 8);
  EXPECT_EQ(flux.data().toHex(), QByteArray("ae01000000000001"));
  flux.seek(0);
  TypeDomaine lu;
  EXPECT_EQ(TSerializerDomaine::SerialiserDomaine(TypeModeSerialisation::mDeserialise, &lu, &formatter), 8);
  EXPECT_EQ(Octets(lu), Octets(d));
  // A failed read leaves the value alone.
  QBuffer vide;
  vide.open(QIODevice::ReadWrite);
  TBinaryFormatter sansLevee(QStringConverter::Utf8, nullptr, false, &vide, false);
  EXPECT_EQ(TSerializerDomaine::SerialiserDomaine(TypeModeSerialisation::mDeserialise, &lu, &sansLevee), -1);
  EXPECT_EQ(Octets(lu), Octets(d));
  EXPECT_EQ(TSerializerDomaine::SerialiserDomaine(static_cast<TypeModeSerialisation>(7), &lu, &formatter), 0);
}

}  // namespace
