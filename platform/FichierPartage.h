#pragma once
// Disk files opened with an access and a sharing rule, the sharing enforced between the
// program's own processes (and between two openings in one process) by advisory open-file
// description locks (fcntl F_OFD_SETLK), which read-only openings can take too.
//
// Each opening holds shared locks on marker bytes far beyond any data: one for each access
// it has (read, write) and one for each access it refuses to others. A new opening takes its
// markers, then checks that nobody else refuses the access it asks and that nobody else
// holds an access it refuses (two racing openings may then both be refused, never both let
// through). Once locked, the opening checks that the name still leads to the file it holds
// (another process may have replaced it meanwhile) and starts again when it does not (a few
// times at most). The locks go with the file
// description, so a process that ends frees them. Programs that do not take these locks are
// not held back.

#include <QFile>
#include <QString>
#include <functional>

struct TPartageFichier {
  bool Ecriture = false;       // the opening reads and writes (else reads only)
  bool AutresLisent = true;    // others may read meanwhile
  bool AutresEcrivent = true;  // others may write meanwhile
};

enum class TypeResultatOuverture {
  Ouvert,
  ViolationPartage,  // another opening's access or sharing forbids this one
  Erreur,            // the system refused the opening (errno kept in CodeErreur)
};

class TFichierPartage : public QFile {
 public:
  explicit TFichierPartage(const QString& nom);
  TFichierPartage(const TFichierPartage&) = delete;
  TFichierPartage& operator=(const TFichierPartage&) = delete;
  ~TFichierPartage() override;

  // Opens the existing file with that access and sharing. On failure the file stays closed.
  [[nodiscard]] TypeResultatOuverture OuvrirPartage(const TPartageFichier& partage);
  // errno of the last failed opening (EBUSY for a sharing violation).
  [[nodiscard]] int CodeErreur() const { return FCodeErreur; }
  // The file's name (QFile forgets it once opened from a descriptor).
  [[nodiscard]] const QString& Nom() const { return FNom; }
  // The open file was renamed to `nom` (by whoever opened it): its name follows.
  void Renomme(const QString& nom) { FNom = nom; }

  // Tests: runs between the opening of the file and its locking (null: nothing), to swap the
  // file under the name meanwhile.
  using TCrochetAvantVerrou = std::function<void(const QString& nom)>;
  static void DefinirCrochetAvantVerrou(TCrochetAvantVerrou crochet);

 private:
  TypeResultatOuverture OuvrirPartageUneFois(const TPartageFichier& partage, bool& remplace);
  QString FNom;
  int FCodeErreur = 0;
};
