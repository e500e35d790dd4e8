#pragma once
// Generic proxies: remote service calls with no serialising code per service interface. A
// generic proxy holds a description of every method of the interface (TInfoMethodeServiceInvocable:
// name, stack size of its 32-bit frame, where each parameter lies in the frame, how it travels
// and which serialiser writes it; entries 0 to 2 stand for QueryInterface, _AddRef and
// _Release, the service's own methods follow from 3).
//
// No machine code is generated and no native call frame is built. Each service interface the
// program calls or serves is declared by hand (TDeclarationServiceInvocable): its methods and
// parameters as the interface declares them, from which the descriptions are derived by the
// rules of DecrireParametre (the same rules a peer applies), plus two small C++ pieces:
//   - the facade (calling side): an object presenting the C++ interface over the proxy; each
//     method binds its arguments to a virtual frame (TAppelClient) and the proxy's AppelClient
//     writes the inputs, sends them through the invoker and puts the outputs back;
//   - the dispatcher (serving side): reads the arguments the proxy rebuilt from the received
//     bytes (TAppelService) and calls the implementation's C++ method.
//
// Received proxies (Deserialiser): every count, offset and size is checked as it is read (the
// slots lie in the method's frame and do not overlap, only defined modes); the descriptions of a
// service declared here must equal the declaration's, which then serves the calls (a proxy
// whose descriptions differ is refused); a service not declared here keeps its descriptions and
// offers no facade.
//
// Main thread only.

#include <memory>
#include <vector>

#include "objectmodel/orders/ProxyServiceInvocable.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"

KR_RESOURCESTRING(ProxyGenerique_RS_IndiceMethodeInvalide_D, "L'indice de méthode %d est invalide");
KR_RESOURCESTRING(ProxyGenerique_RS_SansImplementation_S, "Le service %s n'a pas d'implémentation.");
KR_RESOURCESTRING(ProxyGenerique_RS_ImplementationSansService_S, "L'implémentation ne répond pas au service %s.");
KR_RESOURCESTRING(ProxyGenerique_RS_ServiceNonDeclare_S, "Le service %s n'est pas déclaré dans ce programme.");
KR_RESOURCESTRING(ProxyGenerique_RS_DescriptionDifferente_S,
                  "La description reçue du service %s ne correspond pas à sa déclaration.");
KR_RESOURCESTRING(ProxyGenerique_RS_NombreMethodes_D, "nombre de méthodes %d");
KR_RESOURCESTRING(ProxyGenerique_RS_Chevauchement_S, "le paramètre \"%s\" chevauche un autre");
KR_RESOURCESTRING(ProxyGenerique_RS_TypeArgument_D, "L'argument %d de l'appel n'a pas le type attendu.");
KR_RESOURCESTRING(ProxyGenerique_RS_ParametreMalAligne_SD,
                  "Le paramètre \"%s\" tombe à la position %d, mal alignée pour son type.");

class TProxyGeneriqueServiceInvocable;

// The description of one method of a service interface. Not reference counted; owned by its
// proxy.
class TInfoMethodeServiceInvocable : public TObjetInterfacable,
                                     public virtual IFSComplet,
                                     public virtual IFSTraceInfoInvocation {
 public:
  TInfoMethodeServiceInvocable();
  ~TInfoMethodeServiceInvocable() override;
  KR_INTERFACES(TObjetInterfacable, IFSComplet, IFSTraceInfoInvocation)

  QString Nom;
  // Argument bytes of the 32-bit frame, the interface reference included.
  uint16_t TaillePile = 0;
  // The result is the return value and lies in the result slot (parameter 0, offset 0).
  bool ResultatDirect = false;
  // Combined (OR) with the invoker's options into the special authorisations of each call.
  int32_t Options = 0;
  // The frame offset of the interface reference (not serialised).
  int32_t DecalageInterface = 0;
  [[nodiscard]] TListeInfoParametresServiceInvocable& Parametres() const { return *FParametres; }
  // The frame: result slot, return address, arguments.
  [[nodiscard]] int32_t TailleTrame() const { return TaillePile + 8; }

  // Name (String), stack size (Word), result direct (Bool), options (Integer), parameters.
  // Reading checks every parameter slot against the frame, then registers the parameters and
  // their sub-parameters by full name and gives that register to each one's serialiser
  // (ParametresMethodeLus).
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // Blocks "Classe", "Nom", "Parametres".
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

 private:
  void VerifierTrame() const;
  TListeInfoParametresServiceInvocable* FParametres;
};

// --- declarations of service interfaces ---

enum class TConventionAppel : uint8_t { Stdcall, Safecall };

// Flags of a declared parameter.
inline constexpr uint8_t PF_Var = 1;
inline constexpr uint8_t PF_Const = 2;
inline constexpr uint8_t PF_TableauOuvert = 4;  // `Type` is then the element's type
inline constexpr uint8_t PF_ParAdresse = 8;
inline constexpr uint8_t PF_Out = 32;

struct TDeclarationParametreService {
  const char* Nom;
  PTypeInfo Type;
  uint8_t Drapeaux = 0;
};

struct TDeclarationMethodeService {
  const char* Nom;
  TConventionAppel Convention = TConventionAppel::Safecall;
  PTypeInfo TypeResultat = nullptr;  // null for a procedure
  std::vector<TDeclarationParametreService> Parametres;
};

class TAppelService;
class TFacadeServiceInvocable;

struct TDeclarationServiceInvocable {
  TGUID Guid;
  const char* Nom;
  // The interface's own methods, in declaration order (not those of IInterface).
  std::vector<TDeclarationMethodeService> Methodes;
  // Serving side: calls method `indice` (from 3) of `service`, the implementation's interface
  // for Guid as its query answered it, with the arguments of `appel`.
  void (*Appeler)(void* service, int32_t indice, TAppelService& appel) = nullptr;
  // Calling side: the facade presenting the interface over the proxy (owned by the proxy).
  TFacadeServiceInvocable* (*CreerFacade)(TProxyGeneriqueServiceInvocable& proxy) = nullptr;
};

// Makes a declaration known by its GUID (kept by address: it must live as long as the program;
// a second one under the same GUID replaces the first).
void DeclarerServiceInvocable(const TDeclarationServiceInvocable& declaration);
// The declaration of a service; null when none.
[[nodiscard]] const TDeclarationServiceInvocable* DeclarationServiceInvocable(const TGUID& guid);

// Whether a result of the type is returned directly (in the result slot).
[[nodiscard]] bool RetourDirect(PTypeInfo type);
// A parameter described at `position` (bytes of arguments before it), with the serialiser of its
// type; advances `position` past the parameter. The classes met are given to `declarer`.
// Null when the type has no serialiser; EInvalidOperation when a value held in the frame would
// lie where its type cannot be read in place (PositionAlignee).
[[nodiscard]] TInfoParametreServiceInvocable* DecrireParametre(const QString& nom, bool direct, int32_t& position,
                                                               PTypeInfo type, uint8_t drapeaux,
                                                               IInfosADeclarer* declarer);
// The description of a declared method (entries from 3), as the rules derive it.
[[nodiscard]] TInfoMethodeServiceInvocable* DecrireMethode(const TDeclarationMethodeService& methode,
                                                           IInfosADeclarer* declarer);

// --- the arguments of one call ---

// The values of a call's parameters over its virtual frame, by parameter position (serving
// side: what the dispatcher reads and writes). A value reached through a handle is the
// container's own; a value held in the frame itself (raw bytes, records and fixed arrays passed
// by value) is a byte copy of it, which the dispatcher only reads, except the result slot.
class TAppelService {
 public:
  TAppelService(TInfoMethodeServiceInvocable& methode, TTrameVirtuelle& trame) : FMethode(methode), FTrame(trame) {}
  // The value of parameter `k` as a T: its serialiser's values must have T's size
  // (ProxyGenerique_RS_TypeArgument_D otherwise).
  template <class T>
  [[nodiscard]] T& Argument(int32_t k) {
    return *static_cast<T*>(Adresse(k, sizeof(T)));
  }
  [[nodiscard]] void* Adresse(int32_t k, size_t taille);

 protected:
  TInfoMethodeServiceInvocable& FMethode;
  TTrameVirtuelle& FTrame;
};

// Calling side: the caller's variables bound to a new frame of method `indice`, then the call.
class TAppelClient {
 public:
  TAppelClient(TProxyGeneriqueServiceInvocable& proxy, int32_t indice);
  // Binds parameter `k` to the caller's variable (which must outlive Executer).
  template <class T>
  void Lier(int32_t k, T& variable) {
    Lier(k, &variable, sizeof(T));
  }
  // Binds an input the call only reads.
  template <class T>
  void LierEntree(int32_t k, const T& valeur) {
    Lier(k, const_cast<T*>(&valeur), sizeof(T));
  }
  void Lier(int32_t k, void* variable, size_t taille);
  // The proxy's AppelClient; the outputs held in the frame itself are copied back.
  void Executer();

 private:
  struct TLien {
    int32_t K;
    void* Variable;
    size_t Taille;
  };
  TProxyGeneriqueServiceInvocable& FProxy;
  int32_t FIndice;
  TInfoMethodeServiceInvocable& FMethode;
  TTrameVirtuelle FTrame;
  std::vector<TLien> FEnPlace;
};

// The facade of a calling-side proxy: a part of the proxy (counted and queried through it)
// that presents the service interface.
class TFacadeServiceInvocable : public virtual IInterface {
 public:
  explicit TFacadeServiceInvocable(TProxyGeneriqueServiceInvocable& proxy) : FProxy(proxy) {}
  virtual ~TFacadeServiceInvocable() = default;
  TFacadeServiceInvocable(const TFacadeServiceInvocable&) = delete;
  TFacadeServiceInvocable& operator=(const TFacadeServiceInvocable&) = delete;
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  // The facade as the service interface (what a query for the service GUID answers).
  [[nodiscard]] virtual void* Service() = 0;

 protected:
  [[nodiscard]] TProxyGeneriqueServiceInvocable& Proxy() const { return FProxy; }

 private:
  TProxyGeneriqueServiceInvocable& FProxy;
};

template <class I>
class TFacadeService : public TFacadeServiceInvocable, public virtual I {
 public:
  using TFacadeServiceInvocable::TFacadeServiceInvocable;
  void* Service() override { return static_cast<I*>(this); }
};

// --- the proxies ---

class TProxyGeneriqueServiceInvocable : public TProxyServiceInvocable {
  KR_OBJET_SERIALISABLE(TProxyGeneriqueServiceInvocable, TProxyServiceInvocable)
 public:
  static constexpr int32_t NombreMaxMethodes = 1024;

  explicit TProxyGeneriqueServiceInvocable(bool libererSurZero = true);

  [[nodiscard]] int32_t NombreMethodes() const { return static_cast<int32_t>(FMethodes.size()); }
  // Frees the descriptions beyond n, creates empty ones up to n.
  void SetNombreMethodes(int32_t n);
  [[nodiscard]] TInfoMethodeServiceInvocable& InfoMethode(int32_t indice) const;
  [[nodiscard]] const QString& NomService() const { return FNomService; }
  [[nodiscard]] const TDeclarationServiceInvocable* Declaration() const { return FDeclaration; }

  // Calling side: writes the inputs of the frame, sends them (InvoquerDistant) and puts the
  // outputs back. An index outside the service's own methods raises
  // ProxyGenerique_RS_IndiceMethodeInvalide_D.
  virtual void AppelClient(int32_t indice, TTrameVirtuelle& trame);
  // Serving side: rebuilds the frame from the bytes, calls the implementation through the
  // declaration's dispatcher and writes the outputs.
  void Invoquer(int32_t indice, IInterface* contexte, const QByteArray& parametres, QByteArray& reponse) override;
  // The inherited interfaces, then the service GUID answers the facade (when there is one).
  bool ObtenirInterface(const TGUID& iid, void** obj) override;

  // The GUID, the service name, the count of descriptions, then each description.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // The base's blocks, "NomService", then "Methodes" holding a "Methode" block per own method.
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

 protected:
  ~TProxyGeneriqueServiceInvocable() override;
  // Describes the service from its declaration (descriptions 0 to 2, then its methods) and
  // creates its facade; the classes met are declared.
  void DecrireDepuis(const TDeclarationServiceInvocable& declaration);

 private:
  [[nodiscard]] TInfoMethodeServiceInvocable& MethodePropre(int32_t indice) const;
  // After reading: the declaration of the service, when there is one, must describe the same
  // methods; it then serves the calls.
  void ConfronterDeclaration();
  void CreerConcentrateur();
  void LibererMethodes(std::vector<TInfoMethodeServiceInvocable*>& methodes);

  std::vector<TInfoMethodeServiceInvocable*> FMethodes;
  QString FNomService;
  const TDeclarationServiceInvocable* FDeclaration = nullptr;
  std::unique_ptr<TFacadeServiceInvocable> FFacade;
};

// A generic proxy described from a service's declaration; the virtual constructor creates an
// empty one, to be filled by Deserialiser.
class TProxyAutoServiceInvocable : public TProxyGeneriqueServiceInvocable {
  KR_OBJET_SERIALISABLE(TProxyAutoServiceInvocable, TProxyGeneriqueServiceInvocable)
 public:
  explicit TProxyAutoServiceInvocable(bool libererSurZero = true) : TProxyGeneriqueServiceInvocable(libererSurZero) {}
  explicit TProxyAutoServiceInvocable(const TDeclarationServiceInvocable& declaration);
};

// Declares the classes of the module (proxies, format class).
void EnregistrerProxiesGeneriques();
