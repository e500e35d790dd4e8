#pragma once
// A user-base instantiator for tests: the relay's configuration (version 3.0.1.<sous-numéro>
// of the given product, the single profile followed by rollbacks, the initial-articles
// managers), without the data server's services.

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "bases/utilisateurs/GestionnairesMonoProfil.h"

class TInstanciateurBaseUTITest : public TInstanciateurBaseUTI {
 public:
  explicit TInstanciateurBaseUTITest(QString produit = QStringLiteral("VELIMAR"), uint8_t sousNumero = 0,
                                     QList<uint8_t> version = {})
      : TInstanciateurBaseUTI(2), Produit(std::move(produit)), SousNumero(sousNumero), Version(std::move(version)) {}
  QString Produit;
  uint8_t SousNumero;
  QList<uint8_t> Version;  // another version than 3.0.1.<sous-numéro> when not empty

 protected:
  void PreparerBase(bool, TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) override {
    baseXi.XiProfilServeur->SetCopierMonoProfil(true);
    netBase.AffecterVersion(Produit, SousNumero);
    if (!Version.isEmpty()) netBase.SetVersionProgramme(TypeVersion::Creer(Version, Produit));
    InstallerGestionnairesMonoProfil(baseXi, netBase);
  }
};

#include "support/BaseUtilisateursFactice.h"

// The numbers of the articles RemplirBaseUtilisateursTest creates.
struct TContenuBaseUtilisateursTest {
  uint32_t Compte = 0, Profil = 0, Administration = 0, Profs = 0, Superviseur = 0, Invite = 0, Prof = 0;
  uint32_t AffectationSuperviseur = 0, AffectationInvite = 0, AffectationProf = 0;
};

// An account (ident 40), the profile "MonoProfil", the groups "Administration" and "Profs",
// the supervisor (password "secret"), the guest and a teacher (with the account), and their
// three assignments.
inline TContenuBaseUtilisateursTest RemplirBaseUtilisateursTest(TBaseXiUtilisateurs& b) {
  TContenuBaseUtilisateursTest c;
  TypeTamiro compte;
  b.XiTamiro->InitialiserArticle(&compte);
  compte.Ident = 40;
  compte.Email = QStringLiteral("prof@ecole.fr");
  compte.MotDePasse.AffecterValeur(QStringLiteral("cle"));
  compte.Etat = ETM_Normal;
  c.Compte = b.XiTamiro->CreerArticle(compte);
  b.XiTamiro->SetDernierIdent(40);
  c.Profil = CreerProfilTest(b, QStringLiteral("MonoProfil"), QStringLiteral("49500"));
  c.Administration = CreerGroupeTest(b, QStringLiteral("Administration"), GA_Admin);
  c.Profs = CreerGroupeTest(b, QStringLiteral("Profs"), GA_Modif);
  c.Superviseur = CreerUtilisateurTest(b, QStringLiteral("Superviseur"), QStringLiteral("SPR"), QStringLiteral("secret"),
                                       GU_SuperUtilisateur);
  c.Invite = CreerUtilisateurTest(b, QStringLiteral("Invité"), QStringLiteral("INV"), QString(), GU_Invite);
  c.Prof = CreerUtilisateurTest(b, QStringLiteral("Prof"), QStringLiteral("prof"), QStringLiteral("x"));
  TypeUtilisateur prof = b.XiUtilisateur->Enregistrement(c.Prof);
  prof.NumeroTamiro = c.Compte;
  (void)b.XiUtilisateur->ModifierArticle(c.Prof, prof);
  c.AffectationSuperviseur = CreerAffectationTest(b, c.Profil, c.Administration, c.Superviseur);
  c.AffectationInvite = CreerAffectationTest(b, c.Profil, c.Administration, c.Invite);
  c.AffectationProf = CreerAffectationTest(b, c.Profil, c.Profs, c.Prof);
  return c;
}

// The texts of a result and of all its descendants, depth first.
inline QStringList ListeTextesResultat(const IPtr<IResultat>& resultat) {
  QStringList r;
  if (!resultat) return r;
  r << resultat->GetTexte();
  for (const IPtr<IResultat>& enfant : resultat->GetTousLesResultats()) r << enfant->GetTexte();
  return r;
}
