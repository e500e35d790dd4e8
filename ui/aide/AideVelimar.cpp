/*
 * Resolves a help identifier to a file under the help root, reads it with a size limit and parses
 * its XML into a TAideVelimar. LireAide does the file half and hands the bytes to AnalyserAide,
 * which works on text from elsewhere just as well; TitreAide keeps only the title of the same
 * path. The root is the one piece of shared state, so it has to be set before the reads that
 * should use it. A failure leaves the caller's record untouched.
 */
#include "ui/aide/AideVelimar.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "localisation/ChangementDeLangue.h"

namespace {

// Held in a function so that the string is built on first use, whatever the order in which static
// objects are initialised.
QString& RacineDefinie() {
  static QString r;
  return r;
}

bool IdentifiantValide(const QString& AIdentifiant) {
  // The first character may not be a dot and a slash is not accepted, so an identifier such as
  // "../x" cannot leave the root folder.
  static const QRegularExpression modele(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,127}$"));
  return modele.match(AIdentifiant).hasMatch();
}

bool LireType(QStringView ATexte, TKrTypeEditeur& AType) {
  // Same order as TKrTypeEditeur: the index found is cast straight to the enum.
  static const char* const noms[KNombreTypesEditeur] = {"KrAucun", "KrBoite", "KrInformation", "KrConfirmation",
                                                        "KrAide"};
  for (int i = 0; i < KNombreTypesEditeur; ++i)
    if (ATexte == QLatin1String(noms[i])) {
      AType = static_cast<TKrTypeEditeur>(i);
      return true;
    }
  return false;
}

// "5000" gives 4000; "-5", "abc" and a missing attribute give 0, which means not given.
int LireTaille(QStringView ATexte) {
  bool ok = false;
  const int v = ATexte.toInt(&ok);
  return ok ? std::clamp(v, 0, KTailleMaxEditeur) : 0;
}

bool Echec(QString* AErreur, const QString& ATexte) {
  if (AErreur != nullptr) *AErreur = ATexte;
  return false;
}

}  // namespace

void DefinirRacineAide(const QString& ARacine) {
  RacineDefinie() = ARacine;
  if (!RacineDefinie().isEmpty() && !RacineDefinie().endsWith(QLatin1Char('/'))) RacineDefinie() += QLatin1Char('/');
}

QString RacineAide() {
  return RacineDefinie().isEmpty() ? TChangementDeLangue::CheminRessourceModule(QStringLiteral("AIDE/")) : RacineDefinie();
}

bool AnalyserAide(const QByteArray& AContenu, TAideVelimar& AAide, QString* AErreur) {
  QXmlStreamReader lecteur(AContenu);
  if (!lecteur.readNextStartElement() || lecteur.name() != QLatin1String("AideVelimar"))
    return Echec(AErreur, QStringLiteral("not a help document"));
  TAideVelimar aide;
  const QXmlStreamAttributes attributs = lecteur.attributes();
  aide.Titre = attributs.value(QLatin1String("titre")).toString();
  if (attributs.hasAttribute(QLatin1String("type")) && !LireType(attributs.value(QLatin1String("type")), aide.Type))
    return Echec(AErreur, QStringLiteral("unknown help type"));
  aide.Largeur = LireTaille(attributs.value(QLatin1String("largeur")));
  aide.Hauteur = LireTaille(attributs.value(QLatin1String("hauteur")));
  // A child element is an error here, so the HTML body has to be CDATA or escaped text. The error
  // is picked up by the hasError test below.
  aide.Html = lecteur.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
  // Nothing may follow but the end of the document.
  while (!lecteur.atEnd() && !lecteur.hasError()) {
    lecteur.readNext();
    if (lecteur.isStartElement()) return Echec(AErreur, QStringLiteral("content after the help element"));
  }
  if (lecteur.hasError()) return Echec(AErreur, lecteur.errorString());
  AAide = std::move(aide);
  return true;
}

bool LireAide(const QString& AIdentifiant, TAideVelimar& AAide, QString* AErreur) {
  if (!IdentifiantValide(AIdentifiant)) return Echec(AErreur, QStringLiteral("invalid help identifier"));
  QFile fichier(RacineAide() + AIdentifiant + QStringLiteral(".xml"));
  if (!fichier.open(QIODevice::ReadOnly)) return Echec(AErreur, QStringLiteral("help resource not found"));
  // One byte more than the limit is requested: getting 1048577 bytes proves the file too large
  // without reading the rest.
  const QByteArray contenu = fichier.read(KTailleMaxAide + 1);
  if (contenu.size() > KTailleMaxAide) return Echec(AErreur, QStringLiteral("help resource above 1 MiB"));
  return AnalyserAide(contenu, AAide, AErreur);
}

QString TitreAide(const QString& AIdentifiant) {
  TAideVelimar aide;
  return LireAide(AIdentifiant, aide) ? aide.Titre : QString();
}
