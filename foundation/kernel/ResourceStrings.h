#pragma once
// Resource strings: every message with an identifier is declared once, with its French
// text, through KR_RESOURCESTRING, and read through LoadResString. The translation layer
// installs a translator that every lookup goes through.
//
//   KR_RESOURCESTRING(Module_RS_Nom, "Texte avec %s");
//   throw EMachin(Format(LoadResString(Module_RS_Nom), {valeur}));

#include <QString>
#include <functional>

struct TResourceString {
  const char* Identifiant;  // "Module_RS_Nom"
  const char* Texte;        // French text, UTF-8
};

#define KR_RESOURCESTRING(Nom, Texte) \
  inline constexpr TResourceString Nom { #Nom, Texte }

// Translator: given the identifier and the French text, answers the text to use.
using TTraducteurResourceString = std::function<QString(const char* identifiant, const QString& texte)>;

// Installs the translator (an empty function removes it). Main thread only.
void DefinirTraducteurResourceString(TTraducteurResourceString traducteur);

// The text of a resource string, through the translator when one is installed.
[[nodiscard]] QString LoadResString(const TResourceString& rs);
