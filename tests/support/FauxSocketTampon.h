#pragma once
// A socket for the byte queues: bytes to deliver, a cap on what each send takes, and the
// pieces it was offered and took.

#include <QByteArray>
#include <QList>
#include <cstring>

#include "communication/transport/SocketTampon.h"

class TFauxSocketTampon : public ISocketTampon {
 public:
  QByteArray AEnvoyerAuLecteur;  // what Recevoir hands out
  int64_t RecuMaximum = -1;      // cap of one Recevoir (-1: none)
  bool ErreurReception = false;  // Recevoir answers -1
  int64_t PrisMaximum = -1;      // cap of one Envoyer (-1: takes everything)
  QList<QByteArray> Morceaux;    // the pieces Envoyer took, in order
  QByteArray Envoye;             // all the bytes Envoyer took

  int64_t OctetsEnAttente() override { return AEnvoyerAuLecteur.size(); }
  int64_t Recevoir(char* destination, int64_t maximum) override {
    if (ErreurReception) return -1;
    int64_t n = qMin<int64_t>(maximum, AEnvoyerAuLecteur.size());
    if (RecuMaximum >= 0) n = qMin(n, RecuMaximum);
    std::memcpy(destination, AEnvoyerAuLecteur.constData(), static_cast<size_t>(n));
    AEnvoyerAuLecteur.remove(0, n);
    return n;
  }
  int64_t Envoyer(const char* source, int64_t nombre) override {
    const int64_t n = PrisMaximum < 0 ? nombre : qMin(nombre, PrisMaximum);
    if (n > 0) {
      Morceaux.append(QByteArray(source, n));
      Envoye.append(source, n);
    }
    return n;
  }
};
