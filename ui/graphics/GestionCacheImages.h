/*
 * Keeps two containers behind the cache interface: pictures found by key, and producers searched
 * in order. Both own their contents, so a pointer from GetImage must not be deleted by the caller
 * and dies with Vider or with the cache.
 */
#pragma once
// The picture cache service (IGestionCacheImages); frees itself at its last release.

#include <map>
#include <utility>
#include <vector>

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/graphics/I_GestionCacheImages.h"

class TGestionCacheImages : public TObjetInterfacable, public virtual IGestionCacheImages {
 public:
  KR_INTERFACES(TObjetInterfacable, IGestionCacheImages)
  TGestionCacheImages();
  ~TGestionCacheImages() override;

  TGraphic* GetImage(const TClasseGraphique* AClasse, const QString& ANom) override;
  std::unique_ptr<TGraphic> GetImageCopie(const TClasseGraphique* AClasse, const QString& ANom) override;
  void EnregistrerTraitement(const QString& ACle, std::unique_ptr<TTraitementImage> ATraitement) override;
  QString CleImage(const QString& ANom, const TClasseGraphique* AClasse) override;
  void PurgerVariantes() override {}
  void Vider() override;

  [[nodiscard]] int NombreImages() const { return static_cast<int>(FImages.size()); }

 private:
  // Each picture is its own heap object, so adding others does not move it.
  std::map<QString, std::unique_ptr<TGraphic>> FImages;
  // In order of registration: of two producers under one key, the first is used.
  std::vector<std::pair<QString, std::unique_ptr<TTraitementImage>>> FTraitements;
};
