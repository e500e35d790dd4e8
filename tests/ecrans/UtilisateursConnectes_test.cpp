/*
 * Tests the connected-users list without a network: a fake server holds the clients, the list
 * frame reads them through its action, and the tests look at the rows, cell texts, drawn pixels,
 * menu and questions that result. Each test first puts clients into the server's connected (TCP)
 * or present (UDP) list, then builds the frame, which fills its table as the action is attached; a
 * later change needs Actualiser. Disconnections are checked through the calls the fake server
 * logs. Tests that depend on time install a manual clock before taking any time from it.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "communication/security/XiConnexions.h"
#include "ecrans/ActionUtilisateursConnectes.h"
#include "ecrans/FrameUtilisateursConnectes.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/time/KrDateTime.h"
#include "support/HorlogeManuelle.h"
#include "support/ServeurTemoin.h"
#include "ui/graphics/GestionCacheImages.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"
#include "support/ui/Captures.h"
#include "support/ui/ReponsesMessages.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/skin/ImagesProgramme.h"

namespace {

// The port goes in as a host number and is stored in network order, as sockaddr_in requires.
sockaddr_in Adresse(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

// Builds a client whose texts can be foretold from its number: ident 3 gets port 5003 and the
// identity "Utilisateur 3". A parent equal to ident makes a root row, another one a child of that
// connection. The protocol is just recorded here; the test itself chooses which server list
// receives the client.
TypeClientIP Client(int32_t ident, int32_t parent, TypeGenreProcess genre, TypeStatutConnection statut,
                    TypeDefinitionProtocole proto = TypeDefinitionProtocole::TCP) {
  TypeClientIP c;
  c.Adresse = Adresse("10.0.0.7", 5000 + static_cast<uint16_t>(ident));
  c.IdentConnexion = ident;
  c.IdentConnexionParent = parent;
  c.GenreClient = genre;
  c.Statut = statut;
  c.Proto = proto;
  c.StrIdentiteClient = QStringLiteral("Utilisateur %1").arg(ident);
  return c;
}

// Holds the fake server that a test and its frame share: the test adds clients to it directly and
// reads back the calls the frame caused.
class UtilisateursConnectes : public ::testing::Test {
 protected:
  // A new server for each test, so neither clients nor logged calls pass from one test to the
  // next.
  void SetUp() override { Serveur = IPtr<TServeurTemoin>(Creer<TServeurTemoin>()); }

  // The page's list frame over the fake server.
  std::unique_ptr<TFrameUtilisateurConnecte> Frame() {
    // Attaching the action is what fills the table: the tests read rows straight after this call,
    // with no Actualiser. Clients added later stay out of the table until Actualiser is called.
    auto frame = std::make_unique<TFrameUtilisateurConnecte>();
    frame->AffecterAction(IPtr<IActionAffichageUtilisateurConnecte>(
        Creer<TActionUtilisateursConnectesServeur>(IPtr<IServeur>(Serveur), false)));
    return frame;
  }
  // The list frame shown 900 px wide with its one row: the state column's cell of that row (in the
  // list's client area) and the list's picture.
  struct TEtatAffiche {
    // Owns the widgets. Liste points into this frame, so the structure must be kept for as long as
    // the list is used.
    std::unique_ptr<TFrameUtilisateurConnecte> Frame;
    TQelStringList* Liste;
    QRect Cellule;
    QImage Image;
    QPoint Origine;  // the cell's top left corner in Image
  };
  TEtatAffiche AfficherEtat() {
    TEtatAffiche r{Frame(), nullptr, {}, {}, {}};
    // The size and the panel's geometry are set before the frame is shown and the cell measured,
    // as the pixel positions checked by the tests depend on this layout.
    r.Frame->resize(900, 200);
    r.Frame->PanelUtilisateursConnectes()->setGeometry(r.Frame->rect());
    r.Frame->show();
    r.Liste = r.Frame->ListeConnections()->Liste();
    // The display position counts from 1 while CellRect wants a column from 0, hence the - 1. The
    // row index FixedRows() is the first one under the titles, so the client under test has to be
    // the first row.
    const int colonne = r.Liste->PositionAffichageColonne(r.Liste->NumeroColonneParNom(QStringLiteral("EtatCnx"))) - 1;
    r.Cellule = r.Liste->CellRect(colonne, r.Liste->FixedRows());
    r.Image = r.Liste->grab().toImage();
    // CellRect is relative to the list's client area but the picture covers the whole widget, so
    // the client area's own offset is added.
    r.Origine = r.Liste->RectangleClient().topLeft() + r.Cellule.topLeft();
    return r;
  }
  // Finds a row by its connection number, not its place in the list. The result refers to the
  // table's own row, so a test that wants to alter it makes a copy first.
  const TypeAffUtilisateurConnecte& Ligne(const TFrameUtilisateurConnecte& f, uint32_t ident) {
    const auto* l = f.Table().LigneParIdent(ident);
    EXPECT_NE(l, nullptr) << ident;
    // EXPECT_NE doesn't stop the test, so a missing row gives this empty one rather than a null
    // dereference.
    static TypeAffUtilisateurConnecte vide;
    return l ? *l : vide;
  }

  IPtr<TServeurTemoin> Serveur;
};

}  // namespace

TEST_F(UtilisateursConnectes, UnRelaisCompteSesConnexions) {
  // Relays 1 (no child), 2 (one) and 3 (three children).
  Serveur->ClientsConnectes.CreerArticle(Client(1, 1, GP_Relais, AutoriseModif));
  Serveur->ClientsConnectes.CreerArticle(Client(2, 2, GP_Relais, AutoriseModif));
  Serveur->ClientsConnectes.CreerArticle(Client(20, 2, GP_Client, AutoriseModif));
  Serveur->ClientsConnectes.CreerArticle(Client(3, 3, GP_Relais, AutoriseModif));
  // Seven rows in all, in the order 1, 2, 20, 3, 30, 31, 32: the positions read below, which count
  // from 1, follow from it.
  for (int i : {30, 31, 32}) Serveur->ClientsConnectes.CreerArticle(Client(i, 3, GP_Client, AutoriseConsult));
  auto frame = Frame();
  const auto& t = frame->Table();
  const struct {
    uint32_t Ident;
    const char* Texte;
  } cas[] = {{1, "Relais (aucune connexion)"}, {2, "Relais (1 connexion)"}, {3, "Relais (3 connexions)"}};
  // The caller counts the children and passes the number to the text, so 0, 1 and 3 children try
  // the "aucune", singular and plural wordings.
  for (const auto& c : cas) {
    const auto& l = Ligne(*frame, c.Ident);
    EXPECT_EQ(TexteNomUtilisateur(l, static_cast<int>(t.Enfants(l).size())), QString::fromUtf8(c.Texte));
    EXPECT_EQ(TexteBase(l), QStringLiteral("-"));
    EXPECT_EQ(TexteEtatConnexion(l, false), QStringLiteral("Connecté"));
  }
  // Each relay is followed by its children; a child's machine has no port.
  EXPECT_EQ(t.NombreAffiches(), 7);
  EXPECT_EQ(t.LigneAffichee(3)->IdentConnexion, 20u);
  EXPECT_EQ(t.LigneAffichee(5)->IdentConnexion, 30u);
  EXPECT_EQ(Ligne(*frame, 3).Poste, QStringLiteral("10.0.0.7:5003"));
  EXPECT_EQ(Ligne(*frame, 31).Poste, QStringLiteral("10.0.0.7"));
  EXPECT_FALSE(Ligne(*frame, 31).EstRacine());
  // Collapsing a relay hides its children until the next fill.
  frame->ListeConnections()->SurRequeteModification(frame->ListeConnections(), {0, 1 + 4});
  // The fourth row, relay 3, was collapsed: its three children go, 7 - 3 = 4, and the relay itself
  // stays.
  EXPECT_EQ(t.NombreAffiches(), 4);
  frame->Actualiser();
  EXPECT_EQ(t.NombreAffiches(), 7);
}

TEST_F(UtilisateursConnectes, PresenceUdpEtTextesDesCellules) {
  TypeClientIP udp = Client(9, 9, GP_Client, NonAutorise, TypeDefinitionProtocole::UDP);
  // The trailing space is deliberate: the expected "poste-9  : 5009" has two spaces, one from the
  // name, kept as it is, and one from the " : " separator.
  udp.Host = QStringLiteral("poste-9 ");
  Serveur->ClientsPresents.CreerArticle(udp);
  TypeClientIP c = Client(4, 4, GP_Client, AutoriseModif);
  c.StrBaseDemandee = QStringLiteral("2025");
  Serveur->ClientsConnectes.CreerArticle(c);
  auto frame = Frame();
  const auto& u = Ligne(*frame, 9);
  EXPECT_EQ(TexteEtatConnexion(u, false), QStringLiteral("Choix d'une base"));
  EXPECT_EQ(TexteBase(u), QStringLiteral("-"));
  EXPECT_EQ(TexteMode(u), QStringLiteral("-"));
  EXPECT_EQ(u.Poste, QStringLiteral("poste-9  : 5009"));
  EXPECT_EQ(frame->Table().LigneAffichee(2)->IdentConnexion, 9u);  // UDP rows after the TCP ones

  // A copy, so the cases below can change its fields one after the other without touching the
  // table.
  TypeAffUtilisateurConnecte l = Ligne(*frame, 4);
  const struct {
    TypeGenreBaseDemandee Genre;
    const char* Base;
    const char* Texte;
  } bases[] = {{GBD_BasePubliee, "2025", "2025"},
               {GBD_BaseAnneePrecedente, "2025", "Année 2025"},
               {GBD_BaseArchive, "2025", "Archive du 2025"},
               {GBD_BaseSauvegarde, "2025", "Sauvegarde du 2025"},
               {GBD_BasePubliee, "", "Non disponible"}};
  // The kind of base chooses the words put before the name; the last case shows that an empty name
  // gives "Non disponible".
  for (const auto& b : bases) {
    l.GenreBaseDemandee = b.Genre;
    l.StrBase = QString::fromUtf8(b.Base);
    EXPECT_EQ(TexteBase(l), QString::fromUtf8(b.Texte));
  }
  const char* modes[] = {"Administratif", "Enseignant", "Vie scolaire", ""};
  // The index is the user kind itself: 0 to 2 have a name, and 3, which has none, gives an empty
  // text.
  for (uint8_t m = 0; m < 4; ++m) {
    l.GenreUtilisateur = m;
    EXPECT_EQ(TexteMode(l), QString::fromUtf8(modes[m]));
  }
  const struct {
    TypeStatutConnection Statut;
    bool Exclusif;
    const char* Texte;
  } etats[] = {{AutoriseModif, false, "Connecté en modification"},
               {AutoriseConsult, false, "Connecté en consultation"},
               {DemandeInvite, false, "Connexion en cours"},
               {AutoriseModifRestreinte, true, "En consultation temporaire"},
               {AutoriseConsult, true, "Connecté en consultation"}};
  // The exclusive flag doesn't change every state: AutoriseConsult reads the same with and without
  // it, while AutoriseModifRestreinte with it reads as a temporary consultation.
  for (const auto& e : etats) {
    l.Statut = e.Statut;
    EXPECT_EQ(TexteEtatConnexion(l, e.Exclusif), QString::fromUtf8(e.Texte));
  }
  l.StrIdentite.clear();
  EXPECT_EQ(TexteNomUtilisateur(l, 0), QStringLiteral("Non disponible"));
}

TEST_F(UtilisateursConnectes, DureesSurLHorlogeManuelle) {
  THorlogeManuelleInstallee horloge(QDateTime(QDate(2026, 3, 5), QTime(14, 0, 0)));
  const TDateTime maintenant = MaintenantDateTime();
  TypeAffUtilisateurConnecte l;
  l.Statut = AutoriseModif;
  // Times are counted in days, so a second is 1/86400. The first case is one day plus 7384
  // seconds, which reads "1 jour" and 02:03:04, with no space between them.
  const double seconde = 1.0 / 86400.0;
  const struct {
    double Age;
    const char* Texte;
  } cas[] = {{1 + (2 * 3600 + 3 * 60 + 4) * seconde, "1 jour02:03:04"},
             {3 + (2 * 3600 + 3 * 60 + 4) * seconde, "3 jours02:03:04"},
             {(2 * 3600 + 3 * 60 + 4) * seconde, "02:03:04"},
             {-3600 * seconde, "00:00:00"}};  // a connection time in the future
  for (const auto& c : cas) {
    l.HeureConnexion = maintenant - c.Age;
    EXPECT_EQ(TexteDuree(l, maintenant), QString::fromUtf8(c.Texte)) << c.Texte;
  }
  l.Statut = DemandeModif;
  EXPECT_EQ(TexteDuree(l, maintenant), QString());
  // The status is still DemandeModif, which gave an empty text just above: a zero connection time
  // therefore comes before the status and gives "-".
  l.HeureConnexion = 0;
  EXPECT_EQ(TexteDuree(l, maintenant), QStringLiteral("-"));
}

TEST_F(UtilisateursConnectes, BarreDeChargementProportionnelleEtBornee) {
  // Width times received over size, rounded down: 160 * 1 / 4 = 40.
  EXPECT_EQ(LargeurBarreChargement(1, 4, 160), 40);
  // The exact value is just under 160, so rounding down gives 159; the product with 160 doesn't
  // fit in 32 bits.
  EXPECT_EQ(LargeurBarreChargement(INT32_MAX - 1, INT32_MAX, 160), 159);  // no overflow
  // More received than expected stops at the full width; below, a negative count or a zero size
  // gives 0, with no division by that zero.
  EXPECT_EQ(LargeurBarreChargement(8, 4, 160), 160);
  EXPECT_EQ(LargeurBarreChargement(-5, 4, 160), 0);
  EXPECT_EQ(LargeurBarreChargement(1, 0, 160), 0);

  TypeClientIP c = Client(4, 4, GP_Client, AutoriseModif);
  c.InfosEmissionFichier.Taille = 4;
  c.InfosEmissionFichier.NbRecu = 1;
  Serveur->ClientsConnectes.CreerArticle(c);
  const TEtatAffiche a = AfficherEtat();
  // Fatal on purpose: the pixel columns below hold just for a cell of 160, where one part received
  // out of 4 fills 40 pixels.
  ASSERT_EQ(a.Cellule.width(), 160);
  EnregistrerCapture(*a.Frame, QStringLiteral("utilisateurs-chargement"));
  const QImage& image = a.Image;
  const QPoint origine = a.Origine;
  const QColor moyen = VersQColor(JeuxCouleursListe(a.Liste).CouleurMoyen2);
  const int y = origine.y() + a.Cellule.height() - 2;  // below the text
  // The bar covers columns 0 to 39 of the cell: 39 is its last coloured pixel and 40 the first
  // white one.
  EXPECT_EQ(image.pixelColor(origine.x() + 1, y), moyen);
  EXPECT_EQ(image.pixelColor(origine.x() + 39, y), moyen);
  EXPECT_EQ(image.pixelColor(origine.x() + 40, y), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(origine.x() + 158, y), QColor(Qt::white));
}

// A connection held in exclusive mode shows the red lock 15 px from the state cell's right edge,
// 2 px from its top, its magenta background transparent.
TEST_F(UtilisateursConnectes, LeVerrouRougeDuModeExclusifSurLeFondDeLaCellule) {
  IPtr<IGestionCacheImages> cache(Creer<TGestionCacheImages>());
  // The dictionary outlives the test, so the image cache registered here is removed on the last
  // line.
  TSingletonDictionnaireExtensions::AjouterExtension<IGestionCacheImages>(IGestionCacheImages::IID, cache);
  TypeClientIP c = Client(4, 4, GP_Client, AutoriseModif);
  c.ModeExclusif = true;
  c.ModeExclusifVerrouille = true;
  Serveur->ClientsConnectes.CreerArticle(c);
  const TEtatAffiche a = AfficherEtat();
  EnregistrerCapture(*a.Frame, QStringLiteral("utilisateurs-verrou"));
  const QImage& image = a.Image;
  const QPoint verrou = a.Origine + QPoint(a.Cellule.width() - 15, 2);
  const QColor fond = image.pixelColor(verrou + QPoint(0, 0));  // the picture's magenta corner
  int rouges = 0;
  // Goes over the 13 by 13 square of the lock: no pixel may keep the magenta, and more than 20
  // must have the exact lock red, which proves that the picture was drawn at all.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      const QColor pixel = image.pixelColor(verrou + QPoint(x, y));
      EXPECT_NE(pixel, QColor(255, 0, 255)) << x << "," << y;
      if (pixel == VersQColor(KRougeVerrou)) ++rouges;
    }
  EXPECT_GT(rouges, 20);
  // The pixel just left of the picture is plain cell, so equality means that the corner lets the
  // background through.
  EXPECT_EQ(fond, image.pixelColor(verrou - QPoint(1, 0)));  // the cell's own background there
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionCacheImages::IID);
}

TEST_F(UtilisateursConnectes, QuestionsDeDeconnexionSelonLaLigne) {
  Serveur->ClientsConnectes.CreerArticle(Client(1, 1, GP_ServeurHttp, AutoriseModif));
  Serveur->ClientsConnectes.CreerArticle(Client(2, 2, GP_Relais, AutoriseModif));
  Serveur->ClientsConnectes.CreerArticle(Client(3, 3, GP_Client, DemandeModif));
  Serveur->ClientsConnectes.CreerArticle(Client(4, 4, GP_Client, AutoriseConsult));
  // UDP clients come after the TCP ones, so this one is at position 5.
  Serveur->ClientsPresents.CreerArticle(Client(9, 9, GP_Client, NonAutorise, TypeDefinitionProtocole::UDP));
  auto frame = Frame();
  TQelStringList* liste = frame->ListeConnections()->Liste();
  const struct {
    int Position;
    const char* Question;  // none: nothing asked nor done
    int Deconnecte;
  } cas[] = {{1, "Voulez-vous vraiment déconnecter le Serveur HTTP ?", 1},
             {2, "Voulez-vous vraiment déconnecter le Relais ?", 2},
             {3, nullptr, 0},
             {4, "Voulez-vous vraiment déconnecter l'utilisateur 'Utilisateur 4' ?", 4},
             {5, nullptr, 0}};
  // Positions 3 (DemandeModif) and 5 (UDP) can't be disconnected: neither a question nor a call is
  // expected. For the others, the question depends on the kind of client.
  for (const auto& c : cas) {
    TReponsesMessages boites;
    // The log adds up over the cases, so it is emptied before each one; the selection is too, or
    // the case would count as several rows.
    Serveur->Appels.clear();
    liste->ViderSelection();
    liste->AjouterLigneSelection(c.Position);
    frame->ListeConnectionsSurSuppression();
    EXPECT_EQ(boites.Textes, c.Question ? QStringList{QString::fromUtf8(c.Question)} : QStringList()) << c.Position;
    EXPECT_EQ(Serveur->Appels, c.Deconnecte ? QStringList{QStringLiteral("DeconnecterClient(%1,2)").arg(c.Deconnecte)}
                                            : QStringList());
  }
  // Several rows: one question; only the rows that may be are disconnected, last selected first.
  TReponsesMessages boites;
  Serveur->Appels.clear();
  liste->ViderSelection();
  for (int p : {2, 3, 4, 5}) liste->AjouterLigneSelection(p);
  frame->ListeConnectionsSurSuppression();
  EXPECT_EQ(boites.Textes, QStringList{QStringLiteral("Voulez-vous vraiment déconnecter les utilisateurs sélectionnés ?")});
  // Of the selected rows 2, 3, 4 and 5, the third and fifth are skipped; 4 goes before 2.
  EXPECT_EQ(Serveur->Appels,
            (QStringList{QStringLiteral("DeconnecterClient(4,2)"), QStringLiteral("DeconnecterClient(2,2)")}));
  // "Non" disconnects nothing.
  TReponsesMessages non({7});
  Serveur->Appels.clear();
  frame->ListeConnectionsSurSuppression();
  EXPECT_TRUE(Serveur->Appels.isEmpty());
}

TEST_F(UtilisateursConnectes, LaDeconnexionVisLesConnexionsChoisiesAvantLaQuestion) {
  Serveur->ClientsConnectes.CreerArticle(Client(4, 4, GP_Client, AutoriseModif));
  auto frame = Frame();
  TQelStringList* liste = frame->ListeConnections()->Liste();
  liste->AjouterLigneSelection(1);
  TReponsesMessages boites;
  // While the box is open, user 4 leaves and user 5 takes its place in the list.
  boites.Pendant = [&] {
    // Client 5 now stands at position 1, where 4 was when the question was asked.
    Serveur->ClientsConnectes.Vider();
    Serveur->ClientsConnectes.CreerArticle(Client(5, 5, GP_Client, AutoriseModif));
    frame->Actualiser();
  };
  frame->ListeConnectionsSurSuppression();
  EXPECT_EQ(boites.Textes.size(), 1);
  // Looking up position 1 again after the answer would disconnect user 5, whom nobody chose. User
  // 4 has left, so no call at all is expected.
  EXPECT_TRUE(Serveur->Appels.isEmpty()) << Serveur->Appels.join(QLatin1Char(' ')).toStdString();
}

TEST_F(UtilisateursConnectes, MenuContextuelEtBulle) {
  Serveur->ClientsConnectes.CreerArticle(Client(2, 2, GP_Relais, AutoriseModif));
  TypeClientIP verrou = Client(4, 4, GP_Client, AutoriseModif);
  verrou.ModeExclusifVerrouille = true;
  // Qt menus take a single & as a shortcut mark, so the entry must double it to show the name as
  // it is.
  verrou.StrIdentiteClient = QStringLiteral("Martin & Fils");
  Serveur->ClientsConnectes.CreerArticle(verrou);
  Serveur->ClientsPresents.CreerArticle(Client(9, 9, GP_Client, NonAutorise, TypeDefinitionProtocole::UDP));
  auto frame = Frame();
  TKrSkinListe* skin = frame->ListeConnections();
  TQelStringList* liste = skin->Liste();
  // Selects one row, or none for position 0, rebuilds the menu and returns its entries' texts,
  // marking the disabled ones. The selection stays in place after the call.
  const auto entrees = [&](int position) {
    liste->ViderSelection();
    if (position > 0) liste->AjouterLigneSelection(position);
    frame->ConstruireMenuContextuel();
    QStringList textes;
    for (QAction* a : skin->GetMenuContextuel()->actions())
      textes << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (inactif)"));
    return textes;
  };
  EXPECT_EQ(entrees(0), QStringList());
  EXPECT_EQ(entrees(1), QStringList{QStringLiteral("déconnecter le Relais")});
  EXPECT_EQ(entrees(2), QStringList{QStringLiteral("déconnecter l'utilisateur Martin && Fils")});
  EXPECT_EQ(entrees(3), QStringList{QStringLiteral("déconnecter l'utilisateur - (inactif)")});
  // Row 3 is still selected from the last call above, so adding row 1 makes two and the entry
  // turns plural.
  liste->AjouterLigneSelection(1);
  frame->ConstruireMenuContextuel();
  EXPECT_EQ(skin->GetMenuContextuel()->actions().at(0)->text(), QStringLiteral("déconnecter les utilisateurs sélectionnés"));

  // The hint needs both the state column and a row with ModeExclusifVerrouille: position 2 is that
  // client, position 1 the relay without it.
  EXPECT_TRUE(skin->SurAutoriserHint(skin, 2, QStringLiteral("EtatCnx")));
  EXPECT_FALSE(skin->SurAutoriserHint(skin, 1, QStringLiteral("EtatCnx")));
  EXPECT_FALSE(skin->SurAutoriserHint(skin, 2, QStringLiteral("Base")));
  QString colonne;
  int largeur = 0;
  EXPECT_EQ(skin->SurAccederHint(skin, 1, 2, colonne, largeur),
            QStringLiteral("L'état de la connexion de ce client empêche le passage en mode exclusif"));
  liste->ViderSelection();
  EXPECT_EQ(skin->SurAccederInfoFantome(skin, 0, 0), QStringLiteral("???"));
}

namespace {
// Counts the paintings of a widget.
class TCompteurPeintures : public QObject {
 public:
  int Nombre = 0;
  bool eventFilter(QObject*, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Paint) ++Nombre;
    // False lets the event go on to the list, which still has to paint itself.
    return false;
  }
};
}  // namespace

// The "Durée" column counts by itself while the page is shown: every second the list is drawn
// again, on the program's clock; hidden, nothing runs.
TEST_F(UtilisateursConnectes, LaDureeCompteTantQueLaPageEstAffichee) {
  THorlogeManuelleInstallee horloge(QDateTime(QDate(2026, 3, 5), QTime(14, 0, 0)));
  TypeClientIP c = Client(4, 4, GP_Client, AutoriseModif);
  // Taken from the manual clock, so the duration starts at exactly zero.
  c.HeureConnexion = MaintenantDateTime();
  Serveur->ClientsConnectes.CreerArticle(c);
  auto frame = Frame();
  frame->resize(900, 200);
  frame->PanelUtilisateursConnectes()->setGeometry(frame->rect());
  EXPECT_FALSE(frame->DureesEnCours());
  frame->show();
  // Lets the first paintings happen before the counter is installed, so they aren't counted.
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame->DureesEnCours());
  TQelStringList* liste = frame->ListeConnections()->Liste();
  TCompteurPeintures peintures;
  liste->installEventFilter(&peintures);
  for (int seconde = 1; seconde <= 15; ++seconde) {
    const int avant = peintures.Nombre;
    horloge->Avancer(1000);
    QCoreApplication::processEvents();
    // Greater, not one more: a second may cause several paintings, but none at all would mean the
    // column stood still.
    EXPECT_GT(peintures.Nombre, avant) << seconde;
  }
  const auto& ligne = Ligne(*frame, 4);
  // The 15 steps of 1000 ms make 00:00:15 on the frame's own time.
  EXPECT_EQ(TexteDuree(ligne, frame->Maintenant()), QStringLiteral("00:00:15"));
  EnregistrerCapture(*frame, QStringLiteral("utilisateurs-duree-15s"));
  frame->hide();
  EXPECT_FALSE(frame->DureesEnCours());
  const int cache = peintures.Nombre;
  // Five more seconds pass while hidden, and the count must stay where it was.
  horloge->Avancer(5000);
  QCoreApplication::processEvents();
  EXPECT_EQ(peintures.Nombre, cache);
  liste->removeEventFilter(&peintures);
}
