#pragma once
// The dialogs an editor frame shows in: a box with its row of buttons (TBoiteEditeur) and the
// help character's box (TKrMrFicheEditeur), which adds a title band above the frame, editable
// in design mode.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <cstdint>

#include "ui/aide/KrSkinCadreEditeur.h"
#include "ui/boites/KrBoiteDeDialogue.h"

class QHBoxLayout;
class QPushButton;

// The buttons are those of the dialog boxes (TKrBDBouton, TKrBDBoutons).
constexpr int KNombreBoutons = KNombreBoutonsBD;

// The modal result of a button (foundation's MR_ values).
[[nodiscard]] int ResultatModalBouton(TKrBDBouton ABouton);

class TBoiteEditeur : public QDialog {
 public:
  TBoiteEditeur(QWidget* AParent, TKrBDBoutons ABoutons);
  Q_DISABLE_COPY_MOVE(TBoiteEditeur)

  [[nodiscard]] TKrSkinCadreEditeur* Cadre() const { return FCadre; }
  [[nodiscard]] TKrBDBoutons Boutons() const { return FBoutons; }
  void SetBoutons(TKrBDBoutons ABoutons);
  // The button of a kind (null when the box has none).
  [[nodiscard]] QPushButton* Bouton(TKrBDBouton ABouton) const;

 protected:
  // The place of the content above the buttons (a title band goes in first).
  [[nodiscard]] class QVBoxLayout* Disposition() const { return FDisposition; }

 private:
  TKrSkinCadreEditeur* FCadre;
  QVBoxLayout* FDisposition;
  QHBoxLayout* FRangee;
  TKrBDBoutons FBoutons;
  QList<QPointer<QPushButton>> FBoutonsCrees;
};

class TKrMrFicheEditeur : public TBoiteEditeur {
 public:
  TKrMrFicheEditeur(QWidget* AParent, TKrModeEditeur AMode);

  [[nodiscard]] TKrModeEditeur Mode() const { return FMode; }
  // Design mode: the title becomes an edit box over the band; back to viewing, its text
  // becomes the band's caption.
  void SetMode(TKrModeEditeur AMode);
  [[nodiscard]] QString Caption() const;
  void SetCaption(const QString& ACaption);
  [[nodiscard]] QLabel* BandeauTitre() const { return FTitre; }
  [[nodiscard]] QLineEdit* EditionTitre() const { return FEditionTitre; }

 private:
  TKrModeEditeur FMode = KrMVisualisation;
  QLabel* FTitre;
  QPointer<QLineEdit> FEditionTitre;
};
