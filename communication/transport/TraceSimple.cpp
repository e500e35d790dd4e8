/*
 * Appends diagnostic lines to text files and keeps the list through which a trace can be reached
 * by name. The tracing methods compare the line's level with the activation level and hand
 * accepted lines to Ecrire, which adds them to the file. Etat() holds what is shared: the list,
 * the level reader, the file location and the network trace. The static overloads look the trace
 * up, then call the member of the same name. A trace's path is fixed when it is constructed, so
 * DefinirEmplacement has to run before the communication traces are created.
 */
#include "communication/transport/TraceSimple.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "foundation/application/InfosApplication.h"
#include "foundation/text/KrFormat.h"
#include "foundation/registry/KrRegistre.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/time/Horloge.h"

namespace {

struct TEtatTraces {
  std::vector<TTraceSimple*> Liste;  // not owning, in creation order
  TLecteurNiveauTrace Lecteur;
  QString Dossier;
  QString NomExecutable;
  TTraceSimple* Reseau = nullptr;
  bool FinaliseurInscrit = false;
};

// Built at the first call rather than at program start, so it is ready even for a trace
// constructed during static initialisation.
TEtatTraces& Etat() {
  static TEtatTraces etat;
  return etat;
}

}  // namespace

TTraceSimple::TTraceSimple(const QString& aNomTrace, const QString& aNomFichierTrace, bool aTraceDatee,
                           int32_t aNbNiveaux, bool aTracesControle)
    : FNomTrace(aNomTrace),
      FNomFichierTrace(aNomFichierTrace),
      FNbNiveaux(aNbNiveaux),
      FTraceDatee(aTraceDatee),
      FTracesControle(aTracesControle) {
  TracerSi(LoadResString(TraceSimple_RS_CreationTrace), FTracesControle, 1);
  auto& etat = Etat();
  // One registration serves all traces. Finaliser clears the flag, so a trace created after it
  // registers the finaliser again.
  if (!etat.FinaliseurInscrit) {
    etat.FinaliseurInscrit = true;
    TClasseNonInstanciable::InscrireFinalisation(&TTraceSimple::Finaliser);
  }
  etat.Liste.push_back(this);
}

TTraceSimple::~TTraceSimple() {
  // Comes first because it may still write the closing line, which needs the path and the level.
  Desactiver();
  auto& etat = Etat();
  etat.Liste.erase(std::remove(etat.Liste.begin(), etat.Liste.end(), this), etat.Liste.end());
  // Without this, TracesCommunication::Reseau() would return a destroyed object; with it, the next
  // call creates a new trace.
  if (etat.Reseau == this) etat.Reseau = nullptr;
}

// Each deletion makes the destructor remove that trace from the list, which is what ends the loop.
// An iterator kept across the deletions would be invalidated. Going from the back destroys the
// newest trace first.
void TTraceSimple::Finaliser() {
  auto& etat = Etat();
  while (!etat.Liste.empty()) delete etat.Liste.back();
  etat.Liste.shrink_to_fit();
  etat.FinaliseurInscrit = false;
}

void TTraceSimple::Activer(int32_t aNiveau) {
  if (aNiveau == FNiveauActivation) return;
  // The level is stored before the message, which goes straight to Ecrire: through TracerSi, the
  // deactivation line would be filtered out by the new level 0.
  FNiveauActivation = aNiveau;
  if (!FTracesControle) return;
  if (aNiveau <= 0)
    Ecrire(LoadResString(TraceSimple_RS_TraceDesactivee));
  else
    Ecrire(Format(LoadResString(TraceSimple_RS_TraceActivee_D), {aNiveau}));
}

void TTraceSimple::Desactiver() {
  if (FNiveauActivation == 0) return;
  // Must precede the reset below, since TracerSi writes only while the level is still at least 1.
  TracerSi(LoadResString(TraceSimple_RS_TraceDesactivee), FTracesControle, 1);
  FNiveauActivation = 0;
}

void TTraceSimple::Indenter() { FNiveauIndentation += 2; }

void TTraceSimple::Desindenter() {
  // The indentation moves in steps of 2 from 0, so the test keeps it from going negative when
  // calls are unbalanced; a negative count could not serve as a width in Ecrire.
  if (FNiveauIndentation > 1) FNiveauIndentation -= 2;
}

void TTraceSimple::Tracer(const QString& aTexte, int32_t aNiveau) {
  if (FNiveauActivation >= aNiveau) Ecrire(aTexte);
}

void TTraceSimple::FormatterEtTracer(const QString& aFormat, std::initializer_list<QVariant> aArguments,
                                     int32_t aNiveau) {
  // Tested before formatting, so a line that is filtered out costs no text building.
  if (FNiveauActivation < aNiveau) return;
  QString texte;
  try {
    texte = Format(aFormat, aArguments);
  } catch (...) {
    return;  // tracing never raises
  }
  Ecrire(texte);
}

void TTraceSimple::TracerSi(const QString& aTexte, bool aCondition, int32_t aNiveau) {
  if (aCondition && FNiveauActivation >= aNiveau) Ecrire(aTexte);
}

// A symbolic link (to a folder or anything else) is removed itself, never followed.
bool TTraceSimple::Effacer() { return QFile::remove(FNomFichierTrace); }

void TTraceSimple::Ecrire(const QString& aTexte) {
  try {
    const QString indentation(FNiveauIndentation, u' ');
    const QString ligne = FTraceDatee
                              ? Maintenant().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz")) +
                                    QStringLiteral(" : ") + indentation + aTexte + QStringLiteral("\r\n")
                              : indentation + aTexte + QStringLiteral("\r\n");
    QFile fichier(FNomFichierTrace);
    // Opening for append creates a missing file but not its missing folders, hence mkpath. The
    // check is repeated for each line, so tracing resumes in a new file after Effacer.
    if (!fichier.exists()) {
      const QString dossier = QFileInfo(FNomFichierTrace).absolutePath();
      if (!QDir().mkpath(dossier)) return;
    }
    // The file is open only for the time of one line, so nothing stays buffered between calls. If
    // it cannot be opened, the line is lost silently.
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    fichier.write(ligne.toUtf8());
    fichier.close();
  } catch (...) {
    // tracing never raises
  }
}

// The comparison is exact, case included. Several traces may share a name, as those from
// CreerDebugMEServeur and CreerDebugMEClient do; the oldest one still alive is then returned.
TTraceSimple* TTraceSimple::Chercher(const QString& aNomTrace) {
  for (TTraceSimple* t : Etat().Liste)
    if (t->FNomTrace == aNomTrace) return t;
  return nullptr;
}

bool TTraceSimple::Effacer(const QString& aNomTrace) {
  TTraceSimple* t = Chercher(aNomTrace);
  // False covers two cases: no trace has that name, or its file could not be deleted.
  return t && t->Effacer();
}

void TTraceSimple::Activer(const QString& aNomTrace, int32_t aNiveau) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->Activer(aNiveau);
}

void TTraceSimple::Desactiver(const QString& aNomTrace) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->Desactiver();
}

void TTraceSimple::Indenter(const QString& aNomTrace) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->Indenter();
}

void TTraceSimple::Desindenter(const QString& aNomTrace) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->Desindenter();
}

void TTraceSimple::Tracer(const QString& aNomTrace, const QString& aTexte, int32_t aNiveau) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->Tracer(aTexte, aNiveau);
}

void TTraceSimple::FormatterEtTracer(const QString& aNomTrace, const QString& aFormat,
                                     std::initializer_list<QVariant> aArguments, int32_t aNiveau) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->FormatterEtTracer(aFormat, aArguments, aNiveau);
}

void TTraceSimple::TracerSi(const QString& aNomTrace, const QString& aTexte, bool aCondition,
                            int32_t aNiveau) {
  if (TTraceSimple* t = Chercher(aNomTrace)) t->TracerSi(aTexte, aCondition, aNiveau);
}

void DefinirLecteurNiveauTrace(TLecteurNiveauTrace aLecteur) { Etat().Lecteur = std::move(aLecteur); }

int32_t LireNiveauTrace(const QString& aNomValeur) {
  // An installed reader replaces the registry entirely: its answer is returned even when it is 0.
  if (const auto& l = Etat().Lecteur) return l(aNomValeur);
  KrRegistre::TRegistre registre;
  registre.SetPath(CleRegistreTraces);
  return registre.LireMachineClefInt(aNomValeur, 0);
}

namespace TracesCommunication {

namespace {
// The trace is constructed at level 0 and then activated. With a level of 0 read, Activer returns
// at once and no file appears; with 3, the file starts with the activation line showing 3.
std::unique_ptr<TTraceSimple> Creer(const QString& aNom, const QString& aSuffixe, int32_t aNbNiveaux) {
  auto trace = std::make_unique<TTraceSimple>(aNom, NomFichier(aSuffixe), true, aNbNiveaux, true);
  trace->Activer(LireNiveauTrace(aNom));
  return trace;
}
}  // namespace

void DefinirEmplacement(const QString& aDossier, const QString& aNomExecutable) {
  Etat().Dossier = aDossier;
  Etat().NomExecutable = aNomExecutable;
}

QString NomFichier(const QString& aSuffixe) {
  const auto& etat = Etat();
  // Folder and name fall back independently, so either can be set alone. With the name "Appli" and
  // the suffix ".Reseau.traces", the file is "Appli.Reseau.traces" in the chosen folder.
  const QString dossier = etat.Dossier.isEmpty() ? RepertoireApplication() : etat.Dossier;
  const QString nom = etat.NomExecutable.isEmpty()
                          ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                          : etat.NomExecutable;
  return QDir(dossier).filePath(nom + aSuffixe);
}

TTraceSimple& Reseau() {
  auto& etat = Etat();
  // Ownership is released on purpose: the trace stays in the list until Finaliser deletes it, and
  // its destructor then clears this pointer.
  if (!etat.Reseau) etat.Reseau = Creer(NomReseau, QStringLiteral(".Reseau.traces"), 9).release();
  return *etat.Reseau;
}

std::unique_ptr<TTraceSimple> CreerDebugMEServeur() {
  return Creer(NomDebugME, QStringLiteral(".DebugME.traces"), 1);
}

std::unique_ptr<TTraceSimple> CreerDebugMEClient(int32_t aIdent) {
  return Creer(NomDebugME, Format(QStringLiteral(".DebugME_%d.traces"), {aIdent}), 1);
}

void RemplacerDebugMEClient(std::unique_ptr<TTraceSimple>& aTrace, int32_t aIdentIntermediaire,
                            int32_t aIdent) {
  if (aIdentIntermediaire != 0) return;
  // Destroying the old trace first lets it write its closing line and leave the list before the
  // new one is created. Assignment alone would create the new trace first, and both would exist
  // for a moment.
  aTrace.reset();
  aTrace = CreerDebugMEClient(aIdent);
}

}  // namespace TracesCommunication
