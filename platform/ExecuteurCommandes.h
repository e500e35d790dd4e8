#pragma once
// Runs a program with an argument list (never through a shell) and gives back its exit code
// and output. The service installation runs systemctl through one; tests put a recording one
// in its place.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TResultatCommande {
  bool Lance = false;  // the program could be started and ended on its own
  int CodeSortie = -1;
  QByteArray Sortie;
  QByteArray Erreurs;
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
