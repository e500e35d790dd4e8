// A user base whose file refuses a commit (a full disk, a file size limit, a failed sync): the
// caller hears the system's cause, the journal says it, the tables are as they were before the
// change or the transaction, the file as it was; once the disk takes writes again the next
// commits land, and a reopening finds every acknowledged change and none of the failed ones.
//
// The file size limit is real: a child process (this executable, one test) lowers its own
// RLIMIT_FSIZE, SIGXFSZ ignored, so that the kernel answers EFBIG part-way through the batch.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "objectmodel/tables/FichierReseau.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/EssaiBaseUtilisateurs.h"
#include "support/JournauxFaux.h"
#include "support/ProcessusEnfant.h"

namespace {

class BaseUtilisateursDisquePlein : public TEssaiBaseUtilisateurs {
 protected:
  // What the tables hold, as the tests compare it: every user, group and assignment.
  static QStringList Contenu(TBaseXiUtilisateurs& b) {
    QStringList r;
    for (const uint32_t n : b.XiUtilisateur->ListeNumeros()) {
      const TypeUtilisateur& u = b.XiUtilisateur->Enregistrement(n);
      r << QStringLiteral("U%1 %2 %3 %4").arg(n).arg(u.NomUtilisateur, u.Email).arg(u.Ident);
    }
    for (const uint32_t n : b.XiGroupeUtilisateurs->ListeNumeros())
      r << QStringLiteral("G%1 %2").arg(n).arg(b.XiGroupeUtilisateurs->Enregistrement(n).Nom);
    for (const uint32_t n : b.XiAffectationUtilisateur->ListeNumeros()) {
      const TypeAffectationUtilisateur& a = b.XiAffectationUtilisateur->Enregistrement(n);
      r << QStringLiteral("A%1 %2 %3 %4").arg(n).arg(a.NumeroProfilServeur).arg(a.NumeroGroupeUtilisateurs).arg(a.NumeroUtilisateur);
    }
    return r;
  }
  // The content of the base file as a new opening reads it.
  QStringList ContenuRelu() const {
    auto g = Gestion(Chemin());
    EXPECT_TRUE(g->Ouvrir(false));
    const QStringList r = Contenu(*g->BaseXi());
    g->LibererBase();
    return r;
  }
  // A base file with the test content, saved whole.
  void CreerBase() const {
    auto g = Gestion(Chemin());
    ASSERT_TRUE(g->Ouvrir(false));
    (void)RemplirBaseUtilisateursTest(*g->BaseXi());
    ASSERT_TRUE(g->Enregistrer());
    g->LibererBase();
  }
  static void DansTransaction(TGestionBaseUtilisateurs& g, const std::function<void()>& corps) {
    IPtr<ITransactionBase> t;
    g.NetBase()->NouvelleTransaction(false, t);
    corps();
    t->ValiderTransaction();
  }
  static uint32_t CreerUtilisateurSimple(TBaseXiUtilisateurs& b, const QString& nom) {
    return CreerUtilisateurTest(b, nom, nom.toLower(), QString());
  }

  // Each way a change reaches the file while the file refuses it: a transaction of two users,
  // a creation, a modification and a deletion outside any transaction. `refuse` says the file
  // refused (the exception's message is checked by `cause`); the tables and the file must be as
  // before each of them.
  static void EssayerChaqueChangement(TGestionBaseUtilisateurs& g, const QString& chemin,
                               const std::function<void(const QString& message)>& cause) {
    TBaseXiUtilisateurs& b = *g.BaseXi();
    const auto essayer = [&](const char* nom, const std::function<void()>& changement) {
      SCOPED_TRACE(nom);
      QFile f(chemin);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray avant = f.readAll();
      f.close();
      const QStringList memoire = Contenu(b);
      try {
        changement();
        ADD_FAILURE() << "the change was not refused";
      } catch (const Exception& e) {
        cause(e.Message());
      }
      EXPECT_EQ(Contenu(b), memoire) << "memory is what the file holds";
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), avant) << "the file is as it was";
    };
    const uint32_t prof = Utilisateur(b, QStringLiteral("Prof"));
    ASSERT_NE(prof, 0u);
    essayer("transaction", [&] {
      IPtr<ITransactionBase> t;
      g.NetBase()->NouvelleTransaction(false, t);
      (void)CreerUtilisateurSimple(b, QStringLiteral("T1"));
      (void)CreerUtilisateurSimple(b, QStringLiteral("T2"));
      t->ValiderTransaction();
    });
    EXPECT_EQ(g.NetBase()->TransactionCourante(), nullptr);
    essayer("création", [&] { (void)CreerUtilisateurSimple(b, QStringLiteral("Seul")); });
    essayer("modification", [&] {
      TypeUtilisateur u = b.XiUtilisateur->Enregistrement(prof);
      u.Email = QStringLiteral("perdu@lycee.fr");
      (void)b.XiUtilisateur->ModifierArticle(prof, u);
    });
    essayer("suppression", [&] {
      b.XiAffectationUtilisateur->SupprimerArticleVerifie(b.XiAffectationUtilisateur->ListeNumeros().back());
    });
  }

  // After the refusals, the disk takes writes again: one change of each kind lands.
  static void ReussirChaqueChangement(TGestionBaseUtilisateurs& g) {
    TBaseXiUtilisateurs& b = *g.BaseXi();
    IPtr<ITransactionBase> t;
    g.NetBase()->NouvelleTransaction(false, t);
    ASSERT_NE(CreerUtilisateurSimple(b, QStringLiteral("Après1")), 0u);
    ASSERT_NE(CreerUtilisateurSimple(b, QStringLiteral("Après2")), 0u);
    t->ValiderTransaction();
    ASSERT_NE(CreerUtilisateurSimple(b, QStringLiteral("Après3")), 0u);
    const uint32_t prof = Utilisateur(b, QStringLiteral("Prof"));
    TypeUtilisateur u = b.XiUtilisateur->Enregistrement(prof);
    u.Email = QStringLiteral("garde@lycee.fr");
    ASSERT_TRUE(b.XiUtilisateur->ModifierArticle(prof, u));
    b.XiAffectationUtilisateur->SupprimerArticleVerifie(b.XiAffectationUtilisateur->ListeNumeros().back());
  }
};

constexpr char KPrefixeTaille[] = "taille:";

// The child: the base opened, the file size limit put `marge` bytes past the file's end, every
// kind of change refused with "fichier trop volumineux", the limit lifted, every kind of change
// landing. Its content in memory at the end is written to `<base>.attendu` for the parent.
TEST_F(BaseUtilisateursDisquePlein, EnfantSousLimiteDeTaille) {
  const QString consigne = ConsigneEnfant();
  if (!consigne.startsWith(QLatin1String(KPrefixeTaille))) GTEST_SKIP() << "run by SousUneLimiteDeTailleDeFichier";
  const QString chemin = consigne.section(u'|', 1);
  const qint64 marge = consigne.section(u'|', 0, 0).mid(static_cast<int>(std::strlen(KPrefixeTaille))).toLongLong();
  (void)std::signal(SIGXFSZ, SIG_IGN);
  auto g = Gestion(chemin);
  ASSERT_TRUE(g->Ouvrir(false));
  struct rlimit avant {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &avant), 0);
  struct rlimit limite = avant;
  limite.rlim_cur = static_cast<rlim_t>(QFileInfo(chemin).size() + marge);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
  EssayerChaqueChangement(*g, chemin, [](const QString& message) {
    EXPECT_TRUE(message.contains(QStringLiteral("fichier trop volumineux"))) << message.toStdString();
  });
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &avant), 0);
  ReussirChaqueChangement(*g);
  QFile attendu(chemin + QStringLiteral(".attendu"));
  ASSERT_TRUE(attendu.open(QIODevice::WriteOnly));
  attendu.write(Contenu(*g->BaseXi()).join(u'\n').toUtf8());
  attendu.close();
  g->LibererBase();
  SignalerEtAttendre(!HasFailure());
}

// The limit is reached at several points of the batch: before its first byte, in its header,
// in its command block.
TEST_F(BaseUtilisateursDisquePlein, SousUneLimiteDeTailleDeFichier) {
  for (const int marge : {0, 1, 9, 21, 22, 40, 90}) {
    SCOPED_TRACE(marge);
    CreerBase();
    const QStringList initial = ContenuRelu();
    TProcessusEnfant enfant(QStringLiteral("BaseUtilisateursDisquePlein.EnfantSousLimiteDeTaille"),
                            QLatin1String(KPrefixeTaille) + QString::number(marge) + u'|' + Chemin());
    ASSERT_TRUE(enfant.Pret()) << enfant.Sortie().toStdString();
    ASSERT_EQ(enfant.Terminer(), 0) << enfant.Sortie().toStdString();
    const QStringList attendu =
        QString::fromUtf8(LireFichier(Chemin() + QStringLiteral(".attendu"))).split(u'\n');
    const QStringList relu = ContenuRelu();
    EXPECT_EQ(relu, attendu) << "the file holds what the child's memory held";
    for (const QString& perdu : {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("Seul"),
                                 QStringLiteral("perdu@lycee.fr")})
      EXPECT_FALSE(relu.join(u'\n').contains(perdu)) << perdu.toStdString();
    for (const QString& garde : {QStringLiteral("Après1"), QStringLiteral("Après2"), QStringLiteral("Après3"),
                                 QStringLiteral("garde@lycee.fr")})
      EXPECT_TRUE(relu.join(u'\n').contains(garde)) << garde.toStdString();
    EXPECT_EQ(relu.size(), initial.size() + 3 - 1);
    ASSERT_TRUE(QFile::remove(Chemin()));
  }
}

// A failed fdatasync (the disk's answer to a write it could not keep): the same, in process,
// and the journal names the cause.
TEST_F(BaseUtilisateursDisquePlein, UneSynchronisationQuiEchoue) {
  CreerBase();
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  TFichierReseau* fichier = g->NetBase()->FichierPrincipal()->GetFichierReseau();
  ASSERT_NE(fichier, nullptr);
  bool echouer = true;
  // Only the sync of each append fails: its cut-back syncs.
  bool apresEcriture = true;
  fichier->DefinirSynchronisationDonnees([&](int descripteur) {
    const bool echec = echouer && apresEcriture;
    apresEcriture = !apresEcriture;
    if (echec) {
      errno = EIO;
      return false;
    }
    return ::fdatasync(descripteur) == 0;
  });
  TJournauxFauxInstalles journaux;
  const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
  EssayerChaqueChangement(*g, Chemin(), [&](const QString& message) {
    EXPECT_TRUE(message.endsWith(cause)) << message.toStdString();
  });
  bool journalise = false;
  for (const auto& e : journaux->Entrees) journalise = journalise || e.Titre.contains(cause);
  EXPECT_TRUE(journalise);
  EXPECT_FALSE(fichier->EstBloque());
  echouer = false;
  fichier->DefinirSynchronisationDonnees({});
  ReussirChaqueChangement(*g);
  const QStringList memoire = Contenu(*g->BaseXi());
  g->LibererBase();
  EXPECT_EQ(ContenuRelu(), memoire);
}

// When the cut-back fails too, the base writes no more in this process and says so: the next
// change is refused (and undone) even once the disk is well again.
TEST_F(BaseUtilisateursDisquePlein, UneCoupureQuiEchoueLaisseLaBaseEnLectureSeule) {
  CreerBase();
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  TFichierReseau* fichier = g->NetBase()->FichierPrincipal()->GetFichierReseau();
  fichier->DefinirSynchronisationDonnees([](int) {
    errno = EIO;
    return false;
  });
  TBaseXiUtilisateurs& b = *g->BaseXi();
  const QStringList memoire = Contenu(b);
  EXPECT_THROW((void)CreerUtilisateurSimple(b, QStringLiteral("Un")), Exception);
  EXPECT_TRUE(g->NetBase()->FichierPrincipal()->EstBloque());
  fichier->DefinirSynchronisationDonnees({});
  try {
    (void)CreerUtilisateurSimple(b, QStringLiteral("Deux"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("n'est plus écrit par ce processus"))) << e.Message().toStdString();
  }
  EXPECT_EQ(Contenu(b), memoire);
  g->LibererBase();
}

}  // namespace
