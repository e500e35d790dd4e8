/*
 * Lays out a title and a text on a panel inside a frame of fixed width and limited height. Each
 * change of text runs Disposer, which measures with Empiler, decides on the scroll bar, sizes the
 * frame and tells the enclosing box. Scrolling moves the panel upwards behind the frame.
 */
#include "ui/boites/CadreMessage.h"

#include "ui/boites/KrBoiteDeDialogue.h"

namespace {

QLabel* CreerLibelle(QWidget* AParent, bool AGras) {
  auto* libelle = new QLabel(AParent);
  libelle->setTextFormat(Qt::PlainText);
  libelle->setWordWrap(true);
  QFont police(QStringLiteral("Arial"));
  police.setPointSize(9);
  police.setBold(AGras);
  libelle->setFont(police);
  QPalette palette = libelle->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  libelle->setPalette(palette);
  libelle->hide();
  return libelle;
}

}  // namespace

TCadreMessage::TCadreMessage(QWidget* AParent)
    : TKrFrame(AParent),
      FPanel(new QWidget(this)),
      FTitre(CreerLibelle(FPanel, true)),
      FTexte(CreerLibelle(FPanel, false)),
      FBarre(new QScrollBar(Qt::Vertical, this)) {
  FBarre->hide();
  connect(FBarre, &QScrollBar::valueChanged, FPanel, [this](int v) { FPanel->move(0, -v); });
  Disposer();
}

void TCadreMessage::SetTitreMessage(const QString& ATitre) {
  if (ATitre == FTitre->text()) return;
  FTitre->setText(ATitre);
  Disposer();
}

void TCadreMessage::SetTexteMessage(const QString& ATexte) {
  if (ATexte == FTexte->text()) return;
  FTexte->setText(ATexte);
  Disposer();
}

// Returns the height needed, margins included. Labels of 20 and 40 pixels sit at y 15 and 39, and
// the result is 94; an empty label takes no room.
int TCadreMessage::Empiler(int ALargeurTexte) {
  int y = KGauche;
  for (QLabel* libelle : {FTitre, FTexte}) {
    libelle->setVisible(!libelle->text().isEmpty());
    if (libelle->text().isEmpty()) continue;
    const int h = libelle->heightForWidth(ALargeurTexte);
    libelle->setGeometry(KGauche, y, ALargeurTexte, h);
    y += h + KEcart;
  }
  return y + KGauche - KEcart;
}

void TCadreMessage::Disposer() {
  int hauteur = Empiler(KLargeur - 2 * KGauche);
  const bool barre = hauteur > KHauteurMax;
  // The bar narrows the text from 388 to 367 pixels, which can add lines, so the height is
  // measured again.
  if (barre) hauteur = Empiler(KLargeur - 2 * KGauche - KLargeurBarre - 2);
  const int hauteurCadre = std::clamp(hauteur, KHauteurMin, KHauteurMax);
  resize(KLargeur, hauteurCadre);
  FPanel->setGeometry(0, 0, barre ? KLargeur - KLargeurBarre - 1 : KLargeur, std::max(hauteur, hauteurCadre));
  FBarre->setVisible(barre);
  if (barre) {
    FBarre->setGeometry(KLargeur - KLargeurBarre + 1, 0, KLargeurBarre, hauteurCadre);
    // A height of 600 in a frame of 418 scrolls from 0 to 182.
    FBarre->setRange(0, hauteur - hauteurCadre);
    FBarre->setPageStep(hauteurCadre);
  } else {
    FBarre->setValue(0);
  }
  if (TKrCustomBoiteDeDialogue* boite = TKrCustomBoiteDeDialogue::BoiteDeDialogueParente(this)) {
    // False while the box is still creating this frame; the box then sizes itself afterwards.
    if (boite->Cadre() == this) boite->TaillerAuContenu();
  }
}
