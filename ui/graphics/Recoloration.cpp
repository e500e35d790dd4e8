/*
 * Recolours pictures in place by giving colour pairs to a TBitmapChangeColor and running it over
 * each picture. Every RecolorerImages or RecolorerCouleur call that takes a list uses a new one,
 * so pairs do not build up between calls.
 */
#include "ui/graphics/Recoloration.h"

namespace {

// A null pointer counts as a failure. Pictures handled before the failure stay recoloured.
bool RecolorerListe(TBitmapChangeColor& AChangeur, const QList<QImage*>& AImages) {
  for (QImage* image : AImages)
    if (image == nullptr || !AChangeur.ChangeImage(*image)) return false;
  return true;
}

}  // namespace

void PreparerRecoloration(TBitmapChangeColor& AChangeur, const TJeuxCouleurs& ASource,
                          bool ASeulementCouleursDuJeu, const TJeuxCouleurs& ADestination) {
  // The flag is only ever cleared here, so an object prepared again for a coloured destination
  // would still recolour greys.
  if (TUtilitairesCouleur::EstUnNiveauDeGris(ADestination.CouleurSombre)) AChangeur.SetIgnoreNiveauxGris(false);
  AChangeur.SetChangeSeulementCouleursDuJeuDeCouleur(ASeulementCouleursDuJeu);
  const auto source = ASource.Couleurs();
  const auto destination = ADestination.Couleurs();
  // The index is unsigned, so it is tested before being decremented: i runs from 6 to 0, pairing
  // darkest with darkest first.
  for (size_t i = source.size(); i-- > 0;) AChangeur.AjouterCouleursEnCorrespondance(source[i], destination[i]);
}

bool RecolorerImages(const QList<QImage*>& AImages, const TJeuxCouleurs& ASource,
                     bool ASeulementCouleursDuJeu, const TJeuxCouleurs& ADestination) {
  TBitmapChangeColor changeur;
  PreparerRecoloration(changeur, ASource, ASeulementCouleursDuJeu, ADestination);
  return RecolorerListe(changeur, AImages);
}

bool RecolorerImages(QImage& AImage, const TJeuxCouleurs& ASource, bool ASeulementCouleursDuJeu,
                     const TJeuxCouleurs& ADestination) {
  return RecolorerImages(QList<QImage*>{&AImage}, ASource, ASeulementCouleursDuJeu, ADestination);
}

bool RecolorerCouleur(const QList<QImage*>& AImages, TColor AColorSrc, bool ASeulementCouleursDuJeu,
                      TColor AColorDest) {
  TBitmapChangeColor changeur;
  changeur.SetChangeSeulementCouleursDuJeuDeCouleur(ASeulementCouleursDuJeu);
  // The grey-level setting is left at its default here, even for a grey AColorDest.
  changeur.AjouterCouleursEnCorrespondance(AColorSrc, AColorDest);
  return RecolorerListe(changeur, AImages);
}

bool RecolorerCouleur(QImage& AImage, TColor AColorSrc, bool ASeulementCouleursDuJeu, TColor AColorDest) {
  return RecolorerCouleur(QList<QImage*>{&AImage}, AColorSrc, ASeulementCouleursDuJeu, AColorDest);
}
