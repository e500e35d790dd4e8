/*
 * Centres a window by its outer frame, the system's title bar included, and does nothing when no
 * screen is found.
 */
#include "ui/fenetres/Centrage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void CentrerSurEcranDisponible(QWidget& AFenetre) {
  const QScreen* ecran = AFenetre.screen();
  if (ecran == nullptr) ecran = QGuiApplication::primaryScreen();
  if (ecran == nullptr) return;
  const QRect zone = ecran->availableGeometry();
  QRect cadre(QPoint(0, 0), AFenetre.frameGeometry().size());
  cadre.moveCenter(zone.center());
  cadre.moveRight(std::min(cadre.right(), zone.right()));
  cadre.moveBottom(std::min(cadre.bottom(), zone.bottom()));
  cadre.moveLeft(std::max(cadre.left(), zone.left()));
  cadre.moveTop(std::max(cadre.top(), zone.top()));
  AFenetre.move(cadre.topLeft());
}

void CentrerAuPremierAffichage(QWidget& AFenetre, bool& AFait) {
  if (AFait || !AFenetre.isWindow()) return;
  AFait = true;
  CentrerSurEcranDisponible(AFenetre);
}
