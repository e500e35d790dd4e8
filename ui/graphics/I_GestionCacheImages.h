#pragma once
// The program-wide picture cache: every picture loaded from the resources (or made by a
// registered producer) is kept under the key "<class name>-#<picture name>" and shared.

#include <QString>
#include <memory>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"
#include "ui/graphics/ImagesRessources.h"

class IGestionCacheImages : public virtual IInterface {
 public:
  KR_INTERFACE("{61D38BE1-8361-4210-A72C-F5B20F6DD396}");
  // The cached picture of that class and name, loaded (or produced) at the first call; it stays
  // owned by the cache. Without a class only an already cached or produced picture is found
  // (the key then uses the PNG class's name); otherwise null.
  virtual TGraphic* GetImage(const TClasseGraphique* AClasse, const QString& ANom) = 0;
  // A new copy of that picture, of the class asked for (of the cached picture's class when none
  // is given); the caller owns it. Null when GetImage finds nothing.
  virtual std::unique_ptr<TGraphic> GetImageCopie(const TClasseGraphique* AClasse, const QString& ANom) = 0;
  // Appends a producer under the key; the cache owns it from then on.
  virtual void EnregistrerTraitement(const QString& ACle, std::unique_ptr<TTraitementImage> ATraitement) = 0;
  [[nodiscard]] virtual QString CleImage(const QString& ANom, const TClasseGraphique* AClasse) = 0;
  // No picture has an alternative variant in this program: the cache is left as it is.
  virtual void PurgerVariantes() = 0;
  // Frees every cached picture and every producer.
  virtual void Vider() = 0;
};

inline IPtr<IGestionCacheImages> GetGestionCacheImages() { return GetExtensionAs<IGestionCacheImages>(); }
