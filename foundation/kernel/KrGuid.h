#pragma once
// GUID value type: 16 bytes in the memory order of the Windows GUID record
// (Data1 little-endian 32-bit, Data2 and Data3 little-endian 16-bit, Data4 8 bytes).

#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  std::array<uint8_t, 8> D4{};

  constexpr bool operator==(const TGUID&) const = default;
  constexpr auto operator<=>(const TGUID&) const = default;

  [[nodiscard]] constexpr bool EstNul() const { return *this == TGUID{}; }

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case (38 characters).
  [[nodiscard]] QString EnChaine() const;
  // Parses the braced form (braces optional, case-insensitive hex). Returns false on bad text.
  static bool TryDepuisChaine(const QString& texte, TGUID& guid);
  // Same, raising EConvertError on bad text.
  static TGUID DepuisChaine(const QString& texte);

  // The 16 bytes in memory order, as written on the wire.
  [[nodiscard]] std::array<uint8_t, 16> EnOctets() const;
  static TGUID DepuisOctets(const uint8_t* octets16);
};

namespace kr_detail {
constexpr int HexValeur(char c) {
  return (c >= '0' && c <= '9')   ? c - '0'
         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
         : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                  : throw "invalid hex digit in GUID literal";
}
constexpr uint64_t HexChamp(const char* s, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 4) | static_cast<uint64_t>(HexValeur(s[i]));
  return v;
}
}  // namespace kr_detail

// Compile-time GUID from its braced text: GuidDe("{9F05F894-1D75-4419-9290-49726A62FAA8}").
consteval TGUID GuidDe(const char (&s)[39]) {
  using namespace kr_detail;
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "malformed GUID literal";
  TGUID g;
  g.D1 = static_cast<uint32_t>(HexChamp(s + 1, 8));
  g.D2 = static_cast<uint16_t>(HexChamp(s + 10, 4));
  g.D3 = static_cast<uint16_t>(HexChamp(s + 15, 4));
  g.D4[0] = static_cast<uint8_t>(HexChamp(s + 20, 2));
  g.D4[1] = static_cast<uint8_t>(HexChamp(s + 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(HexChamp(s + 25 + 2 * i, 2));
  return g;
}

struct TGUIDHash {
  size_t operator()(const TGUID& g) const noexcept {
    uint64_t a = (uint64_t(g.D1) << 32) | (uint64_t(g.D2) << 16) | g.D3;
    uint64_t b;
    std::memcpy(&b, g.D4.data(), 8);
    return std::hash<uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

inline size_t qHash(const TGUID& g, size_t seed = 0) noexcept { return TGUIDHash{}(g) ^ seed; }
