#pragma once
// The connected user: for the whole process, the user on whose behalf the program acts at the
// moment (the user of the connection whose order runs, or the user the data server accepted at
// login), and the check of a login and password against the user base. The user base publishes
// its implementation in the extension dictionary; the endpoints use it through this interface.
//
// A caller that changes the state for one action saves it first and puts it back afterwards,
// also when the action raises (TEtatUtilisateurConnecteSauve). Main thread only.

#include <cstdint>
#include <utility>

#include "communication/TypesConnexion.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"
#include "foundation/net/Type_CommIp.h"
#include "objectmodel/ChampsCryptes.h"

class IGestionUtilisateurConnecte : public virtual IInterface {
 public:
  KR_INTERFACE("{67DCD5DF-C569-45F7-A1B5-102C96758BC6}");
  // The user kind byte of the connection record: 0 when the user is identified by its user
  // ident, any other value when by the extended ident.
  [[nodiscard]] virtual uint8_t GetGenreUtilisateur() = 0;
  // The connected user's login, enciphered again from its user record.
  [[nodiscard]] virtual TypeLoginCrypte GetLogin() = 0;
  // The ident of the connected user in the user table, 0 for none.
  [[nodiscard]] virtual uint32_t GetIdentUtilisateur() = 0;
  // The article number of that user, 0 when none.
  [[nodiscard]] virtual uint32_t GetNumeroUtilisateur() = 0;
  [[nodiscard]] virtual uint32_t GetIdentEtendu() = 0;
  // The user ident when the user kind is 0, else the extended ident.
  [[nodiscard]] virtual uint32_t GetIdentEffectif() = 0;
  [[nodiscard]] virtual TypeStatutConnection GetStatut() = 0;
  virtual void LireEtat(TypeStatutConnection& statut, uint8_t& genreUtilisateur, uint32_t& identEtendu,
                        uint32_t& identUtilisateur) = 0;
  // Stores the four values; the login is the user's when the ident designates one, else the
  // enciphered empty login.
  virtual void AffecterEtat(TypeStatutConnection statut, uint8_t genreUtilisateur, uint32_t identEtendu,
                            uint32_t identUtilisateur) = 0;
  // The supervisor of the user base, with every right.
  virtual void ConnecterSuperviseur() = 0;
  // Nobody, with no right.
  virtual void Reinitialiser() = 0;
  // The connected user exists and is of the super-user kind.
  [[nodiscard]] virtual bool EstSuperUtilisateur() = 0;
  // The connected user administers the server profile of that article number.
  [[nodiscard]] virtual bool EstAdministrateurProfil(uint32_t numeroProfil) = 0;
  // Checks the values (typed texts turned into values with AffecterValeur): LoginOk and true
  // when the passwords are equal (compared in constant time); MotDePasseIncorrect or
  // LoginInconnu and false otherwise. `numeroUtilisateur` receives the article number of the
  // login's user (0 when unknown). The state is not changed.
  virtual bool VerifierLogin(const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse,
                             TypeResultatReponseLogin& raison, uint32_t& numeroUtilisateur) = 0;
  // The state while an order received from a connection runs, from the connection record's
  // values: always the connection's own user (a guest stays a guest, whatever the kind of
  // process). With user kind 0 and an ident that designates no user, nobody with no right
  // (NonAutorise).
  virtual void AffecterEtatOrdre(TypeStatutConnection statut, uint8_t genreUtilisateur, uint32_t identEtendu,
                                 uint32_t identUtilisateur) = 0;
};

// The registered service; null when none is.
[[nodiscard]] inline IPtr<IGestionUtilisateurConnecte> GetGestionUtilisateurConnecte() {
  return GetExtensionAs<IGestionUtilisateurConnecte>();
}

// Saves the connected user's state at its construction and puts it back at its destruction
// (nothing when the service is missing). Not copyable.
class TEtatUtilisateurConnecteSauve {
 public:
  explicit TEtatUtilisateurConnecteSauve(IPtr<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte())
      : FGestion(std::move(gestion)) {
    if (FGestion) FGestion->LireEtat(FStatut, FGenreUtilisateur, FIdentEtendu, FIdentUtilisateur);
  }
  // A destructor may run while an exception unwinds: a failure to restore goes no further.
  ~TEtatUtilisateurConnecteSauve() {
    try {
      if (FGestion) FGestion->AffecterEtat(FStatut, FGenreUtilisateur, FIdentEtendu, FIdentUtilisateur);
    } catch (...) {
    }
  }
  TEtatUtilisateurConnecteSauve(const TEtatUtilisateurConnecteSauve&) = delete;
  TEtatUtilisateurConnecteSauve& operator=(const TEtatUtilisateurConnecteSauve&) = delete;

 private:
  IPtr<IGestionUtilisateurConnecte> FGestion;
  TypeStatutConnection FStatut = NonAutorise;
  uint8_t FGenreUtilisateur = 0;
  uint32_t FIdentEtendu = 0;
  uint32_t FIdentUtilisateur = 0;
};
