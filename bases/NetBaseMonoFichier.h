#pragma once
// The single-file base: every table of the base lives in its main file, each table block
// starting with the table's 8-byte header (TNetXiMonoFichier). The user base derives from it.
//
// Ownership: as TNetBaseTrans (created owned, ended with Free()); the tables it declares are
// its own. Main thread only.

#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "bases/NetBaseTrans.h"
#include "bases/NetXi.h"
#include "bases/PersistanceBidon.h"

class TNetBaseMonoFichier : public TNetBaseTrans {
 public:
  using TNetBaseTrans::TNetBaseTrans;

  // Declares the network table of class T (a TNetXiMonoFichier or descendant) for the Xi table
  // under `nom`, stored in the main file, when the base's current version is at least
  // `version`: the table, owned by the base. Otherwise no persistent table is made, the Xi
  // table gets the stand-by delegate (its creations still take the next ident) and the answer
  // is null. A declaration made from outside DeclarerTables is remembered: it is made again
  // each time the base's version changes (the pointers answered before then are gone).
  template <class T = TNetXiMonoFichier>
  T* DeclarerTable(TXiClientServeur_* xi, const QList<uint8_t>& version, const QString& nom) {
    TDeclaration declaration{xi, version, nom, [this, xi, version, nom]() -> TNetXi* {
                               return ::Creer<T>(this, version, nom, xi, BaseXi());
                             }};
    if (!FRedeclaration) FDeclarations.push_back(declaration);
    return static_cast<T*>(Instancier(declaration));
  }

 protected:
  // The descendant's own tables, then the remembered declarations, for the current version.
  void DeclarerTables() override;

 private:
  struct TDeclaration {
    TXiClientServeur_* Xi;
    QList<uint8_t> Version;
    QString Nom;
    std::function<TNetXi*()> Fabrique;
  };
  TNetXi* Instancier(const TDeclaration& declaration);
  std::vector<TDeclaration> FDeclarations;
  bool FRedeclaration = false;
  [[nodiscard]] bool VersionSuffisante(const QList<uint8_t>& version);
  static void PersistanceEnAttente(TXiClientServeur_* xi);
};
