#pragma once
// The old-style folder chooser: Qt's own (non-native) open dialog made to show folders only
// (a file name and a filter no file matches), its file-name and file-type fields and its OK
// button hidden, and an action button "ButtonAction" on a panel "PanelNew" in the Cancel
// button's place (Cancel moving to its left) that takes the folder browsed, or the sub-folder
// selected in it. FileName and Filter are the dialog's own and read "NE PAS TOUCHER".

#include <QFileDialog>
#include <QString>

#include "foundation/kernel/KrExceptions.h"

class QPushButton;

KR_RESOURCESTRING(ChoixRepertoire_RS_NePasToucher, "NE PAS TOUCHER");

class TChoixRepertoireDialog : public QFileDialog {
 public:
  // The file name and the filter that keep every file out of the list.
  static constexpr const char* KFichierBidon = "TEXTEBIDON7894456quinaaucunechancedexister.zzz";
  static constexpr const char* KFiltreBidon = "Fichiers bidon (*.zzz123456789)|*.zzz123456789";
  // The longest sub-folder name the selection takes.
  static constexpr int KLongueurSousRepertoireMax = 127;

  explicit TChoixRepertoireDialog(QWidget* parent = nullptr);

  // The action button's caption; empty: the OK button's.
  [[nodiscard]] QString LabelToButtonAction() const { return FLabelToButtonAction; }
  void SetLabelToButtonAction(const QString& texte);
  // The folder browsed, then the one chosen, ending with "/".
  [[nodiscard]] QString FullPath() const { return FFullPath; }
  // With it (the default), the chosen folder becomes the process's current folder.
  bool ActualiseCurrentDir = true;
  // The folder the dialog opens on (empty: the process's current folder).
  QString InitialDir;
  // The name of the sub-folder selected in the list (at most 127 characters); empty when none.
  [[nodiscard]] QString SousRepertoireSelectionne() const { return FSousRepertoire; }

  [[nodiscard]] QWidget* PanelNew() const { return FPanelNew; }
  [[nodiscard]] QPushButton* ButtonAction() const { return FButtonAction; }
  // Qt's OK button, hidden and disabled once the dialog was shown (null before).
  [[nodiscard]] QPushButton* BoutonOk() const { return FOk; }

  // The dialog's own: they read "NE PAS TOUCHER", and writes are ignored.
  [[nodiscard]] static QString FileName() { return LoadResString(ChoixRepertoire_RS_NePasToucher); }
  [[nodiscard]] static QString Filter() { return LoadResString(ChoixRepertoire_RS_NePasToucher); }
  void SetFileName(const QString&) {}
  void SetFilter(const QString&) {}

  // Shows the dialog on InitialDir; true when a folder was chosen (FullPath).
  bool Execute();

  void done(int resultat) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Installer();
  void DossierChange(const QString& dossier);
  void SelectionChange();
  void Action();

  QString FLabelToButtonAction;
  QString FFullPath;
  QString FSousRepertoire;
  QString FTexteOk;  // the OK button's caption, once it is hidden
  QPushButton* FOk = nullptr;
  QWidget* FPanelNew;
  QPushButton* FButtonAction;
  bool FInstalle = false;
};
