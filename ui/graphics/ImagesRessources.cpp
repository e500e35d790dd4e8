#include "ui/graphics/ImagesRessources.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

KR_RESOURCESTRING(ImagesRessources_RS_ErreurAbstraite, "Erreur abstraite");

namespace {

const QString KRacineParDefaut = QStringLiteral(":/images/");

QString& Racine() {
  static QString racine = KRacineParDefaut;
  return racine;
}

// The file extension and the reader format of a class; null for a class without resources.
const char* FormatDe(const TClasseGraphique& AClasse) {
  if (&AClasse == &TBitmap::ClasseGraphique) return "bmp";
  if (&AClasse == &TIcon::ClasseGraphique) return "ico";
  if (&AClasse == &TKrPngImage::ClasseGraphique) return "png";
  if (&AClasse == &TJPEGImage::ClasseGraphique) return "jpg";
  return nullptr;
}

}  // namespace

void DefinirRacineImagesRessources(const QString& ARacine) {
  if (ARacine.isEmpty()) {
    Racine() = KRacineParDefaut;
    return;
  }
  Racine() = ARacine.endsWith(u'/') ? ARacine : ARacine + u'/';
}

QString RacineImagesRessources() { return Racine(); }

QString CheminImageRessource(const TClasseGraphique& AClasse, const QString& ANom) {
  const char* format = FormatDe(AClasse);
  // A name that would leave the resource folder is no resource name.
  if (format == nullptr || ANom.isEmpty() || ANom.contains(u'/') || ANom.contains(u'\\')) return {};
  const QString fichier = ANom.toUpper() + u'.' + QLatin1String(format);
  const QString chemin = Racine() + fichier;
  if (QFileInfo::exists(chemin)) return chemin;
  // Resource names compare without regard to case: a file written in another case serves.
  const QStringList fichiers = QDir(Racine()).entryList(QDir::Files);
  for (const QString& f : fichiers)
    if (f.compare(fichier, Qt::CaseInsensitive) == 0) return Racine() + f;
  return chemin;
}

std::unique_ptr<TGraphic> EssayerChargerImageRessource(const TClasseGraphique& AClasse, const QString& ANom) {
  const char* format = FormatDe(AClasse);
  if (format == nullptr) return nullptr;
  QImage image;
  if (const QString chemin = CheminImageRessource(AClasse, ANom); !chemin.isEmpty()) {
    QImageReader lecteur(chemin, format);
    lecteur.setDecideFormatFromContent(false);
    image = lecteur.read();
  }
  if (image.isNull()) return nullptr;
  std::unique_ptr<TGraphic> graphique(AClasse.Creer());
  // Bitmaps and JPEG pictures have no alpha; PNG pictures and icons keep theirs.
  const bool avecAlpha = &AClasse == &TKrPngImage::ClasseGraphique || &AClasse == &TIcon::ClasseGraphique;
  image.convertTo(avecAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  graphique->SetImage(std::move(image));
  return graphique;
}

std::unique_ptr<TGraphic> ChargerImageRessource(const TClasseGraphique& AClasse, const QString& ANom) {
  if (std::unique_ptr<TGraphic> graphique = EssayerChargerImageRessource(AClasse, ANom)) return graphique;
  std::unique_ptr<TGraphic> graphique(AClasse.Creer());
  if (FormatDe(AClasse) != nullptr) graphique->SetSize(2, 2);
  return graphique;
}

std::unique_ptr<TGraphic> TTraitementImage::Traitement() {
  throw EAbstractError(LoadResString(ImagesRessources_RS_ErreurAbstraite));
}
