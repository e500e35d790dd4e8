/*
 * Reads the command line through one process-wide state: the list set by DefinirParametres, or
 * else Qt's arguments, plus a cached count. ParamCount stops counting at the first "--". ParamStr
 * checks positions against that count, so the switch lookups built on it see nothing from "--"
 * onwards.
 */
#include "foundation/application/CmdLine.h"

#include <QCoreApplication>
#include <optional>

namespace {

struct TEtatLigneDeCommande {
  int NombreVisibles = -1;  // cached ParamCount; -1: not computed
  std::optional<QStringList> Parametres;
};

TEtatLigneDeCommande& Etat() {
  static TEtatLigneDeCommande etat;
  return etat;
}

QStringList Parametres() {
  const auto& p = Etat().Parametres;
  if (p) return *p;
  if (!QCoreApplication::instance()) return {};
  return QCoreApplication::arguments();
}

}  // namespace

int TCmdLine::ParamCount() {
  int& cache = Etat().NombreVisibles;
  // A count of 0 is recomputed on each call, since it may only mean that the Qt application does
  // not exist yet.
  if (cache >= 1) return cache;
  const QStringList p = Parametres();
  int n = 0;
  for (qsizetype i = 1; i < p.size() && p[i] != QLatin1String("--"); ++i) ++n;
  cache = n;
  return n;
}

QString TCmdLine::ParamStr(int position) {
  if (position < 0 || position > ParamCount()) return {};
  const QStringList p = Parametres();
  return position < p.size() ? p[position] : QString();
}

bool TCmdLine::IemeParametreEst(int position, const QString& nomSwitch) {
  const QString p = ParamStr(position);
  // The size test comes first: an empty parameter fails it, so p[0] is not read out of range.
  return p.size() == nomSwitch.size() + 1 && (p[0] == u'-' || p[0] == u'/') &&
         QStringView(p).mid(1) == nomSwitch;
}

bool TCmdLine::ValeurParam(const QString& nomSwitch, QString& valeur) {
  const int n = ParamCount();
  for (int i = 0; i <= n; ++i) {
    if (IemeParametreEst(i, nomSwitch)) {
      valeur = ParamStr(i + 1);
      return true;
    }
  }
  return false;
}

void TCmdLine::DefinirParametres(const QStringList& parametres) {
  Etat().Parametres = parametres;
  Etat().NombreVisibles = -1;
}

void TCmdLine::UtiliserParametresApplication() {
  Etat().Parametres.reset();
  Etat().NombreVisibles = -1;
}
