// What a persistent base tells of itself and offers around its files: its information and
// control interfaces (reached from a table), its format version (kept by a copy), the save
// handler, the progress of opening and saving, a new base set up without a file, its content
// streamed to another base, the file's stream handed out, and the base parameters' classes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <typeinfo>

#include "bases/CommandeModificationArticle.h"
#include "bases/ParametresBase.h"
#include "bases/utilisateurs/NetBaseUtilisateurs.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "support/BaseNetXiEssai.h"
#include "support/ProcessusEnfant.h"
#include "support/InstanciateurBaseUTITest.h"

namespace {

// "Essais" in the main file, "Autres" in the ".ann" file: a base of two files.
class TBaseDeuxFichiers : public TNetBaseTrans {
 public:
  TBaseDeuxFichiers(const QString& nom, TBaseXiEssai* xi)
      : TNetBaseTrans(0, IPtr<IListeNetFormatterClass>(::Creer<TListeGeneriqueEssai>()), nom, QStringLiteral(".base"),
                      xi),
        FXi(xi) {}

 protected:
  void DeclarerTablesSpecifiques() override {
    DeclarerTable<TNetXiMonoFichier>(FXi->Essais, {2, 0}, QStringLiteral("Essais"), QString());
    DeclarerTable<TNetXiMonoFichier>(FXi->Autres, {2, 0}, QStringLiteral("Autres"), QStringLiteral(".ann"));
  }

 private:
  TBaseXiEssai* FXi;
};

// Counts what a wait window is told.
class TProgressionComptee : public TObjetInterfacable, public virtual IProgression {
 public:
  TProgressionComptee() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IProgression)
  uint32_t Maximum = 0;
  uint32_t Avance = 0;
  QStringList Titres;
  bool InterruptionDemandee() override { return false; }
  void AfficherTexte(const QString& texte) override { Titres.append(texte); }
  void SetTexteInfoProgression(const QString&) override {}
  void SetValeur(uint32_t valeur) override { Avance = valeur; }
  void SetValeurMin(uint32_t) override {}
  void SetValeurMax(uint32_t valeur) override { Maximum = valeur; }
  void Avancer(uint32_t n) override { Avance += n; }
  void SetOptions(uint8_t) override {}
  uint8_t GetOptions() override { return 0; }
  void Afficher() override {}
  void Masquer() override {}
};

class TGestionEtatsNotes : public TObjetInterfacable, public virtual IGestionResultatVerrouillageFichier {
 public:
  TGestionEtatsNotes() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
  QList<int> Etats;
  void ChangementEtatBase(IInterface*, int etat) override { Etats.append(etat); }
  void TraiterEchecVerrouillage(IInterface*, TypeModeOuvertureFichier, const QStringList&, bool) override {}
};

class NetBaseInfos : public ::testing::Test {
 protected:
  QString Nom(const QString& nom = QStringLiteral("ecole")) const { return FDossier.filePath(nom + ".base"); }
  QTemporaryDir FDossier;
};

TEST_F(NetBaseInfos, UneTableAtteintLesInformationsEtLeControleDeSaBase) {
  TBaseEssaiDe<> b(Nom());
  ASSERT_TRUE(b.Table);
  IInfosNetBase* infos = b.Table->InfosBase();
  ASSERT_EQ(infos, static_cast<IInfosNetBase*>(b.Base));
  EXPECT_TRUE(TypeVersion::Egal(infos->VersionProgramme(), KVersionEssai));
  EXPECT_EQ(infos->GenreBase(), 0);
  EXPECT_FALSE((infos->EtatsBase() >> EtatChargee) & 1u);
  b.Base->Creer(Nom());
  EXPECT_TRUE((infos->EtatsBase() >> EtatChargee) & 1u);
  EXPECT_TRUE(TypeVersion::Egal(infos->VersionCourante(), KVersionEssai));
  EXPECT_TRUE(TypeVersion::Egal(infos->VersionOuvertureBase(), KVersionEssai));

  const IPtr<IControleBase> controle = Interroger<IControleBase>(static_cast<IInterface*>(infos));
  ASSERT_TRUE(controle);
  EXPECT_FALSE(controle->FlagControle());
  EXPECT_FALSE(controle->FlagActif());
  controle->DefinirFlagControle(true);
  controle->DefinirFlagActif(true);
  EXPECT_TRUE(b.Base->GetFlagControle());
  EXPECT_TRUE(b.Base->GetFlagActif());

  // The user base's tables too, and the "PARAMBASE" data of a base.
  IPtr<TGestionBaseUtilisateurs> g(Creer<TGestionBaseUtilisateurs>(
      IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), QString()));
  g->CreerBase();
  EXPECT_EQ(g->NetBase()->NetTable(QStringLiteral("Utilisateur"))->InfosBase(),
            static_cast<IInfosNetBase*>(g->NetBase()));
  EXPECT_EQ(b.Base->NetDonneeParametres(true)->InfosBase(), static_cast<IInfosNetBase*>(b.Base));
}

TEST_F(NetBaseInfos, LeGestionnaireDEnregistrementSuitLeDrapeauDeControle) {
  TBaseEssaiDe<> b(Nom());
  int appels = 0;
  QList<bool> drapeaux;  // the flag's value each time the handler is told it was set
  b.Base->SetGestionEnregistrement([&](TNetBase* base, TNetBase::TypeAvisGestionEnregistrement avis) {
    EXPECT_EQ(base, b.Base);
    if (avis == TNetBase::AGE_FlagControle)
      drapeaux.append(base->GetFlagControle());
    else
      ++appels;
  });
  b.Base->Creer(Nom());
  b.Base->Enregistrer();
  EXPECT_EQ(appels, 0) << "without the control flag";
  EXPECT_TRUE(drapeaux.isEmpty());
  b.Base->SetFlagControle(true);
  EXPECT_EQ(drapeaux, QList<bool>{true});
  b.Base->Enregistrer();
  b.Base->Enregistrer();
  EXPECT_EQ(appels, 2);
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  b.Base->Enregistrer(&f);
  EXPECT_EQ(appels, 2) << "a save into a stream is no full save";
  b.Base->SetFlagControle(false);
  b.Base->Enregistrer();
  EXPECT_EQ(appels, 2);
  // Through the control interface too.
  Interroger<IControleBase>(static_cast<IInterface*>(static_cast<IInfosNetBase*>(b.Base)))->DefinirFlagControle(true);
  EXPECT_EQ(drapeaux, (QList<bool>{true, false, true}));
}

// The wait window's title says what the base does: a creation, a reading, the reading of a file
// of an older version (its version and the program's, four numbers each).
TEST_F(NetBaseInfos, LeTitreDeLaProgressionDitCeQueFaitLaBase) {
  const std::unique_ptr<TBaseXiEssai> xi(TBaseXi::Creer<TBaseXiEssai>());
  auto* base = Creer<TBaseDeuxFichiers>(Nom(), xi.get());
  const auto liberer = qScopeGuard([&] { base->Free(); });
  base->SetVersionProgramme(TypeVersion::Creer({2, 1, 0, 3}, QStringLiteral("Essai")));
  const IPtr<TProgressionComptee> progression(Creer<TProgressionComptee>());
  base->SetProgression(progression);
  base->Creer(Nom());
  EXPECT_EQ(progression->Titres, QStringList{"Création de la base " + Nom()});
  base->Fermer();
  progression->Titres.clear();
  base->Ouvrir(Nom());
  EXPECT_EQ(progression->Titres, QStringList{"Lecture de la base " + Nom()});
  base->Fermer();
  progression->Titres.clear();
  base->SetVersionProgramme(TypeVersion::Creer({2, 1, 1}, QStringLiteral("Essai")));
  base->Ouvrir(Nom());
  EXPECT_EQ(progression->Titres, QStringList{"Conversion de la base de 2.1.0.3 en 2.1.1.0"});
}

// A main file of the program's own class: a parameter of its own in the parameters block.
class TFichierAvecReglage : public TNetFichierParametres {
 public:
  using TNetFichierParametres::TNetFichierParametres;
  QString Reglage;
  QString Lu;
  void EcrireParametres(IFormatter* f) override { (void)f->EcrireString(Reglage); }
  void LireParametres(IFormatter* f) override { (void)f->LireString(Lu); }
};

// A base makes its main file from the file class it is given, with itself and the binary value
// formatter; the file gets the application's events manager; a copy's main file is of the same
// class.
TEST_F(NetBaseInfos, LeFichierPrincipalVientDeLaClasseDeFichierDeLaBase) {
  const std::unique_ptr<TBaseXiEssai> xi(TBaseXi::Creer<TBaseXiEssai>());
  auto* base = Creer<TNetBaseTrans>(0, IPtr<IListeNetFormatterClass>(Creer<TListeGeneriqueEssai>()), Nom(),
                                    QStringLiteral(".base"), xi.get(),
                                    &ClasseNetFichierParametres<TFichierAvecReglage>());
  const auto liberer = qScopeGuard([&] { base->Free(); });
  base->SetVersionProgramme(KVersionEssai);
  auto* fichier = dynamic_cast<TFichierAvecReglage*>(base->FichierPrincipal());
  ASSERT_NE(fichier, nullptr);
  EXPECT_EQ(fichier->GetNetBase(), static_cast<IBaseNetFichier*>(base));
  EXPECT_EQ(&fichier->ClasseFormatterValeurs(), &ClasseFormatter<TBinaryFormatter>());
  EXPECT_EQ(fichier->Evenements(), nullptr);
  TMulticastEventsManager evenements;
  base->SetEvenementsApplication(&evenements);
  EXPECT_EQ(fichier->Evenements(), &evenements);
  fichier->Reglage = QStringLiteral("réglage été");
  base->Creer(Nom());
  base->Fermer();
  base->Ouvrir(Nom());
  EXPECT_EQ(fichier->Lu, "réglage été");
  TNetBaseTrans* copie = base->CreerCopie();
  const auto libererCopie = qScopeGuard([&] { copie->Free(); });
  auto* fichierCopie = dynamic_cast<TFichierAvecReglage*>(copie->FichierPrincipal());
  ASSERT_NE(fichierCopie, nullptr);
  EXPECT_EQ(fichierCopie->Evenements(), &evenements);
  // Without a file class, a plain main file.
  TBaseEssaiDe<> simple(Nom(QStringLiteral("simple")));
  const TNetFichierParametres* principal = simple.Base->FichierPrincipal();
  EXPECT_EQ(typeid(*principal), typeid(TNetFichierParametres));
}

TEST_F(NetBaseInfos, LaProgressionAvanceParTableEtParFichier) {
  const std::unique_ptr<TBaseXiEssai> xi(TBaseXi::Creer<TBaseXiEssai>());
  auto* base = Creer<TBaseDeuxFichiers>(Nom(), xi.get());
  const auto liberer = qScopeGuard([&] { base->Free(); });
  base->SetVersionProgramme(KVersionEssai);
  base->Creer(Nom());
  ASSERT_EQ(base->Fichiers().size(), 2u);
  const IPtr<TProgressionComptee> progression(Creer<TProgressionComptee>());
  base->SetProgression(progression);
  base->Enregistrer();
  EXPECT_EQ(progression->Maximum, 4u) << "two files, two tables";
  EXPECT_EQ(progression->Avance, 4u);
  base->Fermer();
  base->Ouvrir(Nom());
  EXPECT_EQ(progression->Maximum, 4u);
  EXPECT_EQ(progression->Avance, 4u);
}

// A base set up without a file, given a file and a command, streamed whole to another base.
TEST_F(NetBaseInfos, UneNouvelleBaseInitialiseeEcriteEtRelueAilleurs) {
  TBaseEssaiDe<> a(Nom());
  const IPtr<TGestionEtatsNotes> gestion(Creer<TGestionEtatsNotes>());
  a.Base->InitialiserNouvelleBase(gestion.get(), true);
  EXPECT_TRUE(a.Base->EstChargee());
  EXPECT_EQ(gestion->Etats, QList<int>{GOF_LectureEcriture});
  EXPECT_EQ(a.Base->VersionFormat(), TNetDatabaseFormatter::VersionFormat());
  EXPECT_FALSE(a.Base->IdentifiantBase().isEmpty());
  EXPECT_TRUE(TypeVersion::Egal(a.Base->VersionOuverture(), KVersionEssai));
  (void)a.Creer(QStringLiteral("Ana"), 30);
  a.Base->SetNom(Nom());
  a.Base->Enregistrer();
  const uint32_t n = a.Creer(QStringLiteral("Bruno"), 40);
  TListeCommandes commandes;
  commandes.append(IPtr<TCommandeModification>(Creer<TCommandeModificationArticle>(a.Table, OA_Creation, n)));
  a.Base->CommitCommandes(commandes, false, true);
  ASSERT_TRUE(a.Base->FichierPrincipal()->CommandesAjoutees());

  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    TBinaryFormatter f(&flux);
    a.Base->EcrireContenu(&f, false);
  }
  TBaseEssaiDe<> b(Nom(QStringLiteral("copie")));
  flux.seek(0);
  {
    TBinaryFormatter f(&flux);
    b.Base->LireDepuisFlux(&f);
  }
  EXPECT_EQ(b.Contenu(), (QStringList{"1:Ana:30", "2:Bruno:40"}));

  // Closed, the base's files are opened for the time of the call.
  a.Base->Fermer();
  QBuffer encore;
  encore.open(QIODevice::ReadWrite);
  {
    TBinaryFormatter f(&encore);
    a.Base->EcrireContenu(&f, true);
  }
  EXPECT_FALSE(a.Base->FichierPrincipal()->EstOuvert());
  EXPECT_EQ(encore.data(), flux.data());
}

TEST_F(NetBaseInfos, LeFichierDonneSonFluxEtLaCopieGardeLaVersionDeFormat) {
  TBaseEssaiDe<> b(Nom());
  b.Base->Creer(Nom());
  TNetFichier* fichier = b.Base->FichierPrincipal();
  EXPECT_TRUE(fichier->EstSurDisque());
  EXPECT_EQ(fichier->SousVersionFormat(), 0);
  QString nom;
  QByteArray contenu;
  ASSERT_TRUE(fichier->TransmettreFlux([&](const QString& n, QIODevice* flux) {
    nom = n;
    ASSERT_TRUE(flux->seek(0));
    contenu = flux->readAll();
  }));
  EXPECT_EQ(nom, Nom());
  QFile disque(Nom());
  ASSERT_TRUE(disque.open(QIODevice::ReadOnly));
  EXPECT_EQ(contenu, disque.readAll());

  EXPECT_EQ(b.Base->VersionFormat(), TNetDatabaseFormatter::VersionFormat());
  TNetBaseTrans* copie = b.Base->CreerCopie();
  EXPECT_EQ(copie->VersionFormat(), b.Base->VersionFormat());
  copie->Free();

  b.Base->Fermer();
  EXPECT_FALSE(fichier->EstSurDisque());
  bool appele = false;
  EXPECT_FALSE(fichier->TransmettreFlux([&](const QString&, QIODevice*) { appele = true; }));
  EXPECT_FALSE(appele);

  // A user base opened from its file has its formatter's version (5).
  IPtr<TGestionBaseUtilisateurs> g(Creer<TGestionBaseUtilisateurs>(
      IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), FDossier.filePath("u.profils")));
  g->CreerBase();
  ASSERT_TRUE(g->Ouvrir(false));
  g->LibererBase();
  g->CreerBase();
  ASSERT_TRUE(g->Ouvrir(false));
  EXPECT_EQ(g->NetBase()->VersionFormat(), 5);
}

// The step declares the eight classes in their order. The program's start-up declares them too
// (among the parameter types of the serialisation layer): the step is run over a registry
// emptied first, in a process of its own, so that only what it declares is there.
TEST(ParametresBase, LEtapeDeClasseDeclareLesHuitClassesDeParametres) {
  const QStringList noms{"TParametreBooleen", "TParametreInteger", "TParametreCardinal", "TParametreString",
                         "TParametreReal",    "TParametreDateTime", "TParametreInt64",   "TParametreDomaine"};
  QStringList ordre;
  for (const TClasseInstanciable* classe : ClassesParametresBase()) ordre << classe->Nom();
  EXPECT_EQ(ordre, noms);
  if (!DansProcessusPropre()) return;
  TSingletonMetaInfo::Finaliser();
  for (const QString& nom : noms) ASSERT_FALSE(TSingletonMetaInfo::GetMetaInfoParNom(nom)) << nom.toStdString();
  DeclarerClassesParametresBase();
  for (const QString& nom : noms) {
    const IPtr<IMetaInfo> meta = TSingletonMetaInfo::GetMetaInfoParNom(nom);
    ASSERT_TRUE(meta) << nom.toStdString();
    EXPECT_EQ(meta->GetNom().compare(nom, Qt::CaseInsensitive), 0) << meta->GetNom().toStdString();
  }
}

}  // namespace
