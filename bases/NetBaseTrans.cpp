#include "bases/NetBaseTrans.h"

#include <QUuid>

#include "bases/NetXi.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "objectmodel/ComportementsCS.h"
#include "objectmodel/Erreur.h"
#include "objectmodel/NetException.h"

namespace {

void LibererNetDonnee(TNetDonneeParametresBase* donnee) {
  if (donnee) donnee->Free();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TContexteSerialisationNetBase

TContexteSerialisationNetBase::TContexteSerialisationNetBase(TNetBaseTrans* base) : FBase(base) {
  DefinirObjet(QStringLiteral("NetBase"), static_cast<IBaseTrans*>(base));
  DefinirObjet(NomContexteBaseXi, static_cast<IAccesBaseXi*>(this));
}

IInterface* TContexteSerialisationNetBase::Objet(const QString& nom) {
  if (FBase)
    if (TCustomNetDonnee* donnee = FBase->TrouverTable(nom)) return static_cast<INetEnvoiPartiel*>(donnee);
  return TContexteSerialisation::Objet(nom);
}

TBaseXi* TContexteSerialisationNetBase::BaseXi() { return FBase ? FBase->BaseXi() : nullptr; }

// ---------------------------------------------------------------------------------------------
// TNetTransaction

TNetTransaction::TNetTransaction(TNetBaseTrans* base, IPtr<ITransactionBase> parent, bool simulation)
    : FBase(base),
      FParent(std::move(parent)),
      FNiveau(FParent ? FParent->Niveau() + 1 : 0),
      FSimulation(simulation || (FParent && FParent->EnSimulation())) {
  if (FBase->BaseXi()) FTransactionXi.DebutTransaction(FBase->BaseXi());
}

TNetTransaction::~TNetTransaction() { LibererCommandes(FCommandes); }

void TNetTransaction::NouvelleSousTransaction(IPtr<ITransactionBase>& transaction) {
  FBase->NouvelleTransaction(false, transaction);
}

void TNetTransaction::AjouterInfos(TInfosTransactionSupplementaire* infos) {
  if (infos) FInfos.emplace_back(infos);
}

TInfosTransactionSupplementaire* TNetTransaction::Infos(const QString& nom) {
  for (const auto& i : FInfos)
    if (i->Nom() == nom) return i.get();
  return nullptr;
}

void TNetTransaction::AjouterCommandes(TListeCommandes& commandes) {
  FCommandes.append(std::exchange(commandes, {}));
}

void TNetTransaction::Terminer(bool valider) {
  if (FTerminee) return;
  const IPtr<TNetTransaction> garde(this);
  // An inner transaction left open: every one is rolled back, this one too, nothing is kept.
  IPtr<ITransactionBase> courante = FBase->TransactionCourante();
  if (courante && courante->Niveau() != FNiveau) {
    while ((courante = FBase->TransactionCourante()) && courante->Niveau() > FNiveau) courante->AnnulerTransaction();
    Terminer(false);
    throw Exception(LoadResString(NetBaseTrans_RS_OubliFinTransaction));
  }
  FTerminee = true;
  try {
    valider ? Valider() : Annuler();
  } catch (...) {
    LibererCommandes(FCommandes);
    FBase->SetTransactionCourante(FParent);
    if (FSimulation) FBase->SortirSimulation();
    throw;
  }
  LibererCommandes(FCommandes);
  FBase->SetTransactionCourante(FParent);
  if (FSimulation) FBase->SortirSimulation();
}

void TNetTransaction::Valider() {
  FTransactionXi.Commit();
  for (const auto& i : FInfos) i->Commit();
  if (FCommandes.isEmpty()) return;
  if (auto* parent = dynamic_cast<TNetTransaction*>(FParent.get())) {
    parent->AjouterCommandes(FCommandes);
  } else {
    FBase->CommitCommandes(FCommandes, true, false);
  }
}

void TNetTransaction::Annuler() {
  FTransactionXi.Rollback();
  for (const auto& i : FInfos) i->Rollback(static_cast<ITransactionBase*>(this), nullptr);
  LibererCommandes(FCommandes);
}

// ---------------------------------------------------------------------------------------------
// TNetBaseTrans

TNetBaseTrans::TNetBaseTrans(int genre, IPtr<IListeNetFormatterClass> classes, const QString& nom,
                             const QString& extension, TBaseXi* baseXi)
    : TObjetInterfacable(false),
      FGenre(genre),
      FClasses(classes),
      FFichier(::Creer<TNetFichierParametres>(this, std::move(classes), nom, extension)),
      FBaseXi(baseXi),
      FParametres(nullptr, &LibererNetDonnee) {
  if (FBaseXi) TSetupBaseXi::SetBaseTrans(FBaseXi, IPtr<IBaseTrans>(this));
}

TNetBaseTrans::~TNetBaseTrans() {
  if (FBaseXi && FBaseXi->BaseTrans().get() == static_cast<IBaseTrans*>(this))
    TSetupBaseXi::SetBaseTrans(FBaseXi, nullptr);
  FTransactionCourante = nullptr;
  FNotifiant.reset();
  LibererTables();
  FParametres.reset();
  if (FContexte) FContexte->Oublier();
  FFichier->Free();
}

void TNetBaseTrans::LibererTables() {
  std::vector<TNetXi*> tables;
  tables.swap(FTables);
  for (TNetXi* t : tables) t->Free();
}

void TNetBaseTrans::AjouterTable(TNetXi* table) {
  if (!table) return;
  FTables.push_back(table);
  FFichier->AjouterNetDonnee(table);
}

TCustomNetDonnee* TNetBaseTrans::TrouverTable(const QString& nom) const {
  for (TNetXi* t : FTables)
    if (t->Nom() == nom) return t;
  if (FParametres && FParametres->Nom() == nom) return FParametres.get();
  return nullptr;
}

IPtr<IContexteSerialisation> TNetBaseTrans::ContexteSerialisation() {
  if (!FContexte) FContexte = IPtr<TContexteSerialisationNetBase>(::Creer<TContexteSerialisationNetBase>(this));
  return FContexte;
}

void TNetBaseTrans::CreerArticlesInitiauxNonLus(const QStringList& nomsLus) {
  if (!FBaseXi) return;
  for (int i = 0; i < FBaseXi->NombreTables(); ++i) {
    TXiClientServeur_* xi = FBaseXi->Table(i);
    bool lue = false;
    for (TNetXi* t : FTables) lue = lue || (t->Xi() == xi && nomsLus.contains(t->Nom()));
    if (!lue) FBaseXi->CreerArticlesInitiaux(xi->ClasseTable(), false);
  }
}

TNetDonneeParametresBase* TNetBaseTrans::NetDonneeParametres(bool creer) {
  if (!FParametres && creer) {
    FParametres.reset(::Creer<TNetDonneeParametresBase>(static_cast<IBaseNetFichier*>(this)));
    FFichier->AjouterNetDonnee(FParametres.get());
  }
  return FParametres.get();
}

TNetNotifiantReseau* TNetBaseTrans::CreerNotifiant(int seuil, int32_t autorisationsSpeciales, int nbNotifications) {
  FNotifiant = std::make_unique<TNetNotifiantReseau>(seuil, autorisationsSpeciales, nbNotifications);
  return FNotifiant.get();
}

void TNetBaseTrans::NouvelleTransaction(bool simulation, IPtr<ITransactionBase>& transaction) {
  IPtr<TNetTransaction> t(::Creer<TNetTransaction>(this, FTransactionCourante, simulation));
  FTransactionCourante = t;
  if (t->EnSimulation()) EntrerSimulation();
  if (FParametres) t->AjouterInfos(new TInfosRollbackParametresBase(&FParametres->Dictionnaire()));
  transaction = t;
}

bool TNetBaseTrans::EnSimulation() {
  return FGenre != 0 || (FTransactionCourante && FTransactionCourante->EnSimulation());
}

void TNetBaseTrans::Journaliser(const QString& titre, const QString& detail) {
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdBase),
                               LoadResString(I_JournalEvenements_RS_PrioriteErreur), titre, detail, 1);
}

void TNetBaseTrans::CommitCommandes(TListeCommandes& commandes, bool autoriserReconnexion, bool forcer) {
  if (commandes.isEmpty()) return;
  if (!FFlagControle && !forcer) return;
  QList<IInterface*> brutes;
  brutes.reserve(commandes.size());
  for (const IPtr<TCommandeModification>& c : commandes) brutes.append(static_cast<ICommandeModification*>(c.get()));
  try {
    FFichier->EcrireCommandes(brutes);
  } catch (const EExceptionEcritureCommande&) {
    throw Exception(LoadResString(NetBaseTrans_RS_EcritureCommande));
  } catch (const EExceptionEcritureFichier& e) {
    const QString message = e.Message().isEmpty() ? LoadResString(NetBaseTrans_RS_ErreurEcritureArticle) : e.Message();
    Journaliser(message, LoadResString(NetBaseTrans_RS_ErreurEcritureArticle));
    if (!autoriserReconnexion) throw;
    try {
      FFichier->Rouvrir(true);
      // The retry writes as the first attempt was asked to.
      CommitCommandes(commandes, false, forcer);
    } catch (...) {
      throw Exception(LoadResString(NetBaseTrans_RS_ReconnexionEchec));
    }
    return;
  } catch (const std::exception&) {
    throw Exception(LoadResString(NetBaseTrans_RS_ExceptionInattendue));
  }
  if (forcer && !FFlagControle) {
    LibererCommandes(commandes);
  } else if (FNotifiant) {
    FNotifiant->AjouterCommandesModif(commandes);
  }
}

bool TNetBaseTrans::CommencerTraitementReseau() {
  if (FTraitementReseau) return false;
  FTraitementReseau = true;
  if (FNotifiant) FNotifiant->CommencerTraitementReseau();
  return true;
}

void TNetBaseTrans::AnnulerTransactionsOuvertes() {
  while (FTransactionCourante) {
    const IPtr<ITransactionBase> t = FTransactionCourante;
    try {
      t->AnnulerTransaction();
    } catch (...) {
      if (FTransactionCourante == t) FTransactionCourante = t->Parent();
    }
  }
}

void TNetBaseTrans::Creer(const QString& nom, TypeModeOuvertureFichier mode) {
  InclureEtat(EtatCreation);
  try {
    FFichier->SetNomFichier(nom, false);
    if (IPtr<IResultat> erreur = FFichier->CreerFichier(mode)) throw EExceptionNet(erreur);
    FModeOuverture = mode;
    FVersionCourante = FVersionOuverture = FVersionProgramme;
    FIdentifiant = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (FBaseXi) {
      FBaseXi->CreerArticlesInitiaux(std::nullopt, false);
      FBaseXi->ApresDeclarations();
    }
    Enregistrer();
    InclureEtat(EtatChargee);
  } catch (...) {
    ExclureEtat(EtatCreation);
    Fermer();
    throw;
  }
  ExclureEtat(EtatCreation);
}

void TNetBaseTrans::Ouvrir(const QString& nom, TypeModeOuvertureFichier mode) {
  Fermer();
  FFichier->SetNomFichier(nom, false);
  const TClasseNetFormatter* classe = nullptr;
  int versionFormat = 0;
  TypeVersion version;
  const int code = FClasses->LireVersionFichier(FFichier->GetNomComplet(), classe, versionFormat, version);
  if (code != LVF_Lu) throw EExceptionNet(IPtr<IResultat>(::Creer<TErreur>(TNetFichier::MessageVersionFichier(code))));
  if (TypeVersion::Superieur(TypeVersion::Tronquer(version, 3), TypeVersion::Tronquer(FVersionProgramme, 3)))
    throw EExceptionNet(IPtr<IResultat>(::Creer<TErreur>(LoadResString(NetBaseTrans_RS_BaseUlterieure))));
  FVersionCourante = FVersionOuverture = version;
  if (IPtr<IResultat> erreur = FFichier->Ouvrir(mode, false)) throw EExceptionNet(erreur);
  FModeOuverture = mode;
  InclureEtat(EtatLectureDonnees);
  IPtr<IResultat> agregat;
  try {
    QStringList noms;
    AjouterResultat(FFichier->Lire(noms), agregat, LoadResString(NetBaseTrans_RS_ErreurLectureBase));
    if (FBaseXi && !agregat) {
      CreerArticlesInitiauxNonLus(noms);
      FBaseXi->ApresDeclarations();
    }
  } catch (...) {
    ExclureEtat(EtatLectureDonnees);
    Fermer();
    throw;
  }
  ExclureEtat(EtatLectureDonnees);
  if (agregat) {
    Fermer();
    throw EExceptionLectureFichier(agregat);
  }
  // An older file: the data in memory are now of the program's version.
  if (TypeVersion::Different(TypeVersion::Tronquer(version, 3), TypeVersion::Tronquer(FVersionProgramme, 3)))
    FVersionCourante = FVersionProgramme;
  InclureEtat(EtatChargee);
}

void TNetBaseTrans::Enregistrer() {
  ExclureEtat(EtatConversion);
  InclureEtat(EtatEnregistrement);
  IPtr<IResultat> agregat;
  try {
    if (!FFichier->EstOuvert()) {
      IPtr<IResultat> erreur = FFichier->Existe() ? FFichier->Ouvrir(FModeOuverture, false)
                                                  : FFichier->CreerFichier(FModeOuverture);
      if (erreur) throw EExceptionEcritureFichier(erreur);
    }
    AjouterResultat(FFichier->Ecrire(), agregat, LoadResString(NetBaseTrans_RS_ErreurEcritureBase));
  } catch (const EExceptionEcritureFichier&) {
    ExclureEtat(EtatEnregistrement);
    throw;
  } catch (const Exception& e) {
    ExclureEtat(EtatEnregistrement);
    AjouterResultat(IPtr<IResultat>(::Creer<TErreur>(e.Message())), agregat,
                    LoadResString(NetBaseTrans_RS_ErreurEcritureBase));
    throw EExceptionEcritureFichier(agregat);
  }
  ExclureEtat(EtatEnregistrement);
  if (agregat) throw EExceptionEcritureFichier(agregat);
}

void TNetBaseTrans::Fermer() {
  AnnulerTransactionsOuvertes();
  FFichier->Fermer();
  ExclureEtat(EtatChargee);
  if (FBaseXi) FBaseXi->Vider();
}

void TNetBaseTrans::TerminerTraitementReseau() {
  AnnulerTransactionsOuvertes();
  FTraitementReseau = false;
  if (FNotifiant) FNotifiant->TerminerTraitementReseau();
  if (!FFichier->CommandesAjoutees()) return;
  try {
    FFichier->FinaliserEcriture();
  } catch (const std::exception&) {
    Journaliser(LoadResString(NetBaseTrans_RS_FlushEnErreur), LoadResString(NetBaseTrans_RS_FermetureBase));
    if (FBaseXi) FBaseXi->Vider();
    throw EExceptionArretServeurNecessaire(IPtr<IResultat>(::Creer<TErreur>(LoadResString(NetBaseTrans_RS_Flush))));
  }
}

int TNetBaseTrans::NombreNetDonnees() { return FFichier->NombreNetDonnees(); }

IDonneeNetFichier* TNetBaseTrans::NetDonneeParNom(const QString& nom) {
  for (int i = 0; i < FFichier->NombreNetDonnees(); ++i)
    if (IDonneeNetFichier* d = FFichier->NetDonnee(i); d->NomDonnee() == nom) return d;
  return nullptr;
}

void TNetBaseTrans::ExecuterCommande(IInterface* commande) {
  if (auto* ordre = dynamic_cast<TOrdreReseau*>(commande)) (void)ordre->Executer(&TComportementLocal::Classe());
}
