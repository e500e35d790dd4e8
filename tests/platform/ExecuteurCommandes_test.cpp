/*
 * Checks how running an external program is reported: started or not, the kind of failure, the
 * exit code and the two output streams. The first case uses the real shell; the pkexec cases
 * replace that command with small scripts that leave a file behind, which is then read to learn
 * what the script received. Waiting and detached launches are both covered.
 */
#include "platform/ExecuteurCommandes.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "support/CommandesFactices.h"

namespace {

// A file that cannot be opened reads as empty, which lets the polling loop below treat "not there
// yet" and "not written yet" alike.
QByteArray Lire(const QString& fichier) {
  QFile f(fichier);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ExecuteurProcessus, CodeSortieErreursEtProgrammeIntrouvable) {
  TExecuteurProcessus e;
  const TResultatCommande r =
      e.Executer(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("echo sortie; echo erreur >&2; exit 4")});
  // A non-zero exit code is not a launch failure: Lance is true and Echec is Aucun, yet Reussi()
  // is false because of the 4.
  EXPECT_TRUE(r.Lance);
  EXPECT_EQ(r.Echec, TEchecCommande::Aucun);
  EXPECT_EQ(r.CodeSortie, 4);
  EXPECT_EQ(r.Sortie, "sortie\n");
  EXPECT_EQ(r.Erreurs, "erreur\n");
  EXPECT_FALSE(r.Reussi());

  const TResultatCommande absent = e.Executer(QStringLiteral("velimar-programme-absent"), {});
  EXPECT_FALSE(absent.Lance);
  EXPECT_EQ(absent.Echec, TEchecCommande::Introuvable);
  EXPECT_FALSE(absent.ErreurSysteme.isEmpty());

  // The shell kills itself, so there is no exit code to report; a program ended by a signal counts
  // as not launched, with Interrompu as the reason.
  const TResultatCommande plante =
      e.Executer(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")});
  EXPECT_FALSE(plante.Lance);
  EXPECT_EQ(plante.Echec, TEchecCommande::Interrompu);
}

TEST(LancerAvecPkexec, AttendLaFinEtRapporteCodeEtErreurs) {
  TCommandesFactices chemin(true);
  // A pkexec that outlives a short wait: it must be waited for, never killed.
  chemin.Script(QStringLiteral("pkexec"),
                "sleep 0.2\n"
                "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.arguments\"\n"
                "echo 'Le compte manque' >&2\n"
                "exit 3\n");
  // The space, the quotes and $HOME must arrive untouched, since no shell may interpret them on
  // the way. The script puts each argument in brackets, so a split or merged argument would show.
  const TResultatCommande r =
      LancerAvecPkexec(QStringLiteral("/opt/velimar/Relais"),
                       {QStringLiteral("-Titre"), QStringLiteral("a b \"c\" $HOME")}, true);
  EXPECT_TRUE(r.Lance);
  EXPECT_EQ(r.CodeSortie, 3);
  EXPECT_EQ(r.Erreurs, "Le compte manque\n");
  EXPECT_EQ(Lire(chemin.Fichier(QStringLiteral("pkexec.arguments"))),
            "[/opt/velimar/Relais][-Titre][a b \"c\" $HOME]");
}

TEST(LancerAvecPkexec, DetacheOuIntrouvable) {
  {
    TCommandesFactices chemin(true);
    chemin.Script(QStringLiteral("pkexec"), "echo \"$1\" > \"$0.lance\"\n");
    // Without waiting, success only says that the launch worked; the script may not have run yet.
    const TResultatCommande r = LancerAvecPkexec(QStringLiteral("/bin/true"), {}, false);
    EXPECT_TRUE(r.Reussi());
    // It runs on its own; the folder stays until it has run.
    const QString marque = chemin.Fichier(QStringLiteral("pkexec.lance"));
    // The redirection creates the file before echo fills it, so the loop waits for content and not
    // for existence.
    QDeadlineTimer limite(20000);
    while (Lire(marque).isEmpty() && !limite.hasExpired()) QThread::msleep(5);
    EXPECT_EQ(Lire(marque), "/bin/true\n");
  }
  // With no pkexec to be found, waiting or not gives the same failure.
  TCommandesFactices vide(false);
  for (const bool attendre : {true, false}) {
    const TResultatCommande r = LancerAvecPkexec(QStringLiteral("/bin/true"), {}, attendre);
    EXPECT_FALSE(r.Lance);
    EXPECT_EQ(r.Echec, TEchecCommande::Introuvable);
  }
}

}  // namespace
