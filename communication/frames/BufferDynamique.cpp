/*
 * Queues bytes in a linked chain of blocks, read through a position made of a block and an offset.
 * Put and LireSocket append through Ajouter; Get and PrendreContigus advance the position and
 * lower the unread count but free nothing, so Restaurer can return to the last Sauver.
 * EcrireSocket relies on that mark to take back a piece the socket accepted only in part.
 */
#include "communication/frames/BufferDynamique.h"

#include <cstdlib>
#include <cstring>
#include <new>

TBufferDynamique::TBufferDynamique(int /*taille*/) {}

TBufferDynamique::~TBufferDynamique() { Clear(); }

void TBufferDynamique::ReleaseRef() {
  if (--FRefCount == 0) delete this;
}

TBufferDynamique::TypeBufferAvecEntete* TBufferDynamique::NouveauBloc(uint32_t taille) {
  // Allocated with malloc because LireSocket may shrink a block with realloc; blocks must
  // therefore be released with free.
  void* p = std::malloc(sizeof(TypeBufferAvecEntete) + taille);
  if (!p) throw std::bad_alloc();
  auto* bloc = static_cast<TypeBufferAvecEntete*>(p);
  bloc->Suivant = nullptr;
  bloc->TailleDonnees = taille;
  return bloc;
}

void TBufferDynamique::Ajouter(TypeBufferAvecEntete* bloc) {
  if (FDernier) {
    FDernier->Suivant = bloc;
  } else {
    FTete = bloc;
    FPremier = bloc;
    FSrc = 0;
  }
  FDernier = bloc;
  FTaille += bloc->TailleDonnees;
}

bool TBufferDynamique::Put(const void* octets, int nombre) {
  if (nombre < 0) return false;
  if (nombre == 0) return true;
  TypeBufferAvecEntete* bloc = NouveauBloc(static_cast<uint32_t>(nombre));
  std::memcpy(bloc->Donnees(), octets, static_cast<size_t>(nombre));
  Ajouter(bloc);
  return true;
}

bool TBufferDynamique::Get(void* destination, int nombre) {
  if (nombre < 0 || nombre > FTaille) return false;
  auto* d = static_cast<unsigned char*>(destination);
  uint32_t reste = static_cast<uint32_t>(nombre);
  while (reste > 0) {
    // The move to the next block waits until more bytes are wanted, so the position can rest at a
    // block's end. A next block exists here because the request was checked against FTaille.
    if (FSrc == FPremier->TailleDonnees) {
      FPremier = FPremier->Suivant;
      FSrc = 0;
    }
    const uint32_t n = qMin(reste, FPremier->TailleDonnees - FSrc);
    std::memcpy(d, FPremier->Donnees() + FSrc, n);
    d += n;
    FSrc += n;
    reste -= n;
  }
  FTaille -= nombre;
  FLuDepuisSauvegarde += nombre;
  return true;
}

const unsigned char* TBufferDynamique::PrendreContigus(int nombre) {
  if (nombre <= 0 || nombre > FTaille) return nullptr;
  TypeBufferAvecEntete* bloc = FPremier;
  uint32_t depart = FSrc;
  while (depart == bloc->TailleDonnees) {  // a block read to its end: unread bytes follow
    bloc = bloc->Suivant;
    depart = 0;
  }
  // The position is still untouched here, since the search ran on local variables.
  if (bloc->TailleDonnees - depart < static_cast<uint32_t>(nombre)) return nullptr;
  FPremier = bloc;
  FSrc = depart + static_cast<uint32_t>(nombre);
  FTaille -= nombre;
  FLuDepuisSauvegarde += nombre;
  return bloc->Donnees() + depart;
}

int64_t TBufferDynamique::GetSize() const { return FTaille; }

void TBufferDynamique::Sauver() {
  FSauvePremier = FPremier;
  FSauveSrc = FSrc;
  FLuDepuisSauvegarde = 0;
}

void TBufferDynamique::Restaurer() {
  if (FSauveSrc < 0) return;
  // Saved on an empty queue: everything since then is unread again.
  FPremier = FSauvePremier ? FSauvePremier : FTete;
  FSrc = static_cast<uint32_t>(FSauveSrc);
  // With 100 unread bytes, a Get of 30 leaves 70 and this brings back 100. Bytes appended since
  // the mark are already counted in FTaille.
  FTaille += FLuDepuisSauvegarde;
  // A mark serves once: a second Restaurer without a new Sauver does nothing.
  FSauveSrc = -1;
}

void TBufferDynamique::ReInitSauvegarde() {
  // A block read to its end is released too when another follows it.
  while (FPremier && FSrc == FPremier->TailleDonnees && FPremier->Suivant) {
    FPremier = FPremier->Suivant;
    FSrc = 0;
  }
  // With nothing unread, the last block is spent too, but the loop below would keep it because
  // FPremier stays on it.
  if (FTaille == 0) {
    Clear();
    return;
  }
  while (FTete != FPremier) {
    TypeBufferAvecEntete* suivant = FTete->Suivant;
    std::free(FTete);
    FTete = suivant;
  }
  FSauvePremier = FPremier;
  FSauveSrc = -1;
}

void TBufferDynamique::Clear() {
  while (FTete) {
    TypeBufferAvecEntete* suivant = FTete->Suivant;
    std::free(FTete);
    FTete = suivant;
  }
  FPremier = FDernier = FSauvePremier = nullptr;
  FSauveSrc = -1;
  FLuDepuisSauvegarde = 0;
  FSrc = 0;
  FTaille = 0;
}

bool TBufferDynamique::LireSocket(ISocketTampon& socket) {
  const int64_t attente = socket.OctetsEnAttente();
  if (attente <= 0) return false;
  const auto taille = static_cast<uint32_t>(qMin(attente, TailleMaximaleLecture));
  TypeBufferAvecEntete* bloc = NouveauBloc(taille);
  const int64_t recu =
      qMin<int64_t>(socket.Recevoir(reinterpret_cast<char*>(bloc->Donnees()), taille), taille);
  if (recu <= 0) {
    std::free(bloc);
    return true;
  }
  if (recu < taille) {
    // Done before the block joins the chain, because realloc may move it. If shrinking fails, the
    // larger block remains valid and only its recorded size changes.
    if (void* p = std::realloc(bloc, sizeof(TypeBufferAvecEntete) + static_cast<size_t>(recu))) {
      bloc = static_cast<TypeBufferAvecEntete*>(p);
    }
    bloc->TailleDonnees = static_cast<uint32_t>(recu);
  }
  Ajouter(bloc);
  return true;
}

bool TBufferDynamique::EcrireSocket(ISocketTampon& socket) {
  char morceau[TailleMorceauEcriture];
  while (FTaille > 0) {
    const int n = static_cast<int>(qMin<int64_t>(FTaille, TailleMorceauEcriture));
    Sauver();
    (void)Get(morceau, n);
    const int64_t pris = qMin<int64_t>(socket.Envoyer(morceau, n), n);
    if (pris == n) {
      ReInitSauvegarde();
      continue;
    }
    // With 3,000 bytes queued, if the socket takes 1,024 and then 500, the second piece is put
    // back whole, 500 bytes are read again and committed, and 1,476 stay queued.
    Restaurer();
    if (pris > 0) {
      Sauver();
      (void)Get(morceau, static_cast<int>(pris));
      ReInitSauvegarde();
    }
    break;
  }
  return true;
}

bool TBufferDynamique::Check() const {
  if (!FTete) return !FPremier && !FDernier && FTaille == 0 && FSrc == 0;
  bool premierVu = false, sauveVu = FSauveSrc < 0;
  int64_t nonLu = 0;
  const TypeBufferAvecEntete* dernier = nullptr;
  for (const TypeBufferAvecEntete* b = FTete; b; b = b->Suivant) {
    if (b == FSauvePremier) sauveVu = true;
    if (b == FPremier) {
      premierVu = true;
      if (FSrc > b->TailleDonnees) return false;
      // Takes off the part already read before the whole block is added: a 100-byte block read up
      // to 30 counts for 70.
      nonLu -= FSrc;
    }
    if (premierVu) nonLu += b->TailleDonnees;
    dernier = b;
  }
  return premierVu && sauveVu && dernier == FDernier && nonLu == FTaille;
}
