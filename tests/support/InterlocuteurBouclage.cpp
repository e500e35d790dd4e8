/*
 * Carries network orders through a full request and answer cycle inside one process. Traiter and
 * TraiterAsynchrone both serialise the order and pass the bytes to Envoyer, which hands them to
 * the receiving side and captures any answer. They differ in how that answer is applied to the
 * order. The nested asynchronous part owns no reference count of its own and forwards to its
 * owner.
 */
#include "support/InterlocuteurBouclage.h"

#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/orders/ReceptionOrdres.h"

void TGestionnaireInterlocuteursTest::EnregistrerInterlocuteur(const QList<int32_t>& ids,
                                                               const IPtr<IInterlocuteur>& interlocuteur) {
  for (int32_t id : ids) {
    // A duplicate id throws, but ids earlier in the same list stay registered.
    if (FInterlocuteurs.contains(id)) throw EListError(QStringLiteral("id en double"));
    FInterlocuteurs.insert(id, interlocuteur);
  }
}

bool TGestionnaireInterlocuteursTest::ChercherInterlocuteur(int32_t id, IPtr<IInterlocuteur>& interlocuteur) {
  // An unknown id yields a null pointer, which also clears whatever the caller passed in.
  interlocuteur = FInterlocuteurs.value(id);
  return interlocuteur != nullptr;
}

// Identity and counting go to the owner, so a pointer to this part keeps the whole interlocutor
// alive.
int32_t TEnvoiAsynchroneBouclage::QueryInterface(const TGUID& iid, void** obj) {
  return static_cast<IInterlocuteur&>(FProprietaire).QueryInterface(iid, obj);
}
int32_t TEnvoiAsynchroneBouclage::_AddRef() { return static_cast<IInterlocuteur&>(FProprietaire)._AddRef(); }
int32_t TEnvoiAsynchroneBouclage::_Release() {
  return static_cast<IInterlocuteur&>(FProprietaire)._Release();
}
IPtr<IResultat> TEnvoiAsynchroneBouclage::Traiter(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales) {
  return FProprietaire.TraiterAsynchrone(ordre, aAutorisationsSpeciales);
}

TInterlocuteurBouclage::TInterlocuteurBouclage(uint32_t id, const TComportementCS* defaut, bool synchrone,
                                               bool asynchrone)
    : TObjetInterfacable(true),
      FId(id),
      FDefaut(defaut),
      FSynchrone(synchrone),
      FAsynchrone(asynchrone),
      FRecepteur(Creer<TInterlocuteurSimple>(static_cast<int32_t>(id))),
      FGestionnaire(Creer<TGestionnaireInterlocuteursTest>()) {
  // Registered under the same id that Envoyer gives to RecevoirRequete; with another id the
  // receiving side would not find it.
  FGestionnaire->EnregistrerInterlocuteur({static_cast<int32_t>(id)}, FRecepteur);
}

TInterlocuteurBouclage::~TInterlocuteurBouclage() { MarquerDestruction(); }

bool TInterlocuteurBouclage::ObtenirInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  // The class does not inherit this interface, so the member part is handed out here, with the
  // reference taken on the owner.
  if (iid == IComportementAsynchrone::IID) {
    if (!FAsynchrone) return false;
    *obj = static_cast<IComportementAsynchrone*>(&FAsynchrone_);
    _AddRef();
    return true;
  }
  // This one is inherited, so it has to be refused explicitly before the general lookup would find
  // it.
  if (iid == IComportementSynchrone::IID && !FSynchrone) return false;
  return TObjetInterfacable::ObtenirInterface(iid, obj) ||
         ChercherInterfaces<IInterlocuteur, IComportementCS, IComportementSynchrone>(this, iid, obj);
}

bool TInterlocuteurBouclage::Envoyer(const QByteArray& requete, QByteArray& reponse) {
  Requetes.append(requete);
  bool repondu = false;
  try {
    ReceptionOrdres::RecevoirRequete(requete, FId, FGestionnaire.get(), ReponseParDefaut,
                                     [&](const QByteArray& octets) {
                                       reponse = octets;
                                       repondu = true;
                                     });
  } catch (const std::exception&) {
    // The receiving side asks to stop its server: its answer has left already.
    ++ArretsServeur;
  }
  // Tested after the catch because the answer may have been captured before the exception.
  // Requests without an answer add nothing here, so Reponses can be shorter than Requetes and
  // indexes need not match.
  if (repondu) Reponses.append(reponse);
  return repondu;
}

IPtr<IResultat> TInterlocuteurBouclage::Traiter(TOrdreReseau* ordre, int32_t aAutorisationsSpeciales) {
  Autorisations.append(aAutorisationsSpeciales);
  QByteArray reponse;
  // No answer gives a null result.
  if (!Envoyer(ReceptionOrdres::EcrireRequete(ordre), reponse)) return {};
  return ReceptionOrdres::LireReponseSynchrone(reponse, ordre);
}

IPtr<IResultat> TInterlocuteurBouclage::TraiterAsynchrone(TOrdreReseau* ordre,
                                                          int32_t aAutorisationsSpeciales) {
  Autorisations.append(aAutorisationsSpeciales);
  QByteArray reponse;
  // The answer is processed on the order before this method returns; the result itself is null in
  // every case.
  if (Envoyer(ReceptionOrdres::EcrireRequete(ordre), reponse))
    ReceptionOrdres::TraiterReponseAsynchrone(reponse, ordre);
  return {};
}
