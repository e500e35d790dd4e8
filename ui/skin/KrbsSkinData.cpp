/*
 * Holds a skin's pictures and objects, the font slots and the pictures registered by name, and
 * recolours them when the scheme changes. The first SetSkinJeuxCouleurs call copies the pictures
 * and object colours as they stand; a later call puts those copies back and recolours from the
 * first scheme, so that one change does not work on the result of another. Copies are matched to
 * the live entries by position, so the lists may only grow at the end. Pictures are rewritten in
 * place, so a scheme change leaves the pointers given out by Image and ImageSkin usable.
 */
#include "ui/skin/KrbsSkinData.h"

#include "ui/graphics/BitmapChangeColor.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/Recoloration.h"

namespace {

std::unique_ptr<TBitmap> Copie(const TBitmap& ASource) {
  auto copie = std::make_unique<TBitmap>();
  copie->Assign(ASource);
  return copie;
}

// Upper-casing first makes the test ignore case: "BoutonMask" becomes "BOUTONMASK" and is kept out
// of recolouring, because a mask's black and white describe a shape.
bool EstImageNonRecolorable(const QString& ANom) {
  const QString nom = ANom.toUpper();
  return nom.contains(QLatin1String("MASK")) || nom.contains(QLatin1String("CI_"));
}

}  // namespace

TKrbsSkinData::TKrbsSkinData() {
  for (int i = 0; i < KNombrePolices; ++i) (void)Police(i);
  Police(3).Font.setBold(true);
  Police(3).Couleur = clWhite;
  Police(5).Font.setBold(true);
  Police(6).Font.setBold(true);
}

TKrbsSkinData::~TKrbsSkinData() = default;

void TKrbsSkinData::AjouterImageSkin(const QString& ANom, std::unique_ptr<TBitmap> ABitmap) {
  if (!ABitmap) return;
  FImagesSkin.push_back(std::move(ABitmap));
  FNomsImagesSkin.append(ANom);
}

TBitmap* TKrbsSkinData::ImageSkin(int AIndex) const {
  if (AIndex < 0 || AIndex >= NombreImagesSkin()) return nullptr;
  return FImagesSkin[static_cast<size_t>(AIndex)].get();
}

// indexOf gives -1 for an unknown name, and the index version turns that into null.
TBitmap* TKrbsSkinData::ImageSkin(const QString& ANom) const { return ImageSkin(static_cast<int>(FNomsImagesSkin.indexOf(ANom))); }

int TKrbsSkinData::IndexObjetSkin(const QString& ANom) const {
  for (size_t i = 0; i < FObjetsSkin.size(); ++i)
    if (FObjetsSkin[i].Nom == ANom) return static_cast<int>(i);
  return -1;
}

const TObjetSkin* TKrbsSkinData::ObjetSkin(int AIndex) const {
  if (AIndex < 0 || AIndex >= NombreObjetsSkin()) return nullptr;
  return &FObjetsSkin[static_cast<size_t>(AIndex)];
}

TPolice& TKrbsSkinData::Police(int n) {
  if (n < 0) n = 0;
  const auto index = static_cast<size_t>(n);
  // Asking for slot 9 when there are 7 grows the list to 10 and creates only slot 9; slots 7 and 8
  // stay null until they are asked for. Each font has its own allocation, so a reference returned
  // earlier survives the growth.
  if (index >= FPolices.size()) FPolices.resize(index + 1);
  if (!FPolices[index]) {
    auto police = std::make_unique<TPolice>();
    police->Font = PoliceArial(8);
    FPolices[index] = std::move(police);
  }
  return *FPolices[index];
}

void TKrbsSkinData::SetSkinJeuxCouleurs(const TJeuxCouleurs& AJeu) {
  if (FSkinJeuxCouleurs.EstVide()) {
    FSkinJeuxCouleurs = AJeu;
    FJeuInitial = AJeu;
    FImagesSkinInitiales.clear();
    for (const auto& image : FImagesSkin) FImagesSkinInitiales.push_back(Copie(*image));
    // Filling the optional, even with an empty list, is what makes AjouterImage keep a copy of the
    // pictures added from now on.
    FImagesInitiales.emplace();
    for (const auto& [nom, image] : FImages) FImagesInitiales->emplace_back(nom, Copie(*image));
    FObjetsSkinInitiaux = FObjetsSkin;
    return;
  }
  FSkinJeuxCouleurs = FJeuInitial;
  for (size_t i = 0; i < FImagesSkin.size() && i < FImagesSkinInitiales.size(); ++i)
    FImagesSkin[i]->Assign(*FImagesSkinInitiales[i]);
  if (FImagesInitiales) {
    for (size_t i = 0; i < FImages.size() && i < FImagesInitiales->size(); ++i) {
      FImages[i].second->Assign(*(*FImagesInitiales)[i].second);
      FImages[i].first = (*FImagesInitiales)[i].first;
    }
  }
  // The target is passed explicitly because FSkinJeuxCouleurs still holds the first scheme here;
  // the default target would be the source itself.
  RecolorerImagesSkinEtEnregistrees(FJeuInitial, false, &AJeu);
  RecolorerObjetsSkin(AJeu);
  FSkinJeuxCouleurs = AJeu;
}

void TKrbsSkinData::RecolorerObjetsSkin(const TJeuxCouleurs& AJeu) {
  TBitmapChangeColor changeur;
  PreparerRecoloration(changeur, FJeuInitial, false, AJeu);
  const bool courbes = changeur.ConstruireCourbes();
  // Objects added after the first scheme have no initial colours: they are left as they are.
  for (size_t i = 0; i < FObjetsSkin.size() && i < FObjetsSkinInitiaux.size(); ++i) {
    FObjetsSkin[i].Couleurs = FObjetsSkinInitiaux[i].Couleurs;
    // Without curves the initial colours have still been restored; only the conversion is skipped.
    if (!courbes) continue;
    for (TColor& c : FObjetsSkin[i].Couleurs)
      if (!EstCouleurSysteme(c)) c = changeur.ConvertirCouleur(c);
  }
}

bool TKrbsSkinData::RecolorerImages(TBitmap& ABitmap, const TJeuxCouleurs& ASource, bool ASeulementCouleursDuJeu,
                                    const TJeuxCouleurs* ADestination) {
  const TJeuxCouleurs& destination = ADestination != nullptr ? *ADestination : FSkinJeuxCouleurs;
  return ::RecolorerImages(ABitmap.Image(), ASource, ASeulementCouleursDuJeu, destination);
}

bool TKrbsSkinData::RecolorerImagesSkinEtEnregistrees(const TJeuxCouleurs& ASource, bool ASeulementCouleursDuJeu,
                                                      const TJeuxCouleurs* ADestination) {
  const TJeuxCouleurs& destination = ADestination != nullptr ? *ADestination : FSkinJeuxCouleurs;
  TBitmapChangeColor changeur;
  PreparerRecoloration(changeur, ASource, ASeulementCouleursDuJeu, destination);
  for (size_t i = 0; i < FImagesSkin.size(); ++i) {
    if (EstImageNonRecolorable(FNomsImagesSkin.value(static_cast<qsizetype>(i)))) continue;
    // A failure ends the whole run: pictures already done keep their new colours, and the
    // registered ones are not reached.
    if (!changeur.ChangeImage(FImagesSkin[i]->Image())) return false;
  }
  for (auto& [nom, image] : FImages)
    if (!changeur.ChangeImage(image->Image())) return false;
  return true;
}

bool TKrbsSkinData::RecolorerCouleur(TBitmap& ABitmap, TColor AColorSrc, bool ASeulementCouleursDuJeu, TColor AColorDest) {
  return ::RecolorerCouleur(ABitmap.Image(), AColorSrc, ASeulementCouleursDuJeu, AColorDest);
}

bool TKrbsSkinData::RecolorerCouleurImagesEnregistrees(TColor AColorSrc, bool ASeulementCouleursDuJeu, TColor AColorDest) {
  QList<QImage*> images;
  for (auto& [nom, image] : FImages) images.append(&image->Image());
  return ::RecolorerCouleur(images, AColorSrc, ASeulementCouleursDuJeu, AColorDest);
}

void TKrbsSkinData::AjouterImage(std::unique_ptr<TBitmap> ABitmap, const QString& ANom, const TJeuxCouleurs* ASource,
                                 bool ARecolorer) {
  if (!ABitmap) return;
  ABitmap->SetTransparent(true);
  ABitmap->SetTransparentColor(clFuchsia);
  // Copied after the transparency is set but before recolouring, and appended in step with FImages
  // so that both lists keep the same positions. Before the first scheme there is no list yet, and
  // SetSkinJeuxCouleurs will take the copy.
  if (FImagesInitiales) FImagesInitiales->emplace_back(ANom, Copie(*ABitmap));
  if (ARecolorer) RecolorerImages(*ABitmap, ASource != nullptr ? *ASource : JeuxCouleursReference(), false);
  FImages.emplace_back(ANom, std::move(ABitmap));
}

void TKrbsSkinData::RechargerImages() {
  QStringList noms;
  for (const auto& [nom, image] : FImages) noms.append(nom);
  for (const QString& nom : noms) {
    std::unique_ptr<TGraphic> charge = ChargerImageRessource(TBitmap::ClasseGraphique, nom);
    TBitmap fraiche;
    fraiche.Assign(*charge);
    fraiche.SetTransparent(true);
    fraiche.SetTransparentColor(clFuchsia);
    // The kept copy is refreshed too; otherwise the next scheme change would bring back the pixels
    // from before the reload.
    if (FImagesInitiales) {
      const int i = Chercher(*FImagesInitiales, nom);
      if (i >= 0) (*FImagesInitiales)[static_cast<size_t>(i)].second->Assign(fraiche);
    }
    const int i = Chercher(FImages, nom);
    if (i >= 0) {
      TBitmap& image = *FImages[static_cast<size_t>(i)].second;
      image.Assign(fraiche);
      RecolorerImages(image, JeuxCouleursReference(), false);
    }
  }
}

int TKrbsSkinData::Chercher(const TListeNommee& AListe, const QString& ANom) {
  for (size_t i = 0; i < AListe.size(); ++i)
    if (AListe[i].first.compare(ANom, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

TBitmap* TKrbsSkinData::Image(const QString& ANom) const {
  const int i = Chercher(FImages, ANom);
  return i >= 0 ? FImages[static_cast<size_t>(i)].second.get() : nullptr;
}
