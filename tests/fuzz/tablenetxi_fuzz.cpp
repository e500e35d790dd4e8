// A network table's block read from arbitrary bytes: the 8-byte header (last ident, article
// count), then the articles with their canaries, into the "Essais" table of a fresh base. A
// block read without any error must come back identical when the table writes itself again;
// the same bytes are also tried as the article of a "MA" command.
//
// Input: the block. Inputs beyond 1 MiB are not tried (the article count is only a bound of the
// loop: nothing is allocated for it).
#include <QBuffer>
#include <QTemporaryDir>
#include <cstdlib>

#include "FuzzCommun.h"
#include "bases/CommandeModificationArticle.h"
#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "support/BaseNetXiEssai.h"

namespace {

constexpr size_t KTailleMax = 1 << 20;

QByteArray Bloc(TNetXi& table) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  table.Serialiser(&f, TFSComplet::Classe());
  return flux.data();
}

void LireBloc(const QByteArray& octets) {
  TBaseEssai b(QStringLiteral("/nonexistent/fuzz.base"));
  QBuffer flux;
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  try {
    b.Table->Deserialiser(&f, TFSComplet::Classe());
  } catch (const Exception&) {
    return;
  }
  // A whole, clean block: the table writes back what it read.
  if (flux.pos() != flux.size()) return;
  const QByteArray relu = Bloc(*b.Table);
  TBaseEssai c(QStringLiteral("/nonexistent/fuzz.base"));
  QBuffer encore;
  encore.setData(relu);
  encore.open(QIODevice::ReadOnly);
  TBinaryFormatter g(&encore);
  try {
    c.Table->Deserialiser(&g, TFSComplet::Classe());
  } catch (const Exception&) {
    std::abort();  // what the table wrote, it must read
  }
  if (c.Contenu() != b.Contenu() || Bloc(*c.Table) != relu) std::abort();
}

void LireCommande(const QByteArray& octets) {
  TBaseEssai b(QStringLiteral("/nonexistent/fuzz.base"));
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    TBinaryFormatter f(&flux);
    f.EcrireString(QStringLiteral("Essais"));
    f.EcrireInteger(0);
    f.EcrireLongInt(static_cast<int32_t>(octets.size()));
    f.EcrireBuffer(octets.constData(), static_cast<int>(octets.size()));
  }
  flux.seek(0);
  TBinaryFormatter f(&flux);
  f.SetContexte(b.Base->ContexteSerialisation());
  IPtr<TCommandeModificationArticle> commande(Creer<TCommandeModificationArticle>());
  try {
    commande->Deserialiser(&f, TFSFichierCommandes::Classe());
    IPtr<IResultat> r;
    b.Table->AppliquerCommande(commande.get(), r);
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille > KTailleMax) return 0;
  const QByteArray octets = OctetsFuzz(donnees, taille);
  LireBloc(octets);
  LireCommande(octets);
  return 0;
}
