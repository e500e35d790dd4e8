#pragma once
// Recolouring of pictures from one colour scheme to another, or from one colour to another.
// Pictures are QImage (switched to Format_RGB32 when recoloured); a picture whose recolouring
// fails is left as it was.

#include <QImage>
#include <QList>

#include "ui/graphics/BitmapChangeColor.h"
#include "ui/graphics/JeuxCouleurs.h"

// Prepares a recolouring object for the schemes: grey levels are recoloured too when the
// destination's darkest colour is grey; the seven pairs go from the darkest colour up.
void PreparerRecoloration(TBitmapChangeColor& AChangeur, const TJeuxCouleurs& ASource,
                          bool ASeulementCouleursDuJeu, const TJeuxCouleurs& ADestination);

// Recolours the pictures from ASource to ADestination, in order; after the first failure the
// following pictures are left alone and the result is false. An empty list gives true.
bool RecolorerImages(const QList<QImage*>& AImages, const TJeuxCouleurs& ASource,
                     bool ASeulementCouleursDuJeu, const TJeuxCouleurs& ADestination);
bool RecolorerImages(QImage& AImage, const TJeuxCouleurs& ASource, bool ASeulementCouleursDuJeu,
                     const TJeuxCouleurs& ADestination);

// One pair (AColorSrc -> AColorDest), same rules.
bool RecolorerCouleur(const QList<QImage*>& AImages, TColor AColorSrc, bool ASeulementCouleursDuJeu,
                      TColor AColorDest);
bool RecolorerCouleur(QImage& AImage, TColor AColorSrc, bool ASeulementCouleursDuJeu, TColor AColorDest);
