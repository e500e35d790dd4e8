#pragma once
// Descriptions of the parameters of a remote service call, the value containers that hold a
// copy of each value while it is written or read, and the call's virtual frame.
//
// A description (TInfoParametreServiceInvocable) says where a parameter lies in the call
// frame (offset), in which direction it travels (mode bits) and which parameter serialiser
// (SerialisateursParametres.h) handles its type. A list of them describes one method.
//
// The virtual frame (TTrameVirtuelle) stands for the call frame: a block of bytes laid out
// with the descriptions' offsets, those of a 32-bit frame. A slot holds the value itself when
// the value is raw bytes, a record or a fixed array (ValeurEnPlace); otherwise (passed by
// address, mode bit 2, or a value that is a pointer in a 32-bit frame: texts, interfaces,
// objects, dynamic and open arrays) it holds a 32-bit handle into the frame's table of
// addresses, never a machine address: a handle read from the block can only name an address
// the frame itself registered.
//
// Descriptions received from a peer are checked as they are read (offset, mode, the
// serialiser's sizes and counts); a frame access checks offset + size against the frame.
// Any failure raises EReadError (reading) or ERangeError (frame access) to the caller.
//
// Main thread only.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

KR_RESOURCESTRING(ParametresService_RS_DescriptionInvalide_S,
                  "Description de paramètre invalide : %s.");
KR_RESOURCESTRING(ParametresService_RS_NomEnDouble_S, "Le paramètre \"%s\" est déjà enregistré.");
KR_RESOURCESTRING(ParametresService_RS_HorsTrame_SDD,
                  "Le paramètre \"%s\" (position %d, %d octets) sort de la trame d'appel.");
KR_RESOURCESTRING(ParametresService_RS_AdresseInconnue_S,
                  "La trame d'appel ne connaît pas l'adresse du paramètre \"%s\".");
KR_RESOURCESTRING(ParametresService_RS_Position_D, "position %d");
KR_RESOURCESTRING(ParametresService_RS_Mode_D, "mode %d");
KR_RESOURCESTRING(ParametresService_RS_Nombre_D, "nombre %d");
KR_RESOURCESTRING(ParametresService_RS_Taille_D, "taille %d");
KR_RESOURCESTRING(ParametresService_RS_Alignement_D, "position %d mal alignée");
KR_RESOURCESTRING(ParametresService_RS_SansSerialisateur_S, "Le paramètre \"%s\" n'a pas de sérialiseur.");

class TInfoParametreServiceInvocable;
class TListeInfoParametresServiceInvocable;
class TGestionnaireConteneurs;
class TInfosParametresParNomComplet;
class TTrameVirtuelle;

// Writes the object's type description into named blocks of the formatter (traces).
class IFSTraceInfoInvocation : public virtual IInterface {
 public:
  KR_INTERFACE("{D4A6F564-CD4E-408B-98B6-96CCB6025934}");
  virtual void DecrireType(IFormatter* formatter, TClasseFormat format) = 0;
};

// A copy of one parameter's value: its name and the address of the value it holds. Each
// serialiser kind has its own container class, which owns the value's storage.
class TConteneurParametre {
 public:
  TConteneurParametre(QString nom, void* adresseValeur) : FNom(std::move(nom)), FAdresseValeur(adresseValeur) {}
  virtual ~TConteneurParametre() = default;
  TConteneurParametre(const TConteneurParametre&) = delete;
  TConteneurParametre& operator=(const TConteneurParametre&) = delete;

  QString FNom;
  void* FAdresseValeur;
};

// The serialiser of one parameter type: size, copy, empty, write and read of one value
// held at an address, and the container that holds a copy of it.
class ISerialisateurParametre : public virtual IInterface {
 public:
  KR_INTERFACE("{BAC53061-D6D5-4963-857D-48129418906F}");
  // The sub-parameter of a composite type by dotted name; null for simple types.
  virtual TInfoParametreServiceInvocable* SousParametre(const QString& nom) = 0;
  // Registers the sub-parameters of a composite type; nothing for simple types.
  virtual void EnregistrerParametres(TInfosParametresParNomComplet& registre) = 0;
  // Called once a method's descriptions are read whole, with the register of its parameters.
  virtual void ParametresMethodeLus(TInfosParametresParNomComplet& registre) = 0;
  // A new container able to hold one value (owned by the caller, normally the manager).
  virtual std::unique_ptr<TConteneurParametre> CreerConteneur(TGestionnaireConteneurs& gestionnaire,
                                                              const QString& nom) = 0;
  // Empties the container's value.
  virtual void LibererConteneur(TConteneurParametre* conteneur, bool liberer) = 0;
  // Hooks before a value is taken from the frame and after it is put back.
  virtual void AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) = 0;
  virtual void ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) = 0;
  // Copies one value, emptying the destination's previous value first when `liberer`.
  virtual void CopierValeur(void* source, void* destination, bool liberer) = 0;
  // Empties one value, releasing what it holds when `liberer`.
  virtual void LibererValeur(void* adresse, bool liberer) = 0;
  virtual void SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) = 0;
  virtual void DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) = 0;
  // Bytes of one value in memory.
  virtual int32_t Taille() = 0;
};

// Mode bits of a description.
inline constexpr uint8_t MP_Entree = 1;    // travels from caller to callee
inline constexpr uint8_t MP_Sortie = 2;    // travels back
inline constexpr uint8_t MP_Adresse = 4;   // the frame slot holds the value's address (handle)
// The mode values a description may carry (by value, by address, in, out, in-out, result).
[[nodiscard]] bool ModeParametreValide(uint8_t mode);

// Bounds of what a received description may declare.
inline constexpr int32_t TailleMaxTrameAppel = 0xFFFF;          // frame and offsets: 16-bit sizes
inline constexpr int32_t TailleMaxValeurParametre = 16 * 1024 * 1024;  // one value in memory

class TInfoParametreServiceInvocable : public TObjetInterfacable,
                                       public virtual IFSComplet,
                                       public virtual IFSTraceInfoInvocation {
 public:
  TInfoParametreServiceInvocable();
  TInfoParametreServiceInvocable(QString nom, QString nomComplet, int32_t decalage, uint8_t mode,
                                 IPtr<ISerialisateurParametre> serialisateur);
  KR_INTERFACES(TObjetInterfacable, IFSComplet, IFSTraceInfoInvocation)

  [[nodiscard]] const QString& Nom() const { return FNom; }
  [[nodiscard]] const QString& NomComplet() const { return FNomComplet; }
  [[nodiscard]] int32_t Decalage() const { return FDecalage; }
  // The offset described to peers: a record field's offset in a 32-bit peer's layout of the
  // record (Decalage is the field's offset in this program's memory); a frame offset otherwise,
  // the same as Decalage.
  [[nodiscard]] int32_t DecalagePair() const { return FDecalagePair; }
  // A record field: its offsets here and in a 32-bit peer's layout.
  void SetDecalages(int32_t decalage, int32_t decalagePair) {
    FDecalage = decalage;
    FDecalagePair = decalagePair;
  }
  [[nodiscard]] uint8_t Mode() const { return FMode; }
  [[nodiscard]] const IPtr<ISerialisateurParametre>& Serialisateur() const { return FSerialisateur; }
  void SetSerialisateur(IPtr<ISerialisateurParametre> serialisateur) { FSerialisateur = std::move(serialisateur); }

  // Whether the frame slot holds a handle (by address, or a value not held in place).
  [[nodiscard]] bool SlotPoignee() const;
  // The bytes of the slot: 4 for a handle (8 for an open array by value: handle and count, as
  // the 32-bit pair), else Taille.
  [[nodiscard]] int32_t TailleDansTrame() const;
  // The value's address in the frame: the slot itself, or the address its handle names.
  // ERangeError when the slot is outside the frame or the handle is unknown.
  [[nodiscard]] void* AdresseValeur(TTrameVirtuelle& trame) const;
  // Stores in the frame slot the handle of `adresse`.
  void EcrireAdresse(TTrameVirtuelle& trame, void* adresse) const;
  [[nodiscard]] bool EstVar() const { return FMode == (MP_Entree | MP_Sortie); }
  [[nodiscard]] TInfoParametreServiceInvocable* SousParametre(const QString& nom) const;
  [[nodiscard]] std::unique_ptr<TConteneurParametre> CreerConteneur(TGestionnaireConteneurs& gestionnaire);
  // Registers itself under its full name, then the serialiser's sub-parameters.
  void EnregistrerParametres(TInfosParametresParNomComplet& registre);

  void AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur);
  void ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur);
  void CopierValeur(void* source, void* destination, bool liberer);
  void LibererValeur(void* adresse, bool liberer);
  void LibererConteneur(TConteneurParametre* conteneur, bool liberer);
  void SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul);
  void DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul);
  [[nodiscard]] int32_t Taille() const;
  // TailleDansTrame rounded up to a multiple of 4: the room the parameter takes in a frame.
  [[nodiscard]] int32_t TailleAlignee() const;

  // Name, full name, offset (DecalagePair), mode, then the serialiser as an object. Reading
  // checks the offset, the mode and that a serialiser was read; both offsets are the one read.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

 private:
  ISerialisateurParametre& SerialisateurExige() const;

  QString FNom;
  QString FNomComplet;
  int32_t FDecalage = 0;
  int32_t FDecalagePair = 0;
  uint8_t FMode = 0;
  IPtr<ISerialisateurParametre> FSerialisateur;
};

// The descriptions of one method's parameters, in order; owns them.
class TListeInfoParametresServiceInvocable : public TObjetInterfacable,
                                             public virtual IFSComplet,
                                             public virtual IFSTraceInfoInvocation {
 public:
  TListeInfoParametresServiceInvocable();
  ~TListeInfoParametresServiceInvocable() override;
  KR_INTERFACES(TObjetInterfacable, IFSComplet, IFSTraceInfoInvocation)

  [[nodiscard]] int32_t Nombre() const { return static_cast<int32_t>(FItems.size()); }
  [[nodiscard]] TInfoParametreServiceInvocable* Items(int32_t position) const { return FItems.at(position); }
  // Frees the descriptions beyond `nombre`, creates empty ones for new positions.
  void Redimensionner(int32_t nombre);
  // Appends a description, which the list then owns.
  void Ajouter(TInfoParametreServiceInvocable* info);
  // By dotted name, the head compared without regard to case; null when none matches.
  [[nodiscard]] TInfoParametreServiceInvocable* ParametreParNom(const QString& nom) const;
  void EnregistrerParametres(TInfosParametresParNomComplet& registre);

  // The count as an Integer, then each description's content. Reading checks the count
  // against the bytes left.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

 private:
  std::vector<TInfoParametreServiceInvocable*> FItems;
};

// The containers of one call, one per description, owned; emptied and freed in reverse
// creation order. The descriptions must outlive the manager.
class TGestionnaireConteneurs {
 public:
  TGestionnaireConteneurs() = default;
  ~TGestionnaireConteneurs();
  TGestionnaireConteneurs(const TGestionnaireConteneurs&) = delete;
  TGestionnaireConteneurs& operator=(const TGestionnaireConteneurs&) = delete;

  // The description's container, created by its CreerConteneur at the first request.
  TConteneurParametre* GetOrCreate(TInfoParametreServiceInvocable* infoParametre);

 private:
  std::unordered_map<TInfoParametreServiceInvocable*, TConteneurParametre*> FParInfo;
  std::vector<std::pair<TInfoParametreServiceInvocable*, std::unique_ptr<TConteneurParametre>>> FConteneurs;
};

// Descriptions by full name (not owned); a second one with the same full name is an error.
class TInfosParametresParNomComplet {
 public:
  void EnregistrerParametre(TInfoParametreServiceInvocable* param);
  [[nodiscard]] TInfoParametreServiceInvocable* Parametre(const QString& nomComplet) const {
    return FParNom.value(nomComplet, nullptr);
  }
  [[nodiscard]] int32_t Nombre() const { return static_cast<int32_t>(FParNom.size()); }
  // Every description registered, in the order of registration.
  [[nodiscard]] const std::vector<TInfoParametreServiceInvocable*>& Parametres() const { return FOrdre; }

 private:
  QHash<QString, TInfoParametreServiceInvocable*> FParNom;
  std::vector<TInfoParametreServiceInvocable*> FOrdre;
};

// The call frame: a zero-filled block of bytes and the table of addresses its handles name.
class TTrameVirtuelle {
 public:
  explicit TTrameVirtuelle(int32_t taille);
  [[nodiscard]] int32_t Taille() const { return static_cast<int32_t>(FOctets.size()); }
  [[nodiscard]] uint8_t* Octets() { return reinterpret_cast<uint8_t*>(FOctets.data()); }
  // The address of `taille` bytes at `decalage`; null when they do not lie in the frame.
  [[nodiscard]] void* Zone(int32_t decalage, int32_t taille);
  // The handle of an address (registered at its first use; 0 for null).
  uint32_t Handle(void* adresse);
  // The address a handle names; null for 0 or an unknown handle.
  [[nodiscard]] void* Adresse(uint32_t handle) const;

 private:
  QByteArray FOctets;
  std::vector<void*> FAdresses;
};

// The alignment a value of the serialiser's type needs in memory: 1 for raw bytes, that of
// a pointer for texts, interfaces, objects and arrays; a record's is its fields' largest.
[[nodiscard]] int32_t AlignementValeur(ISerialisateurParametre* serialisateur);

// A value as a 32-bit peer lays it out in memory (records are described to peers so): its size
// (texts, interfaces, objects and dynamic arrays 4, open arrays 8, a record its peer size, a
// fixed array its elements') and its alignment (at most 8; raw bytes of 1, 2, 4 or 8 bytes
// their size, 10 bytes 8, other raw bytes 1; pointers 4; a record its fields' largest).
[[nodiscard]] int32_t TaillePair(ISerialisateurParametre* serialisateur);
[[nodiscard]] int32_t AlignementPair(ISerialisateurParametre* serialisateur);
// Whether a value lies in this program's memory as a 32-bit peer lays it: raw bytes, and the
// records and fixed arrays made of them at the same offsets.
[[nodiscard]] bool MemeDispositionQuePair(ISerialisateurParametre* serialisateur);

// Whether a value of the serialiser's type lies in a frame slot itself: raw bytes, and records
// and fixed arrays laid out here as in a 32-bit frame (MemeDispositionQuePair); texts,
// interfaces, objects, arrays and other records are reached through a handle.
[[nodiscard]] bool ValeurEnPlace(ISerialisateurParametre* serialisateur);
// The bytes of the frame slot of a value passed by value: Taille in place, 8 for an open array
// (handle and count, as the 32-bit pair), a record's or fixed array's peer size (TaillePair)
// when held through a handle, else 4 (a handle).
[[nodiscard]] int32_t TailleSlotValeur(ISerialisateurParametre* serialisateur);
// Whether a parameter of this mode at this frame offset can be read where it lies: a value
// held in the frame itself needs its type's alignment; a handle needs none.
[[nodiscard]] bool PositionAlignee(ISerialisateurParametre* serialisateur, uint8_t mode, int32_t decalage);

// Raises EReadError "Description de paramètre invalide : <raison>." (reading descriptions).
[[noreturn]] void RefuserDescription(const QString& raison);

// Type descriptions: a named block whose content `contenu` writes; one holding a text.
void EcrireBloc(IFormatter* formatter, const QString& bloc, const std::function<void()>& contenu);
void EcrireBlocTexte(IFormatter* formatter, const QString& bloc, const QString& texte);
// Bytes still to be read from the formatter's stream; -1 when unknown (sequential device).
[[nodiscard]] int64_t OctetsRestantsFlux(IFormatter* formatter);
