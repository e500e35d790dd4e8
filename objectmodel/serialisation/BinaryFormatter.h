#pragma once
// The binary value encoding of files and network messages: TBinaryFormatter, and its
// variant TBinaryFormatterWithSize, which puts a 4-byte size before every fixed-size value.
//
// The encoding has no tags: a reader reads exactly the sequence of types the writer wrote.
// All numbers little-endian, fixed widths:
//   Boolean 1 (0 = false) | Char 2 (UTF-16 unit) | ShortInt, Byte 1 | SmallInt, Word 2
//   LongInt, Integer, LongWord, Cardinal 4 | Int64 8 | Single 4 (binary32)
//   Double, Real, TDateTime 8 (binary64; TDateTime in days since 1899-12-30)
//   Extended 10 (x87 80-bit: 64-bit mantissa with explicit integer bit, then sign and
//   15-bit exponent) | GUID 16 in memory order (D1, D2, D3 little-endian, then D4)
//   String: Int32 byte count N, then N bytes in the formatter's encoding (UTF-8), no BOM
//   stream (EcrireFlux): Int32 size N, then the stream's content from its start
//   class reference / object: the meta-information name as a String ("NIL" for none), for an
//   object followed by its content
//   enumeration (EcrireValeur): the ordinal as 4 bytes whatever the enumeration's size
//   set (EcrireValeur): the set's bytes (see TEnsemble), as a buffer
//   dynamic array (EcrireValeur): Integer count, then each element by its element type
// In the with-size formatter every value that goes through EcrireBuffer (every simple type
// from Boolean to GUID, enumerations, sets, array counts and simple elements) is preceded by
// its 4-byte size; strings and streams are the same in both; a block is a 4-byte size and
// the block's content.
//
// Hostile input: every count read from a stream is checked against the bytes left before
// anything is allocated; a count beyond them raises EReadError whatever the raise flag, like
// a body that runs out. The stream must therefore hold the whole value being read (a memory
// buffer of a complete message, or a file), never a socket still receiving it.

#include <QBuffer>
#include <memory>
#include <vector>

#include "objectmodel/serialisation/Formatter.h"

KR_RESOURCESTRING(BinaryFormatter_RS_TableauSansTypeElements_S,
                  "Les éléments d'un tableau de type %s n'ont pas d'informations de type à l'exécution");

// The bytes of the text at the start of `octets` as a binary formatter writes it (its count,
// then its bytes), when it is there whole, not empty and ASCII; empty otherwise.
[[nodiscard]] QByteArrayView TexteAsciiEnTete(QByteArrayView octets);

class IBinaryFormatter : public virtual IFormatter {
 public:
  KR_INTERFACE("{8108BB82-8C3D-43F2-9B13-B5E18CE1B96A}");
  // As EcrireBuffer / LireBuffer.
  virtual int EcrireOctets(const void* adresse, int n) = 0;
  virtual int LireOctets(void* adresse, int n) = 0;
  // Writes the whole stream (at most 2^31 - 1 bytes), from its start, after its size.
  virtual int EcrireFlux(QIODevice* flux) = 0;
  // Reads a stream written by EcrireFlux into `flux`, at its current position.
  virtual int LireFlux(QIODevice* flux) = 0;
};

class TBinaryFormatter : public TCustomFormatter, public virtual IBinaryFormatter {
  KR_CLASSE(TBinaryFormatter, TCustomFormatter::Classe())
 public:
  TBinaryFormatter(QStringConverter::Encoding encodage, IInterface* conteneur, bool possedeFlux,
                   QIODevice* flux, bool leverExceptions);
  // UTF-8, raising, over `flux` (not owned; a memory stream of its own when null).
  explicit TBinaryFormatter(QIODevice* flux = nullptr);
  // Over bytes in memory, without a stream unless GetFlux() asks for one (Formatter.h):
  // reads `octets` in place (they must outlive the formatter), or appends to `*sortie`.
  TBinaryFormatter(QByteArrayView octets, bool leverExceptions,
                   QStringConverter::Encoding encodage = QStringConverter::Utf8);
  TBinaryFormatter(QByteArray* sortie, bool leverExceptions,
                   QStringConverter::Encoding encodage = QStringConverter::Utf8);
  KR_INTERFACES(TCustomFormatter, IBinaryFormatter)

  QString NomClasse() const override { return QStringLiteral("TBinaryFormatter"); }

  int EcrireBool(bool v) override;
  int LireBool(bool& v) override;
  int EcrireChar(QChar v) override;
  int LireChar(QChar& v) override;
  int EcrireShortInt(int8_t v) override;
  int LireShortInt(int8_t& v) override;
  int EcrireSmallInt(int16_t v) override;
  int LireSmallInt(int16_t& v) override;
  int EcrireLongInt(int32_t v) override;
  int LireLongInt(int32_t& v) override;
  int EcrireInt64(int64_t v) override;
  int LireInt64(int64_t& v) override;
  int EcrireByte(uint8_t v) override;
  int LireByte(uint8_t& v) override;
  int EcrireWord(uint16_t v) override;
  int LireWord(uint16_t& v) override;
  int EcrireLongWord(uint32_t v) override;
  int LireLongWord(uint32_t& v) override;
  int EcrireSingle(float v) override;
  int LireSingle(float& v) override;
  int EcrireDouble(double v) override;
  int LireDouble(double& v) override;
  int EcrireExtended(TExtended v) override;
  int LireExtended(TExtended& v) override;
  int EcrireTDateTime(TDateTime v) override { return EcrireDouble(v); }
  int LireTDateTime(TDateTime& v) override { return LireDouble(v); }
  int EcrireString(const QString& v) override;
  int LireString(QString& v) override;
  // In memory, a short ASCII name read before is found from its bytes, without a text.
  int LireMetaInfo(IPtr<IMetaInfo>& metaInfo) override;

  int EcrireValeur(const void* adresse, PTypeInfo info) override;
  int LireValeur(void* adresse, PTypeInfo info) override;
  int EcrireBuffer(const void* adresse, int n) override { return EcrireBrut(adresse, n); }
  int LireBuffer(void* adresse, int n) override { return LireBrut(adresse, n); }

  int DebutEcritureBloc(const QString&) override { return 0; }
  int DebutLectureBloc(const QString&) override { return 0; }
  int FinEcritureBloc() override { return 0; }
  int FinLectureBloc() override { return 0; }

  int EcrireOctets(const void* adresse, int n) final { return EcrireBuffer(adresse, n); }
  int LireOctets(void* adresse, int n) final { return LireBuffer(adresse, n); }
  int EcrireFlux(QIODevice* flux) override;
  int LireFlux(QIODevice* flux) override;

  // The only operations that move fixed-size data: n bytes to / from the current stream.
  virtual int EcrireBrut(const void* adresse, int n);
  virtual int LireBrut(void* adresse, int n);

 protected:
  // True when a descendant frames each fixed-size value (EcrireBuffer/LireBuffer overridden):
  // the values then go through those.
  [[nodiscard]] virtual bool ValeursEncadrees() const { return false; }

 private:
  // In memory and with values unframed: a fixed-size value is copied to or from memory
  // directly, as EcrireBuffer and LireBuffer would, without their virtual calls.
  [[nodiscard]] bool ValeursEnMemoireDirecte() {
    if (!EnMemoire()) return false;
    if (FValeursEncadrees < 0) FValeursEncadrees = ValeursEncadrees() ? 1 : 0;
    return FValeursEncadrees == 0;
  }
  int8_t FValeursEncadrees = -1;  // ValeursEncadrees(), once asked
  template <class T>
  int EcrireLE(T v);
  template <class T>
  int LireLE(T& v);
  // n bytes to / from memory or the current stream: false when they could not all move.
  bool Deposer(const char* donnees, qint64 n);
  bool Prendre(char* donnees, qint64 n);
  // The count prefix of a string or stream, then `taille` bytes of body (the rest of an
  // announced count is copied by the caller).
  int EcrireCorps(const char* donnees, qint64 taille, qint64 compteAnnonce);
  // Reads a count and checks it against the bytes left: -1, or the count (0 for <= 0).
  int LireTailleCorps(int32_t& taille);
};

class TBinaryFormatterWithSize : public TBinaryFormatter {
  KR_CLASSE(TBinaryFormatterWithSize, TBinaryFormatter::Classe())
 public:
  using TBinaryFormatter::TBinaryFormatter;
  ~TBinaryFormatterWithSize() override;

  QString NomClasse() const override { return QStringLiteral("TBinaryFormatterWithSize"); }

  // With blocks open, the innermost block's stream.
  QIODevice* GetFlux() override;
  int EcrireBuffer(const void* adresse, int n) override;
  int LireBuffer(void* adresse, int n) override;
  [[nodiscard]] bool ValeursEncadrees() const override { return true; }
  int DebutEcritureBloc(const QString& nom) override;
  int DebutLectureBloc(const QString& nom) override;
  int FinEcritureBloc() override;
  int FinLectureBloc() override;

  [[nodiscard]] int Profondeur() const { return FProfondeur; }

 private:
  // The pool's stream for a depth level, emptied (created when the pool has none there).
  QBuffer* FluxBloc(int niveau);

  std::vector<std::unique_ptr<QBuffer>> FPool;  // one stream per depth level, reused
  int FProfondeur = 0;
};
