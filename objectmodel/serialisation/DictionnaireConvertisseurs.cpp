/*
 * Keeps translators under names and passes value translations on to the one named. Registration
 * also notes the names whose translator has a post-read step, and TraiterPostLecture walks that
 * list instead of the hash, whose order is unspecified. The translators are freed in the
 * destructor, so a pointer given by Get must not be used after the dictionary is gone.
 */
#include "objectmodel/serialisation/DictionnaireConvertisseurs.h"

#include "foundation/kernel/KrExceptions.h"

void TTranslateurCardinal::AjouterTranslation(uint32_t ancienneValeur, uint32_t nouvelleValeur) {
  // Checked first because QHash::insert would silently replace the value already stored.
  if (FTranslations.contains(ancienneValeur)) throw EListError(LoadResString(RTLConsts_RS_DoublonsNonAutorises));
  FTranslations.insert(ancienneValeur, nouvelleValeur);
}

uint32_t TTranslateurCardinal::Translater(uint32_t ancienneValeur) {
  // Tested before the lookup, so a pair registered for the old value 0 has no effect here.
  if (ancienneValeur == 0) return 0;
  return FTranslations.value(ancienneValeur, 0);
}

TDictionnaireConvertisseurs::~TDictionnaireConvertisseurs() {
  for (TObjetInterfacable* t : std::as_const(FTranslateurs)) t->Free();
}

void TDictionnaireConvertisseurs::AjouterTranslateur(const QString& nom, TObjetInterfacable* translateur) {
  if (!translateur) return;
  if (FTranslateurs.contains(nom)) {
    translateur->Free();
    throw EListError(LoadResString(RTLConsts_RS_DoublonsNonAutorises));
  }
  FTranslateurs.insert(nom, translateur);
  if (Interroger<ITranslateurPostLecture>(static_cast<IInterface*>(translateur)))
    FListeConvertisseursPostLecture.Ajouter(nom);
}

void TDictionnaireConvertisseurs::AjouterTranslateurCardinal(const QString& nom) {
  AjouterTranslateur(nom, Creer<TTranslateurCardinal>());
}

TObjetInterfacable* TDictionnaireConvertisseurs::Get(const QString& nom) const { return FTranslateurs.value(nom); }

TObjetInterfacable* TDictionnaireConvertisseurs::Trouver(const QString& nom) const {
  TObjetInterfacable* t = FTranslateurs.value(nom);
  if (!t) throw EListError(LoadResString(DictionnaireConvertisseurs_RS_ElementIntrouvable));
  return t;
}

void TDictionnaireConvertisseurs::AjouterTranslation(const QString& nom, uint32_t ancienneValeur,
                                                     uint32_t nouvelleValeur) {
  if (auto t = Interroger<ITranslateurCardinal>(static_cast<IInterface*>(Trouver(nom))))
    t->AjouterTranslation(ancienneValeur, nouvelleValeur);
}

uint32_t TDictionnaireConvertisseurs::Translater(const QString& nom, uint32_t ancienneValeur) {
  if (auto t = Interroger<ITranslateurCardinal>(static_cast<IInterface*>(Trouver(nom))))
    return t->Translater(ancienneValeur);
  // Reached only when the translator exists but does not translate cardinals; an unknown name has
  // already raised in Trouver.
  return 0;
}

void TDictionnaireConvertisseurs::TraiterPostLecture() {
  for (const QString& nom : FListeConvertisseursPostLecture) {
    TObjetInterfacable* t = FTranslateurs.value(nom);
    if (!t) continue;
    try {
      if (auto post = Interroger<ITranslateurPostLecture>(static_cast<IInterface*>(t))) post->TraiterPostLecture();
    } catch (...) {
      // A failed step does not stop the next ones.
    }
  }
}
