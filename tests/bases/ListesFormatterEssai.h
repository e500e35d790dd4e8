#pragma once
// Lists of formatter classes for the base-file tests: the classes F, in order, the first one
// writing; the generic list holds the base formatter alone.

#include <vector>

#include "bases/FormatFichierBase.h"
#include "bases/NetDatabaseFormatter.h"
#include "objectmodel/serialisation/NetFormatter.h"

namespace {

// The user base's formatter class, as far as recognising it goes.
class TFormatterSignature341 : public TNetDatabaseFormatter {
 public:
  KR_CLASSE_NET_FORMATTER(TFormatterSignature341)
  using TNetDatabaseFormatter::TNetDatabaseFormatter;
  static bool Accepte(uint16_t signature, const QString&, IFormatter*) { return signature == FormatFichierBase::SignatureBaseUtilisateurs; }
  using TNetDatabaseFormatter::Accepte;
  uint16_t Signature() const override { return FormatFichierBase::SignatureBaseUtilisateurs; }
  static int VersionFormat() { return 5; }
  int VersionDuFormat() const override { return VersionFormat(); }
};

template <class... F>
class TListeDe : public TListeNetFormatterClass {
 protected:
  void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) override {
    lecture = {&F::ClasseNet()...};
    ecriture = lecture.front();
  }
};

inline IPtr<IListeNetFormatterClass> Generique() {
  return IPtr<IListeNetFormatterClass>(Creer<TListeDe<TNetDatabaseFormatter>>());
}

}  // namespace
