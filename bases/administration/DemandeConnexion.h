#pragma once
// The login dialog as the lower layers use it: DemanderConnexion asks for a login and a
// password (at most 3 attempts) and answers the ident of the user accepted, 0 when none.
//
// DemanderConnexion calls through a program-wide routine that the windowing layer replaces with
// its skinned login dialog; until then the default routine runs the attempts over the input
// routine CrochetSaisirConnexion, whose default asks on the console (standard error and
// standard input; no input is a cancellation). Whatever the routine, the check of one attempt
// is EssayerConnexion. Main thread only.

#include <QString>
#include <cstdint>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(DemandeConnexion_RS_TitreConnexion_SS, "Connexion à %0:s V%1:s");
KR_RESOURCESTRING(DemandeConnexion_RS_AucunProfil, "Cet utilisateur n'est affecté à aucun profil d'utilisation.");
KR_RESOURCESTRING(DemandeConnexion_RS_LoginIncorrect, "Identifiant ou mot de passe incorrect !");
KR_RESOURCESTRING(DemandeConnexion_RS_Identifiant, "Identifiant");
KR_RESOURCESTRING(DemandeConnexion_RS_MotDePasse, "Mot de passe");

// At most this many attempts per request.
inline constexpr int NombreMaxTentativesConnexion = 3;

// `numeroArticle` receives the accepted user's article number (0 when none).
// `verrouillerLogin`: the login cannot be changed; `affecterUtilisateurConnecte`: the accepted
// user becomes the connected user and its login the remembered one; `ignorerProfil`: no check
// of the user's assignment to the relay's server profile.
using TypeDemanderConnexion = uint32_t (*)(const QString& titre, const QString& login, const QString& motDePasse,
                                           uint32_t& numeroArticle, bool verrouillerLogin,
                                           bool affecterUtilisateurConnecte, bool ignorerProfil);
// One attempt's input: false when the user cancelled. `login` and `motDePasse` come in with
// what the fields show and go out with what was typed.
using TypeSaisirConnexion = bool (*)(const QString& titre, QString& login, QString& motDePasse,
                                     bool verrouillerLogin);

// Null until the first call installs the default, or until the windowing layer installs its own.
extern TypeDemanderConnexion CrochetDemanderConnexion;
extern TypeSaisirConnexion CrochetSaisirConnexion;

uint32_t DemanderConnexion(const QString& titre, const QString& login, const QString& motDePasse,
                           uint32_t& numeroArticle, bool verrouillerLogin, bool affecterUtilisateurConnecte,
                           bool ignorerProfil);

// The default: the caption given, or DemandeConnexion_RS_TitreConnexion_SS with the
// application's name and version; an empty login replaced by the remembered one; up to 3
// attempts through CrochetSaisirConnexion (a cancellation ends with 0; an empty login asks again
// and is not an attempt); a refused attempt shows EssayerConnexion's message through
// AfficherMessage (information, one closing button).
uint32_t DemanderConnexionParDefaut(const QString& titre, const QString& login, const QString& motDePasse,
                                    uint32_t& numeroArticle, bool verrouillerLogin, bool affecterUtilisateurConnecte,
                                    bool ignorerProfil);
// The console input: the caption, then the login (unless locked) and the password read as lines
// (the password with the terminal's echo off), the event loop running meanwhile: a stop signal
// or the end of the input is a cancellation.
bool SaisirConnexionConsole(const QString& titre, QString& login, QString& motDePasse, bool verrouillerLogin);

// One attempt: the login and the password normalised as stored, checked by the connected-user
// service (VerifierLogin); unless `ignorerProfil`, when the relay works under a server profile,
// the user must be allowed on it. The user's ident, or 0 with the message to show.
// With `affecterUtilisateurConnecte`, an accepted user becomes the connected user
// (AutoriseModif, kind 0) and its login the remembered one.
uint32_t EssayerConnexion(const QString& login, const QString& motDePasse, uint32_t& numeroArticle,
                          bool affecterUtilisateurConnecte, bool ignorerProfil, QString& message);
// Makes the user of that article number the connected user (AutoriseModif, kind 0, extended
// ident 0) and remembers its login.
void AffecterUtilisateurConnecteConnexion(uint32_t numeroArticle);

// The login last accepted with `affecterUtilisateurConnecte` (decoded); empty at start.
[[nodiscard]] QString DernierLoginConnexion();
