/*
 * Builds a user base in two separate steps: one function creates it with the relay's managers, the
 * other adds linked sample records. The instantiator supplies the product identity and managers,
 * and the returned management object gives access to the base. Filling requires the record
 * managers to be installed already.
 */
#pragma once
// The user base the ".profils" target reads into and the corpus generator writes from: the
// relay's configuration (product "VELIMAR", version 3.0.1.0, initial-articles managers)
// without a file, and a small content (a profile, a group, two users, an assignment).

#include <tuple>

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/GestionnairesMonoProfil.h"

class TInstanciateurBaseUTIFuzz : public TInstanciateurBaseUTI {
 public:
  TInstanciateurBaseUTIFuzz() : TInstanciateurBaseUTI(2) {}

 protected:
  // Replaces the preparation step with a fixed identity and the single-profile managers, ignoring
  // the Boolean argument.
  void PreparerBase(bool, TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) override {
    netBase.AffecterVersion(QStringLiteral("VELIMAR"), 0);
    InstallerGestionnairesMonoProfil(baseXi, netBase);
  }
};

// Each call creates a separate base and leaves the sample content to RemplirBaseUtilisateursFuzz.
inline IPtr<TGestionBaseUtilisateurs> GestionBaseUtilisateursFuzz() {
  IPtr<TGestionBaseUtilisateurs> g(
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTIFuzz>()), QString()));
  g->CreerBase();
  return g;
}

// Each record is initialised before its fields are set, so the fields not named here keep the
// manager's initial values. The numbers returned by CreerArticle, not the Ident values, link the
// assignment to its profile, group and user, so those records must be created first.
inline void RemplirBaseUtilisateursFuzz(TBaseXiUtilisateurs& b) {
  TypeProfilServeur p;
  b.XiProfilServeur->InitialiserArticle(&p);
  p.Ident = b.XiProfilServeur->NouvelIdent();
  p.Nom = QStringLiteral("MonoProfil");
  p.PortTcpEcoute = QStringLiteral("49500");
  const uint32_t profil = b.XiProfilServeur->CreerArticle(p);
  TypeGroupeUtilisateurs g;
  b.XiGroupeUtilisateurs->InitialiserArticle(&g);
  g.Ident = b.XiGroupeUtilisateurs->NouvelIdent();
  g.Nom = QStringLiteral("Administration");
  g.Droits = {1, 2, 3};
  const uint32_t groupe = b.XiGroupeUtilisateurs->CreerArticle(g);
  uint32_t superviseur = 0;
  for (const auto& [nom, login, genre] : {std::tuple{"Superviseur", "SPR", GU_SuperUtilisateur},
                                          std::tuple{"Invité", "INV", GU_Invite}}) {
    TypeUtilisateur u;
    b.XiUtilisateur->InitialiserArticle(&u);
    u.Ident = b.XiUtilisateur->NouvelIdent();
    u.NomUtilisateur = QString::fromUtf8(nom);
    u.LoginUtilisateur.AffecterValeur(QString::fromUtf8(login));
    u.GenreUtilisateur = genre;
    const uint32_t n = b.XiUtilisateur->CreerArticle(u);
    // Zero means no user kept yet. The first pass creates Superviseur, so its number stays when
    // the guest follows; this relies on that number not being zero.
    if (superviseur == 0) superviseur = n;
  }
  TypeAffectationUtilisateur a;
  b.XiAffectationUtilisateur->InitialiserArticle(&a);
  a.Ident = b.XiAffectationUtilisateur->NouvelIdent();
  a.NumeroProfilServeur = profil;
  a.NumeroGroupeUtilisateurs = groupe;
  a.NumeroUtilisateur = superviseur;
  (void)b.XiAffectationUtilisateur->CreerArticle(a);
}
