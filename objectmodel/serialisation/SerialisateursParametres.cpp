#include "objectmodel/serialisation/SerialisateursParametres.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "foundation/text/KrFormat.h"

namespace {

uint8_t* Octets(void* adresse, int64_t decalage) { return static_cast<uint8_t*>(adresse) + decalage; }

// A container whose value is a zero-filled block of bytes.
class TConteneurOctets : public TConteneurParametre {
 public:
  TConteneurOctets(const QString& nom, int32_t taille)
      : TConteneurParametre(nom, nullptr), FValeur(static_cast<size_t>(qMax(0, taille)) + 1, 0) {
    FAdresseValeur = FValeur.data();
  }
  std::vector<uint8_t> FValeur;
};

class TConteneurParametreRaw : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
};

class TConteneurParametreString : public TConteneurParametre {
 public:
  explicit TConteneurParametreString(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  QString FValeur;
};

class TConteneurParametreInterface : public TConteneurParametre {
 public:
  explicit TConteneurParametreInterface(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  IPtr<IInterface> FValeur;
};

class TConteneurParametreObjet : public TConteneurParametre {
 public:
  explicit TConteneurParametreObjet(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  IInterface* FValeur = nullptr;
};

class TConteneurParametreRecord : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
  std::vector<TConteneurParametre*> FConteneursChamps;  // owned by the manager
};

// A dynamic array's container: the counted block's address, or a C++ container (std::vector,
// QList) built in place with its type's operations.
class TConteneurParametreTableauDynamique : public TConteneurParametre {
 public:
  TConteneurParametreTableauDynamique(const QString& nom, PTypeInfo type)
      : TConteneurParametre(nom, nullptr), FType(type) {
    if (!FType) {
      FAdresseValeur = &FValeur;
      return;
    }
    FStockage.resize((static_cast<size_t>(FType->Taille) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    FAdresseValeur = FStockage.data();
    FType->Operations->Initialiser(FAdresseValeur);
  }
  ~TConteneurParametreTableauDynamique() override {
    if (FType) FType->Operations->Detruire(FAdresseValeur);
  }
  void* FValeur = nullptr;
  TConteneurParametre* FConteneurElement = nullptr;

 private:
  PTypeInfo FType;
  std::vector<std::max_align_t> FStockage;
};

class TConteneurParametreTableauOuvert : public TConteneurParametre {
 public:
  explicit TConteneurParametreTableauOuvert(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  TypeTableauOuvert FValeur;
  TConteneurParametre* FConteneurElement = nullptr;
  std::vector<uint8_t> FStockage;
  int32_t FNombreStockes = 0;  // elements held in FStockage
};

class TConteneurParametreTableauTailleFixe : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
  TConteneurParametre* FConteneurElement = nullptr;
};

template <class C>
C* En(TConteneurParametre* conteneur) {
  return static_cast<C*>(conteneur);
}

// The number of elements a stream may still hold, each taking at least one byte, and whose
// memory stays within TailleMaxValeurParametre.
void VerifierNombreElements(IFormatter* formatter, int64_t nombre, int32_t tailleElement) {
  const int64_t restants = OctetsRestantsFlux(formatter);
  if (nombre < 0 || (restants >= 0 && nombre > restants) || nombre * qMax(1, tailleElement) > TailleMaxValeurParametre)
    throw ERangeError(Format(LoadResString(SerialisateursParametres_RS_BorneTableau_D), {static_cast<qint64>(nombre - 1)}));
}

// Reads one element of an array into the element's container, emptied first (without
// releasing: its value was copied into the previous element), so that an element the stream
// does not fill never repeats the one before.
void LireElement(TInfoParametreServiceInvocable& element, TConteneurParametre* conteneur, IFormatter* f,
                 bool contenuSeul) {
  element.LibererConteneur(conteneur, false);
  element.DeserialiserValeur(conteneur, f, contenuSeul);
}

}  // namespace

// --- TSerialisateurParametre ---

TSerialisateurParametre::TSerialisateurParametre(bool) : TObjetSerialisable(true) {}

void TSerialisateurParametre::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  LibererValeur(conteneur->FAdresseValeur, liberer);
}

void TSerialisateurParametre::DecrireType(IFormatter* formatter, TClasseFormat) {
  EcrireBloc(formatter, QStringLiteral("Classe"), [&] { formatter->EcrireString(ClasseType().Nom()); });
}

// --- Raw ---

IPtr<ISerialisateurParametre> TSerialisateurParametreRaw::Creer(uint32_t taille) {
  auto* s = ::Creer<TSerialisateurParametreRaw>();
  s->FTaille = taille;
  return IPtr<ISerialisateurParametre>(s);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreRaw::CreerConteneur(TGestionnaireConteneurs&,
                                                                                const QString& nom) {
  return std::make_unique<TConteneurParametreRaw>(nom, Taille());
}
void TSerialisateurParametreRaw::CopierValeur(void* source, void* destination, bool) {
  if (source != destination) std::memmove(destination, source, FTaille);
}
void TSerialisateurParametreRaw::LibererValeur(void* adresse, bool) { std::memset(adresse, 0, FTaille); }
void TSerialisateurParametreRaw::SerialiserValeur(TConteneurParametre* c, IFormatter* f, bool) {
  f->EcrireBuffer(c->FAdresseValeur, Taille());
}
void TSerialisateurParametreRaw::DeserialiserValeur(TConteneurParametre* c, IFormatter* f, bool) {
  f->LireBuffer(c->FAdresseValeur, Taille());
}
void TSerialisateurParametreRaw::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("Taille"), [&] { formatter->EcrireCardinal(FTaille); });
}
void TSerialisateurParametreRaw::Serialiser(IFormatter* formatter, TClasseFormat) {
  formatter->EcrireCardinal(FTaille);
}
void TSerialisateurParametreRaw::Deserialiser(IFormatter* formatter, TClasseFormat) {
  uint32_t taille = 0;
  formatter->LireCardinal(taille);
  if (taille > static_cast<uint32_t>(TailleMaxValeurParametre))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(taille)}));
  FTaille = taille;
}

// --- String, WideString ---

std::unique_ptr<TConteneurParametre> TSerialisateurParametreString::CreerConteneur(TGestionnaireConteneurs&,
                                                                                   const QString& nom) {
  return std::make_unique<TConteneurParametreString>(nom);
}
void TSerialisateurParametreString::CopierValeur(void* source, void* destination, bool) {
  *static_cast<QString*>(destination) = *static_cast<const QString*>(source);
}
void TSerialisateurParametreString::LibererValeur(void* adresse, bool) { *static_cast<QString*>(adresse) = QString(); }
void TSerialisateurParametreString::SerialiserValeur(TConteneurParametre* c, IFormatter* f, bool) {
  f->EcrireString(*static_cast<const QString*>(c->FAdresseValeur));
}
void TSerialisateurParametreString::DeserialiserValeur(TConteneurParametre* c, IFormatter* f, bool) {
  f->LireString(*static_cast<QString*>(c->FAdresseValeur));
}

// --- Interface ---

IPtr<ISerialisateurParametre> TSerialisateurParametreInterface::Creer(const TGUID& guid) {
  auto* s = ::Creer<TSerialisateurParametreInterface>();
  s->FGuid = guid;
  return IPtr<ISerialisateurParametre>(s);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreInterface::CreerConteneur(TGestionnaireConteneurs&,
                                                                                      const QString& nom) {
  return std::make_unique<TConteneurParametreInterface>(nom);
}
void TSerialisateurParametreInterface::CopierValeur(void* source, void* destination, bool) {
  *static_cast<IPtr<IInterface>*>(destination) = *static_cast<const IPtr<IInterface>*>(source);
}
void TSerialisateurParametreInterface::LibererValeur(void* adresse, bool) {
  *static_cast<IPtr<IInterface>*>(adresse) = nullptr;
}
void TSerialisateurParametreInterface::SerialiserValeur(TConteneurParametre* c, IFormatter* f, bool contenuSeul) {
  IInterface* valeur = static_cast<IPtr<IInterface>*>(c->FAdresseValeur)->get();
  if (!contenuSeul)
    f->EcrireObjet(valeur, TFSComplet::Classe());
  else
    TFSComplet::Classe().SerialiserObjet(valeur, f);
}
void TSerialisateurParametreInterface::DeserialiserValeur(TConteneurParametre* c, IFormatter* f, bool contenuSeul) {
  auto& valeur = *static_cast<IPtr<IInterface>*>(c->FAdresseValeur);
  if (contenuSeul) {
    TFSComplet::Classe().DeserialiserObjet(valeur.get(), f);
    return;
  }
  IPtr<IInterface> lu;
  f->LireObjet(TFSComplet::Classe(), lu);
  if (!lu) {
    valeur = nullptr;
    return;
  }
  void* p = nullptr;
  if (lu->QueryInterface(FGuid, &p) == S_OK_ && p) {
    lu->_Release();  // the reference the query took; `lu` keeps the object
    valeur = lu;
  }
}
void TSerialisateurParametreInterface::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("Guid"), [&] { formatter->EcrireGUID(FGuid); });
}
void TSerialisateurParametreInterface::Serialiser(IFormatter* formatter, TClasseFormat) {
  formatter->EcrireGUID(FGuid);
}
void TSerialisateurParametreInterface::Deserialiser(IFormatter* formatter, TClasseFormat) {
  formatter->LireGUID(FGuid);
}

// --- Object ---

std::unique_ptr<TConteneurParametre> TSerialisateurParametreObject::CreerConteneur(TGestionnaireConteneurs&,
                                                                                   const QString& nom) {
  return std::make_unique<TConteneurParametreObjet>(nom);
}
void TSerialisateurParametreObject::CopierValeur(void* source, void* destination, bool liberer) {
  auto*& dst = *static_cast<IInterface**>(destination);
  IInterface* src = *static_cast<IInterface**>(source);
  if (dst == src) return;
  if (liberer) LibererObjetInstance(dst);
  dst = src;
}
void TSerialisateurParametreObject::LibererValeur(void* adresse, bool liberer) {
  auto*& valeur = *static_cast<IInterface**>(adresse);
  if (liberer) LibererObjetInstance(valeur);
  valeur = nullptr;
}
void TSerialisateurParametreObject::SerialiserValeur(TConteneurParametre* c, IFormatter* f, bool contenuSeul) {
  IInterface* valeur = *static_cast<IInterface**>(c->FAdresseValeur);
  if (!contenuSeul)
    f->EcrireObjetInstance(valeur, TFSComplet::Classe());
  else
    TFSComplet::Classe().SerialiserObjet(valeur, f);
}
void TSerialisateurParametreObject::DeserialiserValeur(TConteneurParametre* c, IFormatter* f, bool contenuSeul) {
  auto*& valeur = *static_cast<IInterface**>(c->FAdresseValeur);
  if (contenuSeul)
    TFSComplet::Classe().DeserialiserObjet(valeur, f);
  else
    valeur = f->LireObjetInstance(TFSComplet::Classe());
}

// --- Record ---

TSerialisateurParametreRecord::TSerialisateurParametreRecord(bool libererSurZero)
    : TSerialisateurParametre(libererSurZero), FChamps(::Creer<TListeInfoParametresServiceInvocable>()) {}

TSerialisateurParametreRecord::~TSerialisateurParametreRecord() { FChamps->Free(); }

IPtr<ISerialisateurParametre> TSerialisateurParametreRecord::Creer(uint32_t taille,
                                                                   TListeInfoParametresServiceInvocable* champs) {
  auto* s = ::Creer<TSerialisateurParametreRecord>();
  IPtr<ISerialisateurParametre> r(s);
  s->FChamps->Free();
  s->FChamps = champs;
  s->FTaille = taille;
  s->VerifierChamps();
  return r;
}

void TSerialisateurParametreRecord::VerifierChamps() const {
  // Fields in offset order, none overlapping another, each aligned for its type, and the
  // record's size a multiple of its alignment (records follow one another in arrays).
  std::vector<std::pair<int64_t, int64_t>> zones;
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    if (!champ->Serialisateur() || champ->Decalage() < 0 ||
        int64_t{champ->Decalage()} + champ->Taille() > int64_t{FTaille} ||
        champ->Decalage() % AlignementValeur(champ->Serialisateur().get()) != 0)
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S), {champ->Nom()}));
    zones.emplace_back(champ->Decalage(), int64_t{champ->Decalage()} + champ->Taille());
  }
  std::sort(zones.begin(), zones.end());
  for (size_t i = 1; i < zones.size(); ++i)
    if (zones[i].first < zones[i - 1].second)
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S),
                                {FChamps->Items(static_cast<int32_t>(i))->Nom()}));
  if (FTaille % static_cast<uint32_t>(Alignement()) != 0)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(FTaille)}));
}

int32_t TSerialisateurParametreRecord::Alignement() const {
  int32_t alignement = 1;
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    if (const auto& s = FChamps->Items(i)->Serialisateur()) alignement = qMax(alignement, AlignementValeur(s.get()));
  return alignement;
}

TInfoParametreServiceInvocable* TSerialisateurParametreRecord::SousParametre(const QString& nom) {
  return FChamps->ParametreParNom(nom);
}
void TSerialisateurParametreRecord::EnregistrerParametres(TInfosParametresParNomComplet& registre) {
  FChamps->EnregistrerParametres(registre);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreRecord::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  auto c = std::make_unique<TConteneurParametreRecord>(nom, Taille());
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    c->FConteneursChamps.push_back(gestionnaire.GetOrCreate(FChamps->Items(i)));
  return c;
}

void TSerialisateurParametreRecord::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->LibererConteneur(c->FConteneursChamps[i], liberer);
  LibererValeur(c->FAdresseValeur, liberer);
}

void TSerialisateurParametreRecord::AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->AvantCopieEntree(trame, c->FConteneursChamps[i]);
}
void TSerialisateurParametreRecord::ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->ApresCopieSortie(trame, c->FConteneursChamps[i]);
}

void TSerialisateurParametreRecord::CopierValeur(void* source, void* destination, bool liberer) {
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    champ->CopierValeur(Octets(source, champ->Decalage()), Octets(destination, champ->Decalage()), liberer);
  }
}
void TSerialisateurParametreRecord::LibererValeur(void* adresse, bool liberer) {
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    champ->LibererValeur(Octets(adresse, champ->Decalage()), liberer);
  }
}

void TSerialisateurParametreRecord::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                     bool contenuSeul) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    champ->CopierValeur(Octets(c->FAdresseValeur, champ->Decalage()), c->FConteneursChamps[i]->FAdresseValeur,
                        false);
  }
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    FChamps->Items(i)->SerialiserValeur(c->FConteneursChamps[i], f, contenuSeul);
}

void TSerialisateurParametreRecord::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                       bool contenuSeul) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    champ->DeserialiserValeur(c->FConteneursChamps[i], f, contenuSeul);
    champ->CopierValeur(c->FConteneursChamps[i]->FAdresseValeur, Octets(c->FAdresseValeur, champ->Decalage()),
                        false);
  }
}

void TSerialisateurParametreRecord::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("Taille"), [&] { formatter->EcrireCardinal(FTaille); });
  EcrireBloc(formatter, QStringLiteral("InfoChamps"), [&] { format.Serialiser(FChamps, formatter); });
}
void TSerialisateurParametreRecord::Serialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireCardinal(FTaille);
  FChamps->Serialiser(formatter, format);
}
void TSerialisateurParametreRecord::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  uint32_t taille = 0;
  formatter->LireCardinal(taille);
  if (taille > static_cast<uint32_t>(TailleMaxValeurParametre))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(taille)}));
  FChamps->Deserialiser(formatter, format);
  FTaille = taille;
  VerifierChamps();
}

// --- arrays ---

TSerialisateurParametreTableau::TSerialisateurParametreTableau(bool libererSurZero)
    : TSerialisateurParametre(libererSurZero), FElement(Creer<TInfoParametreServiceInvocable>()) {}

TSerialisateurParametreTableau::~TSerialisateurParametreTableau() { FElement->Free(); }

void TSerialisateurParametreTableau::SetElement(TInfoParametreServiceInvocable* element) {
  FElement->Free();
  FElement = element;
}

TConteneurParametre* TSerialisateurParametreTableau::ConteneurElement(TConteneurParametre*) { return nullptr; }

TInfoParametreServiceInvocable* TSerialisateurParametreTableau::SousParametre(const QString& nom) {
  const qsizetype point = nom.indexOf(u'.');
  if (point < 0) return FElement;
  return FElement->SousParametre(nom.mid(point + 1));
}
void TSerialisateurParametreTableau::EnregistrerParametres(TInfosParametresParNomComplet& registre) {
  FElement->EnregistrerParametres(registre);
}
void TSerialisateurParametreTableau::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  if (TConteneurParametre* element = ConteneurElement(conteneur)) FElement->LibererConteneur(element, liberer);
  LibererValeur(conteneur->FAdresseValeur, liberer);
}
void TSerialisateurParametreTableau::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("SousParametreElements"), [&] { format.Serialiser(FElement, formatter); });
}
void TSerialisateurParametreTableau::Serialiser(IFormatter* formatter, TClasseFormat format) {
  FElement->Serialiser(formatter, format);
}
void TSerialisateurParametreTableau::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  FElement->Deserialiser(formatter, format);
}

namespace {

// The element parameter of an array: "Elements", full name prefix + ".Elements".
TInfoParametreServiceInvocable* ParametreElements(const QString& prefixe, IPtr<ISerialisateurParametre> s) {
  return ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), prefixe + QStringLiteral(".Elements"), 0,
                                            0, std::move(s));
}

}  // namespace

// --- dynamic array ---

namespace {
struct TEnteteTableauDynamique {
  int32_t References;
  int32_t Nombre;
};
TEnteteTableauDynamique* Entete(const void* tableau) {
  return reinterpret_cast<TEnteteTableauDynamique*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(tableau)) -
                                                    sizeof(TEnteteTableauDynamique));
}
}  // namespace

IPtr<ISerialisateurParametre> TSerialisateurParametreTableauDynamique::Creer(TInfoParametreServiceInvocable* element,
                                                                              PTypeInfo tableau) {
  auto* s = ::Creer<TSerialisateurParametreTableauDynamique>();
  IPtr<ISerialisateurParametre> r(s);
  s->SetElement(element);
  if (tableau && tableau->Kind == TTypeKind::tkDynArray && tableau->Tableau && tableau->Operations)
    s->FTypeTableau = tableau;
  return r;
}

void* TSerialisateurParametreTableauDynamique::CreerElements(int32_t nombre) {
  if (nombre <= 0) return nullptr;
  const size_t octets = sizeof(TEnteteTableauDynamique) + size_t(nombre) * size_t(qMax(0, TailleElement()));
  auto* bloc = static_cast<uint8_t*>(std::calloc(1, octets));
  if (!bloc) throw std::bad_alloc();
  auto* entete = reinterpret_cast<TEnteteTableauDynamique*>(bloc);
  entete->References = 1;
  entete->Nombre = nombre;
  return bloc + sizeof(TEnteteTableauDynamique);
}

void TSerialisateurParametreTableauDynamique::AjouterReference(void* tableau) {
  if (tableau) ++Entete(tableau)->References;
}

void TSerialisateurParametreTableauDynamique::LibererReference(void* tableau, bool liberer) {
  if (!tableau) return;
  TEnteteTableauDynamique* entete = Entete(tableau);
  if (--entete->References > 0) return;
  for (int32_t i = 0; i < entete->Nombre; ++i)
    Element().LibererValeur(Octets(tableau, int64_t{i} * TailleElement()), liberer);
  std::free(entete);
}

int32_t TSerialisateurParametreTableauDynamique::NombreElements(const void* tableau) {
  return tableau ? Entete(tableau)->Nombre : 0;
}
int32_t TSerialisateurParametreTableauDynamique::CompteReferences(const void* tableau) {
  return tableau ? Entete(tableau)->References : 0;
}

int32_t TSerialisateurParametreTableauDynamique::Taille() {
  return FTypeTableau ? FTypeTableau->Taille : static_cast<int32_t>(sizeof(void*));
}

int32_t TSerialisateurParametreTableauDynamique::Longueur(void* valeur) const {
  if (FTypeTableau) return static_cast<int32_t>(FTypeTableau->Tableau->Longueur(valeur));
  return NombreElements(*static_cast<void**>(valeur));
}

void* TSerialisateurParametreTableauDynamique::ElementDe(void* valeur, int32_t indice) {
  if (FTypeTableau) return FTypeTableau->Tableau->Element(valeur, indice);
  return Octets(*static_cast<void**>(valeur), int64_t{indice} * TailleElement());
}

void TSerialisateurParametreTableauDynamique::Dimensionner(void* valeur, int32_t nombre) {
  if (FTypeTableau)
    FTypeTableau->Tableau->DefinirLongueur(valeur, nombre);
  else
    *static_cast<void**>(valeur) = CreerElements(nombre);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreTableauDynamique::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  auto c = std::make_unique<TConteneurParametreTableauDynamique>(nom, FTypeTableau);
  c->FConteneurElement = gestionnaire.GetOrCreate(&Element());
  return c;
}
TConteneurParametre* TSerialisateurParametreTableauDynamique::ConteneurElement(TConteneurParametre* conteneur) {
  return En<TConteneurParametreTableauDynamique>(conteneur)->FConteneurElement;
}

void TSerialisateurParametreTableauDynamique::CopierValeur(void* source, void* destination, bool liberer) {
  if (FTypeTableau) {
    if (source == destination) return;
    if (liberer) LibererValeur(destination, true);
    FTypeTableau->Operations->Copier(destination, source);
    return;
  }
  void* src = *static_cast<void**>(source);
  void*& dst = *static_cast<void**>(destination);
  AjouterReference(src);
  LibererReference(dst, liberer);
  dst = src;
}

void TSerialisateurParametreTableauDynamique::LibererValeur(void* adresse, bool liberer) {
  if (FTypeTableau) {
    // The C++ elements empty themselves; what they own beyond that is released first.
    if (liberer)
      for (int32_t i = 0; i < Longueur(adresse); ++i) Element().LibererValeur(ElementDe(adresse, i), true);
    FTypeTableau->Tableau->DefinirLongueur(adresse, 0);
    return;
  }
  void*& valeur = *static_cast<void**>(adresse);
  LibererReference(valeur, liberer);
  valeur = nullptr;
}

void TSerialisateurParametreTableauDynamique::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                               bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauDynamique>(conteneur);
  void* valeur = c->FAdresseValeur;
  const int32_t nombre = Longueur(valeur);
  f->EcrireInteger(nombre);
  for (int32_t i = 0; i < nombre; ++i) {
    Element().CopierValeur(ElementDe(valeur, i), c->FConteneurElement->FAdresseValeur, false);
    Element().SerialiserValeur(c->FConteneurElement, f, contenuSeul);
  }
}

void TSerialisateurParametreTableauDynamique::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                                 bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauDynamique>(conteneur);
  void* valeur = c->FAdresseValeur;
  LibererValeur(valeur, false);
  int32_t nombre = 0;
  f->LireInteger(nombre);
  if (nombre <= 0) return;
  VerifierNombreElements(f, nombre, TailleElement());
  Dimensionner(valeur, nombre);
  for (int32_t i = 0; i < nombre; ++i) {
    LireElement(Element(), c->FConteneurElement, f, contenuSeul);
    Element().CopierValeur(c->FConteneurElement->FAdresseValeur, ElementDe(valeur, i), false);
  }
}

// --- open array ---

IPtr<ISerialisateurParametre> TSerialisateurParametreTableauOuvert::Creer(TInfoParametreServiceInvocable* element) {
  auto* s = ::Creer<TSerialisateurParametreTableauOuvert>();
  IPtr<ISerialisateurParametre> r(s);
  s->SetElement(element);
  return r;
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreTableauOuvert::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  auto c = std::make_unique<TConteneurParametreTableauOuvert>(nom);
  c->FConteneurElement = gestionnaire.GetOrCreate(&Element());
  return c;
}
TConteneurParametre* TSerialisateurParametreTableauOuvert::ConteneurElement(TConteneurParametre* conteneur) {
  return En<TConteneurParametreTableauOuvert>(conteneur)->FConteneurElement;
}

namespace {
// Empties the elements the container's storage holds and gives the storage back.
void ViderStockage(TInfoParametreServiceInvocable& element, TConteneurParametreTableauOuvert* c, bool liberer) {
  for (int32_t i = 0; i < c->FNombreStockes; ++i)
    element.LibererValeur(c->FStockage.data() + int64_t{i} * element.Taille(), liberer);
  c->FNombreStockes = 0;
  std::vector<uint8_t>().swap(c->FStockage);
}
}  // namespace

void TSerialisateurParametreTableauOuvert::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  auto* c = En<TConteneurParametreTableauOuvert>(conteneur);
  Element().LibererConteneur(c->FConteneurElement, liberer);
  // The elements read into the storage are the container's own copies.
  ViderStockage(Element(), c, liberer);
  c->FValeur = TypeTableauOuvert{};
}

void TSerialisateurParametreTableauOuvert::CopierValeur(void* source, void* destination, bool) {
  *static_cast<TypeTableauOuvert*>(destination) = *static_cast<const TypeTableauOuvert*>(source);
}
void TSerialisateurParametreTableauOuvert::LibererValeur(void* adresse, bool liberer) {
  if (!liberer) return;
  const auto& valeur = *static_cast<const TypeTableauOuvert*>(adresse);
  for (int32_t i = 0; i <= valeur.TailleMoinsUn; ++i)
    Element().LibererValeur(Octets(valeur.PtrValeurs, int64_t{i} * TailleElement()), liberer);
}

void TSerialisateurParametreTableauOuvert::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                            bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauOuvert>(conteneur);
  const TypeTableauOuvert valeur = c->FValeur;
  const int32_t haut = valeur.PtrValeurs ? qMax(-1, valeur.TailleMoinsUn) : -1;
  f->EcrireInteger(haut);
  for (int32_t i = 0; i <= haut; ++i) {
    Element().CopierValeur(Octets(valeur.PtrValeurs, int64_t{i} * TailleElement()),
                           c->FConteneurElement->FAdresseValeur, false);
    Element().SerialiserValeur(c->FConteneurElement, f, contenuSeul);
  }
}

void TSerialisateurParametreTableauOuvert::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                              bool contenuSeul) {
  auto* c = En<TConteneurParametreTableauOuvert>(conteneur);
  int32_t haut = 0;
  f->LireInteger(haut);
  if (haut < -1)
    throw ERangeError(Format(LoadResString(SerialisateursParametres_RS_BorneTableau_D), {haut}));
  const int64_t nombre = int64_t{haut} + 1;
  VerifierNombreElements(f, nombre, TailleElement());
  ViderStockage(Element(), c, false);
  c->FValeur = TypeTableauOuvert{};
  c->FStockage.assign(static_cast<size_t>(nombre * TailleElement()) + 1, 0);
  for (int32_t i = 0; i < nombre; ++i) {
    LireElement(Element(), c->FConteneurElement, f, contenuSeul);
    Element().CopierValeur(c->FConteneurElement->FAdresseValeur,
                           c->FStockage.data() + int64_t{i} * TailleElement(), false);
    c->FNombreStockes = i + 1;
  }
  c->FValeur.PtrValeurs = nombre > 0 ? c->FStockage.data() : nullptr;
  c->FValeur.TailleMoinsUn = haut;
}

// --- fixed-size array ---

IPtr<ISerialisateurParametre> TSerialisateurParametreTableauTailleFixe::Creer(TInfoParametreServiceInvocable* element,
                                                                             int32_t nombre) {
  auto* s = ::Creer<TSerialisateurParametreTableauTailleFixe>();
  IPtr<ISerialisateurParametre> r(s);
  s->SetElement(element);
  s->FNombre = nombre;
  return r;
}

int32_t TSerialisateurParametreTableauTailleFixe::Taille() { return TailleElement() * FNombre; }

std::unique_ptr<TConteneurParametre> TSerialisateurParametreTableauTailleFixe::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  auto c = std::make_unique<TConteneurParametreTableauTailleFixe>(nom, Taille());
  c->FConteneurElement = gestionnaire.GetOrCreate(&Element());
  return c;
}
TConteneurParametre* TSerialisateurParametreTableauTailleFixe::ConteneurElement(TConteneurParametre* conteneur) {
  return En<TConteneurParametreTableauTailleFixe>(conteneur)->FConteneurElement;
}
void TSerialisateurParametreTableauTailleFixe::AvantCopieEntree(TTrameVirtuelle& trame,
                                                                TConteneurParametre* conteneur) {
  Element().AvantCopieEntree(trame, ConteneurElement(conteneur));
}
void TSerialisateurParametreTableauTailleFixe::ApresCopieSortie(TTrameVirtuelle& trame,
                                                                TConteneurParametre* conteneur) {
  Element().ApresCopieSortie(trame, ConteneurElement(conteneur));
}
void TSerialisateurParametreTableauTailleFixe::CopierValeur(void* source, void* destination, bool liberer) {
  for (int32_t i = 0; i < FNombre; ++i)
    Element().CopierValeur(Octets(source, int64_t{i} * TailleElement()),
                           Octets(destination, int64_t{i} * TailleElement()), liberer);
}
void TSerialisateurParametreTableauTailleFixe::LibererValeur(void* adresse, bool liberer) {
  for (int32_t i = 0; i < FNombre; ++i) Element().LibererValeur(Octets(adresse, int64_t{i} * TailleElement()), liberer);
}
void TSerialisateurParametreTableauTailleFixe::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                                bool contenuSeul) {
  TConteneurParametre* element = ConteneurElement(conteneur);
  for (int32_t i = 0; i < FNombre; ++i) {
    Element().CopierValeur(Octets(conteneur->FAdresseValeur, int64_t{i} * TailleElement()), element->FAdresseValeur,
                           false);
    Element().SerialiserValeur(element, f, contenuSeul);
  }
}
void TSerialisateurParametreTableauTailleFixe::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                                  bool contenuSeul) {
  TConteneurParametre* element = ConteneurElement(conteneur);
  for (int32_t i = 0; i < FNombre; ++i) {
    LireElement(Element(), element, f, contenuSeul);
    Element().CopierValeur(element->FAdresseValeur, Octets(conteneur->FAdresseValeur, int64_t{i} * TailleElement()),
                           false);
  }
}
void TSerialisateurParametreTableauTailleFixe::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreTableau::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("NombreElements"),
             [&] { formatter->EcrireCardinal(static_cast<uint32_t>(FNombre)); });
}
void TSerialisateurParametreTableauTailleFixe::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreTableau::Serialiser(formatter, format);
  formatter->EcrireCardinal(static_cast<uint32_t>(FNombre));
}
void TSerialisateurParametreTableauTailleFixe::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreTableau::Deserialiser(formatter, format);
  uint32_t nombre = 0;
  formatter->LireCardinal(nombre);
  if (int64_t{nombre} * qMax(1, TailleElement()) > TailleMaxValeurParametre)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Nombre_D), {static_cast<qint64>(nombre)}));
  FNombre = static_cast<int32_t>(nombre);
}

bool ValeurEnPlace(ISerialisateurParametre* serialisateur) {
  auto* objet = dynamic_cast<TSerialisateurParametre*>(serialisateur);
  return dynamic_cast<TSerialisateurParametreRaw*>(objet) || dynamic_cast<TSerialisateurParametreRecord*>(objet) ||
         dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet);
}

int32_t TailleSlotValeur(ISerialisateurParametre* serialisateur) {
  if (ValeurEnPlace(serialisateur)) return serialisateur->Taille();
  return dynamic_cast<TSerialisateurParametreTableauOuvert*>(serialisateur) ? 8 : 4;
}

int32_t AlignementValeur(ISerialisateurParametre* serialisateur) {
  auto* objet = dynamic_cast<TSerialisateurParametre*>(serialisateur);
  if (!objet || dynamic_cast<TSerialisateurParametreRaw*>(objet)) return 1;
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet)) return record->Alignement();
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return fixe->Element().Serialisateur() ? AlignementValeur(fixe->Element().Serialisateur().get()) : 1;
  return static_cast<int32_t>(alignof(void*));
}

// --- builder ---

namespace {

IPtr<ISerialisateurParametre> CreerRecord(const QString& prefixe, PTypeInfo info, IInfosADeclarer* declarer) {
  struct TEntree {
    QString Nom;
    PTypeInfo Type;
    int32_t Decalage;
    int32_t Taille = 0;
  };
  std::vector<TEntree> entrees;
  for (const TChampInfo& champ : info->ListeChamps()) {
    if (!entrees.empty() && champ.Offset <= entrees.back().Decalage) {
      // The overlapping fields of a variant part: one untyped entry covers the rest.
      size_t i = 0;
      while (i < entrees.size() && entrees[i].Decalage < champ.Offset) ++i;
      entrees.resize(i);
      entrees.push_back({QStringLiteral("PartieVariable") + info->NomType(), nullptr, champ.Offset});
      break;
    }
    entrees.push_back({QString::fromLatin1(champ.Nom), champ.Type, champ.Offset});
  }
  // A record described without fields (enciphered logins and passwords) travels as its bytes:
  // a record of no entries would carry none of them.
  if (entrees.empty()) return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
  for (size_t i = 0; i < entrees.size(); ++i)
    entrees[i].Taille = (i + 1 < entrees.size() ? entrees[i + 1].Decalage : info->Taille) - entrees[i].Decalage;
  auto* champs = Creer<TListeInfoParametresServiceInvocable>();
  for (const TEntree& e : entrees) {
    const QString nomComplet = prefixe + u'.' + e.Nom;
    IPtr<ISerialisateurParametre> s;
    if (e.Type) s = CreerSerialisateur(nomComplet, e.Type, declarer);
    if (!s) s = TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(qMax(0, e.Taille)));
    champs->Ajouter(Creer<TInfoParametreServiceInvocable>(e.Nom, nomComplet, e.Decalage, 0, std::move(s)));
  }
  return TSerialisateurParametreRecord::Creer(static_cast<uint32_t>(info->Taille), champs);
}

uint32_t TailleFlottant(TFloatType genre) {
  switch (genre) {
    case TFloatType::ftSingle: return 4;
    case TFloatType::ftExtended: return 10;
    default: return 8;
  }
}

}  // namespace

IPtr<ISerialisateurParametre> CreerSerialisateur(const QString& prefixe, PTypeInfo info, IInfosADeclarer* declarer) {
  if (!info) return {};
  switch (info->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkWChar:
      return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
    case TTypeKind::tkFloat:
      return TSerialisateurParametreRaw::Creer(TailleFlottant(info->FloatType));
    case TTypeKind::tkSet:
      return TSerialisateurParametreRaw::Creer(
          static_cast<uint32_t>(info->TypeElement ? info->TypeElement->TailleEnsemble() : info->Taille));
    case TTypeKind::tkClass:
      if (declarer && info->Classe) declarer->AjouterClasse(info->Classe);
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreObject>());
    case TTypeKind::tkWString:
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreWideString>());
    case TTypeKind::tkUString:
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreString>());
    case TTypeKind::tkArray: {
      IPtr<ISerialisateurParametre> element;
      if (info->TypeElement) element = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), info->TypeElement, declarer);
      if (!element || info->NombreElements <= 0)
        return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
      return TSerialisateurParametreTableauTailleFixe::Creer(ParametreElements(prefixe, std::move(element)),
                                                             info->NombreElements);
    }
    case TTypeKind::tkRecord:
      return CreerRecord(prefixe, info, declarer);
    case TTypeKind::tkInterface:
      return TSerialisateurParametreInterface::Creer(info->Guid);
    case TTypeKind::tkInt64:
      return TSerialisateurParametreRaw::Creer(8);
    case TTypeKind::tkDynArray: {
      // The program's dynamic arrays are C++ containers (std::vector, QList) of described
      // elements.
      IPtr<ISerialisateurParametre> element;
      if (info->TypeElement) element = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), info->TypeElement, declarer);
      if (!element || element->Taille() != info->TypeElement->Taille) return {};
      return TSerialisateurParametreTableauDynamique::Creer(ParametreElements(prefixe, std::move(element)), info);
    }
    default:
      // No serialiser for short or ANSI strings, variants, methods, class references,
      // pointers, procedures.
      return {};
  }
}

IPtr<ISerialisateurParametre> CreerSerialisateurTableauOuvert(const QString& prefixe, PTypeInfo element,
                                                              IInfosADeclarer* declarer) {
  IPtr<ISerialisateurParametre> s = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), element, declarer);
  if (!s) return {};
  return TSerialisateurParametreTableauOuvert::Creer(ParametreElements(prefixe, std::move(s)));
}

void EnregistrerSerialisateursParametres() {
  TSerialisateurParametreRaw::DeclarerMetaInfoClasse();
  TSerialisateurParametreString::DeclarerMetaInfoClasse();
  TSerialisateurParametreWideString::DeclarerMetaInfoClasse();
  TSerialisateurParametreInterface::DeclarerMetaInfoClasse();
  TSerialisateurParametreObject::DeclarerMetaInfoClasse();
  TSerialisateurParametreRecord::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauDynamique::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauOuvert::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauTailleFixe::DeclarerMetaInfoClasse();
}
