#pragma once
// Formatters: objects that write typed values to a stream and read them back, one write and
// one read operation per simple type, raw buffers, values described by a type descriptor
// (TypeInfo.h), nested named blocks, whole objects and class references.
//
// Result convention: every write or read answers the number of bytes moved (the sum for a
// composite operation), or -1 when it failed while the raise flag (LeverExceptions) is off.
// With the flag on (every formatter the program creates) a failure raises EReadError
// "Erreur de lecture du flux" / EWriteError "Erreur d'écriture dans le flux". A failed read
// leaves the variable untouched.
//
// Objects: an object is written as its class meta-information name (MetaInfo.h) followed by
// the content its format class writes; "NIL" stands for no object. A reader finds the
// meta-information by name and creates the object through its instantiator: the
// IInstanciateurObjetSerialisable extension when there is one (LireObjet asks it for an object
// that frees itself with its last reference, LireObjetInstance for one the caller owns), else
// IInstanciateur (whose Instancier then decides). A name that is unknown, ambiguous or without
// instantiator raises whatever the raise flag, and so does writing an object that has no class
// meta-information: a skipped object would put the rest of the stream out of step. Objects
// nest (an object's content may hold objects); reading stops with EReadError beyond
// ProfondeurMaxObjets levels, so a hostile stream cannot exhaust the stack.
//
// Format classes: a format class decides which part of an object is written. Its descriptor
// (a TCustomFormatSerialisation, see Classe.h) is the format: `TFSComplet::Classe()`.
//
// Ownership: a formatter is created with free-on-zero false and belongs to its creator (on
// the stack, or freed with Free()); the interface pointers handed to objects during a call
// neither keep it alive nor destroy it. It frees its stream only when it owns it.
//
// Memory: a formatter made over bytes in memory (reading them in place, or appending to an
// array) moves them without a stream until GetFlux() is asked for one; it then makes a memory
// stream over the same bytes, at the position reached, and goes on through that stream.

#include <QIODevice>
#include <QString>
#include <QStringConverter>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/meta/Classe.h"
#include "objectmodel/serialisation/IContexteSerialisation.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/meta/TypeInfo.h"

KR_RESOURCESTRING(Formatter_RS_ErreurEcriture, "Erreur d'écriture dans le flux");
KR_RESOURCESTRING(Formatter_RS_MetaInfoManquante_S,
                  "Les méta-informations de nom \"%s\" sont incomplètes ou manquantes.");
KR_RESOURCESTRING(Formatter_RS_EcritureTypeInconnu_SS,
                  "%s.Write () ne sait pas écrire une donnée de type %s");
KR_RESOURCESTRING(Formatter_RS_LectureTypeInconnu_SS, "%s.Read () ne sait pas lire une donnée de type %s");
KR_RESOURCESTRING(Formatter_RS_ObjetSansMetaInfo,
                  "L'objet n'a pas de méta-informations de classe : il ne peut pas être écrit.");
KR_RESOURCESTRING(Formatter_RS_ImbricationTropProfonde_D,
                  "Erreur de lecture du flux : plus de %d objets imbriqués.");
KR_RESOURCESTRING(Formatter_RS_ClasseRefusee_SS,
                  "Erreur de lecture du flux : la classe \"%s\" ne dérive pas de \"%s\".");

class IFormatter;

// A format class. Its descriptor is the class: never instantiated per object.
class TCustomFormatSerialisation : public TClasse {
 public:
  using TClasse::TClasse;
  // The abstract format's own descriptor (a plain name, the parent of every format).
  static const TClasse& Classe();

  // Writes / reads the part of the object this format covers.
  virtual void Serialiser(IInterface* objet, IFormatter* formatter) const = 0;
  virtual void Deserialiser(IInterface* objet, IFormatter* formatter) const = 0;
  // Same; nothing for a null object.
  void SerialiserObjet(IInterface* objet, IFormatter* formatter) const {
    if (objet) Serialiser(objet, formatter);
  }
  void DeserialiserObjet(IInterface* objet, IFormatter* formatter) const {
    if (objet) Deserialiser(objet, formatter);
  }

 protected:
  ~TCustomFormatSerialisation() = default;
};
using TClasseFormat = const TCustomFormatSerialisation&;

class IFormatterTypesSimples : public virtual IInterface {
 public:
  KR_INTERFACE("{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}");
  virtual int EcrireBool(bool v) = 0;
  virtual int LireBool(bool& v) = 0;
  virtual int EcrireChar(QChar v) = 0;
  virtual int LireChar(QChar& v) = 0;
  virtual int EcrireShortInt(int8_t v) = 0;
  virtual int LireShortInt(int8_t& v) = 0;
  virtual int EcrireSmallInt(int16_t v) = 0;
  virtual int LireSmallInt(int16_t& v) = 0;
  virtual int EcrireLongInt(int32_t v) = 0;
  virtual int LireLongInt(int32_t& v) = 0;
  virtual int EcrireInt64(int64_t v) = 0;
  virtual int LireInt64(int64_t& v) = 0;
  virtual int EcrireInteger(int32_t v) = 0;
  virtual int LireInteger(int32_t& v) = 0;
  virtual int EcrireByte(uint8_t v) = 0;
  virtual int LireByte(uint8_t& v) = 0;
  virtual int EcrireWord(uint16_t v) = 0;
  virtual int LireWord(uint16_t& v) = 0;
  virtual int EcrireLongWord(uint32_t v) = 0;
  virtual int LireLongWord(uint32_t& v) = 0;
  virtual int EcrireCardinal(uint32_t v) = 0;
  virtual int LireCardinal(uint32_t& v) = 0;
  virtual int EcrireSingle(float v) = 0;
  virtual int LireSingle(float& v) = 0;
  virtual int EcrireDouble(double v) = 0;
  virtual int LireDouble(double& v) = 0;
  virtual int EcrireExtended(TExtended v) = 0;
  virtual int LireExtended(TExtended& v) = 0;
  virtual int EcrireReal(double v) = 0;
  virtual int LireReal(double& v) = 0;
  virtual int EcrireTDateTime(TDateTime v) = 0;
  virtual int LireTDateTime(TDateTime& v) = 0;
  virtual int EcrireString(const QString& v) = 0;
  virtual int LireString(QString& v) = 0;
  virtual int EcrireTClass(const TClasse* v) = 0;
  virtual int LireTClass(const TClasse*& v) = 0;
  virtual int EcrireGUID(const TGUID& v) = 0;
  virtual int LireGUID(TGUID& v) = 0;
  virtual int EcrireBuffer(const void* adresse, int n) = 0;
  virtual int LireBuffer(void* adresse, int n) = 0;
  virtual int EcrireValeur(const void* adresse, PTypeInfo info) = 0;
  virtual int LireValeur(void* adresse, PTypeInfo info) = 0;
  virtual int DebutEcritureBloc(const QString& nom) = 0;
  virtual int DebutLectureBloc(const QString& nom) = 0;
  virtual int FinEcritureBloc() = 0;
  virtual int FinLectureBloc() = 0;
  [[nodiscard]] virtual QIODevice* GetFlux() = 0;
  [[nodiscard]] virtual QStringConverter::Encoding GetEncodage() = 0;
  virtual void SetEncodage(QStringConverter::Encoding encodage) = 0;
  [[nodiscard]] virtual bool GetLeverExceptions() = 0;
  virtual void SetLeverExceptions(bool lever) = 0;
};

class IFormatter : public virtual IFormatterTypesSimples {
 public:
  KR_INTERFACE("{C69B3581-A8CD-40B4-A22A-2E1B4DFB30B3}");
  [[nodiscard]] virtual IPtr<IContexteSerialisation> GetContexte() = 0;
  virtual void SetContexte(const IPtr<IContexteSerialisation>& contexte) = 0;
  // Writes the object's class name and its content in the format; "NIL" for null.
  virtual int EcrireObjet(IInterface* objet, TClasseFormat format) = 0;
  // Reads an object written by EcrireObjet; `objet` becomes null for "NIL". The object is
  // created to free itself at the release of its last reference.
  virtual int LireObjet(TClasseFormat format, IPtr<IInterface>& objet) = 0;
  // As EcrireObjet.
  virtual int EcrireObjetInstance(IInterface* objet, TClasseFormat format) = 0;
  // Reads an object that then belongs to the caller (LibererObjetInstance, ObjetSerialisable.h)
  // unless its class forces freeing at the last release; null for "NIL".
  [[nodiscard]] virtual IInterface* LireObjetInstance(TClasseFormat format) = 0;
  // As LireObjet / LireObjetInstance for a class that must be `base` or derive from it: the
  // name is looked up and its class checked before anything is created; another class raises
  // EReadError (Formatter_RS_ClasseRefusee_SS) whatever the raise flag. "NIL" gives null.
  virtual int LireObjetDe(TClasseFormat format, const TClasse& base, IPtr<IInterface>& objet) = 0;
  [[nodiscard]] virtual IInterface* LireObjetInstanceDe(TClasseFormat format, const TClasse& base) = 0;
};

class TCustomFormatter : public TObjetInterfacable, public virtual IFormatter {
  KR_CLASSE(TCustomFormatter, ClasseTObjetInterfacable())
 public:
  // Object nesting accepted on reading.
  static constexpr int ProfondeurMaxObjets = 256;

  // With no stream the formatter creates a memory stream and owns it. The formatter is
  // aggregated into `conteneur` when one is given.
  TCustomFormatter(QStringConverter::Encoding encodage, IInterface* conteneur, bool possedeFlux,
                   QIODevice* flux, bool leverExceptions);
  ~TCustomFormatter() override;
  KR_INTERFACES(TObjetInterfacable, IFormatterTypesSimples, IFormatter)

  // The class name, for messages ("TBinaryFormatter").
  [[nodiscard]] virtual QString NomClasse() const { return QStringLiteral("TCustomFormatter"); }

  // Fixed by the encoding: Integer as LongInt, Cardinal as LongWord, Real as Double.
  int EcrireInteger(int32_t v) final { return EcrireLongInt(v); }
  int LireInteger(int32_t& v) final { return LireLongInt(v); }
  int EcrireCardinal(uint32_t v) final { return EcrireLongWord(v); }
  int LireCardinal(uint32_t& v) final { return LireLongWord(v); }
  int EcrireReal(double v) final { return EcrireDouble(v); }
  int LireReal(double& v) final { return LireDouble(v); }

  int EcrireTClass(const TClasse* v) override;
  int LireTClass(const TClasse*& v) override;
  int EcrireGUID(const TGUID& v) override;
  int LireGUID(TGUID& v) override;
  int EcrireBuffer(const void* adresse, int n) override;
  int LireBuffer(void* adresse, int n) override;
  int EcrireValeur(const void* adresse, PTypeInfo info) override;
  int LireValeur(void* adresse, PTypeInfo info) override;

  // In memory, makes the stream over the bytes first (see the header's comment).
  QIODevice* GetFlux() override;
  QStringConverter::Encoding GetEncodage() override { return FEncodage; }
  void SetEncodage(QStringConverter::Encoding encodage) override { FEncodage = encodage; }
  bool GetLeverExceptions() override { return FLeverExceptions; }
  void SetLeverExceptions(bool lever) override { FLeverExceptions = lever; }

  IPtr<IContexteSerialisation> GetContexte() override { return FContexte; }
  void SetContexte(const IPtr<IContexteSerialisation>& contexte) override { FContexte = contexte; }
  int EcrireObjet(IInterface* objet, TClasseFormat format) override;
  int LireObjet(TClasseFormat format, IPtr<IInterface>& objet) override;
  int EcrireObjetInstance(IInterface* objet, TClasseFormat format) override {
    return EcrireObjet(objet, format);
  }
  IInterface* LireObjetInstance(TClasseFormat format) override;
  int LireObjetDe(TClasseFormat format, const TClasse& base, IPtr<IInterface>& objet) override;
  IInterface* LireObjetInstanceDe(TClasseFormat format, const TClasse& base) override;

  // Writes the meta-information's name, "NIL" for null.
  virtual int EcrireMetaInfo(const IPtr<IMetaInfo>& metaInfo);
  // Reads a name: null for "NIL"; an unknown or ambiguous name raises whatever the flag.
  virtual int LireMetaInfo(IPtr<IMetaInfo>& metaInfo);

  // The errors the descendants raise, built without raising.
  [[nodiscard]] static EReadError ErreurLecture();
  [[nodiscard]] static EWriteError ErreurEcriture();

  // Still in memory: no stream made yet (see the header's comment).
  [[nodiscard]] bool EnMemoire() const { return FFlux == nullptr; }
  // Bytes still to be read from memory or the current stream.
  [[nodiscard]] int64_t OctetsRestants();

 protected:
  // Over bytes in memory: `octets` read in place (they must outlive the formatter), or
  // appended to `*sortie` (which must outlive it).
  TCustomFormatter(QStringConverter::Encoding encodage, QByteArrayView octets, bool leverExceptions);
  TCustomFormatter(QStringConverter::Encoding encodage, QByteArray* sortie, bool leverExceptions);

  // In memory, the bytes move through these three operations:
  // Copies up to n bytes from the position and moves past them: how many were there.
  qint64 LireMemoire(void* destination, qint64 n);
  // The next n bytes in place, the position moved past them; null when fewer are left.
  const char* PrendreMemoire(qint64 n);
  // The bytes not read yet, in place (nothing moved).
  [[nodiscard]] QByteArrayView MemoireRestante() const {
    return FOctets ? QByteArrayView(FOctets + FPosition, FTailleOctets - FPosition) : QByteArrayView();
  }
  // Appends n bytes: false when the formatter reads only.
  bool EcrireMemoire(const void* source, qint64 n);
  // Appends n1 bytes then n2 bytes, the array grown once: false when the formatter reads only.
  bool EcrireMemoire(const void* source1, qint64 n1, const void* source2, qint64 n2);
  // Grows the array by n > 0 bytes and answers where they start, for the caller to fill at
  // once; null when the formatter reads only.
  char* EtendreMemoire(qint64 n);

  // Raises `erreur` when the raise flag is on; answers -1 otherwise.
  template <class E>
  int Echec(const E& erreur) {
    if (FLeverExceptions) throw erreur;
    return -1;
  }
 private:
  // Reads the name and creates the object (null for "NIL"); with a base, the name's class
  // must derive from it.
  int LireEtInstancier(bool libererSurZero, IInterface*& objet, const TClasse* base = nullptr);
  int LireObjetVerifie(TClasseFormat format, const TClasse* base, IPtr<IInterface>& objet);
  IInterface* LireObjetInstanceVerifie(TClasseFormat format, const TClasse* base);

  bool FPossedeFlux;
  bool FLeverExceptions;
  QIODevice* FFlux;  // null while in memory
  QStringConverter::Encoding FEncodage;
  // In memory: the bytes read and the position in them, or the array written.
  const char* FOctets = nullptr;
  qint64 FTailleOctets = 0;
  qint64 FPosition = 0;
  QByteArray* FSortie = nullptr;
  QByteArray FOctetsFlux;  // the bytes read, under the stream made on demand (not copied)
  IPtr<IContexteSerialisation> FContexte;
  int FProfondeurObjets = 0;
};
