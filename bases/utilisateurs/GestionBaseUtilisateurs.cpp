#include "bases/utilisateurs/GestionBaseUtilisateurs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/application/ContexteApplication.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/io/KrPath.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"
#include "objectmodel/tables/NetException.h"

namespace {

QString NomSansDossier(const QString& nom) { return QFileInfo(nom).fileName(); }

// A raising UTF-8 formatter over `flux` (not owned), ended with the scope.
template <class F>
std::unique_ptr<F, void (*)(F*)> FormatterSur(QIODevice* flux) {
  return {::Creer<F>(QStringConverter::Utf8, nullptr, false, flux, true), [](F* f) { f->Free(); }};
}

// The events manager of the registered application; null without one.
TMulticastEventsManager* EvenementsApplication() {
  return TApplicationCorvane::InstanceEnregistree() ? &TApplicationCorvane::InstanceApplication().GestionnaireEvenements()
                                                    : nullptr;
}

IPtr<IInterlocuteur> InterlocuteurBaseUtilisateurs() {
  IPtr<IInterlocuteur> interlocuteur;
  if (const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs())
    gestionnaire->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, interlocuteur);
  return interlocuteur;
}

}  // namespace

// --- lock failures ---

void TGestionnaireResultatVerrouillageFichierUTI::TraiterEchecVerrouillage(IInterface*, TypeModeOuvertureFichier,
                                                                           const QStringList& fichiers,
                                                                           bool reessayer) {
  if (reessayer) return;
  const QFileInfo info(fichiers.value(0));
  QString message;
  if (!info.exists())
    message = LoadResString(GestionBaseUtilisateurs_RS_PasDeDroits_S);
  else if (!(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
    message = LoadResString(GestionBaseUtilisateurs_RS_LectureSeule_S);
  else
    message = LoadResString(GestionBaseUtilisateurs_RS_EnCoursUtilisation_S);
  throw EExceptionVerrouillageFichier(IPtr<IResultat>(::Creer<TErreur>(Format(message, {info.fileName()}))));
}

// --- initial articles ---

uint32_t TGestionnaireArticlesInitiauxUTI::ChercherOuCreerProfil(bool rechargement, const QString& nom,
                                                                  const QString& port) {
  TypeProfilServeur cle;
  cle.Nom = nom;
  const uint32_t numero = FBaseXi->XiProfilServeur->IndexNom()->ChercherNumero(cle);
  if (numero != 0 || rechargement) return numero;
  return CreerADistance<IServiceUTIProfilServeur>(
      [&](IServiceUTIProfilServeur& service, uint32_t& n) { service.CreerProfilServeur(nom, port, n); });
}

void TGestionnaireProfilsServeursInitiauxMonoProfil::CreerArticlesInitiaux(bool rechargement) {
  FBaseXi->XiProfilServeur->SetNumeroMonoProfil(
      ChercherOuCreerProfil(rechargement, QStringLiteral("MonoProfil"), QStringLiteral("49500")));
}

uint32_t TGestionnaireUtilisateursInitiaux::ChercherOuCreerUtilisateur(bool rechargement, const QString& nom,
                                                                       TypeGenreUtilisateur genre,
                                                                       const TypeLoginCrypte& login) {
  TypeUtilisateur cle;
  cle.GenreUtilisateur = genre;
  const uint32_t numero = FBaseXi->XiUtilisateur->IndexGenre()->ChercherNumero(cle);
  if (numero != 0 || rechargement) return numero;
  return CreerADistance<IServiceUTIUtilisateur>(
      [&](IServiceUTIUtilisateur& service, uint32_t& n) { service.CreerUtilisateur(nom, login, genre, n); });
}

void TGestionnaireUtilisateursInitiaux::CreerArticlesInitiaux(bool rechargement) {
  TXiUtilisateur* table = FBaseXi->XiUtilisateur;
  const uint32_t superviseur =
      ChercherOuCreerUtilisateur(rechargement, LoadResString(GestionBaseUtilisateurs_RS_Superviseur),
                                 GU_SuperUtilisateur, TypeLoginCrypte::De(QStringLiteral("SPR")));
  table->SetNumeroSuperviseur(superviseur);
  if (superviseur != 0) table->AjouterArticleProtege(superviseur);
  const uint32_t invite = ChercherOuCreerUtilisateur(rechargement, LoadResString(GestionBaseUtilisateurs_RS_Invite),
                                                     GU_Invite, TypeLoginCrypte::De(QStringLiteral("INV")));
  table->SetNumeroInvite(invite);
  if (invite != 0) table->AjouterArticleProtege(invite);
}

uint32_t TGestionnaireAffectationsUtilisateursInitiauxMonoProfil::ChercherOuCreerAffectation(
    bool rechargement, uint32_t numeroProfil, uint32_t numeroGroupe, uint32_t numeroUtilisateur) {
  TypeAffectationUtilisateur cle;
  cle.NumeroProfilServeur = numeroProfil;
  cle.NumeroUtilisateur = numeroUtilisateur;
  const uint32_t numero = FBaseXi->XiAffectationUtilisateur->IndexProfilUtilisateur()->ChercherNumero(cle);
  if (numero != 0 || rechargement) return numero;
  return CreerADistance<IServiceUTIAffectationUtilisateur>(
      [&](IServiceUTIAffectationUtilisateur& service, uint32_t& n) {
        service.CreerAffectationUtilisateur(numeroProfil, numeroUtilisateur, numeroGroupe, n);
      });
}

void TGestionnaireAffectationsUtilisateursInitiauxMonoProfil::CreerArticlesInitiaux(bool rechargement) {
  const uint32_t profil = FBaseXi->XiProfilServeur->GetNumeroMonoProfil();
  TypeGroupeUtilisateurs groupe;
  groupe.Nom = LoadResString(GestionBaseUtilisateurs_RS_Administration);
  const uint32_t administration = FBaseXi->XiGroupeUtilisateurs->IndexNom()->ChercherNumero(groupe);
  for (const auto* nom : {&GestionBaseUtilisateurs_RS_Superviseur, &GestionBaseUtilisateurs_RS_Invite}) {
    TypeUtilisateur utilisateur;
    utilisateur.NomUtilisateur = LoadResString(*nom);
    const uint32_t numero = FBaseXi->XiUtilisateur->IndexNom()->ChercherNumero(utilisateur);
    if (profil != 0 && administration != 0 && numero != 0)
      (void)ChercherOuCreerAffectation(rechargement, profil, administration, numero);
  }
}

void InstallerGestionnairesMonoProfil(TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) {
  netBase.DefinirGestionnairesArticlesInitiaux(
      IPtr<IGestionnaireArticlesInitiaux>(::Creer<TGestionnaireProfilsServeursInitiauxMonoProfil>(&baseXi, &netBase)),
      IPtr<IGestionnaireArticlesInitiaux>(::Creer<TGestionnaireUtilisateursInitiaux>(&baseXi, &netBase)), {},
      IPtr<IGestionnaireArticlesInitiaux>(
          ::Creer<TGestionnaireAffectationsUtilisateursInitiauxMonoProfil>(&baseXi, &netBase)));
}

// --- instantiators ---

void TInstanciateurBaseUTI::ListeFormatters(IPtr<IListeNetFormatterClass>& liste) {
  liste = IPtr<IListeNetFormatterClass>(::Creer<TListeNetFormatterClassBaseUtilisateurs>());
}

void TInstanciateurBaseUTI::InstancierBase(bool temporaire, std::unique_ptr<TBaseXiUtilisateurs>& baseXi,
                                           TNetBaseUtilisateurs*& netBase) {
  baseXi = TBaseXi::Creer<TBaseXiUtilisateurs>(temporaire, FGenreBase);
  netBase = ::Creer<TNetBaseUtilisateurs>(temporaire, baseXi.get());
  // The live base tells the application when its tables are read and closed, and this
  // instantiator when it is loaded, read and closed. A temporary base serves one merge and is
  // freed without being closed: it is neither announced nor published.
  if (!temporaire) {
    netBase->SetEvenementsApplication(EvenementsApplication());
    netBase->SetPersonnalisation(IPtr<IPersonnalisationNetBase>(this));
  }
  try {
    PreparerBase(temporaire, *baseXi, *netBase);
    netBase->CreerNetTables();
  } catch (...) {
    netBase->Free();
    netBase = nullptr;
    baseXi.reset();
    throw;
  }
}

IInterlocuteur* TInstanciateurBaseUTIClient::GetInterlocuteurServices() {
  FInterlocuteur = InterlocuteurBaseUtilisateurs();
  return FInterlocuteur.get();
}

void TInstanciateurBaseUTIClient::PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi,
                                               TNetBaseUtilisateurs& netBase) {
  TInstanciateurBaseUTI::PreparerBase(temporaire, baseXi, netBase);
  if (temporaire) return;
  netBase.SetFabriqueProxies([]() -> std::unique_ptr<TListeProxiesServicesInvocables> {
    const IPtr<IInterlocuteur> interlocuteur = InterlocuteurBaseUtilisateurs();
    if (!interlocuteur) return nullptr;
    return std::make_unique<TProxiesServicesDistantsClientUTI>(interlocuteur);
  });
}

// --- manager ---

TGestionBaseUtilisateurs::TGestionBaseUtilisateurs(const IPtr<TInstanciateurBaseUTI>& instanciateur,
                                                   const QString& nomFichier)
    : TObjetInterfacable(true), FInstanciateur(instanciateur) {
  if (!nomFichier.isEmpty()) FNomFichier = TPath::Make(RepertoireExecutableApplication(), nomFichier, true);
}

TGestionBaseUtilisateurs::~TGestionBaseUtilisateurs() { LibererBase(); }

void TGestionBaseUtilisateurs::CreerBase() {
  // A base still held is freed first: nothing else would.
  LibererBase();
  FInstanciateur->InstancierBase(false, FBaseXi, FNetBase);
  FNetBase->SetGestionnaireVerrouillage(
      IPtr<IGestionResultatVerrouillageFichier>(::Creer<TGestionnaireResultatVerrouillageFichierUTI>()));
}

void TGestionBaseUtilisateurs::LibererBase() {
  if (FNetBase) {
    try {
      FNetBase->Fermer();
    } catch (const std::exception&) {
      // The base goes all the same.
    }
    FNetBase->Free();
    FNetBase = nullptr;
  }
  FBaseXi.reset();
}

void TGestionBaseUtilisateurs::CreerBaseTemporaire(std::unique_ptr<TBaseXiUtilisateurs>& baseXi,
                                                   TNetBaseUtilisateurs*& netBase) {
  FInstanciateur->InstancierBase(true, baseXi, netBase);
}

bool TGestionBaseUtilisateurs::OuvrirFichier(const QString& nom, TypeModeOuvertureFichier mode, QString& message) {
  if (!FNetBase) CreerBase();
  try {
    FNetBase->OuvrirFichierBase(nom, mode);
    return true;
  } catch (const EExceptionVerrouillageFichier& e) {
    message = e.Message();
  } catch (const std::exception&) {
    message = Format(LoadResString(GestionBaseUtilisateurs_RS_LectureImpossible_S), {NomSansDossier(FNomFichier)});
  }
  return false;
}

bool TGestionBaseUtilisateurs::Ouvrir(bool enregistrerApres) {
  if (FNomFichier.isEmpty()) return false;
  if (!FNetBase) CreerBase();
  QString message;
  bool ouvert = false;
  if (QFileInfo::exists(FNomFichier)) {
    ouvert = OuvrirFichier(FNomFichier, GOF_LectureEcriture, message);
  } else {
    try {
      FNetBase->CreerFichierBase(FNomFichier, GOF_LectureEcritureExclusive);
      ouvert = true;
    } catch (const EExceptionVerrouillageFichier& e) {
      message = e.Message();
    } catch (const std::exception&) {
      message = Format(LoadResString(GestionBaseUtilisateurs_RS_LectureImpossible_S), {NomSansDossier(FNomFichier)});
    }
  }
  if (!ouvert) {
    if (!message.isEmpty()) (void)AfficherMessage(true, message, QString(), GB_Information, BM_Ok);
    return false;
  }
  return enregistrerApres ? Enregistrer() : true;
}

bool TGestionBaseUtilisateurs::Enregistrer() {
  if (!FNetBase || !FNetBase->FichierPrincipal()->EstOuvert()) return true;
  try {
    FNetBase->Enregistrer();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TGestionBaseUtilisateurs::Remplacer(const QString& nom) {
  LibererBase();
  CreerBase();
  QString message;
  const bool ouvert = OuvrirFichier(nom, GOF_LectureEcritureExclusive, message);
  bool copie = false;
  if (ouvert) {
    // The image of the file read, written over the manager's own file.
    try {
      QBuffer image;
      image.open(QIODevice::ReadWrite);
      const auto formatter = FormatterSur<TBinaryFormatter>(&image);
      FNetBase->EcrireImage(formatter.get());
      QSaveFile cible(FNomFichier);
      copie = cible.open(QIODevice::WriteOnly) && cible.write(image.data().mid(4)) == image.size() - 4 &&
              cible.commit();
    } catch (const std::exception&) {
      copie = false;
    }
  }
  LibererBase();
  CreerBase();
  const bool relu = Ouvrir(false);
  if (!ouvert) throw Exception(message);
  if (!copie || !relu) throw Exception(LoadResString(GestionBaseUtilisateurs_RS_ErreurRelecture));
  return true;
}

void TGestionBaseUtilisateurs::EcrireDansFlux(QIODevice* flux, bool partiel) {
  if (!FNetBase) CreerBase();
  const auto formatter = FormatterSur<TBinaryFormatterWithSize>(flux);
  if (partiel)
    FNetBase->EcrireBaseSaufTablesDansFlux({QStringLiteral("Tamiro"), QStringLiteral("GroupeUtilisateurs"),
                                            QStringLiteral("Utilisateur"), QStringLiteral("AffectationUtilisateur")},
                                           formatter.get());
  else
    FNetBase->EcrireImage(formatter.get());
  FNetBase->EcrireEtatProfils(formatter.get());
}

void TGestionBaseUtilisateurs::LireDepuisFlux(QIODevice* flux, bool partiel) {
  if (!flux->seek(0)) throw TCustomFormatter::ErreurLecture();
  if (!FNetBase) CreerBase();
  const auto formatter = FormatterSur<TBinaryFormatterWithSize>(flux);
  if (partiel) {
    FNetBase->LireImage(formatter.get());
    FBaseXi->CreerArticlesInitiaux(std::nullopt, false);
  } else {
    FusionnerDepuisFlux(formatter.get());
  }
  FNetBase->LireEtatProfils(formatter.get());
}

void TGestionBaseUtilisateurs::FusionnerDepuisFlux(IBinaryFormatter* formatter) {
  if (!FNetBase) CreerBase();
  std::unique_ptr<TBaseXiUtilisateurs> tables;
  TNetBaseUtilisateurs* base = nullptr;
  CreerBaseTemporaire(tables, base);
  const auto liberer = qScopeGuard([&] {
    base->Free();
    tables.reset();
  });
  base->LireImage(formatter);
  // The live tables are read anew from the image.
  FNetBase->NotifierOuvertureTables(cNotifAvantOuverture);
  const auto lues = qScopeGuard([&] { FNetBase->NotifierOuvertureTables(cNotifApresOuverture); });
  FBaseXi->MarquerNonSynchronises();
  FBaseXi->CopierDepuis(*tables);
  // The idents the image gave out are no longer free here.
  for (int i = 0; i < FBaseXi->NombreTables() && i < tables->NombreTables(); ++i)
    if (FBaseXi->Table(i)->DernierIdent() < tables->Table(i)->DernierIdent())
      FBaseXi->Table(i)->SetDernierIdent(tables->Table(i)->DernierIdent());
  FBaseXi->CreerArticlesInitiaux(std::nullopt, true);
  FBaseXi->SupprimerNonSynchronises();
}

QIODevice* TGestionBaseUtilisateurs::GetFluxFichier() {
  TFichierReseau* fichier = FNetBase ? FNetBase->FichierPrincipal()->GetFichierReseau() : nullptr;
  return fichier ? fichier->Flux() : nullptr;
}
