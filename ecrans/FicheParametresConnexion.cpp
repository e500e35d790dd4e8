/*
 * Shows two port values and the local IPv4 addresses, and edits the ports through the publication
 * service. Actualiser copies the service's values into the controls and derives from the server's
 * state what is enabled; the constructor, a port input and the reset all finish by calling it. A
 * left-button release on a port field goes through the event filter to PanelSaisiePortClick, with
 * the field's Tag telling which port is meant. Both services are fetched once, at construction,
 * and tested before use.
 */
#include "ecrans/FicheParametresConnexion.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include "communication/transport/AdressesLocales.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/fenetres/KrGroupBox.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/saisie/Saisies.h"

namespace {

// With ALargeur at 0 the label stays as wide as its text; a positive value fixes the width and
// wraps. adjustSize comes after that choice so that the height follows the wrapped lines. AParent
// owns the label.
QLabel* Libelle(QWidget* AParent, const QString& ATexte, int AX, int AY, int ALargeur = 0) {
  auto* l = new QLabel(ATexte, AParent);
  l->setTextFormat(Qt::PlainText);
  if (ALargeur > 0) {
    l->setWordWrap(true);
    l->setFixedWidth(ALargeur);
  }
  l->adjustSize();
  l->move(AX, AY);
  return l;
}

}  // namespace

// Members are initialised in declaration order, so the panels and group boxes must stay declared
// before the controls that take them as parent.
TFicheParametresConnexion::TFicheParametresConnexion(QWidget* AOwner)
    : TKrSkinFrame(AOwner),
      FServeur(GetServeur()),
      FPublication(GetAdministrationGestionPublication()),
      FPanel(new TKrSkinPanel(this)),
      FTitre(new TKrSkinPanelTitre(FPanel)),
      FPanelHaut(new TKrSkinPanel(FPanel)),
      FLabelMessage(new QLabel(FPanelHaut)),
      FBtnDefaut(new TKrbsSkinButton(FPanelHaut)),
      FGroupeUdp(new TKrSkinGroupBox(FPanel)),
      FGroupeTcp(new TKrSkinGroupBox(FPanel)),
      FSaisieUdp(new TKrbsSkinPanelEdit(FGroupeUdp)),
      FSaisieTcp(new TKrbsSkinPanelEdit(FGroupeTcp)) {
  FTitre->SetTypeTitre(TT_Principal);
  FTitre->SetCaption(QStringLiteral(" ") + LoadResString(ParametresConnexion_RS_Titre));

  FLabelMessage->setTextFormat(Qt::PlainText);
  FLabelMessage->setWordWrap(true);
  FLabelMessage->setText(LoadResString(ParametresConnexion_RS_Message));
  QPalette rouge = FLabelMessage->palette();
  rouge.setColor(QPalette::WindowText, Qt::red);
  FLabelMessage->setPalette(rouge);
  FBtnDefaut->SetCaption(LoadResString(ParametresConnexion_RS_Reinitialiser));
  FBtnDefaut->resize(180, 25);
  FBtnDefaut->OnClick = [this](QObject*) { BtnDefautClick(); };
  // The button sits against the right edge and the message takes what is left: at a width of 600
  // the button starts at 420 and the message runs from 10 to 410. Below 200 the message width
  // would turn negative, hence the max.
  FPanelHaut->OnPreResize = [this](TKrCustomSkinPanel*) {
    FBtnDefaut->move(FPanelHaut->width() - FBtnDefaut->width(), 10);
    FLabelMessage->setGeometry(10, 10, std::max(0, FBtnDefaut->x() - 20), 30);
  };

  Libelle(FGroupeUdp, LoadResString(ParametresConnexion_RS_PortUdp), 12, 24);
  Libelle(FGroupeUdp, LoadResString(ParametresConnexion_RS_CommentaireUdp), 12, 50, 560);
  FSaisieUdp->setGeometry(250, 20, 120, 21);
  // 0 selects UDP; PanelSaisiePortClick takes any other value as TCP.
  FSaisieUdp->setProperty("Tag", 0);

  Libelle(FGroupeTcp, LoadResString(ParametresConnexion_RS_PortTcp), 12, 24);
  Libelle(FGroupeTcp, LoadResString(ParametresConnexion_RS_CommentaireTcp), 12, 50, 560);
  FSaisieTcp->setGeometry(250, 20, 120, 21);
  FSaisieTcp->setProperty("Tag", 1);
  // Read once: Actualiser does not refresh the list. The singular title also serves when there is
  // no address.
  const QList<QHostAddress> adresses = AdressesIPv4Locales();
  FLabelAdresseIP = Libelle(FGroupeTcp,
                            LoadResString(adresses.size() < 2 ? ParametresConnexion_RS_AdresseIp
                                                              : ParametresConnexion_RS_AdressesIp),
                            12, 96);
  FListAdressesIp = new TKrbsSkinListBox(FGroupeTcp);
  FListAdressesIp->setSelectionMode(QAbstractItemView::SingleSelection);
  FListAdressesIp->setGeometry(0, 92, 140, 60);
  PlacerApresLibelle(FListAdressesIp, FLabelAdresseIP, 4);
  FListAdressesIp->clear();
  for (const QHostAddress& a : adresses) FListAdressesIp->addItem(a.toString());
  QObject::connect(FListAdressesIp, &QListWidget::itemClicked, this, [this] { ListAdressesIpListBoxClick(); });
  auto* labelPortTcp = Libelle(FGroupeTcp, LoadResString(ParametresConnexion_RS_PortTcpCourt), 300, 96);
  FLabelValeurPortTCP = Libelle(FGroupeTcp, QString(), 0, 96);
  PlacerApresLibelle(FLabelValeurPortTCP, labelPortTcp, 4);

  for (TKrbsSkinPanelEdit* saisie : {FSaisieUdp, FSaisieTcp}) saisie->installEventFilter(this);
  // Must come after the controls created in this body, since it writes to FLabelValeurPortTCP.
  Actualiser();
}

// The handlers only change the ports held by the service; this is where the page asks it to save
// them.
TFicheParametresConnexion::~TFicheParametresConnexion() {
  if (FPublication) (void)FPublication->EnregistrerParametres();
}

// Heights and vertical positions are fixed; only widths follow the page, less 8 pixels on each
// side, and stop at 0 when it is narrower than 16.
void TFicheParametresConnexion::resizeEvent(QResizeEvent* AEvent) {
  TKrSkinFrame::resizeEvent(AEvent);
  FPanel->setGeometry(rect());
  FTitre->setGeometry(0, 0, width(), 30);
  FPanelHaut->setGeometry(8, 34, std::max(0, width() - 16), 50);
  FGroupeUdp->setGeometry(8, 90, std::max(0, width() - 16), 90);
  FGroupeTcp->setGeometry(8, 188, std::max(0, width() - 16), 170);
}

// Without a publication service the port texts stay as they were. A missing server counts as
// stopped, which leaves the fields enabled.
void TFicheParametresConnexion::Actualiser() {
  if (FPublication) {
    FSaisieUdp->SetCaption(FPublication->GetPortUdp());
    const QString tcp = FPublication->GetPortTcp();
    FSaisieTcp->SetCaption(tcp);
    FLabelValeurPortTCP->setText(tcp);
    FLabelValeurPortTCP->adjustSize();
  }
  const bool actif = FServeur && FServeur->EstActif();
  FSaisieUdp->setEnabled(!actif);
  FSaisieTcp->setEnabled(!actif);
  FBtnDefaut->setEnabled(!actif);
  FLabelMessage->setVisible(actif);
}

// The press is passed on, while the left release is consumed once the input has been handled.
// Events of a disabled field go to the base class, so no input opens while the relay runs.
bool TFicheParametresConnexion::eventFilter(QObject* AObjet, QEvent* AEvent) {
  auto* saisie = qobject_cast<QWidget*>(AObjet);
  if ((saisie == FSaisieUdp || saisie == FSaisieTcp) && saisie->isEnabled()) {
    if (AEvent->type() == QEvent::MouseButtonPress) {
      // A press on a field while an input runs abandons that input.
      (void)TerminerSaisieDynamique(true);
    } else if (AEvent->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
      PanelSaisiePortClick(saisie->property("Tag").toInt());
      return true;
    }
  }
  return TKrSkinFrame::eventFilter(AObjet, AEvent);
}

void TFicheParametresConnexion::PanelSaisiePortClick(int ATag) {
  if (!FPublication) return;
  TKrbsSkinPanelEdit* champ = ATag == 0 ? FSaisieUdp : FSaisieTcp;
  // The input starts from the service's value rather than the caption, and the text is stored only
  // when the input returns true.
  QString texte = ATag == 0 ? FPublication->GetPortUdp() : FPublication->GetPortTcp();
  uint8_t derniereTouche = 0;
  const QRect zone = champ->rect();
  if (SaisirPortDansRectangle(texte, ATag == 0 ? KProtocoleUdp : KProtocoleTcp, champ, true, derniereTouche, zone)) {
    if (ATag == 0)
      FPublication->SetPortUdp(texte);
    else
      FPublication->SetPortTcp(texte);
    champ->SetCaption(texte);
  }
  // Also runs after an abandoned input: it brings the TCP value label in line with the service and
  // checks the relay's state again.
  Actualiser();
}

void TFicheParametresConnexion::BtnDefautClick() {
  if (FPublication) {
    try {
      FPublication->RestaurerPorts();
    } catch (...) {
      // The page goes on; the failure is journalled rather than lost.
      if (auto journaux = GetJournauxEvenements())
        journaux->AjouterEvenement(QStringLiteral("Base"), LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                                   LoadResString(ParametresConnexion_RS_ErreurReinitialisation),
                                   MessageException(std::current_exception()), 1);
    }
  }
  // Reached after a failure too, so the fields show the ports the service really holds.
  Actualiser();
}

// With nothing selected the clipboard keeps its content.
void TFicheParametresConnexion::ListAdressesIpListBoxClick() {
  const QList<QListWidgetItem*> choix = FListAdressesIp->selectedItems();
  if (!choix.isEmpty()) QGuiApplication::clipboard()->setText(choix.first()->text());
}
