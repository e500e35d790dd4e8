// The contrast measure of the captures: the WCAG ratio of known colour pairs, and captions
// drawn on plain and gradient backgrounds measured as the screens' tests measure them.
#include "support/ui/Contraste.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

namespace {

// A caption drawn on a background, and the same background without it.
struct Dessin {
  QImage avec, sans;
  Dessin(const QBrush& fond, QColor texte) {
    sans = QImage(160, 24, QImage::Format_RGB32);
    QPainter p(&sans);
    p.fillRect(sans.rect(), fond);
    p.end();
    avec = sans.copy();
    QPainter q(&avec);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    q.setFont(f);
    q.setPen(texte);
    q.drawText(avec.rect(), Qt::AlignCenter, QStringLiteral("Relais en service"));
  }
};

}  // namespace

TEST(Contraste, RapportsConnus) {
  EXPECT_NEAR(RapportContraste(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 0.01);
  EXPECT_NEAR(RapportContraste(qRgb(255, 255, 255), qRgb(0, 0, 0)), 21.0, 0.01);
  EXPECT_NEAR(RapportContraste(qRgb(10, 20, 30), qRgb(10, 20, 30)), 1.0, 1e-9);
  // White on the olive scheme's middle colour: unreadable.
  EXPECT_NEAR(RapportContraste(qRgb(255, 255, 255), qRgb(201, 204, 102)), 1.71, 0.01);
  EXPECT_NEAR(RapportContraste(qRgb(118, 118, 118), qRgb(255, 255, 255)), 4.54, 0.01);
}

TEST(Contraste, LegendesSurFondUniEtDegrade) {
  struct Cas {
    const char* nom;
    QBrush fond;
    QColor texte;
    double min, max;
  };
  QLinearGradient degrade(0, 0, 160, 0);
  degrade.setColorAt(0, QColor(0, 100, 0));
  degrade.setColorAt(1, Qt::black);
  for (const Cas& c : {Cas{"noir sur blanc", QBrush(Qt::white), Qt::black, 15, 21.01},
                       Cas{"blanc sur olive", QBrush(QColor(201, 204, 102)), Qt::white, 1.3, 1.75},
                       Cas{"noir sur vert puis noir", QBrush(degrade), Qt::black, 1, 2.5},
                       Cas{"blanc sur vert puis noir", QBrush(degrade), Qt::white, 4.5, 21.01}}) {
    SCOPED_TRACE(c.nom);
    const Dessin d(c.fond, c.texte);
    const double r = ContrasteLegende(d.avec, d.sans);
    EXPECT_GE(r, c.min);
    EXPECT_LE(r, c.max);
  }
  const Dessin uni(QBrush(Qt::white), QColor(118, 118, 118));
  EXPECT_NEAR(ContrasteSurFondUni(uni.avec), 4.54, 0.2);
  EXPECT_EQ(ContrasteLegende(uni.sans, uni.sans), 0) << "no caption";
}
