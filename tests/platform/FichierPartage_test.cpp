#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "platform/FichierPartage.h"
#include "support/FichiersTest.h"
#include "support/ProcessusEnfant.h"

namespace {

// The four opening modes of the network files, as access and sharing.
const TPartageFichier KLecture{false, true, true};                 // read; others read and write
const TPartageFichier KLectureEcriture{true, true, false};         // read-write; others only read
const TPartageFichier KExclusif{true, false, false};               // read-write; nobody else
const TPartageFichier KLectureSeuleExclusive{false, true, false};  // read; others only read

}  // namespace

// The sharing table: a first opening held, a second one allowed or refused.
TEST(FichierPartage, TableDePartageEntreDeuxOuvertures) {
  struct Cas {
    const char* Nom;
    TPartageFichier Premier, Second;
    bool SecondAutorise;
  };
  const Cas cas[] = {
      {"lecture puis lecture", KLecture, KLecture, true},
      {"lecture puis lecture-écriture", KLecture, KLectureEcriture, true},
      {"lecture-écriture puis lecture", KLectureEcriture, KLecture, true},
      {"lecture-écriture puis lecture seule exclusive", KLectureEcriture, KLectureSeuleExclusive, false},
      {"lecture seule exclusive puis lecture seule exclusive", KLectureSeuleExclusive, KLectureSeuleExclusive,
       true},
      {"lecture seule exclusive puis lecture-écriture", KLectureSeuleExclusive, KLectureEcriture, false},
      {"lecture-écriture puis lecture-écriture", KLectureEcriture, KLectureEcriture, false},
      {"exclusif puis lecture", KExclusif, KLecture, false},
      {"lecture puis exclusif", KLecture, KExclusif, false},
      {"exclusif puis exclusif", KExclusif, KExclusif, false},
  };
  QTemporaryDir d;
  const QString nom = EcrireFichier(d.filePath(QStringLiteral("base.dat")), "contenu");
  for (const Cas& c : cas) {
    TFichierPartage premier(nom), second(nom);
    ASSERT_EQ(premier.OuvrirPartage(c.Premier), TypeResultatOuverture::Ouvert) << c.Nom;
    const TypeResultatOuverture r = second.OuvrirPartage(c.Second);
    EXPECT_EQ(r, c.SecondAutorise ? TypeResultatOuverture::Ouvert : TypeResultatOuverture::ViolationPartage)
        << c.Nom;
    if (!c.SecondAutorise) {
      EXPECT_FALSE(second.isOpen()) << c.Nom;
      EXPECT_EQ(second.CodeErreur(), EBUSY) << c.Nom;
    }
    premier.close();
    // Once the first is closed, the second opening goes through.
    EXPECT_EQ(second.OuvrirPartage(c.Second), TypeResultatOuverture::Ouvert) << c.Nom;
  }
}

TEST(FichierPartage, LitEtEcritLeContenuSansToucherAuxVerrous) {
  QTemporaryDir d;
  const QString nom = EcrireFichier(d.filePath(QStringLiteral("base.dat")), "contenu");
  TFichierPartage f(nom);
  ASSERT_EQ(f.OuvrirPartage(KLectureEcriture), TypeResultatOuverture::Ouvert);
  EXPECT_EQ(f.readAll(), QByteArray("contenu"));
  f.seek(0);
  f.write("CONTENU");
  f.close();
  QFile relu(nom);
  ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
  EXPECT_EQ(relu.readAll(), QByteArray("CONTENU"));
  EXPECT_EQ(relu.size(), 7);
}

TEST(FichierPartage, FichierAbsent) {
  QTemporaryDir d;
  TFichierPartage f(d.filePath(QStringLiteral("absent")));
  EXPECT_EQ(f.OuvrirPartage(KLecture), TypeResultatOuverture::Erreur);
  EXPECT_EQ(f.CodeErreur(), ENOENT);
}

// Run as a child process by the test below: opens the file and holds it until its standard
// input closes.
TEST(FichierPartage, EnfantQuiTientLeFichier) {
  const QString consigne = ConsigneEnfant();
  if (consigne.isEmpty()) GTEST_SKIP() << "run by FichierPartage.DeuxProcessus";
  const bool exclusif = consigne.startsWith(QStringLiteral("exclusif:"));
  TFichierPartage f(consigne.section(u':', 1));
  const bool ok = f.OuvrirPartage(exclusif ? KExclusif : KLecture) == TypeResultatOuverture::Ouvert;
  SignalerEtAttendre(ok);
  ASSERT_TRUE(ok);
}

TEST(FichierPartage, DeuxProcessus) {
  QTemporaryDir d;
  const QString nom = EcrireFichier(d.filePath(QStringLiteral("base.dat")), "contenu");
  struct Cas {
    const char* Consigne;
    TPartageFichier Parent;
    bool Autorise;
  };
  const Cas cas[] = {
      {"exclusif:", KLecture, false},
      {"lecture:", KLecture, true},
      {"lecture:", KLectureEcriture, true},
      {"lecture:", KExclusif, false},
  };
  for (const Cas& c : cas) {
    TProcessusEnfant enfant(QStringLiteral("FichierPartage.EnfantQuiTientLeFichier"),
                            QString::fromLatin1(c.Consigne) + nom);
    ASSERT_TRUE(enfant.Pret()) << enfant.Sortie().constData();
    TFichierPartage f(nom);
    EXPECT_EQ(f.OuvrirPartage(c.Parent),
              c.Autorise ? TypeResultatOuverture::Ouvert : TypeResultatOuverture::ViolationPartage)
        << c.Consigne;
    f.close();
    EXPECT_EQ(enfant.Terminer(), 0);
    // The child's locks went with it.
    EXPECT_EQ(f.OuvrirPartage(KExclusif), TypeResultatOuverture::Ouvert) << c.Consigne;
  }
}

// The name swapped for another file between the opening and the locks (a writer's save renamed
// its new image over it): the opening ends up holding the file the name leads to, never the
// one that left; a name that keeps changing ends as an error, not as a held deleted file.
TEST(FichierPartage, UnFichierRemplaceEntreOuvertureEtVerrouEstRouvert) {
  QTemporaryDir dossier;
  const QString nom = dossier.filePath(QStringLiteral("base.bin"));
  const QString nouveau = dossier.filePath(QStringLiteral("nouveau.bin"));
  const auto ecrire = [](const QString& f, const QByteArray& octets) {
    QFile fichier(f);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write(octets);
  };
  struct TCas {
    const char* Nom;
    int Remplacements;  // swaps made by the hook, one per attempt
    bool Ouvert;
  };
  const TCas cas[] = {{"un remplacement", 1, true}, {"remplacé sans cesse", 100, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    ecrire(nom, "ancien");
    int remplacements = 0;
    TFichierPartage::DefinirCrochetAvantVerrou([&](const QString& f) {
      if (f != nom || remplacements >= c.Remplacements) return;
      ++remplacements;
      ecrire(nouveau, "nouveau");
      ASSERT_EQ(std::rename(QFile::encodeName(nouveau).constData(), QFile::encodeName(nom).constData()), 0);
    });
    TFichierPartage fichier(nom);
    const TypeResultatOuverture r = fichier.OuvrirPartage(KLectureEcriture);
    TFichierPartage::DefinirCrochetAvantVerrou({});
    EXPECT_EQ(r == TypeResultatOuverture::Ouvert, c.Ouvert);
    if (c.Ouvert) {
      EXPECT_EQ(fichier.readAll(), "nouveau");
      // The file held is the one the name leads to.
      TFichierPartage second(nom);
      EXPECT_EQ(second.OuvrirPartage(KLectureEcriture), TypeResultatOuverture::ViolationPartage);
    } else {
      EXPECT_FALSE(fichier.isOpen());
    }
  }
}
