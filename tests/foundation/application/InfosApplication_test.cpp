#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "foundation/application/InfosApplication.h"
#include "foundation/kernel/ObjetInterfacable.h"

TEST(InfosApplication, DossierDeLExecutableOuDossierDeDonnees) {
  QTemporaryDir d;
  const QByteArray avant = qgetenv(KVariableDossierDonnees);
  qunsetenv(KVariableDossierDonnees);
  FinaliserInfosApplication();  // forget what an earlier test computed

  const QString dossier = RepertoireApplication();
  EXPECT_EQ(dossier, QCoreApplication::applicationDirPath() + u'/');
  qputenv(KVariableDossierDonnees, QFile::encodeName(d.path()));
  EXPECT_EQ(RepertoireApplication(), dossier);  // computed once and kept

  FinaliserInfosApplication();
  EXPECT_EQ(RepertoireApplication(), d.path() + u'/');

  if (avant.isNull())
    qunsetenv(KVariableDossierDonnees);
  else
    qputenv(KVariableDossierDonnees, avant);
  FinaliserInfosApplication();
}
