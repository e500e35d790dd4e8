/*
 * Carries a service call to a peer as a request order and runs it there. The invoker fills an
 * order with the target list, service, method index and byte arrays, executes it synchronously and
 * hands back the response bytes. At the receiver, Traiter finds the list through the order's
 * interlocutor, lets it run the call and keeps the bytes for the answer. Each write method has a
 * read method that takes the fields in the same order, so both must change together, at both
 * peers.
 */
#include "objectmodel/orders/OrdreInvocationService.h"

#include <memory>

#include "foundation/text/KrFormat.h"

void EcrireOctets(IFormatter* formatter, const QByteArray& octets) {
  formatter->EcrireInteger(static_cast<int32_t>(octets.size()));
  if (!octets.isEmpty()) formatter->EcrireBuffer(octets.constData(), static_cast<int>(octets.size()));
}

void LireOctets(IFormatter* formatter, QByteArray& octets) {
  int32_t taille = 0;
  formatter->LireInteger(taille);
  // The length comes from the stream, so it is checked before it sizes an allocation: with 10
  // bytes left, 11 raises and 10 passes. When restants is negative only the sign of the length is
  // tested.
  const int64_t restants = OctetsRestantsFlux(formatter);
  if (taille < 0 || (restants >= 0 && taille > restants))
    throw EReadError(Format(LoadResString(OrdreInvocation_RS_TailleOctets_D), {taille}));
  // The bytes go into a local array first, so a read that raises leaves the caller's array as it
  // was.
  QByteArray lus(taille, '\0');
  if (taille != 0) formatter->LireBuffer(lus.data(), taille);
  octets = std::move(lus);
}

// --- TOrdreInvocationService ---

void TOrdreInvocationService::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TRequeteReseau::SerialiserRequete(formatter, format);
  formatter->EcrireGUID(IdentifiantListe);
  formatter->EcrireGUID(Service);
  formatter->EcrireInteger(IndiceMethode);
  EcrireOctets(formatter, OctetsParametres);
  EcrireOctets(formatter, OctetsAnnexes);
}

void TOrdreInvocationService::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TRequeteReseau::DeserialiserRequete(formatter, format);
  formatter->LireGUID(IdentifiantListe);
  formatter->LireGUID(Service);
  formatter->LireInteger(IndiceMethode);
  LireOctets(formatter, OctetsParametres);
  LireOctets(formatter, OctetsAnnexes);
}

void TOrdreInvocationService::SerialiserReponse(IFormatter* formatter, TClasseFormat format) {
  TRequeteReseau::SerialiserReponse(formatter, format);
  EcrireOctets(formatter, OctetsReponse);
}

void TOrdreInvocationService::DeserialiserReponse(IFormatter* formatter, TClasseFormat format) {
  TRequeteReseau::DeserialiserReponse(formatter, format);
  LireOctets(formatter, OctetsReponse);
}

IPtr<IResultat> TOrdreInvocationService::Traiter() {
  // This counted copy keeps the interlocutor alive while the service runs; the list below is held
  // by a bare pointer only.
  const IPtr<IInterlocuteur> interlocuteur = Interlocuteur();
  if (!interlocuteur) throw EInvalidOperation(LoadResString(OrdreInvocation_RS_SansInterlocuteur));
  TListeProxiesServicesInvocables* liste = interlocuteur->ListeProxies(IdentifiantListe);
  if (!liste)
    throw Exception(Format(LoadResString(Interlocuteur_RS_ListeProxiesNonRecensee_S), {IdentifiantListe.EnChaine()}));
  const IPtr<IGestionDonneesAnnexes> contexte = interlocuteur->GetGestionDonneesAnnexes();
  // OctetsReponse is replaced only after the call has returned; if the service raises, it keeps
  // its former content.
  QByteArray reponse;
  liste->InvoquerViaProxy(Service, IndiceMethode, contexte.get(), OctetsParametres, OctetsAnnexes, reponse);
  OctetsReponse = std::move(reponse);
  return {};
}

// --- TNetInvocateurService ---

TNetInvocateurService::TNetInvocateurService(const IPtr<IInterlocuteur>& interlocuteur, const TGUID& listeCible,
                                             uint32_t typeDeClient)
    : TObjetInterfacable(true), FInterlocuteur(interlocuteur), FListeCible(listeCible), FTypeDeClient(typeDeClient) {}

// FInterlocuteur stays null in this form, which is how Interlocuteur() knows to use the uncounted
// pointer.
TNetInvocateurService::TNetInvocateurService(IInterlocuteur* proprietaire, const TGUID& listeCible,
                                             uint32_t typeDeClient)
    : TObjetInterfacable(true), FProprietaire(proprietaire), FListeCible(listeCible), FTypeDeClient(typeDeClient) {}

TNetInvocateurService::~TNetInvocateurService() {
  MarquerDestruction();
  FGestionEnvoi = nullptr;
  FInterlocuteur = nullptr;
}

IPtr<IInterlocuteur> TNetInvocateurService::Interlocuteur() const {
  return FInterlocuteur ? FInterlocuteur : IPtr<IInterlocuteur>(FProprietaire);
}

// Clearing both members covers either constructor. An Invoquer already under way goes on with its
// own counted copy.
void TNetInvocateurService::OublierInterlocuteur() {
  FProprietaire = nullptr;
  FInterlocuteur = nullptr;
}

IPtr<IGestionDonneesAnnexes> TNetInvocateurService::GetGestionDonneesAnnexes() {
  const IPtr<IInterlocuteur> interlocuteur = Interlocuteur();
  return interlocuteur ? interlocuteur->GetGestionDonneesAnnexes() : IPtr<IGestionDonneesAnnexes>();
}

void TNetInvocateurService::Invoquer(const TGUID& service, int32_t indice, const QByteArray& parametres,
                                     int32_t options, QByteArray& reponse) {
  // Orders are not reference counted, so this deleter ends the order with Free on each way out,
  // exceptions included.
  struct TFree {
    void operator()(TOrdreInvocationService* o) const { o->Free(); }
  };
  const IPtr<IInterlocuteur> interlocuteur = Interlocuteur();
  if (!interlocuteur) throw EInvalidOperation(LoadResString(OrdreInvocation_RS_SansInterlocuteur));
  std::unique_ptr<TOrdreInvocationService, TFree> ordre(Creer<TOrdreInvocationService>(interlocuteur.get()));
  ordre->IdentifiantListe = FListeCible;
  ordre->Service = service;
  ordre->IndiceMethode = indice;
  ordre->OctetsParametres = parametres;
  // Without a sending manager the annex bytes stay empty and travel as a length of 0.
  if (const IPtr<IGestionDonneesAnnexes> gestion = FGestionEnvoi) gestion->EcrireDonneesAnnexes(ordre->OctetsAnnexes);
  // Naming the behaviour bypasses the choice TRequeteReseau::Executer makes when none is given.
  // The options are united, so a call can add bits to the invoker's but not clear them: 1 and 4
  // give 5.
  const IPtr<IResultat> resultat = ordre->Executer(&TComportementSynchrone::Classe(), FOptions | options);
  // A sending that failed comes back as an error result, not as an answer: reading outputs
  // from an empty response would hide it.
  if (resultat && resultat->EstErreur()) resultat->Lever();
  // This is the only assignment to the caller's array, which is therefore unchanged when the call
  // raises.
  reponse = ordre->OctetsReponse;
}

IPtr<IInvocateurService> CreerInvocateurServiceReseau(const IPtr<IInterlocuteur>& interlocuteur,
                                                      const TGUID& listeCible, uint32_t typeDeClient) {
  return IPtr<IInvocateurService>(Creer<TNetInvocateurService>(interlocuteur, listeCible, typeDeClient));
}

// Returns the concrete class because the owner needs OublierInterlocuteur, which that class
// declares.
IPtr<TNetInvocateurService> CreerInvocateurServiceProprietaire(IInterlocuteur* proprietaire, const TGUID& listeCible,
                                                               uint32_t typeDeClient) {
  return IPtr<TNetInvocateurService>(Creer<TNetInvocateurService>(proprietaire, listeCible, typeDeClient));
}

// EnregistrerOrdresReseau does not declare this class, so this must be called as well before such
// an order can arrive.
void EnregistrerOrdreInvocationService() { TOrdreInvocationService::DeclarerMetaInfoClasse(); }
