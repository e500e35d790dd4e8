#pragma once
// The side files of a base beside its main file: the per-user folder "<stem>/UTILISATEURS"
// (with "<kind>_<ident>.util" parameter files and ".imp" import files) and the files named
// "<stem>.<ext>" in the base's folder. They are found by exact name, never by prefix, and
// symbolic links are removed as links, never followed.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace FichiersAnnexesBase {

// "<dir>/<stem>/UTILISATEURS" for the base "<dir>/<stem>.<ext>".
[[nodiscard]] QString DossierUtilisateurs(const QString& nomBase);
// "<dossier utilisateurs>/<kind as 2 hex digits>_<ident as 8 hex digits>.util".
[[nodiscard]] QString NomFichierParametresUtilisateur(const QString& nomBase, uint8_t genre, uint32_t ident);
// The same with ".imp".
[[nodiscard]] QString NomFichierImport(const QString& nomBase, uint8_t genre, uint32_t ident);
// The files "<stem>.<ext>" of the base's folder (other than `exceptions`, full names) and,
// with `avecUtilisateurs`, the entries of the per-user folder (a link counts as a file).
[[nodiscard]] QStringList Lister(const QString& nomBase, const QStringList& exceptions, bool avecUtilisateurs);
// Deletes what Lister finds with the per-user folder, then the per-user folder and the
// "<stem>" folder when they are left empty: true when everything went.
bool Supprimer(const QString& nomBase, const QStringList& exceptions);

}  // namespace FichiersAnnexesBase
