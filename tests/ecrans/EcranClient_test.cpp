// The client-connection screen and the about box as real widgets under the offscreen platform:
// a client endpoint whose presence table the tests fill, the connection information and the
// state machine of the relay, a temporary registry, the manual clock, message boxes caught.
#include "ecrans/EcranClient.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMetaObject>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <arpa/inet.h>

#include "communication/endpoints/KrClient.h"
#include "communication/transport/CommunicationUdp.h"
#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/FicheAPropos.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Possession.h"
#include "foundation/registry/Registre.h"
#include "relay/I_GestionClient.h"
#include "relay/InformationsConnexion.h"
#include "relay/PersonnalisationRelais.h"
#include "support/HorlogeManuelle.h"
#include "support/RegistreTemporaire.h"
#include "support/ui/Captures.h"
#include "support/ui/VerificationMenus.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/controls/KrbsSkinTabs.h"
#include "ui/controls/KrSkinPanel.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/listes/Curseurs.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"
#include "ui/menus/KrMainMenu.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/menus/MenuUtilitaires.h"
#include "ui/menus/StyleMenu.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/I_GestionSkin.h"

// The product information lives in a file of its own (its header and the toolkit's clash).
void InstallerInformationRelais(bool installer);

namespace {

// One caught message box. Delai stays 0 for a plain box and carries the delay of a timed one, so a
// test can tell from the log which of the two hooks was called.
struct TBoite {
  QString Texte, Titre;
  uint32_t Delai = 0;
};
// The log is a global because the hooks are plain function pointers and cannot capture a fixture.
// SetUp empties it; tests also clear it between two actions when they want to compare the messages
// of the second action alone.
std::vector<TBoite> Boites;
// The answer the caught boxes give.
int Reponse = MR_Yes;

// Stands in for a modal box: it logs the text and title and returns at once, where a real box
// would block the test waiting for a click. Reponse is read at the moment of the call, so a test
// must set it before triggering the action that asks.
int Capturer(bool, const QString& texte, const QString& titre, TypeGenreMessage, TypeBoutonsMessage, QObject*, int32_t,
             int32_t, int32_t, bool) {
  Boites.push_back({texte, titre, 0});
  return Reponse;
}
// Logs into the same vector as Capturer, so plain and timed boxes keep their relative order. It
// gives no answer, hence Reponse plays no part here.
void CapturerAvecDelai(const QString& texte, const QString& titre, uint32_t delai, TypeGenreMessage,
                       TypeBoutonsMessage, int32_t, bool) {
  Boites.push_back({texte, titre, delai});
}

// A client management reduced to what the tests drive: a real TKrClient endpoint, a suspension end
// they can set, and a count of the parameter saves. There is no module behind it, so GetModule
// returns null, and waiting messages are ignored.
class TGestionClientEssai : public TObjetInterfacable, public virtual IGestionClient {
 public:
  TGestionClientEssai() : TObjetInterfacable(true) {
    // The ports are in place before a screen receives this object. The creation row tests further
    // down expect 49300 as the text already present in the port field.
    Client->DefinirPortsServeurInitiaux(QStringLiteral("55000"), QStringLiteral("49300"));
    Client->RestaurerPortsServeur();
  }
  KR_INTERFACES(TObjetInterfacable, IGestionClient)
  TKrClient* GetClient() override { return Client.get(); }
  TDateTime GetFinSuspension() override { return FinSuspension; }
  TModuleClientRelais* GetModule() override { return nullptr; }
  void EnregistrerParametres() override { ++Enregistrements; }
  void AfficherMessageEnAttente() override {}
  // GetClient lends this object as a raw pointer while the ownership stays here, so the pointer
  // must not outlive the management object.
  TPossede<TKrClient> Client{Creer<TKrClient>()};
  TDateTime FinSuspension = 0;
  int Enregistrements = 0;
};

// Builds an IPv4 address from dotted text; inet_pton stores it in network byte order. The braces
// zero the rest of the structure, so the port stays 0: a server's listening port travels apart, in
// PortTCPEcoute.
sockaddr_in Adresse(const char* texte) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, texte, &a.sin_addr);
  return a;
}

// Surrounds each test with process-wide state: the two message hooks, the registry, the product
// information and two extensions. The screen is not handed Connexion or Personnalisation; it
// reaches them through the extension dictionary, and the tests read there what a connection
// attempt left behind.
class EcranClient : public ::testing::Test {
 protected:
  void SetUp() override {
    Boites.clear();
    Reponse = MR_Yes;
    // The previous hooks are kept before being replaced, otherwise TearDown would have nothing to
    // put back.
    FAvant = CrochetAfficherMessage;
    FAvantDelai = CrochetAfficherMessageAvecDelai;
    CrochetAfficherMessage = &Capturer;
    CrochetAfficherMessageAvecDelai = &CapturerAvecDelai;
    InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
    InstallerInformationRelais(true);
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationsConnexion::IID, IPtr<IInformationsConnexion>(Connexion.get()));
    TSingletonDictionnaireExtensions::AjouterExtension(IPersonnalisationRelais::IID,
                                                       IPtr<IPersonnalisationRelais>(Personnalisation.get()));
  }
  // Undoes SetUp in reverse order. The hooks come back last, so a box raised while the extensions
  // or the registry are being removed is still caught instead of opening.
  void TearDown() override {
    TSingletonDictionnaireExtensions::SupprimerExtension(IPersonnalisationRelais::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationsConnexion::IID);
    InstallerInformationRelais(false);
    FinaliserRegistre();
    CrochetAfficherMessage = FAvant;
    CrochetAfficherMessageAvecDelai = FAvantDelai;
  }

  // A server heard by presence.
  void Entendre(const char* adresse, const QString& fichier, const QString& host, uint16_t port,
                std::initializer_list<uint8_t> version) {
    // Writes straight into the client's presence table, with no network traffic. The number
    // follows the table's size: the first server gets 0 + 1 = 1, the second 2. An ASSERT that
    // fails here leaves this helper but does not stop the calling test.
    TXiServeurPresent& table = Gestion->Client->CommunicationUdpClient()->TableServeursPresents();
    TypeServeurIP s = TypeServeurIP::Nouveau(static_cast<int32_t>(table.NbArticles() + 1), Adresse(adresse));
    s.Fichier = fichier;
    s.Host = host;
    s.PortTCPEcoute = port;
    s.VersionBase.DepuisTypeVersion(TypeVersion::Creer(QList<uint8_t>(version), QStringLiteral("VELIMAR")));
    s.Visible = true;
    ASSERT_NE(table.CreerArticle(s), 0u);
  }
  [[nodiscard]] QStringList Textes() const {
    QStringList r;
    for (const TBoite& b : Boites) r << b.Texte;
    return r;
  }

  // Declaration order matters: members are built from top to bottom and destroyed from bottom to
  // top, so the temporary registry and the manual clock exist before the client objects and
  // outlive them.
  TRegistreTemporaire Registre;
  THorlogeManuelleInstallee Horloge;
  IPtr<TGestionClientEssai> Gestion{Creer<TGestionClientEssai>()};
  IPtr<TInformationsConnexion> Connexion{Creer<TInformationsConnexion>()};
  IPtr<TPersonnalisationRelaisVel> Personnalisation{Creer<TPersonnalisationRelaisVel>()};

 private:
  TypeAfficherMessage FAvant = nullptr;
  TypeAfficherMessageAvecDelai FAvantDelai = nullptr;
};

TEST_F(EcranClient, ServeursEntendusEtLeurVersion) {
  Entendre("192.0.2.5", QString(), QString(), 49300, {21, 0, 0, 15});
  Entendre("192.0.2.6", QStringLiteral("Lycée Jean Moulin"), QStringLiteral("poste-admin"), 49301, {21, 0, 0, 16});
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  ASSERT_EQ(ecran.ServeursVus().size(), 2u);
  // Without base name (sorted first): the address, and one italic cell over columns 2 and 3.
  EXPECT_EQ(ecran.CelluleVue(1, 1).Texte, QStringLiteral("192.0.2.5"));
  EXPECT_TRUE(ecran.CelluleVue(1, 1).Italique);
  EXPECT_EQ(ecran.CelluleVue(2, 1).Texte, QStringLiteral("Serveur indéterminé ..."));
  EXPECT_TRUE(ecran.CelluleVue(2, 1).Italique);
  // The merged cell reports a span of 2, and the cell it covers in column 3 reports 0, meaning
  // that nothing is drawn there on its own.
  EXPECT_EQ(ecran.CelluleVue(2, 1).Colonnes, 2);
  EXPECT_EQ(ecran.CelluleVue(3, 1).Colonnes, 0);
  // A server with a base name shows its host and port instead of its address, here "poste-admin :
  // 49301" and not 192.0.2.6. Its version differs from the program's (16 against 15) and is the
  // server's own in the third column.
  EXPECT_EQ(ecran.CelluleVue(1, 2).Texte, QStringLiteral("poste-admin : 49301"));
  EXPECT_EQ(ecran.CelluleVue(2, 2).Texte, QStringLiteral("Lycée Jean Moulin"));
  EXPECT_EQ(ecran.CelluleVue(3, 2).Texte, QStringLiteral("VELIMAR 2011 - 0.0.16"));
  EXPECT_EQ(ecran.size(), QSize(TEcranClient::KLargeur, TEcranClient::KHauteur));
  EXPECT_EQ(ecran.windowTitle(), QStringLiteral(" Relais VELIMAR 2011 - 0.0.15"));

  // The client's UDP transport is not active: a selected row connects nothing from the buttons.
  ASSERT_FALSE(Gestion->Client->EstUdpActif());
  // Coordinates are column then row. Row 0 is the header of this list, so row 1 is the first
  // server.
  ecran.ListeConnections()->Liste()->SelectionnerLigne({0, 1});
  EXPECT_EQ(ecran.ListeConnections()->Liste()->NombreSelectionnees(), 1);
  EXPECT_FALSE(ecran.BtnConnection()->isEnabled());
  EXPECT_FALSE(ecran.BtnCreerRaccourci()->isEnabled());
  EXPECT_FALSE(ecran.CmdConnexion()->isEnabled());

  // Gives the outside tab one row to show in the second capture. Page 0 is the establishment's tab
  // and page 1 the outside one.
  ASSERT_TRUE(ecran.CreerDirect(
      TypeServeursIP::De(false, 0, QStringLiteral("serveur.lycee"), QStringLiteral("49300"), QStringLiteral("Lycée"))));
  ecran.OngletConnexion()->SetActivePageIndex(0);
  EnregistrerCapture(ecran, QStringLiteral("ecran_client_etablissement"));
  ecran.OngletConnexion()->SetActivePageIndex(1);
  EnregistrerCapture(ecran, QStringLiteral("ecran_client_exterieur"));
}

TEST_F(EcranClient, SuspensionPuisConnexion) {
  Entendre("192.0.2.9", QStringLiteral("BASE"), QStringLiteral("serveur"), 49310, {21, 0, 0, 15});
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  // A TDateTime counts in days, so 60.0 / 86400.0 is sixty seconds from the present time.
  Gestion->FinSuspension = MaintenantDateTime() + 60.0 / 86400.0;
  ecran.ListeConnections()->Liste()->SelectionnerLigne({0, 1});
  ecran.Connecter();
  ASSERT_EQ(Boites.size(), 1u);
  EXPECT_EQ(Boites[0].Titre, QStringLiteral("Accès à la base suspendu !"));
  EXPECT_EQ(Boites[0].Delai, 10000u);
  EXPECT_TRUE(Boites[0].Texte.endsWith(QStringLiteral("Veuillez patienter avant de vous reconnecter.")));
  // State 0 and an empty address show that the refusal comes before anything is handed to the
  // relay, not after a connection has been started and cancelled.
  EXPECT_EQ(Personnalisation->GetEtat(), 0);
  EXPECT_TRUE(Connexion->GetAdresse().isEmpty());
  // The outside tab's buttons wait too.
  ecran.EditAdresseIP(1)->setText(QStringLiteral("etab.example"));
  ecran.EditPortTCP(1)->setText(QStringLiteral("49320"));
  ecran.ButtonConnecterClick(1);
  EXPECT_EQ(Boites.size(), 2u);
  EXPECT_EQ(Personnalisation->GetEtat(), 0);

  // The clock advances in milliseconds: 61 * 1000 goes one second past the sixty-second suspension
  // without any real waiting. The row selected earlier is still selected, so Connecter needs no
  // new selection, and the box count stays at 2.
  Horloge->Avancer(61 * 1000);
  ecran.Connecter();
  EXPECT_EQ(Boites.size(), 2u);
  EXPECT_EQ(Connexion->GetAdresse(), QStringLiteral("192.0.2.9"));
  EXPECT_EQ(Connexion->GetPort(), QStringLiteral("49310"));
  EXPECT_EQ(Personnalisation->GetEtat(), 2);

  // The state is put back to 0 so that the 2 expected below can come only from the outside button,
  // not from the connection just made.
  Personnalisation->SetEtat(0);
  ecran.ButtonConnecterClick(1);
  EXPECT_EQ(Connexion->GetAdresse(), QStringLiteral("etab.example"));
  EXPECT_EQ(Connexion->GetPort(), QStringLiteral("49320"));
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
}

TEST_F(EcranClient, ServeursParAdresseDoublonsEtSelection) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  const TypeServeursIP e =
      TypeServeursIP::De(false, 0, QStringLiteral("serveur.lycee"), QStringLiteral("49300"), QStringLiteral("Lycée"));
  EXPECT_TRUE(ecran.CreerDirect(e));
  ASSERT_EQ(ecran.ServeursDirects().size(), 1u);
  // This automatic selection is what lets Connecter work further down without an explicit choice
  // of row.
  EXPECT_EQ(ecran.ListeConnexionsDirectes()->Liste()->NombreSelectionnees(), 1) << "the new entry is selected";
  EXPECT_TRUE(Boites.empty());
  // The duplicate test compares address and port: "SERVEUR.LYCEE" equals "serveur.lycee" whatever
  // the case, and a different designation does not make a new entry. The call returns false and
  // leaves the list as it was.
  EXPECT_FALSE(ecran.CreerDirect(
      TypeServeursIP::De(false, 0, QStringLiteral("SERVEUR.LYCEE"), QStringLiteral("49300"), QStringLiteral("Autre"))));
  EXPECT_EQ(Textes(), QStringList{QStringLiteral("Cette adresse IP et ce port TCP sont déjà présents dans la liste ! ")});
  EXPECT_EQ(ecran.ServeursDirects().size(), 1u);

  // Connecting to the selected entry; with nothing selected, the message.
  ecran.Connecter();
  EXPECT_EQ(Connexion->GetAdresse(), QStringLiteral("serveur.lycee"));
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  ecran.ListeConnexionsDirectes()->Liste()->EffacerSelection();
  Boites.clear();
  ecran.Connecter();
  EXPECT_EQ(Textes(), QStringList{QStringLiteral("Aucun serveur sélectionné !")});

  // Deletion after confirmation.
  ecran.ListeConnexionsDirectes()->Liste()->SelectionnerLigne({0, 2});
  // The entry was selected in row 2 because the direct list has a header in row 0 and the creation
  // row in row 1. Its first server is therefore in row 2, its second in row 3.
  Boites.clear();
  // Reponse still has the MR_Yes set by SetUp, so the confirmation is accepted and the entry goes.
  ecran.SupprimerServeurDirect();
  EXPECT_EQ(Textes(), QStringList{QStringLiteral("Confirmez-vous la suppression de ce serveur de la liste ?")});
  EXPECT_TRUE(ecran.ServeursDirects().empty());
}

// The running input's field.
QLineEdit* Champ() { return dynamic_cast<QLineEdit*>(ControleDynamiqueSaisie()); }

// Runs the steps one per in-place input, each once its field is up over another cell than the
// previous step's (the inputs share one field; polling the loop).
void ParSaisie(std::shared_ptr<std::vector<std::function<void(QLineEdit*)>>> etapes, QRect precedent = QRect(),
               int essais = 2000) {
  // The in-place input runs its own event loop and its caller blocks meanwhile, so the steps must
  // be posted to the queue beforehand. Each pass posts the next one instead of calling it, which
  // keeps the stack flat and lets the input handle its events between two tries. The shared
  // pointer keeps the list of steps alive across the passes.
  QMetaObject::invokeMethod(
      qApp,
      [etapes, precedent, essais] {
        QLineEdit* champ = Champ();
        if (etapes->empty()) return;
        // Because one field serves all the cells, an unchanged geometry means the previous input
        // is still up. The empty default rectangle lets the first step start on any real field.
        // Two consecutive steps must therefore aim at different cells, otherwise the tries run out
        // and a failure is recorded.
        if (!champ || !EstEnSaisieDynamique() || champ->geometry() == precedent) {
          if (essais > 0)
            ParSaisie(etapes, precedent, essais - 1);
          else
            ADD_FAILURE() << "no input; steps left: " << etapes->size();
          return;
        }
        // The position is read before the step runs. The step usually ends with Enter, which can
        // move the shared field to the next cell; read afterwards, that new position would be
        // taken for the old one and the next step would wait in vain.
        const QRect ici = champ->geometry();
        auto etape = etapes->front();
        // The step is copied out and removed before it is called, so the list holds just what is
        // left to do and the function being run stays alive in the local copy.
        etapes->erase(etapes->begin());
        etape(champ);
        ParSaisie(etapes, ici, 2000);
      },
      Qt::QueuedConnection);
}

// The creation row through the keyboard: address, port and designation, each with Enter.
TEST_F(EcranClient, LaLigneDeCreationAuClavier) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  // With the offscreen platform nobody activates the window, and a Qt widget has the keyboard
  // focus only inside the active window.
  QApplication::setActiveWindow(&ecran);
  const auto creer = [&](const QString& adresse, const QString& designation) {
    auto etapes = std::make_shared<std::vector<std::function<void(QLineEdit*)>>>();
    etapes->push_back([adresse](QLineEdit* c) {
      QTest::keyClicks(c, adresse);
      QTest::keyClick(c, Qt::Key_Return);
    });
    etapes->push_back([](QLineEdit* c) {
      // The port field opens already filled, so Enter alone accepts it and moves on to the
      // designation.
      EXPECT_EQ(c->text(), QStringLiteral("49300"));
      QTest::keyClick(c, Qt::Key_Return);
    });
    etapes->push_back([&ecran, adresse, designation](QLineEdit* c) {
      // Address and port only fill the pending entry; the designation creates it.
      EXPECT_EQ(ecran.EntreeEnAttente().NomMachine.VersString(), adresse);
      EXPECT_EQ(ecran.EntreeEnAttente().NomPort.VersString(), QStringLiteral("49300"));
      EXPECT_EQ(ecran.EntreeEnAttente().Designation.VersString(), QString());
      QTest::keyClicks(c, designation);
      QTest::keyClick(c, Qt::Key_Return);
    });
    ParSaisie(etapes);
    // The steps are queued first because this call returns only when the row's inputs are over. An
    // empty list afterwards proves that the three fields were really visited.
    ecran.ListeConnexionsDirectes()->Liste()->EditionCreation({0, 1});
    EXPECT_TRUE(etapes->empty());
  };
  creer(QStringLiteral("lycee.example"), QStringLiteral("Lycee"));
  ASSERT_EQ(ecran.ServeursDirects().size(), 1u);
  const TypeServeursIP& e = ServeursIP()->Enregistrement(ecran.ServeursDirects().front());
  EXPECT_EQ(e.NomMachine.VersString(), QStringLiteral("lycee.example"));
  EXPECT_EQ(e.NomPort.VersString(), QStringLiteral("49300"));
  EXPECT_EQ(e.Designation.VersString(), QStringLiteral("Lycee"));
  EXPECT_TRUE(Boites.empty());
  // The second run goes through the three inputs as well: the duplicate, which differs only by
  // case, is refused once the designation is validated, not when the address is typed.
  creer(QStringLiteral("LYCEE.example"), QStringLiteral("Encore"));
  EXPECT_EQ(Textes(), QStringList{QStringLiteral("Cette adresse IP et ce port TCP sont déjà présents dans la liste ! ")});
  EXPECT_EQ(ecran.ServeursDirects().size(), 1u);
}

// The direct list's popup: one entry while a row is selected, deleting like the list's own delete
// (after the confirmation).
TEST_F(EcranClient, MenuContextuelDeLaListeDirecte) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  TKrSkinListe* skin = ecran.ListeConnexionsDirectes();
  TQelStringList* liste = skin->Liste();
  TKrSkinPopupMenu* menu = skin->GetMenuContextuel();
  // Each case starts with two entries. Answering no must leave 2 of them, answering yes 1.
  const struct {
    int Reponse;
    size_t Restants;
  } cas[] = {{MR_No, 2u}, {MR_Yes, 1u}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Reponse);
    for (const char* nom : {"a.example", "b.example"})
      (void)ecran.CreerDirect(TypeServeursIP::De(false, 0, QString::fromLatin1(nom), QStringLiteral("49300"), QString()));
    ASSERT_EQ(ecran.ServeursDirects().size(), 2u);
    // CreerDirect has just selected the last entry, so the selection has to be emptied before the
    // menu can be checked without one.
    liste->ViderSelection();
    ecran.ConstruireMenuContextuel();
    EXPECT_TRUE(menu->actions().isEmpty()) << "nothing selected, no entry";

    // A right click on the selected row opens the menu, built as it opens.
    liste->SelectionnerLigne({0, 3});
    // CellRect is relative to the list's client rectangle, whereas the event wants widget
    // coordinates, hence the added offset. Row 3 is the second server, b.example.
    const QPoint p = liste->CellRect(1, 3).center() + liste->RectangleClient().topLeft();
    QContextMenuEvent clic(QContextMenuEvent::Mouse, p, liste->mapToGlobal(p));
    QApplication::sendEvent(liste, &clic);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("supprimer  le serveur sélèctionné"));
    EXPECT_FALSE(TMenuUtilitaires::EstTitre(menu->actions().front()));
    menu->hide();
    Boites.clear();
    // The answer must be set before the trigger, because the confirmation box is answered during
    // that call.
    Reponse = c.Reponse;
    menu->actions().front()->trigger();
    EXPECT_EQ(Textes(), QStringList{QStringLiteral("Confirmez-vous la suppression de ce serveur de la liste ?")});
    ASSERT_EQ(ecran.ServeursDirects().size(), c.Restants);
    // The second row's entry went, the first stays.
    EXPECT_EQ(ServeursIP()->Enregistrement(ecran.ServeursDirects().front()).NomMachine.VersString(),
              QStringLiteral("a.example"));
    // The server table is shared by the whole program, so it is emptied for the next case to start
    // from nothing. This is done behind the screen's back, which is why its lists are refreshed
    // explicitly.
    ServeursIP()->Vider();
    ecran.RafraichirListes();
  }
}

// Over a data cell of the discovered list the mouse shows the list's cursor 1; elsewhere the
// default cursor.
TEST_F(EcranClient, CurseurSurLesServeursEntendus) {
  Entendre("192.0.2.20", QStringLiteral("BASE"), QStringLiteral("serveur"), 49300, {21, 0, 0, 15});
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  TQelStringList* liste = ecran.ListeConnections()->Liste();
  ASSERT_TRUE(CurseurCharge(1));
  // The reference picture identifies the cursor: the bitmap shape alone would be the same for any
  // other picture cursor.
  const QImage un = CurseurEcran(1).pixmap().toImage();
  // Expected and unexpected cells alternate on purpose in effect: each move has to change the
  // cursor, so a shape left over from the previous cell fails the case. Row 0 is the header and
  // row 2 lies below the single server.
  const struct {
    int Colonne, Ligne;
    bool Curseur1;
  } cas[] = {{1, 1, true}, {0, 0, false}, {2, 1, true}, {1, 2, false}, {0, 1, true}, {1, 0, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.Colonne << ", " << c.Ligne);
    const QPoint p = liste->CellRect(c.Colonne, c.Ligne).center() + liste->RectangleClient().topLeft();
    QMouseEvent mouvement(QEvent::MouseMove, p, liste->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(liste, &mouvement);
    if (c.Curseur1) {
      EXPECT_EQ(liste->cursor().shape(), Qt::BitmapCursor);
      EXPECT_EQ(liste->cursor().pixmap().toImage(), un);
    } else {
      EXPECT_EQ(liste->cursor().shape(), Qt::ArrowCursor);
    }
  }
}

// Drawing the direct list walks the key index through the list's current record (the
// establishment's entries only), and gives the record back as it was.
TEST_F(EcranClient, LesLignesDirectesParcourentLaListe) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  TXiServeursIP* serveurs = ServeursIP();
  for (const char* nom : {"c.example", "a.example", "b.example"})
    ASSERT_TRUE(ecran.CreerDirect(TypeServeursIP::De(false, 0, QString::fromLatin1(nom), QStringLiteral("49300"), QString())));
  ASSERT_TRUE(serveurs->EcrireEtablissement(1, QStringLiteral("0.example"), QStringLiteral("1"), QString()));
  ecran.RafraichirListes();
  // Leaves the shared current record on the establishment's entry. Drawing will move that record,
  // and the checks at the end compare its number and content with this starting point.
  ASSERT_TRUE(serveurs->ChercherEtablissement(1));
  const uint32_t courant = serveurs->Courant()->NumeroArticleCourant();

  TKrSkinListe* skin = ecran.ListeConnexionsDirectes();
  QStringList vus;
  // Wraps an event of the list, given as a pointer to member. The original handler is captured
  // before the assignment replaces it, then called, and the machine name of the current record is
  // noted at that very moment; a dash marks a row without a record.
  const auto enregistrer = [&, skin](auto TKrSkinListe::*AEvenement) {
    skin->*AEvenement = [&, original = skin->*AEvenement](TKrSkinListe* s, const TListCoord& c) {
      const bool trouve = original(s, c);
      vus << (trouve ? serveurs->Courant()->Contenu.NomMachine.VersString() : QStringLiteral("-"));
      return trouve;
    };
  };
  enregistrer(&TKrSkinListe::SurAccederAuPremier);
  enregistrer(&TKrSkinListe::SurAvancer);
  (void)skin->Liste()->grab();
  ASSERT_FALSE(vus.isEmpty());
  // The entries were created in the order c, a, b and are read in key order a, b, c. They fill
  // rows 2 to 4, which is why row 5 is used below as the first one without a record. Just the
  // first three readings are compared, as drawing may ask for further rows.
  EXPECT_EQ(vus.mid(0, 3), (QStringList{QStringLiteral("a.example"), QStringLiteral("b.example"),
                                        QStringLiteral("c.example")}));
  EXPECT_FALSE(vus.contains(QStringLiteral("0.example")));
  EXPECT_EQ(serveurs->Courant()->NumeroArticleCourant(), courant);
  EXPECT_EQ(serveurs->Courant()->Contenu.NomMachine.VersString(), QStringLiteral("0.example"));
  // No save is left pending on the record: whatever the drawing put aside has been restored.
  EXPECT_EQ(serveurs->Courant()->NbSauvegardes(), 0);
  // Past the establishment's entries there is no record for a row.
  EXPECT_FALSE(skin->SurAvancer(skin, {0, 5}));
}

// The title band's dark end under the program's name, and the skinned main menu.
TEST_F(EcranClient, BandeauEtMenu) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  const IPtr<IGestionSkin> skin = GetGestionSkin();
  // The expected colour follows the skin when one is installed and the reference colours
  // otherwise, so the check does not depend on a skin being present.
  const TJeuxCouleurs jeu = skin ? skin->GetJeuCouleursSkin(1) : JeuxCouleursReference();
  EXPECT_EQ(ecran.QelPanelOmbre1()->Color(), jeu.CouleurFoncee);
  EXPECT_EQ(ecran.QelPanelOmbre1()->parentWidget(), ecran.PanelTitre());
  EXPECT_TRUE(ecran.PanelTitre()->rect().contains(ecran.QelPanelOmbre1()->geometry()));
  EXPECT_EQ(ecran.LabelTitreVELIMAR()->parentWidget(), ecran.QelPanelOmbre1());
  EXPECT_EQ(ecran.LabelTitreVELIMAR()->text(), QStringLiteral("VELIMAR relais"));
  EXPECT_EQ(ecran.PanelTitre()->Caption(), QStringLiteral("Connexion à VELIMAR"));

  // The visible commands; every drop-down is drawn by the menu and the bar can be read.
  TKrMainMenu* menu = ecran.MenuClient();
  QStringList vus;
  for (QAction* haut : menu->actions()) {
    // Hidden entries and those without a drop-down are left out, and inactive commands get a
    // suffix. One comparison of the list then covers the texts, their order and their enabled
    // state.
    if (!haut->isVisible() || haut->menu() == nullptr) continue;
    vus << haut->text();
    for (QAction* a : haut->menu()->actions()) {
      if (!a->isVisible() || a->isSeparator()) continue;
      vus << QStringLiteral("  ") + a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (inactif)"));
    }
  }
  EXPECT_EQ(vus, (QStringList{QStringLiteral("&Connexion"), QStringLiteral("  Se connecter (inactif)"),
                              QStringLiteral("  &Quitter"), QStringLiteral("?"), QStringLiteral("  A propos ...")}));
  VerifierMenuPrincipalLisible(*menu, "client");
  EnregistrerCapture(*menu, QStringLiteral("ecran_client_barre_menu"));
  QMenu* connexion = menu->actions().front()->menu();
  // popup returns immediately, unlike exec, so the capture can be taken while the menu is open.
  connexion->popup(ecran.mapToGlobal(QPoint(0, 22)));
  EnregistrerCapture(*connexion, QStringLiteral("ecran_client_menu"));
  connexion->hide();
}

TEST_F(EcranClient, FermerPendantUneSaisieNeTermineQueLaSaisie) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  bool visibleApres = false;
  // Posted before the input starts, because PanelSaisiePortDEnvoiUDPClick blocks until the input
  // ends. The closure runs inside that input's loop.
  QMetaObject::invokeMethod(
      &ecran,
      [&] {
        ASSERT_TRUE(EstEnSaisieDynamique());
        ecran.close();
        // Noted right after close, while the input is still unwinding: this first close ends the
        // input and leaves the window open.
        visibleApres = ecran.isVisible();
      },
      Qt::QueuedConnection);
  ecran.PanelSaisiePortDEnvoiUDPClick();
  EXPECT_TRUE(visibleApres);
  EXPECT_FALSE(EstEnSaisieDynamique());
  EXPECT_FALSE(TApplicationBibliotheque::Instance().Terminated());
  EXPECT_EQ(Gestion->Enregistrements, 0) << "an abandoned input changes nothing";
  // Without an input, closing ends the program.
  ecran.close();
  EXPECT_TRUE(TApplicationBibliotheque::Instance().Terminated());
  // The terminated flag belongs to the single application object, so it is reset here, or later
  // tests would run in a program already ended.
  TApplicationBibliotheque::Instance().Reinitialiser();
}

TEST_F(EcranClient, OngletExterieurMemorise) {
  // Written before the screen is built: the page is expected as soon as the constructor returns,
  // without Afficher.
  EcrireValeurClient(QStringLiteral("Connexion Extérieure"), QStringLiteral("1"));
  {
    TEcranClient ecran;
    EXPECT_EQ(ecran.OngletConnexion()->ActivePageIndex(), 1);
    ecran.OngletConnexion()->SetActivePageIndex(0);
    // The page change is followed by an explicit call of its handler, which writes the new page to
    // the registry. The second screen below reads it back.
    ecran.OngletConnexionChange();
    EXPECT_EQ(LireValeurClient(QStringLiteral("Connexion Extérieure")), QStringLiteral("0"));
  }
  TEcranClient ecran;
  EXPECT_EQ(ecran.OngletConnexion()->ActivePageIndex(), 0);
  // The outside edits are written to the two outside entries.
  ecran.EditAdresseIP(2)->setText(QStringLiteral(" etab2.example "));
  ecran.EditPortTCP(2)->setText(QStringLiteral("49330"));
  // The spaces around the address are dropped on the way: " etab2.example " is stored as
  // "etab2.example". The number 2 given to the edit is also the number of the entry searched for
  // next.
  ecran.EcrireEtablissements();
  ASSERT_TRUE(ServeursIP()->ChercherEtablissement(2));
  EXPECT_EQ(ServeursIP()->Courant()->Contenu.NomMachine.VersString(), QStringLiteral("etab2.example"));
}

TEST_F(EcranClient, RaccourcisEtLeursMessages) {
  TEcranClient ecran;
  // Four result codes yield three messages, so one of them is silent. The exact list comparison
  // would reveal a fourth box.
  for (int resultat : {0, 1, 2, 3}) ecran.MontrerResultatRaccourci(resultat);
  EXPECT_EQ(Textes(), (QStringList{QStringLiteral("Raccourci créé !"), QStringLiteral("Impossible de créer le raccourci"),
                                   QStringLiteral("Le raccourci existe déjà")}));

  // A real launcher for the selected server, in a temporary desktop folder.
  QTemporaryDir dossier;
  const QByteArray home = qgetenv("HOME");
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  // Both variables must point into the temporary folder before the shortcut is created. HOME gives
  // the default desktop folder, and the user directory settings read from XDG_CONFIG_HOME could
  // otherwise send it elsewhere, onto the real desktop.
  qputenv("HOME", dossier.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (dossier.path() + QStringLiteral("/config")).toUtf8());
  QDir().mkpath(dossier.path() + QStringLiteral("/Desktop"));
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  ASSERT_TRUE(ecran.CreerDirect(
      TypeServeursIP::De(false, 0, QStringLiteral("10.1.2.3"), QStringLiteral("49300"), QStringLiteral("Collège"))));
  Boites.clear();
  ecran.BtnCreerRaccourciClick();
  // The second click finds the launcher of the first one: it reports it and adds no file, as the
  // count of 1 confirms.
  ecran.BtnCreerRaccourciClick();
  EXPECT_EQ(Textes(), (QStringList{QStringLiteral("Raccourci créé !"), QStringLiteral("Le raccourci existe déjà")}));
  const QStringList fichiers = QDir(dossier.path() + QStringLiteral("/Desktop")).entryList(QDir::Files);
  ASSERT_EQ(fichiers.size(), 1);
  // Just the beginning of the name is compared, with the designation of the server; the part after
  // "avec le " is left open.
  EXPECT_TRUE(fichiers.front().startsWith(QStringLiteral("Connexion au serveur Collège avec le ")));
  qputenv("HOME", home);
  // qgetenv returns an empty array for a variable that is not set, so an empty value is restored
  // by unsetting it rather than by defining it as empty.
  if (config.isEmpty())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(EcranClient, LaFabriqueDonneCetEcran) {
  TFabriqueFenetresEcrans fabrique;
  const std::unique_ptr<IEcranClient> ecran = fabrique.CreerEcranClient();
  EXPECT_NE(dynamic_cast<TEcranClient*>(ecran.get()), nullptr);
}

// The screen opens centred on the available screen (not at its top-left corner).
TEST_F(EcranClient, SOuvreCentreSurLEcran) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  // The comparison uses the frame, title bar included, against the area left free by the desktop.
  // Two pixels are tolerated since the centre of a QRect is rounded to whole pixels.
  const QRect zone = ecran.screen()->availableGeometry();
  EXPECT_LE((ecran.frameGeometry().center() - zone.center()).manhattanLength(), 2)
      << ecran.frameGeometry().x() << "," << ecran.frameGeometry().y();
  ecran.Masquer();
}

// --- the about box ---

TEST_F(EcranClient, APropos) {
  TFicheAPropos::DefinirMode(TFicheAPropos::KModeRelais);
  TFicheAPropos fiche;
  bool vu = false;
  // Posted before ShowModal, which blocks until the box closes; the checks run in its modal loop.
  // They use EXPECT and not ASSERT because a failed ASSERT would leave the closure before the
  // click on BtnFermer, and the box would stay open for good.
  QMetaObject::invokeMethod(
      &fiche,
      [&] {
        vu = true;
        EXPECT_EQ(fiche.Caption(), QStringLiteral("A propos de VELIMAR relais..."));
        EXPECT_EQ(fiche.LabelVersion()->text(), QStringLiteral(" Relais VELIMAR 2011 - 0.0.15"));
        EXPECT_EQ(fiche.ClientWidth(), 421);
        const QPoint o = fiche.OrigineClient();
        EXPECT_EQ(fiche.Image1()->geometry().topLeft() - o, QPoint(10, 5));
        EXPECT_EQ(fiche.Image1()->width(), 401);
        EXPECT_FALSE(fiche.Image1()->pixmap().isNull());
        EXPECT_GT(fiche.Image1()->pixmap().width(), 2) << "the picture AProposReseau is found";
        // QRect::bottom is the last row inside the rectangle, hence the + 1 before the 5 pixel
        // gap. A picture 100 high placed at 5 would end at 104 and put the panel at 110.
        EXPECT_EQ(fiche.PanelAPropos()->geometry().top() - o.y(), fiche.Image1()->geometry().bottom() + 1 - o.y() + 5);
        EXPECT_EQ(fiche.ClientHeight(), fiche.PanelAPropos()->geometry().bottom() + 1 - o.y() + 5);
        EnregistrerCapture(fiche, QStringLiteral("a_propos"));
        QTest::mouseClick(fiche.BtnFermer(), Qt::LeftButton);
      },
      Qt::QueuedConnection);
  fiche.ShowModal();
  EXPECT_TRUE(vu);
  EXPECT_FALSE(fiche.isVisible());
}

// Without its picture (missing, or a file that is no picture) the box shows no stand-in: the
// text panel takes the top.
TEST_F(EcranClient, AProposSansImage) {
  QTemporaryDir dossier;
  // The guard is set up before the root is changed, so the root is cleared on every way out,
  // including a failed ASSERT, and later tests do not look for pictures in a folder already
  // deleted.
  const auto racine = qScopeGuard([] { DefinirRacineImagesRessources(QString()); });
  DefinirRacineImagesRessources(dossier.path());
  // The order counts: the file written in the second pass stays in the folder, so the missing case
  // has to come first.
  for (const bool illisible : {false, true}) {
    SCOPED_TRACE(illisible ? "illisible" : "absente");
    if (illisible) {
      QFile f(dossier.filePath(QStringLiteral("APROPOSRESEAU.png")));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("pas une image");
    }
    TFicheAPropos fiche;
    bool vu = false;
    QMetaObject::invokeMethod(
        &fiche,
        [&] {
          vu = true;
          const QPoint o = fiche.OrigineClient();
          EXPECT_TRUE(fiche.Image1()->pixmap().isNull());
          EXPECT_FALSE(fiche.Image1()->isVisible());
          // The panel takes the very offset of 5 that the picture has when it is present, so no
          // gap is left above it.
          EXPECT_EQ(fiche.PanelAPropos()->geometry().top() - o.y(), 5);
          EXPECT_EQ(fiche.ClientHeight(), fiche.PanelAPropos()->geometry().bottom() + 1 - o.y() + 5);
          QTest::mouseClick(fiche.BtnFermer(), Qt::LeftButton);
        },
        Qt::QueuedConnection);
    fiche.ShowModal();
    EXPECT_TRUE(vu);
  }
}

}  // namespace

// Tab in the creation row validates the address and moves on to the port, as Enter does; while
// the row is in progress it shows the address typed, not the creation label.
TEST_F(EcranClient, TabDansLaLigneDeCreationPasseALaColonneSuivante) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  QApplication::setActiveWindow(&ecran);
  TQelStringList* liste = ecran.ListeConnexionsDirectes()->Liste();
  auto etapes = std::make_shared<std::vector<std::function<void(QLineEdit*)>>>();
  bool portSaisi = false;
  etapes->push_back([](QLineEdit* c) {
    QTest::keyClicks(c, QStringLiteral("010.9.9.9"));
    QTest::keyClick(c, Qt::Key_Tab);
  });
  etapes->push_back([&](QLineEdit* c) {
    portSaisi = true;
    EXPECT_EQ(c->text(), QStringLiteral("49300"));
    EXPECT_EQ(ecran.EntreeEnAttente().NomMachine.VersString(), QStringLiteral("10.9.9.9"));
    // The row in progress: the address in the first cell on a plain background, no label.
    const QImage image = liste->grab().toImage();
    EnregistrerCapture(image, QStringLiteral("ecran_client_creation_tab"));
    const QPoint origine = liste->RectangleClient().topLeft();
    const QRect adresse = liste->CellRect(0, 1).translated(origine);
    const QRect designation = liste->CellRect(2, 1).translated(origine);
    // Counts the pixels with a grey level under 100, which text drawn in a dark colour produces.
    // One pixel is left out on each side so that cell borders are not counted as text.
    const auto sombres = [&](const QRect& r) {
      int n = 0;
      for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x = r.left() + 1; x < r.right(); ++x) n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
      return n;
    };
    // The address must leave more than ten dark pixels in its cell, while the designation cell
    // must have none: a creation label still drawn there would show up in the count.
    EXPECT_GT(sombres(adresse), 10);
    EXPECT_EQ(sombres(designation), 0);
    EXPECT_EQ(QColor(image.pixel(designation.center())), QColor(Qt::white));
    QTest::keyClick(c, Qt::Key_Return);
  });
  etapes->push_back([](QLineEdit* c) {
    QTest::keyClicks(c, QStringLiteral("College"));
    QTest::keyClick(c, Qt::Key_Return);
  });
  ParSaisie(etapes);
  liste->EditionCreation({0, 1});
  EXPECT_TRUE(etapes->empty());
  EXPECT_TRUE(portSaisi);
  ASSERT_EQ(ecran.ServeursDirects().size(), 1u);
  const TypeServeursIP& e = ServeursIP()->Enregistrement(ecran.ServeursDirects().front());
  EXPECT_EQ(e.NomMachine.VersString(), QStringLiteral("10.9.9.9"));
  EXPECT_EQ(e.Designation.VersString(), QStringLiteral("College"));
  EXPECT_FALSE(liste->CreationEnCours);
}

// An address that is not four decimal parts is refused with a box; leading zeros are decimal
// when connecting too.
TEST_F(EcranClient, UneAdresseSaisieEstDecimaleOuRefusee) {
  TEcranClient ecran;
  ecran.AffecterGestionClient(Gestion.get());
  ecran.Afficher();
  QApplication::setActiveWindow(&ecran);
  auto etapes = std::make_shared<std::vector<std::function<void(QLineEdit*)>>>();
  // One step is enough: the refusal of the hexadecimal form ends the row, so no port input follows
  // and the call below returns.
  etapes->push_back([](QLineEdit* c) {
    QTest::keyClicks(c, QStringLiteral("0x0a.0.0.1"));
    QTest::keyClick(c, Qt::Key_Return);
  });
  ParSaisie(etapes);
  ecran.ListeConnexionsDirectes()->Liste()->EditionCreation({0, 1});
  EXPECT_TRUE(etapes->empty());
  EXPECT_EQ(Textes(), QStringList{QStringLiteral("Adresse invalide")});
  EXPECT_TRUE(ecran.ServeursDirects().empty());

  // Goes through the outside tab's first entry, which shows that the address rules of the creation
  // row hold on this path too.
  const auto connecter = [&](const QString& adresse) {
    ecran.EditAdresseIP(1)->setText(adresse);
    ecran.EditPortTCP(1)->setText(QStringLiteral("49300"));
    ecran.ButtonConnecterClick(1);
  };
  // Some address parsers read a leading zero as octal, which would turn 010 into 8. Here each part
  // is decimal, so the relay receives 10.0.0.1.
  connecter(QStringLiteral("010.000.000.001"));
  EXPECT_EQ(Connexion->GetAdresse(), QStringLiteral("10.0.0.1"));
  connecter(QStringLiteral("lycee.example"));
  EXPECT_EQ(Connexion->GetAdresse(), QStringLiteral("lycee.example"));
  // Three numeric parts are neither a full address nor accepted as a name. The relay keeps
  // lycee.example from the previous call, and the total of two boxes is made of the creation row's
  // refusal and this one.
  connecter(QStringLiteral("10.0.0"));
  EXPECT_EQ(Connexion->GetAdresse(), QStringLiteral("lycee.example"));
  EXPECT_EQ(Textes().size(), 2);
}
