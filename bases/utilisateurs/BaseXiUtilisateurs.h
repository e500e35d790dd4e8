#pragma once
// The tables of the user base and their table set `TBaseXiUtilisateurs`:
//
//   TXiTamiro                  online-service accounts   Etat
//   TXiUtilisateur             users                     login (unique, decoded, case ignored);
//                                                        name (unique); genre; account
//   TXiGroupeUtilisateurs      groups                    name (unique); level; account
//   TXiProfilServeur           server profiles           name (unique); port (unique);
//                                                        (EnService, Charge)
//   TXiAffectationUtilisateur  a user's group in a       (profile, user) unique; group; user
//                              profile
//
// Every table also has the unique ident index. References (0 allowed unless said): user and
// group -> account; assignment -> profile, user and group (none may be 0). A new article holds
// the table's defaults (RAZArticle). Each table can be merged from the same table of another
// base: MarquerNonSynchronises, CopierDepuis (articles matched by ident, then by name; references
// translated through idents), then SupprimerNonSynchronises; the caller runs the three in one
// transaction, rolled back whole when one raises.
//
// Ownership: the base owns its tables; the tables a table refers to are its siblings in the
// same base. Main thread only.

#include <cstdint>
#include <memory>

#include "bases/utilisateurs/TypesBaseUtilisateurs.h"
#include "foundation/kernel/EnsembleCardinal.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/BaseXi.h"
#include "objectmodel/tables/XiType.h"

KR_RESOURCESTRING(BaseXiUtilisateurs_RS_FusionImpossible_S, "Fusion impossible dans la table %s");

// What the tables of the user base share: the merge operations and the default reset.
template <class T>
class TXiBaseUtilisateurs : public XiType::TXiClientServeur<T> {
 public:
  using TIndex = XiType::TIndexComparaison<T>;

  // Every article, in article-number order, re-written with Synchronise false.
  void MarquerNonSynchronises() {
    for (const uint32_t numero : this->ListeNumeros()) {
      T enregistrement = this->Enregistrement(numero);
      if (!enregistrement.Synchronise) continue;
      enregistrement.Synchronise = false;
      this->ModifierArticle(numero, enregistrement);
    }
  }
  // Deletes every article left unsynchronised; an article still referenced raises
  // EExceptionReferencementArticleSurSuppression.
  void SupprimerNonSynchronises() {
    for (const uint32_t numero : this->ListeNumeros())
      if (!this->Enregistrement(numero).Synchronise) this->SupprimerArticleVerifie(numero);
  }
  // Every article of the other table, in its article-number order, modifies the article of the
  // same ident here, else the article of the same name here that the other table does not have
  // under its own ident and that is not merged yet (it takes the other's ident), or is created;
  // its references designate this base's articles of the same idents (0 when none). When the
  // indexes refuse some (two articles swapped their names, an article gone whose name or login
  // a new one takes), every article here not merged yet gives up its unique keys (it takes other
  // values or goes) and those are tried again; one still refused raises (the caller's
  // transaction undoes the merge).
  void CopierDepuis(TXiBaseUtilisateurs& autre) {
    std::vector<std::pair<uint32_t, T>> refuses;
    for (const uint32_t numero : autre.ListeNumeros()) {
      T enregistrement = autre.LireArticleExistant(numero);
      // An article whose required reference designates nothing here is left out (it would
      // break the base: it could no longer be written).
      if (!TraduireReferences(enregistrement, autre)) continue;
      enregistrement.Synchronise = true;
      const uint32_t ici = Correspondant(enregistrement, autre);
      if (!Appliquer(ici, enregistrement)) refuses.emplace_back(ici, std::move(enregistrement));
    }
    if (refuses.empty()) return;
    for (const uint32_t numero : this->ListeNumeros()) {
      T enregistrement = this->Enregistrement(numero);
      if (!enregistrement.Synchronise && ClesProvisoires(enregistrement))
        (void)this->ModifierArticle(numero, enregistrement);
    }
    for (const auto& [ici, enregistrement] : refuses)
      if (!Appliquer(ici, enregistrement))
        throw Exception(Format(LoadResString(BaseXiUtilisateurs_RS_FusionImpossible_S), {this->NomClasse()}));
  }

  void RAZArticle(T& enregistrement) override {
    enregistrement = T{};
    enregistrement.Synchronise = true;
  }

 protected:
  // Turns the reference fields of a record read from `autre` (the same table of another base)
  // into this base's numbers; false when a reference that may not be 0 designates nothing here.
  virtual bool TraduireReferences(T& /*enregistrement*/, const TXiBaseUtilisateurs& /*autre*/) { return true; }
  // The article here that has the record's name (0 when none, or when the table has no name).
  [[nodiscard]] virtual uint32_t ChercherParNom(const T& /*enregistrement*/) { return 0; }
  // Gives the record unique keys no real article has (from its ident); false when the table
  // has none to give up.
  virtual bool ClesProvisoires(T& /*enregistrement*/) { return false; }
  [[nodiscard]] static QString CleProvisoire(uint32_t ident) { return QChar(0x1F) + QString::number(ident); }
  // The number of `autre`'s article in this table (0: none, it is created).
  uint32_t Correspondant(const T& enregistrement, TXiBaseUtilisateurs& autre) {
    if (const uint32_t numero = this->NumeroDIdent(enregistrement.Ident)) return numero;
    const uint32_t numero = ChercherParNom(enregistrement);
    if (numero == 0) return 0;
    const T& ici = this->Enregistrement(numero);
    return ici.Synchronise || autre.NumeroDIdent(ici.Ident) != 0 ? 0 : numero;
  }
  bool Appliquer(uint32_t ici, const T& enregistrement) {
    return ici != 0 ? this->ModifierArticle(ici, enregistrement) : this->CreerArticle(enregistrement) != 0;
  }
  // The number here of the article that `numero` designates in `autre` (same ident); 0 when none.
  static uint32_t Traduire(uint32_t numero, const TXiClientServeur_* autre, TXiClientServeur_* ici) {
    if (numero == 0 || autre == nullptr || ici == nullptr) return 0;
    const uint32_t ident = autre->IdentDeNumero(numero);
    return ident == 0 ? 0 : ici->NumeroDIdent(ident);
  }
};

class TXiTamiro_Base : public TXiBaseUtilisateurs<TypeTamiro> {};

class TXiTamiro : public TXiTamiro_Base {
 public:
  TXiTamiro();
  [[nodiscard]] TIndex* IndexEtat() const { return FIndexEtat; }

 private:
  TIndex* FIndexEtat;
};

class TXiUtilisateur : public TXiBaseUtilisateurs<TypeUtilisateur> {
 public:
  // `genreBase` is kept, without behaviour.
  TXiUtilisateur(uint8_t genreBase, TXiTamiro* tamiro);

  void DeclarerReferences() override;
  // Genre GU_Standard, AdminPotentiel, an enciphered empty login and password.
  void RAZArticle(TypeUtilisateur& enregistrement) override;
  void Vider() override;
  // A deleted supervisor or guest is no longer designated by NumeroSuperviseur / NumeroInvite
  // (a number given again to a new user must not make it either).
  bool SupprimerArticle(uint32_t numero) override;
  // False for a protected number, else the inherited answer.
  bool NumeroAutorise(uint32_t numero) override;
  bool NumeroAutoriseBis(uint32_t numero) override;

  // The user with that login (compared decoded, case ignored); 0 when none.
  [[nodiscard]] uint32_t ChercherParLogin(const TypeLoginCrypte& login);

  [[nodiscard]] uint32_t NumeroSuperviseur() const { return FNumeroSuperviseur; }
  void SetNumeroSuperviseur(uint32_t numero);
  [[nodiscard]] uint32_t NumeroInvite() const { return FNumeroInvite; }
  void SetNumeroInvite(uint32_t numero);
  void AjouterArticleProtege(uint32_t numero);
  [[nodiscard]] const TypeEnsembleCardinal& ArticlesProteges() const { return FArticlesProteges; }
  [[nodiscard]] uint8_t GenreBase() const { return FGenreBase; }

  [[nodiscard]] TIndex* IndexLogin() const { return FIndexLogin; }
  [[nodiscard]] TIndex* IndexNom() const { return FIndexNom; }
  [[nodiscard]] TIndex* IndexGenre() const { return FIndexGenre; }
  [[nodiscard]] TIndex* IndexTamiro() const { return FIndexTamiro; }

 protected:
  struct TEtatXiUtilisateur : TEtatXiCS {
    uint32_t NumeroSuperviseur = 0;
    uint32_t NumeroInvite = 0;
    TypeEnsembleCardinal ArticlesProteges;
  };
  [[nodiscard]] std::unique_ptr<TEtatXi> CreerEtat() const override { return std::make_unique<TEtatXiUtilisateur>(); }
  void SauverEtat(TEtatXi& vers) const override;
  void CopierEtat(const TEtatXi& de) override;
  bool TraduireReferences(TypeUtilisateur& enregistrement, const TXiBaseUtilisateurs& autre) override;
  uint32_t ChercherParNom(const TypeUtilisateur& enregistrement) override;
  bool ClesProvisoires(TypeUtilisateur& enregistrement) override;

 private:
  uint8_t FGenreBase;
  TXiTamiro* FTamiro;
  uint32_t FNumeroSuperviseur = 0;
  uint32_t FNumeroInvite = 0;
  TypeEnsembleCardinal FArticlesProteges;
  TIndex* FIndexLogin;
  TIndex* FIndexNom;
  TIndex* FIndexGenre;
  TIndex* FIndexTamiro;
};

class TXiGroupeUtilisateurs : public TXiBaseUtilisateurs<TypeGroupeUtilisateurs> {
 public:
  TXiGroupeUtilisateurs(uint8_t genreBase, TXiTamiro* tamiro);

  void DeclarerReferences() override;
  // Level GA_Modif, no rights, delay 900.
  void RAZArticle(TypeGroupeUtilisateurs& enregistrement) override;
  void Vider() override;

  [[nodiscard]] uint32_t NumeroGroupeAdministration() const { return FNumeroGroupeAdministration; }
  void SetNumeroGroupeAdministration(uint32_t numero);

  [[nodiscard]] TIndex* IndexNom() const { return FIndexNom; }
  [[nodiscard]] TIndex* IndexAutorisations() const { return FIndexAutorisations; }
  [[nodiscard]] TIndex* IndexTamiro() const { return FIndexTamiro; }

 protected:
  struct TEtatXiGroupes : TEtatXiCS {
    uint32_t NumeroGroupeAdministration = 0;
  };
  [[nodiscard]] std::unique_ptr<TEtatXi> CreerEtat() const override { return std::make_unique<TEtatXiGroupes>(); }
  void SauverEtat(TEtatXi& vers) const override;
  void CopierEtat(const TEtatXi& de) override;
  bool TraduireReferences(TypeGroupeUtilisateurs& enregistrement, const TXiBaseUtilisateurs& autre) override;
  uint32_t ChercherParNom(const TypeGroupeUtilisateurs& enregistrement) override;
  bool ClesProvisoires(TypeGroupeUtilisateurs& enregistrement) override;

 private:
  TXiTamiro* FTamiro;
  uint32_t FNumeroGroupeAdministration = 0;
  TIndex* FIndexNom;
  TIndex* FIndexAutorisations;
  TIndex* FIndexTamiro;
};

class TXiProfilServeur : public TXiBaseUtilisateurs<TypeProfilServeur> {
 public:
  explicit TXiProfilServeur(uint8_t genreBase);

  void Vider() override;

  // The single profile a relay works with; 0 while there is none.
  [[nodiscard]] uint32_t GetNumeroMonoProfil() const { return FNumeroMonoProfil; }
  void SetNumeroMonoProfil(uint32_t numero);
  // Whether a transaction's rollback restores the single profile's number (false at creation).
  [[nodiscard]] bool CopierMonoProfil() const { return FCopierMonoProfil; }
  void SetCopierMonoProfil(bool copier) { FCopierMonoProfil = copier; }

  [[nodiscard]] TIndex* IndexNom() const { return FIndexNom; }
  [[nodiscard]] TIndex* IndexPort() const { return FIndexPort; }
  [[nodiscard]] TIndex* IndexEtat() const { return FIndexEtat; }

 protected:
  struct TEtatXiProfils : TEtatXiCS {
    uint32_t NumeroMonoProfil = 0;
  };
  [[nodiscard]] std::unique_ptr<TEtatXi> CreerEtat() const override { return std::make_unique<TEtatXiProfils>(); }
  void SauverEtat(TEtatXi& vers) const override;
  void CopierEtat(const TEtatXi& de) override;
  uint32_t ChercherParNom(const TypeProfilServeur& enregistrement) override;
  bool ClesProvisoires(TypeProfilServeur& enregistrement) override;

 private:
  uint32_t FNumeroMonoProfil = 0;
  bool FCopierMonoProfil = false;
  TIndex* FIndexNom;
  TIndex* FIndexPort;
  TIndex* FIndexEtat;
};

class TXiAffectationUtilisateur : public TXiBaseUtilisateurs<TypeAffectationUtilisateur> {
 public:
  // The three tables must outlive this one (siblings in the same base).
  TXiAffectationUtilisateur(uint8_t genreBase, TXiGroupeUtilisateurs* groupes, TXiUtilisateur* utilisateurs,
                            TXiProfilServeur* profils);

  void DeclarerReferences() override;

  // The assignment of that user in that profile: its number (0 when none) and its record.
  uint32_t ChercherAffectation(uint32_t numeroUtilisateur, uint32_t numeroProfil,
                               TypeAffectationUtilisateur& affectation);
  // The supervisor's group is the administration group; any other user's, its assignment's in
  // the profile; 0 when none.
  [[nodiscard]] uint32_t NumeroGroupe(uint32_t numeroUtilisateur, uint32_t numeroProfil);
  // NumeroGroupe and, when non-zero, the group's record (EExceptionArticleInexistant when that
  // number designates no group).
  uint32_t LireGroupeUtilisateur(uint32_t numeroUtilisateur, uint32_t numeroProfil, TypeGroupeUtilisateurs& groupe);
  // GA_Consult for a missing user or one without group; the group's level otherwise.
  [[nodiscard]] TypeGenreAutorisation AutorisationsUtilisateur(uint32_t numeroUtilisateur, uint32_t numeroProfil);
  // Never the guest; always the supervisor; else a user whose group in the profile is GA_Admin.
  [[nodiscard]] bool EstAdministrateur(uint32_t numeroUtilisateur, uint32_t numeroProfil);
  // False for a missing user or profile; true for a GU_SuperUtilisateur user and the guest;
  // else whether the user has a group in the profile.
  [[nodiscard]] bool UtilisateurAutorise(uint32_t numeroUtilisateur, uint32_t numeroProfil);

  [[nodiscard]] TIndex* IndexProfilUtilisateur() const { return FIndexProfilUtilisateur; }
  [[nodiscard]] TIndex* IndexGroupe() const { return FIndexGroupe; }
  [[nodiscard]] TIndex* IndexUtilisateur() const { return FIndexUtilisateur; }

 protected:
  bool TraduireReferences(TypeAffectationUtilisateur& enregistrement, const TXiBaseUtilisateurs& autre) override;
  // An assignment's name is its (profile, user) pair.
  uint32_t ChercherParNom(const TypeAffectationUtilisateur& enregistrement) override;

 private:
  TXiGroupeUtilisateurs* FGroupes;
  TXiUtilisateur* FUtilisateurs;
  TXiProfilServeur* FProfils;
  TIndex* FIndexProfilUtilisateur;
  TIndex* FIndexGroupe;
  TIndex* FIndexUtilisateur;
};

class TBaseXiUtilisateurs : public TBaseXi {
 public:
  // Through TBaseXi::Creer<TBaseXiUtilisateurs>(temporaire, genreBase).
  TBaseXiUtilisateurs(bool temporaire, uint8_t genreBase);

  TXiTamiro* XiTamiro = nullptr;
  TXiUtilisateur* XiUtilisateur = nullptr;
  TXiGroupeUtilisateurs* XiGroupeUtilisateurs = nullptr;
  TXiProfilServeur* XiProfilServeur = nullptr;
  TXiAffectationUtilisateur* XiAffectationUtilisateur = nullptr;

  [[nodiscard]] bool Temporaire() const { return FTemporaire; }
  [[nodiscard]] uint8_t GenreBase() const { return FGenreBase; }
  [[nodiscard]] QString Nom() const override { return QStringLiteral("TBaseXiUtilisateurs"); }

  // The five tables in the order accounts, users, groups, profiles, assignments.
  void MarquerNonSynchronises();
  void CopierDepuis(TBaseXiUtilisateurs& autre);
  // Deletes in the order assignments, users, groups, profiles, accounts, so that an article
  // the other base no longer has is no longer referenced when its turn comes. The supervisor
  // and guest numbers of a deleted user are cleared.
  void SupprimerNonSynchronises();

 protected:
  void CreerTables() override;

 private:
  bool FTemporaire;
  uint8_t FGenreBase;
};
