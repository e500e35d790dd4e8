#pragma once
// The default skin: pictures drawn in the reference colour scheme ("Olive"), from which every
// scheme is obtained by recolouring, and the skin objects the controls paint from. The build
// writes it as the program's skin file (tools/GenerateurSkin); tests can generate it directly.
//
// Pictures, by name: "BoutonNormal", "BoutonSurvol", "BoutonEnfonce", "BoutonInactif" (push
// button faces), "BoutonMask" (their shape, black on white, never recoloured), "Panneau",
// "BandeauTitre", "Onglet", "OngletActif", "JaugeFond", "JaugeBarre", "Champ", "ChampInactif"
// (input fields and lists), "DefilementVertical", "DefilementHorizontal" (arrows, thumb, track
// and disabled track, 16 × 16 each), "Glissiere" (slider track and thumbs), "Puce" (title
// bullet), "FlechesHautBas" (up-down), "PageOnglet" (the tab sheets' background, plain in the
// page colour). Corners outside the shapes are magenta. The objects' colours are in the
// reference scheme too: the skin data moves them with the pictures.
//
// Objects: "button", "gauge", "vscrollbar", "hscrollbar", "puce", "tab" and its "updown",
// "panel", "paneledit", "edit", "passwordedit", "slider", "scrollbox" (the scroll box, and the
// print preview's), "listbox".

#include <QStringList>

#include "ui/skin/KrbsSkinData.h"

inline constexpr const char* KNomFichierSkin = "VelimarSkin2011.skn";

[[nodiscard]] QStringList NomsImagesSkinDefaut();
[[nodiscard]] QStringList NomsObjetsSkinDefaut();
// Appends the default skin's pictures and objects to the skin data's own.
void GenererSkinDefaut(TKrbsSkinData& ASkinData);
