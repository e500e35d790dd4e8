// The message boxes with check boxes: the frame's layout (heights, scroll bar, wrapping width,
// bottom check box), the entries added and removed by name, the interface on boxes with and
// without that frame, captions, answers from inside the modal loop, and captures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "ContexteSkinBoites.h"
#include "InformationApplicationFausse.h"
#include "ReponsesBoites.h"
#include "support/ui/Captures.h"
#include "support/ui/EcranEssai.h"
#include "ui/boites/KrBoitesAvecDelai.h"
#include "ui/boites/KrMessagesNCheckBox.h"
#include "ui/controls/EnfantsDirects.h"
#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/fenetres/KrPanelTitre.h"
#include "ui/graphics/Couleur.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {

// Holds no line break, so its height comes from wrapping alone and grows as the label gets
// narrower.
const QString KTexteLong =
    QStringLiteral("Une ligne de texte assez longue pour revenir plusieurs fois. ").repeated(60);

// Tells whether the control itself is hidden, whatever the state of its window. isVisible() would
// be false for the controls of a box that has not been shown, as in the layout tests below.
bool Visible(const QWidget* AControle) { return AControle->isVisibleTo(AControle->parentWidget()); }

// The names of the visible entries in order, through the interface.
QStringList Noms(INCheckBoxable& ABoite) {
  QStringList noms;
  // Positions start at 1, hence the <=; position 0 answers an empty name.
  for (uint32_t i = 1; i <= ABoite.GetNbCheckBox(); ++i) noms << ABoite.GetNomCheckBox(i);
  return noms;
}


}  // namespace

// The frame is laid out again at each change of text, without the box being shown, and its size
// drives the client size of the box: 418 by 118 for a short text, whole lines up to 418 for a long
// one, then 118 again.
TEST(TFrameNCheckBox, MessageSeulPuisTexteLongAvecBarre) {
  TKrInformationNCheckBox boite;
  INCheckBoxable& i = boite.NCheckBox();
  TFrameNCheckBox* cadre = CadreNCheckBox(boite);
  ASSERT_NE(cadre, nullptr);
  i.SetTexteMessage(QStringLiteral("Une ligne."));
  EXPECT_EQ(cadre->size(), QSize(418, 118));
  EXPECT_EQ(boite.ClientHeight(), 118);
  EXPECT_EQ(boite.ClientWidth(), 418);
  EXPECT_FALSE(Visible(cadre->BarreDefilement()));
  EXPECT_TRUE(Visible(cadre->LabelMessage()));
  for (QWidget* w : {static_cast<QWidget*>(cadre->LabelTitreMessage()), static_cast<QWidget*>(cadre->LabelTitreQuestion()),
                     static_cast<QWidget*>(cadre->LabelMessageQuestion()), static_cast<QWidget*>(cadre->CheckBoxBas()),
                     cadre->PanelCheckBox()})
    EXPECT_FALSE(Visible(w));
  EXPECT_EQ(cadre->LabelMessage()->geometry().topLeft(), QPoint(15, 0));
  // The frame's 418 less a margin of 15 on each side.
  EXPECT_EQ(cadre->LabelMessage()->width(), 388);
  EXPECT_EQ(cadre->LabelMessage()->textFormat(), Qt::PlainText);

  i.SetTexteMessage(KTexteLong);
  EXPECT_TRUE(Visible(cadre->BarreDefilement()));
  // At most 418 high, as many whole lines of text as fit.
  const int ligne = cadre->HauteurLigne();
  EXPECT_GT(ligne, 8);
  const int visible = 418 - 418 % ligne;
  EXPECT_EQ(cadre->BarreDefilement()->geometry(), QRect(400, 0, 19, visible));
  // The scroll bar costs the label 21 of its 388 pixels. The text wraps at this narrower width, so
  // its height is read after the bar has appeared.
  EXPECT_EQ(cadre->LabelMessage()->width(), 367);
  EXPECT_EQ(cadre->height(), visible);
  EXPECT_EQ(boite.ClientHeight(), visible);
  const int hauteurTexte = cadre->PanelMessages()->height();
  EXPECT_GT(hauteurTexte, 418);
  // Every position a whole number of lines: the end shows the last line whole at the bottom.
  const int maximum = cadre->BarreDefilement()->maximum();
  EXPECT_EQ(maximum % ligne, 0);
  // The hidden height is rounded up to a whole line: with lines of 20, a text of 1010 in a view of
  // 400 hides 610, and the maximum is 620. Rounded down, the end of the text could not be reached.
  EXPECT_GE(maximum, hauteurTexte - visible);
  EXPECT_LT(maximum, hauteurTexte - visible + ligne);
  // A value between two lines is rounded down: three lines and 2 pixels move the panel by three
  // lines.
  cadre->BarreDefilement()->setValue(ligne * 3 + 2);
  EXPECT_EQ(cadre->PanelMessages()->y(), -ligne * 3);

  // Short again: the bar goes, the text wraps at the full width and is back at the top.
  i.SetTexteMessage(QStringLiteral("Court."));
  EXPECT_FALSE(Visible(cadre->BarreDefilement()));
  EXPECT_EQ(cadre->LabelMessage()->width(), 388);
  EXPECT_EQ(cadre->PanelMessages()->y(), 0);
  EXPECT_EQ(boite.ClientHeight(), 118);
}

// Texts are stacked from the top and a label without text takes no room, while the bottom check
// box is placed from the frame's lower edge. The second half sets the height limits and the width
// to tell the two rules apart.
TEST(TFrameNCheckBox, TextesEmpilesEtCheckBoxBasEnBas) {
  TKrConfirmationNCheckBox boite;
  INCheckBoxable& i = boite.NCheckBox();
  TFrameNCheckBox* cadre = CadreNCheckBox(boite);
  i.SetTitreMessage(QStringLiteral("Titre"));
  i.SetTexteMessage(QStringLiteral("Message."));
  i.SetTitreQuestion(QStringLiteral("Question ?"));
  i.SetTexteQuestion(QStringLiteral("Détail de la question."));
  // Each visible label 15 under the previous one.
  int y = 0;
  // Follows the labels from 0, adding height and gap: a first label 20 high puts the second at 35.
  for (QLabel* l : {cadre->LabelTitreMessage(), cadre->LabelMessage(), cadre->LabelTitreQuestion(),
                    cadre->LabelMessageQuestion()}) {
    EXPECT_TRUE(Visible(l));
    EXPECT_EQ(l->y(), y);
    y += l->height() + 15;
  }
  EXPECT_TRUE(cadre->LabelTitreMessage()->font().bold());
  EXPECT_FALSE(cadre->LabelMessage()->font().bold());
  EXPECT_EQ(i.GetTitreQuestion(), QStringLiteral("Question ?"));

  // Texts off, a minimum height of 200: the bottom check box sits 4 above the bottom.
  i.SetTitreMessage(QString());
  i.SetTitreQuestion(QString());
  i.SetTexteQuestion(QString());
  // The one message left needs less than 200, so the frame is stretched to that height. A check
  // box 20 high then sits at 200 - 20 - 4 = 176, away from the text.
  i.SetHauteurMin(200);
  i.SetTexteCheckBoxBas(QStringLiteral("Ne plus afficher ce message"));
  TKrSkinCheckBox* bas = cadre->CheckBoxBas();
  EXPECT_TRUE(Visible(bas));
  EXPECT_EQ(bas->font().pointSize(), 9);
  EXPECT_EQ(bas->x(), 7);
  EXPECT_EQ(bas->y(), 200 - bas->height() - 4);
  EXPECT_EQ(bas->width(), 388);
  EXPECT_EQ(cadre->height(), 200);
  EXPECT_EQ(boite.ClientHeight(), 200);
  EXPECT_EQ(i.GetHauteurMin(), 200);

  EXPECT_FALSE(i.GetCheckBoxBasChecked());
  i.SetCheckBoxBasChecked(true);
  EXPECT_TRUE(bas->Checked());
  EXPECT_TRUE(i.GetCheckBoxBasChecked());

  // A narrower frame: every width follows.
  i.SetLargeur(318);
  EXPECT_EQ(cadre->width(), 318);
  EXPECT_EQ(boite.ClientWidth(), 318);
  // The same margins as at full width: 318 - 30 = 288. The bottom check box gets that width too,
  // although it starts at x 7.
  EXPECT_EQ(cadre->LabelMessage()->width(), 288);
  EXPECT_EQ(bas->width(), 288);
  EXPECT_EQ(i.GetLargeur(), 318);
  i.SetHauteurMax(150);
  EXPECT_EQ(i.GetHauteurMax(), 150);
  EXPECT_EQ(cadre->height(), 200) << "the minimum wins when the two cross";
}

// Names are the keys of the entries: once added, an entry is read, changed and removed by name,
// while position numbers serve for inserting and listing. Check boxes, radio buttons and push
// buttons share one list and one numbering.
TEST(TFrameNCheckBox, EntreesParNomPositionEtNiveau) {
  TKrSkinBoiteDeDialogueNCheckBox boite(nullptr, nullptr, QStringLiteral("Choix"), {KrBOK, KrBCancel});
  INCheckBoxable& i = boite.NCheckBox();
  TFrameNCheckBox* cadre = CadreNCheckBox(boite);
  i.SetTexteMessage(QStringLiteral("Que faire ?"));
  int clics = 0;
  // One counter serves several entries, so the totals expected below run on from one check to the
  // next.
  const TNotifyEvent compter = [&clics](QObject*) { ++clics; };
  // Position -1 appends, so "a" and then "b" keep the order of the calls.
  i.AjouterUneCheckBox(QStringLiteral("Première"), 0, QStringLiteral("a"), -1, false, compter);
  i.AjouterUneCheckBox(QStringLiteral("Deuxième"), 1, QStringLiteral("b"), -1, true, compter);
  EXPECT_EQ(clics, 0) << "checked before the event is attached";
  // Position 0 inserts before the entries already there. In the next call 10 is past the end and
  // appends, as -1 does.
  i.AjouterUneCheckBox(QStringLiteral("En tête"), 0, QStringLiteral("c"), 0, false, nullptr);
  i.AjouterUneCheckBox(QStringLiteral("À la fin"), 2, QStringLiteral("d"), 10, false, nullptr);
  // With an empty name the caption serves as the name, so this entry is addressed as "Option" from
  // here on.
  i.AjouterUnRadioButton(QStringLiteral("Option"), 1, QString(), -1, false, nullptr);
  i.AjouterUnBouton(QStringLiteral("Détails"), QStringLiteral("details"), -1, nullptr);
  EXPECT_EQ(Noms(i), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"),
                                  QStringLiteral("Option"), QStringLiteral("details")}));
  EXPECT_EQ(i.GetNbCheckBox(), 6u);
  // With six entries, 0 and 7 are the first positions out of range on either side, and both answer
  // an empty name.
  EXPECT_TRUE(i.GetNomCheckBox(7).isEmpty());
  EXPECT_TRUE(i.GetNomCheckBox(0).isEmpty());

  // Stacked 4 apart in the entry panel, at 30 + level × 8, under the text less 7.
  QWidget* panel = cadre->PanelCheckBox();
  EXPECT_TRUE(Visible(panel));
  EXPECT_EQ(panel->x(), 30);
  EXPECT_EQ(panel->y(), cadre->LabelMessage()->height() + 15 - 7);
  // 418 - 45 = 373: starting at 30, the panel ends at 403, 15 before the frame's right edge.
  EXPECT_EQ(panel->width(), 418 - 45);
  int haut = 0;
  for (const QString& nom : Noms(i)) {
    QWidget* e = cadre->Entree(nom);
    EXPECT_EQ(e->y(), haut) << nom.toStdString();
    haut += e->height() + 4;
  }
  // haut still includes the gap of 4 added after the last entry, and the panel keeps 2 of it.
  EXPECT_EQ(panel->height(), haut - 2);
  // The indent is counted inside the panel, itself at 30: level 1 gives 8 and level 2 gives 16.
  EXPECT_EQ(cadre->Entree(QStringLiteral("b"))->x(), 8);
  EXPECT_EQ(cadre->Entree(QStringLiteral("d"))->x(), 16);
  EXPECT_EQ(cadre->Entree(QStringLiteral("b"))->width(), panel->width() - 8) << "wrapped in the panel";
  EXPECT_EQ(boite.ClientHeight(), cadre->height());

  // Per name.
  EXPECT_TRUE(i.GetCheckBoxChecked(QStringLiteral("b")));
  EXPECT_FALSE(i.GetCheckBoxChecked(QStringLiteral("a")));
  i.SetCheckBoxChecked(QStringLiteral("a"), true);
  EXPECT_TRUE(i.GetCheckBoxChecked(QStringLiteral("a")));
  // Changing the state from code calls the handler just as a click does, unlike the initial state
  // given when the entry is added.
  EXPECT_EQ(clics, 1);
  // The click lands 5 pixels inside the corner and unchecks "b", which was created checked.
  QTest::mouseClick(cadre->Entree(QStringLiteral("b")), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(i.GetCheckBoxChecked(QStringLiteral("b")));
  EXPECT_EQ(clics, 2);
  EXPECT_TRUE(static_cast<bool>(i.GetCheckBoxOnClick(QStringLiteral("a"))));
  EXPECT_FALSE(static_cast<bool>(i.GetCheckBoxOnClick(QStringLiteral("c"))));
  i.SetCheckBoxOnClick(QStringLiteral("c"), compter);
  i.SetCheckBoxChecked(QStringLiteral("c"), true);
  EXPECT_EQ(clics, 3);
  i.SetCheckBoxEnabled(QStringLiteral("details"), false);
  EXPECT_FALSE(i.GetCheckBoxEnabled(QStringLiteral("details")));
  EXPECT_TRUE(i.GetCheckBoxEnabled(QStringLiteral("a")));

  // Groups: radio buttons only.
  EXPECT_EQ(i.GetRadioButtonGroupe(QStringLiteral("a")), 0);
  // Ignored on a check box, whose group still reads 0 afterwards.
  i.SetRadioButtonGroupe(QStringLiteral("a"), 3);
  EXPECT_EQ(i.GetRadioButtonGroupe(QStringLiteral("a")), 0);
  i.SetRadioButtonGroupe(QStringLiteral("Option"), 3);
  EXPECT_EQ(i.GetRadioButtonGroupe(QStringLiteral("Option")), 3);

  // Push buttons have no check state; unknown names answer empty and change nothing.
  i.SetCheckBoxChecked(QStringLiteral("details"), true);
  EXPECT_FALSE(i.GetCheckBoxChecked(QStringLiteral("details")));
  EXPECT_FALSE(static_cast<bool>(i.GetCheckBoxOnClick(QStringLiteral("details"))));
  EXPECT_EQ(dynamic_cast<TKrbsSkinButton*>(cadre->Entree(QStringLiteral("details")))->Caption(), QStringLiteral("Détails"));
  // "A" differs from the existing "a" by its case alone, so names are matched exactly. The empty
  // name finds no entry either, because unnamed ones took their caption.
  for (const QString& inconnu : {QStringLiteral("inconnu"), QStringLiteral("A"), QString()}) {
    EXPECT_FALSE(i.GetCheckBoxChecked(inconnu));
    EXPECT_FALSE(i.GetCheckBoxEnabled(inconnu));
    EXPECT_EQ(i.GetRadioButtonGroupe(inconnu), 0);
    i.SetCheckBoxChecked(inconnu, true);
    i.SupprimerUneCkeckBox(inconnu);
  }
  EXPECT_EQ(i.GetNbCheckBox(), 6u);

  // Removal by name, the caption standing for an empty name; the panel goes with the last one.
  i.SupprimerUnRadioButton(QStringLiteral("Option"));
  // The removal calls are not tied to one kind of entry: the loop below also takes out the push
  // button "details" through this one.
  i.SupprimerUneCkeckBox(QStringLiteral("a"));
  EXPECT_EQ(Noms(i), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d"),
                                  QStringLiteral("details")}));
  // The list of names is built once, before the first removal, so the shrinking list of entries
  // does not shift the loop.
  for (const QString& nom : Noms(i)) i.SupprimerUneCkeckBox(nom);
  EXPECT_EQ(i.GetNbCheckBox(), 0u);
  EXPECT_TRUE(EnfantsDirects<QWidget>(panel).isEmpty()) << "the controls are freed";
  EXPECT_FALSE(Visible(panel));
  EXPECT_EQ(boite.ClientHeight(), 118);
}

// The maximum height binds the entries as well as the text: forty of them bring up the scroll bar,
// and the frame is cut to a whole number of text lines.
TEST(TFrameNCheckBox, EntreesAuDelaDeLaHauteurMaxDefilent) {
  TKrInformationNCheckBox boite;
  INCheckBoxable& i = boite.NCheckBox();
  TFrameNCheckBox* cadre = CadreNCheckBox(boite);
  i.SetTexteMessage(QStringLiteral("Beaucoup de choix."));
  for (int n = 0; n < 40; ++n) i.AjouterUneCheckBox(QStringLiteral("Choix %1").arg(n), 0, QString(), -1, false, nullptr);
  EXPECT_TRUE(Visible(cadre->BarreDefilement()));
  EXPECT_EQ(cadre->height(), 418 - 418 % cadre->HauteurLigne());
  // 45 for the margins and 21 for the scroll bar leave 352, and an entry at level 0 takes that
  // whole width.
  EXPECT_EQ(cadre->PanelCheckBox()->width(), 418 - 45 - 21);
  EXPECT_EQ(cadre->Entree(QStringLiteral("Choix 0"))->width(), 418 - 45 - 21);
  EXPECT_EQ(i.GetNomCheckBox(40), QStringLiteral("Choix 39"));
}

// The delegate may sit on a box whose frame has no check boxes. Its setters then do nothing and
// its getters answer empty, 0 or false, while NCheckBoxable returns null for such a box.
TEST(KrMessagesNCheckBox, InterfaceSansCadreNCheckBox) {
  TKrBoiteDeDialogueGenerale boite(nullptr, {}, QString(), &ClasseCadre<TKrFrame>);
  EXPECT_EQ(NCheckBoxable(boite), nullptr);
  TKrCustomNCheckBox delegue(&boite);
  delegue.SetTexteMessage(QStringLiteral("ignoré"));
  delegue.AjouterUneCheckBox(QStringLiteral("x"), 0, QString(), -1, true, nullptr);
  delegue.SetHauteurMin(300);
  EXPECT_TRUE(delegue.GetTexteMessage().isEmpty());
  EXPECT_EQ(delegue.GetNbCheckBox(), 0u);
  // Still 0 after SetHauteurMin(300): the delegate keeps no value of its own.
  EXPECT_EQ(delegue.GetHauteurMin(), 0);
  EXPECT_FALSE(delegue.GetCheckBoxChecked(QStringLiteral("x")));
  EXPECT_FALSE(delegue.GetCheckBoxBasChecked());
  EXPECT_EQ(boite.ClientHeight(), TKrFrame::KHauteurParDefaut) << "the box is left as it was";

  // Every box kind answers the interface, its delay variant too.
  TKrConfirmationNCheckBoxAvecDelai avecDelai;
  INCheckBoxable* i = NCheckBoxable(avecDelai);
  ASSERT_NE(i, nullptr);
  i->SetTexteMessage(QStringLiteral("Par l'interface"));
  // Written through the interface and read from the frame, which shows that both reach the same
  // text.
  EXPECT_EQ(CadreNCheckBox(avecDelai)->TexteMessage(), QStringLiteral("Par l'interface"));
  void* delai = nullptr;
  EXPECT_EQ(i->QueryInterface(IDelai::IID, &delai), S_OK_) << "the delegate answers for its box";
}

TEST(KrMessagesNCheckBox, CaptionsEtBoutons) {
  // Declared before the boxes, so that it is registered when they are built and removed after they
  // are destroyed.
  TInformationApplicationFausseInstallee info(QStringLiteral(" Relais VELIMAR"), QStringLiteral("VELIMAR 2011"));
  TKrInformationNCheckBox information;
  TKrConfirmationNCheckBox confirmation;
  TKrMrFicheNCheckBox mrFiche(nullptr, nullptr, QStringLiteral("Aide"));
  TKrSkinBoiteDeDialogueNCheckBox simple(nullptr, nullptr, QStringLiteral("Bande"), {KrBRetry});
  // Information and confirmation boxes join their own word to the name with the year. The other
  // two kinds take the caption passed to them as it is.
  EXPECT_EQ(information.Caption(), QStringLiteral("Information - VELIMAR 2011"));
  EXPECT_EQ(confirmation.Caption(), QStringLiteral("Confirmation - VELIMAR 2011"));
  EXPECT_EQ(mrFiche.Caption(), QStringLiteral("Aide"));
  EXPECT_EQ(simple.Caption(), QStringLiteral("Bande"));
  EXPECT_EQ(information.Boutons(), TKrBDBoutons{KrBFermer});
  EXPECT_EQ(mrFiche.Boutons(), TKrBDBoutons{KrBFermer});
  EXPECT_EQ(confirmation.Boutons(), (TKrBDBoutons{KrBYes, KrBNo}));
  EXPECT_EQ(simple.Boutons(), TKrBDBoutons{KrBRetry});
  // This difference decides the queueing: an information box waits for a box that is already open,
  // a confirmation does not wait.
  EXPECT_TRUE(information.AttendreSonTour());
  EXPECT_FALSE(confirmation.AttendreSonTour());
}

// The states are read again after ShowModal has returned. The box is a local that closing does not
// destroy, so its entries still answer.
TEST(KrMessagesNCheckBox, ReponduDansLaBoucleModale) {
  TKrConfirmationNCheckBox boite;
  INCheckBoxable& i = boite.NCheckBox();
  i.SetTexteMessage(QStringLiteral("Supprimer ?"));
  // The & makes D the accelerator, and the test sends Alt+D to the box itself and not to the check
  // box.
  i.SetTexteCheckBoxBas(QStringLiteral("Ne plus &demander"));
  // No group is set on either radio button, and the two exclude each other: the Down key sent
  // later moves the mark from "tout" to "selection".
  i.AjouterUnRadioButton(QStringLiteral("Tout"), 0, QStringLiteral("tout"), -1, true, nullptr);
  i.AjouterUnRadioButton(QStringLiteral("La sélection"), 0, QStringLiteral("selection"), -1, false, nullptr);
  bool basApresAccelerateur = false;
  QuandModale([&](TKrCustomBoiteDeDialogue& b) {
    TFrameNCheckBox* cadre = CadreNCheckBox(b);
    // The accelerator of the bottom check box, then an arrow from the first radio button.
    QTest::keyClick(&b, Qt::Key_D, Qt::AltModifier);
    basApresAccelerateur = cadre->CheckBoxBasChecked();
    // focusWidget() reports a widget of the active window, so the activation has to be processed
    // before setFocus for the check below to hold.
    b.activateWindow();
    QCoreApplication::processEvents();
    cadre->Entree(QStringLiteral("tout"))->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), cadre->Entree(QStringLiteral("tout")));
    QTest::keyClick(cadre->Entree(QStringLiteral("tout")), Qt::Key_Down);
    Presser(b, KrBYes);
  });
  EXPECT_EQ(boite.ShowModal(), 6);
  EXPECT_TRUE(basApresAccelerateur);
  EXPECT_TRUE(i.GetCheckBoxBasChecked());
  EXPECT_FALSE(i.GetCheckBoxChecked(QStringLiteral("tout")));
  EXPECT_TRUE(i.GetCheckBoxChecked(QStringLiteral("selection")));
}

TEST(KrMessagesNCheckBox, LibereeAvecUneEntreeFocalisee) {
  // A box freed while shown with the focus on one of its entries: the focus does not travel
  // through the dying children and leaves the window.
  for (int variante = 0; variante < 3; ++variante) {
    // Created with new because the deletion is the step under test and has to happen while the box
    // is still shown.
    auto* boite = new TKrInformationNCheckBox();
    INCheckBoxable& i = boite->NCheckBox();
    i.SetTexteMessage(QStringLiteral("Message"));
    i.AjouterUneCheckBox(QStringLiteral("Case"), 0, QStringLiteral("case"), -1, false, nullptr);
    i.AjouterUnRadioButton(QStringLiteral("Radio 1"), 0, QStringLiteral("r1"), -1, true, nullptr);
    i.AjouterUnRadioButton(QStringLiteral("Radio 2"), 0, QStringLiteral("r2"), -1, false, nullptr);
    i.AjouterUnBouton(QStringLiteral("Bouton"), QStringLiteral("bouton"), -1, nullptr);
    i.SetTexteCheckBoxBas(QStringLiteral("En bas"));
    boite->show();
    boite->activateWindow();
    QCoreApplication::processEvents();
    // One entry of each kind takes the focus in turn: a check box, the checked radio button and a
    // push button.
    const QString noms[] = {QStringLiteral("case"), QStringLiteral("r1"), QStringLiteral("bouton")};
    QWidget* entree = CadreNCheckBox(*boite)->Entree(noms[variante]);
    entree->setFocus();
    QCoreApplication::processEvents();
    // The deletion would prove nothing without the focus on the entry, so the test stops here if
    // it is elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), entree);
    delete boite;
    QCoreApplication::processEvents();
    // Null means that the focus was not passed on to another widget when the window went.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
  }
}

TEST(KrMessagesNCheckBox, CouleursEtCaptures) {
  // The skin as the program has it: the skin manager's main skin data, given the scheme.
  TGestionSkinBoites gestion(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrbsSkinData* skin = gestion.SkinData();
  const struct {
    const char* nom;
    // True where the content area is white. The plain box has no white area and lets the scheme's
    // light colour through.
    bool contenuBlanc;
    std::function<TKrCustomBoiteDeDialogue*(TKrbsSkinData*)> creer;
  } cas[] = {
      {"ncheckbox_information", true, [](TKrbsSkinData* s) { return new TKrInformationNCheckBox(nullptr, s); }},
      {"ncheckbox_confirmation", true, [](TKrbsSkinData* s) { return new TKrConfirmationNCheckBox(nullptr, s); }},
      {"ncheckbox_monsieur_fiche", true,
       [](TKrbsSkinData* s) { return new TKrMrFicheNCheckBox(nullptr, s, QStringLiteral("Aide")); }},
      {"ncheckbox_simple", false,
       [](TKrbsSkinData* s) {
         return new TKrSkinBoiteDeDialogueNCheckBox(nullptr, s, QStringLiteral("Choix"), {KrBOK, KrBCancel});
       }},
  };
  for (const auto& c : cas) {
    for (TKrbsSkinData* s : {static_cast<TKrbsSkinData*>(nullptr), skin}) {
      std::unique_ptr<TKrCustomBoiteDeDialogue> boite(c.creer(s));
      // Dereferenced without a test, because the four kinds built by the table have the check box
      // frame.
      INCheckBoxable& i = *NCheckBoxable(*boite);
      i.SetTitreMessage(QStringLiteral("Titre du message"));
      i.SetTexteMessage(QStringLiteral("Le texte du message, sur une ou deux lignes."));
      i.SetTitreQuestion(QStringLiteral("Que voulez-vous faire ?"));
      i.AjouterUneCheckBox(QStringLiteral("Garder une copie"), 0, QString(), -1, true, nullptr);
      i.AjouterUneCheckBox(QStringLiteral("Dans le dossier partagé"), 1, QString(), -1, false, nullptr);
      i.AjouterUnRadioButton(QStringLiteral("Maintenant"), 0, QString(), -1, true, nullptr);
      i.AjouterUnRadioButton(QStringLiteral("Plus tard"), 0, QString(), -1, false, nullptr);
      i.SetTexteCheckBoxBas(QStringLiteral("Ne plus afficher ce message"));
      boite->show();
      QCoreApplication::processEvents();
      const QImage image = boite->grab().toImage();
      // Under the bottom check box's caption, right of its text: the content's colour shows through.
      TFrameNCheckBox* cadre = CadreNCheckBox(*boite);
      TKrSkinCheckBox* bas = cadre->CheckBoxBas();
      const QPoint dansBas = bas->mapTo(boite.get(), QPoint(bas->width() - 3, bas->height() / 2));
      // White hides the scheme in the first three kinds. For the plain box the colour comes from
      // the skin data or, without any, from the built-in violet scheme.
      const TColor fond = c.contenuBlanc ? clWhite
                          : s != nullptr ? s->SkinJeuxCouleurs().CouleurLight
                                         : JeuCouleursIntegre(KJeuCouleursViolette).CouleurClaire;
      EXPECT_EQ(image.pixel(dansBas) & 0xFFFFFFu, Rgb(fond)) << c.nom << (s ? " skin" : "");
      // The label's text is drawn in black somewhere on its line.
      const QRect texte(cadre->LabelMessage()->mapTo(boite.get(), QPoint(0, 0)), cadre->LabelMessage()->size());
      // The scan goes column by column, and both loops stop at the first black pixel. With the
      // alpha byte masked off, opaque black compares as 0.
      bool noir = false;
      for (int x = texte.left(); x <= texte.right() && !noir; ++x)
        for (int y = texte.top(); y <= texte.bottom() && !noir; ++y) noir = (image.pixel(x, y) & 0xFFFFFFu) == 0;
      EXPECT_TRUE(noir) << c.nom;
      // The buttons show in the strip (their skin mask keeps their inside).
      for (int k = 1; k < KNombreBoutonsBD; ++k) {
        TKrbsSkinButton* bouton = boite->Bouton(static_cast<TKrBDBouton>(k));
        if (bouton == nullptr) continue;
        const QPoint centre = bouton->mapTo(boite.get(), QPoint(bouton->width() / 2, 3));
        // The button is grabbed again by itself and one pixel, 3 below its top edge at mid-width,
        // is compared. The two differ if something covers the button or if it is not drawn in the
        // box.
        EXPECT_EQ(image.pixel(centre), bouton->grab().toImage().pixel(bouton->width() / 2, 3)) << c.nom << " " << k;
        // Skinned, the button is drawn in the box's scheme, none of it in the reference one.
        if (s != nullptr) {
          const auto reference = JeuxCouleursReference().Couleurs();
          const auto jeu = s->SkinJeuxCouleurs().Couleurs();
          const QRect r(bouton->mapTo(boite.get(), QPoint(0, 0)), bouton->size());
          // Counted for each button separately, so that a single one drawn in the wrong scheme is
          // caught and named by its number.
          int dansLeJeu = 0;
          int dansLaReference = 0;
          for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
              const TColor p = DepuisQColor(image.pixel(x, y));
              dansLeJeu += std::find(jeu.begin(), jeu.end(), p) != jeu.end();
              dansLaReference += std::find(reference.begin(), reference.end(), p) != reference.end();
            }
          EXPECT_GT(dansLeJeu, 0) << c.nom << " " << k;
          EXPECT_EQ(dansLaReference, 0) << c.nom << " " << k;
        }
      }
      // The suffix keeps the skinned capture from taking the name of the plain one.
      EnregistrerCapture(image, QStringLiteral("boite_%1%2").arg(QString::fromLatin1(c.nom), s ? QStringLiteral("_skin") : QString()));
      boite->hide();
    }
  }
}

// A message box taller than the screen: its text area shrinks to the available height and
// scrolls; the box, its buttons included, stays on the screen, and scrolled to its end the
// text shows its last line whole.
TEST(KrMessagesNCheckBox, PlusHauteQueLEcranElleDefile) {
  // When this answers false the test ends here, with nothing checked and no failure.
  if (!DansEcranDe(QSize(1024, 400))) return;
  TKrInformationNCheckBox boite;
  boite.NCheckBox().SetTexteMessage(KTexteLong);
  boite.show();
  QApplication::processEvents();
  const QRect zone = boite.screen()->availableGeometry();
  // frameGeometry() includes the window's frame where there is one, so it is the whole window that
  // has to fit.
  EXPECT_TRUE(zone.contains(boite.frameGeometry())) << "box " << boite.frameGeometry().height() << " high";
  TKrbsSkinButton* fermer = boite.Bouton(KrBFermer);
  ASSERT_NE(fermer, nullptr);
  // The button's position is relative to its strip, so its corner is taken to screen coordinates
  // before the comparison with the available area.
  EXPECT_TRUE(zone.contains(QRect(fermer->mapToGlobal(QPoint(0, 0)), fermer->size()))) << "button off screen";
  TFrameNCheckBox* cadre = CadreNCheckBox(boite);
  ASSERT_TRUE(Visible(cadre->BarreDefilement()));
  EXPECT_EQ(cadre->BarreDefilement()->height(), cadre->height()) << "the bar as high as the text area";
  EnregistrerCapture(boite, QStringLiteral("message_ecran_bas_haut"));
  // At the top and at the end, the lines in view are whole: the text's lines start at its top,
  // and the view and the scrolled distance are whole numbers of lines.
  QLabel* texte = cadre->LabelMessage();
  const int ligne = cadre->HauteurLigne();
  // Measures from the text's top to the frame's bottom: with lines of 20 a view of 200 leaves no
  // remainder, while one of 210 would show half a line.
  EXPECT_EQ((cadre->height() - texte->mapTo(cadre, QPoint(0, 0)).y()) % ligne, 0) << "the last line in view cut";
  cadre->BarreDefilement()->setValue(cadre->BarreDefilement()->maximum());
  // Scrolled to the end, the text's top lies above the frame and is negative. A whole number of
  // lines still leaves 0, as -120 % 20 does in C++.
  EXPECT_EQ(texte->mapTo(cadre, QPoint(0, 0)).y() % ligne, 0) << "the first line in view cut";
  const QRect dansCadre(texte->mapTo(cadre, QPoint(0, 0)), texte->size());
  // QRect::bottom() is the last row inside the rectangle, hence the - 1 on the height.
  EXPECT_LE(dansCadre.bottom(), cadre->height() - 1) << "the last line cut";
  // The frame's lower edge, in box coordinates, must not pass the top of the button, or the text
  // would run under it.
  EXPECT_LE(cadre->mapTo(&boite, QPoint(0, cadre->height())).y(), boite.Bouton(KrBFermer)->mapTo(&boite, QPoint(0, 0)).y());
  EnregistrerCapture(boite, QStringLiteral("message_ecran_bas_fin"));
  boite.hide();
}

// By the widths checked above, a frame 40 wide leaves the entry panel 40 - 45 = -5, and the other
// cases bring a zero or negative width or height limit. The layout has to bound such values and
// keep the box and its frame at the same height.
TEST(TFrameNCheckBox, TaillesAbsurdesSansPlantage) {
  const struct {
    int largeur, hauteurMin, hauteurMax;
  } cas[] = {{0, 118, 418}, {-50, 118, 418}, {418, -20, -10}, {418, 0, 0}, {40, 10, 20}};
  for (const auto& c : cas) {
    TKrSkinBoiteDeDialogueNCheckBox boite;
    INCheckBoxable& i = boite.NCheckBox();
    i.SetTexteMessage(KTexteLong);
    // The level of -3 and the position of -7 are out of range as well. The entry must still be
    // added and be found at position 1 under its caption.
    i.AjouterUneCheckBox(QStringLiteral("Case"), -3, QString(), -7, true, nullptr);
    i.SetTexteCheckBoxBas(QStringLiteral("En bas"));
    // The limits are set after the contents, so each setter works on a frame that already holds a
    // long text, an entry and a bottom check box.
    i.SetLargeur(c.largeur);
    i.SetHauteurMin(c.hauteurMin);
    i.SetHauteurMax(c.hauteurMax);
    TFrameNCheckBox* cadre = CadreNCheckBox(boite);
    // Widths of 0 and -50 have to come out as at least 1, while the height may fall to 0 but not
    // below.
    EXPECT_GE(cadre->width(), 1) << c.largeur;
    EXPECT_GE(cadre->height(), 0);
    EXPECT_EQ(boite.ClientHeight(), cadre->height());
    EXPECT_EQ(i.GetNomCheckBox(1), QStringLiteral("Case"));
  }
}
