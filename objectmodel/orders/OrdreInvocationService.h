#pragma once
// One remote service call on the wire (TOrdreInvocationService) and the invoker that sends
// calls as such orders (TNetInvocateurService).
//
// Wire form, after the inherited part of the same form (OrdreReseau.h):
//   request   GUID proxy-list identifier, GUID service, Integer method index, the parameter
//             bytes, the annex bytes;
//   response  the response bytes.
// A byte array is its length (Integer) followed by its bytes; a negative length, or one beyond
// the bytes left, fails the reading.
//
// Receiving side: the order reaches only the proxy lists its interlocutor holds (the null
// GUID: its default list); an unknown list, or a null GUID where the interlocutor has no
// default list, is answered with an error. Main thread only.

#include "objectmodel/orders/ListeProxiesServicesInvocables.h"
#include "objectmodel/orders/OrdreReseau.h"

KR_RESOURCESTRING(OrdreInvocation_RS_TailleOctets_D, "Erreur de lecture du flux : tableau d'octets de taille %d.");
KR_RESOURCESTRING(OrdreInvocation_RS_SansInterlocuteur, "L'ordre d'invocation de service n'a pas d'interlocuteur.");

// Writes / reads a byte array: its length (Integer), then its bytes when not empty.
void EcrireOctets(IFormatter* formatter, const QByteArray& octets);
void LireOctets(IFormatter* formatter, QByteArray& octets);

class TOrdreInvocationService : public TRequeteReseau {
  KR_SERIALIZABLE(TOrdreInvocationService, TRequeteReseau)

 public:
  using TRequeteReseau::TRequeteReseau;

  TGUID IdentifiantListe;
  TGUID Service;
  int32_t IndiceMethode = 0;
  QByteArray OctetsParametres;
  QByteArray OctetsAnnexes;
  QByteArray OctetsReponse;

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void SerialiserReponse(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserReponse(IFormatter* formatter, TClasseFormat format) override;

 protected:
  // The interlocutor's list, InvoquerViaProxy with the interlocutor's annex-data manager as
  // context; the response bytes are kept for the answer. No result.
  IPtr<IResultat> Traiter() override;
};

class TNetInvocateurService : public TObjetInterfacable, public virtual IInvocateurService {
 public:
  // `listeCible`: the network identifier of the list that serves the calls at the peer (null:
  // the peer interlocutor's default list).
  TNetInvocateurService(const IPtr<IInterlocuteur>& interlocuteur, const TGUID& listeCible, uint32_t typeDeClient);
  // The invoker of a list its interlocutor owns (its default list): the interlocutor holds the
  // invoker through that list's proxies, so the invoker holds the interlocutor uncounted (a
  // counted reference would keep both alive for ever). The interlocutor calls
  // OublierInterlocuteur before it goes.
  TNetInvocateurService(IInterlocuteur* proprietaire, const TGUID& listeCible, uint32_t typeDeClient);
  ~TNetInvocateurService() override;
  KR_INTERFACES(TObjetInterfacable, IInvocateurService)

  // Sends a TOrdreInvocationService synchronously, with the special authorisations the
  // invoker's options OR `options`; the response bytes of the answer. An exception raised at
  // the peer is raised here again; an error result of the sending is raised as EResultat.
  // Without an interlocutor (forgotten), raises OrdreInvocation_RS_SansInterlocuteur.
  void Invoquer(const TGUID& service, int32_t indice, const QByteArray& parametres, int32_t options,
                QByteArray& reponse) override;
  uint32_t GetTypeDeClient() override { return FTypeDeClient; }
  int32_t GetOptions() override { return FOptions; }
  void SetOptions(int32_t options) override { FOptions = options; }
  IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() override;
  IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexesEnvoi() override { return FGestionEnvoi; }
  void SetGestionDonneesAnnexesEnvoi(const IPtr<IGestionDonneesAnnexes>& gestion) override { FGestionEnvoi = gestion; }
  // Drops the link to the interlocutor: the calls that follow raise, the annex-data manager is
  // none.
  void OublierInterlocuteur();

 private:
  // The interlocutor, counted for the time of the use; null once forgotten.
  [[nodiscard]] IPtr<IInterlocuteur> Interlocuteur() const;

  IPtr<IInterlocuteur> FInterlocuteur;
  IInterlocuteur* FProprietaire = nullptr;  // uncounted
  TGUID FListeCible;
  uint32_t FTypeDeClient;
  int32_t FOptions = 0;
  IPtr<IGestionDonneesAnnexes> FGestionEnvoi;
};

[[nodiscard]] IPtr<IInvocateurService> CreerInvocateurServiceReseau(const IPtr<IInterlocuteur>& interlocuteur,
                                                                  const TGUID& listeCible, uint32_t typeDeClient);
// The invoker of a list `proprietaire` owns (the uncounted form above).
[[nodiscard]] IPtr<TNetInvocateurService> CreerInvocateurServiceProprietaire(IInterlocuteur* proprietaire,
                                                                           const TGUID& listeCible,
                                                                           uint32_t typeDeClient);

// Declares the order's class.
void EnregistrerOrdreInvocationService();
