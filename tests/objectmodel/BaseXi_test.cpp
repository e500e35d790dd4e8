/*
 * Builds a small base of two linked tables, classes and pupils, and checks what the base does for
 * them: the order of creation steps, shared transactions, initial articles, purge, notifications
 * and transactional singletons. The table hooks write to a journal reached through a global
 * pointer, so a test that wants the sequence installs the journal before creating the base. The
 * last test stands apart and checks the names, families and causes of the network exceptions.
 */
#include "objectmodel/tables/BaseXi.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "foundation/trace/Trace.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/tables/XiType.h"

namespace {
struct TFicheClasse {
  uint32_t ident = 0;
  QString Nom;
};
struct TFicheEleve {
  uint32_t ident = 0;
  uint32_t Classe = 0;
  QString Nom;
};
}  // namespace
KR_TYPEINFO_RECORD(TFicheClasse, KR_CHAMP(TFicheClasse, ident), KR_CHAMP(TFicheClasse, Nom))
KR_TYPEINFO_RECORD(TFicheEleve, KR_CHAMP(TFicheEleve, ident), KR_CHAMP(TFicheEleve, Classe),
                   KR_CHAMP(TFicheEleve, Nom))
namespace {

// Null unless a test has installed a journal; Noter then drops its text, so tests that don't care
// about the sequence need no setup.
QStringList* GJournalBaseXi = nullptr;
void Noter(const QString& s) {
  if (GJournalBaseXi != nullptr) GJournalBaseXi->append(s);
}

class TXiClasses : public XiType::TXiClientServeur<TFicheClasse> {
 public:
  void DeclarerReferences() override { Noter(QStringLiteral("DeclarerReferences TXiClasses")); }
  void ApresDeclarations() override { Noter(QStringLiteral("ApresDeclarations TXiClasses")); }
};

class TXiEleves : public XiType::TXiClientServeur<TFicheEleve> {
 public:
  explicit TXiEleves(TXiClasses* classes) : FClasses(classes) {}
  // The index is made while the table is being constructed, before any article exists, so later
  // creations, changes and rollbacks have to keep it up to date.
  XiType::TIndexComparaison<TFicheEleve>* ParNom = CreerIndex(true, {QStringLiteral("Nom")});
  void DeclarerReferences() override {
    // The size is logged because it shows when this hook runs: 2 means both tables are already
    // registered, even though this is a hook of one table.
    Noter(QStringLiteral("DeclarerReferences TXiEleves, association %1").arg(Association()->size()));
    Referencer(QStringLiteral("Classe"), FClasses, true);
  }

 private:
  TXiClasses* FClasses;
};

class TBaseTest : public TBaseXi {
 public:
  TXiClasses* Classes = nullptr;
  TXiEleves* Eleves = nullptr;

 protected:
  void AvantCreerTables() override { Noter(QStringLiteral("AvantCreerTables")); }
  void CreerTables() override {
    Noter(QStringLiteral("CreerTables"));
    // The classes must come first, since the pupils' constructor takes their table. This order
    // also fixes the positions: Table(1) is the pupils' table.
    Classes = AjouterTable<TXiClasses>();
    Eleves = AjouterTable<TXiEleves>(Classes);
  }
  void ApresCreerTables() override { Noter(QStringLiteral("ApresCreerTables")); }
  void ApresDeclarerReferences() override { Noter(QStringLiteral("ApresDeclarerReferences")); }
  void FinCreation() override { Noter(QStringLiteral("FinCreation")); }
  // Only classes may be purged. Pupils are left out, so they stay even though no other table
  // refers to them.
  std::vector<TClassXiCS> ClassesAPurger() const override { return {typeid(TXiClasses)}; }
};

// Installs the journal for the length of a scope. The destructor clears the global pointer, so a
// later test can't write to a list that is gone. It puts back null and not an earlier journal, so
// two of these must not be nested.
struct TJournalInstalle {
  QStringList Journal;
  TJournalInstalle() { GJournalBaseXi = &Journal; }
  ~TJournalInstalle() { GJournalBaseXi = nullptr; }
};

uint32_t CreerClasse(TBaseTest& b, const QString& nom) {
  // The ident is drawn from the table before the article is created; the returned value is the
  // article number that Enregistrement and ModifierArticle take, not the ident.
  TFicheClasse f{b.Classes->NouvelIdent(), nom};
  return b.Classes->CreerArticle(f);
}
uint32_t CreerEleve(TBaseTest& b, const QString& nom, uint32_t classe) {
  TFicheEleve f{b.Eleves->NouvelIdent(), classe, nom};
  return b.Eleves->CreerArticle(f);
}

TEST(BaseXi, SequenceDeCreation) {
  TJournalInstalle j;
  auto base = TBaseXi::Creer<TBaseTest>();
  // ApresDeclarations is missing from this list on purpose: creation doesn't call it, and the test
  // calls it by hand below.
  EXPECT_EQ(j.Journal, (QStringList{"AvantCreerTables", "CreerTables", "ApresCreerTables",
                                    "DeclarerReferences TXiClasses", "DeclarerReferences TXiEleves, association 2",
                                    "ApresDeclarerReferences", "FinCreation"}));
  j.Journal.clear();
  base->ApresDeclarations();
  // One entry only, because the pupils' table doesn't override this hook.
  EXPECT_EQ(j.Journal, QStringList{"ApresDeclarations TXiClasses"});
  EXPECT_EQ(base->NombreTables(), 2);
  EXPECT_EQ(base->Table(1), base->Eleves);
  EXPECT_EQ(base->TableDeClasse<TXiEleves>(), base->Eleves);
  EXPECT_EQ(base->TableDeClasse(typeid(int)), nullptr);
  EXPECT_EQ(base->Association().value(TypeInfo<TFicheEleve>()), std::vector<TXiClientServeur_*>{base->Eleves});
  // The single entry comes from the pupils' Referencer call on their Classe field.
  EXPECT_EQ(base->Classes->ReferencementsVersMoi().size(), 1u);
}

TEST(BaseXi, UneTransactionDeBaseAnnuleDeuxTables) {
  auto base = TBaseXi::Creer<TBaseTest>();
  const uint32_t c = CreerClasse(*base, QStringLiteral("6A"));
  CreerEleve(*base, QStringLiteral("Zoé"), c);
  TypeTransactionBaseXi tr;
  // One transaction on the base covers both tables; neither is opened by hand.
  tr.DebutTransaction(base.get());
  EXPECT_TRUE(tr.Active());
  const uint32_t c2 = CreerClasse(*base, QStringLiteral("6B"));
  CreerEleve(*base, QStringLiteral("Adam"), c2);
  // This is a copy, so changing Nom has no effect on the table until ModifierArticle hands the
  // record back.
  TFicheEleve zoe = base->Eleves->Enregistrement(1);
  zoe.Nom = QStringLiteral("Zoé B.");
  base->Eleves->ModifierArticle(1, zoe);
  // Has three things to undo: a class and a pupil created, and a pupil renamed. Afterwards each
  // table is back to one article and the first pupil has its old name.
  tr.Rollback();
  EXPECT_FALSE(tr.Active());
  EXPECT_EQ(base->Classes->NbArticles(), 1u);
  EXPECT_EQ(base->Eleves->NbArticles(), 1u);
  EXPECT_EQ(base->Eleves->Enregistrement(1).Nom, QStringLiteral("Zoé"));
  TFicheEleve cle;
  cle.Nom = QStringLiteral("Adam");
  // Zero is the answer for a key that isn't found. Without the index being rolled back, it would
  // still lead to a pupil that no longer exists.
  EXPECT_EQ(base->Eleves->ParNom->ChercherNumero(cle), 0u) << "the index is rolled back too";
  EXPECT_EQ(base->Eleves->ParNom->Nombre(), 1);
  // "6A" took ident 1 and "6B" took 2; after the rollback the last ident is 1 again, so 2 can be
  // given out once more.
  EXPECT_EQ(base->Classes->DernierIdent(), 1u) << "idents given back";
  EXPECT_FALSE(base->Classes->TransactionOuverte());

  // The same transaction object can be opened again once its rollback has made it inactive.
  tr.DebutTransaction(base.get());
  CreerClasse(*base, QStringLiteral("6C"));
  tr.Commit();
  EXPECT_EQ(base->Classes->NbArticles(), 2u);
  EXPECT_FALSE(base->Classes->TransactionOuverte());
}

// Writes down its calls; may raise at its creation step.
class TGestionnaireTemoin : public TGestionnaireArticlesInitiaux {
 public:
  QStringList* Journal = nullptr;
  TXiClasses* Table = nullptr;
  bool Lever = false;
  void DebutArticlesInitiaux(bool r) override { Journal->append(QStringLiteral("Debut %1").arg(r)); }
  void CreerArticlesInitiaux(bool r) override {
    Journal->append(QStringLiteral("Creer %1").arg(r));
    // Thrown after the journal entry and before the creation, so the log shows that the step was
    // reached while the table gains no article.
    if (Lever) throw Exception(QStringLiteral("table pleine"));
    Table->CreerArticle(TFicheClasse{Table->NouvelIdent(), QStringLiteral("initiale")});
  }
  void FinArticlesInitiaux(uint32_t avant) override { Journal->append(QStringLiteral("Fin %1").arg(avant)); }
};

TEST(BaseXi, ArticlesInitiaux) {
  auto base = TBaseXi::Creer<TBaseTest>();
  QStringList journal;
  auto* g = Creer<TGestionnaireTemoin>();
  g->Journal = &journal;
  g->Table = base->Classes;
  base->DeclarerGestionnaireArticlesInitiaux(typeid(TXiClasses), g);
  CreerClasse(*base, QStringLiteral("déjà"));
  base->CreerArticlesInitiaux(std::nullopt, false);
  // The 1 given to the end step dates from before the creation: one class existed when the call
  // began, and there are two by now.
  EXPECT_EQ(journal, (QStringList{"Debut 0", "Creer 0", "Fin 1"}));
  journal.clear();
  base->CreerArticlesInitiaux(std::nullopt, true);
  EXPECT_EQ(journal, (QStringList{"Debut 1", "Creer 1"})) << "reloading never ends";
  journal.clear();
  // A class given here restricts the call to that class's manager. The pupils have none, so
  // nothing runs and nothing is raised.
  base->CreerArticlesInitiaux(TClassXiCS(typeid(TXiEleves)), false);
  EXPECT_TRUE(journal.isEmpty()) << "no manager for that class";

  // A manager's exception is swallowed and written to the trace.
  TCustomTraceur* trace = TraceurGlobal();
  // The test can only look at the trace if the global tracer writes to a memory buffer; the
  // assertion stops it here otherwise.
  auto* tampon = qobject_cast<QBuffer*>(trace->Stream());
  ASSERT_NE(tampon, nullptr);
  // The tracer is shared by the whole program, so the length is noted first and only the bytes
  // added after it are searched.
  const qsizetype avant = tampon->data().size();
  g->Lever = true;
  EXPECT_NO_THROW(base->CreerArticlesInitiaux(TClassXiCS(typeid(TXiClasses)), false));
  // The end step is absent: once the creation step raises, the manager isn't called again.
  EXPECT_EQ(journal, (QStringList{"Debut 0", "Creer 0"}));
  const QString ecrit = QString::fromUtf8(tampon->data().mid(avant));
  EXPECT_TRUE(ecrit.contains(QStringLiteral("CreerArticlesInitiaux TXiClasses"))) << ecrit.toStdString();
  EXPECT_TRUE(ecrit.contains(QStringLiteral("table pleine"))) << ecrit.toStdString();
}

TEST(BaseXi, PurgeViderEtSansBaseTransactionnelle) {
  auto base = TBaseXi::Creer<TBaseTest>();
  const uint32_t gardee = CreerClasse(*base, QStringLiteral("gardée"));
  CreerClasse(*base, QStringLiteral("vide"));
  CreerClasse(*base, QStringLiteral("vide aussi"));
  CreerEleve(*base, QStringLiteral("Léa"), gardee);
  base->PurgerArticlesNonReferences();
  // Only the class that the pupil "Léa" points to survives; the two that nobody refers to are
  // removed.
  EXPECT_EQ(base->Classes->ListeNumeros(), std::vector<uint32_t>{gardee});
  EXPECT_EQ(base->Eleves->NbArticles(), 1u);

  EXPECT_FALSE(base->EnSimulation());
  IPtr<ITransactionBase> t;
  // Simulation needs a transactional base behind this one. With none attached, asking whether it
  // is on answers false, but turning it on raises.
  EXPECT_THROW(base->SetSimulation(true, t), Exception);
  base->Vider();
  EXPECT_EQ(base->Classes->NbArticles() + base->Eleves->NbArticles(), 0u);
}

// A transactional base that is only a simulation switch.
class TBaseTransFactice : public TObjetInterfacable, public virtual IBaseTrans {
 public:
  KR_INTERFACES(TObjetInterfacable, IBaseTrans)
  bool Simulation = false;
  int Ouvertures = 0;
  // Records the mode and leaves the transaction argument alone, so the caller's pointer stays
  // null.
  void NouvelleTransaction(bool simulation, IPtr<ITransactionBase>&) override {
    Simulation = simulation;
    ++Ouvertures;
  }
  IPtr<ITransactionBase> TransactionCourante() override { return nullptr; }
  void SetTransactionCourante(const IPtr<ITransactionBase>&) override {}
  bool EnSimulation() override { return Simulation; }
};

TEST(BaseXi, PublicationDesTables) {
  auto base = TBaseXi::Creer<TBaseTest>();
  auto* bt = Creer<TBaseTransFactice>();
  TSetupBaseXi::SetBaseTrans(base.get(), bt);
  QStringList recu;
  // The address of the list serves as the callback's identity. The parts of each event are joined
  // with slashes so that a whole event can be compared as one text.
  base->Publisher().AbonnerATout(TypeCallbackNotification::Fonction(
      &recu, [&](TPublisher*, const QStringList& e, void*) { recu.append(e.join(QLatin1Char('/'))); }));
  TPublisherBaseXi& p = base->Publisher();
  p.NotifierTable(base->Eleves, cNotifApresCreation, nullptr, 12);
  EXPECT_TRUE(recu.isEmpty()) << "no table listened";
  // Being subscribed to everything isn't enough: a table's events go out only once the table is in
  // this list.
  p.TablesEcoutees().insert(base->Eleves, 0);
  p.NotifierTable(base->Eleves, cNotifApresCreation, nullptr, 12);
  p.NotifierTable(base->Eleves, cNotifGenerique, nullptr, 0);
  p.NotifierTable(base->Classes, cNotifGenerique, nullptr, 0);
  // A specific event carries its kind and the article number, while a generic one stops at the
  // table's name. The classes' event is missing because that table isn't listened to.
  EXPECT_EQ(recu, (QStringList{"XICS/TXiEleves/ApresCreation/12", "XICS/TXiEleves"}));
  IPtr<ITransactionBase> t;
  base->SetSimulation(true, t);
  EXPECT_TRUE(base->EnSimulation());
  // The publisher follows the transactional base: setting simulation reaches the fake's
  // NouvelleTransaction, and notifications are suspended from then on.
  EXPECT_TRUE(p.NotificationsSuspendues());
  p.NotifierTable(base->Eleves, cNotifApresSuppression, nullptr, 3);
  EXPECT_EQ(recu.size(), 2) << "nothing in simulation";
  // Changed directly on the fake, without telling the publisher. Events flow again below, so the
  // publisher asks for the state and doesn't keep its own copy.
  bt->Simulation = false;
  // A null table is a key of its own, which has to be listened to like the others; its generic
  // event has no table name.
  p.TablesEcoutees().insert(nullptr, 0);
  p.NotifierTable(nullptr, cNotifGenerique, nullptr, 0);
  EXPECT_EQ(recu.last(), QStringLiteral("XICS"));

  p.NotifierParametreBase(QStringLiteral("TParametresBase"), cNotifApresModification, nullptr, QStringLiteral("Nom"));
  p.NotifierParametreBase(QStringLiteral("TParametresBase"), cNotifGenerique, nullptr, QStringLiteral("Nom"));
  EXPECT_EQ(recu.mid(recu.size() - 2),
            (QStringList{"PARAMBASE/TParametresBase/ApresModification/Nom", "PARAMBASE/TParametresBase"}));
  int appels = 0;
  // The same callback object is used to subscribe and to unsubscribe, since it is what identifies
  // the subscription to take away.
  const auto cb = TypeCallbackNotification::Fonction(&appels, [&](TPublisher*, const QStringList&, void*) { ++appels; });
  EXPECT_TRUE(p.GestionAbonnementParametreBase(true, QStringLiteral("TParametresBase"), cNotifApresModification,
                                               QStringLiteral("Nom"), cb));
  p.NotifierParametreBase(QStringLiteral("TParametresBase"), cNotifApresModification, nullptr, QStringLiteral("Nom"));
  EXPECT_TRUE(p.GestionAbonnementParametreBase(false, QStringLiteral("TParametresBase"), cNotifApresModification,
                                               QStringLiteral("Nom"), cb));
  p.NotifierParametreBase(QStringLiteral("TParametresBase"), cNotifApresModification, nullptr, QStringLiteral("Nom"));
  // The notification sent while subscribed is counted; the one sent after unsubscribing is not.
  EXPECT_EQ(appels, 1);
  TSetupBaseXi::SetBaseTrans(base.get(), nullptr);
  EXPECT_FALSE(base->EnSimulation());
}

// A base that counts its list changes.
class TBaseProxies : public TBaseTest {
 public:
  int Changements = 0;
  void SetListeProxies(TListeProxiesServicesInvocables* liste) override {
    // Counted on every call, before the inherited work, so a call with the list already in place
    // would show up as an extra change.
    ++Changements;
    TBaseTest::SetListeProxies(liste);
  }
};

TEST(BaseXi, ListeDesProxies) {
  auto base = TBaseXi::Creer<TBaseProxies>();
  auto* liste = reinterpret_cast<TListeProxiesServicesInvocables*>(base.get());  // only compared
  TSetupBaseXi::SetListeProxies(base.get(), liste);
  TSetupBaseXi::SetListeProxies(base.get(), liste);
  // Two calls with the same list make one change, so the setter must compare before it reaches the
  // virtual method. Going back to null is a change again.
  EXPECT_EQ(base->Changements, 1);
  EXPECT_EQ(base->ListeProxies(), liste);
  TSetupBaseXi::SetListeProxies(base.get(), nullptr);
  EXPECT_EQ(base->Changements, 2);
}

// A singleton holding one value, copied before its first change in a level.
class TCompteur : public TObjetTransactionnel {
 public:
  int Valeur = 0;
  int AnnulationsSansSauvegarde = 0;
  void Changer(int v) {
    // Must come before the assignment: the saved copy would otherwise hold the new value, and a
    // rollback would restore nothing.
    SauvegarderAvantModification();
    Valeur = v;
  }
  // The cast is unchecked, so the source has to be a TCompteur. Only Valeur is carried over, which
  // lets the count of rollbacks without a copy survive a restore.
  void CopierDepuis(const TObjetTransactionnel& c) override { Valeur = static_cast<const TCompteur&>(c).Valeur; }
  void AnnulerSansSauvegarde() override { ++AnnulationsSansSauvegarde; }
  void Initialiser() override { Valeur = 0; }

 protected:
  // Gives back a blank counter, so the value to save still has to arrive through CopierDepuis.
  std::unique_ptr<TObjetTransactionnel> CreerCopie() const override { return std::make_unique<TCompteur>(); }
};

TEST(BaseXi, SingletonsTransactionnels) {
  TCompteur c;
  c.Changer(1);
  c.InitTransaction();  // outer
  c.InitTransaction();  // middle, no change
  c.InitTransaction();  // inner
  // The first change in this level saves the value 1. The second one must not save again, or the
  // rollback would give 2 and not 1.
  c.Changer(2);
  c.Changer(3);
  EXPECT_EQ(c.NiveauTransaction(), 3);
  c.Rollback();  // inner
  EXPECT_EQ(c.Valeur, 1);
  EXPECT_EQ(c.NiveauTransaction(), 2);
  c.Changer(4);
  // The copy saved by this level holds 1 and passes to the outer level, which had none. That is
  // why the outer rollback gives 1 although the value is 4 after the commit.
  c.Commit();  // middle: the change belongs to the outer level now
  EXPECT_EQ(c.Valeur, 4);
  c.Rollback();  // outer
  EXPECT_EQ(c.Valeur, 1);
  EXPECT_FALSE(c.EnTransaction());
  // No level is open and no copy exists, so this takes the path without a saved value. The two
  // earlier rollbacks both had a copy, hence a count of exactly 1.
  c.Rollback();
  EXPECT_EQ(c.AnnulationsSansSauvegarde, 1);

  // Through the base: a base transaction opens and closes the singletons' levels.
  auto base = TBaseXi::Creer<TBaseTest>();
  // The base takes ownership, so the pointer fetched next is valid only as long as the base lives.
  base->Singletons().Ajouter(std::make_unique<TCompteur>());
  TCompteur* s = base->Singletons().Singleton<TCompteur>();
  ASSERT_NE(s, nullptr);
  s->Changer(5);
  TypeTransactionBaseXi tr;
  tr.DebutTransaction(base.get());
  s->Changer(6);
  tr.Rollback();
  EXPECT_EQ(s->Valeur, 5);
  EXPECT_FALSE(s->EnTransaction());
  // Emptying the base also resets its singletons through Initialiser, not just its tables.
  base->Vider();
  EXPECT_EQ(s->Valeur, 0);
  // A singleton left in a level is rolled back when freed.
  s->InitTransaction();
  s->Changer(9);
}

TEST(NetException, FamilleEtNomsSurLeFil) {
  const std::vector<std::pair<const TClasseExceptionSerialisable*, QString>> cas = {
      {&EExceptionDeserializationNetDonnee::Classe(), "EExceptionDeserializationNetDonnee"},
      {&EExceptionSerializationNetDonnee::Classe(), "EExceptionSerializationNetDonnee"},
      {&EExceptionEcritureFichierPhysique::Classe(), "EExceptionEcritureFichierPhysique"},
      {&EExceptionAbandonLecture::Classe(), "EExceptionAbandonLecture"},
      {&EExceptionArretServeurNecessaire::Classe(), "EExceptionArretServeurNecessaire"},
  };
  // Each class must be registered under its exact name, be creatable from its descriptor and
  // belong to the EExceptionNet family. The name is what identifies it once serialised, so
  // renaming one breaks this.
  for (const auto& [classe, nom] : cas) {
    EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(nom)) << nom.toStdString();
    std::unique_ptr<EExceptionSerialisable> e(classe->Creer(QStringLiteral("m")));
    EXPECT_EQ(e->NomClasse(), nom);
    EXPECT_NE(dynamic_cast<EExceptionNet*>(e.get()), nullptr);
  }
  // Raised through its own object, the physical write error can still be caught as the more
  // general write error.
  EXPECT_THROW(EExceptionEcritureFichierPhysique(QStringLiteral("x")).Lever(), EExceptionEcritureFichier);

  EExceptionArretServeurNecessaire arret(QStringLiteral("arrêt"));
  // The cast picks the interface through which the object is queried. The same query on a plain
  // read error answers null, so the marker tells the two apart.
  EXPECT_TRUE(Interroger<IArretServeurNecessaire>(static_cast<IFSComplet*>(&arret)));
  EExceptionLectureFichier lecture(QStringLiteral("lecture"));
  EXPECT_FALSE(Interroger<IArretServeurNecessaire>(static_cast<IFSComplet*>(&lecture)));

  EExceptionAbandonLecture abandon(ErreurInconnue, IPtr<IResultat>(Creer<TErreur>(QStringLiteral("coupé"))));
  EXPECT_EQ(abandon.Cause(), ErreurInconnue);
  // Pins the number behind the cause, so inserting a value earlier in the enumeration shows up
  // here.
  EXPECT_EQ(static_cast<int>(abandon.Cause()), 9);
  // The message is taken from the result passed along with the cause.
  EXPECT_EQ(abandon.Message(), QStringLiteral("coupé"));
}
}  // namespace
