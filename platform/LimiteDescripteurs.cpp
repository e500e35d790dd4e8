#include "platform/LimiteDescripteurs.h"

#include <sys/resource.h>

uint64_t RelerverLimiteDescripteurs() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 0;
  if (limite.rlim_cur < limite.rlim_max) {
    rlimit relevee = limite;
    relevee.rlim_cur = limite.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &relevee) == 0) limite = relevee;
  }
  return limite.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limite.rlim_cur);
}
