// Result trees (results, errors, cancellations and the exceptions carrying them) read from
// arbitrary bytes in the complete format. A tree that reads is walked, raised, written back and
// read again: the second writing must give the same bytes as the first.
//
// Input: one byte (bit 0: TBinaryFormatterWithSize), then the stream.
#include <QBuffer>
#include <cstdlib>

#include "FuzzCommun.h"
#include "foundation/kernel/IResultat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/values/Resultat.h"

namespace {

std::unique_ptr<TBinaryFormatter> Formatter(bool avecTaille, QIODevice* flux) {
  if (avecTaille)
    return std::unique_ptr<TBinaryFormatterWithSize>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, flux, true));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, flux, true));
}

QByteArray Ecrire(bool avecTaille, IInterface* objet) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  Formatter(avecTaille, &flux)->EcrireObjet(objet, TFSComplet::Classe());
  return flux.data();
}

IPtr<IInterface> Lire(bool avecTaille, QByteArray octets) {
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  IPtr<IInterface> objet;
  Formatter(avecTaille, &flux)->LireObjet(TFSComplet::Classe(), objet);
  return objet;
}

void Parcourir(const IPtr<IResultat>& resultat) {
  if (!resultat) return;
  const IResultats tous = resultat->GetTousLesResultats();
  for (const auto& r : tous)
    (void)(r->GetTexte().size() + r->NombreResultats() + r->EstErreur() + r->EstAnnulation());
  try {
    resultat->Lever();
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  const bool avecTaille = (donnees[0] & 1) != 0;
  IPtr<IInterface> objet;
  try {
    objet = Lire(avecTaille, OctetsFuzz(donnees + 1, taille - 1));
  } catch (const Exception&) {
    return 0;  // refused
  }
  if (!objet) return 0;
  IPtr<IResultat> resultat = Interroger<IResultat>(objet);
  if (!resultat)
    if (const IPtr<IExceptionAvecResultat> e = Interroger<IExceptionAvecResultat>(objet))
      resultat = e->GetResultat();
  Parcourir(resultat);

  // What was read writes, and reads back to the same bytes.
  const QByteArray une = Ecrire(avecTaille, objet.get());
  const QByteArray deux = Ecrire(avecTaille, Lire(avecTaille, une).get());
  if (une != deux) std::abort();
  return 0;
}
