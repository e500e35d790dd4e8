/*
 * Fills a table of mouse cursors once and answers lookups by number from it. ChargerCurseurs turns
 * each number into a resource name, makes a picture from the file or the drawn fallback, and
 * records both the cursor and whether a picture was obtained. CurseurEcran and CurseurCharge read
 * those two maps, so before loading they answer the arrow and false.
 */
#include "ui/listes/Curseurs.h"

#include <QFile>
#include <QMap>
#include <QBitmap>
#include <QPixmap>

#include "ui/graphics/Couleur.h"
#include "ui/graphics/Graphique.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/listes/ImagesListes.h"

namespace {

// The order is the numbering: cursor n is entry n - 1, so number 4 gives
// "CurseurFlecheAvecPoigneeVersLeHaut". Inserting a name in the middle would renumber those after
// it.
const char* const KNomsCurseurs[KNombreCurseurs] = {
    "CurseurDoubleClic",
    "CurseurClicDroit",
    "CurseurFlecheAvecPoigneeVersLeBas",
    "CurseurFlecheAvecPoigneeVersLeHaut",
    "CurseurFlecheAvecPoigneeDoubleVerticale",
    "CurseurFlecheAvecPoigneeVersLaDroite",
    "CurseurFlecheAvecPoigneeVersLaGauche",
    "CurseurFlecheAvecPoigneeDoubleHorizontale",
    "CurDeplacerFichier",
    "CurRangerFichier",
    "CurDetruireFichier",
    "CurseurAbsence",
    "CurseurRetard",
    "CurseurEclusion",
    "CurseurSensInterdit",
    "CurseurPinceau",
    "CurseurPinceauBleu",
    "CurseurPinceauMagenta",
    "CurseurPinceauViolet",
    "CurseurPinceauBleuClair",
    "CurseurPinceauOrange",
    "CurseurPinceauRouge",
    "CurseurPinceauVert",
    "CurseurCliclong",
    "CurseurMainOuverte",
    "CurseurCreationCours",
    "CurseurInfirmerie",
    "CurseurClic",
    "CurseurPinceauGris",
    "CurseurAssistantActive",
    "CurseurPeriodeCloturee",
    "CurseurPinceauBlanc",
    "CurseurCtrl+Clic",
    "CurseurInclureDans",
    "CurseurDeplacerIci",
};

struct TTableCurseurs {
  QMap<int, QCursor> Curseurs;
  QMap<int, bool> Charges;
};

TTableCurseurs& TableDesCurseurs() {
  static TTableCurseurs t;
  return t;
}

}  // namespace

QString NomCurseur(int ANumero) {
  if (ANumero < 1 || ANumero > KNombreCurseurs) return {};
  return QString::fromLatin1(KNomsCurseurs[ANumero - 1]);
}

void ChargerCurseurs() {
  TTableCurseurs& t = TableDesCurseurs();
  for (int n = 1; n <= KNombreCurseurs; ++n) {
    const QString chemin = CheminImageRessource(TKrPngImage::ClasseGraphique, NomCurseur(n));
    QPixmap image;
    // The drawn picture serves both when the file is absent and when it cannot be read.
    if (!QFile::exists(chemin) || !image.load(chemin)) image = QPixmap::fromImage(ImageCurseur(n));
    const bool charge = !image.isNull();
    // Magenta is the pictures' transparent colour.
    if (charge) image.setMask(image.createMaskFromColor(VersQColor(clFuchsia)));
    // A failure still stores an arrow; the false in Charges is what tells it from a loaded cursor.
    // Loading again replaces the entries.
    t.Curseurs.insert(n, charge ? QCursor(image, 0, 0) : QCursor(Qt::ArrowCursor));
    t.Charges.insert(n, charge);
  }
}

QCursor CurseurEcran(int ANumero) { return TableDesCurseurs().Curseurs.value(ANumero, QCursor(Qt::ArrowCursor)); }

bool CurseurCharge(int ANumero) { return TableDesCurseurs().Charges.value(ANumero, false); }
