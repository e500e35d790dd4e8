/*
 * Carries changes of the user base between peers as network orders and applies them to the base
 * registered on the receiving side. The common order class sends the operation, the ident and,
 * except for a deletion, the record; on arrival it publishes the change, checks the references,
 * alters the table and notifies. The derived orders supply the table, the form of the record and
 * the notification. References travel as idents, because numbers belong to one base, and are
 * turned into local numbers just before the change. Two further commands tell the server which
 * base a connection has loaded or unloaded.
 */
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/endpoints/I_Serveur.h"
#include "communication/endpoints/OrdresReservesServeurDonnees.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/ArticlesNetTable.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"

namespace {

// An Integer read from a peer that must lie in 0..max.
uint8_t LireEnumeration(IFormatter* formatter, const char* nom, int32_t max) {
  // An out-of-range value raises rather than giving a default, which abandons the reading of the
  // whole order. With a max of 3, both -1 and 4 raise. The max must itself fit in a uint8_t, since
  // the value is narrowed on return.
  int32_t valeur = 0;
  formatter->LireInteger(valeur);
  if (valeur < 0 || valeur > max)
    throw EReadError(Format(LoadResString(OrdresBaseUtilisateurs_RS_ValeurHorsLimites_SD),
                            {QString::fromLatin1(nom), valeur}));
  return static_cast<uint8_t>(valeur);
}

// The ident of an article of a table of the registered base; 0 for 0 or without table.
uint32_t IdentDe(const TXiClientServeur_* table, uint32_t numero) {
  return table != nullptr && numero != 0 ? table->IdentDeNumero(numero) : 0;
}
// The number of an ident in a table of the registered base; 0 for 0 or without table.
uint32_t NumeroDe(TXiClientServeur_* table, uint32_t ident) {
  return table != nullptr && ident != 0 ? table->NumeroDIdent(ident) : 0;
}

// Every reference of the record designates an existing article (or holds an allowed 0).
bool ReferencesValides(const TXiClientServeur_& table, const void* enregistrement) {
  // Stops at the first invalid reference. A table that declares none accepts the record.
  for (const TReferencement* r : table.Referencements())
    if (!r->EstValide(enregistrement)) return false;
  return true;
}

}  // namespace

// --- TCommandeReseauBaseUtilisateurs ---

TCommandeReseauBaseUtilisateurs::TCommandeReseauBaseUtilisateurs(TLiee) : TCommandeReseau(false) {
  // Stays null when there is no manager, and is then handed on as null.
  IPtr<IInterlocuteur> interlocuteur;
  if (const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs())
    gestionnaire->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, interlocuteur);
  SetInterlocuteur(interlocuteur);
  // No reply is awaited by default for commands built this way.
  SetReponseAttendueParDefaut(false);
}

// --- TOrdreModificationBaseUtilisateurs ---

TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs(IInterlocuteur* interlocuteur,
                                                                       uint32_t ident, uint8_t operation)
    : TCommandeReseau(interlocuteur), FOperation(operation), FIdent(ident) {}

// An unknown operation byte comes out as a creation, so this result cannot serve to validate an
// order; Traiter tests the byte itself.
TypeGenreModif TOrdreModificationBaseUtilisateurs::GenreModif() const {
  switch (Operation()) {
    case GM_Modification:
      return GM_Modification;
    case GM_Suppression:
      return GM_Suppression;
    default:
      return GM_Creation;
  }
}

void TOrdreModificationBaseUtilisateurs::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::SerialiserRequete(formatter, format);
  formatter->EcrireInteger(FOperation);
  formatter->EcrireCardinal(FIdent);
  // A deletion needs nothing beyond the ident, so no record follows it.
  if (Operation() != GM_Suppression) EcrireEnregistrement(formatter);
}

void TOrdreModificationBaseUtilisateurs::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::DeserialiserRequete(formatter, format);
  formatter->LireInteger(FOperation);
  formatter->LireCardinal(FIdent);
  // The operation has to be read before this point, as it decides whether a record follows.
  // Reading one after a deletion would run past the end of the request.
  if (Operation() != GM_Suppression) LireEnregistrement(formatter);
}

// Applies the received order to the registered base. Without a base or a table it does nothing and
// publishes nothing. The returned result is empty on each path, so a caller cannot tell a refused
// change from one that was made.
IPtr<IResultat> TOrdreModificationBaseUtilisateurs::Traiter() {
  const IPtr<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
  TBaseXiUtilisateurs* base = gestion ? gestion->BaseXi() : nullptr;
  TXiClientServeur_* table = base ? Table(*base) : nullptr;
  // Any other operation byte changes nothing.
  if (table == nullptr || Operation() > GM_Suppression) return {};
  // The change is announced on the base's publisher before and after it, as a change made
  // through the table is; the handlers are told in between.
  const auto operation = static_cast<TypeOperationArticle>(Operation());
  // A creation has no number yet. For the other operations an unknown ident gives 0, which makes
  // the switch skip the change, although both announcements are still sent.
  uint32_t numero = Operation() == GM_Creation ? 0 : table->NumeroDIdent(FIdent);
  // This call also fills the record's references with numbers of this base, so it must come before
  // the announcement and the checks. The pointer designates a member of the order and is valid as
  // long as the order is.
  const void* enregistrement = Operation() == GM_Suppression ? nullptr : Enregistrement(*base);
  base->Publisher().NotifierAvantChangement(table, operation, const_cast<void*>(enregistrement), numero);
  // Refusals are dropped: nothing goes back to the sender and nobody is told.
  try {
    switch (Operation()) {
      case GM_Creation:
        // The number stays 0 when a reference is invalid or the table refuses the article, and the
        // handlers are then not told. Otherwise the new number is also the one given to the final
        // announcement.
        if (ReferencesValides(*table, enregistrement)) numero = table->CreerArticle(enregistrement);
        if (numero != 0) Notifier(table, GM_Creation);
        break;
      case GM_Modification:
        // The tests run from left to right: the article must exist and its references be valid
        // before the table is touched, and the handlers hear of a change that succeeded.
        if (numero != 0 && ReferencesValides(*table, enregistrement) && table->ModifierArticle(numero, enregistrement))
          Notifier(table, GM_Modification);
        break;
      default:
        if (numero == 0) break;
        // This method refuses by raising, so the notification on the next line is reached only
        // when the deletion went through.
        table->SupprimerArticleVerifie(numero);
        Notifier(table, GM_Suppression);
        break;
    }
  } catch (const EExceptionReferencementArticleSurSuppression&) {
  } catch (const EExceptionArticleInexistant&) {
  } catch (...) {
    // An unexpected exception is passed on, but the closing announcement goes out first, so that
    // subscribers told of a start are also told of an end.
    base->Publisher().NotifierApresChangement(table, operation, numero);
    throw;
  }
  // Also reached after the two refusals swallowed above, so the announcements stay paired in that
  // case too.
  base->Publisher().NotifierApresChangement(table, operation, numero);
  return {};
}

// --- users ---

void TOrdreModificationUtilisateur::EcrireEnregistrement(IFormatter* f) {
  // This order of fields is separate from the stored form of the same user, which places the kind
  // right after the ident. A change to one does not carry over to the other.
  f->EcrireCardinal(Utilisateur.Ident);
  f->EcrireString(Utilisateur.NomUtilisateur);
  f->EcrireString(Utilisateur.LoginUtilisateur.LireHexa());
  f->EcrireString(Utilisateur.MotDePasse.LireHexa());
  f->EcrireBool(Utilisateur.MDPModifiable);
  f->EcrireBool(Utilisateur.AdminPotentiel);
  f->EcrireInteger(Utilisateur.GenreUtilisateur);
  f->EcrireString(Utilisateur.Email);
  f->EcrireString(Utilisateur.IdentifiantLDAP);
  // The Tamiro travels as an ident; the number in the record means nothing to the receiver and is
  // not sent.
  f->EcrireCardinal(IdentTamiro);
}

uint32_t TOrdreModificationUtilisateur::IdentTamiroDe(uint32_t numero) { return IdentDe(GetXiTamiro(), numero); }

const void* TOrdreModificationUtilisateur::Enregistrement(TBaseXiUtilisateurs& base) {
  // An ident unknown to this base becomes 0, and ReferencesValides then decides whether the record
  // may hold it.
  Utilisateur.NumeroTamiro = NumeroDe(base.XiTamiro, IdentTamiro);
  return &Utilisateur;
}

void TOrdreModificationUtilisateur::LireEnregistrement(IFormatter* f) {
  Utilisateur = TypeUtilisateur{};
  // Not sent with the record, so it is set on reception.
  Utilisateur.Synchronise = true;
  f->LireCardinal(Utilisateur.Ident);
  f->LireString(Utilisateur.NomUtilisateur);
  // One string serves both hexadecimal fields, so each must be converted before the next read
  // overwrites it.
  QString hexa;
  f->LireString(hexa);
  Utilisateur.LoginUtilisateur.AffecterHexa(hexa);
  f->LireString(hexa);
  Utilisateur.MotDePasse.AffecterHexa(hexa);
  f->LireBool(Utilisateur.MDPModifiable);
  f->LireBool(Utilisateur.AdminPotentiel);
  Utilisateur.GenreUtilisateur =
      static_cast<TypeGenreUtilisateur>(LireEnumeration(f, "GenreUtilisateur", GU_Standard));
  f->LireString(Utilisateur.Email);
  f->LireString(Utilisateur.IdentifiantLDAP);
  f->LireCardinal(IdentTamiro);
}

TXiClientServeur_* TOrdreModificationUtilisateur::Table(TBaseXiUtilisateurs& base) const {
  return base.XiUtilisateur;
}

void TOrdreModificationUtilisateur::Notifier(TXiClientServeur_* table, TypeGenreModif operation) {
  // The cast relies on Table() returning XiUtilisateur, which Traiter passes back here. Handlers
  // receive the ident carried by the order, not the article's number.
  NotifierChangementUtilisateurs(static_cast<TXiUtilisateur*>(table), operation, Ident());
}

// --- groups ---

void TOrdreModificationGroupeUtilisateurs::EcrireEnregistrement(IFormatter* f) {
  f->EcrireCardinal(Groupe.Ident);
  f->EcrireString(Groupe.Nom);
  f->EcrireInteger(Groupe.Autorisations);
  f->EcrireValeur(&Groupe.Droits, TypeInfo<TypeDroitsGroupe>());
  f->EcrireBool(Groupe.DeconnexionAuto);
  f->EcrireCardinal(Groupe.DelaiDeconnexion);
}

void TOrdreModificationGroupeUtilisateurs::LireEnregistrement(IFormatter* f) {
  Groupe = TypeGroupeUtilisateurs{};
  Groupe.Synchronise = true;
  f->LireCardinal(Groupe.Ident);
  f->LireString(Groupe.Nom);
  // The checked value is at most GA_Consult, which makes the cast to the enumeration valid.
  Groupe.Autorisations = static_cast<TypeGenreAutorisation>(LireEnumeration(f, "Autorisations", GA_Consult));
  f->LireValeur(&Groupe.Droits, TypeInfo<TypeDroitsGroupe>());
  f->LireBool(Groupe.DeconnexionAuto);
  f->LireCardinal(Groupe.DelaiDeconnexion);
}

TXiClientServeur_* TOrdreModificationGroupeUtilisateurs::Table(TBaseXiUtilisateurs& base) const {
  return base.XiGroupeUtilisateurs;
}

void TOrdreModificationGroupeUtilisateurs::Notifier(TXiClientServeur_* table, TypeGenreModif operation) {
  NotifierChangementGroupesUtilisateurs(static_cast<TXiGroupeUtilisateurs*>(table), operation, Ident());
}

// --- assignments ---

void TOrdreModificationAffectationUtilisateur::IdentsDe(const TypeAffectationUtilisateur& enregistrement) {
  // Used on the sending side: it takes the idents from the registered tables, so the record's
  // numbers must belong to that base. A reference of 0, or a missing table, gives ident 0.
  IdentProfilServeur = IdentDe(GetXiProfilServeur(), enregistrement.NumeroProfilServeur);
  IdentGroupeUtilisateurs = IdentDe(GetXiGroupeUtilisateurs(), enregistrement.NumeroGroupeUtilisateurs);
  IdentUtilisateur = IdentDe(GetXiUtilisateur(), enregistrement.NumeroUtilisateur);
}

void TOrdreModificationAffectationUtilisateur::EcrireEnregistrement(IFormatter* f) {
  // On the network the group comes before the user, while the stored form of an assignment has
  // them the other way round.
  f->EcrireCardinal(Affectation.Ident);
  f->EcrireCardinal(IdentProfilServeur);
  f->EcrireCardinal(IdentGroupeUtilisateurs);
  f->EcrireCardinal(IdentUtilisateur);
}

void TOrdreModificationAffectationUtilisateur::LireEnregistrement(IFormatter* f) {
  // The three reference numbers keep their default value after reading; they are resolved in
  // Enregistrement, once the target base is known.
  Affectation = TypeAffectationUtilisateur{};
  Affectation.Synchronise = true;
  f->LireCardinal(Affectation.Ident);
  f->LireCardinal(IdentProfilServeur);
  f->LireCardinal(IdentGroupeUtilisateurs);
  f->LireCardinal(IdentUtilisateur);
}

const void* TOrdreModificationAffectationUtilisateur::Enregistrement(TBaseXiUtilisateurs& base) {
  Affectation.NumeroProfilServeur = NumeroDe(base.XiProfilServeur, IdentProfilServeur);
  Affectation.NumeroGroupeUtilisateurs = NumeroDe(base.XiGroupeUtilisateurs, IdentGroupeUtilisateurs);
  Affectation.NumeroUtilisateur = NumeroDe(base.XiUtilisateur, IdentUtilisateur);
  return &Affectation;
}

TXiClientServeur_* TOrdreModificationAffectationUtilisateur::Table(TBaseXiUtilisateurs& base) const {
  return base.XiAffectationUtilisateur;
}

void TOrdreModificationAffectationUtilisateur::Notifier(TXiClientServeur_* table, TypeGenreModif operation) {
  NotifierChangementAffectationsUtilisateurs(static_cast<TXiAffectationUtilisateur*>(table), operation, Ident());
}

// --- server profiles ---

void TOrdreModificationProfilServeur::EcrireEnregistrement(IFormatter* f) {
  // Unlike the stored form, this one carries the running state as well: Charge, EnService,
  // HeureActivation and the port of the address.
  f->EcrireCardinal(Profil.Ident);
  f->EcrireString(Profil.Nom);
  f->EcrireString(Profil.PortTcpEcoute);
  f->EcrireString(Profil.BaseAssociee);
  f->EcrireString(Profil.PosteHote);
  f->EcrireInteger(static_cast<int32_t>(Profil.AdresseHote.sin_addr.s_addr));
  // The port is sent as the structure holds it and put back unchanged, with no byte-order
  // conversion on either side.
  f->EcrireWord(Profil.AdresseHote.sin_port);
  f->EcrireBool(Profil.Charge);
  f->EcrireBool(Profil.EnService);
  f->EcrireBool(Profil.Iconifier);
  f->EcrireBool(Profil.DemarrerEnService);
  f->EcrireTDateTime(Profil.HeureActivation);
}

void TOrdreModificationProfilServeur::LireEnregistrement(IFormatter* f) {
  Profil = TypeProfilServeur{};
  Profil.Synchronise = true;
  f->LireCardinal(Profil.Ident);
  f->LireString(Profil.Nom);
  f->LireString(Profil.PortTcpEcoute);
  f->LireString(Profil.BaseAssociee);
  f->LireString(Profil.PosteHote);
  // Read as a signed integer and cast back, which keeps the bits of an address whose top bit is
  // set.
  int32_t adresse = 0;
  f->LireInteger(adresse);
  Profil.AdresseHote.sin_addr.s_addr = static_cast<uint32_t>(adresse);
  f->LireWord(Profil.AdresseHote.sin_port);
  f->LireBool(Profil.Charge);
  f->LireBool(Profil.EnService);
  f->LireBool(Profil.Iconifier);
  f->LireBool(Profil.DemarrerEnService);
  f->LireTDateTime(Profil.HeureActivation);
}

TXiClientServeur_* TOrdreModificationProfilServeur::Table(TBaseXiUtilisateurs& base) const {
  return base.XiProfilServeur;
}

void TOrdreModificationProfilServeur::Notifier(TXiClientServeur_* table, TypeGenreModif operation) {
  NotifierChangementProfilsServeurs(static_cast<TXiProfilServeur*>(table), operation, Ident());
}

// --- base loading ---

TCommandeModificationChargementBase::TCommandeModificationChargementBase(IInterlocuteur* interlocuteur,
                                                                         uint32_t identConnexion,
                                                                         const QString& nomBase,
                                                                         uint32_t etatChargement)
    : TCommandeReseau(interlocuteur), IdentConnexion(identConnexion), NomBase(nomBase), EtatChargement(etatChargement) {}

void TCommandeModificationChargementBase::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::SerialiserRequete(formatter, format);
  formatter->EcrireCardinal(IdentConnexion);
  formatter->EcrireString(NomBase);
  formatter->EcrireCardinal(EtatChargement);
}

void TCommandeModificationChargementBase::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::DeserialiserRequete(formatter, format);
  formatter->LireCardinal(IdentConnexion);
  formatter->LireString(NomBase);
  formatter->LireCardinal(EtatChargement);
}

IPtr<IResultat> TCommandeModificationChargementBase::Traiter() {
  // The state travels on 32 bits but is narrowed to 8 here, so senders must keep it within 0..255;
  // 256 would arrive as 0. Without a server the command has no effect.
  if (const IPtr<IServeur> serveur = GetServeur())
    serveur->ModifierChargementBase(IdentConnexion, static_cast<uint8_t>(EtatChargement), NomBase);
  return {};
}

IPtr<IResultat> TCommandeSignalerDechargementBase::Traiter() {
  // Unloading is expressed as state 0 with a null name, applied to the connection the command came
  // from.
  if (const IPtr<IServeur> serveur = GetServeur()) serveur->ModifierChargementBase(IdentConnexionEmetteur(), 0, QString());
  return {};
}

// --- registration ---

void EnregistrerOrdresBaseUtilisateurs() {
  // Base classes are declared before the classes derived from them. For the modification orders,
  // the reservation below names their common base class rather than each derived one.
  TCommandeReseauBaseUtilisateurs::DeclarerMetaInfoClasse();
  TOrdreModificationBaseUtilisateurs::DeclarerMetaInfoClasse();
  TOrdreModificationUtilisateur::DeclarerMetaInfoClasse();
  TOrdreModificationGroupeUtilisateurs::DeclarerMetaInfoClasse();
  TOrdreModificationAffectationUtilisateur::DeclarerMetaInfoClasse();
  TOrdreModificationProfilServeur::DeclarerMetaInfoClasse();
  TCommandeModificationChargementBase::DeclarerMetaInfoClasse();
  TCommandeSignalerDechargementBase::DeclarerMetaInfoClasse();
  ReserverOrdreAuServeurDeDonnees(TOrdreModificationBaseUtilisateurs::Classe());
  ReserverOrdreAuServeurDeDonnees(TCommandeModificationChargementBase::Classe());
  ReserverOrdreAuServeurDeDonnees(TCommandeSignalerDechargementBase::Classe());
}
