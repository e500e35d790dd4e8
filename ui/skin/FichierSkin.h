#pragma once
// The skin file: a UTF-8 XML document holding the skin's pictures, each a PNG in base64 under
// its name, in the skin's order, then the skin's objects.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <SkinVelimar version="1">
//     <Image nom="Bouton">iVBORw0KGgo...</Image>
//     <Objet nom="button" retaillage="2">
//       <Police nom="Arial" hauteur="8" gras="0" italique="0"/>
//       <Couleur nom="texte" valeur="000000"/>   (TColor in hexadecimal: BBGGRR, or FF0000nn)
//       <Zone nom="normal" image="Bouton" x="0" y="0" largeur="24" hauteur="24"/>
//       <Marges gauche="4" haut="4" droite="4" bas="4"/>
//       <Client x="4" y="4" largeur="16" hauteur="16"/>
//       <Valeur nom="hauteurOnglet" valeur="20"/>
//       <Texte nom="updown" valeur="updown"/>
//     </Objet>
//   </SkinVelimar>
//
// Loading appends the pictures to the skin data's own pictures as bitmaps (transparent areas of
// a PNG become magenta, the transparent colour of the program's pictures) and the objects to its
// objects. The file is input from outside: a file that breaks any rule below raises
// ESkinInvalide with the reason and leaves the skin data as it was.
//   - at most 8 MiB;
//   - at most 256 pictures, each at most 1024 × 1024 (read from the PNG header, before
//     decoding), 16 Mpixels in all;
//   - at most 64 objects; names (of pictures, objects, areas, colours, values) 1 to 64 characters;
//     picture and object names unique;
//   - every area non-empty and inside its picture; resize mode 0 to 3.

#include <QIODevice>
#include <QString>

#include "foundation/kernel/KrExceptions.h"
#include "ui/skin/KrbsSkinData.h"

KR_DECLARER_EXCEPTION(ESkinInvalide, Exception);

inline constexpr qint64 KTailleMaxFichierSkin = 8 * 1024 * 1024;
inline constexpr int KNombreMaxImagesSkin = 256;
inline constexpr int KDimensionMaxImageSkin = 1024;
inline constexpr qint64 KPixelsMaxSkin = 16 * 1024 * 1024;
inline constexpr int KNombreMaxObjetsSkin = 64;
inline constexpr int KLongueurMaxNomSkin = 64;

void ChargerFichierSkin(TKrbsSkinData& ASkinData, const QString& AChemin);
void ChargerFichierSkin(TKrbsSkinData& ASkinData, QIODevice& ASource);

// Writes the skin data's own pictures and objects; the file is replaced only once completely
// written.
void EcrireFichierSkin(const TKrbsSkinData& ASkinData, const QString& AChemin);
void EcrireFichierSkin(const TKrbsSkinData& ASkinData, QIODevice& ADestination);
