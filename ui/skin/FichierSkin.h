#pragma once
// The skin file: an XML document holding the skin's pictures, each a PNG in base64 under its
// name, in the skin's order.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Skin version="1">
//     <Image nom="BoutonNormal">iVBORw0KGgo...</Image>
//   </Skin>
//
// Loading appends the pictures to the skin data's own pictures as bitmaps: transparent areas
// of a PNG become magenta, the transparent colour of the program's pictures. A file that is
// not a skin (bad XML, another root, a picture that is not a PNG, too large a file or picture)
// raises ESkinInvalide and leaves the skin data as it was.

#include <QIODevice>
#include <QString>

#include "foundation/kernel/KrExceptions.h"
#include "ui/skin/KrbsSkinData.h"

KR_DECLARER_EXCEPTION(ESkinInvalide, Exception);

inline constexpr qint64 KTailleMaxFichierSkin = 64 * 1024 * 1024;
inline constexpr int KDimensionMaxImageSkin = 4096;

void ChargerFichierSkin(TKrbsSkinData& ASkinData, const QString& AChemin);
void ChargerFichierSkin(TKrbsSkinData& ASkinData, QIODevice& ASource);

// Writes the skin data's own pictures; the file is replaced only once completely written.
void EcrireFichierSkin(const TKrbsSkinData& ASkinData, const QString& AChemin);
void EcrireFichierSkin(const TKrbsSkinData& ASkinData, QIODevice& ADestination);
