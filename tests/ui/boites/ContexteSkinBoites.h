#pragma once
// What the message boxes find of the program around them in the tests: the relay's skin
// manager over the default skin file (in a temporary executable folder), registered, its main
// skin data given a scheme as a window's scheme change does; and the service mode.

#include <QString>

#include "foundation/kernel/ObjetInterfacable.h"
#include "support/ContexteApplicationTest.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/GestionSkin.h"

class TGestionSkinBoites {
 public:
  explicit TGestionSkinBoites(const TJeuxCouleurs& AJeu);
  ~TGestionSkinBoites();
  TGestionSkinBoites(const TGestionSkinBoites&) = delete;
  TGestionSkinBoites& operator=(const TGestionSkinBoites&) = delete;

  // Skin data 1, the one the boxes take.
  [[nodiscard]] TKrbsSkinData* SkinData() const;

 private:
  TContexteApplicationTest FContexte;
  IPtr<TGestionSkinRelais> FGestion;
};

// The program runs as a service for the life of the object.
class TModeServiceImpose {
 public:
  TModeServiceImpose();
  ~TModeServiceImpose();
  TModeServiceImpose(const TModeServiceImpose&) = delete;
  TModeServiceImpose& operator=(const TModeServiceImpose&) = delete;

 private:
  TypeModeService FAvant;
};
