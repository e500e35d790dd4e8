/*
 * Carries a modification command to a named target and links command metadata to its alias.
 * Reading a command resolves the target's name through the formatter's context into FCible, and
 * Traiter then asks that target to apply the command. The serialisation format decides whether
 * only the target is written or the base notification does the work. For aliases, two links in a
 * shared group let each side find the other through a delegate.
 */
#include "objectmodel/tables/CommandeModification.h"

#include "objectmodel/tables/NetDonnee.h"

// ---------------------------------------------------------------------------------------------
// Links

TLienInterfaces::TLienInterfaces(TReferencementMutuelDInterfaces* groupe, const TGUID& guid)
    : TObjetInterfacable(true), FGroupe(groupe), FGuid(guid) {
  FGroupe->FAssociations.insert(guid, this);
}

// The group holds plain pointers, so a link must take itself out before it goes. The last one
// deletes the group, which therefore has to be created with new.
TLienInterfaces::~TLienInterfaces() {
  FGroupe->FAssociations.remove(FGuid);
  if (FGroupe->FAssociations.isEmpty()) delete FGroupe;
}

IInterface* TLienInterfaces::GetInterfaceLiee(const TGUID& guid) {
  TLienInterfaces* l = FGroupe->FAssociations.value(guid, nullptr);
  return l != nullptr ? l->FInterface : nullptr;
}

void TLienInterfaces::SetInterfaceLiee(const TGUID& guid, IInterface* interface) {
  FGroupe->Lien(guid)->SetInterface(interface);
}

// Returns the link already registered for this identifier, or creates one, whose constructor
// registers it so that the next call finds it.
IPtr<ILienInterfaces> TReferencementMutuelDInterfaces::Lien(const TGUID& guid) {
  if (TLienInterfaces* l = FAssociations.value(guid, nullptr)) return IPtr<ILienInterfaces>(l);
  return IPtr<ILienInterfaces>(Creer<TLienInterfaces>(this, guid));
}

IPtr<IAliasCommande> TDelegueAvecAliasCommande::AliasCommande() {
  return Interroger<IAliasCommande>(FLien->GetInterface());
}

IPtr<IAvecAliasCommande> TDelegueAliasCommande::CommandeAvecAlias() {
  return Interroger<IAvecAliasCommande>(FLien->GetInterface());
}

// ---------------------------------------------------------------------------------------------
// Command

TCommandeModification::TCommandeModification(bool libererSurZero) : TNotificationReseau(libererSurZero) {
  SetReponseAttendueParDefaut(false);
}

TCommandeModification::TCommandeModification(IInterlocuteur* interlocuteur) : TNotificationReseau(interlocuteur) {
  SetReponseAttendueParDefaut(false);
}

void TCommandeModification::LierAlias(const IPtr<IMetaInfoClasse>& meta, const IPtr<IMetaInfo>& alias) {
  if (!meta || !alias) return;
  auto* groupe = new TReferencementMutuelDInterfaces;  // freed with its last link
  const IPtr<ILienInterfaces> lienCommande = groupe->Lien(IAvecAliasCommande::IID);
  const IPtr<ILienInterfaces> lienAlias = groupe->Lien(IAliasCommande::IID);
  lienCommande->SetInterface(static_cast<IMetaInfo*>(meta.get()));
  lienAlias->SetInterface(alias.get());
  // The links are crossed: the command's metadata receives a delegate on the alias link, and the
  // alias one on the command link. The local pointers keep both links, and so the group, alive
  // until the delegates are built.
  const IPtr<TDelegueAvecAliasCommande> versAlias(Creer<TDelegueAvecAliasCommande>(lienAlias));
  meta->AjouterInterface(IAvecAliasCommande::IID, versAlias.get());
  const IPtr<TDelegueAliasCommande> versCommande(Creer<TDelegueAliasCommande>(lienCommande));
  alias->AjouterInterface(IAliasCommande::IID, versCommande.get());
}

IPtr<IResultat> TCommandeModification::Traiter() {
  // The target has to be set before processing, for instance by LireCible.
  if (FCible == nullptr) throw Exception(LoadResString(CommandeModification_RS_ElementIntrouvable));
  IPtr<IResultat> r;
  FCible->AppliquerCommande(this, r);
  return r;
}

void TCommandeModification::EcrireCible(IFormatter* formatter) {
  formatter->EcrireString(FCible != nullptr ? FCible->Nom() : QString());
}

void TCommandeModification::LireCible(IFormatter* formatter) {
  QString nom;
  formatter->LireString(nom);
  const IPtr<IContexteSerialisation> contexte = formatter->GetContexte();
  // A missing context and an object that is not a TCustomNetDonnee both end in the exception,
  // before FCible is changed.
  auto* cible = contexte ? dynamic_cast<TCustomNetDonnee*>(contexte->Objet(nom)) : nullptr;
  if (cible == nullptr) throw Exception(LoadResString(CommandeModification_RS_ElementIntrouvable));
  FCible = cible;
}

// The format string and the flag are read only to bring the formatter to the target's name; their
// values are dropped.
void TCommandeModification::LireCiblePlusFormat(IFormatter* formatter) {
  QString format;
  bool drapeau = false;
  formatter->LireString(format);
  formatter->LireBool(drapeau);
  LireCible(formatter);
}

void TCommandeModification::LireCibleAvantArticleNetXiSerialise(IFormatter* formatter) {
  bool drapeau = false;
  formatter->LireBool(drapeau);
  LireCible(formatter);
}

void TCommandeModification::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TNotificationReseau::SerialiserRequete(formatter, format);
  EcrireCible(formatter);
}

// Reads in the order SerialiserRequete writes, the base part and then the target; both must change
// together.
void TCommandeModification::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TNotificationReseau::DeserialiserRequete(formatter, format);
  LireCible(formatter);
}

void TCommandeModification::Serialiser(IFormatter* formatter, TClasseFormat format) {
  if (format.HeriteDe(&TFSFichierCommandes::Classe()))
    EcrireCible(formatter);
  else
    TNotificationReseau::Serialiser(formatter, format);
}

void TCommandeModification::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  // The two variant layouts are tested before TFSFichierCommandes, because a format that also
  // inherits from it would otherwise be read as a bare target name and its leading fields misread.
  if (format.HeriteDe(&TFSFichierCommandesAvantArticleNetXiSerialise::Classe()))
    LireCibleAvantArticleNetXiSerialise(formatter);
  else if (format.HeriteDe(&TFSFichierCommandesPlusFormat::Classe()))
    LireCiblePlusFormat(formatter);
  else if (format.HeriteDe(&TFSFichierCommandes::Classe()))
    LireCible(formatter);
  else
    TNotificationReseau::Deserialiser(formatter, format);
}

void EnregistrerCommandeModification() { TCommandeModification::DeclarerMetaInfoClasse(); }
