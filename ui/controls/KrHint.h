#pragma once
// Hint windows: one that can stay open while the user types (SensibleClavier off), one shown
// without the tooltip animation, and a balloon with a beak pointing at its control. Hint texts
// are plain text.

#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>

// Settings a control hands to its hint window.
class TKrHintProprietes {
 public:
  // Keyboard messages hide the hint.
  bool SensibleClavier = true;
};

// What a hint window receives when it is activated; the window owns it from then on.
class TKrHintData {
 public:
  TKrHintProprietes* Proprietes = nullptr;  // not owned; must outlive the hint it is given to
  QPointer<QWidget> HintControl;
};

class TKrHint : public QWidget {
 public:
  explicit TKrHint(QWidget* AParent = nullptr);
  ~TKrHint() override;

  [[nodiscard]] QString Hint() const { return FHint; }
  // Computes the rectangle of the hint's text, AMaxWidth wide at most (at the origin).
  [[nodiscard]] virtual QRect CalcHintRect(int AMaxWidth, const QString& AHint, const TKrHintData* AData);
  // Shows the hint over ARect (screen coordinates).
  virtual void ActivateHint(const QRect& ARect, const QString& AHint);
  // The same, remembering the data's properties; the hint window takes the data and frees it.
  virtual void ActivateHintData(const QRect& ARect, const QString& AHint, std::unique_ptr<TKrHintData> AData);
  // Hides the hint; only on the main thread (false elsewhere, nothing done).
  bool ShouldHideHint();
  // Whether that event hides the hint: with SensibleClavier (or no properties known) keys and
  // mouse buttons do; without, only mouse buttons, the wheel and window (de)activation.
  [[nodiscard]] bool IsHintMsg(const QEvent& AEvent) const;
  [[nodiscard]] bool SensibleClavier() const { return FProprietes == nullptr || FProprietes->SensibleClavier; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

  QString FHint;
  TKrHintProprietes* FProprietes = nullptr;
  QPointer<QWidget> FHintControl;
};

class TKrHintSansAnimation : public TKrHint {
 public:
  using TKrHint::TKrHint;
  // The tooltip animation is off while the hint is shown, and on again afterwards.
  void ActivateHint(const QRect& ARect, const QString& AHint) override;
};

// The beak's corner.
enum TCoinBec { cbHautGauche = 0, cbHautDroit = 1, cbBasGauche = 2, cbBasDroit = 3 };

class TKrHintBulle : public TKrHintSansAnimation {
 public:
  static constexpr int KLargeurTexteMax = 200;
  static constexpr int KBec = 10;

  explicit TKrHintBulle(QWidget* AParent = nullptr);

  // The text measured at most 200 wide; radius min(w/2, h/2, 8); grown by 2 × radius + 10 in
  // width and 10 in height for the beak.
  QRect CalcHintRect(int AMaxWidth, const QString& AHint, const TKrHintData* AData) override;
  void ActivateHintData(const QRect& ARect, const QString& AHint, std::unique_ptr<TKrHintData> AData) override;

  [[nodiscard]] int CoinBec() const { return FCoin; }
  [[nodiscard]] int Rayon() const { return FRayon; }

  // Places the balloon ARect (screen coordinates) against the control whose client rectangle on
  // the screen is AControle, within AMoniteur; answers the new rectangle and the beak's corner.
  static QRect Placer(QRect ARect, const QRect& AControle, const QRect& AMoniteur, int& ACoin);
  // The balloon's shape for its size, radius and corner.
  [[nodiscard]] static QRegion RegionBulle(int ALargeur, int AHauteur, int ARayon, int ACoin);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  bool FRegionAFaire = false;
  int FCoin = cbHautGauche;
  int FRayon = 8;
};
