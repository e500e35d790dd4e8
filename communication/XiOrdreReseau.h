#pragma once
// The table of the network orders a transport accepts: order id -> name, admissible payload
// lengths and handler. Kept sorted on the id (unsigned); entries are only added, at the
// construction of the transport and of the endpoint that owns it, never while a handler
// runs (an entry found by ChercherOrdre stays valid until the next registration).
// Main thread only.

#include <netinet/in.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "communication/ProtocoleTrames.h"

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
  // Calls the entry's handler. False for an entry without handler, and when the handler
  // raises one of the program's exceptions (swallowed); any other exception passes through.
  static bool ExecuterTraitement(const TypeOrdreReseau& aOrdre, const sockaddr_in& aAdresseDistant,
                                 const TypeInfosEchange& aInfosEchange, uint32_t aOrdreId,
                                 const uint8_t* aParametre, uint32_t aTaille);

  [[nodiscard]] int Count() const { return static_cast<int>(FOrdres.size()); }
  [[nodiscard]] const std::vector<TypeOrdreReseau>& Ordres() const { return FOrdres; }

 private:
  std::vector<TypeOrdreReseau> FOrdres;  // sorted on OrdreID
};
