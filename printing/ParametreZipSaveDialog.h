#pragma once
// The save dialog of a compacted base: the check-box save dialog with, in its top container,
// the label "Base à compacter", an edit panel showing the base (a click edits it in place) and
// a "Parcourir" button whose open dialog chooses the base and names the archive after it; the
// four options "Avec les photos", "Avec les lettres types", "Avec les courriers archivés" and
// "Avec les documents joints" in the group "Options de compactage".

#include <QLabel>
#include <QString>

#include "foundation/kernel/Interfaces.h"
#include "printing/DialogueFichiers.h"
#include "ui/controls/KrbsSkinCtrls.h"

class QPushButton;

KR_RESOURCESTRING(ZipSave_RS_BaseACompacter, "Base à compacter");
KR_RESOURCESTRING(ZipSave_RS_Parcourir, "Parcourir");
KR_RESOURCESTRING(ZipSave_RS_OptionsDeCompactage, "Options de compactage");
KR_RESOURCESTRING(ZipSave_RS_AvecLesPhotos, "Avec les photos");
KR_RESOURCESTRING(ZipSave_RS_AvecLesLettresTypes, "Avec les lettres types");
KR_RESOURCESTRING(ZipSave_RS_AvecLesCourriersArchives, "Avec les courriers archivés");
KR_RESOURCESTRING(ZipSave_RS_AvecLesDocumentsJoints, "Avec les documents joints");

// A panel that shows a text and edits it in place: a click starts a text input over its client
// rectangle (its edit zone, IControleFacadeEdition), at most 255 characters; a validated text
// replaces the panel's.
class TPanelEdit : public QLabel, public IControleFacadeEdition {
 public:
  static constexpr int KLongueurMax = 255;
  explicit TPanelEdit(QWidget* parent = nullptr);

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  // The panel's client rectangle.
  void ZoneEdition(QRect& ARect) override { ARect = contentsRect(); }

  // The in-place input, as a click starts it; true when a text was validated.
  bool Editer();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The open dialog of "Parcourir": when it shows, it moves to half the width and a quarter of
// the height of the monitor of the active window (else of its owner's window, else the first).
class TParcourirOpenDialog : public QFileDialog {
 public:
  explicit TParcourirOpenDialog(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};

class TParametreZipSaveDialog : public TCustomCheckBoxSaveDialog {
 public:
  static constexpr int KLargeurGauche = 93;
  static constexpr int KLargeurDroite = 90;
  explicit TParametreZipSaveDialog(QWidget* parent = nullptr);

  [[nodiscard]] TPanelEdit* PanelEdit() const { return FPanelEdit; }
  [[nodiscard]] QLabel* LabelBase() const { return FLabel; }
  [[nodiscard]] QPushButton* BoutonParcourir() const { return FParcourir; }
  [[nodiscard]] TParcourirOpenDialog* ParcourirOpenDialog() const { return FParcourirDialog; }
  [[nodiscard]] QGroupBox* GroupBoxParametre() const { return Groupe(); }
  [[nodiscard]] QCheckBox* Parametre01() const { return Case(0); }
  [[nodiscard]] QCheckBox* Parametre02() const { return Case(1); }
  [[nodiscard]] QCheckBox* Parametre03() const { return Case(2); }
  [[nodiscard]] QCheckBox* Parametre04() const { return Case(3); }
  [[nodiscard]] QCheckBox* Parametre05() const { return Case(4); }

  // The archive named after a base: its path without its extension, then the extension in
  // parentheses, then ".zip" ("/b/eleves.mdb" -> "/b/eleves(mdb).zip"); a base without an
  // extension: its path and ".zip".
  [[nodiscard]] static QString NomArchive(const QString& base);
  // The archive's name the dialog holds (the file-name field shows it without its folder);
  // empty until a base was chosen.
  [[nodiscard]] QString NomFichier() const { return FNomFichier; }

  // What "Parcourir" does: the open dialog, then on OK the base in the edit panel and the
  // archive's name in the file-name field. True when a base was chosen.
  bool Parcourir();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* FLabel;
  TPanelEdit* FPanelEdit;
  QPushButton* FParcourir;
  TParcourirOpenDialog* FParcourirDialog;
  QString FNomFichier;
};
