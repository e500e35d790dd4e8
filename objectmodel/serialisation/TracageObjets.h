#pragma once
// What the object model's traceable classes (typed parameters, serialisable objects with
// typed properties, published properties) share: the tracing flag kept in a TCustomTracable
// of their own, and the trace shapes they write.
//
// Main thread only.

#include <QString>
#include <functional>

#include "foundation/trace/Trace.h"

// The tracing flag of an object, held by a TCustomTracable created at its first use and freed
// with its holder. On at creation.
class TDrapeauTracage {
 public:
  TDrapeauTracage() = default;
  ~TDrapeauTracage();
  TDrapeauTracage(const TDrapeauTracage&) = delete;
  TDrapeauTracage& operator=(const TDrapeauTracage&) = delete;

  [[nodiscard]] bool Actif() { return Tracable()->GetTracageActif(); }
  void Definir(bool actif) { Tracable()->SetTracageActif(actif); }

 private:
  TCustomTracable* Tracable();
  TCustomTracable* FTracable = nullptr;  // owned
};

namespace TracageObjets {
// The paragraph "classe" named `nomClasse`, holding `contenu` written one level deeper (back
// even when it raises). A null tracer means the program-wide one.
QString TracerClasse(TCustomTraceur* traceur, const QString& nomClasse,
                     const std::function<QString(TCustomTraceur*)>& contenu);
// A value: the paragraph "Donnee" named `libelle` with the attribute "Valeur" = `texte`.
QString TracerDonnee(TCustomTraceur* traceur, const QString& libelle, const QString& texte);
// A reference: as a value whose text is "$" and the reference in hexadecimal, holding the
// referenced object's own trace when it is ITracable, else `nonTracable` ("Interface non
// traçable", "Objet non traçable"), or "NIL" for none.
QString TracerReference(TCustomTraceur* traceur, const QString& libelle, IInterface* reference, bool complet,
                        const QString& nonTracable);
}  // namespace TracageObjets
