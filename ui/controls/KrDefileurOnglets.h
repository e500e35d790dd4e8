#pragma once
// The arrows that scroll the tabs of the skinned page control: the first half steps back, the
// second forward (left and right halves under tabs on top or at the bottom, top and bottom halves
// beside tabs on the left or right). With skin data holding the up-down object it is given, each
// half is that object's area ("haut" back, "bas" forward), faded when it cannot step; otherwise
// plain framed buttons with arrows.

#include <QString>
#include <QWidget>
#include <functional>

class TKrbsSkinData;

class TKrDefileurOnglets : public QWidget {
 public:
  explicit TKrDefileurOnglets(QWidget* AParent);
  // The skin data (not owned; must outlive the scroller, or be replaced) and the object's name.
  void SetSkin(TKrbsSkinData* ASkinData, const QString& ANomObjet);
  [[nodiscard]] QString NomObjetSkin() const { return FNomObjet; }
  [[nodiscard]] bool Vertical() const { return FVertical; }
  void SetVertical(bool AVertical);
  [[nodiscard]] int Minimum() const { return 0; }
  [[nodiscard]] int Maximum() const { return FMaximum; }
  void SetMaximum(int v);
  [[nodiscard]] int Position() const { return FPosition; }
  void SetPosition(int v);
  std::function<void(int APosition)> OnChange;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;

 private:
  // The half of a side (0 back, 1 forward).
  [[nodiscard]] QRect Moitie(int ACote) const;

  int FMaximum = 0;
  int FPosition = 0;
  bool FVertical = false;
  TKrbsSkinData* FSkinData = nullptr;
  QString FNomObjet;
};
