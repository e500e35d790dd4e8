/*
 * Builds the update notice and reports how it was closed. The controls are created once at fixed
 * places; each showing then passes through Preparer, which resets captions and gauge and, in the
 * mode without offer, compacts the layout a single time, so the mode has to be set before the form
 * is shown. Afficher returns at once and reports through SurFermeture, while ShowModal waits in
 * its own event loop; both rely on FResultat and FEnCours, which Terminer and closeEvent settle.
 */
#include "ecrans/FicheSkinMAJAuto.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"

namespace {

constexpr int Marge = 10;
constexpr int HauteurPanelBouton = 40;
constexpr int LargeurBoutonTelecharger = 180;
constexpr int LargeurBoutonFermer = 90;
constexpr int HauteurBouton = 25;
// The check box: under the hint, or under the version text in the form without offer.
constexpr int YAlerte = 130;
constexpr int YAlerteModeAucune = 40;

// Plain text is forced so that characters looking like markup are shown as they are, where QLabel
// would otherwise detect rich text.
QLabel* NouveauLibelle(QWidget* parent, const QRect& r) {
  auto* l = new QLabel(parent);
  l->setGeometry(r);
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

TFicheSkinMAJAuto::TFicheSkinMAJAuto(QWidget* AOwner) : TKrSkinFormArrondie(AOwner) {
  setObjectName(QStringLiteral("FicheSkinMAJAuto"));
  SetCaption(LoadResString(FicheSkinMAJAuto_RS_Titre));
  SetAide(false);
  SetConfiguration(false);
  SetFermer(true);
  SetResizeable(true);
  SetClientWidth(LargeurClient);
  SetClientHeight(HauteurClient);
  QWidget* client = this;
  // The controls are children of the form itself, so places in the client area need this origin
  // added; the buttons, children of PanelBouton, do without it.
  const QPoint o = OrigineClient();
  LabelVersionDisponible = NouveauLibelle(client, QRect(o + QPoint(Marge, Marge), QSize(500, 18)));
  LabelDateMaj = NouveauLibelle(client, QRect(o + QPoint(Marge, 34), QSize(500, 34)));
  LabelDateMaj->setWordWrap(true);
  LienHypertexte = NouveauLibelle(client, QRect(o + QPoint(Marge, 72), QSize(500, 18)));
  LienHypertexte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LienHypertexte->setCursor(Qt::PointingHandCursor);
  LienHypertexte->setAttribute(Qt::WA_Hover);
  LienHypertexte->installEventFilter(this);
  LienHypertexte->hide();
  // Two lines: the hint is wider than the form.
  LabelIndicationMenuAssistance = NouveauLibelle(client, QRect(o + QPoint(Marge, 92), QSize(500, 34)));
  LabelIndicationMenuAssistance->setWordWrap(true);
  lbProgression = NouveauLibelle(client, QRect(o + QPoint(Marge, 34), QSize(360, 18)));
  IEbsSkinGauge = new TKrbsSkinGauge(client);
  IEbsSkinGauge->setGeometry(QRect(o + QPoint(Marge, 58), QSize(360, 17)));
  IEbsSkinGauge->SetMinMax(0, 100);
  CBAlerteMaj = new TKrSkinCheckBox(client);
  CBAlerteMaj->setGeometry(QRect(o + QPoint(Marge, YAlerte), QSize(500, 20)));
  PanelBouton = new QWidget(client);
  PanelBouton->setGeometry(QRect(o + QPoint(0, HauteurClient - HauteurPanelBouton), QSize(LargeurClient, HauteurPanelBouton)));
  BtnFermer = new TKrbsSkinButton(PanelBouton);
  BtnFermer->setGeometry(LargeurClient - Marge - LargeurBoutonTelecharger, (HauteurPanelBouton - HauteurBouton) / 2,
                         LargeurBoutonTelecharger, HauteurBouton);
  BtnFermer->SetDefault(true);
  btnAnnuler = new TKrbsSkinButton(PanelBouton);
  btnAnnuler->setGeometry(BtnFermer->x() - Marge - LargeurBoutonFermer, BtnFermer->y(), LargeurBoutonFermer,
                          HauteurBouton);
  btnAnnuler->SetCancel(true);
  btnAnnuler->SetModalResult(mrCancel);
  btnAnnuler->OnClick = [this](QObject*) { Terminer(mrCancel); };
  OnBoutonFermerTitreClick = [this](QObject*) { FResultat = mrCancel; };

  IEbsSkinGauge->SetValue(0);
  lbProgression->hide();
  IEbsSkinGauge->hide();
  // Preparer leaves these three texts alone, so what is written into the public labels before the
  // showing survives it.
  LabelVersionDisponible->setText(LoadResString(FicheSkinMAJAuto_RS_VersionDisponible));
  LabelDateMaj->setText(LoadResString(FicheSkinMAJAuto_RS_DateMaj));
  LienHypertexte->setText(LoadResString(FicheSkinMAJAuto_RS_Lien));
  // Centred on the screen.
  if (const QScreen* ecran = QGuiApplication::primaryScreen())
    move(ecran->availableGeometry().center() - rect().center());
}

void TFicheSkinMAJAuto::SetUrlDetail(const QString& AUrl) {
  FUrlDetail = AUrl;
  LienHypertexte->setVisible(!AUrl.isEmpty());
}

// The scheme must be followed by "://", so an empty address, a file path or another scheme gives
// false, and a click on the link then opens nothing.
bool TFicheSkinMAJAuto::AdresseDetailOuvrable(const QString& AUrl) {
  return AUrl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         AUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

void TFicheSkinMAJAuto::Preparer() {
  IEbsSkinGauge->SetValue(0);
  lbProgression->hide();
  IEbsSkinGauge->hide();
  SetCaption(LoadResString(FicheSkinMAJAuto_RS_Titre));
  CBAlerteMaj->SetCaption(LoadResString(FicheSkinMAJAuto_RS_Alerte));
  BtnFermer->SetCaption(LoadResString(FicheSkinMAJAuto_RS_Telecharger));
  btnAnnuler->SetCaption(LoadResString(FicheSkinMAJAuto_RS_Fermer));
  LabelIndicationMenuAssistance->setText(LoadResString(FicheSkinMAJAuto_RS_IndicationMenu));
  // The layout below is relative to the current height, so a second pass would take off another 70
  // pixels; FModePrepare stops it. First pass: 195 - 70 = 125 high, with the button panel at 125 -
  // 40 = 85.
  if (FMode != ModeAucuneMiseAJour || FModePrepare) return;
  FModePrepare = true;
  const int droite = BtnFermer->geometry().right();
  BtnFermer->setEnabled(false);
  BtnFermer->hide();
  btnAnnuler->show();
  // right() is the last pixel inside: 330 + 180 - 1 = 509, and 509 - 90 + 1 = 420 makes the
  // remaining button end where the hidden one did.
  btnAnnuler->move(droite - btnAnnuler->width() + 1, btnAnnuler->y());
  LabelDateMaj->hide();
  LienHypertexte->hide();
  LabelIndicationMenuAssistance->hide();
  CBAlerteMaj->move(CBAlerteMaj->x(), OrigineClient().y() + YAlerteModeAucune);
  const int hauteur = ClientHeight() - ReductionModeAucune;
  SetClientHeight(hauteur);
  PanelBouton->move(PanelBouton->x(), OrigineClient().y() + hauteur - HauteurPanelBouton);
}

void TFicheSkinMAJAuto::showEvent(QShowEvent* AEvent) {
  Preparer();
  TKrSkinFormArrondie::showEvent(AEvent);
}

void TFicheSkinMAJAuto::Afficher() {
  FResultat = mrNone;
  FEnCours = true;
  // Arms one call of SurFermeture for this showing; ShowModal does not, and answers by its return
  // value.
  FFermetureDite = false;
  setWindowModality(Qt::ApplicationModal);
  show();
}

void TFicheSkinMAJAuto::DireFermeture() {
  // The flag is raised before the handler runs, so a handler that closes the form again, or a
  // close after Terminer, is not told twice. It starts as true: a form closed without Afficher
  // tells nothing.
  if (std::exchange(FFermetureDite, true)) return;
  // A copy: the handler may replace SurFermeture, or free this form (nothing after).
  const std::function<void(TModalResult)> rappel = SurFermeture;
  if (rappel) rappel(FResultat == mrNone ? mrCancel : FResultat);
}

TModalResult TFicheSkinMAJAuto::ShowModal() {
  FResultat = mrNone;
  FEnCours = true;
  setWindowModality(Qt::ApplicationModal);
  QPointer<TFicheSkinMAJAuto> moi(this);
  QEventLoop boucle;
  // Destruction during the wait wakes the loop, whose condition then sees the null pointer; from
  // there no member may be touched, hence the immediate return of mrCancel.
  connect(this, &QObject::destroyed, &boucle, &QEventLoop::quit);
  show();
  while (moi != nullptr && FEnCours && isVisible()) boucle.processEvents(QEventLoop::WaitForMoreEvents);
  if (moi == nullptr) return mrCancel;
  FEnCours = false;
  if (isVisible()) hide();
  return FResultat == mrNone ? mrCancel : FResultat;
}

void TFicheSkinMAJAuto::Terminer(TModalResult AResultat) {
  FResultat = AResultat;
  FEnCours = false;
  hide();
  DireFermeture();
}

void TFicheSkinMAJAuto::closeEvent(QCloseEvent* AEvent) {
  // A result already given by the title bar's button is kept; a close from elsewhere counts as
  // cancel. DireFermeture stays last, since its handler may free the form.
  if (FResultat == mrNone) FResultat = mrCancel;
  FEnCours = false;
  TKrSkinFormArrondie::closeEvent(AEvent);
  DireFermeture();
}

bool TFicheSkinMAJAuto::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if (AObjet == LienHypertexte) {
    switch (AEvent->type()) {
      case QEvent::Enter:
      case QEvent::Leave: {
        QFont police = LienHypertexte->font();
        police.setUnderline(AEvent->type() == QEvent::Enter);
        LienHypertexte->setFont(police);
        break;
      }
      case QEvent::MouseButtonRelease:
        // StrictMode makes a malformed address an invalid URL instead of letting Qt repair it.
        if (AdresseDetailOuvrable(FUrlDetail)) QDesktopServices::openUrl(QUrl(FUrlDetail, QUrl::StrictMode));
        break;
      default:
        break;
    }
  }
  return TKrSkinFormArrondie::eventFilter(AObjet, AEvent);
}

void TFicheSkinMAJAuto::TelechargementDebute() {
  BtnFermer->setEnabled(false);
  btnAnnuler->setEnabled(false);
  // repaint() paints at once, so the disabled buttons show even when the caller goes on without
  // returning to the event loop.
  repaint();
}

void TFicheSkinMAJAuto::TelechargementTermine() {
  BtnFermer->setEnabled(true);
  btnAnnuler->setEnabled(true);
  BtnFermer->SetCaption(LoadResString(FicheSkinMAJAuto_RS_Installer));
  lbProgression->setText(LoadResString(FicheSkinMAJAuto_RS_TelechargementTermine));
  QFont police = lbProgression->font();
  police.setBold(true);
  lbProgression->setFont(police);
  QPalette palette = lbProgression->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 128, 0));
  lbProgression->setPalette(palette);
  repaint();
}

void TFicheSkinMAJAuto::TelechargementEchoue() {
  lbProgression->setText(LoadResString(FicheSkinMAJAuto_RS_AccesImpossible));
  // Painted before Terminer hides the form. Terminer comes last, as the closing handler may free
  // the form.
  repaint();
  Terminer(mrCancel);
}

int TFicheSkinMAJAuto::Pourcentage(qint64 AProgression, qint64 AMaximum) {
  if (AMaximum <= 0) return 0;
  const qint64 p = std::clamp<qint64>(AProgression, 0, AMaximum);
  // p ≤ maximum: p × 100 cannot overflow before the maximum itself is near the 64-bit limit.
  const long double pourcent = static_cast<long double>(p) * 100.0L / static_cast<long double>(AMaximum);
  // Adding 0.5 before truncation rounds: 2 of 3 gives 66.67, then 67. 995 of 1000 gives 99.5 and
  // so 100, before the download is complete.
  return std::clamp(static_cast<int>(pourcent + 0.5L), 0, 100);
}

void TFicheSkinMAJAuto::TelechargementProgresse(qint64 AProgression, qint64 AMaximum) {
  IEbsSkinGauge->SetValue(Pourcentage(AProgression, AMaximum));
  repaint();
}
