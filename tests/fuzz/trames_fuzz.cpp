// The frame decoder over an arbitrary received byte stream, in plain and ciphered receive
// modes; every decoded message is dispatched through the transport's own orders (host
// records, disconnection notices, host requests).
//
// Input: one byte (bit 0: ciphered receive mode), then the received bytes.
#include <netinet/in.h>

#include <memory>

#include "FuzzCommun.h"
#include "communication/BufferDynamique.h"
#include "communication/CommunicationIp.h"

namespace {

// The transport without a network: what it would send is dropped.
class TCommunicationFuzz : public TCommunicationIp {
 protected:
  void EnvoyerTrame(const TypeInfosEchange&, const QByteArray&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  static const bool pauseRemplacee = [] {
    TCommunicationIp::DefinirPause([](int) {});
    return true;
  }();
  (void)pauseRemplacee;
  TypeFluxDonnees flux;
  if (donnees[0] & 1) flux = {MF_Chiffre, QString::fromUtf8(CleSessionFuzz)};
  TCommunicationFuzz transport;
  // Counted: created with one reference, freed with it.
  const std::unique_ptr<TBufferDynamique, void (*)(TBufferDynamique*)> tampon(
      new TBufferDynamique(), [](TBufferDynamique* b) { b->ReleaseRef(); });
  TBufferDynamique& buffer = *tampon;
  if (taille > 1 && !buffer.Put(donnees + 1, static_cast<int>(taille - 1))) return 0;
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  TypeMessageRecu message;
  for (int n = 0; n < 64 && transport.DecoderTrame(buffer, adresse, QStringLiteral("fuzz"), flux, message);
       ++n)
    transport.TraiterOrdreReseau(adresse, QStringLiteral("fuzz"), message.OrdreId, message.Infos,
                                 message.Parametre);
  return 0;
}
