/*
 * Base of the service proxies, plus the format class that writes their descriptions. A remote call
 * goes through InvoquerDistant to the invoker held by the proxy, with the proxy's GUID telling it
 * which service is meant. Serialisation carries that GUID alone, so a proxy just read has to be
 * given an invoker before it can make a call.
 */
#include "objectmodel/orders/ProxyServiceInvocable.h"

#include "foundation/text/KrFormat.h"

// --- TProxyServiceInvocable ---

TProxyServiceInvocable::TProxyServiceInvocable(bool) : TObjetSerialisable(true) {}

TProxyServiceInvocable::~TProxyServiceInvocable() {
  MarquerDestruction();
  FInvocateur = nullptr;
  FImplementation = nullptr;
}

void TProxyServiceInvocable::InvoquerDistant(int32_t indice, const QByteArray& parametres, int32_t options,
                                             QByteArray& reponse) {
  if (!FInvocateur) throw EInvalidOperation(Format(LoadResString(ProxyService_RS_SansInvocateur_S), {FGUID.EnChaine()}));
  // Held for the call: the proxy may be given another invoker while the call waits.
  const IPtr<IInvocateurService> invocateur = FInvocateur;
  invocateur->Invoquer(FGUID, indice, parametres, options, reponse);
}

void TProxyServiceInvocable::Serialiser(IFormatter* formatter, TClasseFormat) { formatter->EcrireGUID(FGUID); }

void TProxyServiceInvocable::Deserialiser(IFormatter* formatter, TClasseFormat) { formatter->LireGUID(FGUID); }

void TProxyServiceInvocable::DecrireType(IFormatter* formatter, TClasseFormat) {
  EcrireBlocTexte(formatter, QStringLiteral("Classe"), ClasseType().Nom());
  EcrireBloc(formatter, QStringLiteral("Service"), [&] { formatter->EcrireGUID(FGUID); });
}

// --- TFSTraceInfoInvocation ---

const TFSTraceInfoInvocation& TFSTraceInfoInvocation::Classe() {
  static const TFSTraceInfoInvocation c("TFSTraceInfoInvocation", &TFSComplet::Classe());
  return c;
}

void TFSTraceInfoInvocation::Serialiser(IInterface* objet, IFormatter* formatter) const {
  // The proxy answers this interface, so here it yields its class name and GUID blocks instead of
  // the bare GUID its Serialiser writes.
  if (const auto trace = Interroger<IFSTraceInfoInvocation>(objet))
    trace->DecrireType(formatter, *this);
  else
    TFSComplet::Serialiser(objet, formatter);
}
