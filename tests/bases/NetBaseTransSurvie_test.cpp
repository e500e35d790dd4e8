// A transactional base over real files that a crash cut, that damage hit in the middle, that a
// read-only opening tries to save over, that an interrupted save left temporary files beside:
// every commit reported done is there after reopening, nothing of a partial commit is, and
// the next commits append after the good bytes.
#include "bases/NetBaseTrans.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <iostream>
#include <random>

#include <sys/stat.h>

#include <QtEndian>

#include "objectmodel/tables/NetException.h"
#include "support/BaseFichierFausse.h"
#include "support/BaseNetXiEssai.h"
#include "support/JournauxFaux.h"

namespace {

QByteArray LireFichierSurvie(const QString& nom) {
  QFile f(nom);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void EcrireFichierSurvie(const QString& nom, const QByteArray& octets) {
  QFile f(nom);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(octets), octets.size());
}

QByteArray EntierSurvie(uint32_t v) {
  QByteArray r(4, '\0');
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return r;
}

QByteArray ChaineSurvie(const QByteArray& utf8) { return EntierSurvie(static_cast<uint32_t>(utf8.size())) + utf8; }

// A base with one table whose replayed commands are recorded, each one also added to the
// table (so that a full save keeps what the commands did); the control flag is set, so every
// outermost commit appends its commands to the file.
class TBaseTemoin : public TNetBaseTrans {
 public:
  TBaseTemoin(const QString& nom, TTableFausse& eleves)
      : TNetBaseTrans(0, IPtr<IListeNetFormatterClass>(::Creer<TListeGeneriqueEssai>()), nom, QStringLiteral(".base")),
        FEleves(eleves) {
    SetVersionProgramme(KVersionEssai);
    FichierPrincipal()->AjouterNetDonnee(&eleves);
    SetFlagControle(true);
  }
  QStringList Rejouees;
  void ExecuterCommande(IInterface* commande) override {
    if (auto* c = dynamic_cast<TCommandeFausse*>(commande)) {
      Rejouees.append(c->Texte);
      FEleves.Articles.append(c->Texte);
    }
  }
  // One commit of these commands, then their change made in memory.
  void ValiderEtAppliquer(const QStringList& textes) {
    Valider(textes);
    FEleves.Articles.append(textes);
  }
  // One commit of these commands.
  void Valider(const QStringList& textes) {
    IPtr<ITransactionBase> t;
    NouvelleTransaction(false, t);
    TListeCommandes commandes;
    for (const QString& texte : textes) commandes.append(IPtr<TCommandeModification>(::Creer<TCommandeFausse>(texte)));
    dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(commandes);
    t->ValiderTransaction();
  }

 private:
  TTableFausse& FEleves;
};

class NetBaseTransSurvie : public ::testing::Test {
 protected:
  void SetUp() override { TCommandeFausse::DeclarerMetaInfoClasse(); }
  void TearDown() override {
    for (TBaseTemoin* b : FBases) b->Free();
  }
  QString Nom() const { return FDossier.filePath(QStringLiteral("ecole.base")); }
  TBaseTemoin* Base() {
    FBases.push_back(Creer<TBaseTemoin>(Nom(), FEleves));
    return FBases.back();
  }
  // A new base file holding these commits.
  void CreerAvec(const QList<QStringList>& validations) {
    TBaseTemoin* b = Base();
    b->Creer(Nom());
    for (const QStringList& v : validations) b->Valider(v);
    b->Fermer();
  }
  // Opens the file: the commands replayed.
  QStringList Relire(TypeModeOuvertureFichier mode = GOF_LectureEcriture) {
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom(), mode);
    const QStringList r = b->Rejouees;
    b->Fermer();
    return r;
  }
  QTemporaryDir FDossier;
  TTableFausse FEleves{QStringLiteral("Eleves"), {QStringLiteral("Ana")}};
  std::vector<TBaseTemoin*> FBases;
};

// A file cut anywhere in its last two commits opens with the commits before the cut, whole,
// and the next commit goes after the good bytes: the cut bytes never mix with it.
TEST_F(NetBaseTransSurvie, UneCoupeNImporteOuDansLesDeuxDernieresValidations) {
  CreerAvec({{"a1"}});
  const qint64 apresA = QFileInfo(Nom()).size();
  {
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom());
    b->Valider({"b1", "b2", "b3"});
    b->Fermer();
  }
  const qint64 apresB = QFileInfo(Nom()).size();
  {
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom());
    b->Valider({"c1", "c2"});
    b->Fermer();
  }
  const QByteArray entier = LireFichierSurvie(Nom());
  ASSERT_EQ(Relire(), (QStringList{"a1", "b1", "b2", "b3", "c1", "c2"}));
  for (qint64 fin = apresA; fin < entier.size(); ++fin) {
    SCOPED_TRACE(fin);
    TJournauxFauxInstalles journaux;
    EcrireFichierSurvie(Nom(), entier.left(fin));
    QStringList attendu{"a1"};
    if (fin >= apresB) attendu << "b1" << "b2" << "b3";
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom());
    ASSERT_EQ(b->Rejouees, attendu);
    b->Valider({"z1", "z2"});
    b->Valider({"z3"});
    b->Fermer();
    ASSERT_EQ(Relire(), attendu + QStringList({"z1", "z2", "z3"}));
  }
}

// Cut a few bytes off the last commit, then many commits: none of them is lost, the base opens.
TEST_F(NetBaseTransSurvie, UneFinCoupeeEstRetireeAvantLesValidationsSuivantes) {
  for (const int coupe : {1, 3, 10, 32}) {
    SCOPED_TRACE(coupe);
    CreerAvec({{"a1"}, {"d1", "d2", "d3", "d4", "d5"}});
    const QByteArray entier = LireFichierSurvie(Nom());
    EcrireFichierSurvie(Nom(), entier.left(entier.size() - coupe));
    QStringList attendu{"a1"};
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom());
    ASSERT_EQ(b->Rejouees, attendu);
    for (int i = 1; i <= 50; ++i) {
      b->Valider({QStringLiteral("e%1").arg(i)});
      attendu << QStringLiteral("e%1").arg(i);
    }
    b->Fermer();
    EXPECT_EQ(Relire(), attendu);
  }
}

// Damage in the middle of the commands (a size that runs past the end, a flipped byte) is not a
// cut-short end: the open fails, the file is left as it is, nothing after it is dropped.
TEST_F(NetBaseTransSurvie, UnDommageAuMilieuEstUneErreurQuiLaisseLeFichier) {
  QList<QStringList> validations;
  for (int i = 1; i <= 20; ++i) validations.append({QStringLiteral("c%1").arg(i)});
  CreerAvec(validations);
  const QByteArray bon = LireFichierSurvie(Nom());
  // The tenth commit: its batch header, then its command block.
  qsizetype lot = -1;
  for (int i = 0; i < 10; ++i) lot = bon.indexOf(ChaineSurvie("COMMIT"), lot + 1);
  ASSERT_GT(lot, 0);
  const qsizetype bloc = bon.indexOf(ChaineSurvie("CMD"), lot);
  ASSERT_EQ(bloc, lot + 22);
  struct TCas {
    const char* Nom;
    qsizetype Position;
    QByteArray Octets;
  };
  // (A wrong size of the batch itself, its blocks whole, is mended: see
  // UneTailleDeLotFausseAvecSesCommandesEntieresEstGardee.)
  const TCas cas[] = {
      {"taille du bloc", bloc + 7, EntierSurvie(0x7FFFFFFF)},
      {"octet du bloc", bloc + 14, QByteArray(1, '\x5A')},
      {"somme du lot", lot + 18, EntierSurvie(0x12345678)},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    QByteArray abime = bon;
    abime.replace(c.Position, c.Octets.size(), c.Octets);
    ASSERT_NE(abime, bon);
    EcrireFichierSurvie(Nom(), abime);
    TBaseTemoin* b = Base();
    EXPECT_THROW(b->Ouvrir(Nom()), EExceptionNet);
    EXPECT_FALSE(b->EstChargee());
    EXPECT_EQ(LireFichierSurvie(Nom()), abime);
  }
}

// Zeros after the last commit (what a power loss leaves where the file's size reached the disk
// before its data) are a torn end: the base opens with every commit and a journal line, a
// reader leaves the file, the opening that writes cuts them off, the next commits land.
TEST_F(NetBaseTransSurvie, UneFinDeZerosEstUneFinDechiree) {
  for (const int zeros : {1, 3, 512, 4096}) {
    SCOPED_TRACE(zeros);
    CreerAvec({{"a1"}, {"b1", "b2"}});
    const QByteArray bon = LireFichierSurvie(Nom());
    EcrireFichierSurvie(Nom(), bon + QByteArray(zeros, '\0'));
    TJournauxFauxInstalles journaux;
    EXPECT_EQ(Relire(GOF_LectureSeule), (QStringList{"a1", "b1", "b2"}));
    EXPECT_EQ(LireFichierSurvie(Nom()).size(), bon.size() + zeros) << "a reader leaves the file";
    ASSERT_FALSE(journaux->Entrees.empty());
    EXPECT_EQ(journaux->Entrees.front().Categorie, "Base");
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom());
    EXPECT_EQ(b->Rejouees, (QStringList{"a1", "b1", "b2"}));
    EXPECT_EQ(LireFichierSurvie(Nom()), bon) << "the opening that writes cuts them off";
    b->Valider({"c1"});
    b->Fermer();
    EXPECT_EQ(Relire(), (QStringList{"a1", "b1", "b2", "c1"}));
  }
}

// A batch whose size field was changed (larger, smaller, nonsense) while its command blocks are
// whole: its blocks and its checksum show it whole, so it is kept (the last one as one in the
// middle), journalled, and its size repaired by the opening that writes. With a block damaged
// too, the last batch is a torn end.
TEST_F(NetBaseTransSurvie, UneTailleDeLotFausseAvecSesCommandesEntieresEstGardee) {
  QList<QStringList> validations;
  for (int i = 1; i <= 5; ++i) validations.append({QStringLiteral("c%1").arg(i), QStringLiteral("d%1").arg(i)});
  CreerAvec(validations);
  const QByteArray bon = LireFichierSurvie(Nom());
  QStringList toutes;
  for (const QStringList& v : validations) toutes << v;
  const qsizetype derniere = bon.lastIndexOf(ChaineSurvie("COMMIT"));
  qsizetype troisieme = -1;
  for (int i = 0; i < 3; ++i) troisieme = bon.indexOf(ChaineSurvie("COMMIT"), troisieme + 1);
  const auto taille = [&](qsizetype lot) { return qFromLittleEndian<uint32_t>(bon.constData() + lot + 10); };
  struct TCas {
    qsizetype Lot;
    uint32_t Fausse;
  };
  const TCas cas[] = {
      {derniere, taille(derniere) + 1},  {derniere, taille(derniere) + 4000}, {derniere, taille(derniere) - 1},
      {derniere, 8},                     {derniere, 0},                       {derniere, 0x7FFFFFFF},
      {derniere, 0xFFFFFFFF},            {troisieme, taille(troisieme) + 1},  {troisieme, taille(troisieme) - 5},
      {troisieme, 0x7FFFFFFF},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.Lot << " " << c.Fausse);
    QByteArray abime = bon;
    abime.replace(c.Lot + 10, 4, EntierSurvie(c.Fausse));
    EcrireFichierSurvie(Nom(), abime);
    TJournauxFauxInstalles journaux;
    EXPECT_EQ(Relire(GOF_LectureSeule), toutes);
    EXPECT_EQ(LireFichierSurvie(Nom()), abime) << "a reader leaves the file";
    EXPECT_FALSE(journaux->Entrees.empty());
    TBaseTemoin* b = Base();
    b->Ouvrir(Nom());
    EXPECT_EQ(b->Rejouees, toutes);
    EXPECT_EQ(LireFichierSurvie(Nom()), bon) << "repaired by the opening that writes";
    b->Valider({"e1"});
    b->Fermer();
    EXPECT_EQ(Relire(), toutes + QStringList{"e1"});
  }
  // The last batch's size changed and a byte of its blocks too: nothing holds, nothing
  // follows: a torn end, cut off by the opening that writes.
  QByteArray abime = bon;
  abime.replace(derniere + 10, 4, EntierSurvie(taille(derniere) + 1));
  abime[abime.size() - 3] = static_cast<char>(abime[abime.size() - 3] ^ 0x5A);
  EcrireFichierSurvie(Nom(), abime);
  TJournauxFauxInstalles journaux;
  EXPECT_EQ(Relire(), toutes.first(8));
  EXPECT_EQ(LireFichierSurvie(Nom()), bon.left(derniere));
}

// A file written before batches (command blocks alone) still reads, and a cut-short last block
// of it is still an end, not damage.
TEST_F(NetBaseTransSurvie, UnFichierSansLotsSeLitCommeAvant) {
  CreerAvec({{"c1"}, {"c2"}, {"c3"}});
  QByteArray ancien = LireFichierSurvie(Nom());
  for (qsizetype lot; (lot = ancien.indexOf(ChaineSurvie("COMMIT"))) >= 0;) ancien.remove(lot, 22);
  EcrireFichierSurvie(Nom(), ancien);
  EXPECT_EQ(Relire(), (QStringList{"c1", "c2", "c3"}));
  EcrireFichierSurvie(Nom(), ancien.left(ancien.size() - 2));
  TJournauxFauxInstalles journaux;
  EXPECT_EQ(Relire(), (QStringList{"c1", "c2"}));
}

// A base opened read-only while another opening writes: its save is refused with the base's
// error, and the writer's file (the same inode) goes on taking its commits.
TEST_F(NetBaseTransSurvie, UneBaseEnLectureSeuleNEnregistrePasSurLeFichierDUnAutre) {
  CreerAvec({{"c1"}});
  TBaseTemoin* ecrivain = Base();
  ecrivain->Ouvrir(Nom(), GOF_LectureEcriture);
  struct stat avant {};
  ASSERT_EQ(::stat(QFile::encodeName(Nom()).constData(), &avant), 0);
  TBaseTemoin* lecteur = Base();
  lecteur->Ouvrir(Nom(), GOF_LectureSeule);
  EXPECT_THROW(lecteur->Enregistrer(), EExceptionEcritureFichier);
  lecteur->Fermer();
  struct stat apres {};
  ASSERT_EQ(::stat(QFile::encodeName(Nom()).constData(), &apres), 0);
  EXPECT_EQ(apres.st_ino, avant.st_ino);
  ecrivain->Valider({"c2"});
  ecrivain->Fermer();
  EXPECT_EQ(Relire(), (QStringList{"c1", "c2"}));
}

// The temporary files an interrupted save left beside the base go at the next opening that
// writes (a link as a link, never what it points at); other names stay.
TEST_F(NetBaseTransSurvie, LesFichiersTemporairesPerimesPartentALOuverture) {
  CreerAvec({{"c1"}});
  const QString perime = FDossier.filePath(QStringLiteral(".ecole.base.{0A1B2C3D-0000-4000-8000-00000000ABCD}.tmp"));
  const QString lien = FDossier.filePath(QStringLiteral(".ecole.base.{0A1B2C3D-0000-4000-8000-00000000ABCE}.tmp"));
  const QString cible = FDossier.filePath(QStringLiteral("cible.txt"));
  const QStringList gardes{FDossier.filePath(QStringLiteral(".autre.base.{0A1B2C3D-0000-4000-8000-00000000ABCD}.tmp")),
                           FDossier.filePath(QStringLiteral(".ecole.base.pas-un-guid.tmp")),
                           FDossier.filePath(QStringLiteral("ecole.base.{0A1B2C3D-0000-4000-8000-00000000ABCD}.tmp"))};
  for (const QString& f : gardes + QStringList{perime, cible}) EcrireFichierSurvie(f, "x");
  ASSERT_TRUE(QFile::link(cible, lien));
  // A reader leaves them: a save of the writer may be under way.
  EXPECT_EQ(Relire(GOF_LectureSeule), QStringList{"c1"});
  EXPECT_TRUE(QFileInfo::exists(perime));
  EXPECT_EQ(Relire(), QStringList{"c1"});
  EXPECT_FALSE(QFileInfo::exists(perime));
  EXPECT_FALSE(QFileInfo(lien).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(cible));
  for (const QString& f : gardes) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

// Base files hold user data: a new one is the owner's only, whatever the umask, and so is its
// next image; a file given other permissions keeps them through a save.
TEST_F(NetBaseTransSurvie, UnNouveauFichierDeBaseEstAuSeulProprietaire) {
  const mode_t ancien = ::umask(022);
  CreerAvec({{"c1"}});
  const auto droits = [&] {
    struct stat etat {};
    EXPECT_EQ(::stat(QFile::encodeName(Nom()).constData(), &etat), 0);
    return etat.st_mode & 0777;
  };
  EXPECT_EQ(droits(), 0600u);
  TBaseTemoin* b = Base();
  b->Ouvrir(Nom());
  b->Enregistrer();
  EXPECT_EQ(droits(), 0600u);
  ASSERT_EQ(::chmod(QFile::encodeName(Nom()).constData(), 0640), 0);
  b->Enregistrer();
  EXPECT_EQ(droits(), 0640u);
  b->Fermer();
  ::umask(ancien);
}

// A file larger than a base can be is refused before it is read into memory (a sparse file:
// nothing is written to disk).
TEST_F(NetBaseTransSurvie, UnFichierTropGrandEstRefuseAvantDEtreLu) {
  CreerAvec({{"c1"}});
  {
    QFile f(Nom());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(FormatFichierBase::TailleMaxFichier + 1));
  }
  TBaseTemoin* b = Base();
  try {
    b->Ouvrir(Nom());
    ADD_FAILURE();
  } catch (const EExceptionNet& e) {
    QStringList textes;
    for (const auto& r : e.Resultat()->GetTousLesResultats()) textes << r->GetTexte();
    textes << e.Message();
    EXPECT_TRUE(textes.join(u'|').contains(QStringLiteral("dépasse la taille d'une base"))) << textes.join(u'|').toStdString();
  }
  EXPECT_FALSE(b->EstChargee());
}

// The crash harness. A writer in a child process commits batches of one to five commands at
// random (now and then a full save), saying "ok <commit>" once each commit returned; the parent
// kills it with SIGKILL after a random number of those answers, reopens the base and checks:
// it opens, every commit the child said done is there, whole, and nothing but whole commits;
// the next child appends after it. Commit i's commands are "i.j/n", j from 1 to n.
constexpr char KVariableArretBrutal[] = "VELIMAR_TEST_ARRET_BRUTAL";
constexpr char KVariableGraine[] = "VELIMAR_GRAINE_ARRET_BRUTAL";  // set to replay a run
constexpr int KTueries = 200;
constexpr int KAcquittementsMax = 12;

TEST(NetBaseTransArretBrutalEnfant, Ecrivain) {
  const QString consigne = qEnvironmentVariable(KVariableArretBrutal);
  if (consigne.isEmpty()) GTEST_SKIP() << "run by NetBaseTransSurvie.UnEcrivainTueAuHasardNePerdRienDeCeQuIlADitFait";
  const QString nom = consigne.section(u'|', 0, 0);
  std::mt19937 alea(consigne.section(u'|', 1).toUInt());
  TCommandeFausse::DeclarerMetaInfoClasse();
  TTableFausse eleves(QStringLiteral("Eleves"));
  TBaseTemoin* b = Creer<TBaseTemoin>(nom, eleves);
  b->Ouvrir(nom);
  int suivante = eleves.Articles.isEmpty() ? 1 : eleves.Articles.last().section(u'.', 0, 0).toInt() + 1;
  QFile sortie;
  ASSERT_TRUE(sortie.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered));
  for (;; ++suivante) {
    const int n = 1 + static_cast<int>(alea() % 5);
    QStringList textes;
    for (int j = 1; j <= n; ++j) textes << QStringLiteral("%1.%2/%3").arg(suivante).arg(j).arg(n);
    b->ValiderEtAppliquer(textes);
    if (alea() % 40 == 0) b->Enregistrer();
    sortie.write(QStringLiteral("ok %1\n").arg(suivante).toLatin1());
    sortie.flush();
  }
}

// The commits in `articles`, each checked whole and in order: their count, or -1 (with a
// failure) when one is partial or out of order.
int ValidationsEntieres(const QStringList& articles) {
  int derniere = 0;
  for (qsizetype i = 0; i < articles.size();) {
    const QString& premier = articles[i];
    const int validation = premier.section(u'.', 0, 0).toInt();
    const int n = premier.section(u'/', 1).toInt();
    EXPECT_EQ(validation, derniere + 1) << premier.toStdString();
    if (validation != derniere + 1 || n < 1 || i + n > articles.size()) return -1;
    for (int j = 1; j <= n; ++j)
      if (articles[i + j - 1] != QStringLiteral("%1.%2/%3").arg(validation).arg(j).arg(n)) {
        ADD_FAILURE() << "commit " << validation << " partial at " << articles[i + j - 1].toStdString();
        return -1;
      }
    derniere = validation;
    i += n;
  }
  return derniere;
}

TEST_F(NetBaseTransSurvie, UnEcrivainTueAuHasardNePerdRienDeCeQuIlADitFait) {
  const uint32_t graine = qEnvironmentVariableIsSet(KVariableGraine) ? qEnvironmentVariable(KVariableGraine).toUInt()
                                                                     : std::random_device{}();
  std::cout << "[ graine  ] " << KVariableGraine << "=" << graine << std::endl;
  RecordProperty("graine", static_cast<int>(graine & 0x7FFFFFFF));
  std::mt19937 alea(graine);
  TTableFausse vide(QStringLiteral("Eleves"));
  {
    TBaseTemoin* b = Creer<TBaseTemoin>(Nom(), vide);
    b->Creer(Nom());
    b->Free();
  }
  int ditesFaites = 0;
  int tueesEnCours = 0;
  for (int k = 0; k < KTueries; ++k) {
    SCOPED_TRACE(k);
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(KVariableArretBrutal), Nom() + u'|' + QString::number(alea()));
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    enfant.setProcessEnvironment(env);
    enfant.setStandardInputFile(QProcess::nullDevice());
    enfant.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=NetBaseTransArretBrutalEnfant.Ecrivain")});
    ASSERT_TRUE(enfant.waitForStarted(20000));
    const int attendus = static_cast<int>(alea() % KAcquittementsMax);
    QByteArray sortie;
    int acquittes = 0;
    const auto lire = [&] {
      sortie += enfant.readAllStandardOutput();
      for (qsizetype fin; (fin = sortie.indexOf('\n')) >= 0; sortie.remove(0, fin + 1)) {
        const QByteArray ligne = sortie.left(fin);
        if (!ligne.startsWith("ok ")) continue;
        ++acquittes;
        ditesFaites = std::max(ditesFaites, ligne.mid(3).toInt());
      }
    };
    while (acquittes < attendus && enfant.state() == QProcess::Running && enfant.waitForReadyRead(20000)) lire();
    enfant.kill();  // SIGKILL
    ASSERT_TRUE(enfant.waitForFinished(20000));
    lire();
    ASSERT_EQ(enfant.exitStatus(), QProcess::CrashExit) << enfant.readAllStandardError().toStdString();
    ++tueesEnCours;
    TTableFausse relue(QStringLiteral("Eleves"));
    TBaseTemoin* b = Creer<TBaseTemoin>(Nom(), relue);
    try {
      b->Ouvrir(Nom());
    } catch (const Exception& e) {
      b->Free();
      FAIL() << "the base no longer opens: " << e.Message().toStdString();
    }
    b->Free();
    const int presentes = ValidationsEntieres(relue.Articles);
    ASSERT_GE(presentes, ditesFaites);
    ASSERT_LE(presentes, ditesFaites + 1);  // at most the commit under way when killed, whole
    ditesFaites = presentes;
  }
  EXPECT_EQ(tueesEnCours, KTueries);
  std::cout << "[ tuées   ] " << tueesEnCours << ", " << ditesFaites << " validations" << std::endl;
}

}  // namespace
