/*
 * Hands out pictures by class and name from a map that owns them and is filled on demand. A
 * request looks in the map first, then tries the first producer registered under the same key,
 * then the resource loader. Copies are made from the cached picture, so asking for a copy fills
 * the cache too.
 */
#include "ui/graphics/GestionCacheImages.h"

#include <algorithm>

TGestionCacheImages::TGestionCacheImages() : TObjetInterfacable(true) {}

TGestionCacheImages::~TGestionCacheImages() { Vider(); }

QString TGestionCacheImages::CleImage(const QString& ANom, const TClasseGraphique* AClasse) {
  const TClasseGraphique& classe = AClasse != nullptr ? *AClasse : TKrPngImage::ClasseGraphique;
  // Both parts are substituted in one call, so a "%1" inside a name is not expanded again. The
  // name's case is kept: "logo" and "LOGO" are two entries.
  return QStringLiteral("%1-#%2").arg(QLatin1String(classe.Nom), ANom);
}

TGraphic* TGestionCacheImages::GetImage(const TClasseGraphique* AClasse, const QString& ANom) {
  const QString cle = CleImage(ANom, AClasse);
  if (const auto it = FImages.find(cle); it != FImages.end()) return it->second.get();
  std::unique_ptr<TGraphic> image;
  const auto traitement = std::find_if(FTraitements.begin(), FTraitements.end(),
                                       [&](const auto& t) { return t.first == cle; });
  if (traitement != FTraitements.end()) image = traitement->second->Traitement();
  // Also reached when a producer answers null. For a missing bitmap, icon, PNG or JPEG the loader
  // gives a blank 2 × 2 picture, which is then cached like a real one.
  if (!image && AClasse != nullptr) image = ChargerImageRessource(*AClasse, ANom);
  if (!image) return nullptr;
  TGraphic* resultat = image.get();
  FImages.emplace(cle, std::move(image));
  return resultat;
}

std::unique_ptr<TGraphic> TGestionCacheImages::GetImageCopie(const TClasseGraphique* AClasse, const QString& ANom) {
  const TGraphic* image = GetImage(AClasse, ANom);
  if (image == nullptr) return nullptr;
  std::unique_ptr<TGraphic> copie((AClasse != nullptr ? *AClasse : image->Classe()).Creer());
  copie->Assign(*image);
  return copie;
}

void TGestionCacheImages::EnregistrerTraitement(const QString& ACle, std::unique_ptr<TTraitementImage> ATraitement) {
  if (ATraitement) FTraitements.emplace_back(ACle, std::move(ATraitement));
}

void TGestionCacheImages::Vider() {
  FImages.clear();
  FTraitements.clear();
}
