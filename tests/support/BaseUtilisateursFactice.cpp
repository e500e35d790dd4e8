/*
 * Publishes a user manager under one interface ID and fills its base with test articles. The
 * installing object creates the manager, registers it in its constructor and withdraws it in its
 * destructor, so code that looks the interface up reaches the same base the helpers write to.
 */
#include "support/BaseUtilisateursFactice.h"

#include "foundation/kernel/KrExceptions.h"

TGestionBaseUtilisateursFactice::TGestionBaseUtilisateursFactice()
    : TObjetInterfacable(true), Base(TBaseXi::Creer<TBaseXiUtilisateurs>(false, 2)) {}

TBaseXiUtilisateurs* TGestionBaseUtilisateursFactice::BaseXi() {
  // Raised on each call while the flag is set; the base stays intact and answers again once it is
  // cleared.
  if (Lever) throw Exception(QStringLiteral("base indisponible"));
  return Base.get();
}

TBaseUtilisateursInstallee::TBaseUtilisateursInstallee() : Gestion(Creer<TGestionBaseUtilisateursFactice>()) {
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                     IPtr<IGestionBaseUtilisateurs>(Gestion.get()));
}

TBaseUtilisateursInstallee::~TBaseUtilisateursInstallee() {
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
}

uint32_t CreerUtilisateurTest(TBaseXiUtilisateurs& base, const QString& nom, const QString& login,
                              const QString& motDePasse, TypeGenreUtilisateur genre) {
  TXiUtilisateur& t = *base.XiUtilisateur;
  TypeUtilisateur u;
  // The record is initialised before any field is set, so the values assigned below have the last
  // word.
  t.InitialiserArticle(&u);
  u.Ident = t.NouvelIdent();
  u.NomUtilisateur = nom;
  u.LoginUtilisateur.AffecterValeur(login);
  u.MotDePasse.AffecterValeur(motDePasse);
  u.GenreUtilisateur = genre;
  return t.CreerArticle(u);
}

uint32_t CreerGroupeTest(TBaseXiUtilisateurs& base, const QString& nom, TypeGenreAutorisation niveau) {
  TXiGroupeUtilisateurs& t = *base.XiGroupeUtilisateurs;
  TypeGroupeUtilisateurs g;
  t.InitialiserArticle(&g);
  g.Ident = t.NouvelIdent();
  g.Nom = nom;
  g.Autorisations = niveau;
  return t.CreerArticle(g);
}

uint32_t CreerProfilTest(TBaseXiUtilisateurs& base, const QString& nom, const QString& port) {
  TXiProfilServeur& t = *base.XiProfilServeur;
  TypeProfilServeur p;
  t.InitialiserArticle(&p);
  p.Ident = t.NouvelIdent();
  p.Nom = nom;
  p.PortTcpEcoute = port;
  return t.CreerArticle(p);
}

// The three numbers are stored as given, with no check here that the articles exist. Pass what the
// other creation helpers return, not the Ident of those articles.
uint32_t CreerAffectationTest(TBaseXiUtilisateurs& base, uint32_t profil, uint32_t groupe, uint32_t utilisateur) {
  TXiAffectationUtilisateur& t = *base.XiAffectationUtilisateur;
  TypeAffectationUtilisateur a;
  t.InitialiserArticle(&a);
  a.Ident = t.NouvelIdent();
  a.NumeroProfilServeur = profil;
  a.NumeroGroupeUtilisateurs = groupe;
  a.NumeroUtilisateur = utilisateur;
  return t.CreerArticle(a);
}
