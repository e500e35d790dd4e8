/*
 * Fills an application context, creates its three folders, then publishes it in the extension
 * dictionary until destruction. The context is complete before it is registered, so whoever finds
 * it there sees final values.
 */
#include "support/ContexteApplicationTest.h"

#include <QDir>

TContexteApplicationTest::TContexteApplicationTest(const QList<uint8_t>& version)
    : FContexte(Creer<TContexteApplication>()) {
  FContexte->NomExecutable = QStringLiteral("RelaisTest");
  FContexte->RepertoireExecutable = Dossier(QStringLiteral("exe"));
  FContexte->RepertoireDonneesUtilisateur = Dossier(QStringLiteral("utilisateur"));
  FContexte->RepertoireDonneesCommunes = Dossier(QStringLiteral("commun"));
  // An empty version only clears this flag; the name and component below are filled in all cases.
  FContexte->AvecIdentite = !version.isEmpty();
  FContexte->Version = TypeVersion::Creer(version);
  FContexte->Nom = QStringLiteral("Relais");
  FContexte->Composant = QStringLiteral("VEL");
  for (const char* d : {"exe", "utilisateur", "commun"}) QDir().mkpath(Dossier(QString::fromLatin1(d)));
  TSingletonDictionnaireExtensions::AjouterExtension(IContexteApplication::IID,
                                                     IPtr<IContexteApplication>(FContexte));
}

TContexteApplicationTest::~TContexteApplicationTest() {
  TSingletonDictionnaireExtensions::SupprimerExtension(IContexteApplication::IID);
}

// An empty name gives the temporary root itself, while "exe" gives the "exe" folder inside it.
QString TContexteApplicationTest::Dossier(const QString& sousDossier) const {
  return sousDossier.isEmpty() ? FDossier.path() : FDossier.filePath(sousDossier);
}
