#include "ui/skin/FichierSkin.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/text/KrFormat.h"

KR_RESOURCESTRING(FichierSkin_RS_Ouverture_S, "Impossible d'ouvrir le fichier de skin %s.");
KR_RESOURCESTRING(FichierSkin_RS_Ecriture_S, "Impossible d'écrire le fichier de skin %s.");
KR_RESOURCESTRING(FichierSkin_RS_TropVolumineux, "Le fichier de skin est trop volumineux.");
KR_RESOURCESTRING(FichierSkin_RS_Format_S, "Le fichier de skin n'est pas valide : %s.");
KR_RESOURCESTRING(FichierSkin_RS_Image_S, "L'image de skin « %s » n'est pas valide.");

namespace {

const QString KRacine = QStringLiteral("Skin");
const QString KImage = QStringLiteral("Image");
const QString KNom = QStringLiteral("nom");

[[noreturn]] void Invalide(const QString& detail) {
  throw ESkinInvalide(Format(LoadResString(FichierSkin_RS_Format_S), {detail}));
}

// The picture of a base64 PNG, flattened onto magenta.
std::unique_ptr<TBitmap> DecoderImage(const QString& nom, QStringView base64) {
  const auto decodage = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const auto erreur = [&]() { return ESkinInvalide(Format(LoadResString(FichierSkin_RS_Image_S), {nom})); };
  if (!decodage) throw erreur();
  QByteArray octets = *decodage;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon, "png");
  lecteur.setDecideFormatFromContent(false);
  const QSize taille = lecteur.size();
  if (!taille.isValid() || taille.width() > KDimensionMaxImageSkin || taille.height() > KDimensionMaxImageSkin)
    throw erreur();
  TKrPngImage png;
  png.SetImage(lecteur.read());
  if (png.Empty()) throw erreur();
  auto bitmap = std::make_unique<TBitmap>();
  png.InitTransparentBitmap(*bitmap, clFuchsia);
  return bitmap;
}

}  // namespace

void ChargerFichierSkin(TKrbsSkinData& ASkinData, const QString& AChemin) {
  QFile fichier(AChemin);
  if (!fichier.open(QIODevice::ReadOnly))
    throw ESkinInvalide(Format(LoadResString(FichierSkin_RS_Ouverture_S), {AChemin}));
  ChargerFichierSkin(ASkinData, fichier);
}

void ChargerFichierSkin(TKrbsSkinData& ASkinData, QIODevice& ASource) {
  if (!ASource.isSequential() && ASource.size() > KTailleMaxFichierSkin)
    throw ESkinInvalide(LoadResString(FichierSkin_RS_TropVolumineux));
  const QByteArray contenu = ASource.read(KTailleMaxFichierSkin + 1);
  if (contenu.size() > KTailleMaxFichierSkin) throw ESkinInvalide(LoadResString(FichierSkin_RS_TropVolumineux));

  std::vector<std::pair<QString, std::unique_ptr<TBitmap>>> images;
  QXmlStreamReader xml(contenu);
  bool racineVue = false;
  while (!xml.atEnd()) {
    const auto jeton = xml.readNext();
    if (jeton == QXmlStreamReader::DTD || jeton == QXmlStreamReader::EntityReference)
      Invalide(QStringLiteral("DTD"));
    if (jeton != QXmlStreamReader::StartElement) continue;
    if (!racineVue) {
      if (xml.name() != KRacine) Invalide(xml.name().toString());
      racineVue = true;
      continue;
    }
    if (xml.name() != KImage) {
      xml.skipCurrentElement();
      continue;
    }
    const QString nom = xml.attributes().value(KNom).toString();
    if (nom.isEmpty()) Invalide(KNom);
    const QString base64 = xml.readElementText();
    if (xml.hasError()) break;
    images.emplace_back(nom, DecoderImage(nom, QStringView(base64).trimmed()));
  }
  if (xml.hasError()) Invalide(xml.errorString());
  if (!racineVue) Invalide(KRacine);
  for (auto& [nom, image] : images) ASkinData.AjouterImageSkin(nom, std::move(image));
}

void EcrireFichierSkin(const TKrbsSkinData& ASkinData, const QString& AChemin) {
  QSaveFile fichier(AChemin);
  if (!fichier.open(QIODevice::WriteOnly))
    throw ESkinInvalide(Format(LoadResString(FichierSkin_RS_Ecriture_S), {AChemin}));
  EcrireFichierSkin(ASkinData, fichier);
  if (!fichier.commit()) throw ESkinInvalide(Format(LoadResString(FichierSkin_RS_Ecriture_S), {AChemin}));
}

void EcrireFichierSkin(const TKrbsSkinData& ASkinData, QIODevice& ADestination) {
  QXmlStreamWriter xml(&ADestination);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(KRacine);
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  for (int i = 0; i < ASkinData.NombreImagesSkin(); ++i) {
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    ASkinData.ImageSkin(i)->Image().save(&tampon, "png");
    xml.writeStartElement(KImage);
    xml.writeAttribute(KNom, ASkinData.NomsImagesSkin().at(i));
    xml.writeCharacters(QString::fromLatin1(png.toBase64()));
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  if (xml.hasError()) throw ESkinInvalide(Format(LoadResString(FichierSkin_RS_Ecriture_S), {QString()}));
}
