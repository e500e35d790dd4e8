#pragma once
// Choosing files and folders: Qt's own (non-native) file dialog, with an OK caption of the
// caller's, containers and check boxes placed in its layout, and ready-made operations (choose
// a folder, one or several files, a file to save, save under a name with the folder prepared
// and tidied, delete a file, open a folder in the file manager).

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "foundation/kernel/KrExceptions.h"

class QCheckBox;
class QGroupBox;

KR_RESOURCESTRING(DialogueFichiers_RS_Fichiers, "Fichiers");
KR_RESOURCESTRING(DialogueFichiers_RS_EnregistrerLesFichiers, "Enregistrer les fichiers");
KR_RESOURCESTRING(DialogueFichiers_RS_Sous, "sous");
KR_RESOURCESTRING(DialogueFichiers_RS_EnregistrerDans, "Enregistrer dans");
KR_RESOURCESTRING(DialogueFichiers_RS_Valider, "Valider");
KR_RESOURCESTRING(DialogueFichiers_RS_Parametres, "Paramètres");
KR_RESOURCESTRING(DialogueFichiers_RS_Parametre, "Parametre ");

// Options of the file dialogs.
enum TOptionDialogue : uint32_t {
  ofOverwritePrompt = 1 << 0,  // ask before replacing an existing file
  ofHideReadOnly = 1 << 1,
  ofAllowMultiSelect = 1 << 2,
  ofPathMustExist = 1 << 3,
  ofFileMustExist = 1 << 4,
  ofEnableSizing = 1 << 5,
};
using TOptionsDialogue = uint32_t;

// "desc|pattern|desc|pattern" to Qt's "desc (pattern);;desc (pattern)".
[[nodiscard]] QString FiltreQt(const QString& filtre);

// A file dialog with a top and a middle container placed in its layout (above the folder
// bar, and below the file list).
class TCustomConteneursOpenDialog : public QFileDialog {
 public:
  explicit TCustomConteneursOpenDialog(QWidget* parent = nullptr);

  [[nodiscard]] QWidget* ConteneurHaut() const { return FConteneurHaut; }
  [[nodiscard]] QWidget* ConteneurMilieu() const { return FConteneurMilieu; }
  bool PanelHautVisible = true;
  bool PanelMilieuVisible = true;
  int HauteurHaut = 50;
  int HauteurMilieu = 50;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* FConteneurHaut;
  QWidget* FConteneurMilieu;
};

// Ten check boxes "Parametre 1" to "Parametre 10" in a group box of the middle container; the
// first NombreDeParametre (at most 10) are shown.
class TCustomCheckBoxOpenDialog : public TCustomConteneursOpenDialog {
 public:
  static constexpr int KNombreCases = 10;
  explicit TCustomCheckBoxOpenDialog(QWidget* parent = nullptr);

  [[nodiscard]] int NombreDeParametre() const { return FNombreDeParametre; }
  void SetNombreDeParametre(int n);
  [[nodiscard]] QCheckBox* Case(int i) const { return FCases[static_cast<size_t>(i)]; }
  [[nodiscard]] QGroupBox* Groupe() const { return FGroupe; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QGroupBox* FGroupe;
  std::array<QCheckBox*, KNombreCases> FCases{};
  int FNombreDeParametre = 4;
};

// The same, shown as a save dialog.
class TCustomCheckBoxSaveDialog : public TCustomCheckBoxOpenDialog {
 public:
  explicit TCustomCheckBoxSaveDialog(QWidget* parent = nullptr) : TCustomCheckBoxOpenDialog(parent) {
    setAcceptMode(QFileDialog::AcceptSave);
  }
};

class TKrDialogueFichiers {
 public:
  static bool ChoisirRepertoire(QString& nomPath, const QString& titre, bool actualiseCurrentDir, QWidget* owner,
                                const QString& labelButton);
  static bool ChoisirFichier(QString& nomFile, const QString& filtre, QWidget* owner, TOptionsDialogue options,
                             const QString& labelButton, const QString& titre, const QString& initialRep,
                             const QString& extension);
  static bool ChoisirFichiers(QStringList& fichiers, const QString& filtre, QWidget* owner, TOptionsDialogue options,
                              const QString& labelButton, const QString& titre, const QString& initialRep,
                              const QString& extension);
  static bool ChoisirFichierPourSauvegarde(QString& nomFile, const QString& filtre, QWidget* owner,
                                           TOptionsDialogue options, const QString& labelButton,
                                           const QString& titre, const QString& initialRep, const QString& extension);
  // The compacted base's save dialog (TParametreZipSaveDialog) without its top container; the
  // group box titled titreGroupe (empty: "Options de compactage"); the first five boxes (at
  // most) take the texts and states given; on OK their states come back.
  static bool ChoisirFichierPourSauvegardeAvecBoitesACocher(QString& nomFile, const QString& filtre, QWidget* owner,
                                                            TOptionsDialogue options, const QString& titre,
                                                            const QString& initialRep, int dernierIndice,
                                                            QList<bool>& coches, const QStringList& textes,
                                                            const QString& titreGroupe, const QString& extension);
  // The documents folder + "/" + the type in upper case.
  [[nodiscard]] static QString RepertoireFichierLocalParDefaut(const QString& typeFichier);
  // True when it created the folder (or, failing that, the default local one, which then
  // replaces it); an existing path is left alone (false). Empty when neither could be made.
  static bool PreparerRepertoire(QString& nomRepertoire, const QString& typeFichier);
  // The name made ASCII, the folder prepared, the save dialog; nomFichier comes back as the
  // chosen path without its extension and nomRepertoire as the chosen folder (empty on
  // cancel). A folder made for the dialog is removed again, when still empty, unless the
  // file was saved inside it.
  static bool EnregistrerLeFichierSous(QString& nomRepertoire, QString& nomFichier, const QString& extension,
                                       const QString& typeFichier, bool confirmationEcrasement);
  static bool EnregistrerLesFichiersDans(QString& nomRepertoire, const QString& typeFichier, bool actualiseCurrentDir);
  // Deletes the file (a symbolic link as a link); false when there is none or it stays.
  static bool SupprimerFichierExistant(const QString& nomFichier);
  static void OuvertureExplorateur(const QString& repertoire);

 private:
  // The folders PreparerRepertoire made, outermost first (for the clean-up).
  static bool Preparer(QString& nomRepertoire, const QString& typeFichier, QStringList& crees);
  static void Nettoyer(const QStringList& crees, const QString& dossierChoisi);
};
