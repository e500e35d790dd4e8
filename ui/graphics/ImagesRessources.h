#pragma once
// Pictures from the program's resources, by name, and the abstract picture-producing step.
//
// Picture resources are files under a root folder, ":/images/" (the program's Qt resources)
// unless the resource module is elsewhere: the name with the extension of the kind: bitmaps
// ".bmp", icons ".ico", PNG pictures ".png", JPEG pictures ".jpg". Resource names compare
// without regard to case, extensions too: the upper-cased name with the lower-case extension
// is looked for first, then any file of the folder whose name matches in another case.
// Transparent areas of the bitmaps are magenta ($FF00FF).

#include <QString>
#include <memory>

#include "foundation/kernel/KrExceptions.h"
#include "ui/graphics/Graphique.h"

// The root of the picture resources (ending with '/'); an empty text restores ":/images/".
void DefinirRacineImagesRessources(const QString& ARacine);
[[nodiscard]] QString RacineImagesRessources();

// The resource path of a picture of that class: the file found (in any case), else the path
// it would have; empty for a class without resources and for a name holding '/' or '\'.
[[nodiscard]] QString CheminImageRessource(const TClasseGraphique& AClasse, const QString& ANom);

// A new picture of exactly that class (the caller owns it), loaded from the resource of that
// name. A class other than bitmap, icon, PNG and JPEG gives an empty picture of that class. When
// the resource is missing or unreadable no error is raised: the picture is a blank 2 × 2 one.
[[nodiscard]] std::unique_ptr<TGraphic> ChargerImageRessource(const TClasseGraphique& AClasse, const QString& ANom);
// The same, null when the resource is missing or unreadable (for a caller that lays itself out
// without the picture rather than around a blank one).
[[nodiscard]] std::unique_ptr<TGraphic> EssayerChargerImageRessource(const TClasseGraphique& AClasse,
                                                                     const QString& ANom);

// A processing step that produces a new picture (the caller owns it). The base step has no
// picture to produce: calling it raises EAbstractError.
class TTraitementImage {
 public:
  TTraitementImage() = default;
  TTraitementImage(const TTraitementImage&) = delete;
  TTraitementImage& operator=(const TTraitementImage&) = delete;
  virtual ~TTraitementImage() = default;
  [[nodiscard]] virtual std::unique_ptr<TGraphic> Traitement();
};
