// Serialisable objects and exceptions through both binary formatters: names, content,
// instantiation, ownership, unknown names and hostile nesting.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <ostream>
#include <vector>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"
#include "objectmodel/meta/TranstypageMemorise.h"

namespace {

int GVivantsSerialisables = 0;  // TObjetTest instances alive

class TObjetTest : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetTest, TObjetSerialisable)
 public:
  explicit TObjetTest(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) { ++GVivantsSerialisables; }
  ~TObjetTest() override { --GVivantsSerialisables; }
  // Writes the fields in the order Deserialiser reads them; the two methods must change together.
  void Serialiser(IFormatter* f, TClasseFormat) override {
    f->EcrireInteger(Nombre);
    f->EcrireString(Texte);
  }
  void Deserialiser(IFormatter* f, TClasseFormat) override {
    f->LireInteger(Nombre);
    f->LireString(Texte);
  }
  int32_t Nombre = 0;
  QString Texte;
};

// Never declared by any registration: declared by its first write.
class TObjetJamaisDeclare : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetJamaisDeclare, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
};

// Holds one object as its content: nests objects as deep as the stream says.
class TObjetConteneurTest : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetConteneurTest, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
  // The child is written with the same format as its holder, so a chain of containers is a run of
  // class names closed by the innermost content or by NIL.
  void Serialiser(IFormatter* f, TClasseFormat format) override { f->EcrireObjet(Enfant.get(), format); }
  void Deserialiser(IFormatter* f, TClasseFormat format) override { f->LireObjet(format, Enfant); }
  IPtr<IInterface> Enfant;
};

// Abstract: named, never instantiated.
class TObjetAbstrait : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetAbstrait, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
  virtual void Operation() = 0;
};

class ETestErreur : public EExceptionSerialisable {
  KR_EXCEPTION_SERIALISABLE(ETestErreur, EExceptionSerialisable)
};

// No IAvecMetaInfoClasse.
class TObjetSansMeta : public TObjetInterfacable {};

enum class TypeFormatterObjet { Binaire, AvecTaille };

// Runs each TEST_P once per formatter. GoogleTest builds a new fixture for each run, so FFlux
// starts empty, while the declared classes live outside the fixture.
class ObjetSerialisable : public ::testing::TestWithParam<TypeFormatterObjet> {
 protected:
  // Declares the classes whose names the tests read back. TObjetJamaisDeclare is left out because
  // one test expects its first write to declare it.
  void SetUp() override {
    TObjetTest::DeclarerMetaInfoClasse();
    TObjetConteneurTest::DeclarerMetaInfoClasse();
    ETestErreur::DeclarerMetaInfoClasse();
    FFlux.open(QIODevice::ReadWrite);
  }
  // Both variants work on FFlux and come back as the base type, so the tests stay the same for
  // either. The formatter must not outlive the fixture that holds the buffer.
  std::unique_ptr<TBinaryFormatter> Formatter() {
    if (GetParam() == TypeFormatterObjet::Binaire) return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(&FFlux));
    return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, &FFlux, true));
  }
  // Moves only the stream position, which lets the formatter that wrote the data read it back from
  // the start.
  void Relire() { FFlux.seek(0); }
  QBuffer FFlux;
};

// Builds the expected form of a string: a four-byte length, low byte first, then the bytes. Only
// the low byte is filled, so the text must stay under 256 bytes. "TOBJETTEST" gives 0A 00 00 00
// and its ten letters.
QByteArray Chaine(const QByteArray& texte) {
  QByteArray r(4, '\0');
  r[0] = static_cast<char>(texte.size());
  return r + texte;
}

TEST_P(ObjetSerialisable, UnObjetFaitLAllerRetour) {
  IPtr<TObjetTest> objet(Creer<TObjetTest>());
  objet->Nombre = 42;
  objet->Texte = "été";
  auto f = Formatter();
  const int ecrits = f->EcrireObjet(static_cast<IFSComplet*>(objet.get()), TFSComplet::Classe());
  // The count covers the class name alone, 4 bytes of length and 10 letters. Nombre and Texte
  // follow in the stream without being counted, which is why the read below also returns 14 yet
  // reaches the end.
  EXPECT_EQ(ecrits, 4 + 10);  // the name's bytes
  EXPECT_TRUE(FFlux.data().startsWith(Chaine("TOBJETTEST")));

  Relire();
  // Taken while the original is still alive, so the copy that is read shows up as exactly one more
  // instance.
  const int vivants = GVivantsSerialisables;
  {
    IPtr<IInterface> lu;
    EXPECT_EQ(f->LireObjet(TFSComplet::Classe(), lu), 14);
    EXPECT_TRUE(FFlux.atEnd());
    auto* copie = dynamic_cast<TObjetTest*>(lu.get());
    ASSERT_NE(copie, nullptr);
    EXPECT_EQ(copie->Nombre, 42);
    EXPECT_EQ(copie->Texte, "été");
    EXPECT_EQ(GVivantsSerialisables, vivants + 1);
  }
  EXPECT_EQ(GVivantsSerialisables, vivants);  // LireObjet's object went with its last reference

  Relire();
  // Unlike LireObjet, this hands back a bare pointer that no reference count frees. The caller has
  // to release it with LibererObjetInstance, and the live count proves that it does.
  IInterface* instance = f->LireObjetInstance(TFSComplet::Classe());
  auto* possede = dynamic_cast<TObjetTest*>(instance);
  ASSERT_NE(possede, nullptr);
  EXPECT_FALSE(possede->LibererSurZero());  // belongs to the reader
  EXPECT_EQ(possede->Nombre, 42);
  LibererObjetInstance(instance);
  EXPECT_EQ(GVivantsSerialisables, vivants);
}

TEST_P(ObjetSerialisable, UneClasseJamaisDeclareeLEstALEcriture) {
  IPtr<TObjetJamaisDeclare> objet(Creer<TObjetJamaisDeclare>());
  auto f = Formatter();
  // Nothing in this test declares the class beforehand; this write has to register both the name
  // and the instantiators looked up next.
  f->EcrireObjet(static_cast<IFSComplet*>(objet.get()), TFSComplet::Classe());
  const auto meta = TSingletonMetaInfo::GetMetaInfoParNom("TObjetJamaisDeclare");
  ASSERT_TRUE(meta);
  const auto instanciateur = Interroger<IInstanciateur>(meta);
  EXPECT_TRUE(instanciateur);
  EXPECT_TRUE(Interroger<IInstanciateurObjetSerialisable>(meta));
  // A second declaration attaches nothing more.
  TObjetJamaisDeclare::DeclarerMetaInfoClasse();
  EXPECT_TRUE(Interroger<IInstanciateur>(meta) == instanciateur);

  Relire();
  IPtr<IInterface> lu;
  f->LireObjet(TFSComplet::Classe(), lu);
  EXPECT_NE(dynamic_cast<TObjetJamaisDeclare*>(lu.get()), nullptr);
  EXPECT_TRUE(FFlux.atEnd());
}

TEST_P(ObjetSerialisable, UneExceptionFaitLAllerRetour) {
  ETestErreur erreur("Échec du traitement");
  auto f = Formatter();
  f->EcrireObjetInstance(static_cast<IFSComplet*>(&erreur), TFSComplet::Classe());
  // The literal is split after \x89 because a hexadecimal escape takes in all the hex digits that
  // follow, and the c of "chec" is one. The length counts UTF-8 bytes: 19 characters, but 20
  // bytes, since É takes two.
  EXPECT_EQ(FFlux.data(), Chaine("ETESTERREUR") + Chaine("\xc3\x89"
                                                         "chec du traitement"));

  Relire();
  std::unique_ptr<EExceptionSerialisable> lue(
      dynamic_cast<EExceptionSerialisable*>(f->LireObjetInstance(TFSComplet::Classe())));
  ASSERT_TRUE(lue);
  EXPECT_EQ(lue->NomClasse(), "ETestErreur");
  EXPECT_EQ(lue->Message(), "Échec du traitement");
  // Raised through a base pointer, the exception must still arrive as ETestErreur and not be
  // sliced down to EExceptionSerialisable.
  EXPECT_THROW(lue->Lever(), ETestErreur);

  Relire();
  IPtr<IInterface> compte;  // read by LireObjet: freed with its last reference
  f->LireObjet(TFSComplet::Classe(), compte);
  EXPECT_NE(dynamic_cast<ETestErreur*>(compte.get()), nullptr);
}

// Classes of other layouts for the counted-object lookup: the counted part at other offsets.
template <int N>
class TObjetTaille : public TObjetSansMeta {
  // Each N makes a distinct class of its own size, so a few values are enough to lengthen the list
  // of classes.
  char FRemplissage[N] = {};
};
struct TAutreBase {
  virtual ~TAutreBase() = default;
  int64_t Valeur = 0;
};
// TAutreBase comes first, so the TObjetTest part starts further on and a cast between the two has
// to adjust the address.
class TObjetDecale : public TAutreBase, public TObjetTest {};

// Objects of more classes than a remembered cast keeps at once, one of them with a base before
// its counted object, two of one class.
std::vector<IPtr<IInterface>> ObjetsDeClassesVariees() {
  // Twelve objects of ten classes. The last two repeat TObjetTest and TObjetDecale, so classes met
  // early return after others have been looked up.
  return {
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTest>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetConteneurTest>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetJamaisDeclare>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetSansMeta>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetDecale>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTaille<1>>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTaille<24>>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTaille<40>>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTaille<56>>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTaille<72>>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetTest>())),
      IPtr<IInterface>(static_cast<IInterface*>(Creer<TObjetDecale>())),
  };
}

// The counted object behind an interface is the one dynamic_cast finds, for every class,
// again and again, and beyond the number of classes remembered at once.
TEST(ObjetInterfacableDe, TrouveLeMemeObjetQueLeTranstypage) {
  const std::vector<IPtr<IInterface>> objets = ObjetsDeClassesVariees();
  ETestErreur exception;  // an interface without a counted object
  // The first round meets the classes, and the later ones ask again when answers may already be
  // remembered.
  for (int tour = 0; tour < 3; ++tour) {
    SCOPED_TRACE(tour);
    for (const IPtr<IInterface>& o : objets) {
      EXPECT_EQ(ObjetInterfacableDe(o.get()), dynamic_cast<TObjetInterfacable*>(o.get()));
      EXPECT_NE(ObjetInterfacableDe(o.get()), nullptr);
    }
    // An object without a counted part must give null, also between successful lookups, so a
    // remembered answer for another class cannot leak into this one.
    EXPECT_EQ(ObjetInterfacableDe(static_cast<IFSComplet*>(&exception)), nullptr);
    EXPECT_EQ(ObjetInterfacableDe(nullptr), nullptr);
  }
}

// A remembered cast gives what dynamic_cast gives, to a base, to a second base and to a class
// the object is not of, from two different positions in the objects, for more classes than are
// remembered at once.
TEST(TranstypageMemorise, DonneCeQueDonneLeTranstypage) {
  const std::vector<IPtr<IInterface>> objets = ObjetsDeClassesVariees();
  for (int tour = 0; tour < 3; ++tour) {
    SCOPED_TRACE(tour);
    for (const IPtr<IInterface>& o : objets) {
      IInterface* i = o.get();
      EXPECT_EQ(TranstypageMemorise<TObjetSerialisable>(i), dynamic_cast<TObjetSerialisable*>(i));
      // Only the TObjetDecale objects have this base. For the others the expected answer is null,
      // so failed casts are compared as well as successful ones.
      EXPECT_EQ(TranstypageMemorise<TAutreBase>(i), dynamic_cast<TAutreBase*>(i));
      EXPECT_EQ(TranstypageMemorise<TObjetDecale>(i), dynamic_cast<TObjetDecale*>(i));
      TObjetInterfacable* compte = dynamic_cast<TObjetInterfacable*>(i);
      ASSERT_NE(compte, nullptr);
      // Starts from the counted part instead of the IInterface part. The distance to the target
      // can differ, so an offset remembered for one starting type must not serve the other.
      EXPECT_EQ(TranstypageMemorise<TAutreBase>(compte), dynamic_cast<TAutreBase*>(compte));
      EXPECT_EQ(TranstypageMemorise<TObjetSerialisable>(compte), dynamic_cast<TObjetSerialisable*>(compte));
    }
    EXPECT_EQ(TranstypageMemorise<TObjetSerialisable>(static_cast<IInterface*>(nullptr)), nullptr);
  }
}

// What reading a class name did: its result or what it raised, the meta-information found and
// the bytes consumed.
struct TNomLu {
  QString Resultat;
  // Only the address is kept once the IPtr in LireNom is gone. It is compared and printed, never
  // dereferenced.
  IMetaInfo* Meta = nullptr;
  int64_t Consommes = 0;
  bool operator==(const TNomLu&) const = default;
};
// Lets GoogleTest print both sides readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const TNomLu& n) {
  return os << n.Resultat.toStdString() << ", " << n.Meta << ", " << n.Consommes << " bytes";
}
// The caller supplies restants because a stream and an in-memory formatter report their remaining
// bytes differently. With 19 bytes given and 5 left, Consommes is 14.
TNomLu LireNom(TBinaryFormatter& f, int64_t taille, const std::function<int64_t()>& restants) {
  TNomLu lu;
  IPtr<IMetaInfo> meta;
  try {
    lu.Resultat = QString::number(f.LireMetaInfo(meta));
  } catch (const Exception& e) {
    // The message takes the place of the count, so two readings that raise are equal only if they
    // raise the same text. Meta and Consommes are still filled in afterwards, which also compares
    // the state left by a failure.
    lu.Resultat = e.Message();
  }
  lu.Meta = meta.get();
  lu.Consommes = taille - restants();
  return lu;
}

// A class name read in memory gives what the text reading of a stream gives, each read twice
// (the second time from what the thread kept): a known name, NIL, names the registry does not
// hold (case, accents, length), followed bytes, a count beyond the bytes, zero or negative, a
// cut count; raising or not.
TEST(LireMetaInfoEnMemoire, CommeLaLectureDUnFlux) {
  const IPtr<IMetaInfoClasse> meta = TObjetTest::DeclarerMetaInfoClasse();
  ASSERT_TRUE(meta);
  const auto chaine = [](const QByteArray& o) {
    const int32_t n = static_cast<int32_t>(o.size());
    return QByteArray(reinterpret_cast<const char*>(&n), 4) + o;
  };
  const auto entier = [](int32_t n) { return QByteArray(reinterpret_cast<const char*>(&n), 4); };
  const QByteArray connu = meta->GetNom().toUtf8();
  // The count of 50 is followed by only four bytes. The last case holds half of a four-byte count,
  // and its explicit size keeps the zero byte.
  const QByteArray cas[] = {
      chaine(connu),           chaine(connu) + "suite", chaine("NIL"), chaine("nil"), chaine(connu.toLower()),
      chaine("TINCONNU"),      chaine(QStringLiteral("TÉTÉ").toUtf8()), chaine(QByteArray(80, 'T')),
      entier(50) + "TOBJ",     entier(0),                entier(-2),    QByteArray("\x03\x00", 2),
  };
  for (const QByteArray& octets : cas) {
    SCOPED_TRACE(octets.toHex().toStdString());
    for (const bool lever : {true, false}) {
      SCOPED_TRACE(lever);
      // Both formatters are rebuilt on each round, so whatever the second round reuses was kept
      // outside them.
      for (int tour = 0; tour < 2; ++tour) {
        // QBuffer works on a non-const array that it does not own, so this copy has to outlive
        // flux.
        QByteArray copie = octets;
        QBuffer flux(&copie);
        ASSERT_TRUE(flux.open(QIODevice::ReadOnly));
        TBinaryFormatter parFlux(&flux);
        parFlux.SetLeverExceptions(lever);
        // The stream reading serves as the reference: no result is written out by hand, and the
        // in-memory reading must match it in value, meta-information and bytes consumed.
        const TNomLu attendu = LireNom(parFlux, octets.size(), [&] { return flux.bytesAvailable(); });
        TBinaryFormatter enMemoire(octets, lever);
        EXPECT_EQ(LireNom(enMemoire, octets.size(), [&] { return enMemoire.OctetsRestants(); }), attendu);
      }
    }
  }
}

// An exception class has one instantiator, under IInstanciateur, and it creates exceptions
// of that class: owned by the caller from Instancier, counted from InstancierInterface.
TEST(InstanciateurException, CreeUneExceptionDeSaClasse) {
  const IPtr<IMetaInfoClasse> meta = ETestErreur::DeclarerMetaInfoClasse();
  ASSERT_TRUE(meta);
  // A serialisable object class answers to both instantiator interfaces, as the test of
  // TObjetJamaisDeclare shows; an exception class answers to IInstanciateur alone.
  EXPECT_FALSE(Interroger<IInstanciateurObjetSerialisable>(meta));
  const auto instanciateur = Interroger<IInstanciateur>(meta);
  ASSERT_TRUE(instanciateur);
  // Instancier gives a bare pointer, so the unique_ptr takes charge of it. The exception from
  // InstancierInterface below is held by reference count and must not be deleted by hand.
  std::unique_ptr<ETestErreur> possedee(dynamic_cast<ETestErreur*>(instanciateur->Instancier()));
  ASSERT_TRUE(possedee);
  EXPECT_TRUE(possedee->Message().isEmpty());
  EXPECT_THROW(possedee->Lever(), ETestErreur);
  const IPtr<IInterface> comptee = instanciateur->InstancierInterface();
  EXPECT_NE(dynamic_cast<ETestErreur*>(comptee.get()), nullptr);
}

TEST_P(ObjetSerialisable, UneExceptionOrdinaireVoyageCommeEExceptionSerialisable) {
  // An exception that is not serialisable keeps its message but not its class, so the stream names
  // EEXCEPTIONSERIALISABLE. One that already is serialisable keeps its own class, as the clone
  // below checks.
  std::unique_ptr<EExceptionSerialisable> e(VersExceptionSerialisable(EListError("Liste vide")));
  auto f = Formatter();
  f->EcrireObjet(static_cast<IFSComplet*>(e.get()), TFSComplet::Classe());
  EXPECT_EQ(FFlux.data(), Chaine("EEXCEPTIONSERIALISABLE") + Chaine("Liste vide"));
  std::unique_ptr<EExceptionSerialisable> clone(VersExceptionSerialisable(ETestErreur("x")));
  EXPECT_EQ(clone->NomClasse(), "ETestErreur");
}

TEST_P(ObjetSerialisable, UnNomInconnuLeveMemeSansLever) {
  auto f = Formatter();
  // A class name is stored as an ordinary string, so EcrireString can forge the start of an
  // object.
  f->EcrireString("TINCONNU");
  Relire();
  // Turning exceptions off does not cover an unknown class name: with no class there is no way to
  // tell how the content should be read.
  f->SetLeverExceptions(false);
  IPtr<IInterface> lu;
  try {
    f->LireObjet(TFSComplet::Classe(), lu);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Les méta-informations de nom \"TINCONNU\" sont incomplètes ou manquantes.");
  }
}

TEST_P(ObjetSerialisable, UnNomSansInstanciateurLeve) {
  // The complete format is named but cannot be instantiated.
  auto f = Formatter();
  f->EcrireTClass(&TFSComplet::Classe());
  Relire();
  IPtr<IInterface> lu;
  EXPECT_THROW(f->LireObjet(TFSComplet::Classe(), lu), Exception);
  // The same bytes read as a class reference succeed, so the failure above comes from
  // instantiation and not from the name.
  Relire();
  const TClasse* classe = nullptr;
  f->LireTClass(classe);
  EXPECT_EQ(classe, &TFSComplet::Classe());
}

TEST_P(ObjetSerialisable, UneClasseAbstraiteNEstPasInstanciee) {
  // Declared first so that the name is found; otherwise the reads would fail as for an unknown
  // name and prove nothing about abstract classes.
  TObjetAbstrait::DeclarerMetaInfoClasse();
  auto f = Formatter();
  f->EcrireString("TOBJETABSTRAIT");
  Relire();
  IPtr<IInterface> lu;
  EXPECT_THROW(f->LireObjet(TFSComplet::Classe(), lu), Exception);
  Relire();
  EXPECT_THROW(f->LireObjetInstance(TFSComplet::Classe()), Exception);
}

TEST_P(ObjetSerialisable, UnObjetSansMetaInfoNEstPasEcrit) {
  IPtr<TObjetSansMeta> objet(Creer<TObjetSansMeta>());
  auto f = Formatter();
  EXPECT_THROW(f->EcrireObjet(objet.get(), TFSComplet::Classe()), EWriteError);
  // The refusal has to come before the first byte, or the stream would keep a fragment that no
  // reader could interpret.
  EXPECT_EQ(FFlux.size(), 0);
}

TEST_P(ObjetSerialisable, LesObjetsImbriquesSontLimites) {
  // One depth well within the limit and one just past it.
  for (const int profondeur : {10, TCustomFormatter::ProfondeurMaxObjets + 1}) {
    SCOPED_TRACE(profondeur);
    FFlux.buffer().clear();
    // Clearing the array does not move the stream position, so without this the next write would
    // start where the last read stopped.
    FFlux.seek(0);
    auto f = Formatter();
    // A container's content is just its child, so names in a row describe nested objects and NIL
    // closes the innermost. At depth 10 that makes ten strings of 4 + 19 bytes and one of 4 + 3,
    // 237 bytes in all.
    for (int i = 0; i < profondeur; ++i) f->EcrireString("TOBJETCONTENEURTEST");
    f->EcrireString("NIL");
    Relire();
    IPtr<IInterface> lu;
    if (profondeur <= TCustomFormatter::ProfondeurMaxObjets) {
      f->LireObjet(TFSComplet::Classe(), lu);
      EXPECT_TRUE(FFlux.atEnd());
    } else {
      EXPECT_THROW(f->LireObjet(TFSComplet::Classe(), lu), EReadError);
      // A read that fails deep inside must not hand back a partly built chain.
      EXPECT_FALSE(lu);
    }
  }
}

// Every byte of a valid stream altered in turn: the reader answers a value or raises one of
// the program's exceptions, never anything worse.
TEST_P(ObjetSerialisable, UnFluxAltereNeFaitQueLever) {
  // A container around an object with a number and a text puts class names, lengths, an integer
  // and string bytes in the altered stream.
  IPtr<TObjetConteneurTest> externe(Creer<TObjetConteneurTest>());
  IPtr<TObjetTest> interne(Creer<TObjetTest>());
  interne->Nombre = 3;
  interne->Texte = "abc";
  externe->Enfant = IPtr<IInterface>(static_cast<IFSComplet*>(interne.get()));
  {
    auto f = Formatter();
    f->EcrireObjet(static_cast<IFSComplet*>(externe.get()), TFSComplet::Classe());
  }
  const QByteArray valide = FFlux.data();
  for (int i = 0; i < valide.size(); ++i) {
    // Flips the lowest bit, the highest bit, then all eight. On the first length byte, 13 for the
    // 19-letter name, this gives 12, 93 and EC; 80 on the fourth byte makes the count negative.
    for (const char masque : {'\x01', '\x80', '\xff'}) {
      QByteArray altere = valide;
      altere[i] = static_cast<char>(altere[i] ^ masque);
      for (const bool lever : {true, false}) {
        QBuffer flux;
        flux.setData(altere);
        flux.open(QIODevice::ReadOnly);
        // Both formatters are built on the same stream, but only the one chosen by the parameter
        // reads from it.
        TBinaryFormatterWithSize avecTaille(QStringConverter::Utf8, nullptr, false, &flux, lever);
        TBinaryFormatter binaire(QStringConverter::Utf8, nullptr, false, &flux, lever);
        TBinaryFormatter& f = GetParam() == TypeFormatterObjet::Binaire ? binaire : avecTaille;
        // The value read is not checked, since an altered byte may still form a valid object. Only
        // Exception is caught, so an exception of another type escapes and fails the test.
        try {
          IPtr<IInterface> lu;
          f.LireObjet(TFSComplet::Classe(), lu);
        } catch (const Exception&) {
        }
      }
    }
  }
}

TEST_P(ObjetSerialisable, LireTClassRendLaClasseOuNil) {
  // Registers a name that belongs to no class, so that LireTClass finds meta-information but has
  // no class to return.
  constexpr TGUID guid = GuidDe("{3C2B1A09-8F7E-4D6C-5B4A-392817160504}");
  TSingletonMetaInfo::GetMetaInfo(guid, "TypePasUneClasse");
  auto f = Formatter();
  f->EcrireTClass(&TObjetTest::Classe());
  f->EcrireTClass(nullptr);
  f->EcrireString("TypePasUneClasse");
  Relire();
  const TClasse* classe = nullptr;
  f->LireTClass(classe);
  EXPECT_EQ(classe, &TObjetTest::Classe());
  for (int i = 0; i < 2; ++i) {
    // Reset to a real class before each read, so that a null afterwards shows LireTClass wrote it.
    // The two rounds read the null class and then the name that is not a class.
    classe = &TObjetTest::Classe();
    f->LireTClass(classe);
    EXPECT_EQ(classe, nullptr);
  }
}

TEST_P(ObjetSerialisable, LaVersionEstUnBooleen) {
  auto f = Formatter();
  const int n = TObjetSerialisable::EcrireVersion(f.get());
  // The boolean takes one byte, and TBinaryFormatterWithSize adds four more. In both cases the
  // last byte is the value itself, here false.
  EXPECT_EQ(n, GetParam() == TypeFormatterObjet::Binaire ? 1 : 5);
  EXPECT_EQ(FFlux.data().back(), '\0');
  Relire();
  EXPECT_EQ(TObjetSerialisable::LireVersion(f.get()), n);
}

// The lambda replaces the numeric suffix of each run with a readable one. GoogleTest requires
// these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formatters, ObjetSerialisable,
                         ::testing::Values(TypeFormatterObjet::Binaire, TypeFormatterObjet::AvecTaille),
                         [](const auto& info) {
                           return info.param == TypeFormatterObjet::Binaire ? "Binaire" : "AvecTaille";
                         });

TEST(FormatComplet, UnObjetSansIFSCompletAUnContenuVide) {
  IPtr<TObjetSansMeta> objet(Creer<TObjetSansMeta>());
  TBinaryFormatter f;
  // Calls the format directly, so no class name is written. An object without IFSComplet and a
  // null pointer must both add nothing to the stream.
  TFSComplet::Classe().SerialiserObjet(objet.get(), &f);
  TFSComplet::Classe().SerialiserObjet(nullptr, &f);
  EXPECT_EQ(f.GetFlux()->size(), 0);
}

TEST(FormatComplet, EstNommeApresLEnregistrement) {
  // This test declares nothing itself, so the name must already be registered when it runs. The
  // format has a name but no instantiator, unlike EExceptionSerialisable.
  const auto meta = TSingletonMetaInfo::GetMetaInfoParNom("TFSComplet");
  ASSERT_TRUE(meta);
  EXPECT_FALSE(Interroger<IInstanciateur>(meta));
  EXPECT_TRUE(Interroger<IInstanciateur>(TSingletonMetaInfo::GetMetaInfoParNom("EExceptionSerialisable")));
}

}  // namespace
