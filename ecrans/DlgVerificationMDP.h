#pragma once
// The password dialog of the relay's connection steps: modeless, it shows what its verifier
// (IGestionVerificationMDPReseau) gives, hands it the user name and the password typed
// (upper-cased), and tells it of a cancellation. After OK the dialog takes no input until its
// owner calls AutoriserSaisie.
//
// One dialog serves the program (DemanderVerificationMDPEcran, the routine the screens'
// registration installs); the connection steps grey, hide and free it through
// EtatVerificationMDPEcran. Main thread only.

#include <QPointer>

#include "bases/administration/VerificationMDP.h"
#include "ui/fenetres/KrSkinFormArrondie.h"

class QLabel;
class TKrbsSkinButton;
class TKrbsSkinEdit;
class TKrbsSkinPasswordEdit;

class TDlgVerificationMDP : public TKrSkinFormArrondie {
 public:
  explicit TDlgVerificationMDP(QWidget* AOwner = nullptr);
  ~TDlgVerificationMDP() override;

  // Not owned; null: OK only upper-cases the password.
  void SetVerificateur(IGestionVerificationMDPReseau* AVerificateur) { FVerificateur = AVerificateur; }
  [[nodiscard]] IGestionVerificationMDPReseau* Verificateur() const { return FVerificateur; }

  // What showing does (texts, the verifier's information, password emptied, input allowed);
  // done again when the dialog is asked for while shown.
  void Preparer();
  void InterdireSaisie();
  void AutoriserSaisie();

  void Valider();
  void Abandonner();

  [[nodiscard]] QLabel* LabelMotDePasse() const { return FLabelMotDePasse; }
  [[nodiscard]] QLabel* LabelIdentifiant() const { return FLabelIdentifiant; }
  [[nodiscard]] TKrbsSkinPasswordEdit* EditMotDePasse() const { return FEditMotDePasse; }
  [[nodiscard]] TKrbsSkinEdit* PUserName() const { return FUserName; }
  [[nodiscard]] QWidget* PanelBoutons() const { return FPanelBoutons; }
  [[nodiscard]] TKrbsSkinButton* BtnOK() const { return FBtnOK; }
  [[nodiscard]] TKrbsSkinButton* BtnCancel() const { return FBtnCancel; }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  IGestionVerificationMDPReseau* FVerificateur = nullptr;
  QLabel* FLabelMotDePasse;
  QLabel* FLabelIdentifiant;
  TKrbsSkinPasswordEdit* FEditMotDePasse;
  QWidget* FPanelBoutons;
  TKrbsSkinButton* FBtnCancel;
  TKrbsSkinButton* FBtnOK;
  TKrbsSkinEdit* FUserName;
};

// The program's dialog (null when none was asked for, or after it was freed).
[[nodiscard]] TDlgVerificationMDP* DialogueVerificationMDP();
// Creates the dialog when needed (hidden), gives it the verifier, allows its input and shows it.
void DemanderVerificationMDPEcran(IGestionVerificationMDPReseau* AVerificateur);
// Greys (shown, no input), hides or frees the dialog; nothing when there is none.
void EtatVerificationMDPEcran(TypeEtatVerificationMDP AEtat);
