// The receive loop of a client connection (TraiterBuffer) with its real handlers behind it: a
// client TCP transport owned by an endpoint (TKrClientServeur), so that host records,
// connection idents, disconnection notices, the identification, authentication and login
// answers (read as the client endpoint reads them, with the challenge it issued), the
// exclusive-mode notices, and both carriers of network orders (executed against a registered
// interlocutor, or matched to a pending asynchronous order) are reached.
//
// The fuzzed input describes what the peer sends; every piece is ciphered with the key the
// connection receives under at that moment (the session key the fuzzer chose, or the one an
// accepted authentication installed), so the decoder reaches past the cipher.
//
// Input: one byte (bit 0: the connection starts ciphered), then pieces
// [kind][length, 2 bytes LE][bytes]:
//   kind % 4 == 0: raw bytes, received as they are;
//   kind % 4 == 1: an inner message (its raw bytes), in a frame;
//   kind % 4 == 2: [order selector][ident, 4 bytes][payload]: a message of one of the orders
//                  the client handles, in a frame;
//   kind % 4 == 3: [0: identification | 1: authentication][header bytes][inner bytes]: a
//                  handshake answer whose inner bytes are ciphered under the user's key.
#include <netinet/in.h>

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzCommun.h"
#include "communication/frames/BufferDynamique.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/endpoints/KrClientServeur.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "support/ClesConnexion.h"

namespace {

constexpr int32_t IdInterlocuteur = 7;

TClesConnexion& Cles() {
  static TClesConnexion cles;
  return cles;
}

// The client transport, active without a socket: what it sends goes nowhere.
class TTransportFuzz : public TCommunicationTcpClient {
 public:
  TTransportFuzz() {
    RemplirHostClient = [](TCommunicationIp*, int32_t, TypeEnvoiHostClient& h) { h.Genre = GP_Client; };
    SurReceptionHostServeur = [](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur& h) {
      return !h.NomFichier.VersString().isEmpty() || h.PortTCP != 0;
    };
    // The handshake answers, read as the client endpoint reads them.
    TableOrdres().EnregistrerOrdre(CM_REPONDRE_IDENTIFICATION, Lier([this](const uint8_t* p, uint32_t n) {
      TChiffreurClientServeur cle(Cles().Login, Cles().MotDePasse, Cles().LoginEtendu, Cles().MotDePasseEtendu);
      TReponseIdentification r;
      if (!ChargesConnexion::LireReponseIdentification(p, n, cle, r)) return true;
      if (!Negociation().AccepterReponseIdentification() || r.Resultat != ResultatIdentificationAcceptee) return true;
      (void)EnvoyerDemandeAuthentification(IdentConnexion(), ConstruireBlocAuthentification(r.Reponse), Cles().Login,
                                           Cles().MotDePasse, Cles().LoginEtendu, Cles().MotDePasseEtendu);
      return true;
    }));
    TableOrdres().EnregistrerOrdre(CM_REPONDRE_AUTHENTIFICATION, Lier([this](const uint8_t* p, uint32_t n) {
      TChiffreurClientServeur cle(Cles().Login, Cles().MotDePasse, Cles().LoginEtendu, Cles().MotDePasseEtendu);
      TReponseAuthentification r;
      if (!ChargesConnexion::LireReponseAuthentification(p, n, cle, r)) return true;
      if (!Negociation().AccepterReponseAuthentification() || r.Resultat != ResultatAuthentificationAcceptee)
        return true;
      InfosFluxDonnees.PasserEnChiffre(r.TexteCleSession());
      EnvoyerDemandeLogin(IdentConnexion(), 0, DemandeConsult);
      return true;
    }));
    TableOrdres().EnregistrerOrdre(CM_REPONDRE_LOGIN, Lier([](const uint8_t* p, uint32_t n) {
      TypeStatutConnection statut = NonAutorise;
      TypeResultatReponseLogin resultat = LoginOk;
      if (ChargesConnexion::LireReponseLogin(p, n, statut, resultat) && n != 2) std::abort();
      return true;
    }));
    TableOrdres().EnregistrerOrdre(CM_MODE_EXCLUSIF_MODIFIE, Lier([this](const uint8_t* p, uint32_t n) {
      TypeModeExclusifModifie m{};
      if (ChargesConnexion::LireModeExclusifModifie(p, n, m))
        ChangerModeExclusif(m.ModeExclusif != 0, m.GenreProc == GP_Serveur ? GenreChangementPropre
                                                                            : GenreChangementConnexion,
                            IdentConnexion());
      return true;
    }));
    TableOrdres().EnregistrerOrdre(CM_VERROU_MODE_EXCLUSIF_MODIFIE, Lier([this](const uint8_t* p, uint32_t n) {
      TypeVerrouModeExclusifModifie m{};
      if (ChargesConnexion::LireVerrouModeExclusifModifie(p, n, m))
        ChangerVerrouModeExclusif(m.Verrou != 0, GenreChangementPropre, IdentConnexion());
      return true;
    }));
  }
  void Armer() {
    DefinirActif(true);
    EnvoyerDemandeIdentification(0, ML_ModeEnseignant, Cles().Login, Cles().LoginEtendu);
  }

 private:
  template <class F>
  static TypeTraitementOrdre Lier(F f) {
    return [f](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t* p, uint32_t n) { return f(p, n); };
  }
};

// The endpoint that owns the transport: it executes the orders, and matches the answers.
class TExtremiteFuzz : public TKrClientServeur {
 public:
  using TKrClientServeur::RecevoirReponse;

 protected:
  bool ConserverOrdresEnAttente() override { return true; }
  QString GetPortUdpServeur() const override { return {}; }
  void SetPortUdpServeur(const QString&) override {}
  QString GetPortTcpServeur() const override { return {}; }
  void SetPortTcpServeur(const QString&) override {}
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& r) override {
    (void)DeserialiserEtGererOrdreReseauTcp(r, true);
  }
  void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange&, const TypeChaineCourte128&, const uint8_t* d,
                                      uint32_t n) override {
    RecevoirReponse(d, n);
  }
  void ReceptionReponseOrdreReseauUdp(const TypeInfosEchange&, const TypeChaineCourte128&, const uint8_t* d,
                                      uint32_t n) override {
    RecevoirReponse(d, n);
  }
};

constexpr uint32_t OrdresClient[] = {
    CM_ENVOYER_IDENT_CONNEXION, CM_ENVOYER_HOST,          CM_DEMANDER_HOST,          CM_DECONNEXION,
    CM_ENVOYER_MESSAGE,         CM_ENVOYER_OrdreReseau,   CM_REPONDRE_OrdreReseau,   CM_REPONDRE_IDENTIFICATION,
    CM_REPONDRE_AUTHENTIFICATION, CM_REPONDRE_LOGIN,      CM_MODE_EXCLUSIF_MODIFIE,  CM_VERROU_MODE_EXCLUSIF_MODIFIE,
    CM_REPONDRE_ORDRE_UTIL,     CM_REPONDRE_TRAITEMENT_LONG, CM_TRAITEMENT_LONG_MODIFIE, CM_DEBUT_REQUETE,
    CM_FIN_REQUETE,             CM_RECONNEXION};

QByteArray ReponseChiffree(const QByteArray& aPiece) {
  if (aPiece.isEmpty()) return {};
  TChiffreurClientServeur cle(Cles().Login, Cles().MotDePasse, Cles().LoginEtendu, Cles().MotDePasseEtendu);
  const QByteArray reste = aPiece.mid(1);
  if (aPiece[0] & 1) {
    QByteArray entete = reste.left(168).leftJustified(168, '\0');
    const QByteArray chiffre = cle.Chiffrer(reste.mid(168));
    const uint32_t c = static_cast<uint32_t>(chiffre.size());
    entete.append(reinterpret_cast<const char*>(&c), 4);
    return ConstruireMessage(VersionMessage, CM_REPONDRE_AUTHENTIFICATION, {0, GE_Unique}, (entete + chiffre).constData(),
                             static_cast<uint32_t>(entete.size() + chiffre.size()));
  }
  const QByteArray charge = reste.left(82).leftJustified(82, '\0') + cle.Chiffrer(reste.mid(82));
  return ConstruireMessage(VersionMessage, CM_REPONDRE_IDENTIFICATION, {0, GE_Unique}, charge.constData(),
                           static_cast<uint32_t>(charge.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  static const bool prepare = [] {
    TCommunicationIp::DefinirPause([](int) {});
    TApplicationBibliotheque::Instance().OnException = [](std::exception_ptr) {};
    const IPtr<IGestionnaireInterlocuteurs> gestionnaire(Creer<TGestionnaireInterlocuteurs>());
    gestionnaire->EnregistrerInterlocuteur({IdInterlocuteur},
                                           IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteur)));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, gestionnaire);
    return true;
  }();
  (void)prepare;

  const std::unique_ptr<TExtremiteFuzz, void (*)(TExtremiteFuzz*)> extremite(Creer<TExtremiteFuzz>(),
                                                                             [](TExtremiteFuzz* e) { e->Free(); });
  auto possede = std::make_unique<TTransportFuzz>();
  TTransportFuzz* transport = possede.get();
  extremite->DefinirCommunicationTcp(std::move(possede));
  if (donnees[0] & 1) transport->InfosFluxDonnees.PasserEnChiffre(QString::fromUtf8(CleSessionFuzz));
  transport->Armer();
  // One order awaits its answer.
  IPtr<IInterlocuteur> interlocuteur;
  (void)GetGestionnaireInterlocuteurs()->ChercherInterlocuteur(IdInterlocuteur, interlocuteur);
  const std::unique_ptr<TOrdreReseau, void (*)(TOrdreReseau*)> enAttente(Creer<TOrdreReseau>(interlocuteur.get()),
                                                                         [](TOrdreReseau* o) { o->Free(); });
  enAttente->SetReponseAttendue(true);
  IPtr<IResultat> resultat;
  extremite->EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {0, GE_Unique}, enAttente.get(), 0, resultat);

  const std::unique_ptr<TBufferDynamique, void (*)(TBufferDynamique*)> tampon(
      new TBufferDynamique(), [](TBufferDynamique* b) { b->ReleaseRef(); });
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  size_t i = 1;
  while (i + 3 <= taille && transport->Actif()) {
    const uint8_t genre = donnees[i];
    const size_t longueur = std::min<size_t>(qFromLittleEndian<uint16_t>(donnees + i + 1), taille - i - 3);
    const QByteArray piece = OctetsFuzz(donnees + i + 3, longueur);
    i += 3 + longueur;
    QByteArray recu;
    switch (genre % 4) {
      case 0: recu = piece; break;
      case 1: recu = TCommunicationIp::ChiffrerTrame(ConstruireTrameClaire(piece), transport->InfosFluxDonnees.Reception()); break;
      case 2: {
        if (piece.size() < 5) continue;
        const uint32_t ordre = OrdresClient[static_cast<uint8_t>(piece[0]) % std::size(OrdresClient)];
        const int32_t ident = qFromLittleEndian<int32_t>(piece.constData() + 1);
        const QByteArray charge = piece.mid(5);
        recu = TCommunicationIp::ChiffrerTrame(
            ConstruireTrameClaire(ConstruireMessage(VersionMessage, ordre, {ident, GE_Unique}, charge.constData(),
                                                    static_cast<uint32_t>(charge.size()))),
            transport->InfosFluxDonnees.Reception());
        break;
      }
      default: {
        const QByteArray message = ReponseChiffree(piece);
        if (message.isEmpty()) continue;
        recu = TCommunicationIp::ChiffrerTrame(ConstruireTrameClaire(message), transport->InfosFluxDonnees.Reception());
        break;
      }
    }
    if (!recu.isEmpty() && !tampon->Put(recu.constData(), static_cast<int>(recu.size()))) break;
    // The flow record is read again before each frame: an accepted authentication changes it.
    for (int n = 0; n < 64 && tampon->GetSize() > 0 && transport->Actif(); ++n) {
      const int64_t avant = tampon->GetSize();
      try {
        transport->TraiterBuffer(*tampon, adresse, QString(), transport->InfosFluxDonnees.Reception());
      } catch (const std::exception&) {
        return 0;  // the socket's handler closes the connection
      }
      if (tampon->GetSize() == avant) break;
    }
  }
  return 0;
}
