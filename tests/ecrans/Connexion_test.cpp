// The login dialog over a test user base and the password dialog of the connection steps, as
// real widgets under the offscreen platform: keys and clicks are simulated, message boxes
// caught.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QTest>
#include <deque>
#include <functional>

#include "bases/administration/DemandeConnexion.h"
#include "bases/administration/VerificationMDP.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "ecrans/DlgVerificationMDP.h"
#include "ecrans/PasswordDlgSkinee.h"
#include "foundation/application/CmdLine.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "relay/PersonnalisationRelais.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/ui/Captures.h"
#include "support/ui/ReponsesMessages.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/skin/GestionSkin.h"

namespace {

// Texts of the caught boxes, oldest first. It lives outside the fixture because the hook is a free
// function, which has no fixture to write to. SetUp empties it, and tests that check several
// logins clear it between them.
QStringList Messages;

// Takes the place of the message box: it keeps only the text and answers OK at once, so no box
// waits for a click that nobody would make.
int CapturerMessage(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                    int32_t, int32_t, int32_t, bool) {
  Messages << texte;
  return MR_Ok;
}

using TReponse = std::function<void(TPasswordDlgSkinee&)>;

// Answers each showing of the dialog with the next action, from inside its modal loop.
class TReponses : public QObject {
 public:
  // The dialog is held by reference, so a TReponses must be declared after its dialog and thus be
  // destroyed before it.
  TReponses(TPasswordDlgSkinee& ADialogue, std::deque<TReponse> AReponses)
      : FDialogue(ADialogue), FReponses(std::move(AReponses)) {
    FDialogue.installEventFilter(this);
  }
  int Montres = 0;

 protected:
  // Each showing of the dialog takes one answer from the queue. False is returned in all cases, so
  // the dialog still handles its own events, the showing included.
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override {
    if (AObjet == &FDialogue && AEvent->type() == QEvent::Show) {
      ++Montres;
      // Once the planned answers are used up, Cancel is clicked. A dialog shown more often than
      // the test foresaw therefore ends, and the count in Montres reveals it, instead of the test
      // hanging in the modal loop.
      TReponse reponse = FReponses.empty() ? TReponse([](TPasswordDlgSkinee& d) { QTest::mouseClick(d.CancelBtn(), Qt::LeftButton); })
                                           : FReponses.front();
      if (!FReponses.empty()) FReponses.pop_front();
      // Queued rather than called here, because the show event comes while the dialog is still
      // opening. The lambda keeps its own copy of the answer, already taken off the queue by then.
      // With this object as context, Qt drops the call if the object goes first.
      QMetaObject::invokeMethod(
          this, [this, reponse] { reponse(FDialogue); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  TPasswordDlgSkinee& FDialogue;
  std::deque<TReponse> FReponses;
};

// Builds an answer that fills in the fields and clicks OK. A greyed login is left as it is; an
// enabled one is cleared first, since it may still hold the text of the previous round. The
// password field is not cleared before typing.
TReponse Taper(const QString& login, const QString& motDePasse) {
  return [login, motDePasse](TPasswordDlgSkinee& d) {
    if (d.EditLogin()->isEnabled()) {
      d.EditLogin()->clear();
      QTest::keyClicks(d.EditLogin(), login);
    }
    QTest::keyClicks(d.EditMotDePasse(), motDePasse);
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
  };
}

// Each test gets its own user base with one profile and three users: an ordinary one, the
// supervisor and the guest. SetUp also replaces the message hook and registers the connected
// user's manager; both are global to the process, so TearDown must undo them.
class Connexion : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages.clear();
    FAvantMessage = CrochetAfficherMessage;
    CrochetAfficherMessage = &CapturerMessage;
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       IPtr<IGestionUtilisateurConnecte>(Connecte.get()));
    TBaseXiUtilisateurs& b = Installee.Base();
    Profil = CreerProfilTest(b, QStringLiteral("MonoProfil"), QStringLiteral("49500"));
    // The password is stored in capitals, while several tests type it in small letters: they pass
    // only if the dialog converts what was typed.
    Prof = CreerUtilisateurTest(b, QStringLiteral("Prof"), QStringLiteral("DURAND"), QStringLiteral("SECRET"));
    Superviseur = CreerUtilisateurTest(b, QStringLiteral("Superviseur"), QStringLiteral("SPR"),
                                       QStringLiteral("MOTDEPASSE"), GU_SuperUtilisateur);
    // Creating the user with the supervisor's kind is not all: the base is also told its number,
    // as it is below for the guest.
    b.XiUtilisateur->SetNumeroSuperviseur(Superviseur);
    Invite = CreerUtilisateurTest(b, QStringLiteral("Invité"), QStringLiteral("INV"), QString(), GU_Invite);
    // A creation that failed would give 0 here and make the later comparisons with an ident
    // meaningless, so the test stops at once.
    ASSERT_NE(Superviseur, 0u);
    ASSERT_NE(Invite, 0u);
    b.XiUtilisateur->SetNumeroInvite(Invite);
  }
  void TearDown() override {
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    CrochetAfficherMessage = FAvantMessage;
    // Undoes the command line set by the autologin test. Done here, it also happens when that test
    // stops early; otherwise the switch would stay on for the tests that follow.
    TCmdLine::UtiliserParametresApplication();
  }
  // DemanderConnexion returns an ident and hands the user's number back through a parameter. The
  // fixture keeps numbers, so expected results are converted here.
  uint32_t Ident(uint32_t numero) { return Installee.Base().XiUtilisateur->IdentDeNumero(numero); }

  // Runs one whole login on a dialog of its own and returns the ident, 0 when nobody was logged
  // in. The profile check is skipped unless a test asks for it, and montres receives the number of
  // showings when it is given.
  uint32_t Demander(std::deque<TReponse> reponses, const QString& login = QString(), bool fixe = false,
                    bool sansProfil = true, int* montres = nullptr) {
    TPasswordDlgSkinee dialogue;
    TReponses r(dialogue, std::move(reponses));
    uint32_t numero = 0;
    const uint32_t ident =
        dialogue.DemanderConnexion(QStringLiteral("Connexion de l'administrateur"), login, QString(), numero, fixe,
                                   false, sansProfil);
    if (montres) *montres = r.Montres;
    return ident;
  }

  // Must stay before Connecte, whose initialiser uses it: members are built in the order of
  // declaration and destroyed in the reverse order.
  TBaseUtilisateursInstallee Installee;
  IPtr<TGestionUtilisateurConnecte> Connecte{
      Creer<TGestionUtilisateurConnecte>(IPtr<IGestionBaseUtilisateurs>(Installee.Gestion.get()))};
  uint32_t Profil = 0, Prof = 0, Superviseur = 0, Invite = 0;

 private:
  TypeAfficherMessage FAvantMessage = nullptr;
};

const QString Incorrect = QStringLiteral("Identifiant ou mot de passe incorrect !");
const QString AucunProfil = QStringLiteral("Cet utilisateur n'est affecté à aucun profil d'utilisation.");

TEST_F(Connexion, AnnulerRendZeroSansMessage) {
  int montres = 0;
  EXPECT_EQ(Demander({[](TPasswordDlgSkinee& d) { QTest::mouseClick(d.CancelBtn(), Qt::LeftButton); }}, QString(),
                     false, true, &montres),
            0u);
  // A single showing proves that cancelling ends the request and is not followed by another
  // attempt.
  EXPECT_EQ(montres, 1);
  EXPECT_TRUE(Messages.isEmpty());
  // Escape and the title band's close button cancel as well.
  EXPECT_EQ(Demander({[](TPasswordDlgSkinee& d) { QTest::keyClick(d.EditLogin(), Qt::Key_Escape); }}), 0u);
  EXPECT_EQ(Demander({[](TPasswordDlgSkinee& d) { d.close(); }}), 0u);
  EXPECT_TRUE(Messages.isEmpty());
}

// The fourth answer holds the right password and must never be used: three refusals end the
// request, so there are three messages, three showings and a result of 0.
TEST_F(Connexion, TroisMauvaisMotsDePasse) {
  int montres = 0;
  EXPECT_EQ(Demander({Taper("DURAND", "X"), Taper("DURAND", "Y"), Taper("DURAND", "Z"), Taper("DURAND", "SECRET")},
                     QString(), false, true, &montres),
            0u);
  EXPECT_EQ(Messages, (QStringList{Incorrect, Incorrect, Incorrect}));
  EXPECT_EQ(montres, 3);
}

// Three empty logins come before a correct one. If they counted as attempts, the request would end
// after the third showing; instead the dialog shows a fourth time and lets the user in, without
// any message.
TEST_F(Connexion, UnIdentifiantVideNeCoutePasDEssai) {
  int montres = 0;
  EXPECT_EQ(Demander({Taper("", "X"), Taper("", "X"), Taper("", "X"), Taper("durand", "secret")}, QString(), false,
                     true, &montres),
            Ident(Prof));
  EXPECT_EQ(montres, 4);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(Connexion, LesMinusculesSontAcceptees) {
  TPasswordDlgSkinee dialogue;
  TReponses r(dialogue, {Taper("durand", "secret")});
  uint32_t numero = 0;
  EXPECT_EQ(dialogue.DemanderConnexion(QString(), QString(), QString(), numero, false, true, true), Ident(Prof));
  EXPECT_EQ(numero, Prof);
  EXPECT_EQ(dialogue.EditLogin()->text(), QStringLiteral("DURAND")) << "upper-cased on OK";
  EXPECT_EQ(DernierLoginConnexion(), QStringLiteral("DURAND")) << "remembered";
  // Both outcomes are accepted, an emptied field or the password in capitals; the text as typed in
  // small letters is not.
  EXPECT_TRUE(dialogue.EditMotDePasse()->text().isEmpty() || dialogue.EditMotDePasse()->text() == QStringLiteral("SECRET"));
  EXPECT_EQ(dialogue.Label2()->text(), QStringLiteral("Identifiant de connexion :"));
  EXPECT_EQ(dialogue.Label1()->text(), QStringLiteral("Mot de passe :"));
  EXPECT_EQ(dialogue.OKBtn()->Caption(), QStringLiteral("Valider"));
  EXPECT_EQ(dialogue.CancelBtn()->Caption(), QStringLiteral("Annuler"));
  EXPECT_EQ(dialogue.EditLogin()->maxLength(), 32);
}

// The profile check, against the relay's single server profile: an unassigned user is refused
// with its own message, the supervisor and the guest pass.
TEST_F(Connexion, ProfilDUtilisation) {
  // The single profile must be set before the logins, which pass false for sansProfil so that the
  // check runs. No user of the fixture was assigned to it.
  Installee.Base().XiProfilServeur->SetNumeroMonoProfil(Profil);
  ASSERT_NE(Installee.Base().XiProfilServeur->GetNumeroMonoProfil(), 0u);
  // The password is right, so only the profile can cause the refusal. One answer is enough: if the
  // dialog shows again, the default answer cancels it.
  EXPECT_EQ(Demander({Taper("DURAND", "SECRET")}, QString(), false, false), 0u);
  EXPECT_EQ(Messages, QStringList{AucunProfil});
  // Drops the refusal just checked, so that the last expectation covers only the supervisor and
  // the guest.
  Messages.clear();
  EXPECT_EQ(Demander({Taper("SPR", "motdepasse")}, QString(), false, false), Ident(Superviseur));
  EXPECT_EQ(Demander({Taper("INV", "")}, QString(), false, false), Ident(Invite));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

TEST_F(Connexion, IdentifiantFixeEtFocusDansLeMotDePasse) {
  TPasswordDlgSkinee dialogue;
  // Set by the answer and checked at the end: the expectations inside it would prove nothing if
  // the dialog never showed.
  bool verifie = false;
  TReponses r(dialogue, {[&verifie](TPasswordDlgSkinee& d) {
                verifie = true;
                EXPECT_FALSE(d.EditLogin()->isEnabled());
                EXPECT_EQ(d.EditLogin()->text(), QStringLiteral("SPR"));
                EXPECT_EQ(d.Caption(), QStringLiteral("Connexion de l'administrateur")) << "the caller's title shows";
                // focusWidget() gives the child that holds the focus within the window, so the
                // check does not depend on the window being the active one.
                EXPECT_EQ(d.focusWidget(), d.EditMotDePasse());
                QTest::keyClicks(d.EditMotDePasse(), QStringLiteral("motdepasse"));
                QTest::keyClick(d.EditMotDePasse(), Qt::Key_Return);
                EXPECT_EQ(d.focusWidget(), d.OKBtn()) << "Enter in the password moves to OK";
                // The second Enter goes to the button and validates; the first only moved the
                // focus there.
                QTest::keyClick(d.OKBtn(), Qt::Key_Return);
              }});
  uint32_t numero = 0;
  EXPECT_EQ(dialogue.DemanderConnexion(QStringLiteral("Connexion de l'administrateur"), QStringLiteral("SPR"),
                                       QString(), numero, true, true, false),
            Ident(Superviseur));
  EXPECT_TRUE(verifie);
}

// With "autologin" nobody can type: one attempt with the texts given, never a second one with a
// wiped password (which would let a wrong password in as the guest, whose password is empty).
TEST_F(Connexion, AutologinUnSeulEssai) {
  // The first entry stands for the program's name, the second is the switch.
  TCmdLine::DefinirParametres({QStringLiteral("RelaisVELIMAR"), QStringLiteral("-autologin")});
  struct Cas {
    const char* nom;
    QString login, motDePasse;
    bool accepte;
    int messages;
  };
  // The last column is the number of messages expected. A blank login is refused silently, as an
  // empty one is in the dialog, while a wrong password gives one message and not three, which
  // shows that there was a single attempt.
  for (const Cas& c : {Cas{"bon", "SPR", "motdepasse", true, 0}, Cas{"minuscules", "spr", "motdepasse", true, 0},
                       Cas{"identifiant blanc", " ", "x", false, 0}, Cas{"mauvais", "SPR", "faux", false, 1},
                       Cas{"invité, mot de passe faux", "INV", "faux", false, 1}}) {
    SCOPED_TRACE(c.nom);
    Messages.clear();
    TPasswordDlgSkinee dialogue;
    // No answer is planned, because the dialog should not show. If it did, it would be counted and
    // cancelled.
    TReponses r(dialogue, {});
    uint32_t numero = 0;
    const uint32_t ident = dialogue.DemanderConnexion(QString(), c.login, c.motDePasse, numero, false, false, true);
    EXPECT_EQ(ident != 0, c.accepte);
    EXPECT_EQ(Messages.size(), c.messages) << Messages.join(u'|').toStdString();
    EXPECT_EQ(r.Montres, 0) << "never shown";
  }
}

TEST_F(Connexion, LaRoutineInstalleeParLesEcrans) {
  // The hook is global, so the routine found here is put back at the end of the test.
  const TypeDemanderConnexion avant = CrochetDemanderConnexion;
  CrochetDemanderConnexion = &DemanderConnexionEcran;
  // The dialog is the routine's own: answer whatever rounded form is shown modally.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        // The call was queued before the request and is delivered by the dialog's modal loop,
        // since DemanderConnexion returns only once the dialog has closed.
        auto* d = dynamic_cast<TPasswordDlgSkinee*>(QApplication::activeModalWidget());
        // This leaves the lambda only, not the test: it keeps a null pointer from being used
        // below.
        ASSERT_NE(d, nullptr);
        // Only the password is typed, as the login is given by the caller and fixed.
        QTest::keyClicks(d->EditMotDePasse(), QStringLiteral("motdepasse"));
        QTest::mouseClick(d->OKBtn(), Qt::LeftButton);
      },
      Qt::QueuedConnection);
  uint32_t numero = 0;
  EXPECT_EQ(DemanderConnexion(QStringLiteral("Connexion de l'administrateur"), QStringLiteral("SPR"), QString(), numero,
                              true, false, false),
            Ident(Superviseur));
  CrochetDemanderConnexion = avant;
}

// --- the password dialog of the connection steps ---

class TVerificateur : public TObjetInterfacable, public virtual IGestionVerificationMDPReseau {
 public:
  TVerificateur() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionVerificationMDPReseau)
  void LireInfos(QString& titre, QString& nom, bool& modifiable) override {
    // The answers come from the fields below, so a test must set them before it asks for the
    // dialog.
    titre = Titre;
    nom = Nom;
    modifiable = Modifiable;
  }
  // Keeps each request as one text, such as SPR/ABC for the name SPR and the password ABC, so a
  // test checks both values and the number of requests at once.
  void Verifier(const QString& nom, const QString& motDePasse) override { Verifies << nom + u'/' + motDePasse; }
  void Annuler() override { ++Annulations; }
  QString Titre, Nom = QStringLiteral("SPR");
  bool Modifiable = false;
  QStringList Verifies;
  int Annulations = 0;
};

// The dialog belongs to the screens' code and outlives a single call, so it is released after each
// test. TearDown runs before the members are destroyed, hence while V still exists.
class VerificationMDP : public ::testing::Test {
 protected:
  void TearDown() override { EtatVerificationMDPEcran(TypeEtatVerificationMDP::Libere); }
  IPtr<TVerificateur> V{Creer<TVerificateur>()};
};

TEST_F(VerificationMDP, LaReponseDuRelaisGardeConnexionEtSPRGrise) {
  // The relay's own object answers here instead of the test verifier, so the title, the name and
  // the greyed field checked below are the ones the relay gives.
  IPtr<TPersonnalisationRelaisVel> relais(Creer<TPersonnalisationRelaisVel>());
  DemanderVerificationMDPEcran(relais.get());
  TDlgVerificationMDP* d = DialogueVerificationMDP();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Caption(), QStringLiteral("Connexion"));
  EXPECT_EQ(d->PUserName()->text(), QStringLiteral("SPR"));
  EXPECT_FALSE(d->PUserName()->isEnabled());
  EXPECT_EQ(d->focusWidget(), d->EditMotDePasse());
  EXPECT_EQ(d->LabelMotDePasse()->text(), QStringLiteral("Mot de passe :"));
  EXPECT_EQ(d->LabelIdentifiant()->text(), QStringLiteral("Identifiant de connexion :"));
  EXPECT_EQ(d->BtnOK()->Caption(), QStringLiteral("Valider"));
  EXPECT_EQ(d->BtnCancel()->Caption(), QStringLiteral("Annuler"));
  // Released here and not left to TearDown, because relais is local and goes when the test body
  // ends. The dialog can no longer be obtained afterwards, and d must not be used.
  EtatVerificationMDPEcran(TypeEtatVerificationMDP::Libere);
  EXPECT_EQ(DialogueVerificationMDP(), nullptr);
}

TEST_F(VerificationMDP, LesMinusculesArriventEnMajusculesEtLaSaisieResteCoupee) {
  // Set before the dialog is asked for, as it reads them through LireInfos.
  V->Modifiable = true;
  V->Titre = QStringLiteral("Connexion au serveur");
  DemanderVerificationMDPEcran(V.get());
  TDlgVerificationMDP* d = DialogueVerificationMDP();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Caption(), QStringLiteral("Connexion au serveur"));
  EXPECT_TRUE(d->PUserName()->isEnabled());
  QTest::keyClicks(d->EditMotDePasse(), QStringLiteral("mot de passe "));
  // Inserted directly instead of typed, this accented letter checks that the conversion to
  // capitals goes beyond the plain alphabet.
  d->EditMotDePasse()->insert(QStringLiteral("é"));
  QTest::keyClick(d->EditMotDePasse(), Qt::Key_Return);
  EXPECT_EQ(d->focusWidget(), d->BtnOK()) << "Enter in the password moves to OK";
  // Enter in the password has moved the focus but asked for nothing yet; only the click on OK
  // does.
  EXPECT_TRUE(V->Verifies.isEmpty());
  QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
  EXPECT_EQ(V->Verifies, QStringList{QStringLiteral("SPR/MOT DE PASSE É")});
  EXPECT_EQ(d->EditMotDePasse()->text(), QStringLiteral("MOT DE PASSE É")) << "written back";
  EXPECT_FALSE(d->isEnabled()) << "no input until the owner allows it";
  EXPECT_FALSE(d->BtnOK()->isEnabled());
  // A second click on the disabled button must be ignored, so the verifier still has a single
  // request.
  QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
  EXPECT_EQ(V->Verifies.size(), 1);
  // The login runs: shown greyed; refused: asked again, input back, password emptied.
  EtatVerificationMDPEcran(TypeEtatVerificationMDP::Grise);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isEnabled());
  // Asking again stands for a refused login: the same dialog comes back with its input enabled and
  // its password emptied.
  DemanderVerificationMDPEcran(V.get());
  EXPECT_EQ(DialogueVerificationMDP(), d) << "one dialog";
  EXPECT_TRUE(d->isEnabled());
  EXPECT_TRUE(d->EditMotDePasse()->text().isEmpty());
  // Masking only hides the dialog, which still exists: d stays valid until the release in
  // TearDown.
  EtatVerificationMDPEcran(TypeEtatVerificationMDP::Masque);
  EXPECT_FALSE(d->isVisible());
}

// The button, the closing of the window and Escape must each report one cancellation. A path that
// both cancelled and closed would add two, and the exact counts would catch it. The dialog
// survives every one of them, so the same pointer serves throughout.
TEST_F(VerificationMDP, AnnulerUneFois) {
  DemanderVerificationMDPEcran(V.get());
  TDlgVerificationMDP* d = DialogueVerificationMDP();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
  EXPECT_EQ(V->Annulations, 1);
  d->close();  // the title band's close button closes the window
  EXPECT_EQ(V->Annulations, 2);
  QTest::keyClick(d->EditMotDePasse(), Qt::Key_Escape);
  EXPECT_EQ(V->Annulations, 3) << "Escape once";
  EXPECT_TRUE(V->Verifies.isEmpty());
}

// With no verifier there is nobody to notify, yet OK must still write the password back in
// capitals and disable the dialog.
TEST_F(VerificationMDP, SansVerificateurSeulementLesMajuscules) {
  DemanderVerificationMDPEcran(nullptr);
  TDlgVerificationMDP* d = DialogueVerificationMDP();
  ASSERT_NE(d, nullptr);
  QTest::keyClicks(d->EditMotDePasse(), QStringLiteral("abc"));
  QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
  EXPECT_EQ(d->EditMotDePasse()->text(), QStringLiteral("ABC"));
  EXPECT_FALSE(d->isEnabled());
}

// The next widget the Tab key reaches after `w`.
QWidget* Suivant(QWidget* w) {
  // Follows Qt's focus chain past the widgets where Tab cannot stop: those without tab focus,
  // disabled or hidden. The chain is circular, so the search ends on the starting widget itself
  // when no other one qualifies.
  QWidget* n = w->nextInFocusChain();
  while (n != w && (!(n->focusPolicy() & Qt::TabFocus) || !n->isEnabled() || !n->isVisible())) n = n->nextInFocusChain();
  return n;
}

TEST_F(VerificationMDP, LaMiseEnPageEtLOrdreDeTabulation) {
  V->Modifiable = true;
  DemanderVerificationMDPEcran(V.get());
  TDlgVerificationMDP* d = DialogueVerificationMDP();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->EditMotDePasse()->size(), QSize(200, 23));
  EXPECT_EQ(d->PUserName()->size(), QSize(200, 21));
  EXPECT_EQ(d->PanelBoutons()->size(), QSize(208, 26));
  EXPECT_EQ(d->BtnOK()->size(), QSize(75, 26));
  EXPECT_EQ(d->BtnCancel()->size(), QSize(75, 26));
  // As high as its font needs (13 at least), just above its field.
  EXPECT_EQ(d->LabelMotDePasse()->width(), 193);
  EXPECT_GE(d->LabelMotDePasse()->height(), 13);
  // bottom() is the last row inside the label, so a difference of 3 leaves two free rows. With a
  // bottom of 62, rows 63 and 64 are empty and the field starts at 65.
  EXPECT_EQ(d->LabelMotDePasse()->geometry().bottom() + 3, d->EditMotDePasse()->y());
  EXPECT_EQ(Suivant(d->PUserName()), d->EditMotDePasse());
  // Tab reaches Cancel before OK, although OK is the default button.
  EXPECT_EQ(Suivant(d->EditMotDePasse()), d->BtnCancel());
  EXPECT_EQ(Suivant(d->BtnCancel()), d->BtnOK());
  EXPECT_TRUE(d->BtnOK()->Default());
  EXPECT_TRUE(d->BtnCancel()->Cancel());
}

// The relay's skin manager for the test's length (the dialogs skin themselves through it).
struct TSkinRelaisInstalle {
  TSkinRelaisInstalle() {
    // Local to the constructor, so it covers the manager's creation and nothing later in the test.
    TReponsesMessages boites;  // no skin file: the manager says so and runs without
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID,
                                                       IPtr<IGestionSkin>(Creer<TGestionSkinRelais>(QString())));
  }
  ~TSkinRelaisInstalle() { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID); }
};

// The labels of both login dialogs: in the dialog's font (the one its fields show), each caption
// whole, above its field and not under it.
void VerifierLibelles(QWidget& ADialogue, std::initializer_list<std::pair<QLabel*, QWidget*>> ALibelles,
                      const QString& ACapture) {
  EnregistrerCapture(ADialogue, ACapture);
  for (const auto& [libelle, champ] : ALibelles) {
    SCOPED_TRACE(libelle->text().toStdString());
    EXPECT_EQ(libelle->font(), ADialogue.font()) << "the dialog's font";
    EXPECT_EQ(champ->font(), ADialogue.font()) << "the fields' font";
    // The room needed is measured from the label's actual font, so the checks hold whatever font
    // the platform supplies.
    const QFontMetrics fm(libelle->font());
    EXPECT_GE(libelle->width(), fm.horizontalAdvance(libelle->text())) << "caption cut on the right";
    EXPECT_GE(libelle->height(), fm.height()) << "caption cut at the bottom";
    // Positions are relative to the parent, so they can be compared only between widgets that
    // share one.
    if (libelle->parentWidget() == champ->parentWidget()) {
      // A label whose last row is 62 may touch a field starting at 63, but must not overlap it.
      EXPECT_LE(libelle->geometry().bottom(), champ->geometry().top() - 1) << "caption under its field";
    }
  }
}

TEST_F(Connexion, LesLibellesDansLaPoliceDuDialogueEtEntiers) {
  // Declared before the dialog, so the manager is unregistered only after the dialog has been
  // destroyed.
  TSkinRelaisInstalle skin;
  TPasswordDlgSkinee dialogue;
  bool vu = false;
  TReponses r(dialogue, {[&vu](TPasswordDlgSkinee& d) {
                vu = true;
                VerifierLibelles(d, {{d.Label2(), d.EditLogin()}, {d.Label1(), d.EditMotDePasse()}},
                                 QStringLiteral("dialogue_connexion"));
                // Only the appearance matters here, so the dialog is cancelled after the checks,
                // which gives the 0 expected below.
                QTest::mouseClick(d.CancelBtn(), Qt::LeftButton);
              }});
  uint32_t numero = 0;
  EXPECT_EQ(dialogue.DemanderConnexion(QString(), QStringLiteral("SPR"), QString(), numero, true, false, true), 0u);
  EXPECT_TRUE(vu);
}

TEST_F(VerificationMDP, LesLibellesDansLaPoliceDuDialogueEtEntiers) {
  TSkinRelaisInstalle skin;
  DemanderVerificationMDPEcran(V.get());
  TDlgVerificationMDP* d = DialogueVerificationMDP();
  ASSERT_NE(d, nullptr);
  VerifierLibelles(*d, {{d->LabelIdentifiant(), d->PUserName()}, {d->LabelMotDePasse(), d->EditMotDePasse()}},
                   QStringLiteral("dialogue_verification_mdp"));
  EtatVerificationMDPEcran(TypeEtatVerificationMDP::Libere);  // before the skin it holds goes
}

}  // namespace
