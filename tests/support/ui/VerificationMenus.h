#pragma once
// Checks of a window's skinned main menu shared by the screens' tests.

class TKrMainMenu;

// The menu as the user sees it: every drop-down (shown or not) is drawn by the menu and its
// visible commands are items, not title rows; and in the menu bar as drawn, each visible
// caption stands out from its background (some of its pixels are far from the background's
// colour). Reports through GoogleTest's non-fatal failures; ANom names the menu in them.
void VerifierMenuPrincipalLisible(TKrMainMenu& AMenu, const char* ANom);
