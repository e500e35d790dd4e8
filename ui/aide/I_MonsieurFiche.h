#pragma once
// The help-character service: shows the help text of an identifier in the help character's box,
// and reads its title. Reached through GetMonsieurFiche; callers cope with null.

#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IMonsieurFiche : public virtual IInterface {
 public:
  KR_INTERFACE("{DA2A1438-2E27-402D-9781-EA0A61FE00FE}");
  // Shows the help text modally; the modal result of the button pressed, 0 when nothing was
  // shown (empty identifier, missing or unreadable resource: traced, never reported).
  virtual int AfficherFiche(const QString& AIdentifiant) = 0;
  // The help text's title; empty on any failure.
  virtual QString TitreFiche(const QString& AIdentifiant) = 0;
  // Second entries, for the callers that name them: the same behaviour.
  virtual int AfficherFicheBis(const QString& AIdentifiant) = 0;
  virtual QString TitreFicheBis(const QString& AIdentifiant) = 0;
};

inline IPtr<IMonsieurFiche> GetMonsieurFiche() { return GetExtensionAs<IMonsieurFiche>(); }
