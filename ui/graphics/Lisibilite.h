#pragma once
// Readable captions: the contrast of a text colour on its background, as the WCAG 2 guidelines
// measure it (1:1 to 21:1), and the colour a caption takes so that it reads at 4.5:1 at least
// (level AA) on every background it is drawn on, in every colour scheme.

#include <initializer_list>

#include "ui/graphics/Couleur.h"

inline constexpr double KContrasteLisible = 4.5;
// The contrast a caption's colour is given: above the minimum, so that anti-aliased glyphs,
// whose edges blend with the background, still read at 4.5:1.
inline constexpr double KContrasteVise = 5.0;
// The contrast small and thin captions are given (menu entries, counters): their glyphs rarely
// cover a whole pixel, so the pixels a reader sees stand at 4.5:1 only when the colour itself
// stands well above it.
inline constexpr double KContrastePetitsTextes = 6.5;

// The contrast ratio of two colours (system colours read from the palette).
[[nodiscard]] double ContrasteCouleurs(TColor A, TColor B);

// AVoulue when it stands at AVise on every background given; otherwise the nearest colour of
// the same hue and saturation, darker or lighter, that does; black or white (the one that reads
// best) when no shade of that hue does. A gradient is given by its two ends.
[[nodiscard]] TColor CouleurTexteLisible(TColor AVoulue, std::initializer_list<TColor> AFonds,
                                         double AVise = KContrasteVise);

// The background a caption of colour ATexte reads on at AVise: AFond when it does, otherwise the
// nearest shade of its hue and saturation, away from the text's lightness, that does (for a
// mid-tone background, such as a selection, on which neither black nor white reads well enough).
[[nodiscard]] TColor CouleurFondLisible(TColor AFond, TColor ATexte, double AVise = KContrasteVise);

// A caption on a plain background, both readable at AVise: the text takes the nearest shade of
// its colour that reads there; when none does (a mid-tone background), the background moves
// away from the text instead.
void TexteEtFondLisibles(TColor& ATexte, TColor& AFond, double AVise = KContrastePetitsTextes);
