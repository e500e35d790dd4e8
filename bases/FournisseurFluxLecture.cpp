/*
 * Hands the reader the whole content of a base file as one byte array, from either of two sources.
 * One rewinds the device of the open disk file and copies it in pieces; the other takes the next
 * size-prefixed value from a formatter shared by all the files, so its calls must follow the order
 * in which the values were stored. Both compare the size with the largest base file before
 * allocating, and both raise with the file's name.
 */
#include "bases/FournisseurFluxLecture.h"

#include <algorithm>

#include "bases/FormatFichierBase.h"
#include "bases/NetFichier.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"

namespace {
[[noreturn]] void LeverFlux(const QString& format, const QString& nom) {
  throw EExceptionLectureFichier(IPtr<IResultat>(Creer<TErreur>(Format(format, {nom}))));
}
}  // namespace

QByteArray TFournisseurFluxLectureFichiersVerrouilles::Contenu(TNetFichier& fichier) {
  TFichierReseau* reseau = fichier.GetFichierReseau();
  QIODevice* flux = reseau ? reseau->Flux() : nullptr;
  if (!flux) LeverFlux(LoadResString(FournisseurFluxLecture_RS_NonVerrouille_S), fichier.GetNomComplet());
  const qint64 taille = flux->size();
  if (taille > FormatFichierBase::TailleMaxFichier)
    LeverFlux(LoadResString(FournisseurFluxLecture_RS_TropGrand_S), fichier.GetNomComplet());
  if (!flux->seek(0)) LeverFlux(LoadResString(FournisseurFluxLecture_RS_CopieIncomplete_S), fichier.GetNomComplet());
  // In pieces: a file that grows meanwhile is not read past the size taken.
  constexpr qint64 KMorceau = qint64{1} << 20;
  QByteArray contenu(taille, Qt::Uninitialized);
  qint64 lus = 0;
  while (lus < taille) {
    const qint64 n = flux->read(contenu.data() + lus, std::min(KMorceau, taille - lus));
    if (n <= 0) break;
    lus += n;
  }
  // Fewer bytes than `taille` means a read stopped early; a device not at its end means the file
  // grew after size() was taken. A file of 0 bytes skips the loop and gives an empty array.
  if (lus != taille || !flux->atEnd())
    LeverFlux(LoadResString(FournisseurFluxLecture_RS_CopieIncomplete_S), fichier.GetNomComplet());
  return contenu;
}

QByteArray TFournisseurFluxLectureFluxAgglomere::Contenu(TNetFichier& fichier) {
  const QString message = LoadResString(FournisseurFluxLecture_RS_FluxIncomplet_S);
  int32_t taille = 0;
  QIODevice* flux = FFormatter ? FFormatter->GetFlux() : nullptr;
  try {
    // The second test fills `taille`, so the later ones must stay after it. With 10 announced, 9
    // bytes left are refused and 10 accepted.
    if (!flux || FFormatter->LireLongInt(taille) == -1 || taille < 0 || taille > flux->size() - flux->pos() ||
        taille > FormatFichierBase::TailleMaxFichier)
      LeverFlux(message, fichier.GetNomComplet());
    QByteArray contenu(taille, Qt::Uninitialized);
    if (taille > 0 && FFormatter->LireBuffer(contenu.data(), taille) == -1) LeverFlux(message, fichier.GetNomComplet());
    return contenu;
  } catch (const EExceptionLectureFichier&) {
    throw;
  } catch (const std::exception&) {
    LeverFlux(message, fichier.GetNomComplet());
  }
}
