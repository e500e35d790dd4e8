/*
 * Makes named parameter sets restorable within transactions and routes change commands to the
 * objects holding their values. Before a change, AvantModification has the participants of the
 * open transactions serialise the set with Ecrire; Rollback later feeds those bytes back through
 * Lire. Commands take another path: AppliquerCommande checks the type, then AppliquerParametres
 * finds the set and hands the change to its owner. Both paths find the set by its name in a
 * dictionary.
 */
#include "bases/ParametresBase.h"

#include "bases/CommandeModificationArticle.h"
#include "foundation/text/ComparaisonTexte.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/values/Parametres.h"
#include "objectmodel/values/ParametresCalendrier.h"
#include "objectmodel/tables/NetException.h"

TNetParametresBase::TNetParametresBase(QString nom, INetBaseParametres* base, IProprietaireParametresBase* proprietaire)
    : FNom(std::move(nom)), FBase(base), FProprietaire(proprietaire) {}

TNetParametresBase::~TNetParametresBase() {
  // The owner is told to forget this object unless the base is a detached copy. FBase is called
  // here, so it must still be alive.
  if (FProprietaire && !(FBase && FBase->EstCopieDetachee())) FProprietaire->OublierPersistance();
}

void TNetParametresBase::Ecrire(IFormatter* formatter) { formatter->EcrireString(FNom); }

void TNetParametresBase::Lire(IFormatter* formatter) {
  QString nom;
  // The name acts as a marker: an unreadable or different one means the stream is not positioned
  // on this set, so the read stops.
  if (formatter->LireString(nom) == -1 || ComparerTexteLocale(nom, FNom, Qt::CaseInsensitive) != 0)
    throw EExceptionLectureFichier(IPtr<IResultat>(Creer<TErreur>(LoadResString(ParametresBase_RS_NomIncorrect))));
}

// Must run before the values change, since the backup takes the state at this moment. The
// enclosing transactions are visited too, so that rolling back an outer one also restores the set;
// one without the participant is passed over.
void TNetParametresBase::AvantModification() {
  if (!FBase) return;
  for (IPtr<ITransactionBase> t = FBase->TransactionParametres(); t; t = t->Parent()) {
    if (auto* infos = dynamic_cast<TInfosRollbackParametresBase*>(t->Infos(NomInfosTransParametresBase)))
      infos->AddBackupSiNecessaire(this);
  }
}

// Not a pure query: on a loaded base, a yes also tells the work session of a modification.
bool TNetParametresBase::ModificationPossible() {
  if (!FBase || FBase->FlagControle()) return false;
  if (FBase->EstChargee()) FBase->SignalerModificationSession();
  return true;
}

void TDictionnaireNetParametresBase::AjouterNetParametresBase(IPtr<TNetParametresBase> parametres) {
  // Read before the move below empties the pointer.
  const QString nom = parametres->Nom();
  FParametres.insert(nom, std::move(parametres));
}

TNetParametresBase* TDictionnaireNetParametresBase::GetParametre(const QString& nom) const {
  const auto it = FParametres.constFind(nom);
  return it == FParametres.cend() ? nullptr : it->get();
}

TInfosRollbackParametresBase::TInfosRollbackParametresBase(TDictionnaireNetParametresBase* dictionnaire)
    : TInfosTransactionSupplementaire(NomInfosTransParametresBase), FDictParametres(dictionnaire) {}

TInfosRollbackParametresBase::~TInfosRollbackParametresBase() = default;

void TInfosRollbackParametresBase::AddBackupSiNecessaire(TNetParametresBase* parametres) {
  const QString nom = parametres->Nom();
  // Only the first state is kept: a set going from A to B to C stays saved as A, the state a
  // rollback must return to.
  if (FBackups.contains(nom)) return;
  TBackup backup;
  backup.Flux = std::make_unique<QBuffer>();
  backup.Flux->open(QIODevice::ReadWrite);
  // The formatter points at the buffer itself, whose address does not change when the backup is
  // moved into the map.
  backup.Formatter.reset(Creer<TBinaryFormatter>(backup.Flux.get()));
  parametres->Ecrire(backup.Formatter.get());  // a failed write leaves no backup
  FBackups.emplace(nom, std::move(backup));
}

void TInfosRollbackParametresBase::Rollback(IInterface*, void*) {
  // Writing left each buffer at its end, hence the seek to 0 before reading. A set since removed
  // from the dictionary is skipped.
  for (auto& [nom, backup] : FBackups) {
    TNetParametresBase* parametres = FDictParametres->GetParametre(nom);
    if (!parametres) continue;
    (void)backup.Flux->seek(0);
    parametres->Lire(backup.Formatter.get());
  }
}

void TNetDonneeParametresBase::AppliquerParametres(const QString& nom, int genre,
                                                   const TDictionnaireParametres& parametres) {
  // An unknown name or a set without an owner is ignored, and AppliquerCommande then still returns
  // a null result, meaning success.
  TNetParametresBase* p = FDictionnaire.GetParametre(nom);
  if (p && p->Proprietaire()) p->Proprietaire()->AppliquerParametres(genre, parametres);
}

void TNetDonneeParametresBase::AppliquerCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) {
  resultat = nullptr;
  auto* parametres = dynamic_cast<TCommandeModificationParametreBase*>(commande);
  if (!parametres) {
    resultat = IPtr<IResultat>(Creer<TErreur>(LoadResString(ParametresBase_RS_CommandeInattendue)));
    return;
  }
  // An Exception raised by the owner becomes an error result carrying its message; other exception
  // types pass through to the caller.
  try {
    AppliquerParametres(parametres->NomParametres, parametres->Genre,
                        parametres->Parametres ? *parametres->Parametres : TDictionnaireParametres());
  } catch (const Exception& e) {
    resultat = IPtr<IResultat>(Creer<TErreur>(e.Message()));
  }
}

const std::vector<const TClasseInstanciable*>& ClassesParametresBase() {
  static const std::vector<const TClasseInstanciable*> classes{
      &TParametreBooleen::Classe(), &TParametreInteger::Classe(), &TParametreCardinal::Classe(),
      &TParametreString::Classe(),  &TParametreReal::Classe(),    &TParametreDateTime::Classe(),
      &TParametreInt64::Classe(),   &TParametreDomaine::Classe()};
  return classes;
}

void DeclarerClassesParametresBase() {
  for (const TClasseInstanciable* classe : ClassesParametresBase()) (void)::DeclarerMetaInfoClasse(*classe);
}

void EnregistrerParametresBase() {
  DeclarerClassesParametresBase();
  TNetDonneeParametresBase::DeclarerMetaInfoClasse();
}
