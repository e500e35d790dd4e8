// Published-property lists and serialisable objects with typed properties: placement by
// declared number, the parameter kind each property gets, writing and reading through the
// binary formatter in every format class, and the request / response modes.
#include <gtest/gtest.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/serialisation/ModesSerialisation.h"
#include "objectmodel/values/ParametresCalendrier.h"
#include "objectmodel/serialisation/Serializable.h"
#include "foundation/trace/Trace.h"

namespace {

// Has no published property. It serves as the class of Cinquieme in TObjetDerive, where the
// published list must give this very class back.
class TObjetSansParametre : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetSansParametre, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
};

// Properties of every kind a TSerializable declares, numbered 0..9.
class TObjetCompletSerialisable : public TSerializable {
  // The declared number is also the index passed to Parametre, GetValeur and SetValeur, so
  // renumbering a property means changing its accessors and the tests as well. Quand is declared
  // by name because its values are plain doubles: the type name TDateTime is what sets it apart
  // from Reel and gives it TParametreDateTime instead of TParametreReal.
  KR_SERIALIZABLE(TObjetCompletSerialisable, TSerializable, ProprieteDe<QString>("Texte", 0),
                  ProprieteDe<uint32_t>("Nombre", 1), ProprieteDe<int32_t>("Entier", 2),
                  ProprieteDe<int64_t>("Grand", 3), ProprieteDe<bool>("Drapeau", 4),
                  ProprieteDe<float>("Simple", 5), ProprieteDe<double>("Reel", 6),
                  ProprieteNommee("Quand", TTypeKind::tkFloat, "TDateTime", 7),
                  ProprieteDe<TErreur*>("Erreur", 8),
                  ProprieteDe<IPtr<IResultat>>("Resultat", 9, true, "IResultat"))
 public:
  using TSerializable::TSerializable;
  QString Texte() { return GetChaine(0); }
  void SetTexte(const QString& v) { SetChaine(0, v); }
  // The template argument must be the parameter class that the declared type produces. Asking for
  // another one throws EInvalidCast, as ParametresSelonLesTypes checks on index 0.
  uint32_t Nombre() { return GetValeur<TParametreCardinal>(1); }
  void SetNombre(uint32_t v) { SetValeur<TParametreCardinal>(1, v); }
  using TSerializable::GetInterface;
  using TSerializable::GetValeur;
  using TSerializable::SetInterface;
  using TSerializable::SetValeur;
};

// Calendar kinds: durations are declared with TSerializable, week sets by their users.
class TObjetCalendrier : public TSerializable {
  // SetUp leaves this class out; GenresDuCalendrier declares it after TParametreDomaine, the
  // parameter class of Semaines.
  KR_SERIALIZABLE(TObjetCalendrier, TSerializable, ProprieteDe<TypeDuree>("Duree", 0),
                  ProprieteDe<TypeDomaine>("Semaines", 1))
 public:
  using TSerializable::GetValeur;
  using TSerializable::SetValeur;
  using TSerializable::TSerializable;
};

// Numbers 0 and 2: a gap at 1.
class TObjetTrou : public TSerializable {
  // The list still has three entries, since the gap keeps its place: Troisieme stays at index 2
  // and does not slide down to 1.
  KR_SERIALIZABLE(TObjetTrou, TSerializable, ProprieteDe<uint32_t>("Premier", 0),
                  ProprieteDe<QString>("Troisieme", 2))
 public:
  using TSerializable::TSerializable;
};

// Without numbers: one after another, after the parent's.
class TObjetDerive : public TObjetTrou {
  // The parent occupies 0 to 2, so Quatrieme lands on 3 and Cinquieme on 4. NumeroProprieteAucun
  // only fills the number's place so that the next argument can be given; that false is what
  // Stockee() returns.
  KR_SERIALIZABLE(TObjetDerive, TObjetTrou, ProprieteDe<int32_t>("Quatrieme"),
                  ProprieteDe<TObjetSansParametre*>("Cinquieme", NumeroProprieteAucun, false))
 public:
  using TObjetTrou::TObjetTrou;
};

class TObjetInterfaceSeule : public TSerializable {
  KR_SERIALIZABLE(TObjetInterfaceSeule, TSerializable, ProprieteDe<IPtr<IInterface>>("Service", 0))
 public:
  using TSerializable::TSerializable;
};

// A property whose type has no parameter class.
class TObjetTypeInconnu : public TSerializable {
  // The good property comes first on purpose: it is the one still present after the declaration
  // has failed on Semaines.
  KR_SERIALIZABLE(TObjetTypeInconnu, TSerializable, ProprieteDe<QString>("Texte", 0),
                  ProprieteNommee("Semaines", TTypeKind::tkRecord, "TypeSansParametre", 1))
 public:
  using TSerializable::TSerializable;
};

// An order: request = Question (0), response = Reponse (1); the complete form holds both.
class TOrdreTest : public TSerializable, public virtual IFSModeRequete, public virtual IFSModeReponse {
  KR_SERIALIZABLE(TOrdreTest, TSerializable, ProprieteDe<QString>("Question", 0),
                  ProprieteDe<uint32_t>("Reponse", 1))
 public:
  using TSerializable::TSerializable;
  // Makes the two mode interfaces available on the object beside those of TSerializable; the four
  // methods below then decide which parameter belongs to which mode.
  KR_INTERFACES(TSerializable, IFSModeRequete, IFSModeReponse)
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override {
    // Only the parameter is written here. The class name that precedes it in the stream comes from
    // EcrireObjet, so these methods can also work on bytes that carry no name.
    format.Serialiser(Parametres().at(0).get(), f);
  }
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    // Only parameter 0 is touched, so an answer already held by the object is left as it was.
    format.Deserialiser(Parametres().at(0).get(), f);
  }
  void SerialiserReponse(IFormatter* f, TClasseFormat format) override {
    format.Serialiser(Parametres().at(1).get(), f);
  }
  void DeserialiserReponse(IFormatter* f, TClasseFormat format) override {
    // Must read the same index that SerialiserReponse writes. Leaving parameter 0 alone is what
    // lets an answer be read into an order that already holds its question.
    format.Deserialiser(Parametres().at(1).get(), f);
  }
  using TSerializable::GetChaine;
  using TSerializable::GetValeur;
  using TSerializable::SetChaine;
  using TSerializable::SetValeur;
};

QByteArray OctetsSerialises(const char* hex) { return QByteArray::fromHex(hex); }
// Builds the expected form of a string in the stream: the length on four bytes, lowest byte first,
// then the UTF-8 bytes. The length counts bytes, not characters: "Q?" gives 02 00 00 00 51 3f,
// while "é" has length 2. An empty string is four zero bytes.
QByteArray Texte(const QByteArray& utf8) {
  const auto n = static_cast<uint32_t>(utf8.size());
  QByteArray r(4, 0);
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return r + utf8;
}

class Serializable : public ::testing::Test {
 protected:
  // GoogleTest runs this before each test, so the same declarations are repeated within one
  // process. TObjetSansParametre and TObjetTrou come before TObjetDerive, which uses one as a
  // property type and the other as its parent. TObjetTypeInconnu is absent because its declaration
  // throws.
  void SetUp() override {
    TObjetSansParametre::DeclarerMetaInfoClasse();
    TObjetCompletSerialisable::DeclarerMetaInfoClasse();
    TObjetTrou::DeclarerMetaInfoClasse();
    TObjetDerive::DeclarerMetaInfoClasse();
    TObjetInterfaceSeule::DeclarerMetaInfoClasse();
    TOrdreTest::DeclarerMetaInfoClasse();
  }
  static QByteArray Ecrire(IInterface* objet, TClasseFormat format) {
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    // The formatter is a temporary, destroyed at the end of this statement, before the bytes are
    // taken from the buffer.
    TBinaryFormatter(&flux).EcrireObjet(objet, format);
    return flux.data();
  }
  // The bytes are taken by value because QBuffer works on the array it is pointed to and needs a
  // modifiable one that outlives it. Callers must keep the returned IPtr for as long as they use a
  // raw pointer cast from it.
  static IPtr<IInterface> Lire(QByteArray octets, TClasseFormat format) {
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    IPtr<IInterface> objet;
    TBinaryFormatter(&flux).LireObjet(format, objet);
    // Bytes left over mean that reading consumed less than writing produced, even if the values
    // look right. The check is not fatal, so the object is still returned.
    EXPECT_TRUE(flux.atEnd());
    return objet;
  }
};

TEST_F(Serializable, ListeDesProprietesPubliees) {
  {
    // A null class is accepted and gives an empty list.
    const TListeProprietesPubliees vide(nullptr);
    EXPECT_EQ(vide.Count(), 0);
  }
  const TListeProprietesPubliees liste(&TObjetDerive::Classe());
  // Three entries from TObjetTrou, gap included, plus two of its own. The check is fatal because
  // the loop below indexes up to 4.
  ASSERT_EQ(liste.Count(), 5);
  struct TAttendu {
    const char* Libelle;
    const char* NomDuType;
    TTypeKind Type;
    const TClasse* Classe;
    bool Stockee;
  };
  // Type names are expected in upper case. Properties that are not of a class type report TObject
  // as their class, and so does the gap, which is also unnamed, of unknown kind and not stored.
  const TAttendu attendus[] = {
      {"Premier", "CARDINAL", TTypeKind::tkInteger, &ClasseTObject(), true},
      {"", "", TTypeKind::tkUnknown, &ClasseTObject(), false},
      {"Troisieme", "STRING", TTypeKind::tkUString, &ClasseTObject(), true},
      {"Quatrieme", "INTEGER", TTypeKind::tkInteger, &ClasseTObject(), true},
      {"Cinquieme", "TOBJETSANSPARAMETRE", TTypeKind::tkClass, &TObjetSansParametre::Classe(), false},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TProprietePubliee* p = liste.Item(i);
    EXPECT_EQ(p->Libelle(), QString::fromLatin1(attendus[i].Libelle));
    EXPECT_EQ(p->NomDuType(), QString::fromLatin1(attendus[i].NomDuType));
    EXPECT_EQ(p->Type(), attendus[i].Type);
    EXPECT_EQ(p->Classe(), attendus[i].Classe);
    EXPECT_EQ(p->Stockee(), attendus[i].Stockee);
  }
  EXPECT_TRUE(liste.Item(1)->EstVide());
}

// Each property gets the parameter class of its type; a gap gets an unnamed object parameter.
TEST_F(Serializable, ParametresSelonLesTypes) {
  IPtr<TObjetCompletSerialisable> o(Creer<TObjetCompletSerialisable>());
  const TClasse* attendues[] = {
      &TParametreString::Classe(),    &TParametreCardinal::Classe(), &TParametreInteger::Classe(),
      &TParametreInt64::Classe(),     &TParametreBooleen::Classe(),  &TParametreSingle::Classe(),
      &TParametreReal::Classe(),      &TParametreDateTime::Classe(), &TParametreObject::Classe(),
      &TParametreInterface::Classe(),
  };
  ASSERT_EQ(o->Parametres().size(), 10);
  // Class descriptors are compared by address, so a parameter of a derived or merely similar class
  // would not pass.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(&o->Parametre(i)->ClasseType(), attendues[i]) << i;
  EXPECT_EQ(o->Parametre(0)->Nom(), QStringLiteral("Texte"));
  // The valid indexes are 0 to 9, so 10 is the first one out of range.
  EXPECT_THROW((void)o->Parametre(10), ERangeError);
  EXPECT_THROW((void)o->GetValeur<TParametreCardinal>(0), EInvalidCast);

  IPtr<TObjetTrou> trou(Creer<TObjetTrou>());
  ASSERT_EQ(trou->Parametres().size(), 3);
  EXPECT_EQ(&trou->Parametre(1)->ClasseType(), &TParametreObject::Classe());
  EXPECT_EQ(trou->Parametre(1)->Nom(), QString());
  IPtr<TObjetDerive> derive(Creer<TObjetDerive>());
  ASSERT_EQ(derive->Parametres().size(), 5);
  // Cinquieme is declared as not stored, yet it still gets its parameter.
  EXPECT_EQ(&derive->Parametre(4)->ClasseType(), &TParametreObject::Classe());

  IPtr<TObjetInterfaceSeule> seule(Creer<TObjetInterfaceSeule>());
  ASSERT_EQ(seule->Parametres().size(), 1);
  EXPECT_EQ(&seule->Parametre(0)->ClasseType(), &TParametreInterface::Classe());
}

TEST_F(Serializable, GenresDuCalendrier) {
  // The parameter class is declared before the class that has a property of that kind. A property
  // type without a parameter class makes the declaration throw, as TypeSansClasseDeParametre
  // shows.
  TParametreDomaine::DeclarerMetaInfoClasse();
  TObjetCalendrier::DeclarerMetaInfoClasse();
  IPtr<TObjetCalendrier> o(Creer<TObjetCalendrier>());
  o->SetValeur<TParametreDuree>(0, TypeDuree::De(0.25));
  o->SetValeur<TParametreDomaine>(1, TypeDomaine::DepuisListe({1, 52}));
  const QByteArray octets = Ecrire(static_cast<IFSComplet*>(o.get()), TFSElements::Classe());
  // The duration is the double 0.25, lowest byte first. The week set takes eight bytes with one
  // bit per week: week 1 is bit 1 of byte 0, hence 02, and week 52 is bit 4 of byte 6 (6 × 8 + 4),
  // hence 10.
  EXPECT_EQ(octets.toHex(), (Texte("TOBJETCALENDRIER") + OctetsSerialises("000000000000d03f"
                                                                "0200000000001000"))
                                .toHex());
  const IPtr<IInterface> lu = Lire(octets, TFSElements::Classe());
  auto* relu = dynamic_cast<TObjetCalendrier*>(lu.get());
  // The cast gives null if the name in the stream led to another class. The check must be fatal
  // because the pointer is used right after.
  ASSERT_NE(relu, nullptr);
  EXPECT_EQ(relu->GetValeur<TParametreDuree>(0).FValeur, 0.25);
  EXPECT_EQ(relu->GetValeur<TParametreDomaine>(1), TypeDomaine::DepuisListe({1, 52}));
}

TEST_F(Serializable, TypeSansClasseDeParametre) {
  // The incomplete declaration stays in the registry: one of the test's own, for each run.
  TRegistreMetaInfoTemporaire registre;
  // Written out instead of using EXPECT_THROW because the message is checked too. It quotes the
  // type name in upper case, not as declared.
  try {
    TObjetTypeInconnu::DeclarerMetaInfoClasse();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(
        e.Message(),
        QStringLiteral("Les méta-informations de nom \"TYPESANSPARAMETRE\" sont incomplètes ou manquantes."));
  }
  // The declaration stays incomplete: the properties before the faulty one only.
  IPtr<TObjetTypeInconnu> o(Creer<TObjetTypeInconnu>());
  EXPECT_EQ(o->Parametres().size(), 1);
}

TEST_F(Serializable, AllerRetourParLeFormatterBinaire) {
  IPtr<TObjetCompletSerialisable> o(Creer<TObjetCompletSerialisable>());
  o->SetTexte(QStringLiteral("Relais é"));
  o->SetNombre(49400);
  o->SetValeur<TParametreInteger>(2, -7);
  // Needs more than 32 bits, so a truncated write or read would show. The fractional values below
  // are exact in binary, which allows them to be compared with strict equality.
  o->SetValeur<TParametreInt64>(3, int64_t{1} << 40);
  o->SetValeur<TParametreBooleen>(4, true);
  o->SetValeur<TParametreSingle>(5, 1.25f);
  o->SetValeur<TParametreReal>(6, -3.5);
  o->SetValeur<TParametreDateTime>(7, 46000.25);
  // A TErreur goes into both the object property and the interface property. It is read back
  // through IErreur for the first and IResultat for the second.
  o->SetValeur<TParametreObject>(
      8, IPtr<IInterface>(static_cast<IFSComplet*>(Creer<TErreur>(QStringLiteral("panne")))));
  o->SetInterface(9, IPtr<IInterface>(static_cast<IFSComplet*>(Creer<TErreur>(QStringLiteral("résultat")))));

  // The casts give both format classes one common pointer type, which the braced list needs, so
  // the same checks run for each form.
  for (const TCustomFormatSerialisation* format :
       {static_cast<const TCustomFormatSerialisation*>(&TFSComplet::Classe()),
        static_cast<const TCustomFormatSerialisation*>(&TFSElements::Classe())}) {
    SCOPED_TRACE(format->NomBrut());
    const QByteArray octets = Ecrire(static_cast<IFSComplet*>(o.get()), *format);
    const IPtr<IInterface> lu = Lire(octets, *format);
    auto* relu = dynamic_cast<TObjetCompletSerialisable*>(lu.get());
    ASSERT_NE(relu, nullptr);
    EXPECT_EQ(relu->Texte(), QStringLiteral("Relais é"));
    EXPECT_EQ(relu->Nombre(), 49400u);
    EXPECT_EQ(relu->GetValeur<TParametreInteger>(2), -7);
    EXPECT_EQ(relu->GetValeur<TParametreInt64>(3), int64_t{1} << 40);
    EXPECT_TRUE(relu->GetValeur<TParametreBooleen>(4));
    EXPECT_EQ(relu->GetValeur<TParametreSingle>(5), 1.25f);
    EXPECT_EQ(relu->GetValeur<TParametreReal>(6), -3.5);
    EXPECT_EQ(relu->GetValeur<TParametreDateTime>(7), 46000.25);
    const auto erreur = Interroger<IErreur>(relu->GetValeur<TParametreObject>(8));
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetTexte(), QStringLiteral("panne"));
    const auto resultat = Interroger<IResultat>(relu->GetInterface(9));
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->GetTexte(), QStringLiteral("résultat"));
    // Writing the reread object again must give the same bytes, which also covers what the getters
    // above do not show.
    EXPECT_EQ(Ecrire(lu.get(), *format), octets);
  }
}

// TFSElements writes the values one after another; TFSComplet each parameter's header first.
TEST_F(Serializable, OctetsDesDeuxFormes) {
  IPtr<TObjetTrou> o(Creer<TObjetTrou>());
  // TObjetTrou does not republish SetValeur as TObjetCompletSerialisable does, so the values are
  // set on the parameters themselves.
  dynamic_cast<TParametreCardinal*>(o->Parametre(0))->SetValeur(5);
  dynamic_cast<TParametreString*>(o->Parametre(2))->SetValeur(QStringLiteral("é"));
  const QByteArray nom = Texte("TOBJETTROU");
  // The gap takes part in the stream: its empty object parameter is written as the text NIL
  // between the two values, so a reader must expect three values, not two.
  EXPECT_EQ(Ecrire(static_cast<IFSComplet*>(o.get()), TFSElements::Classe()).toHex(),
            (nom + OctetsSerialises("05000000") + Texte("NIL") + OctetsSerialises("02000000c3a9")).toHex());
  // Around each name stand one zero byte before and five after, followed by the same value bytes
  // as in the other form. Premier thus takes 1 + 11 + 5 + 4 = 21 bytes. The gap has the same
  // header with an empty name.
  EXPECT_EQ(Ecrire(static_cast<IFSComplet*>(o.get()), TFSComplet::Classe()).toHex(),
            (nom + OctetsSerialises("00") + Texte("Premier") +
             OctetsSerialises("00"
                    "00000000"
                    "05000000") +  //
             OctetsSerialises("00") +
             Texte("") +
             OctetsSerialises("00"
                    "00000000") +
             Texte("NIL") +  //
             OctetsSerialises("00") + Texte("Troisieme") +
             OctetsSerialises("00"
                    "00000000"
                    "02000000c3a9"))
                .toHex());
}

// The request mode writes the question only, the response mode the answer only; each
// parameter in its complete form.
TEST_F(Serializable, ModesRequeteEtReponseChoisissentLesProprietes) {
  IPtr<TOrdreTest> ordre(Creer<TOrdreTest>());
  ordre->SetChaine(0, QStringLiteral("Q?"));
  ordre->SetValeur<TParametreCardinal>(1, 7);
  const QByteArray nom = Texte("TORDRETEST");
  const QByteArray question = OctetsSerialises("00") + Texte("Question") +
                              OctetsSerialises(
                                  "00"
                                  "00000000") +
                              Texte("Q?");
  const QByteArray reponse = OctetsSerialises("00") + Texte("Reponse") +
                             OctetsSerialises(
                                 "00"
                                 "00000000"
                                 "07000000");

  EXPECT_EQ(Ecrire(static_cast<IFSComplet*>(ordre.get()), TFSModeRequete::Classe()), nom + question);
  EXPECT_EQ(Ecrire(static_cast<IFSComplet*>(ordre.get()), TFSModeReponse::Classe()), nom + reponse);
  // The complete form is exactly the two halves in number order after a single class name, so
  // neither mode adds or loses a byte.
  EXPECT_EQ(Ecrire(static_cast<IFSComplet*>(ordre.get()), TFSComplet::Classe()), nom + question + reponse);

  // The class name must lead the bytes here, since Lire has no object yet and has to create one.
  const IPtr<IInterface> requete = Lire(nom + question, TFSModeRequete::Classe());
  auto* r = dynamic_cast<TOrdreTest*>(requete.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetChaine(0), QStringLiteral("Q?"));
  // The answer was not in the stream, so the new order keeps zero.
  EXPECT_EQ(r->GetValeur<TParametreCardinal>(1), 0u);
  // The answer read into the existing order.
  QByteArray octets = reponse;
  // QBuffer takes a pointer to a modifiable array, hence the copy of the constant reponse.
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  // Called on the format class directly and not through LireObjet: the object already exists and
  // these bytes start without a class name. The order is still owned by requete.
  TFSModeReponse::Classe().Deserialiser(static_cast<IFSComplet*>(r), &f);
  EXPECT_EQ(r->GetChaine(0), QStringLiteral("Q?"));
  EXPECT_EQ(r->GetValeur<TParametreCardinal>(1), 7u);
}

TEST_F(Serializable, Traces) {
  TCustomTraceur t;
  IPtr<TObjetTrou> o(Creer<TObjetTrou>());
  dynamic_cast<TParametreCardinal*>(o->Parametre(0))->SetValeur(5);
  dynamic_cast<TParametreString*>(o->Parametre(2))->SetValeur(QStringLiteral("é"));
  // Each nesting level adds two spaces and lines end in CR LF. The gap is traced as well, as an
  // object parameter holding NIL.
  EXPECT_EQ(o->Tracer(true, &t),
            QStringLiteral("TObjetTrou\r\n"
                           "  TParametreCardinal\r\n    CARDINAL\r\n    Valeur = 5\r\n"
                           "  TParametreObject\r\n    TOBJECT\r\n    Valeur = $00000000\r\n    NIL\r\n"
                           "  TParametreString\r\n    STRING\r\n    Valeur = é\r\n"));
  // With tracing off, the object gives an empty text, not its class name alone.
  o->SetTracageActif(false);
  EXPECT_EQ(o->TexteTrace(), QString());

  const TListeProprietesPubliees liste(&TObjetDerive::Classe());
  EXPECT_EQ(liste.Item(4)->Tracer(false, &t),
            QStringLiteral("TProprietePubliee\r\n  Libelle = Cinquieme\r\n"
                           "  NomDuType = TOBJETSANSPARAMETRE\r\n  Type = tkClass\r\n"
                           "  Classe = TObjetSansParametre\r\n"));
  // No Classe line here, although Classe() returns TObject for this property; Cinquieme above,
  // which has a class of its own, shows one.
  EXPECT_EQ(liste.Item(0)->Tracer(false, &t),
            QStringLiteral("TProprietePubliee\r\n  Libelle = Premier\r\n"
                           "  NomDuType = CARDINAL\r\n  Type = tkInteger\r\n"));
  // A null property gives the text NULL, which keeps it distinct from one whose tracing is off and
  // whose text is empty.
  EXPECT_EQ(TProprietePubliee::Texte(nullptr), QStringLiteral("NULL"));
  liste.Item(0)->SetTracageActif(false);
  EXPECT_EQ(TProprietePubliee::Texte(liste.Item(0)), QString());
  // Even the entry standing for the gap can be queried for ITracable.
  EXPECT_TRUE(Interroger<ITracable>(static_cast<IInterface*>(liste.Item(1))));
}

}  // namespace
