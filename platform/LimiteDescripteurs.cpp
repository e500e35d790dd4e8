/*
 * Raises the process's limit on open descriptors, and holds a reserve of them on /dev/null that
 * can be released to make room.
 */
#include "platform/LimiteDescripteurs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

uint64_t RelerverLimiteDescripteurs() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 0;
  // The soft limit may go up to the hard one without privileges: 1024 under a hard limit of 4096
  // becomes 4096. If raising fails, the old value is returned.
  if (limite.rlim_cur < limite.rlim_max) {
    rlimit relevee = limite;
    relevee.rlim_cur = limite.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &relevee) == 0) limite = relevee;
  }
  return limite.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limite.rlim_cur);
}

namespace {

// Closes the descriptors of a list that are open and marks them closed.
template <size_t N>
void Fermer(std::array<int, N>& aDescripteurs) {
  for (int& d : aDescripteurs) {
    if (d >= 0) ::close(d);
    d = -1;
  }
}

}  // namespace

TReserveDescripteurs::~TReserveDescripteurs() { Rendre(); }

bool TReserveDescripteurs::Prendre() {
  if (Tenue()) return true;
  for (int& d : FDescripteurs) {
    d = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (d < 0) {
      // All or nothing: the descriptors already taken are closed again.
      Rendre();
      return false;
    }
  }
  return true;
}

void TReserveDescripteurs::Rendre() { Fermer(FDescripteurs); }

bool TReserveDescripteurs::PlaceLibre(int aNombre) const {
  if (!Tenue()) return false;
  std::vector<int> essais;
  essais.reserve(static_cast<size_t>(std::max(aNombre, 0)));
  bool place = true;
  for (int i = 0; i < aNombre; ++i) {
    // The duplicates stay open together until the count is reached; closing each at once would
    // prove room for only one.
    const int d = ::fcntl(FDescripteurs[0], F_DUPFD_CLOEXEC, 0);
    if (d < 0) {
      place = false;
      break;
    }
    essais.push_back(d);
  }
  for (const int d : essais) ::close(d);
  return place;
}
