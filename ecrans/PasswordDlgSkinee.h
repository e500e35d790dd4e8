#pragma once
// The skinned login dialog: an identifier and a password checked against the relay's user base
// (EssayerConnexion), shown modally up to three times by DemanderConnexionEcran, the routine the
// screens' registration installs for DemanderConnexion.
//
// The caption is the caller's title (or "Connexion à <application> V<version>"); showing the
// dialog does not replace it. With the command-line switch "autologin" the dialog is not shown
// and the texts given are tried: an empty identifier, or three refusals, end with 0. Texts
// typed are upper-cased when a field is left and on OK; the password is wiped after each
// attempt and never traced. Main thread only.

#include <QString>
#include <cstdint>

#include "ecrans/BoucleModale.h"
#include "foundation/kernel/ResourceStrings.h"
#include "ui/fenetres/KrSkinFormArrondie.h"

class QLabel;
class TKrbsSkinButton;
class TKrbsSkinEdit;
class TKrbsSkinPasswordEdit;

KR_RESOURCESTRING(PasswordDlgSkinee_RS_Valider, "Valider");
KR_RESOURCESTRING(PasswordDlgSkinee_RS_Annuler, "Annuler");

class TPasswordDlgSkinee : public TKrSkinFormArrondie {
 public:
  static constexpr int KLongueurIdentifiant = 32;

  explicit TPasswordDlgSkinee(QWidget* AOwner = nullptr);
  ~TPasswordDlgSkinee() override;

  // Shows the dialog modally; 1 for OK, 2 otherwise.
  int ShowModal();
  // The routine: the authenticated user's ident, 0 when none (see the header's comment).
  uint32_t DemanderConnexion(const QString& ATitre, const QString& AIdentifiant, const QString& AMotDePasse,
                             uint32_t& ANumeroArticle, bool AIdentifiantFixe, bool AMemoriser,
                             bool ASansControleProfil);

  [[nodiscard]] QLabel* Label1() const { return FLabel1; }
  [[nodiscard]] QLabel* Label2() const { return FLabel2; }
  [[nodiscard]] TKrbsSkinEdit* EditLogin() const { return FEditLogin; }
  [[nodiscard]] TKrbsSkinPasswordEdit* EditMotDePasse() const { return FEditMotDePasse; }
  [[nodiscard]] TKrbsSkinButton* OKBtn() const { return FOKBtn; }
  [[nodiscard]] TKrbsSkinButton* CancelBtn() const { return FCancelBtn; }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  void Terminer(int AResultat);
  void MettreEnMajuscules();

  QLabel* FLabel2;
  TKrbsSkinEdit* FEditLogin;
  QLabel* FLabel1;
  TKrbsSkinPasswordEdit* FEditMotDePasse;
  TKrbsSkinButton* FOKBtn;
  TKrbsSkinButton* FCancelBtn;
  TBoucleModale FBoucle;
  bool FIdentifiantFixe = false;
};

// The routine installed in CrochetDemanderConnexion: one dialog for the call.
uint32_t DemanderConnexionEcran(const QString& titre, const QString& login, const QString& motDePasse,
                                uint32_t& numeroArticle, bool verrouillerLogin, bool affecterUtilisateurConnecte,
                                bool ignorerProfil);
