// The dialog box base, the message boxes and their queue, the message-box routines and the
// boxes that close after a delay, answered from timers inside their modal loops.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QCoreApplication>
#include <QMetaObject>

#include "ContexteSkinBoites.h"
#include "InformationApplicationFausse.h"
#include "ReponsesBoites.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"
#include "support/ui/Captures.h"
#include "ui/boites/KrBoitesAvecDelai.h"
#include "ui/boites/KrMessagesNCheckBox.h"
#include "ui/boites/RoutinesMessages.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/fenetres/KrPanelTitre.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {

// Lists the captions of the buttons present, in increasing button number and not by place on the
// strip. Number 0 is left out and an absent button is a null pointer, so a box asked for
// BM_Annuler | BM_Ok yields "&Annuler" then "&Valider".
QStringList Captions(const TKrCustomBoiteDeDialogue& ABoite) {
  QStringList r;
  for (int k = 1; k < KNombreBoutonsBD; ++k)
    if (TKrbsSkinButton* b = ABoite.Bouton(static_cast<TKrBDBouton>(k))) r << b->Caption();
  return r;
}


// How many pixels of the box's buttons, on its capture, are colours of that scheme.
int CouleursDuJeu(const QImage& AImage, const TKrCustomBoiteDeDialogue& ABoite, const TJeuxCouleurs& AJeu) {
  const auto couleurs = AJeu.Couleurs();
  // The comparison adds 0 or 1, so a pixel counts once even if the scheme holds its colour twice.
  int n = 0;
  for (int k = 1; k < KNombreBoutonsBD; ++k) {
    const TKrbsSkinButton* bouton = ABoite.Bouton(static_cast<TKrBDBouton>(k));
    if (bouton == nullptr) continue;
    // A button's own position is relative to the strip that holds it, so its corner is mapped to
    // the box, whose coordinates the capture uses.
    const QRect r(bouton->mapTo(&ABoite, QPoint(0, 0)), bouton->size());
    // QRect's bottom() and right() are inclusive, hence the <= in both loops: a button 20 high
    // starting at y 5 is read from 5 to 24.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += std::find(couleurs.begin(), couleurs.end(), DepuisQColor(AImage.pixel(x, y))) != couleurs.end();
  }
  return n;
}

}  // namespace

// Several buttons share a result: KrBOK, KrBFermer and KrBExporter give 1, and KrBCreer and
// KrBInterrompre give 0 as KrBAucun does. A caller that must tell them apart has to read
// BoutonClique.
TEST(KrBoiteDeDialogue, BoutonsCaptionsEtResultats) {
  const struct {
    TKrBDBouton bouton;
    const char* caption;
    int resultat;
  } cas[] = {{KrBAucun, "", 0},          {KrBYes, "&Oui", 6},         {KrBYesToAll, "Oui pour tous", 10},
             {KrBNo, "&Non", 7},         {KrBNoToAll, "Non pour tous", 9}, {KrBCancel, "&Annuler", 2},
             {KrBOK, "&Valider", 1},     {KrBRetry, "&Réessayer", 4}, {KrBFermer, "&Fermer", 1},
             {KrBCreer, "&Créer", 0},    {KrBInterrompre, "&Interrompre", 0}, {KrBExporter, "&Exporter", 1}};
  for (const auto& c : cas) {
    EXPECT_EQ(CaptionBouton(c.bouton), QString::fromUtf8(c.caption)) << int(c.bouton);
    EXPECT_EQ(ResultatBouton(c.bouton), c.resultat) << int(c.bouton);
    // Modulo 128, KrBYes + 128 is KrBYes again and must still answer 6.
    EXPECT_EQ(ResultatBouton(c.bouton + 128), c.resultat) << "modulo 128";
  }
  // Numbers without a result of their own answer 0 instead of failing, up to 127, the largest
  // value that modulo 128 leaves.
  EXPECT_EQ(ResultatBouton(12), 0);
  EXPECT_EQ(ResultatBouton(127), 0);
}

// The client size is what callers set and read back, and the button strip is added outside it. The
// height of 157 set here must therefore survive the 30 pixels the strip takes once there are
// buttons.
TEST(KrBoiteDeDialogue, GeometrieSansCadreNiBoutons) {
  TKrBoiteDeDialogueGenerale boite;
  EXPECT_TRUE(boite.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(boite.ClientWidth(), 300);
  EXPECT_EQ(boite.ClientHeight(), 100);
  EXPECT_EQ(boite.BarreBoutons()->height(), 0);
  // Without buttons the strip adds no width, which leaves the 16 that the last check adds to the
  // strip's width.
  EXPECT_EQ(boite.minimumWidth(), 16);
  EXPECT_EQ(Rgb(boite.Color()), Rgb(JeuCouleursIntegre(KJeuCouleursViolette).CouleurClaire));
  boite.SetClientHeight(157);
  EXPECT_EQ(boite.ClientHeight(), 157);
  boite.SetClientWidth(333);
  EXPECT_EQ(boite.ClientWidth(), 333);

  boite.SetBoutons({KrBOK, KrBCancel});
  EXPECT_EQ(boite.ClientHeight(), 157) << "the strip is added around the client part";
  EXPECT_EQ(boite.BarreBoutons()->height(), 30);
  EXPECT_LT(boite.Bouton(KrBCancel)->x(), boite.Bouton(KrBOK)->x());
  // right() is the last column inside the rectangle, so + 1 makes it comparable with a width: the
  // rightmost button touches the strip's right edge.
  EXPECT_EQ(boite.Bouton(KrBOK)->geometry().right() + 1, boite.BarreBoutons()->width());
  EXPECT_EQ(boite.minimumWidth(), boite.BarreBoutons()->width() + 16);
}

// ShowModal returns once the box is closed, so the answer has to be armed with QuandModale before
// the call. Each box is shown more than once, which also checks that no result is left over from
// the previous showing.
TEST(KrBoiteDeDialogue, ResultatsParBoutonEchapEtFermetureTitre) {
  {
    TKrBoiteDeDialogueGenerale boite(nullptr, {KrBCreer});
    QuandModale([](TKrCustomBoiteDeDialogue& b) { Presser(b, KrBCreer); });
    EXPECT_EQ(boite.ShowModal(), 0);
    // The result 0 does not identify KrBCreer, so the button clicked is read separately.
    EXPECT_EQ(boite.BoutonClique(), KrBCreer);
    QuandModale(Echap);
    // With no cancelling button Escape gives 1, the result of "&Fermer", although this box has no
    // such button.
    EXPECT_EQ(boite.ShowModal(), 1);
  }
  {
    TKrBoiteDeDialogueGenerale boite(nullptr, {KrBYes, KrBNo});
    QuandModale(Echap);
    EXPECT_EQ(boite.ShowModal(), 7);
    QuandModale([](TKrCustomBoiteDeDialogue& b) {
      // The title band's close button must answer like Escape, here 7 for "&Non".
      QTest::mouseClick(b.BarreDeTitre()->BoutonTitre(btFermer), Qt::LeftButton);
    });
    EXPECT_EQ(boite.ShowModal(), 7);
    int clics = 0;
    // The handler runs in addition to the normal closing: one call is counted and the box still
    // returns 6.
    boite.OnBoutonClick[KrBYes] = [&clics](QObject*) { ++clics; };
    QuandModale([](TKrCustomBoiteDeDialogue& b) { Presser(b, KrBYes); });
    EXPECT_EQ(boite.ShowModal(), 6);
    EXPECT_EQ(clics, 1);
  }
}

// With false as the first argument the answer comes back without a box. Oui is asked for in each
// case, yet genres 3 and 4 answer 1 where the first three give 6.
TEST(KrMessages, AfficherFauxRepondSansRienMontrer) {
  const struct {
    TypeGenreMessage genre;
    int resultat;
  } cas[] = {{0, 6}, {1, 6}, {2, 6}, {3, 1}, {4, 1}};
  for (const auto& c : cas) {
    EXPECT_EQ(AfficherMessage(false, QStringLiteral("t"), QString(), c.genre, BM_Oui), c.resultat);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// BM_Ok alone or beside Oui becomes "&Fermer", and beside Annuler it becomes "&Valider". Both give
// 1, so a caller testing the result need not know which one was shown.
TEST(KrMessages, BoutonsDemandesEtResultats) {
  EXPECT_EQ(ConvertirBoutonsMessage(BM_Ok), (TKrBDBoutons{KrBFermer}));
  EXPECT_EQ(ConvertirBoutonsMessage(BM_Ok | BM_Annuler), (TKrBDBoutons{KrBOK, KrBCancel}));
  EXPECT_EQ(ConvertirBoutonsMessage(BM_Ok | BM_Oui), (TKrBDBoutons{KrBFermer, KrBYes}));
  // A bit that stands for no button is dropped, which leaves an empty set here.
  EXPECT_EQ(ConvertirBoutonsMessage(1 << 5), TKrBDBoutons{});
  EXPECT_EQ(ConvertirBoutonsMessage(BM_OuiPourTous | BM_NonPourTous | BM_Reessayer),
            (TKrBDBoutons{KrBYesToAll, KrBNoToAll, KrBRetry}));

  // The genre can override the buttons asked for: GB_Information asked for Oui and Non shows
  // "&Fermer" alone and answers 1 to Escape, while GB_Simple keeps both and answers 7. Genre 7
  // keeps them too, in the box class checked at the end of the loop.
  const struct {
    TypeGenreMessage genre;
    TypeBoutonsMessage boutons;
    QStringList captions;
    bool echap;          // Escape, else the first button
    int resultat;
  } cas[] = {
      {GB_Confirmation, BM_Ok, {QStringLiteral("&Fermer")}, false, 1},
      {GB_Confirmation, BM_Annuler | BM_Ok, {QStringLiteral("&Annuler"), QStringLiteral("&Valider")}, true, 2},
      {GB_Confirmation, BM_Oui | BM_Non, {QStringLiteral("&Oui"), QStringLiteral("&Non")}, true, 7},
      {GB_Confirmation, BM_Oui | BM_Non | BM_Annuler,
       {QStringLiteral("&Oui"), QStringLiteral("&Non"), QStringLiteral("&Annuler")}, true, 2},
      {GB_Information, BM_Oui | BM_Non, {QStringLiteral("&Fermer")}, true, 1},
      {GB_MonsieurFiche, BM_Oui, {QStringLiteral("&Fermer")}, true, 1},
      {GB_Simple, BM_Oui | BM_Non, {QStringLiteral("&Oui"), QStringLiteral("&Non")}, true, 7},
      {7, BM_Oui | BM_Non, {QStringLiteral("&Oui"), QStringLiteral("&Non")}, true, 7},
  };
  for (const auto& c : cas) {
    QStringList vues;
    QString classe;
    // The box is there only during AfficherMessage, so what it shows is copied out before the
    // answer that ends it. The captured locals belong to the loop body and outlive the modal call.
    QuandModale([&](TKrCustomBoiteDeDialogue& b) {
      vues = Captions(b);
      classe = QString::fromLatin1(typeid(b).name());
      if (c.echap) {
        Echap(b);
      } else {
        // Presses the lowest-numbered button present and stops there, since that one answer
        // already ends the box.
        for (int k = 1; k < KNombreBoutonsBD; ++k)
          if (b.Bouton(static_cast<TKrBDBouton>(k))) {
            Presser(b, static_cast<TKrBDBouton>(k));
            break;
          }
      }
    });
    EXPECT_EQ(AfficherMessage(true, QStringLiteral("Texte"), QStringLiteral("Titre"), c.genre, c.boutons), c.resultat)
        << int(c.genre) << " " << int(c.boutons);
    EXPECT_EQ(vues, c.captions) << int(c.genre) << " " << int(c.boutons);
    if (c.genre == 7) {
      // Looks for the class name inside the text, because the form of typeid's name() is left to
      // the compiler and often adds other characters around it.
      EXPECT_TRUE(classe.contains(QStringLiteral("TKrSkinBoiteDeDialogueNCheckBox")));
    }
  }
}

TEST(KrMessages, CaptionsEtTextes) {
  // Has to stay in scope for both messages, because captions are built from it while it is
  // registered. The first caption must take the form with the year and not the display name.
  TInformationApplicationFausseInstallee info(QStringLiteral(" Relais VELIMAR"), QStringLiteral("VELIMAR 2011"));
  QString caption;
  QString titre;
  QString texte;
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    caption = b.Caption();
    titre = NCheckBoxable(b)->GetTitreMessage();
    texte = NCheckBoxable(b)->GetTexteMessage();
    // Plain text keeps the tags as characters: "<b>Le texte</b>" is shown as written and not in
    // bold.
    EXPECT_EQ(CadreNCheckBox(b)->LabelMessage()->textFormat(), Qt::PlainText);
    Echap(b);
  });
  AfficherMessage(true, QStringLiteral("<b>Le texte</b>"), QStringLiteral("Le titre"), GB_Information, BM_Ok);
  EXPECT_EQ(caption, QStringLiteral("Information - VELIMAR 2011"));
  EXPECT_EQ(titre, QStringLiteral("Le titre"));
  EXPECT_EQ(texte, QStringLiteral("<b>Le texte</b>"));

  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    caption = b.Caption();
    titre = NCheckBoxable(b)->GetTitreMessage();
    Echap(b);
  });
  // GB_Simple shows no title inside its frame: the title passed becomes the window's caption,
  // without the application's name.
  AfficherMessage(true, QStringLiteral("x"), QStringLiteral("Bande"), GB_Simple, BM_Ok);
  EXPECT_EQ(caption, QStringLiteral("Bande"));
  EXPECT_TRUE(titre.isEmpty()) << "the plain box's title is its caption";
}

// A widget given to AfficherMessage is moved into the box for the time of the call, then handed
// back to its parent with its old geometry. The caller's parent still owns it afterwards and frees
// it.
TEST(KrMessages, ControleHebergeRendu) {
  TInformationApplicationFausseInstallee info(QStringLiteral(" Relais VELIMAR"), QStringLiteral("VELIMAR 2011"));
  QWidget parent;
  auto* controle = new QWidget(&parent);
  // The size of 250 by 80 becomes the client size of the box, and the position 5, 6 must be back
  // after the call.
  controle->setGeometry(5, 6, 250, 80);
  for (TypeGenreMessage genre : {GB_Information, GB_Confirmation}) {
    QString caption;
    QWidget* parentPendant = nullptr;
    bool dansLaBoite = false;
    QSize client;
    QuandModale([&](TKrCustomBoiteDeDialogue& b) {
      caption = b.Caption();
      parentPendant = controle->parentWidget();
      dansLaBoite = TKrCustomBoiteDeDialogue::BoiteDeDialogueParente(controle) == &b;
      client = QSize(b.ClientWidth(), b.ClientHeight());
      Echap(b);
    });
    AfficherMessage(true, QStringLiteral("ignoré"), QStringLiteral("ignoré"), genre, BM_Oui | BM_Non, controle);
    if (genre == GB_Information) {
      // The two spaces are expected: "Information - " is followed by " Relais VELIMAR", whose
      // leading space is kept. With a hosted control the caption takes the display name and not
      // the form with the year.
      EXPECT_EQ(caption, QStringLiteral("Information -  Relais VELIMAR"));
    }
    EXPECT_NE(parentPendant, &parent);
    EXPECT_TRUE(dansLaBoite);
    EXPECT_EQ(client, QSize(250, 80));
    EXPECT_EQ(controle->parentWidget(), &parent);
    EXPECT_EQ(controle->geometry(), QRect(5, 6, 250, 80));
  }
  // A control that is not a widget counts as none: the message frame is used.
  QObject pasUnWidget;
  bool cadreMessage = false;
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    cadreMessage = NCheckBoxable(b) != nullptr;
    Echap(b);
  });
  AfficherMessage(true, QStringLiteral("t"), QString(), GB_Information, BM_Ok, &pasUnWidget);
  EXPECT_TRUE(cadreMessage);
}

// Nested loops make the order. The confirmation's loop runs the first posted call, whose
// AfficherMessage waits in a loop of its own, and that loop runs the second. The boxes show as
// confirmation, "un", "deux", while the two information calls return innermost first.
TEST(KrMessages, FileInformationApresConfirmation) {
  EXPECT_FALSE(MessageEnCours());
  QStringList ordre;
  bool enCours = false;
  bool infoVueAvant = false;
  QuandModale([&](TKrCustomBoiteDeDialogue& confirmation) {
    enCours = MessageEnCours();
    ordre << QStringLiteral("confirmation");
    // The posted lambda runs after this callback has returned, when its reference parameter is
    // gone, so it captures a QPointer by value.
    QPointer<TKrCustomBoiteDeDialogue> c(&confirmation);
    // Two information boxes asked from inside the confirmation's loop: they wait for it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ordre, &infoVueAvant, c]() {
      // Posted before "un" is asked for: that AfficherMessage does not return until its box is
      // answered, so a post placed after it would come too late for "deux" to wait as well.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [&ordre, &infoVueAvant, c]() {
        QuandModale([&ordre, &infoVueAvant, c](TKrCustomBoiteDeDialogue& b) {
          // By now both information boxes have been asked for, so finding the confirmation still
          // on top shows that neither overtook it.
          if (&b == c.data()) infoVueAvant = true;
          // The confirmation is still the modal box: answer it now.
          Echap(b);
          // Armed after the confirmation is answered, so that the next box met is "un". The
          // callback for "deux" is armed the same way inside this one.
          QuandModale([&ordre](TKrCustomBoiteDeDialogue& i1) {
            ordre << NCheckBoxable(i1)->GetTexteMessage();
            Echap(i1);
            QuandModale([&ordre](TKrCustomBoiteDeDialogue& i2) {
              ordre << NCheckBoxable(i2)->GetTexteMessage();
              Echap(i2);
            });
          });
        });
        AfficherMessage(true, QStringLiteral("deux"), QString(), GB_Information, BM_Ok);
        // Reached before "retour un", because this call runs inside the wait of the other and has
        // to unwind first.
        ordre << QStringLiteral("retour deux");
      }, Qt::QueuedConnection);
      AfficherMessage(true, QStringLiteral("un"), QString(), GB_Information, BM_Ok);
      ordre << QStringLiteral("retour un");
    }, Qt::QueuedConnection);
  });
  EXPECT_EQ(AfficherMessage(true, QStringLiteral("c"), QString(), GB_Confirmation, BM_Oui | BM_Non), 7);
  EXPECT_TRUE(enCours);
  EXPECT_TRUE(infoVueAvant) << "the information boxes waited for the confirmation";
  EXPECT_EQ(ordre, (QStringList{QStringLiteral("confirmation"), QStringLiteral("un"), QStringLiteral("deux"),
                                QStringLiteral("retour deux"), QStringLiteral("retour un")}));
  // The open list and the waiting queue are shared by the whole program, so an entry left here
  // would disturb the tests that follow.
  EXPECT_FALSE(MessageEnCours());
  EXPECT_EQ(NombreBoitesEnAttente(), 0u);
}

// The last argument, false, makes the call return 0 at once and leave its message waiting. The
// message is shown after the next modal box has been answered, before that box's own call returns.
TEST(KrMessages, InformationNonModaleDiffereeJusquALaBoiteSuivante) {
  EXPECT_EQ(AfficherMessage(true, QStringLiteral("différée"), QString(), GB_Information, BM_Ok, nullptr, 0, 0, 0, false),
            0);
  // Deferred deletions are delivered by hand, as no event loop is running here. The waiting
  // message must still be counted afterwards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(NombreBoitesEnAttente(), 1u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Asked twice while waiting: kept once.
  AfficherMessage(true, QStringLiteral("différée"), QString(), GB_Information, BM_Ok, nullptr, 0, 0, 0, false);
  EXPECT_EQ(NombreBoitesEnAttente(), 1u);

  QStringList vues;
  QPointer<TKrCustomBoiteDeDialogue> differee;
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    vues << NCheckBoxable(b)->GetTexteMessage();
    Echap(b);
    // Armed from inside the first answer, since the deferred box appears before the outer
    // AfficherMessage returns.
    QuandModale([&](TKrCustomBoiteDeDialogue& d) {
      vues << NCheckBoxable(d)->GetTexteMessage();
      differee = &d;
      Presser(d, KrBFermer);
    });
  });
  EXPECT_EQ(AfficherMessage(true, QStringLiteral("suivante"), QString(), GB_Confirmation, BM_Oui), 1)
      << "Escape without a cancelling button stands for \"&Fermer\"";
  EXPECT_EQ(vues, (QStringList{QStringLiteral("suivante"), QStringLiteral("différée")}));
  // A box released with deleteLater lives until these events are sent, so they go out before the
  // QPointer is expected to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(differee, nullptr) << "the deferred box is freed once shown";
  EXPECT_EQ(NombreBoitesEnAttente(), 0u);
}

// The queue holds 64 messages. Of the 70 offered, numbers 0 to 63 are kept and 64 to 69 are
// refused with a journal entry apiece, hence 6 entries with 69 in the last.
TEST(KrMessages, FileBorneeEtJournalisee) {
  TJournauxFauxInstalles journaux;
  for (int i = 0; i < 70; ++i)
    MettreEnAttente(TMessageEnAttente{QString::number(i), QString(), 0, [] { return nullptr; }});
  EXPECT_EQ(NombreBoitesEnAttente(), 64u);
  ASSERT_EQ(journaux->Entrees.size(), 6u);
  EXPECT_TRUE(journaux->Entrees.back().Detail.contains(QStringLiteral("69")));
  // The creators queued here return null, so the queue is emptied before a later modal box could
  // come to them.
  ViderBoitesEnAttente();
  EXPECT_EQ(NombreBoitesEnAttente(), 0u);
}

namespace {
// Throws from its modal call, after checking that the box is already registered as open at that
// moment.
class TBoiteQuiLeve : public TKrBoiteDeDialogueGenerale {
 public:
  TModalResult ShowModal() override {
    EXPECT_TRUE(MessageEnCours());
    throw std::runtime_error("levée");
  }
};
}  // namespace

TEST(KrMessages, EntreeRetireeMemeSiLaBoucleLeve) {
  TBoiteQuiLeve boite;
  // The registration has to be undone while the exception passes through to the caller. An entry
  // left behind would outlive this local box and keep MessageEnCours true.
  EXPECT_THROW(MontrerBoiteEnregistree(boite), std::runtime_error);
  EXPECT_FALSE(MessageEnCours());
  EXPECT_TRUE(BoitesOuvertes().empty());
}

// Time comes from the manual clock, so a delay passes when Avancer is called and the test does not
// really wait.
TEST(KrBoitesAvecDelai, FermetureSurLHorlogeInjectee) {
  THorlogeManuelleInstallee horloge;
  {
    TKrInformationNCheckBoxAvecDelai boite;
    EXPECT_EQ(boite.GetDelai(), 0u);
    boite.SetDelai(10000);
    EXPECT_EQ(boite.GetDelai(), 10000u);
    // The last delay set replaces the former one: the box closes at 5000 and not at 10000.
    boite.SetDelai(5000);
    bool visibleA4999 = false;
    QuandModale([&](TKrCustomBoiteDeDialogue& b) {
      // At 4999 the box must still be open. One more reaches 5000 and closes it, and ShowModal
      // returns 1 without a click.
      horloge->Avancer(4999);
      visibleA4999 = b.isVisible();
      horloge->Avancer(1);
    });
    EXPECT_EQ(boite.ShowModal(), 1);
    EXPECT_TRUE(visibleA4999);
  }
  {
    TKrConfirmationNCheckBoxAvecDelai boite(nullptr, nullptr, TKrBDBoutons{KrBYes, KrBNo});
    boite.SetDelai(5000);
    // Zero turns the closing off, even with a delay already set: 20000 pass and the box still
    // waits for Escape, which gives 7.
    boite.SetDelai(0);
    EXPECT_EQ(boite.GetDelai(), 0u);
    bool resteOuverte = false;
    QuandModale([&](TKrCustomBoiteDeDialogue& b) {
      horloge->Avancer(20000);
      resteOuverte = b.isVisible();
      Echap(b);
    });
    EXPECT_EQ(boite.ShowModal(), 7);
    EXPECT_TRUE(resteOuverte);
  }
}

// Time spent in the queue does not close the box: 3000 pass behind the confirmation, three times
// its delay of 1000, and it must still be shown afterwards. A further 1000 then close it.
TEST(KrBoitesAvecDelai, BoiteEnAttenteFermeeSeulementUneFoisMontree) {
  THorlogeManuelleInstallee horloge;
  // Starts at the failing value, so the test also fails if the inner callback never runs.
  bool fermeePendantAttente = true;
  bool visibleApresMontree = false;
  bool fermeeApresIntervalle = false;
  QuandModale([&](TKrCustomBoiteDeDialogue& confirmation) {
    QPointer<TKrCustomBoiteDeDialogue> c(&confirmation);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&, c]() {
      QuandModale([&, c](TKrCustomBoiteDeDialogue& b) {
        // Still the confirmation: the delayed box waits, hidden, and its ticks do not close it.
        EXPECT_EQ(&b, c.data());
        horloge->Avancer(3000);
        fermeePendantAttente = !c->isVisible();
        Echap(b);
        QuandModale([&](TKrCustomBoiteDeDialogue& d) {
          visibleApresMontree = d.isVisible();
          horloge->Avancer(1000);
          fermeeApresIntervalle = !d.isVisible();
          // A box that did not close is answered here, or its modal loop would go on and the test
          // would hang instead of failing.
          if (d.isVisible()) Echap(d);
        });
      });
      AfficherMessageAvecDelai(QStringLiteral("retardée"), QString(), 1000, GB_Information, BM_Ok);
    }, Qt::QueuedConnection);
  });
  AfficherMessage(true, QStringLiteral("c"), QString(), GB_Confirmation, BM_Oui | BM_Non);
  EXPECT_FALSE(fermeePendantAttente);
  EXPECT_TRUE(visibleApresMontree);
  EXPECT_TRUE(fermeeApresIntervalle);
}

// Each kind of box is drawn without skin data and then with the manager's, and its colours are
// read from the capture at fixed points. The manager is declared first so that it outlives the
// boxes given its skin data.
TEST(KrMessages, CouleursEtCaptures) {
  // The skin as the program has it: the skin manager's main skin data, given the scheme.
  TGestionSkinBoites gestion(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrbsSkinData* skin = gestion.SkinData();
  const struct {
    const char* nom;
    TColor bande;
    // A function is stored and not a box, because the loop builds a new one for each skin setting.
    std::function<TKrCustomMessage*(TKrbsSkinData*)> creer;
  } cas[] = {
      {"information", TKrCustomInformation::KCouleurTitre,
       [](TKrbsSkinData* s) { return new TKrInformationNCheckBox(nullptr, s); }},
      {"confirmation", TKrcustomConfirmation::KCouleurTitre,
       [](TKrbsSkinData* s) { return new TKrConfirmationNCheckBox(nullptr, s); }},
      {"monsieur_fiche", TKrCustomMrFiche::KCouleurTitre,
       [](TKrbsSkinData* s) { return new TKrMrFicheNCheckBox(nullptr, s, QStringLiteral("Aide")); }},
  };
  EXPECT_EQ(Rgb(TKrcustomConfirmation::KCouleurTitre), 0xCC9999u);
  EXPECT_EQ(Rgb(TKrCustomMrFiche::KCouleurTitre), 0xFCE477u);
  for (const auto& c : cas) {
    for (TKrbsSkinData* s : {static_cast<TKrbsSkinData*>(nullptr), skin}) {
      std::unique_ptr<TKrCustomMessage> boite(c.creer(s));
      NCheckBoxable(*boite)->SetTitreMessage(QStringLiteral("Titre du message"));
      NCheckBoxable(*boite)->SetTexteMessage(QStringLiteral("Le texte du message, sur une ou deux lignes."));
      boite->show();
      // Pending events are run before the grab, so that layout and painting have settled.
      QCoreApplication::processEvents();
      const QImage image = boite->grab().toImage();
      TKrCustomPanelTitre* bande = boite->BarreDeTitre();
      const QPoint dansBande = bande->geometry().center() + QPoint(bande->width() / 4, 0);
      // The mask drops the alpha byte that QImage::pixel returns above the colour.
      EXPECT_EQ(image.pixel(dansBande) & 0xFFFFFFu, Rgb(c.bande)) << c.nom;
      const QPoint dansContenu = boite->PanelContenu()->geometry().topLeft() + QPoint(8, boite->PanelContenu()->height() - 3);
      EXPECT_EQ(image.pixel(dansContenu) & 0xFFFFFFu, 0xFFFFFFu) << c.nom;
      // For the confirmation this demands a band without a close button. For the other two kinds
      // the second term is false and the check passes whatever the band has.
      EXPECT_FALSE(bande->BoutonFermer() && c.bande == TKrcustomConfirmation::KCouleurTitre);
      // Four pixels below the top edge shows the box's own background: the skin's light colour, or
      // the neutral scheme's when there is no skin data.
      const TColor fond = s != nullptr ? s->SkinJeuxCouleurs().CouleurLight : JeuxCouleursNeutre().CouleurLight;
      EXPECT_EQ(image.pixel(boite->width() / 2, 4) & 0xFFFFFFu, Rgb(fond)) << c.nom;
      if (s != nullptr) {
        // Both counts are needed, because buttons that were not painted would also show no pixel
        // of the reference scheme.
        EXPECT_EQ(CouleursDuJeu(image, *boite, JeuxCouleursReference()), 0) << c.nom << ": buttons in the reference scheme";
        EXPECT_GT(CouleursDuJeu(image, *boite, s->SkinJeuxCouleurs()), 0) << c.nom;
      }
      EnregistrerCapture(image, QStringLiteral("boite_%1%2").arg(QString::fromLatin1(c.nom), s ? QStringLiteral("_skin") : QString()));
      boite->hide();
    }
  }
}

TEST(RoutinesMessages, InstalleesParLEnregistrement) {
  // The interface tests' main registers the toolkit like the program does.
  EXPECT_EQ(CrochetAfficherMessage, &AfficherMessageBoites);
  EXPECT_EQ(CrochetAfficherMessageAvecDelai, &AfficherMessageAvecDelaiBoites);
}

TEST(KrMessages, BoiteCentreeUneFoisSaTailleConnueEtGardeeDansLEcran) {
  TGestionSkinBoites gestion(JeuCouleursIntegre(KJeuCouleursViolette));
  const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
  // A long message: the box grows well beyond its first size; it is centred as it shows.
  QString texte;
  for (int i = 1; i <= 30; ++i) texte += QStringLiteral("Ligne %1 d'un long message à lire jusqu'au bout.\n").arg(i);
  QRect geometrie;
  // Measured inside the modal loop, when the box has reached its full size and place.
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    geometrie = b.frameGeometry();
    EnregistrerCapture(b, QStringLiteral("boite_message_long"));
    Echap(b);
  });
  AfficherMessage(true, texte, QStringLiteral("Un long message"), GB_Confirmation, BM_Oui | BM_Non);
  // A default QRect is invalid, so this stops the test if the callback never ran.
  ASSERT_TRUE(geometrie.isValid());
  EXPECT_GT(geometrie.height(), 300);
  // One pixel is tolerated because QRect::center() rounds to whole pixels.
  EXPECT_LE(std::abs(geometrie.center().y() - zone.center().y()), 1) << geometrie.y();
  EXPECT_LE(std::abs(geometrie.center().x() - zone.center().x()), 1) << geometrie.x();

  // A box taller than the screen keeps its top (title band and close button) on the screen.
  QWidget parent;
  auto* controle = new QWidget(&parent);
  // A centred box holding this control would begin at least 100 above the zone, half of the 200
  // pixels in excess. Its top must be brought down to the zone's top and the excess left at the
  // bottom.
  controle->resize(300, zone.height() + 200);
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    geometrie = b.frameGeometry();
    Echap(b);
  });
  AfficherMessage(true, QString(), QStringLiteral("Haute"), GB_Information, BM_Ok, controle);
  EXPECT_EQ(geometrie.top(), zone.top());
  EXPECT_GE(geometrie.left(), zone.left());
  EXPECT_LE(geometrie.right(), zone.right());
}

TEST(RoutinesMessages, SansUtilisateurLaReponseDEchapSurLesDeuxChemins) {
  // A service has nobody at the screen: its boxes close after 5 s of the program's clock and
  // take the answer Escape gives, which is also what it answers without a display. A choice
  // answered so is journalled.
  TModeServiceImpose service;
  THorlogeManuelleInstallee horloge;
  // Cancelling wins over refusing: with Oui, Non and Annuler the answer is 2, and with the two
  // "pour tous" buttons and Oui it is 9. The last field is false where the box offers "&Fermer"
  // alone, since there was no choice to record.
  const struct {
    TypeGenreMessage genre;
    TypeBoutonsMessage boutons;
    int reponse;
    bool journalisee;
  } cas[] = {
      {GB_Confirmation, BM_Oui | BM_Non, 7, true},
      {GB_Confirmation, BM_Oui | BM_Non | BM_Annuler, 2, true},
      {GB_Confirmation, BM_Annuler | BM_Ok, 2, true},
      {GB_Confirmation, BM_OuiPourTous | BM_NonPourTous | BM_Oui, 9, true},
      {GB_Confirmation, BM_Ok, 1, false},
      {GB_Simple, BM_Oui | BM_Non, 7, true},
      {GB_Information, BM_Oui | BM_Non, 1, false},
      {GB_MonsieurFiche, BM_Oui, 1, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << "genre " << int(c.genre) << ", buttons " << int(c.boutons));
    // Made anew for each case, so the counts below start from an empty journal.
    TJournauxFauxInstalles journaux;
    bool ouverteA4999 = false;
    QuandModale([&](TKrCustomBoiteDeDialogue& b) {
      horloge->Avancer(4999);
      ouverteA4999 = b.isVisible();
      horloge->Avancer(1);
    });
    EXPECT_EQ(AfficherMessage(true, QStringLiteral("Supprimer la fiche ?"), QStringLiteral("Fiches"), c.genre, c.boutons),
              c.reponse);
    EXPECT_TRUE(ouverteA4999);
    EXPECT_EQ(ReponseSansUtilisateur(c.genre, c.boutons), c.reponse) << "the answer without a display";
    // The message itself is journalled, and the answer taken when there was a choice.
    int messages = 0;
    int reponses = 0;
    for (const auto& e : journaux->Entrees) {
      // Compared whole, so the entry for the answer, which begins with the same text and goes on,
      // is not counted as a message.
      messages += e.Detail == QStringLiteral("Supprimer la fiche ?");
      reponses += e.Detail.startsWith(QStringLiteral("Supprimer la fiche ?")) &&
                  e.Detail.contains(QStringLiteral("Sans réponse de l'utilisateur"));
    }
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(reponses, c.journalisee ? 1 : 0);
  }
}

TEST(RoutinesMessages, EnModeServiceToutesLesBoitesSeFermentSeules) {
  TModeServiceImpose service;
  THorlogeManuelleInstallee horloge;
  TJournauxFauxInstalles journaux;
  // A hosted control is not shown to nobody: the text goes in the message frame, which closes
  // after the service's delay; a delayed box asked without delay gets that delay too.
  QWidget parent;
  auto* controle = new QWidget(&parent);
  controle->resize(200, 50);
  uint32_t delai = 0;
  bool cadreMessage = false;
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    cadreMessage = NCheckBoxable(b) != nullptr;
    // delai keeps its 0 if the box does not answer to IDelai, and the check for 5000 then reports
    // it.
    if (IPtr<IDelai> d = Interroger<IDelai>(static_cast<IArrondissable*>(&b))) delai = d->GetDelai();
    horloge->Avancer(5000);
  });
  EXPECT_EQ(AfficherMessage(true, QStringLiteral("Texte"), QStringLiteral("Titre"), GB_Confirmation, BM_Oui | BM_Non,
                            controle),
            7);
  EXPECT_TRUE(cadreMessage);
  EXPECT_EQ(delai, 5000u);
  EXPECT_EQ(controle->parentWidget(), &parent);

  // Reset, or the 5000 read from the first box would satisfy the check on the second.
  delai = 0;
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    if (IPtr<IDelai> d = Interroger<IDelai>(static_cast<IArrondissable*>(&b))) delai = d->GetDelai();
    horloge->Avancer(5000);
  });
  // A delay of 0 otherwise means that the box stays open. In service mode it becomes 5000, without
  // which nobody would end this call.
  AfficherMessageAvecDelai(QStringLiteral("Reconnexion"), QString(), 0, GB_Information, BM_Ok);
  EXPECT_EQ(delai, 5000u);
  EXPECT_EQ(journaux->EntreesDeTitre(QStringLiteral("Message")).size(), 1u) << "an empty title journals as \"Message\"";
  EXPECT_FALSE(MessageEnCours());
}
