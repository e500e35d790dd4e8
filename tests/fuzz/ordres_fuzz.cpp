// Network orders received from arbitrary bytes: the receiving side reads the request (only
// order classes are created), executes it and answers. Whatever the bytes, the request is
// refused with an error or read as a valid order, never a crash; an answer the receiver sends
// must read back on the sender's side; an order that reads writes back to the same bytes when
// read and written again.
//
// Input: the request as it arrives.
#include <QBuffer>
#include <cstdlib>

#include "FuzzCommun.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "support/InterlocuteurBouclage.h"

namespace {

struct TLibererOrdre {
  void operator()(TOrdreReseau* o) const {
    if (o) o->Free();
  }
};
using TOrdrePossede = std::unique_ptr<TOrdreReseau, TLibererOrdre>;

TOrdrePossede Lire(QByteArray octets, TClasseFormat format) {
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(QStringConverter::Utf8, nullptr, false, &flux, true);
  return TOrdrePossede(dynamic_cast<TOrdreReseau*>(f.LireObjetInstanceDe(format, TOrdreReseau::Classe())));
}

QByteArray Ecrire(TOrdreReseau* ordre, TClasseFormat format) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(QStringConverter::Utf8, nullptr, false, &flux, true);
  f.EcrireObjet(static_cast<IComportementLocal*>(ordre), format);
  return flux.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QByteArray requete = OctetsFuzz(donnees, taille);

  // The receiving side: refused or executed, and answered when asked.
  static IPtr<TGestionnaireInterlocuteursTest> gestionnaire = [] {
    IPtr<TGestionnaireInterlocuteursTest> g(Creer<TGestionnaireInterlocuteursTest>());
    g->EnregistrerInterlocuteur({5}, IPtr<IInterlocuteur>(Creer<TInterlocuteurSimple>(5)));
    return g;
  }();
  QList<QByteArray> reponses;
  try {
    ReceptionOrdres::RecevoirRequete(requete, 5, gestionnaire.get(), true,
                                     [&](const QByteArray& r) { reponses.append(r); });
  } catch (const Exception&) {
    // an exception raised here that asks the server to stop: answered first
  }
  if (reponses.size() > 1) std::abort();
  for (const QByteArray& reponse : reponses) {
    // The sender reads its answer: the order's own class or an exception order.
    try {
      TOrdrePossede lue = Lire(reponse, TFSModeReponse::Classe());
      if (!lue) std::abort();
    } catch (const Exception&) {
      std::abort();
    }
  }

  // An order that reads writes back to the same bytes.
  TOrdrePossede ordre;
  try {
    ordre = Lire(requete, TFSModeRequete::Classe());
  } catch (const Exception&) {
    return 0;  // refused
  }
  if (!ordre) return 0;
  const QByteArray une = Ecrire(ordre.get(), TFSModeRequete::Classe());
  TOrdrePossede relue = Lire(une, TFSModeRequete::Classe());
  if (!relue || Ecrire(relue.get(), TFSModeRequete::Classe()) != une) std::abort();
  return 0;
}
