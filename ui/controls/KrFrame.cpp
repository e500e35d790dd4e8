#include "ui/controls/KrFrame.h"

TKrCustomFrame::TKrCustomFrame(QWidget* AParent) : QWidget(AParent) {
  // The descendants build their content after this and size themselves when they need to.
  resize(KLargeurParDefaut, KHauteurParDefaut);
}
