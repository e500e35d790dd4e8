#pragma once
// Diagnostic trace files: one line per event, optionally time-stamped, indented along nested
// operations. A line is written only when the trace's activation level reaches the line's
// level; at level 0 (the default) nothing is written and no file is created.
//
// Every trace joins a program-wide list (not owning) when created and leaves it when
// destroyed; the operations by name act on the first listed trace with exactly that name.
// The traces still listed at program end are destroyed by the class finaliser.
// Main thread only. Tracing never raises.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(TraceSimple_RS_CreationTrace, "Création de la trace ...");
KR_RESOURCESTRING(TraceSimple_RS_TraceDesactivee, "Trace désactivée.");
KR_RESOURCESTRING(TraceSimple_RS_TraceActivee_D, "Trace activée (%d).");

class TTraceSimple {
 public:
  TTraceSimple(const QString& aNomTrace, const QString& aNomFichierTrace, bool aTraceDatee,
               int32_t aNbNiveaux, bool aTracesControle);
  ~TTraceSimple();
  TTraceSimple(const TTraceSimple&) = delete;
  TTraceSimple& operator=(const TTraceSimple&) = delete;

  [[nodiscard]] const QString& NomTrace() const { return FNomTrace; }
  [[nodiscard]] const QString& NomFichierTrace() const { return FNomFichierTrace; }
  [[nodiscard]] int32_t NbNiveaux() const { return FNbNiveaux; }
  [[nodiscard]] int32_t NiveauActivation() const { return FNiveauActivation; }
  [[nodiscard]] int32_t NiveauIndentation() const { return FNiveauIndentation; }
  [[nodiscard]] bool TraceDatee() const { return FTraceDatee; }
  // A line of that level would be written: callers build costly texts only then.
  [[nodiscard]] bool Actif(int32_t aNiveau) const { return FNiveauActivation >= aNiveau; }

  void Activer(int32_t aNiveau);
  void Desactiver();
  void Indenter();
  void Desindenter();
  void Tracer(const QString& aTexte, int32_t aNiveau);
  void FormatterEtTracer(const QString& aFormat, std::initializer_list<QVariant> aArguments, int32_t aNiveau);
  void TracerSi(const QString& aTexte, bool aCondition, int32_t aNiveau);
  // Deletes the file; false when it could not be deleted.
  bool Effacer();

  // The same operations on the first listed trace with that name; nothing when none has it.
  [[nodiscard]] static TTraceSimple* Chercher(const QString& aNomTrace);
  static bool Effacer(const QString& aNomTrace);
  static void Activer(const QString& aNomTrace, int32_t aNiveau);
  static void Desactiver(const QString& aNomTrace);
  static void Indenter(const QString& aNomTrace);
  static void Desindenter(const QString& aNomTrace);
  static void Tracer(const QString& aNomTrace, const QString& aTexte, int32_t aNiveau);
  static void FormatterEtTracer(const QString& aNomTrace, const QString& aFormat,
                                std::initializer_list<QVariant> aArguments, int32_t aNiveau);
  static void TracerSi(const QString& aNomTrace, const QString& aTexte, bool aCondition, int32_t aNiveau);

  static void Finaliser();

 private:
  void Ecrire(const QString& aTexte);

  QString FNomTrace;
  QString FNomFichierTrace;
  int32_t FNbNiveaux;
  int32_t FNiveauActivation = 0;
  int32_t FNiveauIndentation = 0;
  bool FTraceDatee;
  bool FTracesControle;
};

// The machine registry key holding the trace levels, one 32-bit value per trace name.
inline const QString CleRegistreTraces = QStringLiteral("Software\\Corvane\\Traces");

// The level of a trace name: read by default from the machine registry (CleRegistreTraces),
// 0 when the value or the key is missing or unreadable.
using TLecteurNiveauTrace = std::function<int32_t(const QString& aNomValeur)>;
// Installs another reader (an empty function restores the registry). Main thread only.
void DefinirLecteurNiveauTrace(TLecteurNiveauTrace aLecteur);
[[nodiscard]] int32_t LireNiveauTrace(const QString& aNomValeur);

// The traces of the communication layer, named after the executable (its file name without
// extension) in the folder given: "<nom>.Reseau.traces", "<nom>.DebugME.traces",
// "<nom>.DebugME_<ident>.traces". Each is dated, writes its own activation changes and is
// activated at the level read for its name.
namespace TracesCommunication {
inline const QString NomReseau = QStringLiteral("Reseau");
inline const QString NomDebugME = QStringLiteral("DebugME");

// The folder and base name of the trace files (default: the program's folder,
// RepertoireApplication, and the executable's name without extension).
void DefinirEmplacement(const QString& aDossier, const QString& aNomExecutable);
[[nodiscard]] QString NomFichier(const QString& aSuffixe);

// The network trace, created at the first call.
TTraceSimple& Reseau();
// The trace of a TCP server transport (a new one at each activation).
[[nodiscard]] std::unique_ptr<TTraceSimple> CreerDebugMEServeur();
// The trace of a TCP client once the server gave it connection ident `aIdent`.
[[nodiscard]] std::unique_ptr<TTraceSimple> CreerDebugMEClient(int32_t aIdent);
// A TCP client received an ident: P, the ident on an intermediary's side, and I. Only the
// connection's own ident (P = 0) gets a trace of its own; an ident announced for a child
// connection behind an intermediary leaves the connection's trace in place.
void RemplacerDebugMEClient(std::unique_ptr<TTraceSimple>& aTrace, int32_t aIdentIntermediaire,
                            int32_t aIdent);
}  // namespace TracesCommunication
