#pragma once
// What the network side asks of the user-base manager: creating and freeing the base, its
// file, the user-base stream exchanged with the data server and the merge of a whole image.
// The manager is published in the extension dictionary under this interface and under
// IGestionBaseUtilisateurs.

#include <QIODevice>
#include <QString>
#include <memory>

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"

class TNetBaseUtilisateurs;
class IBinaryFormatter;

class IGestionNetBaseUtilisateurs : public virtual IGestionBaseUtilisateurs {
 public:
  KR_INTERFACE("{783C5CAB-2AAC-4BDD-9289-F35B5E566B7A}");
  // The persistent base (owned by the manager); null when there is none.
  [[nodiscard]] virtual TNetBaseUtilisateurs* NetBase() = 0;
  [[nodiscard]] virtual QString GetNomFichier() = 0;
  virtual void SetNomFichier(const QString& nom) = 0;
  // Asks the instantiator for a new base; a previous base is not freed.
  virtual void CreerBase() = 0;
  // Closes and frees the base and its tables.
  virtual void LibererBase() = 0;
  // A base for one merge, owned by the caller (end the persistent base with Free() before the
  // tables go); the manager's own base is untouched.
  virtual void CreerBaseTemporaire(std::unique_ptr<TBaseXiUtilisateurs>& baseXi, TNetBaseUtilisateurs*& netBase) = 0;
  // Opens (or creates) the manager's file; failures are shown and answered false.
  virtual bool Ouvrir(bool enregistrerApres) = 0;
  // The user-base stream: with `partiel`, the base without its accounts, users, groups and
  // assignments; then the profile state block.
  virtual void EcrireDansFlux(QIODevice* flux, bool partiel) = 0;
  // Reads that stream from its start: with `partiel` the image replaces the tables, without
  // it the image is merged into them; then the profile state block.
  virtual void LireDepuisFlux(QIODevice* flux, bool partiel) = 0;
  // Takes another ".profils" file's contents as the manager's own file.
  virtual bool Remplacer(const QString& nom) = 0;
  virtual bool Enregistrer() = 0;
  virtual void FusionnerDepuisFlux(IBinaryFormatter* formatter) = 0;
  // The open file's stream; null when none.
  [[nodiscard]] virtual QIODevice* GetFluxFichier() = 0;
};

// The registered manager; null when none is.
[[nodiscard]] inline IPtr<IGestionNetBaseUtilisateurs> GetGestionNetBaseUtilisateurs() {
  return GetExtensionAs<IGestionNetBaseUtilisateurs>();
}
