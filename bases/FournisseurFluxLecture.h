#pragma once
// Where a base reads its files from: the memory copy of each file's content, taken from the
// file's open (locked) disk file, or from one stream holding every file of the base in turn.
// Nothing read from outside is trusted: sizes are checked against the bytes present.
//
// Ownership: a provider is a short-lived value of the read that uses it; the formatter given
// to the stream provider must outlive it. Main thread only.

#include <QByteArray>
#include <QString>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(FournisseurFluxLecture_RS_NonVerrouille_S, "Fichier %s non verrouillé");
KR_RESOURCESTRING(FournisseurFluxLecture_RS_CopieIncomplete_S, "Copie incomplète du fichier %s");
KR_RESOURCESTRING(FournisseurFluxLecture_RS_FluxIncomplet_S, "Flux de la base incomplet pour le fichier %s");
KR_RESOURCESTRING(FournisseurFluxLecture_RS_TropGrand_S, "Le fichier %s dépasse la taille d'une base");

class IFormatter;
class TNetFichier;

class IFournisseurFluxLecture {
 public:
  virtual ~IFournisseurFluxLecture() = default;
  // The content of the file, to be read in its place; raises EExceptionLectureFichier.
  virtual QByteArray Contenu(TNetFichier& fichier) = 0;
  // Whether the contents are the disk files' own (where a cut-short end found in them lies).
  [[nodiscard]] virtual bool CopieDuDisque() const = 0;
};

class TFournisseurFluxLectureFichiersVerrouilles : public IFournisseurFluxLecture {
 public:
  // A file that is not open raises "Fichier %s non verrouillé"; a file larger than a base file
  // can be is refused before anything is read; the content is read in bounded pieces.
  QByteArray Contenu(TNetFichier& fichier) override;
  bool CopieDuDisque() const override { return true; }
};

class TFournisseurFluxLectureFluxAgglomere : public IFournisseurFluxLecture {
 public:
  explicit TFournisseurFluxLectureFluxAgglomere(IFormatter* formatter) : FFormatter(formatter) {}
  // The next stream value (Int32 size, then the bytes).
  QByteArray Contenu(TNetFichier& fichier) override;
  bool CopieDuDisque() const override { return false; }

 private:
  IFormatter* FFormatter;
};
