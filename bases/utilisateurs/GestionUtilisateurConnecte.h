#pragma once
// The connected user of the process and the login check, over the user base that the manager
// given to the constructor owns (IGestionUtilisateurConnecte, communication/).

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/endpoints/I_GestionUtilisateurConnecte.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TXiUtilisateur;

class TGestionUtilisateurConnecte : public TObjetInterfacable, public virtual IGestionUtilisateurConnecte {
 public:
  // Starts as after Reinitialiser.
  explicit TGestionUtilisateurConnecte(IPtr<IGestionBaseUtilisateurs> gestionBase);
  KR_INTERFACES(TObjetInterfacable, IGestionUtilisateurConnecte)

  uint8_t GetGenreUtilisateur() override { return FGenreUtilisateur; }
  TypeLoginCrypte GetLogin() override;
  uint32_t GetIdentUtilisateur() override { return FIdentUtilisateur; }
  uint32_t GetNumeroUtilisateur() override;
  uint32_t GetIdentEtendu() override { return FIdentEtendu; }
  uint32_t GetIdentEffectif() override { return FGenreUtilisateur == 0 ? FIdentUtilisateur : FIdentEtendu; }
  TypeStatutConnection GetStatut() override { return FStatut; }
  void LireEtat(TypeStatutConnection& statut, uint8_t& genreUtilisateur, uint32_t& identEtendu,
                uint32_t& identUtilisateur) override;
  void AffecterEtat(TypeStatutConnection statut, uint8_t genreUtilisateur, uint32_t identEtendu,
                    uint32_t identUtilisateur) override;
  void ConnecterSuperviseur() override;
  void Reinitialiser() override;
  bool EstSuperUtilisateur() override;
  bool EstAdministrateurProfil(uint32_t numeroProfil) override;
  bool VerifierLogin(const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse,
                     TypeResultatReponseLogin& raison, uint32_t& numeroUtilisateur) override;
  void AffecterEtatOrdre(TypeStatutConnection statut, uint8_t genreUtilisateur, uint32_t identEtendu,
                         uint32_t identUtilisateur) override;

 private:
  // The user table of the manager's base; null when there is none.
  [[nodiscard]] TXiUtilisateur* Utilisateurs() const;
  // The article number of a user ident, 0 for 0 or when none.
  [[nodiscard]] uint32_t NumeroDIdent(uint32_t ident) const;
  // The login field of that user as the base holds it (GetLogin gives it normalised and
  // scrambled anew); the scrambled empty login when none. The state changes around every order
  // a server runs: nothing is decoded or scrambled here.
  void AffecterLoginDe(uint32_t numero);
  // AffecterEtat with the user's article already looked up (0: none).
  void AffecterEtatNumero(TypeStatutConnection statut, uint8_t genreUtilisateur, uint32_t identEtendu,
                          uint32_t identUtilisateur, uint32_t numero);

  IPtr<IGestionBaseUtilisateurs> FGestionBase;
  TypeStatutConnection FStatut = NonAutorise;
  uint8_t FGenreUtilisateur = 0;
  uint32_t FIdentUtilisateur = 0;
  TypeLoginCrypte FLogin = TypeLoginCrypte::De(QString());
  uint32_t FIdentEtendu = 0;
};
