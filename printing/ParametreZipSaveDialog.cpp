/*
 * Adds to a save dialog a top row from which the user picks the base to compact. Parcourir runs
 * the open dialog, shows the chosen path in the edit panel, derives the archive's name with
 * NomArchive, keeps it in FNomFichier and puts its last part in the file-name field. A click on
 * the panel edits its text in place, which changes the panel alone and not the archive's name. The
 * widgets are created once in the constructor and belong to their Qt parents.
 */
#include "printing/ParametreZipSaveDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "ui/saisie/Saisies.h"

// --- TPanelEdit ---

TPanelEdit::TPanelEdit(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("PanelEdit"));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

int32_t TPanelEdit::QueryInterface(const TGUID& iid, void** obj) {
  // A null obj leaves nowhere to write, so the call just reports failure; an unknown identifier
  // also sets *obj to null.
  if (obj == nullptr) return E_NOINTERFACE_;
  // The panel has several base classes, so the cast to the requested interface adjusts the
  // address. No reference is counted: the widget lives as long as its Qt parent keeps it.
  if (iid == IControleFacadeEdition::IID) {
    *obj = static_cast<IControleFacadeEdition*>(this);
    return S_OK_;
  }
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return S_OK_;
  }
  *obj = nullptr;
  return E_NOINTERFACE_;
}

bool TPanelEdit::Editer() {
  // The input works on a copy, so a cancelled edit leaves the panel's text as it was.
  QString texte = text();
  uint8_t touche = 0;
  if (!SaisirChaineDansControle(this, KLongueurMax, false, false, nullptr, touche, texte)) return false;
  setText(texte);
  return true;
}

void TPanelEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The release must fall inside the panel: pressing, dragging out and letting go starts no edit.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) (void)Editer();
}

// --- TParcourirOpenDialog ---

TParcourirOpenDialog::TParcourirOpenDialog(QWidget* parent) : QFileDialog(parent) {
  setObjectName(QStringLiteral("ParcourirOpenDialog"));
  // Qt's own dialog is required, since the move in showEvent acts on the widget and would not
  // place a native dialog.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
}

void TParcourirOpenDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  QScreen* ecran = nullptr;
  // The dialog may already be the active window while it shows; it is skipped so that the monitor
  // is that of the window the user came from.
  if (QWidget* active = QApplication::activeWindow(); active && active != this) ecran = active->screen();
  if (!ecran && parentWidget()) ecran = parentWidget()->window()->screen();
  if (!ecran && !QGuiApplication::screens().isEmpty()) ecran = QGuiApplication::screens().first();
  if (!ecran) return;
  const QRect g = ecran->geometry();
  // This places the top left corner, not the centre. On a 1920 x 1080 monitor whose origin is
  // (1920, 0), the dialog goes to (2880, 270).
  move(g.x() + g.width() / 2, g.y() + g.height() / 4);
}

// --- TParametreZipSaveDialog ---

TParametreZipSaveDialog::TParametreZipSaveDialog(QWidget* parent) : TCustomCheckBoxSaveDialog(parent) {
  PanelHautVisible = true;
  HauteurHaut = 25;
  auto* gauche = new QWidget(ConteneurHaut());
  gauche->setObjectName(QStringLiteral("PanelGauche"));
  FLabel = new QLabel(LoadResString(ZipSave_RS_BaseACompacter), gauche);
  FLabel->setObjectName(QStringLiteral("LabelBase"));
  // 93 pixels, or what the label needs in a larger font.
  gauche->setFixedWidth(std::max(KLargeurGauche, FLabel->sizeHint().width() + 6));
  FPanelEdit = new TPanelEdit(ConteneurHaut());
  auto* droite = new QWidget(ConteneurHaut());
  droite->setObjectName(QStringLiteral("PanelDroite"));
  droite->setFixedWidth(KLargeurDroite);
  FParcourir = new QPushButton(LoadResString(ZipSave_RS_Parcourir), droite);
  FParcourir->setObjectName(QStringLiteral("ButtonParcourir"));
  // Without this, Enter in the dialog could press the browse button instead of the default one.
  FParcourir->setAutoDefault(false);
  auto* boutonDroite = new QHBoxLayout(droite);
  boutonDroite->setContentsMargins(0, 0, 0, 0);
  boutonDroite->addWidget(FParcourir);
  auto* ligne = new QHBoxLayout(ConteneurHaut());
  ligne->setContentsMargins(0, 0, 0, 0);
  ligne->addWidget(gauche);
  // The stretch of 1 gives the panel the width left between the two fixed side panels.
  ligne->addWidget(FPanelEdit, 1);
  ligne->addWidget(droite);
  FParcourirDialog = new TParcourirOpenDialog(this);
  Groupe()->setTitle(LoadResString(ZipSave_RS_OptionsDeCompactage));
  const QString options[] = {LoadResString(ZipSave_RS_AvecLesPhotos), LoadResString(ZipSave_RS_AvecLesLettresTypes),
                             LoadResString(ZipSave_RS_AvecLesCourriersArchives),
                             LoadResString(ZipSave_RS_AvecLesDocumentsJoints)};
  for (int i = 0; i < 4; ++i) Case(i)->setText(options[i]);
  connect(FParcourir, &QPushButton::clicked, this, [this] { (void)Parcourir(); });
}

QString TParametreZipSaveDialog::NomArchive(const QString& base) {
  const QFileInfo f(base);
  const QString extension = f.suffix();
  // A name that is only a dot and an extension, such as ".mdb", would leave nothing before the
  // parentheses, so it becomes ".mdb.zip". The suffix comes from the file name alone: a dot in a
  // folder's name does not count.
  if (extension.isEmpty() || f.fileName() == QLatin1Char('.') + extension) return base + QStringLiteral(".zip");
  // The cut removes the extension and its dot: "/b/eleves.mdb" has 13 characters, 13 - 3 - 1 = 9
  // keeps "/b/eleves". Only the last extension moves, so "a.tar.gz" gives "a.tar(gz).zip".
  return base.left(base.size() - extension.size() - 1) + QLatin1Char('(') + extension + QStringLiteral(").zip");
}

bool TParametreZipSaveDialog::Parcourir() {
  // setOptions replaces the whole set, so the non-native flag must be added again to the options
  // taken from this dialog.
  FParcourirDialog->setOptions(options() | QFileDialog::DontUseNativeDialog);
  // A cancelled choice returns before the panel, the held name or the file-name field is touched.
  if (FParcourirDialog->exec() != QDialog::Accepted || FParcourirDialog->selectedFiles().isEmpty()) return false;
  const QString base = FParcourirDialog->selectedFiles().first();
  // The leading space is part of the panel's text, so that text is not the exact path.
  FPanelEdit->setText(QLatin1Char(' ') + base);
  FNomFichier = NomArchive(base);
  selectFile(QFileInfo(FNomFichier).fileName());
  return true;
}

void TParametreZipSaveDialog::showEvent(QShowEvent* event) {
  TCustomCheckBoxSaveDialog::showEvent(event);
  // The label sits in a panel without a layout, so it is placed and sized by hand.
  FLabel->move(0, 5);
  FLabel->adjustSize();
}
