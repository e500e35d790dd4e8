#pragma once
// Network orders of the user base:
//
//   TCommandeReseauBaseUtilisateurs      base of the commands addressed to the user base's
//                                        interlocutor (registered under 8)
//   TOrdreModificationBaseUtilisateurs   one creation, modification or deletion of an article,
//     TOrdreModificationUtilisateur      applied by the receiver to its own tables, then told
//     TOrdreModificationGroupeUtilisateurs  to the handlers of that table
//     TOrdreModificationAffectationUtilisateur  (GlobalesNotificationBaseUtilisateurs.h)
//     TOrdreModificationProfilServeur
//   TCommandeModificationChargementBase  a connection loaded or unloaded a base (told to the
//   TCommandeSignalerDechargementBase    registered server endpoint, IServeur)
//
// Change-order request (after the order's own part): Integer Operation, Cardinal Ident, then,
// unless the operation is a deletion (2), the record's payload; references travel as the
// idents of the designated articles (taken from the registered base when the order is built),
// and the receiver turns them into its own article numbers when it applies the order. An order
// read writes back the same bytes. A change that
// cannot be applied (no base, article missing, refused by an index or by a reference that
// designates nothing) is dropped silently and told to nobody.
//
// These orders are reserved to the data server (OrdresReservesServeurDonnees.h). Orders are
// not reference counted: whoever creates or receives one frees it (Free). Main thread only.

#include <QString>
#include <cstdint>

#include "bases/utilisateurs/TypesBaseUtilisateurs.h"
#include "communication/endpoints/GlobalesNotificationBaseUtilisateurs.h"
#include "objectmodel/orders/OrdreReseau.h"

class TBaseXiUtilisateurs;
class TXiClientServeur_;

KR_RESOURCESTRING(OrdresBaseUtilisateurs_RS_ValeurHorsLimites_SD,
                  "Erreur de lecture du flux : valeur hors limites pour %s (%d).");

// The interlocutor of the user base.
inline constexpr int32_t IdentInterlocuteurBaseUtilisateurs = 8;

class TCommandeReseauBaseUtilisateurs : public TCommandeReseau {
  KR_SERIALIZABLE(TCommandeReseauBaseUtilisateurs, TCommandeReseau)

 public:
  explicit TCommandeReseauBaseUtilisateurs(bool libererSurZero = false) : TCommandeReseau(libererSurZero) {}
  // Bound to the interlocutor registered under IdentInterlocuteurBaseUtilisateurs (none when
  // it is missing).
  struct TLiee {};
  explicit TCommandeReseauBaseUtilisateurs(TLiee);
};

class TOrdreModificationBaseUtilisateurs : public TCommandeReseau {
  KR_SERIALIZABLE(TOrdreModificationBaseUtilisateurs, TCommandeReseau)

 public:
  explicit TOrdreModificationBaseUtilisateurs(bool libererSurZero = false) : TCommandeReseau(libererSurZero) {}
  // No answer expected.
  TOrdreModificationBaseUtilisateurs(IInterlocuteur* interlocuteur, uint32_t ident, uint8_t operation);

  // 1 a modification, 2 a deletion, any other value a creation.
  [[nodiscard]] TypeGenreModif GenreModif() const;
  // The operation byte (the low byte of the Integer read).
  [[nodiscard]] uint8_t Operation() const { return static_cast<uint8_t>(FOperation); }
  [[nodiscard]] uint32_t Ident() const { return FIdent; }

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;

 protected:
  // Applies the change to the registered user base, then tells the table's handlers.
  IPtr<IResultat> Traiter() override;

  // The subclass's record: written / read, its table in a base, its address with the reference
  // fields set from the carried idents (0 for an ident the base does not hold), and the handlers.
  virtual void EcrireEnregistrement(IFormatter* /*formatter*/) {}
  virtual void LireEnregistrement(IFormatter* /*formatter*/) {}
  [[nodiscard]] virtual TXiClientServeur_* Table(TBaseXiUtilisateurs& /*base*/) const { return nullptr; }
  [[nodiscard]] virtual const void* Enregistrement(TBaseXiUtilisateurs& /*base*/) { return nullptr; }
  virtual void Notifier(TXiClientServeur_* /*table*/, TypeGenreModif /*operation*/) {}

 private:
  int32_t FOperation = 0;
  uint32_t FIdent = 0;
};

class TOrdreModificationUtilisateur : public TOrdreModificationBaseUtilisateurs {
  KR_SERIALIZABLE(TOrdreModificationUtilisateur, TOrdreModificationBaseUtilisateurs)

 public:
  using TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs;
  TOrdreModificationUtilisateur(IInterlocuteur* interlocuteur, const TypeUtilisateur& enregistrement, uint32_t ident,
                                uint8_t operation)
      : TOrdreModificationBaseUtilisateurs(interlocuteur, ident, operation), Utilisateur(enregistrement) {
    IdentTamiro = IdentTamiroDe(enregistrement.NumeroTamiro);
  }
  TypeUtilisateur Utilisateur;
  uint32_t IdentTamiro = 0;  // ident of the online-service account, 0 for none

 protected:
  void EcrireEnregistrement(IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter) override;
  TXiClientServeur_* Table(TBaseXiUtilisateurs& base) const override;
  const void* Enregistrement(TBaseXiUtilisateurs& base) override;

 private:
  static uint32_t IdentTamiroDe(uint32_t numero);
  void Notifier(TXiClientServeur_* table, TypeGenreModif operation) override;
};

class TOrdreModificationGroupeUtilisateurs : public TOrdreModificationBaseUtilisateurs {
  KR_SERIALIZABLE(TOrdreModificationGroupeUtilisateurs, TOrdreModificationBaseUtilisateurs)

 public:
  using TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs;
  TOrdreModificationGroupeUtilisateurs(IInterlocuteur* interlocuteur, const TypeGroupeUtilisateurs& enregistrement,
                                       uint32_t ident, uint8_t operation)
      : TOrdreModificationBaseUtilisateurs(interlocuteur, ident, operation), Groupe(enregistrement) {}
  TypeGroupeUtilisateurs Groupe;

 protected:
  void EcrireEnregistrement(IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter) override;
  TXiClientServeur_* Table(TBaseXiUtilisateurs& base) const override;
  const void* Enregistrement(TBaseXiUtilisateurs&) override { return &Groupe; }
  void Notifier(TXiClientServeur_* table, TypeGenreModif operation) override;
};

class TOrdreModificationAffectationUtilisateur : public TOrdreModificationBaseUtilisateurs {
  KR_SERIALIZABLE(TOrdreModificationAffectationUtilisateur, TOrdreModificationBaseUtilisateurs)

 public:
  using TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs;
  TOrdreModificationAffectationUtilisateur(IInterlocuteur* interlocuteur,
                                           const TypeAffectationUtilisateur& enregistrement, uint32_t ident,
                                           uint8_t operation)
      : TOrdreModificationBaseUtilisateurs(interlocuteur, ident, operation), Affectation(enregistrement) {
    IdentsDe(enregistrement);
  }
  TypeAffectationUtilisateur Affectation;
  // Idents of the designated profile, group and user.
  uint32_t IdentProfilServeur = 0;
  uint32_t IdentGroupeUtilisateurs = 0;
  uint32_t IdentUtilisateur = 0;

 protected:
  void EcrireEnregistrement(IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter) override;
  TXiClientServeur_* Table(TBaseXiUtilisateurs& base) const override;
  const void* Enregistrement(TBaseXiUtilisateurs& base) override;

 private:
  void IdentsDe(const TypeAffectationUtilisateur& enregistrement);
  void Notifier(TXiClientServeur_* table, TypeGenreModif operation) override;
};

class TOrdreModificationProfilServeur : public TOrdreModificationBaseUtilisateurs {
  KR_SERIALIZABLE(TOrdreModificationProfilServeur, TOrdreModificationBaseUtilisateurs)

 public:
  using TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs;
  TOrdreModificationProfilServeur(IInterlocuteur* interlocuteur, const TypeProfilServeur& enregistrement,
                                  uint32_t ident, uint8_t operation)
      : TOrdreModificationBaseUtilisateurs(interlocuteur, ident, operation), Profil(enregistrement) {}
  TypeProfilServeur Profil;

 protected:
  void EcrireEnregistrement(IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter) override;
  TXiClientServeur_* Table(TBaseXiUtilisateurs& base) const override;
  const void* Enregistrement(TBaseXiUtilisateurs&) override { return &Profil; }
  void Notifier(TXiClientServeur_* table, TypeGenreModif operation) override;
};

class TCommandeModificationChargementBase : public TCommandeReseau {
  KR_SERIALIZABLE(TCommandeModificationChargementBase, TCommandeReseau)

 public:
  explicit TCommandeModificationChargementBase(bool libererSurZero = false) : TCommandeReseau(libererSurZero) {}
  TCommandeModificationChargementBase(IInterlocuteur* interlocuteur, uint32_t identConnexion, const QString& nomBase,
                                      uint32_t etatChargement);

  uint32_t IdentConnexion = 0;
  QString NomBase;
  // As carried; the server is given its low byte.
  uint32_t EtatChargement = 0;

  // After the order's own part: Cardinal IdentConnexion, String NomBase, Cardinal
  // EtatChargement.
  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;

 protected:
  // Tells the registered server endpoint, when there is one.
  IPtr<IResultat> Traiter() override;
};

class TCommandeSignalerDechargementBase : public TCommandeReseau {
  KR_SERIALIZABLE(TCommandeSignalerDechargementBase, TCommandeReseau)

 public:
  using TCommandeReseau::TCommandeReseau;

 protected:
  // The connection the order arrived on unloaded its base (state 0, empty name), told to the
  // registered server endpoint when there is one.
  IPtr<IResultat> Traiter() override;
};

// Declares the order classes of the user base and reserves them to the data server.
void EnregistrerOrdresBaseUtilisateurs();
