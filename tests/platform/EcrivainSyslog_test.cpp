/*
 * Checks the exact bytes sent to the local syslog socket and the answer given when sending is
 * impossible. A listener is created first and the writer finds its path by default; each message
 * written is then read back from the listener. A fixed clock makes the header predictable.
 */
#include "platform/EcrivainSyslog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/EcouteSyslog.h"

namespace {

// A one-digit day shows the padding with a space ("Mar  5"); the 123 ms do not appear in the
// header.
QDateTime Instant() { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123)); }

TEST(EcrivainSyslog, SendsOneDatagramPerMessageInTheLocalSyslogForm) {
  TEcouteSyslog ecoute;
  TEcrivainSyslog e(QStringLiteral("Relais Test"));
  EXPECT_EQ(e.CheminSocket(), ecoute.Chemin());
  e.DefinirHorloge(Instant);
  ASSERT_TRUE(
      e.Ecrire(TEcrivainSyslog::FaciliteAuthPriv, TEcrivainSyslog::GraviteAvertissement, "échec\nligne 2"));
  ASSERT_TRUE(e.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteInformation, "info"));
  const QList<QByteArray> recus = ecoute.Recevoir();
  ASSERT_EQ(recus.size(), 2);
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  // The number in brackets is facility times 8 plus severity: 10 * 8 + 4 = 84 here, 1 * 8 + 6 = 14
  // below. The tag loses the space of "Relais Test", and the line break stays inside the one
  // datagram.
  EXPECT_EQ(recus[0], "<84>Mar  5 14:07:09 RelaisTest[" + pid + "]: " + QString("échec\nligne 2").toUtf8());
  EXPECT_EQ(recus[1], "<14>Mar  5 14:07:09 RelaisTest[" + pid + "]: info");
}

TEST(EcrivainSyslog, LongMessagesAreCutOnACharacterBoundaryAndMissingSocketsReportFailure) {
  TEcouteSyslog ecoute;
  TEcrivainSyslog e(QStringLiteral("T"));
  // One byte, then two-byte characters: with an even limit, a cut at the limit itself would split
  // the last character.
  ASSERT_TRUE(e.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteErreur,
                       "x" + QString(TEcrivainSyslog::TailleMaxMessage, QChar(0xE9))));
  const QList<QByteArray> recus = ecoute.Recevoir();
  ASSERT_EQ(recus.size(), 1);
  // Skips the header, whose length varies with the process id.
  const QByteArray message = recus[0].mid(recus[0].indexOf("]: ") + 3);
  EXPECT_EQ(message.size(), TEcrivainSyslog::TailleMaxMessage - 1);  // "x" and whole two-byte characters
  EXPECT_TRUE(QString::fromUtf8(message).endsWith(QChar(0xE9)));

  e.DefinirCheminSocket(ecoute.Chemin() + ".absent");
  EXPECT_FALSE(e.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteErreur, "perdu"));
  // 200 characters exceed what a Unix socket address can hold (108 bytes on Linux), so the call
  // fails without a usable address.
  e.DefinirCheminSocket(QString(200, u'x'));
  EXPECT_FALSE(e.Ecrire(TEcrivainSyslog::FaciliteUtilisateur, TEcrivainSyslog::GraviteErreur, "perdu"));
}

}  // namespace
