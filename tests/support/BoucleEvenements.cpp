/*
 * Tests the condition before each pass of events, so one that already holds returns without
 * running any event.
 */
#include "support/BoucleEvenements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

bool TournerJusqua(const std::function<bool()>& condition) {
  const QDeadlineTimer limite(20000);
  while (!condition()) {
    if (limite.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}
