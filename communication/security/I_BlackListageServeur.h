#pragma once
// What the TCP server transport asks of the black list: scoring events, whether an address
// (and a machine) may go on, and whether an address may run a kind of application. The black
// list of the server endpoint (BlackListageClientServeur.h) answers it.

#include <QString>

#include <cstdint>

#include "communication/security/I_BlackListageEvenements.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/time/KrDateTime.h"

class IBlackListageServeur : public IBlackListageEvenements {
 public:
  // Whether the address (and the machine, when an identity is given) may go on;
  // `aDelaiSortie`: the delay before a refused entry leaves the list.
  [[nodiscard]] virtual bool AutoriserEvenement(const QString& aIp, const QString& aIdentifiantMachine,
                                                TDateTime& aDelaiSortie) = 0;
  // The same for an address as the sockets interface stores it (first octet in the
  // lowest-addressed byte), asked on every read: the black list answers it without text; by
  // default, through the address's text.
  [[nodiscard]] virtual bool AutoriserAdresse(uint32_t aAdresse, const QString& aIdentifiantMachine,
                                              TDateTime& aDelaiSortie) {
    return AutoriserEvenement(TIPAddress::EnChaine(aAdresse), aIdentifiantMachine, aDelaiSortie);
  }
  [[nodiscard]] virtual bool EstUneIPServeurAutorise(const QString& aIp) = 0;
  [[nodiscard]] virtual bool EstUneIPServeurHttpAutorise(const QString& aIp) = 0;
  [[nodiscard]] virtual bool EstUneIPRelaisAutorise(const QString& aIp) = 0;
  [[nodiscard]] virtual bool EstUneIPServiceWebAutorise(const QString& aIp) = 0;
  [[nodiscard]] virtual bool EstUneIPClientAutorise(const QString& aIp) = 0;
};
