/*
 * Holds the innermost open transaction of a base and appends commands to its main file. Each new
 * transaction is built over the current one and takes its place, and AnnulerTransactionsOuvertes
 * unwinds them until none is current. CommitCommandes writes first and hands the commands on after
 * the write has succeeded, so the notifier is not told of a failed append.
 */
#include "bases/NetBaseTrans.h"

#include "objectmodel/tables/NetException.h"

namespace {

void LibererNetDonnee(TNetDonneeParametresBase* donnee) {
  if (donnee) donnee->Free();
}

}  // namespace

TNetBaseTrans::TNetBaseTrans(int genre, IPtr<IListeNetFormatterClass> classes, const QString& nom,
                             const QString& extension, TBaseXi* baseXi,
                             const TClasseNetFichierParametres* classeFichier)
    : TNetBase(genre, std::move(classes), nom, extension, baseXi, classeFichier), FParametres(nullptr, &LibererNetDonnee) {
  if (BaseXi()) TSetupBaseXi::SetBaseTrans(BaseXi(), IPtr<IBaseTrans>(this));
}

TNetBaseTrans::~TNetBaseTrans() { Detruire(); }

void TNetBaseTrans::AvantDestruction() {
  // Another base may have registered itself since construction, so the link is cut only when it
  // still points here.
  if (BaseXi() && BaseXi()->BaseTrans().get() == static_cast<IBaseTrans*>(this))
    TSetupBaseXi::SetBaseTrans(BaseXi(), nullptr);
  FTransactionCourante = nullptr;
}

TNetBaseTrans* TNetBaseTrans::CreerCopie() {
  // The null base of tables keeps the constructor from registering the copy in place of this base.
  auto* copie = ::Creer<TNetBaseTrans>(TNetBase::Genre(), Classes(), FichierPrincipal()->GetNomComplet(),
                                       FichierPrincipal()->GetExtension(), nullptr, &ClasseFichier());
  CopierVers(copie);
  return copie;
}

TCustomNetDonnee* TNetBaseTrans::TrouverTable(const QString& nom) const {
  if (TCustomNetDonnee* table = TNetBase::TrouverTable(nom)) return table;
  if (FParametres && FParametres->Nom() == nom) return FParametres.get();
  return nullptr;
}

TNetDonneeParametresBase* TNetBaseTrans::NetDonneeParametres(bool creer) {
  if (!FParametres && creer) {
    FParametres.reset(::Creer<TNetDonneeParametresBase>(static_cast<IBaseNetFichier*>(this)));
    FichierPrincipal()->AjouterNetDonnee(FParametres.get());
  }
  return FParametres.get();
}

void TNetBaseTrans::NouvelleTransaction(bool simulation, IPtr<ITransactionBase>& transaction) {
  IPtr<TNetTransaction> t(::Creer<TNetTransaction>(this, FTransactionCourante, simulation));
  FTransactionCourante = t;
  if (t->EnSimulation()) EntrerSimulation();
  if (FParametres) t->AjouterInfos(new TInfosRollbackParametresBase(&FParametres->Dictionnaire()));
  transaction = t;
}

bool TNetBaseTrans::EnSimulation() {
  return TNetBase::Genre() != 0 || (FTransactionCourante && FTransactionCourante->EnSimulation());
}

void TNetBaseTrans::CommitCommandes(TListeCommandes& commandes, bool autoriserReconnexion, bool forcer) {
  if (commandes.isEmpty()) return;
  // Without the control flag or forcing nothing is written, and the commands stay in the caller's
  // list.
  if (!GetFlagControle() && !forcer) return;
  QList<IInterface*> brutes;
  brutes.reserve(commandes.size());
  // The raw pointers borrow from `commandes`, which keeps its references throughout the write.
  for (const IPtr<TCommandeModification>& c : commandes) brutes.append(static_cast<ICommandeModification*>(c.get()));
  try {
    FichierPrincipal()->EcrireCommandes(brutes);
  } catch (const EExceptionEcritureCommande&) {
    throw Exception(LoadResString(NetBaseTrans_RS_EcritureCommande));
  } catch (const EExceptionEcritureFichier& e) {
    const QString message = e.Message().isEmpty() ? LoadResString(NetBaseTrans_RS_ErreurEcritureArticle) : e.Message();
    Journaliser(message, LoadResString(NetBaseTrans_RS_ErreurEcritureArticle));
    // The retry below passes false here, so the recursion goes one level deep at most.
    if (!autoriserReconnexion) throw;
    try {
      FichierPrincipal()->Rouvrir(true);
      // The retry writes as the first attempt was asked to.
      CommitCommandes(commandes, false, forcer);
    } catch (const Exception& retry) {
      // The caller hears why: the cause the system gave for the last attempt.
      throw Exception(LoadResString(NetBaseTrans_RS_ReconnexionEchec) + QStringLiteral(" : ") + retry.Message());
    } catch (...) {
      throw Exception(LoadResString(NetBaseTrans_RS_ReconnexionEchec) + QStringLiteral(" : ") + message);
    }
    // The nested call has already handed the commands over; going on would do it twice.
    return;
  } catch (const std::exception&) {
    throw Exception(LoadResString(NetBaseTrans_RS_ExceptionInattendue));
  }
  if (forcer && !GetFlagControle()) {
    LibererCommandes(commandes);
  } else if (Notifiant()) {
    Notifiant()->AjouterCommandesModif(commandes);
  }
}

void TNetBaseTrans::AnnulerTransactionsOuvertes() {
  while (FTransactionCourante) {
    // This reference keeps the transaction alive while its cancellation replaces the current one.
    const IPtr<ITransactionBase> t = FTransactionCourante;
    try {
      t->AnnulerTransaction();
    } catch (...) {
      // A cancellation that throws may leave the same transaction current; stepping to its parent
      // keeps the loop from running forever on it.
      if (FTransactionCourante == t) FTransactionCourante = t->Parent();
    }
  }
}

void TNetBaseTrans::SignalerModificationSession() {
  ++FModifications;
  SessionDeTravail()->SignalerModification();
}

