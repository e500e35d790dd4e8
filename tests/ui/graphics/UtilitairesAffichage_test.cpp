/*
 * Exercises the display helpers: sizing buttons and combos to their text, shortening texts and
 * paths, and drawing hatches, gradients and a parent's background behind a control. Text tests
 * measure with the same font as the helper instead of fixing pixel widths, since metrics vary from
 * one machine to another. Drawing tests paint on a small white image and read single pixels back,
 * which requires the painter to be finished first. The last two tests put a child widget over a
 * painted parent and compare the same spot in both coordinate systems.
 */
#include "ui/graphics/UtilitairesAffichage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <optional>

namespace {

QFont Arial8() {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(8);
  return f;
}

// A text exactly ALargeur pixels wide in that font: some copies of one character followed by
// copies of another.
std::optional<QString> TexteDeLargeur(const QFont& AFont, int ALargeur) {
  // Tries pairs of characters from narrow to wide, with 1 to 30 copies of the first and 0 to 30 of
  // the second, until one measures exactly right. If none does, the result is empty and the caller
  // must check it.
  const QFontMetrics fm(AFont);
  const QString caracteres = QStringLiteral("ilI1jtfrxnaoWMm ");
  for (const QChar a : caracteres)
    for (const QChar b : caracteres)
      for (int n = 1; n <= 30; ++n)
        for (int m = 0; m <= 30; ++m) {
          const QString t = QString(n, a) + QString(m, b);
          const int w = fm.horizontalAdvance(t);
          if (w == ALargeur) return t;
          // Adding more copies of b only widens the text, so the next count of a is tried.
          if (w > ALargeur) break;
        }
  return std::nullopt;
}

// A new QImage holds undefined pixels, so it has to be filled before anything can be compared with
// white.
QImage ImageBlanche(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

TEST(RetaillageObjet, BoutonSelonLaCharteAuMoins75EtTextePlus30) {
  struct Cas {
    int LargeurTexte;
    int Attendue;
  };
  // The charter adds 30 to the text width and then applies the minimum of 75: 40 + 30 = 70 becomes
  // 75, while 60 + 30 = 90 stands.
  for (const Cas& c : {Cas{40, 75}, Cas{60, 90}}) {
    const auto texte = TexteDeLargeur(Arial8(), c.LargeurTexte);
    ASSERT_TRUE(texte.has_value()) << c.LargeurTexte;
    ASSERT_EQ(TKrRetaillageObjet::LargeurTexteSelonPolice(Arial8(), *texte), c.LargeurTexte);
    QPushButton bouton;
    // A font far from the charter's, so the checks below prove that it was replaced.
    bouton.setFont(QFont(QStringLiteral("Courier"), 20));
    TKrRetaillageObjet::RetaillerBoutonPourTexte(bouton, *texte, true);
    EXPECT_EQ(bouton.width(), c.Attendue) << c.LargeurTexte;
    EXPECT_EQ(bouton.height(), 26);
    EXPECT_EQ(bouton.font().family(), Arial8().family());
    EXPECT_EQ(bouton.font().pointSize(), 8);
    EXPECT_FALSE(bouton.font().bold());
    // Without the charter the width is the text's, in the button's own font.
    TKrRetaillageObjet::RetaillerBoutonPourTexte(bouton, *texte, false);
    // The charter call left Arial 8 on the button, so its own font still measures the text at 40
    // or 60; neither the 30 nor the minimum applies.
    EXPECT_EQ(bouton.width(), c.LargeurTexte);
  }
}

TEST(RetaillageObjet, ComboSelonLePlusLargeDesItems) {
  QComboBox combo;
  combo.addItems({QStringLiteral("a"), QStringLiteral("Mmmmmmmm"), QStringLiteral("bb")});
  TKrRetaillageObjet::RetaillerComboFonctionContenu(combo, true);
  EXPECT_TRUE(combo.font().bold());
  EXPECT_EQ(combo.height(), 20);
  // Measured with the combo's font after the call, since bold changes the widths. The 25 is added
  // to the widest item, here the second, whatever its place in the list.
  EXPECT_EQ(combo.width(), 25 + QFontMetrics(combo.font()).horizontalAdvance(QStringLiteral("Mmmmmmmm")));
}

TEST(EcrireTexte, TruncateRaccourcitParLaFinOuGardeLeMotEntier) {
  // The image is never looked at; it only gives the painter a device from which to take font
  // metrics.
  QImage image = ImageBlanche(4, 4);
  QPainter p(&image);
  p.setFont(Arial8());
  const int largeurA = p.fontMetrics().horizontalAdvance(QStringLiteral("A..."));
  const int largeurAbc = p.fontMetrics().horizontalAdvance(QStringLiteral("Abc..."));
  const int largeurMot = p.fontMetrics().horizontalAdvance(QStringLiteral("Abcdefg"));
  struct Cas {
    const QPainter* Canvas;
    QString Texte;
    int Taille;
    QString Attendu;
  };
  // A text fits only when it is strictly narrower than the limit, hence the + 1: at exactly the
  // width of "A..." nothing fits and the whole word comes back. A limit of 0 empties the text, and
  // a null painter leaves it untouched.
  const Cas cas[] = {
      {&p, QStringLiteral("Abcdefg"), largeurA + 1, QStringLiteral("A...")},
      {&p, QStringLiteral("Abcdefg"), largeurA, QStringLiteral("Abcdefg")},  // not even "A..." fits
      {&p, QStringLiteral("Abcdefg"), largeurAbc + 1, QStringLiteral("Abc...")},
      {&p, QStringLiteral("Abcdefg"), largeurMot + 1, QStringLiteral("Abcdefg")},
      {&p, QStringLiteral("Abcdefg"), 0, QString()},
      {&p, QString(), 50, QString()},
      {nullptr, QStringLiteral("Abcdefg"), 1, QStringLiteral("Abcdefg")},
  };
  for (const Cas& c : cas) {
    QString s = c.Texte;
    TKrEcrireTexte::Truncate(s, c.Canvas, c.Taille, QStringLiteral("..."));
    EXPECT_EQ(s, c.Attendu) << c.Texte.toStdString() << " à " << c.Taille;
  }
}

TEST(EcrireTexte, TruncatePathGardeLaTeteEtLaFinDuChemin) {
  QImage image = ImageBlanche(4, 4);
  QPainter p(&image);
  p.setFont(Arial8());
  const auto largeur = [&](const char* t) { return p.fontMetrics().horizontalAdvance(QString::fromUtf8(t)); };
  struct Cas {
    QString Chemin;
    int Taille;
    QString Attendu;
  };
  const QString local = QStringLiteral("/home/utilisateur/documents/rapports/annuel.pdf");
  const QString reseau = QStringLiteral("//serveur/partage/eleves/classes/dossier/fichier.txt");
  // The last folder and the file name are kept as long as possible, and the part before them gives
  // way first: with more room "/home/utilisa..." survives, with less just "/...". For a network
  // path the head that stays is "//serveur/", not the first slash alone.
  const Cas cas[] = {
      {QStringLiteral("/a/b/c"), 1, QStringLiteral("/a/b/c")},  // too short to shorten
      {local, largeur("/home/utilisateur/documents/rapports/annuel.pdf") + 1, local},
      {local, largeur("/.../rapports/annuel.pdf") + 1, QStringLiteral("/.../rapports/annuel.pdf")},
      {local, largeur("/home/utilisa.../rapports/annuel.pdf") + 1, QStringLiteral("/home/utilisa.../rapports/annuel.pdf")},
      // Narrower than head and "...": the tail goes, the head stays.
      {local, 1, QStringLiteral("/...")},
      {reseau, largeur("//serveur/.../dossier/fichier.txt") + 1, QStringLiteral("//serveur/.../dossier/fichier.txt")},
      {reseau, 1, QStringLiteral("//serveur/...")},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(TKrEcrireTexte::TruncatePath(c.Chemin, &p, c.Taille), c.Attendu) << c.Chemin.toStdString();
  EXPECT_EQ(TKrEcrireTexte::TruncatePath(local, nullptr, 1), local);
}

TEST(EcrireTexte, DoublerEperluetteEtTexteCentreTropLarge) {
  EXPECT_EQ(TKrEcrireTexte::DoublerEperluette(QStringLiteral("A&B&&")), QStringLiteral("A&&B&&&&"));
  // A centred text wider than the rectangle starts 3 pixels inside it, "&" drawn as it stands.
  QImage image = ImageBlanche(40, 20);
  QPainter p(&image);
  p.setFont(Arial8());
  p.setPen(Qt::black);
  TKrEcrireTexte::AfficherChaineDansCanvas(p, QRect(0, 0, 40, 20), QStringLiteral("&Mmmmmmmmmmmmm"),
                                           Qt::AlignHCenter | Qt::AlignVCenter);
  p.end();
  // Scans column by column and stops at the first pixel that is not white. If nothing was drawn it
  // stays at -1, which fails the lower bound below.
  int premiereColonne = -1;
  for (int x = 0; x < 40 && premiereColonne < 0; ++x)
    for (int y = 0; y < 20; ++y)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        premiereColonne = x;
        break;
      }
  EXPECT_GE(premiereColonne, 3);
  // The text starts at 3; the two extra pixels allow for the blank space on the left of the first
  // glyph.
  EXPECT_LE(premiereColonne, 5);
}

TEST(DessinerObjet, HachuresRangeeParRangee) {
  QImage image = ImageBlanche(8, 2);
  // With 3 and 1 the pattern repeats every 4 pixels, three inked and one left blank. The blank
  // moves one pixel right on the next row: columns 1 and 5 on row 0, then 2 and 6 on row 1.
  TKrDessinerObjet::DessinerHachures(image, QRect(0, 0, 8, 2), 3, 1, clBlack);
  const auto rangee = [&](int y) {
    QString r;
    for (int x = 0; x < 8; ++x) r += image.pixel(x, y) == qRgb(0, 0, 0) ? u'X' : u'.';
    return r;
  };
  EXPECT_EQ(rangee(0), QStringLiteral("X.XXX.XX"));  // 0, 2, 3, 4, 6, 7
  EXPECT_EQ(rangee(1), QStringLiteral("XX.XXX.X"));  // 0, 1, 3, 4, 5, 7
  // Outside the rectangle nothing changes.
  QImage grande = ImageBlanche(12, 4);
  TKrDessinerObjet::DessinerHachures(grande, QRect(2, 1, 8, 2), 3, 1, clBlack);
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(grande.pixel(x, 0), qRgb(255, 255, 255));
    EXPECT_EQ(grande.pixel(x, 3), qRgb(255, 255, 255));
  }
  // The pattern counts from the rectangle's corner: (2, 1) is its first inked pixel and (3, 1) its
  // first blank. Counted from the image's corner, (2, 1) would be a blank of row 1.
  EXPECT_EQ(grande.pixel(2, 1), qRgb(0, 0, 0));
  EXPECT_EQ(grande.pixel(3, 1), qRgb(255, 255, 255));
}

TEST(DessinerObjet, DegradeDansLeRectangleSeulement) {
  QImage image = ImageBlanche(120, 20);
  {
    QPainter p(&image);
    // A QRect built from two points includes both, so this one covers columns 10 to 109, 100 in
    // all. Colours are written blue first: 0x0000FF is red and 0xFF0000 is blue.
    TKrDessinerObjet::DrawGradient(p, QRect(QPoint(10, 0), QPoint(109, 19)), true, {0x0000FF, 0xFF0000});
  }
  for (int x = 0; x < 10; ++x) EXPECT_EQ(image.pixel(x, 5), qRgb(255, 255, 255)) << x;
  for (int x = 110; x < 120; ++x) EXPECT_EQ(image.pixel(x, 5), qRgb(255, 255, 255)) << x;
  EXPECT_EQ(image.pixel(10, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 19), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(60, 10), qRgb(127, 0, 127));  // half-way
  // Steps are divided by the width, 100, so the last column is at 99 / 100 and stops just short of
  // pure blue: 255 * 0.01 = 2.55 gives 2, and 255 * 0.99 = 252.45 gives 252.
  EXPECT_EQ(image.pixel(109, 10), qRgb(2, 0, 252));

  // Three colours, top to bottom: the middle vertex at half the height.
  QImage vertical = ImageBlanche(4, 10);
  {
    QPainter p(&vertical);
    TKrDessinerObjet::DrawGradient(p, vertical.rect(), false, {0x000000, 0xFFFFFF, 0x000000});
  }
  EXPECT_EQ(vertical.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(vertical.pixel(1, 5), qRgb(255, 255, 255));
  // The second half runs over rows 5 to 9, so row 9 is 4 / 5 of the way from white to black: 255 *
  // 0.2 = 51.
  EXPECT_EQ(vertical.pixel(1, 9), qRgb(51, 51, 51));

  QImage inchangee = ImageBlanche(4, 4);
  {
    QPainter p(&inchangee);
    // A single colour makes no gradient, and nothing is painted.
    TKrDessinerObjet::DrawGradient(p, inchangee.rect(), true, {0x000000});
  }
  EXPECT_EQ(inchangee.pixel(0, 0), qRgb(255, 255, 255));
}

namespace {

// A parent that paints a red square at (20, 20) over its yellow background.
class TParentPeint : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(20, 20, 10, 10), Qt::red);
  }
};

}  // namespace

TEST(DessinerObjet, DoTransPeintLeParentDerriereLeControleSansSesEnfants) {
  TParentPeint parent;
  parent.resize(100, 100);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, Qt::yellow);
  parent.setPalette(palette);
  parent.setAutoFillBackground(true);
  auto* controle = new QWidget(&parent);
  // At (15, 15), the parent's red square covers pixels 5 to 14 of the control, which is why (14,
  // 14) is red and (15, 15) yellow again.
  controle->setGeometry(15, 15, 20, 20);
  auto* autreEnfant = new QWidget(&parent);  // a sibling over the same place, never drawn
  autreEnfant->setGeometry(15, 15, 20, 20);
  QPalette bleu = autreEnfant->palette();
  bleu.setColor(QPalette::Window, Qt::blue);
  autreEnfant->setPalette(bleu);
  autreEnfant->setAutoFillBackground(true);
  // The control is blue as well, so blue would appear if either child were painted.
  controle->setPalette(bleu);
  controle->setAutoFillBackground(true);

  QImage image = ImageBlanche(20, 20);
  {
    QPainter p(&image);
    TKrDessinerObjet::DoTrans(p, controle, true);
  }
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0)) << "le carré du parent en (20, 20)";
  EXPECT_EQ(image.pixel(14, 14), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(15, 15), qRgb(255, 255, 0));

  QImage fond = ImageBlanche(20, 20);
  {
    QPainter p(&fond);
    TKrDessinerObjet::DoTrans(p, controle, false);  // the background alone
  }
  EXPECT_EQ(fond.pixel(5, 5), qRgb(255, 255, 0));

  // Without a parent there is nothing to paint behind the control, and the image stays white.
  QWidget orphelin;
  QImage rien = ImageBlanche(4, 4);
  {
    QPainter p(&rien);
    TKrDessinerObjet::DoTrans(p, &orphelin, true);
  }
  EXPECT_EQ(rien.pixel(0, 0), qRgb(255, 255, 255));
}

namespace {

// A transparent control: paints its parent behind itself, then a black dot.
class TControleTransparent : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Must come before the dot, or the parent's picture would cover it. It runs inside this
    // control's own paint event, so rendering the parent with its children would call back into
    // this method.
    TKrDessinerObjet::DoTrans(p, this, true);
    p.fillRect(QRect(0, 0, 1, 1), Qt::black);
  }
};

}  // namespace

TEST(DessinerObjet, DoTransDepuisLePaintEventDuControle) {
  TParentPeint parent;
  parent.resize(100, 100);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, Qt::yellow);
  parent.setPalette(palette);
  parent.setAutoFillBackground(true);
  auto* controle = new TControleTransparent(&parent);
  controle->setGeometry(15, 15, 20, 20);
  const QImage image = controle->grab().toImage();
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
  // In the parent's picture the control's pixel (0, 0) is at (15, 15), and its pixel (5, 5) at
  // (20, 20).
  const QImage tout = parent.grab().toImage();
  EXPECT_EQ(tout.pixel(20, 20), qRgb(255, 0, 0));
  EXPECT_EQ(tout.pixel(15, 15), qRgb(0, 0, 0));
}
