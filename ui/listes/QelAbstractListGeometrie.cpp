// The list control's geometry: the layout of each axis, cells under points and cells' rectangles,
// the furthest top-left cell.
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ui/listes/QelAbstractList.h"
#include "ui/listes/QelAbstractList_p.h"

using namespace QelListePrive;

// ------------------------------------------------------------------ geometry

QRect TQelCustomAbstractList::RectangleClient() const {
  const int m = FBorderStyle == TBorderStyleListe::bsSingle ? KBordureSimple : 0;
  const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool v = (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) &&
                 FAscV->maximum() > 0;
  const bool h = (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth) &&
                 FAscH->maximum() > 0;
  return {m, m, std::max(0, width() - 2 * m - (v ? ext : 0)), std::max(0, height() - 2 * m - (h ? ext : 0))};
}

int TQelCustomAbstractList::LimiteDefilementX() const {
  const int lw = (AOption(goFixedVertLine) || AOption(goVertLine)) ? FListLineWidth : 0;
  int limite = width();
  if (FBorderStyle == TBorderStyleListe::bsSingle) limite -= 2 * KBordureSimple;
  if (FModeSkin) limite += lw;
  if ((FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) && FAscV->maximum() > 0)
    limite -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  for (int c = FColCount - FRightFixedCols; c < FColCount; ++c) {
    const int t = ColWidths(c) + lw;
    if (t >= limite) break;
    limite -= t;
  }
  return limite;
}

void TQelCustomAbstractList::CalculerAxe(TInfosAxeListe& A, bool AColonnes) const {
  const QRect client = RectangleClient();
  if (AColonnes) {
    A.LargeurLigne = (AOption(goFixedVertLine) || AOption(goVertLine)) ? FListLineWidth : 0;
    A.NombreFixes = FFixedCols;
    A.NombreCellules = FColCount;
    A.NombreFixesDroite = FRightFixedCols;
    A.PremiereDefilante = FHautGauche.X;
    A.TailleClient = client.width();
    A.LimiteDefilement = LimiteDefilementX();
  } else {
    A.LargeurLigne = (AOption(goFixedHorzLine) || AOption(goHorzLine)) ? FListLineWidth : 0;
    A.NombreFixes = FFixedRows;
    A.NombreCellules = FRowCount;
    A.NombreFixesDroite = 0;
    A.PremiereDefilante = FHautGauche.Y;
    A.TailleClient = client.height();
    A.LimiteDefilement = client.height();
  }
  A.LimiteFixe = 0;
  for (int i = 0; i < A.NombreFixes; ++i) A.LimiteFixe += TailleCellule(i, AColonnes) + A.LargeurLigne;
  // Columns stop at the scroll limit, rows at the client height and one line.
  const int arret = AColonnes ? A.LimiteDefilement : A.TailleClient + A.LargeurLigne;
  int pos = A.LimiteFixe;
  A.LimiteGrille = pos;
  A.DerniereComplete = A.PremiereDefilante;
  for (int i = A.PremiereDefilante; i < A.NombreCellules; ++i) {
    pos += TailleCellule(i, AColonnes) + A.LargeurLigne;
    if (pos > arret) {
      A.LimiteGrille = A.TailleClient;
      break;
    }
    A.DerniereComplete = i;
    A.LimiteGrille = pos;
  }
}

TInfosDessinListe TQelCustomAbstractList::CalculerInfosDessin() const {
  TInfosDessinListe I;
  CalculerAxe(I.Horz, true);
  CalculerAxe(I.Vert, false);
  return I;
}

int TQelCustomAbstractList::VisibleColCount() const {
  const TInfosDessinListe I = CalculerInfosDessin();
  return I.Horz.DerniereComplete - I.Horz.PremiereDefilante + 1;
}

int TQelCustomAbstractList::VisibleRowCount() const {
  const TInfosDessinListe I = CalculerInfosDessin();
  return I.Vert.DerniereComplete - I.Vert.PremiereDefilante + 1;
}

TListCoord TQelCustomAbstractList::MouseToCell(int X, int Y) const {
  const TInfosDessinListe I = CalculerInfosDessin();
  TListCoord r{-1, -1};
  if (X < 0 || X >= I.Horz.TailleClient || Y < 0 || Y >= I.Vert.TailleClient) return r;
  auto chercher = [this](int AValeur, int ADepart, int APremiere, int ADerniere, int ALigne, bool AColonnes) {
    int pos = ADepart;
    for (int i = APremiere; i <= ADerniere; ++i) {
      pos += TailleCellule(i, AColonnes) + ALigne;
      if (pos > AValeur) return i;
    }
    return -1;
  };
  const TInfosAxeListe& H = I.Horz;
  if (X < H.LimiteFixe)
    r.X = chercher(X, 0, 0, H.NombreFixes - 1, H.LargeurLigne, true);
  else if (H.NombreFixesDroite > 0 && X >= H.LimiteDefilement && H.LimiteGrille > H.LimiteDefilement)
    r.X = chercher(X, H.LimiteDefilement, H.NombreCellules - H.NombreFixesDroite, H.NombreCellules - 1,
                   H.LargeurLigne, true);
  else
    r.X = chercher(X + FDecalageColonne, H.LimiteFixe, H.PremiereDefilante, DerniereColonneBandes(H), H.LargeurLigne,
                   true);
  const TInfosAxeListe& V = I.Vert;
  if (Y < V.LimiteFixe)
    r.Y = chercher(Y, 0, 0, V.NombreFixes - 1, V.LargeurLigne, false);
  else
    r.Y = chercher(Y, V.LimiteFixe, V.PremiereDefilante, V.NombreCellules - 1, V.LargeurLigne, false);
  if (r.X < 0 || r.Y < 0) r = {-1, -1};
  return r;
}

QRect TQelCustomAbstractList::RectangleZone(const TInfosDessinListe& I, const TListRect& AZone,
                                            bool AAvecLignes) const {
  if (AZone.Right < AZone.Left || AZone.Bottom < AZone.Top) return {};
  if (AZone.Left > I.Horz.DerniereComplete + 1 || AZone.Top > I.Vert.DerniereComplete + 1) return {};
  // The left (top) edge of a cell, 0 when it lies outside the visible part.
  auto position = [this](const TInfosAxeListe& A, int ACellule, bool AColonnes) {
    int resultat = 0;
    int depart;
    const bool bandeDroite = A.NombreFixesDroite > 0 && ACellule >= A.NombreCellules - A.NombreFixesDroite &&
                             A.LimiteGrille > A.LimiteDefilement;
    if (ACellule < A.NombreFixes) {
      depart = 0;
    } else if (bandeDroite) {
      depart = A.NombreCellules - A.NombreFixesDroite;
      resultat = A.LimiteDefilement;
    } else {
      if (ACellule >= A.PremiereDefilante) resultat = A.LimiteFixe;
      depart = A.PremiereDefilante;
    }
    for (int i = depart; i < ACellule; ++i) {
      resultat += TailleCellule(i, AColonnes) + A.LargeurLigne;
      if (resultat > A.TailleClient) return 0;
    }
    return resultat;
  };
  auto axe = [&](const TInfosAxeListe& A, int AMin, int AMax, int& AEcranMin, int& AEcranMax, bool AColonnes) {
    if (AMin >= A.NombreFixes && AMin < A.PremiereDefilante) {
      if (AMax < A.PremiereDefilante) return false;
      AMin = A.PremiereDefilante;
    }
    if (AMax > A.DerniereComplete) {
      AMax = A.DerniereComplete;
      if (AMax < A.NombreCellules - 1) ++AMax;
      if (position(A, AMax, AColonnes) == 0) --AMax;
    }
    AEcranMin = position(A, AMin, AColonnes);
    AEcranMax = position(A, AMax, AColonnes);
    if (AEcranMax == 0)
      AEcranMax = AEcranMin + TailleCellule(AMin, AColonnes);
    else
      AEcranMax += TailleCellule(AMax, AColonnes);
    AEcranMax = std::min(AEcranMax, A.TailleClient);
    if (AAvecLignes) AEcranMax += A.LargeurLigne;
    return true;
  };
  int l = 0, r = 0, t = 0, b = 0;
  if (!axe(I.Horz, AZone.Left, AZone.Right, l, r, true) || !axe(I.Vert, AZone.Top, AZone.Bottom, t, b, false))
    return {};
  if (r <= l || b <= t) return {};
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QRect TQelCustomAbstractList::CellRect(int ACol, int ARow) const {
  return RectangleZone(CalculerInfosDessin(), {ACol, ARow, ACol, ARow}, false);
}

int TQelCustomAbstractList::CalculerMaxAxe(const TInfosAxeListe& A, int ACellule, bool AColonnes) const {
  int disponible;
  if (AColonnes) {
    disponible = A.TailleClient - A.LargeurLigne;
    for (int c = A.NombreCellules - A.NombreFixesDroite; c < A.NombreCellules; ++c) {
      const int t = ColWidths(c) + A.LargeurLigne;
      if (t >= disponible) break;
      disponible -= t;
    }
    // The horizontal range ends at the last scrolling column.
    ACellule = std::min(ACellule, A.NombreCellules - A.NombreFixesDroite - 1);
  } else {
    disponible = A.TailleClient + A.LargeurLigne;
  }
  ACellule = std::min(ACellule, A.NombreCellules - 1);
  int resultat = ACellule;
  for (int i = ACellule; i >= A.NombreFixes; --i) {
    disponible -= TailleCellule(i, AColonnes) + A.LargeurLigne;
    if (disponible < A.LimiteFixe) break;
    resultat = i;
  }
  return std::max(resultat, A.NombreFixes);
}

TListCoord TQelCustomAbstractList::CalculerHautGaucheMax(TListCoord ACell) const {
  const TInfosDessinListe I = CalculerInfosDessin();
  return {CalculerMaxAxe(I.Horz, ACell.X, true), CalculerMaxAxe(I.Vert, ACell.Y, false)};
}

