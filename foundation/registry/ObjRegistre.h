#pragma once
// A smaller reader and writer of registry string values under the machine and per-user
// roots (platform/RegistreIni.h). No operation raises: a failure sets WasError and
// ErrorMessage, and a failed read gives an empty text.

#include <QString>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/registry/KrRegistre.h"  // the two messages both readers share

KR_RESOURCESTRING(ObjRegistre_RS_EchecCreation, "CreateKey failed for path \"%s\"");
KR_RESOURCESTRING(ObjRegistre_RS_EchecOuverture, "OpenKey failed for path \"%s\"");

enum class TRacineRegistre;

namespace ObjRegistre {

class TRegistre {
 public:
  // Longest string value read or written (longer ones are refused).
  static constexpr int LongueurMaxChaine = 16383;

  TRegistre() = default;
  // Copyable: it holds only its last error.

  [[nodiscard]] bool WasError() const { return fWasError; }
  [[nodiscard]] const QString& ErrorMessage() const { return fErrorMessage; }

  bool EcrireClef(const QString& path, const QString& nom, const QString& texte);
  bool EcrireUserClef(const QString& path, const QString& nom, const QString& texte);
  bool LireClef(const QString& path, const QString& nom, QString& resultat);
  bool LireUserClef(const QString& path, const QString& nom, QString& resultat);

 private:
  bool Ecrire(TRacineRegistre racine, const QString& path, const QString& nom, const QString& texte);
  bool Lire(TRacineRegistre racine, const QString& path, const QString& nom, QString& resultat);

  bool fWasError = false;
  QString fErrorMessage;
};

}  // namespace ObjRegistre
