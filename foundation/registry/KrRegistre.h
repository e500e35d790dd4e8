#pragma once
// Registry reading and writing under the machine and per-user roots (platform/RegistreIni.h
// keeps them in INI files), with a combined reading that lets one root override the other.
// No operation raises: each clears the error first, and a failure leaves the default or an
// empty text and sets WasError and ErrorMessage.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(KrRegistre_RS_EchecOuverture,
                  "Échec à l'ouverture de la clé de registre \"%s\". Erreur #%d");
KR_RESOURCESTRING(KrRegistre_RS_LectureChaine,
                  "Impossible de lire la valeur chaîne de la clé \"%s\\%s\". Erreur #%d");
KR_RESOURCESTRING(KrRegistre_RS_CleIntrouvable, "Key \"%s\" not found in path \"%s\"");
KR_RESOURCESTRING(KrRegistre_RS_LectureMultiChaines,
                  "Erreur en lisant la valeur (multi-chaînes) de la clé \"%s/%s\". Erreur #%d : %s");
KR_RESOURCESTRING(KrRegistre_RS_EchecCreation, "Échec de création de la clé de registre \"%s\". Erreur #%d");
KR_RESOURCESTRING(KrRegistre_RS_EchecEcriture, "RegSetValueEx failed for path \"%s\" key \"%s\"");

enum class TRacineRegistre;
class TRegistreIni;

namespace KrRegistre {

// The registry views of the original; on Linux they all name the same files.
enum TypeRegistreAlternatif { RA_Defaut, RA_Registre32, RA_Registre64 };

enum TypeOrdreLectureClefs {
  OLC_MachineUser,  // the machine value, overridden by the user value when present
  OLC_UserMachine,  // the user value, overridden by the machine value when present
};

class TRegistre {
 public:
  // Longest string value read or written (longer ones are refused).
  static constexpr int LongueurMaxChaine = 255;

  TRegistre() = default;
  // Copyable: it holds only its path and its last error.

  [[nodiscard]] const QString& Path() const { return FPath; }
  void SetPath(const QString& path) { FPath = path; }
  [[nodiscard]] bool WasError() const { return FWasError; }
  [[nodiscard]] const QString& ErrorMessage() const { return FErrorMessage; }

  // The result is emptied first, then read.
  bool LireMachineClef(const QString& path, const QString& nom, QString& resultat,
                       TypeRegistreAlternatif ra = RA_Defaut);
  bool LireUserClef(const QString& path, const QString& nom, QString& resultat,
                    TypeRegistreAlternatif ra = RA_Defaut);
  // The result starts as the default; read under Path().
  bool LireMachineClefStr(const QString& nom, const QString& defaut, QString& resultat,
                          TypeRegistreAlternatif ra = RA_Defaut);
  bool LireUserClefStr(const QString& nom, const QString& defaut, QString& resultat,
                       TypeRegistreAlternatif ra = RA_Defaut);
  // The value under Path(), the default on failure.
  int32_t LireMachineClefInt(const QString& nom, int32_t defaut, TypeRegistreAlternatif ra = RA_Defaut);
  int32_t LireUserClefInt(const QString& nom, int32_t defaut, TypeRegistreAlternatif ra = RA_Defaut);
  // Fills the list (cleared first, empty items dropped) from the value under Path().
  QStringList& LireMachineClefMultiStr(const QString& nom, QStringList& liste,
                                       TypeRegistreAlternatif ra = RA_Defaut);
  QStringList& LireUserClefMultiStr(const QString& nom, QStringList& liste,
                                    TypeRegistreAlternatif ra = RA_Defaut);

  bool EcrireMachineClef(const QString& path, const QString& nom, const QString& texte,
                         TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireUserClef(const QString& path, const QString& nom, const QString& texte,
                      TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireMachineClefStr(const QString& nom, const QString& texte, TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireUserClefStr(const QString& nom, const QString& texte, TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireMachineClefInt(const QString& nom, int32_t valeur, TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireUserClefInt(const QString& nom, int32_t valeur, TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireMachineClefMultiStr(const QString& nom, const QStringList& liste,
                                 TypeRegistreAlternatif ra = RA_Defaut);
  bool EcrireUserClefMultiStr(const QString& nom, const QStringList& liste,
                              TypeRegistreAlternatif ra = RA_Defaut);

  // Deletes the sub-key `clef` under Path() (or under `path` when given).
  bool DetruireMachineClef(const QString& clef, const QString& path = {},
                           TypeRegistreAlternatif ra = RA_Defaut);
  bool DetruireUserClef(const QString& clef, const QString& path = {}, TypeRegistreAlternatif ra = RA_Defaut);

  // Combined reads under Path(), in the process's own view.
  bool LireClefsStr(const QString& nom, const QString& defaut, QString& resultat,
                    TypeOrdreLectureClefs ordre);
  int32_t LireClefsInt(const QString& nom, int32_t defaut, TypeOrdreLectureClefs ordre);
  // False (list untouched) for an unknown order.
  bool LireClefsMultiStr(const QString& nom, QStringList& liste, TypeOrdreLectureClefs ordre);
  // Write the user value, then the machine value; true when both were written.
  bool EcrireClefsStr(const QString& nom, const QString& texte);
  bool EcrireClefsInt(const QString& nom, int32_t valeur);
  bool EcrireClefsMultiStr(const QString& nom, const QStringList& liste);
  // Deletes the user sub-key, then the machine sub-key; true when both were deleted.
  bool DetruireClefs(const QString& clef);

 private:
  void EffacerErreur();
  void Erreur(const QString& message);
  // Open (for reading) or create (for writing) the key; on failure, the error is set.
  bool Ouvrir(const TRegistreIni& registre, const QString& path);
  bool Creer(const TRegistreIni& registre, const QString& path);
  bool LireChaine(TRacineRegistre racine, const QString& path, const QString& nom, QString& resultat);
  bool LireEntier(TRacineRegistre racine, const QString& nom, int32_t& resultat);
  bool LireListe(TRacineRegistre racine, const QString& nom, QStringList& liste);
  bool EcrireChaine(TRacineRegistre racine, const QString& path, const QString& nom, const QString& texte);
  bool EcrireListe(TRacineRegistre racine, const QString& nom, const QStringList& liste);
  bool Detruire(TRacineRegistre racine, const QString& clef, const QString& path);

  QString FPath;
  bool FWasError = false;
  QString FErrorMessage;
};

}  // namespace KrRegistre
