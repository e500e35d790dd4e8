#pragma once
// The application's per-user registry values: the root key
// "Software\Corvane\<application name>\<major>.<minor>\" with its keys "Session" (among them
// the recently used bases "Base 1" to "Base 20" and "NombreBasesMemorisees"), "Client" and
// "Windows" (saved window placements). Usable after InitialiserRegistre; before that, reads
// give empty texts and writes do nothing.
//
// Window placements are kept here as values; the windowing layer reads the form's placement,
// its class name and the desktop, and applies what RestaurerPlacementFenetre answers.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/kernel/Version.h"

// Initialises the module: the root key from the version's application name and first two
// numbers; reads "NombreBasesMemorisees" from "Session", writing half the maximum there when
// absent.
void InitialiserRegistre(const TypeVersion& version, int maximumBases);
// Frees the module's state (also run by the class finalisers).
void FinaliserRegistre();
[[nodiscard]] bool RegistreInitialise();
// The root key path, ending with a backslash; empty before InitialiserRegistre.
[[nodiscard]] QString RacineRegistreApplication();
[[nodiscard]] int NombreBasesMemorisees();

void EcrireValeurSession(const QString& nom, const QString& texte);
[[nodiscard]] QString LireValeurSession(const QString& nom);
void EcrireValeurClient(const QString& nom, const QString& texte);
[[nodiscard]] QString LireValeurClient(const QString& nom);

// Moves the name to the top of the recently used bases ("Base 1"); the others move down one
// place, a duplicate further down (compared without case) disappears, "Base 20" falls off.
void MemoriserBase(const QString& nomFichierBase);
// The base at a position from 1 to 20; empty elsewhere or when none.
[[nodiscard]] QString LireBase(int position);

// A window's placement: maximised or not, and its normal (restored) rectangle, right and
// bottom excluded.
struct TPlacementFenetre {
  bool Maximisee = false;
  int Haut = 0;
  int Gauche = 0;
  int Bas = 0;
  int Droite = 0;
  bool operator==(const TPlacementFenetre&) const = default;
};

// Writes "1" or "0", then ";top;left;bottom;right", under root + "Windows" + "\" + each
// element of the sub-path, as the value named after the form's class name and the suffix.
// False when the module is not initialised or the value could not be written.
bool SauverPlacementFenetre(const QString& nomClasse, const TPlacementFenetre& placement,
                            const QStringList& sousChemin, const QString& suffixe);
// The saved placement when the value holds exactly five integers and either says maximised
// or has a normal rectangle wholly inside the desktop (right and bottom excluded);
// otherwise nothing.
[[nodiscard]] std::optional<TPlacementFenetre> RestaurerPlacementFenetre(const QString& nomClasse,
                                                                         const QStringList& sousChemin,
                                                                         const QString& suffixe,
                                                                         const QRect& bureau);

// How a form is placed when no saved placement applies.
enum TypePositionFenetre {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};

// The top-left corner for a form of that size placed by the default position; nothing for a
// designed position. `reference` is the main form's (or owner form's) rectangle when there is
// such a form; without one, the centre forms fall back to the screen centre.
[[nodiscard]] std::optional<QPoint> PositionParDefaut(TypePositionFenetre position, const QSize& tailleForme,
                                                      const QSize& tailleEcran, const QRect& bureau,
                                                      const std::optional<QRect>& reference);
