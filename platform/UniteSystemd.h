#pragma once
// Text of a systemd service unit: writing one for the program, reading back what the
// installation needs, escaping values, and the mapping of a unit's state to the service
// state codes (0 not registered, 1 stopped, 2 start pending, 3 stop pending, 4 running,
// 5 continue pending, 6 pause pending, 7 paused).
//
// Values from outside never change the unit's structure: control characters (line breaks
// among them) are refused, "%" is written "%%" everywhere, and the command line is an
// argument list whose every argument is written in double quotes with "\", "\"", "%" and
// "$" escaped, so systemd gives the program exactly the arguments it was given.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TCredentialUnite {
  QString Nom;     // the name the service reads it under in $CREDENTIALS_DIRECTORY
  QString Chemin;  // absolute path of the 0600 file systemd reads it from
};

// Why an installation or a removal failed; the foundation layer turns it into a message.
enum class TCodeErreurService {
  Aucune,
  IdentifiantRefuse,      // Arguments: the identifier
  CaractereRefuse,        // Champ; Arguments: the character as "U+XXXX"
  BarreObliqueFinale,     // Champ (a value ending with "\" would continue on the next line)
  ExecutableNonAbsolu,    // Arguments: the path
  CompteRefuse,           // Arguments: the account (root, or not an account name)
  CompteInconnu,          // Arguments: the account
  CredentialRefuse,       // Arguments: the credential's name
  UniteTropGrande,        // Arguments: the unit's size in bytes, the largest size read back
  ServiceExistant,        // Arguments: the unit file
  ServiceAbsent,          // Arguments: the unit file
  EcritureImpossible,     // Arguments: the file or folder, the system's text; CodeSysteme
  SuppressionImpossible,  // Arguments: the file, the system's text; CodeSysteme
  CommandeIntrouvable,    // Arguments: the command line
  CommandeNonLancee,      // Arguments: the command line, the system's text
  CommandeEchouee,        // Arguments: the command line, its exit code, its error output
};
// The value a refused character or a final backslash was found in.
enum class TChampService { Aucun, NomAffichage, Descriptif, Executable, Argument, Utilisateur, Credential };

struct TErreurService {
  TCodeErreurService Code = TCodeErreurService::Aucune;
  TChampService Champ = TChampService::Aucun;
  QStringList Arguments;
  int CodeSysteme = 0;  // errno of a file operation, 0 when unknown
  [[nodiscard]] bool Erreur() const { return Code != TCodeErreurService::Aucune; }
};

struct TDescriptionUnite {
  QString NomAffichage;  // Description=
  QString Descriptif;    // X-Descriptif= (systemd ignores X- keys)
  QString Executable;    // absolute path
  QStringList Arguments;
  QString Utilisateur;  // User=, an unprivileged account
  QList<TCredentialUnite> Credentials;
  int DelaiRedemarrageSecondes = 60;  // RestartSec=, after every failure, without limit
  // LimitNOFILE=: the descriptors the service may hold (each connection takes one; systemd's
  // usual 1,024 would cap a relay near a thousand clients).
  int LimiteDescripteurs = 65536;
};

// Service state codes.
enum : int {
  ETAT_SERVICE_INCONNU = 0,
  ETAT_SERVICE_ARRETE = 1,
  ETAT_SERVICE_DEMARRAGE = 2,
  ETAT_SERVICE_ARRET = 3,
  ETAT_SERVICE_LANCE = 4,
  ETAT_SERVICE_REPRISE = 5,
  ETAT_SERVICE_SUSPENSION = 6,
  ETAT_SERVICE_SUSPENDU = 7,
};

class TUniteSystemd {
 public:
  // A unit name without its ".service": letters, digits, ":", "_", ".", "\", "-"; not
  // starting with "." or "-"; at most 200 characters.
  [[nodiscard]] static bool NomUniteValide(const QString& identifiant);
  // A credential name: letters, digits, "_", ".", "-"; not "." or ".."; at most 64.
  [[nodiscard]] static bool NomCredentialValide(const QString& nom);
  // An account name for User=: [a-z_][a-z0-9_-]* (at most 32), never "root".
  [[nodiscard]] static bool UtilisateurNonPrivilegie(const QString& nom);
  // True when the text holds a control character or a line or paragraph separator.
  [[nodiscard]] static bool ContientCaractereControle(const QString& texte);
  // The first such character, null when none.
  [[nodiscard]] static QChar CaractereControle(const QString& texte);

  // "%" -> "%%" (systemd specifiers).
  [[nodiscard]] static QString EchapperValeur(const QString& valeur);
  [[nodiscard]] static QString DesechapperValeur(const QString& valeur);
  // One argument of ExecStart=, in double quotes.
  [[nodiscard]] static QString EchapperArgument(const QString& argument);

  // The unit's text; empty, with the reason in `erreur`, when a value is refused.
  [[nodiscard]] static QString Texte(const TDescriptionUnite& description, TErreurService& erreur);

  // Description= of a unit's text ("%%" read as "%"); empty when absent.
  [[nodiscard]] static QString LireNomAffichage(const QString& texte);
  // LoadCredential= entries of a unit's text.
  [[nodiscard]] static QList<TCredentialUnite> LireCredentials(const QString& texte);

  // The state code from the output of
  // "systemctl show --property=LoadState,ActiveState,FreezerState".
  [[nodiscard]] static int EtatDepuisProprietes(const QByteArray& sortie);
};
