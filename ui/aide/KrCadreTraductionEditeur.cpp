/*
 * Keeps one text, title, size and mode while the widget that shows them is replaced.
 * SetTypeCourant saves the state of the old content into the members, then Construire destroys
 * that content, builds the one for the new type and applies the members to it. FCadre points
 * either to a bare frame or to the frame inside FDialogue; both are QPointers, so they turn null
 * when their widget is destroyed.
 */
#include "ui/aide/KrCadreTraductionEditeur.h"

#include <QVBoxLayout>

#include "foundation/kernel/KrExceptions.h"

TKrTraductionEditeur::TKrTraductionEditeur(QWidget* AOwner, bool AAutonome, TKrbsSkinData* ASkinData)
    : TKrSkinFrame(AOwner, ASkinData), FAutonome(AAutonome) {
  // At the start only KrAide is possible, so a request for KrBoite before SetPossibilite gives
  // KrAide.
  FPossibles[KrAucun] = {false, {}};
  FPossibles[KrBoite] = {false, {KrBFermer}};
  FPossibles[KrInformation] = {false, {KrBFermer}};
  FPossibles[KrConfirmation] = {false, {KrBCancel, KrBOK}};
  FPossibles[KrAide] = {true, {KrBFermer}};
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  FTypeCourant = KrAide;
  Construire();
}

TKrTraductionEditeur::~TKrTraductionEditeur() {
  // A standalone dialog is a window of its own: it goes with the editor.
  delete FDialogue.data();
}

void TKrTraductionEditeur::SetTypeCourant(TKrTypeEditeur AType) {
  const TKrTypeEditeur ancien = FTypeCourant;
  TKrTypeEditeur type = AType;
  if (type != KrAucun && !FPossibles[type].Possible) {
    type = KrAucun;
    for (int i = KrAucun; i < KNombreTypesEditeur; ++i)
      if (FPossibles[i].Possible) {
        type = static_cast<TKrTypeEditeur>(i);
        break;
      }
  }
  // Asking for the type already shown keeps the widget, and with it the cursor and undo history.
  if (type == ancien && FConstruit) return;
  // The text, title and size leave with the old content.
  FTexte = TexteRiche();
  FTaille = TailleEditeur();
  // In design mode the title being typed lives in the box's edit field, not yet in FTitre.
  if (auto* fiche = dynamic_cast<TKrMrFicheEditeur*>(FDialogue.data())) FTitre = fiche->Caption();
  FTypeCourant = type;
  Construire();
}

void TKrTraductionEditeur::Construire() {
  // The dialog goes first and takes its inner frame along, which clears FCadre; the second delete
  // then acts only on a bare frame.
  delete FDialogue.data();
  delete FCadre.data();
  const bool embarque = !FAutonome;
  QWidget* contenu = nullptr;
  switch (FTypeCourant) {
    case KrAucun:
      FCadre = new TKrSkinCadreEditeur(this);
      contenu = FCadre;
      break;
    case KrAide: {
      auto* fiche = new TKrMrFicheEditeur(embarque ? this : nullptr, FMode);
      fiche->SetCaption(FTitre);
      FDialogue = fiche;
      break;
    }
    default:
      FDialogue = new TBoiteEditeur(embarque ? this : nullptr, FPossibles[FTypeCourant].Boutons);
      FDialogue->setWindowTitle(FTitre);
      break;
  }
  if (FDialogue != nullptr) {
    FDialogue->setObjectName(QStringLiteral("BoiteDialogue"));
    FCadre = FDialogue->Cadre();
    if (embarque) {
      // A QDialog is a window even with a parent; the plain widget flag lets the layout embed it.
      // Changing the flags hides it, hence the show() below.
      FDialogue->setWindowFlags(Qt::Widget);
      contenu = FDialogue;
    }
  }
  if (contenu != nullptr) {
    layout()->addWidget(contenu);
    contenu->show();
  }
  FCadre->SetMode(FMode);
  FCadre->SetTypeEditeur(FTypeCourant);
  FCadre->SetHtml(FTexte);
  // A size with one side at 0, such as 400 x 0, counts as empty and is not applied.
  if (!FTaille.isEmpty()) FCadre->AjusterDocument(FTaille);
  FConstruit = true;
}

void TKrTraductionEditeur::SetPossibilite(TKrTypeEditeur AType, const TEditeurPossible& APossible) {
  const bool boutonsChanges = !(FPossibles[AType].Boutons == APossible.Boutons);
  FPossibles[AType] = APossible;
  // May rebuild the content if the current type has just become impossible.
  SetTypeCourant(FTypeCourant);
  if (boutonsChanges && AType == FTypeCourant && (AType == KrBoite || AType == KrConfirmation) && FDialogue != nullptr)
    FDialogue->SetBoutons(APossible.Boutons);
}

void TKrTraductionEditeur::SetTitre(const QString& ATitre) {
  FTitre = ATitre;
  if (auto* fiche = dynamic_cast<TKrMrFicheEditeur*>(FDialogue.data()))
    fiche->SetCaption(ATitre);
  else if (FDialogue != nullptr && FTypeCourant == KrBoite)
    FDialogue->setWindowTitle(ATitre);
}

// The frame returns HTML written out again by Qt, so the result can differ from the string that
// was set.
QString TKrTraductionEditeur::TexteRiche() const { return FCadre != nullptr ? FCadre->Html() : FTexte; }

void TKrTraductionEditeur::SetTexteRiche(const QString& AHtml) {
  FTexte = AHtml;
  if (FCadre != nullptr) FCadre->SetHtml(AHtml);
}

void TKrTraductionEditeur::SetMode(TKrModeEditeur AMode) {
  FMode = AMode;
  if (auto* fiche = dynamic_cast<TKrMrFicheEditeur*>(FDialogue.data()))
    fiche->SetMode(AMode);
  else if (FCadre != nullptr)
    FCadre->SetMode(AMode);
}

QSize TKrTraductionEditeur::TailleEditeur() const {
  if (FCadre != nullptr && !FCadre->minimumSize().isEmpty()) return FCadre->minimumSize();
  return FTaille;
}

void TKrTraductionEditeur::SetTailleEditeur(const QSize& ATaille) {
  FTaille = ATaille;
  if (FCadre != nullptr) FCadre->AjusterDocument(ATaille);
}

void TKrTraductionEditeur::ChargerDepuisRessource(const QString& AIdentifiant) {
  TAideVelimar aide;
  QString erreur;
  // Thrown before a member is changed, so the editor keeps its former content.
  if (!LireAide(AIdentifiant, aide, &erreur)) throw EConvertError(erreur);
  FPossibles[aide.Type].Possible = true;
  FTitre = aide.Titre;
  FTexte = aide.Html;
  FTaille = QSize(aide.Largeur, aide.Hauteur);
  if (aide.Type == FTypeCourant) {
    SetTitre(aide.Titre);
    SetTexteRiche(aide.Html);
    SetTailleEditeur(FTaille);
  } else {
    // The new content takes the title, text and size as they are now.
    FTypeCourant = aide.Type;
    // SetTypeCourant would not do here: it first saves the old content's text and size over those
    // just loaded.
    Construire();
  }
}
