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

struct TDescriptionUnite {
  QString NomAffichage;  // Description=
  QString Descriptif;    // X-Descriptif= (systemd ignores X- keys)
  QString Executable;    // absolute path
  QStringList Arguments;
  QString Utilisateur;  // User=, an unprivileged account
  QList<TCredentialUnite> Credentials;
  int DelaiRedemarrageSecondes = 60;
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

  // "%" -> "%%" (systemd specifiers).
  [[nodiscard]] static QString EchapperValeur(const QString& valeur);
  [[nodiscard]] static QString DesechapperValeur(const QString& valeur);
  // One argument of ExecStart=, in double quotes.
  [[nodiscard]] static QString EchapperArgument(const QString& argument);

  // The unit's text; empty, with the reason in `erreur`, when a value is refused.
  [[nodiscard]] static QString Texte(const TDescriptionUnite& description, QString& erreur);

  // Description= of a unit's text ("%%" read as "%"); empty when absent.
  [[nodiscard]] static QString LireNomAffichage(const QString& texte);
  // LoadCredential= entries of a unit's text.
  [[nodiscard]] static QList<TCredentialUnite> LireCredentials(const QString& texte);

  // The state code from the output of
  // "systemctl show --property=LoadState,ActiveState,FreezerState".
  [[nodiscard]] static int EtatDepuisProprietes(const QByteArray& sortie);
};
