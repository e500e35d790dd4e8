/*
 * Hands a document's path to one program-wide, replaceable routine, which starts out as a detached
 * xdg-open.
 */
#include "platform/OuvertureDocument.h"

#include <QProcess>

namespace {

bool OuvrirParDefaut(const QString& chemin) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {chemin});
}

TOuvreurDocument& Ouvreur() {
  static TOuvreurDocument ouvreur = OuvrirParDefaut;
  return ouvreur;
}

}  // namespace

bool OuvrirDocument(const QString& chemin) { return Ouvreur()(chemin); }

TOuvreurDocument DefinirOuvreurDocument(TOuvreurDocument ouvreur) {
  TOuvreurDocument precedent = Ouvreur();
  // Calling an empty std::function throws, so the default takes its place.
  Ouvreur() = ouvreur ? std::move(ouvreur) : TOuvreurDocument(OuvrirParDefaut);
  return precedent;
}
