/*
 * Loads a skin from XML and writes one back. Loading reads a bounded block of bytes, walks its
 * tokens, and gathers pictures and objects in local lists. Areas are checked against the pictures
 * once the whole document is read, and only then are both lists moved into the skin data, so a
 * refusal on the way leaves it untouched. Refusals go through one throwing helper that raises
 * ESkinInvalide with a formatted text. Writing emits the same element and attribute names from the
 * skin data, so the reading and writing helpers must change together.
 */
#include "ui/skin/FichierSkin.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/text/KrFormat.h"

KR_RESOURCESTRING(FichierSkin_RS_Ouverture_S, "Impossible d'ouvrir le fichier de skin %s.");
KR_RESOURCESTRING(FichierSkin_RS_Ecriture_S, "Impossible d'écrire le fichier de skin %s.");
KR_RESOURCESTRING(FichierSkin_RS_TropVolumineux_D, "Le fichier de skin dépasse %d octets.");
KR_RESOURCESTRING(FichierSkin_RS_Format_S, "Le fichier de skin n'est pas valide : %s.");
KR_RESOURCESTRING(FichierSkin_RS_Version_S, "La version « %s » du fichier de skin n'est pas connue.");
KR_RESOURCESTRING(FichierSkin_RS_Image_S, "L'image de skin « %s » n'est pas valide.");
KR_RESOURCESTRING(FichierSkin_RS_ImageTropGrande_SDD, "L'image de skin « %s » dépasse %d × %d pixels.");
KR_RESOURCESTRING(FichierSkin_RS_TropPixels, "Les images du fichier de skin sont trop volumineuses.");
KR_RESOURCESTRING(FichierSkin_RS_TropImages_D, "Le fichier de skin contient plus de %d images.");
KR_RESOURCESTRING(FichierSkin_RS_TropObjets_D, "Le fichier de skin contient plus de %d objets.");
KR_RESOURCESTRING(FichierSkin_RS_Nom_SD, "Le nom « %s » du fichier de skin est vide ou dépasse %d caractères.");
KR_RESOURCESTRING(FichierSkin_RS_Doublon_S, "Le nom « %s » est donné deux fois dans le fichier de skin.");
KR_RESOURCESTRING(FichierSkin_RS_Nombre_SS, "La valeur « %s » de « %s » n'est pas valide dans le fichier de skin.");
KR_RESOURCESTRING(FichierSkin_RS_ZoneHorsImage_SS, "La zone « %s » de l'objet de skin « %s » sort de son image.");
KR_RESOURCESTRING(FichierSkin_RS_ZoneSansImage_SS, "La zone « %s » de l'objet de skin « %s » désigne une image absente.");
KR_RESOURCESTRING(FichierSkin_RS_Retaillage_S, "Le mode de retaillage de l'objet de skin « %s » n'est pas valide.");

namespace {

const QString KRacine = QStringLiteral("SkinVelimar");
// Compared as text and for equality, so "1.0" is refused just as "2" is.
const QString KVersion = QStringLiteral("1");
const QString KImage = QStringLiteral("Image");
const QString KObjet = QStringLiteral("Objet");
const QString KNom = QStringLiteral("nom");

// A name as quoted in a message: never the whole of an overlong one.
QString Cite(const QString& nom) { return nom.size() > KLongueurMaxNomSkin ? nom.left(KLongueurMaxNomSkin) + u'…' : nom; }

// Because it does not return, callers go on after a failed test without an else: VerifierZones,
// for one, dereferences its picture pointer right after refusing a null one.
[[noreturn]] void Refuser(const TResourceString& message, std::initializer_list<QVariant> arguments) {
  throw ESkinInvalide(Format(LoadResString(message), arguments));
}

// A missing attribute reads as an empty string, so it is refused like an empty name. The length
// counts UTF-16 units: 64 pass, 65 do not.
QString Nom(const QXmlStreamAttributes& attributs) {
  const QString nom = attributs.value(KNom).toString();
  if (nom.isEmpty() || nom.size() > KLongueurMaxNomSkin)
    Refuser(FichierSkin_RS_Nom_SD, {Cite(nom), KLongueurMaxNomSkin});
  return nom;
}

// Both bounds are inclusive. A missing attribute gives an empty text, which toInt rejects, so
// every attribute read through here is mandatory.
int Entier(const QXmlStreamAttributes& attributs, const QString& nom, int min, int max) {
  const QStringView texte = attributs.value(nom);
  bool ok = false;
  const int valeur = texte.toInt(&ok);
  if (!ok || valeur < min || valeur > max) Refuser(FichierSkin_RS_Nombre_SS, {Cite(texte.toString()), nom});
  return valeur;
}

// The bound of 1048576 keeps x + largeur at 2097152 or less, far from overflowing the int edges of
// QRect. Zero sizes pass here because a client rectangle may be empty; VerifierZones refuses them
// for areas. The braces evaluate left to right, so the first bad attribute is the one reported.
QRect Rectangle(const QXmlStreamAttributes& a) {
  constexpr int KMax = 1 << 20;
  return {Entier(a, QStringLiteral("x"), 0, KMax), Entier(a, QStringLiteral("y"), 0, KMax),
          Entier(a, QStringLiteral("largeur"), 0, KMax), Entier(a, QStringLiteral("hauteur"), 0, KMax)};
}

// Reads the digits as base 16: "0000FF" gives 255, which is pure red since the red byte comes
// last.
TColor LireCouleur(const QXmlStreamAttributes& a) {
  const QString texte = a.value(QStringLiteral("valeur")).toString();
  bool ok = false;
  const uint valeur = texte.toUInt(&ok, 16);
  // The length is tested as well, because a short text such as "FF" would parse without error.
  // EcrireObjet pads its output to these same two lengths.
  if (!ok || (texte.size() != 6 && texte.size() != 8)) Refuser(FichierSkin_RS_Nombre_SS, {Cite(texte), QStringLiteral("valeur")});
  return static_cast<TColor>(valeur);
}

// The size a PNG gives in its header chunk (signature, then IHDR first: width and height as
// big-endian 32-bit numbers); invalid when the bytes do not begin as a PNG does.
QSize TailleEntetePng(const QByteArray& octets) {
  static const QByteArray KSignature("\x89PNG\r\n\x1a\n", 8);
  // The 24 bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4)
  // and the height (4). The type therefore starts at 12 and the numbers at 16 and 20.
  if (octets.size() < 24 || !octets.startsWith(KSignature) || octets.mid(12, 4) != "IHDR") return {};
  const auto mot = [&](int position) {
    quint32 v = 0;
    // The cast to uchar matters where char is signed: a byte 0x80 would otherwise widen to
    // 0xFFFFFF80 and spoil the higher bytes. Bytes 00 00 04 00 give 1024.
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uchar>(octets[position + i]);
    return v;
  };
  const quint32 largeur = mot(16);
  const quint32 hauteur = mot(20);
  // Zero must be caught here, since QSize(0, 0) counts as valid for the caller's isValid test; the
  // default QSize returned instead is -1 × -1. The upper bound lets both numbers fit an int.
  if (largeur == 0 || hauteur == 0 || largeur > 0x7FFFFFFF || hauteur > 0x7FFFFFFF) return {};
  return {static_cast<int>(largeur), static_cast<int>(hauteur)};
}

// The picture of a base64 PNG, flattened onto magenta; its size is checked from the PNG header
// before any pixel is decoded.
std::unique_ptr<TBitmap> DecoderImage(const QString& nom, QStringView base64, qint64& pixels) {
  // Strict decoding fails on any character outside the base64 alphabet, including a line break in
  // the middle of the text. The caller has trimmed only the two ends.
  const auto decodage = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decodage) Refuser(FichierSkin_RS_Image_S, {nom});
  QByteArray octets = *decodage;
  const QSize taille = TailleEntetePng(octets);
  if (!taille.isValid()) Refuser(FichierSkin_RS_Image_S, {nom});
  if (taille.width() > KDimensionMaxImageSkin || taille.height() > KDimensionMaxImageSkin)
    Refuser(FichierSkin_RS_ImageTropGrande_SDD, {nom, KDimensionMaxImageSkin, KDimensionMaxImageSkin});
  // The running total belongs to the caller and spans all the pictures of a file. Sixteen pictures
  // of 1024 × 1024 make exactly 16777216 and pass; one more pixel is refused.
  pixels += qint64(taille.width()) * taille.height();
  if (pixels > KPixelsMaxSkin) Refuser(FichierSkin_RS_TropPixels, {});
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon, "png");
  lecteur.setDecideFormatFromContent(false);
  TKrPngImage png;
  png.SetImage(lecteur.read());
  // The limits above were counted on the header's size, so a decoded picture of any other size is
  // refused.
  if (png.Empty() || png.Image().size() != taille) Refuser(FichierSkin_RS_Image_S, {nom});
  auto bitmap = std::make_unique<TBitmap>();
  png.InitTransparentBitmap(*bitmap, clFuchsia);
  return bitmap;
}

// One named entry of an object's table (areas, colours, values): a name given twice is refused.
template <typename T>
void Inserer(QMap<QString, T>& table, const QString& nom, T valeur) {
  // QMap::insert would silently replace the earlier value. Each table is tested on its own, so a
  // colour and an area of one object may share a name.
  if (table.contains(nom)) Refuser(FichierSkin_RS_Doublon_S, {nom});
  table.insert(nom, std::move(valeur));
}

// Starts on the object's opening tag and reads up to its closing tag, so the caller's loop resumes
// just after it. On malformed XML the loop stops early and a partial object is returned, which is
// why the caller tests hasError before using it.
TObjetSkin LireObjet(QXmlStreamReader& xml) {
  TObjetSkin objet;
  objet.Nom = Nom(xml.attributes());
  // The attribute is optional: without it the mode keeps the value TObjetSkin starts with.
  if (xml.attributes().hasAttribute(QStringLiteral("retaillage"))) {
    const QString texte = xml.attributes().value(QStringLiteral("retaillage")).toString();
    bool ok = false;
    objet.ModeRetaillage = texte.toInt(&ok);
    if (!ok || objet.ModeRetaillage < 0 || objet.ModeRetaillage > KModeRetaillageMax)
      Refuser(FichierSkin_RS_Retaillage_S, {objet.Nom});
  }
  while (xml.readNextStartElement()) {
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView element = xml.name();
    if (element == u"Police") {
      // A repeated Police, Marges or Client replaces the previous one, unlike the named entries,
      // where a repeat is refused.
      TPoliceSkin police;
      // A font name is cut to 64 characters and may be empty, where the names read by Nom are
      // refused in both cases.
      police.Nom = a.value(QStringLiteral("nom")).toString().left(KLongueurMaxNomSkin);
      police.Hauteur = Entier(a, QStringLiteral("hauteur"), 1, 200);
      police.Gras = Entier(a, QStringLiteral("gras"), 0, 1) != 0;
      police.Italique = Entier(a, QStringLiteral("italique"), 0, 1) != 0;
      objet.Police = police;
    } else if (element == u"Couleur") {
      Inserer(objet.Couleurs, Nom(a), LireCouleur(a));
    } else if (element == u"Zone") {
      const QString nom = Nom(a);
      // The picture name is only stored here, because the picture may come later in the document.
      // VerifierZones looks it up at the end.
      TZoneSkin zone{a.value(QStringLiteral("image")).toString(), Rectangle(a)};
      Inserer(objet.Zones, nom, std::move(zone));
    } else if (element == u"Valeur") {
      Inserer(objet.Valeurs, Nom(a), Entier(a, QStringLiteral("valeur"), -(1 << 20), 1 << 20));
    } else if (element == u"Texte") {
      Inserer(objet.Textes, Nom(a), a.value(QStringLiteral("valeur")).toString().left(KLongueurMaxNomSkin));
    } else if (element == u"Marges") {
      constexpr int KMax = KDimensionMaxImageSkin;
      objet.Marges = QMargins(Entier(a, QStringLiteral("gauche"), 0, KMax), Entier(a, QStringLiteral("haut"), 0, KMax),
                              Entier(a, QStringLiteral("droite"), 0, KMax), Entier(a, QStringLiteral("bas"), 0, KMax));
    } else if (element == u"Client") {
      objet.RectangleClient = Rectangle(a);
    }
    // Runs for known and unknown children alike. It moves to the child's closing tag, which
    // readNextStartElement needs in order to find the next sibling, and it passes over unknown
    // elements with all they contain.
    xml.skipCurrentElement();
  }
  return objet;
}

// Needs the complete picture list, with its bitmaps still in place.
void VerifierZones(const TObjetSkin& objet, const std::vector<std::pair<QString, std::unique_ptr<TBitmap>>>& images) {
  for (auto i = objet.Zones.cbegin(); i != objet.Zones.cend(); ++i) {
    const TBitmap* image = nullptr;
    for (const auto& [nom, bitmap] : images)
      if (nom == i->Image) image = bitmap.get();
    if (image == nullptr) Refuser(FichierSkin_RS_ZoneSansImage_SS, {i.key(), objet.Nom});
    // QRect edges are inclusive: in a picture 24 wide, x = 20 with a width of 4 ends at 23 and
    // fits, while a width of 5 ends at 24 and is refused.
    if (i->Rect.isEmpty() || !QRect(0, 0, image->Width(), image->Height()).contains(i->Rect))
      Refuser(FichierSkin_RS_ZoneHorsImage_SS, {i.key(), objet.Nom});
  }
}

void EcrireRectangle(QXmlStreamWriter& xml, const QRect& r) {
  xml.writeAttribute(QStringLiteral("x"), QString::number(r.x()));
  xml.writeAttribute(QStringLiteral("y"), QString::number(r.y()));
  xml.writeAttribute(QStringLiteral("largeur"), QString::number(r.width()));
  xml.writeAttribute(QStringLiteral("hauteur"), QString::number(r.height()));
}

// Each table is a QMap, so entries come out in key order whatever the order they were inserted in.
void EcrireObjet(QXmlStreamWriter& xml, const TObjetSkin& objet) {
  xml.writeStartElement(KObjet);
  xml.writeAttribute(KNom, objet.Nom);
  xml.writeAttribute(QStringLiteral("retaillage"), QString::number(objet.ModeRetaillage));
  // Without a font no element is written, and reading back leaves the field unset too.
  if (objet.Police) {
    // The attributes must follow at once: the writer attaches them to the element begun last.
    xml.writeEmptyElement(QStringLiteral("Police"));
    xml.writeAttribute(KNom, objet.Police->Nom);
    xml.writeAttribute(QStringLiteral("hauteur"), QString::number(objet.Police->Hauteur));
    xml.writeAttribute(QStringLiteral("gras"), QString::number(int(objet.Police->Gras)));
    xml.writeAttribute(QStringLiteral("italique"), QString::number(int(objet.Police->Italique)));
  }
  for (auto i = objet.Couleurs.cbegin(); i != objet.Couleurs.cend(); ++i) {
    xml.writeEmptyElement(QStringLiteral("Couleur"));
    xml.writeAttribute(KNom, i.key());
    // Padding gives the 6 or 8 digits that LireCouleur accepts: 255 becomes "0000FF" rather than
    // "FF".
    xml.writeAttribute(QStringLiteral("valeur"), QStringLiteral("%1").arg(*i, EstCouleurSysteme(*i) ? 8 : 6, 16, QLatin1Char('0')).toUpper());
  }
  for (auto i = objet.Zones.cbegin(); i != objet.Zones.cend(); ++i) {
    xml.writeEmptyElement(QStringLiteral("Zone"));
    xml.writeAttribute(KNom, i.key());
    xml.writeAttribute(QStringLiteral("image"), i->Image);
    EcrireRectangle(xml, i->Rect);
  }
  for (auto i = objet.Valeurs.cbegin(); i != objet.Valeurs.cend(); ++i) {
    xml.writeEmptyElement(QStringLiteral("Valeur"));
    xml.writeAttribute(KNom, i.key());
    xml.writeAttribute(QStringLiteral("valeur"), QString::number(*i));
  }
  for (auto i = objet.Textes.cbegin(); i != objet.Textes.cend(); ++i) {
    xml.writeEmptyElement(QStringLiteral("Texte"));
    xml.writeAttribute(KNom, i.key());
    xml.writeAttribute(QStringLiteral("valeur"), *i);
  }
  xml.writeEmptyElement(QStringLiteral("Marges"));
  xml.writeAttribute(QStringLiteral("gauche"), QString::number(objet.Marges.left()));
  xml.writeAttribute(QStringLiteral("haut"), QString::number(objet.Marges.top()));
  xml.writeAttribute(QStringLiteral("droite"), QString::number(objet.Marges.right()));
  xml.writeAttribute(QStringLiteral("bas"), QString::number(objet.Marges.bottom()));
  xml.writeEmptyElement(QStringLiteral("Client"));
  EcrireRectangle(xml, objet.RectangleClient);
  xml.writeEndElement();
}

}  // namespace

void ChargerFichierSkin(TKrbsSkinData& ASkinData, const QString& AChemin) {
  QFile fichier(AChemin);
  if (!fichier.open(QIODevice::ReadOnly)) Refuser(FichierSkin_RS_Ouverture_S, {AChemin});
  ChargerFichierSkin(ASkinData, fichier);
}

void ChargerFichierSkin(TKrbsSkinData& ASkinData, QIODevice& ASource) {
  // A sequential device has no usable size beforehand, so this early refusal covers only the
  // others; the read below covers both.
  if (!ASource.isSequential() && ASource.size() > KTailleMaxFichierSkin)
    Refuser(FichierSkin_RS_TropVolumineux_D, {KTailleMaxFichierSkin});
  // Asking for one byte more than the limit tells a file of exactly 8388608 bytes, which passes,
  // from a longer one, without reading the rest.
  const QByteArray contenu = ASource.read(KTailleMaxFichierSkin + 1);
  if (contenu.size() > KTailleMaxFichierSkin) Refuser(FichierSkin_RS_TropVolumineux_D, {KTailleMaxFichierSkin});

  std::vector<std::pair<QString, std::unique_ptr<TBitmap>>> images;
  std::vector<TObjetSkin> objets;
  QSet<QString> nomsObjets;
  qint64 pixels = 0;
  QXmlStreamReader xml(contenu);
  bool racineVue = false;
  while (!xml.atEnd()) {
    const auto jeton = xml.readNext();
    // With no DTD accepted, the document cannot declare entities that expand beyond the bytes
    // already counted.
    if (jeton == QXmlStreamReader::DTD || jeton == QXmlStreamReader::EntityReference)
      Refuser(FichierSkin_RS_Format_S, {QStringLiteral("DTD")});
    if (jeton != QXmlStreamReader::StartElement) continue;
    if (!racineVue) {
      if (xml.name() != KRacine) Refuser(FichierSkin_RS_Format_S, {Cite(xml.name().toString())});
      const QString version = xml.attributes().value(QStringLiteral("version")).toString();
      if (version != KVersion) Refuser(FichierSkin_RS_Version_S, {Cite(version)});
      racineVue = true;
      // The reader stays inside the root, so the start tags met next are its direct children.
      continue;
    }
    if (xml.name() == KImage) {
      if (static_cast<int>(images.size()) >= KNombreMaxImagesSkin) Refuser(FichierSkin_RS_TropImages_D, {KNombreMaxImagesSkin});
      const QString nom = Nom(xml.attributes());
      for (const auto& image : images)
        if (image.first == nom) Refuser(FichierSkin_RS_Doublon_S, {nom});
      const QString base64 = xml.readElementText();
      // The text may be cut short here, so the loop ends before decoding it and the XML error is
      // reported instead of a bad picture. A child element inside the picture's text also ends up
      // here.
      if (xml.hasError()) break;
      images.emplace_back(nom, DecoderImage(nom, QStringView(base64).trimmed(), pixels));
    } else if (xml.name() == KObjet) {
      if (static_cast<int>(objets.size()) >= KNombreMaxObjetsSkin) Refuser(FichierSkin_RS_TropObjets_D, {KNombreMaxObjetsSkin});
      TObjetSkin objet = LireObjet(xml);
      if (xml.hasError()) break;
      if (nomsObjets.contains(objet.Nom)) Refuser(FichierSkin_RS_Doublon_S, {objet.Nom});
      nomsObjets.insert(objet.Nom);
      objets.push_back(std::move(objet));
    } else {
      xml.skipCurrentElement();
    }
  }
  if (xml.hasError()) Refuser(FichierSkin_RS_Format_S, {xml.errorString()});
  if (!racineVue) Refuser(FichierSkin_RS_Format_S, {KRacine});
  for (const TObjetSkin& objet : objets) VerifierZones(objet, images);
  // The first change to ASkinData comes after the last check. Moving the bitmaps out empties the
  // pointers VerifierZones reads, so this must stay below it.
  for (auto& [nom, image] : images) ASkinData.AjouterImageSkin(nom, std::move(image));
  for (TObjetSkin& objet : objets) ASkinData.AjouterObjetSkin(std::move(objet));
}

// When the other overload throws, commit is not reached and QSaveFile discards its temporary file,
// leaving the existing one in place.
void EcrireFichierSkin(const TKrbsSkinData& ASkinData, const QString& AChemin) {
  QSaveFile fichier(AChemin);
  if (!fichier.open(QIODevice::WriteOnly)) Refuser(FichierSkin_RS_Ecriture_S, {AChemin});
  EcrireFichierSkin(ASkinData, fichier);
  if (!fichier.commit()) Refuser(FichierSkin_RS_Ecriture_S, {AChemin});
}

void EcrireFichierSkin(const TKrbsSkinData& ASkinData, QIODevice& ADestination) {
  QXmlStreamWriter xml(&ADestination);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(KRacine);
  xml.writeAttribute(QStringLiteral("version"), KVersion);
  for (int i = 0; i < ASkinData.NombreImagesSkin(); ++i) {
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    // The PNG is built in memory first because base64 needs its bytes. toBase64 adds no line
    // breaks, as the strict decoding in DecoderImage requires.
    ASkinData.ImageSkin(i)->Image().save(&tampon, "png");
    xml.writeStartElement(KImage);
    xml.writeAttribute(KNom, ASkinData.NomsImagesSkin().at(i));
    xml.writeCharacters(QString::fromLatin1(png.toBase64()));
    xml.writeEndElement();
  }
  for (int i = 0; i < ASkinData.NombreObjetsSkin(); ++i) EcrireObjet(xml, *ASkinData.ObjetSkin(i));
  xml.writeEndElement();
  xml.writeEndDocument();
  // The writer remembers a failed write, so one test at the end covers them all. Throwing here
  // also keeps the path overload from committing.
  if (xml.hasError()) Refuser(FichierSkin_RS_Ecriture_S, {QString()});
}
