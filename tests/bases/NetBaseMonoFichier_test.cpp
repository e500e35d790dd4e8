// The single-file base through real files: its events, a read from one stream, a copy saved
// under another name with its side files, the per-user parameter files, the work session, and
// a failed flush at the end of network processing.
#include "bases/NetBaseMonoFichier.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bases/CommandeModificationArticle.h"
#include "objectmodel/BinaryFormatter.h"
#include "objectmodel/NetException.h"
#include "support/BaseNetXiEssai.h"
#include "support/JournauxFaux.h"

namespace {

QByteArray Lire(const QString& nom) {
  QFile f(nom);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrire(const QString& nom, const QByteArray& octets) {
  QDir().mkpath(QFileInfo(nom).absolutePath());
  QFile f(nom);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(octets);
}

// A base with per-user parameters: one text.
class TBaseAvecParametres : public TNetBaseMonoFichier {
 public:
  using TNetBaseMonoFichier::TNetBaseMonoFichier;
  QString Parametre = QStringLiteral("défaut");
  int Defauts = 0;

 protected:
  bool AParametresUtilisateur() override { return true; }
  void EcrireParametresUtilisateur(IFormatter* f) override { f->EcrireString(Parametre); }
  void LireParametresUtilisateur(IFormatter* f) override {
    if (f->LireString(Parametre) == -1) throw Exception(QStringLiteral("illisible"));
  }
  void ParametresUtilisateurParDefaut() override {
    Parametre = QStringLiteral("défaut");
    ++Defauts;
  }
};

// A session that tracks changes.
class TSessionSuivie : public TNetSessionDeTravail {
 public:
  bool SuiviActif() override { return true; }
};

class NetBaseMonoFichier : public ::testing::Test {
 protected:
  QString Nom(const QString& fichier = QStringLiteral("ecole.base")) const { return FDossier.filePath(fichier); }
  QTemporaryDir FDossier;
  TJournauxFauxInstalles FJournaux;
};

TEST_F(NetBaseMonoFichier, LesEvenementsDeLaBase) {
  std::vector<TypeEvenementNetBase> vus;
  {
    TBaseEssai b(Nom());
    b.Base->SurEvenement().Add(TEvenementNetBase::Fonction(
        &vus, [&](TNetBaseTrans*, TypeEvenementNetBase e) { vus.push_back(e); }));
    b.Base->Creer(Nom());
    EXPECT_EQ(vus, (std::vector<TypeEvenementNetBase>{evt_ChargementBaseChange, evt_FinLectureBase,
                                                      evt_FinLectureParametresUtilisateurs}));
    vus.clear();
    b.Base->Ouvrir(Nom());
    EXPECT_EQ(vus, (std::vector<TypeEvenementNetBase>{evt_ChargementBaseChange, evt_FinLectureDonnees,
                                                      evt_ChargementBaseChange, evt_FinLectureBase}));
    vus.clear();
    try {  // missing: refused, after the name changed
      b.Base->Ouvrir(Nom(QStringLiteral("autre.base")));
      ADD_FAILURE();
    } catch (const EExceptionNet& e) {
      EXPECT_EQ(e.Message(), "Le fichier n'existe pas !");
    }
    EXPECT_EQ(vus, (std::vector<TypeEvenementNetBase>{evt_ChargementBaseChange, evt_NomBaseChange}));
    vus.clear();
  }
  EXPECT_EQ(vus, std::vector<TypeEvenementNetBase>{evt_DestructionBase});
}

TEST_F(NetBaseMonoFichier, AllerRetourParUnFlux) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    TBaseEssai b(Nom(), true);
    b.Base->Creer(Nom());
    b.Creer(QStringLiteral("Ana"), 10);
    b.Creer(QStringLiteral("Bob"), 11);
    TBinaryFormatter f(&flux);
    b.Base->Enregistrer(&f);
  }
  const QByteArray octets = flux.data();

  TBaseEssai b(Nom(QStringLiteral("memoire.base")), true);
  QBuffer lecture;
  lecture.setData(octets);
  lecture.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&lecture);
  b.Base->LireDepuisFlux(&f);
  EXPECT_TRUE(b.Base->EstChargee());
  EXPECT_EQ(b.Contenu(), (QStringList{"1:Ana:10", "2:Bob:11"}));
  EXPECT_FALSE(QFileInfo::exists(Nom(QStringLiteral("memoire.base"))));

  // A stream cut anywhere is refused and leaves the base empty.
  for (const int n : {0, 3, 4, 40, static_cast<int>(octets.size()) - 1}) {
    SCOPED_TRACE(n);
    TBaseEssai c(Nom(QStringLiteral("memoire.base")), true);
    QBuffer coupe;
    coupe.setData(octets.left(n));
    coupe.open(QIODevice::ReadOnly);
    TBinaryFormatter g(&coupe);
    EXPECT_THROW(c.Base->LireDepuisFlux(&g), EExceptionNet);
    EXPECT_FALSE(c.Base->EstChargee());
    EXPECT_TRUE(c.Contenu().isEmpty());
  }
}

TEST_F(NetBaseMonoFichier, UneCopieSousUnAutreNom) {
  TBaseAvecParametres* base = nullptr;
  TBaseEssaiDe<TBaseAvecParametres> b(Nom());
  base = b.Base;
  base->Creer(Nom());
  b.Creer(QStringLiteral("Ana"), 10);
  base->Enregistrer();
  base->Parametre = QStringLiteral("utilisateur 42");
  base->EnregistrerParametresUtilisateur(10, 42);
  Ecrire(Nom(QStringLiteral("ecole.notes")), "notes");
  Ecrire(Nom(QStringLiteral("ecole2.notes")), "pas à nous");
  Ecrire(FDossier.filePath(QStringLiteral("secret.txt")), "secret");
  ASSERT_TRUE(QFile::link(FDossier.filePath(QStringLiteral("secret.txt")),
                          FDossier.filePath(QStringLiteral("ecole/UTILISATEURS/lien.util"))));
  const QByteArray image = Lire(Nom());

  // The base's own name: refused, nothing changes.
  IPtr<IResultat> r = base->EnregistrerUneCopieSous(Nom());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetTexte(), "Appel EnregistrerUneCopieSous avec même fichier que la base source");
  EXPECT_EQ(Lire(Nom()), image);

  r = base->EnregistrerUneCopieSous(Nom(QStringLiteral("copie.base")), true, true);
  EXPECT_FALSE(r) << TextesResultat(r).toStdString();
  EXPECT_EQ(Lire(Nom()), image);
  EXPECT_EQ(Lire(Nom(QStringLiteral("copie.notes"))), "notes");
  EXPECT_FALSE(QFileInfo::exists(Nom(QStringLiteral("copie2.notes"))));
  EXPECT_EQ(Lire(FDossier.filePath(QStringLiteral("copie/UTILISATEURS/0a_0000002a.util"))),
            Lire(base->NomFichierParametresUtilisateur(10, 42)));
  // A link is never followed into the copy.
  EXPECT_FALSE(QFileInfo(FDossier.filePath(QStringLiteral("copie/UTILISATEURS/lien.util"))).exists());

  TBaseEssai copie(Nom(QStringLiteral("copie.base")));
  copie.Base->Ouvrir(Nom(QStringLiteral("copie.base")));
  EXPECT_EQ(copie.Contenu(), QStringList{"1:Ana:10"});
  EXPECT_EQ(copie.Base->IdentifiantBase(), base->IdentifiantBase());
}

TEST_F(NetBaseMonoFichier, LesParametresParUtilisateur) {
  TBaseEssaiDe<TBaseAvecParametres> b(Nom(QStringLiteral("Ecole.profils")));
  TBaseAvecParametres* base = b.Base;
  base->Creer(Nom(QStringLiteral("Ecole.profils")));
  EXPECT_EQ(base->NomFichierParametresUtilisateur(10, 42),
            FDossier.filePath(QStringLiteral("Ecole/UTILISATEURS/0a_0000002a.util")));
  EXPECT_EQ(base->NomFichierImport(10, 42), FDossier.filePath(QStringLiteral("Ecole/UTILISATEURS/0a_0000002a.imp")));

  int fins = 0;
  base->SurEvenement().Add(TEvenementNetBase::Fonction(&fins, [&](TNetBaseTrans*, TypeEvenementNetBase e) {
    if (e == evt_FinLectureParametresUtilisateurs) ++fins;
  }));
  base->ChargerParametresUtilisateur(10, 42);  // no file yet: the defaults
  EXPECT_EQ(base->Defauts, 1);
  base->Parametre = QStringLiteral("à moi");
  base->EnregistrerParametresUtilisateur(10, 42);
  base->Parametre.clear();
  base->ChargerParametresUtilisateur(10, 42);
  EXPECT_EQ(base->Parametre, "à moi");
  EXPECT_EQ(base->Defauts, 1);

  // A damaged file: the defaults, no failure.
  Ecrire(base->NomFichierParametresUtilisateur(10, 42), "\xFF\xFF\xFF\x7F");
  base->ChargerParametresUtilisateur(10, 42);
  EXPECT_EQ(base->Parametre, "défaut");
  EXPECT_EQ(fins, 3);

  // Closing with a save writes the user's file.
  base->Parametre = QStringLiteral("en partant");
  base->Fermer(true, 3, 7);
  base->ChargerParametresUtilisateur(3, 7);
  EXPECT_EQ(base->Parametre, "en partant");
}

TEST_F(NetBaseMonoFichier, LaSessionSuitLesModificationsEtLesEnregistrements) {
  TBaseEssai b(Nom());
  b.Base->SetSessionDeTravail(IPtr<TNetSessionDeTravail>(Creer<TSessionSuivie>()));
  int changements = 0;
  b.Base->SessionDeTravail()->SurChangement().Add(
      TSessionDeTravailChangeEvent::Fonction(&changements, [&](TNetSessionDeTravail*) { ++changements; }));
  b.Base->Creer(Nom());
  EXPECT_FALSE(b.Base->SessionDeTravail()->EstModifiee());
  b.Creer(QStringLiteral("Ana"), 10);
  b.Creer(QStringLiteral("Bob"), 11);
  EXPECT_TRUE(b.Base->SessionDeTravail()->EstModifiee());
  EXPECT_EQ(changements, 1);
  b.Base->InclureEtat(EtatSansSignalSession);
  b.Base->Enregistrer();
  EXPECT_TRUE(b.Base->SessionDeTravail()->EstModifiee());
  b.Base->ExclureEtat(EtatSansSignalSession);
  b.Base->Enregistrer();
  EXPECT_FALSE(b.Base->SessionDeTravail()->EstModifiee());
  EXPECT_EQ(changements, 2);

  // The session of this base does not track by default.
  TNetSessionDeTravail simple;
  simple.SignalerModification();
  EXPECT_FALSE(simple.EstModifiee());
}

// A flush that fails at the end of network processing is journalled, empties the base and
// asks for the server to stop.
TEST_F(NetBaseMonoFichier, UnFlushEnEchecArreteLeServeur) {
  TBaseEssai b(Nom());
  b.Base->Creer(Nom());
  b.Base->SetFlagControle(true);
  ASSERT_TRUE(b.Base->CommencerTraitementReseau());
  const uint32_t n = b.Creer(QStringLiteral("Ana"), 10);
  IPtr<ITransactionBase> t;
  b.Base->NouvelleTransaction(false, t);
  TListeCommandes commandes;
  commandes.append(IPtr<TCommandeModification>(Creer<TCommandeModificationArticle>(b.Table, OA_Creation, n)));
  dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(commandes);
  t->ValiderTransaction();
  t.reset();
  ASSERT_TRUE(b.Base->FichierPrincipal()->CommandesAjoutees());
  // The disk file goes away under the base.
  auto* fichier = qobject_cast<QFileDevice*>(b.Base->FichierPrincipal()->GetFichierReseau()->Flux());
  ASSERT_NE(fichier, nullptr);
  fichier->close();
  EXPECT_THROW(b.Base->TerminerTraitementReseau(), EExceptionArretServeurNecessaire);
  ASSERT_EQ(FJournaux->EntreesDeTitre(QStringLiteral("Flush en erreur")).size(), 1u);
  EXPECT_EQ(FJournaux->EntreesDeTitre(QStringLiteral("Flush en erreur")).front().Detail,
            "Erreur écriture fichier : fermeture base");
  EXPECT_EQ(b.Xi->Essais->NbArticles(), 0u);
}

}  // namespace
