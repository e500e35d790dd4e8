#pragma once
// The value translators a base keeps while it reads a file of another version: each maps old
// values (article numbers, for instance) to new ones under a name, and some have a step to run
// once the whole file is read (ITranslateurPostLecture).
//
// The dictionary owns its translators (objects created owned, ended with Free()). Main thread
// only.

#include <QHash>
#include <QString>
#include <cstdint>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/values/ListesValeurs.h"

KR_RESOURCESTRING(DictionnaireConvertisseurs_RS_ElementIntrouvable, "Elément introuvable");

class ITranslateurCardinal : public virtual IInterface {
 public:
  KR_INTERFACE("{358A3FD6-F4DD-4D9A-AE31-524E338B13A7}");
  virtual void AjouterTranslation(uint32_t ancienneValeur, uint32_t nouvelleValeur) = 0;
  [[nodiscard]] virtual uint32_t Translater(uint32_t ancienneValeur) = 0;
};

class ITranslateurPostLecture : public virtual IInterface {
 public:
  KR_INTERFACE("{6A3B7C8F-2DAA-4215-9293-DA0BCF316013}");
  virtual void TraiterPostLecture() = 0;
};

// Old cardinal values to new ones.
class TTranslateurCardinal : public TObjetInterfacable, public virtual ITranslateurCardinal {
 public:
  TTranslateurCardinal() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, ITranslateurCardinal)

  // An old value already present raises EListError ("Doublons non autorisés").
  void AjouterTranslation(uint32_t ancienneValeur, uint32_t nouvelleValeur) override;
  // 0 for the old value 0 and for an old value without a pair.
  uint32_t Translater(uint32_t ancienneValeur) override;

 private:
  QHash<uint32_t, uint32_t> FTranslations;
};

class TDictionnaireConvertisseurs {
 public:
  TDictionnaireConvertisseurs() = default;
  TDictionnaireConvertisseurs(const TDictionnaireConvertisseurs&) = delete;
  TDictionnaireConvertisseurs& operator=(const TDictionnaireConvertisseurs&) = delete;
  ~TDictionnaireConvertisseurs();

  // Takes the translator (an owned object) under the name (exact key). A name already present
  // raises EListError ("Doublons non autorisés"); the translator given is then freed and the
  // first one stays.
  void AjouterTranslateur(const QString& nom, TObjetInterfacable* translateur);
  void AjouterTranslateurCardinal(const QString& nom);
  // The translator of that name; null when none.
  [[nodiscard]] TObjetInterfacable* Get(const QString& nom) const;
  // Through the named translator when it translates cardinals (nothing, or 0, otherwise); a
  // name not in the dictionary raises EListError ("Elément introuvable").
  void AjouterTranslation(const QString& nom, uint32_t ancienneValeur, uint32_t nouvelleValeur);
  [[nodiscard]] uint32_t Translater(const QString& nom, uint32_t ancienneValeur);
  // The post-read step of each translator that has one, in the order they were added; a step
  // that fails does not stop the next ones.
  void TraiterPostLecture();

  [[nodiscard]] const TypeListeString& ListeConvertisseursPostLecture() const { return FListeConvertisseursPostLecture; }

 private:
  [[nodiscard]] TObjetInterfacable* Trouver(const QString& nom) const;

  QHash<QString, TObjetInterfacable*> FTranslateurs;
  TypeListeString FListeConvertisseursPostLecture;
};
