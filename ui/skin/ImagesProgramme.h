#pragma once
// The program's own pictures, by the names the toolkit loads them under, drawn in the reference
// colour scheme ("Olive") on magenta, the transparent colour. The build writes each as a PNG and
// as a bitmap into the program's Qt resources (tools/GenerateurSkin), where ChargerImageRessource
// finds them.
//
// Title-band buttons are strips of six 18 × 18 cells, one per state: normal, disabled, pressed,
// down, hot, down and hot.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/graphics/Couleur.h"

struct TImageProgramme {
  QString Nom;
  QImage Image;  // Format_RGB32
};

inline constexpr int KCelluleBandeauTitre = 18;
inline constexpr int KCellulesBandeauTitre = 6;
// The page buttons of the relay's administration window: six cells of that size.
inline constexpr int KCelluleBandeauRelais = 46;

// The one picture drawn outside the reference scheme, "VerrouRouge": the lock shown beside a
// connection held in exclusive mode in the connected-users list. It is a warning, red whatever
// the skin, so it keeps these two reds (with a white keyhole) rather than the scheme's colours.
inline constexpr TColor KRougeVerrou = 0x0000E0;        // $00BBGGRR
inline constexpr TColor KRougeSombreVerrou = 0x000080;

// The title-band button strips.
[[nodiscard]] QStringList NomsBandesBandeauTitre();
// The administration window's page-button strips.
[[nodiscard]] QStringList NomsBandesBandeauRelais();
// Every picture of the program, each name once.
[[nodiscard]] QList<TImageProgramme> ImagesProgramme();
