#pragma once
// The user on whose behalf the program acts at the moment, and the check of a login and a
// password against the user base. The user base implements it and registers it in the
// extension dictionary; the endpoints use it: the server side sets the state to the user of a
// connection while it executes an order from that connection (and restores it afterwards,
// also when the order raises), the client side sets it from the data server's login answer.
// Main thread only; one state for the whole process.

#include <cstdint>
#include <utility>

#include "communication/transport/TypesConnexion.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"
#include "foundation/net/Type_CommIp.h"
#include "objectmodel/values/ChampsCryptes.h"

class IGestionUtilisateurConnecte : public virtual IInterface {
 public:
  KR_INTERFACE("{67DCD5DF-C569-45F7-A1B5-102C96758BC6}");
  [[nodiscard]] virtual uint8_t GetGenreUtilisateur() = 0;
  [[nodiscard]] virtual TypeLoginCrypte GetLogin() = 0;
  [[nodiscard]] virtual uint32_t GetIdentUtilisateur() = 0;
  // The article number of the user in the user table, 0 when none.
  [[nodiscard]] virtual uint32_t GetNumeroUtilisateur() = 0;
  [[nodiscard]] virtual uint32_t GetIdentEtendu() = 0;
  // IdentUtilisateur when the user kind is 0, else IdentEtendu.
  [[nodiscard]] virtual uint32_t GetIdentEffectif() = 0;
  [[nodiscard]] virtual TypeStatutConnection GetStatut() = 0;
  // Saving and restoring the state.
  virtual void LireEtat(TypeStatutConnection& aStatut, uint8_t& aGenreUtilisateur, uint32_t& aIdentEtendu,
                        uint32_t& aIdentUtilisateur) = 0;
  virtual void AffecterEtat(TypeStatutConnection aStatut, uint8_t aGenreUtilisateur, uint32_t aIdentEtendu,
                            uint32_t aIdentUtilisateur) = 0;
  virtual void ConnecterSuperviseur() = 0;
  virtual void Reinitialiser() = 0;
  [[nodiscard]] virtual bool EstSuperUtilisateur() = 0;
  [[nodiscard]] virtual bool EstAdministrateurProfil(uint32_t aNumeroProfil) = 0;
  // Whether the login and the password match a user (the state is not changed); the reason
  // (LoginOk, MotDePasseIncorrect, LoginInconnu) and the user's article number (0 when none).
  virtual bool VerifierLogin(const TypeLoginCrypte& aLogin, const TypeMotDePasseCrypte& aMotDePasse,
                             TypeResultatReponseLogin& aRaison, uint32_t& aNumeroUtilisateur) = 0;
  // The state while an order received from a connection runs, from the connection record's
  // values: always the connection's own user (a guest stays a guest, whatever the kind of
  // process). With user kind 0 and an ident that designates no user, nobody with no right
  // (NonAutorise).
  virtual void AffecterEtatOrdre(TypeStatutConnection aStatut, uint8_t aGenreUtilisateur, uint32_t aIdentEtendu,
                                 uint32_t aIdentUtilisateur) = 0;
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
