/*
 * Prepares the process-wide state that endpoint tests depend on, then takes a client through
 * connection and login. The environment's constructor installs the trace location, the pause
 * function and the manager extension, and its destructor undoes all three, so it must outlive the
 * endpoints that use them. ConnecterClient comes before LoguerClient, because the login request
 * carries the connection ident obtained there.
 */
#include "support/ExtremitesReseau.h"

#include <gtest/gtest.h>

#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/transport/TraceSimple.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "support/BoucleEvenements.h"

TEnvironnementExtremites::TEnvironnementExtremites() {
  EXPECT_TRUE(FDossier.isValid());
  TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
  TCommunicationIp::DefinirPause([](int) {});
  Gestionnaire = IPtr<IGestionnaireInterlocuteurs>(Creer<TGestionnaireInterlocuteurs>());
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, Gestionnaire);
  // Two distinct objects share id 42: this one belongs to the manager and is found by id, while
  // the public member Interlocuteur is a separate object.
  Gestionnaire->EnregistrerInterlocuteur({IdInterlocuteurTest},
                                         IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurTest)));
  Interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurTest));
}

TEnvironnementExtremites::~TEnvironnementExtremites() {
  Interlocuteur = {};
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
  Gestionnaire = {};
  TCommunicationIp::DefinirPause({});
  TracesCommunication::DefinirEmplacement({}, {});
}

TPossede<TKrServeurComptes> CreerServeurBouclage(uint32_t aIdentProfilServeur) {
  TPossede<TKrServeurComptes> serveur(Creer<TKrServeurComptes>());
  serveur->SetActivationUDP(false);
  serveur->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
  serveur->SetIdentProfilServeur(aIdentProfilServeur);
  EXPECT_TRUE(serveur->Activer());
  return serveur;
}

bool ConnecterClient(TKrClient& aClient, TKrServeur& aServeur) {
  aClient.DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
  // The port is read from the listening server, so aServeur must already be activated.
  aClient.DefinirPortTcpServeur(QString::number(aServeur.CommunicationTcpServeur()->PortEcoute()));
  if (!aClient.Activer(TransportTcp)) return false;
  // Activer returning true is not enough: the ident stays 0 until the connection is established,
  // so the wait is on that value.
  return TournerJusqua([&] { return aClient.IdentConnexion() != 0; });
}

bool LoguerClient(TKrClient& aClient, const QString& aLogin, const QString& aMotDePasse,
                  TypeResultatReponseLogin& aResultat) {
  bool repondu = false;
  auto precedent = aClient.SurReponseLogin;
  // The handler captures locals by reference and forwards to the previous one, so a test's own
  // handler still sees the answer.
  aClient.SurReponseLogin = [&](int32_t i, uint8_t g, uint32_t u, uint32_t e, TypeStatutConnection s,
                                TypeResultatReponseLogin r) {
    repondu = true;
    aResultat = r;
    if (precedent) precedent(i, g, u, e, s, r);
  };
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  aClient.DemanderIdentification(aClient.IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(aLogin),
                                 TypeMotDePasseCrypte::De(aMotDePasse), vide, TypeMotDePasseCrypte::De(QString()));
  const bool fait = TournerJusqua([&] { return repondu; });
  // Restored even when no answer came; a late one would otherwise write to locals that no longer
  // exist.
  aClient.SurReponseLogin = precedent;
  return fait;
}
