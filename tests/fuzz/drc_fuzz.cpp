// The "DRC" text and the build-time reader of resource strings it comes from. The first byte
// chooses: even, the rest is a DRC text read into a table (errors are the reader's own
// exceptions); odd, the rest is a C++ source whose resource strings, when they parse and pass
// the build's rules, are written as a DRC and read back: every name must come back with its
// identifier and its value (line ends made CR LF; an empty value is not stored).
#include <cstdlib>

#include "FuzzCommun.h"
#include "LecteurChainesRessources.h"
#include "localisation/FichierTexte.h"
#include "localisation/Traductions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille == 0) return 0;
  const QByteArray reste = OctetsFuzz(donnees + 1, taille - 1);
  if ((donnees[0] & 1) == 0) {
    TTableTraductions table;
    try {
      AnalyserDRC(table, QString::fromUtf8(reste), {});
    } catch (const Exception&) {
    }
    return 0;
  }
  std::vector<TChaineRessourceSource> chaines;
  try {
    chaines = LireChainesRessources(reste.toStdString(), "fuzz.h");
    OrdonnerEtVerifier(chaines);
  } catch (const EChainesRessources&) {
    return 0;
  }
  for (const auto& c : chaines) {
    const QByteArray valeur = QByteArray::fromStdString(c.Valeur);
    // A value holding the DRC's own "#define " marker, or bytes that are not UTF-8, is out of the
    // round trip's reach.
    if (valeur.contains("#define ") || QString::fromUtf8(valeur).toUtf8() != valeur) return 0;
  }
  const std::string drc = EcrireDRC(chaines);
  TTableTraductions table;
  try {
    AnalyserDRC(table, QString::fromUtf8(QByteArray::fromStdString(drc)).mid(1), {});  // after the mark
  } catch (const Exception&) {
    std::abort();
  }
  for (std::size_t k = 0; k < chaines.size(); ++k) {
    const QString valeur = ConvertirFinsDeLigne(QString::fromStdString(chaines[k].Valeur), TStyleFinLigne::CrLf);
    const TTraduction* t = table.ChercherTraduction(IdentifiantDuRang(k), {});
    if (valeur.isEmpty() ? t != nullptr : (!t || t->FValeur != valeur || t->FCle.toStdString() != chaines[k].Nom))
      std::abort();
  }
  return 0;
}
