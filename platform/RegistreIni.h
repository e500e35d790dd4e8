#pragma once
// The registry's Linux layer: two roots of keys and values kept in QSettings INI files.
//
//   machine root: <machine folder>/registre.ini; the folder is the one given to
//                 DefinirDossierMachine, else $VELIMAR_REGISTRE_MACHINE, else /etc/xdg/Corvane;
//   user root:    <XDG config folder>/Corvane/registre.ini ($XDG_CONFIG_HOME, else ~/.config).
//
// A key path uses "\" (or "/") between its parts: "Software\Corvane\Traces". In the file,
// the first part is the section and the rest of the path, with the value name, the key:
//
//   [Software]
//   Corvane\Traces\DebugME=3
//
// The 32-bit and 64-bit views of the original collapse into these two files. Values keep
// no kind of their own: a string is its text, an integer its decimal text, a multi-string
// a comma-separated list. Key paths and value names are case-sensitive. A key exists while
// it holds a value or a sub-key.
//
// Every operation answers 0 or an errno code: ENOENT (no such key or value), EACCES (the
// file cannot be read or written), EINVAL (malformed file or empty path), EMEDIUMTYPE (the
// value is of another kind).

#include <QString>
#include <QStringList>

enum class TRacineRegistre { Machine, Utilisateur };

class TRegistreIni {
 public:
  explicit TRegistreIni(TRacineRegistre racine);

  // The file of a root.
  [[nodiscard]] static QString FichierRacine(TRacineRegistre racine);
  // Moves the machine root's folder (empty: back to the environment variable or the default).
  static void DefinirDossierMachine(const QString& dossier);
  [[nodiscard]] static QString DossierMachine();

  [[nodiscard]] QString Fichier() const { return FFichier; }

  // 0 when the key exists.
  [[nodiscard]] int OuvrirCle(const QString& chemin) const;
  // 0 when the key's file can be written (its folder is created when missing).
  [[nodiscard]] int CreerCle(const QString& chemin) const;

  // A single text value (a list of one item reads as that item).
  [[nodiscard]] int LireChaine(const QString& chemin, const QString& nom, QString& valeur) const;
  // A list value (a single text reads as a list of one item).
  [[nodiscard]] int LireListe(const QString& chemin, const QString& nom, QStringList& valeur) const;

  [[nodiscard]] int EcrireChaine(const QString& chemin, const QString& nom, const QString& valeur) const;
  [[nodiscard]] int EcrireListe(const QString& chemin, const QString& nom, const QStringList& valeur) const;

  // Deletes the key with its values and sub-keys.
  [[nodiscard]] int DetruireCle(const QString& chemin) const;

  // The system's text for an errno code.
  [[nodiscard]] static QString TexteErreur(int code);

 private:
  [[nodiscard]] int Lire(const QString& chemin, const QString& nom, class QVariant& valeur) const;
  [[nodiscard]] int Ecrire(const QString& chemin, const QString& nom, const class QVariant& valeur) const;

  QString FFichier;
};
