/*
 * Drives the modal file dialogs without a user: Repondre queues an answer, the call under test
 * then opens its dialog and blocks, and the answer runs in the dialog's event loop, acts on it and
 * closes it. The answer must therefore be queued before the call. Each test then checks the paths,
 * names and box states that come back, and what is left on disk in a temporary folder. Tests that
 * change the environment or the current folder put them back.
 */
#include "printing/DialogueFichiers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QFile>
#include <QGroupBox>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "support/ui/Captures.h"

namespace {

// Answers the next file dialog once it shows (from the dialog's own event loop).
void Repondre(std::function<void(QFileDialog&)> reponse) {
  // A timer of 0 ms fires only once an event loop runs, here that of the dialog. The answer must
  // end with accept or reject, otherwise the blocked call never returns.
  QTimer::singleShot(0, [reponse = std::move(reponse)] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr) << "no file dialog shown";
    reponse(*d);
  });
}

// The home folder (so the documents folder) in a temporary folder for the test's length.
struct DossierPersonnel {
  QTemporaryDir dossier;
  // Both variables are saved by the member initialisers, before the constructor body overwrites
  // them.
  QByteArray ancienHome = qgetenv("HOME");
  QByteArray ancienConfig = qgetenv("XDG_CONFIG_HOME");
  DossierPersonnel() {
    qputenv("HOME", dossier.path().toLocal8Bit());
    // Qt looks in this folder for the user's own list of standard folders, which could place the
    // documents outside the new home.
    qputenv("XDG_CONFIG_HOME", dossier.filePath("config").toLocal8Bit());
  }
  ~DossierPersonnel() {
    qputenv("HOME", ancienHome);
    // A null array means the variable was unset, which differs from empty: it is then removed
    // again, not set to an empty string.
    if (ancienConfig.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", ancienConfig);
  }
};

TEST(DialogueFichiers, FiltresDeQt) {
  // Label and patterns alternate between bars. Semicolons between patterns become blanks, and two
  // filters are joined by ";;", as Qt expects. A label without a pattern gives no filter.
  EXPECT_EQ(FiltreQt("Fichiers PDF|*pdf"), "Fichiers PDF (*pdf)");
  EXPECT_EQ(FiltreQt("Textes|*.txt;*.csv|Tous|*.*"), "Textes (*.txt *.csv);;Tous (*.*)");
  EXPECT_EQ(FiltreQt("sans motif"), "");
}

TEST(DialogueFichiers, EnregistrerSousDansUnDossierAbsent) {
  QTemporaryDir racine;
  const QString dossier = racine.filePath("absent/plus/loin");
  {
    // Cancelled: the folders made for the dialog go again, nothing comes back.
    QString rep = dossier;
    QString nom = "Relevé des connexions été";
    QString titre, filtre, repertoire;
    // The values are copied out while the dialog is open, since it is gone when the call returns.
    Repondre([&](QFileDialog& d) {
      titre = d.windowTitle();
      filtre = d.nameFilters().join(";;");
      repertoire = d.directory().absolutePath();
      EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
      EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
      d.reject();
    });
    EXPECT_FALSE(TKrDialogueFichiers::EnregistrerLeFichierSous(rep, nom, "pdf", "pdf", true));
    EXPECT_EQ(titre, "Enregistrer les fichiers *pdf sous :");
    EXPECT_EQ(filtre, "Fichiers PDF (*pdf)");
    // Qt can only open in a folder that exists, so the missing folders were made before the dialog
    // showed.
    EXPECT_EQ(repertoire, dossier);
    // Cancelling empties the folder given by the caller, while the name keeps its plain ASCII
    // form.
    EXPECT_TRUE(rep.isEmpty());
    EXPECT_EQ(nom, "Releve_des_connexions_ete");
    // The whole chain goes, "absent" included, not just its last folder.
    EXPECT_FALSE(QFileInfo::exists(racine.filePath("absent")));
  }
  {
    // Saved inside: the folder stays; the name comes back without its extension.
    QString rep = dossier;
    QString nom = "journal";
    Repondre([&](QFileDialog& d) {
      d.selectFile(dossier + "/journal.pdf");
      // QFileDialog's own accept is protected. Through the base class the call compiles, and as it
      // is virtual it still runs the file dialog's version.
      static_cast<QDialog&>(d).accept();  // its own checks, as the OK button
    });
    EXPECT_TRUE(TKrDialogueFichiers::EnregistrerLeFichierSous(rep, nom, "pdf", "pdf", false));
    EXPECT_EQ(rep, dossier);
    // The name comes back as a full path, not as a bare file name.
    EXPECT_EQ(nom, dossier + "/journal");
    EXPECT_TRUE(QFileInfo(dossier).isDir());
  }
}

TEST(DialogueFichiers, LeNettoyageNeRetireQueDesDossiersVidesFaitsPourLeDialogue) {
  QTemporaryDir racine;
  {
    // Saved beside, in a folder whose name begins like the one made: the made one goes.
    QDir(racine.path()).mkpath("abcd");
    QString rep = racine.filePath("abc");
    QString nom = "x";
    Repondre([&](QFileDialog& d) {
      d.selectFile(racine.filePath("abcd/x.pdf"));
      static_cast<QDialog&>(d).accept();  // its own checks, as the OK button
    });
    EXPECT_TRUE(TKrDialogueFichiers::EnregistrerLeFichierSous(rep, nom, "pdf", "pdf", false));
    EXPECT_EQ(rep, racine.filePath("abcd"));
    // Comparing the paths as plain text would take ".../abcd/x" for something inside ".../abc" and
    // keep the empty folder.
    EXPECT_FALSE(QFileInfo::exists(racine.filePath("abc")));
  }
  {
    // Something was put in the made folder meanwhile: it stays.
    QString rep = racine.filePath("rempli");
    QString nom = "x";
    Repondre([&](QFileDialog& d) {
      // Written while the dialog is open, so after the folder was made and before the cleaning
      // that follows the cancel.
      QFile f(racine.filePath("rempli/garde.txt"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.close();
      d.reject();
    });
    EXPECT_FALSE(TKrDialogueFichiers::EnregistrerLeFichierSous(rep, nom, "pdf", "pdf", false));
    EXPECT_TRUE(QFileInfo::exists(racine.filePath("rempli/garde.txt")));
  }
}

TEST(DialogueFichiers, UnDossierImpossibleDevientLeDossierLocalParDefaut) {
  DossierPersonnel personnel;
  QTemporaryDir racine;
  // A plain file in the middle of the path makes the folder impossible to create, whatever rights
  // the user has.
  QFile fichier(racine.filePath("fichier"));
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.close();
  // Must come after `personnel`, so that the default folder is worked out from the temporary home.
  const QString local = TKrDialogueFichiers::RepertoireFichierLocalParDefaut("pdf");
  EXPECT_TRUE(local.endsWith("/PDF"));
  EXPECT_TRUE(local.startsWith(personnel.dossier.path()));
  QString rep = racine.filePath("fichier/sous");  // under a file: cannot be made
  // True tells the caller that the path wasn't there at first; here it has also been replaced by
  // the default. An existing folder gives false.
  EXPECT_TRUE(TKrDialogueFichiers::PreparerRepertoire(rep, "pdf"));
  EXPECT_EQ(rep, local);
  EXPECT_TRUE(QFileInfo(local).isDir());
  // An existing path is left alone.
  QString existant = racine.path();
  EXPECT_FALSE(TKrDialogueFichiers::PreparerRepertoire(existant, "pdf"));
  EXPECT_EQ(existant, racine.path());
}

TEST(DialogueFichiers, DixCasesAuPlusEtLeursEtats) {
  QTemporaryDir racine;
  QString nom = racine.filePath("base.zip");
  // Goes in as the initial states and comes back with those left by the user.
  QList<bool> coches = {true, false, true, false};
  int visibles = -1;
  QString groupe;
  Repondre([&](QFileDialog& d) {
    visibles = 0;
    for (QCheckBox* c : d.findChildren<QCheckBox*>())
      if (c->isVisible()) ++visibles;
    groupe = d.findChild<QGroupBox*>("GroupBoxParametres")->title();
    // The names of the boxes count from 01, so this one is index 1 of `coches`, the only state
    // that changes.
    d.findChild<QCheckBox*>("Parametre02")->setChecked(true);
    EXPECT_EQ(d.findChild<QCheckBox*>("Parametre01")->text(), "Avec les photos");
    // Only four captions are given; a box beyond them shows its default text.
    EXPECT_EQ(d.findChild<QCheckBox*>("Parametre07")->text(), "Parametre 7");
    d.selectFile(nom);
    static_cast<QDialog&>(d).accept();  // its own checks, as the OK button
  });
  // The 11 is the index of the last box, not a count, hence twelve boxes asked for.
  EXPECT_TRUE(TKrDialogueFichiers::ChoisirFichierPourSauvegardeAvecBoitesACocher(
      nom, "Bases compactées|*.zip", nullptr, 0, "Compacter", racine.path(), 11, coches,
      {"Avec les photos", "Avec les lettres types", "Avec les courriers archivés", "Avec les documents joints"},
      "Options de compactage", "zip"));
  EXPECT_EQ(visibles, 10);  // twelve asked, ten exist
  EXPECT_EQ(groupe, "Options de compactage");
  EXPECT_EQ(coches, QList<bool>({true, true, true, false}));
  EXPECT_EQ(nom, racine.filePath("base.zip"));
}

TEST(DialogueFichiers, CasesEntieresEtEnCaracteresNormaux) {
  QTemporaryDir racine;
  QString nom = racine.filePath("base.zip");
  QList<bool> coches = {true, false, true, false};
  const QStringList textes = {"Avec les photos", "Avec les lettres types", "Avec les courriers archivés",
                              "Avec les documents joints"};
  Repondre([&](QFileDialog& d) {
    // Lets the pending layout events run, otherwise the positions read below might not be final.
    QApplication::processEvents();
    EnregistrerCapture(d, "DialogueFichiers-cases");
    auto* groupe = d.findChild<QGroupBox*>("GroupBoxParametres");
    ASSERT_NE(groupe, nullptr);
    EXPECT_TRUE(groupe->isVisible());
    // Positions are relative to the parent widget, so the group and its neighbours are mapped to
    // the dialog before they are compared.
    const QRect dansLeDialogue(groupe->mapTo(&d, QPoint(0, 0)), groupe->size());
    EXPECT_TRUE(d.rect().contains(dansLeDialogue)) << "group outside the dialog";
    // In a row of its own, over none of Qt's widgets (the folder bar, the file list...).
    for (const char* voisin : {"lookInLabel", "lookInCombo", "splitter", "fileNameEdit", "buttonBox"}) {
      auto* w = d.findChild<QWidget*>(voisin);
      ASSERT_NE(w, nullptr) << voisin;
      EXPECT_FALSE(QRect(w->mapTo(&d, QPoint(0, 0)), w->size()).intersects(dansLeDialogue)) << "group over " << voisin;
    }
    for (int i = 0; i < textes.size(); ++i) {
      // Pads the number to two digits: index 0 gives "Parametre01".
      auto* c = d.findChild<QCheckBox*>(QStringLiteral("Parametre%1").arg(i + 1, 2, 10, QLatin1Char('0')));
      ASSERT_NE(c, nullptr);
      SCOPED_TRACE(c->text().toStdString());
      EXPECT_FALSE(c->font().bold());
      EXPECT_FALSE(QFontInfo(c->font()).bold());
      // The box holds its whole caption (indicator, spacing, text) and lies inside its group.
      EXPECT_GE(c->width(), c->sizeHint().width());
      EXPECT_GE(c->height(), c->sizeHint().height());
      QStyleOptionButton option;
      option.initFrom(c);
      // The part of the box left for its text once the indicator and the spacing are taken off.
      const QRect texte = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c);
      EXPECT_GE(texte.width(), c->fontMetrics().horizontalAdvance(c->text()));
      const QRect r(c->mapTo(groupe, QPoint(0, 0)), c->size());
      EXPECT_TRUE(groupe->contentsRect().contains(r)) << "box outside its group";
    }
    d.reject();
  });
  EXPECT_FALSE(TKrDialogueFichiers::ChoisirFichierPourSauvegardeAvecBoitesACocher(
      nom, "Bases compactées|*.zip", nullptr, 0, "Compacter", racine.path(), 3, coches, textes,
      "Options de compactage", "zip"));
}

TEST(DialogueFichiers, ChoixDUnDossier) {
  QTemporaryDir racine;
  QDir(racine.path()).mkpath("cible");
  const QString courant = QDir::currentPath();
  // ChoisirRepertoire changes the current folder of the process. The guard is declared after
  // `racine`, so it leaves the temporary folder before that is deleted, even if the test stops
  // early.
  const auto retour = qScopeGuard([&] { QDir::setCurrent(courant); });
  QString rep = racine.path();
  QString bouton;
  Repondre([&](QFileDialog& d) {
    bouton = d.labelText(QFileDialog::Accept);
    d.selectFile(racine.filePath("cible"));
    static_cast<QDialog&>(d).accept();  // its own checks, as the OK button
  });
  EXPECT_TRUE(TKrDialogueFichiers::EnregistrerLesFichiersDans(rep, "pdf", false));
  EXPECT_EQ(bouton, "Valider");
  EXPECT_EQ(rep, racine.filePath("cible"));  // without its trailing separator
  // This call leaves the current folder alone and returns no final separator; ChoisirRepertoire
  // below does the opposite on both points.
  EXPECT_EQ(QDir::currentPath(), courant);
  QString chemin = racine.path();
  Repondre([&](QFileDialog& d) {
    d.selectFile(racine.filePath("cible"));
    static_cast<QDialog&>(d).accept();  // its own checks, as the OK button
  });
  EXPECT_TRUE(TKrDialogueFichiers::ChoisirRepertoire(chemin, "Dossier", true, nullptr, QString()));
  EXPECT_EQ(chemin, racine.filePath("cible") + "/");
  EXPECT_EQ(QDir::currentPath(), racine.filePath("cible"));
}

TEST(DialogueFichiers, SuppressionDUnFichierExistant) {
  QTemporaryDir racine;
  const QString fichier = racine.filePath("a.pdf");
  // Nothing to delete gives false, the same answer as for a folder.
  EXPECT_FALSE(TKrDialogueFichiers::SupprimerFichierExistant(fichier));
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(TKrDialogueFichiers::SupprimerFichierExistant(fichier));
  EXPECT_FALSE(QFileInfo::exists(fichier));
  // A link to a folder goes as a link: the folder and its file stay.
  QDir(racine.path()).mkpath("dossier");
  QFile garde(racine.filePath("dossier/garde.txt"));
  ASSERT_TRUE(garde.open(QIODevice::WriteOnly));
  garde.close();
  ASSERT_TRUE(QFile::link(racine.filePath("dossier"), racine.filePath("lien")));
  EXPECT_TRUE(TKrDialogueFichiers::SupprimerFichierExistant(racine.filePath("lien")));
  // isSymLink looks at the link itself, whereas exists would follow it to the folder.
  EXPECT_FALSE(QFileInfo(racine.filePath("lien")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(racine.filePath("dossier/garde.txt")));
  // A folder is not a file to delete.
  EXPECT_FALSE(TKrDialogueFichiers::SupprimerFichierExistant(racine.filePath("dossier")));
  EXPECT_TRUE(QFileInfo(racine.filePath("dossier")).isDir());
}

}  // namespace
