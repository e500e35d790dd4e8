/*
 * Runs the strips beside a list: a scroll bar, with counters on the horizontal one and image
 * buttons on the vertical one. The bar counts pixels from 1 while the list scrolls by whole cells,
 * so the code keeps translating between the two. The extent is measured first, then the position
 * is derived from the first cell shown. Steps and pages go to the list and the bar is read back
 * from it; a dragged thumb instead picks the cell to show. FPouceGlisse marks that drag and stops
 * the bar from being realigned under the user's hand.
 */
#include "ui/listes/AscenseursListe.h"

#include <QPainter>
#include <algorithm>

#include "ui/graphics/Polices.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/saisie/I_Saisies.h"

namespace {

// Top of the scale on which a position is handed to the list, whatever the extent in pixels.
constexpr int KPositionMax = 32767;
constexpr int KEcartBoutons = 4;
constexpr int KCoteNiveau = 15;
// Indexed by a level button's tag, so KNiveauxMax must not exceed the number of names here.
const char* const KImagesNiveaux[] = {"CumulLight", "CumulClair", "CumulMoyen", "CumulFonce", "CumulSombre"};

QFont PoliceBouton(int ATaille) { return PoliceArial(ATaille, true); }

}  // namespace

// Works on a converted copy and leaves AImage alone. Alpha is masked off in the comparison, so
// magenta of whatever opacity becomes fully transparent.
QImage SansMagenta(const QImage& AImage) {
  QImage i = AImage.convertToFormat(QImage::Format_ARGB32);
  const QRgb magenta = VersQColor(clFuchsia).rgb() & 0xFFFFFF;
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x)
      if ((i.pixel(x, y) & 0xFFFFFF) == magenta) i.setPixel(x, y, 0);
  return i;
}

// Returns the button's picture as a strip of state cells. A picture whose width is already the
// cell count times its height is taken as a finished strip; another is repeated over the state
// backgrounds, 16 x 16 becoming 96 x 16. Both kinds then go through the skin's recolouring when
// there is a skin.
std::unique_ptr<TBitmap> ImageBoutonListe(const QString& ANom, TKrbsSkinData* ASkin) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(*ChargerImageRessource(TBitmap::ClasseGraphique, ANom));
  const QImage source = bitmap->Image();
  if (!source.isNull() && source.width() != TKrFlatBoutonImage::KNombreCellules * source.height()) {
    // A single picture: the six state cells, pressed and down ones on a light background.
    const int w = source.width(), h = source.height();
    // This format has no transparency, so magenta marks the see-through parts again in the
    // finished strip.
    QImage bande(w * TKrFlatBoutonImage::KNombreCellules, h, QImage::Format_RGB32);
    bande.fill(VersQColor(clFuchsia));
    // Transparent magenta keeps the cell's background.
    const QImage cellule = SansMagenta(source);
    QPainter p(&bande);
    const TJeuxCouleurs& j = JeuxCouleursReference();
    const TColor fonds[TKrFlatBoutonImage::KNombreCellules] = {clFuchsia,         clFuchsia,        j.CouleurMoyen2,
                                                               j.CouleurMoyen1,   j.CouleurClaire,  j.CouleurMoyen2};
    // The first two cells keep their magenta ground; the others get an opaque colour under the
    // picture.
    for (int i = 0; i < TKrFlatBoutonImage::KNombreCellules; ++i) {
      if (fonds[i] != clFuchsia) p.fillRect(QRect(i * w, 0, w, h), VersQColor(fonds[i]));
      p.drawImage(i * w, 0, cellule);
    }
    p.end();
    bitmap->SetImage(bande);
  }
  if (ASkin) ASkin->RecolorerImages(*bitmap, JeuxCouleursReference(), true);
  return bitmap;
}

// ------------------------------------------------------------------ common strip

TKrAscenseurListe::TKrAscenseurListe(TKrSkinListe* AListe, Qt::Orientation AOrientation)
    : QWidget(AListe), FListe(AListe), FVertical(AOrientation == Qt::Vertical) {
  // Owned by the strip as a Qt child, like the labels and buttons created further down.
  FAscenseur = new TKrbsSkinScrollBar(AOrientation, this);
  FAscenseur->SetSkinDataName(FVertical ? QStringLiteral("vscrollbar") : QStringLiteral("hscrollbar"));
  FAscenseur->setFocusPolicy(Qt::NoFocus);
  // Positions start at 1; with this range nothing scrolls until the extent is measured.
  FAscenseur->setRange(1, 1);
  // Sent once the slider has computed its new position but before its value follows, which is why
  // the position can still be corrected below.
  connect(FAscenseur, &QAbstractSlider::actionTriggered, this, [this](int action) {
    int code = -1;
    // The numbers index the table in Defiler. Other actions are left out, the thumb's moves being
    // handled by sliderMoved.
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = 0; break;
      case QAbstractSlider::SliderSingleStepAdd: code = 1; break;
      case QAbstractSlider::SliderPageStepSub: code = 2; break;
      case QAbstractSlider::SliderPageStepAdd: code = 3; break;
      default: return;
    }
    Defiler(code);
    // The bar shows the inner list's position, not the step the slider computed.
    FAscenseur->setSliderPosition(FPosition);
  });
  connect(FAscenseur, &QAbstractSlider::sliderPressed, this, [this] { FPouceGlisse = true; });
  connect(FAscenseur, &QAbstractSlider::sliderReleased, this, [this] {
    // Cleared first, because SynchroniserPosition does nothing during a drag. The thumb then
    // settles on the start of the first cell shown.
    FPouceGlisse = false;
    SynchroniserPosition();
  });
  connect(FAscenseur, &QAbstractSlider::sliderMoved, this, [this](int position) {
    if (FPouceGlisse) SuivrePouce(position);
  });
}

void TKrAscenseurListe::SetCouleur(TColor ACouleur) {
  FCouleur = ACouleur;
  update();
}

void TKrAscenseurListe::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FCouleur));
}

void TKrAscenseurListe::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  Disposer();
}

void TKrAscenseurListe::AppliquerPosition(int APosition) {
  // The last position leaves exactly one page to show: an extent of 1000 with a page of 300 stops
  // at 701.
  FPosition = std::clamp(APosition, 1, std::max(1, FMaximum - FPage + 1));
  TQelStringList* l = FListe->Liste();
  // While an entry is in progress the position is remembered but the bar is not moved.
  if (l && l->SaisieEnCours) return;
  // Showing a position must not be announced as a change of value.
  const QSignalBlocker bloque(FAscenseur);
  FAscenseur->setValue(FPosition);
}

// Call it when cells, sizes or grid lines change: it measures the scrolling part of the list, sets
// the bar's range from it, then realigns the position.
void TKrAscenseurListe::MettreAJourEtendue() {
  TQelStringList* l = FListe->Liste();
  if (!l) return;
  // The top-left clamped to the furthest one for the last cell.
  const TListCoord max = l->CalculerHautGaucheMax({l->ColCount() - l->RightFixedCols() - 1, l->RowCount() - 1});
  // After cells are removed or the view grows, the list may be scrolled past its furthest useful
  // cell; it is brought back before measuring, one axis at a time.
  if (max.X < l->ColonneGauche() && max.X >= l->FixedCols()) l->DeplacerHautGauche(max.X, l->LigneHaut());
  if (max.Y < l->LigneHaut() && max.Y >= l->FixedRows()) l->DeplacerHautGauche(l->ColonneGauche(), max.Y);
  const int lw = FVertical ? ((l->AOption(goFixedHorzLine) || l->AOption(goHorzLine)) ? l->ListLineWidth() : 0)
                           : ((l->AOption(goFixedVertLine) || l->AOption(goVertLine)) ? l->ListLineWidth() : 0);
  const int fixes = FVertical ? l->FixedRows() : l->FixedCols();
  const int nombre = FVertical ? l->RowCount() : l->ColCount();
  int total = 0, fixe = 0;
  for (int i = 0; i < fixes; ++i) fixe += (FVertical ? l->RowHeights(i) : l->ColWidths(i)) + lw;
  for (int i = fixes; i < nombre; ++i) total += (FVertical ? l->RowHeights(i) : l->ColWidths(i)) + lw;
  // A line follows each cell but the last: 10 rows of 20 with lines of 1 make 10 * 21 - 1 = 209.
  // The minimum of 1 keeps an empty list measurable.
  total = std::max(1, total - lw);
  const int visible = std::max(0, (FVertical ? l->height() : l->width()) - fixe);
  FMaximum = total;
  // The page stays within 1..total, so a list smaller than its view gets the range 1..1.
  FPage = std::max(1, std::min(total, visible));
  {
    const QSignalBlocker bloque(FAscenseur);
    FAscenseur->setRange(1, std::max(1, FMaximum - FPage + 1));
    FAscenseur->setPageStep(FPage);
    FAscenseur->setSingleStep(1);
    // True when the extent is larger than the page, that is when something is left to scroll.
    FAscenseur->setEnabled(FMaximum - 1 >= FPage);
  }
  // Must follow the new FMaximum and FPage, which bound the position.
  SynchroniserPosition();
}

void TKrAscenseurListe::SynchroniserPosition() {
  TQelStringList* l = FListe->Liste();
  // During a drag the thumb may rest inside a cell; realigning would pull it back to the cell's
  // start.
  if (!l || FPouceGlisse) return;
  // With a single column, the first column shown says nothing about the horizontal position, so
  // the current one is kept.
  if (!FVertical && l->ColCount() == 1) return;
  const int lw = FVertical ? ((l->AOption(goFixedHorzLine) || l->AOption(goHorzLine)) ? l->ListLineWidth() : 0)
                           : ((l->AOption(goFixedVertLine) || l->AOption(goVertLine)) ? l->ListLineWidth() : 0);
  // One more than the pixels scrolled away. With one fixed row, row 4 on top and rows of 20 plus a
  // line of 1, rows 1 to 3 give 1 + 3 * 21 = 64.
  int position = 1;
  if (FVertical)
    for (int r = l->FixedRows(); r < l->LigneHaut(); ++r) position += l->RowHeights(r) + lw;
  else
    for (int c = l->FixedCols(); c < l->ColonneGauche(); ++c) position += l->ColWidths(c) + lw;
  AppliquerPosition(position);
}

// Runs one step or page, ACode being 0 to 3 as set in the constructor. The list decides how far it
// moves and the bar follows.
void TKrAscenseurListe::Defiler(int ACode) {
  // Ends a drag still marked as running, otherwise the realignment at the end would be skipped.
  FPouceGlisse = false;
  TQelStringList* l = FListe->Liste();
  if (!l || l->SaisieEnCours) return;
  if (FPage >= FMaximum) return;
  // At the end only the forward codes have nothing to do: a line or a page back always acts.
  const bool enAvant = ACode == 1 || ACode == 3;
  // With an extent of 1000 and a page of 300, position 701 shows pixel 1000: the end is reached.
  if (enAvant && FPosition + FPage - 1 >= FMaximum) return;
  // Same order as the numbers given by the constructor's switch.
  static constexpr TCodeAscenseur codes[] = {TCodeAscenseur::LigneAvant, TCodeAscenseur::LigneApres,
                                             TCodeAscenseur::PageAvant, TCodeAscenseur::PageApres};
  // A single column takes the pixel position as it is; otherwise it is scaled. For position 350,
  // extent 1000 and page 300, 350 * 32767 / 700 gives 16383. The product needs 64 bits, and the
  // cap matters at the last position, 701, which would come out above the scale.
  int position;
  if (!FVertical && l->ColCount() == 1)
    position = FPosition;
  else
    position = static_cast<int>(std::min<int64_t>(
        KPositionMax, static_cast<int64_t>(FPosition) * KPositionMax / std::max(1, FMaximum - FPage)));
  l->ModifierAscenseur(FVertical, codes[ACode], position);
  SynchroniserPosition();
}

// Turns the thumb's pixel position into the first cell to show. The bar itself is not touched, so
// the thumb stays under the mouse.
void TKrAscenseurListe::SuivrePouce(int APosition) {
  TQelStringList* l = FListe->Liste();
  if (!l || l->SaisieEnCours) return;
  FPosition = APosition;
  if (!FVertical && l->ColCount() == 1) {
    // The flag is lowered for the length of the call, so that code reached from it sees no drag,
    // then raised again because the thumb is still held.
    FPouceGlisse = false;
    l->ModifierAscenseur(false, TCodeAscenseur::Suivi, APosition);
    FPouceGlisse = true;
    return;
  }
  const int lw = FVertical ? ((l->AOption(goFixedHorzLine) || l->AOption(goHorzLine)) ? l->ListLineWidth() : 0)
                           : ((l->AOption(goFixedVertLine) || l->AOption(goVertLine)) ? l->ListLineWidth() : 0);
  const int premiere = FVertical ? l->FixedRows() : l->FixedCols();
  const int nombre = FVertical ? l->RowCount() : l->ColCount();
  // Walks the cells until their starts reach the position. With cells of 21 from index 1, position
  // 50 passes 22 and 43 and stops at 64: dernier is 3, the cell covering 43 to 63. Position 43
  // stops exactly on a start, with indice at 3.
  int somme = 1, indice = premiere, dernier = premiere;
  while (indice < nombre && somme < APosition) {
    somme += (FVertical ? l->RowHeights(indice) : l->ColWidths(indice)) + lw;
    dernier = indice;
    ++indice;
  }
  // The sum stopped on a cell's start: the next cell is the first shown; inside a cell, that one
  // (at the bar's last position, the next one so that the last cell shows whole).
  const bool auMaximum = APosition >= FMaximum - FPage + 1;
  int cible = (somme == APosition || auMaximum) ? std::min(indice, nombre - 1) : dernier;
  const TListCoord max = l->CalculerHautGaucheMax({l->ColCount() - l->RightFixedCols() - 1, l->RowCount() - 1});
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  cible = std::clamp(cible, premiere, std::max(premiere, FVertical ? max.Y : max.X));
  if (FVertical)
    l->DeplacerHautGauche(l->ColonneGauche(), cible);
  else
    l->DeplacerHautGauche(cible, l->LigneHaut());
}

// Call it after adding or removing something on the strip. Visibility is settled first and the
// list laid out last, once the strip is in its final state.
void TKrAscenseurListe::ReevaluerVisibilite() {
  const bool visible = AContenuVisible();
  // Asked relative to the list, so the answer holds even while the list itself is hidden.
  if (visible != isVisibleTo(FListe)) setVisible(visible);
  Disposer();
  FListe->ArrondirCoins();
  FListe->DisposerListe();
}

// ------------------------------------------------------------------ horizontal strip

TKrAscenseurHListe::TKrAscenseurHListe(TKrSkinListe* AListe) : TKrAscenseurListe(AListe, Qt::Horizontal) {
  FExtraction = new QLabel(this);
  FSelection = new QLabel(this);
  // The counters' few digits in bold: thin glyphs never cover a whole pixel, and the text's
  // colour would only blend with the ground.
  QFont gras = font();
  gras.setBold(true);
  for (QLabel* l : {FExtraction, FSelection}) {
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setTextFormat(Qt::PlainText);
    l->setFont(gras);
  }
  // These widths are the ones the layout keeps; the heights are replaced to follow the strip.
  FExtraction->resize(50, 15);
  FSelection->resize(20, 15);
}

// Asked relative to the strip: plain visibility would be false for the contents of a hidden strip,
// which could then never come back.
bool TKrAscenseurHListe::AContenuVisible() const {
  return Ascenseur()->isVisibleTo(this) || FExtraction->isVisibleTo(this) || FSelection->isVisibleTo(this);
}

// Places the visible counters from the left and gives the bar the rest. With both at their first
// widths, the selection is at 1, the extraction at 22 and the bar at 72; with none, the bar starts
// at 0.
void TKrAscenseurHListe::Disposer() {
  int x = 1;
  for (QLabel* l : {FSelection, FExtraction}) {
    if (!l->isVisibleTo(this)) continue;
    l->setGeometry(x, 1, l->width(), std::max(0, height() - 2));
    x += l->width() + 1;
  }
  if (Ascenseur()->isVisibleTo(this)) {
    const int ax = x - 1;
    Ascenseur()->setGeometry(ax, 0, std::max(0, width() - ax - 1), std::max(0, height() - 1));
  }
}

// ------------------------------------------------------------------ vertical strip

TKrAscenseurVListe::TKrAscenseurVListe(TKrSkinListe* AListe) : TKrAscenseurListe(AListe, Qt::Vertical) {}

bool TKrAscenseurVListe::AContenuVisible() const {
  if (Ascenseur()->isVisibleTo(this) || FNombreNiveaux > 0) return true;
  for (TKrFlatBoutonImage* b : FBoutons)
    if (b && b->isVisibleTo(this)) return true;
  return false;
}

TKrFlatBoutonImage* TKrAscenseurVListe::CreerBouton(const QString& AImage, int ALargeur, int AHauteur) {
  auto* b = new TKrFlatBoutonImage(this);
  // RecolorerImages reads this name back to load the picture again.
  b->setProperty("imageListe", AImage);
  const std::unique_ptr<TBitmap> image = ImageBoutonListe(AImage, FListe->GetKrSkinData());
  b->SetImage(image.get());
  b->resize(ALargeur, AHauteur);
  b->setToolTipDuration(-1);
  // A child added to a strip already on screen stays hidden until shown, and the layout skips
  // hidden buttons.
  b->show();
  return b;
}

bool TKrAscenseurVListe::AvecBouton(TBouton B) const {
  const TKrFlatBoutonImage* b = FBoutons[static_cast<size_t>(B)];
  return b && b->isVisibleTo(this);
}

void TKrAscenseurVListe::SetAvecBouton(TBouton B, bool AAvec) {
  // A reference to the slot, so creating or deleting the button updates the array itself.
  TKrFlatBoutonImage*& b = FBoutons[static_cast<size_t>(B)];
  if (AAvec && !b) {
    // Indexed by B, so the names must stay in the order of TBouton.
    static const char* const images[] = {"ClefPourListe", "CrayonPourListe", "PoubellePourListe", "DeployerPourListe",
                                         "BtnListeVide"};
    const int s = std::max(1, width() - 2);
    b = CreerBouton(QString::fromLatin1(images[B]), s, s);
    if (B == bCrayon) b->SetGroupIndex(1);
    if (B == bDeploiement) {
      b->SetGroupIndex(2);
      b->SetAllowAllUp(true);
    }
    if (B == bStat) {
      b->SetGroupIndex(3);
      b->SetAllowAllUp(true);
      b->setFont(PoliceBouton(9));
      b->SetCaption(QStringLiteral("%"));
    }
    // The captured strip owns the button, so it is still there when the click comes.
    b->OnClick = [this, B](QObject*) { ClicBouton(B); };
  } else if (!AAvec && b) {
    // The slot is emptied as well, since the other methods take a null slot for an absent button.
    delete b;
    b = nullptr;
  }
  ReevaluerVisibilite();
}

bool TKrAscenseurVListe::Enfonce(TBouton B) const {
  const TKrFlatBoutonImage* b = FBoutons[static_cast<size_t>(B)];
  return b && b->GetEnfonce();
}

void TKrAscenseurVListe::SetEnfonce(TBouton B, bool AEnfonce) {
  if (TKrFlatBoutonImage* b = FBoutons[static_cast<size_t>(B)]) b->SetEnfonce(AEnfonce);
}

// Passes the click to the list's handler when one is set. The pencil and the deployment button
// also deal with a dynamic entry in progress.
void TKrAscenseurVListe::ClicBouton(TBouton B) {
  switch (B) {
    case bCle:
      if (FListe->OnBoutonCleClick) FListe->OnBoutonCleClick(FListe);
      break;
    case bCrayon:
      // During a dynamic entry the pencil ends it and its handler is not called.
      if (EstEnSaisieDynamique()) {
        TerminerSaisieDynamique(false);
        FBoutons[bCrayon]->SetEnfonce(false);
        return;
      }
      if (FListe->OnBoutonCrayonClick) FListe->OnBoutonCrayonClick(FListe);
      // Tested again because the handler may have removed the button. The pencil is raised once
      // its handler returns.
      if (FBoutons[bCrayon]) FBoutons[bCrayon]->SetEnfonce(false);
      break;
    case bPoubelle:
      if (FListe->OnBoutonPoubelleClick) FListe->OnBoutonPoubelleClick(FListe);
      break;
    case bDeploiement:
      if (FListe->OnBoutonDeploiementClick) {
        // The entry is ended before the handler runs, and left alone when there is no handler.
        if (EstEnSaisieDynamique()) TerminerSaisieDynamique(false);
        FListe->OnBoutonDeploiementClick(FListe);
      }
      break;
    case bStat:
      if (FListe->OnBoutonStatClick) FListe->OnBoutonStatClick(FListe);
      break;
    case NombreBoutons: break;
  }
}

TKrFlatBoutonImage* TKrAscenseurVListe::BoutonNiveau(int i) const {
  return i >= 0 && i < FNombreNiveaux ? FNiveaux[static_cast<size_t>(i)] : nullptr;
}

// Rebuilds all the level buttons; an unchanged or out-of-range count changes nothing.
void TKrAscenseurVListe::SetNombreNiveaux(int N) {
  if (N < 0 || N > KNiveauxMax || N == FNombreNiveaux) return;
  for (TKrFlatBoutonImage*& b : FNiveaux) {
    delete b;
    b = nullptr;
  }
  // The button without cumulation has no meaning without levels and goes with them.
  if (N == 0) {
    delete FSansCumul;
    FSansCumul = nullptr;
  }
  FNombreNiveaux = N;
  for (int i = 0; i < N; ++i) {
    TKrFlatBoutonImage* b = CreerBouton(QString::fromLatin1(KImagesNiveaux[i]), KCoteNiveau, KCoteNiveau);
    b->setProperty("tag", i);
    b->setFont(PoliceBouton(8));
    // Captions run against the tags: with N = 3, tags 0, 1 and 2 read 3, 2 and 1.
    b->SetCaption(QString::number(N - i));
    b->OnClick = [this, i](QObject*) { ClicNiveau(i); };
    FNiveaux[static_cast<size_t>(i)] = b;
  }
  // Starts at level 1, or at 0 when there are no levels.
  FNiveauCourant = N < 2 ? N : 1;
  ReevaluerVisibilite();
}

void TKrAscenseurVListe::SetNiveauCourant(int V) {
  if (V < 0 || V > FNombreNiveaux || V == FNiveauCourant) return;
  // Level 0 stands for no cumulation and can be chosen only while its button is shown.
  if (V == 0 && !AvecBoutonSansCumul()) return;
  FNiveauCourant = V;
}

bool TKrAscenseurVListe::AvecBoutonSansCumul() const { return FSansCumul && FSansCumul->isVisibleTo(this); }

// Creates the button on first need, then merely shows or hides it. Laying out the strip is enough
// here: the levels alone already keep it visible.
void TKrAscenseurVListe::SetAvecBoutonSansCumul(bool B) {
  if (FNombreNiveaux == 0 && B) return;
  if (FSansCumul) {
    FSansCumul->setVisible(B);
  } else if (B) {
    FSansCumul = CreerBouton(QStringLiteral("CumulSans"), KCoteNiveau, KCoteNiveau);
    FSansCumul->setProperty("tag", KTagSansCumul);
    FSansCumul->OnClick = [this](QObject*) { ClicNiveau(KTagSansCumul); };
  }
  Disposer();
}

void TKrAscenseurVListe::ClicNiveau(int ATag) {
  // The inverse of the captions: with 3 levels, tag 0 chooses level 3. The handler is called even
  // if the level was already current.
  SetNiveauCourant(ATag == KTagSansCumul ? 0 : FNombreNiveaux - ATag);
  if (FListe->OnBoutonNiveauClick) FListe->OnBoutonNiveauClick(FListe);
}

// Stacks the visible buttons, then the levels, then the bar over the remaining height. On a strip
// 17 wide, two buttons sit at 1 and 20, three levels at 39, 55 and 71, and the bar starts at 88.
void TKrAscenseurVListe::Disposer() {
  const int s = std::max(1, width() - 2);
  int y = 1;
  bool premier = true;
  for (TKrFlatBoutonImage* b : FBoutons) {
    if (!b || !b->isVisibleTo(this)) continue;
    if (!premier) y += KEcartBoutons;
    b->setGeometry(1, y, s, s);
    y += s;
    premier = false;
  }
  // The levels: without cumulation first, then from the highest tag down to 0.
  std::vector<TKrFlatBoutonImage*> niveaux;
  if (FSansCumul && FSansCumul->isVisibleTo(this)) niveaux.push_back(FSansCumul);
  // From the highest tag down, so the captions read 1, 2, 3 from top to bottom.
  for (int i = FNombreNiveaux - 1; i >= 0; --i) niveaux.push_back(FNiveaux[static_cast<size_t>(i)]);
  if (!niveaux.empty()) {
    y += KEcartBoutons;
    bool premierNiveau = true;
    for (TKrFlatBoutonImage* b : niveaux) {
      if (!premierNiveau) y += 1;
      b->setGeometry(1, y, KCoteNiveau, KCoteNiveau);
      y += KCoteNiveau;
      premierNiveau = false;
    }
    y += 3;
  }
  if (Ascenseur()->isVisibleTo(this)) {
    // With nothing above it the bar takes the strip from its very top.
    const int ay = premier && niveaux.empty() ? 0 : y - 1;
    Ascenseur()->setGeometry(0, ay, std::max(0, width() - 1), std::max(0, height() - ay - 1));
  }
}

// Call it when the skin's colours change. Pictures are loaded again by name, since recolouring
// works from the original one.
void TKrAscenseurVListe::RecolorerImages() {
  auto recharger = [this](TKrFlatBoutonImage* b) {
    if (!b) return;
    // The size is put back after the change of picture, so the layout does not move.
    const QSize taille = b->size();
    const std::unique_ptr<TBitmap> image = ImageBoutonListe(b->property("imageListe").toString(), FListe->GetKrSkinData());
    b->SetImage(image.get());
    b->resize(taille);
  };
  for (TKrFlatBoutonImage* b : FBoutons) recharger(b);
  for (TKrFlatBoutonImage* b : FNiveaux) recharger(b);
  recharger(FSansCumul);
}
