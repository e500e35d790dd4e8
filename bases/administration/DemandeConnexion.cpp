/*
 * Asks for a login and a password, checks them, and keeps the last login that became the connected
 * user's. DemanderConnexion goes through a replaceable routine; the default one loops over a
 * replaceable input routine and passes each non-empty login to EssayerConnexion. On success
 * EssayerConnexion can call AffecterUtilisateurConnecteConnexion, which updates the remembered
 * login that later requests propose. The two hooks and that login are shared by the whole program.
 */
#include "bases/administration/DemandeConnexion.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/endpoints/I_GestionUtilisateurConnecte.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/text/KrFormat.h"
#include "platform/SaisieConsole.h"
#include "platform/TexteTerminal.h"

TypeDemanderConnexion CrochetDemanderConnexion = nullptr;
TypeSaisirConnexion CrochetSaisirConnexion = nullptr;

namespace {

// Kept enciphered, as the connected user's login is.
TypeLoginCrypte& LoginMemorise() {
  // Built on the first call with an empty login, so a request made before any accepted one
  // proposes an empty field.
  static TypeLoginCrypte login = TypeLoginCrypte::De(QString());
  return login;
}

}  // namespace

QString DernierLoginConnexion() { return LoginMemorise().LireValeur(); }

uint32_t DemanderConnexion(const QString& titre, const QString& login, const QString& motDePasse,
                           uint32_t& numeroArticle, bool verrouillerLogin, bool affecterUtilisateurConnecte,
                           bool ignorerProfil) {
  if (!CrochetDemanderConnexion) CrochetDemanderConnexion = &DemanderConnexionParDefaut;
  return CrochetDemanderConnexion(titre, login, motDePasse, numeroArticle, verrouillerLogin,
                                  affecterUtilisateurConnecte, ignorerProfil);
}

void AffecterUtilisateurConnecteConnexion(uint32_t numeroArticle) {
  TXiUtilisateur* utilisateurs = GetXiUtilisateur();
  const IPtr<IGestionUtilisateurConnecte> connecte = GetGestionUtilisateurConnecte();
  // If the table, the service or the article is missing, neither the remembered login nor the
  // connected user changes, and the caller is not told.
  if (!utilisateurs || !connecte || !utilisateurs->ArticleExiste(numeroArticle)) return;
  const TypeUtilisateur& u = utilisateurs->Enregistrement(numeroArticle);
  LoginMemorise() = u.LoginUtilisateur;
  connecte->AffecterEtat(AutoriseModif, 0, 0, u.Ident);
}

uint32_t EssayerConnexion(const QString& login, const QString& motDePasse, uint32_t& numeroArticle,
                          bool affecterUtilisateurConnecte, bool ignorerProfil, QString& message) {
  numeroArticle = 0;
  // Set in advance so that the early returns carry this text; only the profile refusal replaces
  // it. The reason VerifierLogin gives is not passed on.
  message = LoadResString(DemandeConnexion_RS_LoginIncorrect);
  const IPtr<IGestionUtilisateurConnecte> connecte = GetGestionUtilisateurConnecte();
  TXiUtilisateur* utilisateurs = GetXiUtilisateur();
  if (!connecte || !utilisateurs) return 0;
  TypeResultatReponseLogin raison = LoginInconnu;
  uint32_t numero = 0;
  // The operands' order matters: VerifierLogin fills numero, which ArticleExiste then tests.
  if (!connecte->VerifierLogin(TypeLoginCrypte::De(login), TypeMotDePasseCrypte::De(motDePasse), raison, numero) ||
      !utilisateurs->ArticleExiste(numero))
    return 0;
  if (!ignorerProfil) {
    TXiProfilServeur* profils = GetXiProfilServeur();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    const uint32_t profil = profils ? profils->GetNumeroMonoProfil() : 0;
    // Profile 0 means no check. With profile 4, say, the user needs an assignment to 4, and a
    // missing assignment table refuses everyone.
    if (profil != 0 && (!affectations || !affectations->UtilisateurAutorise(numero, profil))) {
      message = LoadResString(DemandeConnexion_RS_AucunProfil);
      return 0;
    }
  }
  message.clear();
  // Written only once all checks have passed; a refused attempt leaves the 0 set at the top.
  numeroArticle = numero;
  if (affecterUtilisateurConnecte) AffecterUtilisateurConnecteConnexion(numero);
  return utilisateurs->Enregistrement(numero).Ident;
}

uint32_t DemanderConnexionParDefaut(const QString& titre, const QString& login, const QString& motDePasse,
                                    uint32_t& numeroArticle, bool verrouillerLogin, bool affecterUtilisateurConnecte,
                                    bool ignorerProfil) {
  numeroArticle = 0;
  if (!CrochetSaisirConnexion) CrochetSaisirConnexion = &SaisirConnexionConsole;
  const QString caption =
      !titre.isEmpty() ? titre
                       : Format(LoadResString(DemandeConnexion_RS_TitreConnexion_SS),
                                {QCoreApplication::applicationName(), QCoreApplication::applicationVersion()});
  QString loginSaisi = login.isEmpty() ? DernierLoginConnexion() : login;
  for (int tentative = 0; tentative < NombreMaxTentativesConnexion;) {
    // Each pass starts from fresh copies: the login field shows what was last typed, while the
    // password field returns to the caller's value instead of the refused one.
    QString saisi = loginSaisi;
    QString mdp = motDePasse;
    if (!CrochetSaisirConnexion(caption, saisi, mdp, verrouillerLogin)) {
      EffacerTexte(mdp);
      return 0;
    }
    // With a locked login, whatever the input routine leaves in saisi is ignored.
    if (!verrouillerLogin) loginSaisi = saisi;
    // An empty login asks again and is not an attempt (the input routine ends the request by
    // cancelling: at the console, the end of the input).
    if (loginSaisi.trimmed().isEmpty()) {
      EffacerTexte(mdp);
      continue;
    }
    // The loop header has no increment because only real attempts count: refused, empty, refused,
    // refused makes four prompts but three attempts, and then the request ends with 0.
    ++tentative;
    QString message;
    const uint32_t ident = EssayerConnexion(loginSaisi, mdp, numeroArticle, affecterUtilisateurConnecte,
                                            ignorerProfil, message);
    // Done before the message is shown, so mdp does not keep the password while the user reads it.
    EffacerTexte(mdp);
    if (ident != 0) return ident;
    AfficherMessage(true, message, caption, GB_Information, BM_Ok);
  }
  return 0;
}

bool SaisirConnexionConsole(const QString& titre, QString& login, QString& motDePasse, bool verrouillerLogin) {
  // The prompts end without a newline, so the explicit flush makes sure they appear before the
  // read begins.
  const auto ecrire = [](const QString& texte) {
    const QByteArray octets = FinsDeLigneTerminal(texte).toLocal8Bit();
    std::fwrite(octets.constData(), 1, static_cast<size_t>(octets.size()), stderr);
    std::fflush(stderr);
  };
  ecrire(titre + u'\n');
  ecrire(LoadResString(DemandeConnexion_RS_Identifiant) + QStringLiteral(" : "));
  if (!verrouillerLogin) {
    // False leaves the echo on for the login, and true below turns it off for the password. A
    // missing value is a cancellation and leaves the matching output parameter untouched.
    std::optional<QString> saisi = TSaisieConsole::LireLigne(false);
    if (!saisi) return false;
    login = *saisi;
  } else {
    ecrire(login + u'\n');
  }
  ecrire(LoadResString(DemandeConnexion_RS_MotDePasse) + QStringLiteral(" : "));
  std::optional<QString> saisi = TSaisieConsole::LireLigne(true);
  if (!saisi) return false;
  motDePasse = *saisi;
  EffacerTexte(*saisi);
  return true;
}
