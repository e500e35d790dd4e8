// The typed parameters' readers over arbitrary bytes: each kind in its complete form and in
// its elements form, the array of texts, and a serialisable object holding a property of every kind read as an
// object. What reads is traced, written back and read again: the second writing must give the
// same bytes as the first.
//
// Input: one byte, then the stream.
//   bit 0: TBinaryFormatterWithSize instead of TBinaryFormatter
//   bit 1: elements form (TFSElements) instead of the complete form
//   bits 2-7: the reader, modulo the number of readers (the kinds, the array, then the object)
#include <QBuffer>
#include <cstdlib>
#include <memory>

#include "FuzzCommun.h"
#include "foundation/trace/Trace.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "ObjetParametresFuzz.h"
#include "objectmodel/serialisation/Serializable.h"

namespace {

const auto& KClasses = KClassesParametresFuzz;
constexpr int KNombreLecteurs = KNombreLecteursParametresFuzz;

std::unique_ptr<TBinaryFormatter> Formatter(bool avecTaille, QIODevice* flux) {
  if (avecTaille)
    return std::unique_ptr<TBinaryFormatterWithSize>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, flux, true));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, flux, true));
}

// Reads one value with reader `lecteur`: a parameter's content, or an object by name.
IPtr<IInterface> Lire(int lecteur, bool avecTaille, TClasseFormat format, QByteArray octets) {
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  const auto f = Formatter(avecTaille, &flux);
  if (lecteur == KNombreLecteurs - 1) {
    IPtr<IInterface> objet;
    f->LireObjet(format, objet);
    return objet;
  }
  IPtr<IInterface> parametre(static_cast<IFSComplet*>(KClasses[lecteur]->Creer(true)));
  format.Deserialiser(parametre.get(), f.get());
  return parametre;
}

QByteArray Ecrire(int lecteur, bool avecTaille, TClasseFormat format, IInterface* objet) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  const auto f = Formatter(avecTaille, &flux);
  if (lecteur == KNombreLecteurs - 1)
    f->EcrireObjet(objet, format);
  else
    format.Serialiser(objet, f.get());
  return flux.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  static const bool declare = [] {
    TParametreDomaine::DeclarerMetaInfoClasse();
    TObjetParametresFuzz::DeclarerMetaInfoClasse();
    return true;
  }();
  (void)declare;
  const bool avecTaille = (donnees[0] & 1) != 0;
  TClasseFormat format =
      (donnees[0] & 2) != 0 ? static_cast<TClasseFormat>(TFSElements::Classe()) : TFSComplet::Classe();
  const int lecteur = (donnees[0] >> 2) % KNombreLecteurs;
  IPtr<IInterface> lu;
  try {
    lu = Lire(lecteur, avecTaille, format, OctetsFuzz(donnees + 1, taille - 1));
  } catch (const Exception&) {
    return 0;  // refused
  }
  if (!lu) return 0;
  if (const auto tracable = Interroger<ITracable>(lu)) {
    static TCustomTraceur traceur;  // in memory, emptied after each input
    (void)tracable->Tracer(true, &traceur);
    traceur.Effacer();
  }

  // What was read writes, and reads back to the same bytes.
  const QByteArray une = Ecrire(lecteur, avecTaille, format, lu.get());
  const QByteArray deux = Ecrire(lecteur, avecTaille, format, Lire(lecteur, avecTaille, format, une).get());
  if (une != deux) std::abort();
  return 0;
}
