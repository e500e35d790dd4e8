#pragma once
// The content of the message boxes that host no control: a bold title over the message text,
// both plain text word-wrapped at the frame's width (418) less the margins, the frame between
// 118 and 418 pixels high and a vertical scroll bar at x 400 when the texts are taller.

#include <QLabel>
#include <QScrollBar>

#include "ui/controls/KrFrame.h"

class TCadreMessage : public TKrFrame {
 public:
  static constexpr int KLargeur = 418;
  static constexpr int KHauteurMin = 118;
  static constexpr int KHauteurMax = 418;
  static constexpr int KGauche = 15;
  static constexpr int KLargeurBarre = 19;
  static constexpr int KEcart = 4;

  explicit TCadreMessage(QWidget* AParent = nullptr);

  [[nodiscard]] QString TitreMessage() const { return FTitre->text(); }
  void SetTitreMessage(const QString& ATitre);
  [[nodiscard]] QString TexteMessage() const { return FTexte->text(); }
  void SetTexteMessage(const QString& ATexte);

  [[nodiscard]] QScrollBar* BarreDefilement() const { return FBarre; }
  [[nodiscard]] QLabel* LibelleTexte() const { return FTexte; }
  [[nodiscard]] QWidget* PanelMessages() const { return FPanel; }

  // Lays the texts out, sizes the frame and its box.
  void Disposer();

 private:
  int Empiler(int ALargeurTexte);

  QWidget* FPanel;
  QLabel* FTitre;
  QLabel* FTexte;
  QScrollBar* FBarre;
};
