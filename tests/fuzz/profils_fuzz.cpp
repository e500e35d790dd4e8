// The user base read from arbitrary bytes: the user-base stream (partial, replacing the tables,
// and full, merged into them), a ".profils" file image, and the old sequential format. Every
// failure must be an exception; the base must stay usable.
//
// Input: one byte choosing the reader (its value modulo 4), then the bytes. Inputs beyond
// 1 MiB are not tried.
#include <QBuffer>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>

#include "BaseUtilisateursFuzz.h"
#include "FuzzCommun.h"
#include "bases/utilisateurs/FormatAncienBaseUtilisateurs.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/NetException.h"

namespace {

constexpr size_t KTailleMax = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille == 0 || taille > KTailleMax) return 0;
  static const IPtr<TGestionBaseUtilisateurs> gestion = GestionBaseUtilisateursFuzz();
  const QByteArray octets = OctetsFuzz(donnees + 1, taille - 1);
  try {
    switch (donnees[0] % 4) {
      case 0:
      case 1: {
        QBuffer flux;
        flux.setData(octets);
        flux.open(QIODevice::ReadOnly);
        gestion->LireDepuisFlux(&flux, donnees[0] % 4 == 0);
        break;
      }
      case 2: {
        // The file's bytes as one stream value.
        QByteArray valeur(4, '\0');
        qToLittleEndian(static_cast<int32_t>(octets.size()), valeur.data());
        valeur += octets;
        QBuffer flux;
        flux.setData(valeur);
        flux.open(QIODevice::ReadOnly);
        IPtr<TBinaryFormatter> f(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, &flux, true));
        f->Free();
        gestion->NetBase()->LireImage(f.get());
        break;
      }
      default:
        TNetFormatterBaseUtilisateursAncienne::Lire(octets, *gestion->BaseXi());
        break;
    }
  } catch (const std::exception&) {
  }
  // Still usable: its own stream reads back.
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  try {
    gestion->EcrireDansFlux(&flux, false);
    gestion->LireDepuisFlux(&flux, false);
  } catch (const EExceptionNet& e) {
    QStringList textes{e.Message()};
    for (const IPtr<IResultat>& r : e.Resultat() ? e.Resultat()->GetTousLesResultats() : IResultats{})
      textes << r->GetTexte();
    std::fprintf(stderr, "base left unusable: %s\n", qPrintable(textes.join(QStringLiteral(" | "))));
    std::abort();
  }
  return 0;
}
