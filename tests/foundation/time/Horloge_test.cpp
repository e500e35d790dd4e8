#include "foundation/time/Horloge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <ctime>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/time/KrDateTime.h"
#include "foundation/time/Minuterie.h"
#include "support/HorlogeManuelle.h"

namespace {

const QDateTime Depart(QDate(2026, 3, 5), QTime(14, 7, 9));

// Records each expiry as "<name>@<elapsed ms>".
struct TJournalEcheances {
  QStringList Lignes;
  void Ecouter(TMinuterie& m, const QString& nom, std::function<void()> ensuite = {}) {
    m.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this, nom, ensuite](TMinuterie*) {
      Lignes << nom + u'@' + QString::number(MillisecondesEcoulees());
      if (ensuite) ensuite();
    }));
  }
};

TEST(HorlogeManuelle, TimersFireInOrderOfExpiryThenOfArming) {
  THorlogeManuelleInstallee horloge(Depart);
  TJournalEcheances j;
  TMinuterie a, b, c, d;
  j.Ecouter(a, "a");
  j.Ecouter(b, "b");
  j.Ecouter(c, "c");
  j.Ecouter(d, "d");
  a.Demarrer(300, false);
  b.Demarrer(100, false);
  c.Demarrer(300, false);  // due with a, armed after it
  d.Demarrer(-5, false);   // a negative delay is no delay
  EXPECT_TRUE(a.Active());

  horloge->Avancer(0);
  EXPECT_EQ(j.Lignes, QStringList{"d@0"});
  horloge->Avancer(99);
  EXPECT_EQ(j.Lignes.size(), 1);
  horloge->Avancer(1000);
  EXPECT_EQ(j.Lignes, (QStringList{"d@0", "b@100", "a@300", "c@300"}));
  EXPECT_EQ(horloge->MillisecondesEcoulees(), 1099);  // the whole step, once the timers are done
  EXPECT_EQ(Maintenant(), Depart.addMSecs(1099));
  EXPECT_FALSE(a.Active());
  EXPECT_EQ(horloge->NombreMinuteriesArmees(), 0);
}

TEST(HorlogeManuelle, ATimerStoppedOrRestartedByAnotherCallbackDoesNotFire) {
  THorlogeManuelleInstallee horloge(Depart);
  TJournalEcheances j;
  TMinuterie a, b, c;
  auto d = std::make_unique<TMinuterie>();
  j.Ecouter(a, "a", [&] {
    b.Arreter();            // due at the same time, not yet fired
    c.Demarrer(50, false);  // due earlier than its first start: now later
    d.reset();              // destroyed while armed
  });
  j.Ecouter(b, "b");
  j.Ecouter(c, "c");
  j.Ecouter(*d, "d");
  a.Demarrer(100, false);
  b.Demarrer(100, false);
  c.Demarrer(120, false);
  d->Demarrer(130, false);
  horloge->Avancer(1000);
  EXPECT_EQ(j.Lignes, (QStringList{"a@100", "c@150"}));
  EXPECT_EQ(horloge->NombreMinuteriesArmees(), 0);
}

TEST(HorlogeManuelle, PeriodicTimersRearmUntilStopped) {
  THorlogeManuelleInstallee horloge(Depart);
  TJournalEcheances j;
  TMinuterie p, s, zero;
  int n = 0, ns = 0;
  j.Ecouter(p, "p", [&] {
    if (++n == 4) p.Arreter();  // from its own callback
  });
  j.Ecouter(s, "s", [&] {
    EXPECT_FALSE(s.Active());  // a single-shot timer is over when it fires
    if (++ns == 1) s.Demarrer(100, false);  // and may start again at once
  });
  j.Ecouter(zero, "z", [&] { zero.Arreter(); });
  p.Demarrer(100, true);
  s.Demarrer(250, false);
  zero.Demarrer(0, true);  // a period of 0 runs every millisecond, never in a loop on the spot
  horloge->Avancer(10000);
  EXPECT_EQ(j.Lignes, (QStringList{"z@1", "p@100", "p@200", "s@250", "p@300", "s@350", "p@400"}));
  EXPECT_TRUE(p.Periodique());
  EXPECT_EQ(p.Intervalle(), 100);
  EXPECT_FALSE(p.Active());

  // Restarting a periodic timer starts its period again.
  p.Demarrer(100, true);
  horloge->Avancer(60);
  p.Demarrer(100, true);
  horloge->Avancer(60);
  EXPECT_EQ(j.Lignes.size(), 7);
  horloge->Avancer(40);
  EXPECT_EQ(j.Lignes.last(), "p@10160");
  p.Arreter();
}

// Repousser gives the expiry Demarrer would at that moment, however often it is called and
// whatever the timer was doing.
TEST(HorlogeManuelle, APutOffTimerFiresOnceAtItsLastExpiry) {
  struct TPas {
    int64_t A;  // elapsed ms at which the action runs
    std::function<void(TMinuterie&)> Action;
  };
  const auto demarrer = [](int64_t ms, bool p = false) { return [=](TMinuterie& m) { m.Demarrer(ms, p); }; };
  const auto repousser = [](int64_t ms) { return [=](TMinuterie& m) { m.Repousser(ms); }; };
  const auto arreter = [](TMinuterie& m) { m.Arreter(); };
  const struct {
    const char* Nom;
    std::vector<TPas> Pas;
    QStringList Attendu;
  } cas[] = {
      {"repoussée à chaque lecture", {{0, demarrer(100)}, {60, repousser(100)}, {120, repousser(100)}}, {"m@220"}},
      {"repoussée au même instant", {{0, demarrer(100)}, {0, repousser(100)}}, {"m@100"}},
      {"repoussée après l'échéance armée", {{0, demarrer(100)}, {50, repousser(100)}, {120, repousser(100)}},
       {"m@220"}},
      {"avancée avant l'échéance armée", {{0, demarrer(1000)}, {10, repousser(100)}}, {"m@110"}},
      {"avancée après un report", {{0, demarrer(100)}, {50, repousser(500)}, {60, repousser(10)}}, {"m@70"}},
      {"inactive", {{30, repousser(50)}}, {"m@80"}},
      {"délai négatif", {{0, demarrer(100)}, {40, repousser(-5)}}, {"m@40"}},
      {"arrêtée après un report", {{0, demarrer(100)}, {50, repousser(100)}, {120, arreter}}, {}},
      {"redémarrée après un report", {{0, demarrer(100)}, {50, repousser(500)}, {60, demarrer(100)}}, {"m@160"}},
      {"périodique", {{0, demarrer(100, true)}, {150, repousser(100)}}, {"m@100", "m@250"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    THorlogeManuelleInstallee horloge(Depart);
    TJournalEcheances j;
    TMinuterie m;
    j.Ecouter(m, "m");
    for (const TPas& pas : c.Pas) {
      horloge->Avancer(pas.A - horloge->MillisecondesEcoulees());
      pas.Action(m);
    }
    horloge->Avancer(10000);
    EXPECT_EQ(j.Lignes, c.Attendu);
    EXPECT_FALSE(m.Active());
    EXPECT_EQ(horloge->NombreMinuteriesArmees(), 0);
  }
}

TEST(HorlogeManuelle, SettingTheDateMovesNeitherElapsedTimeNorTimers) {
  THorlogeManuelleInstallee horloge(Depart);
  TJournalEcheances j;
  TMinuterie m;
  j.Ecouter(m, "m", [&] { EXPECT_EQ(Maintenant(), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 400))); });
  m.Demarrer(500, false);
  horloge->Avancer(100);
  horloge->DefinirMaintenant(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
  EXPECT_EQ(MillisecondesEcoulees(), 100);
  horloge->Avancer(399);
  EXPECT_TRUE(j.Lignes.isEmpty());
  horloge->Avancer(1);
  EXPECT_EQ(j.Lignes, QStringList{"m@500"});
  EXPECT_DOUBLE_EQ(MaintenantDateTime(), TDateTimeDepuisQDateTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 400))));

  horloge->DefinirPasParLecture(7);
  EXPECT_EQ(MillisecondesEcoulees(), 500);
  EXPECT_EQ(MillisecondesEcoulees(), 507);
}

TEST(HorlogeManuelle, TheFixtureInstallsTheClockAndPutsTheFormerOneBack) {
  const IPtr<IHorloge> avant = GetHorloge();
  TMinuterie m;
  int echeances = 0;
  m.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&m, [&](TMinuterie*) { ++echeances; }));
  {
    THorlogeManuelleInstallee horloge(Depart);
    EXPECT_EQ(GetHorloge().get(), static_cast<IHorloge*>(&*horloge));
    EXPECT_EQ(Maintenant(), Depart);
    m.Demarrer(10, true);
    {
      THorlogeManuelleInstallee autre;  // the timer stays on the clock it was started on
      horloge->Avancer(25);
      autre->Avancer(1000);
    }
    EXPECT_EQ(echeances, 2);
    m.Arreter();
    EXPECT_EQ(horloge->NombreMinuteriesArmees(), 0);
  }
  EXPECT_EQ(GetHorloge().get(), avant.get());
}

TEST(HorlogeSysteme, IsTheDefaultClock) {
  EXPECT_EQ(GetHorloge().get(), HorlogeSysteme().get());
  const QDateTime avant = QDateTime::currentDateTime();
  const QDateTime lu = Maintenant();
  EXPECT_LE(avant, lu);
  EXPECT_LE(lu, QDateTime::currentDateTime());
  const int64_t e = MillisecondesEcoulees();
  EXPECT_GE(MillisecondesEcoulees(), e);
}

// The system clock's TDateTime is the local time Qt gives, in zones ahead, behind, by quarter
// hours and a day away from UTC.
TEST(HorlogeSysteme, ItsDateTimeIsTheLocalTimeOfQt) {
  const QByteArray ancienne = qgetenv("TZ");
  const bool avaitZone = qEnvironmentVariableIsSet("TZ");
  for (const char* zone : {"UTC", "Europe/Paris", "America/St_Johns", "Asia/Kathmandu", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zone);
    qputenv("TZ", zone);
    tzset();
    const TDateTime avant = TDateTimeDepuisQDateTime(QDateTime::currentDateTime());
    const TDateTime lu = HorlogeSysteme()->MaintenantDateTime();
    const TDateTime apres = TDateTimeDepuisQDateTime(QDateTime::currentDateTime());
    EXPECT_LE(avant, lu);
    EXPECT_LE(lu, apres);
  }
  if (avaitZone)
    qputenv("TZ", ancienne);
  else
    qunsetenv("TZ");
  tzset();
}

// Moments of the real-time clock converted one after the other on one thread, as the system
// clock reads them: within a second, across a second, backwards, over the changes of summer
// time, over midnight of a new year, before 1900 (a negative value), and in another zone set
// within the same second; each is the local time Qt gives.
TEST(HorlogeSysteme, MomentsAreConvertedToTheLocalTimeOfQt) {
  const QByteArray ancienne = qgetenv("TZ");
  const bool avaitZone = qEnvironmentVariableIsSet("TZ");
  struct TCas {
    const char* Zone;
    const char* MomentUtc;
  };
  const TCas cas[] = {
      {"Europe/Paris", "2026-03-29T00:59:59.100"},  // 01:59:59 before the spring change
      {"Europe/Paris", "2026-03-29T00:59:59.900"},  // the same second
      {"Europe/Paris", "2026-03-29T01:00:00.000"},  // 03:00:00
      {"Europe/Paris", "2026-03-29T00:59:59.500"},  // back a second
      {"Europe/Paris", "2026-10-25T00:59:59.500"},  // 02:59:59 before the autumn change
      {"Europe/Paris", "2026-10-25T01:00:00.500"},  // 02:00:00 again
      {"Europe/Paris", "2026-12-31T22:59:59.999"},  // the last millisecond of the year
      {"Europe/Paris", "2027-01-01T00:00:00.001"},  // 01:00:00 the next day
      {"Asia/Kathmandu", "2027-01-01T00:00:00.001"},
      {"UTC", "2027-01-01T00:00:00.001"},
      {"UTC", "1899-12-29T12:00:00.250"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(std::string(c.Zone) + " " + c.MomentUtc);
    qputenv("TZ", c.Zone);
    tzset();
    const QDateTime lu = QDateTime::fromString(QString::fromLatin1(c.MomentUtc), Qt::ISODateWithMs);
    ASSERT_TRUE(lu.isValid());
    const qint64 ms = QDateTime(lu.date(), lu.time(), Qt::UTC).toMSecsSinceEpoch();
    const qint64 secondes = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const timespec moment{static_cast<time_t>(secondes), static_cast<long>((ms - secondes * 1000) * 1000000)};
    TDateTime valeur = 0;
    ASSERT_TRUE(TDateTimeDepuisMomentSysteme(moment, valeur));
    EXPECT_DOUBLE_EQ(valeur, TDateTimeDepuisQDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)));
  }
  if (avaitZone)
    qputenv("TZ", ancienne);
  else
    qunsetenv("TZ");
  tzset();
}

TEST(HorlogeSysteme, TimersRunOnTheEventLoop) {
  ASSERT_EQ(GetHorloge().get(), HorlogeSysteme().get());
  QEventLoop boucle;
  QStringList lignes;
  TMinuterie unique, periodique, arretee;
  unique.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&unique, [&](TMinuterie*) {
    lignes << "unique";
  }));
  arretee.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&arretee, [&](TMinuterie*) {
    lignes << "arretee";
  }));
  periodique.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&periodique, [&](TMinuterie*) {
    lignes << "periodique";
    if (lignes.count("periodique") == 3) {
      periodique.Arreter();
      boucle.quit();
    }
  }));
  unique.Demarrer(0, false);
  arretee.Demarrer(0, false);
  periodique.Demarrer(1, true);
  arretee.Arreter();
  boucle.exec();
  EXPECT_EQ(lignes.count("unique"), 1);
  EXPECT_EQ(lignes.count("periodique"), 3);
  EXPECT_FALSE(lignes.contains("arretee"));
  EXPECT_FALSE(unique.Active());
  EXPECT_FALSE(periodique.Active());
}

TEST(HorlogeSysteme, APutOffTimerFiresOnceAndNotBeforeItsExpiry) {
  ASSERT_EQ(GetHorloge().get(), HorlogeSysteme().get());
  QEventLoop boucle;
  TMinuterie m;
  QList<int64_t> echeances;
  m.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&m, [&](TMinuterie*) {
    echeances << MillisecondesEcoulees();
    boucle.quit();
  }));
  m.Demarrer(1, false);
  const int64_t depuis = MillisecondesEcoulees();
  m.Repousser(20);  // the armed timer comes first, and arms again for the rest
  boucle.exec();
  QCoreApplication::processEvents();
  ASSERT_EQ(echeances.size(), 1);
  EXPECT_GE(echeances.first(), depuis + 20);
  EXPECT_FALSE(m.Active());
}

TEST(HorlogeSysteme, TimersAreArmedOnTheMainThreadOnly) {
  bool refuse = false;
  std::thread autre([&] {
    try {
      (void)HorlogeSysteme()->Armer(10, false, [] {});
    } catch (const EAssertionFailed&) {
      refuse = true;
    }
  });
  autre.join();
  EXPECT_TRUE(refuse);
}

}  // namespace
