/*
 * Asks for an identifier and a password in a modal window and tries them until a login succeeds,
 * the user cancels or the attempts run out. DemanderConnexion drives the work: it fills the
 * fields, runs ShowModal for each round, then hands the texts to EssayerConnexion. ShowModal stays
 * in FBoucle until Terminer supplies a result, which the two buttons and closeEvent do. With the
 * "autologin" switch the same loop body runs without ShowModal, so steps normally done by events
 * are done there explicitly. DemanderConnexionEcran creates one dialog per call.
 */
#include "ecrans/PasswordDlgSkinee.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QKeyEvent>
#include <QLabel>

#include "bases/administration/DemandeConnexion.h"
#include "bases/administration/VerificationMDP.h"
#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/LibellesDialogue.h"
#include "foundation/application/CmdLine.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/io/KrPath.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/values/ChampsCryptes.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/I_GestionSkin.h"

namespace {

void Vider(QLineEdit* AEdit) {
  QString texte = AEdit->text();
  EffacerTexte(texte);
  AEdit->clear();
}

}  // namespace

// Label texts and button captions are not set here: showEvent loads them at each showing. The
// child widgets have this dialog as parent, so Qt deletes them with it.
TPasswordDlgSkinee::TPasswordDlgSkinee(QWidget* AOwner) : TKrSkinFormArrondie(AOwner) {
  setObjectName(QStringLiteral("PasswordDlgSkinee"));
  SetCaption(LoadResString(VerificationMDP_RS_Connexion));
  SetAide(false);
  SetConfiguration(false);
  SetMaximiser(false);
  SetFermer(true);
  SetClientWidth(260);
  SetClientHeight(140);
  const QPoint o = OrigineClient();
  FLabel2 = new QLabel(this);
  FLabel2->setGeometry(o.x() + 16, o.y() + 10, 228, 14);
  FEditLogin = new TKrbsSkinEdit(this);
  FEditLogin->setObjectName(QStringLiteral("EditLogin"));
  FEditLogin->setGeometry(o.x() + 16, o.y() + 26, 228, 21);
  FEditLogin->setMaxLength(KLongueurIdentifiant);
  FLabel1 = new QLabel(this);
  FLabel1->setGeometry(o.x() + 16, o.y() + 56, 228, 14);
  FEditMotDePasse = new TKrbsSkinPasswordEdit(this);
  FEditMotDePasse->setObjectName(QStringLiteral("EditMotDePasse"));
  FEditMotDePasse->setGeometry(o.x() + 16, o.y() + 72, 228, 23);
  FOKBtn = new TKrbsSkinButton(this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetModalResult(mrOk);
  FOKBtn->SetCharteGraphique(false);
  FOKBtn->setGeometry(o.x() + 88, o.y() + 106, 75, 26);
  FCancelBtn = new TKrbsSkinButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetCancel(true);
  FCancelBtn->SetModalResult(mrCancel);
  FCancelBtn->SetCharteGraphique(false);
  FCancelBtn->setGeometry(o.x() + 169, o.y() + 106, 75, 26);
  setTabOrder(FEditLogin, FEditMotDePasse);
  setTabOrder(FEditMotDePasse, FOKBtn);
  setTabOrder(FOKBtn, FCancelBtn);

  // Upper-casing comes before Terminer because DemanderConnexion reads the fields as soon as the
  // modal loop returns, and OK can be triggered without a field having lost the focus.
  FOKBtn->OnClick = [this](QObject*) {
    MettreEnMajuscules();
    Terminer(mrOk);
  };
  FCancelBtn->OnClick = [this](QObject*) { Terminer(mrCancel); };
  // The filter is installed once the four widgets exist, since eventFilter recognises them by
  // comparing pointers.
  for (QWidget* w : std::initializer_list<QWidget*>{FEditLogin, FEditMotDePasse, FOKBtn, FCancelBtn})
    w->installEventFilter(this);

  if (const IPtr<IGestionSkin> skin = GetGestionSkin()) skin->SkinnerFiche(this, 1);
}

// The fields can still be used here: Qt destroys child widgets in the base class destructors,
// which run after this body.
TPasswordDlgSkinee::~TPasswordDlgSkinee() {
  Vider(FEditMotDePasse);
  Vider(FEditLogin);
}

// Both fields are converted, so the case typed in the password has no effect: "Abc1" is tried as
// "ABC1".
void TPasswordDlgSkinee::MettreEnMajuscules() {
  for (QLineEdit* edit : std::initializer_list<QLineEdit*>{FEditLogin, FEditMotDePasse}) {
    QString texte = edit->text();
    QString majuscules = MajusculesParUnite(texte);
    // QLineEdit::setText moves the cursor and drops the undo history, so a text already in
    // capitals is left untouched.
    if (majuscules != texte) edit->setText(majuscules);
    EffacerTexte(texte);
    EffacerTexte(majuscules);
  }
}

void TPasswordDlgSkinee::Terminer(int AResultat) { FBoucle.Terminer(AResultat); }

int TPasswordDlgSkinee::ShowModal() {
  // The focus once shown: the password when the identifier is fixed.
  QWidget* focus = FIdentifiantFixe ? static_cast<QWidget*>(FEditMotDePasse) : FEditLogin;
  // The call is queued so that it runs from the event loop started below, not before the dialog
  // appears. Passing the widget as context also drops the call if the widget is destroyed first.
  QMetaObject::invokeMethod(
      focus, [focus] { focus->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
  // Whatever result is not mrOk counts as a cancellation, so callers have two values to handle.
  return FBoucle.Executer(*this, mrCancel) == mrOk ? mrOk : mrCancel;
}

// Runs at each showing, hence also between two attempts. Label texts are set before
// PlacerLibelleSurChamp, which places each label according to its text.
void TPasswordDlgSkinee::showEvent(QShowEvent* AEvent) {
  FLabel2->setText(LoadResString(VerificationMDP_RS_IdentifiantConnexion) + QStringLiteral(" :"));
  FLabel1->setText(LoadResString(DemandeConnexion_RS_MotDePasse) + QStringLiteral(" :"));
  // Each label whole in the dialog's font, just above its field.
  PlacerLibelleSurChamp(*FLabel2, *FEditLogin, 228);
  PlacerLibelleSurChamp(*FLabel1, *FEditMotDePasse, 228);
  FOKBtn->SetCaption(LoadResString(PasswordDlgSkinee_RS_Valider));
  FCancelBtn->SetCaption(LoadResString(PasswordDlgSkinee_RS_Annuler));
  FEditLogin->setMaxLength(KLongueurIdentifiant);
  // After a refusal the identifier stays and the password must be typed again. A password supplied
  // by the caller is also dropped here, so it serves only the automatic run, which never shows the
  // dialog.
  Vider(FEditMotDePasse);
  TKrSkinFormArrondie::showEvent(AEvent);
}

// The title band's close button and Escape end the modal run as a cancellation.
void TPasswordDlgSkinee::closeEvent(QCloseEvent* AEvent) {
  // Ignoring the event keeps Qt from closing the window itself; the modal loop ends through
  // Terminer instead, and DemanderConnexion can show the same object again.
  AEvent->ignore();
  Terminer(mrCancel);
}

bool TPasswordDlgSkinee::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if ((AObjet == FEditLogin || AObjet == FEditMotDePasse) && AEvent->type() == QEvent::KeyPress) {
    const auto* touche = static_cast<QKeyEvent*>(AEvent);
    // Enter, on the main keys or the keypad, moves from identifier to password and then to the OK
    // button rather than validating. Returning true stops the key from going any further.
    if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
      if (AObjet == FEditLogin)
        FEditMotDePasse->setFocus(Qt::TabFocusReason);
      else
        FOKBtn->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  // There is no return here: the field must still receive its own focus event.
  if ((AObjet == FEditLogin || AObjet == FEditMotDePasse) && AEvent->type() == QEvent::FocusOut)
    MettreEnMajuscules();
  // A filter runs ahead of its target, so this happens before the button handles the press and
  // before its OnClick.
  if ((AObjet == FOKBtn || AObjet == FCancelBtn) && AEvent->type() == QEvent::MouseButtonPress)
    TerminerSaisieDynamique(false);
  return TKrSkinFormArrondie::eventFilter(AObjet, AEvent);
}

uint32_t TPasswordDlgSkinee::DemanderConnexion(const QString& ATitre, const QString& AIdentifiant,
                                               const QString& AMotDePasse, uint32_t& ANumeroArticle,
                                               bool AIdentifiantFixe, bool AMemoriser, bool ASansControleProfil) {
  // Gives the caller a defined number even when the dialog is cancelled before a first attempt.
  ANumeroArticle = 0;
  // Kept in a variable because the refusal message below uses the same title.
  const QString caption =
      !ATitre.isEmpty() ? ATitre
                        : Format(LoadResString(DemandeConnexion_RS_TitreConnexion_SS),
                                 {QCoreApplication::applicationName(), QCoreApplication::applicationVersion()});
  SetCaption(caption);
  FIdentifiantFixe = AIdentifiantFixe;
  // An empty identifier is replaced by the last login, in the automatic run as well.
  FEditLogin->setText(AIdentifiant.isEmpty() ? DernierLoginConnexion() : AIdentifiant);
  FEditLogin->setEnabled(!AIdentifiantFixe);
  FEditMotDePasse->setText(AMotDePasse);
  QString valeur;
  // With "autologin" the dialog is never shown, so nobody can type other texts: one attempt with
  // the texts given (an empty identifier is none), then the routine ends.
  const bool automatique = TCmdLine::ValeurParam(QStringLiteral("autologin"), valeur);
  const int tentativesMax = automatique ? 1 : NombreMaxTentativesConnexion;
  // The header has no increment because only a round with an identifier counts. With a maximum of
  // 3, one OK on an empty identifier followed by three refusals shows the dialog four times.
  for (int tentative = 0; tentative < tentativesMax;) {
    if (!automatique && ShowModal() != mrOk) return 0;
    // No button is clicked in the automatic run, so the conversion done by OK is made here.
    if (automatique) MettreEnMajuscules();
    // Only the identifier is trimmed; spaces around the password are part of it.
    QString login = FEditLogin->text().trimmed();
    QString motDePasse = FEditMotDePasse->text();
    // The interactive run empties this field in showEvent, which the automatic run never reaches.
    if (automatique) Vider(FEditMotDePasse);
    // An empty identifier is no attempt; with nobody to type one, the request ends.
    if (login.isEmpty()) {
      EffacerTexte(motDePasse);
      if (automatique) return 0;
      continue;
    }
    ++tentative;
    QString message;
    const uint32_t ident =
        EssayerConnexion(login, motDePasse, ANumeroArticle, AMemoriser, ASansControleProfil, message);
    // Both copies are dealt with before the result is examined, so success and refusal go through
    // the same step.
    EffacerTexte(motDePasse);
    EffacerTexte(login);
    if (ident != 0) return ident;
    // The refusal is also displayed in the automatic run, whose loop then ends because its maximum
    // is 1.
    AfficherMessage(true, message, caption, GB_Information, BM_Ok);
  }
  return 0;
}

uint32_t DemanderConnexionEcran(const QString& titre, const QString& login, const QString& motDePasse,
                                uint32_t& numeroArticle, bool verrouillerLogin, bool affecterUtilisateurConnecte,
                                bool ignorerProfil) {
  // Tested before the dialog is built, since Qt cannot create a widget without a widget
  // application. The default routine receives the same arguments.
  if (!EcransDisponibles())
    return DemanderConnexionParDefaut(titre, login, motDePasse, numeroArticle, verrouillerLogin,
                                      affecterUtilisateurConnecte, ignorerProfil);
  TPasswordDlgSkinee dialogue;
  return dialogue.DemanderConnexion(titre, login, motDePasse, numeroArticle, verrouillerLogin,
                                    affecterUtilisateurConnecte, ignorerProfil);
}
