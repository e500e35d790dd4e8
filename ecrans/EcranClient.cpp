/*
 * Builds and drives the client window: one tab lists the servers heard by presence and those
 * entered by address, the other holds the fields of two establishments. RafraichirListes copies
 * the visible presence records and the numbers of the entered servers, and drawing, selection and
 * commands all work by row on these copies, so the copies and the row counts change together. Each
 * way of connecting ends in ConnecterA, which writes the address and port, then changes the
 * relay's state. The window listens to the client's events only while shown.
 */
#include "ecrans/EcranClient.h"
#include "ecrans/EcranClient_p.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <arpa/inet.h>

#include "communication/endpoints/KrClient.h"
#include "communication/transport/CommunicationUdp.h"
#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/TitresProduit.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/InfosApplication.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/registry/Registre.h"
#include "foundation/text/ComparaisonTexte.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"
#include "relay/I_GestionClient.h"
#include "relay/I_InformationsConnexion.h"
#include "relay/I_ServicesRelais.h"
#include "relay/RaccourciBureau.h"
#include "ui/fenetres/Centrage.h"
#include "ui/controls/KrPuceTitre.h"
#include "ui/controls/KrSkinPanel.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/controls/KrbsSkinTabs.h"
#include "ui/fenetres/KrGroupBox.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/listes/Curseurs.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"
#include "ui/menus/KrMainMenu.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/saisie/Saisies.h"
#include "ui/skin/I_GestionSkin.h"

namespace {

// This text is the key under which the chosen tab is stored, with "1" for the outside tab. It must
// stay as it is: with another text the saved choice would no longer be found.
const QString kConnexionExterieure = QStringLiteral("Connexion Extérieure");

// The buffer holds the longest IPv4 text, 15 characters, and its final zero. It starts zeroed, so
// a failed conversion gives an empty text.
QString AdresseEnTexte(const sockaddr_in& a) {
  char texte[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, texte, sizeof(texte));
  return QString::fromLatin1(texte);
}

void Titre(TQelCustomAbstractList* ASender, QRect& ARect, const QString& ATexte) {
  QPainter* p = ASender->Canvas();
  if (!p) return;
  QFont police = ASender->font();
  police.setBold(true);
  p->setFont(police);
  p->drawText(ARect, Qt::AlignCenter, ATexte);
}

QLabel* Etiquette(const QString& ATexte, QWidget* AParent, const QRect& AGeometrie) {
  auto* l = new QLabel(ATexte, AParent);
  l->setGeometry(AGeometrie);
  return l;
}

// Falls back on the reference colours when no skin manager is registered, so callers always have a
// set to draw with.
TJeuxCouleurs JeuSkin() {
  if (const IPtr<IGestionSkin> gestion = GetGestionSkin()) return gestion->GetJeuCouleursSkin(1);
  return JeuxCouleursReference();
}

TKrbsSkinButton* Bouton(const QString& ACaption, QWidget* AParent, const QRect& AGeometrie) {
  auto* b = new TKrbsSkinButton(AParent);
  b->SetCharteGraphique(false);
  b->SetCaption(ACaption);
  b->setGeometry(AGeometrie);
  return b;
}

}  // namespace

// The order matters: the server list is created before Construire, whose list callbacks read it
// through ServeursIP, and the saved tab is chosen once the pages exist.
TEcranClient::TEcranClient() {
  setObjectName(QStringLiteral("EcranClient"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(KLargeur, KHauteur);
  // The list of servers entered by address lives as long as the screen.
  CreerListeServeursIP();
  FFichierAbsent = !QFileInfo::exists(RepertoireApplication() + NomFichierParametresClient);
  Construire();
  // The tab the user last chose.
  FOngletConnexion->SetActivePageIndex(LireValeurClient(kConnexionExterieure) == QStringLiteral("1") ? 1 : 0);
  FGenreProgramme = ComposantApplication() == QStringLiteral("RELAIS") ? 5 : 0;
  if (const IPtr<IGestionSkin> skin = GetGestionSkin()) skin->SkinnerFiche(this, 1);
}

// The subscription goes first, because its handler holds this window and would otherwise still be
// called during or after destruction. The server list created by the constructor is freed last.
TEcranClient::~TEcranClient() {
  Abonner(false);
  if (TKrClient* client = Client())
    if (client->CommunicationUdp()) client->Desactiver(MDA_Silencieux, TransportUdp, false);
  LibererListeServeursIP();
}

// --- building ---

void TEcranClient::Construire() {
  FMenuClient = new TKrMainMenu(this);
  FMenuClient->setGeometry(0, 0, KLargeur, 22);
  ColorerMenu();
  QMenu* connexion = FMenuClient->AjouterMenu(LoadResString(EcranClient_RS_MenuConnexion));
  FCmdActiverClient = connexion->addAction(LoadResString(EcranClient_RS_ActiverClient));
  FCmdActiverClient->setVisible(false);
  FSeparateurActiver = connexion->addSeparator();
  FSeparateurActiver->setVisible(false);
  FCmdConnexion = connexion->addAction(LoadResString(EcranClient_RS_SeConnecter));
  // Stays disabled until EtatsSelection finds exactly one selected server and active UDP.
  FCmdConnexion->setEnabled(false);
  connect(FCmdConnexion, &QAction::triggered, this, [this] { Connecter(); });
  FCmdModifierParametres = connexion->addAction(LoadResString(EcranClient_RS_ModifierParametres));
  FCmdModifierParametres->setVisible(false);
  connexion->addSeparator();
  FCmdQuitter = connexion->addAction(LoadResString(EcranClient_RS_Quitter));
  FCmdQuitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Goes through closeEvent like the window's close button, so Quitter too ends only the running
  // input when there is one.
  connect(FCmdQuitter, &QAction::triggered, this, [this] { close(); });
  FMenuAssistance = FMenuClient->AjouterMenu(LoadResString(EcranClient_RS_Assistance));
  FMenuAssistance->menuAction()->setVisible(false);
  QMenu* aide = FMenuClient->AjouterMenu(QStringLiteral("?"));
  FCmdAPropos = aide->addAction(LoadResString(EcranClient_RS_APropos));
  connect(FCmdAPropos, &QAction::triggered, this, [] { FabriqueFenetresRelais().AfficherAPropos(4); });

  FPanelTitre = new TKrbsSkinPanel(this);
  FPanelTitre->setGeometry(0, 22, KLargeur, 36);
  FPanelTitre->SetCaption(LoadResString(EcranClient_RS_Titre));
  // The dark end of the title band, under the program's name (its colour is the skin's, set
  // when the window shows).
  FQelPanelOmbre1 = new TKrSkinPanel(FPanelTitre);
  FQelPanelOmbre1->setObjectName(QStringLiteral("QelPanelOmbre1"));
  FQelPanelOmbre1->setGeometry(KLargeur - 190, 0, 190, 36);
  FLabelTitreVELIMAR = Etiquette(LoadResString(EcranClient_RS_VelimarRelais), FQelPanelOmbre1, QRect(10, 8, 170, 20));
  FLabelTitreVELIMAR->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FLabelTitreVELIMAR->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
  QPalette blanc = FLabelTitreVELIMAR->palette();
  blanc.setColor(QPalette::WindowText, Qt::white);
  FLabelTitreVELIMAR->setPalette(blanc);

  FOngletConnexion = new TKrbsSkinPageControl(this);
  FOngletConnexion->setGeometry(8, 64, KLargeur - 16, KHauteur - 72);
  ConstruireOngletEtablissement(FOngletConnexion->AjouterPage(LoadResString(EcranClient_RS_OngletEtablissement)));
  ConstruireOngletExterieur(FOngletConnexion->AjouterPage(LoadResString(EcranClient_RS_OngletExterieur)));
  // Set after the pages are added, so that adding them cannot overwrite the saved tab.
  FOngletConnexion->OnChange = [this](QObject*) { OngletConnexionChange(); };
}

// The menu in the skin's plain menu colours (its own defaults write white on white).
void TEcranClient::ColorerMenu() {
  FMenuClient->AppliquerCouleursSimples(JeuSkin());
  FMenuClient->update();
}

void TEcranClient::ConstruireOngletEtablissement(QWidget* APage) {
  const int largeur = KLargeur - 40;
  FPanelTitreListes = new TKrSkinPanelTitre(APage);
  FPanelTitreListes->setGeometry(4, 4, largeur, 26);
  FPanelTitreListes->SetCaption(LoadResString(EcranClient_RS_ChoisissezServeur));
  FPanelTitreListes->SetTypeTitre(TT_Principal);
  FPanelTitreListes->SetBoutonAide(true);
  FPanelTitreListes->SetIdentifiantAide(QStringLiteral("MFicheReseauEOLE"));

  FPuceTitreConnections = new TKrSkinPuceTitre(APage);
  FPuceTitreConnections->setGeometry(4, 36, 420, 20);
  FPuceTitreConnections->SetCaption(QStringLiteral("  ") + LoadResString(EcranClient_RS_ServeursReseau));
  FPanelSaisiePort = new TKrbsSkinPanelEdit(APage);
  FPanelSaisiePort->setObjectName(QStringLiteral("PanelSaisiePortDEnvoiUDP"));
  FPanelSaisiePort->setGeometry(430, 36, 80, 20);
  // The port is shown on a panel, not in an edit field; eventFilter turns a mouse release on it
  // into the start of an input.
  FPanelSaisiePort->installEventFilter(this);
  FBtnDefaut = Bouton(LoadResString(EcranClient_RS_ReinitialiserPort), APage, QRect(520, 34, 180, 24));
  FBtnDefaut->OnClick = [this](QObject*) { BtnDefautClick(); };

  FListeConnections = new TKrSkinListe(APage);
  FListeConnections->setObjectName(QStringLiteral("ListeConnections"));
  FListeConnections->setGeometry(4, 62, largeur, 170);
  FListeConnections->SetScrollBars(TScrollStyle::ssVertical);
  FListeConnections->Liste()->SetQelOptions(OptionQel(AvecModification));

  FPuceTitreConnexionsDirectes = new TKrSkinPuceTitre(APage);
  FPuceTitreConnexionsDirectes->setGeometry(4, 240, 420, 20);
  FPuceTitreConnexionsDirectes->SetCaption(QStringLiteral("  ") + LoadResString(EcranClient_RS_ServeursAdresse));
  FListeConnexionsDirectes = new TKrSkinListe(APage);
  FListeConnexionsDirectes->setObjectName(QStringLiteral("ListeConnexionsDirectes"));
  FListeConnexionsDirectes->setGeometry(4, 264, largeur, 150);
  FListeConnexionsDirectes->SetScrollBars(TScrollStyle::ssVertical);
  TQelStringList* directes = FListeConnexionsDirectes->Liste();
  directes->SetQelOptions(OptionQel(AvecCreation) | OptionQel(AvecSuppression) | OptionQel(AvecModification));
  directes->SetRowCount(5);
  directes->SetFixedRows(ecran_client::kLignesFixesDirectes);
  directes->LibelleCreationCourt = LoadResString(EcranClient_RS_Nouveau);
  directes->LibelleCreationLong = LoadResString(EcranClient_RS_NouveauServeur);

  FBtnConnection = Bouton(LoadResString(EcranClient_RS_SeConnecter), APage, QRect(largeur - 300, 424, 140, 26));
  FBtnConnection->OnClick = [this](QObject*) { Connecter(); };
  FBtnCreerRaccourci = Bouton(LoadResString(EcranClient_RS_CreerRaccourci), APage, QRect(largeur - 150, 424, 150, 26));
  FBtnCreerRaccourci->OnClick = [this](QObject*) { BtnCreerRaccourciClick(); };
  FBtnCreerRaccourci->setVisible(true);

  ConstruireColonnes();

  // At most one list has a selection.
  FListeConnections->OnClick = [this](TKrSkinListe*) {
    FListeConnexionsDirectes->Liste()->EffacerSelection();
    EtatsSelection();
  };
  FListeConnexionsDirectes->OnClick = [this](TKrSkinListe*) {
    FListeConnections->Liste()->EffacerSelection();
    EtatsSelection();
  };
  // The selection can also change without a click, so the commands are brought up to date here as
  // well.
  FListeConnections->SurSelection = [this](TKrSkinListe*) { EtatsSelection(); };
  FListeConnexionsDirectes->SurSelection = [this](TKrSkinListe*) { EtatsSelection(); };
  FListeConnexionsDirectes->SurSuppression = [this](TKrSkinListe*) { SupprimerServeurDirect(); };
  // In the creation row Tab validates and moves on to the next column, as Enter does.
  FListeConnexionsDirectes->SurContinuerEdition = [](TKrSkinListe* s, const TListCoord& c, int t, TListCoord& o) {
    if (c.Y == ecran_client::kLigneCreation && t == tvTabulationAvant)
      o = {1, 0};
    else
      s->Liste()->ContinuerEditionParDefaut(c, t, o);
  };
  // The menu is built each time it is about to show, so it matches the selection of that moment.
  QObject::connect(FListeConnexionsDirectes->GetMenuContextuel(), &QMenu::aboutToShow, this,
                   [this] { ConstruireMenuContextuel(); });
  FListeConnections->OnMouseMove = [this](TKrSkinListe*, Qt::KeyboardModifiers, int x, int y) {
    ListeConnectionsMouseMove(x, y);
  };
  // Drawing walks the key index through the list's current record, and leaves it as it was.
  FListeConnexionsDirectes->SurSauverPointeurs = [](TKrSkinListe*) {
    if (TXiServeursIP* liste = ServeursIP()) liste->Courant()->Sauver();
  };
  FListeConnexionsDirectes->SurRestaurerPointeurs = [](TKrSkinListe*) {
    if (TXiServeursIP* liste = ServeursIP()) (void)liste->Courant()->Restaurer();
  };
  // The first access and each advance share one handler, since the cell received says which row is
  // wanted.
  FListeConnexionsDirectes->SurAccederAuPremier = [this](TKrSkinListe*, const TListCoord& c) {
    return ListeConnectionsDirectesSurAcceder(c);
  };
  FListeConnexionsDirectes->SurAvancer = [this](TKrSkinListe*, const TListCoord& c) {
    return ListeConnectionsDirectesSurAcceder(c);
  };
  // Gives the designation of the first selected server. Number 0 stands for no server, and then
  // the text is empty.
  FListeConnexionsDirectes->SurAccederInfoFantome = [this](TKrSkinListe*, int, int) {
    const TQelStringList* l = FListeConnexionsDirectes->Liste();
    const uint32_t n = l->NombreSelectionnees() > 0 ? NumeroDirect(l->LigneSelectionnee(1)) : 0;
    return n != 0 && ServeursIP() ? ServeursIP()->Enregistrement(n).Designation.VersString() : QString();
  };
  FListeConnexionsDirectes->installEventFilter(this);
}

// Existing columns are removed first, so a second call would replace them and not add to them. The
// names "1" to "3" are more than labels: DessinerVu converts a name to a number to know what the
// cell holds, so they must stay numeric and match the cases of CelluleVue.
void TEcranClient::ConstruireColonnes() {
  TQelStringList* vus = FListeConnections->Liste();
  FListeConnections->SupprimerColonnes(false);
  const auto dessinVu = [this](TQelCustomAbstractList* s, int c, int r, QRect& rect, TListQelDrawState) {
    DessinerVu(s, c, r, rect);
  };
  const struct {
    const char* Nom;
    int Largeur;
    QString Titre;
  } colonnesVues[] = {{"1", 162, LoadResString(EcranClient_RS_Poste)},
                      {"2", 420, LoadResString(EcranClient_RS_NomBase)},
                      {"3", 150, LoadResString(EcranClient_RS_Version)}};
  for (const auto& c : colonnesVues) {
    // Copied because the drawing function captures it and outlives this local table.
    const QString titre = c.Titre;
    vus->AjouterInfoColonne(vus->CreerColonne(
        QString::fromLatin1(c.Nom), c.Largeur, QString(), nullptr, nullptr, nullptr, nullptr,
        // A modification request on a discovered server connects to it.
        [this](TQelCustomAbstractList*, int, int, int&, bool& continuer) {
          continuer = false;
          Connecter();
        },
        dessinVu, {},
        [titre](TQelCustomAbstractList* s, int, int, QRect& rect, TListQelDrawState) { Titre(s, rect, titre); }));
  }
  vus->SetColCount(3);
  vus->SetFixedRows(1);

  TQelStringList* directes = FListeConnexionsDirectes->Liste();
  FListeConnexionsDirectes->SupprimerColonnes(false);
  const struct {
    const char* Nom;
    int Largeur;
    QString Titre;
  } colonnesDirectes[] = {{"1", 297, LoadResString(EcranClient_RS_AdresseOuDomaine)},
                          {"2", 97, LoadResString(EcranClient_RS_PortTCP)},
                          {"3", 297, LoadResString(EcranClient_RS_DesignationServeur)}};
  // Unlike the discovered servers, these rows are edited in place by EditerDirect, and the
  // creation row has its own drawing function. The three columns share the same functions, which
  // tell them apart by the column received.
  for (const auto& c : colonnesDirectes) {
    const QString titre = c.Titre;
    directes->AjouterInfoColonne(directes->CreerColonne(
        QString::fromLatin1(c.Nom), c.Largeur, QString(), nullptr, nullptr, nullptr, nullptr,
        [this](TQelCustomAbstractList* s, int col, int row, int& touche, bool& continuer) {
          EditerDirect(s, col, row, touche, continuer);
        },
        [this](TQelCustomAbstractList* s, int col, int row, QRect& rect, TListQelDrawState) {
          DessinerDirect(s, col, row, rect);
        },
        [this](TQelCustomAbstractList* s, int col, int row, QRect& rect, TListQelDrawState) {
          DessinerCreation(s, col, row, rect);
        },
        [titre](TQelCustomAbstractList* s, int, int, QRect& rect, TListQelDrawState) { Titre(s, rect, titre); }));
  }
  directes->SetColCount(3);
  directes->SetFixedRows(ecran_client::kLignesFixesDirectes);
}

void TEcranClient::ConstruireOngletExterieur(QWidget* APage) {
  FLabelCommentaire1 = Etiquette(QString(), APage, QRect(16, 10, KLargeur - 64, 40));
  FLabelCommentaire1->setWordWrap(true);
  const QString titres[2] = {LoadResString(EcranClient_RS_PremierEtablissement),
                             LoadResString(EcranClient_RS_DeuxiemeEtablissement)};
  // The groups stand 190 apart and are 176 high: the first covers 60 to 236, the second starts at
  // 250, which leaves 14 between them.
  for (int i = 0; i < 2; ++i) {
    auto* groupe = new TKrSkinGroupBox(APage);
    groupe->setGeometry(16, 60 + i * 190, KLargeur - 64, 176);
    groupe->SetCaption(titres[i]);
    FGroupBox[i] = groupe;
    Etiquette(LoadResString(EcranClient_RS_AdresseIP), groupe, QRect(16, 30, 220, 16));
    Etiquette(LoadResString(EcranClient_RS_PortTCP), groupe, QRect(16, 70, 220, 16));
    Etiquette(LoadResString(EcranClient_RS_Description), groupe, QRect(16, 110, 220, 16));
    FEditAdresse[i] = new TKrbsSkinEdit(groupe);
    FEditAdresse[i]->setGeometry(16, 46, 300, 21);
    FEditAdresse[i]->setMaxLength(60);
    FEditPort[i] = new TKrbsSkinEdit(groupe);
    FEditPort[i]->setGeometry(16, 86, 100, 21);
    FEditPort[i]->setMaxLength(32);
    FEditDescription[i] = new TKrbsSkinEdit(groupe);
    FEditDescription[i]->setGeometry(16, 126, 300, 21);
    FEditDescription[i]->setMaxLength(50);
    // The filter sees the focus come and go: it proposes a port on entry and saves the
    // establishments on exit.
    for (QWidget* edit : std::initializer_list<QWidget*>{FEditAdresse[i], FEditPort[i], FEditDescription[i]})
      edit->installEventFilter(this);
    // Copied into the handler, since the loop variable is gone when the button is pressed. Tags
    // are 1 and 2, the numbers under which the establishments are stored.
    const int tag = i + 1;
    FButtonConnecter[i] = Bouton(LoadResString(EcranClient_RS_SeConnecter), groupe, QRect(360, 124, 140, 26));
    FButtonConnecter[i]->OnClick = [this, tag](QObject*) { ButtonConnecterClick(tag); };
  }
}

// --- the client side ---

void TEcranClient::AffecterGestionClient(IGestionClient* AGestionClient) {
  // Leaves the former client before the pointer changes. A hidden window is not subscribed here:
  // showEvent does it. A null manager is accepted, Client then giving null and the commands
  // staying disabled.
  Abonner(false);
  FGestionClient = AGestionClient;
  if (isVisible()) Abonner(true);
}

TKrClient* TEcranClient::Client() const { return FGestionClient ? FGestionClient->GetClient() : nullptr; }

// Presence answers refresh the lists.
void TEcranClient::Abonner(bool AAbonner) {
  // Unsubscribing uses the client remembered at subscription, not the current one, which may have
  // changed since.
  TKrClient* client = AAbonner ? Client() : FClientAbonne;
  // A second subscription stops here, so a presence change refreshes the lists once. With no
  // client FAbonne stays false, and a later call can try again.
  if (AAbonner == FAbonne || !client || !client->GestionnaireEvenements) {
    if (!AAbonner) FAbonne = false;
    return;
  }
  auto& evenement = client->GestionnaireEvenements->Event<TEvenementCommunicationClient>();
  if (AAbonner) {
    evenement.Add(TMulticastEvent<ICommuniquantReseau*, TypeEvenementCommunicationClient, int32_t, int32_t>::Fonction(
        this, [this](ICommuniquantReseau*, TypeEvenementCommunicationClient e, int32_t, int32_t) {
          if (e == ECC_ChangementServeursPresents) RafraichirListes();
        }));
    FClientAbonne = client;
  } else {
    // The handler is found again by its owner, the same window that was given to Add.
    evenement.Remove(TIdentiteMethode{this, {}});
    FClientAbonne = nullptr;
  }
  FAbonne = AAbonner;
}

void TEcranClient::Afficher() {
  show();
  raise();
  activateWindow();
}

void TEcranClient::Masquer() { hide(); }

// Texts, colours and the port are read again at each show, so a change made while the window was
// hidden appears. The former selections are dropped, then the lists and the commands are refreshed
// from the current client.
void TEcranClient::showEvent(QShowEvent* AEvent) {
  setWindowTitle(TitreProduitRelais(4));
  FLabelTitreVELIMAR->setText(LoadResString(EcranClient_RS_VelimarRelais));
  FQelPanelOmbre1->SetColor(JeuSkin().CouleurFoncee);
  ColorerMenu();
  FListeConnections->Liste()->ViderSelection();
  FListeConnexionsDirectes->Liste()->ViderSelection();
  FPanelTitre->SetCaption(LoadResString(EcranClient_RS_Titre));
  FListeConnections->setFont(PoliceArial(8));
  FLabelCommentaire1->setFont(PoliceArial(8));
  if (TKrClient* client = Client()) FPanelSaisiePort->SetCaption(client->PortUdpServeur());
  FLabelCommentaire1->setText(LoadResString(EcranClient_RS_Commentaire));
  for (int i = 0; i < 2; ++i) {
    for (QWidget* w : std::initializer_list<QWidget*>{FEditAdresse[i], FEditPort[i], FEditDescription[i]})
      w->setEnabled(true);
    TXiServeursIP* liste = ServeursIP();
    // A successful search places the list on that establishment, which is why its content is read
    // through the current record. When it is not found, the fields keep what they held.
    if (liste && liste->ChercherEtablissement(static_cast<uint32_t>(i + 1))) {
      const TypeServeursIP& e = liste->Courant()->Contenu;
      FEditAdresse[i]->setText(e.NomMachine.VersString());
      FEditPort[i]->setText(e.NomPort.VersString());
      FEditDescription[i]->setText(e.Designation.VersString());
    }
  }
  Abonner(true);
  RafraichirListes();
  RafraichirEtat();
  QWidget::showEvent(AEvent);
  CentrerAuPremierAffichage(*this, FCentree);
}

// A hidden window no longer refreshes its lists, and presence is no longer heard. The UDP side may
// not exist yet, hence the test.
void TEcranClient::hideEvent(QHideEvent* AEvent) {
  Abonner(false);
  if (TKrClient* client = Client())
    if (client->CommunicationUdp()) client->CommunicationUdp()->Desactiver(MDA_Silencieux, false);
  QWidget::hideEvent(AEvent);
}

void TEcranClient::changeEvent(QEvent* AEvent) {
  // Qt sends this event when the window gains and when it loses activation; only the gain counts.
  // The window then returns to its fixed size and shows the servers heard meanwhile.
  if (AEvent->type() == QEvent::ActivationChange && isActiveWindow()) {
    resize(KLargeur, KHauteur);
    RafraichirListes();
  }
  QWidget::changeEvent(AEvent);
}

// Closing while an input runs ends the input only; otherwise the program ends.
void TEcranClient::closeEvent(QCloseEvent* AEvent) {
  // Ignored in both cases, so Qt does not hide the window: either the input alone ends, or
  // Terminate ends the whole program.
  AEvent->ignore();
  if (ControleDynamiqueSaisie() != nullptr && EstEnSaisieDynamique()) {
    TerminerSaisieDynamique(true);
    return;
  }
  if (TApplicationBibliotheque::Existe()) TApplicationBibliotheque::Instance().Terminate();
}

bool TEcranClient::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if (AObjet == FPanelSaisiePort) {
    if (AEvent->type() == QEvent::MouseButtonPress && EstEnSaisieDynamique()) {
      // A press on the field while an input runs abandons that input.
      TerminerSaisieDynamique(true);
      return true;
    }
    // The release stands for the click that opens the port input. Returning true keeps the panel
    // from handling it a second time.
    if (AEvent->type() == QEvent::MouseButtonRelease && FPanelSaisiePort->isEnabled()) {
      PanelSaisiePortDEnvoiUDPClick();
      return true;
    }
  }
  if (AObjet == FListeConnexionsDirectes && AEvent->type() == QEvent::Resize) {
    // Column "1" takes the width the others leave.
    const int n = FListeConnexionsDirectes->Liste()->NumeroColonneParNom(QStringLiteral("1"));
    // Number 0 means that no column has this name. A remaining width of 20 or less is not applied,
    // so a very narrow list does not crush the address column.
    if (n > 0) {
      const int largeur = FListeConnexionsDirectes->LargeurColonnePourRemplir(n);
      if (largeur > 20) FListeConnexionsDirectes->Liste()->SetLargeurColonneParNom(QStringLiteral("1"), largeur);
    }
  }
  for (int i = 0; i < 2; ++i) {
    const bool edit = AObjet == FEditAdresse[i] || AObjet == FEditPort[i] || AObjet == FEditDescription[i];
    if (!edit) continue;
    if (AEvent->type() == QEvent::FocusIn && AObjet == FEditPort[i] && FEditPort[i]->text().isEmpty())
      FEditPort[i]->setText(PortTcpServeurParDefaut);
    // Leaving one field saves both establishments with all their fields, whichever of them
    // changed.
    if (AEvent->type() == QEvent::FocusOut) EcrireEtablissements();
  }
  return QWidget::eventFilter(AObjet, AEvent);
}

// --- lists ---

void TEcranClient::RafraichirListes() {
  // Rebuilds both lists from their sources. The presence records are copied, so a row keeps its
  // content until the next refresh even if the table changes in between. Without a client or UDP
  // side the first list is simply empty, as is the second without a server list.
  FServeursVus.clear();
  if (TKrClient* client = Client()) {
    if (TCommunicationUdpClient* udp = client->CommunicationUdpClient()) {
      TXiServeurPresent& table = udp->TableServeursPresents();
      for (uint32_t n : table.ListeNumeros()) {
        const TypeServeurIP& s = table.Enregistrement(n);
        if (s.Visible) FServeursVus.push_back(s);
      }
    }
  }
  // Sorted by base name without regard to case. The sort is stable: two servers with the same name
  // keep the order of the presence table, and do not swap places from one refresh to the next.
  std::stable_sort(FServeursVus.begin(), FServeursVus.end(), [](const TypeServeurIP& a, const TypeServeurIP& b) {
    return ComparerTexteLocale(a.Fichier, b.Fichier, Qt::CaseInsensitive) < 0;
  });
  FServeursDirects = ServeursIP() ? ServeursIP()->NumerosEtablissement() : std::vector<uint32_t>{};
  // The row counts are set before EtatsSelection, which relies on the selected rows, and before
  // the redraw, which asks for the cells of each row.
  FListeConnections->Liste()->ActualiserNombreLignes(static_cast<int>(FServeursVus.size()), 0, 0);
  FListeConnexionsDirectes->Liste()->ActualiserNombreLignes(static_cast<int>(FServeursDirects.size()), 0, 0);
  EtatsSelection();
  FListeConnections->Liste()->InvaliderListe();
  FListeConnexionsDirectes->Liste()->InvaliderListe();
}

void TEcranClient::EtatsSelection() {
  TKrClient* client = Client();
  const int vus = FListeConnections->Liste()->NombreSelectionnees();
  const int directs = FListeConnexionsDirectes->Liste()->NombreSelectionnees();
  // Both lists count together: 1 and 0 or 0 and 1 enable the commands; 0 and 0, 2 and 0 or 1 and 1
  // do not. UDP must also be active, even for a server entered by address.
  const bool actif = (vus + directs == 1) && client && client->EstUdpActif();
  FBtnConnection->setEnabled(actif);
  FCmdConnexion->setEnabled(actif);
  FBtnCreerRaccourci->setEnabled(actif);
}

void TEcranClient::RafraichirEtat() {
  TKrClient* client = Client();
  FCmdActiverClient->setText(client && client->EstUdpActif() ? LoadResString(EcranClient_RS_DesactiverClient)
                                                             : LoadResString(EcranClient_RS_ActiverClient));
  // Parameters are modifiable on the relay.
  FPanelSaisiePort->setEnabled(true);
  FBtnDefaut->setVisible(true);
  // The discovered servers can be used without a client or in TCP connection mode 0; another mode
  // greys that list. The list of servers entered by address is not affected.
  const bool sortant = !client || client->GetModeConnexionTcp() == 0;
  FListeConnections->setEnabled(sortant);
  EtatsSelection();
}

// Gives a cell's text, whether it is italic and how many columns it covers. Rows count from 1, so
// row 1 is element 0 of FServeursVus, and a row out of range has no content.
TEcranClient::TCelluleVue TEcranClient::CelluleVue(int AColonne, int ALigne) const {
  if (ALigne < 1 || ALigne > static_cast<int>(FServeursVus.size())) return {};
  const TypeServeurIP& s = FServeursVus[static_cast<size_t>(ALigne - 1)];
  // A server that has not told its base shows its address, then a message over columns 2 and 3.
  // Column 3 therefore covers 0 columns and draws nothing, or it would write over the message.
  if (s.Fichier.isEmpty()) {
    switch (AColonne) {
      case 1: return {AdresseEnTexte(s.Adresse), true, 1};
      case 2: return {LoadResString(EcranClient_RS_ServeurIndetermine), true, 2};
      default: return {QString(), true, 0};
    }
  }
  switch (AColonne) {
    case 1: return {Format(QStringLiteral("%s : %d"), {s.Host, static_cast<int>(s.PortTCPEcoute)}), false, 1};
    case 2: return {s.Fichier, false, 1};
    default: return {TitreProduitVersion(s.VersionBase.VersTypeVersion(), 4), false, 1};
  }
}

void TEcranClient::DessinerVu(TQelCustomAbstractList* ASender, int ACol, int ARow, QRect& ARect) {
  auto* liste = static_cast<TQelStringList*>(ASender);
  // The content follows the column's name and not its place, so a column shown elsewhere keeps its
  // own texts. ACol counts from 0 and the displayed columns from 1.
  const int colonne = liste->NomColonneAffichee(ACol + 1).toInt();
  // Turns a row of the grid into a server row: with one fixed row, grid row 1 gives 1 - 1 + 1 = 1,
  // the first server, and the title row gives 0.
  const TCelluleVue vue = CelluleVue(colonne, ARow - liste->FixedRows() + 1);
  if (vue.Colonnes == 0) return;
  QRect rect = ARect;
  // A text over two columns gets the width of the next one as well, unless it is in the last
  // displayed column. The clip below takes this widened rectangle, so that the message is not cut
  // at the column's edge.
  if (vue.Colonnes > 1 && ACol + 1 < liste->ColCount()) rect.setRight(rect.right() + liste->ColWidths(ACol + 1) + 1);
  if (ASender->Canvas()) ASender->Canvas()->setClipRect(rect);
  ecran_client::Texte(ASender, rect, 5, vue.Texte, vue.Italique);
}

void TEcranClient::ListeConnectionsMouseMove(int X, int Y) {
  TQelStringList* liste = FListeConnections->Liste();
  const TListCoord cellule = liste->MouseToCell(X, Y);
  // The same conversion as in DessinerVu: the title row gives 0 and the empty area under the last
  // server gives more than the count, so neither gets the cursor of a data row.
  const int ligne = cellule.Y - liste->FixedRows() + 1;
  const bool donnee = cellule.X >= 0 && ligne >= 1 && ligne <= static_cast<int>(FServeursVus.size());
  if (donnee) {
    liste->setCursor(CurseurEcran(1));
    FCurseurDonnee = true;
  } else if (FCurseurDonnee) {
    // Only the cursor this screen set goes: the list's own (sizing) cursor stays.
    liste->unsetCursor();
    FCurseurDonnee = false;
  }
}

// --- commands ---

void TEcranClient::ConnecterA(const QString& AAdresse, const QString& APort) {
  // What a person typed (a row, an establishment, a setting) reaches the connection in decimal
  // form, never as the octal reading the resolver would give to leading zeros.
  const std::optional<QString> hote = TIPAddress::HoteSaisi(AAdresse);
  // An address that cannot be read stops here with a message: the connection information and the
  // relay's state stay unchanged.
  if (!hote) {
    AfficherMessage(true, LoadResString(EcranClient_RS_AdresseInvalide), QString(), GB_Information, BM_Ok);
    return;
  }
  if (const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion()) {
    connexion->SetAdresse(*hote);
    connexion->SetPort(APort);
  }
  // Comes last, so that whatever reacts to the new state finds the address and port already
  // written.
  if (const IPtr<IPersonnalisationRelais> personnalisation = GetPersonnalisationRelais()) personnalisation->SetEtat(2);
}

// Tells whether connecting is suspended, and shows the message itself, so callers only have to
// return on true. An end of 0 means no suspension; at the exact end time access is still refused,
// and it opens just after.
bool TEcranClient::AccesSuspendu() {
  if (!FGestionClient) return false;
  const TDateTime fin = FGestionClient->GetFinSuspension();
  if (fin == 0 || MaintenantDateTime() > fin) return false;
  AfficherMessageAvecDelai(LoadResString(EcranClient_RS_AccesSuspenduTexte) + QStringLiteral("\r\n") +
                               LoadResString(EcranClient_RS_Patienter),
                           LoadResString(EcranClient_RS_AccesSuspendu), KDelaiSuspension, GB_InformationOk, BM_Ok);
  return true;
}

// A discovered server comes first, then a server entered by address; with neither, a message says
// that none is chosen. The row is checked against the copied list because the index used below is
// the row minus 1.
void TEcranClient::Connecter() {
  if (AccesSuspendu()) return;
  TQelStringList* vus = FListeConnections->Liste();
  TQelStringList* directes = FListeConnexionsDirectes->Liste();
  if (vus->NombreSelectionnees() > 0) {
    const int ligne = vus->LigneSelectionnee(1);
    if (ligne < 1 || ligne > static_cast<int>(FServeursVus.size())) return;
    const TypeServeurIP& s = FServeursVus[static_cast<size_t>(ligne - 1)];
    // The version is known only for a discovered server, which announced it; the path for a server
    // entered by address leaves the version as it was.
    if (const IPtr<IInformationsConnexion> connexion = GetInformationsConnexion())
      connexion->SetVersion(s.VersionBase.VersTypeVersion());
    ConnecterA(AdresseEnTexte(s.Adresse), QString::number(s.PortTCPEcoute));
    return;
  }
  const uint32_t numero = directes->NombreSelectionnees() > 0 ? NumeroDirect(directes->LigneSelectionnee(1)) : 0;
  if (numero == 0 || !ServeursIP()) {
    AfficherMessage(true, LoadResString(EcranClient_RS_AucunServeur), QString(), GB_InformationOk, BM_Ok);
    return;
  }
  const TypeServeursIP& e = ServeursIP()->Enregistrement(numero);
  ConnecterA(e.NomMachine.VersString(), e.NomPort.VersString());
}

// The outside tab's buttons wait out a suspension as "Se connecter" does.
void TEcranClient::ButtonConnecterClick(int ATag) {
  if (AccesSuspendu()) return;
  // Tag 2 is the second establishment; another value means the first. The address and port come
  // from the fields as typed and trimmed, not from the saved list.
  const int i = ATag == 2 ? 1 : 0;
  ConnecterA(FEditAdresse[i]->text().trimmed(), FEditPort[i]->text().trimmed());
}

void TEcranClient::BtnCreerRaccourciClick() {
  QString nom;
  QString adresse;
  QString port;
  TQelStringList* vus = FListeConnections->Liste();
  TQelStringList* directes = FListeConnexionsDirectes->Liste();
  // Row 0 and number 0 mean nothing selected. The choice follows the order of Connecter: the
  // discovered server first, then the one entered by address.
  const int ligneVue = vus->NombreSelectionnees() > 0 ? vus->LigneSelectionnee(1) : 0;
  const uint32_t numero = directes->NombreSelectionnees() > 0 ? NumeroDirect(directes->LigneSelectionnee(1)) : 0;
  if (ligneVue >= 1 && ligneVue <= static_cast<int>(FServeursVus.size())) {
    const TypeServeurIP& s = FServeursVus[static_cast<size_t>(ligneVue - 1)];
    nom = LoadResString(EcranClient_RS_ConnexionBase) + u' ' + s.Fichier;
    adresse = AdresseEnTexte(s.Adresse);
    port = QString::number(s.PortTCPEcoute);
  } else if (numero != 0 && ServeursIP()) {
    const TypeServeursIP& e = ServeursIP()->Enregistrement(numero);
    nom = LoadResString(EcranClient_RS_ConnexionServeur) + u' ' + e.Designation.VersString();
    adresse = e.NomMachine.VersString();
    port = e.NomPort.VersString();
  } else {
    AfficherMessage(true, LoadResString(EcranClient_RS_AucunServeur), QString(), GB_InformationOk, BM_Ok);
    return;
  }
  const QString suffixe = LoadResString(EcranClient_RS_Avec) + LoadResString(EcranClient_RS_Le) + NomAfficheApplication();
  const QString description =
      LoadResString(EcranClient_RS_DescriptionRaccourci) + QStringLiteral(" \"") + adresse + u'"' + suffixe;
  // The shortcut starts this same program with the address and port as its arguments, in that
  // order. The suffix naming the application ends both the shortcut's name and its description.
  const int resultat = CreerRaccourci(nom + suffixe, QCoreApplication::applicationFilePath(), {adresse, port}, QString(),
                                      ER_Bureau, QString(), description, QString());
  MontrerResultatRaccourci(resultat);
}

void TEcranClient::MontrerResultatRaccourci(int AResultat) {
  QString texte;
  switch (AResultat) {
    case RR_Cree: texte = LoadResString(EcranClient_RS_RaccourciCree); break;
    case RR_Erreur: texte = LoadResString(EcranClient_RS_RaccourciImpossible); break;
    case RR_ExisteDeja: texte = LoadResString(EcranClient_RS_RaccourciExiste); break;
    // Another result shows no message at all.
    default: return;
  }
  AfficherMessage(true, texte, QString(), GB_InformationOk, BM_Ok);
}

void TEcranClient::BtnDefautClick() {
  TKrClient* client = Client();
  if (!client) return;
  // The caption is read back from the client after the reset, so the panel shows the port really
  // in use. The parameters are saved at once, so the reset outlives the program.
  client->RestaurerPortsServeur();
  if (FGestionClient) FGestionClient->EnregistrerParametres();
  FPanelSaisiePort->SetCaption(client->PortUdpServeur());
}

void TEcranClient::PanelSaisiePortDEnvoiUDPClick() {
  TKrClient* client = Client();
  if (!client) return;
  QString texte = client->PortUdpServeur();
  uint8_t derniere = 0;
  // The zone starts as the whole panel, and ZoneEdition adjusts it to the part where the input is
  // placed.
  QRect zone = FPanelSaisiePort->rect();
  FPanelSaisiePort->ZoneEdition(zone);
  // An input that is not confirmed leaves the port, the UDP side and the saved parameters as they
  // were.
  if (!SaisirPortDansRectangle(texte, KProtocoleUdp, FPanelSaisiePort, true, derniere, zone)) return;
  texte = texte.trimmed();
  FPanelSaisiePort->SetCaption(texte);
  // UDP is stopped before the port changes and started again after, so that it works on the new
  // port. If the start fails the new port is still kept and saved, and the refresh that follows
  // disables the connection commands while UDP is inactive.
  client->Desactiver(MDA_Silencieux, TransportUdp, false);
  client->DefinirPortUdpServeur(texte);
  try {
    (void)client->Activer(TransportUdp);
  } catch (const std::exception&) {
    // A port that cannot be bound: presence is not heard; the state says so.
  }
  RafraichirListes();
  RafraichirEtat();
  if (FGestionClient) FGestionClient->EnregistrerParametres();
}

void TEcranClient::OngletConnexionChange() {
  EcrireValeurClient(kConnexionExterieure, QString::number(FOngletConnexion->ActivePageIndex() == 1 ? 1 : 0));
}

void TEcranClient::EcrireEtablissements() {
  // Lets the events still waiting be handled before the fields are read. They may run other code
  // of this window, so the server list is fetched only afterwards.
  QCoreApplication::processEvents();
  TXiServeursIP* liste = ServeursIP();
  if (!liste) return;
  for (int i = 0; i < 2; ++i)
    liste->EcrireEtablissement(static_cast<uint32_t>(i + 1), FEditAdresse[i]->text().trimmed(),
                               FEditPort[i]->text().trimmed(), FEditDescription[i]->text().trimmed());
}

// Without a display the factory gives the client screen of its screenless base class, so callers
// need no test of their own. The caller owns the screen returned.
std::unique_ptr<IEcranClient> TFabriqueFenetresEcrans::CreerEcranClient() {
  if (!EcransDisponibles()) return TFabriqueFenetresSansEcran::CreerEcranClient();
  return std::make_unique<TEcranClient>();
}
