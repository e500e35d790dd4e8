/*
 * Keeps the live user base, that is the tables and the persistent base over them, from building
 * and opening to saving, replacing and exchange through streams. Opening and stream methods build
 * the base when none is held. A full stream read goes through a temporary base and is merged in
 * one transaction, while a partial one reads straight into the live base. Writer and reader share
 * one order, the image first and the profile states after it. Opening and saving answer true or
 * false; Remplacer throws instead, after trying to reopen the manager's own file.
 */
#include "bases/utilisateurs/GestionBaseUtilisateurs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include "bases/utilisateurs/GestionnaireResultatVerrouillageFichierUTI.h"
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
std::unique_ptr<F, void (*)(F*)> FormatterUtilisateursSur(QIODevice* flux) {
  return {::Creer<F>(QStringConverter::Utf8, nullptr, false, flux, true), [](F* f) { f->Free(); }};
}

}  // namespace

// --- manager ---

TGestionBaseUtilisateurs::TGestionBaseUtilisateurs(const IPtr<TInstanciateurBaseUTI>& instanciateur,
                                                   const QString& nomFichier)
    : TObjetInterfacable(true), FInstanciateur(instanciateur) {
  // An empty name stays empty, and Ouvrir then returns false without building anything.
  if (!nomFichier.isEmpty()) FNomFichier = TPath::Make(RepertoireExecutableApplication(), nomFichier, true);
}

// Inside a destructor the call runs this class's LibererBase, not an override in a descendant.
TGestionBaseUtilisateurs::~TGestionBaseUtilisateurs() { LibererBase(); }

void TGestionBaseUtilisateurs::CreerBase() {
  // A base still held is freed first: nothing else would.
  LibererBase();
  FInstanciateur->InstancierBase(false, FBaseXi, FNetBase);
  FNetBase->SetGestionnaireVerrouillage(
      IPtr<IGestionResultatVerrouillageFichier>(::Creer<TGestionnaireResultatVerrouillageFichierUTI>()));
}

// The persistent base is closed and freed before the tables, the order the guard in
// FusionnerDepuisFlux keeps too. With no base held it does nothing, so repeated calls are
// harmless.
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

// The caller owns both results: netBase must be given back with Free and baseXi released after it.
// No lock-result handler is installed here, unlike in CreerBase.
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
    // A lock failure keeps its own text; other standard exceptions get the general message below.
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
      // A missing file is created under exclusive access, whereas an existing one is opened in
      // plain read-write mode.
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
  // With enregistrerApres the result is that of the save, so false can also mean that the file is
  // open but could not be saved.
  return enregistrerApres ? Enregistrer() : true;
}

bool TGestionBaseUtilisateurs::Enregistrer() {
  // Nothing open means nothing to save, which counts as success.
  if (!FNetBase || !FNetBase->FichierPrincipal()->EstOuvert()) return true;
  try {
    FNetBase->Enregistrer();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TGestionBaseUtilisateurs::Remplacer(const QString& nom) {
  // The manager's own file is let go first, since it is overwritten below and a fresh base is
  // needed to read the other file.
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
      const auto formatter = FormatterUtilisateursSur<TBinaryFormatter>(&image);
      FNetBase->EcrireImage(formatter.get());
      // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed
      // write leaves the previous file as it was.
      QSaveFile cible(FNomFichier);
      // The first four bytes of the image are not copied: an image of 1004 bytes must give exactly
      // 1000 written, otherwise commit is not reached.
      copie = cible.open(QIODevice::WriteOnly) && cible.write(image.data().mid(4)) == image.size() - 4 &&
              cible.commit();
    } catch (const std::exception&) {
      copie = false;
    }
  }
  // The base that read the other file is dropped and the manager's own file reopened whatever
  // happened above. The errors are thrown only afterwards, so that a failed replacement does not
  // leave the manager on the foreign file.
  LibererBase();
  CreerBase();
  const bool relu = Ouvrir(false);
  if (!ouvert) throw Exception(message);
  if (!copie || !relu) throw Exception(LoadResString(GestionBaseUtilisateurs_RS_ErreurRelecture));
  return true;
}

void TGestionBaseUtilisateurs::EcrireDansFlux(QIODevice* flux, bool partiel) {
  if (!FNetBase) CreerBase();
  const auto formatter = FormatterUtilisateursSur<TBinaryFormatterWithSize>(flux);
  if (partiel)
    FNetBase->EcrireBaseSaufTablesDansFlux({QStringLiteral("Tamiro"), QStringLiteral("GroupeUtilisateurs"),
                                            QStringLiteral("Utilisateur"), QStringLiteral("AffectationUtilisateur")},
                                           formatter.get());
  else
    FNetBase->EcrireImage(formatter.get());
  // Written in both modes, after the tables; LireDepuisFlux reads it at the same place.
  FNetBase->EcrireEtatProfils(formatter.get());
}

void TGestionBaseUtilisateurs::LireDepuisFlux(QIODevice* flux, bool partiel) {
  // Reading starts at the beginning wherever the stream stands; a stream that cannot seek there
  // raises the read error.
  if (!flux->seek(0)) throw TCustomFormatter::ErreurLecture();
  if (!FNetBase) CreerBase();
  const auto formatter = FormatterUtilisateursSur<TBinaryFormatterWithSize>(flux);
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
  // The image is read into the temporary base before the live one is touched, so an unreadable
  // image raises here with the live tables unchanged.
  base->LireImage(formatter);
  // The live tables are read anew from the image.
  FNetBase->NotifierOuvertureTables(cNotifAvantOuverture);
  // Guards run in reverse order of declaration: the live tables get their closing notification
  // first, then the temporary base is freed, on failure as well as on success.
  const auto lues = qScopeGuard([&] { FNetBase->NotifierOuvertureTables(cNotifApresOuverture); });
  // One transaction: the copy ends fully merged, or as it was.
  IPtr<ITransactionBase> transaction;
  FNetBase->NouvelleTransaction(false, transaction);
  try {
    // Marking must come before the copy and the removal after it, so that what the copy brought in
    // is told apart from what was there before. The last idents only ever rise: 40 here against 57
    // in the image gives 57, but 60 here stays 60.
    FBaseXi->MarquerNonSynchronises();
    FBaseXi->CopierDepuis(*tables);
    // The idents the image gave out are no longer free here.
    for (int i = 0; i < FBaseXi->NombreTables() && i < tables->NombreTables(); ++i)
      if (FBaseXi->Table(i)->DernierIdent() < tables->Table(i)->DernierIdent())
        FBaseXi->Table(i)->SetDernierIdent(tables->Table(i)->DernierIdent());
    FBaseXi->SupprimerNonSynchronises();
    // The supervisor and the guest are looked up in the merged tables (a supervisor the data
    // server created again is found under its new article).
    FBaseXi->CreerArticlesInitiaux(std::nullopt, true);
  } catch (...) {
    try {
      transaction->AnnulerTransaction();
    } catch (...) {
      // The merge's failure is the one to report.
    }
    throw;
  }
  transaction->ValiderTransaction();
}

// Null when there is no base or its main file has no network file behind it.
QIODevice* TGestionBaseUtilisateurs::GetFluxFichier() {
  TFichierReseau* fichier = FNetBase ? FNetBase->FichierPrincipal()->GetFichierReseau() : nullptr;
  return fichier ? fichier->Flux() : nullptr;
}
