#pragma once
// Registers an application information answering the given display name and name with year,
// for the life of the object (kept apart from the toolkit's headers: the application's header
// names its own notify event).

#include <QString>

#include "foundation/kernel/Interfaces.h"

class TInformationApplicationFausseInstallee {
 public:
  TInformationApplicationFausseInstallee(const QString& ANomAffichage, const QString& ANomEtAnnee);
  ~TInformationApplicationFausseInstallee();
  TInformationApplicationFausseInstallee(const TInformationApplicationFausseInstallee&) = delete;
  TInformationApplicationFausseInstallee& operator=(const TInformationApplicationFausseInstallee&) = delete;

 private:
  IPtr<IInterface> FFausse;
};
