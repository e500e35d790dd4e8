#pragma once
// The transports' tables of remote parties, with the sorted keys they are looked up by:
//
//   TXiClientConnecte    (TCP server)  TypeClientIP          ident (unique); user kind (descending)
//                                                            then user ident; socket then ident;
//                                                            upstream ident; parent then ident;
//                                                            address; party kind then profile
//   TXiClientPresent     (UDP server)  TypeClientIP          address (unique); ident (unique)
//   TXiServeurPresent    (UDP client)  TypeServeurIP         address (unique); ident (unique);
//                                                            visible first, then file name
//                                                            without regard to case
//   TXiClientAContacter  (TCP server)  TypeClientAContacter  connected socket (unique; records
//                                                            without one are not indexed)
//
// A key of two fields searched with one field compares only its first field. Deleting an
// article (or emptying the table) stops the record's timer at once; its queues and timer are
// freed with the article (or with the last copy of the record read out of it). The transports
// change these tables outside transactions. Main thread only; the indexes are owned by their
// table.

#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "communication/security/EnregistrementsConnexion.h"
#include "objectmodel/tables/XiType.h"

// A table whose records carry an inactivity timer (TypeClientIP, TypeServeurIP): a deleted
// record's timer never fires again, whoever still holds a copy of the record.
template <class T>
class TXiAvecMinuterie : public XiType::TXi<T> {
 public:
  bool SupprimerArticle(uint32_t numero) override {
    std::shared_ptr<TMinuterie> minuterie;
    if (this->ArticleExiste(numero)) minuterie = this->Enregistrement(numero).TimerInactivite;
    const bool supprime = ::TXi::SupprimerArticle(numero);
    if (supprime && minuterie) minuterie->Arreter();
    return supprime;
  }
  void Vider() override {
    std::vector<std::shared_ptr<TMinuterie>> minuteries;
    for (uint32_t numero : this->ListeNumeros())
      if (auto m = this->Enregistrement(numero).TimerInactivite) minuteries.push_back(std::move(m));
    ::TXi::Vider();
    for (const auto& m : minuteries) m->Arreter();
  }
};

class TXiClientConnecte : public TXiAvecMinuterie<TypeClientIP> {
 public:
  using TIndex = XiType::TIndexComparaison<TypeClientIP>;

  TXiClientConnecte();

  // Article number of a connection / of the connection with that upstream ident (the first in
  // key order when several match), 0 when none.
  [[nodiscard]] uint32_t ArticleParIdent(int32_t ident);
  // The same, the article `indice` tried first (where the caller last found that ident; 0: none).
  [[nodiscard]] uint32_t ArticleParIdent(int32_t ident, uint32_t indice) {
    return TientIdent(indice, ident) ? indice : ArticleParIdent(ident);
  }
  [[nodiscard]] uint32_t ArticleParIdentServeur(int32_t identServeur);
  // The connection with that ident / upstream ident / address / socket (the first in key
  // order when several match): its article number and a copy of its record. False when none
  // (always for AucunSocket).
  bool ChercherParIdent(int32_t ident, uint32_t& article, TypeClientIP& client);
  bool ChercherParIdentServeur(int32_t identServeur, uint32_t& article, TypeClientIP& client);
  bool ChercherParAdresse(const sockaddr_in& adresse, uint32_t& article, TypeClientIP& client);
  bool ChercherParSocket(TypeIdentSocket socket, uint32_t& article, TypeClientIP& client);
  // The connections behind the connection `ident` (their parent is it), itself excluded.
  [[nodiscard]] std::vector<uint32_t> ListerEnfants(int32_t ident);

  // The keys, in their order of creation.
  [[nodiscard]] TIndex& IndexIdent() const { return *FIndexIdent; }
  [[nodiscard]] TIndex& IndexUtilisateur() const { return *FIndexUtilisateur; }
  [[nodiscard]] TIndex& IndexSocket() const { return *FIndexSocket; }
  [[nodiscard]] TIndex& IndexIdentServeur() const { return *FIndexIdentServeur; }
  [[nodiscard]] TIndex& IndexParent() const { return *FIndexParent; }
  [[nodiscard]] TIndex& IndexAdresse() const { return *FIndexAdresse; }
  [[nodiscard]] TIndex& IndexProfil() const { return *FIndexProfil; }

 private:
  bool Chercher(TIndex& index, const TypeClientIP& cle, int nbChamps, uint32_t& article,
                TypeClientIP& client);

  TIndex* FIndexIdent;
  TIndex* FIndexUtilisateur;
  TIndex* FIndexSocket;
  TIndex* FIndexIdentServeur;
  TIndex* FIndexParent;
  TIndex* FIndexAdresse;
  TIndex* FIndexProfil;
  // The article ArticleParIdent found last: a frame looks its connection up by ident several
  // times (reception limits, authorisation, the relay's ident, the way back), and checking that
  // article's record costs a small part of a search of the index.
  uint32_t FDernierParIdent = 0;
  // Whether that article holds the connection of that ident (the ident is a unique key: it is
  // then the article the index names).
  [[nodiscard]] bool TientIdent(uint32_t article, int32_t ident) const {
    return article != 0 && ArticleExiste(article) && Enregistrement(article).IdentConnexion == ident;
  }
};

class TXiClientPresent : public TXiAvecMinuterie<TypeClientIP> {
 public:
  using TIndex = XiType::TIndexComparaison<TypeClientIP>;

  TXiClientPresent();

  // Article numbers, 0 when none.
  [[nodiscard]] uint32_t ArticleParAdresse(const sockaddr_in& adresse);
  [[nodiscard]] uint32_t ArticleParIdent(int32_t ident);

  [[nodiscard]] TIndex& IndexAdresse() const { return *FIndexAdresse; }
  [[nodiscard]] TIndex& IndexIdent() const { return *FIndexIdent; }

 private:
  TIndex* FIndexAdresse;
  TIndex* FIndexIdent;
};

class TXiServeurPresent : public TXiAvecMinuterie<TypeServeurIP> {
 public:
  using TIndex = XiType::TIndexComparaison<TypeServeurIP>;

  TXiServeurPresent();

  // Article numbers, 0 when none.
  [[nodiscard]] uint32_t ArticleParAdresse(const sockaddr_in& adresse);
  [[nodiscard]] uint32_t ArticleParIdent(int32_t ident);

  [[nodiscard]] TIndex& IndexAdresse() const { return *FIndexAdresse; }
  [[nodiscard]] TIndex& IndexIdent() const { return *FIndexIdent; }
  // Visible servers first, each group in file-name order without regard to case.
  [[nodiscard]] TIndex& IndexVisibleFichier() const { return *FIndexVisibleFichier; }

 private:
  TIndex* FIndexAdresse;
  TIndex* FIndexIdent;
  TIndex* FIndexVisibleFichier;
};

class TXiClientAContacter : public XiType::TXi<TypeClientAContacter> {
 public:
  using TIndex = XiType::TIndexComparaison<TypeClientAContacter>;

  TXiClientAContacter();

  // Article number of the client connected through that socket, 0 when none (always for
  // AucunSocket).
  [[nodiscard]] uint32_t ArticleParWinSocket(TypeIdentSocket socket);

  [[nodiscard]] TIndex& IndexWinSocket() const { return *FIndexWinSocket; }

 private:
  TIndex* FIndexWinSocket;
};
