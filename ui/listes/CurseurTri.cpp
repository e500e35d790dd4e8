// The sort cursors and the skinned list's sort strip: placing a cursor over its column, the
// choice of a column by drag, click or menu, and the notification of sort changes.
#include "ui/listes/CurseurTri.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/Polices.h"
#include "ui/listes/AscenseursListe.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/saisie/I_Saisies.h"

namespace {

const char* const KTexteMenuTri = "Trier";
constexpr int KEcartLibelle = 3;

}  // namespace

// ------------------------------------------------------------------ cursor

TCurseurTri::TCurseurTri(TKrSkinListe* AListe, int ANumero, QWidget* ABande)
    : QWidget(ABande), FListe(AListe), FNumero(ANumero) {
  // The label must exist before ChargerImage, because SetImage moves it beside the picture.
  FLabel = new QLabel(this);
  FLabel->setTextFormat(Qt::PlainText);
  FLabel->hide();
  ChargerImage();
}

void TCurseurTri::ChargerImage() {
  TBitmap image;
  image.Assign(*ChargerImageRessource(TBitmap::ClasseGraphique, QStringLiteral("TriCurseur")));
  // Recolouring comes first, on the picture as loaded; SetImage then makes its magenta
  // transparent.
  if (TKrbsSkinData* skin = FListe->GetKrSkinData()) skin->RecolorerImages(image, JeuxCouleursReference(), true);
  SetImage(image.Image());
}

void TCurseurTri::SetImage(const QImage& AImage) {
  FImage = SansMagenta(AImage);
  FLabel->move(FImage.width() + KEcartLibelle, 0);
  update();
}

// The picture, and the cursor's rank (1: first sort, 2: second) over its lower right corner, in
// white on a small dark disc, so that the two cursors never look the same.
void TCurseurTri::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int haut = (height() - FImage.height()) / 2;
  p.drawImage(0, haut, FImage);
  // A picture of 16 by 16 px gets a 9 px disc starting 7 px in and 7 px down.
  const int cote = std::max(7, FImage.height() / 2 + 1);
  const QRect pastille(std::max(0, FImage.width() - cote), haut + std::max(0, FImage.height() - cote), cote, cote);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  p.drawEllipse(pastille);
  p.setPen(Qt::white);
  p.setFont(PoliceArialPixels(std::max(6, cote - 1), true));
  p.drawText(pastille, Qt::AlignCenter, QString::number(FNumero));
}

bool TCurseurTri::Affichee(int N) const {
  const TQelStringList* l = FListe->Liste();
  return l->ColonneAffichee(N) && l->PositionAffichageColonne(N) <= l->ColCount();
}

void TCurseurTri::SetColonne(int N) {
  const TQelStringList* l = FListe->Liste();
  if (N < 1 || N > l->NombreColonnes()) return;
  const int ancienne = FColonne;
  int choisie = 0;
  if (Affichee(N) && N != AutreColonne) {
    choisie = N;
  } else {
    // With N third of five in the column order, the walk tries 3, 2, 1, then 3, 4, 5, and stops at
    // the first column that qualifies.
    const int depart = l->PositionOrdreColonne(N);
    int examinee = N;
    for (int p = depart; p >= 1 && choisie == 0; --p) {
      const int n = l->NumeroColonneOrdre(p);
      if (n < 1) continue;
      examinee = n;
      if (Affichee(n) && n != AutreColonne) choisie = n;
    }
    for (int p = depart; p <= l->NombreColonnes() && choisie == 0; ++p) {
      const int n = l->NumeroColonneOrdre(p);
      if (n < 1) continue;
      examinee = n;
      if (Affichee(n) && n != AutreColonne) choisie = n;
    }
    // When no column qualifies the last one examined is kept, so FColonne remains a valid column
    // number though the column is hidden or the other cursor's.
    if (choisie == 0) choisie = examinee;
  }
  // Stored before the notification, since NotifierTri reads the columns from the cursors
  // themselves.
  FColonne = choisie;
  PlacerCurseur();
  // Setting the same column again is silent unless the user chose it: NotifierTri then takes it as
  // a request to reverse the sort.
  if (!FListe->ChoixUtilisateur && choisie == ancienne) return;
  FListe->TrisChanges |= TriChange(FNumero);
  FListe->NotifierTri(this, false, choisie, ancienne);
}

void TCurseurTri::SetColonneParNom(const QString& ANom) {
  // A cursor that already has a column starts a new set of changes. One set for the first time
  // adds to the current set, so with two sorts, setting up both cursors in turn reports both at
  // once.
  if (FColonne != 0) FListe->TrisChanges = 0;
  SetColonne(FListe->Liste()->NumeroColonneParNom(ANom));
}

void TCurseurTri::PlacerCurseur() {
  const TQelStringList* l = FListe->Liste();
  const QWidget* bande = parentWidget();
  const int hauteur = std::max(0, bande->height() - 2);
  if (FColonne == 0) {
    resize(FImage.width() + KEcartLibelle + FLabel->width(), hauteur);
    return;
  }
  // Display positions start at 1, ColWidths at 0. In a column 100 px wide, a 16 px picture starts
  // 42 px in.
  const int p = l->PositionAffichageColonne(FColonne);
  const int largeurColonne = p > 0 ? l->ColWidths(p - 1) : 0;
  const int x = FListe->PositionTriDeColonne(l->NomColonne(FColonne)) + (largeurColonne - FImage.width()) / 2;
  setGeometry(x, 1, FImage.width() + KEcartLibelle + (FLabel->isVisible() ? FLabel->width() : 0), hauteur);
}

int TCurseurTri::CentreBorne(int ACentre) const {
  const int demi = FImage.width() / 2;
  const int mini = demi + 1;
  // With a 16 px picture, a cursor 19 px wide and a strip of 300 px, the centre stays within
  // 9..289. The max keeps the bounds in order on a very narrow strip, as std::clamp requires.
  const int maxi = std::max(mini, parentWidget()->width() - width() + demi);
  return std::clamp(ACentre, mini, maxi);
}

void TCurseurTri::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  if (EstEnSaisieDynamique()) {
    TerminerSaisieDynamique(false);
    return;
  }
  const int x = AEvent->position().toPoint().x();
  // Offset from the mouse to the picture's centre, kept for the whole drag: grabbed at x = 12 of a
  // 16 px picture it is -4, so a mouse at 112 on the strip puts the centre at 108.
  FDecalage = FImage.width() / 2 - x - (x >= FImage.width() ? KEcartLibelle : 0);
  raise();
  setCursor(Qt::BlankCursor);
  FGlisse = true;
}

void TCurseurTri::mouseMoveEvent(QMouseEvent* AEvent) {
  if (!FGlisse) return;
  const int souris = mapToParent(AEvent->position().toPoint()).x();
  const int brut = souris + FDecalage;
  const int centre = CentreBorne(brut);
  move(centre - FImage.width() / 2, y());
  // At a limit the list scrolls one column.
  if (FListe->AscenseurH() && FListe->AscenseurH()->Ascenseur()->isVisibleTo(FListe)) {
    // The two differ when CentreBorne held the centre back: a smaller brut means the mouse is past
    // the left limit, a larger one past the right. Each further move out there scrolls again.
    if (brut < centre)
      FListe->Liste()->ModifierAscenseur(false, TCodeAscenseur::LigneAvant, 0);
    else if (brut > centre)
      FListe->Liste()->ModifierAscenseur(false, TCodeAscenseur::LigneApres, 0);
  }
}

void TCurseurTri::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (!FGlisse) return;
  FGlisse = false;
  unsetCursor();
  const int centre = CentreBorne(mapToParent(AEvent->position().toPoint()).x() + FDecalage);
  const QString nom = FListe->ColonneSousPositionTri(centre);
  // The flag lets SetColonne pass on a drop on the cursor's own column, which is also how a click
  // without movement reverses the sort.
  FListe->ChoixUtilisateur = true;
  SetColonneParNom(nom);
  FListe->ChoixUtilisateur = false;
}

void TCurseurTri::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || AEvent->position().toPoint().x() >= FImage.width()) return;
  // Equal columns with the reapplication flag lead NotifierTri to SurTrierColonnes, for this
  // cursor alone, instead of SurInverserTri.
  FListe->TrisChanges = TriChange(FNumero);
  FListe->NotifierTri(this, true, FColonne, FColonne);
}

// ------------------------------------------------------------------ strip

TBandeTri::TBandeTri(TKrSkinListe* AListe) : QWidget(AListe), FListe(AListe) {}

void TBandeTri::SetCouleur(TColor ACouleur) {
  FCouleur = ACouleur;
  update();
}

void TBandeTri::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FCouleur));
}

void TBandeTri::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  FListe->ClicBandeTri(AEvent->position().toPoint().x(), AEvent->globalPosition().toPoint());
}

// ------------------------------------------------------------------ the skinned list's side

TCurseurTri* TKrSkinListe::CurseurTri(int i) const {
  return i == 1 || i == 2 ? FCurseurs[static_cast<size_t>(i - 1)] : nullptr;
}

void TKrSkinListe::SetNombreTris(int N) {
  N = std::clamp(N, 0, 2);
  if (N != FNombreTris) {
    FNombreTris = N;
    for (int i = 0; i < 2; ++i) {
      TCurseurTri*& c = FCurseurs[static_cast<size_t>(i)];
      if (i < N) {
        if (!c) c = new TCurseurTri(this, i + 1, FBandeTri);
        c->show();
      } else if (c) {
        // Hidden, not deleted, so the cursor still has its column if the number of sorts goes up
        // again.
        c->hide();
      }
    }
    FBandeTri->setVisible(N > 0);
    DisposerListe();
  }
  ConstruireMenuTri();
}

QString TKrSkinListe::GetColonneTri(int i) const {
  const TCurseurTri* c = CurseurTri(i);
  return c && c->Colonne() > 0 ? FListe->NomColonne(c->Colonne()) : QString();
}

void TKrSkinListe::SetColonneTri(int i, const QString& ANom) {
  if (i != 1 && i != 2) return;
  TCurseurTri*& c = FCurseurs[static_cast<size_t>(i - 1)];
  if (!c) {
    // A column can be named before SetNombreTris asks for its cursor; the cursor is then created
    // hidden and NotifierTri stays silent for it.
    c = new TCurseurTri(this, i, FBandeTri);
    c->setVisible(i <= FNombreTris);
  }
  c->SetColonneParNom(ANom);
}

int TKrSkinListe::PositionTriDeColonne(const QString& ANom) const {
  const int a = FListe->AbscisseColonne(ANom);
  const int p = FListe->PositionAffichageColonne(FListe->NumeroColonneParNom(ANom));
  if (p - 1 < FListe->FixedCols()) return a;
  // Fixed columns do not scroll; the others shift left by the distance from the first scrollable
  // column to the leftmost visible one. With 50 px columns, one fixed and ColonneGauche at 3, that
  // is 150 - 50 = 100, so the fifth column moves from 200 to 100.
  const int decalage = FListe->AbscisseColonne(FListe->NomColonneAffichee(FListe->ColonneGauche() + 1)) -
                       FListe->AbscisseColonne(FListe->NomColonneAffichee(FListe->FixedCols() + 1));
  return a - decalage;
}

QString TKrSkinListe::ColonneSousPositionTri(int X) const {
  const int finFixes = FListe->AbscisseColonne(FListe->NomColonneAffichee(FListe->FixedCols() + 1));
  int x = X;
  // The reverse of PositionTriDeColonne: in the same example X = 120 lies past the fixed column
  // and becomes 220, inside the fifth column.
  if (X >= finFixes)
    x += FListe->AbscisseColonne(FListe->NomColonneAffichee(FListe->ColonneGauche() + 1)) - finFixes;
  return FListe->NomColonneSousAbscisse(x);
}

void TKrSkinListe::NotifierTri(TCurseurTri* ACurseur, bool AReapplication, int ANouvelle, int AAncienne) {
  if (FNombreTris == 0 || (ACurseur->Numero() == 2 && FNombreTris == 1)) return;
  TCurseurTri* c1 = FCurseurs[0];
  TCurseurTri* c2 = FCurseurs[1];
  // Swap, with cursor 1 on A and cursor 2 on B: dropping 1 on B makes cursor 2 take A. That nested
  // SetColonne adds its own flag to TrisChanges and comes back here, where the columns now differ,
  // so one notification carries both changes and the outer call returns.
  if (FNombreTris == 2 && c1 && c2 && ANouvelle != AAncienne) {
    // A cursor dropped on the other's column: the other takes its old column and notifies.
    if (ACurseur == c2 && ANouvelle == c1->Colonne()) {
      c1->SetColonne(AAncienne);
      return;
    }
    if (ACurseur == c1 && ANouvelle == c2->Colonne()) {
      c2->SetColonne(AAncienne);
      return;
    }
  }
  const bool memeChoix = ChoixUtilisateur && !AReapplication && ANouvelle == AAncienne;
  // With two sorts nothing is sent until both cursors have a column, so the screen does not sort
  // on a half-made choice. A repeated user choice goes through regardless.
  const bool due = (FNombreTris == 2 && c1 && c2 && c1->Colonne() > 0 && c2->Colonne() > 0) ||
                   (FNombreTris == 1 && c1 && c1->Colonne() > 0) || memeChoix;
  if (due) {
    if (memeChoix) {
      if (SurInverserTri) SurInverserTri(this, TrisChanges);
    } else if (SurTrierColonnes) {
      SurTrierColonnes(this, TrisChanges);
    }
  }
  // Cleared here too, so that a later placement is not taken for a user choice.
  ChoixUtilisateur = false;
  update();
  FListe->RendreSelectionVisible();
}

void TKrSkinListe::ConstruireMenuTri() {
  // The menu is created the first time two sorts are asked for, then kept and refilled at each
  // call.
  if (!FMenuTri && FNombreTris == 2) {
    FMenuTri = new TKrSkinPopupMenu(this);
    FMenuTri->Degrade = false;
    FMenuTri->BarWidth = 10;
    const TJeuxCouleurs& jeu = JeuCourant();
    FMenuTri->Color = jeu.CouleurMoyen1;
    FMenuTri->BarColor = jeu.CouleurMoyen1;
    FMenuTri->SelectedBorderColor = jeu.CouleurMoyen1;
    FMenuTri->SelectedColor = jeu.CouleurFoncee;
  }
  if (!FMenuTri) return;
  // Clearing deletes the old actions and their connections, so refilling never leaves an entry
  // that fires twice.
  FMenuTri->clear();
  for (int i = 1; i <= FNombreTris; ++i) {
    QAction* a = FMenuTri->addAction(QString::fromUtf8(KTexteMenuTri));
    a->setData(i);
    QObject::connect(a, &QAction::triggered, FMenuTri, [this, i] { ChoisirTri(i); });
  }
}

void TKrSkinListe::ChoisirTri(int ACurseur) {
  TCurseurTri* c = CurseurTri(ACurseur);
  if (!c) return;
  ChoixUtilisateur = true;
  // Uses the column ClicBandeTri stored, as the menu's answer comes after the click. Choosing the
  // cursor's present column reverses the sort.
  c->SetColonneParNom(ColonneChoisie);
  ChoixUtilisateur = false;
}

void TKrSkinListe::ClicBandeTri(int X, QPoint APointEcran) {
  ColonneChoisie = ColonneSousPositionTri(X);
  if (FNombreTris == 1)
    ChoisirTri(1);
  else if (FNombreTris == 2 && FMenuTri)
    FMenuTri->Popup(APointEcran.x(), APointEcran.y());
}

void TKrSkinListe::PlacerCurseurs() {
  TCurseurTri* c1 = FCurseurs[0];
  TCurseurTri* c2 = FCurseurs[1];
  if (FNombreTris == 2 && c1 && c2) {
    // Each cursor is told the other's column, so one whose own column is no longer displayed does
    // not move onto it. A cursor whose column is still displayed is just placed again, without
    // notification.
    c1->AutreColonne = c2->Colonne();
    c2->AutreColonne = c1->Colonne();
  }
  for (TCurseurTri* c : FCurseurs)
    if (c && c->Colonne() > 0) c->SetColonne(c->Colonne());
  // Back to 0, otherwise a later drop on the other cursor's column would be diverted to a
  // neighbour instead of swapping the two.
  for (TCurseurTri* c : FCurseurs)
    if (c) c->AutreColonne = 0;
}
