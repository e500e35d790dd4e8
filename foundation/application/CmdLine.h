#pragma once
// The program's own view of its command line: the arguments that remain after Qt has taken
// its own, where everything after a parameter "--" is invisible. A switch is "-name" or
// "/name" (exact case); its value is the parameter that follows it. Main thread only.

#include <QString>
#include <QStringList>

#include "foundation/kernel/ObjetInterfacable.h"

class TCmdLine : public TClasseNonInstanciable {
 public:
  // Number of parameters before the first "--" (all of them when there is none).
  [[nodiscard]] static int ParamCount();
  // The parameter at that position (0 is the program's path); empty beyond ParamCount.
  [[nodiscard]] static QString ParamStr(int position);
  // The parameter at that position is "-" + name or "/" + name.
  [[nodiscard]] static bool IemeParametreEst(int position, const QString& nomSwitch);
  // The first position (0 to ParamCount) holding the switch gives its value: the next
  // parameter, empty beyond ParamCount. Answers false, the value unchanged, when absent.
  static bool ValeurParam(const QString& nomSwitch, QString& valeur);

  // The parameters read, program path first: by default QCoreApplication::arguments()
  // (empty before the application object exists). DefinirParametres replaces them (a
  // launcher that builds its own list, tests); UtiliserParametresApplication goes back.
  // Both forget the cached count.
  static void DefinirParametres(const QStringList& parametres);
  static void UtiliserParametresApplication();
};
