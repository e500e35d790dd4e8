#pragma once
// TFichierReseau: a stream with its formatter. Over a disk file opened or created with the
// sharing of its mode, or over any stream (a memory stream in practice). It answers the
// formatter interfaces (IFormatterTypesSimples, IFormatter, IBinaryFormatter when its
// formatter has it) through its formatter, which is aggregated into it: the references the
// callers take count on the network file.
//
// Ownership: a network file is created owned (free-on-zero false) and ended with Free();
// it frees its formatter, which frees the stream it owns.
//
// Sharing between processes: see platform/FichierPartage.h (advisory locks honoured by the
// program's own processes).

#include <QIODevice>
#include <sys/types.h>
#include <QString>
#include <chrono>
#include <functional>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/ModeOuvertureFichier.h"

KR_RESOURCESTRING(FichierReseau_RS_CreationImpossible_S, "Impossible de créer le fichier %s");
KR_RESOURCESTRING(FichierReseau_RS_OuvertureImpossible_SS, "Impossible d'ouvrir le fichier \"%s\". %s");
KR_RESOURCESTRING(FichierReseau_RS_EcritureImpossible_S, "Impossible d'écrire le fichier %s");
KR_RESOURCESTRING(FichierReseau_RS_EcritureImpossibleCause_SS, "Impossible d'écrire le fichier %s : %s");
KR_RESOURCESTRING(FichierReseau_RS_EspaceDisqueInsuffisant, "espace disque insuffisant");
KR_RESOURCESTRING(FichierReseau_RS_FichierTropVolumineux, "fichier trop volumineux");
KR_RESOURCESTRING(FichierReseau_RS_LectureSeule_SS,
                  "Le fichier %s n'a pas pu être ramené à sa longueur après un échec d'écriture (%s) : "
                  "il n'est plus écrit par ce processus");
KR_RESOURCESTRING(
    FichierReseau_RS_ViolationPartage,
    "Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus.");

// A formatter class: makes formatters of that class.
class TClasseFormatter {
 public:
  virtual ~TClasseFormatter() = default;
  [[nodiscard]] virtual TCustomFormatter* Creer(QStringConverter::Encoding encodage, IInterface* conteneur,
                                                bool possedeFlux, QIODevice* flux,
                                                bool leverExceptions) const = 0;
};

template <class F>
class TClasseFormatterDe final : public TClasseFormatter {
 public:
  TCustomFormatter* Creer(QStringConverter::Encoding encodage, IInterface* conteneur, bool possedeFlux,
                          QIODevice* flux, bool leverExceptions) const override {
    return ::Creer<F>(encodage, conteneur, possedeFlux, flux, leverExceptions);
  }
};

// The one descriptor of the formatter class F: ClasseFormatter<TBinaryFormatter>().
template <class F>
const TClasseFormatter& ClasseFormatter() {
  static const TClasseFormatterDe<F> c;
  return c;
}

// How often, and how far apart, a held file is tried again.
struct TPolitiqueReessai {
  int Essais = 20;
  std::chrono::milliseconds Pause{250};
  // Waits the pause (replaceable so that tests never sleep).
  std::function<void(std::chrono::milliseconds)> Attendre;
};

class TFichierReseau : public TObjetInterfacable {
 public:
  // Over a stream; the formatter owns it with possederFlux.
  TFichierReseau(QIODevice* flux, const TClasseFormatter& classe, bool possederFlux);
  ~TFichierReseau() override;

  // Over the disk file `nom`: created when missing with `creer` (else EFCreateError);
  // with `remplacer`, an existing file is moved aside, a new empty one created and opened,
  // then the old one deleted. When the opening fails, it is tried again with `reessayer`
  // (TPolitiqueReessai), otherwise the error passes (EFOpenError), a file moved aside being
  // moved back first.
  static TFichierReseau* CreateFichier(const QString& nom, bool reessayer, bool remplacer, bool creer,
                                       const TClasseFormatter& classe, TypeModeOuvertureFichier mode);
  // A new disk file receiving the whole content of `source`; with no formatter class, that of
  // the source.
  static TFichierReseau* CreateCopie(TFichierReseau& source, const TClasseFormatter* classe, bool reessayer,
                                     bool remplacer, bool creer, TypeModeOuvertureFichier mode,
                                     const QString& nom);

  // True when the stream is a disk file.
  [[nodiscard]] bool EstFichierDisque() const;
  // The disk file's name; empty over another stream.
  [[nodiscard]] QString NomFichier() const;
  [[nodiscard]] TCustomFormatter* Formatter() const { return FFormatter; }
  [[nodiscard]] QIODevice* Flux() const;
  [[nodiscard]] const TClasseFormatter& ClasseDuFormatter() const { return *FClasse; }

  bool ObtenirInterface(const TGUID& iid, void** obj) override;

  // Writes bytes to a disk file's descriptor at an offset, as pwrite(2) does: the number
  // written (possibly fewer), or -1 with errno set. ::pwrite by default; tests put a failing
  // one in its place. Every write of this file's bytes to disk goes through it.
  using TEcritureOctets = std::function<ssize_t(int descripteur, const char* octets, size_t taille, off_t position)>;
  void DefinirEcriture(TEcritureOctets ecriture) { FEcriture = std::move(ecriture); }
  // Syncs a descriptor's data (fdatasync by default): false with errno set. Tests put a failing
  // one in its place; the appends, cut-backs and in-place writes sync through it.
  using TSynchronisationDonnees = std::function<bool(int descripteur)>;
  void DefinirSynchronisationDonnees(TSynchronisationDonnees synchronisation) {
    FSynchronisationDonnees = std::move(synchronisation);
  }

  // Replaces the disk file's whole content by `image`, never in place: the image goes to a
  // temporary file in the same folder, synced to disk, opened and locked in `mode`, renamed
  // over the file, and the folder synced; the network file then works on the new file (its
  // formatter is made again: no reference to the formatter may be held across the call). On
  // failure before the rename the file and its opening are untouched and the temporary file
  // is removed; EWriteError (or EFCreateError) tells what failed. A crash at any point leaves
  // the old content or the new one under the file's name. An opening that does not write (or
  // a `mode` that does not) is refused with EWriteError: the file is another opening's to
  // replace, and so is any replacement once the file is blocked (EstBloque). The temporary
  // file is created 0600 and takes the old file's permissions once written; stale temporary
  // files of this file are removed first.
  void RemplacerContenu(const QByteArray& image, TypeModeOuvertureFichier mode);
  // Appends `octets` at the end of the stream and, on a disk file, syncs them: the file then
  // holds exactly its former bytes and these, or (on any failure) exactly its former bytes.
  // On a disk file the length is taken from the system before anything is written, the bytes
  // go to the descriptor unbuffered (short writes and EINTR continued), then fdatasync; a
  // failed write or sync (ENOSPC, EFBIG, EIO...) cuts the file back to that length with
  // ftruncate and syncs again, then raises EWriteError naming the system's cause
  // (CauseSysteme). When the cut-back itself fails, the file's end is unknown: the network
  // file writes no more (EstBloque; every later write raises EWriteError saying so). An
  // append to a stream not open for writing raises EWriteError; a memory stream is cut back
  // in memory.
  void AjouterALaFin(const QByteArray& octets);
  // Cuts the disk file back to `longueur` bytes and syncs it (EWriteError with the cause on
  // failure; the file then writes no more, as after a failed cut-back of an append).
  void Tronquer(qint64 longueur);
  // Writes `octets` over the disk file's bytes at `position` (which must lie within the file)
  // and syncs them; EWriteError with the cause on failure.
  void EcrireEnPlace(qint64 position, const QByteArray& octets);
  // A cut-back failed: the network file no longer writes.
  [[nodiscard]] bool EstBloque() const { return !FCauseBlocage.isEmpty(); }
  // The text of a system error code as the base files report it: "espace disque insuffisant"
  // (ENOSPC, EDQUOT), "fichier trop volumineux" (EFBIG), otherwise strerror's.
  [[nodiscard]] static QString CauseSysteme(int code);
  // Removes the temporary files an interrupted replacement of the file `nom` left beside it
  // (".<name>.{GUID}.tmp" only; a link is removed, never followed). To be called only by the
  // opening that writes the file (no other replacement can be under way).
  static void SupprimerTemporairesPerimes(const QString& nom);
  // Syncs the descriptor to disk (fdatasync with `donneesSeules`, else fsync): whether it
  // worked. Every sync of the base files goes through it, so that the benchmarks can count them.
  static bool Synchroniser(int descripteur, bool donneesSeules);
  [[nodiscard]] static uint64_t NombreSynchronisations();

  // The retry policy of every later opening (program-wide; main thread).
  static void DefinirPolitiqueReessai(TPolitiqueReessai politique);
  [[nodiscard]] static const TPolitiqueReessai& PolitiqueReessai();

 private:
  explicit TFichierReseau(const TClasseFormatter& classe);
  template <class T, class... A>
  friend T* Creer(A&&... arguments);
  void CreerFormatter(QIODevice* flux, bool possederFlux);

  // Writes the whole of `octets` at `position` of the descriptor through FEcriture (short
  // writes continued, EINTR retried): 0, or the errno of the failure.
  int EcrireToutA(int descripteur, const QByteArray& octets, off_t position);
  // fdatasync through FSynchronisationDonnees: 0, or the errno of the failure.
  int SynchroniserDonnees(int descripteur);
  // Cuts the descriptor back to `longueur` and syncs it: 0, or the errno of the failure (the
  // network file is then blocked, with `cause` as what led to the cut-back).
  int CouperA(int descripteur, off_t longueur, const QString& cause);
  // The open disk file's descriptor, after checking that it writes and is not blocked
  // (EWriteError otherwise).
  int DescripteurEcriture();
  [[noreturn]] void LeverErreurSysteme(int code);

  const TClasseFormatter* FClasse;
  TCustomFormatter* FFormatter = nullptr;  // aggregated, freed with the network file
  TEcritureOctets FEcriture;
  TSynchronisationDonnees FSynchronisationDonnees;
  QString FCauseBlocage;  // why the file writes no more (empty while it writes)
};
