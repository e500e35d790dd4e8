/*
 * Checks how connection records are built, copied and compared, without opening a socket. Client
 * and server records come from their `Nouveau` factories, which take an ident and an address and
 * attach send and receive queues plus an inactivity timer; a default-constructed record has none
 * of these. Copies share the attached objects, so the tests follow them by pointer, reference
 * count and weak pointer. Each test that builds a record through a factory first installs a manual
 * clock and keeps it alive until the end of its scope.
 */
#include "communication/security/EnregistrementsConnexion.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/HorlogeManuelle.h"

namespace {

// Takes the port in host order and stores it in network order. The structure starts zeroed,
// padding included, so two calls with the same arguments give identical bytes.
sockaddr_in Adresse(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

TEST(EnregistrementsConnexion, UnClientCreeEstPretNonLogueEtEnClair) {
  const QDateTime maintenant(QDate(2026, 3, 5), QTime(14, 7, 9));
  // Must come before the record is made: the connection time checked below is expected to equal
  // this clock's time exactly.
  THorlogeManuelleInstallee horloge(maintenant);
  const sockaddr_in adresse = Adresse("127.0.0.1", 49400);

  const TypeClientIP c = TypeClientIP::Nouveau(17, adresse, TypeDefinitionProtocole::UDP);

  EXPECT_EQ(ComparerAdresses(c.Adresse, adresse), 0);
  EXPECT_EQ(c.IdentConnexion, 17);
  // A client made this way is its own parent: both idents are 17.
  EXPECT_EQ(c.IdentConnexionParent, 17);
  EXPECT_EQ(c.Proto, TypeDefinitionProtocole::UDP);
  EXPECT_TRUE(c.ConnexionPrete);
  EXPECT_EQ(c.Statut, NonAutorise);
  EXPECT_FALSE(c.Logue());
  EXPECT_EQ(c.SocketClient, AucunSocket);
  EXPECT_EQ(QDateTimeDepuisTDateTime(c.HeureConnexion), maintenant);
  for (const TypeLoginCrypte* l : {&c.Login, &c.LoginEtendu}) EXPECT_TRUE(l->LireValeur().isEmpty());
  for (const TypeMotDePasseCrypte* m : {&c.MotDePasse, &c.MotDePasseEtendu})
    EXPECT_TRUE(m->LireValeur().isEmpty());
  for (const TypeFluxDonnees& f : c.InfosFluxDonnees.Format) {
    EXPECT_EQ(f.Mode, MF_Clair);
    EXPECT_TRUE(f.CleSession.VersString().isEmpty());
  }
  EXPECT_EQ(c.Challenge, TypeOctetsAuthentification());

  // Fatal on failure, because the following lines dereference these pointers.
  ASSERT_TRUE(c.BuffersCommunication.Envoi && c.BuffersCommunication.Reception);
  EXPECT_NE(c.BuffersCommunication.Envoi.get(), c.BuffersCommunication.Reception.get());
  EXPECT_EQ(c.BuffersCommunication.Envoi->RefCount(), 1);
  ASSERT_TRUE(c.TimerInactivite);
  // The tag carries the connection's ident, and the timer is attached but not yet running.
  EXPECT_EQ(c.TimerInactivite->Tag(), 17);
  EXPECT_FALSE(c.TimerInactivite->Active());

  // The empty record (a table's cleared record) holds nothing.
  const TypeClientIP vide{};
  EXPECT_FALSE(vide.BuffersCommunication.Envoi || vide.BuffersCommunication.Reception ||
               vide.TimerInactivite);
  EXPECT_TRUE(vide.Login.LireValeur().isEmpty());
}

// A stored record's empty fields are scrambled anew (random prefix), each record its own; a
// record made for a lookup takes the process's one empty value. All read back empty.
TEST(EnregistrementsConnexion, LesChampsVidesSontBrouillesAneufDansUnEnregistrementStocke) {
  THorlogeManuelleInstallee horloge;
  const TypeClientIP a = TypeClientIP::Nouveau(1, Adresse("127.0.0.1", 1), TypeDefinitionProtocole::TCP);
  const TypeClientIP b = TypeClientIP::Nouveau(2, Adresse("127.0.0.1", 2), TypeDefinitionProtocole::TCP);
  const TypeClientIP recherche;
  // Compares raw bytes, since decoded values are empty on both sides and could not show whether
  // the scrambling differs.
  const auto memes = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  for (const TypeClientIP* c : {&a, &b}) {
    EXPECT_FALSE(memes(c->Login, LoginVideEnregistrement()));
    EXPECT_FALSE(memes(c->LoginEtendu, LoginVideEnregistrement()));
    EXPECT_FALSE(memes(c->MotDePasse, MotDePasseVideEnregistrement()));
    EXPECT_FALSE(memes(c->MotDePasseEtendu, MotDePasseVideEnregistrement()));
  }
  EXPECT_FALSE(memes(a.Login, b.Login));
  EXPECT_FALSE(memes(a.Login, a.LoginEtendu));
  EXPECT_FALSE(memes(a.MotDePasse, b.MotDePasse));
  EXPECT_TRUE(memes(recherche.Login, LoginVideEnregistrement()));
  EXPECT_TRUE(memes(recherche.MotDePasse, MotDePasseVideEnregistrement()));
  for (const TypeClientIP* c : {&a, &b, &recherche}) {
    EXPECT_TRUE(c->Login.LireValeur().isEmpty() && c->LoginEtendu.LireValeur().isEmpty());
    EXPECT_TRUE(c->MotDePasse.LireValeur().isEmpty() && c->MotDePasseEtendu.LireValeur().isEmpty());
  }
}

TEST(EnregistrementsConnexion, UnServeurCreeASesFilesEtSaMinuterie) {
  THorlogeManuelleInstallee horloge;
  const TypeServeurIP s = TypeServeurIP::Nouveau(3, Adresse("127.0.0.1", 55000));
  EXPECT_EQ(s.IdentConnexion, 3);
  EXPECT_FALSE(s.Visible);
  ASSERT_TRUE(s.BuffersCommunication.Envoi && s.BuffersCommunication.Reception && s.TimerInactivite);
  EXPECT_EQ(s.TimerInactivite->Tag(), 3);
}

TEST(EnregistrementsConnexion, LesCopiesPartagentFilesEtMinuterie) {
  THorlogeManuelleInstallee horloge;
  // Weak, so that watching the timer does not keep it alive.
  std::weak_ptr<TMinuterie> minuterie;
  TBufferDynamique* envoi = nullptr;
  {
    TypeClientIP a = TypeClientIP::Nouveau(1, Adresse("127.0.0.1", 1), TypeDefinitionProtocole::TCP);
    envoi = a.BuffersCommunication.Envoi.get();
    // The count goes from 1 to 2 here. This reference also keeps the raw pointer usable after
    // every record is gone.
    envoi->AddRef();  // the test's own reference, to watch the count
    minuterie = a.TimerInactivite;
    {
      // A copy adds one reference to the same queue: 2 becomes 3.
      TypeClientIP b = a;
      EXPECT_EQ(b.BuffersCommunication.Envoi.get(), envoi);
      EXPECT_EQ(envoi->RefCount(), 3);
      TypeClientIP c;
      // The move hands over b's reference, so the count stays at 3; a plain copy would make it 4.
      c = std::move(b);
      EXPECT_EQ(envoi->RefCount(), 3);
      const TypeClientIP& memeObjet = c;
      c = memeObjet;  // self-assignment keeps the reference
      EXPECT_EQ(envoi->RefCount(), 3);
      // Overwriting with an empty record releases c's reference, leaving a's and the test's own.
      c = TypeClientIP{};
      EXPECT_EQ(envoi->RefCount(), 2);
    }
    EXPECT_EQ(envoi->RefCount(), 2);
    EXPECT_FALSE(minuterie.expired());
  }
  // The records were the timer's only owners, so it goes with the last of them, while the queue
  // survives on the test's reference.
  EXPECT_TRUE(minuterie.expired());
  EXPECT_EQ(envoi->RefCount(), 1);
  envoi->ReleaseRef();
}

TEST(EnregistrementsConnexion, LAdresseSeCompareSansSonRemplissage) {
  const sockaddr_in a = Adresse("10.0.0.1", 5000);
  sockaddr_in aBruit = a;
  // The padding in `a` is zero, so a comparison of the whole structure would tell these two apart.
  std::memset(aBruit.sin_zero, 0xA5, sizeof aBruit.sin_zero);
  const struct {
    sockaddr_in Autre;
    int Attendu;
  } cas[] = {
      {a, 0},
      {aBruit, 0},
      {Adresse("10.0.0.2", 5000), -1},
      {Adresse("10.0.0.0", 5000), 1},
      // The port comes before the address in the record, its bytes in network order.
      {Adresse("9.0.0.0", 5001), -1},
      {Adresse("11.0.0.0", 4999), 1},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ComparerAdresses(a, c.Autre), c.Attendu);
    EXPECT_EQ(ComparerAdresses(c.Autre, a), -c.Attendu);
  }
}

}  // namespace
