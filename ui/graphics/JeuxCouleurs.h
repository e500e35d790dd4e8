#pragma once
// Colour schemes: seven colours from lightest to darkest and a name. The program has 21
// built-in schemes; the first ("Souris", grey) is the neutral scheme, the fourth ("Olive") the
// reference scheme in which the program's pictures are drawn and from which they are recoloured.

#include <QString>
#include <array>

#include "ui/graphics/Couleur.h"

struct TJeuxCouleurs {
  TColor CouleurLight = 0;
  TColor CouleurLegere = 0;
  TColor CouleurClaire = 0;
  TColor CouleurMoyen1 = 0;
  TColor CouleurMoyen2 = 0;
  TColor CouleurFoncee = 0;
  TColor CouleurSombre = 0;
  QString Nom;

  // The seven colours, lightest first.
  [[nodiscard]] std::array<TColor, 7> Couleurs() const {
    return {CouleurLight, CouleurLegere, CouleurClaire, CouleurMoyen1, CouleurMoyen2, CouleurFoncee, CouleurSombre};
  }
  [[nodiscard]] bool EstVide() const;
};

inline constexpr int KNombreJeuxCouleursIntegres = 21;
inline constexpr int KJeuCouleursNeutre = 0;      // "Souris"
inline constexpr int KJeuCouleursReference = 3;   // "Olive"
inline constexpr int KJeuCouleursViolette = 8;    // "Violette"

// The built-in scheme at that position (0..20); names are filled by InitialiserJeuxCouleurs.
[[nodiscard]] const TJeuxCouleurs& JeuCouleursIntegre(int AIndex);
[[nodiscard]] const TJeuxCouleurs& JeuxCouleursNeutre();
[[nodiscard]] const TJeuxCouleurs& JeuxCouleursReference();

// Copies the schemes' names (resource strings, so translated) into the table. Called by the
// toolkit's registration; may be called again after a change of language.
void InitialiserJeuxCouleurs();
