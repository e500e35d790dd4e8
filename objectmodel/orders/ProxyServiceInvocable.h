#pragma once
// Service proxies: a process offers services to its peers as interfaces identified by GUIDs,
// and calls the services of a peer as if they were local interfaces. Every service is stood
// for on both sides by a proxy (IProxyServiceInvocable): on the serving side it holds the
// object that implements the service and executes the calls that arrive as bytes; on the
// calling side it holds an invoker (IInvocateurService) that carries each call to the peer.
// The generic proxy (ProxyGeneriqueServiceInvocable.h) turns calls into bytes and back.
//
// TFSTraceInfoInvocation is the format class that writes the type descriptions of the
// service-call objects (proxies, method and parameter descriptions, parameter serialisers).
//
// Main thread only.

#include <QByteArray>
#include <vector>

#include "objectmodel/orders/IGestionDonneesAnnexes.h"
#include "objectmodel/orders/ParametresServiceInvocable.h"

KR_RESOURCESTRING(ProxyService_RS_SansInvocateur_S, "Le proxy du service %s n'a pas d'invocateur.");

// Carries one call to the peer.
class IInvocateurService : public virtual IInterface {
 public:
  KR_INTERFACE("{CE9E0713-0EB7-4B55-BEE5-1635DC1EADD8}");
  // Carries one call of method `indice` of the service, returns the bytes of its outputs.
  virtual void Invoquer(const TGUID& service, int32_t indice, const QByteArray& parametres, int32_t options,
                        QByteArray& reponse) = 0;
  // The client type given at creation.
  [[nodiscard]] virtual uint32_t GetTypeDeClient() = 0;
  [[nodiscard]] virtual int32_t GetOptions() = 0;
  virtual void SetOptions(int32_t options) = 0;
  // The annex-data manager of the invoker's interlocutor: the serialisation context of the
  // parameter streams.
  [[nodiscard]] virtual IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() = 0;
  // The manager whose EcrireDonneesAnnexes gives the annex bytes of every call sent.
  [[nodiscard]] virtual IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexesEnvoi() = 0;
  virtual void SetGestionDonneesAnnexesEnvoi(const IPtr<IGestionDonneesAnnexes>& gestion) = 0;
};

class IProxyServiceInvocable : public virtual IInterface {
 public:
  KR_INTERFACE("{B670E164-117C-42AD-A167-7BED7ED77EDA}");
  // The GUID of the service interface.
  [[nodiscard]] virtual TGUID GetGUID() = 0;
  virtual void SetGUID(const TGUID& guid) = 0;
  // The local object that implements the service; null on the calling side.
  [[nodiscard]] virtual IPtr<IInterface> GetImplementation() = 0;
  virtual void SetImplementation(const IPtr<IInterface>& implementation) = 0;
  // The mask of client types to which the proxy is handed out.
  [[nodiscard]] virtual uint32_t GetTypesClient() = 0;
  virtual void SetTypesClient(uint32_t types) = 0;
  // The invoker that carries calls to the peer; null on the serving side.
  [[nodiscard]] virtual IPtr<IInvocateurService> GetInvocateur() = 0;
  virtual void SetInvocateur(const IPtr<IInvocateurService>& invocateur) = 0;
  // Executes one incoming call on the implementation; `contexte` is the serialisation context
  // of the parameter and response streams.
  virtual void Invoquer(int32_t indice, IInterface* contexte, const QByteArray& parametres,
                        QByteArray& reponse) = 0;
};

// The proxies handed to a client: each element answers IProxyServiceInvocable. Interface values
// of calls are held as IPtr<IInterface> (SerialisateursParametres.h).
using TypeTableauProxies = std::vector<IPtr<IInterface>>;

// The base proxy. Only the service GUID travels (Serialiser / Deserialiser); implementation,
// client-type mask and invoker are local. Always frees itself with its last reference.
class TProxyServiceInvocable : public TObjetSerialisable,
                               public virtual IProxyServiceInvocable,
                               public virtual IFSTraceInfoInvocation {
  KR_OBJET_SERIALISABLE(TProxyServiceInvocable, TObjetSerialisable)
 public:
  explicit TProxyServiceInvocable(bool libererSurZero = true);
  KR_INTERFACES(TObjetSerialisable, IProxyServiceInvocable, IFSTraceInfoInvocation)

  TGUID GetGUID() override { return FGUID; }
  void SetGUID(const TGUID& guid) override { FGUID = guid; }
  IPtr<IInterface> GetImplementation() override { return FImplementation; }
  void SetImplementation(const IPtr<IInterface>& implementation) override { FImplementation = implementation; }
  uint32_t GetTypesClient() override { return FTypesClient; }
  void SetTypesClient(uint32_t types) override { FTypesClient = types; }
  IPtr<IInvocateurService> GetInvocateur() override { return FInvocateur; }
  void SetInvocateur(const IPtr<IInvocateurService>& invocateur) override { FInvocateur = invocateur; }

  // The calling side's path: the invoker's Invoquer with the service GUID; a proxy without
  // invoker raises ProxyService_RS_SansInvocateur_S.
  void InvoquerDistant(int32_t indice, const QByteArray& parametres, int32_t options, QByteArray& reponse);

  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // Block "Classe" (the class name), block "Service" (the GUID).
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

 protected:
  ~TProxyServiceInvocable() override;

 private:
  TGUID FGUID{};
  IPtr<IInterface> FImplementation;
  uint32_t FTypesClient = 0xFFFFFFFF;
  IPtr<IInvocateurService> FInvocateur;
};

// The format class of type descriptions: an object that answers IFSTraceInfoInvocation writes
// its description (DecrireType); any other its complete content. Reading does nothing.
class TFSTraceInfoInvocation : public TFSComplet {
 public:
  static const TFSTraceInfoInvocation& Classe();
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface*, IFormatter*) const override {}

 private:
  using TFSComplet::TFSComplet;
  ~TFSTraceInfoInvocation() = default;
};
