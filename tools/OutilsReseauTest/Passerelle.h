#pragma once
// A forwarder standing for a machine of another loopback address: it takes one connection on
// 127.0.0.1 (an ephemeral port, `Port`) and carries its bytes both ways, each piece at once (no
// Nagle wait of its own), over a connection it makes from `aSource` (a loopback address) to
// 127.0.0.1:`aCible`, for `aDureeMaxMs` at most. A thread of its own; the destructor stops it.
// For tests and tools: a client endpoint connects from 127.0.0.1 only.

#include <atomic>
#include <cstdint>
#include <thread>

class TPasserelle {
 public:
  TPasserelle(uint32_t aSource, uint16_t aCible, int aDureeMaxMs = 30000);
  ~TPasserelle();
  TPasserelle(const TPasserelle&) = delete;
  TPasserelle& operator=(const TPasserelle&) = delete;

  uint16_t Port = 0;  // 0 when it could not listen

 private:
  void Transporter();

  uint32_t FSource;
  uint16_t FCible;
  int FDureeMaxMs;
  int FEcoute = -1;
  std::atomic<bool> FArret{false};
  std::thread FFil;
};
