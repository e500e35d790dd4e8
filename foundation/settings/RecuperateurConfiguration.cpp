/*
 * Keeps one settings copy per program version in a common folder and finds the newest older one
 * again. Saving builds the file name from the running version's major and minor numbers; searching
 * turns file names back into versions, drops the unsuitable ones and hands the best path to the
 * loader. No state is kept between calls: the identity and the folder are worked out afresh.
 */
#include "foundation/settings/RecuperateurConfiguration.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/application/ContexteApplication.h"
#include "foundation/xml/DocumentXML.h"
#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/settings/ParametresApplicatif_p.h"
#include "platform/ProprietesFichier.h"

KR_RESOURCESTRING(RecuperateurConfiguration_RS_CopieImpossible_SS,
                  "Impossible d'enregistrer la copie des paramètres « %s » : %s");

namespace {

const QString ExtensionCopie = QStringLiteral(".mxcfg");

// Without an application identity the reference is 0.0, and no copy can then be both below it and
// above 0.0, so the search finds nothing.
TypeVersion VersionReference() {
  TypeVersion v;
  QString nom, composant;
  if (!IdentiteApplication(v, nom, composant)) v = TypeVersion::Creer({0, 0});
  return TypeVersion::Tronquer(v, 2);
}

// One part of a copy's name: an integer from 0 to 255, leading spaces allowed.
bool LireNumero(QString texte, uint8_t& numero) {
  while (texte.startsWith(u' ')) texte.remove(0, 1);
  bool ok = false;
  const int v = texte.toInt(&ok, 10);
  // toInt tolerates blanks around the number, so the comparison with the trimmed text is what
  // refuses "5 ".
  if (!ok || texte.trimmed() != texte || v < 0 || v > 255) return false;
  numero = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

QString TRecuperateurConfiguration::DossierConfigurations() {
  QString dossier = RepertoireDonneesCommunesApplication() + QStringLiteral("Corvane");
  TypeVersion version;
  QString nom, composant;
  if (IdentiteApplication(version, nom, composant)) dossier += u'/' + nom + u'/' + composant;
  return QDir::cleanPath(QFileInfo(dossier).absoluteFilePath());
}

QString TRecuperateurConfiguration::CheminCopie() {
  const TypeVersion v = VersionReference();
  // The space that "%2d" puts before a one-digit minor number is the one LireNumero skips when the
  // name is read back.
  return DossierConfigurations() + u'/' +
         Format(QStringLiteral("%d-%2d%s"),
                {static_cast<int>(v.Numeros[0]), static_cast<int>(v.Numeros[1]), ExtensionCopie});
}

bool TRecuperateurConfiguration::TrouverCopiePrecedente(QString& chemin) {
  chemin.clear();
  const TypeVersion reference = VersionReference();
  const TypeVersion zero = TypeVersion::Creer({0, 0});
  TypeVersion meilleure;
  const QDir dossier(DossierConfigurations());
  const QFileInfoList entrees = dossier.entryInfoList(
      {u'*' + ExtensionCopie}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
  for (const QFileInfo& f : entrees) {
    QString nom = f.fileName();
    nom.truncate(nom.lastIndexOf(u'.'));
    const qsizetype tiret = nom.indexOf(u'-');
    if (tiret < 0) continue;
    uint8_t majeur = 0, mineur = 0;
    if (!LireNumero(nom.left(tiret), majeur) || !LireNumero(nom.mid(tiret + 1), mineur)) continue;
    const TypeVersion v = TypeVersion::Creer({majeur, mineur});
    if (!TypeVersion::Inferieur(v, reference) || !TypeVersion::Superieur(v, zero)) continue;
    // "21-0" and "21- 0" both read as 21.0; the first in name order is kept.
    if (!chemin.isEmpty() && !TypeVersion::Superieur(v, meilleure)) continue;
    // Tested before the candidate is recorded, so a refused file does not hide an older copy that
    // passes.
    if (!FichierPartageDeConfiance(f.absoluteFilePath())) continue;
    meilleure = v;
    chemin = f.absoluteFilePath();
  }
  return !chemin.isEmpty();
}

void TRecuperateurConfiguration::Sauvegarder(const QDomDocument& document) {
  const QString chemin = CheminCopie();
  QString erreur;
  if (!QDir().mkpath(QFileInfo(chemin).absolutePath()) ||
      !EnregistrerDocumentXML(document, chemin, &erreur)) {
    throw EInOutError(
        Format(LoadResString(RecuperateurConfiguration_RS_CopieImpossible_SS), {chemin, erreur}));
  }
  // Others must be able to trust the copy: writable by its owner only.
  QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
}

QDomDocument TRecuperateurConfiguration::ChargerConfigurationPrecedente() {
  QString chemin;
  if (!TrouverCopiePrecedente(chemin)) return {};
  QDomDocument document;
  QString raison;
  // When the chosen copy cannot be read the result is a null document; the search is not resumed
  // with an older copy.
  if (LireDocumentParametres(chemin, TailleMaxFichierParametres, document, raison) !=
      TResultatLectureParametres::Lu)
    return {};
  return document;
}
