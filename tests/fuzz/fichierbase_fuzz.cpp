// Base files read from arbitrary bytes: the header, the parameters, the tables (two tables of
// test that the file may name) and the commands, then the file's skeleton. When the skeleton
// can be built, rewriting every part from it must give back the file's good bytes exactly.
//
// Input: the file. Inputs beyond 1 MiB are not tried (the reader refuses files larger than
// FormatFichierBase::TailleMaxFichier before reading them, and allocates nothing a size field
// asks for beyond the bytes present).
#include <QBuffer>
#include <cstdlib>

#include "FuzzCommun.h"
#include "bases/NetDatabaseFormatter.h"
#include "foundation/kernel/KrExceptions.h"
#include "support/BaseFichierFausse.h"

namespace {

constexpr size_t KTailleMax = 1 << 20;

void Lire(const QByteArray& octets) {
  TBaseFausse base;
  TTableFausse eleves(QStringLiteral("Eleves"));
  TTableFausse classes(QStringLiteral("Classes"));
  base.Ajouter(eleves);
  base.Ajouter(classes);
  TParametresFaux parametres;
  const TContexteNetFichier contexte{QStringLiteral("fuzz.base"), &base, &parametres};
  QBuffer flux;
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  TNetDatabaseFormatter f(&flux, &contexte);
  try {
    (void)f.LireEnteteFichier();
    while (f.DonneeSuivante()) {
      IDonneeNetFichier* donnee = nullptr;
      (void)f.LireNetDonnee(donnee);
    }
    while (f.CommandeSuivante()) {
      IPtr<IInterface> commande;
      (void)f.LireCommande(commande);
    }
  } catch (const Exception&) {
  }
}

void Squelette(const QByteArray& octets) {
  QBuffer flux;
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  TNetDatabaseFormatter f(&flux, nullptr);
  std::unique_ptr<TSqueletteNetFichier> squelette;
  try {
    squelette = f.Squelette();
  } catch (const Exception&) {
    return;
  }
  QBuffer cible;
  cible.open(QIODevice::WriteOnly);
  f.Reecrire(*squelette, cible, 0, {});
  if (cible.data() != octets.left(f.FinValide())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille > KTailleMax) return 0;
  const QByteArray octets = OctetsFuzz(donnees, taille);
  Lire(octets);
  Squelette(octets);
  return 0;
}
