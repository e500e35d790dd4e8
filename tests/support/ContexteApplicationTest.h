#pragma once
// Registers a TContexteApplication whose folders lie in a temporary folder, for the life of
// the object, and removes it afterwards.

#include <QTemporaryDir>

#include "foundation/application/ContexteApplication.h"

class TContexteApplicationTest {
 public:
  // Identity "Relais"/"VEL" at the given version; without numbers, no identity.
  explicit TContexteApplicationTest(const QList<uint8_t>& version = {21, 0, 0, 15});
  ~TContexteApplicationTest();
  TContexteApplicationTest(const TContexteApplicationTest&) = delete;
  TContexteApplicationTest& operator=(const TContexteApplicationTest&) = delete;

  [[nodiscard]] QString Dossier(const QString& sousDossier = {}) const;
  TContexteApplication& Contexte() { return *FContexte; }

 private:
  QTemporaryDir FDossier;
  IPtr<TContexteApplication> FContexte;
};
