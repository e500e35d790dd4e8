/*
 * Disables the application's other usable top-level windows and later re-enables just those, so a
 * window that was already disabled stays disabled.
 */
#include "ui/patience/FenetresDesactivees.h"

#include <QApplication>

void TFenetresDesactivees::Desactiver(const QWidget* AExcepte) {
  Reactiver();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == AExcepte || !w->isWindow() || !w->isVisible() || !w->isEnabled()) continue;
    w->setEnabled(false);
    FFenetres.emplace_back(w);
  }
}

void TFenetresDesactivees::Reactiver() {
  std::vector<QPointer<QWidget>> fenetres;
  // Emptying the member first means a nested call finds nothing left to re-enable.
  fenetres.swap(FFenetres);
  for (const QPointer<QWidget>& w : fenetres)
    if (w) w->setEnabled(true);
}
