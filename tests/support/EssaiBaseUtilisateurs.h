#pragma once
// What the tests of the user base over real ".profils" files share: a temporary folder, a
// manager of the test configuration over a file of that folder (its base created), the file's
// bytes, the user-base stream written and read through memory, and a user looked up by name.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "support/InstanciateurBaseUTITest.h"

class TEssaiBaseUtilisateurs : public ::testing::Test {
 protected:
  // A manager over `nom` (no file when empty), of the test configuration unless told otherwise.
  static IPtr<TGestionBaseUtilisateurs> Gestion(const QString& nom, IPtr<TInstanciateurBaseUTI> instanciateur = {}) {
    if (!instanciateur) instanciateur = IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>());
    IPtr<TGestionBaseUtilisateurs> g(Creer<TGestionBaseUtilisateurs>(instanciateur, nom));
    g->CreerBase();
    return g;
  }
  [[nodiscard]] QString Chemin(const QString& nom = QStringLiteral("utilisateurs.profils")) const {
    return FDossier.filePath(nom);
  }
  // The bytes of a file (empty when it cannot be read).
  static QByteArray LireFichier(const QString& nom) {
    QFile f(nom);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QByteArray Flux(TGestionBaseUtilisateurs& g, bool partiel) {
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    g.EcrireDansFlux(&flux, partiel);
    return flux.data();
  }
  static void Lire(TGestionBaseUtilisateurs& g, const QByteArray& octets, bool partiel) {
    QBuffer flux;
    flux.setData(octets);
    flux.open(QIODevice::ReadOnly);
    g.LireDepuisFlux(&flux, partiel);
  }
  static uint32_t Utilisateur(TBaseXiUtilisateurs& b, const QString& nom) {
    TypeUtilisateur cle;
    cle.NomUtilisateur = nom;
    return b.XiUtilisateur->IndexNom()->ChercherNumero(cle);
  }

  QTemporaryDir FDossier;
};
