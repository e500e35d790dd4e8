// The settings-file loader over an arbitrary file: load (moving an unreadable file aside),
// find every section, replace one, save.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "FuzzCommun.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"

namespace {

// The folder of the settings file, for the whole run.
const QTemporaryDir& Dossier() {
  static const QTemporaryDir* dossier = [] {
    auto* d = new QTemporaryDir;
    if (!d->isValid()) std::abort();
    return d;
  }();
  return *dossier;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  QDir dossier(Dossier().path());
  for (const QString& nom : dossier.entryList(QDir::Files)) dossier.remove(nom);
  const QString fichier = dossier.filePath(QStringLiteral("Relais.xcfg"));
  {
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(OctetsFuzz(donnees, taille));
  }
  IPtr<TPersistanceParametresApplicatif> p(Creer<TPersistanceParametresApplicatif>(fichier, nullptr));
  const QDomElement racine = p->GetRacine();
  if (racine.isNull()) std::abort();  // a new document when the file did not load
  int vus = 0;
  for (QDomElement e = racine.firstChildElement(); !e.isNull() && vus < 64;
       e = e.nextSiblingElement(), ++vus) {
    QDomElement section;
    bool depuisCopie = false;
    int version = 0;
    try {
      (void)p->ChercherSection(e.tagName(), section, depuisCopie, version);
    } catch (const Exception&) {
      // a tag the path syntax cannot express
    }
  }
  try {
    (void)p->ObtenirSection(QStringLiteral("ParametresConnexionServeur"), 2, true);
  } catch (const Exception&) {
  }
  (void)p->Enregistrer();
  return 0;
}
