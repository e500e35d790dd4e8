/*
 * Takes a connection through identification, authentication and login, in that order, using
 * accounts supplied by a callback. FNegociations, keyed by connection ident, carries the state
 * from one request to the next: the matched account, the client's challenge, the random bytes sent
 * back, and how far the connection has come. Successful authentication also fills the client
 * record and switches the connection to ciphered frames. An endpoint that has a linked one
 * (ClientServeurLie) leaves these requests alone.
 */
#include "tools/OutilsReseauTest/ServeurComptes.h"

#include "communication/frames/Codage.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/security/XiConnexions.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/net/KrIPAddress.h"

void TKrServeurComptes::SuppressionInfosDistant(int32_t aIdent, int32_t aIdentServeur) {
  // Without this, a later connection given the same ident would start with the login state of the
  // one that left.
  FNegociations.erase(aIdent);
  TKrServeur::SuppressionInfosDistant(aIdent, aIdentServeur);
}

void TKrServeurComptes::Scorer(const QString& aEvenement, const TypeClientIP& aClient, bool aEchec) {
  // After the answer: a client that gets black-listed still learns why it was refused.
  BlackListe().EnregistrerResultatEvenement(aEvenement, TIPAddress::EnChaine(aClient.Adresse.sin_addr.s_addr),
                                           aClient.Host, aEchec, aEvenement);
}

bool TKrServeurComptes::DemandeIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  TypeClientIP client;
  if (ClientServeurLie || !LireClient(aIdent, client)) return true;
  TNegociation negociation;
  bool trouve = false;
  // The request does not name its account in clear, so each account's key is tried in turn and the
  // first that yields a readable request with a valid challenge wins. The order of the list
  // therefore matters if two accounts share the same logins. With no callback set, the list is
  // empty and the request is refused.
  for (const TCompteLogin& compte : ComptesLogin ? ComptesLogin() : std::vector<TCompteLogin>()) {
    TChiffreurClientServeur cle(compte.Login, compte.LoginEtendu);
    uint8_t mode = 0;
    TypeChallenge challenge{};
    if (ChargesConnexion::LireDemandeIdentification(aDonnees, aTaille, cle, mode, challenge) &&
        ChargesConnexion::ChallengeValide(challenge)) {
      negociation.Compte = compte;
      negociation.Challenge = challenge;
      trouve = true;
      break;
    }
  }
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  if (!trouve) {
    // A refused identification also drops the state left by an earlier one, so the connection has
    // to identify again before it can go further.
    FNegociations.erase(aIdent);
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    TChiffreurClientServeur cle(vide, vide);
    const QByteArray refus = ChargesConnexion::ReponseIdentification(ResultatIdentificationRefusee, 0, 0, vide, 0,
                                                                      std::array<uint8_t, 16>{}, cle);
    tcp->EnvoyerReponseIdentification(aIdent, 0, refus.constData(), static_cast<uint32_t>(refus.size()));
    Scorer(QStringLiteral("Identification"), client, true);
    return true;
  }
  // These bytes are new for each identification; the authentication block is later checked against
  // them and the client's challenge.
  TSingletonCryptographieMS::GenererAleas(negociation.Reponse.data(), negociation.Reponse.size());
  negociation.Identifie = true;
  const TCompteLogin& c = negociation.Compte;
  // This key adds the passwords to the logins used to read the request. DemandeAuthentification
  // rebuilds the same key from the stored account.
  TChiffreurClientServeur cle(c.Login, c.MotDePasse, c.LoginEtendu, c.MotDePasseEtendu);
  const QByteArray reponse = ChargesConnexion::ReponseIdentification(
      ResultatIdentificationAcceptee, c.GenreUtilisateur, c.IdentUtilisateur, c.Login, c.IdentEtendu,
      negociation.Reponse, cle);
  // Replaces any earlier state of this connection, so one that was authenticated and identifies
  // again has to authenticate again before a login.
  FNegociations[aIdent] = negociation;
  tcp->EnvoyerReponseIdentification(aIdent, 0, reponse.constData(), static_cast<uint32_t>(reponse.size()));
  Scorer(QStringLiteral("Identification"), client, false);
  return true;
}

bool TKrServeurComptes::DemandeAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  uint32_t article = 0;
  TypeClientIP client;
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  if (ClientServeurLie || !tcp->ChercherParIdent(aIdent, article, client)) return true;
  const auto it = FNegociations.find(aIdent);
  // One authentication per identification: the challenge is used once.
  if (it == FNegociations.end() || !it->second.Identifie) return true;
  // Copied before the erase, which invalidates the iterator. With the entry gone before the check,
  // a refused authentication cannot be retried without a new identification.
  TNegociation negociation = it->second;
  FNegociations.erase(it);
  const TCompteLogin& c = negociation.Compte;
  TChiffreurClientServeur cle(c.Login, c.MotDePasse, c.LoginEtendu, c.MotDePasseEtendu);
  TypeBlocAuthentification bloc{};
  TypeMasqueAuthentification masque{};
  // The block is checked only if the request could be read.
  const bool valide = ChargesConnexion::LireDemandeAuthentification(aDonnees, aTaille, cle, bloc, masque) &&
                      ChargesConnexion::BlocAuthentificationValide(bloc, negociation.Challenge, negociation.Reponse);
  if (!valide) {
    const QByteArray refus =
        ChargesConnexion::ReponseAuthentification(ResultatAuthentificationRefusee, 0, 0, 0, QString(), false, cle);
    tcp->EnvoyerReponseAuthentification(aIdent, refus.constData(), false, static_cast<uint32_t>(refus.size()));
    Scorer(QStringLiteral("Authentification"), client, true);
    return true;
  }
  // A connection behind a relay: the relay needs the key in clear to cipher its frames (the
  // relay's own link is ciphered); a direct connection never receives it in clear.
  const bool enfant = client.IdentConnexionParent != client.IdentConnexion;
  const QString cleSession = TCustomCodage::GetRandomString(60, false, true, true);
  const QByteArray reponse = ChargesConnexion::ReponseAuthentification(
      ResultatAuthentificationAcceptee, c.GenreUtilisateur, c.IdentUtilisateur, c.IdentEtendu, cleSession, enfant, cle);
  tcp->EnvoyerReponseAuthentification(aIdent, reponse.constData(), enfant, static_cast<uint32_t>(reponse.size()));
  // The answer left plain; every later frame of the connection is ciphered.
  if (!tcp->ChercherParIdent(aIdent, article, client)) return true;
  // The record was read again after the send, so these fields go onto its current content and not
  // onto the copy taken at the start; a connection no longer found is left without changes.
  client.GenreUtilisateur = c.GenreUtilisateur;
  client.IdentUtilisateur = c.IdentUtilisateur;
  client.IdentEtendu = c.IdentEtendu;
  client.Login = c.Login;
  client.PointsBlackListageConnexionARecuperer = false;
  // Puts the negotiation back, now marked authenticated, which is the mark DemandeLogin looks for.
  negociation.Authentifie = true;
  FNegociations[aIdent] = negociation;
  tcp->ModifierClient(article, client, false);
  TypeInfosFluxDonnees flux;
  // The stream switches to the same session key that the answer has just carried to the client.
  flux.PasserEnChiffre(cleSession);
  tcp->EcrireFluxConnexion(aIdent, flux);
  Scorer(QStringLiteral("Authentification"), client, false);
  return true;
}

bool TKrServeurComptes::DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) {
  uint32_t article = 0;
  TypeClientIP client;
  TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
  if (ClientServeurLie || !tcp->ChercherParIdent(aIdent, article, client)) return true;
  uint32_t profil = 0;
  TypeStatutConnection statut = NonAutorise;
  // An unreadable request gets no answer, unlike a readable one that is refused below.
  if (!ChargesConnexion::LireDemandeLogin(aDonnees, aTaille, profil, statut)) return true;
  const auto it = FNegociations.find(aIdent);
  // Only an authenticated connection logs in, and only to a logged-in status.
  if (it == FNegociations.end() || !it->second.Authentifie || profil != IdentProfilServeur() || !EstLogue(statut)) {
    tcp->EnvoyerReponseLogin(aIdent, NonAutorise, ConnexionRefusee);
    return true;
  }
  // The record takes the new status and profile before the answer leaves, so it is up to date when
  // the client learns it is logged in.
  client.Statut = statut;
  client.IdentProfilServeur = profil;
  tcp->ModifierClient(article, client, true);
  tcp->EnvoyerReponseLogin(aIdent, statut, LoginOk);
  return true;
}

bool TKrServeurComptes::AnnulerLogin(int32_t aIdent) {
  // After a cancelled login, the connection must go through identification and authentication
  // again.
  FNegociations.erase(aIdent);
  return TKrServeur::AnnulerLogin(aIdent);
}
