#pragma once
// The server endpoint's interface, as the orders below the endpoints call it back. The server
// endpoint publishes its implementation in the extension dictionary.

#include <QString>
#include <cstdint>

#include "communication/endpoints/I_ParametresConnexionServeur.h"
#include "communication/transport/TypesConnexion.h"
#include "foundation/kernel/DictionnaireExtensions.h"

class TPublisherServeur;
class TXiClientConnecte;
class TXiClientPresent;
struct TypeClientIP;

// The census of a server's logged-in connections by kind of process.
struct TypeRecensementConnexions {
  uint32_t NbServeurs = 0;
  uint32_t NbServeursHttp = 0;
  uint32_t NbServicesWeb = 0;
  uint32_t NbRelais = 0;
  uint32_t NbUtilisateurs = 0;
};

class IServeur : public virtual IParametresConnexionServeur {
 public:
  KR_INTERFACE("{4BB83311-72B8-4400-A065-56720087C40D}");
  // A connection loaded a base (`etat` non-zero, the base's name) or unloaded it (0, empty name).
  virtual void ModifierChargementBase(uint32_t identConnexion, uint8_t etat, const QString& nomBase) = 0;
  // Either transport is active.
  [[nodiscard]] virtual bool EstActif() = 0;
  // The logged-in connections (status below 3) of the server's own profile, by kind.
  [[nodiscard]] virtual TypeRecensementConnexions CompterConnexionsProfil() = 0;
  [[nodiscard]] virtual uint32_t GetIdentProfilServeur() = 0;
  virtual void SetIdentProfilServeur(uint32_t ident) = 0;
  [[nodiscard]] virtual bool GetActivationTCP() = 0;
  virtual void SetActivationTCP(bool valeur) = 0;
  // Opens the transports asked for (GetActivationUDP, GetActivationTCP); true when one is active.
  virtual bool Activer() = 0;
  // Closes the transports (1 UDP, 2 TCP, 0 both) with the reason their peers receive.
  virtual void Desactiver(uint8_t raison, uint8_t transports, bool force) = 0;
  // Sends CM_DECONNEXION with the reason (none for 0) and closes a direct connection.
  virtual void DeconnecterClient(int32_t identConnexion, uint8_t raison) = 0;
  // Whether some connection of that user (kind 0) is logged in.
  [[nodiscard]] virtual bool UtilisateurConnecte(uint32_t identUtilisateur) = 0;
  // The listening ports back to the first values given.
  virtual void RestaurerPortsServeur() = 0;
  // The publisher of the server's events (owned by the server).
  [[nodiscard]] virtual TPublisherServeur& GetPublisherServeur() = 0;
  // The TCP transport's connections and the UDP transport's present clients (owned by the
  // transports); null when the transport is not there.
  [[nodiscard]] virtual TXiClientConnecte* GetClientsConnectes() = 0;
  [[nodiscard]] virtual TXiClientPresent* GetClientsPresents() = 0;
  // The TCP transport's exclusive-mode flag.
  [[nodiscard]] virtual bool GetModeExclusif() = 0;
  // Its lock: some logged-in connection holds the exclusive-mode lock.
  [[nodiscard]] virtual bool GetModeExclusifVerrouille() = 0;
  // The application name of the endpoint (cut to its record's size).
  virtual void SetNomApplication(const QString& nom) = 0;
  // Clears the exclusive-mode lock of a connection (of all for 0); the server's own lock is
  // worked out again and announced.
  virtual void QuitterModeExclusifClient(int32_t identConnexion) = 0;
  // The ports the endpoint was given (the transports' local ports).
  [[nodiscard]] virtual QString GetPortUdpServeur() const = 0;
  virtual void SetPortUdpServeur(const QString& port) = 0;
  [[nodiscard]] virtual QString GetPortTcpServeur() const = 0;
  virtual void SetPortTcpServeur(const QString& port) = 0;
  // Writes a connection's server profile into its record (no change notified).
  virtual void AffecterProfilServeurClient(int32_t identConnexion, uint32_t identProfilServeur) = 0;
  // The record of a connection, found by its ident; false when none.
  virtual bool LireClient(int32_t identConnexion, TypeClientIP& client) = 0;
  // Stores the base a connection asked for (the kind and its text).
  virtual void AffecterBaseDemandee(int32_t identConnexion, TypeGenreBaseDemandee genre, const QString& base) = 0;
  // With true, the exclusive-mode announcements that follow carry the validation flag.
  virtual void ValiderModeExclusif(bool valider) = 0;
  // Empties the black list: every address and machine loses its points and suspension.
  virtual void EffacerBlacklist() = 0;
};

// The registered server endpoint; null when none is.
[[nodiscard]] inline IPtr<IServeur> GetServeur() { return GetExtensionAs<IServeur>(); }
