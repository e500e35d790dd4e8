// The connection information: stored values and the automatic reconnection period on a
// manual clock.

#include "relay/InformationsConnexion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/HorlogeManuelle.h"

namespace {

class InformationsConnexion : public ::testing::Test {
 protected:
  // Moves the clock to that time of the test's day (never backwards).
  void Aller(int h, int m, int s, int ms = 0) {
    const QDateTime cible(FJour, QTime(h, m, s, ms));
    const qint64 pas = FHorloge->Maintenant().msecsTo(cible);
    ASSERT_GE(pas, 0);
    FHorloge->Avancer(pas);
  }
  bool Valide(bool progressif) { return FInfos->ConnexionValide(progressif, 0.2, 30); }

  const QDate FJour{2026, 3, 9};
  THorlogeManuelleInstallee FHorloge{QDateTime(FJour, QTime(10, 0))};
  IPtr<TInformationsConnexion> FInfos = Creer<TInformationsConnexion>();
};

TEST_F(InformationsConnexion, ValeursInitialesEtCopies) {
  EXPECT_TRUE(FInfos->GetAdresse().isEmpty());
  EXPECT_TRUE(FInfos->GetPort().isEmpty());
  EXPECT_TRUE(FInfos->GetVersion().Numeros.isEmpty());
  const TypeLoginCrypte loginVide{};
  const TypeMotDePasseCrypte motDePasseVide{};
  for (const TypeLoginCrypte& l : {FInfos->GetLogin(), FInfos->GetLoginEtendu()})
    EXPECT_EQ(std::memcmp(&l, &loginVide, sizeof l), 0);
  for (const TypeMotDePasseCrypte& m : {FInfos->GetMotDePasse(), FInfos->GetMotDePasseEtendu()})
    EXPECT_EQ(std::memcmp(&m, &motDePasseVide, sizeof m), 0);
  EXPECT_FALSE(FInfos->GetConnecte());
  EXPECT_TRUE(FInfos->GetPublierApresLogin());
  EXPECT_FALSE(Valide(true));

  FInfos->SetAdresse(QStringLiteral("10.0.0.5"));
  FInfos->SetPort(QStringLiteral("49300"));
  FInfos->SetVersion(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")));
  // The two pairs are kept apart, each by copy.
  TypeLoginCrypte invite = TypeLoginCrypte::De(QStringLiteral("INV"));
  FInfos->SetLogin(invite);
  invite.AffecterValeur(QStringLiteral("autre"));
  FInfos->SetLoginEtendu(TypeLoginCrypte::De(QStringLiteral(" spr\t")));
  FInfos->SetMotDePasse(TypeMotDePasseCrypte::De(QString()));
  FInfos->SetMotDePasseEtendu(TypeMotDePasseCrypte::De(QStringLiteral("secret")));
  EXPECT_EQ(FInfos->GetAdresse(), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(FInfos->GetPort(), QStringLiteral("49300"));
  EXPECT_EQ(TypeVersion::EnChaine(FInfos->GetVersion()), QStringLiteral("21.0.0.15"));
  EXPECT_EQ(FInfos->GetLogin().LireValeur(), QStringLiteral("INV"));
  EXPECT_EQ(FInfos->GetLoginEtendu().LireValeur(), QStringLiteral("SPR"));
  EXPECT_EQ(FInfos->GetMotDePasse().LireValeur(), QString());
  EXPECT_EQ(FInfos->GetMotDePasseEtendu().LireValeur(), QStringLiteral("SECRET"));
  FInfos->SetPublierApresLogin(false);
  EXPECT_FALSE(FInfos->GetPublierApresLogin());
}

TEST_F(InformationsConnexion, PeriodeProgressive) {
  FInfos->SetPublierApresLogin(false);
  FInfos->SetConnecte(true);
  EXPECT_TRUE(FInfos->GetConnecte());
  EXPECT_TRUE(FInfos->GetPublierApresLogin());
  Aller(10, 0, 5);
  EXPECT_TRUE(Valide(true));  // no attempt since the start

  // Each attempt waits as long as the time from the start to the previous attempt.
  const struct {
    int Minute;          // attempt at 10:mm:00
    int ProchaineMinute; // next true at 10:nn:00
  } tentatives[] = {{1, 2}, {2, 4}, {4, 8}, {8, 16}};
  for (const auto& t : tentatives) {
    SCOPED_TRACE(t.Minute);
    Aller(10, t.Minute, 0);
    FInfos->MarquerActivite();
    EXPECT_FALSE(Valide(true));
    Aller(10, t.Minute, 30);
    EXPECT_FALSE(Valide(true));
    Aller(10, t.ProchaineMinute - 1, 59, 999);
    EXPECT_FALSE(Valide(true));
    Aller(10, t.ProchaineMinute, 0);
    EXPECT_TRUE(Valide(true));
  }
  Aller(10, 30, 0);
  EXPECT_TRUE(Valide(true));  // 30 minutes exactly: still open
  Aller(10, 30, 1);
  EXPECT_FALSE(Valide(true));
  EXPECT_FALSE(FInfos->GetConnecte());
  Aller(11, 0, 0);
  EXPECT_FALSE(Valide(true));
  FInfos->MarquerActivite();  // no period: nothing recorded
  EXPECT_FALSE(Valide(false));
}

TEST_F(InformationsConnexion, PeriodeAInactiviteMinimale) {
  FInfos->SetConnecte(true);
  Aller(10, 1, 0);
  FInfos->MarquerActivite();
  EXPECT_FALSE(Valide(false));
  Aller(10, 1, 11, 999);
  EXPECT_FALSE(Valide(false));
  Aller(10, 1, 12);
  EXPECT_TRUE(Valide(false));
  // Without a minimum, or with no limit on the period's length.
  EXPECT_TRUE(FInfos->ConnexionValide(false, 0, 30));
  Aller(12, 0, 0);
  EXPECT_TRUE(FInfos->ConnexionValide(false, 0.2, 0));
  EXPECT_TRUE(FInfos->GetConnecte());
}

TEST_F(InformationsConnexion, NouvellePeriodeRepartDeZero) {
  FInfos->SetConnecte(true);
  Aller(10, 1, 0);
  FInfos->MarquerActivite();
  Aller(10, 1, 30);
  FInfos->SetPublierApresLogin(false);
  FInfos->SetConnecte(false);
  EXPECT_FALSE(FInfos->GetConnecte());
  EXPECT_FALSE(FInfos->GetPublierApresLogin());  // closing keeps it
  EXPECT_FALSE(Valide(true));
  Aller(10, 29, 0);
  FInfos->SetConnecte(true);
  EXPECT_TRUE(FInfos->GetPublierApresLogin());
  EXPECT_TRUE(Valide(true));  // both times are now: no attempt yet
  Aller(10, 58, 0);
  EXPECT_TRUE(Valide(true));  // the period started at 10:29
  Aller(10, 59, 1);
  EXPECT_FALSE(Valide(true));
}

TEST_F(InformationsConnexion, ChangementDeDateSystemeSansEffet) {
  FInfos->SetConnecte(true);
  Aller(10, 1, 0);
  FInfos->MarquerActivite();
  // The system's date jumps a day ahead: the period is measured on elapsed time.
  FHorloge->DefinirMaintenant(QDateTime(FJour.addDays(1), QTime(10, 1, 10)));
  EXPECT_FALSE(Valide(true));
  EXPECT_TRUE(FInfos->GetConnecte());
}

}  // namespace
