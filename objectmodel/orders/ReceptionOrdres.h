#pragma once
// The life of a network order across two processes, as the order objects go through it; the
// endpoints (communication layer) move the bytes, keep the pending orders and wait.
//
//   sender    EcrireRequete(order)                  -> request bytes
//   receiver  RecevoirRequete(bytes, connection...) -> executes; sends the answer, if expected
//   sender    LireReponseSynchrone(answer, order)   -> the caller's result (or the peer's
//                                                      exception raised again)
//             TraiterReponseAsynchrone(answer, order)  -> the answer's TraiterReponse
//
// Safe forms:
//   - the receiver creates nothing but a TOrdreReseau descendant (the name is checked before
//     construction) and refuses a TOrdreDeclencherException, which is valid only as an answer;
//   - an answer whose class is neither the pending order's nor TOrdreDeclencherException
//     raises OrdreReseau_RS_ReponseInattendue_SS and runs nothing;
//   - the "stop the server" mark (IArretServeurNecessaire) is honoured only for an exception
//     raised in this process, never for one read from a peer;
//   - the special authorisations a peer sends grant nothing here (OrdreReseau.h).
//
// Main thread only.

#include <QByteArray>
#include <functional>

#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/values/ChainesCourtes.h"

KR_RESOURCESTRING(OrdreReseau_RS_ReponseInattendue_SS,
                  "Réponse inattendue du serveur \"%0:s\" au lieu de \"%1:s\"");
KR_RESOURCESTRING(OrdreReseau_RS_OrdreManquant, "Erreur de lecture du flux : ordre réseau manquant.");

namespace ReceptionOrdres {

// The order in request form (UTF-8 binary formatter).
[[nodiscard]] QByteArray EcrireRequete(TOrdreReseau* ordre);
// The order in response form; when writing it raises, a TOrdreDeclencherException carrying
// that failure in response form (its class name in `nomClasse`).
[[nodiscard]] QByteArray EcrireReponse(TOrdreReseau* ordre, QString& nomClasse);
// The class name an answer starts with (empty when it has none).
[[nodiscard]] QString NomClasseReponse(const QByteArray& reponse);
// The same as the short text a frame carries: TypeChaineCourte128::De(NomClasseReponse(reponse)),
// an ASCII name copied from the bytes without a text or a formatter.
[[nodiscard]] TypeChaineCourte128 NomClasseReponseCourte(const QByteArray& reponse);

// What the receiver sends back to the sending connection.
using TEnvoiReponse = std::function<void(const QByteArray& reponse)>;

// Reads and executes a request received from connection `identConnexion`:
//  1. the interlocutor of the connection is looked up in `gestionnaire`; with none the
//     request is ignored (false);
//  2. the order is read (only a TOrdreReseau descendant is created), given the interlocutor and
//     the connection ident, and executed (TraiterLocalement);
//  3. when its answer-expected flag is set, the order in response form is passed to `envoyer`
//     (a TOrdreDeclencherException instead when writing it raises);
//  4. an exception while reading or executing is answered with a TOrdreDeclencherException
//     when an answer is expected (the flag read, else `reponseParDefaut`); it is then raised
//     again when it was raised here and carries IArretServeurNecessaire, else it ends here.
// The order is freed in every case. True when an interlocutor was found.
bool RecevoirRequete(const QByteArray& requete, uint32_t identConnexion,
                     IGestionnaireInterlocuteurs* gestionnaire, bool reponseParDefaut,
                     const TEnvoiReponse& envoyer);

// How a receiving endpoint takes part in the execution of a received order (each may be
// empty): Preparer once the order is read and given its interlocutor, Avant just before it
// runs, Apres just after, also when it raised.
struct TCrochetsReception {
  std::function<void(TOrdreReseau*)> Preparer;
  std::function<void(TOrdreReseau*)> Avant;
  std::function<void(TOrdreReseau*)> Apres;
};

// The same, the interlocutor found under `identifiantInterlocuteur` (the one the sender
// named) and the order's reply ident set to `identConnexion`.
bool RecevoirRequete(const QByteArray& requete, int32_t identifiantInterlocuteur, uint32_t identConnexion,
                     IGestionnaireInterlocuteurs* gestionnaire, bool reponseParDefaut,
                     const TEnvoiReponse& envoyer, const TCrochetsReception& crochets);

// Reads the answer to `ordre`, sent synchronously: an answer of the order's own class is read
// into `ordre` and its ResultatTraiter returned; a TOrdreDeclencherException raises the
// peer's exception; anything else raises OrdreReseau_RS_ReponseInattendue_SS.
IPtr<IResultat> LireReponseSynchrone(const QByteArray& reponse, TOrdreReseau* ordre);

// Reads the answer to the pending order `ordre` as a new order (the same checks), calls its
// TraiterReponse and frees it.
IPtr<IResultat> TraiterReponseAsynchrone(const QByteArray& reponse, TOrdreReseau* ordre);

}  // namespace ReceptionOrdres
