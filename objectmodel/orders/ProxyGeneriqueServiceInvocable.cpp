/*
 * Turns declared service interfaces into method descriptions and uses those to carry calls as
 * bytes, in both directions. DecrireMethode lays out each parameter's offset and mode. On the
 * calling side, TAppelClient fills a virtual frame, and AppelClient copies it through containers
 * into a byte array and reads the answer back. On the serving side, Invoquer rebuilds the same
 * kind of frame and hands it to the declaration's dispatcher. Both sides walk the same parameter
 * list, inputs first to last and outputs last to first, so a change to one walk must be mirrored
 * in the other. A proxy read from a stream is compared with the local declaration before it gets a
 * facade.
 */
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>

#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/serialisation/Serializable.h"

namespace {

// The smallest method description on the wire: empty name, stack size, flag, options, count.
constexpr int64_t TailleMinMethode = 4 + 2 + 1 + 4 + 4;

// Collects the classes met while building serialisers.
class TInfosADeclarer : public TObjetInterfacable, public virtual IInfosADeclarer {
 public:
  TInfosADeclarer() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IInfosADeclarer)
  void AjouterClasse(const TClasse* classe) override {
    // A null class and one already collected are ignored, so the classes stay unique and in the
    // order they were first met.
    if (classe && std::find(FClasses.begin(), FClasses.end(), classe) == FClasses.end()) FClasses.push_back(classe);
  }
  // Declares the meta-information of the serialisable classes collected, so that their objects
  // can be read by name.
  void Declarer() const {
    if (FClasses.empty()) return;
    // Lives until the end of the method, so it spans the whole series of declarations; it is not
    // taken when there is nothing to declare.
    TVerrouMetaInfo verrou;
    for (const TClasse* classe : FClasses) {
      // This filter must precede the static_cast below, which checks nothing at run time and would
      // misread the descriptor of a class outside this hierarchy.
      if (!classe->HeriteDe(&TObjetSerialisable::Classe())) continue;
      // The descriptor of every serialisable class is a TClasseObjetSerialisable
      // (KR_OBJET_SERIALISABLE, KR_SERIALIZABLE).
      const auto* instanciable = static_cast<const TClasseInstanciable*>(classe);
      if (const auto* serializable = dynamic_cast<const TClasseSerializable*>(instanciable))
        TSerializable::DeclarerClasseSerializable(*serializable);
      else
        ::DeclarerMetaInfoClasse(*instanciable);
    }
  }

 private:
  std::vector<const TClasse*> FClasses;
};

// A formatter over a stream, with the context a call's bytes are read and written in.
class TFormatterAppel {
 public:
  // The buffer works directly on the caller's array, which must therefore outlive this object.
  TFormatterAppel(QByteArray* octets, QIODevice::OpenMode mode, IInterface* contexte) : FFlux(octets) {
    FFlux.open(mode);
    FFormatter.SetContexte(Interroger<IContexteSerialisation>(contexte));
  }
  IFormatter* operator->() { return &FFormatter; }
  IFormatter* get() { return &FFormatter; }

 private:
  // Must stay declared before FFormatter: members are built in this order, and the formatter
  // receives the address of this buffer.
  QBuffer FFlux;
  TBinaryFormatter FFormatter{&FFlux};
};

// Empties the containers of a call in reverse order, also when the call raised.
class TLiberationConteneurs {
 public:
  // Only references are kept, so the list and the vector must be declared before this object and
  // outlive it. Container k belongs to parameter k.
  TLiberationConteneurs(TListeInfoParametresServiceInvocable& parametres, std::vector<TConteneurParametre*>& c,
                        bool liberer)
      : FParametres(parametres), FConteneurs(c), FLiberer(liberer) {}
  ~TLiberationConteneurs() {
    for (int32_t k = static_cast<int32_t>(FConteneurs.size()) - 1; k >= 0; --k) {
      // The destructor may run while another exception unwinds, and one leaving it would end the
      // program. The try sits inside the loop so that one failure does not stop the remaining
      // containers from being emptied.
      try {
        FParametres.Items(k)->LibererConteneur(FConteneurs[k], FLiberer);
      } catch (const Exception&) {
      }
    }
  }
  // A copy would empty the same containers a second time.
  TLiberationConteneurs(const TLiberationConteneurs&) = delete;
  TLiberationConteneurs& operator=(const TLiberationConteneurs&) = delete;

 private:
  TListeInfoParametresServiceInvocable& FParametres;
  std::vector<TConteneurParametre*>& FConteneurs;
  bool FLiberer;
};

QList<const TDeclarationServiceInvocable*>& Declarations() {
  // Built at the first call, so a declaration can be registered even from the static initialisers
  // of another source file.
  static QList<const TDeclarationServiceInvocable*> declarations;
  return declarations;
}

// What must match between a received method description and the declared one: all but the
// options.
QByteArray FormeComparable(TInfoMethodeServiceInvocable& methode) {
  QByteArray octets;
  QBuffer flux(&octets);
  flux.open(QIODevice::WriteOnly);
  TBinaryFormatter f(&flux);
  // Writes the same fields in the same order as TInfoMethodeServiceInvocable::Serialiser, without
  // Options, so two descriptions match when their bytes do. A field added there must be added here
  // too if it has to agree between peers.
  f.EcrireString(methode.Nom);
  f.EcrireWord(methode.TaillePile);
  f.EcrireBool(methode.ResultatDirect);
  methode.Parametres().Serialiser(&f, TFSComplet::Classe());
  return octets;
}

}  // namespace

// --- TInfoMethodeServiceInvocable ---

TInfoMethodeServiceInvocable::TInfoMethodeServiceInvocable()
    : TObjetInterfacable(false), FParametres(::Creer<TListeInfoParametresServiceInvocable>()) {}

TInfoMethodeServiceInvocable::~TInfoMethodeServiceInvocable() { FParametres->Free(); }

// Deserialiser reads in exactly this order. DecalageInterface is not written, so a description
// that was read keeps its default of 0.
void TInfoMethodeServiceInvocable::Serialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireString(Nom);
  formatter->EcrireWord(TaillePile);
  formatter->EcrireBool(ResultatDirect);
  formatter->EcrireInteger(Options);
  FParametres->Serialiser(formatter, format);
}

void TInfoMethodeServiceInvocable::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->LireString(Nom);
  formatter->LireWord(TaillePile);
  formatter->LireBool(ResultatDirect);
  formatter->LireInteger(Options);
  FParametres->Deserialiser(formatter, format);
  // Needs both TaillePile and the parameter offsets, so it can only run once everything is read.
  // It also comes before the serialisers are given the register, so a bad layout is refused first.
  VerifierTrame();
  TInfosParametresParNomComplet registre;
  // The register is filled completely before the first serialiser receives it, so a serialiser can
  // find a parameter that comes later in the list.
  FParametres->EnregistrerParametres(registre);
  // Every registered parameter, the fields and elements of records and arrays included.
  for (TInfoParametreServiceInvocable* p : registre.Parametres())
    if (p->Serialisateur()) p->Serialisateur()->ParametresMethodeLus(registre);
}

void TInfoMethodeServiceInvocable::VerifierTrame() const {
  std::vector<std::pair<int64_t, int64_t>> zones;
  for (int32_t k = 0; k < FParametres->Nombre(); ++k) {
    TInfoParametreServiceInvocable* p = FParametres->Items(k);
    // 64-bit arithmetic keeps offset plus size from overflowing on values taken from a stream.
    const int64_t debut = p->Decalage();
    const int64_t fin = debut + p->TailleDansTrame();
    // The end is exclusive. With TaillePile 12 the frame has 20 bytes: a 4-byte slot at 16 ends at
    // 20 and passes, one at 17 ends at 21 and is refused.
    if (fin > TailleTrame())
      RefuserDescription(Format(LoadResString(ParametresService_RS_HorsTrame_SDD), {p->Nom(), p->Decalage(),
                                                                                    p->TailleDansTrame()}));
    zones.emplace_back(debut, fin);
  }
  std::vector<std::pair<int64_t, int64_t>> triees = zones;
  // Once the zones are sorted by start, comparing neighbours is enough to find an overlap. Zones
  // that touch are accepted: 8 to 12 followed by 12 to 16 passes, while 8 to 12 followed by 10 to
  // 14 is refused.
  std::sort(triees.begin(), triees.end());
  for (size_t i = 1; i < triees.size(); ++i)
    if (triees[i].first < triees[i - 1].second)
      RefuserDescription(Format(LoadResString(ProxyGenerique_RS_Chevauchement_S), {Nom}));
}

void TInfoMethodeServiceInvocable::DecrireType(IFormatter* formatter, TClasseFormat format) {
  EcrireBlocTexte(formatter, QStringLiteral("Classe"), QStringLiteral("TInfoMethodeServiceInvocable"));
  EcrireBlocTexte(formatter, QStringLiteral("Nom"), Nom);
  EcrireBloc(formatter, QStringLiteral("Parametres"), [&] { FParametres->DecrireType(formatter, format); });
}

// --- declarations ---

void DeclarerServiceInvocable(const TDeclarationServiceInvocable& declaration) {
  auto& declarations = Declarations();
  for (auto& d : declarations)
    if (d->Guid == declaration.Guid) {
      // The loop variable is a reference, so this replaces the entry in the list itself. Proxies
      // described earlier keep pointing at the previous declaration through FDeclaration, so that
      // one must stay alive as well.
      d = &declaration;
      return;
    }
  declarations.append(&declaration);
}

const TDeclarationServiceInvocable* DeclarationServiceInvocable(const TGUID& guid) {
  for (const TDeclarationServiceInvocable* d : Declarations())
    if (d->Guid == guid) return d;
  return nullptr;
}

bool RetourDirect(PTypeInfo type) {
  // No type counts as direct; DecrireMethode tests for a result type before asking.
  if (!type) return true;
  switch (type->Kind) {
    case TTypeKind::tkRecord:
      // A 4-byte record comes back in the result slot; an 8-byte one is returned through an extra
      // parameter.
      return type->Taille <= 4;
    case TTypeKind::tkSet:
      // The size computed from the element type takes precedence; the set's own size is used only
      // when no element type is known.
      return (type->TypeElement ? type->TypeElement->TailleEnsemble() : type->Taille) <= 4;
    case TTypeKind::tkInterface:
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkVariant:
    case TTypeKind::tkDynArray:
    case TTypeKind::tkUString:
      return false;
    default:
      return true;
  }
}

TInfoParametreServiceInvocable* DecrireParametre(const QString& nom, bool direct, int32_t& position, PTypeInfo type,
                                                 uint8_t drapeaux, IInfosADeclarer* declarer) {
  const bool ouvert = (drapeaux & PF_TableauOuvert) != 0;
  IPtr<ISerialisateurParametre> s =
      ouvert ? CreerSerialisateurTableauOuvert(nom, type, declarer) : CreerSerialisateur(nom, type, declarer);
  // Leaves before `position` is touched; the caller turns the null into an error carrying the
  // parameter's name.
  if (!s) return nullptr;
  // The order of the tests decides. PF_Var is tested before PF_Const, so both together (3) give 7.
  // PF_Out alone (32) gives 6. PF_Const alone gives 5 for a slot value of 12 bytes that is not a
  // float, but 1 for a 4-byte one.
  uint8_t mode;
  if (direct)
    mode = 2;
  else if (drapeaux == 0)
    mode = 1;
  else if (drapeaux == PF_ParAdresse)
    mode = 3;
  else if (drapeaux & PF_Var)
    mode = 7;
  else if (!(drapeaux & PF_Const))
    mode = (drapeaux & PF_Out) ? 6 : 0;
  else  // const: by address when larger than a slot, except open arrays and floats
    mode = (TailleSlotValeur(s.get()) > 4 && !ouvert && type->Kind != TTypeKind::tkFloat) ? 5 : 1;
  int32_t decalage = 0;
  // The first 8 bytes of the frame hold the result slot and the return address, so an argument at
  // position 0 lies at offset 8. A direct result stays at offset 0.
  if (!direct) decalage = position + 8;
  // Checked before the parameter object is created, so nothing has to be freed by hand when this
  // raises.
  if (!PositionAlignee(s.get(), mode, decalage))
    throw EInvalidOperation(Format(LoadResString(ProxyGenerique_RS_ParametreMalAligne_SD), {nom, decalage}));
  auto* e = ::Creer<TInfoParametreServiceInvocable>(nom, nom, decalage, mode, std::move(s));
  // A parameter passed by address takes one 4-byte slot whatever the size of its value: from
  // position 4 it lies at offset 12 and leaves the position at 8. A direct result uses no argument
  // bytes and leaves the position alone.
  if (!direct) position += (mode & MP_Adresse) ? 4 : e->TailleAlignee();
  return e;
}

TInfoMethodeServiceInvocable* DecrireMethode(const TDeclarationMethodeService& m, IInfosADeclarer* declarer) {
  auto* d = ::Creer<TInfoMethodeServiceInvocable>();
  try {
    d->Nom = QString::fromLatin1(m.Nom);
    auto& parametres = d->Parametres();
    // Counts the argument bytes laid out so far; each DecrireParametre call advances it, so the
    // order of the calls below is the layout of the frame.
    int32_t p = 0;
    const bool safecall = m.Convention == TConventionAppel::Safecall;
    const auto ajouter = [&](TInfoParametreServiceInvocable* e, const char* nom) {
      if (!e) throw EInvalidOperation(Format(LoadResString(ParametresService_RS_SansSerialisateur_S),
                                             {QString::fromLatin1(nom)}));
      parametres.Ajouter(e);
    };
    // A stdcall result is always parameter 0, whether direct or not. Bindings count it: the first
    // declared argument is then number 1, but number 0 in a stdcall procedure.
    if (!safecall && m.TypeResultat) {
      d->ResultatDirect = RetourDirect(m.TypeResultat);
      ajouter(DecrireParametre(QStringLiteral("Result"), d->ResultatDirect, p, m.TypeResultat, PF_Out, declarer),
              "Result");
    } else if (safecall) {
      // In a safecall method parameter 0 is a raw 4-byte HResult at offset 0, outside the argument
      // bytes, so declared arguments start at number 1.
      d->ResultatDirect = true;
      parametres.Ajouter(::Creer<TInfoParametreServiceInvocable>(QStringLiteral("HResult"), QStringLiteral("HResult"),
                                                                 0, 2, TSerialisateurParametreRaw::Creer(4)));
    }
    // An indirect stdcall result has already taken 4 bytes here, which puts the interface
    // reference at 12; otherwise it lies at 8. The reference takes 4 bytes but is not in the
    // parameter list.
    d->DecalageInterface = p + 8;
    p += 4;
    for (const TDeclarationParametreService& j : m.Parametres)
      ajouter(DecrireParametre(QString::fromLatin1(j.Nom), false, p, j.Type, j.Drapeaux, declarer), j.Nom);
    // A safecall result comes last, after the declared arguments. With one 4-byte argument, the
    // interface lies at 8, the argument at 12 and the result's address at 16, so TaillePile is 12
    // and the frame has 20 bytes.
    if (safecall && m.TypeResultat)
      ajouter(DecrireParametre(QStringLiteral("Result"), false, p, m.TypeResultat, PF_Out, declarer), "Result");
    d->TaillePile = static_cast<uint16_t>(p);
  } catch (...) {
    // Descriptions are not reference counted, so a half-built one must be freed here before the
    // exception goes on. On success the caller becomes its owner.
    d->Free();
    throw;
  }
  return d;
}

// --- TAppelService, TAppelClient ---

namespace {
// Parameter k of the method, whose values must have `taille` bytes.
TInfoParametreServiceInvocable* ParametreDeTaille(TInfoMethodeServiceInvocable& methode, int32_t k, size_t taille) {
  TListeInfoParametresServiceInvocable& parametres = methode.Parametres();
  // The range tests come first because Items(k) may only be asked for a valid position. Position k
  // counts the result parameter when the method has one.
  if (k < 0 || k >= parametres.Nombre() || parametres.Items(k)->Taille() != static_cast<int32_t>(taille))
    throw EInvalidCast(Format(LoadResString(ProxyGenerique_RS_TypeArgument_D), {k}));
  return parametres.Items(k);
}
}  // namespace

void* TAppelService::Adresse(int32_t k, size_t taille) {
  return ParametreDeTaille(FMethode, k, taille)->AdresseValeur(FTrame);
}

// FMethode is declared before FTrame and must stay so, since the frame's size is read from it.
// Indices 0 to 2 are accepted here and refused only in AppelClient. The description is held by
// reference, so the proxy's methods must not be rebuilt while this object is in use.
TAppelClient::TAppelClient(TProxyGeneriqueServiceInvocable& proxy, int32_t indice)
    : FProxy(proxy), FIndice(indice), FMethode(proxy.InfoMethode(indice)), FTrame(FMethode.TailleTrame()) {}

void TAppelClient::Lier(int32_t k, void* variable, size_t taille) {
  TInfoParametreServiceInvocable* p = ParametreDeTaille(FMethode, k, taille);
  // With a handle slot the frame holds the variable's address, so outputs reach the variable
  // without a copy in Executer.
  if (p->SlotPoignee()) {
    p->EcrireAdresse(FTrame, variable);
    return;
  }
  // The value is taken now: a later change to the variable, before Executer, does not reach the
  // frame. The link is remembered so that Executer can copy an output back.
  std::memcpy(p->AdresseValeur(FTrame), variable, taille);
  FEnPlace.push_back({k, variable, taille});
}

void TAppelClient::Executer() {
  // When this raises, the loop below does not run and variables bound in place keep their values.
  FProxy.AppelClient(FIndice, FTrame);
  for (const TLien& lien : FEnPlace) {
    TInfoParametreServiceInvocable* p = FMethode.Parametres().Items(lien.K);
    // LierEntree casts const away, so this mode test is what keeps an input-only variable from
    // being written.
    if (p->Mode() & MP_Sortie) std::memcpy(lien.Variable, p->AdresseValeur(FTrame), lien.Taille);
  }
}

// --- TFacadeServiceInvocable ---

int32_t TFacadeServiceInvocable::QueryInterface(const TGUID& iid, void** obj) {
  return static_cast<IProxyServiceInvocable&>(FProxy).QueryInterface(iid, obj);
}
// Counting on the proxy means that a caller holding only the facade keeps the proxy alive, and the
// proxy owns the facade.
int32_t TFacadeServiceInvocable::_AddRef() { return static_cast<IProxyServiceInvocable&>(FProxy)._AddRef(); }
int32_t TFacadeServiceInvocable::_Release() { return static_cast<IProxyServiceInvocable&>(FProxy)._Release(); }

// --- TProxyGeneriqueServiceInvocable ---

TProxyGeneriqueServiceInvocable::TProxyGeneriqueServiceInvocable(bool libererSurZero)
    : TProxyServiceInvocable(libererSurZero) {}

TProxyGeneriqueServiceInvocable::~TProxyGeneriqueServiceInvocable() {
  MarquerDestruction();
  // The facade refers back to this proxy, so it goes before the descriptions; left to the member
  // destructor, it would outlive them.
  FFacade.reset();
  LibererMethodes(FMethodes);
}

void TProxyGeneriqueServiceInvocable::LibererMethodes(std::vector<TInfoMethodeServiceInvocable*>& methodes) {
  for (TInfoMethodeServiceInvocable* m : methodes) m->Free();
  methodes.clear();
}

void TProxyGeneriqueServiceInvocable::SetNombreMethodes(int32_t n) {
  // A negative count is taken as 0. References obtained from InfoMethode for the entries freed
  // below become invalid.
  n = qMax(0, n);
  while (NombreMethodes() > n) {
    FMethodes.back()->Free();
    FMethodes.pop_back();
  }
  while (NombreMethodes() < n) FMethodes.push_back(::Creer<TInfoMethodeServiceInvocable>());
}

TInfoMethodeServiceInvocable& TProxyGeneriqueServiceInvocable::InfoMethode(int32_t indice) const {
  if (indice < 0 || indice >= NombreMethodes())
    throw Exception(Format(LoadResString(ProxyGenerique_RS_IndiceMethodeInvalide_D), {indice}));
  return *FMethodes[static_cast<size_t>(indice)];
}

TInfoMethodeServiceInvocable& TProxyGeneriqueServiceInvocable::MethodePropre(int32_t indice) const {
  // 0 to 2 are IInterface's own operations: never carried to a peer.
  if (indice < 3) throw Exception(Format(LoadResString(ProxyGenerique_RS_IndiceMethodeInvalide_D), {indice}));
  return InfoMethode(indice);
}

void TProxyGeneriqueServiceInvocable::DecrireDepuis(const TDeclarationServiceInvocable& declaration) {
  TInfosADeclarer declarer;
  SetGUID(declaration.Guid);
  FNomService = QString::fromLatin1(declaration.Nom);
  SetNombreMethodes(0);
  // Sizes count 4 bytes per argument, the interface reference included: 12 for QueryInterface with
  // its two parameters, 4 for the methods that have none.
  static const struct {
    const char* Nom;
    uint16_t Taille;
  } kInterface[] = {{"QueryInterface", 12}, {"_AddRef", 4}, {"_Release", 4}};
  for (const auto& m : kInterface) {
    auto* d = ::Creer<TInfoMethodeServiceInvocable>();
    d->Nom = QString::fromLatin1(m.Nom);
    d->TaillePile = m.Taille;
    FMethodes.push_back(d);
  }
  // The three entries above shift the numbering, so the first declared method gets index 3, the
  // number the dispatcher receives.
  for (const TDeclarationMethodeService& m : declaration.Methodes) FMethodes.push_back(DecrireMethode(m, &declarer));
  // Must be set before CreerConcentrateur, which takes the facade's factory from it.
  FDeclaration = &declaration;
  declarer.Declarer();
  CreerConcentrateur();
}

void TProxyGeneriqueServiceInvocable::CreerConcentrateur() {
  // Destroys the old facade before a new one is built. The proxy is left without a facade when it
  // has no declaration or the declaration has no factory.
  FFacade.reset();
  if (FDeclaration && FDeclaration->CreerFacade) FFacade.reset(FDeclaration->CreerFacade(*this));
}

bool TProxyGeneriqueServiceInvocable::ObtenirInterface(const TGUID& iid, void** obj) {
  if (TProxyServiceInvocable::ObtenirInterface(iid, obj)) return true;
  if (!FFacade || iid != GetGUID()) return false;
  *obj = FFacade->Service();
  // The facade has no count of its own: the reference is taken on the proxy, and the facade's
  // _Release gives it back there.
  _AddRef();
  return true;
}

void TProxyGeneriqueServiceInvocable::AppelClient(int32_t indice, TTrameVirtuelle& trame) {
  TInfoMethodeServiceInvocable& d = MethodePropre(indice);
  TListeInfoParametresServiceInvocable& p = d.Parametres();
  const IPtr<IInvocateurService> invocateur = GetInvocateur();
  if (!invocateur)
    throw EInvalidOperation(Format(LoadResString(ProxyService_RS_SansInvocateur_S), {GetGUID().EnChaine()}));
  const IPtr<IGestionDonneesAnnexes> contexte = invocateur->GetGestionDonneesAnnexes();

  TGestionnaireConteneurs gestionnaire;
  std::vector<TConteneurParametre*> c;
  for (int32_t k = 0; k < p.Nombre(); ++k) c.push_back(gestionnaire.GetOrCreate(p.Items(k)));
  // Declared after the container manager and the vector, so it is destroyed before them and finds
  // the containers still in place, including when the remote call raises.
  TLiberationConteneurs liberation(p, c, false);

  QByteArray parametres;
  {
    // The inner block closes the writer before the bytes are sent.
    TFormatterAppel f(&parametres, QIODevice::WriteOnly, contexte.get());
    for (int32_t k = 0; k < p.Nombre(); ++k) {
      TInfoParametreServiceInvocable* e = p.Items(k);
      // A parameter that is not an input leaves no trace in the stream. Invoquer skips by the same
      // test, so the modes must agree on both sides or all later values would be misread.
      if (!(e->Mode() & MP_Entree)) continue;
      e->AvantCopieEntree(trame, c[k]);
      // Values pass through the container: the frame's value is copied into it, and the serialiser
      // then writes from the container.
      e->CopierValeur(e->AdresseValeur(trame), c[k]->FAdresseValeur, false);
      e->SerialiserValeur(c[k], f.get(), false);
    }
  }
  QByteArray reponse;
  InvoquerDistant(indice, parametres, d.Options, reponse);
  TFormatterAppel f(&reponse, QIODevice::ReadOnly, contexte.get());
  // Answers come last parameter first, as Invoquer writes them: with outputs 0 and 2, the value of
  // 2 is read before that of 0.
  for (int32_t k = p.Nombre() - 1; k >= 0; --k) {
    TInfoParametreServiceInvocable* e = p.Items(k);
    if (!(e->Mode() & MP_Sortie)) continue;
    e->DeserialiserValeur(c[k], f.get(), e->EstVar());
    e->CopierValeur(c[k]->FAdresseValeur, e->AdresseValeur(trame), false);
    e->ApresCopieSortie(trame, c[k]);
  }
}

void TProxyGeneriqueServiceInvocable::Invoquer(int32_t indice, IInterface* contexte, const QByteArray& parametres,
                                               QByteArray& reponse) {
  const QString service = GetGUID().EnChaine();
  const IPtr<IInterface> implementation = GetImplementation();
  if (!implementation) throw EInvalidOperation(Format(LoadResString(ProxyGenerique_RS_SansImplementation_S), {service}));
  // A received proxy whose service is not declared here has descriptions but no dispatcher, so it
  // is refused before the implementation is queried.
  if (!FDeclaration || !FDeclaration->Appeler)
    throw EInvalidOperation(Format(LoadResString(ProxyGenerique_RS_ServiceNonDeclare_S), {service}));
  TInfoMethodeServiceInvocable& d = MethodePropre(indice);
  void* s = nullptr;
  if (implementation->QueryInterface(GetGUID(), &s) != S_OK_ || !s)
    throw EInvalidOperation(Format(LoadResString(ProxyGenerique_RS_ImplementationSansService_S), {service}));
  // The query's reference, dropped after the call.
  struct TReference {
    // The queried pointer is untyped, so its reference is released through the implementation,
    // which relies on both sharing one count. The implementation pointer is declared earlier and
    // so outlives this object.
    IInterface* Objet;
    ~TReference() { Objet->_Release(); }
  } reference{implementation.get()};

  TListeInfoParametresServiceInvocable& p = d.Parametres();
  TTrameVirtuelle trame(d.TailleTrame());
  // QBuffer needs a non-const array, hence this copy, which shares its data with the original.
  QByteArray octets = parametres;
  TGestionnaireConteneurs gestionnaire;
  std::vector<TConteneurParametre*> c;
  for (int32_t k = 0; k < p.Nombre(); ++k) c.push_back(gestionnaire.GetOrCreate(p.Items(k)));
  TLiberationConteneurs liberation(p, c, true);
  {
    TFormatterAppel f(&octets, QIODevice::ReadOnly, contexte);
    for (int32_t k = 0; k < p.Nombre(); ++k) {
      TInfoParametreServiceInvocable* e = p.Items(k);
      if (e->Mode() & MP_Entree) e->DeserialiserValeur(c[k], f.get(), false);
      // Done for pure outputs too: the slot must point at the container's value, since that is
      // where the dispatcher writes its result.
      if (e->SlotPoignee())
        e->EcrireAdresse(trame, c[k]->FAdresseValeur);
      else  // the frame shares the container's value
        std::memcpy(e->AdresseValeur(trame), c[k]->FAdresseValeur, static_cast<size_t>(e->Taille()));
    }
  }
  TAppelService appel(d, trame);
  FDeclaration->Appeler(s, indice, appel);
  // Serialising reads the containers, not the frame. Outputs reached through a handle are already
  // there; a direct result was written in the frame's result slot and has to be copied over first.
  if (d.ResultatDirect && p.Nombre() > 0) p.Items(0)->CopierValeur(p.Items(0)->AdresseValeur(trame), c[0]->FAdresseValeur, false);
  QByteArray sortie;
  {
    TFormatterAppel f(&sortie, QIODevice::WriteOnly, contexte);
    for (int32_t k = p.Nombre() - 1; k >= 0; --k) {
      TInfoParametreServiceInvocable* e = p.Items(k);
      if (e->Mode() & MP_Sortie) e->SerialiserValeur(c[k], f.get(), e->EstVar());
    }
  }
  // Assigned only once every output is written, so a call that raises leaves the caller's answer
  // unchanged.
  reponse = std::move(sortie);
}

void TProxyGeneriqueServiceInvocable::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TProxyServiceInvocable::Serialiser(formatter, format);
  formatter->EcrireString(FNomService);
  formatter->EcrireInteger(NombreMethodes());
  for (TInfoMethodeServiceInvocable* m : FMethodes) m->Serialiser(formatter, format);
}

void TProxyGeneriqueServiceInvocable::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TProxyServiceInvocable::Deserialiser(formatter, format);
  formatter->LireString(FNomService);
  int32_t nombre = 0;
  formatter->LireInteger(nombre);
  const int64_t restants = OctetsRestantsFlux(formatter);
  // Checked before descriptions are created. At 15 bytes or more per method, a count of 100 needs
  // 1500 bytes and is refused when only 1000 remain. A negative remainder skips that test, leaving
  // only the maximum.
  if (nombre < 0 || nombre > NombreMaxMethodes || (restants >= 0 && nombre * TailleMinMethode > restants))
    RefuserDescription(Format(LoadResString(ProxyGenerique_RS_NombreMethodes_D), {nombre}));
  // The old facade and declaration no longer fit what is being read. Dropping them first means
  // that a read that fails midway leaves a proxy that Invoquer refuses to serve.
  FFacade.reset();
  FDeclaration = nullptr;
  SetNombreMethodes(nombre);
  for (TInfoMethodeServiceInvocable* m : FMethodes) m->Deserialiser(formatter, format);
  ConfronterDeclaration();
  CreerConcentrateur();
}

void TProxyGeneriqueServiceInvocable::ConfronterDeclaration() {
  const TDeclarationServiceInvocable* declaration = DeclarationServiceInvocable(GetGUID());
  if (!declaration) return;
  // DecrireDepuis overwrites the name, so the received one is saved here and put back at the end.
  const QString nomRecu = FNomService;
  // Moves the received descriptions out of the proxy; otherwise DecrireDepuis would free them
  // before they can be compared. From here on, the local object below frees them on every way out.
  std::vector<TInfoMethodeServiceInvocable*> recues = std::exchange(FMethodes, {});
  struct TFin {
    TProxyGeneriqueServiceInvocable* P;
    std::vector<TInfoMethodeServiceInvocable*>& M;
    ~TFin() { P->LibererMethodes(M); }
  } fin{this, recues};
  DecrireDepuis(*declaration);
  // The counts include the three IInterface entries, so a peer must send those as well. Equal
  // counts also make the indexing below valid.
  bool identiques = recues.size() == FMethodes.size();
  for (size_t i = 0; identiques && i < recues.size(); ++i)
    identiques = FormeComparable(*recues[i]) == FormeComparable(*FMethodes[i]);
  if (!identiques) {
    // DecrireDepuis has already installed the local declaration and its facade, so both are
    // withdrawn before the refusal.
    FFacade.reset();
    FDeclaration = nullptr;
    throw EReadError(Format(LoadResString(ProxyGenerique_RS_DescriptionDifferente_S), {GetGUID().EnChaine()}));
  }
  // The peer's options and name stay; the declaration's descriptions serve the calls.
  for (size_t i = 0; i < recues.size(); ++i) FMethodes[i]->Options = recues[i]->Options;
  FNomService = nomRecu;
}

void TProxyGeneriqueServiceInvocable::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TProxyServiceInvocable::DecrireType(formatter, format);
  EcrireBlocTexte(formatter, QStringLiteral("NomService"), FNomService);
  EcrireBloc(formatter, QStringLiteral("Methodes"), [&] {
    for (int32_t i = 3; i < NombreMethodes(); ++i)
      EcrireBloc(formatter, QStringLiteral("Methode"), [&] { FMethodes[static_cast<size_t>(i)]->DecrireType(formatter, format); });
  });
}

// --- TProxyAutoServiceInvocable ---

TProxyAutoServiceInvocable::TProxyAutoServiceInvocable(const TDeclarationServiceInvocable& declaration)
    : TProxyGeneriqueServiceInvocable(true) {
  // This also creates the facade, so the declaration's factory receives a proxy whose constructor
  // has not finished.
  DecrireDepuis(declaration);
}

void EnregistrerProxiesGeneriques() {
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSTraceInfoInvocation::Classe());
  // The proxy classes are declared from base to derived.
  TProxyServiceInvocable::DeclarerMetaInfoClasse();
  TProxyGeneriqueServiceInvocable::DeclarerMetaInfoClasse();
  TProxyAutoServiceInvocable::DeclarerMetaInfoClasse();
}
