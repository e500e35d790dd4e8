#pragma once
// A skin object: what one kind of control reads from the skin ("button", "gauge", "panel"...).
// Its areas are rectangles of the skin's pictures, named by state ("normal", "survol",
// "enfonce", "inactif", "masque", "piste", "barre"...); its colours are named the same way
// ("texte", "texteSurvol"...); a colour is a TColor, system colours included. How the picture stretches: ModeRetaillage 0 (the object keeps
// its size), 1 (the control takes the area's size), 2 (stretched between the margins), 3 (tiled
// between the margins).

#include <QMap>
#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>

#include "ui/graphics/Couleur.h"

struct TZoneSkin {
  QString Image;  // name of the skin picture
  QRect Rect;     // inside that picture
  bool operator==(const TZoneSkin&) const = default;
};

struct TPoliceSkin {
  QString Nom = QStringLiteral("Arial");
  int Hauteur = 8;  // points
  bool Gras = false;
  bool Italique = false;
  bool operator==(const TPoliceSkin&) const = default;
};

inline constexpr int KModeRetaillageMax = 3;

struct TObjetSkin {
  QString Nom;
  int ModeRetaillage = 0;
  std::optional<TPoliceSkin> Police;
  QMap<QString, TZoneSkin> Zones;
  QMap<QString, TColor> Couleurs;
  QMap<QString, int> Valeurs;  // other whole numbers (tab height, picture number...)
  QMap<QString, QString> Textes;  // other texts (the name of a companion object...)
  QMargins Marges;             // stretch margins of the areas
  QRect RectangleClient;       // content rectangle, in the normal area's coordinates
  bool operator==(const TObjetSkin&) const = default;

  // The area of that name, else of the first fallback name present; null when none.
  [[nodiscard]] const TZoneSkin* Zone(const QString& ANom, const QString& ARepli = QString()) const {
    auto i = Zones.constFind(ANom);
    if (i == Zones.constEnd() && !ARepli.isEmpty()) i = Zones.constFind(ARepli);
    return i == Zones.constEnd() ? nullptr : &*i;
  }
  [[nodiscard]] TColor Couleur(const QString& ANom, TColor ADefaut = clBlack) const { return Couleurs.value(ANom, ADefaut); }
};
