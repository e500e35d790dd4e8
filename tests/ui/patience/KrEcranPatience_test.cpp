/*
 * Exercises TFichePatience, the window that accompanies a long job, along with the display of
 * results and of long texts. TerminerTraitement blocks in an event loop until the user ends the
 * wait, so a test that expects a wait first posts the closing gesture with AuProchainTour, and the
 * call runs inside that loop. Message boxes and the long-text viewer go through global hooks,
 * which a test replaces and must put back for the tests that follow.
 */
#include "ui/patience/KrEcranPatience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/application/TexteLong.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/values/Resultat.h"
#include "support/ui/Captures.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/saisie/KrSkinMemo.h"

namespace {

std::unique_ptr<TFichePatience> Fiche(bool AAvecJauge, bool AInterruptible, bool AAvecTrace, bool ATraceEnHaut = false) {
  return std::unique_ptr<TFichePatience>(CreerFichePatience(nullptr, QStringLiteral("Import"),
                                                            QStringLiteral("Import des élèves"), AAvecJauge,
                                                            AInterruptible, AAvecTrace, ATraceEnHaut));
}

// Runs AAction once the event loop turns (a posted call, not a timer).
template <class F>
void AuProchainTour(QObject* AContexte, F AAction) {
  // The call stays in AContexte's queue until events are processed, so it has to be posted before
  // the blocking call it must act upon. Qt drops it if AContexte is destroyed first.
  QMetaObject::invokeMethod(AContexte, AAction, Qt::QueuedConnection);
}

}  // namespace

TEST(KrEcranPatience, CreationPuisTailleCalculeeALAffichage) {
  TFichePatience vierge;
  EXPECT_EQ(vierge.ClientWidth(), TFichePatience::KLargeurCreation);
  EXPECT_EQ(vierge.ClientHeight(), TFichePatience::KHauteurCreation);
  EXPECT_EQ(vierge.BtnInterrompre()->Caption(), QStringLiteral("&Interrompre"));
  EXPECT_FALSE(vierge.Interrompu());
  EXPECT_FALSE(vierge.Termine());

  struct TCas {
    bool Jauge, Interruptible, Trace;
    int Hauteur, LargeurMin;
  };
  // Asking for the trace adds 300 pixels of height in both pairs, 51 to 351 and 140 to 440, and
  // raises the minimum width from 250 to 590.
  for (const TCas& c : {TCas{false, false, true, 351, 590}, TCas{true, true, false, 140, 250},
                        TCas{true, true, true, 440, 590}, TCas{false, false, false, 51, 250}}) {
    SCOPED_TRACE(testing::Message() << c.Jauge << c.Interruptible << c.Trace);
    auto f = Fiche(c.Jauge, c.Interruptible, c.Trace);
    f->show();
    EXPECT_EQ(f->ClientHeight(), c.Hauteur);
    const int texte = QFontMetrics(f->PanelTexte()->font()).horizontalAdvance(f->PanelTexte()->text());
    EXPECT_EQ(f->ClientWidth(), std::max(texte + 30, c.LargeurMin));
    EXPECT_EQ(f->PanelBouton()->isHidden(), !(c.Trace || c.Interruptible));
    EXPECT_EQ(f->Termine(), !c.Interruptible);
    if (c.Jauge && c.Interruptible && c.Trace) EnregistrerCapture(*f, QStringLiteral("fiche_patience"));
  }
  // A caption wider than the minimum widens the window.
  auto large = Fiche(false, true, false);
  // Set before show, since the size is worked out then. The text must measure more than 220 pixels
  // to pass the 250-pixel minimum, 30 being added to it.
  large->PanelTexte()->setText(QString(60, QLatin1Char('W')));
  large->show();
  EXPECT_EQ(large->ClientWidth(),
            QFontMetrics(large->PanelTexte()->font()).horizontalAdvance(large->PanelTexte()->text()) + 30);
}

TEST(KrEcranPatience, NonInterruptibleFermerGriseJusquaLaFinDuTraitement) {
  QWidget autre;
  autre.show();
  auto f = Fiche(false, false, true);
  TKrbsSkinButton* bouton = f->BtnInterrompre();
  EXPECT_EQ(bouton->Caption(), QStringLiteral("&Fermer"));
  EXPECT_FALSE(bouton->isEnabled());
  f->show();
  EXPECT_FALSE(autre.isEnabled());
  QTest::mouseClick(bouton, Qt::LeftButton);  // disabled: no effect
  EXPECT_FALSE(f->Interrompu());

  bool activePendant = false;
  // Posted before TerminerTraitement, which returns only once something ends the wait; here the
  // click does. The captured references stay valid because the call runs before that return.
  AuProchainTour(f.get(), [&] {
    activePendant = bouton->isEnabled();
    EnregistrerCapture(*f, QStringLiteral("fiche_patience_fin"));
    QTest::mouseClick(bouton, Qt::LeftButton);
  });
  f->TerminerTraitement();
  EXPECT_TRUE(activePendant);
  // Closing through the button sets Interrompu even on a window that cannot be interrupted, so the
  // flag alone does not tell that the work was cut short.
  EXPECT_TRUE(f->Interrompu());
  EXPECT_TRUE(f->Termine());
  EXPECT_TRUE(f->MemoTrace()->toPlainText().endsWith(QStringLiteral("Fin de traitement\n")));
  EXPECT_TRUE(f->isVisible());  // the button ends the wait; the creator frees the window
  f->hide();
  EXPECT_TRUE(autre.isEnabled());
}

TEST(KrEcranPatience, LeBoutonFermerDuBandeauTermineAussi) {
  auto f = Fiche(true, true, true);
  f->show();
  // The title bar's handler hides the window as well as ending the wait, whereas the button leaves
  // it on screen.
  AuProchainTour(f.get(), [&] { f->BarreDeTitre()->OnFermerClick(f->BarreDeTitre()); });
  f->TerminerTraitement();
  EXPECT_TRUE(f->Interrompu());
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->FenetresDesactivees(), 0);
}

TEST(KrEcranPatience, TerminerTraitementRevientSiLaFenetreNEstPlusAffichee) {
  // The user closed the window before the work ended, or it was never shown: nothing can end
  // a wait any more, so there is none. A wait that started anyway is ended by the guard.
  for (bool montree : {true, false}) {
    SCOPED_TRACE(montree ? "closed by the user" : "never shown");
    auto f = Fiche(true, true, true);
    if (montree) {
      f->show();
      f->BarreDeTitre()->OnFermerClick(f->BarreDeTitre());
      ASSERT_FALSE(f->isVisible());
    }
    bool attente = false;
    // When TerminerTraitement returns at once, as expected, this call is still queued while
    // attente is checked. It is then discarded with f, so its captured references are not used
    // after the pass.
    AuProchainTour(f.get(), [&] {
      attente = true;
      f->show();
      f->hide();
    });
    f->TerminerTraitement();
    EXPECT_FALSE(attente);
    EXPECT_TRUE(f->Termine());
    EXPECT_TRUE(f->Interrompu());
    EXPECT_TRUE(f->MemoTrace()->toPlainText().endsWith(QStringLiteral("Fin de traitement\n")));
  }
}

TEST(KrEcranPatience, TraceEnBasOuEnHaut) {
  auto bas = Fiche(false, true, true, false);
  bas->AjouterTrace(QStringLiteral("un\n"));
  bas->AjouterTrace(QStringLiteral("deux\n"));
  EXPECT_EQ(bas->MemoTrace()->toPlainText(), QStringLiteral("un\ndeux\n"));
  auto haut = Fiche(false, true, true, true);
  haut->AjouterTrace(QStringLiteral("un\n"));
  haut->AjouterTrace(QStringLiteral("deux\n"));
  EXPECT_EQ(haut->MemoTrace()->toPlainText(), QStringLiteral("deux\nun\n"));
  // The click of an interruptible window's button asks for the interruption.
  QTest::mouseClick(haut->BtnInterrompre(), Qt::LeftButton);
  EXPECT_TRUE(haut->Interrompu());
}

namespace {

struct TBoxVue {
  int Nombre = 0;
  QString Texte, Titre;
  // Starts at a value other than the kinds expected below, 0 and 3, so a box that was not called
  // cannot pass for one of them.
  TypeGenreMessage Genre = 255;
};
TBoxVue GBox;

// Records what it was asked to show and answers at once, so the tests do not wait for a user.
int BoxFactice(bool, const QString& ATexte, const QString& ATitre, TypeGenreMessage AGenre, TypeBoutonsMessage,
               QObject*, int32_t, int32_t, int32_t, bool) {
  ++GBox.Nombre;
  GBox.Texte = ATexte;
  GBox.Titre = ATitre;
  GBox.Genre = AGenre;
  return MR_Ok;
}

// Installs the recording box for the current scope. The previous hook is saved before it is
// replaced, and the destructor restores it even when a test leaves early. GBox is cleared because
// it outlives each test.
struct TBoxInstallee {
  TBoxInstallee() : Avant(CrochetAfficherMessage) {
    GBox = {};
    CrochetAfficherMessage = &BoxFactice;
  }
  ~TBoxInstallee() { CrochetAfficherMessage = Avant; }
  TypeAfficherMessage Avant;
};

}  // namespace

TEST(KrEcranPatience, TexteEtAffichageDesResultats) {
  IPtr<IResultat> seul(Creer<TErreur>(QStringLiteral("Échec de l'import")));
  EXPECT_EQ(TexteResultatAvecDetail(seul.get()), QStringLiteral("Échec de l'import"));

  IPtr<IResultat> parent(Creer<TErreur>(QStringLiteral("Import partiel")));
  IPtr<IResultat> enfant(Creer<TErreur>(QStringLiteral("Élève 12 : classe inconnue")));
  IPtr<IResultat> petitEnfant(Creer<TErreur>(QStringLiteral("Classe 4B")));
  enfant->AjouterSousResultat(petitEnfant.get());
  parent->AjouterSousResultat(enfant.get());
  // The details come depth first, one per line and without indentation: the child, then its own
  // child.
  EXPECT_EQ(TexteResultatAvecDetail(parent.get()),
            QStringLiteral("Import partiel\n\nDétail :\n\nÉlève 12 : classe inconnue\nClasse 4B"));

  TBoxInstallee box;
  EXPECT_EQ(AfficherResultat(parent.get(), QStringLiteral("Import"), true), MR_Ok);
  EXPECT_EQ(GBox.Nombre, 1);
  EXPECT_EQ(GBox.Genre, 0);
  EXPECT_EQ(GBox.Titre, QStringLiteral("Import"));
  EXPECT_TRUE(GBox.Texte.contains(QStringLiteral("Détail :")));

  IPtr<IResultat> ok(Creer<TResultat>());
  AfficherResultat(ok.get(), QStringLiteral("Import"), true);
  EXPECT_EQ(GBox.Genre, 3);

  IPtr<IResultat> annule(Creer<TErreurAnnulation>(QStringLiteral("Annulé")));
  // Cleared so that Nombre counts from zero. With true as last argument a cancellation returns 1
  // without a box; with false it brings up one.
  GBox = {};
  EXPECT_EQ(AfficherResultat(annule.get(), QStringLiteral("Import"), true), 1);
  EXPECT_EQ(GBox.Nombre, 0);
  AfficherResultat(annule.get(), QStringLiteral("Import"), false);
  EXPECT_EQ(GBox.Nombre, 1);
}

TEST(KrEcranPatience, AffichageDUnTexteLongDansUneFichePatience) {
  const TypeAfficherTexteLong avant = CrochetAfficherTexteLong;
  CrochetAfficherTexteLong = &AfficherTexteLongFichePatience;
  QString trace, titre;
  bool boutonActif = false;
  QObject contexte;
  // No window exists yet to serve as context, so a local QObject carries the call. While
  // AfficherTexteLong is blocked, it finds the window among the top-level ones, copies what the
  // checks need, then closes it to end the wait.
  AuProchainTour(&contexte, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TFichePatience*>(w); f && f->isVisible()) {
        trace = f->MemoTrace()->toPlainText();
        titre = f->Caption();
        boutonActif = f->BtnInterrompre()->isEnabled() && !f->PanelTrace()->isHidden() && f->PanelJauge()->isHidden();
        f->close();
      }
  });
  AfficherTexteLong(QStringLiteral("Journal"), QStringLiteral("Ligne 1\nLigne 2"));
  CrochetAfficherTexteLong = avant;
  EXPECT_EQ(titre, QStringLiteral("Journal"));
  EXPECT_EQ(trace, QStringLiteral("Ligne 1\nLigne 2\nFin de traitement\n"));
  EXPECT_TRUE(boutonActif);
  // The viewer has to free its window by itself, since the caller receives no pointer to it.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<TFichePatience*>(w), nullptr);
}
