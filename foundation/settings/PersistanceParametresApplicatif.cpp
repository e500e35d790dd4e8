/*
 * Loads, keeps and saves the settings document. The constructor reads the file; when that fails,
 * work goes on with an empty document, and section lookups can fall back on the retriever's older
 * copy. FFichierNonLu remembers that the file on disk is not what FDocument holds, and Enregistrer
 * then moves such a file aside before writing, or gives up. Changes to sections stay in memory
 * until Enregistrer.
 */
#include "foundation/settings/PersistanceParametresApplicatif.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/application/ContexteApplication.h"
#include "foundation/xml/DocumentXML.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"
#include "foundation/settings/ParametresApplicatif_p.h"
#include "foundation/time/Horloge.h"
#include "foundation/xml/XMLFormateur.h"
#include "foundation/xml/XMLUtils.h"

// Charger passes the class's constant; this keeps it equal to the limit meant for the older copies
// too.
static_assert(TPersistanceParametresApplicatif::TailleMaxFichier == TailleMaxFichierParametres);

KR_RESOURCESTRING(PersistanceParametresApplicatif_RS_ErreurLecture, "Erreur Lecture Fichier XML");
KR_RESOURCESTRING(PersistanceParametresApplicatif_RS_RootInvalide, "root invalide");
KR_RESOURCESTRING(PersistanceParametresApplicatif_RS_FichierTropGrand_D, "fichier trop volumineux (plus de %d Mo)");
KR_RESOURCESTRING(PersistanceParametresApplicatif_RS_FichierMisDeCote, "Fichier de paramètres illisible");
KR_RESOURCESTRING(
    PersistanceParametresApplicatif_RS_FichierMisDeCote_SSS,
    "Le fichier de paramètres « %s » est illisible (%s) ; il a été mis de côté sous le nom « %s ».");
KR_RESOURCESTRING(PersistanceParametresApplicatif_RS_NonLuAuChargement, "fichier non lu au chargement");
KR_RESOURCESTRING(PersistanceParametresApplicatif_RS_EnregistrementRefuse, "Paramètres non enregistrés");
KR_RESOURCESTRING(
    PersistanceParametresApplicatif_RS_EnregistrementRefuse_SS,
    "Le fichier de paramètres « %s » n'a pas été lu (%s) et n'a pas pu être mis de côté : "
    "les paramètres ne sont pas enregistrés, pour ne pas le remplacer.");

namespace {

const QString Racine = QStringLiteral("ROOT");
const QString AttributVersion = QStringLiteral("VERSION");

}  // namespace

// The caller's document is reset first and filled only at the last step, so every failure leaves
// it null. Illisible and Corrompu are kept apart because Charger moves only a corrupt file aside.
// Absent gives no reason text.
TResultatLectureParametres LireDocumentParametres(const QString& chemin, qint64 tailleMax,
                                                  QDomDocument& document, QString& raison) {
  document = QDomDocument();
  QFile f(chemin);
  if (!f.exists()) return TResultatLectureParametres::Absent;
  if (!f.open(QIODevice::ReadOnly)) {
    raison = f.errorString();
    return TResultatLectureParametres::Illisible;
  }
  // A file of exactly the limit is accepted. With the 16 * 1024 * 1024 limit, the division gives
  // 16 for the message.
  if (f.size() > tailleMax) {
    raison = Format(LoadResString(PersistanceParametresApplicatif_RS_FichierTropGrand_D),
                    {static_cast<qint64>(tailleMax / (1024 * 1024))});
    return TResultatLectureParametres::Illisible;
  }
  // What the file holds, up to the limit: a buffer of the limit's size for every small file
  // would cost more than the whole load.
  const QByteArray octets = f.read(std::min(f.size(), tailleMax));
  // The returned bytes alone cannot tell a failed read from an empty file; the error state can.
  if (f.error() != QFileDevice::NoError) {
    raison = f.errorString();
    return TResultatLectureParametres::Illisible;
  }
  QDomDocument lu;
  try {
    lu = ChargerDocumentXML(octets);
  } catch (const EErreurXMLTropVolumineux& e) {
    // Too costly to load, though under the size limit (dense elements and attributes cost far
    // more in memory than in the file): not damaged, and the reason says which limit it passed.
    raison = e.Message();
    return TResultatLectureParametres::Illisible;
  } catch (const EErreurXML& e) {
    raison =
        LoadResString(PersistanceParametresApplicatif_RS_ErreurLecture) + QStringLiteral(" : ") + e.Message();
    return TResultatLectureParametres::Corrompu;
  }
  // The comparison is case-sensitive, and a document without a root element fails it too.
  if (lu.documentElement().tagName() != Racine) {
    raison = LoadResString(PersistanceParametresApplicatif_RS_RootInvalide);
    return TResultatLectureParametres::Corrompu;
  }
  document = lu;
  return TResultatLectureParametres::Lu;
}

QDomDocument NouveauDocumentParametres() {
  QDomDocument d = NouveauDocumentXML();
  d.appendChild(d.createProcessingInstruction(QStringLiteral("xml"),
                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
  // Without this root, GetRacine would give a null element and ObtenirSection would have no parent
  // for its sections.
  d.appendChild(d.createElement(Racine));
  return d;
}

TPersistanceParametresApplicatif::TPersistanceParametresApplicatif(
    const QString& fichier, IPtr<IRecuperateurConfiguration> recuperateur)
    : TObjetInterfacable(true), FRecuperateur(std::move(recuperateur)), FFichierConfiguration(fichier) {
  Charger();
}

QString TPersistanceParametresApplicatif::FichierConfiguration() {
  // An empty path given to the constructor is resolved here once, then kept for every later load
  // and save.
  if (FFichierConfiguration.isEmpty())
    FFichierConfiguration =
        RepertoireExecutableApplication() + NomExecutableApplication() + QStringLiteral(".xcfg");
  return FFichierConfiguration;
}

void TPersistanceParametresApplicatif::Charger() {
  QDomDocument lu;
  QString raison;
  // Set before reading, so that every outcome but Lu, an exception included, leaves the file
  // marked as not loaded.
  FFichierNonLu = true;
  switch (LireDocumentParametres(FichierConfiguration(), TailleMaxFichier, lu, raison)) {
    case TResultatLectureParametres::Lu:
      FDocument = lu;
      FFichierNonLu = false;
      // The retriever is not asked when the file could be read.
      return;
    case TResultatLectureParametres::Corrompu:
      (void)MettreDeCote(raison);  // when it stays, the next save moves it or refuses
      break;
    case TResultatLectureParametres::Absent:
      // Needed although nothing was read: if a file appears at this path before the next save, it
      // is moved aside or the save is refused with this reason.
      raison = LoadResString(PersistanceParametresApplicatif_RS_NonLuAuChargement);
      break;
    case TResultatLectureParametres::Illisible:  // left alone: it may read again later
      break;
  }
  FRaisonNonLu = raison;
  FDocument = NouveauDocumentParametres();
  FDocumentPrecedent = QDomDocument();
  if (FRecuperateur) {
    // A failing retriever must not prevent loading: the older copy stays null and ChercherSection
    // skips it.
    try {
      FDocumentPrecedent = FRecuperateur->ChargerConfigurationPrecedente();
    } catch (const Exception&) {
      FDocumentPrecedent = QDomDocument();
    }
  }
}

bool TPersistanceParametresApplicatif::MettreDeCote(const QString& raison) {
  const QString fichier = FichierConfiguration();
  const QString base = fichier + QStringLiteral(".corrompu-") +
                       Maintenant().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
  QString cible = base;
  // When the base name is taken, "-1" is tried, then "-2", up to "-999". If that one is taken as
  // well, QFile::rename fails, since it does not overwrite, and the file stays where it is.
  for (int n = 1; QFileInfo::exists(cible) && n < 1000; ++n) cible = base + u'-' + QString::number(n);
  if (!QFile::rename(fichier, cible)) return false;
  // The journal is optional; without one the move still counts as done.
  if (const auto journaux = GetJournauxEvenements()) {
    journaux->AjouterEvenement(CategorieJournalInterne, LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                               LoadResString(PersistanceParametresApplicatif_RS_FichierMisDeCote),
                               Format(LoadResString(PersistanceParametresApplicatif_RS_FichierMisDeCote_SSS),
                                      {fichier, raison, cible}),
                               1);
  }
  return true;
}

// True means that the path is free to be written. An unreadable file, left alone by Charger, gets
// its first move here; a corrupt one whose move failed gets another try.
bool TPersistanceParametresApplicatif::EcarterFichierNonLu() {
  if (!FFichierNonLu) return true;
  const QString fichier = FichierConfiguration();
  // QFileInfo::exists follows links and is false for a dangling one; the isSymLink test keeps such
  // a link from passing as an absent file.
  if (const QFileInfo f(fichier); !f.exists() && !f.isSymLink()) return true;
  if (MettreDeCote(FRaisonNonLu)) return true;
  if (const auto journaux = GetJournauxEvenements()) {
    journaux->AjouterEvenement(CategorieJournalInterne, LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                               LoadResString(PersistanceParametresApplicatif_RS_EnregistrementRefuse),
                               Format(LoadResString(PersistanceParametresApplicatif_RS_EnregistrementRefuse_SS),
                                      {fichier, FRaisonNonLu}),
                               1);
  }
  return false;
}

bool TPersistanceParametresApplicatif::Enregistrer() {
  try {
    TypeVersion version;
    QString nom, composant;
    // Without a known identity the save goes on and the root's "VERSION" is left as it was.
    if (IdentiteApplication(version, nom, composant))
      ModifierAttribut(GetRacine(), AttributVersion, TypeVersion::EnChaine(version));
    const QString fichier = FichierConfiguration();
    if (!QDir().mkpath(QFileInfo(fichier).absolutePath())) return false;
    // Has to come before the write, which would otherwise replace settings that were never loaded.
    if (!EcarterFichierNonLu()) return false;
    if (!EnregistrerDocumentXML(FDocument, fichier)) return false;
    // From here on the file holds FDocument, so later saves overwrite it directly. After a failed
    // write the flag stays true, and the next save checks the path again.
    FFichierNonLu = false;
  } catch (const Exception&) {
    return false;
  }
  if (FRecuperateur) {
    try {
      FRecuperateur->Sauvegarder(FDocument);
    } catch (const Exception&) {
      // the copy is a convenience for a later version: its failure is not the save's
    }
  }
  return true;
}

// QDom nodes share their data, so edits through this element change FDocument. Once Charger has
// replaced FDocument, elements obtained earlier no longer belong to what is saved.
QDomElement TPersistanceParametresApplicatif::GetRacine() { return FDocument.documentElement(); }

bool TPersistanceParametresApplicatif::ChercherSection(const QString& tag, QDomElement& element,
                                                       bool& depuisCopie, int& version) {
  element = QDomElement();
  depuisCopie = false;
  version = 0;
  // The order gives the current document priority; the older copy is searched only for a section
  // missing from it.
  const QDomDocument* documents[] = {&FDocument, &FDocumentPrecedent};
  for (const QDomDocument* d : documents) {
    const QDomElement racine = d->documentElement();
    if (racine.isNull()) continue;
    const QDomNode n = SelectionnerNoeud(racine, tag);
    if (!n.isElement()) continue;
    element = n.toElement();
    bool ok = false;
    version = element.attribute(AttributVersion).toInt(&ok, 10);
    // "3" gives 3, while a missing attribute or "2.1" gives 1. A written "0" is a valid number and
    // stays 0.
    if (!ok) version = 1;
    // An element found in the copy belongs to FDocumentPrecedent, so changes made to it are not
    // written by Enregistrer.
    depuisCopie = d == &FDocumentPrecedent;
    return true;
  }
  return false;
}

QDomElement TPersistanceParametresApplicatif::ObtenirSection(const QString& tag, int version,
                                                             bool remplacer) {
  const QDomElement racine = GetRacine();
  // Looks only in the current document: a section present just in the older copy is created empty
  // here, and its content is not carried over.
  QDomNode n = SelectionnerNoeud(racine, tag);
  if (!n.isNull() && remplacer) {
    // Removed with its layout whitespace, so that recreating it each save does not add a line.
    TXMLFormateur::SupprimerElement(n);
    n = QDomNode();
  }
  if (n.isNull()) n = TXMLFormateur::AjouterElement(racine, tag, -1);
  QDomElement e = n.toElement();
  // With version 0 a kept section retains its "VERSION", and a new one has none, which
  // ChercherSection reads as 1.
  if (!e.isNull() && version != 0) ModifierAttribut(e, AttributVersion, version);
  return e;
}
