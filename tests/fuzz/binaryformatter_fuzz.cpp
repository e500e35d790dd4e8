// The binary formatters' reader over arbitrary bytes: objects (results, errors, exceptions),
// arrays and other values by type descriptor, streams and with-size blocks.
//
// Input: one byte choosing the formatter and the read, then the stream.
//   bit 0: TBinaryFormatterWithSize instead of TBinaryFormatter
//   bit 1: raise flag off (failures answer -1)
//   bits 2-4: the read repeated until the stream is used up or a read fails
//   bit 5: also read and written in memory (without a stream), which must match the stream
// A read may fail with the program's exceptions only; anything else ends the run. What was
// read is written back, read again and written again: the two writings must be the same bytes.
#include <QBuffer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "FuzzCommun.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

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

// One read of each kind, with the writing of what it read. Lire answers the reader's result
// (-1 for a failure); Ecrire writes the values held, as they were read.
struct TObjet {
  IPtr<IInterface> Objet;
  int Lire(TBinaryFormatter& f) { return f.LireObjet(TFSComplet::Classe(), Objet); }
  void Ecrire(TBinaryFormatter& f) { f.EcrireObjet(Objet.get(), TFSComplet::Classe()); }
};

struct TObjetInstance {
  // An object of a class that frees itself with its last reference (results) holds none yet:
  // it is kept by a reference, any other by its owner.
  std::unique_ptr<IInterface, void (*)(IInterface*)> Possede{nullptr, LibererObjetInstance};
  IPtr<IInterface> Compte;
  int Lire(TBinaryFormatter& f) {
    IInterface* objet = f.LireObjetInstance(TFSComplet::Classe());
    const auto* interfacable = dynamic_cast<TObjetInterfacable*>(objet);
    if (interfacable && interfacable->LibererSurZero())
      Compte = IPtr<IInterface>(objet);
    else
      Possede.reset(objet);
    return 0;
  }
  void Ecrire(TBinaryFormatter& f) {
    f.EcrireObjetInstance(Compte ? Compte.get() : Possede.get(), TFSComplet::Classe());
  }
};

struct TValeurs {
  TOctetsFuzz Octets;
  TTextesFuzz Textes;
  TTableauTableauxFuzz Tableaux;
  TTableauEnumFuzz Enums;
  TEntiersFuzz Entiers;
  TEnsembleFuzz Ensemble;
  TEnumFuzz E{};
  int Lire(TBinaryFormatter& f) {
    for (const int r :
         {f.LireValeur(&Octets, TypeInfo<TOctetsFuzz>()), f.LireValeur(&Textes, TypeInfo<TTextesFuzz>()),
          f.LireValeur(&Tableaux, TypeInfo<TTableauTableauxFuzz>()),
          f.LireValeur(&Enums, TypeInfo<TTableauEnumFuzz>()),
          f.LireValeur(&Entiers, TypeInfo<TEntiersFuzz>()),
          f.LireValeur(&Ensemble, TypeInfo<TEnsembleFuzz>()), f.LireValeur(&E, TypeInfo<TEnumFuzz>())})
      if (r == -1) return -1;
    return 0;
  }
  void Ecrire(TBinaryFormatter& f) {
    f.EcrireValeur(&Octets, TypeInfo<TOctetsFuzz>());
    f.EcrireValeur(&Textes, TypeInfo<TTextesFuzz>());
    f.EcrireValeur(&Tableaux, TypeInfo<TTableauTableauxFuzz>());
    f.EcrireValeur(&Enums, TypeInfo<TTableauEnumFuzz>());
    f.EcrireValeur(&Entiers, TypeInfo<TEntiersFuzz>());
    f.EcrireValeur(&Ensemble, TypeInfo<TEnsembleFuzz>());
    f.EcrireValeur(&E, TypeInfo<TEnumFuzz>());
  }
};

struct TSimples {
  bool B = false;
  QChar C;
  int32_t I = 0;
  int64_t L = 0;
  TExtended X{};
  TGUID G{};
  QString S;
  const TClasse* Classe = nullptr;
  int Lire(TBinaryFormatter& f) {
    for (const int r : {f.LireBool(B), f.LireChar(C), f.LireLongInt(I), f.LireInt64(L), f.LireExtended(X),
                        f.LireGUID(G), f.LireString(S), f.LireTClass(Classe)})
      if (r == -1) return -1;
    return 0;
  }
  void Ecrire(TBinaryFormatter& f) {
    f.EcrireBool(B);
    f.EcrireChar(C);
    f.EcrireLongInt(I);
    f.EcrireInt64(L);
    f.EcrireExtended(X);
    f.EcrireGUID(G);
    f.EcrireString(S);
    f.EcrireTClass(Classe);
  }
};

struct TFlux {
  QByteArray Contenu;
  int Lire(TBinaryFormatter& f) {
    QBuffer copie(&Contenu);
    copie.open(QIODevice::WriteOnly);
    return f.LireFlux(&copie);
  }
  void Ecrire(TBinaryFormatter& f) {
    QBuffer source(&Contenu);
    source.open(QIODevice::ReadOnly);
    f.EcrireFlux(&source);
  }
};

// A block holding an object, a block holding values, then a nested block.
struct TBlocs {
  TObjet Objet;
  TValeurs Valeurs;
  TSimples Simples;
  int Lire(TBinaryFormatter& f) {
    if (f.DebutLectureBloc(QStringLiteral("O")) == -1) return -1;
    if (Objet.Lire(f) == -1) return -1;
    if (f.FinLectureBloc() == -1) return -1;
    if (f.DebutLectureBloc(QStringLiteral("V")) == -1) return -1;
    if (Valeurs.Lire(f) == -1) return -1;
    if (f.DebutLectureBloc(QStringLiteral("I")) == -1) return -1;
    if (Simples.Lire(f) == -1) return -1;
    if (f.FinLectureBloc() == -1) return -1;
    return f.FinLectureBloc();
  }
  void Ecrire(TBinaryFormatter& f) {
    f.DebutEcritureBloc(QStringLiteral("O"));
    Objet.Ecrire(f);
    f.FinEcritureBloc();
    f.DebutEcritureBloc(QStringLiteral("V"));
    Valeurs.Ecrire(f);
    f.DebutEcritureBloc(QStringLiteral("I"));
    Simples.Ecrire(f);
    f.FinEcritureBloc();
    f.FinEcritureBloc();
  }
};

std::unique_ptr<TBinaryFormatter> Formatter(bool avecTaille, QIODevice* flux, bool lever) {
  if (avecTaille)
    return std::unique_ptr<TBinaryFormatterWithSize>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, flux, lever));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, flux, lever));
}

// Over bytes in memory (read in place, or appended to `sortie`).
template <class TMemoire>
std::unique_ptr<TBinaryFormatter> FormatterEnMemoire(bool avecTaille, TMemoire memoire, bool lever) {
  if (avecTaille) return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatterWithSize>(memoire, lever));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(memoire, lever));
}

// Reads with reads of one kind until the bytes are used up or a read fails: through a
// stream, or in memory. The message of a read that raised (what was read before it still
// counts): a refused stream is what hostile input must get.
template <class TLecture>
std::optional<QString> LireTout(const QByteArray& octets, bool avecTaille, bool lever, bool enMemoire,
              std::vector<std::unique_ptr<TLecture>>& lus) {
  QByteArray copie = octets;
  QBuffer flux(&copie);
  flux.open(QIODevice::ReadOnly);
  const auto f = enMemoire ? FormatterEnMemoire(avecTaille, QByteArrayView(octets), lever)
                           : Formatter(avecTaille, &flux, lever);
  // In memory the position is what is left of the bytes (a stream made on demand included).
  auto restants = [&] { return enMemoire ? f->OctetsRestants() : flux.bytesAvailable(); };
  try {
    while (restants() > 0 && lus.size() < 64) {
      const qint64 avant = restants();
      auto lecture = std::make_unique<TLecture>();
      if (lecture->Lire(*f) == -1 || restants() == avant) break;
      lus.push_back(std::move(lecture));
    }
  } catch (const Exception& e) {
    return e.Message();
  }
  return std::nullopt;
}

template <class TLecture>
QByteArray EcrireTout(std::vector<std::unique_ptr<TLecture>>& lus, bool avecTaille, bool enMemoire) {
  QByteArray octets;
  QBuffer flux(&octets);
  flux.open(QIODevice::WriteOnly);
  const auto f = enMemoire ? FormatterEnMemoire(avecTaille, &octets, true) : Formatter(avecTaille, &flux, true);
  for (auto& l : lus) l->Ecrire(*f);
  return octets;
}

// Reads the stream with reads of one kind until it is used up or a read fails; then writes
// what was read, reads that back and writes it again: the two writings must be the same
// bytes (the first one may differ from the input, which the reader normalises: a Boolean
// byte 5 reads true and writes 1). In memory, the reader and writer must also do exactly what
// the stream's do: the same reads, the same failure, the same bytes written.
template <class TLecture>
void Executer(const QByteArray& entree, bool avecTaille, bool lever, bool enMemoire) {
  std::vector<std::unique_ptr<TLecture>> lus;
  const std::optional<QString> refus = LireTout(entree, avecTaille, lever, false, lus);
  if (enMemoire) {
    std::vector<std::unique_ptr<TLecture>> lusEnMemoire;
    if (LireTout(entree, avecTaille, lever, true, lusEnMemoire) != refus || lusEnMemoire.size() != lus.size()) {
      std::fprintf(stderr, "the reader in memory does not read as the stream's\n");
      std::abort();
    }
    if (!lus.empty() &&
        EcrireTout(lusEnMemoire, avecTaille, true) != EcrireTout(lus, avecTaille, false)) {
      std::fprintf(stderr, "the writer in memory does not write as the stream's\n");
      std::abort();
    }
  }
  if (lus.empty()) return;
  const QByteArray une = EcrireTout(lus, avecTaille, enMemoire);
  std::vector<std::unique_ptr<TLecture>> relus;
  if (const auto erreur = LireTout(une, avecTaille, true, enMemoire, relus)) {
    std::fprintf(stderr, "what was written does not read back: %s\n", qPrintable(*erreur));
    std::abort();
  }
  if (relus.size() != lus.size()) std::abort();
  const QByteArray deux = EcrireTout(relus, avecTaille, enMemoire);
  if (une != deux) std::abort();
}

using TExecution = void (*)(const QByteArray&, bool, bool, bool);
constexpr TExecution Executions[] = {Executer<TObjet>,   Executer<TObjetInstance>, Executer<TValeurs>,
                                     Executer<TSimples>, Executer<TFlux>,          Executer<TBlocs>,
                                     Executer<TObjet>,   Executer<TBlocs>};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  const uint8_t choix = donnees[0];
  Executions[(choix >> 2) & 7](OctetsFuzz(donnees + 1, taille - 1), (choix & 1) != 0, (choix & 2) == 0,
                               (choix & 32) != 0);
  return 0;
}
