#pragma once
// A writer of values as readable text: Booleans as "true"/"false", integers in decimal,
// floating-point numbers with "." whatever the user's locale, dates as
// "yyyy-MM-ddTHH:mm:ss", GUIDs in their braced upper-case form. Every value goes through
// EcrireTexte, the one place where bytes reach the stream; a header is put in front of the
// first text written while the stream stands at position 0.
//
// Reading mirrors writing on the text that LireTexte gives; this class reads nothing
// (LireTexte answers 0 and an empty text).
//
// Results: the number of bytes moved, or -1 when the operation failed with the raise flag
// off. Not copyable; owns its stream when asked to (or when it created one).

#include <QIODevice>
#include <QString>
#include <QStringConverter>
#include <cstdint>
#include <limits>

#include "foundation/KrDateTime.h"
#include "foundation/KrGuid.h"
#include "foundation/ResourceStrings.h"

KR_RESOURCESTRING(CustomFormateurTexte_RS_PasLeBonNombreDeCaracteres_S,
                  "L'expression \"%s\" n'a pas le nombre de caractères attendu.");
KR_RESOURCESTRING(CustomFormateurTexte_RS_ErreurEcriture, "Erreur d'écriture dans le flux");
KR_RESOURCESTRING(CustomFormateurTexte_RS_ErreurLecture, "Erreur de lecture du flux");
KR_RESOURCESTRING(CustomFormateurTexte_RS_PasBooleen_S, "'%s' n'est pas une valeur booléenne");
KR_RESOURCESTRING(CustomFormateurTexte_RS_PasEntier_S, "'%s' n'est pas une valeur entière correcte");
KR_RESOURCESTRING(CustomFormateurTexte_RS_PasFlottant_S,
                  "'%s' n'est pas une valeur en virgule flottante correcte");
KR_RESOURCESTRING(CustomFormateurTexte_RS_DebordementEntier, "Débordement d'entier");
KR_RESOURCESTRING(CustomFormateurTexte_RS_MauvaisFormat, "Mauvais format");
KR_RESOURCESTRING(CustomFormateurTexte_RS_DateIncorrecte, "Date ou heure incorrecte");

class TCustomFormateurTexte {
 public:
  // Over `flux` (a memory buffer of its own when null, then always owned).
  TCustomFormateurTexte(QStringConverter::Encoding encodage, const QString& entete, bool possederFlux,
                        QIODevice* flux, bool leverExceptions);
  TCustomFormateurTexte(const TCustomFormateurTexte&) = delete;
  TCustomFormateurTexte& operator=(const TCustomFormateurTexte&) = delete;
  virtual ~TCustomFormateurTexte();

  [[nodiscard]] QIODevice* GetFlux() const { return FFlux; }
  [[nodiscard]] QStringConverter::Encoding GetEncodage() const { return FEncodage; }
  void SetEncodage(QStringConverter::Encoding e) { FEncodage = e; }
  [[nodiscard]] bool GetLeverExceptions() const { return FLeverExceptions; }
  void SetLeverExceptions(bool v) { FLeverExceptions = v; }
  [[nodiscard]] const QString& Entete() const { return FEntete; }

  virtual int EcrireTexte(const QString& texte);
  virtual int LireTexte(QString& texte);

  int EcrireBool(bool v);
  int EcrireChar(QChar v);
  int EcrireShortInt(int8_t v) { return EcrireInt64(v); }
  int EcrireSmallInt(int16_t v) { return EcrireInt64(v); }
  int EcrireLongInt(int32_t v) { return EcrireInt64(v); }
  int EcrireInteger(int32_t v) { return EcrireLongInt(v); }
  int EcrireInt64(int64_t v);
  int EcrireByte(uint8_t v) { return EcrireInt64(v); }
  int EcrireWord(uint16_t v) { return EcrireInt64(v); }
  int EcrireLongWord(uint32_t v) { return EcrireInt64(v); }
  int EcrireCardinal(uint32_t v) { return EcrireLongWord(v); }
  int EcrireSingle(float v) { return EcrireExtended(v); }
  int EcrireDouble(double v) { return EcrireExtended(v); }
  int EcrireReal(double v) { return EcrireDouble(v); }
  int EcrireExtended(long double v);
  int EcrireTDateTime(TDateTime v);
  int EcrireString(const QString& v) { return EcrireTexte(v); }
  int EcrireGUID(const TGUID& v);
  // Each byte as EcrireByte; the sum of the results.
  int EcrireBuffer(const void* donnees, int n);

  int LireBool(bool& v);
  int LireChar(QChar& v);
  int LireShortInt(int8_t& v) { return LireEntier(v); }
  int LireSmallInt(int16_t& v) { return LireEntier(v); }
  int LireLongInt(int32_t& v) { return LireEntier(v); }
  int LireInteger(int32_t& v) { return LireEntier(v); }
  int LireInt64(int64_t& v) { return LireEntier(v); }
  int LireByte(uint8_t& v) { return LireEntier(v); }
  int LireWord(uint16_t& v) { return LireEntier(v); }
  int LireLongWord(uint32_t& v) { return LireEntier(v); }
  int LireCardinal(uint32_t& v) { return LireEntier(v); }
  int LireExtended(long double& v);
  int LireDouble(double& v) { return LireFlottantReduit(v); }
  int LireReal(double& v) { return LireDouble(v); }
  int LireSingle(float& v) { return LireFlottantReduit(v); }
  int LireTDateTime(TDateTime& v);
  int LireString(QString& v) { return LireTexte(v); }
  int LireGUID(TGUID& v);
  int LireBuffer(void* donnees, int n);

  // Blocks: named groups of values; this class writes nothing for them.
  virtual int DebutEcritureBloc(const QString& nom);
  virtual int DebutLectureBloc(const QString& nom);
  virtual int FinEcritureBloc();
  virtual int FinLectureBloc();

  // Text forms shared by writing and tests.
  [[nodiscard]] static QString TexteExtended(long double v);
  [[nodiscard]] static QString TexteTDateTime(TDateTime v);

 protected:
  // Raises the write error with the raise flag on; -1 otherwise.
  int EchecEcriture();

 private:
  template <class T>
  int LireEntier(T& v);
  template <class T>
  int LireFlottantReduit(T& v);
  static int64_t EntierDepuisTexte(const QString& texte, int64_t min, int64_t max);

  QIODevice* FFlux;
  bool FPossederFlux;
  bool FLeverExceptions;
  QStringConverter::Encoding FEncodage;
  QString FEntete;
};

template <class T>
int TCustomFormateurTexte::LireEntier(T& v) {
  QString texte;
  const int r = LireTexte(texte);
  v = static_cast<T>(EntierDepuisTexte(texte, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                       static_cast<int64_t>(std::numeric_limits<T>::max())));
  return r;
}

template <class T>
int TCustomFormateurTexte::LireFlottantReduit(T& v) {
  long double e = 0;
  const int r = LireExtended(e);
  if (r > 0) v = static_cast<T>(e);  // out of range gives an infinity
  return r;
}
