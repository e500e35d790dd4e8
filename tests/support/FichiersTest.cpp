/*
 * Writes and reads whole test files in one call each, reporting write failures as non-fatal test
 * expectations.
 */
#include "support/FichiersTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString EcrireFichier(const QString& chemin, const QByteArray& contenu) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
  EXPECT_EQ(f.write(contenu), contenu.size());
  return chemin;
}

QByteArray LireFichier(const QString& chemin) {
  QFile f(chemin);
  // The marker lets a test tell an unreadable file from an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}
