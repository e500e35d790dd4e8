// The transactional base: nested transactions and their commands, the append of committed
// commands to the main file, the base parameters' backups, and the notifier's grouping.
#include "bases/NetBaseTrans.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"
#include "support/BaseFichierFausse.h"
#include "support/BaseNetXiEssai.h"
#include "support/InterlocuteurBouclage.h"
#include "support/JournauxFaux.h"
#include "support/ProcessusEnfant.h"

namespace {

// A command that counts the live instances.
class TCommandeComptee : public TCommandeFausse {
 public:
  // The counter goes up here and down in the destructor. A command still held somewhere leaves it
  // above zero, and a command freed too early lowers it too soon. It is static, so each test that
  // reads it starts by putting it back to zero.
  explicit TCommandeComptee(QString texte) : TCommandeFausse(std::move(texte)) { ++Vivantes; }
  ~TCommandeComptee() override { --Vivantes; }
  static inline int Vivantes = 0;
};

// Texts are numbered from 1, so Commandes(2, "a") gives "a1" and "a2". The prefix lets a test
// tell, from the texts read back from the file, which transaction a command came from and in which
// order it was written.
TListeCommandes Commandes(int n, const QString& prefixe = QStringLiteral("c")) {
  TListeCommandes l;
  for (int i = 1; i <= n; ++i) l.append(IPtr<TCommandeModification>(Creer<TCommandeComptee>(prefixe + QString::number(i))));
  return l;
}

// A notifier that records what it sends instead of sending it.
class TNotifiantTemoin : public TNetNotifiantReseau {
 public:
  using TNetNotifiantReseau::TNetNotifiantReseau;
  std::vector<int> Envois;  // sizes: 1 for a single order, the sub-orders of a composite
  // When set, InterlocuteurNotifications returns a null pointer, which puts the notifier in the
  // situation where it has orders but nobody to send them to.
  bool SansInterlocuteur = false;

 protected:
  // A plain order fails the cast and counts as 1, while a composite counts its sub-orders: six
  // commands grouped in one order are recorded as a single 6, not as six entries. The order is
  // neither kept nor released here.
  void Envoyer(TOrdreReseau* ordre) override {
    auto* composee = dynamic_cast<TCommandeReseauComposee*>(ordre);
    Envois.push_back(composee ? static_cast<int>(composee->SousOrdres().size()) : 1);
  }
  IPtr<IInterlocuteur> InterlocuteurNotifications() override {
    if (SansInterlocuteur) return {};
    return FInterlocuteur;
  }
  IPtr<IInterlocuteur> FInterlocuteur{Creer<TInterlocuteurSimple>(1)};
};

class TListeGenerique : public TListeNetFormatterClass {
 protected:
  // The class used for writing is taken from the list of those used for reading, so whatever these
  // bases write can be read back by a list built the same way.
  void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) override {
    lecture = {&TNetDatabaseFormatter::ClasseNet()};
    ecriture = lecture.front();
  }
};

class NetBaseTrans : public ::testing::Test {
 protected:
  void SetUp() override {
    TCommandeFausse::DeclarerMetaInfoClasse();
    TCommandeComptee::Vivantes = 0;
    FBase = Creer<TNetBaseTrans>(0, IPtr<IListeNetFormatterClass>(Creer<TListeGenerique>()),
                                 FDossier.filePath(QStringLiteral("ecole.base")), QStringLiteral(".base"));
    FBase->SetVersionProgramme(TypeVersion::Creer({2, 1, 0, 5}, QStringLiteral("Essai")));
  }
  // The base is released before the count is read, so commands it still held at the end of the
  // test are not taken for leaks. What remains above zero is held by nobody the test knows of.
  void TearDown() override {
    FBase->Free();
    EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  }
  // Calls nest: a second call made while a first transaction is still open returns an inner one,
  // whose commands pass to the outer one when it is committed.
  IPtr<ITransactionBase> Nouvelle(bool simulation = false) {
    IPtr<ITransactionBase> t;
    FBase->NouvelleTransaction(simulation, t);
    return t;
  }
  static TNetTransaction* Net(const IPtr<ITransactionBase>& t) { return dynamic_cast<TNetTransaction*>(t.get()); }
  // Replays the main file through a separate file object and returns the texts of the executed
  // commands, in file order. The base's own handle is closed first, so that the second one can
  // open the file for writing. The base is left with its main file closed, so call this at the end
  // of a test. Ouvrir and Lire return a result that tests false on success. EXPECT is used because
  // gtest's ASSERT macros need a function returning void.
  QStringList CommandesDuFichier() {
    FBase->FichierPrincipal()->Fermer();
    TBaseFausse base;
    base.NombreDeclare = -1;
    auto* f = Creer<TNetFichierParametres>(&base, IPtr<IListeNetFormatterClass>(Creer<TListeGenerique>()),
                                           FBase->FichierPrincipal()->GetNomComplet(), QStringLiteral(".base"));
    QStringList noms;
    EXPECT_FALSE(f->Ouvrir(GOF_LectureEcriture, false));
    EXPECT_FALSE(f->Lire(noms));
    f->Free();
    return base.Executees;
  }
  QTemporaryDir FDossier;
  TNetBaseTrans* FBase = nullptr;
};

TEST_F(NetBaseTrans, LesNiveauxLaSimulationEtLaTransactionCourante) {
  IPtr<ITransactionBase> t0 = Nouvelle(true);
  IPtr<ITransactionBase> t1;
  t0->NouvelleSousTransaction(t1);
  EXPECT_EQ(t0->Niveau(), 0);
  EXPECT_EQ(t1->Niveau(), 1);
  EXPECT_TRUE(t1->EnSimulation());  // inherited
  // Both levels count, the one opened in simulation and the one that inherits it. Each commit
  // takes its own level off again, which brings the figure back to 0 below.
  EXPECT_EQ(FBase->NombreSimulations(), 2);
  EXPECT_EQ(FBase->TransactionCourante().get(), t1.get());
  // Transactions end from the inside out. Committing t1 makes t0 current again; the next test
  // shows what happens when the order is broken.
  t1->ValiderTransaction();
  EXPECT_EQ(FBase->TransactionCourante().get(), t0.get());
  t0->ValiderTransaction();
  EXPECT_FALSE(FBase->EnTransaction());
  EXPECT_EQ(FBase->NombreSimulations(), 0);
}

TEST_F(NetBaseTrans, UneFinOublieeAnnuleToutEtLeve) {
  FBase->SetFlagControle(true);
  ASSERT_FALSE(FBase->FichierPrincipal()->CreerFichier(GOF_LectureEcriture));
  ASSERT_FALSE(FBase->FichierPrincipal()->Ecrire());
  IPtr<ITransactionBase> t0 = Nouvelle();
  IPtr<ITransactionBase> t1 = Nouvelle();
  TListeCommandes c = Commandes(2);
  Net(t1)->AjouterCommandes(c);
  TListeCommandes d = Commandes(1);
  Net(t0)->AjouterCommandes(d);
  // The local lists are emptied so that they cannot keep a command alive when the count is checked
  // further down.
  c.clear();
  d.clear();
  try {
    // t1 is still open, so committing t0 is out of order. The base rolls back both levels and
    // raises, instead of writing d and dropping c silently: the file must end up with no command
    // at all.
    t0->ValiderTransaction();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "GestionOubliFinTransaction");
  }
  EXPECT_FALSE(FBase->EnTransaction());
  // The test's handles may keep the transaction objects alive, and with them their commands, so
  // they are dropped before the count is read.
  t0.reset();
  t1.reset();
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  EXPECT_TRUE(CommandesDuFichier().isEmpty());
}

TEST_F(NetBaseTrans, LesCommandesSuiventLesValidationsEtMeurentAuxAnnulations) {
  FBase->SetFlagControle(true);
  ASSERT_FALSE(FBase->FichierPrincipal()->CreerFichier(GOF_LectureEcriture));
  ASSERT_FALSE(FBase->FichierPrincipal()->Ecrire());
  auto* notifiant = new TNotifiantTemoin(10, 0, 5);
  notifiant->SansInterlocuteur = true;
  // The base takes ownership through the unique_ptr. The plain pointer stays valid as long as the
  // base keeps this notifier, so settings on it are made just before handing it over or while the
  // base is alive.
  FBase->SetNotifiant(std::unique_ptr<TNetNotifiantReseau>(notifiant));
  {  // a rollback frees the three commands
    IPtr<ITransactionBase> t = Nouvelle();
    TListeCommandes c = Commandes(3, QStringLiteral("r"));
    Net(t)->AjouterCommandes(c);
    t->AnnulerTransaction();
  }
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  {  // an inner commit then an outer rollback discards the inner commands
    IPtr<ITransactionBase> t0 = Nouvelle();
    IPtr<ITransactionBase> t1 = Nouvelle();
    TListeCommandes c = Commandes(2, QStringLiteral("i"));
    Net(t1)->AjouterCommandes(c);
    t1->ValiderTransaction();
    // Committing the inner transaction writes nothing yet: its two commands move up into t0, where
    // the rollback that follows can still discard them.
    EXPECT_EQ(Net(t0)->NombreCommandes(), 2);
    t0->AnnulerTransaction();
  }
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  {  // the outermost commit appends them, in order, and hands them to the notifier
    IPtr<ITransactionBase> t0 = Nouvelle();
    IPtr<ITransactionBase> t1 = Nouvelle();
    TListeCommandes c = Commandes(2, QStringLiteral("a"));
    Net(t1)->AjouterCommandes(c);
    t1->ValiderTransaction();
    // This command joins t0 after t1 has handed over "a1" and "a2", so it must come third in the
    // file.
    TListeCommandes d = Commandes(1, QStringLiteral("b"));
    Net(t0)->AjouterCommandes(d);
    t0->ValiderTransaction();
  }
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  // Three scopes have run against the same file. Neither the "r" commands of the plain rollback
  // nor the "i" commands of the outer one may appear, only those of the last scope.
  EXPECT_EQ(CommandesDuFichier(), (QStringList{"a1", "a2", "b1"}));
}

TEST_F(NetBaseTrans, SansFlagDeControleRienNEstEcritSaufForce) {
  // SetFlagControle is not called in this test, so the commit below leaves its commands out of the
  // file, although the file is open and ready.
  ASSERT_FALSE(FBase->FichierPrincipal()->CreerFichier(GOF_LectureEcriture));
  ASSERT_FALSE(FBase->FichierPrincipal()->Ecrire());
  {
    IPtr<ITransactionBase> t = Nouvelle();
    TListeCommandes c = Commandes(2);
    Net(t)->AjouterCommandes(c);
    t->ValiderTransaction();
  }
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);  // left in the transaction, freed at its end
  TListeCommandes f = Commandes(1, QStringLiteral("f"));
  // The last argument forces the write in spite of the control flag. Once written, the commands
  // are removed from the caller's list, which is therefore empty afterwards.
  FBase->CommitCommandes(f, true, true);
  EXPECT_TRUE(f.isEmpty());
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  EXPECT_EQ(CommandesDuFichier(), (QStringList{"f1"}));
}

TEST_F(NetBaseTrans, UnEchecDEcritureEstJournaliseEtLaReprisePasseParLaReouverture) {
  TJournauxFauxInstalles journaux;
  FBase->SetFlagControle(true);
  // The file is not open: the write fails, the file is reopened (it does not exist: fails).
  TListeCommandes c = Commandes(1);
  try {
    // The control flag is on, so the append is really attempted without forcing. It fails, and so
    // does the attempt to reopen a file that was never created, which turns the failure into an
    // exception.
    FBase->CommitCommandes(c, true, false);
    FAIL();
  } catch (const Exception& e) {
    // The cause follows: the reopening of a file that is not there failed.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("TentativeReconnexion en échec : "))) << e.Message().toStdString();
    EXPECT_GT(e.Message().size(), QStringLiteral("TentativeReconnexion en échec : ").size());
  }
  EXPECT_GE(journaux->Entrees.size(), 1u);
  EXPECT_EQ(journaux->Entrees.front().Categorie, "Base");
  // The commit failed, so the test frees the commands itself. TearDown then checks that none is
  // left alive.
  LibererCommandes(c);
}

// The control flag stays off here, so a retry that lost the forcing argument would write nothing
// and report no error. Finding "f1" and "f2" in the file proves that the argument was carried over
// to the second attempt.
TEST_F(NetBaseTrans, LaRepriseApresReouvertureGardeLeForcage) {
  TJournauxFauxInstalles journaux;
  ASSERT_FALSE(FBase->FichierPrincipal()->CreerFichier(GOF_LectureEcriture));
  ASSERT_FALSE(FBase->FichierPrincipal()->Ecrire());
  FBase->FichierPrincipal()->Fermer();  // the file is lost to the base: the append fails
  TListeCommandes c = Commandes(2, QStringLiteral("f"));
  FBase->CommitCommandes(c, true, true);
  // Unlike in the previous test the file exists on disk, so the reopening works and the retry
  // succeeds. One entry is expected: the first failure is logged, the successful retry adds
  // nothing.
  ASSERT_EQ(journaux->Entrees.size(), 1u);
  EXPECT_EQ(journaux->Entrees.front().Detail, "Erreur écriture article mode client/serveur");
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
  EXPECT_EQ(CommandesDuFichier(), (QStringList{"f1", "f2"}));
}

// A base of version `version` over the file `nom`, with the tables given.
TNetBaseTrans* BaseDe(const QString& nom, const QList<uint8_t>& version, std::initializer_list<TTableFausse*> tables) {
  auto* b = Creer<TNetBaseTrans>(0, IPtr<IListeNetFormatterClass>(Creer<TListeGenerique>()), nom, QStringLiteral(".base"));
  b->SetVersionProgramme(TypeVersion::Creer(version, QStringLiteral("Essai")));
  // Tables are passed by address and stay on the test's stack. Callers declare them before the
  // base and free the base before they go out of scope.
  for (TTableFausse* t : tables) b->FichierPrincipal()->AjouterNetDonnee(t);
  return b;
}

TEST_F(NetBaseTrans, CreerEnregistrerFermerOuvrir) {
  const QString nom = FDossier.filePath(QStringLiteral("lycee.txt"));  // takes the main file's extension
  TTableFausse eleves(QStringLiteral("Eleves"), {QStringLiteral("Ana"), QStringLiteral("Bo")});
  TNetBaseTrans* b = BaseDe(nom, {2, 1, 0, 5}, {&eleves});
  b->Creer(nom);
  EXPECT_TRUE(b->EstChargee());
  const QString identifiant = b->IdentifiantBase();
  EXPECT_FALSE(identifiant.isEmpty());
  // Added after Creer has written the file, so "Cy" can be found on reading only if Enregistrer
  // wrote the tables again.
  eleves.Articles.append(QStringLiteral("Cy"));
  b->Enregistrer();
  b->Fermer();
  EXPECT_FALSE(b->EstChargee());
  b->Free();
  EXPECT_TRUE(QFile::exists(FDossier.filePath(QStringLiteral("lycee.base"))));

  TTableFausse relue(QStringLiteral("Eleves"));
  TNetBaseTrans* c = BaseDe(FDossier.filePath(QStringLiteral("lycee.base")), {2, 1, 0, 9}, {&relue});
  c->Ouvrir(FDossier.filePath(QStringLiteral("lycee.base")));
  EXPECT_TRUE(c->EstChargee());
  EXPECT_EQ(relue.Articles, (QStringList{"Ana", "Bo", "Cy"}));
  EXPECT_EQ(c->IdentifiantBase(), identifiant);
  c->Free();
}

TEST_F(NetBaseTrans, VersionsRefuseesEtConversion) {
  const QString nom = FDossier.filePath(QStringLiteral("v.base"));
  {
    // The file for the rows below is written by program 2.0.3.1. Nothing saves it afterwards, so
    // each row finds it in that version whatever the earlier rows did.
    TNetBaseTrans* b = BaseDe(nom, {2, 0, 3, 1}, {});
    b->Creer(nom);
    b->Free();
  }
  struct TCas {
    QList<uint8_t> Programme;
    QString Fichier;
    QString Message;  // empty: opened
  };
  const TCas cas[] = {
      {{2, 0, 2, 0}, nom, "Lecture de base ultérieure impossible"},
      {{2, 0, 3, 0}, nom, ""},  // the fourth number does not count
      {{2, 1, 0, 0}, nom, ""},  // an older file: converted
      {{2, 1, 0, 0}, FDossier.filePath(QStringLiteral("absent.base")), "Le fichier n'existe pas !"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(TypeVersion::EnChaine(TypeVersion::Creer(c.Programme)).toStdString());
    TNetBaseTrans* b = BaseDe(c.Fichier, c.Programme, {});
    try {
      b->Ouvrir(c.Fichier);
      EXPECT_TRUE(c.Message.isEmpty());
      EXPECT_TRUE(b->EstChargee());
      EXPECT_EQ(TypeVersion::EnChaine(b->VersionOuverture()), "2.0.3.1");
      EXPECT_EQ(TypeVersion::EnChaine(b->VersionCourante()),
                TypeVersion::EnChaine(TypeVersion::Creer(c.Programme[1] == 1 ? c.Programme : QList<uint8_t>{2, 0, 3, 1})));
    } catch (const EExceptionNet& e) {
      EXPECT_EQ(e.Message(), c.Message);
      EXPECT_FALSE(b->EstChargee());
    }
    b->Free();
  }
}

// Child half of DeuxProcessus. In an ordinary run there is no instruction and it is skipped. The
// parent starts it by its full test name, so renaming the suite or the test means changing the
// string there too.
TEST(NetBaseTransEnfant, EnfantQuiTientLaBase) {
  const QString consigne = ConsigneEnfant();
  if (consigne.isEmpty()) GTEST_SKIP() << "run by NetBaseTrans.DeuxProcessus";
  const auto mode = static_cast<TypeModeOuvertureFichier>(consigne.section(u':', 0, 0).toInt());
  // Takes everything after the first colon, so a path that has a colon itself stays whole:
  // "2:C:/a.base" gives mode 2 and "C:/a.base".
  const QString nom = consigne.section(u':', 1);
  TTableFausse eleves(QStringLiteral("Eleves"));
  TNetBaseTrans* b = BaseDe(nom, {2, 1, 0, 5}, {&eleves});
  bool ok = false;
  try {
    b->Ouvrir(nom, mode);
    ok = eleves.Articles == QStringList{QStringLiteral("Ana")};
  } catch (const Exception&) {
  }
  // Reached even when the opening raised, since the exception is caught above, so the parent is
  // told of a failure. The base stays open during this call and is freed after it: that is the
  // time in which the parent makes its own attempt.
  SignalerEtAttendre(ok);
  b->Free();
  ASSERT_TRUE(ok);
}

TEST_F(NetBaseTrans, DeuxProcessus) {
  const QString nom = FDossier.filePath(QStringLiteral("partagee.base"));
  TTableFausse eleves(QStringLiteral("Eleves"), {QStringLiteral("Ana")});
  {
    TNetBaseTrans* b = BaseDe(nom, {2, 1, 0, 5}, {&eleves});
    b->Creer(nom);
    b->Free();
  }
  // The file's bytes before either process opens it again. They are compared at the end, to show
  // that neither the openings, refused or not, nor the reader's attempt to save changed the file.
  const QByteArray avant = [&] {
    QFile f(nom);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }();
  struct TCas {
    TypeModeOuvertureFichier Enfant, Parent;
    bool Autorise;
  };
  // The child opens first, then the parent. A second writer is refused beside a writer, a reader
  // is accepted beside one, and an exclusive writer keeps readers out as well.
  const TCas cas[] = {
      {GOF_LectureEcriture, GOF_LectureEcriture, false},
      {GOF_LectureEcriture, GOF_LectureSeule, true},
      {GOF_LectureEcritureExclusive, GOF_LectureSeule, false},
  };
  for (const TCas& c : cas) {
    // Each row starts a new child, so the lock held in one row cannot carry over to the next. The
    // instruction is the mode, a colon and the path, as the child splits it.
    TProcessusEnfant enfant(QStringLiteral("NetBaseTransEnfant.EnfantQuiTientLaBase"),
                            QString::number(c.Enfant) + u':' + nom);
    ASSERT_TRUE(enfant.Pret()) << enfant.Sortie().constData();
    TTableFausse relue(QStringLiteral("Eleves"));
    TNetBaseTrans* b = BaseDe(nom, {2, 1, 0, 5}, {&relue});
    bool ouverte = false;
    try {
      b->Ouvrir(nom, c.Parent);
      ouverte = true;
    } catch (const EExceptionNet& e) {
      EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(ouverte, c.Autorise) << int(c.Enfant) << " puis " << int(c.Parent);
    if (ouverte) {
      EXPECT_EQ(relue.Articles, (QStringList{"Ana"}));
      // A reader never saves over the file the other process writes.
      if (c.Parent == GOF_LectureSeule) {
        EXPECT_THROW(b->Enregistrer(), EExceptionEcritureFichier);
      }
    }
    b->Free();
    // A zero exit code means that the child's own checks passed, in particular that it read "Ana"
    // while holding the file.
    EXPECT_EQ(enfant.Terminer(), 0);
  }
  QFile f(nom);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), avant);
}

TEST_F(NetBaseTrans, LaFinDuTraitementReseauAnnuleEtVideLaFile) {
  FBase->SetFlagControle(true);
  ASSERT_FALSE(FBase->FichierPrincipal()->CreerFichier(GOF_LectureEcriture));
  ASSERT_FALSE(FBase->FichierPrincipal()->Ecrire());
  auto* notifiant = new TNotifiantTemoin(10, 0, 5);
  FBase->SetNotifiant(std::unique_ptr<TNetNotifiantReseau>(notifiant));
  EXPECT_TRUE(FBase->CommencerTraitementReseau());
  EXPECT_FALSE(FBase->CommencerTraitementReseau());  // already in it
  {
    IPtr<ITransactionBase> t = Nouvelle();
    TListeCommandes c = Commandes(3);
    Net(t)->AjouterCommandes(c);
    t->ValiderTransaction();
  }
  EXPECT_TRUE(notifiant->Envois.empty());  // held until the processing ends
  // The commit appended to the file at once; only the notification waits. The mark that commands
  // were added stays up until the end of the processing, which clears it.
  EXPECT_TRUE(FBase->FichierPrincipal()->CommandesAjoutees());
  IPtr<ITransactionBase> oubliee = Nouvelle();
  IPtr<ITransactionBase> interieure = Nouvelle();
  // Two transactions are left open on purpose. Ending the processing rolls them back without
  // raising, unlike a commit out of order, and then sends what was held: three commands, below the
  // threshold of 10, in one composite of 3.
  FBase->TerminerTraitementReseau();
  EXPECT_FALSE(FBase->EnTransaction());
  EXPECT_EQ(notifiant->Envois, (std::vector<int>{3}));
  EXPECT_FALSE(FBase->FichierPrincipal()->CommandesAjoutees());
  EXPECT_EQ(CommandesDuFichier(), (QStringList{"c1", "c2", "c3"}));
}

TEST(NetBaseTransGenre, UneBaseSecondaireEstEnSimulation) {
  auto* b = Creer<TNetBaseTrans>(3, IPtr<IListeNetFormatterClass>(Creer<TListeGenerique>()), QStringLiteral("/tmp/x.base"),
                                 QStringLiteral(".base"));
  // Kind 3 is in simulation from its construction, with no transaction opened. The fixture's base
  // is built with kind 0 and enters simulation only through its transactions.
  EXPECT_TRUE(b->EnSimulation());
  EXPECT_EQ(b->Genre(), 3);
  b->Free();
}

class TProprietaire : public IProprietaireParametresBase {
 public:
  // Starts at -1, a value the test never passes, so an owner that was not called can be told from
  // one that was given a kind.
  int Genre = -1;
  bool Oubliee = false;
  void AppliquerParametres(int genre, const TDictionnaireParametres&) override { Genre = genre; }
  void OublierPersistance() override { Oubliee = true; }
};

// A set of base parameters holding one number.
class TParametresNombre : public TNetParametresBase {
 public:
  using TNetParametresBase::TNetParametresBase;
  int32_t Valeur = 0;
  // The parent's part, with the name, goes first and Lire follows the same order. A name that does
  // not match makes the parent's Lire raise before Valeur is touched.
  void Ecrire(IFormatter* f) override {
    TNetParametresBase::Ecrire(f);
    f->EcrireLongInt(Valeur);
  }
  void Lire(IFormatter* f) override {
    TNetParametresBase::Lire(f);
    f->LireLongInt(Valeur);
  }
  void Changer(int32_t v) {
    // Must come before the assignment: this is where the set gets saved for a rollback, and after
    // it the old value would be lost.
    AvantModification();
    Valeur = v;
  }
};

TEST_F(NetBaseTrans, LesParametresSontSauvesUneFoisEtRestauresALAnnulation) {
  TProprietaire proprietaire;
  TNetDonneeParametresBase* donnee = FBase->NetDonneeParametres(true);
  auto* p = Creer<TParametresNombre>(QStringLiteral("Horaires"), FBase, &proprietaire);
  auto* q = Creer<TParametresNombre>(QStringLiteral("Salles"), FBase, nullptr);
  // The dictionary gets the references, while p and q are plain pointers. q is not used again once
  // "Salles" has been removed.
  donnee->Dictionnaire().AjouterNetParametresBase(IPtr<TNetParametresBase>(p));
  donnee->Dictionnaire().AjouterNetParametresBase(IPtr<TNetParametresBase>(q));
  // Set directly and outside a transaction, so no backup is taken: 1 and 10 are the starting
  // values.
  p->Valeur = 1;
  q->Valeur = 10;
  IPtr<ITransactionBase> t0 = Nouvelle();
  IPtr<ITransactionBase> t1 = Nouvelle();
  p->Changer(2);
  p->Changer(3);
  q->Changer(11);
  auto* infos = dynamic_cast<TInfosRollbackParametresBase*>(t1->Infos(NomInfosTransParametresBase));
  ASSERT_NE(infos, nullptr);
  // Three changes but two sets: p goes 1, 2, 3 and is saved once, before its first change. The
  // rollback therefore brings it back to 1, not to 2.
  EXPECT_EQ(infos->NombreBackups(), 2);
  // A set gone from the dictionary is skipped.
  donnee->Dictionnaire().Retirer(QStringLiteral("Salles"));
  t1->AnnulerTransaction();
  EXPECT_EQ(p->Valeur, 1);
  t0->ValiderTransaction();
  donnee->AppliquerParametres(QStringLiteral("Horaires"), 7, TDictionnaireParametres());
  EXPECT_EQ(proprietaire.Genre, 7);
  EXPECT_TRUE(p->ModificationPossible());
  FBase->SetFlagControle(true);
  // With the control flag on, a change needs an open transaction, and t0 has just been committed.
  // With the flag off, the line before the switch shows the same set as free to change.
  EXPECT_FALSE(p->ModificationPossible());
  EXPECT_EQ(p->GenreBase(), 0);
  // The set tells its owner when it goes: it goes before the owner does.
  donnee->Dictionnaire().Retirer(QStringLiteral("Horaires"));
}

TEST(ParametresBase, UnNomDifferentALaLectureEstRefuse) {
  // These sets have neither base nor owner: writing and reading one needs nothing but a formatter.
  TParametresNombre a(QStringLiteral("Horaires"), nullptr, nullptr);
  TParametresNombre b(QStringLiteral("HORAIRES"), nullptr, nullptr);
  TParametresNombre c(QStringLiteral("Salles"), nullptr, nullptr);
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  a.Valeur = 5;
  a.Ecrire(&f);
  (void)flux.seek(0);
  b.Lire(&f);  // case ignored
  EXPECT_EQ(b.Valeur, 5);
  (void)flux.seek(0);
  try {
    c.Lire(&f);
    FAIL();
  } catch (const EExceptionLectureFichier& e) {
    EXPECT_EQ(e.Message(), "Nom de paramètres de base incorrect (décalage ?)");
  }
}

TEST(NotifiantReseau, SeuilDixParCinqDonneSixALOnziemeEtSixALaFin) {
  TCommandeComptee::Vivantes = 0;
  {
    TNotifiantTemoin n(10, 0, 5);
    n.CommencerTraitementReseau();
    TListeCommandes c = Commandes(12);
    n.AjouterCommandesModif(c);
    // Twelve commands go over the threshold of 10 once. One composite of 6 leaves and 12 - 6 = 6
    // stay waiting, because the network processing is still open. Ending it sends them as a second
    // composite.
    EXPECT_EQ(n.Envois, (std::vector<int>{6}));
    EXPECT_EQ(n.EnAttente(), 6);
    n.TerminerTraitementReseau();
    EXPECT_EQ(n.Envois, (std::vector<int>{6, 6}));
  }
  // Read after the block, once the notifier and the list have been destroyed.
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
}

TEST(NotifiantReseau, LesBornesEtLAbsenceDInterlocuteur) {
  TCommandeComptee::Vivantes = 0;
  TNotifiantTemoin refuse(3, 0, 5);
  EXPECT_EQ(refuse.NbNotifications(), 0);  // above the threshold: refused
  TNotifiantTemoin n(10, 0, 5);
  // A threshold of 0 is ignored and 10 stays. Lowering it to 4 is accepted and pulls the number of
  // notifications down from 5 to 4, so that it never exceeds the threshold.
  n.SetSeuil(0);
  EXPECT_EQ(n.Seuil(), 10);
  n.SetSeuil(4);
  EXPECT_EQ(n.NbNotifications(), 4);
  n.SetSeuil(1);
  TListeCommandes c = Commandes(3);
  n.AjouterCommandesModif(c);  // over 1 waiting: one by one, the last one at the end
  EXPECT_EQ(n.Envois, (std::vector<int>{1, 1, 1}));
  n.SansInterlocuteur = true;
  TListeCommandes d = Commandes(1);
  n.CommencerTraitementReseau();
  n.AjouterCommandesModif(d);
  n.TerminerTraitementReseau();  // traced and dropped
  EXPECT_EQ(n.EnAttente(), 0);
  // The notifier and both lists are still in scope, so zero means that none of them holds a live
  // command, including the one that had nobody to go to.
  EXPECT_EQ(TCommandeComptee::Vivantes, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// A base of several files.

namespace {

// A table whose block cannot be written while `Echec` is set.
class TNetXiFragile : public TNetXiMonoFichier {
 public:
  using TNetXiMonoFichier::TNetXiMonoFichier;
  // Shared by every instance of the class, so a test that sets it must clear it straight after the
  // save it wants to fail. Otherwise later saves in the same run fail too.
  static inline bool Echec = false;

 protected:
  void EcrireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) override {
    if (Echec) {
      resultat = IPtr<IResultat>(::Creer<TErreur>(QStringLiteral("disque plein")));
      return;
    }
    TNetXiMonoFichier::EcrireEntete(formatter, resultat);
  }
};

// "Essais" in the main file; "Autres" in the ".ann" file before 2.1 and in the main file since,
// or in ".ann" in every version (`annexeCourante`).
class TBaseAnnexe : public TNetBaseTrans {
 public:
  TBaseAnnexe(const QString& nom, TBaseXiEssai* xi, bool annexeCourante)
      : TNetBaseTrans(0, IPtr<IListeNetFormatterClass>(::Creer<TListeGeneriqueEssai>()), nom, QStringLiteral(".base"),
                      xi),
        FXi(xi),
        FAnnexeCourante(annexeCourante) {}

 protected:
  void DeclarerTablesSpecifiques() override {
    DeclarerTable<TNetXiFragile>(FXi->Essais, {2, 0}, QStringLiteral("Essais"), QString());
    const bool ancienne =
        TypeVersion::Inferieur(TypeVersion::Tronquer(VersionCourante(), 2), TypeVersion::Creer({2, 1}));
    DeclarerTable<TNetXiMonoFichier>(FXi->Autres, {2, 0}, QStringLiteral("Autres"),
                                     FAnnexeCourante || ancienne ? QStringLiteral(".ann") : QString());
  }

 private:
  TBaseXiEssai* FXi;
  bool FAnnexeCourante;
};

// Holds a base together with the tables it works on. The base has plain pointers to those tables,
// so the destructor frees it in its body, before the Xi member is destroyed. Copying is forbidden
// because two copies would free the same base.
struct TEssaiAnnexe {
  TEssaiAnnexe(const QString& nom, const QList<uint8_t>& programme, bool annexeCourante = false)
      : Xi(TBaseXi::Creer<TBaseXiEssai>()) {
    Base = ::Creer<TBaseAnnexe>(nom, Xi.get(), annexeCourante);
    Base->SetVersionProgramme(TypeVersion::Creer(programme, QStringLiteral("Essai")));
  }
  ~TEssaiAnnexe() { Base->Free(); }
  TEssaiAnnexe(const TEssaiAnnexe&) = delete;
  TEssaiAnnexe& operator=(const TEssaiAnnexe&) = delete;

  static void Ajouter(XiType::TXiClientServeur<TFicheEssai>* table, const QString& nom) {
    TFicheEssai f{0, nom, 1};
    table->GetPersistance()->Creer(&f);
  }
  static QStringList Noms(XiType::TXiClientServeur<TFicheEssai>* table) {
    QStringList r;
    for (const uint32_t n : table->ListeNumerosParIdent()) r.append(table->LireArticleExistant(n).Nom);
    return r;
  }
  // The bar separates the two tables, so a record read into the wrong one changes the list: "Ana",
  // "|", "Zoé" is not "Ana", "Zoé", "|".
  [[nodiscard]] QStringList Contenu() const { return Noms(Xi->Essais) + QStringList{"|"} + Noms(Xi->Autres); }
  [[nodiscard]] QStringList NomsFichiers() const {
    QStringList r;
    for (TNetFichier* f : Base->Fichiers()) r.append(QFileInfo(f->GetNomComplet()).fileName());
    return r;
  }

  std::unique_ptr<TBaseXiEssai> Xi;
  TBaseAnnexe* Base = nullptr;
};

// Writes down what it is told and returns normally, which leaves the base to decide how the
// failure ends. A failure note has the mode, the file names without their folder joined by commas,
// and a suffix when a retry is possible.
class TGestionVerrouillageNotes : public TObjetInterfacable, public virtual IGestionResultatVerrouillageFichier {
 public:
  TGestionVerrouillageNotes() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
  QStringList Notes;
  void ChangementEtatBase(IInterface*, int etat) override { Notes.append(QStringLiteral("ok %1").arg(etat)); }
  void TraiterEchecVerrouillage(IInterface*, TypeModeOuvertureFichier mode, const QStringList& fichiers,
                                bool reessayer) override {
    QStringList noms;
    for (const QString& f : fichiers) noms.append(QFileInfo(f).fileName());
    Notes.append(QStringLiteral("échec %1 %2%3").arg(mode).arg(noms.join(u',')).arg(reessayer ? " réessai" : ""));
  }
};

// Not below 2.1, so with this version "Autres" goes to the ".ann" file only when a test asks for
// it with annexeCourante.
const QList<uint8_t> KProgramme{2, 1, 0, 5};

}  // namespace

class NetBaseTransFichiers : public ::testing::Test {
 protected:
  QString Nom(const QString& fichier) const { return FDossier.filePath(fichier); }
  QTemporaryDir FDossier;
  TJournauxFauxInstalles FJournaux;
};

TEST_F(NetBaseTransFichiers, ChaqueTableVitDansLeFichierDeSonExtension) {
  {
    TEssaiAnnexe b(Nom("ecole.base"), KProgramme, true);
    EXPECT_EQ(b.NomsFichiers(), (QStringList{"ecole.base", "ecole.ann"}));
    // Creating under another name renames the whole set: the side file follows the main one from
    // "ecole" to "lycee".
    b.Base->Creer(Nom("lycee.base"));
    EXPECT_EQ(b.NomsFichiers(), (QStringList{"lycee.base", "lycee.ann"}));
    EXPECT_TRUE(QFileInfo::exists(Nom("lycee.ann")));
    TEssaiAnnexe::Ajouter(b.Xi->Essais, "Ana");
    TEssaiAnnexe::Ajouter(b.Xi->Autres, "Zoé");
    b.Base->Enregistrer();
  }
  {
    TEssaiAnnexe b(Nom("lycee.base"), KProgramme, true);
    b.Base->Ouvrir(Nom("lycee.base"));
    EXPECT_EQ(b.Contenu(), (QStringList{"Ana", "|", "Zoé"}));
    EXPECT_TRUE(b.Base->Fichiers()[1]->EstOuvert());

    // Through one stream: one value per file, in file order.
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    TBinaryFormatter ecriture(&flux);
    // The two files are written one after the other into the same stream, so the base that reads
    // them must declare the same files in the same order, as c does.
    b.Base->Enregistrer(&ecriture);
    TEssaiAnnexe c(Nom("memoire.base"), KProgramme, true);
    flux.seek(0);
    TBinaryFormatter lecture(&flux);
    c.Base->LireDepuisFlux(&lecture);
    EXPECT_EQ(c.Contenu(), (QStringList{"Ana", "|", "Zoé"}));

    // A copy has every file.
    EXPECT_FALSE(b.Base->EnregistrerUneCopieSous(Nom("copie.base")));
    EXPECT_TRUE(QFileInfo::exists(Nom("copie.ann")));
  }
  {
    TEssaiAnnexe b(Nom("copie.base"), KProgramme, true);
    b.Base->Ouvrir(Nom("copie.base"));
    EXPECT_EQ(b.Contenu(), (QStringList{"Ana", "|", "Zoé"}));
    b.Base->Fermer();
    EXPECT_TRUE(b.Base->SupprimerFichiers());
    EXPECT_FALSE(QFileInfo::exists(Nom("copie.base")));
    EXPECT_FALSE(QFileInfo::exists(Nom("copie.ann")));
  }
  // A side file gone: the open fails and the base stays closed.
  ASSERT_TRUE(QFile::remove(Nom("lycee.ann")));
  TEssaiAnnexe b(Nom("lycee.base"), KProgramme, true);
  // A missing side file must not be replaced by an empty one on opening: that would hide the loss
  // of its records. The check below makes sure that none was made.
  EXPECT_THROW(b.Base->Ouvrir(Nom("lycee.base")), EExceptionLectureFichier);
  EXPECT_FALSE(b.Base->EstChargee());
  EXPECT_FALSE(QFileInfo::exists(Nom("lycee.ann")));
  // Saving makes it again.
  b.Base->Creer(Nom("lycee.base"));
  EXPECT_TRUE(QFileInfo::exists(Nom("lycee.ann")));
}

TEST_F(NetBaseTransFichiers, UnEssaiEnEchecSupprimeLesFichiersQuIlACrees) {
  // Where the side file should go, a folder: it cannot be created.
  ASSERT_TRUE(QDir().mkpath(Nom("ecole.ann")));
  TEssaiAnnexe b(Nom("ecole.base"), KProgramme, true);
  IPtr<TGestionVerrouillageNotes> gestion(::Creer<TGestionVerrouillageNotes>());
  b.Base->SetGestionnaireVerrouillage(gestion);
  // The main file can be created but the side file cannot. The attempt fails as a whole, so the
  // main file it has just made must be removed. The handler hears only of the file that failed.
  EXPECT_THROW(b.Base->Creer(Nom("ecole.base")), EExceptionNet);
  EXPECT_EQ(gestion->Notes, QStringList{"échec 2 ecole.ann"});
  EXPECT_FALSE(QFileInfo::exists(Nom("ecole.base")));
  EXPECT_FALSE(b.Base->EstChargee());

  // The handler's raise is the open's.
  struct TGestionQuiLeve : TGestionVerrouillageNotes {
    void TraiterEchecVerrouillage(IInterface*, TypeModeOuvertureFichier, const QStringList&, bool) override {
      throw EExceptionVerrouillageFichier(IPtr<IResultat>(::Creer<TErreur>(QStringLiteral("tenu"))));
    }
  };
  b.Base->SetGestionnaireVerrouillage(IPtr<IGestionResultatVerrouillageFichier>(::Creer<TGestionQuiLeve>()));
  try {
    b.Base->Creer(Nom("ecole.base"));
    ADD_FAILURE();
  } catch (const EExceptionVerrouillageFichier& e) {
    EXPECT_EQ(e.Message(), "tenu");
  }
  // The cleanup must also happen when the handler raises: its exception passes through unchanged,
  // but leaves no new main file behind.
  EXPECT_FALSE(QFileInfo::exists(Nom("ecole.base")));
}

TEST_F(NetBaseTransFichiers, LesFichiersDUneVersionAnciennePartentApresLEnregistrement) {
  {
    TEssaiAnnexe b(Nom("ecole.base"), {2, 0, 3, 1});
    b.Base->Creer(Nom("ecole.base"));
    TEssaiAnnexe::Ajouter(b.Xi->Essais, "Ana");
    TEssaiAnnexe::Ajouter(b.Xi->Autres, "Zoé");
    b.Base->Enregistrer();
    EXPECT_EQ(b.NomsFichiers(), (QStringList{"ecole.base", "ecole.ann"}));
  }
  // Names near the old file's are not its.
  for (const char* voisin : {"ecole.ann.bak", "Ecole.ann", "ecole.annexe"}) {
    // Opening for writing creates each neighbour empty. The test relies on a file system that
    // respects case: elsewhere "Ecole.ann" would be the old side file itself, emptied here.
    QFile f(Nom(voisin));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  {
    TEssaiAnnexe b(Nom("ecole.base"), KProgramme);
    b.Base->Ouvrir(Nom("ecole.base"));
    EXPECT_EQ(b.Contenu(), (QStringList{"Ana", "|", "Zoé"}));
    // After the opening, the conversion is done in memory: both tables belong to the main file and
    // the old side file is merely listed for deletion. It is removed by a successful save, not by
    // the opening.
    EXPECT_EQ(b.NomsFichiers(), QStringList{"ecole.base"});
    EXPECT_EQ(b.Base->FichiersASupprimer(), QStringList{Nom("ecole.ann")});
    // Closed unsaved: the file on disk is still the old version's, its side file with it.
    b.Base->Fermer();
    EXPECT_TRUE(b.Base->FichiersASupprimer().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Nom("ecole.ann")));
  }
  // The old side file is a link now: the link goes, never what it points at.
  const QString cible = Nom("ailleurs/garde.ann");
  ASSERT_TRUE(QDir().mkpath(Nom("ailleurs")));
  ASSERT_TRUE(QFile::rename(Nom("ecole.ann"), cible));
  ASSERT_TRUE(QFile::link(cible, Nom("ecole.ann")));
  {
    TEssaiAnnexe b(Nom("ecole.base"), KProgramme);
    b.Base->Ouvrir(Nom("ecole.base"));
    EXPECT_EQ(b.Contenu(), (QStringList{"Ana", "|", "Zoé"}));
    EXPECT_TRUE(QFileInfo(Nom("ecole.ann")).isSymLink());
    // A save that fails leaves them: the file on disk is still the old version's.
    TNetXiFragile::Echec = true;
    EXPECT_THROW(b.Base->Enregistrer(), EExceptionEcritureFichier);
    TNetXiFragile::Echec = false;
    EXPECT_TRUE(QFileInfo(Nom("ecole.ann")).isSymLink());
    EXPECT_EQ(b.Base->FichiersASupprimer(), QStringList{Nom("ecole.ann")});
    b.Base->Enregistrer();
    EXPECT_FALSE(QFileInfo(Nom("ecole.ann")).isSymLink());
    // QFileInfo::exists follows links and would also be false for a link whose target had gone.
    // The isSymLink check before it and the check on the target after it are both needed to show
    // that just the link was removed.
    EXPECT_FALSE(QFileInfo::exists(Nom("ecole.ann")));
    EXPECT_TRUE(QFileInfo::exists(cible));
    EXPECT_TRUE(b.Base->FichiersASupprimer().isEmpty());
    for (const char* voisin : {"ecole.ann.bak", "Ecole.ann", "ecole.annexe"}) EXPECT_TRUE(QFileInfo::exists(Nom(voisin)));
  }
  // Converted: every table in the main file.
  TEssaiAnnexe b(Nom("ecole.base"), KProgramme);
  b.Base->Ouvrir(Nom("ecole.base"));
  EXPECT_EQ(b.Contenu(), (QStringList{"Ana", "|", "Zoé"}));
  EXPECT_EQ(TypeVersion::EnChaine(b.Base->VersionOuverture()), "2.1.0.5");
  EXPECT_TRUE(b.Base->FichiersASupprimer().isEmpty());
}

TEST_F(NetBaseTransFichiers, UnAbonnePresentAvantLOuvertureNEntendPasLaLecture) {
  {
    TEssaiAnnexe b(Nom("ecole.base"), KProgramme, true);
    b.Base->Creer(Nom("ecole.base"));
    TEssaiAnnexe::Ajouter(b.Xi->Autres, "Zoé");
    b.Base->Enregistrer();
  }
  TEssaiAnnexe b(Nom("ecole.base"), KProgramme, true);
  TPublisherBaseXi& publisher = b.Xi->Publisher();
  publisher.TablesEcoutees().insert(nullptr, 1);
  int avant = 0;
  int apres = 0;
  ASSERT_TRUE(publisher.AbonnerATout(
      TypeCallbackNotification::Fonction(&avant, [&](TPublisher*, const QStringList&, void*) { ++avant; })));
  b.Base->Ouvrir(Nom("ecole.base"));
  EXPECT_EQ(avant, 0);
  ASSERT_TRUE(publisher.AbonnerATout(
      TypeCallbackNotification::Fonction(&apres, [&](TPublisher*, const QStringList&, void*) { ++apres; })));
  TEssaiAnnexe::Ajouter(b.Xi->Autres, "Ana");
  // The first subscriber, present before the opening, hears neither the reading nor the record
  // added afterwards. The second one, subscribed once the base was open, does hear that record:
  // code that must follow an opened base subscribes after the opening.
  EXPECT_EQ(avant, 0);
  EXPECT_GT(apres, 0);
}
