#pragma once
// Runs a program with an argument list (never through a shell) and gives back its exit code
// and output. The service installation runs systemctl through one; tests put a recording one
// in its place. LancerAvecPkexec runs a program with administrator rights.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Why a program did not run to its end on its own.
enum class TEchecCommande {
  Aucun,         // it ran and ended on its own (see CodeSortie)
  Introuvable,   // the program is not in PATH
  NonDemarre,    // it could not be started
  Interrompu,    // it ended on a signal (a crash)
  DelaiDepasse,  // still running after the time limit, then killed
};

struct TResultatCommande {
  bool Lance = false;  // the program could be started and ended on its own
  int CodeSortie = -1;
  QByteArray Sortie;
  QByteArray Erreurs;
  TEchecCommande Echec = TEchecCommande::NonDemarre;  // read only when Lance is false
  QString ErreurSysteme;                              // the system's text for Echec
  [[nodiscard]] bool Reussi() const { return Lance && CodeSortie == 0; }
};

class IExecuteurCommandes {
 public:
  virtual ~IExecuteurCommandes() = default;
  virtual TResultatCommande Executer(const QString& programme, const QStringList& arguments) = 0;
};

// Runs the program as a child process and waits for it (at most DelaiMaxMs; a program still
// running then is killed and counts as not ended).
class TExecuteurProcessus : public IExecuteurCommandes {
 public:
  static constexpr int DelaiMaxMs = 60000;
  static constexpr qint64 SortieMax = 1 << 20;  // bytes kept of each output stream
  TResultatCommande Executer(const QString& programme, const QStringList& arguments) override;
};

// Runs `programme` (an absolute path) with administrator rights: "pkexec programme
// arguments...", pkexec being looked up in PATH (Echec Introuvable when it is not there).
// pkexec asks for the password on the terminal or through the desktop's agent while it runs,
// and gives the program a minimal environment.
//   attendre false: started detached; Lance (and CodeSortie 0) say only that it started.
//   attendre true: waits until it ends, however long (a time limit would cut the user off
//     while typing the password; the program is never killed). Standard input and output
//     are the caller's own, unless `entree` names a descriptor, which becomes the program's
//     standard input (the caller keeps and closes its own); the error output is kept (at most
//     ErreursPkexecMax bytes) in Erreurs. pkexec ends with 126 when the user refused or
//     failed to authenticate, 127 when it could not ask, else with the program's own exit code.
constexpr qint64 ErreursPkexecMax = 64 * 1024;
[[nodiscard]] TResultatCommande LancerAvecPkexec(const QString& programme, const QStringList& arguments,
                                                 bool attendre, int entree = -1);
