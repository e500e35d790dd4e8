#pragma once
// The toolkit's frame: a container whose content its class builds in code (in its constructor);
// a frame that builds nothing is 320 × 240.

#include <QWidget>

class TKrCustomFrame : public QWidget {
 public:
  static constexpr int KLargeurParDefaut = 320;
  static constexpr int KHauteurParDefaut = 240;

  explicit TKrCustomFrame(QWidget* AParent = nullptr);
};

class TKrFrame : public TKrCustomFrame {
 public:
  using TKrCustomFrame::TKrCustomFrame;
};
