#pragma once
// Private to the list control's sources (QelAbstractList*.cpp).

#include "foundation/kernel/ResourceStrings.h"
#include "ui/graphics/Couleur.h"
#include "ui/listes/QelAbstractList.h"

namespace QelListePrive {

// The border of bsSingle, on each side.
inline constexpr int KBordureSimple = 2;
// The grid lines' colour outside skin mode.
inline constexpr TColor KCouleurLignesGrises = 0xC0C0C0;

// Raises EInvalidListOperation with a resource string's text.
[[noreturn]] inline void Erreur(const TResourceString& ATexte) { throw EInvalidListOperation(LoadResString(ATexte)); }

// With the right fixed band in use, the scrolling bands end at the last scrolling column (the
// right fixed columns are not drawn a second time under the band).
[[nodiscard]] inline int DerniereColonneBandes(const TInfosAxeListe& H) {
  const bool bandeDroite = H.NombreFixesDroite > 0 && H.LimiteGrille > H.LimiteDefilement;
  return bandeDroite ? H.NombreCellules - H.NombreFixesDroite - 1 : H.NombreCellules - 1;
}

}  // namespace QelListePrive
