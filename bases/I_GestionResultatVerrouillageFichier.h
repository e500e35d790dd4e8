#pragma once
// What a base tells of each attempt to open its files in one mode.

#include <QStringList>

#include "foundation/kernel/Interfaces.h"
#include "objectmodel/tables/ModeOuvertureFichier.h"

// Told of each attempt to open the files of a base in one mode: a failure with the files that
// could not be opened and whether another mode is tried next (TraiterEchecVerrouillage), a
// success with the mode the files are now open in (ChangementEtatBase). A raise from the handler
// ends the open with that exception.
class IGestionResultatVerrouillageFichier : public virtual IInterface {
 public:
  KR_INTERFACE("{07A57DA9-114D-4937-9740-AE1461CDF69C}");
  // `fichiers`: the files that could not be opened, the first one named in any message.
  virtual void TraiterEchecVerrouillage(IInterface* base, TypeModeOuvertureFichier acces, const QStringList& fichiers,
                                        bool reessayer) = 0;
  virtual void ChangementEtatBase(IInterface* base, int etat) = 0;
};
