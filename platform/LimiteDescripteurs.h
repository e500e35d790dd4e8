#pragma once
// The process's limit on open descriptors. Every connection a server holds takes one; the
// usual soft limit (1,024) would stop a relay near a thousand clients although the hard limit
// (often 524,288, or systemd's LimitNOFILE=) allows far more. A server raises its soft limit
// to the hard limit once, at start.
//
// Clients can still take every descriptor the limit allows. A listening socket therefore keeps
// a few in reserve (TReserveDescripteurs): it stops accepting when no room is left beyond the
// reserve, and gives the reserve back while it waits, so that the program itself can still open
// its journal, a settings file or a new link of its own.

#include <array>
#include <cstdint>

// Raises the soft limit to the hard limit; the soft limit in force afterwards (0 when the
// system does not tell).
uint64_t RelerverLimiteDescripteurs();

// A few descriptors held open (on /dev/null) for when the others run out. All or none are held.
class TReserveDescripteurs {
 public:
  static constexpr int Taille = 2;  // a pipe takes two

  TReserveDescripteurs() = default;
  ~TReserveDescripteurs();
  TReserveDescripteurs(const TReserveDescripteurs&) = delete;
  TReserveDescripteurs& operator=(const TReserveDescripteurs&) = delete;

  // Opens the reserve (nothing when held already); false, with nothing held, when the process
  // has not that many descriptors left.
  bool Prendre();
  // Closes the reserve: its descriptors are free for any use.
  void Rendre();
  [[nodiscard]] bool Tenue() const { return FDescripteurs[0] >= 0; }
  // Whether `aNombre` more descriptors could be opened now besides the reserve (tried by
  // duplicating it, then closed). False when the reserve is not held.
  [[nodiscard]] bool PlaceLibre(int aNombre = Taille) const;

 private:
  std::array<int, Taille> FDescripteurs{-1, -1};
};
