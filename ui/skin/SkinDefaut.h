#pragma once
// The default skin: pictures drawn in the reference colour scheme ("Olive"), from which every
// scheme is obtained by recolouring. The build writes it as the program's skin file
// (tools/GenerateurSkin); tests and a program without its skin file can generate it directly.
//
// Pictures, by name: "BoutonNormal", "BoutonSurvol", "BoutonEnfonce", "BoutonInactif" (push
// button faces), "BoutonMask" (their shape, black on white, never recoloured), "Panneau",
// "BandeauTitre", "Onglet", "OngletActif", "JaugeFond", "JaugeBarre". Corners outside the
// shapes are magenta.

#include <QStringList>

#include "ui/skin/KrbsSkinData.h"

inline constexpr const char* KNomFichierSkin = "VelimarSkin2011.skn";

[[nodiscard]] QStringList NomsImagesSkinDefaut();
// Appends the default skin's pictures to the skin data's own pictures.
void GenererSkinDefaut(TKrbsSkinData& ASkinData);
