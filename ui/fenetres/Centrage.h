#pragma once
// Windows open centred on the available area of their screen (the desktop less its panels),
// kept within it: a window larger than the area keeps its top-left corner, its title, in it.

class QWidget;

// Moves the top-level window, at its size now, to the centre of its screen's available area.
void CentrerSurEcranDisponible(QWidget& AFenetre);
// The same on the window's first showing only (AFait records it): shown again, the window stays
// where the user left it.
void CentrerAuPremierAffichage(QWidget& AFenetre, bool& AFait);
