/*
 * Reshapes Qt's file dialog into a folder chooser and keeps the chosen path up to date while the
 * user browses. The widgets are rearranged once, at the first show; from then on, entering a
 * folder or changing the selection updates the path or sub-folder and enables the action button
 * only for an existing folder. Clicking that button builds the final path and closes the dialog,
 * going round Qt's own file acceptance.
 */
#include "printing/ChoixRepertoireDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include "printing/DialogueFichiers.h"

namespace {

QString AvecSeparateur(const QString& dossier) {
  // cleanPath removes a trailing slash except at the root, so the result ends with exactly one.
  QString d = QDir::cleanPath(dossier);
  if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
  return d;
}

}  // namespace

TChoixRepertoireDialog::TChoixRepertoireDialog(QWidget* parent) : QFileDialog(parent) {
  // The native dialog has no child widgets, and Installer needs to find and move them.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  setNameFilter(FiltreQt(QString::fromLatin1(KFiltreBidon)));
  setDefaultSuffix(QStringLiteral("zzz"));
  selectFile(QString::fromLatin1(KFichierBidon));
  FPanelNew = new QWidget(this);
  FPanelNew->setObjectName(QStringLiteral("PanelNew"));
  FButtonAction = new QPushButton(FPanelNew);
  FButtonAction->setObjectName(QStringLiteral("ButtonAction"));
  auto* l = new QHBoxLayout(FPanelNew);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(FButtonAction);
  // Qt emits this when the user enters a folder; Execute and showEvent set the path themselves for
  // the starting folder.
  connect(this, &QFileDialog::directoryEntered, this, [this](const QString& d) { DossierChange(d); });
  connect(FButtonAction, &QPushButton::clicked, this, [this] { Action(); });
}

void TChoixRepertoireDialog::SetLabelToButtonAction(const QString& texte) {
  FLabelToButtonAction = texte;
  // Before the first show the OK button's caption is not known yet, so the text is only stored and
  // Installer applies it.
  if (FInstalle) FButtonAction->setText(texte.isEmpty() ? FTexteOk : texte);
}

bool TChoixRepertoireDialog::Execute() {
  const QString depart = InitialDir.isEmpty() ? QDir::currentPath() : InitialDir;
  setDirectory(depart);
  FFullPath = AvecSeparateur(directory().absolutePath());
  FSousRepertoire.clear();
  // After a cancel FFullPath still holds the last folder browsed, so callers must test the result
  // before using it.
  return exec() == QDialog::Accepted;
}

void TChoixRepertoireDialog::showEvent(QShowEvent* event) {
  // Done before the base class shows the dialog, and once only, since it moves widgets and adds a
  // connection.
  if (!FInstalle) Installer();
  FFullPath = AvecSeparateur(directory().absolutePath());
  SelectionChange();
  QFileDialog::showEvent(event);
}

// Qt's dialog lays itself out in a grid; its file-name and file-type rows go, and the button
// box's place takes a row of its own: Cancel, then the action panel at the right.
void TChoixRepertoireDialog::Installer() {
  FInstalle = true;
  // The widgets are looked up by the object names Qt gives them internally. Each result is tested,
  // so a name that is not found skips its step.
  auto* boutons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* ok = boutons ? boutons->button(QDialogButtonBox::Open) : nullptr;
  QPushButton* annuler = boutons ? boutons->button(QDialogButtonBox::Cancel) : nullptr;
  for (const char* nom : {"fileNameLabel", "fileTypeLabel"})
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(nom))) w->hide();
  for (const char* nom : {"fileNameEdit", "fileTypeCombo"}) {
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(nom))) {
      w->hide();
      w->setEnabled(false);
    }
  }
  if (ok) {
    // Out of the box too: Qt's dialog no longer finds it to enable it again as the list changes.
    FOk = ok;
    FTexteOk = ok->text();
    boutons->removeButton(ok);  // which leaves it without a parent: the dialog owns it
    ok->setParent(this);
    ok->hide();
    ok->setEnabled(false);
    ok->setDefault(false);
    ok->setAutoDefault(false);
  }
  FButtonAction->setText(FLabelToButtonAction.isEmpty() ? FTexteOk : FLabelToButtonAction);
  // Enter now triggers the action button, the hidden OK button having given up its default role.
  FButtonAction->setDefault(true);
  auto* barre = new QWidget(this);
  barre->setObjectName(QStringLiteral("BarreBoutons"));
  auto* ligne = new QHBoxLayout(barre);
  ligne->setContentsMargins(0, 0, 0, 0);
  ligne->addStretch(1);
  if (boutons) {
    // Qt stacks this box vertically beside the file fields; in the bar it has to run along the
    // row.
    boutons->setOrientation(Qt::Horizontal);
    ligne->addWidget(boutons);
  }
  ligne->addWidget(FPanelNew);
  if (annuler) FPanelNew->setFixedSize(annuler->sizeHint());
  if (auto* grille = qobject_cast<QGridLayout*>(layout())) {
    // A row index equal to rowCount adds a new row below the existing ones.
    int ligneBoutons = grille->rowCount();
    if (boutons && grille->indexOf(boutons) >= 0) {
      int r = 0, c = 0, rs = 0, cs = 0;
      grille->getItemPosition(grille->indexOf(boutons), &r, &c, &rs, &cs);
      ligneBoutons = r;
      delete grille->takeAt(grille->indexOf(boutons));
    }
    grille->addWidget(barre, ligneBoutons, 0, 1, std::max(1, grille->columnCount()));
  }
  // The selection in the list, whichever view shows it (both share one selection model).
  if (auto* vue = findChild<QAbstractItemView*>(QStringLiteral("listView")); vue && vue->selectionModel())
    connect(vue->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChange(); });
}

void TChoixRepertoireDialog::DossierChange(const QString& dossier) {
  // The path must change first, because SelectionChange tests folders against it.
  FFullPath = AvecSeparateur(dossier);
  SelectionChange();
}

void TChoixRepertoireDialog::SelectionChange() {
  QModelIndexList choisis;
  if (auto* vue = findChild<QAbstractItemView*>(QStringLiteral("listView")); vue && vue->selectionModel())
    choisis = vue->selectionModel()->selectedRows();
  if (choisis.isEmpty()) {
    FSousRepertoire.clear();
    // With nothing selected, the choice is the browsed folder itself.
    FButtonAction->setEnabled(QFileInfo(FFullPath).isDir());
    return;
  }
  // Only the first selected row counts, and the folder test below uses the name after it is cut.
  FSousRepertoire = choisis.first().data(Qt::DisplayRole).toString().left(KLongueurSousRepertoireMax);
  // FFullPath ends with a slash, so the name can be appended directly: "/data/" and "reports" give
  // "/data/reports".
  FButtonAction->setEnabled(QFileInfo(FFullPath + FSousRepertoire).isDir());
}

void TChoixRepertoireDialog::Action() {
  // The path is rebuilt from the dialog's current folder, then extended by the selected
  // sub-folder, so it ends with a slash in both cases.
  QString chemin = AvecSeparateur(directory().absolutePath());
  if (!FSousRepertoire.isEmpty()) chemin = AvecSeparateur(chemin + FSousRepertoire);
  FFullPath = chemin;
  // This changes the folder for the whole process, and relative paths used elsewhere then resolve
  // from it.
  if (ActualiseCurrentDir) QDir::setCurrent(FFullPath);
  // Calls done directly because QFileDialog::accept would check the file name, and the dummy one
  // matches no file.
  done(QDialog::Accepted);
}

void TChoixRepertoireDialog::done(int resultat) {
  // A tooltip still open over the list could otherwise stay on screen after the dialog closes.
  QToolTip::hideText();
  QFileDialog::done(resultat);
}
