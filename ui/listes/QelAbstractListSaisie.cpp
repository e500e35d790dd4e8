// The list control's keyboard, requests, selection operations and the editing runs of lists
// without named columns.
#include <QKeyEvent>
#include <QToolTip>
#include <algorithm>

#include "foundation/time/Horloge.h"
#include "ui/listes/QelAbstractList.h"
#include "ui/listes/QelAbstractList_p.h"
#include "ui/saisie/I_Saisies.h"

using namespace QelListePrive;

namespace {

// More than this since the last typed key empties the type-ahead buffer.
constexpr int64_t KDelaiTampon = 1000;

}  // namespace

bool TQelCustomAbstractList::SaisieProgrammeEnCours = false;

// ------------------------------------------------------------------ requests

bool TQelCustomAbstractList::RequeteSelection(const TListCoord& ACell) {
  if (SaisieEnCours) {
    TerminerSaisieDynamique(false);
    return false;
  }
  if (AQelOption(SansSelection) || ACell.X < FFixedCols || ACell.Y < FFixedRows) return false;
  return SurRequeteSelection ? SurRequeteSelection(this, ACell) : true;
}

bool TQelCustomAbstractList::RequeteSuppression(const TListCoord& ACell) {
  if (!AQelOption(AvecSuppression) || ACell.X < FFixedCols || ACell.Y < FFixedRows) return false;
  return SurRequeteSuppression ? SurRequeteSuppression(this, ACell) : true;
}

bool TQelCustomAbstractList::RequeteDeplacement(const TListCoord& ACell) {
  if (!AQelOption(AvecDeplacement) || ACell.X < FFixedCols || ACell.Y < FFixedRows) return false;
  return SurRequeteDeplacement ? SurRequeteDeplacement(this, ACell) : true;
}

bool TQelCustomAbstractList::RequeteCreation(const TListCoord& ACell) {
  if (!AQelOption(AvecCreation) || ACell.Y != FFixedRows - 1) return false;
  return SurRequeteCreation ? SurRequeteCreation(this, ACell) : true;
}

bool TQelCustomAbstractList::RequeteModification(const TListCoord& ACell) {
  if (!AQelOption(AvecModification)) return false;
  return SurRequeteModification ? SurRequeteModification(this, ACell) : true;
}

// ------------------------------------------------------------------ selection

void TQelCustomAbstractList::SignalerSelection() {
  if (SurSelection) SurSelection(this);
  if (SurAfficherInfos) SurAfficherInfos(this);
}

void TQelCustomAbstractList::DefinirSelection(const TypeEnsembleCardinal& ANouvelle) {
  const TypeEnsembleCardinal ancienne = FSelection;
  FSelection = ANouvelle;
  for (const TypeEnsembleCardinal* e : {&ancienne, static_cast<const TypeEnsembleCardinal*>(&FSelection)})
    for (auto it = e->Iterateur(); it.Valide();) InvaliderLigne(static_cast<int>(it.Suivant()) + FFixedRows - 1);
  SignalerSelection();
}

void TQelCustomAbstractList::SelectionnerLigne(const TListCoord& ACell) {
  if (ACell.Y < FFixedRows || ACell.Y >= FRowCount || !RequeteSelection(ACell)) return;
  TypeEnsembleCardinal s;
  s.Ajouter(static_cast<uint32_t>(ACell.Y - FFixedRows + 1));
  DefinirSelection(s);
}

void TQelCustomAbstractList::BasculerSelection(const TListCoord& ACell) {
  if (ACell.Y < FFixedRows || ACell.Y >= FRowCount) return;
  FTypeGlisser = TTypeGlisser::Aucun;
  FOptions = (FOptions & ~OptionListe(goEditing)) | OptionListe(goRangeSelect);
  const auto n = static_cast<uint32_t>(ACell.Y - FFixedRows + 1);
  TypeEnsembleCardinal s = FSelection;
  if (s.Contient(n))
    s.Enlever(n);
  else if (RequeteSelection(ACell))
    s.Ajouter(n);
  else
    return;
  DefinirSelection(s);
}

void TQelCustomAbstractList::EtendreSelection(const TListCoord& ACell) {
  if (FSelection.Count() == 0 || ACell.Y < FFixedRows || ACell.Y >= FRowCount) return;
  const int n = ACell.Y - FFixedRows + 1;
  if (FSelection.Contient(static_cast<uint32_t>(n))) return;
  const int bas = static_cast<int>(FSelection.Element(0));
  const int haut = static_cast<int>(FSelection.Element(-1));
  const int de = n > haut ? bas : n;
  const int a = n > haut ? n : haut;
  TypeEnsembleCardinal s;
  for (int i = de; i <= a; ++i)
    if (RequeteSelection({ACell.X, i + FFixedRows - 1})) s.Ajouter(static_cast<uint32_t>(i));
  DefinirSelection(s);
}

void TQelCustomAbstractList::EffacerSelection() { DefinirSelection(TypeEnsembleCardinal()); }

// ------------------------------------------------------------------ editing runs

void TQelCustomAbstractList::ContinuerEditionParDefaut(const TListCoord&, int AToucheFinale,
                                                       TListCoord& AOffsetSuivant) const {
  if (FTypeGlisser == TTypeGlisser::Creation) {
    AOffsetSuivant = {AToucheFinale == tvRetour ? 1 : 0, 0};
    return;
  }
  switch (AToucheFinale) {
    case tvRetour:
    case tvFlecheBas:
    case tvPageBas: AOffsetSuivant = {0, 1}; break;
    case tvTabulationArriere:
    case tvDebut:
    case tvFlecheGauche: AOffsetSuivant = {-1, 0}; break;
    case tvFlecheHaut:
    case tvPageHaut: AOffsetSuivant = {0, -1}; break;
    case tvTabulationAvant:
    case tvFin:
    case tvFlecheDroite: AOffsetSuivant = {1, 0}; break;
    default: AOffsetSuivant = {0, 0}; break;
  }
}

void TQelCustomAbstractList::ContinuerEdition(const TListCoord& ACellule, int AToucheFinale,
                                              TListCoord& AOffsetSuivant) {
  if (SurContinuerEdition)
    SurContinuerEdition(this, ACellule, AToucheFinale, AOffsetSuivant);
  else
    ContinuerEditionParDefaut(ACellule, AToucheFinale, AOffsetSuivant);
}

void TQelCustomAbstractList::DebuterRun(TTypeGlisser AType) {
  FTypeGlisser = AType;
  FOptions = (FOptions & ~OptionListe(goRangeSelect)) | OptionListe(goEditing);
}

void TQelCustomAbstractList::TerminerRun() {
  FTypeGlisser = TTypeGlisser::Aucun;
  FOptions = (FOptions & ~OptionListe(goEditing)) | OptionListe(goRangeSelect);
}

void TQelCustomAbstractList::DeplacerCourantEtCliquer(int ACol, int ARow, bool ADeplacerAncre) {
  DeplacerCourant(ACol, ARow, ADeplacerAncre);
  if (OnClick) OnClick(this);
}

void TQelCustomAbstractList::EditerCellule(const std::function<void()>& AEdition, const TListCoord& ACell) {
  // Restores the flags (and in a modification run the hints and the edited cell) on every path.
  struct TRestauration {
    TQelCustomAbstractList& L;
    bool Global;
    bool Modification;
    ~TRestauration() {
      L.SaisieEnCours = false;
      SaisieProgrammeEnCours = Global;
      if (Modification) {
        L.FCelluleEditee = {-1, -1};
        L.SuspendreBulles(false);
      }
    }
  } restauration{*this, SaisieProgrammeEnCours, FTypeGlisser == TTypeGlisser::Modification};
  SaisieEnCours = true;
  SaisieProgrammeEnCours = true;
  if (restauration.Modification) {
    SuspendreBulles(true);
    FCelluleEditee = ACell;
  }
  AEdition();
}

void TQelCustomAbstractList::EditionCreation(const TListCoord& ACell) {
  if (!RequeteCreation(ACell)) {
    if (OnClick) OnClick(this);
    return;
  }
  EffacerSelection();
  DebuterRun(TTypeGlisser::Creation);
  DeplacerCourantEtCliquer(ACell.X, ACell.Y, true);
}

void TQelCustomAbstractList::EditionModification(const TListCoord& ACell) {
  if (!RequeteModification(ACell)) return;
  Modification();
  DebuterRun(TTypeGlisser::Modification);
  TypeEnsembleCardinal s;
  s.Ajouter(static_cast<uint32_t>(ACell.Y - FFixedRows + 1));
  FSelection = s;
  InvaliderListe();
  DeplacerCourant(ACell.X, ACell.Y, true);
  RendreCelluleVisible(ACell);
  SignalerSelection();
}

// ------------------------------------------------------------------ hints

void TQelCustomAbstractList::SuspendreBulles(bool ASuspendre) {
  if (ASuspendre == FBullesSuspendues) return;
  FBullesSuspendues = ASuspendre;
  if (ASuspendre) {
    FShowHintSauve = ShowHint;
    ShowHint = false;
    setToolTip(QString());
    QToolTip::hideText();
  } else {
    ShowHint = FShowHintSauve;
  }
}

// ------------------------------------------------------------------ keyboard

bool TQelCustomAbstractList::AccepteToucheListe(int, Qt::KeyboardModifiers) const { return true; }

TListCoord TQelCustomAbstractList::CelluleDeTravail() const {
  TListCoord c = FCourant;
  if (FSelection.Count() > 0) c.Y = static_cast<int>(FSelection.Element(0)) + FFixedRows - 1;
  return c;
}

void TQelCustomAbstractList::AjusterApresTouche(TListCoord ACellule, TListCoord AHautGauche, bool ASelectionne,
                                                bool AAncre) {
  if (FFixedRows >= FRowCount) return;
  const int parPage = std::max(1, VisibleRowCount());
  if (ASelectionne) {
    FTampon.clear();
    SelectionnerLigne(ACellule);
    if (ACellule.Y < AHautGauche.Y || ACellule.Y > AHautGauche.Y + parPage - 1) AHautGauche.Y = ACellule.Y;
  }
  const TListCoord max = CalculerHautGaucheMax({FColCount - 1, FRowCount - 1});
  AHautGauche.X = std::clamp(AHautGauche.X, FFixedCols, std::max(FFixedCols, max.X));
  AHautGauche.Y = std::clamp(AHautGauche.Y, FFixedRows, std::max(FFixedRows, max.Y));
  DeplacerHautGauche(AHautGauche.X, AHautGauche.Y);
  ACellule.X = std::clamp(ACellule.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
  ACellule.Y = std::clamp(ACellule.Y, FFixedRows, FRowCount - 1);
  if (ACellule.X != FCourant.X || (ACellule.Y != FCourant.Y && !EstModifiable()))
    DeplacerCourantEtCliquer(ACellule.X, ACellule.Y, AAncre);
  if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
}

void TQelCustomAbstractList::keyPressEvent(QKeyEvent* AEvent) {
  int key = AEvent->key();
  const Qt::KeyboardModifiers shift = AEvent->modifiers();
  if (OnKeyDown) OnKeyDown(this, key, shift);
  // Escape abandons a drag of rows: nothing is deleted or moved.
  if (key == Qt::Key_Escape && FFantomeAffiche) {
    LibererMinuteries();
    FinirFantome();
    return;
  }
  if (!AccepteToucheListe(key, shift)) key = 0;
  TListCoord cellule = FCourant;
  TListCoord hautGauche = FHautGauche;
  const int parPage = std::max(1, VisibleRowCount());
  bool selectionne = false;
  if (shift & Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_PageUp: cellule.Y = FHautGauche.Y; break;
      case Qt::Key_PageDown: cellule.Y = CalculerInfosDessin().Vert.DerniereComplete; break;
      case Qt::Key_End: cellule = {FColCount - 1, FRowCount - 1}; break;
      case Qt::Key_Home: cellule = {FFixedCols, FFixedRows}; break;
      case Qt::Key_Up: hautGauche.Y = FHautGauche.Y - 1; break;
      case Qt::Key_Down: hautGauche.Y = FHautGauche.Y + 1; break;
      default: break;
    }
  } else {
    cellule = CelluleDeTravail();
    int& ligne = cellule.Y;
    switch (key) {
      case Qt::Key_Escape:
        if (EstModifiable() && FTypeGlisser == TTypeGlisser::Creation) SignalerSelection();
        break;
      case Qt::Key_PageUp:
        ligne = ligne > FFixedRows + parPage - 1 ? ligne - parPage : FFixedRows;
        selectionne = true;
        break;
      case Qt::Key_PageDown:
        ligne = ligne < FRowCount - parPage - 1 ? ligne + parPage : FRowCount - 1;
        selectionne = true;
        break;
      case Qt::Key_End:
        ligne = FRowCount - 1;
        selectionne = true;
        break;
      case Qt::Key_Home:
        ligne = FFixedRows;
        selectionne = true;
        break;
      case Qt::Key_Up:
        if (ligne > FFixedRows) {
          --ligne;
          selectionne = true;
        }
        break;
      case Qt::Key_Down:
        if (ligne < FRowCount - 1 && FSelection.Count() > 0) ++ligne;
        selectionne = true;
        break;
      case Qt::Key_Delete:
        if (FSelection.Count() > 0 &&
            RequeteSuppression({FFixedCols, static_cast<int>(FSelection.Element(0)) + FFixedRows - 1}))
          Suppression();
        AEvent->accept();
        return;
      default: break;
    }
  }
  AjusterApresTouche(cellule, hautGauche, selectionne, !(shift & Qt::ShiftModifier));
  // Character keys: Enter swallowed by a modifiable list, type-ahead.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    AEvent->setAccepted(EstModifiable());
    return;
  }
  const QString texte = AEvent->text();
  const bool retour = key == Qt::Key_Backspace;
  if (retour || (texte.size() == 1 && (texte.at(0).isLetterOrNumber() || texte.at(0).isPunct() ||
                                       texte.at(0).isSymbol() || texte.at(0) == QLatin1Char(' '))))
    ToucheTapee(texte, retour);
  AEvent->accept();
}

void TQelCustomAbstractList::ToucheTapee(const QString& ATexte, bool ARetourArriere) {
  if (!SurParseur) return;
  const TListCoord cellule = CelluleDeTravail();
  const int64_t maintenant = MillisecondesEcoulees();
  if (maintenant - FDerniereTouche > KDelaiTampon) FTampon.clear();
  if (ARetourArriere)
    FTampon.chop(1);
  else
    FTampon += ATexte;
  FDerniereTouche = maintenant;
  const int n = SurParseur(this, FTampon);
  if (n < 0 || FFixedRows >= FRowCount) return;
  const int cible = std::clamp(n + FFixedRows - 1, FFixedRows, FRowCount - 1);
  if (cible == cellule.Y && FSelection.Count() > 0) return;
  // The buffer stays: the key selects without emptying it.
  const QString tampon = FTampon;
  AjusterApresTouche({cellule.X, cible}, FHautGauche, true, true);
  FTampon = tampon;
}
