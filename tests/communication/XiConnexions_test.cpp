/*
 * Checks the in-memory tables of connections, present peers and clients to contact: look-ups by
 * key, the order each index gives, the refusal of duplicates, and the release of what records own.
 * The lifetime tests are written once and run over three tables; TFabrique supplies a record and a
 * delay for each, and TTemoin observes whether the queues and the timer were freed. Where records
 * carry timers, a manual clock is installed before the table is made, so an expiry happens only
 * when a test advances it. Throughout, article number 0 means that nothing was found or that a
 * creation was refused.
 */
#include "communication/security/XiConnexions.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "support/HorlogeManuelle.h"

namespace {

// The structure starts zeroed, padding included, and the port and address are stored in network
// byte order.
sockaddr_in AdresseXi(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

// What the tests do with each kind of table whose records own queues and a timer.
template <class TTable>
struct TFabrique;
template <>
struct TFabrique<TXiClientConnecte> {
  // The ident also sets the port, so records with different idents have different addresses. The
  // tables of present peers need this, as they refuse a second record for an address.
  static TypeClientIP Nouveau(int32_t ident) {
    return TypeClientIP::Nouveau(ident, AdresseXi("127.0.0.1", static_cast<uint16_t>(40000 + ident)),
                                 TypeDefinitionProtocole::TCP);
  }
  static constexpr int64_t Delai = DelaiInactiviteTCP;
};
template <>
struct TFabrique<TXiClientPresent> {
  static TypeClientIP Nouveau(int32_t ident) {
    return TypeClientIP::Nouveau(ident, AdresseXi("127.0.0.1", static_cast<uint16_t>(40000 + ident)),
                                 TypeDefinitionProtocole::UDP);
  }
  static constexpr int64_t Delai = DelaiPresenceUDP;
};
template <>
struct TFabrique<TXiServeurPresent> {
  static TypeServeurIP Nouveau(int32_t ident) {
    return TypeServeurIP::Nouveau(ident, AdresseXi("127.0.0.1", static_cast<uint16_t>(40000 + ident)));
  }
  static constexpr int64_t Delai = DelaiPresenceUDP;
};

// Watches what a record owns without keeping it alive (the queues through a reference of the
// test's own, given back at the end).
struct TTemoin {
  // A weak pointer is enough for the timer, whose owners are counted by shared pointers. The
  // queues count their own references, so the witness must hold one to be able to read the count
  // after the record is gone.
  std::weak_ptr<TMinuterie> Minuterie;
  TBufferDynamique* Envoi;
  TBufferDynamique* Reception;

  template <class T>
  explicit TTemoin(const T& enregistrement)
      : Minuterie(enregistrement.TimerInactivite),
        Envoi(enregistrement.BuffersCommunication.Envoi.get()),
        Reception(enregistrement.BuffersCommunication.Reception.get()) {
    Envoi->AddRef();
    Reception->AddRef();
  }
  ~TTemoin() {
    Envoi->ReleaseRef();
    Reception->ReleaseRef();
  }
  // A copy would give back references it had not taken, and the queues would be freed too early.
  TTemoin(const TTemoin&) = delete;
  TTemoin& operator=(const TTemoin&) = delete;
  // Nothing but the test holds the record's queues and timer.
  [[nodiscard]] bool Libere() const {
    // A count of 1 is the witness's own reference.
    return Minuterie.expired() && Envoi->RefCount() == 1 && Reception->RefCount() == 1;
  }
};

template <class TTable>
class CycleDeVie : public testing::Test {
 protected:
  using F = TFabrique<TTable>;
  // Declared in the fixture, so it is in place before a test body makes its table and its timers.
  THorlogeManuelleInstallee Horloge;
  // Counts the expiries of the timers that Creer started, whichever record they belong to.
  int Echeances = 0;

  // A record as its transport creates it: in the table, its timer started.
  uint32_t Creer(TTable& table, int32_t ident) {
    const uint32_t article = table.CreerArticle(F::Nouveau(ident));
    // The timer is set up through the table's record after insertion, so that it is the one the
    // table owns that runs.
    const auto& minuterie = table.Enregistrement(article).TimerInactivite;
    minuterie->SurEcheance.Add(
        TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { ++Echeances; }));
    minuterie->Demarrer(F::Delai, false);
    return article;
  }
};
using TTablesAvecMinuterie = testing::Types<TXiClientConnecte, TXiClientPresent, TXiServeurPresent>;
TYPED_TEST_SUITE(CycleDeVie, TTablesAvecMinuterie);

TYPED_TEST(CycleDeVie, SupprimerLArticleLibereSesFilesEtSaMinuterie) {
  TypeParam table;
  // In a typed test the fixture depends on the type parameter, so its members are reached through
  // `this->`.
  const uint32_t article = this->Creer(table, 1);
  const uint32_t autre = this->Creer(table, 2);
  TTemoin temoin(table.Enregistrement(article));
  // One reference belongs to the record in the table and one to the witness.
  EXPECT_EQ(temoin.Envoi->RefCount(), 2);
  EXPECT_EQ(this->Horloge->NombreMinuteriesArmees(), 2);

  ASSERT_TRUE(table.SupprimerArticle(article));
  EXPECT_TRUE(temoin.Libere());
  EXPECT_EQ(this->Horloge->NombreMinuteriesArmees(), 1);
  // The article number no longer stands for a record, so a second removal reports failure.
  EXPECT_FALSE(table.SupprimerArticle(article));

  // The other record keeps its own and its timer still fires.
  this->Horloge->Avancer(TFabrique<TypeParam>::Delai);
  // Both timers had the same delay, so a count of 1 shows that the removed record's timer did not
  // fire.
  EXPECT_EQ(this->Echeances, 1);
  // The handler installed by Creer only counts, so an expiry does not by itself take the record
  // out of the table.
  EXPECT_TRUE(table.ArticleExiste(autre));
}

TYPED_TEST(CycleDeVie, UneCopieQuiSurvitNeFaitPlusEcheance) {
  TypeParam table;
  const uint32_t article = this->Creer(table, 1);
  // A copy of the record shares its queues and timer with the one in the table.
  auto copie = table.Enregistrement(article);
  TTemoin temoin(copie);

  ASSERT_TRUE(table.SupprimerArticle(article));
  // The copy still holds the timer, so releasing the table's reference would not stop it. The
  // removal has to disarm it explicitly.
  EXPECT_EQ(this->Horloge->NombreMinuteriesArmees(), 0);
  this->Horloge->Avancer(10 * TFabrique<TypeParam>::Delai);
  EXPECT_EQ(this->Echeances, 0);

  // With the table's record gone, this copy was the last owner apart from the witness.
  copie = {};
  EXPECT_TRUE(temoin.Libere());
}

TYPED_TEST(CycleDeVie, ViderEtDetruireLaTableLiberentTout) {
  // Declared outside the inner block so that the witnesses outlive the table. They are held by
  // pointer because TTemoin cannot be copied or moved.
  std::vector<std::unique_ptr<TTemoin>> temoins;
  {
    TypeParam table;
    for (int32_t ident = 1; ident <= 3; ++ident)
      temoins.push_back(std::make_unique<TTemoin>(table.Enregistrement(this->Creer(table, ident))));
    table.Vider();
    EXPECT_EQ(table.NbArticles(), 0u);
    // Emptying must disarm the timers as well, or they would still expire for records that are
    // gone.
    EXPECT_EQ(this->Horloge->NombreMinuteriesArmees(), 0);
    for (const auto& t : temoins) EXPECT_TRUE(t->Libere());

    // Records still in the table when it goes are freed with it.
    temoins.clear();
    for (int32_t ident = 4; ident <= 5; ++ident)
      temoins.push_back(std::make_unique<TTemoin>(table.Enregistrement(this->Creer(table, ident))));
  }
  for (const auto& t : temoins) EXPECT_TRUE(t->Libere());
  EXPECT_EQ(this->Horloge->NombreMinuteriesArmees(), 0);
}

TYPED_TEST(CycleDeVie, UneEcheanceQuiSupprimeSonPropreArticle) {
  TypeParam table;
  const uint32_t article = table.CreerArticle(TFabrique<TypeParam>::Nouveau(7));
  TTemoin temoin(table.Enregistrement(article));
  // As a transport does: the expiry of its timer deletes the party found by the timer's tag.
  table.Enregistrement(article).TimerInactivite->SurEcheance.Add(
      TMulticastEvent<TMinuterie*>::Fonction(&table, [&table](TMinuterie* m) {
        // The record that owns the timer is deleted while the timer's own event is being raised,
        // so the expiry has to cope with losing its last lasting owner. The tag leads back to
        // ident 7, although this test sets no tag: Nouveau must have done it.
        ASSERT_TRUE(table.SupprimerArticle(table.ArticleParIdent(static_cast<int32_t>(m->Tag()))));
      }));
  table.Enregistrement(article).TimerInactivite->Demarrer(TFabrique<TypeParam>::Delai, false);

  // One unit short of the delay nothing may happen; the next single step reaches it exactly.
  this->Horloge->Avancer(TFabrique<TypeParam>::Delai - 1);
  EXPECT_EQ(table.NbArticles(), 1u);
  this->Horloge->Avancer(1);
  EXPECT_EQ(table.NbArticles(), 0u);
  EXPECT_TRUE(temoin.Libere());
}

// TXiClientConnecte: seven keys over five connections.
//   1  direct, socket 0x100, 10.0.0.1:5000, user (2, 7), upstream 101, client, profile 3
//   2  intermediary, socket 0x200, 10.0.0.2:5000, user (0, 0), upstream 102, relay, profile 1
//   3  behind 2, no socket, 10.0.0.2:5000, user (2, 4), upstream 103, client, profile 1
//   4  behind 2, no socket, 10.0.0.2:5000, user (1, 9), upstream 104, client, profile 1
//   5  direct, socket 0x300, 10.0.0.1:5000 (the machine of 1), user (2, 1), upstream 101, client, profile 3
class ClientsConnectes : public testing::Test {
 protected:
  // Declared before the table, so it is built first and destroyed last: the records in the table
  // hold timers.
  THorlogeManuelleInstallee Horloge;
  TXiClientConnecte Table;

  void SetUp() override {
    // A direct connection is its own parent, as 1, 2 and 5 show; 3 and 4 name connection 2
    // instead. 1 and 5 share address, upstream ident and profile, which gives the searches
    // duplicate keys to sort out.
    struct {
      int32_t Ident, Parent;
      TypeIdentSocket Socket;
      const char* Ip;
      uint8_t GenreUtilisateur;
      uint32_t IdentUtilisateur;
      int32_t IdentServeur;
      TypeGenreProcess Genre;
      uint32_t Profil;
    } const connexions[] = {
        {1, 1, 0x100, "10.0.0.1", 2, 7, 101, GP_Client, 3},
        {2, 2, 0x200, "10.0.0.2", 0, 0, 102, GP_Relais, 1},
        {3, 2, AucunSocket, "10.0.0.2", 2, 4, 103, GP_Client, 1},
        {4, 2, AucunSocket, "10.0.0.2", 1, 9, 104, GP_Client, 1},
        {5, 5, 0x300, "10.0.0.1", 2, 1, 101, GP_Client, 3},
    };
    for (const auto& c : connexions) {
      // Nouveau fills the ident, the address and the protocol, and the lines below set the
      // remaining key fields. That must happen before CreerArticle, which inserts the record under
      // its keys.
      TypeClientIP r = TypeClientIP::Nouveau(c.Ident, AdresseXi(c.Ip, 5000), TypeDefinitionProtocole::TCP);
      r.IdentConnexionParent = c.Parent;
      r.SocketClient = c.Socket;
      r.GenreUtilisateur = c.GenreUtilisateur;
      r.IdentUtilisateur = c.IdentUtilisateur;
      r.IdentConnexionServeur = c.IdentServeur;
      r.GenreClient = c.Genre;
      r.IdentProfilServeur = c.Profil;
      ASSERT_NE(Table.CreerArticle(r), 0u);
    }
  }

  // Turns article numbers into idents, so the expected lists do not depend on how the table
  // numbers its records.
  std::vector<int32_t> Idents(const std::vector<uint32_t>& articles) const {
    std::vector<int32_t> r;
    for (uint32_t a : articles) r.push_back(Table.Enregistrement(a).IdentConnexion);
    return r;
  }
  // What a Chercher… operation found: the ident, checked against the article it answered.
  std::vector<int32_t> Trouve(bool ok, uint32_t article, const TypeClientIP& client) const {
    // The callers set the article to 99 beforehand, so finding 0 here shows that a failed search
    // writes it.
    if (!ok) {
      EXPECT_EQ(article, 0u);
      return {};
    }
    EXPECT_EQ(Table.Enregistrement(article).IdentConnexion, client.IdentConnexion);
    return {client.IdentConnexion};
  }
};

TEST_F(ClientsConnectes, RecherchesParChaqueCle) {
  using TRecherche = std::function<std::vector<int32_t>()>;
  const auto parIdent = [this](int32_t i) -> TRecherche {
    return [this, i] {
      uint32_t a = 99;
      TypeClientIP c;
      const bool ok = Table.ChercherParIdent(i, a, c);
      // The two ways of searching by ident must agree, also when nothing is found, where both give
      // 0.
      EXPECT_EQ(Table.ArticleParIdent(i), a);
      return Trouve(ok, a, c);
    };
  };
  const auto parIdentServeur = [this](int32_t i) -> TRecherche {
    return [this, i] {
      uint32_t a = 99;
      TypeClientIP c;
      const bool ok = Table.ChercherParIdentServeur(i, a, c);
      return Trouve(ok, a, c);
    };
  };
  const auto parAdresse = [this](const char* ip) -> TRecherche {
    return [this, ip] {
      uint32_t a = 99;
      TypeClientIP c;
      const bool ok = Table.ChercherParAdresse(AdresseXi(ip, 5000), a, c);
      return Trouve(ok, a, c);
    };
  };
  const auto parSocket = [this](TypeIdentSocket s) -> TRecherche {
    return [this, s] {
      uint32_t a = 99;
      TypeClientIP c;
      // AucunSocket finds nothing through this function, although the socket index does hold 3 and
      // 4 under that value, as the case "sans socket par la clé" shows.
      const bool ok = Table.ChercherParSocket(s, a, c);
      return Trouve(ok, a, c);
    };
  };
  const auto enfants = [this](int32_t i) -> TRecherche {
    // Lists 3 and 4 for connection 2 but not 2 itself. The parent index searched directly gives 2,
    // 3 and 4, since 2 is its own parent.
    return [this, i] { return Idents(Table.ListerEnfants(i)); };
  };
  // Every article with the key's first field (one-field search) or whole key.
  const auto cle = [this](TXiClientConnecte::TIndex& index, std::function<void(TypeClientIP&)> remplir,
                          int nbChamps) -> TRecherche {
    // An `nbChamps` of 1 compares the first field of the key only, and 0 the whole key. `index` is
    // captured by reference, so the search runs on the table's own index.
    return [this, &index, remplir, nbChamps] {
      // Fields that `remplir` leaves alone keep their default values, which count too when the
      // whole key is compared.
      TypeClientIP k;
      remplir(k);
      return Idents(index.NumerosDeCle(k, nbChamps));
    };
  };

  // Results come in index order: user kind 2 gives 5, 3, 1 because their user idents are 1, 4 and
  // 7. For records with an equal key the one created first comes first, so upstream ident 101
  // finds 1 and not 5.
  const struct {
    const char* Nom;
    TRecherche Recherche;
    std::vector<int32_t> Attendus;
  } cas[] = {
      {"ident 3", parIdent(3), {3}},
      {"ident absent", parIdent(9), {}},
      {"ident 0", parIdent(0), {}},
      {"ident en amont 104", parIdentServeur(104), {4}},
      {"ident en amont partagé: le premier", parIdentServeur(101), {1}},
      {"ident en amont absent", parIdentServeur(999), {}},
      {"adresse de deux connexions: la première", parAdresse("10.0.0.1"), {1}},
      {"adresse absente", parAdresse("10.0.0.9"), {}},
      {"socket 0x200", parSocket(0x200), {2}},
      {"socket inconnu", parSocket(0x999), {}},
      {"sans socket: aucune", parSocket(AucunSocket), {}},
      {"enfants de l'intermédiaire", enfants(2), {3, 4}},
      {"enfants d'une connexion directe", enfants(1), {}},
      {"enfants d'une connexion enfant", enfants(3), {}},
      {"genre d'utilisateur 2",
       cle(
           Table.IndexUtilisateur(), [](TypeClientIP& k) { k.GenreUtilisateur = 2; }, 1),
       {5, 3, 1}},
      {"utilisateur (2, 4)",
       cle(
           Table.IndexUtilisateur(),
           [](TypeClientIP& k) {
             k.GenreUtilisateur = 2;
             k.IdentUtilisateur = 4;
           },
           0),
       {3}},
      {"socket puis ident",
       cle(
           Table.IndexSocket(),
           [](TypeClientIP& k) {
             k.SocketClient = 0x300;
             k.IdentConnexion = 5;
           },
           0),
       {5}},
      {"socket puis autre ident",
       cle(
           Table.IndexSocket(),
           [](TypeClientIP& k) {
             // Connection 5 does have socket 0x300, but the second field is compared as well, and
             // ident 1 does not match.
             k.SocketClient = 0x300;
             k.IdentConnexion = 1;
           },
           0),
       {}},
      {"sans socket par la clé",
       cle(
           Table.IndexSocket(), [](TypeClientIP&) {}, 1),
       {3, 4}},
      {"parent 2",
       cle(
           Table.IndexParent(), [](TypeClientIP& k) { k.IdentConnexionParent = 2; }, 1),
       {2, 3, 4}},
      {"adresse par la clé",
       cle(
           Table.IndexAdresse(), [](TypeClientIP& k) { k.Adresse = AdresseXi("10.0.0.2", 5000); }, 0),
       {2, 3, 4}},
      {"genre client",
       cle(
           Table.IndexProfil(), [](TypeClientIP& k) { k.GenreClient = GP_Client; }, 1),
       {3, 4, 1, 5}},
      {"genre client et profil 3",
       cle(
           Table.IndexProfil(),
           [](TypeClientIP& k) {
             k.GenreClient = GP_Client;
             k.IdentProfilServeur = 3;
           },
           0),
       {1, 5}},
  };
  for (const auto& c : cas) EXPECT_EQ(c.Recherche(), c.Attendus) << c.Nom;
}

TEST_F(ClientsConnectes, ChaqueCleOrdonneLeParcours) {
  // In the user order the kinds descend 2, 2, 2, 1, 0, and within kind 2 the user idents ascend 1,
  // 4, 7, which gives 5, 3, 1, 4, 2. Connections without a socket sort before 0x100 and fall back
  // on their ident. Equal keys, such as the address of 1 and 5, stay in creation order.
  const struct {
    const char* Nom;
    TXiClientConnecte::TIndex& Index;
    std::vector<int32_t> Ordre;
  } cas[] = {
      {"ident", Table.IndexIdent(), {1, 2, 3, 4, 5}},
      {"genre d'utilisateur décroissant puis ident d'utilisateur", Table.IndexUtilisateur(), {5, 3, 1, 4, 2}},
      {"socket puis ident", Table.IndexSocket(), {3, 4, 1, 2, 5}},
      {"ident en amont", Table.IndexIdentServeur(), {1, 5, 2, 3, 4}},
      {"parent puis ident", Table.IndexParent(), {1, 2, 3, 4, 5}},
      {"adresse", Table.IndexAdresse(), {1, 5, 2, 3, 4}},
      {"genre client puis profil", Table.IndexProfil(), {3, 4, 1, 5, 2}},
  };
  for (const auto& c : cas) {
    std::vector<int32_t> vus;
    auto curseur = c.Index.Iterateur();
    while (curseur.Suivant()) vus.push_back(curseur.Courant().IdentConnexion);
    EXPECT_EQ(vus, c.Ordre) << c.Nom;
  }
}

TEST_F(ClientsConnectes, LesClesSuiventLesModificationsEtLIdentResteUnique) {
  uint32_t article;
  TypeClientIP c;
  // `c` receives a copy, so the changes below reach the table and its indexes only through
  // ModifierArticle.
  ASSERT_TRUE(Table.ChercherParIdent(4, article, c));
  // Connection 4 gets a socket of its own and its upstream ident.
  c.SocketClient = 0x400;
  c.IdentConnexionServeur = 204;
  ASSERT_TRUE(Table.ModifierArticle(article, c));
  TypeClientIP trouve;
  uint32_t a;
  EXPECT_TRUE(Table.ChercherParSocket(0x400, a, trouve));
  EXPECT_EQ(a, article);
  EXPECT_TRUE(Table.ChercherParIdentServeur(204, a, trouve));
  // The old key must leave the index when the new one enters, or the connection would be found
  // under both.
  EXPECT_FALSE(Table.ChercherParIdentServeur(104, a, trouve));

  // Two connections never share an ident.
  const uint32_t avant = Table.NbArticles();
  EXPECT_EQ(
      Table.CreerArticle(TypeClientIP::Nouveau(3, AdresseXi("10.0.0.8", 1), TypeDefinitionProtocole::TCP)), 0u);
  // A refused creation shows in three ways: the number 0, the status, and an unchanged count of
  // articles.
  EXPECT_EQ(Table.Statut(), KStatutXiCreationRefusee);
  EXPECT_EQ(Table.NbArticles(), avant);
}

// A look-up by ident answers what the index answers through every change of the table: the
// same connection again, another one, one removed, one whose ident changed, an article number
// reused by a new connection, and after the table was emptied.
TEST_F(ClientsConnectes, LaRechercheParIdentSuitChaqueChangement) {
  // Searches the index directly, as the reference against which ArticleParIdent is compared.
  const auto indexe = [this](int32_t i) {
    TypeClientIP cle;
    cle.IdentConnexion = i;
    return Table.IndexIdent().ChercherNumero(cle);
  };
  const auto verifier = [&](const char* aEtape, std::initializer_list<int32_t> aIdents) {
    for (int32_t i : aIdents) {
      EXPECT_EQ(Table.ArticleParIdent(i), indexe(i)) << aEtape << ", ident " << i;
      // Asked twice, so that an answer depending on the look-up just before would show.
      EXPECT_EQ(Table.ArticleParIdent(i), indexe(i)) << aEtape << ", ident " << i << " again";
    }
  };
  // The list repeats 3, leaves it for 4 and comes back to it, then asks for two idents that no
  // connection has.
  verifier("au depart", {3, 3, 4, 3, 99, 0});
  const uint32_t trois = Table.ArticleParIdent(3);
  ASSERT_NE(trois, 0u);
  // The last look-up was for 3, so an answer kept from it would now point at a removed record.
  ASSERT_TRUE(Table.SupprimerArticle(trois));
  EXPECT_EQ(Table.ArticleParIdent(3), 0u);
  verifier("3 supprime", {3, 4, 3});
  uint32_t article;
  TypeClientIP c;
  ASSERT_TRUE(Table.ChercherParIdent(4, article, c));
  // Makes 4 the latest ident looked up, just before the record takes ident 40.
  EXPECT_EQ(Table.ArticleParIdent(4), article);
  c.IdentConnexion = 40;
  ASSERT_TRUE(Table.ModifierArticle(article, c));
  EXPECT_EQ(Table.ArticleParIdent(4), 0u);
  EXPECT_EQ(Table.ArticleParIdent(40), article);
  verifier("4 devenu 40", {4, 40, 4});
  const uint32_t nouveau =
      Table.CreerArticle(TypeClientIP::Nouveau(3, AdresseXi("10.0.0.9", 1), TypeDefinitionProtocole::TCP));
  ASSERT_NE(nouveau, 0u);
  // Ident 3 was last looked up while it was absent, so a kept "not found" would be just as wrong
  // here as a stale number.
  EXPECT_EQ(Table.ArticleParIdent(3), nouveau);
  verifier("3 recree", {3, 40, 3});
  Table.Vider();
  verifier("table videe", {3, 40});
  EXPECT_EQ(Table.ArticleParIdent(40), 0u);
}

TEST(ClientsPresents, RecherchesEtAdresseUnique) {
  THorlogeManuelleInstallee horloge;
  TXiClientPresent table;
  const sockaddr_in a1 = AdresseXi("127.0.0.1", 55100);
  const sockaddr_in a2 = AdresseXi("127.0.0.2", 55100);
  const uint32_t n1 = table.CreerArticle(TypeClientIP::Nouveau(1, a1, TypeDefinitionProtocole::UDP));
  const uint32_t n2 = table.CreerArticle(TypeClientIP::Nouveau(2, a2, TypeDefinitionProtocole::UDP));
  sockaddr_in a1Bruit = a1;
  // The padding of a socket address carries no meaning. Filling it with another byte shows that
  // the key compares only the meaningful fields.
  std::memset(a1Bruit.sin_zero, 0x5A, sizeof a1Bruit.sin_zero);

  const struct {
    const char* Nom;
    uint32_t Trouve;
    uint32_t Attendu;
  } cas[] = {
      {"adresse 1", table.ArticleParAdresse(a1), n1},
      {"adresse 1, remplissage quelconque", table.ArticleParAdresse(a1Bruit), n1},
      {"adresse 2", table.ArticleParAdresse(a2), n2},
      {"autre port", table.ArticleParAdresse(AdresseXi("127.0.0.1", 55101)), 0},
      {"ident 2", table.ArticleParIdent(2), n2},
      {"ident absent", table.ArticleParIdent(3), 0},
  };
  for (const auto& c : cas) EXPECT_EQ(c.Trouve, c.Attendu) << c.Nom;

  // A second record for an address is refused, and what it owned goes with it.
  std::weak_ptr<TMinuterie> minuterie;
  {
    const TypeClientIP doublon = TypeClientIP::Nouveau(3, a1, TypeDefinitionProtocole::UDP);
    // The weak pointer outlives `doublon`, so once the block ends it can tell whether the table
    // kept anything of the refused record.
    minuterie = doublon.TimerInactivite;
    EXPECT_EQ(table.CreerArticle(doublon), 0u);
    EXPECT_EQ(table.Statut(), KStatutXiCreationRefusee);
  }
  EXPECT_TRUE(minuterie.expired());
  EXPECT_EQ(table.NbArticles(), 2u);
  // Two connections from one address are two records of the TCP table.
  TXiClientConnecte connectes;
  EXPECT_NE(connectes.CreerArticle(TypeClientIP::Nouveau(1, a1, TypeDefinitionProtocole::TCP)), 0u);
  EXPECT_NE(connectes.CreerArticle(TypeClientIP::Nouveau(2, a1, TypeDefinitionProtocole::TCP)), 0u);
}

TEST(ServeursPresents, RecherchesEtServeursVisiblesDAbordParFichier) {
  THorlogeManuelleInstallee horloge;
  TXiServeurPresent table;
  // The names mix upper and lower case, and one is empty. The idents follow the order of the list,
  // starting at 1, and the ports are 55000 plus the ident.
  const struct {
    const char* Fichier;
    bool Visible;
  } serveurs[] = {{"beta", true},  {"Alpha", false}, {"alpha2", true},
                  {"ALPHA", true}, {"Gamma", false}, {"", false}};
  int32_t ident = 0;
  for (const auto& s : serveurs) {
    ++ident;
    TypeServeurIP r =
        TypeServeurIP::Nouveau(ident, AdresseXi("127.0.0.1", static_cast<uint16_t>(55000 + ident)));
    r.Fichier = QString::fromUtf8(s.Fichier);
    r.Visible = s.Visible;
    ASSERT_NE(table.CreerArticle(r), 0u);
  }

  QStringList ordre;
  auto curseur = table.IndexVisibleFichier().Iterateur();
  while (curseur.Suivant()) ordre << curseur.Courant().Fichier;
  // The visible servers come first, and each group is sorted by file name. Creation order plays no
  // part: "beta" was created first but comes third, and the empty name leads the hidden group.
  EXPECT_EQ(ordre, (QStringList{"ALPHA", "alpha2", "beta", "", "Alpha", "Gamma"}));

  TypeServeurIP visibles;
  visibles.Visible = true;
  // Only the visibility is compared, so the empty file name of this key does not matter and the
  // three visible servers are counted.
  EXPECT_EQ(table.IndexVisibleFichier().NombreDeCle(visibles, 1), 3);

  const struct {
    const char* Nom;
    uint32_t Trouve;
    int32_t Ident;  // 0: none
  } cas[] = {
      {"adresse du 4", table.ArticleParAdresse(AdresseXi("127.0.0.1", 55004)), 4},
      {"adresse absente", table.ArticleParAdresse(AdresseXi("127.0.0.1", 55000)), 0},
      {"ident 6", table.ArticleParIdent(6), 6},
      {"ident absent", table.ArticleParIdent(7), 0},
  };
  for (const auto& c : cas) {
    // Article 0 is not a record, so it is compared as a number and not passed to Enregistrement.
    if (c.Ident == 0)
      EXPECT_EQ(c.Trouve, 0u) << c.Nom;
    else
      EXPECT_EQ(table.Enregistrement(c.Trouve).IdentConnexion, c.Ident) << c.Nom;
  }
  // Each of these two creations breaks one key only: ident 9 is free but port 55001 belongs to
  // server 1, then port 56000 is free but ident 1 is taken.
  EXPECT_EQ(table.CreerArticle(TypeServeurIP::Nouveau(9, AdresseXi("127.0.0.1", 55001))), 0u);
  EXPECT_EQ(table.CreerArticle(TypeServeurIP::Nouveau(1, AdresseXi("127.0.0.1", 56000))), 0u);
}

TEST(ClientsAContacter, ParSocketConnecteSeulement) {
  TXiClientAContacter table;
  // Address and port are the same for all the clients made here, so only the socket can cause a
  // refusal.
  const auto client = [](const char* nom, TypeIdentSocket winSocket) {
    TypeClientAContacter c;
    c.Adresse = QStringLiteral("127.0.0.1");
    c.Port = QStringLiteral("49400");
    c.Nom = QString::fromUtf8(nom);
    c.WinSocket = winSocket;
    return c;
  };
  // Several clients not connected yet coexist.
  const uint32_t a = table.CreerArticle(client("a", AucunSocket));
  const uint32_t b = table.CreerArticle(client("b", AucunSocket));
  const uint32_t c = table.CreerArticle(client("c", 0x10));
  // `a` and `b` both have AucunSocket, yet both were accepted: that value does not count as a
  // duplicate.
  ASSERT_TRUE(a && b && c);

  // Works on a copy of b's record, which is also used further down to take the socket away again.
  TypeClientAContacter connecte = table.Enregistrement(b);
  connecte.WinSocket = 0x20;
  ASSERT_TRUE(table.ModifierArticle(b, connecte));

  const struct {
    const char* Nom;
    TypeIdentSocket Socket;
    uint32_t Attendu;
  } cas[] = {{"socket de c", 0x10, c},
             {"socket de b", 0x20, b},
             {"socket inconnu", 0x30, 0},
             {"aucun", AucunSocket, 0}};
  for (const auto& k : cas) EXPECT_EQ(table.ArticleParWinSocket(k.Socket), k.Attendu) << k.Nom;

  // One connected socket is one client.
  EXPECT_EQ(table.CreerArticle(client("d", 0x10)), 0u);
  // Disconnected, b loses its key.
  connecte.WinSocket = AucunSocket;
  ASSERT_TRUE(table.ModifierArticle(b, connecte));
  EXPECT_EQ(table.ArticleParWinSocket(0x20), 0u);
  // Only c is left in this index: a and b have no socket, and d was refused.
  EXPECT_EQ(table.IndexWinSocket().Nombre(), 1);
}

}  // namespace
