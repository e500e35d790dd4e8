// Typed parameters: the bytes of every kind in both forms, reading back, ownership of object
// values, Assigner, the link between parameter classes and data types, comparisons, and the
// parameter dictionary.
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <functional>
#include <limits>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Comparateurs.h"
#include "objectmodel/values/DictionnaireParametres.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/values/Parametres.h"
#include "objectmodel/values/ParametresCalendrier.h"
#include "foundation/trace/Trace.h"
#include "objectmodel/values/FormateurDuree.h"

namespace {

int GVivantsValeurs = 0;  // TObjetValeur instances alive

class TObjetValeur : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetValeur, TObjetSerialisable)
 public:
  // With false, the reference count alone does not end the object: an owning parameter or an
  // explicit Free must do it.
  explicit TObjetValeur(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) { ++GVivantsValeurs; }
  ~TObjetValeur() override { --GVivantsValeurs; }
  // The format is ignored, so the content is the same four bytes in both forms; the hand-written
  // streams below rely on that.
  void Serialiser(IFormatter* f, TClasseFormat) override { f->EcrireInteger(Nombre); }
  void Deserialiser(IFormatter* f, TClasseFormat) override { f->LireInteger(Nombre); }
  int32_t Nombre = 0;
};

// A second parameter class for the CARDINAL type.
class TParametreCardinalBis final : public TParametreDe<TMethodesCardinal> {
  KR_PARAMETRE(TParametreCardinalBis)
};

QByteArray OctetsParametres(const char* hex) { return QByteArray::fromHex(hex); }

// The complete-form header of a parameter named "N" (owns-value flag false, tag 0).
QByteArray EnteteN() {
  // Eleven bytes: one leading byte, the name's length 1 in four bytes, the letter 0x4E, the
  // owns-value flag, and the tag in four bytes.
  return OctetsParametres(
      "00"
      "01000000"
      "4e"
      "00"
      "00000000");
}

// Declares the parameter classes before each test and checks afterwards that the number of live
// TObjetValeur instances is back where it started. This turns a leak or an early end in any test
// of the fixture into a failure.
class Parametres : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjetValeur::DeclarerMetaInfoClasse();
    // SetUp runs once per test, so these declarations are repeated within one process and must
    // tolerate it. TParametreCardinalBis is left out on purpose: the test of the type link
    // declares it later, once TParametreCardinal is already in place.
    for (auto declarer :
         {&TParametreBooleen::DeclarerMetaInfoClasse, &TParametreCardinal::DeclarerMetaInfoClasse,
          &TParametreDateTime::DeclarerMetaInfoClasse, &TParametreInt64::DeclarerMetaInfoClasse,
          &TParametreInteger::DeclarerMetaInfoClasse, &TParametreReal::DeclarerMetaInfoClasse,
          &TParametreString::DeclarerMetaInfoClasse, &TParametreInterface::DeclarerMetaInfoClasse,
          &TParametreObject::DeclarerMetaInfoClasse, &TParametreSingle::DeclarerMetaInfoClasse,
          &TParametreDuree::DeclarerMetaInfoClasse, &TParametreDomaine::DeclarerMetaInfoClasse})
      declarer();
    // Taken after the declarations, so an instance they left alive would not be counted as a leak
    // of the test.
    FVivantsAvant = GVivantsValeurs;
  }
  // This runs after the test body's local holders are gone, so the last release of each value has
  // already happened.
  void TearDown() override {
    EXPECT_EQ(GVivantsValeurs, FVivantsAvant) << "an object value leaked or was freed early";
  }

  static QByteArray Ecrire(TCustomParametre* p, TClasseFormat format) {
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    TBinaryFormatter f(&flux);
    // The same IFSComplet pointer serves both formats; it is `format` that decides whether the
    // header precedes the value.
    format.Serialiser(static_cast<IFSComplet*>(p), &f);
    return flux.data();
  }
  // Reads `octets` into `p` in the format; the bytes must be consumed exactly.
  static void Lire(TCustomParametre* p, TClasseFormat format, QByteArray octets) {
    // QBuffer works on the array it is given without copying it, hence the by-value parameter:
    // callers can pass temporaries or constants.
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    format.Deserialiser(static_cast<IFSComplet*>(p), &f);
    EXPECT_TRUE(flux.atEnd());
  }

  int FVivantsAvant = 0;
};

// One table: every kind's value bytes (elements form); the complete form is the header and the
// same bytes. Each is read back into a new parameter and written again to the same bytes.
TEST_F(Parametres, OctetsDeChaqueGenreDansLesDeuxFormes) {
  struct TCas {
    const char* Nom;
    // A factory instead of a ready object, so each row builds its parameter inside the loop, under
    // its own SCOPED_TRACE.
    std::function<IPtr<TCustomParametre>()> Creer;  // a parameter named "N"
    QByteArray Valeur;
  };
  // Generic over parameter class and value type, so one helper covers the whole table. The
  // returned pointer becomes the holder of the new parameter.
  auto creer = [](auto* p, auto valeur) {
    p->SetValeur(valeur);
    return IPtr<TCustomParametre>(p);
  };
  // Numbers are little-endian: -2 as an Int64 is fe followed by seven ff, and 1.5 is the double
  // 0x3FF8000000000000 with its bytes reversed. A Single is widened, so 0.5f takes eight bytes. A
  // nil reference is written as the string "NIL", with length 3.
  const TCas cas[] = {
      {"Booleen", [&] { return creer(Creer<TParametreBooleen>(QStringLiteral("N"), true), true); },
       OctetsParametres("01")},
      {"Cardinal", [&] { return creer(Creer<TParametreCardinal>(QStringLiteral("N"), true), 5u); },
       OctetsParametres("05000000")},
      {"DateTime", [&] { return creer(Creer<TParametreDateTime>(QStringLiteral("N"), true), 1.5); },
       OctetsParametres("000000000000f83f")},
      {"Int64", [&] { return creer(Creer<TParametreInt64>(QStringLiteral("N"), true), int64_t{-2}); },
       OctetsParametres("feffffffffffffff")},
      {"Integer", [&] { return creer(Creer<TParametreInteger>(QStringLiteral("N"), true), -2); },
       OctetsParametres("feffffff")},
      {"Real", [&] { return creer(Creer<TParametreReal>(QStringLiteral("N"), true), 2.5); },
       OctetsParametres("0000000000000440")},
      {"String", [&] { return creer(Creer<TParametreString>(QStringLiteral("N"), true), QStringLiteral("é")); },
       OctetsParametres("02000000c3a9")},
      {"Single (as a double)", [&] { return creer(Creer<TParametreSingle>(QStringLiteral("N"), true), 0.5f); },
       OctetsParametres("000000000000e03f")},
      {"Interface nil",
       [&] { return creer(Creer<TParametreInterface>(QStringLiteral("N"), true), IPtr<IInterface>()); },
       OctetsParametres("030000004e494c")},
      {"Object nil",
       [&] { return creer(Creer<TParametreObject>(QStringLiteral("N"), true), IPtr<IInterface>()); },
       OctetsParametres("030000004e494c")},
      {"Duree", [&] { return creer(Creer<TParametreDuree>(QStringLiteral("N"), true), TypeDuree::De(1.5)); },
       OctetsParametres("000000000000f83f")},
      {"Domaine (week 1, week 52, empty-flag byte last)",
       [&] {
         // Week n is bit n of the image: 0x02 is bit 1 for week 1, and 0x10 in the seventh byte is
         // bit 52 for week 52. The top byte, 01, is the empty flag, which comes last in
         // little-endian order.
         return creer(Creer<TParametreDomaine>(QStringLiteral("N"), true),
                      TypeDomaine::DepuisImage(0x0110000000000002));
       },
       OctetsParametres("0200000000001001")},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    const IPtr<TCustomParametre> p = c.Creer();
    EXPECT_EQ(Ecrire(p.get(), TFSElements::Classe()).toHex(), c.Valeur.toHex());
    EXPECT_EQ(Ecrire(p.get(), TFSComplet::Classe()).toHex(), (EnteteN() + c.Valeur).toHex());

    // The casts to the common base are needed because an initializer list must have a single
    // element type.
    for (const TCustomFormatSerialisation* format :
         {static_cast<const TCustomFormatSerialisation*>(&TFSElements::Classe()),
          static_cast<const TCustomFormatSerialisation*>(&TFSComplet::Classe())}) {
      const QByteArray octets = Ecrire(p.get(), *format);
      // The new parameter is created from the class of the original, so the loop needs no type of
      // its own per row. It starts without a name.
      IPtr<TCustomParametre> relu(dynamic_cast<TCustomParametre*>(p->ClasseType().Creer(true)));
      Lire(relu.get(), *format, octets);
      EXPECT_EQ(Ecrire(relu.get(), *format), octets);
      // The name travels in the complete form alone; after the elements form the new parameter
      // still has its empty name. Comparing addresses works because Classe() returns the same
      // object on each call.
      EXPECT_EQ(relu->Nom(), format == &TFSComplet::Classe() ? QStringLiteral("N") : QString());
    }
  }
}

// An object value is written as its class name and its content in the caller's format: with
// TFSElements a parameter inside a parameter is written as its value alone.
TEST_F(Parametres, ValeurObjetDansLeFormatDeLAppelant) {
  // The inner parameter is called "X" so that its header can be told apart from the outer one,
  // named "N".
  IPtr<TParametreCardinal> interieur(Creer<TParametreCardinal>(QStringLiteral("X"), true));
  interieur->SetValeur(7);
  IPtr<TParametreInterface> p(Creer<TParametreInterface>(QStringLiteral("N"), true));
  p->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(interieur.get())));
  // 0x12 is 18, the length of the class name, which is written in capitals.
  const QByteArray nom = OctetsParametres("12000000") + "TPARAMETRECARDINAL";
  EXPECT_EQ(Ecrire(p.get(), TFSElements::Classe()).toHex(), (nom + OctetsParametres("07000000")).toHex());
  // The outer format is passed down: after the class name the inner parameter writes its own
  // complete header, with 0x58 for "X", before its value 7.
  EXPECT_EQ(Ecrire(p.get(), TFSComplet::Classe()).toHex(), (EnteteN() + nom +
                                                            OctetsParametres("00"
                                                                   "01000000"
                                                                   "58"
                                                                   "00"
                                                                   "00000000"
                                                                   "07000000"))
                                                               .toHex());

  // Reading must build the inner parameter from the class name in the stream, since `relu` starts
  // with no value. The name X and the value 7 then show that the inner header was read as well.
  IPtr<TParametreInterface> relu(Creer<TParametreInterface>(true));
  Lire(relu.get(), TFSComplet::Classe(), Ecrire(p.get(), TFSComplet::Classe()));
  auto* cardinal = dynamic_cast<TParametreCardinal*>(relu->GetValeur().get());
  ASSERT_NE(cardinal, nullptr);
  EXPECT_EQ(cardinal->Nom(), QStringLiteral("X"));
  EXPECT_EQ(cardinal->GetValeur(), 7u);
}

// The complete form of Cardinal "N" = 5, written as an object, re-created by its class name.
TEST_F(Parametres, CardinalCompletAllerRetour) {
  IPtr<TParametreCardinal> p(Creer<TParametreCardinal>(QStringLiteral("N"), true));
  p->SetValeur(5);
  p->SetTag(-3);
  // The flag and the negative tag are set so that neither field keeps the default seen in the
  // header of the table above.
  p->SetLibererValeur(true);
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  f.EcrireObjet(static_cast<IFSComplet*>(p.get()), TFSComplet::Classe());
  // Here the class name precedes the header, because EcrireObjet writes the object itself and not
  // just its content. The flag is 01, and the tag -3 is fd ff ff ff in two's complement.
  EXPECT_EQ(flux.data().toHex(), (OctetsParametres("12000000") + "TPARAMETRECARDINAL" +
                                  OctetsParametres("00"
                                         "01000000"
                                         "4e"
                                         "01"
                                         "fdffffff"
                                         "05000000"))
                                     .toHex());
  // The same buffer and formatter are used for reading, so the position must go back to the start
  // first.
  flux.seek(0);
  IPtr<IInterface> lu;
  f.LireObjet(TFSComplet::Classe(), lu);
  // LireObjet gives a general interface. The parameter interface is asked for first, and Objet()
  // then leads to the instance, whose concrete class can be checked.
  const auto parametre = Interroger<ICustomParametre>(lu);
  ASSERT_TRUE(parametre);
  auto* cardinal = dynamic_cast<TParametreCardinal*>(parametre->Objet());
  ASSERT_NE(cardinal, nullptr);
  EXPECT_EQ(cardinal->GetNom(), QStringLiteral("N"));
  EXPECT_EQ(cardinal->GetValeur(), 5u);
  EXPECT_EQ(cardinal->Tag(), -3);
  EXPECT_TRUE(cardinal->LibererValeur());
}

TEST_F(Parametres, SingleRetreciEtFlottantsNuls) {
  IPtr<TParametreSingle> p(Creer<TParametreSingle>(true));
  // The stream holds eight bytes even for a Single; the double nearest to 0.1 must narrow to
  // exactly 0.1f.
  Lire(p.get(), TFSElements::Classe(), OctetsParametres("9a9999999999b93f"));  // 0.1 as a double
  EXPECT_EQ(p->GetValeur(), 0.1f);
  Lire(p.get(), TFSElements::Classe(), OctetsParametres("000000000000f07f"));  // +inf
  EXPECT_TRUE(std::isinf(p->GetValeur()));
  // A double too large for a Single gives infinity and no exception. Infinity counts as a value,
  // so the parameter is not null.
  Lire(p.get(), TFSElements::Classe(), OctetsParametres("ffffffffffffef7f"));  // DBL_MAX: beyond single range
  EXPECT_EQ(p->GetValeur(), std::numeric_limits<float>::infinity());
  EXPECT_FALSE(p->EstValeurNulle());
  // NaN is the null marker of the floating kinds, and it survives the narrowing.
  Lire(p.get(), TFSElements::Classe(), OctetsParametres("000000000000f8ff"));  // NaN
  EXPECT_TRUE(p->EstValeurNulle());

  EXPECT_TRUE(TMethodesReal::EstValeurNulle(std::nan("")));
  EXPECT_TRUE(TMethodesDateTime::EstValeurNulle(std::nan("")));
  // Zero is a real date and a real number, not an absent one. A string, in contrast, is null when
  // empty, and an object reference when nil.
  EXPECT_FALSE(TMethodesDateTime::EstValeurNulle(0));
  EXPECT_TRUE(TMethodesString::EstValeurNulle(QString()));
  EXPECT_FALSE(TMethodesCardinal::EstValeurNulle(0));
  EXPECT_TRUE(TMethodesObject::EstValeurNulle(nullptr));
  EXPECT_TRUE(TMethodesDuree::EstValeurNulle(TypeDuree::Aucune()));
  EXPECT_FALSE(IPtr<TParametreDuree>(Creer<TParametreDuree>(true))->EstValeurNulle()) << "0 days on creation";
  // A week set with no week but the empty-flag byte set is null; a week makes it not.
  EXPECT_TRUE(TMethodesParametreDomaine::EstValeurNulle(TypeDomaine::DepuisImage(0x0100000000000000)));
  EXPECT_FALSE(TMethodesParametreDomaine::EstValeurNulle(TypeDomaine::DepuisListe({52})));
}

TEST_F(Parametres, LectureEchoueeLaisseLaValeur) {
  IPtr<TParametreInt64> p(Creer<TParametreInt64>(QStringLiteral("N"), true));
  p->SetValeur(42);
  // Two bytes where an Int64 needs eight. DeserialiserValeur is called directly because `Lire`
  // also requires the stream to be consumed.
  QByteArray court = OctetsParametres("0102");
  QBuffer flux(&court);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  EXPECT_THROW(p->DeserialiserValeur(&f, TFSElements::Classe()), EReadError);
  // The value must be stored only once the whole read has succeeded; writing into the field while
  // reading would leave a partial number instead of 42.
  EXPECT_EQ(p->GetValeur(), 42);
}

// Object values are shared: an owned object is ended once, by the last holder.
TEST_F(Parametres, ValeursObjetPartagees) {
  const int avant = GVivantsValeurs;
  {
    auto* objet = Creer<TObjetValeur>(false);  // owned by whoever owns the value
    IPtr<TParametreObject> p(Creer<TParametreObject>(QStringLiteral("A"), true));
    p->SetLibererValeur(true);
    p->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(objet)));
    // Replacing an owned value ends the old one, so setting the same object must be recognised.
    // Otherwise the parameter would be left holding an object it had just ended.
    p->SetValeur(p->GetValeur());  // the object it already holds: nothing freed
    EXPECT_EQ(GVivantsValeurs, avant + 1);

    IPtr<TParametreObject> q(Creer<TParametreObject>(QStringLiteral("B"), true));
    // Assigner copies the flag along with the reference, so two parameters claim the same object.
    // The end must therefore wait for the last of them, not for the first owner released.
    q->Assigner(p.get());  // both now own it
    EXPECT_TRUE(q->LibererValeur());
    // The expected pointer takes the same route through IFSComplet as the stored one, since an
    // object with several bases can have a different IInterface address for each route.
    EXPECT_EQ(q->GetValeur().get(), static_cast<IInterface*>(static_cast<IFSComplet*>(objet)));
    p = nullptr;
    EXPECT_EQ(GVivantsValeurs, avant + 1) << "still held by the copy";
    // Reading a field through the remaining holder checks that the object is still usable, not
    // just that the counter is unchanged.
    EXPECT_EQ(dynamic_cast<TObjetValeur*>(q->GetValeur().get())->Nombre, 0);
  }
  EXPECT_EQ(GVivantsValeurs, avant) << "freed once, with its last holder";

  // Replacement frees the old owned object; reading a new value does not.
  IPtr<TParametreObject> p(Creer<TParametreObject>(QStringLiteral("A"), true));
  p->SetLibererValeur(true);
  p->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(Creer<TObjetValeur>(false))));
  auto* second = Creer<TObjetValeur>(false);
  p->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(second)));
  EXPECT_EQ(GVivantsValeurs, avant + 1) << "the first one was freed";
  // 0x0c is 12, the length of the class name, and 0x2a is 42, the content of the object built by
  // the read.
  Lire(p.get(), TFSElements::Classe(), OctetsParametres("0c000000") + "TOBJETVALEUR" + OctetsParametres("2a000000"));
  // Two are alive: `second`, which the parameter no longer holds, and the object just read. This
  // differs from SetValeur, which would have ended `second`.
  EXPECT_EQ(GVivantsValeurs, avant + 2) << "reading does not end the previous value";
  EXPECT_EQ(dynamic_cast<TObjetValeur*>(p->GetValeur().get())->Nombre, 42);
  // It was created with false, so dropping its references does not end it, and nobody owns it once
  // the read has replaced it. Without this call it would leak.
  second->Free();  // its owner ends it
  EXPECT_EQ(GVivantsValeurs, avant + 1);
  // The object created by the read belongs to the parameter and goes with it, which brings the
  // count back to its start.
  p = nullptr;
  EXPECT_EQ(GVivantsValeurs, avant);
}

// Whatever owns-value flag comes from a stream, the object read with it ends exactly once.
TEST_F(Parametres, DrapeauLuDuFluxSansDanger) {
  for (const char* drapeau : {"00", "01"}) {
    SCOPED_TRACE(drapeau);
    // Written by hand so that the owns-value byte, right after the name, can take both values
    // whatever the writer would produce.
    const QByteArray octets = OctetsParametres(
                                  "00"
                                  "01000000"
                                  "4e") +
                              OctetsParametres(drapeau) +
                              OctetsParametres(
                                  "00000000"
                                  "0c000000") +
                              "TOBJETVALEUR" + OctetsParametres("05000000");
    IPtr<TParametreObject> p(Creer<TParametreObject>(true));
    Lire(p.get(), TFSComplet::Classe(), octets);
    // The second character of the hex pair decides: "01" must give true and "00" false, so the
    // flag is kept as read.
    EXPECT_EQ(p->LibererValeur(), drapeau[1] == '1');
    // With flag 01, both the parameter and its copy claim the object while this third reference
    // still needs it. Releasing the two owners must not end it; it goes when `garde` leaves the
    // loop body, and TearDown checks the count.
    IPtr<IInterface> garde = p->GetValeur();  // a holder beyond the parameter
    IPtr<TParametreObject> copie(Creer<TParametreObject>(true));
    copie->Assigner(p.get());
    p = nullptr;
    copie = nullptr;
    ASSERT_TRUE(garde);
    EXPECT_EQ(dynamic_cast<TObjetValeur*>(garde.get())->Nombre, 5) << "alive while held";
  }
}

// Assigner copies value, name and owns-value flag but not the tag; another kind raises first.
TEST_F(Parametres, AssignerVerifieLeGenreAvantTout) {
  IPtr<TParametreCardinal> c(Creer<TParametreCardinal>(QStringLiteral("C"), true));
  c->SetValeur(5);
  c->SetTag(9);
  IPtr<TParametreString> s(Creer<TParametreString>(QStringLiteral("S"), true));
  s->SetValeur(QStringLiteral("texte"));
  // The source's flag differs from the target's, so a copy that began before the kind was checked
  // would show in the assertions that follow.
  s->SetLibererValeur(true);
  EXPECT_THROW(c->Assigner(s.get()), EInvalidCast);
  EXPECT_EQ(c->Nom(), QStringLiteral("C"));
  EXPECT_EQ(c->GetValeur(), 5u);
  EXPECT_FALSE(c->LibererValeur());
  // Nil has no kind and raises the same exception as a wrong one.
  EXPECT_THROW(c->Assigner(nullptr), EInvalidCast);

  IPtr<TParametreCardinal> source(Creer<TParametreCardinal>(QStringLiteral("Source"), true));
  source->SetValeur(8);
  source->SetLibererValeur(true);
  // Tag 1 differs from the target's 9, so keeping 9 after the copy shows that the tag is not
  // transferred.
  source->SetTag(1);
  c->Assigner(source.get());
  EXPECT_EQ(c->Nom(), QStringLiteral("Source"));
  EXPECT_EQ(c->GetValeur(), 8u);
  EXPECT_TRUE(c->LibererValeur());
  EXPECT_EQ(c->Tag(), 9);
  // Another parameter class over the same value kind is the same kind.
  IPtr<TParametreCardinalBis> bis(Creer<TParametreCardinalBis>(QStringLiteral("Bis"), true));
  bis->Assigner(c.get());
  EXPECT_EQ(bis->GetValeur(), 8u);
}

// A data type leads to the first parameter class declared for it, by any of its names.
TEST_F(Parametres, LienTypeEtClasseParametre) {
  // CARDINAL already leads to TParametreCardinal, declared in SetUp. This later declaration must
  // not take its place.
  TParametreCardinalBis::DeclarerMetaInfoClasse();
  struct TCas {
    const char* Nom;
    const TClasse* Classe;
  };
  // Names are found whatever their case, and aliases share one type: cardinal, LongWord and UINT32
  // all lead to TParametreCardinal.
  const TCas cas[] = {
      {"cardinal", &TParametreCardinal::Classe()},    {"LongWord", &TParametreCardinal::Classe()},
      {"UINT32", &TParametreCardinal::Classe()},      {"LongInt", &TParametreInteger::Classe()},
      {"Double", &TParametreReal::Classe()},          {"tdatetime", &TParametreDateTime::Classe()},
      {"IInterface", &TParametreInterface::Classe()}, {"TObject", &TParametreObject::Classe()},
      {"Single", &TParametreSingle::Classe()},        {"Boolean", &TParametreBooleen::Classe()},
      {"String", &TParametreString::Classe()},        {"Int64", &TParametreInt64::Classe()},
      {"TypeDuree", &TParametreDuree::Classe()},      {"typedomaine", &TParametreDomaine::Classe()},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    const auto type = TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(c.Nom));
    ASSERT_TRUE(type);
    const auto lien = Interroger<IAvecClasseParametre>(type);
    ASSERT_TRUE(lien);
    const auto classe = lien->GetMetaInfoClasseParametre();
    ASSERT_TRUE(classe);
    EXPECT_EQ(classe->GetClasse(), c.Classe);
    // The class description must also be able to create parameters, which is how a caller gets
    // from a type name to a new instance.
    EXPECT_TRUE(Interroger<IInstanciateurParametre>(classe));
  }
  // The link is not symmetrical. The second class leads to CARDINAL, although CARDINAL leads to
  // the first class, so going from class to type and back can end on another class.
  const auto bis = TParametreCardinalBis::DeclarerMetaInfoClasse();
  const auto versType = Interroger<IAvecMetaInfoTypeDonnee>(bis);
  ASSERT_TRUE(versType);
  EXPECT_EQ(versType->GetMetaInfoTypeDonnee()->GetNom(), QStringLiteral("CARDINAL"));
  EXPECT_EQ(TSingletonMetaInfo::GetGuidMetaInfo(versType->GetMetaInfoTypeDonnee()),
            GuidDe("{D4B4E294-DF27-413D-9616-D75D69765B60}"));

  // Declaring again returns the class description, here used to create a parameter of that class
  // with the given name, without naming the class at the point of creation.
  const auto instanciateur = Interroger<IInstanciateurParametre>(TParametreString::DeclarerMetaInfoClasse());
  const IPtr<ICustomParametre> nouveau = instanciateur->InstancierParametre(QStringLiteral("Nouveau"));
  ASSERT_TRUE(nouveau);
  EXPECT_EQ(nouveau->GetNom(), QStringLiteral("Nouveau"));
  EXPECT_NE(dynamic_cast<TParametreString*>(nouveau->Objet()), nullptr);
}

// The tolerant floating comparison: one table for the comparer of Real fields and the typed
// parameters of kind Real, DateTime and Single.
TEST_F(Parametres, ComparaisonFlottanteTolerante) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Expected results are for mode 0, in the order NaN, minus infinity, finite numbers, plus
  // infinity. Equal infinities need their own case, because inf - inf is NaN and no tolerance test
  // on that difference would hold.
  const struct {
    double a, b;
    int attendu;
  } cas[] = {
      {1.0, 1.0 + 1e-13, 0}, {1.0, 1.001, -1},   {2.0, 1.0, 1},     {0.0, -0.0, 0},
      {nan, nan, 0},         {nan, -1e300, -1},  {-1e300, nan, 1},  {nan, -inf, -1},
      {-inf, inf, -1},       {inf, -inf, 1},     {inf, inf, 0},     {-inf, -inf, 0},
      {1e300, inf, -1},      {-inf, -1e300, -1}, {inf, nan, 1},
  };
  for (const auto& c : cas) {
    // std::to_string prints six decimals, so the row 1.0 against 1.0 + 1e-13 shows the same number
    // twice in a failure message.
    const std::string texte = std::to_string(c.a) + " " + std::to_string(c.b);
    EXPECT_EQ(TBaseComparer::ComparerReal(&c.a, &c.b), c.attendu) << texte;
    EXPECT_EQ(TMethodesReal::Comparer(c.a, c.b, 0), c.attendu) << texte;
    // Mode 1 reverses the order, so the answer is the opposite one, and 0 stays 0.
    EXPECT_EQ(TMethodesReal::Comparer(c.a, c.b, 1), -c.attendu) << texte;
    EXPECT_EQ(TMethodesDateTime::Comparer(c.a, c.b, 0), c.attendu) << texte;
    // As a float, 1e300 could not be told from infinity, and the row expecting it to come first
    // would no longer hold. Real infinities and NaN are kept: the comparison with 3e38 is false
    // for NaN.
    if (std::fabs(c.a) > 3e38 && !std::isinf(c.a)) continue;  // beyond a Single
    if (std::fabs(c.b) > 3e38 && !std::isinf(c.b)) continue;
    EXPECT_EQ(TMethodesSingle::Comparer(static_cast<float>(c.a), static_cast<float>(c.b), 0), c.attendu) << texte;
  }
}

TEST_F(Parametres, Comparaisons) {
  EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("abc"), QStringLiteral("ABC"), 0), 0);
  // By character code, 'B' (0x42) would precede 'a' (0x61); ignoring case puts a first.
  EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("a"), QStringLiteral("B"), 0), -1);
  EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("a"), QStringLiteral("B"), 1), 1);
  EXPECT_EQ(TMethodesBooleen::Comparer(false, true, 0), -1);
  // The comparison must be unsigned: the same bits taken as a signed number are -1, which would
  // come before 1.
  EXPECT_EQ(TMethodesCardinal::Comparer(0xFFFFFFFFu, 1u, 0), 1);
  EXPECT_EQ(TMethodesInteger::Comparer(-1, 1, 1), 1);
  // The low 32 bits of INT64_MIN are zero, so an answer made by subtracting and narrowing to int
  // would wrongly say equal.
  EXPECT_EQ(TMethodesInt64::Comparer(INT64_MIN, 0, 0), -1);
  // Floats within the default tolerance are equal.
  EXPECT_EQ(TMethodesReal::Comparer(1.0, 1.0 + 1e-13, 0), 0);
  // The gap here is about 1e7, yet the numbers are equal: the tolerance grows with their size and
  // is not a fixed distance.
  EXPECT_EQ(TMethodesReal::Comparer(1e20, 1e20 * (1 + 1e-13), 0), 0);
  EXPECT_EQ(TMethodesReal::Comparer(1.0, 1.001, 0), -1);
  EXPECT_EQ(TMethodesDateTime::Comparer(2.0, 1.0, 1), -1);
  EXPECT_EQ(TMethodesSingle::Comparer(std::nanf(""), 0.f, 0), -1);
  EXPECT_EQ(TMethodesReal::Comparer(std::nan(""), std::nan(""), 0), 0);
  // Durations follow the mode like every kind (NaN first, both ways); week sets put the larger
  // image first.
  EXPECT_EQ(TMethodesDuree::Comparer(TypeDuree::De(1), TypeDuree::De(2), 0), -1);
  EXPECT_EQ(TMethodesDuree::Comparer(TypeDuree::De(1), TypeDuree::De(2), 1), 1);
  // A duration without a value precedes 2 days in mode 0; mode 1 turns the answer round like any
  // other.
  EXPECT_EQ(TMethodesDuree::Comparer(TypeDuree::Aucune(), TypeDuree::De(2), 0), -1);
  EXPECT_EQ(TMethodesDuree::Comparer(TypeDuree::Aucune(), TypeDuree::De(2), 1), 1);
  EXPECT_EQ(TMethodesDuree::Comparer(TypeDuree::De(1), TypeDuree::De(1 + 1e-14), 0), 0);
  // The image of week 3 is 8 and that of week 1 is 2, so the set with week 3 comes first.
  EXPECT_EQ(
      TMethodesParametreDomaine::Comparer(TypeDomaine::DepuisListe({3}), TypeDomaine::DepuisListe({1}), 0),
      -1);
  EXPECT_EQ(
      TMethodesParametreDomaine::Comparer(TypeDomaine::DepuisListe({3}), TypeDomaine::DepuisListe({1}), 1),
      1);
  // As a signed number INT64_MIN is the smaller image and so comes after 0. Read as unsigned it
  // would be the larger one, and the answer would be -1.
  EXPECT_EQ(TMethodesParametreDomaine::Comparer(TypeDomaine::DepuisImage(INT64_MIN),
                                                TypeDomaine::DepuisImage(0), 0),
            1)
      << "images compared as signed integers";

  // Objects: IComparable first, then addresses.
  class TComparable : public TCustomComparable {
   public:
    explicit TComparable(int v) : TCustomComparable(true), Valeur(v) {}
    // Anything that is not a TComparable, nil included, ranks below this object: the answer is 1,
    // or -1 in mode 1.
    TypeResultatComparaison ComparerAvec(IInterface* autre, int mode) override {
      auto* a = dynamic_cast<TComparable*>(autre);
      const int r = !a ? 1 : (Valeur < a->Valeur ? -1 : (Valeur > a->Valeur ? 1 : 0));
      return static_cast<TypeResultatComparaison>(mode == 1 ? -r : r);
    }
    int Valeur;
  };
  IPtr<IInterface> un(static_cast<IComparable*>(Creer<TComparable>(1)));
  IPtr<IInterface> deux(static_cast<IComparable*>(Creer<TComparable>(2)));
  IPtr<IInterface> simple(static_cast<IFSComplet*>(Creer<TObjetValeur>(true)));
  EXPECT_EQ(TMethodesObject::Comparer(deux, un, 0), 1);
  EXPECT_EQ(TMethodesObject::Comparer(deux, un, 1), -1);
  // Nil cannot be asked, so the second object is. It answers 1 for itself against nil, and the
  // sign is turned because the operands were swapped.
  EXPECT_EQ(TMethodesObject::Comparer(nullptr, un, 0), -1) << "the opposite of the second's answer";
  EXPECT_EQ(TMethodesObject::Comparer(simple, simple, 0), 0);
  // Neither side offers a comparison here, so the addresses decide, and nil is the lowest.
  EXPECT_EQ(TMethodesObject::Comparer(nullptr, simple, 0), -1);
  EXPECT_EQ(TMethodesObject::Comparer(nullptr, simple, 1), 1);
  EXPECT_EQ(TMethodesInterface::Comparer(nullptr, simple, 0), -1);
}

TEST_F(Parametres, Dictionnaire) {
  TDictionnaireParametres d;
  IPtr<TParametreCardinal> c(Creer<TParametreCardinal>(QStringLiteral("Nombre"), true));
  c->SetValeur(12);
  IPtr<TParametreString> s(Creer<TParametreString>(QStringLiteral("Texte"), true));
  s->SetValeur(QStringLiteral("abc"));
  // The dictionary holds a reference to the parameter itself, not a copy of its value, which is
  // why GetParametre below returns the very pointer `s`.
  d.AddOrSetValue(QStringLiteral("Nombre"), IPtr<ICustomParametre>(c.get()));
  d.AddOrSetValue(QStringLiteral("Texte"), IPtr<ICustomParametre>(s.get()));

  uint32_t n = 0;
  EXPECT_TRUE(d.TryGetCardinal(QStringLiteral("Nombre"), n));
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(d.GetChaine(QStringLiteral("Texte")), QStringLiteral("abc"));
  IPtr<TParametreDomaine> semaines(Creer<TParametreDomaine>(QStringLiteral("Semaines"), true));
  semaines->SetValeur(TypeDomaine::Plage(2, 4));
  d.AddOrSetValue(QStringLiteral("Semaines"), IPtr<ICustomParametre>(semaines.get()));
  TypeDomaine lu;
  EXPECT_TRUE(d.TryGetDomaine(QStringLiteral("Semaines"), lu));
  EXPECT_EQ(lu, TypeDomaine::Plage(2, 4));
  EXPECT_EQ(d.GetDomaine(QStringLiteral("Semaines")), TypeDomaine::Plage(2, 4));
  EXPECT_EQ(d.GetParametre(QStringLiteral("Texte")), s.get());
  EXPECT_EQ(d.GetParametre(QStringLiteral("texte")), nullptr) << "names are case-sensitive";
  QString t = QStringLiteral("inchangé");
  // An absent name gives false and leaves the output variable as it was, so a caller can set a
  // default beforehand.
  EXPECT_FALSE(d.TryGetChaine(QStringLiteral("texte"), t));
  EXPECT_EQ(t, QStringLiteral("inchangé"));
  EXPECT_THROW((void)d.GetCardinal(QStringLiteral("Texte")), EInvalidCast);
  int32_t entier = 0;
  // The Try form covers an absent name only. A parameter of another kind still raises, even though
  // 12 would fit an Integer: the kind is checked, not the value.
  EXPECT_THROW(d.TryGetInteger(QStringLiteral("Nombre"), entier), EInvalidCast);
  try {
    (void)d.GetInt64(QStringLiteral("Absent"));
    // Without this line, a missing exception would let the test pass without running the checks in
    // the handler.
    FAIL() << "no exception";
  } catch (const EExceptionLectureFichier& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Nom de paramètres inconnu"));
    // The exception carries a result object marked as an error, so a caller can pass the outcome
    // on without rebuilding the message.
    ASSERT_TRUE(e.Resultat());
    EXPECT_TRUE(e.Resultat()->EstErreur());
    EXPECT_EQ(e.Resultat()->GetTexte(), QStringLiteral("Nom de paramètres inconnu"));
  }
}

// The trace of a parameter: its class paragraph holding its value's; references hold the
// referenced object's own trace.
TEST_F(Parametres, Traces) {
  TCustomTraceur t;
  IPtr<TParametreCardinal> c(Creer<TParametreCardinal>(QStringLiteral("N"), true));
  c->SetValeur(5);
  // Class name first, then the type's name and the value two spaces further in, each line ending
  // in CR LF.
  EXPECT_EQ(c->Tracer(true, &t), QStringLiteral("TParametreCardinal\r\n  CARDINAL\r\n  Valeur = 5\r\n"));
  // The indentation must return to zero, otherwise the next trace on this tracer would be shifted.
  EXPECT_EQ(t.Indentation(), 0);
  IPtr<TParametreBooleen> b(Creer<TParametreBooleen>(true));
  b->SetValeur(true);
  EXPECT_EQ(b->Tracer(false, &t), QStringLiteral("TParametreBooleen\r\n  BOOLEAN\r\n  Valeur = TRUE\r\n"));
  IPtr<TParametreDomaine> d(Creer<TParametreDomaine>(true));
  d->SetValeur(TypeDomaine::DepuisListe({1, 2, 3, 5}));
  // Consecutive weeks are joined: 1, 2, 3 and 5 give 1..3,5.
  EXPECT_EQ(d->Tracer(false, &t),
            QStringLiteral("TParametreDomaine\r\n  TypeDomaine\r\n  Valeur = [1..3,5]\r\n"));
  IPtr<TParametreDuree> duree(Creer<TParametreDuree>(true));
  duree->SetValeur(TypeDuree::De(1.5));
  // The expected duration comes from the debug formatter itself, so this checks which formatter is
  // used and not the layout of its text.
  EXPECT_EQ(duree->Tracer(false, &t), QStringLiteral("TParametreDuree\r\n  TypeDuree\r\n  Valeur = ") +
                                          TFormateurDureePourDebogage().DureeEnChaine(TypeDuree::De(1.5)) +
                                          QStringLiteral("\r\n"));

  IPtr<TParametreInterface> i(Creer<TParametreInterface>(true));
  EXPECT_EQ(i->Tracer(false, &t),
            QStringLiteral("TParametreInterface\r\n  IINTERFACE\r\n  Valeur = $00000000\r\n  NIL\r\n"));
  i->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(c.get())));
  // The address changes from run to run, so the expected text takes it from the same function as
  // the trace.
  const QString adresse = TMethodesInterface::Texte(i->GetValeur());
  EXPECT_TRUE(adresse.startsWith(u'$'));
  EXPECT_EQ(i->Tracer(false, &t),
            QStringLiteral("TParametreInterface\r\n  IINTERFACE\r\n  Valeur = ") + adresse +
                QStringLiteral("\r\n  TParametreCardinal\r\n    CARDINAL\r\n    Valeur = 5\r\n"));
  IPtr<TParametreObject> o(Creer<TParametreObject>(true));
  o->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(Creer<TObjetValeur>(true))));
  // TObjetValeur offers no trace, and a fixed line stands in for its content instead of an error.
  EXPECT_TRUE(o->Tracer(false, &t).endsWith(QStringLiteral("\r\n  Objet non traçable\r\n")));

  // Off: nothing, and a parameter traced inside another follows its own flag.
  c->SetTracageActif(false);
  EXPECT_FALSE(c->GetTracageActif());
  EXPECT_EQ(c->Tracer(true, &t), QString());
  EXPECT_EQ(c->TexteTrace(), QString());
  // Only the inner type's line contains CARDINAL in capitals, so its absence shows that the inner
  // trace is gone while the outer parameter is still traced.
  EXPECT_FALSE(i->Tracer(false, &t).contains(QStringLiteral("CARDINAL")));
  const int lignes = t.LigneCourante();
  EXPECT_EQ(c->TracerEntete(&t), QString());
  // An inactive parameter must not advance the tracer either, or the line numbers would drift with
  // nothing printed.
  EXPECT_EQ(t.LigneCourante(), lignes);
  // No tracer: the program-wide one.
  EXPECT_EQ(b->TexteTrace(), QStringLiteral("TParametreBooleen\r\n  BOOLEAN\r\n  Valeur = TRUE\r\n"));
  // A reference cycle ends.
  IPtr<TParametreInterface> boucle(Creer<TParametreInterface>(true));
  // The parameter now refers to itself, so a trace that followed references without a limit would
  // not return. With the tracer switched off, the result is also empty.
  boucle->SetValeur(IPtr<IInterface>(static_cast<IFSComplet*>(boucle.get())));
  TCustomTraceur silencieux;
  silencieux.SetActif(false);
  EXPECT_EQ(boucle->Tracer(false, &silencieux), QString());
  // Breaks the cycle: the reference the parameter holds on itself would otherwise keep it alive
  // after `boucle` is gone.
  boucle->SetValeur(nullptr);
}

}  // namespace
