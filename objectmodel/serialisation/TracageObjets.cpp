/*
 * Builds the trace text of objects, values and references as nested paragraphs, and holds each
 * object's tracing flag. Tracing a reference calls the referenced object's own Tracer, which may
 * trace further references, so a per-thread depth counter bounds the recursion.
 */
#include "objectmodel/serialisation/TracageObjets.h"

#include <cstdint>

#include "foundation/trace/AidesTrace.h"

namespace {
// Objects traced inside one another: a reference cycle stops here instead of exhausting the
// stack.
constexpr int KProfondeurMax = 64;
thread_local int GProfondeur = 0;

}  // namespace

TDrapeauTracage::~TDrapeauTracage() {
  // Null when the flag was never read or set, as Tracable() creates the holder on demand.
  if (FTracable) FTracable->Free();
}

TCustomTracable* TDrapeauTracage::Tracable() {
  if (!FTracable) FTracable = Creer<TCustomTracable>();
  return FTracable;
}

QString TracageObjets::TracerClasse(TCustomTraceur* traceur, const QString& nomClasse,
                                    const std::function<QString(TCustomTraceur*)>& contenu) {
  TCustomTraceur* t = traceur ? traceur : TraceurGlobal();
  const QString classe = QStringLiteral("classe");
  QString texte = t->TracerDebutParagraphe(classe, nomClasse);
  {
    // The inner scope restores the indentation before the closing line is written, which puts it
    // level with the opening one.
    const TNiveauIndentation niveau(t);
    texte += contenu(t);
  }
  texte += t->TracerFinParagraphe(classe);
  return texte;
}

QString TracageObjets::TracerDonnee(TCustomTraceur* traceur, const QString& libelle, const QString& texte) {
  const QString donnee = QStringLiteral("Donnee");
  return Traceur::TracerDebutParagraphe(traceur, donnee, libelle) +
         Traceur::TracerAttribut(traceur, QStringLiteral("Valeur"), texte) +
         Traceur::TracerFinParagraphe(traceur, donnee);
}

QString TracageObjets::TracerReference(TCustomTraceur* traceur, const QString& libelle, IInterface* reference,
                                       bool complet, const QString& nonTracable) {
  const QString donnee = QStringLiteral("Donnee");
  const QString adresse = TexteReference(reference);
  QString texte = Traceur::TracerDebutParagraphe(traceur, donnee, libelle) +
                  Traceur::TracerAttribut(traceur, QStringLiteral("Valeur"), adresse);
  if (!reference) {
    texte += Traceur::TracerChaine(traceur, QStringLiteral("NIL"));
  } else if (const auto tracable = Interroger<ITracable>(reference)) {
    // Depths 0 to 63 enter, so 64 references can nest; the next one still gets its paragraph and
    // address, but no content.
    if (GProfondeur < KProfondeurMax) {
      ++GProfondeur;
      try {
        texte += tracable->Tracer(complet, traceur);
      } catch (...) {
        // Without this decrement, an exception would leave the thread's depth raised and shorten
        // later traces.
        --GProfondeur;
        throw;
      }
      --GProfondeur;
    }
  } else {
    texte += Traceur::TracerChaine(traceur, nonTracable);
  }
  return texte + Traceur::TracerFinParagraphe(traceur, donnee);
}
