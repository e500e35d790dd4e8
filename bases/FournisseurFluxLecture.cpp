#include "bases/FournisseurFluxLecture.h"

#include "bases/NetFichier.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"

namespace {
[[noreturn]] void Lever(const QString& format, const QString& nom) {
  throw EExceptionLectureFichier(IPtr<IResultat>(Creer<TErreur>(Format(format, {nom}))));
}
}  // namespace

QByteArray TFournisseurFluxLectureFichiersVerrouilles::Contenu(TNetFichier& fichier) {
  TFichierReseau* reseau = fichier.GetFichierReseau();
  QIODevice* flux = reseau ? reseau->Flux() : nullptr;
  if (!flux) Lever(LoadResString(FournisseurFluxLecture_RS_NonVerrouille_S), fichier.GetNomComplet());
  const qint64 taille = flux->size();
  if (!flux->seek(0)) Lever(LoadResString(FournisseurFluxLecture_RS_CopieIncomplete_S), fichier.GetNomComplet());
  const QByteArray contenu = flux->read(taille);
  if (contenu.size() != taille || !flux->atEnd())
    Lever(LoadResString(FournisseurFluxLecture_RS_CopieIncomplete_S), fichier.GetNomComplet());
  return contenu;
}

QByteArray TFournisseurFluxLectureFluxAgglomere::Contenu(TNetFichier& fichier) {
  const QString message = LoadResString(FournisseurFluxLecture_RS_FluxIncomplet_S);
  int32_t taille = 0;
  QIODevice* flux = FFormatter ? FFormatter->GetFlux() : nullptr;
  try {
    if (!flux || FFormatter->LireLongInt(taille) == -1 || taille < 0 || taille > flux->size() - flux->pos())
      Lever(message, fichier.GetNomComplet());
    QByteArray contenu(taille, Qt::Uninitialized);
    if (taille > 0 && FFormatter->LireBuffer(contenu.data(), taille) == -1) Lever(message, fichier.GetNomComplet());
    return contenu;
  } catch (const EExceptionLectureFichier&) {
    throw;
  } catch (const std::exception&) {
    Lever(message, fichier.GetNomComplet());
  }
}
