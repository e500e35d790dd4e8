#include "tools/OutilsReseauTest/OutilsProcessus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

bool LireMotDePasse(const QString& aSource, QString& aMotDePasse) {
  QFile fichier;
  const bool ouvert = aSource == QStringLiteral("-") ? fichier.open(stdin, QIODevice::ReadOnly | QIODevice::Text)
                                                     : (fichier.setFileName(aSource),
                                                        fichier.open(QIODevice::ReadOnly | QIODevice::Text));
  if (!ouvert) return false;
  QTextStream flux(&fichier);
  // No line at all (an empty file or input) is no password; an empty line is an empty one.
  aMotDePasse = flux.readLine();
  return !aMotDePasse.isNull();
}

bool TournerJusqua(const std::function<bool()>& aCondition, int aLimiteMs) {
  const QDeadlineTimer limite(aLimiteMs);
  while (!aCondition()) {
    if (limite.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

void LaisserFinirSuppressions() {
  for (int tour = 0; tour < 20; ++tour) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}
