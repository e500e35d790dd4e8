/*
 * Runs a modal about box from a mode held in one process-wide variable. AfficherAProposEcran
 * stores the mode, then builds the box, whose constructor reads it back for the caption and
 * height, so a change made later does not reach a box already built. showEvent places the children
 * once the picture is known, and both the button and the window's close request end the same modal
 * loop. The factory method enters this path only when screens are available and otherwise defers
 * to its base class.
 */
#include "ecrans/FicheAPropos.h"

#include <QCloseEvent>
#include <QBitmap>
#include <QLabel>
#include <memory>

#include "ecrans/TitresProduit.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/Polices.h"
#include "ui/skin/I_GestionSkin.h"

namespace {

// Initialised on the first call, so a box built before any DefinirMode gets KModeRelais.
int& Mode() {
  static int mode = TFicheAPropos::KModeRelais;
  return mode;
}

// The panel's 401 pixels plus KMarge on each side give the client width: 401 + 2 * 10 = 421.
constexpr int KLargeurClient = 421;
constexpr int KLargeurAPropos = 401;
constexpr int KMarge = 10;
constexpr int KEcart = 5;

}  // namespace

void TFicheAPropos::DefinirMode(int AMode) { Mode() = AMode; }

TFicheAPropos::TFicheAPropos(QWidget* AOwner) : TKrSkinFormArrondie(AOwner) {
  setObjectName(QStringLiteral("FicheAPropos"));
  SetAide(false);
  SetConfiguration(false);
  SetMaximiser(false);
  SetFermer(true);
  FImage1 = new QLabel(this);
  FImage1->setObjectName(QStringLiteral("Image1"));
  FPanelAPropos = new QWidget(this);
  FPanelAPropos->setObjectName(QStringLiteral("PanelAPropos"));
  FPanelProposVelimar = new QWidget(FPanelAPropos);
  FLabelVersion = new QLabel(FPanelProposVelimar);
  FLabelVersion->setObjectName(QStringLiteral("LabelVersion"));
  FLabelVersion->setTextFormat(Qt::PlainText);
  FLabelVersion->setFont(PoliceArial(10, true));
  FPanelBas = new QWidget(FPanelAPropos);
  FBtnFermer = new TKrbsSkinButton(FPanelBas);
  FBtnFermer->setObjectName(QStringLiteral("BtnFermer"));
  FBtnFermer->SetCharteGraphique(false);
  FBtnFermer->SetDefault(true);
  FBtnFermer->SetCancel(true);
  FBtnFermer->OnClick = [this](QObject*) { FBoucle.Terminer(mrCancel); };

  FLabelVersion->setText(TitreProduitRelais(4));
  if (Mode() == KModeRelais) {
    SetCaption(LoadResString(FicheAPropos_RS_TitreRelais));
    resize(width(), 490);
  }
  // Without its picture (missing or unreadable) the box shows none: no blank stand-in.
  if (const std::unique_ptr<TGraphic> image =
          EssayerChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("AProposReseau"));
      image != nullptr && !image->Image().isNull()) {
    // The program's pictures stand on magenta, their transparent colour.
    QPixmap image1 = QPixmap::fromImage(image->Image());
    image1.setMask(image1.createMaskFromColor(QColor(Qt::magenta)));
    FImage1->setPixmap(image1);
  }
  FBtnFermer->SetCaption(LoadResString(FicheAPropos_RS_Fermer));

  if (const IPtr<IGestionSkin> skin = GetGestionSkin()) skin->SkinnerFiche(this, 1);
}

// Without a picture the panel starts KEcart below the client origin. QRect::bottom() is the last
// row inside, hence each + 1: with the origin at y = 30 and a picture 300 high, the panel starts
// at 340, ends at row 417, and the client height is 417 + 1 - 30 + 5 = 393.
void TFicheAPropos::showEvent(QShowEvent* AEvent) {
  SetClientWidth(KLargeurClient);
  const QPoint o = OrigineClient();
  const bool avecImage = !FImage1->pixmap().isNull();
  FImage1->setVisible(avecImage);
  const int hauteurImage = avecImage ? FImage1->pixmap().height() : 0;
  FImage1->setGeometry(o.x() + KMarge, o.y() + KEcart, KLargeurAPropos, hauteurImage);
  // The panel: the title with its version, then the close button.
  FPanelProposVelimar->setGeometry(0, 0, KLargeurAPropos, 40);
  FLabelVersion->setGeometry(0, 8, KLargeurAPropos, 24);
  FPanelBas->setGeometry(0, 44, KLargeurAPropos, 34);
  FBtnFermer->setGeometry(KLargeurAPropos - 80, 4, 75, 26);
  const int hautPanel = avecImage ? FImage1->geometry().bottom() + 1 + KEcart : o.y() + KEcart;
  FPanelAPropos->setGeometry(o.x() + KMarge, hautPanel, KLargeurAPropos, 78);
  SetClientHeight(FPanelAPropos->geometry().bottom() + 1 - o.y() + KEcart);
  TKrSkinFormArrondie::showEvent(AEvent);
}

// Ignoring the event stops Qt from hiding the box itself; the loop ends with mrCancel, as with the
// button.
void TFicheAPropos::closeEvent(QCloseEvent* AEvent) {
  AEvent->ignore();
  FBoucle.Terminer(mrCancel);
}

void AfficherAProposEcran(int AMode) {
  TFicheAPropos::DefinirMode(AMode);
  TFicheAPropos fiche;
  fiche.ShowModal();
}

#include "ecrans/FabriqueFenetresEcrans.h"

void TFabriqueFenetresEcrans::AfficherAPropos(int mode) {
  if (!EcransDisponibles()) {
    TFabriqueFenetresSansEcran::AfficherAPropos(mode);
    return;
  }
  AfficherAProposEcran(mode);
}
