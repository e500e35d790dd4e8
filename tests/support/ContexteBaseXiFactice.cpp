/*
 * Wires a users' base to a transactional base, a persistence delegate and a serialisation context.
 * Opening a transaction starts one on the whole base of tables; creations, changes and deletions
 * made through the delegate go straight to the users' table. The base must outlive the helpers,
 * which keep plain pointers to it or its table.
 */
#include "support/ContexteBaseXiFactice.h"

TTransactionBaseXiFactice::TTransactionBaseXiFactice(TBaseXi* base, bool simulation)
    : TObjetInterfacable(true), FSimulation(simulation) {
  FTransaction.DebutTransaction(base);
}

// A transaction dropped without being validated is rolled back. After a commit it is no longer
// active, so nothing is undone here.
TTransactionBaseXiFactice::~TTransactionBaseXiFactice() {
  if (FTransaction.Active()) FTransaction.Rollback();
}

void TTransactionBaseXiFactice::AnnulerTransaction() {
  if (FTransaction.Active()) FTransaction.Rollback();
}

void TTransactionBaseXiFactice::ValiderTransaction() {
  if (FTransaction.Active()) FTransaction.Commit();
}

// The flag is logged and reported back by the transaction, but does not change how it ends: a
// simulated one still commits when validated.
void TBaseTransXiFactice::NouvelleTransaction(bool simulation, IPtr<ITransactionBase>& transaction) {
  Ouvertures.append(simulation);
  transaction = IPtr<ITransactionBase>(Creer<TTransactionBaseXiFactice>(FBase, simulation));
}

TNetXiUtilisateursFactice::TNetXiUtilisateursFactice(TXiUtilisateur* table, QString nom)
    : TObjetInterfacable(true), FTable(table), FNom(std::move(nom)) {}

TNetXiUtilisateursFactice::~TNetXiUtilisateursFactice() = default;

void TNetXiUtilisateursFactice::EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) {
  const auto& u = *static_cast<const TypeUtilisateur*>(enregistrement);
  formatter->EcrireCardinal(u.Ident);
  formatter->EcrireString(u.NomUtilisateur);
  formatter->EcrireByte(u.GenreUtilisateur);
}

// Reads in the order EcrireEnregistrement writes: both must change together. The other fields of
// the record are left as they were.
void TNetXiUtilisateursFactice::LireEnregistrement(IFormatter* formatter, void* enregistrement) {
  auto& u = *static_cast<TypeUtilisateur*>(enregistrement);
  uint8_t genre = 0;
  formatter->LireCardinal(u.Ident);
  formatter->LireString(u.NomUtilisateur);
  formatter->LireByte(genre);
  u.GenreUtilisateur = static_cast<TypeGenreUtilisateur>(genre);
}

uint32_t TNetXiUtilisateursFactice::Creer(void* enregistrement) {
  auto& u = *static_cast<TypeUtilisateur*>(enregistrement);
  // The new ident replaces whatever the caller had put there, and the caller finds it in its own
  // record afterwards.
  u.Ident = FTable->NouvelIdent();
  return FTable->CreerArticle(u);
}

void TNetXiUtilisateursFactice::Modifier(uint32_t numero, const void* enregistrement) {
  FTable->ModifierArticle(numero, *static_cast<const TypeUtilisateur*>(enregistrement));
}

void TNetXiUtilisateursFactice::Supprimer(uint32_t numero) { FTable->SupprimerArticle(numero); }

TBaseXiContexteFactice::TBaseXiContexteFactice()
    : Base(TBaseXi::Creer<TBaseXiUtilisateurs>(false, uint8_t{2})),
      BaseTrans(Creer<TBaseTransXiFactice>(Base.get())),
      Acces(Creer<TAccesBaseXiFactice>(Base.get())),
      NetUtilisateurs(Creer<TNetXiUtilisateursFactice>(Base->XiUtilisateur, QStringLiteral("XiUtilisateurs"))),
      Contexte(Creer<TContexteSerialisation>()) {
  TSetupBaseXi::SetBaseTrans(Base.get(), IPtr<IBaseTrans>(BaseTrans.get()));
  Base->XiUtilisateur->SetPersistance(IPtr<IPersistanceXi>(NetUtilisateurs.get()));
  Contexte->DefinirObjet(NomContexteBaseXi, static_cast<IAccesBaseXi*>(Acces.get()));
  Contexte->DefinirObjet(QStringLiteral("XiUtilisateurs"), static_cast<INetXi*>(NetUtilisateurs.get()));
}

// Detaches both delegates while the base is still alive, since the members are destroyed only
// after this body.
TBaseXiContexteFactice::~TBaseXiContexteFactice() {
  Base->XiUtilisateur->SetPersistance(nullptr);
  TSetupBaseXi::SetBaseTrans(Base.get(), nullptr);
}
