#pragma once
// The translation editor: a frame that shows an HTML help text either bare or inside one of the
// program's dialog kinds (plain box, information, confirmation, help character), switching
// between them as the current type changes and carrying the text, the title and the size along.
//
// A standalone editor does not embed its dialog: the dialog is a window of its own (shown
// modally by the help-character service).

#include <QPointer>

#include "ui/aide/AideVelimar.h"
#include "ui/aide/KrMrFicheEditeur.h"
#include "ui/controls/KrSkinPanel.h"

struct TEditeurPossible {
  bool Possible = false;
  TKrBDBoutons Boutons;
  bool operator==(const TEditeurPossible&) const = default;
};

class TKrTraductionEditeur : public TKrSkinFrame {
 public:
  explicit TKrTraductionEditeur(QWidget* AOwner = nullptr, bool AAutonome = false, TKrbsSkinData* ASkinData = nullptr);
  ~TKrTraductionEditeur() override;
  Q_DISABLE_COPY_MOVE(TKrTraductionEditeur)

  [[nodiscard]] TKrTypeEditeur TypeCourant() const { return FTypeCourant; }
  // A type that is not possible (other than KrAucun) gives the first possible type in the order
  // KrAucun .. KrAide, else KrAucun. The text, title and mode move to the new content.
  void SetTypeCourant(TKrTypeEditeur AType);

  [[nodiscard]] const TEditeurPossible& Possibilite(TKrTypeEditeur AType) const { return FPossibles[AType]; }
  // Stored; the current type is checked again; the shown box takes new buttons at once.
  void SetPossibilite(TKrTypeEditeur AType, const TEditeurPossible& APossible);

  [[nodiscard]] QString Titre() const { return FTitre; }
  void SetTitre(const QString& ATitre);
  [[nodiscard]] QString TexteRiche() const;
  void SetTexteRiche(const QString& AHtml);
  [[nodiscard]] TKrModeEditeur Mode() const { return FMode; }
  void SetMode(TKrModeEditeur AMode);

  // The editor's size: the frame's (bare) or the dialog's content.
  [[nodiscard]] QSize TailleEditeur() const;
  void SetTailleEditeur(const QSize& ATaille);

  // Loads the help resource of the identifier (AideVelimar.h): its type is made possible and
  // current, then its title, size and text are applied. Raises EConvertError when it cannot be read.
  void ChargerDepuisRessource(const QString& AIdentifiant);

  [[nodiscard]] TKrSkinCadreEditeur* CadreCourant() const { return FCadre; }
  [[nodiscard]] TBoiteEditeur* Dialogue() const { return FDialogue; }

 private:
  void Construire();

  bool FAutonome;
  TKrTypeEditeur FTypeCourant = KrAucun;
  TEditeurPossible FPossibles[KNombreTypesEditeur];
  TKrModeEditeur FMode = KrMVisualisation;
  QString FTitre;
  QString FTexte;
  QSize FTaille;
  QPointer<TKrSkinCadreEditeur> FCadre;
  QPointer<TBoiteEditeur> FDialogue;
  bool FConstruit = false;
};
