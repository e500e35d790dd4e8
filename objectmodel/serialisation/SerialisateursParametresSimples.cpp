// Serialisers of values held whole in their container: raw bytes, texts, interfaces and
// objects.

#include <cstring>

#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/SerialisateursParametres_p.h"

using namespace kr_serialisateurs;

namespace {

// Copies, clears, saves and loads parameter values held whole in their container: byte blocks,
// QString texts, counted interface references and bare object pointers. Each serialiser's
// CreerConteneur makes a container whose FAdresseValeur points at the value, and the other methods
// cast that untyped address back, so a serialiser and its container must agree on the type.
// SerialiserValeur and DeserialiserValeur carry the value itself, while Serialiser and
// Deserialiser carry what the type needs, a size or a GUID. That description has to be in place
// before containers are made or values are read.
class TConteneurParametreRaw : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
};

class TConteneurParametreString : public TConteneurParametre {
 public:
  explicit TConteneurParametreString(const QString& nom) : TConteneurParametre(nom, nullptr) {
    // The address points into this very object, so a container must stay where it was built: a
    // copied or moved one would still refer to the first one's FValeur.
    FAdresseValeur = &FValeur;
  }
  QString FValeur;
};

class TConteneurParametreInterface : public TConteneurParametre {
 public:
  explicit TConteneurParametreInterface(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  // A counted reference: it keeps the object alive for as long as the container holds it.
  IPtr<IInterface> FValeur;
};

class TConteneurParametreObjet : public TConteneurParametre {
 public:
  explicit TConteneurParametreObjet(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  // A bare pointer with no counting. Destroying the container leaves the object alone; only
  // LibererValeur called with liberer releases it.
  IInterface* FValeur = nullptr;
};

}  // namespace

// --- Raw ---

IPtr<ISerialisateurParametre> TSerialisateurParametreRaw::Creer(uint32_t taille) {
  auto* s = ::Creer<TSerialisateurParametreRaw>();
  // Set before the serialiser is handed out, because CreerConteneur sizes its block from it and
  // the copy and clear methods use it as their byte count.
  s->FTaille = taille;
  return IPtr<ISerialisateurParametre>(s);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreRaw::CreerConteneur(TGestionnaireConteneurs&,
                                                                                const QString& nom) {
  return std::make_unique<TConteneurParametreRaw>(nom, Taille());
}
void TSerialisateurParametreRaw::CopierValeur(void* source, void* destination, bool) {
  // Raw bytes own nothing, so the release flag has no use here. memmove also accepts ranges that
  // overlap.
  if (source != destination) std::memmove(destination, source, FTaille);
}
// Returns the block to the zero-filled state of a new container.
void TSerialisateurParametreRaw::LibererValeur(void* adresse, bool) { std::memset(adresse, 0, FTaille); }
void TSerialisateurParametreRaw::SerialiserValeur(TConteneurParametre* c, IFormatter* f, bool) {
  // No length goes in front of the bytes, so the reader must already have the same size, from
  // Creer or from Deserialiser.
  f->EcrireBuffer(c->FAdresseValeur, Taille());
}
void TSerialisateurParametreRaw::DeserialiserValeur(TConteneurParametre* c, IFormatter* f, bool) {
  f->LireBuffer(c->FAdresseValeur, Taille());
}
void TSerialisateurParametreRaw::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("Taille"), [&] { formatter->EcrireCardinal(TailleDecrite()); });
}
void TSerialisateurParametreRaw::Serialiser(IFormatter* formatter, TClasseFormat) {
  formatter->EcrireCardinal(TailleDecrite());
}
void TSerialisateurParametreRaw::Deserialiser(IFormatter* formatter, TClasseFormat) {
  uint32_t taille = 0;
  formatter->LireCardinal(taille);
  // The size comes from the stream and later decides how much CreerConteneur allocates, so it is
  // compared with the limit before it is stored.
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
// Assigns an empty text rather than destroying the QString, so the address still holds a live
// object that can be assigned again.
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
  // DeserialiserValeur queries each object it reads for this GUID.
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
// Drops this reference only; the object lives on while others hold it. The release flag is not
// needed, since the counting decides.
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
  // With contenuSeul the stream fills the object already in the container, so the pointer does not
  // change and the caller must have put the object there beforehand.
  if (contenuSeul) {
    TFSComplet::Classe().DeserialiserObjet(valeur.get(), f);
    return;
  }
  IPtr<IInterface> lu;
  f->LireObjet(TFSComplet::Classe(), lu);
  // A stream that yields no object empties the value, rather than leaving the previous reference
  // in place.
  if (!lu) {
    valeur = nullptr;
    return;
  }
  void* p = nullptr;
  // The object is stored only if it answers for the declared interface.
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
  // Copying a pointer over itself must stop here: with liberer set, the object would be released
  // and then stored again as a dead pointer.
  if (dst == src) return;
  // The old object goes before its pointer is overwritten, as this slot may hold the last pointer
  // to it.
  if (liberer) LibererObjetInstance(dst);
  dst = src;
}
// Without liberer the pointer is merely forgotten, which suits containers that mirror an object
// owned elsewhere. In both cases the slot ends up null, so clearing it again finds no stale
// pointer.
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
  // Contents alone are read into the object the container already points to; otherwise the
  // formatter supplies the pointer to store.
  if (contenuSeul)
    TFSComplet::Classe().DeserialiserObjet(valeur, f);
  else
    valeur = f->LireObjetInstance(TFSComplet::Classe());
}
