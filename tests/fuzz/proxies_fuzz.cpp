// Method descriptions and whole proxies read from arbitrary bytes, and the serving side of a
// call fed arbitrary parameter bytes. What reads is written back and read again: the second
// writing must give the same bytes.
//
// Input: one byte (bit 0: TBinaryFormatterWithSize; bits 1-2: 0 a method description, 1 a
// proxy read as an object, 2 the parameter bytes of a call to the proxy service), then the
// stream.
#include <QBuffer>
#include <cstdlib>
#include <functional>

#include "FormatterFuzz.h"
#include "FuzzCommun.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/ServiceGestionProxies.h"

namespace {

struct TMethode {
  TInfoMethodeServiceInvocable* P = ::Creer<TInfoMethodeServiceInvocable>();
  ~TMethode() { P->Free(); }
};

void Methode(bool avecTaille, const QByteArray& entree) {
  TClasseFormat format = TFSComplet::Classe();
  TMethode lue;
  try {
    Lire(avecTaille, entree, [&](IFormatter* f) { lue.P->Deserialiser(f, format); });
  } catch (const Exception&) {
    return;  // refused
  }
  const QByteArray une = Ecrire(avecTaille, [&](IFormatter* f) { lue.P->Serialiser(f, format); });
  TMethode relue;
  Lire(avecTaille, une, [&](IFormatter* f) { relue.P->Deserialiser(f, format); });
  if (Ecrire(avecTaille, [&](IFormatter* f) { relue.P->Serialiser(f, format); }) != une) std::abort();
  (void)Ecrire(avecTaille, [&](IFormatter* f) { relue.P->DecrireType(f, TFSTraceInfoInvocation::Classe()); });
}

void Proxy(bool avecTaille, const QByteArray& entree) {
  TClasseFormat format = TFSComplet::Classe();
  const TClasse& base = TProxyServiceInvocable::Classe();
  IPtr<IInterface> lu;
  try {
    Lire(avecTaille, entree, [&](IFormatter* f) { f->LireObjetDe(format, base, lu); });
  } catch (const Exception&) {
    return;  // refused
  }
  const QByteArray une = Ecrire(avecTaille, [&](IFormatter* f) { f->EcrireObjet(lu.get(), format); });
  IPtr<IInterface> relu;
  Lire(avecTaille, une, [&](IFormatter* f) { f->LireObjetDe(format, base, relu); });
  if (Ecrire(avecTaille, [&](IFormatter* f) { f->EcrireObjet(relu.get(), format); }) != une) std::abort();
  (void)Ecrire(avecTaille, [&](IFormatter* f) { TFSTraceInfoInvocation::Classe().Serialiser(relu.get(), f); });
  // A received proxy has no invoker: a call through its facade is refused, never made.
  if (const auto service = Interroger<IServiceGestionProxies>(relu)) {
    TypeTableauProxies proxies;
    IPtr<IGestionDonneesAnnexes> gestion;
    try {
      service->RecupererProxies(1, proxies, gestion);
      std::abort();
    } catch (const EInvalidOperation&) {
    }
  }
}

// Serves RecupererProxies with a proxy of its own.
class TServiceFuzz : public TObjetInterfacable, public virtual IServiceGestionProxies {
 public:
  TServiceFuzz() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IServiceGestionProxies)
  void RecupererProxies(uint32_t typeDeClient, TypeTableauProxies& proxies, IPtr<IGestionDonneesAnnexes>&) override {
    if (typeDeClient & 1)
      proxies.emplace_back(static_cast<IProxyServiceInvocable*>(
          ::Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies())));
  }
};

void Appel(const QByteArray& entree) {
  IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies()));
  proxy->SetImplementation(IPtr<IInterface>(static_cast<IServiceGestionProxies*>(Creer<TServiceFuzz>())));
  const int32_t indice = entree.isEmpty() ? 3 : static_cast<uint8_t>(entree[0]) % 8;
  QByteArray reponse;
  try {
    proxy->Invoquer(indice, nullptr, entree.mid(1), reponse);
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  const bool avecTaille = (donnees[0] & 1) != 0;
  const QByteArray entree = OctetsFuzz(donnees + 1, taille - 1);
  switch ((donnees[0] >> 1) & 3) {
    case 0:
      Methode(avecTaille, entree);
      break;
    case 1:
      Proxy(avecTaille, entree);
      break;
    default:
      Appel(entree);
      break;
  }
  return 0;
}
