/*
 * Checks how a settings text made of items such as NiveauSecurite:4 travels from SetParametres to
 * the black list, the presence limiter, the log timer and the settings file, and back at the next
 * start. The fixture starts the object in a fixed order over a temporary folder, with a black list
 * B and a limiter L that the tests read to see what was applied. Time comes from a manual clock,
 * so log ticks happen when a test advances it. The later tests follow those ticks into the daily
 * HTML log and its failure cases.
 */
#include "communication/security/ParametreSecuriteClientServeur.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cmath>

#include "foundation/application/InfosApplication.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"
#include "support/ContexteApplicationTest.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"

namespace {

// The fields of an IP rule are first address, last address, privilege and ban. The first rule is
// an interval without a ban, the second a ban without addresses; together they give three records,
// two bounds and one ban.
const QString TexteExemple = QStringLiteral(
    "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
    "IP:192.168.1.1:192.168.1.254:ParametreSecuriteClientServeur_AdresseControlee:"
    "ParametreSecuriteClientServeur_Aucune;"
    "IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:ParametreSecuriteClientServeur_AdresseClient;");

// TDateTime counts in days, so 59 seconds is 59/86400, which binary floating point cannot hold
// exactly. Rounding brings it back to 59 where a plain cast could give 58.
int64_t EnSecondes(TDateTime t) { return std::llround(t * 86400.0); }

QByteArray Lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FauxPostesConnectes : public TObjetInterfacable, public virtual IPostesConnectesServeur {
 public:
  KR_INTERFACES(TObjetInterfacable, IPostesConnectesServeur)
  QStringList PostesConnectesIdentifies() override { return Postes; }
  QStringList Postes;
};

// A relay's start-up over a settings file and a data folder in a temporary folder, at a clock
// of the test's.
class ParametreSecurite : public ::testing::Test {
 protected:
  ParametreSecurite() {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Kept so the destructor can restore it. qgetenv gives an empty array for an unset variable,
    // so empty is restored as unset.
    FDonneesAvant = qgetenv(KVariableDossierDonnees);
    qputenv(KVariableDossierDonnees, QFile::encodeName(Contexte.Dossier(QStringLiteral("donnees"))));
    FinaliserInfosApplication();
    QDir().mkpath(Contexte.Dossier(QStringLiteral("donnees")));
  }
  ~ParametreSecurite() override {
    if (FDonneesAvant.isEmpty())
      qunsetenv(KVariableDossierDonnees);
    else
      qputenv(KVariableDossierDonnees, FDonneesAvant);
    FinaliserInfosApplication();
    QLocale::setDefault(FLocale);
  }

  QString FichierParametres() const { return Contexte.Dossier(QStringLiteral("exe/RelaisTest.xcfg")); }
  // Must match the data folder plus DossierJournal and SousDossierJournal as Demarrer sets them; a
  // change there has to be repeated here.
  QString DossierLog() const { return Contexte.Dossier(QStringLiteral("donnees/journaux/connexions_relais")); }
  // Each call builds a new object over the same path, so a second start gets its values from the
  // file and not from the first start's memory.
  IPtr<IPersistanceParametresApplicatif> Persistance() {
    return IPtr<IPersistanceParametresApplicatif>(Creer<TPersistanceParametresApplicatif>(FichierParametres(), nullptr));
  }
  // The relay's start-up sequence.
  IPtr<TParametreSecuriteClientServeur> Demarrer() {
    IPtr<TParametreSecuriteClientServeur> p(Creer<TParametreSecuriteClientServeur>(Persistance()));
    // B and L are handed over before Recharger because applying the loaded level writes into them.
    p->Initialiser(&B, &L);
    p->Recharger();
    p->DossierJournal = QStringLiteral("journaux");
    p->SousDossierJournal = QStringLiteral("connexions_relais");
    p->ActualiserTimerJournal();
    return p;
  }
  // Replaces the whole settings file, so it has to run before Demarrer. A failed ASSERT_TRUE
  // leaves only this helper, and the calling test goes on.
  void EcrireFichierParametres(const QByteArray& section) {
    QDir().mkpath(Contexte.Dossier(QStringLiteral("exe")));
    QFile f(FichierParametres());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT VERSION=\"21.0.0.15\">\r\n\t" + section +
            "\r\n</ROOT>\r\n");
  }

  // Default-constructed, so it copies the default locale in force before the constructor body
  // switches to French; the destructor gives it back.
  QLocale FLocale;
  QByteArray FDonneesAvant;
  TContexteApplicationTest Contexte;
  THorlogeManuelleInstallee Horloge{QDateTime(QDate(2026, 3, 15), QTime(22, 0))};
  TJournauxFauxInstalles Journaux;
  TClassBlackListageClientServeur B;
  TClassLimitationDemandeDePresence L;
};

}  // namespace

// With no settings file, the start-up falls back on a text with level 3 and no IP rule. Addresses
// are counted alone here, which gives index 0 the plain limit of 300; machine mode would multiply
// it by ten.
TEST_F(ParametreSecurite, FreshInstallationRunsAtMediumLevelByAddressOnly) {
  auto p = Demarrer();
  QString texte;
  p->GetParametres(texte);
  EXPECT_EQ(texte, QStringLiteral("version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;"
                                  "BOOLEAN:FiltrageDesApplications:0;"));
  EXPECT_EQ(texte, p->EcrireParametres());
  EXPECT_EQ(p->NiveauSecurite, 3);
  EXPECT_TRUE(B.BLackListageUniquementParIP);
  EXPECT_FALSE(B.DesactiverLaBlackListe);
  EXPECT_EQ(B.LimiteBlackListage[0], 300u);
  EXPECT_EQ(EnSecondes(B.DelaiSortieBlackList[0]), 59);
  EXPECT_EQ(B.ValeurSortieBlacklistage[0], 200u);
  EXPECT_EQ(L.NombreSignalerPresenceParSecondeMaximum(), 100u);
  EXPECT_EQ(L.DelaiLimitationPourLesDemandesDePresenceEnSecondes(), 20u);
  EXPECT_TRUE(p->TimerJournal.Active());
  EXPECT_EQ(p->TimerJournal.Intervalle(), 1800000);
  EXPECT_EQ(NomNiveauSecurite(3), QStringLiteral("Moyen"));
  // Scores follow the level's weights: 15 connections of 20 points black-list the address.
  for (int i = 0; i < 15; ++i)
    B.EnregistrerResultatEvenement(QStringLiteral("Connexion"), QStringLiteral("10.0.0.9"), QString(), true,
                                   QStringLiteral("essai"));
  // 15 times 20 points is 300, which reaches LimiteBlackListage[0], so the next event of this
  // address is refused.
  TDateTime delai = 0;
  EXPECT_FALSE(B.AutoriserEvenement(QStringLiteral("10.0.0.9"), QString(), delai));
}

// Applies the levels one after another to the same object, so row order matters: level 1 changes
// few values, and the last row expects level 4's limits and exit delays left in place. Moving that
// row would change its expected numbers.
TEST_F(ParametreSecurite, EachLevelSetsTheLimiterTheBlackListAndTheTimer) {
  struct TCas {
    int Niveau;
    const char* Nom;
    uint32_t ParSeconde, Delai;
    bool Desactivee;
    bool TimerActif;
    int64_t Intervalle;
    // The machine limit is the level's own figure and the address limit is ten times it in machine
    // mode: 500 gives 5000 at level 2.
    uint32_t LimiteMachine, LimiteEntrees, ValeurSortie;
    int64_t SortieIP, SortieMachine, Permanence;  // seconds (by machine, so both delays stay)
  };
  const TCas cas[] = {
      {2, "Faible", 200, 5, false, true, 1800000, 500, 1000, 300, 119, 59, 31 * 60},
      {3, "Moyen", 100, 20, false, true, 1800000, 300, 1000, 200, 119, 59, 31 * 60},
      {4, "Élevé", 50, 30, false, true, 600000, 300, 500, 200, 600, 300, 11 * 60},
      {1, "Désactivé", 1000, 0, true, false, 0, 300, 500, 200, 600, 300, 59 * 60},  // the rest stays
  };
  auto p = Demarrer();
  p->SetModeMachine(true);
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Niveau);
    p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:%1;").arg(c.Niveau));
    EXPECT_EQ(NomNiveauSecurite(c.Niveau), QString::fromUtf8(c.Nom));
    EXPECT_EQ(L.NombreSignalerPresenceParSecondeMaximum(), c.ParSeconde);
    EXPECT_EQ(L.DelaiLimitationPourLesDemandesDePresenceEnSecondes(), c.Delai);
    EXPECT_EQ(B.DesactiverLaBlackListe, c.Desactivee);
    EXPECT_EQ(p->TimerJournal.Active(), c.TimerActif);
    if (c.TimerActif) {
      EXPECT_EQ(p->TimerJournal.Intervalle(), c.Intervalle);
    }
    EXPECT_EQ(B.LimiteBlackListage[1], c.LimiteMachine);
    EXPECT_EQ(B.LimiteBlackListage[0], c.LimiteMachine * 10);
    EXPECT_EQ(B.LimiteNombreEnregistrementBlackList, c.LimiteEntrees);
    EXPECT_EQ(B.ValeurSortieBlacklistage[0], c.ValeurSortie);
    EXPECT_EQ(EnSecondes(B.DelaiSortieBlackList[0]), c.SortieIP);
    EXPECT_EQ(EnSecondes(B.DelaiSortieBlackList[1]), c.SortieMachine);
    EXPECT_EQ(EnSecondes(B.DelaiDePermanenceDansLaBlackListe), c.Permanence);
  }
  // Levels 2 to 4 declare the event weights: level 2's "EchangeDonnées" and "Authentification".
  p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:2;"));
  const auto& evenements = B.TableEvenements();
  const TypeBlackListageCSEvenement echange =
      evenements.Enregistrement(B.TableEvenements().ChercherEvenement(QStringLiteral("EchangeDonnées")));
  EXPECT_EQ(echange.Malus, 500u);
  EXPECT_TRUE(echange.Machine && echange.Ip);
  const TypeBlackListageCSEvenement auth =
      evenements.Enregistrement(B.TableEvenements().ChercherEvenement(QStringLiteral("Authentification")));
  EXPECT_EQ(auth.Malus, 100u);
  EXPECT_EQ(auth.Bonus, 5u);
  // Another level changes nothing but stops the timer.
  p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:7;"));
  // Still level 2's figures: an unknown level is accepted without an exception and leaves limiter
  // and black list as they were, while the timer stops and the name is empty.
  EXPECT_EQ(L.NombreSignalerPresenceParSecondeMaximum(), 200u);
  EXPECT_EQ(B.LimiteBlackListage[1], 500u);
  EXPECT_FALSE(p->TimerJournal.Active());
  EXPECT_TRUE(NomNiveauSecurite(7).isEmpty());
}

TEST_F(ParametreSecurite, SettingsRoundTripThroughTheSettingsFile) {
  {
    auto p = Demarrer();
    p->SetParametres(TexteExemple);
    p->SetModeMachine(true);
    EXPECT_EQ(p->NiveauSecurite, 4);
    EXPECT_FALSE(B.GererParInterdiction);
    EXPECT_TRUE(B.FiltrageDesApplications);
    // The interval (two bound records) and the ban (one record, not an interval).
    EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 3u);
    bool interdiction = false;
    for (auto it = B.TablePrivilegeIP().IndexRegles->Iterateur(); it.Suivant();)
      interdiction |= it.Courant().Privilege == ParametreSecuriteClientServeur_AdresseServeurHttp &&
                      it.Courant().Interdiction == ParametreSecuriteClientServeur_AdresseClient;
    EXPECT_TRUE(interdiction);
  }
  const QByteArray fichier = Lire(FichierParametres());
  EXPECT_TRUE(fichier.contains(
      "<PARAMETRESSECURITECLIENTSERVEUR VERSION=\"1\"><TOUSPARAMETRES>" + TexteExemple.toUtf8() +
      "</TOUSPARAMETRES><MODEPASDEBLACKLISTAGE>false</MODEPASDEBLACKLISTAGE><MODEMACHINE>true</MODEMACHINE>"
      "</PARAMETRESSECURITECLIENTSERVEUR>"))
      << fichier.toStdString();

  // Fresh instances, so the values checked below can come from the file alone. They are declared
  // before relu and therefore destroyed after it.
  TClassBlackListageClientServeur b2;
  TClassLimitationDemandeDePresence l2;
  IPtr<TParametreSecuriteClientServeur> relu(Creer<TParametreSecuriteClientServeur>(Persistance()));
  relu->Initialiser(&b2, &l2);
  relu->Recharger();
  QString texte;
  relu->GetParametres(texte);
  EXPECT_EQ(texte, TexteExemple);
  EXPECT_TRUE(relu->GetModeMachine());
  EXPECT_FALSE(relu->GetModePasDeBlacklistage());
  EXPECT_EQ(relu->NiveauSecurite, 4);
  EXPECT_FALSE(b2.BLackListageUniquementParIP);
  // Level 4's machine limit of 300 times ten, which shows that the saved machine mode was applied
  // along with the level.
  EXPECT_EQ(b2.LimiteBlackListage[0], 3000u);
  EXPECT_EQ(b2.TablePrivilegeIP().NbArticles(), 3u);
  EXPECT_EQ(l2.NombreSignalerPresenceParSecondeMaximum(), 50u);
  EXPECT_EQ(relu->TimerJournal.Intervalle(), 600000);
}

// Applying a text replaces the IP rules even when it holds none, and its items count only under
// the expected version.
TEST_F(ParametreSecurite, ReadingStopsAtTheFirstEmptyItemAndNeedsTheVersion) {
  auto p = Demarrer();
  B.AutorisationIP(QStringLiteral("10.1.1.1"), ParametreSecuriteClientServeur_AdressePrivilegiee);
  p->SetParametres(QStringLiteral("version 1.0;;NiveauSecurite:4;"));
  // The empty item between the two semicolons ended the reading, so level 4 was not reached and
  // level 3's 100 per second stays.
  EXPECT_EQ(p->NiveauSecurite, 3);
  EXPECT_EQ(L.NombreSignalerPresenceParSecondeMaximum(), 100u);
  EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 0u);  // the rules went

  // Another version: rules cleared, level and options unchanged, the text still stored.
  p->SetParametres(QStringLiteral("version 1.0;BOOLEAN:FiltrageDesApplications:1;IP:10.0.0.1::Bidon:;"));
  EXPECT_TRUE(p->FiltrageDesApplications);
  // A rule with its last address missing is not applied as another range (0.0.0.0 to 10.0.0.1).
  EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 0u);
  p->SetParametres(QStringLiteral("version 1.0;IP:010.0.0.1:10.0.0.009:Bidon:;"));
  EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 2u);
  const QString autre = QStringLiteral("version 2.0;NiveauSecurite:1;BOOLEAN:FiltrageDesApplications:0;");
  p->SetParametres(autre);
  // Level 1 and the 0 for FiltrageDesApplications were both skipped because of the 2.0, so the
  // earlier 3 and true remain.
  EXPECT_EQ(p->NiveauSecurite, 3);
  EXPECT_TRUE(p->FiltrageDesApplications);
  EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 0u);
  EXPECT_TRUE(Lire(FichierParametres()).contains("<TOUSPARAMETRES>" + autre.toUtf8()));
}

// Tests the parser alone: the items it returns are counted, and the last one's value compared.
// Keys it does not know are skipped without converting their value, which is why
// 'niveausecurite:x' gives no item and no exception.
TEST_F(ParametreSecurite, ItemReadingTable) {
  struct TCas {
    const char* Texte;
    size_t Nombre;
    int32_t Valeur;  // of the last item
  };
  const TCas cas[] = {
      {"version 1.0;NiveauSecurite:4", 1, 4},
      {"version 1.0;NiveauSecurite:-2;", 1, -2},
      {"version 1.0;BOOLEAN:GererParInterdiction:256;", 1, 256},  // low byte 0: false
      {"version 1.0;Autre:1;NiveauSecurite:2;", 1, 2},           // other keys ignored
      {"version 1.0;niveausecurite:x;", 0, 0},                   // keys keep their case
      {"Version 1.0;NiveauSecurite:x;", 0, 0},                   // not read at all
      {"", 0, 0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Texte);
    const TParametresSecuriteLus lus = LireTexteParametresSecurite(QString::fromUtf8(c.Texte));
    ASSERT_EQ(lus.Elements.size(), c.Nombre);
    if (c.Nombre) {
      EXPECT_EQ(lus.Elements.back().Valeur, c.Valeur);
    }
  }
  // The ban's name matches in lower case, unlike keys. An empty or unknown name becomes
  // ParametreSecuriteClientServeur_Erreur instead of an exception, and a last item without its
  // semicolon is still read.
  const TParametresSecuriteLus regle =
      LireTexteParametresSecurite(QStringLiteral("version 1.0;IP:1.2.3.4:::parametresecuriteclientserveur_adresseclient;"
                                                 "IP:1.2.3.4:5.6.7.8:ParametreSecuriteClientServeur_Inconnue"));
  ASSERT_EQ(regle.Elements.size(), 2u);
  EXPECT_EQ(regle.Elements[0].Privilege, ParametreSecuriteClientServeur_Erreur);
  EXPECT_EQ(regle.Elements[0].Interdiction, ParametreSecuriteClientServeur_AdresseClient);
  EXPECT_EQ(regle.Elements[1].IPFin, QStringLiteral("5.6.7.8"));
  EXPECT_EQ(regle.Elements[1].Privilege, ParametreSecuriteClientServeur_Erreur);
  // Values under a known key must be whole 32-bit integers: text, a missing or empty field, 1.5
  // and 99999999999, which is past 2147483647, all throw. BOOLEAN converts its value even when the
  // option's name is unknown, as with Autre.
  for (const char* faux : {"version 1.0;NiveauSecurite:x;", "version 1.0;NiveauSecurite;",
                           "version 1.0;NiveauSecurite:99999999999;", "version 1.0;BOOLEAN:FiltrageDesApplications:;",
                           "version 1.0;BOOLEAN:Autre:1.5;"})
    EXPECT_THROW((void)LireTexteParametresSecurite(QString::fromUtf8(faux)), EConvertError) << faux;
}

// The valid level 2 comes before the bad 'oui', so applying items while reading them would leave
// level 2 behind. The whole text is converted first, and a failure leaves object, file, rules and
// timer alone.
TEST_F(ParametreSecurite, BadValueIsRefusedBeforeAnythingIsSavedOrChanged) {
  auto p = Demarrer();
  p->SetParametres(TexteExemple);
  const QByteArray avant = Lire(FichierParametres());
  EXPECT_THROW(p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:2;BOOLEAN:GererParInterdiction:oui;")),
               EConvertError);
  QString texte;
  p->GetParametres(texte);
  EXPECT_EQ(texte, TexteExemple);
  EXPECT_EQ(Lire(FichierParametres()), avant);
  EXPECT_EQ(p->NiveauSecurite, 4);
  EXPECT_EQ(L.NombreSignalerPresenceParSecondeMaximum(), 50u);
  EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 3u);
  EXPECT_EQ(p->TimerJournal.Intervalle(), 600000);
}

// A bad stored value must not prevent the start: the load replaces the text by the initial one,
// saves that, and journals the error.
TEST_F(ParametreSecurite, UnreadableStoredTextIsJournalledAndTheInitialSettingsRun) {
  EcrireFichierParametres(
      "<PARAMETRESSECURITECLIENTSERVEUR VERSION=\"1\"><TOUSPARAMETRES>version 1.0;NiveauSecurite:quatre;"
      "</TOUSPARAMETRES><MODEPASDEBLACKLISTAGE>true</MODEPASDEBLACKLISTAGE></PARAMETRESSECURITECLIENTSERVEUR>");
  auto p = Demarrer();  // no exception out of the start-up
  QString texte;
  p->GetParametres(texte);
  EXPECT_EQ(texte, TParametreSecuriteClientServeur::ParametresInitiaux());
  EXPECT_EQ(p->NiveauSecurite, 3);
  EXPECT_TRUE(p->GetModePasDeBlacklistage());  // the other values of the section still count
  EXPECT_EQ(L.NombreSignalerPresenceParSecondeMaximum(), 100u);
  const auto entrees =
      Journaux->EntreesDeTitre(QStringLiteral("Paramètres de sécurité illisibles, paramètres initiaux utilisés"));
  ASSERT_EQ(entrees.size(), 1u);  // once, though the section is read twice at start-up
  EXPECT_TRUE(entrees[0].Detail.contains(QStringLiteral("'quatre' n'est pas une valeur entière correcte")));
  EXPECT_EQ(entrees[0].Categorie, QStringLiteral("Sécurité"));
  // The initial settings were saved in its place: the next start reads them.
  EXPECT_TRUE(Lire(FichierParametres()).contains("<TOUSPARAMETRES>" + texte.toUtf8()));
}

TEST_F(ParametreSecurite, ModesEmptyTheBlackListAndScaleTheLimits) {
  auto p = Demarrer();
  // 3 times 20 points is 60, below the limit of 300: the address has a record without being
  // refused, enough to see the table emptied.
  for (int i = 0; i < 3; ++i)
    B.EnregistrerResultatEvenement(QStringLiteral("Connexion"), QStringLiteral("10.0.0.9"), QString(), true,
                                   QStringLiteral("essai"));
  ASSERT_GT(B.TableIP().NbArticles(), 0u);
  p->SetModeMachine(true);
  EXPECT_EQ(B.TableIP().NbArticles(), 0u);
  EXPECT_FALSE(B.BLackListageUniquementParIP);
  EXPECT_EQ(B.LimiteBlackListage[1], 300u);
  EXPECT_EQ(B.LimiteBlackListage[0], 3000u);
  EXPECT_EQ(EnSecondes(B.DelaiSortieBlackList[0]), 119);

  // This mode multiplies both limits by 1000: 300 becomes 300000 and 3000 becomes 3000000.
  p->SetModePasDeBlacklistage(true);
  EXPECT_TRUE(B.ModePasDeBlacklistage);
  EXPECT_EQ(B.LimiteBlackListage[1], 300000u);
  EXPECT_EQ(B.LimiteBlackListage[0], 3000000u);
  EXPECT_TRUE(Lire(FichierParametres()).contains("<MODEPASDEBLACKLISTAGE>true</MODEPASDEBLACKLISTAGE>"));
  // Level 1 leaves the limits as they are, so each application scales them again: bounded.
  for (int i = 0; i < 4; ++i) p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:1;"));
  // 300000 becomes 300000000 on the first pass; the second would give 300000000000, past the
  // 4294967295 a uint32_t can hold. The limit is held at that maximum instead of wrapping round to
  // a smaller one.
  EXPECT_EQ(B.LimiteBlackListage[1], 0xFFFFFFFFu);
  EXPECT_EQ(B.LimiteBlackListage[0], 0xFFFFFFFFu);
}

// The statistics text is three parts, each a name and a value closed by '?', with ';' after each
// entry of a list. The count of 6 question marks has to hold whatever the parts contain.
TEST_F(ParametreSecurite, StatisticsTextAndStatisticsLog) {
  QLocale::setDefault(QLocale::c());
  auto p = Demarrer();
  QString texte;
  p->GetStatistiques(texte);
  EXPECT_EQ(texte, QStringLiteral("IPPosteConnecte??PosteConnecteIdentifie??DateHeureSaturation??"));

  IPtr<FauxPostesConnectes> postes(Creer<FauxPostesConnectes>());
  // '?' and ';' inside a name would be taken for separators, so each is expected to come back as a
  // space.
  postes->Postes = {QStringLiteral("poste?1;x (10.0.0.1)"), QStringLiteral("poste2 (10.0.0.2)")};
  p->AttacherPostesConnectes(postes.get());
  // The clock does not move, so 200 calls fall in the same second against a maximum of 100 and
  // cause a saturation.
  for (int i = 0; i < 200; ++i) (void)L.AutoriserSignalerPresence();
  p->GetStatistiques(texte);
  EXPECT_TRUE(texte.startsWith(QStringLiteral(
      "IPPosteConnecte??PosteConnecteIdentifie?poste 1 x (10.0.0.1);poste2 (10.0.0.2);?DateHeureSaturation?")))
      << texte.toStdString();
  EXPECT_EQ(texte.count(u'?'), 6);
  // A machine identity is peer text too, in the black list's part.
  B.BLackListageUniquementParIP = false;
  B.DeclarerEvenement(QStringLiteral("Sonde"), true, true, 1, 0);
  B.EnregistrerResultatEvenement(QStringLiteral("Sonde"), QStringLiteral("10.0.0.3"), QStringLiteral("m?a;b"), true,
                                 QString());
  p->GetStatistiques(texte);
  EXPECT_EQ(texte.count(u'?'), 6) << texte.toStdString();
  EXPECT_TRUE(texte.contains(QStringLiteral(";m a b;"))) << texte.toStdString();

  QString nom;
  p->GetNomLogStatistiques(nom);
  EXPECT_EQ(nom, QStringLiteral("ConnexionsTCP"));
  QString chemin;
  p->GetCheminLogStatistiques(chemin);
  // The clock says the 15th and the path names the 14th: statistics point to the previous day's
  // log, which gets no more blocks.
  EXPECT_EQ(chemin, DossierLog() + QStringLiteral("/2026-03-14.log"));
  auto* fournisseur = static_cast<IFournisseurLogStatistiques*>(p.get());
  QString cheminInterface;
  fournisseur->GetCheminLogStatistiques(cheminInterface);
  EXPECT_EQ(cheminInterface, chemin);
}

TEST_F(ParametreSecurite, ConnectionLogOneBlockPerTickHeadOncePerDay) {
  auto p = Demarrer();
  IPtr<FauxPostesConnectes> postes(Creer<FauxPostesConnectes>());
  postes->Postes = {QStringLiteral("<script>x</script> & \"poste\" (10.0.0.1)")};
  p->AttacherPostesConnectes(postes.get());
  for (int i = 0; i < 200; ++i) (void)L.AutoriserSignalerPresence();  // one saturation
  const QString jour1 = DossierLog() + QStringLiteral("/2026-03-15.log");
  const QString jour2 = DossierLog() + QStringLiteral("/2026-03-16.log");

  // One millisecond short of level 3's interval, then exactly on it, which fixes the tick at
  // 22:30.
  Horloge->Avancer(1800000 - 1);
  EXPECT_FALSE(QFile::exists(jour1));
  Horloge->Avancer(1);  // 22:30
  const QByteArray premier = Lire(jour1);
  // The three bytes EF BB BF are the UTF-8 byte order mark; they belong at the start of a file, so
  // an appended block must not repeat them.
  const QByteArray entete =
      "\xEF\xBB\xBF<HTML>\r\n<head>\r\n <style>\r\n"
      ".body {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px;}\r\n";
  EXPECT_TRUE(premier.startsWith(entete)) << premier.left(200).toStdString();
  EXPECT_TRUE(premier.contains("</style>\r\n</head>\r\n<BODY class=body>\r\n"
                               "Suivi des connexions du 2026-03-15<BR><BR>\r\n"
                               "<br><hr align=\"left\" width=\"800px\">22:30:00<br>\r\n"
                               "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>"));
  // The literal is cut after \xA9 because a hex escape takes as many hex digits as follow, and the
  // 'e' of 'es' is one.
  EXPECT_TRUE(premier.contains(
      "<table><tr><td width=440px class=body valign=\"top\">Adresses IP connect\xC3\xA9""es\r\n"));
  EXPECT_TRUE(premier.contains("Postes connect\xC3\xA9s identifi\xC3\xA9s<BR>&lt;script&gt;x&lt;/script&gt; "
                               "&amp; &quot;poste&quot; (10.0.0.1)\r\n</td></tr></table>\r\n"));
  EXPECT_FALSE(premier.contains("<script>"));
  EXPECT_TRUE(premier.endsWith("</td></tr></table>\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(jour1).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  Horloge->Avancer(1800000);  // 23:00
  Horloge->Avancer(1800000);  // 23:30
  const QByteArray troisieme = Lire(jour1);
  EXPECT_EQ(troisieme.count("Suivi des connexions du"), 1);
  EXPECT_EQ(troisieme.count("\xEF\xBB\xBF"), 1);
  EXPECT_EQ(troisieme.count("<br><hr align="), 3);
  // The first content is unchanged at the front, so later blocks are added after it.
  EXPECT_TRUE(troisieme.startsWith(premier));
  EXPECT_TRUE(troisieme.contains("800px\">23:30:00<br>"));

  Horloge->Avancer(1800000);  // midnight: a new file
  // 23:30 plus 30 minutes is 00:00 on the 16th, and the tick's own date picks the file, so the
  // first day's log stays as it was.
  EXPECT_EQ(Lire(jour1), troisieme);
  const QByteArray lendemain = Lire(jour2);
  EXPECT_TRUE(lendemain.startsWith(entete));
  EXPECT_EQ(lendemain.count("Suivi des connexions du 2026-03-16<BR><BR>"), 1);
  EXPECT_EQ(lendemain.count("<br><hr align="), 1);

  // Level 4: every 10 minutes; level 1 stops the log.
  p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:4;"));
  Horloge->Avancer(600000);
  EXPECT_EQ(Lire(jour2).count("<br><hr align="), 2);
  p->SetParametres(QStringLiteral("version 1.0;NiveauSecurite:1;"));
  // An hour would hold six ticks at level 4's rate; the count stays at 2.
  Horloge->Avancer(3600000);
  EXPECT_EQ(Lire(jour2).count("<br><hr align="), 2);
  EXPECT_TRUE(Journaux->Entrees.empty() ||
              Journaux->EntreesDeTitre(QStringLiteral("Journal des connexions non écrit")).empty());
}

// The day's file name is taken by a link to another file; the write has to fail and leave the
// target intact, and the tick turns the failure into a journal entry.
TEST_F(ParametreSecurite, ConnectionLogNeverFollowsASymbolicLink) {
  auto p = Demarrer();
  const QString cible = Contexte.Dossier(QStringLiteral("cible.txt"));
  {
    QFile f(cible);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("intact");
  }
  QDir().mkpath(DossierLog());
  const QString jour = DossierLog() + QStringLiteral("/2026-03-15.log");
  ASSERT_TRUE(QFile::link(cible, jour));
  Horloge->Avancer(1800000);
  EXPECT_EQ(Lire(cible), QByteArray("intact"));
  auto erreurs = Journaux->EntreesDeTitre(QStringLiteral("Journal des connexions non écrit"));
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_TRUE(erreurs[0].Detail.contains(QStringLiteral("lien symbolique"))) << erreurs[0].Detail.toStdString();

  // A linked folder is refused the same way.
  ASSERT_TRUE(QFile::remove(jour));
  ASSERT_TRUE(QDir(DossierLog()).removeRecursively());
  QDir().mkpath(Contexte.Dossier(QStringLiteral("ailleurs")));
  ASSERT_TRUE(QFile::link(Contexte.Dossier(QStringLiteral("ailleurs")), DossierLog()));
  // Called directly, the method lets its exception out; through the timer the same kind of failure
  // was journalled.
  EXPECT_THROW(p->EcrireJournalConnexions(), EInOutError);
  EXPECT_TRUE(QDir(Contexte.Dossier(QStringLiteral("ailleurs"))).isEmpty());

  // Once the link is gone, the next tick writes.
  ASSERT_TRUE(QFile::remove(DossierLog()));
  // The timer is still running after the failed tick: 22:30 plus 30 minutes is 23:00, the same
  // day, so the same file name is expected in a folder created anew.
  Horloge->Avancer(1800000);
  EXPECT_TRUE(Lire(jour).contains("Suivi des connexions du 2026-03-15"));
}

TEST_F(ParametreSecurite, ConnectionLogFolderThatCannotBeCreatedEndsTheTickOnly) {
  auto p = Demarrer();
  {
    QFile f(Contexte.Dossier(QStringLiteral("donnees/journaux")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // a file where the folder should be
  }
  Horloge->Avancer(1800000);
  // The failure ends this tick with one journal entry and the timer stays active, so a later tick
  // can try again.
  EXPECT_EQ(Journaux->EntreesDeTitre(QStringLiteral("Journal des connexions non écrit")).size(), 1u);
  EXPECT_TRUE(p->TimerJournal.Active());
}
