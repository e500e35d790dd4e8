#include "communication/security/BlackListageLimitationDemandeDePresence.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "foundation/time/Horloge.h"
#include "support/HorlogeManuelle.h"

namespace {

// 08:00:01.000: a clock second whose seconds field differs from the limiter's initial one.
QDateTime Debut() { return QDateTime(QDate(2026, 3, 15), QTime(8, 0, 1)); }

// Answers `n` requests at the current instant; the number answered.
int Demander(TClassLimitationDemandeDePresence& l, int n) {
  int acceptees = 0;
  for (int i = 0; i < n; ++i) acceptees += l.AutoriserSignalerPresence() ? 1 : 0;
  return acceptees;
}

}  // namespace

TEST(LimitationDemandeDePresence, DefaultsAnswerSevenThenSilenceForTenSecondsThenCountAgain) {
  THorlogeManuelleInstallee horloge(Debut());
  TClassLimitationDemandeDePresence l;
  EXPECT_EQ(l.NombreSignalerPresenceParSecondeMaximum(), 5u);
  EXPECT_EQ(l.DelaiLimitationPourLesDemandesDePresenceEnSecondes(), 10u);

  EXPECT_EQ(Demander(l, 7), 7);  // the first of the second, 5 counted, the one that starts the limitation
  EXPECT_TRUE(l.SignalerPresenceEnLimitation());
  EXPECT_EQ(l.TableEvenements().NbArticles(), 1u);
  EXPECT_FALSE(l.AutoriserSignalerPresence());  // the 8th

  for (int ms : {1, 999, 5000, 4999}) {  // up to 10.999 s after the start: no answer
    horloge->Avancer(ms);
    EXPECT_FALSE(l.AutoriserSignalerPresence()) << ms;
  }
  horloge->Avancer(1);  // 11 whole seconds: the limitation ends
  EXPECT_TRUE(l.AutoriserSignalerPresence());
  EXPECT_FALSE(l.SignalerPresenceEnLimitation());
  // A new count starts: the next clock second answers 7 again, not the 8th.
  horloge->Avancer(1000);
  EXPECT_EQ(Demander(l, 7), 7);
  EXPECT_FALSE(l.AutoriserSignalerPresence());
  EXPECT_EQ(l.TableEvenements().NbArticles(), 2u);
}

TEST(LimitationDemandeDePresence, CountsPerSecondsFieldOnly) {
  THorlogeManuelleInstallee horloge(Debut());
  TClassLimitationDemandeDePresence l;
  EXPECT_EQ(Demander(l, 6), 6);
  horloge->Avancer(999);  // same second
  EXPECT_TRUE(l.AutoriserSignalerPresence());  // the one that starts the limitation
  EXPECT_TRUE(l.SignalerPresenceEnLimitation());

  TClassLimitationDemandeDePresence m;
  EXPECT_EQ(Demander(m, 6), 6);
  horloge->Avancer(60000);  // one minute later: the same seconds field, the count goes on
  EXPECT_TRUE(m.AutoriserSignalerPresence());
  EXPECT_TRUE(m.SignalerPresenceEnLimitation());
}

TEST(LimitationDemandeDePresence, ZeroDelayLastsUntilOneWholeSecondHasPassed) {
  THorlogeManuelleInstallee horloge(Debut());
  TClassLimitationDemandeDePresence l;
  l.SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(0);
  l.SetNombreSignalerPresenceParSecondeMaximum(0);
  EXPECT_EQ(Demander(l, 2), 2);  // the first of the second, then the one that starts the limitation
  EXPECT_TRUE(l.SignalerPresenceEnLimitation());
  horloge->Avancer(999);
  EXPECT_FALSE(l.AutoriserSignalerPresence());
  horloge->Avancer(1);
  EXPECT_TRUE(l.AutoriserSignalerPresence());
}

TEST(LimitationDemandeDePresence, ClockSetBackEndsTheLimitation) {
  THorlogeManuelleInstallee horloge(Debut());
  TClassLimitationDemandeDePresence l;
  EXPECT_EQ(Demander(l, 7), 7);
  horloge->DefinirMaintenant(Debut().addSecs(-3600));
  EXPECT_TRUE(l.AutoriserSignalerPresence());
}

// Puts the French formats in force for the life of the object.
class TLocaleFrancaise {
 public:
  TLocaleFrancaise() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
  ~TLocaleFrancaise() { QLocale::setDefault(FAvant); }
  TLocaleFrancaise(const TLocaleFrancaise&) = delete;
  TLocaleFrancaise& operator=(const TLocaleFrancaise&) = delete;

 private:
  QLocale FAvant;
};

TEST(LimitationDemandeDePresence, KeepsTheTwentyMostRecentEventsAndDisplaysThem) {
  const TLocaleFrancaise locale;
  THorlogeManuelleInstallee horloge(Debut());
  TClassLimitationDemandeDePresence l;
  l.SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(0);
  l.SetNombreSignalerPresenceParSecondeMaximum(0);

  QString texte;
  l.ProduireChainePourAffichageEvenementLimitationDemandeDePresence(texte);
  EXPECT_TRUE(texte.isEmpty());
  l.ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence(texte);
  EXPECT_TRUE(texte.isEmpty());

  // 21 limitations, one every 2 seconds (the requests end the last one, start a new second,
  // then limit).
  for (int i = 0; i < 21; ++i) {
    (void)Demander(l, 3);
    EXPECT_TRUE(l.SignalerPresenceEnLimitation()) << i;
    horloge->Avancer(2000);
  }
  EXPECT_EQ(l.TableEvenements().NbArticles(), 20u);

  l.ProduireChainePourAffichageEvenementLimitationDemandeDePresence(texte);
  const QStringList pieces = texte.split(u';');
  ASSERT_EQ(pieces.size(), 21);  // 20 events, each followed by ";"
  EXPECT_TRUE(pieces.last().isEmpty());
  EXPECT_EQ(pieces.first(), QStringLiteral("15/03/2026 08:00:41"));  // the most recent first
  EXPECT_EQ(pieces[19], QStringLiteral("15/03/2026 08:00:03"));      // 08:00:01 was dropped

  l.ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence(texte);
  EXPECT_TRUE(texte.startsWith(QStringLiteral(
      "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px><TR><TD COLSPAN=2 "
      "class=titreborddroit>Saturation du serveur sur le réseau local</TD></TR>"
      "<TR><TD class=contenubordgauche >15/03/2026</TD><TD class=contenuborddroit>08:00:41</TD></TR>")));
  EXPECT_TRUE(texte.endsWith(QStringLiteral(
      "<TR><TD class=contenubordgauche >15/03/2026</TD><TD class=contenuborddroit>08:00:03</TD></TR>"
      "</TABLE><BR>")));
  EXPECT_EQ(texte.count(QStringLiteral("<TR><TD class=contenubordgauche >")), 20);
}

TEST(LimitationDemandeDePresence, UserTimeTextsReadBackInEachLocale) {
  const QLocale avant;
  const TDateTime dateHeure = 40607.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0;  // 5 March 2011 13:05:09
  for (const QLocale& l : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates),
                           QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(l);
    TDateTime heure = -1;
    ASSERT_TRUE(LireHeureUtilisateur(TexteHeureUtilisateur(dateHeure), heure)) << l.name().toStdString();
    EXPECT_NEAR(heure, dateHeure - 40607.0, 1e-9);
    TDateTime lu = -1;
    ASSERT_TRUE(LireDateHeureUtilisateur(TexteDateUtilisateur(dateHeure) + u' ' + TexteHeureUtilisateur(dateHeure), lu))
        << l.name().toStdString();
    EXPECT_NEAR(lu, dateHeure, 1e-9);
    for (const char* mauvais : {"", "25:99:00", "05/03/2011", "x y z"}) {
      TDateTime v = 7;
      EXPECT_FALSE(LireDateHeureUtilisateur(QString::fromLatin1(mauvais), v)) << mauvais;
      EXPECT_EQ(v, 7);
    }
    TDateTime v = 7;
    EXPECT_FALSE(LireHeureUtilisateur(QStringLiteral("midi"), v));
    EXPECT_EQ(v, 7);
  }
  QLocale::setDefault(avant);
}
