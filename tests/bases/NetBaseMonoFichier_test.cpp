// The single-file base through real files: its events, a read from one stream, a copy saved
// under another name with its side files, the per-user parameter files, the work session, and
// a failed flush at the end of network processing.
#include "bases/NetBaseMonoFichier.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "bases/CommandeModificationArticle.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"
#include "support/BaseNetXiEssai.h"
#include "foundation/registry/Registre.h"
#include "support/JournauxFaux.h"
#include "support/ProxiesFactices.h"
#include "support/RegistreTemporaire.h"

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
        &vus, [&](TNetBase*, TypeEvenementNetBase e) { vus.push_back(e); }));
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
  base->SurEvenement().Add(TEvenementNetBase::Fonction(&fins, [&](TNetBase*, TypeEvenementNetBase e) {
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


// A base that follows its conversion: the versions its tables are declared for (with or
// without a conversion dictionary), a post-read translator while converting, the side-file
// conversion (which can be made to fail) and a failed open.
struct TTranslateurCompte : public TObjetInterfacable, public virtual ITranslateurPostLecture {
  explicit TTranslateurCompte(int* appels) : TObjetInterfacable(false), Appels(appels) {}
  KR_INTERFACES(TObjetInterfacable, ITranslateurPostLecture)
  void TraiterPostLecture() override { ++*Appels; }
  int* Appels;
};

class TBaseConvertie : public TNetBaseMonoFichier {
 public:
  using TNetBaseMonoFichier::TNetBaseMonoFichier;
  QStringList Declarations;
  int PostLectures = 0;
  int ConversionsAnnexes = 0;
  int Echecs = 0;
  bool EchecConversionAnnexes = false;

 protected:
  void DeclarerTablesSpecifiques() override {
    Declarations.append(TypeVersion::EnChaine(VersionCourante()) + (DictionnaireConvertisseurs() ? "+dict" : ""));
    if (DictionnaireConvertisseurs())
      DictionnaireConvertisseurs()->AjouterTranslateur(QStringLiteral("Eleves"),
                                                       ::Creer<TTranslateurCompte>(&PostLectures));
  }
  void ConvertirFichiersAnnexes() override {
    ++ConversionsAnnexes;
    EXPECT_TRUE(Etat(EtatConversion));
    if (EchecConversionAnnexes) throw Exception(QStringLiteral("annexes illisibles"));
  }
  void ApresEchecOuverture() override { ++Echecs; }
};

const QList<uint8_t> KAncienne{2, 0, 3, 1};

// Writes a base of version 2.0.3.1 holding "Ana" (the table "Autres" is of version 2.1: not
// persistent there), and answers its identifier.
QString CreerAncienneBase(const QString& nom, bool avecCommande = false) {
  TBaseEssaiDe<TBaseConvertie> b(nom, true, {2, 0});
  b.Base->SetVersionProgramme(TypeVersion::Creer(KAncienne, QStringLiteral("Essai")));
  b.Base->Creer(nom);
  EXPECT_EQ(b.Base->TrouverTable(QStringLiteral("Autres")), nullptr);
  const uint32_t n = b.Creer(QStringLiteral("Ana"), 10);
  b.Base->Enregistrer();
  if (avecCommande) {  // a change appended as a command after the image
    b.Base->SetFlagControle(true);
    IPtr<ITransactionBase> t;
    b.Base->NouvelleTransaction(false, t);
    TListeCommandes commandes;
    commandes.append(IPtr<TCommandeModification>(Creer<TCommandeModificationArticle>(
        static_cast<TNetXiMonoFichier*>(b.Base->TrouverTable(QStringLiteral("Essais"))), OA_Creation, n)));
    dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(commandes);
    t->ValiderTransaction();
  }
  return b.Base->IdentifiantBase();
}

// The Essais table of version 2.0, Autres of 2.1, program 2.1.0.5.
struct TBaseRecente : TBaseEssaiDe<TBaseConvertie> {
  explicit TBaseRecente(const QString& nom) : TBaseEssaiDe<TBaseConvertie>(nom, false, {2, 0}) {
    Base->DeclarerTable(Xi->Autres, {2, 1}, QStringLiteral("Autres"));
    Base->Declarations.clear();
  }
};

TEST_F(NetBaseMonoFichier, UneBaseAncienneEstConvertieALOuverture) {
  const QString identifiant = CreerAncienneBase(Nom());
  TBaseRecente b(Nom());
  b.Base->Ouvrir(Nom());
  EXPECT_EQ(b.Contenu(), QStringList{"1:Ana:10"});
  // Read with the tables of its version and the translators, then declared again for the
  // program's version.
  EXPECT_EQ(b.Base->Declarations, (QStringList{"2.0.3.1+dict", "2.1.0.5"}));
  EXPECT_EQ(b.Base->PostLectures, 1);
  EXPECT_EQ(b.Base->DictionnaireConvertisseurs(), nullptr);
  EXPECT_EQ(b.Base->ConversionsAnnexes, 1);
  EXPECT_EQ(TypeVersion::EnChaine(b.Base->VersionOuverture()), "2.0.3.1");
  EXPECT_EQ(TypeVersion::EnChaine(b.Base->VersionCourante()), "2.1.0.5");
  EXPECT_FALSE(b.Base->Etat(EtatConversion));
  EXPECT_NE(b.Base->IdentifiantBase(), identifiant);  // a new major version: a new identity
  auto* autres = b.Base->TrouverTable(QStringLiteral("Autres"));
  ASSERT_NE(autres, nullptr);

  // The converted base saves in the program's version, with the newer table.
  TFicheEssai f{0, QStringLiteral("Zoé"), 3};
  b.Xi->Autres->GetPersistance()->Creer(&f);
  b.Base->Enregistrer();
  const QString nouvelIdentifiant = b.Base->IdentifiantBase();
  b.Base->Fermer();

  TBaseRecente c(Nom());
  c.Base->Ouvrir(Nom());
  EXPECT_TRUE(c.Base->Declarations.isEmpty());  // same version: nothing declared again
  EXPECT_EQ(c.Base->ConversionsAnnexes, 0);
  EXPECT_EQ(c.Contenu(), QStringList{"1:Ana:10"});
  EXPECT_EQ(c.Xi->Autres->NbArticles(), 1u);
  EXPECT_EQ(c.Base->IdentifiantBase(), nouvelIdentifiant);
}

// A file the program cannot take is refused with a clear error; the file stays as it was and
// the base stays closed, its tables those of the program's version.
TEST_F(NetBaseMonoFichier, UneOuvertureRefuseeLaisseLeFichierIntact) {
  const QString future = Nom(QStringLiteral("future.base"));
  {
    TBaseEssai b(future);
    b.Base->SetVersionProgramme(TypeVersion::Creer({2, 2, 0, 0}, QStringLiteral("Essai")));
    b.Base->Creer(future);
  }
  const QString ancienne = Nom(QStringLiteral("ancienne.base"));
  CreerAncienneBase(ancienne);
  const QString tronquee = Nom(QStringLiteral("tronquee.base"));
  Ecrire(tronquee, Lire(ancienne).chopped(7));

  struct TCas {
    QString Fichier;
    bool EchecAnnexes;
    QString Message;
  };
  const TCas cas[] = {
      {future, false, "Lecture de base ultérieure impossible"},
      {tronquee, false, ""},
      {ancienne, true, ""},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Fichier.toStdString());
    const QByteArray avant = Lire(c.Fichier);
    TBaseRecente b(c.Fichier);
    b.Base->EchecConversionAnnexes = c.EchecAnnexes;
    try {
      b.Base->Ouvrir(c.Fichier);
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().isEmpty());
      if (!c.Message.isEmpty()) {
        EXPECT_EQ(e.Message(), c.Message);
      }
    }
    EXPECT_FALSE(b.Base->EstChargee());
    EXPECT_EQ(Lire(c.Fichier), avant);
    EXPECT_TRUE(b.Contenu().isEmpty());
    EXPECT_EQ(TypeVersion::EnChaine(b.Base->VersionCourante()), "2.1.0.5");
    EXPECT_FALSE(b.Base->Etat(EtatConversion));
    EXPECT_NE(b.Base->TrouverTable(QStringLiteral("Autres")), nullptr);
    EXPECT_EQ(b.Base->DictionnaireConvertisseurs(), nullptr);
    // The base is still usable: a new base opens.
    b.Base->Creer(Nom(QStringLiteral("neuve.base")));
    EXPECT_TRUE(b.Base->EstChargee());
  }
}

// Commands appended after an image of an older version cannot be replayed: the conversion
// handler is asked; without its agreement the read is given up.
TEST_F(NetBaseMonoFichier, DesCommandesSurUneBaseAncienne) {
  CreerAncienneBase(Nom(QStringLiteral("image.base")));
  const QByteArray image = Lire(Nom(QStringLiteral("image.base")));
  CreerAncienneBase(Nom(), true);
  const QByteArray avecCommandes = Lire(Nom());
  ASSERT_GT(avecCommandes.size(), image.size());

  struct TCas {
    const char* Nom;
    int Accords;   // how many times the handler agrees (-1: no handler)
    bool Reparer;  // an agreeing handler puts the plain image in place
    int Demandes;
    bool Ouverte;
  };
  const TCas cas[] = {
      {"sans gestionnaire", -1, false, 0, false},
      {"refus", 0, false, 1, false},
      {"accord sans effet", 99, false, 2, false},  // asked a bounded number of times
      {"conversion", 99, true, 1, true},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    Ecrire(Nom(), avecCommandes);
    TBaseRecente b(Nom());
    int demandes = 0;
    if (c.Accords >= 0)
      b.Base->SetGestionConversion([&](TNetBase* base) {
        EXPECT_EQ(base, b.Base);
        EXPECT_FALSE(base->EstChargee());
        if (c.Reparer) Ecrire(Nom(), image);
        return demandes++ < c.Accords;
      });
    try {
      b.Base->Ouvrir(Nom());
      EXPECT_TRUE(c.Ouverte);
      EXPECT_EQ(b.Contenu(), QStringList{"1:Ana:10"});
    } catch (const EExceptionAbandonLecture& e) {
      EXPECT_FALSE(c.Ouverte);
      EXPECT_EQ(e.Cause(), ErreurInconnue);
      EXPECT_FALSE(b.Base->EstChargee());
      EXPECT_EQ(Lire(Nom()), avecCommandes);
      EXPECT_GE(b.Base->Echecs, 1);
    }
    EXPECT_EQ(demandes, c.Demandes);
  }
}

// The modes are tried in turn; the lock-result handler hears each attempt.
class TGestionVerrouillageNotee : public TObjetInterfacable, public virtual IGestionResultatVerrouillageFichier {
 public:
  TGestionVerrouillageNotee() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
  QStringList Notes;
  IInterface* Base = nullptr;
  void ChangementEtatBase(IInterface* base, int etat) override {
    Base = base;
    Notes.append(QStringLiteral("ok %1").arg(etat));
  }
  void TraiterEchecVerrouillage(IInterface* base, TypeModeOuvertureFichier mode, const QStringList& fichiers,
                                bool reessayer) override {
    Base = base;
    Notes.append(QStringLiteral("échec %1 %2 %3")
                     .arg(mode)
                     .arg(QFileInfo(fichiers.value(0)).fileName())
                     .arg(reessayer ? QStringLiteral("réessai") : QStringLiteral("fin")));
  }
};

TEST_F(NetBaseMonoFichier, LesModesDOuvertureEtLeGestionnaireDeVerrouillage) {
  TBaseEssai tenue(Nom());
  tenue.Base->Creer(Nom(), GOF_LectureEcritureExclusive);
  tenue.Creer(QStringLiteral("Ana"), 10);
  tenue.Base->Enregistrer();

  TBaseEssai b(Nom());
  IPtr<TGestionVerrouillageNotee> gestion(::Creer<TGestionVerrouillageNotee>());
  b.Base->SetGestionnaireVerrouillage(gestion);
  // Held exclusively: not even its version can be read.
  try {
    b.Base->Ouvrir(Nom(), QList{GOF_LectureEcriture, GOF_LectureSeule});
    ADD_FAILURE();
  } catch (const EExceptionNet& e) {
    EXPECT_EQ(e.Message(), "Le fichier est utilisé par un autre processus");
  }
  EXPECT_FALSE(b.Base->EstChargee());

  // Held for writing: no writing mode opens, the last failure with no next mode...
  tenue.Base->Ouvrir(Nom(), GOF_LectureEcriture);
  EXPECT_THROW(b.Base->Ouvrir(Nom(), QList{GOF_LectureEcriture, GOF_LectureEcritureExclusive}), EExceptionNet);
  EXPECT_EQ(gestion->Notes, (QStringList{"échec 2 ecole.base réessai", "échec 3 ecole.base fin"}));
  EXPECT_EQ(gestion->Base, static_cast<IBaseTrans*>(b.Base));
  EXPECT_FALSE(b.Base->EstChargee());
  // ... but reading only does.
  gestion->Notes.clear();
  b.Base->Ouvrir(Nom(), QList{GOF_LectureEcriture, GOF_LectureSeule});
  EXPECT_EQ(gestion->Notes, (QStringList{"échec 2 ecole.base réessai", "ok 1"}));
  EXPECT_EQ(b.Base->ModeOuverture(), GOF_LectureSeule);
  EXPECT_EQ(b.Contenu(), QStringList{"1:Ana:10"});

  // No mode given: the default list.
  gestion->Notes.clear();
  tenue.Base->Fermer();
  b.Base->Ouvrir(Nom(), QList<TypeModeOuvertureFichier>{});
  EXPECT_EQ(gestion->Notes, QStringList{"ok 2"});
}

// The application hears the tables being read and closed.
TEST_F(NetBaseMonoFichier, LesNotificationsDOuvertureEtDeFermeture) {
  TMulticastEventsManager application;
  QStringList vus;
  TBaseEssai b(Nom());
  application.Event<TNotifOpenCloseBaseXi>().Add(TNotifOpenCloseBaseXi::TEvent::Fonction(
      &vus, [&](TBaseXi* tables, TypeOperationOuverture operation) {
        EXPECT_EQ(tables, b.Xi.get());
        vus.append(MotOperation(operation) + (b.Base->EstChargee() ? "+" : "-") +
                   QString::number(b.Xi->Essais->NbArticles()));
      }));
  b.Base->SetEvenementsApplication(&application);
  b.Base->Creer(Nom());
  b.Creer(QStringLiteral("Ana"), 10);
  b.Base->Enregistrer();
  EXPECT_EQ(vus.size(), 2);
  vus.clear();
  b.Base->Ouvrir(Nom());  // closes the loaded base first
  b.Base->Fermer();
  b.Base->Fermer();  // not loaded: nothing to tell
  const QStringList attendus{MotOperation(cNotifAvantFermeture) + "+1", MotOperation(cNotifApresFermeture) + "-0",
                             MotOperation(cNotifAvantOuverture) + "-0", MotOperation(cNotifApresOuverture) + "-1",
                             MotOperation(cNotifAvantFermeture) + "+1", MotOperation(cNotifApresFermeture) + "-0"};
  EXPECT_EQ(vus, attendus);

  // A read that fails still ends its notification pair.
  vus.clear();
  Ecrire(Nom(QStringLiteral("abimee.base")), Lire(Nom()).chopped(3));
  EXPECT_THROW(b.Base->Ouvrir(Nom(QStringLiteral("abimee.base"))), EExceptionNet);
  ASSERT_EQ(vus.size(), 2);
  EXPECT_EQ(vus.back().left(vus.back().size() - 2), MotOperation(cNotifApresOuverture));
}

// A base opened or created goes to the head of the recently used bases; a failed open does not.
TEST_F(NetBaseMonoFichier, LesBasesOuvertesSontMemorisees) {
  TRegistreTemporaire registre;
  InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
  const auto fin = qScopeGuard([] { FinaliserRegistre(); });
  TBaseEssai b(Nom());
  b.Base->Creer(Nom(QStringLiteral("a.base")));
  b.Base->Creer(Nom(QStringLiteral("b.base")));
  b.Base->Ouvrir(Nom(QStringLiteral("a.base")));
  EXPECT_THROW(b.Base->Ouvrir(Nom(QStringLiteral("absente.base"))), EExceptionNet);
  EXPECT_EQ(LireBase(1), Nom(QStringLiteral("a.base")));
  EXPECT_EQ(LireBase(2), Nom(QStringLiteral("b.base")));
  EXPECT_TRUE(LireBase(3).isEmpty());
}

// The program's instantiator hears the base: a base of kind 0 is published once read and
// withdrawn when it closes, also when its open fails after the read.
class TInstanciateurNote : public TCustomInstanciateurBase {
 public:
  TInstanciateurNote() : TCustomInstanciateurBase(false) {}
  QStringList Notes;
  void CreerBase(IInterface*, IPtr<IInterface>&, IPtr<IInterface>&) override {}
  void BaseChargee(IInterface* b) override {
    Notes.append(QStringLiteral("chargée"));
    TCustomInstanciateurBase::BaseChargee(b);
  }
  void DonneesLues(IInterface* b, int genre) override {
    Notes.append(QStringLiteral("lues %1").arg(genre));
    TCustomInstanciateurBase::DonneesLues(b, genre);
  }
  void BaseFermee(IInterface* b) override {
    Notes.append(QStringLiteral("fermée"));
    TCustomInstanciateurBase::BaseFermee(b);
  }
  void AvantFermeture(IInterface* b) override {
    Notes.append(QStringLiteral("avant fermeture"));
    TCustomInstanciateurBase::AvantFermeture(b);
  }
  [[nodiscard]] bool Publiee() {
    try {
      return GetBasePubliee() != nullptr;
    } catch (const Exception&) {
      return false;
    }
  }

 protected:
  IInterlocuteur* GetInterlocuteurServices() override { return nullptr; }
};

class TBaseControlee : public TNetBaseMonoFichier {
 public:
  using TNetBaseMonoFichier::TNetBaseMonoFichier;
  bool Refuser = false;

 protected:
  void ControlePostLecture() override {
    if (Refuser) throw EExceptionControlePostLecture(IPtr<IResultat>(::Creer<TErreur>(QStringLiteral("incohérente"))));
  }
};

TEST_F(NetBaseMonoFichier, LaPersonnalisationPublieLaBaseLue) {
  IPtr<TInstanciateurNote> perso(::Creer<TInstanciateurNote>());
  {
    TBaseEssaiDe<TBaseControlee> b(Nom());
    b.Base->SetPersonnalisation(perso);
    b.Base->Creer(Nom());
    EXPECT_EQ(perso->Notes, (QStringList{"fermée", "chargée", "lues 0"}));
    EXPECT_TRUE(perso->Publiee());
    perso->Notes.clear();
    b.Base->Ouvrir(Nom());
    EXPECT_EQ(perso->Notes, (QStringList{"avant fermeture", "fermée", "chargée", "lues 0"}));
    EXPECT_TRUE(perso->Publiee());

    // The post-read control refuses the base: published for a moment, withdrawn at once.
    perso->Notes.clear();
    b.Base->Refuser = true;
    EXPECT_THROW(b.Base->Ouvrir(Nom()), EExceptionControlePostLecture);
    EXPECT_EQ(perso->Notes, (QStringList{"avant fermeture", "fermée", "chargée", "lues 0", "fermée"}));
    EXPECT_FALSE(perso->Publiee());

    b.Base->Refuser = false;
    b.Base->Ouvrir(Nom());
    EXPECT_TRUE(perso->Publiee());
    b.Base->Fermer();
    EXPECT_FALSE(perso->Publiee());
  }
}

// The base of tables reaches the services through the base's lists: the remote proxies when
// given, the base's own during a simulation; a close empties them.
TEST_F(NetBaseMonoFichier, LesListesDeProxiesDeLaBase) {
  constexpr TGUID KService = GuidDe("{7A3E51C2-94B0-4D7F-8E21-3C5F0A9B6D12}");
  TBaseEssai b(Nom());
  EXPECT_EQ(b.Xi->ListeProxies(), &b.Base->ProxiesPropres());
  IPtr<TProxyEcho> proxy(Creer<TProxyEcho>());
  b.Base->ProxiesPropres().SetProxy(KService, IPtr<IProxyServiceInvocable>(proxy.get()));

  auto distants = std::make_unique<TListeProxiesServicesInvocables>();
  TListeProxiesServicesInvocables* d = distants.get();
  d->SetProxy(KService, IPtr<IProxyServiceInvocable>(proxy.get()));
  b.Base->SetProxiesDistants(std::move(distants));
  EXPECT_EQ(b.Xi->ListeProxies(), d);
  EXPECT_EQ(&b.Base->ProxiesEnUsage(), d);
  b.Base->EntrerSimulation();
  b.Base->EntrerSimulation();
  EXPECT_EQ(b.Xi->ListeProxies(), &b.Base->ProxiesPropres());
  b.Base->SortirSimulation();
  EXPECT_EQ(b.Xi->ListeProxies(), &b.Base->ProxiesPropres());
  b.Base->SortirSimulation();
  EXPECT_EQ(b.Xi->ListeProxies(), d);

  b.Base->Creer(Nom());
  EXPECT_TRUE(d->ProxyRecense(KService));
  b.Base->Fermer();
  EXPECT_FALSE(d->ProxyRecense(KService));
  EXPECT_FALSE(b.Base->ProxiesPropres().ProxyRecense(KService));
}

}  // namespace
