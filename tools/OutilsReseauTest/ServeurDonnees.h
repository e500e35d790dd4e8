#pragma once
// The test data server: a server endpoint over a user base of the kind that replicates its
// changes (a data server's, kind 1). It decides logins itself, as a data server does: the
// identification is read under the login key of each user of the base, the authentication
// checked against the answer it sent, and only an authenticated connection logs in, as that
// user. A security level (1 to 4) may be applied to its black list and presence limiter.
//
// The base holds the supervisor "SPR" (GU_SuperUtilisateur) with the password given, and, when
// another login is given, a standard user of that login with the same password.
//
// The base is held by a user-base manager, which answers the fetch of the user base (the stream
// a relay or a client reads after its login) once published.
//
// Once published it also serves, on the user base's interlocutor, the services that create the
// initial articles of a client's base (profile, user, assignment): each creates the article in
// this server's base and answers its number here; a creation the base refuses raises. They are
// offered to clients of type 16 in the list that the base-proxies service of the interlocutor's
// default list names, and each call runs in a transaction of this base.
//
// Ownership: owns the server endpoint and the manager of the base; the services it publishes in
// the extension dictionary (Publier) are removed by its destruction. Main thread only.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/I_GestionNetBaseUtilisateurs.h"
#include "communication/endpoints/KrServeur.h"
#include "tools/OutilsReseauTest/ServeurComptes.h"
#include "communication/security/ParametreSecuriteClientServeur.h"
#include "objectmodel/orders/IInterlocuteur.h"
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"

// The supervisor's login and name in the test data server's base.
inline const QString LoginSuperviseurTest = QStringLiteral("SPR");
inline const QString NomSuperviseurTest = QStringLiteral("Superviseur");

class TServeurDonneesTest {
 public:
  // An empty base of kind 1 and a server listening on nothing yet (TCP only).
  TServeurDonneesTest();
  ~TServeurDonneesTest();
  TServeurDonneesTest(const TServeurDonneesTest&) = delete;
  TServeurDonneesTest& operator=(const TServeurDonneesTest&) = delete;

  [[nodiscard]] TKrServeur& Serveur() const { return *FServeur; }
  [[nodiscard]] TBaseXiUtilisateurs& Base() const { return *FGestion->BaseXi(); }
  // The manager of the base: it writes the user-base stream the fetch command answers.
  [[nodiscard]] IPtr<IGestionNetBaseUtilisateurs> Gestion() const { return FGestion; }

  // Creates a user (a new ident); its article number, 0 when the base refuses it. A
  // GU_SuperUtilisateur becomes the base's supervisor.
  uint32_t AjouterUtilisateur(const QString& nom, const QString& login, const QString& motDePasse,
                              TypeGenreUtilisateur genre);
  // The supervisor SPR with that password and, for another login, a standard user of it.
  void Peupler(const QString& login, const QString& motDePasse);
  // Applies a security level (1 disabled to 4 high); false for another value.
  bool AppliquerNiveauSecurite(int32_t niveau);
  // Publishes the manager of the base (IGestionBaseUtilisateurs, IGestionNetBaseUtilisateurs)
  // with the user base's interlocutor that receives the fetch command, the connected user over
  // it and the replication of its changes, for a process that is nothing but this server.
  void Publier();
  // Listens on that address: TCP on `portTcp`, UDP presence on `portUdp` unless it is empty.
  bool Demarrer(const QString& adresse, const QString& portTcp, const QString& portUdp = QString());
  [[nodiscard]] uint16_t PortTcp() const;
  [[nodiscard]] uint16_t PortUdp() const;

  // The accounts the server checks logins against: every user of the base with a login and,
  // when guests are accepted, the guest "INV" (empty password) paired with each of them as the
  // extended login (the two pairs a relay sends).
  [[nodiscard]] std::vector<TCompteLogin> Comptes() const;

  // Accepts the guest pairs above and grants a guest's login request (consultation).
  void AccepterInvites();
  // The host record the server sends: its file name, base identifier and version.
  void DefinirHost(const QString& nomFichier, const QString& identifiantBase, const TypeVersion& version);
  // Called after each login granted, with the login and the extended login (empty without one);
  // never with a password.
  std::function<void(const QString& login, const QString& loginEtendu)> SurLogin;

 private:
  IPtr<IGestionNetBaseUtilisateurs> FGestion;
  TKrServeurComptes* FServeur;
  IPtr<TParametreSecuriteClientServeur> FSecurite;
  bool FPublie = false;
  bool FInvites = false;
  bool FGestionnaireInterlocuteursCree = false;  // by Publier, when none was registered
  // The proxy list of the user base's services, registered with the interlocutor of the user
  // base (held to be withdrawn at the end).
  void OffrirServicesBase(const IPtr<IInterlocuteur>& interlocuteur);
  std::unique_ptr<TListeProxiesServicesInvocables> FListeServicesBase;
  IPtr<IInterlocuteur> FInterlocuteurServices;
};
