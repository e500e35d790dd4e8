/*
 * Runs a callback while a small picture window stays on screen. Patienter forwards to the routine
 * in CrochetPatienter; the default one fits a TPatienter to the text, centres it, paints it and
 * calls the action in the same thread. The window's show and hide events drive FDesactivees, so
 * the other windows are disabled exactly while it shows.
 */
#include "ui/patience/Patience.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/Polices.h"

TypePatienter CrochetPatienter = nullptr;

TPatienter::TPatienter() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
  setObjectName(QStringLiteral("Patienter"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->setSpacing(0);
  FImage = new QLabel(this);
  FImage->setAlignment(Qt::AlignCenter);
  FImage->setPixmap(QPixmap::fromImage(
      ImageAvecTransparence(ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("Patienter"))->Image())));
  disposition->addWidget(FImage, 1);
  FTexte = new QLabel(this);
  FTexte->setObjectName(QStringLiteral("Texte"));
  FTexte->setTextFormat(Qt::PlainText);
  FTexte->setAlignment(Qt::AlignCenter);
  FTexte->setAutoFillBackground(true);
  QPalette bande = FTexte->palette();
  bande.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
  bande.setColor(QPalette::WindowText, Qt::white);
  FTexte->setPalette(bande);
  const QFont police = PoliceArial(10, true);
  FTexte->setFont(police);
  FTexte->setFixedHeight(QFontMetrics(police).height() + 8);
  disposition->addWidget(FTexte);
  resize(KLargeur, KHauteur);
}

void TPatienter::SetTexte(const QString& ATexte) {
  // Widens only: at 172 wide the limit is 168, so a text of 180 pixels makes the window 196 wide,
  // and a shorter text set later leaves it so.
  const int largeurTexte = QFontMetrics(FTexte->font()).horizontalAdvance(ATexte);
  // The band spans the window (its own width is only known once laid out).
  if (largeurTexte > width() - 4) resize(largeurTexte + 16, height());
  FTexte->setText(ATexte);
}

void TPatienter::showEvent(QShowEvent* AEvent) {
  FDesactivees.Desactiver(this);
  QWidget::showEvent(AEvent);
}

void TPatienter::hideEvent(QHideEvent* AEvent) {
  FDesactivees.Reactiver();
  QWidget::hideEvent(AEvent);
}

void Patienter(const QString& ATexte, const std::function<void()>& AAction) {
  if (!CrochetPatienter) CrochetPatienter = &PatienterParDefaut;
  CrochetPatienter(ATexte, AAction);
}

void PatienterParDefaut(const QString& ATexte, const std::function<void()>& AAction) {
  struct TLiberer {
    void operator()(TPatienter* AFenetre) const {
      // Hiding comes before the delete so that hideEvent still reaches TPatienter and re-enables
      // the other windows; the unique_ptr runs this when the action throws too.
      AFenetre->hide();
      AFenetre->Image()->clear();
      delete AFenetre;
    }
  };
  std::unique_ptr<TPatienter, TLiberer> fenetre(new TPatienter());
  fenetre->SetTexte(ATexte);
  QWidget* principale = QApplication::activeWindow();
  const QRect zone = principale ? principale->geometry()
                     : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect();
  // Follows SetTexte, which can change the width. A 172 by 203 window has its centre at (85, 101),
  // so over a zone centred on (500, 400) it moves to (415, 299).
  if (zone.isValid()) fenetre->move(zone.center() - fenetre->rect().center());
  fenetre->show();
  // Paints at once: control does not return to the event loop before the action starts.
  fenetre->repaint();
  AAction();
}
