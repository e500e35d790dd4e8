/*
 * Checks what happens when KR_ASSERT fails, with and without the assertion interceptor. A failed
 * assertion goes to the current handler; the tests install the interceptor, a counting handler or
 * one that forces the break dialog, and TearDown restores the one found at the start. Message
 * boxes never appear: a scripted routine answers them and records their title, text, style and
 * button names. The script must follow the path through the dialogs exactly, since an answer can
 * lead back to an earlier box.
 */
#include "foundation/kernel/Debug_IntercepteurAssert.h"

#include <gtest/gtest.h>

#include <QList>

#include "foundation/kernel/Assertions.h"
#include "foundation/kernel/Debug_BreakPoint.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/OptionsLibrairies.h"
#include "foundation/kernel/ResourceStrings.h"

namespace {

struct TBoiteVue {
  QString Titre, Texte;
  unsigned Style;
  // Button identifiers start at 1, so the name of button n is at index n - 1.
  TypeNomsBoutons Noms;
};

// Message boxes answered from a script, each box recorded.
class TBoitesScriptees {
 public:
  explicit TBoitesScriptees(QList<int> reponses) : FReponses(std::move(reponses)) {
    // The routine keeps a pointer to this object, so the destructor has to remove it before the
    // object goes.
    DefinirRoutineBoiteMessageBoutons(
        [this](const QString& t, const QString& x, unsigned s, const TypeNomsBoutons& n) {
          Vues.append({t, x, s, n});
          // Once the script is used up the answer is IDNO, "Continuer" in the break dialog, so a
          // box too many cannot keep a test looping.
          return FReponses.isEmpty() ? IDNO : FReponses.takeFirst();
        });
  }
  ~TBoitesScriptees() { DefinirRoutineBoiteMessageBoutons({}); }
  void Repondre(QList<int> reponses) { FReponses = std::move(reponses); }
  QList<TBoiteVue> Vues;

 private:
  QList<int> FReponses;
};

// The interceptor in the break-dialog mode, as a handler.
void HandlerModeDialogue(const QString& m, const QString& f, int l, const void* a) {
  IntercepterAssertionSelonMode(MA_DialogueArret, m, f, l, a);
}

int GAppelsEnregistreur = 0;
void HandlerEnregistreur(const QString&, const QString&, int, const void*) { ++GAppelsEnregistreur; }

// The assertion sits on one source line, so every call is the same assertion to the set of ignored
// ones, whatever the message.
void EchouerIci(const char* message) { KR_ASSERT(1 + 1 == 3, message); }

class IntercepteurAssert : public ::testing::Test {
 protected:
  void SetUp() override { FAvant = GestionnaireAssertion(); }
  // Removes the interceptor even when a test replaced it by another handler after installing
  // it (the interceptor then still holds its previous handler and would not install again),
  // then puts back the handler in place before the test.
  void TearDown() override {
    DefinirGestionnaireAssertion(&IntercepteurAssertion);
    RetirerIntercepteurAssertions();
    DefinirGestionnaireAssertion(FAvant);
  }

 private:
  TGestionnaireAssertion FAvant = nullptr;
};

TEST_F(IntercepteurAssert, SansIntercepteurOuEnModeZeroLAssertionLeve) {
  // The first pass runs without the interceptor, the second with it in mode 0; both must throw the
  // same exception.
  for (bool installe : {false, true}) {
    if (installe) InstallerIntercepteurAssertions();
    // Two lines below is the KR_ASSERT whose line number the message must contain: keep that
    // distance when editing.
    const int ligne = __LINE__ + 2;
    try {
      KR_ASSERT(false, "compte négatif");
      // Reached only if the assertion did not throw.
      ADD_FAILURE();
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("compte négatif (%1, ligne %2)").arg(QString::fromUtf8(__FILE__)).arg(ligne));
    }
    try {
      KR_ASSERT(false);
      ADD_FAILURE();
    } catch (const EAssertionFailed& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Echec de l'assertion (")))
          << e.Message().toStdString();
    }
    // An assertion that holds must have no effect at all.
    int compte = 1;
    KR_ASSERT(compte == 1, "jamais");
  }
}

TEST_F(IntercepteurAssert, InstallerDeuxFoisGardeLePremierPrecedent) {
  DefinirGestionnaireAssertion(&HandlerEnregistreur);
  InstallerIntercepteurAssertions();
  EXPECT_EQ(GestionnaireAssertion(), &IntercepteurAssertion);
  // The second installation must not take the interceptor itself as the previous handler: a
  // failure in mode 0 would then be passed back to it, and the counting handler could not be
  // restored.
  InstallerIntercepteurAssertions();
  // The counter is global, so it is reset before use.
  GAppelsEnregistreur = 0;
  KR_ASSERT(false, "x");  // mode 0: to the first previous handler, once
  EXPECT_EQ(GAppelsEnregistreur, 1);
  RetirerIntercepteurAssertions();
  EXPECT_EQ(GestionnaireAssertion(), &HandlerEnregistreur);
  // A second removal changes nothing.
  RetirerIntercepteurAssertions();
  EXPECT_EQ(GestionnaireAssertion(), &HandlerEnregistreur);
}

TEST_F(IntercepteurAssert, DialogueTextesEtIgnorerApresConfirmation) {
  DefinirGestionnaireAssertion(&HandlerModeDialogue);
  // "Tjs ignorer", then "Non" to the confirmation (back), "Tjs ignorer" again, "Oui".
  TBoitesScriptees boites({IDCANCEL, IDNO, IDCANCEL, IDYES});
  EchouerIci("valeur hors bornes");
  // Dialog, confirmation, dialog again, confirmation. Answering "Non" to the confirmation returns
  // to the dialog and does not let the assertion pass.
  ASSERT_EQ(boites.Vues.size(), 4);
  const TBoiteVue& d = boites.Vues[0];
  EXPECT_EQ(d.Titre, QStringLiteral("Assertion non valide : valeur hors bornes"));
  // The dialog shows only the file's base name, while the confirmation gives the full __FILE__.
  EXPECT_TRUE(d.Texte.startsWith(QStringLiteral("Debug_IntercepteurAssert_test.cpp (ligne ")));
  EXPECT_TRUE(d.Texte.endsWith(QStringLiteral(")\r\n\r\nvaleur hors bornes")));
  EXPECT_EQ(d.Style, unsigned{MB_YESNOCANCEL | MB_ICONSTOP | MB_TASKMODAL});
  EXPECT_EQ(d.Noms.Nom[IDYES - 1], QStringLiteral("Arrêter (INT3)"));
  EXPECT_EQ(d.Noms.Nom[IDNO - 1], QStringLiteral("Continuer"));
  EXPECT_EQ(d.Noms.Nom[IDCANCEL - 1], QStringLiteral("Tjs ignorer"));
  const TBoiteVue& c = boites.Vues[1];
  EXPECT_EQ(c.Titre, QStringLiteral("Confirmation"));
  EXPECT_TRUE(c.Texte.startsWith(
      QStringLiteral("Etes vous certains de vouloir désactiver cette assertion ?\r\n\r\n") +
      QString::fromUtf8(__FILE__) + QStringLiteral("\r\nLigne : ")));
  EXPECT_TRUE(
      c.Texte.endsWith(QStringLiteral("\r\n\r\n(Cliquez sur \"Non\" pour revenir à l'écran précédent)")));
  EXPECT_EQ(c.Style, unsigned{MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL});
  EXPECT_EQ(boites.Vues[2].Titre, d.Titre);

  // The same assertion is now silent; another one still shows the dialog.
  boites.Vues.clear();
  // Goes through the same source line as before, unlike the KR_ASSERT written out below.
  EchouerIci("valeur hors bornes");
  EXPECT_TRUE(boites.Vues.isEmpty());
  KR_ASSERT(false, "ailleurs");
  EXPECT_EQ(boites.Vues.size(), 1);

  // Installing (or removing) the interceptor empties the ignored set.
  InstallerIntercepteurAssertions();
  // Installing made the interceptor the current handler, so the dialog handler is put back in
  // front of it.
  DefinirGestionnaireAssertion(&HandlerModeDialogue);
  boites.Vues.clear();
  EchouerIci("valeur hors bornes");
  EXPECT_EQ(boites.Vues.size(), 1);
}

TEST_F(IntercepteurAssert, ArreterSansDebogueurPuisContinuer) {
  DefinirGestionnaireAssertion(&HandlerModeDialogue);
  // "Arrêter" finds no debugger, the error box is closed with OK, the dialog comes back and
  // "Continuer" ends it. This path holds only when the tests run without a debugger attached.
  TBoitesScriptees boites({IDYES, IDOK, IDNO});
  EchouerIci("");  // no exception: mode 1 continues after the assertion
  ASSERT_EQ(boites.Vues.size(), 3);
  // With no message the place of the assertion serves as title, and the text says that there is
  // none.
  EXPECT_TRUE(boites.Vues[0].Titre.startsWith(
      QStringLiteral("Assertion non valide : Debug_IntercepteurAssert_test.cpp (ligne ")));
  EXPECT_TRUE(boites.Vues[0].Texte.endsWith(QStringLiteral("\r\n\r\n(Aucun message)")));
  EXPECT_EQ(boites.Vues[1].Titre, QStringLiteral("Opération impossible"));
  // Contains the name of the running program, so this fails if the test executable is renamed.
  EXPECT_TRUE(boites.Vues[1].Texte.startsWith(
      QStringLiteral("Aucun débugger n'a été détecté.\r\nVeuiller attacher un debugger au processus "
                     "actuel.\r\n\r\nfoundation_tests (")));
  EXPECT_EQ(boites.Vues[1].Style, unsigned{MB_OK | MB_ICONSTOP | MB_TASKMODAL});
  EXPECT_EQ(boites.Vues[2].Titre, boites.Vues[0].Titre);
}

TEST_F(IntercepteurAssert, MessageParDefautSertDeTitre) {
  DefinirGestionnaireAssertion(&HandlerModeDialogue);
  TBoitesScriptees boites({IDNO});
  EchouerIci("Echec de l'assertion");
  ASSERT_EQ(boites.Vues.size(), 1);
  // The default message stands alone, without the "Assertion non valide" prefix that other
  // messages get.
  EXPECT_EQ(boites.Vues[0].Titre, QStringLiteral("Echec de l'assertion"));
  EXPECT_TRUE(boites.Vues[0].Texte.endsWith(QStringLiteral("\r\n\r\nEchec de l'assertion")));
}

// Every text of the break dialog and of the interceptor is a resource string: a translator
// that answers the identifier of each text shows where one was written as a bare literal.
TEST_F(IntercepteurAssert, TextesDesDialoguesPassentParLeTraducteur) {
  DefinirTraducteurResourceString([](const char* identifiant, const QString& texte) {
    const QString id = QString::fromLatin1(identifiant);
    // Identifiers without the "Debug_" prefix keep their text, so only the strings under test are
    // marked.
    return id.startsWith(QStringLiteral("Debug_")) ? QStringLiteral("<") + id + QStringLiteral(">") : texte;
  });
  // Removes the translator even when an ASSERT leaves the test early; otherwise later tests would
  // see identifiers in place of texts.
  struct TFin {
    ~TFin() { DefinirTraducteurResourceString({}); }
  } fin;
  DefinirGestionnaireAssertion(&HandlerModeDialogue);
  // Empty message; "stop" without a debugger; "always ignore", back; then "continue".
  TBoitesScriptees boites({IDYES, IDOK, IDCANCEL, IDNO, IDNO});
  EchouerIci("");
  ASSERT_EQ(boites.Vues.size(), 5);
  const TBoiteVue& d = boites.Vues[0];
  EXPECT_TRUE(d.Titre.startsWith(QStringLiteral("<Debug_IntercepteurAssert_RS_AssertionNonValide> : ")));
  EXPECT_TRUE(d.Texte.endsWith(QStringLiteral("\r\n\r\n<Debug_IntercepteurAssert_RS_AucunMessage>")));
  // The translated format has no placeholders, so file and line have nowhere to go and the first
  // line is the identifier alone.
  EXPECT_EQ(d.Texte.left(d.Texte.indexOf(u'\r')), QStringLiteral("<Debug_IntercepteurAssert_RS_Emplacement_SS>"));
  EXPECT_EQ(d.Noms.Nom[IDYES - 1], QStringLiteral("<Debug_BreakPoint_RS_BoutonArreter>"));
  EXPECT_EQ(d.Noms.Nom[IDNO - 1], QStringLiteral("<Debug_BreakPoint_RS_BoutonContinuer>"));
  EXPECT_EQ(d.Noms.Nom[IDCANCEL - 1], QStringLiteral("<Debug_BreakPoint_RS_BoutonToujoursIgnorer>"));
  EXPECT_EQ(boites.Vues[1].Titre, QStringLiteral("<Debug_BreakPoint_RS_OperationImpossible>"));
  EXPECT_EQ(boites.Vues[1].Texte, QStringLiteral("<Debug_BreakPoint_RS_AucunDebogueur_SD>"));
  // Boxes 0, 2 and 4 are the break dialog, 1 is the missing debugger and 3 the confirmation.
  const TBoiteVue& c = boites.Vues[3];
  EXPECT_EQ(c.Titre, QStringLiteral("<Debug_BreakPoint_RS_Confirmation>"));
  EXPECT_TRUE(c.Texte.startsWith(QStringLiteral("<Debug_IntercepteurAssert_RS_ConfirmationDesactivation>")));
  EXPECT_TRUE(c.Texte.contains(QStringLiteral("\r\n<Debug_IntercepteurAssert_RS_Ligne>")));
  EXPECT_TRUE(c.Texte.endsWith(QStringLiteral("<Debug_BreakPoint_RS_RevenirEcranPrecedent>")));
}

}  // namespace
