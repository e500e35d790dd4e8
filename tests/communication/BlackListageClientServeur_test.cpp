/*
 * Checks how a security black list scores network events per address and per machine, refuses
 * those that reach a limit, and lets them back after a delay. Tests feed failures and successes
 * through the fixture, move a manual clock forward, then compare the admission answer, the stored
 * entry and the faked log. Time passes only when a test advances the clock, so delays are tested
 * to the millisecond. The middle tests cover address rules, eviction and idleness; the last ones
 * cover application filtering and the text and HTML displays. Expected scores follow from the
 * event weights, so changing a weight or limit shifts many numbers here.
 */
#include "communication/security/BlackListageClientServeur.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"

namespace {

// Clock steps are in milliseconds, so a bare Avancer(1) is the smallest step and serves to cross a
// limit by 1 ms.
constexpr int64_t Seconde = 1000;
constexpr int64_t Minute = 60 * Seconde;
const QString Connexion = QStringLiteral("Connexion");
const QString Authentification = QStringLiteral("Authentification");
const QString Identification = QStringLiteral("Identification");
// The text carries an accent that the identifier lacks. The strings must match the declared event
// names, because an unknown name scores nothing.
const QString EchangeDonnees = QStringLiteral("EchangeDonnées");

// A TDateTime counts days, so 59 s is 59/86400 and comes back as 59000. Rounding is needed because
// the fraction is inexact and truncation could give 58999.
int64_t EnMs(TDateTime t) { return std::llround(t * 86400000.0); }

// GoogleTest builds a new fixture for each test, so scores, rules and log entries don't carry over
// from one test to the next.
class BlackListage : public ::testing::Test {
 protected:
  // FLocale is initialised before this body runs, so it holds the previous default locale, which
  // the destructor puts back. The C locale keeps formatted text independent of the host.
  BlackListage() { QLocale::setDefault(QLocale::c()); }
  ~BlackListage() override { QLocale::setDefault(FLocale); }

  // Every answer is asked twice: for the address's text, and for the address as the sockets
  // give it (what the server asks on every read), which must answer the same.
  bool Autoriser(const QString& ip, const QString& machine = QString()) {
    // Both delays start at -1, a value no real delay has, so a call that left its output untouched
    // would show up when the two are compared.
    TDateTime delai = -1;
    const bool admis = B.AutoriserEvenement(ip, machine, delai);
    // Text that does not parse has no socket form, so only the text question is asked. The second
    // question sees whatever the first one changed, such as an entry just released or forgotten.
    if (const std::optional<TIPAddress> a = TIPAddress::Parse(ip)) {
      TDateTime delaiAdresse = -1;
      EXPECT_EQ(B.AutoriserAdresse(a->Address(), machine, delaiAdresse), admis) << ip.toStdString();
      EXPECT_EQ(delaiAdresse, delai) << ip.toStdString();
    }
    return admis;
  }
  // The default reason is the text expected in the log detail. The machine defaults to a non-empty
  // name, so tests that score by machine get a machine entry when the event counts for machines.
  void Echec(const QString& evenement, const QString& ip, const QString& machine = QStringLiteral("poste"),
             const QString& raison = QStringLiteral("Connexion Client")) {
    B.EnregistrerResultatEvenement(evenement, ip, machine, true, raison);
  }
  void Succes(const QString& evenement, const QString& ip, const QString& machine = QStringLiteral("poste")) {
    B.EnregistrerResultatEvenement(evenement, ip, machine, false, evenement);
  }
  // The entry of an address (empty identity) or a machine; a default record when none.
  TypeBlackListageCSIP Entree(const QString& ip, const QString& machine = QString()) {
    // ChercherEntree answers 0 when nothing matches. The result is returned by value, so it is a
    // snapshot and must be fetched again after each event. A score of 0 may also mean there is no
    // entry; use Existe to tell the two apart.
    const uint32_t n = B.TableIP().ChercherEntree(TClassBlackListageClientServeur::DecomposerIP(ip), machine);
    return n ? B.TableIP().Enregistrement(n) : TypeBlackListageCSIP{};
  }
  bool Existe(const QString& ip, const QString& machine = QString()) {
    return B.TableIP().ChercherEntree(TClassBlackListageClientServeur::DecomposerIP(ip), machine) != 0;
  }
  // Black-lists by machine as well: the address needs ten times the machine's limit.
  void ParMachine() {
    B.BLackListageUniquementParIP = false;
    // In both pairs the first value is for the address and the second for the machine: 3000 and
    // 300 points, 119 s and 59 s. One 500-point failure therefore lists the machine but not its
    // address.
    B.LimiteBlackListage = {3000, 300};
    B.DelaiSortieBlackList = {119.0 / 86400, 59.0 / 86400};
  }

  // Members are built in this order and destroyed in reverse, so the manual clock and the fake
  // logs are in place for the whole life of B.
  QLocale FLocale;
  // The displays print event times, so their expected 08:00:00 and 08:00:05 come from this
  // starting hour.
  THorlogeManuelleInstallee Horloge{QDateTime(QDate(2026, 3, 5), QTime(8, 0))};
  TJournauxFauxInstalles Journaux;
  TClassBlackListageClientServeur B;
};

// A server whose security parameters are not applied yet runs at the medium level by address
// only: limit 300, "Connexion" 20 points, exit after 59 s with 200 points.
TEST_F(BlackListage, FifteenUnauthenticatedConnectionsBlackListTheAddressUntilTheExitDelay) {
  EXPECT_TRUE(B.BLackListageUniquementParIP);
  EXPECT_EQ(B.LimiteNombreEnregistrementBlackList, 500u);
  const QString ip = QStringLiteral("10.0.0.7");
  // 15 failures of 20 points make 300, and reaching the limit is enough to be listed. At i = 14
  // the score is 280 and the address is still admitted.
  for (int i = 1; i <= 15; ++i) {
    ASSERT_TRUE(Autoriser(ip, QStringLiteral("poste"))) << i;
    Echec(Connexion, ip);
    EXPECT_EQ(Entree(ip).EnBlacklist, i == 15) << i;
    Horloge->Avancer(100);
  }
  EXPECT_EQ(Entree(ip).PointBlackList, 300u);
  EXPECT_EQ(Entree(ip).NombreEntreeEnBlackList, 1u);
  EXPECT_FALSE(Existe(ip, QStringLiteral("poste")));  // by address only

  TDateTime delai = 0;
  EXPECT_FALSE(B.AutoriserEvenement(ip, QStringLiteral("poste"), delai));
  // 100 ms have already passed since the listing, yet the full 59 s is answered: the delay is the
  // configured one, not the time left.
  EXPECT_EQ(EnMs(delai), 59 * Seconde);
  EXPECT_TRUE(Autoriser(QStringLiteral("10.0.0.8")));  // another address is not concerned

  const auto entrees = Journaux->EntreesDeTitre(QStringLiteral("Blacklistage"));
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_EQ(entrees[0].Categorie, QStringLiteral("Sécurité"));
  EXPECT_EQ(entrees[0].Genre, QStringLiteral("Informations"));
  // The double space after "poste" is where the machine name would go; it is empty because the
  // address itself was listed.
  EXPECT_EQ(entrees[0].Detail,
            QStringLiteral("Connexion Client (ceci concerne le poste  d'adresse IP 10.0.0.7"));
  EXPECT_EQ(entrees[0].Niveau, 1);

  // Failures while listed change neither the score nor the date: the exit still comes 59 s
  // after the event that listed the address.
  Horloge->Avancer(20 * Seconde - 100);
  Echec(EchangeDonnees, ip);
  EXPECT_EQ(Entree(ip).PointBlackList, 300u);
  Horloge->Avancer(39 * Seconde);
  EXPECT_FALSE(Autoriser(ip));
  Horloge->Avancer(1);
  EXPECT_TRUE(Autoriser(ip));
  EXPECT_EQ(Entree(ip).PointBlackList, 200u);
  const auto sorties = Journaux->EntreesDeTitre(QStringLiteral("Déblacklistage"));
  // Autoriser asks twice, so a single entry also shows that the second question does not release
  // the address again.
  ASSERT_EQ(sorties.size(), 1u);
  EXPECT_EQ(sorties[0].Detail,
            QStringLiteral("Délai de blacklistage dépassé (ceci concerne le poste  d'adresse IP 10.0.0.7"));

  // Further failures count from the exit value.
  for (int i = 0; i < 4; ++i) Echec(Connexion, ip);
  EXPECT_TRUE(Autoriser(ip));
  Echec(Connexion, ip);
  EXPECT_FALSE(Autoriser(ip));
  EXPECT_EQ(Entree(ip).NombreEntreeEnBlackList, 2u);
}

TEST_F(BlackListage, OneMalformedFrameBlackListsAtOnce) {
  const QString ip = QStringLiteral("172.16.3.4");
  // This event weighs 500 points, above the limit of 300, so no earlier score is needed.
  Echec(EchangeDonnees, ip, QStringLiteral("poste"), QStringLiteral("Trame invalide"));
  EXPECT_FALSE(Autoriser(ip));
  EXPECT_EQ(Entree(ip).PointBlackList, 500u);
  EXPECT_EQ(Journaux->EntreesDeTitre(QStringLiteral("Blacklistage")).size(), 1u);
}

TEST_F(BlackListage, SuccessGivesPointsBackDownToZeroAndUndeclaredEventsAreIgnored) {
  const QString ip = QStringLiteral("10.1.1.1");
  // 14 × 20 = 280, less 20 for the successful authentication, gives 260.
  for (int i = 0; i < 14; ++i) Echec(Connexion, ip);
  Succes(Authentification, ip);
  EXPECT_EQ(Entree(ip).PointBlackList, 260u);
  Echec(Connexion, ip);
  EXPECT_TRUE(Autoriser(ip));  // 280: the authentication's bonus kept it below the limit

  const QString autre = QStringLiteral("10.1.1.2");
  Echec(Connexion, autre);
  Succes(Authentification, autre);
  // The first success already brings 20 down to 0. The second would go below zero, and the score
  // must stop there.
  Succes(Authentification, autre);
  EXPECT_EQ(Entree(autre).PointBlackList, 0u);

  // Names compare without regard to case; an unknown name does nothing.
  Echec(QStringLiteral("CONNEXION"), autre);
  EXPECT_EQ(Entree(autre).PointBlackList, 20u);
  // The count is taken first to show that an unknown event does not even create an entry for its
  // address.
  const uint32_t avant = B.TableIP().NbArticles();
  Echec(QStringLiteral("Inconnu"), QStringLiteral("10.9.9.9"));
  EXPECT_EQ(B.TableIP().NbArticles(), avant);

  // Redeclaring an event replaces its weights.
  B.DeclarerEvenement(QStringLiteral("connexion"), false, true, 7, 0);
  EXPECT_EQ(B.TableEvenements().NbArticles(), 5u);
  Echec(Connexion, autre);
  EXPECT_EQ(Entree(autre).PointBlackList, 27u);

  // An address text that does not parse is scored as 0.0.0.0.
  Echec(Connexion, QStringLiteral("pas une adresse"));
  EXPECT_EQ(Entree(QStringLiteral("0.0.0.0")).PointBlackList, 7u);
}

TEST_F(BlackListage, PrivilegedAddressIsResetToZeroAndNeverListed) {
  const QString ip = QStringLiteral("192.168.0.5");
  Echec(Connexion, ip);
  EXPECT_EQ(Entree(ip).PointBlackList, 20u);
  // The 20 points scored before the privilege was given must go too, which is why a failure comes
  // first.
  B.AutorisationIP(ip, ParametreSecuriteClientServeur_AdressePrivilegiee);
  for (int i = 0; i < 5; ++i) Echec(EchangeDonnees, ip);
  EXPECT_TRUE(Autoriser(ip));
  EXPECT_EQ(Entree(ip).PointBlackList, 0u);
  EXPECT_FALSE(Entree(ip).EnBlacklist);
  // Five failures of 500 points would each have listed an ordinary address; here neither a listing
  // nor a release is logged.
  EXPECT_TRUE(Journaux->Entrees.empty());
  // A neighbour is not privileged.
  Echec(EchangeDonnees, QStringLiteral("192.168.0.6"));
  EXPECT_FALSE(Autoriser(QStringLiteral("192.168.0.6")));
}

TEST_F(BlackListage, DisabledBlackListResetsScoresAndAdmitsEveryone) {
  B.DesactiverLaBlackListe = true;
  const QString ip = QStringLiteral("10.2.2.2");
  for (int i = 0; i < 3; ++i) Echec(EchangeDonnees, ip);
  EXPECT_TRUE(Autoriser(ip));
  // The entry is still created while the list is disabled. Without this check, the zero score
  // below could simply come from the default record.
  EXPECT_TRUE(Existe(ip));
  EXPECT_EQ(Entree(ip).PointBlackList, 0u);
}

TEST_F(BlackListage, ManagementByInterdictionRefusesOnlyForbiddenAddresses) {
  // Both bounds belong to the interval, hence the checks on .1 and .9, with .10 just outside. An
  // address without a rule is admitted in this mode.
  B.AutorisationPlageIP(QStringLiteral("10.5.0.1"), QStringLiteral("10.5.0.9"),
                        ParametreSecuriteClientServeur_AdresseInderdite);
  EXPECT_FALSE(Autoriser(QStringLiteral("10.5.0.1")));
  EXPECT_FALSE(Autoriser(QStringLiteral("10.5.0.5")));
  EXPECT_FALSE(Autoriser(QStringLiteral("10.5.0.9")));
  EXPECT_TRUE(Autoriser(QStringLiteral("10.5.0.10")));
  EXPECT_TRUE(Autoriser(QStringLiteral("8.8.8.8")));
  B.EffacerIP();
  EXPECT_TRUE(Autoriser(QStringLiteral("10.5.0.5")));
  EXPECT_EQ(B.TablePrivilegeIP().NbArticles(), 0u);
}

TEST_F(BlackListage, ManagementByAuthorisationAdmitsOnlyListedAddresses) {
  B.GererParInterdiction = false;
  EXPECT_FALSE(Autoriser(QStringLiteral("192.168.1.15")));  // no rule: every address refused
  // The bounds high first.
  B.AutorisationPlageIP(QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.10"),
                        ParametreSecuriteClientServeur_AdresseControlee);
  B.AutorisationIP(QStringLiteral("10.0.0.1"), ParametreSecuriteClientServeur_AdressePrivilegiee);
  struct Cas {
    const char* ip;
    bool admis;
  };
  for (const Cas& c : {Cas{"192.168.1.10", true}, Cas{"192.168.1.15", true}, Cas{"192.168.1.20", true},
                       Cas{"192.168.1.21", false}, Cas{"192.168.1.9", false}, Cas{"192.168.2.15", false},
                       Cas{"10.0.0.1", true}, Cas{"10.0.0.2", false}, Cas{"0.0.0.0", false},
                       Cas{"255.255.255.255", false}, Cas{"n'importe quoi", false}})
    EXPECT_EQ(Autoriser(QString::fromUtf8(c.ip)), c.admis) << c.ip;
  // A controlled address is still black-listed; a privileged one never is.
  Echec(EchangeDonnees, QStringLiteral("192.168.1.15"));
  EXPECT_FALSE(Autoriser(QStringLiteral("192.168.1.15")));
  Echec(EchangeDonnees, QStringLiteral("10.0.0.1"));
  EXPECT_TRUE(Autoriser(QStringLiteral("10.0.0.1")));
}

TEST_F(BlackListage, IntervalGivenHighBoundFirstBuildsTheSameRule) {
  TClassBlackListageClientServeur basHaut;
  basHaut.AutorisationPlageIP(QStringLiteral("10.0.5.200"), QStringLiteral("10.1.2.3"),
                              ParametreSecuriteClientServeur_AdresseControlee);
  B.AutorisationPlageIP(QStringLiteral("10.1.2.3"), QStringLiteral("10.0.5.200"),
                        ParametreSecuriteClientServeur_AdresseControlee);
  // Writes each rule as one line, in index order, so that two rule tables can be compared and a
  // mismatch read directly. The flags Debut and Fin print side by side.
  const auto regles = [](TClassBlackListageClientServeur& b) {
    QStringList r;
    auto it = b.TablePrivilegeIP().IndexRegles->Iterateur();
    while (it.Suivant()) {
      const auto& e = it.Courant();
      r << QStringLiteral("%1.%2.%3.%4 %5%6 fin=%7 %8/%9")
               .arg(e.IP_1)
               .arg(e.IP_2)
               .arg(e.IP_3)
               .arg(e.IP_4)
               .arg(e.Debut)
               .arg(e.Fin)
               .arg(e.NumeroFinIntervalle)
               .arg(e.Privilege)
               .arg(e.Interdiction);
    }
    return r;
  };
  EXPECT_EQ(regles(B), regles(basHaut));
  // "01" marks the record that ends the interval and "10" the one that starts it. The start
  // carries the end's number in fin, while the end itself has 0.
  EXPECT_EQ(regles(B), (QStringList{"10.1.2.3 01 fin=0 2/0", "10.0.5.200 10 fin=1 2/1"}));
  EXPECT_TRUE(B.TableHashCodingIP() == basHaut.TableHashCodingIP());

  // The filter only passes addresses whose every octet lies between the bounds' octets.
  B.GererParInterdiction = false;
  for (const auto& [ip, admis] : std::initializer_list<std::pair<const char*, bool>>{
           {"10.0.5.200", true}, {"10.1.2.3", true}, {"10.0.255.1", false}, {"10.0.4.100", false}})
    EXPECT_EQ(Autoriser(QString::fromLatin1(ip)), admis) << ip;
}

TEST_F(BlackListage, FiveHundredAndFirstEntryMakesTheOldestDisappear) {
  // Spreads the index over two octets so each entry has its own address: 500 gives 10.1.244.1.
  const auto ip = [](int i) { return QStringLiteral("10.%1.%2.1").arg(i / 256).arg(i % 256); };
  Echec(EchangeDonnees, ip(0));  // the oldest goes even when it is black-listed
  for (int i = 1; i < 500; ++i) {
    // One millisecond between events gives each entry its own date, so there is no doubt about
    // which is the oldest.
    Horloge->Avancer(1);
    Echec(Connexion, ip(i));
  }
  // The table may hold exactly 500 entries; only the next new address pushes one out.
  EXPECT_EQ(B.TableIP().NbArticles(), 500u);
  EXPECT_TRUE(Existe(ip(0)));
  Horloge->Avancer(1);
  Echec(Connexion, ip(500));
  EXPECT_EQ(B.TableIP().NbArticles(), 500u);
  EXPECT_FALSE(Existe(ip(0)));
  EXPECT_TRUE(Existe(ip(1)));
  EXPECT_TRUE(Existe(ip(500)));
  EXPECT_TRUE(Autoriser(ip(0)));  // forgotten with its black-listing
}

TEST_F(BlackListage, IdleEntriesAreForgottenAfterThePermanenceDelay) {
  const QString ip = QStringLiteral("10.3.3.3");
  Echec(Connexion, ip);
  // At exactly 31 minutes of idleness the purge keeps the entry; 1 ms later it is forgotten.
  Horloge->Avancer(31 * Minute);
  B.PurgerBlackList();
  EXPECT_TRUE(Existe(ip));
  Horloge->Avancer(1);
  EXPECT_TRUE(Autoriser(QStringLiteral("10.3.3.4")));  // any check forgets the oldest idle entry
  EXPECT_FALSE(Existe(ip));
}

TEST_F(BlackListage, ByAddressOnlyNoMachineEntryAndTheMachineDelayIsAnswered) {
  B.DelaiSortieBlackList = {120.0 / 86400, 30.0 / 86400};
  const QString ip = QStringLiteral("10.4.4.4");
  for (const QString& e :
       {Connexion, QStringLiteral("IdentificationMachine"), Identification, Authentification})
    Echec(e, ip, QStringLiteral("poste"));
  EXPECT_EQ(B.TableIP().NbArticles(), 1u);
  // Connexion gives 20, Identification and Authentification 100 each, which makes 220. That is
  // under 300, so the address is still admitted below.
  EXPECT_EQ(Entree(ip).PointBlackList, 220u);  // the machine-only event scores nothing
  TDateTime delai = 0;
  // A delay is answered even when the event is admitted. Naming a machine gives the machine's 30 s
  // although the list works by address only; an empty name gives the address's 120 s.
  EXPECT_TRUE(B.AutoriserEvenement(ip, QStringLiteral("poste"), delai));
  EXPECT_EQ(EnMs(delai), 30 * Seconde);
  EXPECT_TRUE(B.AutoriserEvenement(ip, QString(), delai));
  EXPECT_EQ(EnMs(delai), 120 * Seconde);
}

TEST_F(BlackListage, MachineEntriesGiveTheirScoreBackToTheirAddress) {
  ParMachine();
  const QString ip = QStringLiteral("10.6.6.6");
  const QString poste = QStringLiteral("Poste-12");
  // 3 × 100 = 300 reaches the machine's limit, while the same 300 points leave the address far
  // from its 3000.
  for (int i = 0; i < 3; ++i) Echec(Identification, ip, poste, QStringLiteral("Identification"));
  EXPECT_TRUE(Entree(ip, poste).EnBlacklist);
  EXPECT_EQ(Entree(ip).PointBlackList, 300u);
  EXPECT_FALSE(Entree(ip).EnBlacklist);
  EXPECT_FALSE(Existe(ip, QStringLiteral("poste-12")));  // identities compare with regard to case
  EXPECT_FALSE(Autoriser(ip, poste));
  EXPECT_TRUE(Autoriser(ip, QStringLiteral("Poste-13")));
  EXPECT_TRUE(Autoriser(ip));
  const auto entree = Journaux->EntreesDeTitre(QStringLiteral("Blacklistage"));
  ASSERT_EQ(entree.size(), 1u);
  EXPECT_EQ(entree[0].Detail,
            QStringLiteral("Identification (ceci concerne le poste Poste-12 d'adresse IP 10.6.6.6"));

  // Leaving the list: the machine keeps the exit value, its address loses the difference.
  Horloge->Avancer(59 * Seconde + 1);
  EXPECT_TRUE(Autoriser(ip, poste));
  EXPECT_EQ(Entree(ip, poste).PointBlackList, 200u);
  // The machine drops from 300 to 200, and those 100 points are also taken off its address.
  EXPECT_EQ(Entree(ip).PointBlackList, 200u);
  const auto sortie = Journaux->EntreesDeTitre(QStringLiteral("Déblacklistage"));
  ASSERT_EQ(sortie.size(), 1u);
  EXPECT_TRUE(sortie[0].Detail.contains(QStringLiteral("poste Poste-12 d'adresse")));

  // Forgotten by idleness, the machine gives its score back to its address.
  Horloge->Avancer(10 * Minute);
  Echec(Connexion, ip, poste);  // the address only: 220
  // With the 10 minutes before, the machine has been idle for over 31 minutes and is forgotten.
  // The address had an event 21 minutes ago, so it stays and loses the machine's 200 points: 220 -
  // 200 = 20.
  Horloge->Avancer(21 * Minute + 1);
  EXPECT_TRUE(Autoriser(QStringLiteral("10.9.9.9")));  // any check forgets the oldest idle entry
  EXPECT_FALSE(Existe(ip, poste));
  EXPECT_EQ(Entree(ip).PointBlackList, 20u);
}

TEST_F(BlackListage, PurgeReleasesListedMachinesWithoutRefreshingTheAddress) {
  ParMachine();
  const QString ip = QStringLiteral("10.7.7.7");
  Echec(EchangeDonnees, ip, QStringLiteral("m"));  // machine 500 listed, address 500
  const TDateTime dateAdresse = Entree(ip).DateDeDernierEvenement;
  Horloge->Avancer(60 * Seconde);
  B.PurgerBlackList();
  EXPECT_FALSE(Entree(ip, QStringLiteral("m")).EnBlacklist);
  EXPECT_EQ(Entree(ip, QStringLiteral("m")).PointBlackList, 200u);
  EXPECT_EQ(Entree(ip).PointBlackList, 200u);
  // Being released by the purge is not an event of the address. If it refreshed the date, purging
  // would keep idle addresses in the table longer.
  EXPECT_EQ(Entree(ip).DateDeDernierEvenement, dateAdresse);
  const auto sortie = Journaux->EntreesDeTitre(QStringLiteral("Déblacklistage"));
  ASSERT_EQ(sortie.size(), 1u);
  // The logged reason differs from the one written when a check finds the delay over, so the log
  // shows which path released the machine.
  EXPECT_TRUE(sortie[0].Detail.startsWith(QStringLiteral("Purge de la blacklist (")));

  // Forgotten by the purge, the machine gives its score back to its address.
  Echec(Connexion, ip, QStringLiteral("m"));  // the address only: 220
  // Added to the earlier 60 s, this is 31 minutes and 1 ms after the machine's last event, so its
  // release must not have restarted its idle time. The address scored at 60 s and is kept.
  Horloge->Avancer(30 * Minute + 1);
  B.PurgerBlackList();
  EXPECT_FALSE(Existe(ip, QStringLiteral("m")));
  EXPECT_EQ(Entree(ip).PointBlackList, 20u);
  B.EffacerBlacklist();
  EXPECT_EQ(B.TableIP().NbArticles(), 0u);
}

TEST_F(BlackListage, ApplicationChecksFollowKindsAndBans) {
  const QString ip = QStringLiteral("10.8.0.1");
  // The ban pairs a kind of address with an application: privileged addresses may not act as
  // clients. It has no effect until filtering is switched on.
  B.InterdictionApplication(ParametreSecuriteClientServeur_AdressePrivilegiee,
                            ParametreSecuriteClientServeur_AdresseClient);
  B.AutorisationIP(ip, ParametreSecuriteClientServeur_AdressePrivilegiee);
  B.AutorisationIP(QStringLiteral("10.8.0.2"), ParametreSecuriteClientServeur_AdresseServeurHttp);
  // Filtering off: everything is allowed.
  EXPECT_TRUE(B.EstUneIPClientAutorise(ip));
  EXPECT_TRUE(B.EstUneIPServeurHttpAutorise(ip));

  B.FiltrageDesApplications = true;
  EXPECT_FALSE(B.EstUneIPClientAutorise(ip));
  EXPECT_TRUE(B.EstUneIPClientAutorise(QStringLiteral("10.8.0.2")));
  // Being privileged is not enough here: the HTTP server check wants an address declared for that
  // kind. The server and web service checks below admit the same address without such a
  // declaration.
  EXPECT_FALSE(B.EstUneIPServeurHttpAutorise(ip));
  EXPECT_TRUE(B.EstUneIPServeurHttpAutorise(QStringLiteral("10.8.0.2")));
  EXPECT_TRUE(B.EstUneIPServeurAutorise(ip));
  EXPECT_TRUE(B.EstUneIPServiceWebAutorise(ip));
  // Relays, like web publication, only from the addresses allowed for relays.
  EXPECT_FALSE(B.EstUneIPRelaisAutorise(ip));
  B.AutorisationIP(QStringLiteral("10.8.0.3"), ParametreSecuriteClientServeur_AdresseRelais);
  EXPECT_TRUE(B.EstUneIPRelaisAutorise(QStringLiteral("10.8.0.3")));
  // By interdiction every address is controlled: a ban from controlled addresses bans all.
  B.InterdictionApplication(ParametreSecuriteClientServeur_AdresseControlee,
                            ParametreSecuriteClientServeur_AdresseClient);
  EXPECT_FALSE(B.EstUneIPClientAutorise(QStringLiteral("10.8.0.2")));
}

TEST_F(BlackListage, DisplayTextListsEntriesOldestFirst) {
  // Starting from "x" shows that the text is replaced, not appended to, even when there is no
  // entry.
  QString texte = QStringLiteral("x");
  B.ProduireChainePourAffichageBlackListIP(texte);
  EXPECT_EQ(texte, QString());
  ParMachine();
  Echec(Connexion, QStringLiteral("10.0.0.1"));
  Horloge->Avancer(5 * Seconde);
  Echec(EchangeDonnees, QStringLiteral("10.0.0.2"), QStringLiteral("pc"));
  B.ProduireChainePourAffichageBlackListIP(texte);
  // Each entry gives state, address, machine, time, number of listings and points. The last two
  // share the time 08:00:05, and the machine comes before its address. Connexion leaves no machine
  // row because it scores the address only.
  EXPECT_EQ(texte, QStringLiteral("No Black-Liste;10.0.0.1;;08:00:00;0;20;"
                                  "En Black-Liste;10.0.0.2;pc;08:00:05;1;500;"
                                  "No Black-Liste;10.0.0.2;;08:00:05;0;500;"));
}

TEST_F(BlackListage, HtmlTableEscapesEveryPeerText) {
  ParMachine();
  // The machine name is supplied by the peer, so markup in it must come out as plain text in the
  // page.
  const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>");
  Echec(EchangeDonnees, QStringLiteral("10.0.0.3"), hostile);
  QString html;
  B.ProduireChainePourAffichageHTMLBlackListIP(html);
  EXPECT_FALSE(html.contains(QStringLiteral("<img")));
  // The listed machine's row has "S" on a red cell, while its address, not listed with 500 of 3000
  // points, has a blank one. The whole table is compared, so a change of layout or class name must
  // be made here too.
  EXPECT_EQ(
      html,
      QStringLiteral(
          "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>"
          "<TD class=titre width=74px>Heure</TD><TD class=titre width=240px>IP</TD>"
          "<TD class=titre width=34px>Etat</TD><TD class=titre width=48px>Nb. sus.</TD>"
          "<TD class=titreborddroit width=48px>Points</TD></TR>"
          "<TR><TD class=contenubordgauche>08:00:00</TD>"
          "<TD class=contenu>10.0.0.3 - &lt;img src=x onerror=alert(1)&gt;</TD>"
          "<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>"
          "<TD align=\"center\" class=contenu>1</TD><TD align=\"center\" class=contenuborddroit>500</TD></TR>"
          "<TR><TD class=contenubordgauche>08:00:00</TD><TD class=contenu>10.0.0.3</TD>"
          "<TD class=contenu>&nbsp;</TD>"
          "<TD align=\"center\" class=contenu>0</TD><TD align=\"center\" class=contenuborddroit>500</TD></TR>"
          "</TABLE>"));
}

}  // namespace
