#pragma once
// Line writer over the text formatter: each value becomes one line (CR LF) prefixed by the
// current indentation, which grows by one unit inside each named block. The logs write
// their lines through it.

#include "objectmodel/serialisation/CustomFormateurTexte.h"

class TFormateurTexte : public TCustomFormateurTexte {
  KR_CLASSE(TFormateurTexte, TCustomFormateurTexte::Classe())
 public:
  TFormateurTexte(QStringConverter::Encoding encodage, const QString& uniteIndentation, const QString& entete,
                  bool possederFlux, QIODevice* flux, bool leverExceptions);

  QString NomClasse() const override { return QStringLiteral("TFormateurTexte"); }
  [[nodiscard]] const QString& Indentation() const { return FIndentation; }

  // The current indentation, the text and CR LF, as one write.
  int EcrireTexte(const QString& texte) override;
  // Writes the name as a line, then indents by one unit.
  int DebutEcritureBloc(const QString& nom) override;
  int DebutLectureBloc(const QString& nom) override;
  int FinEcritureBloc() override;
  int FinLectureBloc() override;

 private:
  void Desindenter();

  QString FUniteIndentation;
  QString FIndentation;
};
