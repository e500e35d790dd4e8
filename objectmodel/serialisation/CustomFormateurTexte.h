#pragma once
// A formatter that writes every value as readable text: Booleans as "true"/"false",
// integers in decimal, floating-point numbers with "." whatever the user's locale, dates as
// "yyyy-MM-ddTHH:mm:ss", GUIDs in their braced upper-case form, enumerations (EcrireValeur)
// by the name of the value. Every value goes through EcrireTexte, the one place where bytes
// reach the stream; a header is put in front of the first text written while the stream
// stands at position 0.
//
// Reading mirrors writing on the text that LireTexte gives; this class reads nothing
// (LireTexte answers 0 and an empty text).
//
// Results and ownership as for every formatter (Formatter.h).

#include <QString>
#include <limits>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/Formatter.h"

KR_RESOURCESTRING(CustomFormateurTexte_RS_PasLeBonNombreDeCaracteres_S,
                  "L'expression \"%s\" n'a pas le nombre de caractères attendu.");
KR_RESOURCESTRING(CustomFormateurTexte_RS_PasBooleen_S, "'%s' n'est pas une valeur booléenne");
KR_RESOURCESTRING(CustomFormateurTexte_RS_PasFlottant_S,
                  "'%s' n'est pas une valeur en virgule flottante correcte");
KR_RESOURCESTRING(CustomFormateurTexte_RS_DebordementEntier, "Débordement d'entier");
KR_RESOURCESTRING(CustomFormateurTexte_RS_MauvaisFormat, "Mauvais format");
KR_RESOURCESTRING(CustomFormateurTexte_RS_DateIncorrecte, "Date ou heure incorrecte");

class TCustomFormateurTexte : public TCustomFormatter {
  KR_CLASSE(TCustomFormateurTexte, TCustomFormatter::Classe())
 public:
  // Over `flux` (a memory stream of its own when null, then always owned).
  TCustomFormateurTexte(QStringConverter::Encoding encodage, IInterface* conteneur, const QString& entete,
                        bool possederFlux, QIODevice* flux, bool leverExceptions);

  QString NomClasse() const override { return QStringLiteral("TCustomFormateurTexte"); }
  [[nodiscard]] const QString& Entete() const { return FEntete; }

  virtual int EcrireTexte(const QString& texte);
  virtual int LireTexte(QString& texte);

  int EcrireBool(bool v) override;
  int EcrireChar(QChar v) override;
  int EcrireShortInt(int8_t v) override { return EcrireInt64(v); }
  int EcrireSmallInt(int16_t v) override { return EcrireInt64(v); }
  int EcrireLongInt(int32_t v) override { return EcrireInt64(v); }
  int EcrireInt64(int64_t v) override;
  int EcrireByte(uint8_t v) override { return EcrireInt64(v); }
  int EcrireWord(uint16_t v) override { return EcrireInt64(v); }
  int EcrireLongWord(uint32_t v) override { return EcrireInt64(v); }
  int EcrireSingle(float v) override { return EcrireExtended(v); }
  int EcrireDouble(double v) override { return EcrireExtended(v); }
  int EcrireExtended(TExtended v) override;
  int EcrireTDateTime(TDateTime v) override;
  int EcrireString(const QString& v) override { return EcrireTexte(v); }
  int EcrireGUID(const TGUID& v) override;
  // Enumerations by the name of the value (a value outside the type raises ERangeError);
  // every other kind as the abstract formatter.
  int EcrireValeur(const void* adresse, PTypeInfo info) override;

  int LireBool(bool& v) override;
  int LireChar(QChar& v) override;
  int LireShortInt(int8_t& v) override { return LireEntier(v); }
  int LireSmallInt(int16_t& v) override { return LireEntier(v); }
  int LireLongInt(int32_t& v) override { return LireEntier(v); }
  int LireInt64(int64_t& v) override { return LireEntier(v); }
  int LireByte(uint8_t& v) override { return LireEntier(v); }
  int LireWord(uint16_t& v) override { return LireEntier(v); }
  int LireLongWord(uint32_t& v) override { return LireEntier(v); }
  int LireExtended(TExtended& v) override;
  int LireDouble(double& v) override { return LireFlottantReduit(v); }
  int LireSingle(float& v) override { return LireFlottantReduit(v); }
  int LireTDateTime(TDateTime& v) override;
  int LireString(QString& v) override { return LireTexte(v); }
  int LireGUID(TGUID& v) override;
  int LireValeur(void* adresse, PTypeInfo info) override;

  // This class writes nothing for blocks.
  int DebutEcritureBloc(const QString& nom) override;
  int DebutLectureBloc(const QString& nom) override;
  int FinEcritureBloc() override;
  int FinLectureBloc() override;

  // Text forms shared by writing and tests.
  [[nodiscard]] static QString TexteExtended(TExtended v);
  [[nodiscard]] static QString TexteTDateTime(TDateTime v);

 private:
  template <class T>
  int LireEntier(T& v);
  template <class T>
  int LireFlottantReduit(T& v);
  static int64_t EntierDepuisTexte(const QString& texte, int64_t min, int64_t max);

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
  TExtended e = 0;
  const int r = LireExtended(e);
  if (r > 0) v = static_cast<T>(e);  // out of range gives an infinity
  return r;
}
