/*
 * Runs the one password dialog of the program. A request creates it if needed and gives it a
 * verifier; showing it calls Preparer, which reads the verifier's information and empties the
 * password. OK greys the window, then passes the name and password to the verifier; the connection
 * steps later grey, hide or free it through EtatVerificationMDPEcran. The window never closes by
 * itself: its close button and Annuler only tell the verifier.
 */
#include "ecrans/DlgVerificationMDP.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "bases/administration/DemandeConnexion.h"
#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/LibellesDialogue.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/I_GestionSkin.h"

namespace {

// The QPointer turns null by itself when the dialog is deleted, so no code resets it and the next
// request creates a new dialog. It is returned by reference so that the caller can store that new
// dialog.
QPointer<TDlgVerificationMDP>& Dialogue() {
  static QPointer<TDlgVerificationMDP> dialogue;
  return dialogue;
}

}  // namespace

TDlgVerificationMDP::TDlgVerificationMDP(QWidget* AOwner) : TKrSkinFormArrondie(AOwner) {
  setObjectName(QStringLiteral("DlgVerificationMDP"));
  SetCaption(LoadResString(VerificationMDP_RS_Connexion));
  SetAide(false);
  SetConfiguration(false);
  SetMaximiser(false);
  SetFermer(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetClientWidth(228);
  SetClientHeight(134);

  QWidget* client = this;
  const QPoint o = OrigineClient();
  FLabelMotDePasse = new QLabel(QStringLiteral("Mot de passe :"), client);
  FLabelMotDePasse->setGeometry(o.x() + 14, o.y() + 52, 193, 13);
  FLabelIdentifiant = new QLabel(QStringLiteral("Identifiant"), client);
  FLabelIdentifiant->setGeometry(o.x() + 14, o.y() + 8, 55, 14);
  FEditMotDePasse = new TKrbsSkinPasswordEdit(client);
  FEditMotDePasse->setObjectName(QStringLiteral("EditMotDePasse"));
  FEditMotDePasse->setGeometry(o.x() + 14, o.y() + 68, 200, 23);
  FPanelBoutons = new QWidget(client);
  FPanelBoutons->setGeometry(o.x() + 10, o.y() + 100, 208, 26);
  FBtnCancel = new TKrbsSkinButton(FPanelBoutons);
  FBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  FBtnCancel->SetCaption(QStringLiteral("Annuler"));
  FBtnCancel->SetCancel(true);
  FBtnCancel->SetModalResult(mrCancel);
  FBtnCancel->SetCharteGraphique(false);
  FBtnCancel->setGeometry(50, 0, 75, 26);
  FBtnOK = new TKrbsSkinButton(FPanelBoutons);
  FBtnOK->setObjectName(QStringLiteral("BtnOK"));
  FBtnOK->SetCaption(QStringLiteral("OK"));
  FBtnOK->SetDefault(true);
  FBtnOK->SetModalResult(mrOk);
  FBtnOK->SetCharteGraphique(false);
  FBtnOK->setGeometry(133, 0, 75, 26);
  FUserName = new TKrbsSkinEdit(client);
  FUserName->setObjectName(QStringLiteral("PUserName"));
  FUserName->setGeometry(o.x() + 14, o.y() + 24, 200, 21);

  setTabOrder(FUserName, FEditMotDePasse);
  setTabOrder(FEditMotDePasse, FBtnCancel);
  setTabOrder(FBtnCancel, FBtnOK);

  FBtnOK->OnClick = [this](QObject*) { Valider(); };
  FBtnCancel->OnClick = [this](QObject*) { Abandonner(); };
  // The user name field is not filtered: Enter is handled here for the password field alone.
  FEditMotDePasse->installEventFilter(this);
  FBtnOK->installEventFilter(this);
  FBtnCancel->installEventFilter(this);

  if (const IPtr<IGestionSkin> skin = GetGestionSkin()) skin->SkinnerFiche(this, 1);
}

TDlgVerificationMDP::~TDlgVerificationMDP() {
  QString mdp = FEditMotDePasse->text();
  EffacerTexte(mdp);
  FEditMotDePasse->clear();
}

void TDlgVerificationMDP::Preparer() {
  FLabelMotDePasse->setText(LoadResString(DemandeConnexion_RS_MotDePasse) + QStringLiteral(" :"));
  FBtnOK->SetCaption(QStringLiteral("Valider"));
  FBtnCancel->SetCaption(QStringLiteral("Annuler"));
  FLabelIdentifiant->setText(LoadResString(VerificationMDP_RS_IdentifiantConnexion) + QStringLiteral(" :"));
  // Each label whole in the dialog's font, just above its field.
  PlacerLibelleSurChamp(*FLabelIdentifiant, *FUserName, 55);
  PlacerLibelleSurChamp(*FLabelMotDePasse, *FEditMotDePasse, 193);
  // Without a verifier the name field keeps its text and state. An empty title leaves the caption
  // as it was, and the name stays locked unless the verifier sets modifiable to true.
  if (FVerificateur) {
    QString titre;
    QString nom;
    bool modifiable = false;
    FVerificateur->LireInfos(titre, nom, modifiable);
    if (!titre.isEmpty()) SetCaption(titre);
    FUserName->setText(nom);
    FUserName->setEnabled(modifiable);
  }
  QString ancien = FEditMotDePasse->text();
  EffacerTexte(ancien);
  FEditMotDePasse->clear();
  AutoriserSaisie();
  // Comes after AutoriserSaisie because Qt gives no focus to a disabled widget.
  FEditMotDePasse->setFocus(Qt::OtherFocusReason);
}

// Disabling the window also blocks the name field. That field is not disabled on its own here, so
// that AutoriserSaisie brings back the state Preparer gave it: a locked name stays locked.
void TDlgVerificationMDP::InterdireSaisie() {
  FBtnOK->setEnabled(false);
  FBtnCancel->setEnabled(false);
  FEditMotDePasse->setEnabled(false);
  setEnabled(false);
}

void TDlgVerificationMDP::AutoriserSaisie() {
  setEnabled(true);
  FBtnOK->setEnabled(true);
  FBtnCancel->setEnabled(true);
  FEditMotDePasse->setEnabled(true);
}

// Input is cut before the verifier is called, so a second OK cannot start while the first is being
// handled. It stays cut on return, and the field then shows the upper-cased password.
void TDlgVerificationMDP::Valider() {
  InterdireSaisie();
  QString saisi = FEditMotDePasse->text();
  const QPointer<TDlgVerificationMDP> moi(this);
  QString majuscules = ValiderVerificationMDP(FVerificateur, FUserName->text(), saisi);
  EffacerTexte(saisi);
  // The verifier may have freed the dialog meanwhile.
  if (moi) FEditMotDePasse->setText(majuscules);
  EffacerTexte(majuscules);
}

void TDlgVerificationMDP::Abandonner() {
  if (FVerificateur) FVerificateur->Annuler();
}

void TDlgVerificationMDP::showEvent(QShowEvent* AEvent) {
  Preparer();
  TKrSkinFormArrondie::showEvent(AEvent);
}

// Nothing typed stays in a hidden window.
void TDlgVerificationMDP::hideEvent(QHideEvent* AEvent) {
  QString mdp = FEditMotDePasse->text();
  EffacerTexte(mdp);
  FEditMotDePasse->clear();
  TKrSkinFormArrondie::hideEvent(AEvent);
}

// The title band's close button and Escape cancel; the window itself is the owner's to hide.
void TDlgVerificationMDP::closeEvent(QCloseEvent* AEvent) {
  // Ignoring the event keeps Qt from hiding the window. While input is forbidden the window is
  // disabled, so closing it then does not cancel either.
  AEvent->ignore();
  if (isEnabled()) Abandonner();
}

bool TDlgVerificationMDP::eventFilter(QObject* AObjet, QEvent* AEvent) {
  // Enter moves the focus to OK without validating. Returning true stops the key here, before the
  // field or the window sees it.
  if (AObjet == FEditMotDePasse && AEvent->type() == QEvent::KeyPress) {
    const auto* touche = static_cast<QKeyEvent*>(AEvent);
    if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
      FBtnOK->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  if ((AObjet == FBtnOK || AObjet == FBtnCancel) && AEvent->type() == QEvent::MouseButtonPress)
    TerminerSaisieDynamique(false);
  return TKrSkinFormArrondie::eventFilter(AObjet, AEvent);
}

TDlgVerificationMDP* DialogueVerificationMDP() { return Dialogue().data(); }

void DemanderVerificationMDPEcran(IGestionVerificationMDPReseau* AVerificateur) {
  if (!EcransDisponibles()) {
    DemanderVerificationMDPConsole(AVerificateur);
    return;
  }
  if (!Dialogue()) Dialogue() = new TDlgVerificationMDP();
  TDlgVerificationMDP* dialogue = Dialogue();
  dialogue->SetVerificateur(AVerificateur);
  dialogue->AutoriserSaisie();
  // Showing a visible window sends no show event, so Preparer is then called directly. The
  // verifier is set before, since Preparer reads it.
  if (dialogue->isVisible())
    dialogue->Preparer();
  else
    dialogue->show();
  dialogue->raise();
  dialogue->activateWindow();
}

void EtatVerificationMDPEcran(TypeEtatVerificationMDP AEtat) {
  TDlgVerificationMDP* dialogue = Dialogue();
  if (!dialogue) return;
  switch (AEtat) {
    case TypeEtatVerificationMDP::Grise:
      // Must come before InterdireSaisie: showing runs Preparer, which allows input again.
      if (!dialogue->isVisible()) dialogue->show();
      dialogue->InterdireSaisie();
      break;
    case TypeEtatVerificationMDP::Masque: dialogue->hide(); break;
    case TypeEtatVerificationMDP::Libere:
      // The verifier is dropped first, so nothing done while hiding or deleting can call it.
      // Masque, by contrast, keeps both the dialog and its verifier.
      dialogue->SetVerificateur(nullptr);
      dialogue->hide();
      delete dialogue;
      break;
  }
}
