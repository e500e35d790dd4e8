#include "ui/graphics/Couleur.h"

#include <QGuiApplication>
#include <array>

TRolePalette RolePaletteSysteme(uint8_t numero) {
  using G = QPalette::ColorGroup;
  using R = QPalette::ColorRole;
  // Indexed by the system colour number.
  static constexpr std::array<TRolePalette, 31> KRoles{{
      {G::Active, R::Button},           // 0 scroll bar
      {G::Active, R::Window},           // 1 desktop
      {G::Active, R::Highlight},        // 2 active caption
      {G::Inactive, R::Mid},            // 3 inactive caption
      {G::Active, R::Window},           // 4 menu
      {G::Active, R::Base},             // 5 window
      {G::Active, R::Shadow},           // 6 window frame
      {G::Active, R::WindowText},       // 7 menu text
      {G::Active, R::Text},             // 8 window text
      {G::Active, R::HighlightedText},  // 9 caption text
      {G::Active, R::Button},           // 10 active border
      {G::Inactive, R::Button},         // 11 inactive border
      {G::Active, R::Dark},             // 12 application workspace
      {G::Active, R::Highlight},        // 13 highlight
      {G::Active, R::HighlightedText},  // 14 highlighted text
      {G::Active, R::Button},           // 15 button face
      {G::Active, R::Dark},             // 16 button shadow
      {G::Disabled, R::Text},           // 17 grey text
      {G::Active, R::ButtonText},       // 18 button text
      {G::Inactive, R::WindowText},     // 19 inactive caption text
      {G::Active, R::Light},            // 20 button highlight
      {G::Active, R::Shadow},           // 21 3D dark shadow
      {G::Active, R::Midlight},         // 22 3D light
      {G::Active, R::ToolTipText},      // 23 tooltip text
      {G::Active, R::ToolTipBase},      // 24 tooltip background
      {G::Active, R::Window},           // 25 (unused)
      {G::Active, R::Link},             // 26 hot-tracked item
      {G::Active, R::Highlight},        // 27 active caption gradient
      {G::Inactive, R::Mid},            // 28 inactive caption gradient
      {G::Active, R::Highlight},        // 29 highlighted menu item
      {G::Active, R::Window},           // 30 menu bar
  }};
  if (numero < KRoles.size()) return KRoles[numero];
  return {G::Active, R::Window};
}

QColor VersQColor(TColor c) {
  if (EstCouleurSysteme(c)) {
    const TRolePalette r = RolePaletteSysteme(RougeDe(c));
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                 ? QGuiApplication::palette()
                                 : QPalette();
    QColor q = palette.color(r.Groupe, r.Role);
    q.setAlpha(255);
    return q;
  }
  return QColor(RougeDe(c), VertDe(c), BleuDe(c));
}
