// The binary formatters' reader over arbitrary bytes: objects (results, errors, exceptions),
// arrays and other values by type descriptor, streams and with-size blocks.
//
// Input: one byte choosing the formatter and the read, then the stream.
//   bit 0: TBinaryFormatterWithSize instead of TBinaryFormatter
//   bit 1: raise flag off (failures answer -1)
//   bits 2-4: the read repeated until the stream is used up or a read fails
// A read may fail with the program's exceptions only; anything else ends the run.
#include <QBuffer>
#include <vector>

#include "FuzzCommun.h"
#include "objectmodel/BinaryFormatter.h"
#include "objectmodel/ObjetSerialisable.h"

namespace {

enum class TEnumFuzz : uint8_t { Premier, Deuxieme, Troisieme };
using TOctetsFuzz = std::vector<uint8_t>;
using TTextesFuzz = QList<QString>;
using TTableauTableauxFuzz = std::vector<TOctetsFuzz>;
using TTableauEnumFuzz = std::vector<TEnumFuzz>;
using TEntiersFuzz = std::vector<int64_t>;
using TEnsembleFuzz = TEnsemble<TEnumFuzz, 0, 2>;

}  // namespace

KR_TYPEINFO_ENUMERATION(TEnumFuzz, "Premier", "Deuxieme", "Troisieme")
KR_TYPEINFO_TABLEAU(TOctetsFuzz, uint8_t)
KR_TYPEINFO_TABLEAU(TTextesFuzz, QString)
KR_TYPEINFO_TABLEAU(TTableauTableauxFuzz, TOctetsFuzz)
KR_TYPEINFO_TABLEAU(TTableauEnumFuzz, TEnumFuzz)
KR_TYPEINFO_TABLEAU(TEntiersFuzz, int64_t)
KR_TYPEINFO_ENSEMBLE(TEnsembleFuzz, TEnumFuzz)

namespace {

// One read of each kind; answers the reader's result (-1 for a failure).
int LireObjet(TBinaryFormatter& f) {
  IPtr<IInterface> objet;
  return f.LireObjet(TFSComplet::Classe(), objet);
}

int LireObjetInstance(TBinaryFormatter& f) {
  IInterface* objet = f.LireObjetInstance(TFSComplet::Classe());
  LibererObjetInstance(objet);
  return 0;
}

int LireValeurs(TBinaryFormatter& f) {
  TOctetsFuzz octets;
  TTextesFuzz textes;
  TTableauTableauxFuzz tableaux;
  TTableauEnumFuzz enums;
  TEntiersFuzz entiers;
  TEnsembleFuzz ensemble;
  TEnumFuzz e{};
  for (const int r :
       {f.LireValeur(&octets, TypeInfo<TOctetsFuzz>()), f.LireValeur(&textes, TypeInfo<TTextesFuzz>()),
        f.LireValeur(&tableaux, TypeInfo<TTableauTableauxFuzz>()),
        f.LireValeur(&enums, TypeInfo<TTableauEnumFuzz>()), f.LireValeur(&entiers, TypeInfo<TEntiersFuzz>()),
        f.LireValeur(&ensemble, TypeInfo<TEnsembleFuzz>()), f.LireValeur(&e, TypeInfo<TEnumFuzz>())})
    if (r == -1) return -1;
  return 0;
}

int LireSimples(TBinaryFormatter& f) {
  bool b = false;
  QChar c;
  int32_t i = 0;
  int64_t l = 0;
  TExtended x{};
  TGUID g{};
  QString s;
  const TClasse* classe = nullptr;
  for (const int r : {f.LireBool(b), f.LireChar(c), f.LireLongInt(i), f.LireInt64(l), f.LireExtended(x),
                      f.LireGUID(g), f.LireString(s), f.LireTClass(classe)})
    if (r == -1) return -1;
  return 0;
}

int LireFlux(TBinaryFormatter& f) {
  QBuffer copie;
  copie.open(QIODevice::ReadWrite);
  return f.LireFlux(&copie);
}

// A block holding an object, a block holding values, then a nested block.
int LireBlocs(TBinaryFormatter& f) {
  if (f.DebutLectureBloc(QStringLiteral("O")) == -1) return -1;
  if (LireObjet(f) == -1) return -1;
  if (f.FinLectureBloc() == -1) return -1;
  if (f.DebutLectureBloc(QStringLiteral("V")) == -1) return -1;
  if (LireValeurs(f) == -1) return -1;
  if (f.DebutLectureBloc(QStringLiteral("I")) == -1) return -1;
  if (LireSimples(f) == -1) return -1;
  f.FinLectureBloc();
  return f.FinLectureBloc();
}

using TLecture = int (*)(TBinaryFormatter&);
constexpr TLecture Lectures[] = {LireObjet, LireObjetInstance, LireValeurs, LireSimples,
                                 LireFlux,  LireBlocs,         LireObjet,   LireBlocs};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  const uint8_t choix = donnees[0];
  QByteArray octets = OctetsFuzz(donnees + 1, taille - 1);
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  const bool lever = (choix & 2) == 0;
  std::unique_ptr<TBinaryFormatter> f;
  if (choix & 1)
    f = std::unique_ptr<TBinaryFormatterWithSize>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, &flux, lever));
  else
    f = std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, &flux, lever));
  const TLecture lecture = Lectures[(choix >> 2) & 7];
  try {
    while (!flux.atEnd()) {
      const qint64 avant = flux.pos();
      if (lecture(*f) == -1 || flux.pos() == avant) break;
    }
  } catch (const Exception&) {
    // a refused stream: what hostile input must get
  }
  return 0;
}
