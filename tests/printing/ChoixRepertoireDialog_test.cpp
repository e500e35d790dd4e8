// The old-style folder chooser, the compacted base's save dialog and its edit panel, shown
// offscreen and driven through their widgets.
#include "printing/ChoixRepertoireDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "printing/ParametreZipSaveDialog.h"
#include "support/ui/Captures.h"
#include "ui/saisie/Saisies.h"

namespace {

// Runs the step once the modal dialog's own loop turns.
void Ensuite(std::function<void()> etape) { QTimer::singleShot(0, qApp, std::move(etape)); }

// Waits (bounded) until the list of the dialog shows that folder's entries.
bool AttendreListe(QFileDialog& d, const QString& nom) {
  // The object name Qt gives the list in its own, non-native file dialog.
  auto* vue = d.findChild<QListView*>(QStringLiteral("listView"));
  if (!vue) return false;
  // The file system model reads folders in the background, so entries come in while events are
  // processed. The root index is read again at each try, since it changes with the folder.
  return QTest::qWaitFor([&] {
    const QModelIndex racine = vue->rootIndex();
    for (int r = 0; r < vue->model()->rowCount(racine); ++r)
      if (vue->model()->index(r, 0, racine).data().toString() == nom) return true;
    return false;
  }, 10000);
}

// Selects the entry of that name in the dialog's list.
void Selectionner(QFileDialog& d, const QString& nom) {
  // Expects a list already filled: call AttendreListe first.
  auto* vue = d.findChild<QListView*>(QStringLiteral("listView"));
  const QModelIndex racine = vue->rootIndex();
  for (int r = 0; r < vue->model()->rowCount(racine); ++r) {
    const QModelIndex i = vue->model()->index(r, 0, racine);
    if (i.data().toString() == nom) {
      // Replaces the earlier selection, so that one entry at most is selected.
      vue->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return;
    }
  }
  // Records the failure without stopping the step, so the dialog can still be closed.
  ADD_FAILURE() << "no entry " << nom.toStdString();
}

// A folder with sub-folders and a file, and the process's current folder put back at the end.
struct TArborescence {
  // Declared before the path below and removed by its own destructor, which runs after the body of
  // ~TArborescence.
  QTemporaryDir racine;
  const QString courant = QDir::currentPath();
  TArborescence() {
    QDir(racine.path()).mkpath(QStringLiteral("Bulletins"));
    QDir(racine.path()).mkpath(QStringLiteral("Relevés"));
    QFile f(racine.filePath(QStringLiteral("notes.txt")));
    (void)f.open(QIODevice::WriteOnly);
  }
  // The current folder is put back before the temporary one is deleted, since some platforms
  // refuse to delete a process's current folder.
  ~TArborescence() { QDir::setCurrent(courant); }
};

TEST(ChoixRepertoireDialog, MontreLesDossiersEtSonBoutonDActionALaPlaceDAnnuler) {
  TArborescence a;
  TChoixRepertoireDialog d;
  EXPECT_EQ(d.FileName(), QStringLiteral("NE PAS TOUCHER"));
  // Both setters are without effect: name and filter keep their fixed text.
  d.SetFileName(QStringLiteral("autre.txt"));
  d.SetFilter(QStringLiteral("Tout|*.*"));
  EXPECT_EQ(d.FileName(), QStringLiteral("NE PAS TOUCHER"));
  EXPECT_EQ(d.Filter(), QStringLiteral("NE PAS TOUCHER"));
  EXPECT_TRUE(d.ActualiseCurrentDir);
  d.InitialDir = a.racine.path();
  d.setWindowTitle(QStringLiteral("Dossier des bulletins"));
  bool vu = false;
  // Queued before Execute, which blocks until the dialog closes. The captures by reference hold
  // because the locals outlive that call.
  Ensuite([&] {
    vu = true;
    ASSERT_TRUE(AttendreListe(d, QStringLiteral("Bulletins")));
    // Folders only: the file is filtered out.
    auto* vue = d.findChild<QListView*>(QStringLiteral("listView"));
    QStringList noms;
    for (int r = 0; r < vue->model()->rowCount(vue->rootIndex()); ++r)
      noms << vue->model()->index(r, 0, vue->rootIndex()).data().toString();
    // Sorted, so that the check does not depend on the order of the model.
    noms.sort();
    EXPECT_EQ(noms, QStringList({QStringLiteral("Bulletins"), QStringLiteral("Relevés")}));
    // The file-name and file-type rows and the OK button are gone; the action button is the
    // default one, captioned like OK, right of Cancel.
    for (const char* nom : {"fileNameEdit", "fileTypeCombo", "fileNameLabel", "fileTypeLabel"})
      EXPECT_FALSE(d.findChild<QWidget*>(QString::fromLatin1(nom))->isVisible()) << nom;
    auto* boutons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* ok = d.BoutonOk();
    ASSERT_NE(ok, nullptr);
    // The box has no button for Open, yet BoutonOk() still gives one, hidden and disabled; its
    // caption serves as the model for the action button.
    EXPECT_EQ(boutons->button(QDialogButtonBox::Open), nullptr);
    QPushButton* annuler = boutons->button(QDialogButtonBox::Cancel);
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    QPushButton* action = d.ButtonAction();
    EXPECT_EQ(action->objectName(), QStringLiteral("ButtonAction"));
    EXPECT_EQ(action->parentWidget(), d.PanelNew());
    EXPECT_TRUE(action->isVisible());
    EXPECT_TRUE(action->isDefault());
    EXPECT_EQ(action->text(), ok->text());
    EXPECT_EQ(d.PanelNew()->size(), annuler->size());
    // Cancel and the panel may have different parents, so both are compared in the dialog's
    // coordinates.
    EXPECT_LT(annuler->mapTo(&d, QPoint()).x(), d.PanelNew()->mapTo(&d, QPoint()).x());
    EXPECT_EQ(annuler->mapTo(&d, QPoint()).y(), d.PanelNew()->mapTo(&d, QPoint()).y());
    // With nothing selected, the full path is the folder shown, with a final slash, and it can
    // already be taken.
    EXPECT_EQ(d.FullPath(), a.racine.path() + u'/');
    EXPECT_TRUE(action->isEnabled());
    EnregistrerCapture(d, QStringLiteral("ChoixRepertoireDialog"));
    d.reject();
  });
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(vu);
  // ActualiseCurrentDir is true here, but a cancelled dialog leaves the current folder alone.
  EXPECT_EQ(QDir::currentPath(), a.courant);
}

// The action takes the folder browsed, or the sub-folder selected in it; the current folder
// follows only with ActualiseCurrentDir.
TEST(ChoixRepertoireDialog, LActionPrendLeDossierOuLeSousDossierChoisi) {
  struct TCas {
    const char* nom;
    QString selection;  // empty: nothing selected
    bool actualise;
    QString attendu;  // relative to the root, ending with "/"
  };
  for (const TCas& c : {TCas{"rien de choisi", QString(), false, QString()},
                        TCas{"un sous-dossier", QStringLiteral("Relevés"), true, QStringLiteral("Relevés/")},
                        TCas{"un sous-dossier, sans changer de dossier courant", QStringLiteral("Bulletins"), false,
                             QStringLiteral("Bulletins/")}}) {
    SCOPED_TRACE(c.nom);
    // One for each case: the second case changes the current folder, and the destructor puts it
    // back before the third one notes it.
    TArborescence a;
    TChoixRepertoireDialog d;
    d.InitialDir = a.racine.path();
    d.ActualiseCurrentDir = c.actualise;
    d.SetLabelToButtonAction(QStringLiteral("Valider"));
    QString sousDossier;
    Ensuite([&] {
      ASSERT_TRUE(AttendreListe(d, QStringLiteral("Bulletins")));
      EXPECT_EQ(d.ButtonAction()->text(), QStringLiteral("Valider"));
      if (!c.selection.isEmpty()) Selectionner(d, c.selection);
      // Read while the dialog is open, as the click below closes it.
      sousDossier = d.SousRepertoireSelectionne();
      ASSERT_TRUE(d.ButtonAction()->isEnabled());
      QTest::mouseClick(d.ButtonAction(), Qt::LeftButton);
    });
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(sousDossier, c.selection);
    // For a root "/t/x" and the second case this makes "/t/x/Relevés/"; with nothing selected,
    // "/t/x/".
    const QString attendu = a.racine.path() + u'/' + c.attendu;
    EXPECT_EQ(d.FullPath(), attendu);
    // currentPath() has no final slash, so cleanPath takes it off the expected path too.
    EXPECT_EQ(QDir::cleanPath(QDir::currentPath()), c.actualise ? QDir::cleanPath(attendu) : a.courant);
  }
}

// Entering a folder makes it the full path; a folder that went meanwhile cannot be taken.
TEST(ChoixRepertoireDialog, LeDossierEntreEtUnDossierDisparu) {
  TArborescence a;
  TChoixRepertoireDialog d;
  d.InitialDir = a.racine.path();
  Ensuite([&] {
    ASSERT_TRUE(AttendreListe(d, QStringLiteral("Bulletins")));
    d.setDirectory(a.racine.filePath(QStringLiteral("Bulletins")));
    // Emitted by hand: it stands for the user entering the folder, which setDirectory called from
    // code does not report.
    emit d.directoryEntered(a.racine.filePath(QStringLiteral("Bulletins")));
    EXPECT_EQ(d.FullPath(), a.racine.filePath(QStringLiteral("Bulletins/")));
    EXPECT_TRUE(d.ButtonAction()->isEnabled());
    d.setDirectory(a.racine.path());
    emit d.directoryEntered(a.racine.path());
    // Back at the root, the list has to be waited for again before selecting in it.
    ASSERT_TRUE(AttendreListe(d, QStringLiteral("Relevés")));
    Selectionner(d, QStringLiteral("Relevés"));
    EXPECT_TRUE(d.ButtonAction()->isEnabled());
    // Deleted within the same step, without going back to the event loop, so that the row is still
    // listed and can be selected again below.
    ASSERT_TRUE(QDir(a.racine.filePath(QStringLiteral("Relevés"))).removeRecursively());
    // The selection is looked at again: the sub-folder is no longer there.
    Selectionner(d, QStringLiteral("Bulletins"));
    // Going through another entry matters: selecting the row already selected would signal no
    // change.
    Selectionner(d, QStringLiteral("Relevés"));
    EXPECT_FALSE(d.ButtonAction()->isEnabled());
    d.reject();
  });
  EXPECT_FALSE(d.Execute());
}

// ------------------------------------------------------------------------------------------

TEST(ParametreZipSaveDialog, NomDeLArchiveDApresLaBase) {
  struct TCas {
    QString base, archive;
  };
  // The extension goes into brackets before ".zip". Only the file name counts, so the dot of
  // "v1.2" is left alone, and a leading dot does not start an extension.
  for (const TCas& c : {TCas{QStringLiteral("/b/eleves.mdb"), QStringLiteral("/b/eleves(mdb).zip")},
                        TCas{QStringLiteral("/b/notes.db"), QStringLiteral("/b/notes(db).zip")},
                        TCas{QStringLiteral("/b/v1.2/base.sqlite"), QStringLiteral("/b/v1.2/base(sqlite).zip")},
                        TCas{QStringLiteral("/b/base"), QStringLiteral("/b/base.zip")},
                        TCas{QStringLiteral("/b/.cachee"), QStringLiteral("/b/.cachee.zip")}}) {
    EXPECT_EQ(TParametreZipSaveDialog::NomArchive(c.base), c.archive) << c.base.toStdString();
  }
}

TEST(ParametreZipSaveDialog, SesConteneursSesCasesEtParcourir) {
  QTemporaryDir racine;
  // An empty file is enough: only its name and presence matter to the choice made below.
  QFile base(racine.filePath(QStringLiteral("eleves.mdb")));
  ASSERT_TRUE(base.open(QIODevice::WriteOnly));
  base.close();
  TParametreZipSaveDialog d;
  d.setDirectory(racine.path());
  EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(d.GroupBoxParametre()->objectName(), QStringLiteral("GroupBoxParametres"));
  EXPECT_EQ(d.GroupBoxParametre()->title(), QStringLiteral("Options de compactage"));
  const QStringList textes = {QStringLiteral("Avec les photos"), QStringLiteral("Avec les lettres types"),
                              QStringLiteral("Avec les courriers archivés"),
                              QStringLiteral("Avec les documents joints"), QStringLiteral("Parametre 5")};
  // In the order of the captions above, which are compared one by one.
  const QCheckBox* cases[] = {d.Parametre01(), d.Parametre02(), d.Parametre03(), d.Parametre04(), d.Parametre05()};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cases[i]->text(), textes[i]);
  // Filled while the dialogs are open and checked once exec() has returned.
  QPoint ouParcourir;
  QString nomAffiche;
  bool vu = false;
  Ensuite([&] {
    // The top container: the label, the edit panel, then "Parcourir".
    EXPECT_TRUE(d.ConteneurHaut()->isVisible());
    EXPECT_EQ(d.ConteneurHaut()->height(), 25);
    EXPECT_EQ(d.LabelBase()->text(), QStringLiteral("Base à compacter"));
    EXPECT_EQ(d.LabelBase()->y(), 5);
    // The left part is at least its nominal width, and the caption must fit in it whole.
    EXPECT_GE(d.LabelBase()->parentWidget()->width(), TParametreZipSaveDialog::KLargeurGauche);
    EXPECT_LE(d.LabelBase()->sizeHint().width(), d.LabelBase()->parentWidget()->width());
    EXPECT_EQ(d.BoutonParcourir()->text(), QStringLiteral("Parcourir"));
    EXPECT_EQ(d.BoutonParcourir()->parentWidget()->width(), TParametreZipSaveDialog::KLargeurDroite);
    EXPECT_LT(d.LabelBase()->mapTo(&d, QPoint()).x(), d.PanelEdit()->mapTo(&d, QPoint()).x());
    EXPECT_LT(d.PanelEdit()->mapTo(&d, QPoint()).x(), d.BoutonParcourir()->mapTo(&d, QPoint()).x());
    int visibles = 0;
    // findChildren also returns hidden boxes: the font is checked on them too, the width only on
    // those shown.
    for (QCheckBox* c : d.GroupBoxParametre()->findChildren<QCheckBox*>()) {
      EXPECT_FALSE(c->font().bold());
      if (!c->isVisible()) continue;
      ++visibles;
      // In the regular font, whole, as wide as the group box less 15.
      EXPECT_EQ(c->width(), d.GroupBoxParametre()->width() - 15);
      EXPECT_LE(c->sizeHint().width(), c->width()) << c->text().toStdString();
    }
    EXPECT_EQ(visibles, 4);
    EnregistrerCapture(d, QStringLiteral("ParametreZipSaveDialog"));
    // "Parcourir": the open dialog, moved to half the screen's width and a quarter of its height.
    Ensuite([&] {
      TParcourirOpenDialog* p = d.ParcourirOpenDialog();
      ASSERT_TRUE(p->isVisible());
      vu = true;
      ouParcourir = p->pos();
      EXPECT_EQ(p->acceptMode(), QFileDialog::AcceptOpen);
      EXPECT_TRUE(p->testOption(QFileDialog::DontUseNativeDialog));
      p->setDirectory(racine.path());
      p->selectFile(racine.filePath(QStringLiteral("eleves.mdb")));
      EnregistrerCapture(*p, QStringLiteral("ParametreZipSaveDialog-Parcourir"));
      // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
      // reaches the file dialog's version.
      static_cast<QDialog*>(p)->accept();  // its own checks, as the OK button
    });
    QTest::mouseClick(d.BoutonParcourir(), Qt::LeftButton);
    // The click has returned, so the open dialog is closed and the archive's name is already in
    // the save dialog.
    nomAffiche = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    EnregistrerCapture(d, QStringLiteral("ParametreZipSaveDialog-BaseChoisie"));
    d.reject();
  });
  d.exec();
  ASSERT_TRUE(vu);
  const QRect ecran = QGuiApplication::screens().first()->geometry();
  // On a screen of 800 by 600 at the origin, this is (400, 150).
  EXPECT_EQ(ouParcourir, QPoint(ecran.x() + ecran.width() / 2, ecran.y() + ecran.height() / 4));
  // The panel shows the path after one space; the archive's path below is built without it.
  EXPECT_EQ(d.PanelEdit()->text(), u' ' + racine.filePath(QStringLiteral("eleves.mdb")));
  EXPECT_EQ(d.NomFichier(), racine.filePath(QStringLiteral("eleves(mdb).zip")));
  // The field shows the bare name, the dialog being already in that folder.
  EXPECT_EQ(nomAffiche, QStringLiteral("eleves(mdb).zip"));
}

// A click in the edit panel edits its text in place, over its client rectangle; an abandoned
// input keeps the text.
TEST(ParametreZipSaveDialog, UnClicDansLePanneauEditeSonTexte) {
  QWidget fenetre;
  fenetre.resize(400, 60);
  auto* panneau = new TPanelEdit(&fenetre);
  panneau->setGeometry(10, 10, 300, 25);
  panneau->setText(QStringLiteral(" /b/eleves.mdb"));
  fenetre.show();
  QApplication::setActiveWindow(&fenetre);
  // The window must be active for the input field to get the keyboard.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  IControleFacadeEdition* facade = nullptr;
  ASSERT_EQ(panneau->QueryInterface(IControleFacadeEdition::IID, reinterpret_cast<void**>(&facade)), S_OK_);
  QRect zone;
  // Filled by reference, in the panel's coordinates.
  facade->ZoneEdition(zone);
  EXPECT_EQ(zone, panneau->contentsRect());
  for (const bool valider : {true, false}) {
    SCOPED_TRACE(valider);
    QRect ouChamp;
    // Neither this nor the empty rectangle can match the checks below if the step has not run.
    int longueurMax = -1;
    Ensuite([&] {
      // Gives the field of the input in progress, so it is asked for once the click has started
      // one.
      auto* champ = dynamic_cast<QLineEdit*>(ControleDynamiqueSaisie());
      ASSERT_NE(champ, nullptr);
      // Brought to the panel's coordinates, to be compared with the editing zone.
      ouChamp = QRect(champ->mapTo(panneau, QPoint()), champ->size());
      longueurMax = champ->maxLength();
      if (valider) EnregistrerCapture(fenetre, QStringLiteral("TPanelEdit-Saisie"));
      // The typed path then replaces the whole text, leading space included.
      champ->selectAll();
      QTest::keyClicks(champ, QStringLiteral("/b/autre.mdb"));
      QTest::keyClick(champ, valider ? Qt::Key_Return : Qt::Key_Escape);
    });
    // Returns once the input is over, so the values noted by the step can be checked straight
    // away.
    QTest::mouseClick(panneau, Qt::LeftButton);
    EXPECT_EQ(ouChamp, zone);
    EXPECT_EQ(longueurMax, TPanelEdit::KLongueurMax);
    EXPECT_EQ(panneau->text(), QStringLiteral("/b/autre.mdb"));
  }
}

}  // namespace
