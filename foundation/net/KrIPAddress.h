#pragma once
// IPv4 address value: conversion between dotted text and the 32-bit address, the special
// addresses and the byte-order helpers.

#include <QString>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <optional>

#include "foundation/kernel/IResultat.h"

// The four octets of an address in dotted order.
using TypeAddressIPV4InBytes = std::array<uint8_t, 4>;

class TIPAddress {
 public:
  static constexpr int32_t AF_INET_ = 2;

  // `aAdresse` as the sockets interface stores it: the first octet in the lowest-addressed byte.
  explicit TIPAddress(uint32_t aAdresse = 0);
  explicit TIPAddress(const TypeAddressIPV4InBytes& aAdresse);

  [[nodiscard]] static TIPAddress Any() { return TIPAddress(0u); }
  [[nodiscard]] static TIPAddress Broadcast();
  [[nodiscard]] static TIPAddress Loopback();

  // The address of a text (spaces removed; one to four parts separated by ".", each
  // decimal, octal with a leading 0 or hexadecimal with "0x"); nullopt when it is not one.
  [[nodiscard]] static std::optional<TIPAddress> Parse(const QString& aChaine);
  // An address as a person types it: four decimal parts of one to three digits, each 0 to 255,
  // separated by "." (spaces around are ignored). A leading zero is decimal: "010.000.000.001"
  // is 10.0.0.1, never the octal 8.0.0.1 the sockets interface would read. nullopt for
  // anything else. Every screen and setting that takes a typed dotted address reads it here.
  [[nodiscard]] static std::optional<TIPAddress> ParseSaisie(const QString& aChaine);
  // A host a person typed where an address or a domain name is expected. A text the sockets
  // interface would take for an address (digits, dots, "0x" parts) must be a typed address
  // (ParseSaisie) and gives its dotted decimal form; any other text is a name, kept trimmed.
  // nullopt for an empty text or one that looks like an address but is not a typed one.
  [[nodiscard]] static std::optional<QString> HoteSaisi(const QString& aChaine);
  // The four octets in dotted order and true; all four 0 and false when not an address.
  static bool Parse(const QString& aChaine, uint32_t& aIp_1, uint32_t& aIp_2, uint32_t& aIp_3,
                    uint32_t& aIp_4);
  // Null when the text is an address; otherwise an error whose message is "la chaîne %s
  // n'est pas une adresse valide" (made by the object model's result factory).
  [[nodiscard]] static IPtr<IErreur> TryParse(const QString& aChaine);
  // As above; `aIPFormattee` receives the address in dotted form, or empty.
  [[nodiscard]] static IPtr<IErreur> TryParse(const QString& aChaine, QString& aIPFormattee);

  [[nodiscard]] static bool Equal(const TIPAddress* aAdresse1, const TIPAddress* aAdresse2);

  [[nodiscard]] static uint16_t HostToNetworkOrder(uint16_t n) { return qbswap(n); }
  [[nodiscard]] static int32_t HostToNetworkOrder(int32_t n) { return qbswap(n); }
  [[nodiscard]] static int64_t HostToNetworkOrder(int64_t n) { return qbswap(n); }
  [[nodiscard]] static uint16_t NetworkToHostOrder(uint16_t n) { return qbswap(n); }
  [[nodiscard]] static int32_t NetworkToHostOrder(int32_t n) { return qbswap(n); }
  [[nodiscard]] static int64_t NetworkToHostOrder(int64_t n) { return qbswap(n); }

  // Dotted form of an address stored as the sockets interface stores it.
  [[nodiscard]] static QString EnChaine(uint32_t aAdresse);

  [[nodiscard]] bool IsLoopback() const { return GetAddressBytes()[0] == 127; }
  [[nodiscard]] TypeAddressIPV4InBytes GetAddressBytes() const;
  [[nodiscard]] QString ToString() const { return EnChaine(FAddress); }

  [[nodiscard]] uint32_t Address() const { return FAddress; }
  [[nodiscard]] int32_t AddressFamily() const { return FAddressFamily; }

  bool operator==(const TIPAddress& o) const { return FAddress == o.FAddress; }

 private:
  uint32_t FAddress;
  int32_t FAddressFamily = AF_INET_;
};
