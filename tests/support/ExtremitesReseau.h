#pragma once
// What the tests of the endpoints set up around them: the communication traces in a temporary
// folder, no pause before a socket closes, an interlocutor manager holding the test
// interlocutor (IdInterlocuteurTest) for the life of the object, and helpers that connect a
// client endpoint to a server endpoint over 127.0.0.1 and log it in.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "communication/endpoints/KrClient.h"
#include "communication/endpoints/KrServeur.h"
#include "foundation/kernel/Possession.h"
#include "tools/OutilsReseauTest/ServeurComptes.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"

// Endpoints (and any owned interfaced object) are held by TPossede (foundation/kernel/Possession.h).

// The interlocutor id the test orders are addressed to.
inline constexpr int32_t IdInterlocuteurTest = 42;

class TEnvironnementExtremites {
 public:
  TEnvironnementExtremites();
  ~TEnvironnementExtremites();
  TEnvironnementExtremites(const TEnvironnementExtremites&) = delete;
  TEnvironnementExtremites& operator=(const TEnvironnementExtremites&) = delete;

  IPtr<IGestionnaireInterlocuteurs> Gestionnaire;
  // An interlocutor of the test id, for the orders the tests send.
  IPtr<IInterlocuteur> Interlocuteur;

 private:
  QTemporaryDir FDossier;
};

// A server endpoint listening over TCP only on 127.0.0.1 (an ephemeral port), activated.
TPossede<TKrServeurComptes> CreerServeurBouclage(uint32_t aIdentProfilServeur = 0);
// Connects the client to the server's TCP port on 127.0.0.1; true once its ident came.
bool ConnecterClient(TKrClient& aClient, TKrServeur& aServeur);
// Identification, authentication and login with these credentials; true once the login answer
// came, its result in `aResultat`. The client's own SurReponseLogin still runs.
bool LoguerClient(TKrClient& aClient, const QString& aLogin, const QString& aMotDePasse,
                  TypeResultatReponseLogin& aResultat);
