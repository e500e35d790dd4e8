/*
 * Builds and runs the relay's main window around two pieces of state: FPageCourante, the page
 * whose button is current, and FPage, the open page widget, which may be null. A click goes
 * through ChoisirPage, which asks for the login before AfficherPage swaps the widget, whereas
 * showing the window and the server's activation event call AfficherPage directly. Server events
 * arrive through the subscriptions made by AbonnerEvenementsServeur, which must be withdrawn
 * before the window or its server reference goes. ActualiserEtat brings menu, label and button
 * back in line with the server. Closing runs FormCloseQuery, then FormClose.
 */
#include "ecrans/EcranPrincipalRelais.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSessionManager>

#include "bases/administration/I_AdministrationAuthentification.h"
#include "communication/endpoints/PublisherServeur.h"
#include "ecrans/FicheParametreSecuriteClientServeur.h"
#include "ecrans/FicheParametresConnexion.h"
#include "ecrans/FrameUtilisateursConnectes.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "ecrans/ServicesApplicationEcrans.h"
#include "foundation/text/KrFormat.h"
#include "relay/I_AdministrationGestionPublication.h"
#include "ui/controls/KrFlatBoutonImage.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/graphics/Graphique.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/fenetres/Centrage.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Lisibilite.h"
#include "ui/graphics/Polices.h"
#include "ui/menus/KrMainMenu.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/I_GestionSkin.h"
#include "ui/skin/KrbsSkinData.h"

namespace {

constexpr int KLargeur = 800;
constexpr int KHauteur = 585;
// TColor keeps red in the low byte: 0x00FFFF is blue 00, green FF, red FF. Read as an RGB value it
// would be cyan.
constexpr TColor KJaune = 0x00FFFF;  // RGB 255, 255, 0

// The skin manager is looked up at each call, so the caller gets the colours in force at that
// moment; without a manager the reference set is used.
TJeuxCouleurs JeuCouleursSkin() {
  if (auto gestion = GetGestionSkin()) return gestion->GetJeuCouleursSkin(1);
  return JeuxCouleursReference();
}

// Works on a copy of the widget's palette, so the roles other than ARole keep their colours.
// Without a group, setColor sets the role for the active, inactive and disabled states alike.
void Colorer(QWidget* AWidget, TColor ACouleur, QPalette::ColorRole ARole) {
  QPalette p = AWidget->palette();
  p.setColor(ARole, VersQColor(ACouleur));
  AWidget->setPalette(p);
}

}  // namespace

// The children are created before the closing calls, which need the service commands and the page
// buttons. The state label stays empty here; ActualiserEtat fills it when the window is shown.
TEcranPrincipalRelais::TEcranPrincipalRelais()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  // A default that can be replaced, the member being public. The Existe test keeps Instance from
  // being called when there is no library application.
  TerminerApplication = [] {
    if (TApplicationBibliotheque::Existe()) TApplicationBibliotheque::Instance().Terminate();
  };
  // Menu.
  // The menu's own colours are white on white: it takes the skin's plain menu colours (again
  // each time the window shows).
  FMenu = new TKrMainMenu(this);
  FMenu->AppliquerCouleursSimples(JeuSkin());
  QMenu* fichier = FMenu->AjouterMenu(LoadResString(EcranPrincipal_RS_Fichier));
  FCmdActiverServeur = fichier->addAction(LoadResString(EcranPrincipal_RS_MettreEnService));
  fichier->addSeparator();
  FCmdEnregistrer = fichier->addAction(LoadResString(EcranPrincipal_RS_CreerService));
  FCmdDesEnregistrer = fichier->addAction(LoadResString(EcranPrincipal_RS_SupprimerService));
  fichier->addSeparator();
  FCmdQuitter = fichier->addAction(LoadResString(EcranPrincipal_RS_Quitter));
  FCmdQuitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QMenu* aide = FMenu->AjouterMenu(QStringLiteral("?"));
  FCmdAPropos = aide->addAction(LoadResString(EcranPrincipal_RS_APropos));
  connect(FCmdActiverServeur, &QAction::triggered, this, [this] { CmdActiverServeurClick(); });
  connect(FCmdEnregistrer, &QAction::triggered, this, [this] { CmdEnregistrerLeServiceClick(); });
  connect(FCmdDesEnregistrer, &QAction::triggered, this, [this] { CmdDesEnregistrerLeServiceClick(); });
  // Goes through close so that closeEvent asks its questions; ending the loop directly would skip
  // the login and the server's stop.
  connect(FCmdQuitter, &QAction::triggered, this, [this] { close(); });
  connect(FCmdAPropos, &QAction::triggered, this, [this] { AProposClick(); });

  const TJeuxCouleurs jeu = JeuCouleursSkin();
  // Title band and page buttons.
  FPanelTitre = new TKrSkinPanel(this);
  FPanelTitre->SetColor(jeu.CouleurFoncee);
  FLabelTitreRelais = new QLabel(LoadResString(EcranPrincipal_RS_TitreRelais), FPanelTitre);
  QFont verdana(QStringLiteral("Verdana"), 14, QFont::Bold);
  FLabelTitreRelais->setFont(verdana);
  Colorer(FLabelTitreRelais, clWhite, QPalette::WindowText);
  FLabelTitreRelais->adjustSize();
  FLabelTitreRelais->move(12, 10);
  // Both arrays follow the order of TypePage, because the loop index is cast to a page: i = 1
  // gives PageConnexion, the picture BandeauRelaisConnexion and the hint on connection parameters.
  // A new page needs an entry in each, a larger FBoutons and new bounds in the loops over it.
  const char* images[] = {"BandeauRelaisConnectes", "BandeauRelaisConnexion", "BandeauRelaisSecurite"};
  const TResourceString* bulles[] = {&EcranPrincipal_RS_HintUtilisateurs, &EcranPrincipal_RS_HintConnexion,
                                      &EcranPrincipal_RS_HintSecurite};
  for (int i = 0; i < 3; ++i) {
    auto* bouton = new TKrFlatBoutonImage(FPanelTitre);
    bouton->resize(46, 46);
    bouton->SetGroupIndex(2);
    // ColorerBoutonsPages needs this: it leaves the three buttons up while no page is open.
    bouton->SetAllowAllUp(true);
    bouton->SetTransparentColor(clFuchsia);
    bouton->setFont(PoliceArial(8));
    // A missing picture, or one at most 2 pixels wide, is not set; the button still gets its hint
    // and its click handler.
    if (const auto image = ChargerImageRessource(TKrPngImage::ClasseGraphique, QString::fromLatin1(images[i]));
        image && image->Width() > 2)
      bouton->SetImage(image.get());
    bouton->setToolTip(LoadResString(*bulles[i]));
    const auto page = static_cast<TypePage>(i);
    bouton->OnClick = [this, page](QObject*) { ChoisirPage(page); };
    FBoutons[i] = bouton;
  }
  // No service of the relay offers the administration's lock: its button stays hidden.
  FBtnVerrou = new TKrFlatBoutonImage(FPanelTitre);
  FBtnVerrou->SetGroupIndex(15);
  FBtnVerrou->hide();

  // Base band.
  FPanelInfosBase = new TKrSkinPanel(this);
  FPanelInfosBase->SetColor(jeu.CouleurMoyen1);
  FLabelTitreBase = new QLabel(QStringLiteral(" ") + LoadResString(EcranPrincipal_RS_Base) + QStringLiteral(" : "),
                               FPanelInfosBase);
  // Sized at once, because the position of the base name below is computed from this label's
  // width.
  FLabelTitreBase->adjustSize();
  FLabelTitreBase->move(4, 4);
  FLabelNomBase = new QLabel(FPanelInfosBase);
  // The base's file name is shown literally; with the label's automatic format, a name containing
  // tags could be drawn as rich text.
  FLabelNomBase->setTextFormat(Qt::PlainText);
  QFont gras = FLabelNomBase->font();
  gras.setBold(true);
  FLabelNomBase->setFont(gras);
  FLabelNomBase->move(FLabelTitreBase->x() + FLabelTitreBase->width(), 4);

  // Page area and welcome picture.
  FPanelGeneral = new TKrSkinPanel(this);
  FPanelImage = new QWidget(FPanelGeneral);
  FImage = new QLabel(FPanelImage);
  FImage->setAlignment(Qt::AlignCenter);
  FImage->setScaledContents(false);

  // Status band.
  FPanelStatus = new TKrSkinPanel(this);
  // A middle tone: the state reads dark when in service, light when stopped.
  FPanelStatus->SetColor(jeu.CouleurMoyen1);
  FLabelEtat = new QLabel(FPanelStatus);
  FLabelEtat->setAlignment(Qt::AlignCenter);
  FLabelEtat->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
  FBtnActivation = new TKrbsSkinButton(FPanelStatus);
  FBtnActivation->resize(140, 25);
  FBtnActivation->OnClick = [this](QObject*) { CmdActiverServeurClick(); };

  ActualiserCommandesService();
  // FPage is still null, so the first button gets the yellow text but none is pressed.
  ColorerBoutonsPages();
  resize(KLargeur, KHauteur);

  // The end of the session: a service lets it end; otherwise the window's closing decides.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
      if (ServicesApplication::EstService()) return;
      // FormCloseQuery does more than ask: when it returns true, the server has already been told
      // to stop and is inactive.
      if (!FormCloseQuery()) session.cancel();
    });
}

// The subscriptions capture this, so they go first, while FServeur still leads to the publisher;
// with the server released earlier, AbonnerEvenementsServeur would return at its null test and
// leave them in place. The page is deleted here rather than by QWidget's destructor, which runs
// after this class's members are gone.
TEcranPrincipalRelais::~TEcranPrincipalRelais() {
  AbonnerEvenementsServeur(false);
  LibererPage();
  for (TKrFlatBoutonImage* bouton : FBoutons) bouton->SetImage(nullptr);
  FServeur = {};
}

// Places the bands by hand, there being no layout. At 800 by 585 with a menu 21 high: title at 21,
// base band at 67, page area at 89 and 462 high, status band at 551.
void TEcranPrincipalRelais::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  const int haut = FMenu->sizeHint().height();
  FMenu->setGeometry(0, 0, width(), haut);
  FPanelTitre->setGeometry(0, haut, width(), 46);
  // The page buttons from the right edge, side by side.
  int droite = width() - 4;
  // Runs backwards so that the last page's button sits at the right: in a width of 800, buttons 46
  // wide land at x = 750, 704 and 658. A hidden button keeps its place.
  for (int i = 2; i >= 0; --i) {
    droite -= FBoutons[i]->width();
    FBoutons[i]->move(droite, 0);
  }
  // QRect::bottom is top + height - 1, hence the + 1 to start on the next free row.
  FPanelInfosBase->setGeometry(0, FPanelTitre->geometry().bottom() + 1, width(), 22);
  const int hautStatus = 34;
  const int general = FPanelInfosBase->geometry().bottom() + 1;
  // The max keeps the height from going negative in a very low window.
  FPanelGeneral->setGeometry(0, general, width(), std::max(0, height() - general - hautStatus));
  FPanelImage->setGeometry(FPanelGeneral->rect());
  FImage->setGeometry(FPanelImage->rect());
  if (FPage) FPage->setGeometry(FPanelGeneral->rect());
  FPanelStatus->setGeometry(0, height() - hautStatus, width(), hautStatus);
  FBtnActivation->move(width() - FBtnActivation->width() - 8, (hautStatus - FBtnActivation->height()) / 2);
  FLabelEtat->setGeometry(0, 0, width(), hautStatus);
  // The state label covers the whole band so that its text is centred in the window; the button
  // has to be above it to be seen and clicked.
  FBtnActivation->raise();
}

// Each activation puts the window back to its fixed size, whatever changed it meanwhile.
bool TEcranPrincipalRelais::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::WindowActivate) resize(KLargeur, KHauteur);
  return QWidget::event(AEvent);
}

void TEcranPrincipalRelais::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // Opened at its size, centred on the available screen.
  if (!FCentree) resize(KLargeur, KHauteur);
  // Comes after the resize, so that the centring works on the final size.
  CentrerAuPremierAffichage(*this, FCentree);
  if (FPersonnalisation) setWindowTitle(FPersonnalisation->TitreFenetre());
  FMenu->AppliquerCouleursSimples(JeuSkin());
  FMenu->update();
  const bool actif = FServeur && FServeur->EstActif();
  FBoutons[PageConnexion]->setVisible(!actif);
  if (actif) {
    AfficherImageAccueil(false);
    FPageCourante = PageUtilisateurs;
    ColorerBoutonsPages();
    AfficherPage(PageUtilisateurs);
  } else if (!FPage) {
    // Reached only when no page is open: with the server stopped, a page left open before the
    // window was hidden is kept.
    AfficherImageAccueil(true);
  }
  ActualiserEtat();
}

void TEcranPrincipalRelais::RestaurerApplication() {
  if (isMinimized()) showNormal();
}

void TEcranPrincipalRelais::AffecterPersonnalisation(const IPtr<IPersonnalisationRelais>& APersonnalisation) {
  FPersonnalisation = APersonnalisation;
}

// The old server is unsubscribed while FServeur still points to it, then the new one takes over
// the same subscription state. With a null server the last call does nothing and FAbonne stays
// false, so a later server has to be subscribed explicitly.
void TEcranPrincipalRelais::AffecterServeur(const IPtr<IServeur>& AServeur) {
  const bool abonne = FAbonne;
  AbonnerEvenementsServeur(false);
  FServeur = AServeur;
  if (abonne) AbonnerEvenementsServeur(true);
}

// Asking for the state already in force returns early, which prevents double subscriptions.
// Unsubscribing builds new lambdas that cannot be compared with the first ones, so the keys must
// be the same two addresses in both directions.
void TEcranPrincipalRelais::AbonnerEvenementsServeur(bool AAbonner) {
  if (!FServeur || AAbonner == FAbonne) return;
  TPublisherServeur& publisher = FServeur->GetPublisherServeur();
  // One subscription per event, each keyed by its own member's address.
  publisher.AbonnerOuDesabonner(
      AAbonner, TPublisherServeur::EvenementServeur(ES_QueryDesactivation),
      TypeCallbackNotification::Fonction(&FAbonne, [this](TPublisher*, const QStringList&, void* AArgument) {
        // The argument points to the permission byte, which ConfirmerArret changes in place;
        // without it no question is asked.
        if (AArgument) ConfirmerArret(*static_cast<uint8_t*>(AArgument));
      }));
  publisher.AbonnerOuDesabonner(
      AAbonner, TPublisherServeur::EvenementServeur(ES_OnChangementActivationTcp),
      TypeCallbackNotification::Fonction(&FPageCourante, [this](TPublisher*, const QStringList&, void* AArgument) {
        // A null argument counts as 0, which is handled as not active.
        SurChangementActivationTcp(AArgument ? *static_cast<uint8_t*>(AArgument) : 0);
      }));
  FAbonne = AAbonner;
}

// On 1 the users page replaces the open one; any other value leaves the page alone. ActualiserEtat
// comes last so that it also refreshes a page just created.
void TEcranPrincipalRelais::SurChangementActivationTcp(uint8_t AActif) {
  if (AActif == 1) {
    FPageCourante = PageUtilisateurs;
    AfficherPage(PageUtilisateurs);
  }
  ActualiserEtat();
}

// The label is resized with each new name; at its old width a longer name would be cut.
void TEcranPrincipalRelais::SurChangementNomBase(IInfosServeurDonnee* AInfos, TypeEventInfosServeurDonnee AEvenement) {
  if (AEvenement != ISD_NomBaseChange || !AInfos) return;
  FLabelNomBase->setText(AInfos->GetNomFichier());
  FLabelNomBase->adjustSize();
}

// A picture that cannot be loaded, or is empty, leaves the previous one in place. The label is
// centred and unscaled, so the picture appears at its own size.
void TEcranPrincipalRelais::AffecterImageAccueil(const QString& ARessource) {
  const auto image = ChargerImageRessource(TKrPngImage::ClasseGraphique, ARessource);
  if (!image || image->Empty()) return;
  // The program's pictures are drawn on magenta, their transparent colour.
  QPixmap pixmap = QPixmap::fromImage(image->Image());
  pixmap.setMask(QBitmap::fromImage(
      image->Image().createMaskFromColor(VersQColor(clFuchsia).rgb(), Qt::MaskInColor)));
  FImage->setPixmap(pixmap);
}

// Without a personalisation, ATermine keeps the caller's value.
void TEcranPrincipalRelais::Idle(bool& ATermine) {
  if (FPersonnalisation) FPersonnalisation->Avancer(ATermine);
}

// A missing authentication service counts as a refusal: page clicks, service commands and even
// closing the window are then turned down.
bool TEcranPrincipalRelais::Authentifier() {
  const auto authentification = GetAdministrationAuthentification();
  return authentification && authentification->ConnecterAdministrateur();
}

// The text colour follows FPageCourante alone, while the pressed look also needs an open page.
// Under the welcome picture the current button is therefore yellow but up.
void TEcranPrincipalRelais::ColorerBoutonsPages() {
  for (int i = 0; i < 3; ++i) {
    Colorer(FBoutons[i], i == FPageCourante ? KJaune : clWhite, QPalette::ButtonText);
    FBoutons[i]->SetEnfonce(i == FPageCourante && FPage);
  }
}

// TerminerSaisieDynamique runs first, while the old page still exists. FPageCourante changes only
// after the login, so a refusal has nothing to undo. Choosing the page already open rebuilds it.
void TEcranPrincipalRelais::ChoisirPage(TypePage APage) {
  (void)TerminerSaisieDynamique(false);
  if (Authentifier()) {
    FPageCourante = APage;
    AfficherPage(APage);
  }
  // Refused: the current button is pressed again and the page stays.
  ColorerBoutonsPages();
}

// If the page was already destroyed with its parent, the QPointer reads null and the delete does
// nothing.
void TEcranPrincipalRelais::LibererPage() {
  delete FPage.data();
  FPage = nullptr;
}

// The old page is deleted before the new one is built, so two never exist together. Callers set
// FPageCourante beforehand, because the buttons are coloured from it and not from APage.
void TEcranPrincipalRelais::AfficherPage(TypePage APage) {
  LibererPage();
  QWidget* page = nullptr;
  switch (APage) {
    case PageUtilisateurs:
      page = new TFrameUtilisateursConnectesServeur(FPanelGeneral);
      break;
    case PageConnexion:
      page = new TFicheParametresConnexion(FPanelGeneral);
      break;
    case PageSecurite:
      page = new TFicheParametreSecuriteClientServeur(FPanelGeneral);
      break;
  }
  if (!page) {
    AfficherImageAccueil(true);
    ColorerBoutonsPages();
    return;
  }
  AfficherImageAccueil(false);
  FPage = page;
  page->setParent(FPanelGeneral);
  page->setGeometry(FPanelGeneral->rect());
  page->show();
  ColorerBoutonsPages();
}

// Picture and page share one area: showing the picture deletes the page, but hiding it opens
// nothing, so the caller must follow with a page.
void TEcranPrincipalRelais::AfficherImageAccueil(bool AAfficher) {
  if (AAfficher) LibererPage();
  FPanelImage->setVisible(AAfficher);
  if (AAfficher) FPanelImage->update();
}

// At most one of the two commands is enabled, and neither when Enregistree is false. The installed
// state is asked for again at each call instead of being kept here.
void TEcranPrincipalRelais::ActualiserCommandesService() {
  const bool application = ServicesApplication::Enregistree();
  const bool installe = ServicesApplication::ServiceInstalle();
  FCmdEnregistrer->setEnabled(application && !installe);
  FCmdDesEnregistrer->setEnabled(application && installe);
}

void TEcranPrincipalRelais::ActualiserEtat() {
  const TJeuxCouleurs jeu = JeuCouleursSkin();
  // A missing server reads as stopped.
  const bool actif = FServeur && FServeur->EstActif();
  FCmdActiverServeur->setText(LoadResString(actif ? EcranPrincipal_RS_Arreter : EcranPrincipal_RS_MettreEnService));
  FLabelEtat->setText(LoadResString(actif ? EcranPrincipal_RS_EnService : EcranPrincipal_RS_Arrete));
  // The scheme's dark or light colour, or the nearest shade of it that reads on the band.
  Colorer(FLabelEtat, CouleurTexteLisible(actif ? jeu.CouleurFoncee : jeu.CouleurLegere, {jeu.CouleurMoyen1}),
          QPalette::WindowText);
  // Copied from the menu command, so that button and menu announce the same action.
  FBtnActivation->SetCaption(FCmdActiverServeur->text());
  FBtnActivation->setEnabled(FCmdActiverServeur->isEnabled());
  ActualiserCommandesService();
  // With no page the cast gives null; a page that does not implement IAffichageTemporaire is left
  // as it is.
  if (auto* page = dynamic_cast<IAffichageTemporaire*>(FPage.data())) page->Actualiser();
}

// FServeur only tells which way to switch; the publication object does the work. An exception from
// it becomes a message, as it must not escape into Qt's event loop, and ActualiserEtat then shows
// the state really reached, whether the switch succeeded or not.
void TEcranPrincipalRelais::CmdActiverServeurClick() {
  (void)TerminerSaisieDynamique(false);
  if (!Authentifier()) return;
  try {
    if (auto publication = GetAdministrationGestionPublication()) {
      if (FServeur && FServeur->EstActif())
        publication->Desactiver();
      else
        publication->Activer();
    }
  } catch (...) {
    AfficherMessage(true, MessageException(std::current_exception()), QString(), GB_InformationOk, BM_Ok);
  }
  ActualiserEtat();
}

void TEcranPrincipalRelais::CmdEnregistrerLeServiceClick() {
  if (!Authentifier()) return;
  // The service logs in with the supervisor's password, kept once the relay logged in: without
  // it the installed service could never log in.
  if (!ServicesApplication::SecretService(QStringLiteral("motdepasse"))) {
    AfficherMessage(true, LoadResString(EcranPrincipal_RS_ServiceSansMotDePasse), QString(), GB_Information, BM_Ok);
    return;
  }
  (void)ServicesApplication::InstallerService();
  // The result of the installation is not used: the commands are set from the installed state read
  // afterwards.
  ActualiserCommandesService();
}

// Running as the service, the program does not remove it and asks to be started normally instead.
// Otherwise the message comes from the service's state read after the removal, and an empty text
// shows no box.
void TEcranPrincipalRelais::CmdDesEnregistrerLeServiceClick() {
  if (!Authentifier()) return;
  if (!ServicesApplication::Enregistree()) return;
  if (ServicesApplication::EstService()) {
    AfficherMessage(true, Format(LoadResString(EcranPrincipal_RS_PasEnService), {ServicesApplication::NomAffichage()}),
                    QString(), GB_Information, BM_Ok);
  } else {
    (void)ServicesApplication::DesinstallerService();
    const QString texte = ServicesApplication::MessageEtatService(ServicesApplication::EtatService());
    if (!texte.isEmpty()) AfficherMessage(true, texte, QString(), GB_Information, BM_Ok);
  }
  ActualiserCommandesService();
}

void TEcranPrincipalRelais::AProposClick() {
  if (FPersonnalisation) FPersonnalisation->AfficherAPropos();
}

// A permission other than 1 on entry is left as it is, and with nobody connected it stays 1
// without a question. With 3 users and 1 HTTP server, the text is the line "3 utilisateurs sont
// connectés.", the line on Internet publication, then the question.
void TEcranPrincipalRelais::ConfirmerArret(uint8_t& APermission) {
  if (APermission != 1 || !FServeur) return;
  const TypeRecensementConnexions recensement = FServeur->CompterConnexionsProfil();
  const uint32_t utilisateurs = recensement.NbUtilisateurs;
  const uint32_t serveursHttp = recensement.NbServeursHttp;
  QString texte;
  if (utilisateurs == 1)
    texte = LoadResString(EcranPrincipal_RS_UnUtilisateur) + QStringLiteral(".\n");
  else if (utilisateurs > 1)
    texte = QString::number(utilisateurs) + QLatin1Char(' ') + LoadResString(EcranPrincipal_RS_Utilisateurs) +
            QStringLiteral(".\n");
  if (serveursHttp == 1)
    texte += LoadResString(EcranPrincipal_RS_UnServeurHttp) + QLatin1Char('\n');
  else if (serveursHttp > 1)
    texte += QString::number(serveursHttp) + QLatin1Char(' ') + LoadResString(EcranPrincipal_RS_ServeursHttp) +
             QStringLiteral(".\n");
  if (texte.isEmpty()) return;
  texte += LoadResString(EcranPrincipal_RS_ConfirmerArret);
  // Any result other than 6 refuses the stop.
  APermission = AfficherMessage(true, texte, QString(), GB_Confirmation, BM_Oui | BM_Non) == 6 ? 1 : 0;
}

// The order matters: login, confirmation, then the stop, so a refusal at either question leaves
// the server running. If the server is still active after the stop, the answer is false and the
// window stays open.
bool TEcranPrincipalRelais::FormCloseQuery() {
  if (!Authentifier()) return false;
  if (AfficherMessage(true, LoadResString(EcranPrincipal_RS_Quitter_Question), QString(), GB_Confirmation,
                      BM_Oui | BM_Non) != 6)
    return false;
  if (!FServeur) return true;
  FServeur->Desactiver(2, 0, false);
  return !FServeur->EstActif();
}

// TerminerApplication comes last, once the page is gone and the server told to stop. It is needed
// because TQtApplicationEcrans does not quit when its last window closes.
void TEcranPrincipalRelais::FormClose() {
  LibererPage();
  if (FServeur) FServeur->Desactiver(2, 0, false);
  if (TerminerApplication) TerminerApplication();
}

void TEcranPrincipalRelais::closeEvent(QCloseEvent* AEvent) {
  if (!FormCloseQuery()) {
    AEvent->ignore();
    ColorerBoutonsPages();
    return;
  }
  FormClose();
  AEvent->accept();
}
