/*
 * Copies the user base from the side that holds it to the side that asks, through one command used
 * at both ends. The asker sends Partiel; on the holder, Traiter fills the command's buffer from
 * the registered base and SerialiserReponse sends it back; AppliquerReponse then reads it into the
 * asker's own base. TRecuperationBaseUtilisateurs drives this exchange synchronously and reduces
 * its outcome to a bool.
 */
#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"

#include "bases/utilisateurs/I_GestionNetBaseUtilisateurs.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"

namespace {

// Stream values go through the binary formatter only, so an answer in another format raises a read
// error, when it is written as well as when it is read.
IBinaryFormatter* Binaire(IFormatter* formatter) {
  auto* binaire = dynamic_cast<IBinaryFormatter*>(formatter);
  if (!binaire) throw TCustomFormatter::ErreurLecture();
  return binaire;
}

}  // namespace

TCommandeRecupererBaseUtilisateurs::TCommandeRecupererBaseUtilisateurs(TLiee lien, bool partiel)
    : TCommandeReseauBaseUtilisateurs(lien), Partiel(partiel) {
  SetReponseAttendueParDefaut(true);
  (void)Flux();
}

QBuffer& TCommandeRecupererBaseUtilisateurs::Flux() {
  if (!FFlux) {
    FFlux = std::make_unique<QBuffer>();
    FFlux->open(QIODevice::ReadWrite);
  }
  return *FFlux;
}

void TCommandeRecupererBaseUtilisateurs::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseauBaseUtilisateurs::SerialiserRequete(formatter, format);
  formatter->EcrireBool(Partiel);
}

void TCommandeRecupererBaseUtilisateurs::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseauBaseUtilisateurs::DeserialiserRequete(formatter, format);
  formatter->LireBool(Partiel);
}

void TCommandeRecupererBaseUtilisateurs::SerialiserReponse(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseauBaseUtilisateurs::SerialiserReponse(formatter, format);
  formatter->EcrireBool(Partiel);
  Binaire(formatter)->EcrireFlux(&Flux());
}

void TCommandeRecupererBaseUtilisateurs::DeserialiserReponse(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseauBaseUtilisateurs::DeserialiserReponse(formatter, format);
  formatter->LireBool(Partiel);
  QBuffer& flux = Flux();
  // Clearing the bytes does not move the device's position: without the seek, a reused buffer
  // would take the new bytes at the old offset.
  flux.buffer().clear();
  flux.seek(0);
  Binaire(formatter)->LireFlux(&flux);
}

IPtr<IResultat> TCommandeRecupererBaseUtilisateurs::Traiter() {
  const IPtr<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
  if (!gestion) return IPtr<IResultat>(::Creer<TErreur>(LoadResString(RecuperationBaseUtilisateurs_RS_BaseAbsente)));
  QBuffer& flux = Flux();
  flux.buffer().clear();
  flux.seek(0);
  gestion->EcrireDansFlux(&flux, Partiel);
  return {};
}

IPtr<IResultat> TCommandeRecupererBaseUtilisateurs::AppliquerReponse() {
  const IPtr<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
  if (!gestion) return IPtr<IResultat>(::Creer<TErreur>(LoadResString(RecuperationBaseUtilisateurs_RS_BaseAbsente)));
  gestion->LireDepuisFlux(&Flux(), Partiel);
  return {};
}

bool TRecuperationBaseUtilisateurs::RecupererBaseUtilisateurs(bool aRecreer) {
  const IPtr<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
  // The same flag travels as Partiel, so a recreated base asks for the partial stream. The local
  // base is replaced before the request is sent, hence a failed request leaves the new base in
  // place, not the former content.
  if (aRecreer && gestion) {
    gestion->LibererBase();
    gestion->CreerBase();
  }
  auto* commande = ::Creer<TCommandeRecupererBaseUtilisateurs>(TCommandeReseauBaseUtilisateurs::TLiee{}, aRecreer);
  try {
    const IPtr<IResultat> resultat = commande->Executer(&TComportementSynchrone::Classe());
    const IPtr<IResultat> traite = commande->ResultatTraiter();
    // Either result may carry the error, so both are tested; a null result counts as success.
    bool ok = !(resultat && resultat->EstErreur()) && !(traite && traite->EstErreur());
    if (ok) {
      const IPtr<IResultat> applique = commande->AppliquerReponse();
      ok = !(applique && applique->EstErreur());
    }
    commande->Free();
    return ok;
  } catch (const std::exception&) {
    commande->Free();
    return false;
  }
}

void EnregistrerRecuperationBaseUtilisateurs() { TCommandeRecupererBaseUtilisateurs::DeclarerMetaInfoClasse(); }
