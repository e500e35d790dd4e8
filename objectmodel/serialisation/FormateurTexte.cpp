/*
 * Writes indented lines by putting the current indentation and the line end around each text
 * before the base class writes it. Blocks only lengthen or shorten that indentation, so each
 * opening call needs its matching end.
 */
#include "objectmodel/serialisation/FormateurTexte.h"

TFormateurTexte::TFormateurTexte(QStringConverter::Encoding encodage, const QString& uniteIndentation,
                                 const QString& entete, bool possederFlux, QIODevice* flux,
                                 bool leverExceptions)
    : TCustomFormateurTexte(encodage, nullptr, entete, possederFlux, flux, leverExceptions),
      FUniteIndentation(uniteIndentation) {}

int TFormateurTexte::EcrireTexte(const QString& texte) {
  return TCustomFormateurTexte::EcrireTexte(FIndentation + texte + QStringLiteral("\r\n"));
}

int TFormateurTexte::DebutEcritureBloc(const QString& nom) {
  // Written before the indentation grows, so the name stands one level to the left of its content.
  const int r = EcrireTexte(nom);
  FIndentation += FUniteIndentation;
  return r;
}

int TFormateurTexte::DebutLectureBloc(const QString&) {
  FIndentation += FUniteIndentation;
  return 0;
}

void TFormateurTexte::Desindenter() { FIndentation.chop(FUniteIndentation.size()); }

int TFormateurTexte::FinEcritureBloc() {
  Desindenter();
  return 0;
}

int TFormateurTexte::FinLectureBloc() {
  Desindenter();
  return 0;
}
