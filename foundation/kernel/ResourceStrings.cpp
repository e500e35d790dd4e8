/*
 * Serves message texts through one process-wide translator, kept in a function-local static so
 * that it is constructed on first use, whatever the initialisation order.
 */
#include "foundation/kernel/ResourceStrings.h"

namespace {
TTraducteurResourceString& Traducteur() {
  static TTraducteurResourceString traducteur;
  return traducteur;
}
}  // namespace

void DefinirTraducteurResourceString(TTraducteurResourceString traducteur) {
  Traducteur() = std::move(traducteur);
}

QString LoadResString(const TResourceString& rs) {
  const QString texte = QString::fromUtf8(rs.Texte);
  if (const auto& t = Traducteur()) return t(rs.Identifiant, texte);
  return texte;
}
