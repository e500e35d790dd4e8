/*
 * Exercises a reference-counted byte queue placed between a socket and its readers: bytes put in
 * as blocks must come out in the same order, whatever the sizes of the reads. Reads made after
 * Sauver stay tentative until ReInitSauvegarde keeps them or Restaurer gives the bytes back.
 * Socket traffic goes through a fake whose fields limit what one call takes or receives, so
 * partial transfers can be replayed exactly.
 */
#include "communication/frames/BufferDynamique.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/FauxSocketTampon.h"

namespace {

// A new buffer already holds one reference, so the smart pointer drops that one with ReleaseRef
// instead of deleting the object.
struct TLiberer {
  void operator()(TBufferDynamique* b) const { b->ReleaseRef(); }
};
using TBuffer = std::unique_ptr<TBufferDynamique, TLiberer>;

TBuffer Nouveau() { return TBuffer(new TBufferDynamique()); }

// i * 7 alone repeats every 256 bytes; the i / 256 term shifts the pattern so that data misplaced
// by 256 bytes is noticed. Byte 0 is 0, while byte 256 is 1792 + 1, kept as 1.
QByteArray OctetsTampon(int n) {
  QByteArray r(n, '\0');
  for (int i = 0; i < n; ++i) r[i] = static_cast<char>(i * 7 + i / 256);
  return r;
}

// A refused read becomes a marker text, so it shows in the comparison instead of passing for n
// zero bytes.
QByteArray Lire(TBufferDynamique& b, int n) {
  QByteArray r(n, '\0');
  return b.Get(r.data(), n) ? r : QByteArray("<échec>");
}

TEST(BufferDynamique, LectureTropLongueSansEffet) {
  auto b = Nouveau();
  EXPECT_TRUE(b->EstVide());
  EXPECT_TRUE(b->Put("abc", 3));
  EXPECT_TRUE(b->Put("", 0));
  char d[5] = {};
  // Get is all or nothing: asking for 5 bytes when 3 are held takes none, and a negative count is
  // refused too.
  EXPECT_FALSE(b->Get(d, 5));
  EXPECT_FALSE(b->Get(d, -1));
  EXPECT_EQ(b->GetSize(), 3);
  EXPECT_EQ(Lire(*b, 3), QByteArray("abc"));
  EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, LecturesAcrossBlocsDansLOrdre) {
  // Blocks of various sizes read back in pieces of various sizes.
  const QByteArray donnees = OctetsTampon(3000);
  // Each row of both tables adds up to 3000, so every pairing empties the queue. With blocks of
  // 1000, the pieces 999 then 2 stop one byte before a block's end, then cross it.
  const QList<int> blocs[] = {{3000}, {1, 2, 2997}, {1000, 1000, 1000}, {7, 993, 1, 1999}};
  const QList<int> lectures[] = {{3000}, {1, 1, 2998}, {999, 2, 1999}, {500, 500, 500, 1500}};
  for (const auto& tailles : blocs) {
    for (const auto& pieces : lectures) {
      auto b = Nouveau();
      int pos = 0;
      for (int t : tailles) {
        b->Put(donnees.constData() + pos, t);
        pos += t;
      }
      QByteArray lu;
      for (int p : pieces) {
        b->Sauver();
        lu += Lire(*b, p);
        b->ReInitSauvegarde();
        ASSERT_TRUE(b->Check());
      }
      EXPECT_EQ(lu, donnees);
      EXPECT_TRUE(b->EstVide());
      EXPECT_EQ(b->GetSize(), 0);
    }
  }
}

TEST(BufferDynamique, LectureProvisoire) {
  auto b = Nouveau();
  b->Put("abcd", 4);
  b->Put("efgh", 4);
  // Rolled back: the same bytes are read again, nothing is lost.
  b->Sauver();
  EXPECT_EQ(Lire(*b, 6), QByteArray("abcdef"));
  b->Restaurer();
  EXPECT_EQ(b->GetSize(), 8);
  EXPECT_TRUE(b->Check());
  // Committed: the first block goes, two bytes remain.
  b->Sauver();
  EXPECT_EQ(Lire(*b, 6), QByteArray("abcdef"));
  b->ReInitSauvegarde();
  EXPECT_EQ(b->GetSize(), 2);
  EXPECT_TRUE(b->Check());
  b->Sauver();
  EXPECT_EQ(Lire(*b, 2), QByteArray("gh"));
  // Data arriving during a tentative read stays behind the rolled-back bytes.
  b->Put("ij", 2);
  b->Restaurer();
  EXPECT_EQ(Lire(*b, 4), QByteArray("ghij"));
  b->Clear();
  EXPECT_TRUE(b->EstVide());
  EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, SauvegardeSurFileVide) {
  auto b = Nouveau();
  // Saved before any block exists: Restaurer must still come back to the first byte put
  // afterwards.
  b->Sauver();
  b->Put("xyz", 3);
  EXPECT_EQ(Lire(*b, 2), QByteArray("xy"));
  b->Restaurer();
  EXPECT_EQ(b->GetSize(), 3);
  EXPECT_EQ(Lire(*b, 3), QByteArray("xyz"));
  EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, EcritureParMorceaux) {
  // PrisMaximum limits one call to the socket, -1 meaning no limit. Pieces of at most 1024 bytes
  // are offered, joining the blocks of 1000 and 1500, and writing stops at the first piece not
  // taken whole: with 300, 2500 - 300 = 2200 bytes stay.
  struct {
    int64_t PrisMaximum;
    QList<int> Morceaux;
    int64_t Reste;
  } const cas[] = {
      {-1, {1024, 1024, 452}, 0},
      {300, {300}, 2200},  // the socket takes 300 bytes of the first piece
      {1024, {1024, 1024, 452}, 0},
      {0, {}, 2500},
  };
  const QByteArray donnees = OctetsTampon(2500);
  for (const auto& c : cas) {
    auto b = Nouveau();
    b->Put(donnees.constData(), 1000);
    b->Put(donnees.constData() + 1000, 1500);
    TFauxSocketTampon socket;
    socket.PrisMaximum = c.PrisMaximum;
    // True even when the socket takes nothing; only GetSize tells what is left.
    EXPECT_TRUE(b->EcrireSocket(socket));
    QList<int> tailles;
    for (const auto& m : socket.Morceaux) tailles.append(static_cast<int>(m.size()));
    EXPECT_EQ(tailles, c.Morceaux);
    EXPECT_EQ(b->GetSize(), c.Reste);
    EXPECT_TRUE(b->Check());
    // The rest follows in order once the socket takes everything.
    socket.PrisMaximum = -1;
    b->EcrireSocket(socket);
    // Envoye gathers both calls, so equality proves that no byte was lost or sent twice at the
    // cut.
    EXPECT_EQ(socket.Envoye, donnees);
    EXPECT_TRUE(b->EstVide());
  }
}

TEST(BufferDynamique, EcritureRefuseeParLeSocket) {
  struct TSocketEnErreur : TFauxSocketTampon {
    int64_t Envoyer(const char*, int64_t) override { return -1; }
  } socket;
  auto b = Nouveau();
  b->Put("abc", 3);
  EXPECT_TRUE(b->EcrireSocket(socket));
  EXPECT_EQ(b->GetSize(), 3);
  EXPECT_EQ(Lire(*b, 3), QByteArray("abc"));
}

TEST(BufferDynamique, LectureDuSocket) {
  auto b = Nouveau();
  TFauxSocketTampon socket;
  EXPECT_FALSE(b->LireSocket(socket));

  socket.AEnvoyerAuLecteur = "hello";
  socket.RecuMaximum = 3;  // announced 5, received 3
  EXPECT_TRUE(b->LireSocket(socket));
  EXPECT_EQ(b->GetSize(), 3);
  socket.RecuMaximum = -1;
  EXPECT_TRUE(b->LireSocket(socket));
  EXPECT_FALSE(b->LireSocket(socket));

  socket.AEnvoyerAuLecteur = "zz";
  socket.ErreurReception = true;
  // Bytes were announced, so the result is true although the reception fails; the 3 + 2 bytes
  // received earlier stay readable.
  EXPECT_TRUE(b->LireSocket(socket));
  EXPECT_EQ(Lire(*b, 5), QByteArray("hello"));
  EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, CompteDeReferences) {
  auto* b = new TBufferDynamique(512);
  EXPECT_EQ(b->RefCount(), 1);
  b->AddRef();
  b->Put("a", 1);
  b->ReleaseRef();
  EXPECT_EQ(b->RefCount(), 1);
  b->ReleaseRef();  // frees it and its block (the sanitizer build checks)
}

}  // namespace

namespace {

// Bytes taken where they lie: only within one block, and read like Get otherwise.
TEST(BufferDynamique, PrendreContigus) {
  const QByteArray donnees = OctetsTampon(30);
  struct Cas {
    const char* Nom;
    QList<int> Blocs;
    int Avant;   // bytes read first with Get
    int Nombre;  // bytes asked
    bool Contigus;
  };
  // Bytes 0 to 9 lie in the first block, 10 to 29 in the second. After 5 bytes read, asking for 10
  // needs bytes 5 to 14, which straddle both, hence nullptr.
  const Cas cas[] = {
      {"debut d'un bloc", {10, 20}, 0, 10, true},
      {"milieu d'un bloc", {10, 20}, 3, 5, true},
      {"bloc precedent lu jusqu'au bout", {10, 20}, 10, 20, true},
      {"a cheval sur deux blocs", {10, 20}, 5, 10, false},
      {"plus que ce qui reste", {10, 20}, 0, 31, false},
      {"zero octet", {10, 20}, 0, 0, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    auto b = Nouveau();
    int pos = 0;
    for (int t : c.Blocs) {
      b->Put(donnees.constData() + pos, t);
      pos += t;
    }
    // Saved before the first Get, so Restaurer returns the Avant bytes as well as those taken in
    // place, back to 30.
    b->Sauver();
    ASSERT_EQ(Lire(*b, c.Avant), donnees.left(c.Avant));
    const unsigned char* p = b->PrendreContigus(c.Nombre);
    if (!c.Contigus) {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(b->GetSize(), 30 - c.Avant) << "nothing taken";
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p), c.Nombre), donnees.mid(c.Avant, c.Nombre));
    EXPECT_EQ(b->GetSize(), 30 - c.Avant - c.Nombre);
    EXPECT_TRUE(b->Check());
    b->Restaurer();  // taken like read: unread again
    EXPECT_EQ(b->GetSize(), 30);
    EXPECT_EQ(Lire(*b, 30), donnees);
  }
}

}  // namespace
