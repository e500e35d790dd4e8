/*
 * Writes the text of a systemd service unit, reads a few values back from such a text and turns
 * systemctl's property output into a state code. Texte checks the whole description first, then
 * builds the lines in order, passing values through EchapperValeur or EchapperArgument. The two
 * readers go through LignesUnite and undo the escaping with DesechapperValeur, so a change on one
 * side needs the same change on the other. No state is kept between calls.
 */
#include "platform/UniteSystemd.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The pattern has to carry its own ^ and $: match alone accepts a text that merely contains it.
bool Correspond(const QString& texte, const char* motif) {
  const QRegularExpression re(QString::fromLatin1(motif));
  return re.match(texte).hasMatch();
}

// Lines "Key=Value" of a unit's text, section by section, in order.
struct TLigneUnite {
  QString Section, Cle, Valeur;
};

// Blank lines, comments and lines without a key are skipped. The cut is made at the first "=", so
// "A=b=c" gives key "A" and value "b=c"; a key before the first header gets an empty section.
QList<TLigneUnite> LignesUnite(const QString& texte) {
  QList<TLigneUnite> r;
  QString section;
  for (const QString& brute : texte.split(QLatin1Char('\n'))) {
    const QString ligne = brute.trimmed();
    if (ligne.isEmpty() || ligne.startsWith(QLatin1Char('#')) || ligne.startsWith(QLatin1Char(';'))) continue;
    if (ligne.startsWith(QLatin1Char('[')) && ligne.endsWith(QLatin1Char(']'))) {
      section = ligne.mid(1, ligne.size() - 2);
      continue;
    }
    const qsizetype egal = ligne.indexOf(QLatin1Char('='));
    if (egal <= 0) continue;
    r.append({section, ligne.left(egal).trimmed(), ligne.mid(egal + 1).trimmed()});
  }
  return r;
}

}  // namespace

bool TUniteSystemd::NomUniteValide(const QString& identifiant) {
  // The backslash is let through because systemd's own escaping uses it, as in "a\x2db". With
  // ".service" added, 200 characters become 208, under the usual 255-byte limit of a file name.
  return identifiant.size() <= 200 && Correspond(identifiant, R"(^[A-Za-z0-9:_\\][A-Za-z0-9:_.\\-]*$)");
}

bool TUniteSystemd::NomCredentialValide(const QString& nom) {
  // "." and ".." match the pattern, so they have to be named here; as file names they would mean a
  // folder.
  return nom.size() <= 64 && nom != QStringLiteral(".") && nom != QStringLiteral("..") &&
         Correspond(nom, R"(^[A-Za-z0-9_.-]+$)");
}

bool TUniteSystemd::UtilisateurNonPrivilegie(const QString& nom) {
  // A leading digit does not match, so a numeric user id such as "0" is refused along with "root".
  return nom.size() <= 32 && nom != QStringLiteral("root") && Correspond(nom, R"(^[a-z_][a-z0-9_-]*$)");
}

QChar TUniteSystemd::CaractereControle(const QString& texte) {
  for (const QChar c : texte) {
    // U+2028 and U+2029 are in separator categories of their own, not among the control
    // characters, so they need their own tests.
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return c;
  }
  return QChar();
}

bool TUniteSystemd::ContientCaractereControle(const QString& texte) {
  return !CaractereControle(texte).isNull();
}

QString TUniteSystemd::EchapperValeur(const QString& valeur) {
  return QString(valeur).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString TUniteSystemd::DesechapperValeur(const QString& valeur) {
  // Pairs are taken from the left without overlap: "50%%" gives "50%", and "%%%%" gives "%%".
  return QString(valeur).replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QString TUniteSystemd::EchapperArgument(const QString& argument) {
  QString r;
  r.reserve(argument.size() + 2);
  r += QLatin1Char('"');
  // One pass over the original characters keeps an added backslash or "%" from being escaped
  // again: a"b%c$ becomes "a\"b%%c$$". The quotes hold blanks together and keep an empty argument
  // present as "".
  for (const QChar c : argument) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
      r += QLatin1Char('\\');
      r += c;
    } else if (c == QLatin1Char('%')) {
      r += QStringLiteral("%%");
    } else if (c == QLatin1Char('$')) {
      r += QStringLiteral("$$");
    } else {
      r += c;
    }
  }
  r += QLatin1Char('"');
  return r;
}

QString TUniteSystemd::Texte(const TDescriptionUnite& d, TErreurService& erreur) {
  erreur = {};
  const auto refuser = [&erreur](TCodeErreurService code, TChampService champ, QStringList arguments) {
    erreur.Code = code;
    erreur.Champ = champ;
    erreur.Arguments = std::move(arguments);
    return QString();
  };
  QList<QPair<TChampService, QString>> valeurs{{TChampService::NomAffichage, d.NomAffichage},
                                               {TChampService::Descriptif, d.Descriptif},
                                               {TChampService::Executable, d.Executable},
                                               {TChampService::Utilisateur, d.Utilisateur}};
  for (const QString& a : d.Arguments) valeurs.append({TChampService::Argument, a});
  for (const TCredentialUnite& c : d.Credentials)
    valeurs << qMakePair(TChampService::Credential, c.Nom) << qMakePair(TChampService::Credential, c.Chemin);
  // Runs before anything is written, because one line feed in a value would start a new unit line.
  // That one is reported as "U+000A".
  for (const auto& [champ, valeur] : valeurs) {
    const QChar c = CaractereControle(valeur);
    if (!c.isNull())
      return refuser(TCodeErreurService::CaractereRefuse, champ,
                     {QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()});
  }
  // A value ending with "\" would continue on the next line.
  if (d.NomAffichage.endsWith(QLatin1Char('\\')))
    return refuser(TCodeErreurService::BarreObliqueFinale, TChampService::NomAffichage, {});
  if (d.Descriptif.endsWith(QLatin1Char('\\')))
    return refuser(TCodeErreurService::BarreObliqueFinale, TChampService::Descriptif, {});
  if (!d.Executable.startsWith(QLatin1Char('/')))
    return refuser(TCodeErreurService::ExecutableNonAbsolu, TChampService::Executable, {d.Executable});
  if (!UtilisateurNonPrivilegie(d.Utilisateur))
    return refuser(TCodeErreurService::CompteRefuse, TChampService::Utilisateur, {d.Utilisateur});
  for (const TCredentialUnite& c : d.Credentials) {
    // The name cannot hold ":", so the first colon of the written line is the separator
    // LireCredentials cuts at.
    if (!NomCredentialValide(c.Nom) || !c.Chemin.startsWith(QLatin1Char('/')) ||
        c.Chemin.contains(QLatin1Char(':')))
      return refuser(TCodeErreurService::CredentialRefuse, TChampService::Credential, {c.Nom});
  }

  QStringList exec{EchapperArgument(d.Executable)};
  for (const QString& a : d.Arguments) exec << EchapperArgument(a);

  QString t;
  t += QStringLiteral("[Unit]\n");
  t += QStringLiteral("Description=") + EchapperValeur(d.NomAffichage) + QLatin1Char('\n');
  if (!d.Descriptif.isEmpty())
    t += QStringLiteral("X-Descriptif=") + EchapperValeur(d.Descriptif) + QLatin1Char('\n');
  t += QStringLiteral("Wants=network-online.target\nAfter=network-online.target\n");
  // Restarted after every failure, without a limit on the number of starts.
  t += QStringLiteral("StartLimitIntervalSec=0\n\n");
  // With Type=notify, systemd counts the service as started only once its main process has
  // reported ready.
  t += QStringLiteral("[Service]\nType=notify\nNotifyAccess=main\n");
  t += QStringLiteral("ExecStart=") + exec.join(QLatin1Char(' ')) + QLatin1Char('\n');
  t += QStringLiteral("User=") + d.Utilisateur + QLatin1Char('\n');
  for (const TCredentialUnite& c : d.Credentials)
    t += QStringLiteral("LoadCredential=") + c.Nom + QLatin1Char(':') + EchapperValeur(c.Chemin) +
         QLatin1Char('\n');
  t += QStringLiteral("Restart=on-failure\nRestartSec=") + QString::number(d.DelaiRedemarrageSecondes) +
       QLatin1Char('\n');
  t += QStringLiteral("LimitNOFILE=") + QString::number(d.LimiteDescripteurs) + QLatin1Char('\n');
  t += QStringLiteral("\n[Install]\nWantedBy=multi-user.target\n");
  return t;
}

QString TUniteSystemd::LireNomAffichage(const QString& texte) {
  for (const TLigneUnite& l : LignesUnite(texte))
    if (l.Section == QStringLiteral("Unit") && l.Cle == QStringLiteral("Description"))
      return DesechapperValeur(l.Valeur);
  return {};
}

QList<TCredentialUnite> TUniteSystemd::LireCredentials(const QString& texte) {
  QList<TCredentialUnite> r;
  for (const TLigneUnite& l : LignesUnite(texte)) {
    if (l.Section != QStringLiteral("Service") || l.Cle != QStringLiteral("LoadCredential")) continue;
    const qsizetype deuxPoints = l.Valeur.indexOf(QLatin1Char(':'));
    if (deuxPoints <= 0) continue;
    r.append({l.Valeur.left(deuxPoints), DesechapperValeur(l.Valeur.mid(deuxPoints + 1))});
  }
  return r;
}

int TUniteSystemd::EtatDepuisProprietes(const QByteArray& sortie) {
  // Looking the properties up by name makes their order irrelevant; a missing one reads as empty,
  // and empty output ends as ETAT_SERVICE_INCONNU.
  QHash<QByteArray, QByteArray> p;
  for (const QByteArray& ligne : sortie.split('\n')) {
    const qsizetype egal = ligne.indexOf('=');
    if (egal > 0) p.insert(ligne.left(egal).trimmed(), ligne.mid(egal + 1).trimmed());
  }
  const QByteArray actif = p.value("ActiveState");
  const QByteArray gel = p.value("FreezerState");
  if (actif == "active" || actif == "reloading") {
    // FreezerState only refines a live unit; when systemctl does not print it, an active unit is
    // simply ETAT_SERVICE_LANCE.
    if (gel == "frozen") return ETAT_SERVICE_SUSPENDU;
    if (gel == "freezing") return ETAT_SERVICE_SUSPENSION;
    if (gel == "thawing") return ETAT_SERVICE_REPRISE;
    return ETAT_SERVICE_LANCE;
  }
  if (actif == "activating") return ETAT_SERVICE_DEMARRAGE;
  if (actif == "deactivating") return ETAT_SERVICE_ARRET;
  if (actif == "inactive" || actif == "failed") {
    // systemctl also reports an unknown unit as inactive, so LoadState decides between 0 and 1:
    // "failed" with "loaded" gives 1, "inactive" with "not-found" gives 0.
    const QByteArray charge = p.value("LoadState");
    return charge.isEmpty() || charge == "not-found" ? ETAT_SERVICE_INCONNU : ETAT_SERVICE_ARRETE;
  }
  return ETAT_SERVICE_INCONNU;
}
