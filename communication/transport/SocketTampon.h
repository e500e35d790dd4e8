#pragma once
// What the dynamic socket buffer needs of a socket: how many bytes wait, receive, send. The
// transports adapt their Qt sockets to it; the tests give it a fake.

#include <cstdint>

class ISocketTampon {
 public:
  virtual ~ISocketTampon() = default;
  // Bytes waiting to be received (0 or less: none).
  [[nodiscard]] virtual int64_t OctetsEnAttente() = 0;
  // Receives at most `maximum` bytes; the number received, negative on error.
  virtual int64_t Recevoir(char* destination, int64_t maximum) = 0;
  // Offers `nombre` bytes; the number the socket took (possibly fewer), negative on error.
  virtual int64_t Envoyer(const char* source, int64_t nombre) = 0;
};
