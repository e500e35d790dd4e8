#include "bases/utilisateurs/NetBaseUtilisateurs.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>

#include "bases/CommandeModificationArticle.h"
#include "bases/utilisateurs/FormatAncienBaseUtilisateurs.h"
#include "bases/utilisateurs/OutilsNetBaseUtilisateurs.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/NetException.h"

namespace {

using namespace FormatFichierBase;
using OutilsNetBaseUtilisateurs::Erreur;
using OutilsNetBaseUtilisateurs::LeverLecture;
using OutilsNetBaseUtilisateurs::Version_3_0_1;

}  // namespace

// --- formatter ---

TNetFormatterBaseUtilisateurs::TNetFormatterBaseUtilisateurs(INetFichier* fichier, QStringConverter::Encoding encodage)
    : TNetDatabaseFormatter(fichier, encodage) {
  if (const auto avecBase = Interroger<INetFichierBase>(fichier)) FBase = avecBase->GetNetBase();
}

TNetFormatterBaseUtilisateurs::TNetFormatterBaseUtilisateurs(QIODevice* flux, const TContexteNetFichier* contexte)
    : TNetDatabaseFormatter(flux, contexte), FBase(contexte ? contexte->Base : nullptr) {}

bool TNetFormatterBaseUtilisateurs::DonneeSuivante() {
  if (!FNomVerifie && FBase) {
    FNomVerifie = true;
    const QString lu = EnteteNetFichier().VersionBase.VersTypeVersion().NomApplication;
    if (QString::compare(lu, FBase->VersionProgramme().NomApplication, Qt::CaseInsensitive) != 0)
      LeverLecture(LoadResString(NetBaseUtilisateurs_RS_MauvaisProduit));
  }
  return TNetDatabaseFormatter::DonneeSuivante();
}

void TListeNetFormatterClassBaseUtilisateurs::Remplir(const TClasseNetFormatter*& ecriture,
                                                      std::vector<const TClasseNetFormatter*>& lecture) {
  lecture = {&TNetFormatterBaseUtilisateurs::ClasseNet()};
  ecriture = lecture.front();
}

// --- the tables' changes as commands ---

// Tells its base of each change of one table while the base writes its changes: the article
// as it is after a creation or a modification (one whose stored form did not change is no
// change for the file), as it was before a deletion. A change made outside any transaction of
// the base is written alone, at once: the hook opens a level of its table before it, kept when
// the file took the change, rolled back when it refused it (a full disk...), so that the table
// stays what the file holds. Owned by the table; the base it tells leaves it (SetBase(nullptr))
// before it goes.
class THookCommandesBaseUtilisateurs : public THookXi {
 public:
  THookCommandesBaseUtilisateurs(TXiClientServeur_* table, TNetBaseUtilisateurs* base)
      : THookXi(table), FTable(table), FBase(base) {}
  void SetBase(TNetBaseUtilisateurs* base) { FBase = base; }

  bool AvantCreation(uint32_t, const void*) override {
    OuvrirNiveau();
    return true;
  }
  void ApresCreation(uint32_t numero) override { Enregistrer(OA_Creation, Article(FTable->EnregistrementDe(numero))); }
  bool AvantModification(uint32_t, const void* ancien, const void*) override {
    OuvrirNiveau();
    FAvant = Article(ancien);
    return true;
  }
  void ApresModification(uint32_t numero) override {
    auto article = Article(FTable->EnregistrementDe(numero));
    if (article == FAvant) article.reset();
    FAvant.reset();
    Enregistrer(OA_Modification, std::move(article));
  }
  bool AvantSuppression(uint32_t, const void* enregistrement) override {
    OuvrirNiveau();
    FAvant = Article(enregistrement);
    return true;
  }
  void ApresSuppression(uint32_t) override { Enregistrer(OA_Suppression, std::exchange(FAvant, std::nullopt)); }
  std::unique_ptr<TObjetInstantane> DebutTransaction() override { return nullptr; }
  void Annuler(std::unique_ptr<TObjetInstantane>) override {}
  void Valider(std::unique_ptr<TObjetInstantane>) override {}
  [[nodiscard]] QString ToString() const override { return QStringLiteral("THookCommandesBaseUtilisateurs"); }

 private:
  // The article's bytes in a command; none while the base writes no change.
  std::optional<QByteArray> Article(const void* enregistrement) const {
    if (!FBase || !FBase->CommandesAEcrire()) return std::nullopt;
    TNetXiBaseUtilisateurs* net = FBase->NetTableDe(FTable);
    if (!net) return std::nullopt;
    return net->ArticleCommande(enregistrement);
  }
  // Before a change: a level of the table when the change will be written alone. A level
  // another hook's refusal left open holds nothing: it is closed first.
  void OuvrirNiveau() {
    FNiveau.Commit();
    if (FBase && FBase->CommandesAEcrire() && !FBase->TransactionCourante()) FNiveau = FTable->DebutTransaction();
  }
  // After a change: its command, when it has one, goes to the base; the level is kept, or
  // rolled back when the base could not write the change.
  void Enregistrer(TypeOperationArticle operation, std::optional<QByteArray> article) {
    if (article) {
      try {
        FBase->EnregistrerChangement(FTable, operation, std::move(*article));
      } catch (...) {
        FNiveau.Rollback();
        throw;
      }
    }
    FNiveau.Commit();
  }
  TXiClientServeur_* FTable;
  TNetBaseUtilisateurs* FBase;
  std::optional<QByteArray> FAvant;
  TypeTransactionXi FNiveau;
};

bool TNetBaseUtilisateurs::CommandesAEcrire() const {
  return !FTemporaire && Etat(EtatChargee) && !Etat(EtatLectureDonnees) && !Etat(EtatLectureFlux) &&
         !Etat(EtatCopieDetachee) && FichierPrincipal()->EstOuvert() && PartageDuMode(FichierPrincipal()->Mode()).Ecriture;
}

void TNetBaseUtilisateurs::EnregistrerChangement(TXiClientServeur_* table, TypeOperationArticle operation,
                                                 QByteArray article) {
  TNetXiBaseUtilisateurs* net = NetTableDe(table);
  if (!net) return;
  TListeCommandes commandes;
  commandes.append(IPtr<TCommandeModification>(::Creer<TCommandeModificationArticle>(
      static_cast<TCustomNetDonnee*>(net), operation, std::move(article))));
  const auto liberer = qScopeGuard([&] { LibererCommandes(commandes); });
  if (auto* transaction = dynamic_cast<TNetTransaction*>(TransactionCourante().get()))
    transaction->AjouterCommandes(commandes);
  else
    CommitCommandes(commandes, true, true);
}

void TNetBaseUtilisateurs::CommitCommandes(TListeCommandes& commandes, bool autoriserReconnexion, bool) {
  const auto liberer = qScopeGuard([&] { LibererCommandes(commandes); });
  if (commandes.isEmpty() || FTemporaire || !FichierPrincipal()->EstOuvert() ||
      !PartageDuMode(FichierPrincipal()->Mode()).Ecriture)
    return;
  if (FImageAncienne) {
    Enregistrer();
    FImageAncienne = false;
    return;
  }
  TNetBaseTrans::CommitCommandes(commandes, autoriserReconnexion, true);
}

TCustomNetDonnee* TNetBaseUtilisateurs::TrouverTable(const QString& nom) const {
  if (TNetXiBaseUtilisateurs* table = NetTable(nom)) return table;
  return TNetBaseTrans::TrouverTable(nom);
}

void TNetBaseUtilisateurs::InstallerCrochets() {
  if (!FCrochets.empty() || !FBaseXiUtilisateurs) return;
  for (TXiClientServeur_* table :
       std::initializer_list<TXiClientServeur_*>{FBaseXiUtilisateurs->XiTamiro, FBaseXiUtilisateurs->XiProfilServeur,
                                                 FBaseXiUtilisateurs->XiUtilisateur,
                                                 FBaseXiUtilisateurs->XiGroupeUtilisateurs,
                                                 FBaseXiUtilisateurs->XiAffectationUtilisateur}) {
    if (!table) continue;
    auto* crochet = new THookCommandesBaseUtilisateurs(table, this);
    table->AjouterHook(crochet);
    FCrochets.push_back(crochet);
  }
}

void TNetBaseUtilisateurs::LibererNetTables() {
  for (TNetXiBaseUtilisateurs* t : std::exchange(FNetTables, {})) t->Free();
}

// --- base ---

TNetBaseUtilisateurs::TNetBaseUtilisateurs(bool temporaire, TBaseXiUtilisateurs* baseXi)
    : TNetBaseTrans(0, IPtr<IListeNetFormatterClass>(::Creer<TListeNetFormatterClassBaseUtilisateurs>()), QString(),
                    Extension, baseXi),
      FTemporaire(temporaire),
      FBaseXiUtilisateurs(baseXi) {}

TNetBaseUtilisateurs::~TNetBaseUtilisateurs() {
  if (FProxies && FBaseXiUtilisateurs && FBaseXiUtilisateurs->ListeProxies() == FProxies.get())
    FBaseXiUtilisateurs->SetListeProxies(nullptr);
  for (THookCommandesBaseUtilisateurs* crochet : FCrochets) crochet->SetBase(nullptr);
  for (TNetXiBaseUtilisateurs* t : FNetTables) FichierPrincipal()->RetirerNetDonnee(static_cast<IDonneeNetFichier*>(t));
  LibererNetTables();
}

void TNetBaseUtilisateurs::AffecterVersion(const QString& nomApplication, uint8_t sousNumero) {
  SetVersionProgramme(TypeVersion::Creer({3, 0, 1, sousNumero}, nomApplication));
}

void TNetBaseUtilisateurs::DefinirGestionnairesArticlesInitiaux(
    const IPtr<IGestionnaireArticlesInitiaux>& profils, const IPtr<IGestionnaireArticlesInitiaux>& utilisateurs,
    const IPtr<IGestionnaireArticlesInitiaux>& groupes, const IPtr<IGestionnaireArticlesInitiaux>& affectations) {
  FGestionnaires[0] = profils;
  FGestionnaires[1] = utilisateurs;
  FGestionnaires[2] = groupes;
  FGestionnaires[3] = affectations;
}

void TNetBaseUtilisateurs::CreerNetTables() {
  TBaseXiUtilisateurs* b = FBaseXiUtilisateurs;
  const bool ancienne = TypeVersion::Inferieur(TypeVersion::Tronquer(VersionCourante(), 3), Version_3_0_1());
  InstallerCrochets();
  for (TNetXiBaseUtilisateurs* t : FNetTables) FichierPrincipal()->RetirerNetDonnee(static_cast<IDonneeNetFichier*>(t));
  LibererNetTables();
  FNetTables.emplace_back(::Creer<TNetTamiroUTI>(b, b->XiTamiro));
  FNetTables.emplace_back(::Creer<TNetProfilServeur>(b, b->XiProfilServeur));
  FNetTables.emplace_back(ancienne ? ::Creer<TNetUtilisateurAvant_3_0_1>(b, b->XiUtilisateur)
                                   : ::Creer<TNetUtilisateur>(b, b->XiUtilisateur));
  FNetTables.emplace_back(ancienne ? ::Creer<TNetGroupeUtilisateursAvant_3_0_1>(b, b->XiGroupeUtilisateurs)
                                   : ::Creer<TNetGroupeUtilisateurs>(b, b->XiGroupeUtilisateurs));
  FNetTables.emplace_back(::Creer<TNetAffectationUtilisateur>(b, b->XiAffectationUtilisateur));
  for (TNetXiBaseUtilisateurs* t : FNetTables) {
    t->DefinirInfosBase(this);
    FichierPrincipal()->AjouterNetDonnee(static_cast<IDonneeNetFichier*>(t));
  }
  const TClassXiCS classes[4] = {typeid(TXiProfilServeur), typeid(TXiUtilisateur), typeid(TXiGroupeUtilisateurs),
                                 typeid(TXiAffectationUtilisateur)};
  for (int i = 0; i < 4; ++i)
    if (FGestionnaires[i]) b->DeclarerGestionnaireArticlesInitiaux(classes[i], FGestionnaires[i]);
}

TNetXiBaseUtilisateurs* TNetBaseUtilisateurs::NetTable(const QString& nom) const {
  for (TNetXiBaseUtilisateurs* t : FNetTables)
    if (t->NomDonnee() == nom) return t;
  return nullptr;
}

TNetXiBaseUtilisateurs* TNetBaseUtilisateurs::NetTableDe(const TXiClientServeur_* table) const {
  for (TNetXiBaseUtilisateurs* t : FNetTables)
    if (t->Table() == table) return t;
  return nullptr;
}

void TNetBaseUtilisateurs::EcrireEtatProfils(IFormatter* formatter) {
  if (auto* t = NetTable(QStringLiteral("ProfilServeur"))) t->EcrireEtat(formatter);
}

void TNetBaseUtilisateurs::LireEtatProfils(IFormatter* formatter) {
  if (auto* t = NetTable(QStringLiteral("ProfilServeur"))) t->LireEtat(formatter);
}

void TNetBaseUtilisateurs::EcrireImage(IBinaryFormatter* formatter) {
  IPtr<IResultat> erreur = FichierPrincipal()->Ecrire(formatter);
  if (erreur) throw EExceptionEcritureFichier(erreur);
}

void TNetBaseUtilisateurs::EcrireBaseSaufTablesDansFlux(const QStringList& noms, IBinaryFormatter* formatter) {
  TNetFichierParametres* fichier = FichierPrincipal();
  if (!fichier->GetNomComplet().isEmpty() && fichier->Existe()) {
    // The file's class is looked up first: a file no formatter class reads is refused.
    {
      QFile disque(fichier->GetNomComplet());
      uint16_t signature = 0;
      if (disque.open(QIODevice::ReadOnly) &&
          (disque.peek(reinterpret_cast<char*>(&signature), 2) != 2 ||
           qFromLittleEndian(signature) != SignatureBaseUtilisateurs))
        throw EExceptionFormatFichierInconnu(Erreur(LoadResString(NetFichier_RS_FormatInconnu)));
    }
    // Then the image of the base in memory, its skeleton copied without the named tables: the
    // commands appended to the file since its last full image are in memory already.
    QByteArray copie;
    bool copiee = false;
    try {
      QByteArray image;
      {
        QBuffer flux(&image);
        flux.open(QIODevice::WriteOnly);
        TBinaryFormatter memoire(&flux);
        EcrireImage(&memoire);
      }
      QBuffer source;
      source.setData(image.mid(4));  // the stream value's size
      source.open(QIODevice::ReadOnly);
      IPtr<TNetFormatterBaseUtilisateurs> lecteur(::Creer<TNetFormatterBaseUtilisateurs>(&source, nullptr));
      lecteur->Free();
      const std::unique_ptr<TSqueletteNetFichier> squelette = lecteur->Squelette();
      QBuffer cible(&copie);
      cible.open(QIODevice::WriteOnly);
      lecteur->Reecrire(*squelette, cible, 0, noms);
      copiee = true;
    } catch (const std::exception&) {
      copiee = false;
    }
    if (copiee) {
      QBuffer source(&copie);
      source.open(QIODevice::ReadOnly);
      if (formatter->EcrireFlux(&source) == -1) throw TCustomFormatter::ErreurEcriture();
      return;
    }
  }
  // No file to copy: the whole base.
  if (!fichier->GetNomComplet().isEmpty() && fichier->EstOuvert()) Enregistrer();
  EcrireImage(formatter);
}

void TNetBaseUtilisateurs::LireImage(IBinaryFormatter* formatter) {
  QByteArray image;
  {
    QBuffer cible(&image);
    cible.open(QIODevice::WriteOnly);
    if (formatter->LireFlux(&cible) == -1) throw TCustomFormatter::ErreurLecture();
  }
  QBuffer source(&image);
  source.open(QIODevice::ReadOnly);
  NotifierOuvertureTables(cNotifAvantOuverture);
  const auto lue = qScopeGuard([this] { NotifierOuvertureTables(cNotifApresOuverture); });
  if (FBaseXiUtilisateurs) FBaseXiUtilisateurs->Vider();
  const TContexteNetFichier contexte{FichierPrincipal()->GetNomComplet(), static_cast<IBaseNetFichier*>(this),
                                     static_cast<INetFichierParametres*>(FichierPrincipal())};
  IPtr<TNetFormatterBaseUtilisateurs> lecteur(::Creer<TNetFormatterBaseUtilisateurs>(&source, &contexte));
  lecteur->Free();
  InclureEtat(EtatLectureFlux);
  const auto finLecture = qScopeGuard([this] { ExclureEtat(EtatLectureFlux); });
  InclureEtat(EtatLectureDonnees);
  IPtr<IResultat> agregat;
  try {
    (void)lecteur->LireEnteteFichier();
    while (lecteur->DonneeSuivante()) {
      IDonneeNetFichier* donnee = nullptr;
      AjouterResultat(lecteur->LireNetDonnee(donnee), agregat, LoadResString(NetBaseTrans_RS_ErreurLectureBase));
    }
    while (lecteur->CommandeSuivante()) {
      IPtr<IInterface> commande;
      AjouterResultat(lecteur->LireCommande(commande), agregat, LoadResString(NetBaseTrans_RS_ErreurLectureBase));
      if (commande) ExecuterCommande(commande.get());
    }
  } catch (...) {
    ExclureEtat(EtatLectureDonnees);
    if (FBaseXiUtilisateurs) FBaseXiUtilisateurs->Vider();
    throw;
  }
  ExclureEtat(EtatLectureDonnees);
  if (agregat && agregat->EstErreur()) {
    if (FBaseXiUtilisateurs) FBaseXiUtilisateurs->Vider();
    throw EExceptionLectureFichier(agregat);
  }
  // Read from a stream as such (not as a file): the live base is published.
  if (!Etat(EtatFluxCommeFichier)) AnnoncerDonneesLues();
}

void TNetBaseUtilisateurs::NotifierOuvertureTables(TypeOperationOuverture operation) {
  if (EvenementsApplication() && FBaseXiUtilisateurs)
    EvenementsApplication()->Event<TNotifOpenCloseBaseXi>().Invoke(FBaseXiUtilisateurs, operation);
}

TListeProxiesServicesInvocables* TNetBaseUtilisateurs::ListeProxiesServices() {
  if (!FProxies && FFabriqueProxies && !FProxiesDemandes) {
    FProxiesDemandes = true;
    try {
      FProxies = FFabriqueProxies();
    } catch (const std::exception&) {
      FProxies.reset();
    }
    if (FProxies && FBaseXiUtilisateurs) FBaseXiUtilisateurs->SetListeProxies(FProxies.get());
  }
  return FProxies.get();
}

namespace {

// Whether the failure is the file's refusal to be opened or created (rights, sharing), as
// opposed to damage in its contents.
bool EstEchecAcces(const EExceptionNet& e, const QString& nomComplet) {
  const QString message = e.Message();
  return message == LoadResString(NetFichier_RS_FichierUtilise) ||
         message == Format(LoadResString(NetFichier_RS_OuvertureImpossible_S), {nomComplet}) ||
         message == Format(LoadResString(NetFichier_RS_CreationImpossible_S), {nomComplet});
}

}  // namespace

bool TNetBaseUtilisateurs::LireFormatAncien(TypeModeOuvertureFichier mode) {
  const QString complet = FichierPrincipal()->GetNomComplet();
  QFile disque(complet);
  if (!disque.exists()) return false;
  if (!disque.open(QIODevice::ReadOnly))
    throw EExceptionNet(Erreur(Format(LoadResString(NetFichier_RS_OuvertureImpossible_S), {complet})));
  uint16_t signature = 0;
  if (disque.peek(reinterpret_cast<char*>(&signature), 2) == 2 &&
      !TNetFormatterBaseUtilisateursAncienne::Accepte(qFromLittleEndian(signature)))
    return false;
  Fermer();
  if (disque.size() > TailleMaxFichier) LeverLecture(LoadResString(FormatAncienBaseUtilisateurs_RS_FinProfils));
  InclureEtat(EtatLectureDonnees);
  try {
    TNetFormatterBaseUtilisateursAncienne::Lire(disque.readAll(), *FBaseXiUtilisateurs);
  } catch (...) {
    ExclureEtat(EtatLectureDonnees);
    throw;
  }
  ExclureEtat(EtatLectureDonnees);
  disque.close();
  // The file stays held, and its next save writes the current format.
  if (IPtr<IResultat> erreur = FichierPrincipal()->Ouvrir(mode, false)) {
    FBaseXiUtilisateurs->Vider();
    throw EExceptionNet(erreur);
  }
  DefinirVersionLue(VersionProgramme());
  CreerNetTables();
  // The old format takes no command after it: the first commit writes the current format.
  FImageAncienne = true;
  InclureEtat(EtatChargee);
  FBaseXiUtilisateurs->CreerArticlesInitiaux(std::nullopt, false);
  return true;
}

void TNetBaseUtilisateurs::OuvrirFichierBase(const QString& nom, TypeModeOuvertureFichier mode) {
  // What the files' opening does not tell the handler: a file held by another process (its
  // version cannot be read), an old-format file that cannot be opened.
  const auto signaler = [&](const EExceptionNet& e) {
    const QString complet = FichierPrincipal()->GetNomComplet();
    if (GestionnaireVerrouillage() && EstEchecAcces(e, complet))
      GestionnaireVerrouillage()->TraiterEchecVerrouillage(static_cast<IBaseTrans*>(this), mode, {complet}, false);
  };
  try {
    // The tables' stored forms follow the file's version while it is read, then the program's.
    FichierPrincipal()->SetNomFichier(nom, false);
    if (LireFormatAncien(mode)) return;
    const TClasseNetFormatter* classe = nullptr;
    int versionFormat = 0;
    TypeVersion lue;
    const IPtr<IListeNetFormatterClass> classes(::Creer<TListeNetFormatterClassBaseUtilisateurs>());
    FImageAncienne = false;
    if (classes->LireVersionFichier(FichierPrincipal()->GetNomComplet(), classe, versionFormat, lue) == LVF_Lu) {
      // The commands that follow the image must be of its version: an older image is saved
      // whole at the first commit.
      FImageAncienne = TypeVersion::Inferieur(lue, TypeVersion::Tronquer(VersionProgramme(), 3));
      DefinirVersionLue(lue);
      CreerNetTables();
    }
  } catch (const EExceptionVerrouillageFichier&) {
    throw;
  } catch (const EExceptionNet& e) {
    signaler(e);
    throw;
  }
  try {
    Ouvrir(nom, mode);
  } catch (const EExceptionVerrouillageFichier&) {
    throw;
  } catch (const EExceptionNet& e) {
    if (e.Message() == LoadResString(NetFichier_RS_FichierUtilise)) signaler(e);
    throw;
  }
  CreerNetTables();
  if (FBaseXiUtilisateurs) FBaseXiUtilisateurs->CreerArticlesInitiaux(std::nullopt, false);
}
