// The skin file reader over arbitrary bytes.
//
// A file is either refused whole (ESkinInvalide, the skin data left empty) or loaded within the
// reader's limits; a loaded skin is written back and must load again with the same pictures and
// objects.
#include <QBuffer>

#include <cstdlib>

#include "FuzzCommun.h"
#include "ui/skin/FichierSkin.h"

namespace {

bool Charger(TKrbsSkinData& skin, QByteArray octets) {
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadOnly);
  try {
    ChargerFichierSkin(skin, tampon);
  } catch (const ESkinInvalide&) {
    if (skin.NombreImagesSkin() != 0 || skin.NombreObjetsSkin() != 0) std::abort();  // half loaded
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  TKrbsSkinData skin;
  if (!Charger(skin, OctetsFuzz(donnees, taille))) return 0;
  if (skin.NombreImagesSkin() > KNombreMaxImagesSkin || skin.NombreObjetsSkin() > KNombreMaxObjetsSkin) std::abort();
  for (int i = 0; i < skin.NombreImagesSkin(); ++i) {
    const TBitmap* image = skin.ImageSkin(i);
    if (image->Width() > KDimensionMaxImageSkin || image->Height() > KDimensionMaxImageSkin) std::abort();
  }

  QByteArray ecrit;
  QBuffer tampon(&ecrit);
  tampon.open(QIODevice::WriteOnly);
  EcrireFichierSkin(skin, tampon);
  if (ecrit.size() > KTailleMaxFichierSkin) return 0;  // pictures that compress worse once flattened
  TKrbsSkinData relu;
  if (!Charger(relu, ecrit)) std::abort();  // the writer wrote what the reader refuses
  if (relu.NomsImagesSkin() != skin.NomsImagesSkin() || relu.NombreObjetsSkin() != skin.NombreObjetsSkin()) std::abort();
  for (int i = 0; i < skin.NombreImagesSkin(); ++i)
    if (relu.ImageSkin(i)->Image().convertToFormat(QImage::Format_RGB32) !=
        skin.ImageSkin(i)->Image().convertToFormat(QImage::Format_RGB32))
      std::abort();
  for (int i = 0; i < skin.NombreObjetsSkin(); ++i)
    if (!(*relu.ObjetSkin(i) == *skin.ObjetSkin(i))) std::abort();
  return 0;
}
