#pragma once
// The rows of the connected-users page and the texts of their cells. A row is a TCP connection
// of the server or a client seen only by UDP presence; the clients that reach the data server
// through a relay are child rows of that relay. The table keeps its rows in display order: TCP
// rows first, each relay followed by its children, then the UDP rows. Main thread only.

#include <QString>
#include <cstdint>
#include <vector>

#include "communication/transport/TypesConnexion.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/net/Type_CommIp.h"
#include "foundation/time/KrDateTime.h"

struct TypeClientIP;

KR_RESOURCESTRING(UtilisateursConnectes_RS_ChoixBase, "Choix d'une base");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Connecte, "Connecté");
KR_RESOURCESTRING(UtilisateursConnectes_RS_ChargementBase, "Chargement base en cours ...");
KR_RESOURCESTRING(UtilisateursConnectes_RS_ModeExclusif, "Connecté en mode exclusif");
KR_RESOURCESTRING(UtilisateursConnectes_RS_ConsultationTemporaire, "En consultation temporaire");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Modification, "Connecté en modification");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Consultation, "Connecté en consultation");
KR_RESOURCESTRING(UtilisateursConnectes_RS_ConnexionEnCours, "Connexion en cours");
KR_RESOURCESTRING(UtilisateursConnectes_RS_NonDisponible, "Non disponible");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Annee, "Année %s");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Archive, "Archive du %s");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Sauvegarde, "Sauvegarde du %s");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Administratif, "Administratif");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Enseignant, "Enseignant");
KR_RESOURCESTRING(UtilisateursConnectes_RS_VieScolaire, "Vie scolaire");
KR_RESOURCESTRING(UtilisateursConnectes_RS_RelaisAucune, "Relais (aucune connexion)");
KR_RESOURCESTRING(UtilisateursConnectes_RS_RelaisUne, "Relais (1 connexion)");
KR_RESOURCESTRING(UtilisateursConnectes_RS_RelaisPlusieurs, "Relais (%d connexions)");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Relais, "Relais");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Jours, "%0:d jours");
KR_RESOURCESTRING(UtilisateursConnectes_RS_Jour, "%0:d jour");
KR_RESOURCESTRING(UtilisateursConnectes_RS_HintVerrou,
                  "L'état de la connexion de ce client empêche le passage en mode exclusif");

// One shown row.
struct TypeAffUtilisateurConnecte {
  uint32_t IdentConnexion = 0;
  uint32_t IdentConnexionParent = 0;
  bool Affiche = true;
  bool Deploye = true;
  TypeDefinitionProtocole Protocole = TypeDefinitionProtocole::TCP;
  TypeGenreProcess GenreClient = GP_Inconnu;
  TypeStatutConnection Statut = NonAutorise;
  QString Poste;
  QString StrIdentite;
  QString StrBase;
  TypeGenreBaseDemandee GenreBaseDemandee = GBD_Nul;
  uint8_t GenreUtilisateur = 0;
  TDateTime HeureConnexion = 0;
  int32_t TailleRecu = 0;
  int32_t TailleTotale = 0;
  bool ModeExclusif = false;
  bool ModeExclusifVerrouille = false;

  [[nodiscard]] bool EstRacine() const { return IdentConnexion == IdentConnexionParent; }
  [[nodiscard]] bool EstTcp() const { return Protocole == TypeDefinitionProtocole::TCP; }
};

class TAffichageListeUtilisateurConnecte {
 public:
  void Vider();
  // Adds a row (shown and expanded); the display order is kept.
  void Ajouter(TypeAffUtilisateurConnecte ligne);
  // Rows shown (1 to NombreAffiches), in display order.
  [[nodiscard]] int NombreAffiches() const;
  // The row shown at that position (from 1); null when there is none.
  [[nodiscard]] const TypeAffUtilisateurConnecte* LigneAffichee(int position) const;
  // The row of that ident; null when there is none.
  [[nodiscard]] const TypeAffUtilisateurConnecte* LigneParIdent(uint32_t ident) const;
  // The children of a TCP row (the rows behind it); none for another row.
  [[nodiscard]] std::vector<const TypeAffUtilisateurConnecte*> Enfants(const TypeAffUtilisateurConnecte& ligne) const;
  // Inverts a relay row's expansion and shows or hides its children; false for another row.
  bool BasculerDeploiement(uint32_t ident);

  // The server was in exclusive mode at the fill.
  bool ServeurEnModeExclusif = false;

 private:
  [[nodiscard]] std::vector<const TypeAffUtilisateurConnecte*> Affichees() const;
  std::vector<TypeAffUtilisateurConnecte> FLignes;  // display order
};

// A row from a connection record of the server (TCP) or of the presence list (UDP).
[[nodiscard]] TypeAffUtilisateurConnecte LigneDepuisClient(const TypeClientIP& client, bool presence);
// The machine text of a record: "host : port" or "address:port"; only the address or host for
// a connection behind a relay.
[[nodiscard]] QString PosteClient(const TypeClientIP& client);

// The texts of the cells. `nombreEnfants` counts a relay's children; `maintenant` is the time
// the duration is measured to.
[[nodiscard]] QString IdentiteAffichee(const TypeAffUtilisateurConnecte& ligne);
[[nodiscard]] QString TexteEtatConnexion(const TypeAffUtilisateurConnecte& ligne, bool serveurEnModeExclusif);
// True when the state cell shows the loading bar instead of a text.
[[nodiscard]] bool AvecBarreChargement(const TypeAffUtilisateurConnecte& ligne);
// Pixels of a `largeur`-wide bar that show `recu` of `total` (0 to largeur).
[[nodiscard]] int LargeurBarreChargement(int32_t recu, int32_t total, int largeur);
[[nodiscard]] QString TexteBase(const TypeAffUtilisateurConnecte& ligne);
[[nodiscard]] QString TexteMode(const TypeAffUtilisateurConnecte& ligne);
[[nodiscard]] QString TexteNomUtilisateur(const TypeAffUtilisateurConnecte& ligne, int nombreEnfants);
[[nodiscard]] QString TexteDuree(const TypeAffUtilisateurConnecte& ligne, TDateTime maintenant);
// The time of day of a duration, hours, minutes and seconds with the locale's separator.
[[nodiscard]] QString TexteHeureDuree(TDateTime duree);
