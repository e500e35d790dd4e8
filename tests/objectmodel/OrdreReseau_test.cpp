/*
 * Checks network orders from sending to the reading of the answer, mostly through a loop-back
 * interlocutor that keeps the request and answer bytes it carried. The test orders hold a text;
 * when one runs, it passes the text to a single shared function that logs the run in a global
 * journal, then returns a result, raises, or sends a further order. Tests compare the bytes, the
 * journal and what the sender gets back. Others skip the loop-back and give hand-built bytes
 * straight to the reception functions, to check what is refused and whether a refusal is answered.
 * The fixture declares its classes once for the suite and clears the journal before each of its
 * tests.
 */
#include "objectmodel/orders/OrdreReseau.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ContexteSerialisation.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/IArretServeurNecessaire.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "support/InterlocuteurBouclage.h"

namespace {

// Everything the test orders did on the receiving side.
struct TJournalOrdres {
  // Counts runs through Agir wherever they happen, so a local execution adds to it as much as a
  // received one.
  int Executions = 0;
  // One entry per run, in run order, at the same index as in Interlocuteurs.
  QList<uint32_t> Connexions;
  // Raw addresses kept for comparison only: the list keeps no interlocutor alive, so an entry must
  // not be dereferenced later.
  QList<IInterlocuteur*> Interlocuteurs;
};
// Global because the order that runs on the receiving side is another instance, built from the
// request bytes, which the test cannot reach.
TJournalOrdres Journal;
// The peer the "relais" action sends to.
IInterlocuteur* Relais = nullptr;

// Both a serialisable exception and a bearer of the stop interface, so one throw shows whether the
// class survives the trip and which side counts a server stop.
class EArretTest : public EExceptionSerialisable, public virtual IArretServeurNecessaire {
  KR_EXCEPTION_SERIALISABLE(EArretTest, EExceptionSerialisable)

 public:
  KR_INTERFACES(EExceptionSerialisable, IArretServeurNecessaire)
};

// The work of a test order, chosen by its text: "nil" (no result), "erreur:<m>" (an error),
// "ok" (a plain result), "leve:<m>" (raises Exception(m)), "arret" (raises the stop mark),
// "relais" (sends an "arret" order to Relais and waits).
IPtr<IResultat> Agir(TOrdreReseau* ordre, const QString& action);

// An order whose whole behaviour is its text; the text travels in the request, so the receiving
// instance does what the sender chose.
class TOrdreEssai : public TOrdreReseau {
  KR_SERIALIZABLE(TOrdreEssai, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  TOrdreEssai(const QString& action, IInterlocuteur* interlocuteur)
      : TOrdreReseau(interlocuteur), Action(action) {}
  // The base part goes first, then the text. An order holding "ok" is thus written as class name,
  // answer byte, a length of 2 and the two letters, the layout the hand-built requests below rely
  // on.
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::SerialiserRequete(f, format);
    f->EcrireString(Action);
  }
  // Must read in exactly the order of SerialiserRequete: the stream carries no name for the text,
  // so a swap would take the answer byte for part of a length.
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::DeserialiserRequete(f, format);
    f->LireString(Action);
  }
  QString Action;

 protected:
  IPtr<IResultat> Traiter() override { return Agir(this, Action); }
};

// Same payload as TOrdreEssai on the command base. The difference that matters is the default:
// sent asynchronously, a command asks for no answer while a plain order still does.
class TCommandeEssai : public TCommandeReseau {
  KR_SERIALIZABLE(TCommandeEssai, TCommandeReseau)

 public:
  using TCommandeReseau::TCommandeReseau;
  TCommandeEssai(const QString& action, IInterlocuteur* interlocuteur)
      : TCommandeReseau(interlocuteur), Action(action) {}
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override {
    TCommandeReseau::SerialiserRequete(f, format);
    f->EcrireString(Action);
  }
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    TCommandeReseau::DeserialiserRequete(f, format);
    f->LireString(Action);
  }
  QString Action;

 protected:
  IPtr<IResultat> Traiter() override { return Agir(this, Action); }
};

// A serialisable class that is no order, counting its constructions.
class TObjetCompteOrdres : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetCompteOrdres, TObjetSerialisable)

 public:
  // Counting in the constructor lets a test prove that a refused class name was rejected before
  // any object was built, not built and then dropped.
  explicit TObjetCompteOrdres(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) { ++Crees; }
  static inline int Crees = 0;
};

// An order counting its destructions.
class TOrdreCompte : public TOrdreReseau {
  KR_SERIALIZABLE(TOrdreCompte, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  // The count has to be static, since it is read once the object is gone.
  ~TOrdreCompte() override { ++Detruits; }
  static inline int Detruits = 0;
};

// An order that offers the sending interface itself (an arrangement no longer supported).
class TOrdreQuiSEnvoie : public TOrdreReseau, public virtual IComportementSynchrone {
  KR_SERIALIZABLE(TOrdreQuiSEnvoie, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  KR_INTERFACES(TOrdreReseau, IComportementSynchrone)
  using TOrdreReseau::Traiter;
  // Declaring this overload would hide the parameterless Traiter of the base, hence the
  // using-declaration above. It returns nil, so a test that gets a non-nil result knows it did not
  // come from here.
  IPtr<IResultat> Traiter(TOrdreReseau*, int32_t) override { return {}; }
};

// Deleter that ends an order through Free instead of delete.
template <class T>
struct TLibereOrdre {
  void operator()(T* o) const { o->Free(); }
};
// Sole owner of an order for the length of a scope, also when Executer raises. Pointers taken with
// get() are borrowed and end with it.
template <class T>
using TPossede = std::unique_ptr<T, TLibereOrdre<T>>;

// Common body of the test orders. The action is matched by prefix or by whole text, and a text
// that matches nothing is not an error.
IPtr<IResultat> Agir(TOrdreReseau* ordre, const QString& action) {
  // Logged before the action is looked at, so that runs which raise or return nil are counted too.
  ++Journal.Executions;
  Journal.Connexions.append(ordre->IdentConnexionEmetteur());
  Journal.Interlocuteurs.append(ordre->Interlocuteur().get());
  // The prefix is seven characters long, so "erreur:refusé" gives an error whose text is "refusé".
  if (action.startsWith(QStringLiteral("erreur:"))) return IPtr<IResultat>(Creer<TErreur>(action.mid(7)));
  if (action == QStringLiteral("ok")) return IPtr<IResultat>(Creer<TResultat>());
  // A plain Exception, not a serialisable one; the sender receives it as EExceptionSerialisable
  // with the same message.
  if (action.startsWith(QStringLiteral("leve:"))) throw Exception(action.mid(5));
  if (action == QStringLiteral("arret")) throw EArretTest(QStringLiteral("arrêt"));
  if (action == QStringLiteral("relais")) {
    // Owned here so that the relayed order is freed when the peer's exception passes through this
    // frame. Relais must be set before an order with this action is run.
    TPossede<TOrdreEssai> o(Creer<TOrdreEssai>(QStringLiteral("arret"), Relais));
    return o->Executer(&TComportementSynchrone::Classe());
  }
  // Reached by "nil" and by any text not recognised above.
  return {};
}

// Wire helpers: a String as its byte length (LongInt) and its UTF-8 bytes.
QByteArray ChaineOrdre(const QString& s) {
  // The length counts bytes, not characters: "refusé" has six characters but is written with a
  // length of 7, as é takes two bytes in UTF-8.
  const QByteArray utf8 = s.toUtf8();
  const int32_t n = static_cast<int32_t>(utf8.size());
  // The four length bytes are copied in the machine's own order, low byte first on a little-endian
  // one.
  return QByteArray(reinterpret_cast<const char*>(&n), 4) + utf8;
}
QByteArray Octet(uint8_t b) { return QByteArray(1, static_cast<char>(b)); }
QByteArray Entier(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// The answer-expected byte of a request: the one after the class name.
uint8_t DrapeauRequete(const QByteArray& requete) {
  int32_t n = 0;
  // Copied out rather than read through a cast pointer, since the bytes of an array need not be
  // aligned for an int32_t.
  std::memcpy(&n, requete.constData(), 4);
  // For "TORDREESSAI", 11 bytes long, the flag sits at index 4 + 11 = 15. The request must hold
  // its complete name and this byte.
  return static_cast<uint8_t>(requete.at(4 + n));
}

class OrdreReseau : public ::testing::Test {
 protected:
  // Runs once for the whole fixture. A test outside the fixture that needs a class of its own has
  // to declare it itself, as the context test further down does.
  static void SetUpTestSuite() {
    EArretTest::DeclarerMetaInfoClasse();
    TOrdreEssai::DeclarerMetaInfoClasse();
    TCommandeEssai::DeclarerMetaInfoClasse();
    TObjetCompteOrdres::DeclarerMetaInfoClasse();
    TOrdreQuiSEnvoie::DeclarerMetaInfoClasse();
    TOrdreCompte::DeclarerMetaInfoClasse();
  }
  // TOrdreCompte::Detruits is not cleared here; the one test that reads it does so itself.
  void SetUp() override {
    Journal = {};
    TObjetCompteOrdres::Crees = 0;
  }
};

TEST_F(OrdreReseau, AnswerFlagFollowsDefaultAndBehaviourAndIsRestored) {
  struct TCas {
    bool commande;
    const TComportementCS* comportement;
    uint8_t drapeauEcrit;
    bool reponse;
  };
  // The flag written is 1 when either the order expects an answer by default or the behaviour
  // waits for one. Only a command sent asynchronously meets neither condition and goes out with 0.
  const TCas cas[] = {
      {true, &TComportementAsynchrone::Classe(), 0, false},
      {true, &TComportementSynchrone::Classe(), 1, true},
      {false, &TComportementAsynchrone::Classe(), 1, true},
      {false, &TComportementSynchrone::Classe(), 1, true},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(::testing::Message() << c.commande << " " << c.comportement->NomBrut());
    // SetUp runs once per test, not per case; without this the second case would find two
    // executions.
    Journal = {};
    IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>(12));
    // The cast gives both branches of the conditional a common pointer type, which the two
    // unrelated classes lack.
    TPossede<TOrdreReseau> ordre(
        c.commande ? static_cast<TOrdreReseau*>(Creer<TCommandeEssai>(QStringLiteral("ok"), bouclage.get()))
                   : Creer<TOrdreEssai>(QStringLiteral("ok"), bouclage.get()));
    // Sending a command synchronously writes 1 although its default is 0, so the value is noted
    // here to check that the change does not outlast the call.
    const bool avant = ordre->ReponseAttendue();
    (void)ordre->Executer(c.comportement);
    ASSERT_EQ(bouclage->Requetes.size(), 1);
    EXPECT_EQ(DrapeauRequete(bouclage->Requetes.at(0)), c.drapeauEcrit);
    EXPECT_EQ(bouclage->Reponses.size(), c.reponse ? 1 : 0);
    EXPECT_EQ(ordre->ReponseAttendue(), avant);
    EXPECT_EQ(Journal.Executions, 1);
    // On the receiving side the order stands for the connection it came from.
    EXPECT_EQ(Journal.Connexions, QList<uint32_t>{12});
    EXPECT_EQ(Journal.Interlocuteurs, QList<IInterlocuteur*>{bouclage->Recepteur().get()});
  }
}

TEST_F(OrdreReseau, ExecuterWithoutBehaviourUsesTheDefaultOrReturnsNil) {
  // With neither behaviour nor interlocutor there is no default to fall back on: the result is nil
  // and the order is not run locally instead.
  TPossede<TOrdreEssai> seul(Creer<TOrdreEssai>(QStringLiteral("ok"), nullptr));
  EXPECT_EQ(seul->Executer(nullptr), nullptr);
  EXPECT_EQ(Journal.Executions, 0);

  // An interlocutor that has no default behaviour gives the same outcome, and nothing reaches the
  // wire.
  IPtr<TInterlocuteurBouclage> sansDefaut(Creer<TInterlocuteurBouclage>(3));
  TPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(QStringLiteral("ok"), sansDefaut.get()));
  EXPECT_EQ(ordre->Executer(nullptr), nullptr);
  EXPECT_TRUE(sansDefaut->Requetes.isEmpty());

  // The second argument is the default behaviour, which Executer(nullptr) then uses.
  IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>(3, &TComportementSynchrone::Classe()));
  TPossede<TOrdreEssai> envoye(Creer<TOrdreEssai>(QStringLiteral("erreur:refusé"), bouclage.get()));
  // The second argument is passed on unchanged to the interlocutor, which records it among its
  // authorisations.
  const IPtr<IResultat> r = envoye->Executer(nullptr, 0x41);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->EstErreur());
  EXPECT_EQ(r->GetTexte(), QStringLiteral("refusé"));
  EXPECT_EQ(bouclage->Autorisations, QList<int32_t>{0x41});
  // The order keeps the very object that Executer returned, not an equal one.
  EXPECT_EQ(envoye->ResultatTraiter(), r);
}

TEST_F(OrdreReseau, NilResultIsWrittenAsNilAndReadBackAsNil) {
  IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>());
  TPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(QStringLiteral("nil"), bouclage.get()));
  ordre->SetResultatTraiter(IPtr<IResultat>(Creer<TResultat>()));  // replaced by the answer
  EXPECT_EQ(ordre->Executer(&TComportementSynchrone::Classe()), nullptr);
  EXPECT_EQ(ordre->ResultatTraiter(), nullptr);
  ASSERT_EQ(bouclage->Reponses.size(), 1);
  // Compared byte for byte: a nil result is not left out but written under its field name with
  // "NIL" in place of a class name.
  EXPECT_EQ(bouclage->Reponses.at(0), ChaineOrdre(QStringLiteral("TORDREESSAI")) + Octet(0) +
                                          ChaineOrdre(QStringLiteral("ResultatTraiter")) + Octet(0) + Entier(0) +
                                          ChaineOrdre(QStringLiteral("NIL")));
  // A base request with no parameter but the result: its class name and one byte.
  TPossede<TOrdreReseau> base(Creer<TCommandeReseau>(static_cast<IInterlocuteur*>(nullptr)));
  EXPECT_EQ(ReceptionOrdres::EcrireRequete(base.get()), ChaineOrdre(QStringLiteral("TCOMMANDERESEAU")) + Octet(0));
}

TEST_F(OrdreReseau, PeerExceptionIsRaisedAgainWithItsMessageAndExactAnswer) {
  IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>());
  TPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(QStringLiteral("leve:Boom"), bouclage.get()));
  try {
    (void)ordre->Executer(&TComportementSynchrone::Classe());
    FAIL() << "no exception";
  } catch (const EExceptionSerialisable& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Boom"));
    // Tells an exception read from an answer apart from one raised on this side.
    EXPECT_TRUE(e.VenueDUnPair());
  }
  ASSERT_EQ(bouclage->Reponses.size(), 1);
  // The answer does not bear the name of the order sent. An exception order takes its place, with
  // a nil result, then the class and message of the exception.
  EXPECT_EQ(bouclage->Reponses.at(0), ChaineOrdre(QStringLiteral("TORDREDECLENCHEREXCEPTION")) + Octet(0) +
                                          ChaineOrdre(QStringLiteral("ResultatTraiter")) + Octet(0) + Entier(0) +
                                          ChaineOrdre(QStringLiteral("NIL")) +
                                          ChaineOrdre(QStringLiteral("EEXCEPTIONSERIALISABLE")) +
                                          ChaineOrdre(QStringLiteral("Boom")));
  // An ordinary exception on the receiving side is only answered; it takes the stop mark to stop
  // the server.
  EXPECT_EQ(bouclage->ArretsServeur, 0);

  // A serialisable exception keeps its class across; the abstract Traiter travels back too.
  TPossede<TOrdreEssai> arret(Creer<TOrdreEssai>(QStringLiteral("arret"), bouclage.get()));
  EXPECT_THROW((void)arret->Executer(&TComportementSynchrone::Classe()), EArretTest);
  EXPECT_EQ(bouclage->ArretsServeur, 1);  // raised here on the receiving side: the server stops
  TPossede<TOrdreReseau> abstrait(Creer<TOrdreReseau>(static_cast<IInterlocuteur*>(bouclage.get())));
  EXPECT_THROW((void)abstrait->Executer(&TComportementSynchrone::Classe()), EExceptionSerialisable);
}

TEST_F(OrdreReseau, CompositeAggregatesErrorsLocallyAndAnswersNothing) {
  IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>());
  // Each call builds a new composite, so the local run and the sent one share no order and no
  // leftover result.
  auto composee = [&] {
    TPossede<TCommandeReseauComposee> c(Creer<TCommandeReseauComposee>(false, bouclage.get()));
    c->Ajouter(Creer<TCommandeEssai>(QStringLiteral("erreur:sous"), nullptr));
    c->Ajouter(Creer<TOrdreEssai>(QStringLiteral("nil"), nullptr));
    return c;
  };
  // The composite is a temporary destroyed at the end of this statement; the result outlives it
  // because this variable holds its own reference.
  const IPtr<IResultat> local = composee()->Executer(&TComportementLocal::Classe());
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->EstErreur());
  // The aggregate has no text of its own; the messages stay in its sub-results.
  EXPECT_EQ(local->GetTexte(), QString());
  // Two sub-orders ran but one result is kept: the nil returned by the second adds nothing.
  ASSERT_EQ(local->NombreResultats(), 1);
  EXPECT_EQ(local->GetResultats().at(0)->GetTexte(), QStringLiteral("sous"));
  EXPECT_EQ(Journal.Executions, 2);

  // Sent and waited for: the sub-orders run on the receiving side, the answer is the class
  // name alone and the sender's result is nil.
  Journal = {};
  auto envoyee = composee();
  EXPECT_EQ(envoyee->Executer(&TComportementSynchrone::Classe()), nullptr);
  EXPECT_EQ(Journal.Executions, 2);
  ASSERT_EQ(bouclage->Reponses.size(), 1);
  EXPECT_EQ(bouclage->Reponses.at(0), ChaineOrdre(QStringLiteral("TCOMMANDERESEAUCOMPOSEE")));
  // Checks only the first 32 bytes: 4 for the length, 23 for the name, 1 for the answer flag and 4
  // for the number of sub-orders.
  EXPECT_EQ(bouclage->Requetes.at(0).left(4 + 23 + 1 + 4),
            ChaineOrdre(QStringLiteral("TCOMMANDERESEAUCOMPOSEE")) + Octet(1) + Entier(2));
}

TEST_F(OrdreReseau, BehavioursReportTheirFailuresAsErrors) {
  struct TCas {
    const TComportementCS* comportement;
    bool synchrone, asynchrone;
    QString texte;
  };
  const TCas cas[] = {
      {&TComportementSynchrone::Classe(), false, true,
       QStringLiteral(
           "Le comportement client serveur TComportementSynchrone n'est pas implémenté par la classe")},
      {&TComportementAsynchrone::Classe(), true, false,
       QStringLiteral(
           "Le comportement client serveur TComportementAsynchrone n'est pas implémenté par la classe")},
  };
  for (const TCas& c : cas) {
    // The last two arguments choose which sending behaviours the loop-back offers. Each case
    // withholds the one it asks for and grants the other, so the failure cannot come from an
    // interlocutor that offers nothing.
    IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>(1, nullptr, c.synchrone, c.asynchrone));
    TPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(QStringLiteral("ok"), bouclage.get()));
    const IPtr<IResultat> r = ordre->Executer(c.comportement);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->EstErreur());
    EXPECT_EQ(r->GetTexte(), c.texte);
    EXPECT_TRUE(bouclage->Requetes.isEmpty());
    // A nil interlocutor: nothing sent, nil.
    EXPECT_EQ(c.comportement->Traiter(static_cast<IComportementLocal*>(ordre.get()), nullptr, 0), nullptr);
  }
  // Serialisable but not an order: the local behaviour must give an error naming the actual class
  // rather than raise.
  IPtr<TObjetCompteOrdres> pasUnOrdre(Creer<TObjetCompteOrdres>());
  const IPtr<IResultat> local =
      TComportementLocal::Classe().Traiter(static_cast<IFSComplet*>(pasUnOrdre.get()), nullptr, 0);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->GetTexte(),
            QStringLiteral("L'objet de classe TObjetCompteOrdres n'est pas un TOrdreReseau"));

  IPtr<TInterlocuteurBouclage> asynchrone(Creer<TInterlocuteurBouclage>(1, nullptr, false, true));
  TPossede<TOrdreQuiSEnvoie> obsolete(Creer<TOrdreQuiSEnvoie>(static_cast<IInterlocuteur*>(asynchrone.get())));
  // The interlocutor offers no synchronous sending but the order itself does. An error is
  // expected; the order's own Traiter would have returned nil, so this also shows it was not
  // called.
  const IPtr<IResultat> r = obsolete->Executer(&TComportementSynchrone::Classe());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->GetTexte().contains(QStringLiteral("obsolète")));
}

// --- the receiving side's refusals ---

QByteArray Recevoir(const QByteArray& requete, uint32_t connexion, bool* repondu = nullptr) {
  // A new manager for each call, knowing connection 5 alone; another number plays the unknown
  // sender.
  IPtr<TGestionnaireInterlocuteursTest> g(Creer<TGestionnaireInterlocuteursTest>());
  g->EnregistrerInterlocuteur({5}, IPtr<IInterlocuteur>(Creer<TInterlocuteurSimple>(5)));
  QByteArray reponse;
  // Kept apart from the bytes so that no answer at all can be told from an empty one.
  bool r = false;
  ReceptionOrdres::RecevoirRequete(requete, connexion, g.get(), true, [&](const QByteArray& o) {
    reponse = o;
    r = true;
  });
  // Written on every call, so a test may reuse one variable without clearing it first.
  if (repondu) *repondu = r;
  return reponse;
}

// The message of the exception an answer carries.
QString MessageRenvoye(const QByteArray& reponse) {
  // Serves only to say which answer is awaited, and is never run. Since the refusals under test
  // come back as exception orders, reading them raises and the message can be caught.
  TPossede<TOrdreEssai> attendu(Creer<TOrdreEssai>(QStringLiteral("ok"), nullptr));
  try {
    (void)ReceptionOrdres::LireReponseSynchrone(reponse, attendu.get());
  } catch (const Exception& e) {
    return e.Message();
  }
  // A visible marker instead of an empty string, so a missing exception cannot pass for one
  // without a message.
  return QStringLiteral("<aucune exception>");
}

TEST_F(OrdreReseau, ReceiverCreatesOnlyOrdersAndIgnoresUnknownConnections) {
  const QByteArray pasUnOrdre = ChaineOrdre(QStringLiteral("TOBJETCOMPTEORDRES")) + Octet(1);
  bool repondu = false;
  const QByteArray reponse = Recevoir(pasUnOrdre, 5, &repondu);
  EXPECT_TRUE(repondu);
  // Shows that the base class is checked from the name, before construction.
  EXPECT_EQ(TObjetCompteOrdres::Crees, 0);
  EXPECT_EQ(
      MessageRenvoye(reponse),
      QStringLiteral(
          "Erreur de lecture du flux : la classe \"TOBJETCOMPTEORDRES\" ne dérive pas de \"TOrdreReseau\"."));
  // A refused request whose flag says no answer gets none.
  (void)Recevoir(ChaineOrdre(QStringLiteral("TOBJETCOMPTEORDRES")) + Octet(0), 5, &repondu);
  EXPECT_FALSE(repondu);

  TPossede<TOrdreEssai> ordre(Creer<TOrdreEssai>(QStringLiteral("ok"), nullptr));
  // Asks for an answer explicitly, so the silence that follows is due to connection 99 being
  // unknown and not to the flag.
  ordre->SetReponseAttendue(true);
  (void)Recevoir(ReceptionOrdres::EcrireRequete(ordre.get()), 99, &repondu);
  EXPECT_FALSE(repondu);
  EXPECT_EQ(Journal.Executions, 0);
}

TEST_F(OrdreReseau, ExceptionOrderIsRefusedAsARequestAndItsStopMarkIgnored) {
  TPossede<TOrdreDeclencherException> e(
      Creer<TOrdreDeclencherException>(EArretTest(QStringLiteral("stop")), nullptr));
  // Without this flag the refusal would be silent and there would be no message to check.
  e->SetReponseAttendue(true);
  bool repondu = false;
  QByteArray reponse;
  // The exception inside bears the stop mark, so nothing must escape here: refusing the request
  // has to take precedence over raising what it carries.
  EXPECT_NO_THROW(reponse = Recevoir(ReceptionOrdres::EcrireRequete(e.get()), 5, &repondu));
  EXPECT_TRUE(repondu);
  EXPECT_EQ(
      MessageRenvoye(reponse),
      QStringLiteral("Ordre réseau refusé : \"TOrdreDeclencherException\" n'est valide qu'en réponse."));

  // The peer's exception raised while a received order runs is answered, never a reason for
  // this side to stop: only the peer that raised it stops.
  IPtr<TInterlocuteurBouclage> pair(Creer<TInterlocuteurBouclage>(8));
  // Two hops are chained. The receiver behind this loop-back runs "relais", which sends "arret" to
  // pair; pair's receiver raises and counts a stop; the exception returns to the relaying order,
  // leaves it, and is answered to the test.
  IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>(9));
  Relais = pair.get();
  TPossede<TOrdreEssai> relais(Creer<TOrdreEssai>(QStringLiteral("relais"), bouclage.get()));
  try {
    (void)relais->Executer(&TComportementSynchrone::Classe());
    ADD_FAILURE() << "no exception";
  } catch (const EArretTest& arret) {
    EXPECT_EQ(arret.Message(), QStringLiteral("arrêt"));
  }
  // The pointer is global while pair is local, so it is cleared before pair goes out of scope.
  Relais = nullptr;
  EXPECT_EQ(pair->ArretsServeur, 1);
  EXPECT_EQ(bouclage->ArretsServeur, 0);
  // The relayed exception was sent back as an ordinary answer, even though it bears the stop mark.
  EXPECT_EQ(bouclage->Reponses.size(), 1);
}

TEST_F(OrdreReseau, UnexpectedAnswerRaisesAndRunsNothing) {
  TPossede<TCommandeEssai> autre(Creer<TCommandeEssai>(QStringLiteral("ok"), nullptr));
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  // Writes an answer by hand, in answer format, for a class other than the awaited one. The order
  // would be valid as a request; only the mismatch makes it wrong.
  f.EcrireObjet(static_cast<IComportementLocal*>(autre.get()), TFSModeReponse::Classe());
  TPossede<TOrdreEssai> attendu(Creer<TOrdreEssai>(QStringLiteral("ok"), nullptr));
  EXPECT_EQ(MessageRenvoye(flux.data()),
            QStringLiteral("Réponse inattendue du serveur \"TCOMMANDEESSAI\" au lieu de \"TOrdreEssai\""));
  // The asynchronous path applies the same check and must also raise before running anything.
  try {
    (void)ReceptionOrdres::TraiterReponseAsynchrone(flux.data(), attendu.get());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Réponse inattendue du serveur")));
  }
  EXPECT_EQ(Journal.Executions, 0);
  // An answer whose name matches but whose result is no result is refused before creation.
  const QByteArray truque = ChaineOrdre(QStringLiteral("TORDREESSAI")) + Octet(0) +
                            ChaineOrdre(QStringLiteral("ResultatTraiter")) + Octet(0) + Entier(0) +
                            ChaineOrdre(QStringLiteral("TOBJETCOMPTEORDRES"));
  EXPECT_THROW((void)ReceptionOrdres::LireReponseSynchrone(truque, attendu.get()), EReadError);
  // So is an exception order whose exception is no exception.
  const QByteArray fausseException = ChaineOrdre(QStringLiteral("TORDREDECLENCHEREXCEPTION")) + Octet(0) +
                                     ChaineOrdre(QStringLiteral("ResultatTraiter")) + Octet(0) + Entier(0) +
                                     ChaineOrdre(QStringLiteral("NIL")) +
                                     ChaineOrdre(QStringLiteral("TOBJETCOMPTEORDRES"));
  EXPECT_EQ(MessageRenvoye(fausseException),
            QStringLiteral(
                "Réponse inattendue du serveur \"TORDREDECLENCHEREXCEPTION\" au lieu de \"TOrdreEssai\""));
  // Covers both forged answers: neither the false result nor the false exception was ever
  // constructed.
  EXPECT_EQ(TObjetCompteOrdres::Crees, 0);
}

TEST_F(OrdreReseau, CompositeCountsAndNestingAreChecked) {
  // The flag is 1 so that each refusal is sent back and its message can be read.
  const QByteArray entete = ChaineOrdre(QStringLiteral("TCOMMANDERESEAUCOMPOSEE")) + Octet(1);
  // A negative count, one far above what the empty remainder could hold, and the largest possible.
  // Each must be refused on the count itself, before space or sub-orders are created for it.
  for (int32_t nombre : {-1, 1000000, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(nombre);
    const QByteArray reponse = Recevoir(entete + Entier(nombre), 5);
    EXPECT_EQ(MessageRenvoye(reponse),
              QStringLiteral("Erreur de lecture du flux : nombre de sous-ordres invalide (%1).").arg(nombre));
  }
  // An exception order is no more accepted as a sub-order than as a request.
  TPossede<TCommandeReseauComposee> avecException(Creer<TCommandeReseauComposee>(true, nullptr));
  avecException->Ajouter(Creer<TOrdreDeclencherException>(Exception(QStringLiteral("x")), nullptr));
  // Set on the composite, as the outermost order is the one whose flag decides whether the refusal
  // is answered.
  avecException->SetReponseAttendue(true);
  EXPECT_EQ(
      MessageRenvoye(Recevoir(ReceptionOrdres::EcrireRequete(avecException.get()), 5)),
      QStringLiteral("Ordre réseau refusé : \"TOrdreDeclencherException\" n'est valide qu'en réponse."));
  // Composites nested one deeper than allowed.
  QByteArray imbrique;
  // The <= is deliberate: with the limit of 32 given in the message, 33 headers are written, each
  // announcing a single sub-order, and the next header stands as that sub-order.
  for (int i = 0; i <= TCommandeReseauComposee::ProfondeurMaxComposees; ++i) imbrique += entete + Entier(1);
  imbrique += ChaineOrdre(QStringLiteral("TCOMMANDEESSAI")) + Octet(0) + ChaineOrdre(QStringLiteral("ok"));
  EXPECT_EQ(MessageRenvoye(Recevoir(imbrique, 5)),
            QStringLiteral("Erreur de lecture du flux : plus de 32 commandes composées imbriquées."));
  EXPECT_EQ(Journal.Executions, 0);
  // At the limit it reads and runs.
  const QByteArray permis = imbrique.mid(entete.size() + 4);
  bool repondu = false;
  (void)Recevoir(permis, 5, &repondu);
  EXPECT_TRUE(repondu);
  // Only the innermost command goes through Agir, so the 32 composites around it do not count.
  EXPECT_EQ(Journal.Executions, 1);
}

}  // namespace

namespace {

TEST_F(OrdreReseau, OrderReadAsACountedObjectIsFreedWithItsLastReference) {
  // Orders are created owned; where a stream holds one in place of a counted object (a
  // result's content, say), its last reference still frees it.
  TOrdreCompte::Detruits = 0;
  QByteArray octets = ChaineOrdre(QStringLiteral("TORDRECOMPTE")) + Octet(1);
  {
    // QBuffer reads the array in place without copying it, so the array is declared outside the
    // block and outlives the buffer.
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    // Declared last in the block, so it is released first, while the formatter and buffer still
    // exist. It is the only reference the test holds.
    IPtr<IInterface> lu;
    f.LireObjet(TFSModeRequete::Classe(), lu);
    ASSERT_TRUE(lu);
    EXPECT_EQ(TOrdreCompte::Detruits, 0);
  }
  // Exactly one: neither leaked nor freed twice.
  EXPECT_EQ(TOrdreCompte::Detruits, 1);
}

}  // namespace

namespace {
TEST(ReceptionOrdresTronques, UneRequeteCoupeeDansSonNomEstRefuseeSansLever) {
  // The name's length says 29 bytes, 1 follows: answered by default with the read error.
  bool repondu = false;
  QByteArray reponse;
  // Connection 5 is known, so the answer can only be due to the cut name. The read error has to be
  // turned into that answer, not raised to the caller.
  EXPECT_NO_THROW(reponse = Recevoir(QByteArray::fromHex("1d00000054"), 5, &repondu));
  EXPECT_TRUE(repondu);
  EXPECT_FALSE(reponse.isEmpty());
}
}  // namespace

namespace {

// An annex-data manager that is also a serialisation context, as the bases' managers are.
class TAnnexesEtContexte : public TContexteSerialisation, public virtual IGestionDonneesAnnexes {
 public:
  KR_INTERFACES(TContexteSerialisation, IGestionDonneesAnnexes)
  void EcrireDonneesAnnexes(QByteArray&) override {}
  void DebutAppel(const QByteArray&, IPtr<IInterface>&) override {}
  void FinAppel(IInterface*, bool) override {}
};

class TInterlocuteurAvecAnnexes : public TInterlocuteurSimple {
 public:
  using TInterlocuteurSimple::TInterlocuteurSimple;
  // Returns the same manager on each call, which lets the test compare contexts by address.
  IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() override { return Annexes; }
  IPtr<IGestionDonneesAnnexes> Annexes{Creer<TAnnexesEtContexte>()};
};

// An order that notes the context its request is read in.
class TOrdreContexte : public TOrdreReseau {
  KR_SERIALIZABLE(TOrdreContexte, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::DeserialiserRequete(f, format);
    // Keeps the bare address without holding a reference; it is meant for comparison only.
    Lu = f->GetContexte().get();
  }
  // Static because the test never sees the instance created while reading.
  static inline IContexteSerialisation* Lu = nullptr;

 protected:
  IPtr<IResultat> Traiter() override { return {}; }
};

// A received request is read in the context of its interlocutor's annex-data manager, as a
// call's parameters are.
TEST(ReceptionOrdresContexte, RequeteLueDansLeContexteDesDonneesAnnexes) {
  TOrdreContexte::DeclarerMetaInfoClasse();
  IPtr<TGestionnaireInterlocuteursTest> g(Creer<TGestionnaireInterlocuteursTest>());
  IPtr<TInterlocuteurAvecAnnexes> interlocuteur(Creer<TInterlocuteurAvecAnnexes>(5));
  g->EnregistrerInterlocuteur({5}, IPtr<IInterlocuteur>(interlocuteur.get()));
  // Cleared first, so a non-null value afterwards proves that the request was really read.
  TOrdreContexte::Lu = nullptr;
  // The flag byte is 0 and no callback is given, as the test looks only at the reading and not at
  // an answer.
  ReceptionOrdres::RecevoirRequete(ChaineOrdre(QStringLiteral("TORDRECONTEXTE")) + Octet(0), 5, g.get(), false, {});
  ASSERT_TRUE(TOrdreContexte::Lu);
  // Asks the manager for its context interface, so that both sides of the comparison are addresses
  // of the same interface.
  EXPECT_EQ(TOrdreContexte::Lu, Interroger<IContexteSerialisation>(interlocuteur->Annexes).get());
}

// The short class name of an answer, read straight from its bytes, is the one the text reading
// gives: ASCII, accented (read by the formatter), cut at the capacity, empty, missing, cut short.
TEST(ReceptionOrdresNom, NomCourtCommeLeTexteLu) {
  // Longer than the 128 capacity; with its first 128 letters it gives one case that just fits and
  // one that must be cut.
  const QString long_(200, QLatin1Char('N'));
  const QByteArray cas[] = {
      ChaineOrdre(QStringLiteral("TOrdreEcho")) + Octet(1),
      ChaineOrdre(QStringLiteral("TOrdreDéclencherException")),
      ChaineOrdre(QStringLiteral("T")),
      ChaineOrdre(long_.left(128)),
      ChaineOrdre(long_),
      ChaineOrdre(QString()),
      Entier(-3) + QByteArray("abc"),
      QByteArray(),
      QByteArray("\x05\x00", 2),
  };
  // No expected value is written down: the text reading is the reference, and the direct one must
  // either give the same name or raise as well.
  for (const QByteArray& octets : cas) {
    SCOPED_TRACE(octets.toHex().toStdString());
    TypeChaineCourte128 attendu;
    bool leve = false;
    try {
      attendu = TypeChaineCourte128::De(ReceptionOrdres::NomClasseReponse(octets));
    } catch (const std::exception&) {
      leve = true;
    }
    if (leve) {
      // Only the fact of raising is compared, not the exception's type or message.
      EXPECT_ANY_THROW((void)ReceptionOrdres::NomClasseReponseCourte(octets));
      continue;
    }
    const TypeChaineCourte128 lu = ReceptionOrdres::NomClasseReponseCourte(octets);
    // Compares the whole structure, so the bytes after the end of the name must match too, not
    // just the visible text.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&lu), sizeof lu),
              QByteArray(reinterpret_cast<const char*>(&attendu), sizeof attendu));
  }
  // A count beyond the bytes present, one past them.
  for (const int32_t compte : {4, 5, 1000}) {
    const QByteArray octets = Entier(compte) + QByteArray("abcd");
    SCOPED_TRACE(compte);
    bool leve = false;
    QString texte;
    try {
      texte = ReceptionOrdres::NomClasseReponse(octets);
    } catch (const std::exception&) {
      leve = true;
    }
    // Which counts raise is left to the text reading; the short reading has to follow it either
    // way.
    if (leve) {
      EXPECT_ANY_THROW((void)ReceptionOrdres::NomClasseReponseCourte(octets));
    } else {
      const TypeChaineCourte128 lu = ReceptionOrdres::NomClasseReponseCourte(octets);
      EXPECT_EQ(lu.VersString(), texte);
    }
  }
}

}  // namespace
