#pragma once
// Colour values of the toolkit: a TColor is $00BBGGRR (red in the low byte, then green, then
// blue); a high byte of $FF marks a system colour whose low byte is the system colour's number
// (15 = button face, 5 = window...). Every TColor reaches Qt through VersQColor, the one
// conversion: system colours are read from the application's palette.

#include <QColor>
#include <QPalette>
#include <cstdint>

using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;  // the transparent colour of the program's pictures
inline constexpr TColor KMasqueCouleurSysteme = 0xFF000000;

// A few system colours by their usual names (high byte $FF, the system colour number below).
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clHighlight = 0xFF00000D;
inline constexpr TColor clHighlightText = 0xFF00000E;
inline constexpr TColor clGrayText = 0xFF000011;

[[nodiscard]] constexpr bool EstCouleurSysteme(TColor c) { return (c & 0xFF000000u) == KMasqueCouleurSysteme; }
[[nodiscard]] constexpr uint8_t RougeDe(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
[[nodiscard]] constexpr uint8_t VertDe(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
[[nodiscard]] constexpr uint8_t BleuDe(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
[[nodiscard]] constexpr TColor CouleurRGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// The palette group and role that stand for a system colour number (an unknown number gives
// the window background).
struct TRolePalette {
  QPalette::ColorGroup Groupe;
  QPalette::ColorRole Role;
};
[[nodiscard]] TRolePalette RolePaletteSysteme(uint8_t numero);

// The Qt colour of a TColor (opaque): $E5FFFE is RGB 254, 255, 229; a system colour is taken
// from the application's palette (the default palette when no GUI application exists).
[[nodiscard]] QColor VersQColor(TColor c);

// The TColor of a Qt colour (alpha ignored).
[[nodiscard]] constexpr TColor DepuisQColor(QRgb rgb) {
  return CouleurRGB(static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                    static_cast<uint8_t>(qBlue(rgb)));
}
[[nodiscard]] inline TColor DepuisQColor(const QColor& c) { return DepuisQColor(c.rgb()); }
