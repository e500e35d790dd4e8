#pragma once
// The table of the network orders a transport accepts: order id -> name, admissible payload
// lengths and handler. Kept sorted on the id (unsigned); entries are only added (at the
// construction of the transport and of the endpoint that owns it, and possibly by a handler
// while it runs), never removed or changed. Each entry lives in a block of its own: an entry
// found by ChercherOrdre stays where it is while others are registered, as long as the table
// lives; ChercherEntree shares it, so that a dispatch outlives even the table.
// Main thread only.

#include <netinet/in.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "communication/frames/ProtocoleTrames.h"

// Handler of a received order: the remote socket address, the addressee information of the
// message, the order id, the payload (valid only during the call) and its length. True lets
// the transport go on decoding the frames already received; false stops for this receive event.
using TypeTraitementOrdre =
    std::function<bool(const sockaddr_in& aAdresseDistant, const TypeInfosEchange& aInfosEchange,
                       uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille)>;

struct TypeOrdreReseau {
  uint32_t OrdreID = 0;
  QString Nom;
  uint32_t TailleMin = 0;
  uint32_t TailleMax = 0;
  TypeTraitementOrdre TraitementOrdre;  // may be empty
};

class TXiOrdreReseau {
 public:
  TXiOrdreReseau() = default;
  TXiOrdreReseau(const TXiOrdreReseau&) = delete;
  TXiOrdreReseau& operator=(const TXiOrdreReseau&) = delete;

  // Adds an entry; a bound above the frame limit is lowered to it.
  void EnregistrerOrdre(uint32_t aOrdreId, const QString& aNom, uint32_t aTailleMin, uint32_t aTailleMax,
                        TypeTraitementOrdre aTraitement);
  // The same with the protocol's own name and bounds for that id (ProtocoleTrames.h).
  void EnregistrerOrdre(uint32_t aOrdreId, TypeTraitementOrdre aTraitement);
  // The entry of an id; false when none.
  bool ChercherOrdre(uint32_t aOrdreId, TypeOrdreReseau& aOrdre) const;
  [[nodiscard]] const TypeOrdreReseau* ChercherOrdre(uint32_t aOrdreId) const;
  [[nodiscard]] std::shared_ptr<const TypeOrdreReseau> ChercherEntree(uint32_t aOrdreId) const;
  // Calls the entry's handler. False for an entry without handler, and when the handler
  // raises one of the program's exceptions (swallowed); any other exception passes through.
  static bool ExecuterTraitement(const TypeOrdreReseau& aOrdre, const sockaddr_in& aAdresseDistant,
                                 const TypeInfosEchange& aInfosEchange, uint32_t aOrdreId,
                                 const uint8_t* aParametre, uint32_t aTaille);

  [[nodiscard]] int Count() const { return static_cast<int>(FOrdres.size()); }
  [[nodiscard]] const std::vector<std::shared_ptr<const TypeOrdreReseau>>& Ordres() const { return FOrdres; }

 private:
  [[nodiscard]] std::vector<std::shared_ptr<const TypeOrdreReseau>>::const_iterator Position(
      uint32_t aOrdreId) const;

  std::vector<std::shared_ptr<const TypeOrdreReseau>> FOrdres;  // sorted on OrdreID
};
