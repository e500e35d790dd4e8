#pragma once
// The user-base manager TGestionBaseUtilisateurs: it owns the live user base (the tables and
// the persistent base) and offers it as IGestionBaseUtilisateurs and IGestionNetBaseUtilisateurs.
// The base is built by an instantiator (TInstanciateurBaseUTI and descendants), which installs
// the initial-articles managers; the manager gives the base its lock-result handler
// (TGestionnaireResultatVerrouillageFichierUTI).
//
// Ownership: the manager is reference counted (free-on-zero) and frees its base at its end;
// the instantiator is held by reference. Main thread only.

#include <QString>
#include <memory>

#include "bases/utilisateurs/I_GestionNetBaseUtilisateurs.h"
#include "bases/utilisateurs/InstanciateurBaseUTI.h"
#include "bases/utilisateurs/NetBaseUtilisateurs.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_LectureImpossible_S, "Lecture de la base utilisateurs %s impossible");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_ErreurRelecture, "Erreur relecture fichier profils suite à remplacement");

class TGestionBaseUtilisateurs : public TObjetInterfacable,
                                 public virtual IGestionBaseUtilisateurs,
                                 public virtual IGestionNetBaseUtilisateurs {
 public:
  // A non-empty file name is made absolute against the executable's folder.
  TGestionBaseUtilisateurs(const IPtr<TInstanciateurBaseUTI>& instanciateur, const QString& nomFichier);
  ~TGestionBaseUtilisateurs() override;
  KR_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs, IGestionNetBaseUtilisateurs)

  TBaseXiUtilisateurs* BaseXi() override { return FBaseXi.get(); }
  TNetBaseUtilisateurs* NetBase() override { return FNetBase; }
  QString GetNomFichier() override { return FNomFichier; }
  void SetNomFichier(const QString& nom) override { FNomFichier = nom; }
  void CreerBase() override;
  void LibererBase() override;
  void CreerBaseTemporaire(std::unique_ptr<TBaseXiUtilisateurs>& baseXi, TNetBaseUtilisateurs*& netBase) override;
  bool Ouvrir(bool enregistrerApres) override;
  void EcrireDansFlux(QIODevice* flux, bool partiel) override;
  void LireDepuisFlux(QIODevice* flux, bool partiel) override;
  bool Remplacer(const QString& nom) override;
  bool Enregistrer() override;
  void FusionnerDepuisFlux(IBinaryFormatter* formatter) override;
  QIODevice* GetFluxFichier() override;

  // Opens the existing file with the given mode; on failure the message (the lock's, or
  // "Lecture de la base utilisateurs %s impossible") and false.
  bool OuvrirFichier(const QString& nom, TypeModeOuvertureFichier mode, QString& message);

 private:
  IPtr<TInstanciateurBaseUTI> FInstanciateur;
  QString FNomFichier;
  std::unique_ptr<TBaseXiUtilisateurs> FBaseXi;
  TNetBaseUtilisateurs* FNetBase = nullptr;
};
