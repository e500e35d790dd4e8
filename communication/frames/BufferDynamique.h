#pragma once
// The byte queue between a socket and the frame decoder or the sender.
//
// Data sits in a chain of blocks, one per arrival, so appending never moves what is queued.
// Reads can be tentative: Sauver marks the read position, Restaurer goes back to it, and
// ReInitSauvegarde commits the reads since the mark, releasing the blocks they consumed:
//
//   buffer->Sauver();
//   if (!buffer->Get(&entete, sizeof entete)) { buffer->Restaurer(); return; }   // header incomplete
//   if (!buffer->Get(corps, entete.Taille)) { buffer->Restaurer(); return; }     // body incomplete
//   buffer->ReInitSauvegarde();
//
// Shared by reference counting: created with one reference; AddRef/ReleaseRef, never delete.
// Main thread only.

#include <QtGlobal>
#include <cstdint>

#include "communication/transport/SocketTampon.h"

class TBufferDynamique {
 public:
  // One block of the chain: header and data in one allocation.
  struct TypeBufferAvecEntete {
    TypeBufferAvecEntete* Suivant;
    uint32_t TailleDonnees;
    unsigned char* Donnees() { return reinterpret_cast<unsigned char*>(this + 1); }
  };

  // Largest piece handed to the socket at a time.
  static constexpr int TailleMorceauEcriture = 1024;
  // Largest block one LireSocket allocates.
  static constexpr int64_t TailleMaximaleLecture = 64 * 1024 * 1024;

  // The size is a hint the queue does not need.
  explicit TBufferDynamique(int taille = 0);
  Q_DISABLE_COPY_MOVE(TBufferDynamique)

  void AddRef() { ++FRefCount; }
  // Frees the queue and its blocks at the last reference.
  void ReleaseRef();
  [[nodiscard]] int32_t RefCount() const { return FRefCount; }

  // Appends a copy of the bytes as a new block (nothing for 0 bytes).
  bool Put(const void* octets, int nombre);
  // Copies `nombre` unread bytes out and moves past them; false, changing nothing, when fewer
  // are unread.
  [[nodiscard]] bool Get(void* destination, int nombre);
  // Moves past `nombre` unread bytes that lie in one block and answers where they are, so the
  // decoder reads a frame where it arrived; the bytes stay there until ReInitSauvegarde,
  // Clear or the release of the queue. Null, changing nothing, for 0 bytes, when fewer are
  // unread or when they span blocks (Get copies them then).
  [[nodiscard]] const unsigned char* PrendreContigus(int nombre);
  [[nodiscard]] int64_t GetSize() const;
  [[nodiscard]] bool EstVide() const { return FPremier == nullptr; }

  void Sauver();
  void Restaurer();
  // Commits the reads since Sauver: the blocks wholly read are released.
  void ReInitSauvegarde();
  void Clear();

  // Appends what the socket holds (at most TailleMaximaleLecture bytes) as one block; false
  // when it holds nothing. Call again while it answers true to drain a larger backlog.
  bool LireSocket(ISocketTampon& socket);
  // Sends the unread data in pieces of at most 1,024 bytes until the socket takes less; what
  // it did not take stays queued, in order.
  bool EcrireSocket(ISocketTampon& socket);

  [[nodiscard]] int GetFreeSize() const { return 134217726; }
  // The invariants of the chain hold.
  [[nodiscard]] bool Check() const;

 private:
  ~TBufferDynamique();
  static TypeBufferAvecEntete* NouveauBloc(uint32_t taille);
  void Ajouter(TypeBufferAvecEntete* bloc);

  // Blocks from FTete to FDernier form the chain; FPremier lies on it (null only when the
  // chain is empty) and may be read to its end. The saved position, when there is one, lies
  // on the chain too: only ReInitSauvegarde and Clear release blocks, and both drop it.
  TypeBufferAvecEntete* FTete = nullptr;          // first block still held
  TypeBufferAvecEntete* FPremier = nullptr;       // block of the next unread byte
  TypeBufferAvecEntete* FDernier = nullptr;       // last block
  TypeBufferAvecEntete* FSauvePremier = nullptr;  // saved FPremier
  int64_t FSauveSrc = -1;                         // saved read offset, -1 when none
  int64_t FLuDepuisSauvegarde = 0;                // bytes read since Sauver
  uint32_t FSrc = 0;                              // read offset in FPremier
  int64_t FTaille = 0;                            // unread bytes
  int32_t FRefCount = 1;
};
