/*
 * Sends entries through TJournaux and checks what its two journals make of them: index 0 writes an
 * HTML file, index 1 sends to syslog. The file is read back from a test folder and the syslog
 * messages are collected by a listener, so both results of one call can be compared. A manual
 * clock that moves at each reading makes the times in the entries and in the backup names exact.
 * The later tests cover the life of the file: rotation, a failed rename, a second writer and the
 * copies made for viewing.
 */
#include "foundation/journal/Journaux.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "foundation/journal/JournalEvenementsHTML.h"
#include "foundation/journal/JournalEvenementsWindows.h"
#include "platform/OuvertureDocument.h"
#include "support/ContexteApplicationTest.h"
#include "support/EcouteSyslog.h"
#include "support/HorlogeManuelle.h"

namespace {

// A missing or unreadable file gives an empty array, so "no journal yet" shows up as no lines and
// not as an error.
QByteArray LireJournal(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Pid() { return QString::number(QCoreApplication::applicationPid()); }

class Journaux : public ::testing::Test {
 protected:
  void SetUp() override {
    FJournaux = IPtr<TJournaux>(Creer<TJournaux>());
    FJournaux->Preparer();
    // From here each reading moves the clock: the first gets 14:07:09:005, the second 006. The
    // expected times below depend on the number of readings.
    Horloge->DefinirPasParLecture(1);  // each entry of each journal one millisecond later
  }

  // A cast to a reference throws std::bad_cast if journal 0 is of another class, so a test cannot
  // go on with a null journal.
  TJournalEvenementsHTML& Html() { return dynamic_cast<TJournalEvenementsHTML&>(*FJournaux->GetJournal(0)); }
  QString Fichier() const { return Contexte.Dossier("utilisateur/JournalEvenements/Journal.log"); }
  // The names hold day, month, year, then the time down to the millisecond. Sorting by name gives
  // the order of age here because all entries fall on the same day.
  QStringList Sauvegardes() const {
    return QDir(Contexte.Dossier("utilisateur/JournalEvenements"))
        .entryList({"Backup*"}, QDir::Files, QDir::Name);
  }
  // The entry lines of the journal file (the template removed).
  QStringList Lignes() const {
    const QString texte = QString::fromUtf8(LireJournal(Fichier()));
    QStringList r;
    // The template also contains the name AjouterEvenement, in its function definition; only lines
    // that begin with the call are entries.
    for (const QString& l : texte.split("\r\n"))
      if (l.startsWith("<SCRIPT>AjouterEvenement")) r << l;
    return r;
  }

  // The order matters: members are destroyed in reverse, so the journals end first, while the
  // clock, the syslog listener and the test folder still exist.
  TContexteApplicationTest Contexte;
  TEcouteSyslog Ecoute;
  THorlogeManuelleInstallee Horloge{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 5))};
  IPtr<TJournaux> FJournaux;
};

TEST_F(Journaux, FirstEntryCreatesFolderTemplateAndEscapedLine) {
  FJournaux->DeclarerCategorie("Base", "Base de données", "", false, 3, 1);
  const QString titre = "Titre \"cité\" l'</SCRIPT><b>";
  // Mixes the three kinds of line end with U+2028 and U+2029, which older JavaScript also takes as
  // line ends inside a string.
  const QString detail = QString("a\\b\r\nc\nd\re") + QChar(0x2028) + QChar(0x2029);
  FJournaux->AjouterEvenement("Base", "Informations", titre, detail, 1);

  const QByteArray contenu = LireJournal(Fichier());
  // The first three bytes are the UTF-8 byte order mark.
  ASSERT_TRUE(contenu.startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n"));
  EXPECT_TRUE(
      contenu.contains("function AjouterEvenement(AProcessID, ACategorie, APriorite, AInfos, ADetail, "
                       "AStringDate, AStringTime)"));
  // The page is left open at its end, so that each new entry can simply be appended.
  EXPECT_FALSE(contenu.contains("</BODY>"));
  // Equal counts mean that no LF stands without its CR.
  EXPECT_EQ(contenu.count("\n"), contenu.count("\r\n"));
  const QString attendue = "<SCRIPT>AjouterEvenement (\"" + Pid() +
                           "\", \"Base de données\", \"Informations\", "
                           "\"Titre \\\"cité\\\" l\\'\\u003C/SCRIPT\\u003E\\u003Cb\\u003E\", "
                           "\"a\\\\b\\nc\\nd\\re\\u2028\\u2029\", \"05/03/2026\", \"14:07:09:005\");</SCRIPT>";
  EXPECT_EQ(Lignes(), QStringList{attendue});
  EXPECT_TRUE(QString::fromUtf8(contenu).endsWith(attendue + "\r\n"));

  const QList<QByteArray> recus = Ecoute.Recevoir();
  ASSERT_EQ(recus.size(), 1);
  EXPECT_TRUE(recus[0].startsWith("<14>"));
  // Syslog gets the detail's line ends as LF.
  const QString detailLf = QString("a\\b\nc\nd\ne") + QChar(0x2028) + QChar(0x2029);
  EXPECT_TRUE(recus[0].endsWith(("RelaisTest[" + Pid() + "]: Base\n" + titre + "\n" + detailLf).toUtf8()));
  EXPECT_EQ(FJournaux->GetNomFichier(0), Fichier());
  EXPECT_EQ(FJournaux->GetNomFichier(1), "");
  EXPECT_NE(FJournaux->GetFlux(0), nullptr);
  EXPECT_EQ(FJournaux->GetFlux(1), nullptr);
}

TEST(JournalEvenementsHTML, EveryControlCharacterIsEscapedAndNoValueCanEndItsString) {
  QString controles;
  for (char16_t c = 0; c < 0x20; ++c) controles += QChar(c);
  controles += QChar(0x7F);
  struct {
    QString Texte;
    QString Attendu;
  } const cas[] = {
      {controles,
       "\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\u0008\\t\\n\\u000B\\u000C\\r"
       "\\u000E\\u000F\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019"
       "\\u001A\\u001B\\u001C\\u001D\\u001E\\u001F\\u007F"},
      {"\r\n\r\r\n\n", "\\n\\r\\n\\n"},
      {"é\u00A0€ \U0001F600", "é\u00A0€ \U0001F600"},  // printable text passes as it is
      {"<SCRIPT>&\"'\\", "\\u003CSCRIPT\\u003E&\\\"\\'\\\\"},
  };
  for (const auto& c : cas) EXPECT_EQ(TJournalEvenementsHTML::Echapper(c.Texte), c.Attendu) << c.Texte.toStdString();
  // Nothing in a value can end the string or the script element, nor break the line.
  for (char16_t c = 0; c < 0x80; ++c) {
    const QString e = TJournalEvenementsHTML::Echapper(QString(QChar(c)));
    for (const QChar interdit : {u'<', u'>', u'\r', u'\n'}) EXPECT_FALSE(e.contains(interdit)) << int(c);
    // A quote only ever stands escaped.
    for (qsizetype i = 0; i < e.size(); ++i) {
      if (e[i] == u'"' || e[i] == u'\'') {
        EXPECT_TRUE(i > 0 && e[i - 1] == u'\\') << int(c);
      }
    }
  }
}

TEST_F(Journaux, KindsMapToSyslogPrioritiesAndUndeclaredCategoriesReachOnlySyslog) {
  // A syslog priority is the facility times 8 plus the severity. 14 is 1*8+6 (user, information),
  // 12 is 1*8+4 (warning), 11 is 1*8+3 (error), 85 is 10*8+5 and 84 is 10*8+4 (private
  // authorisation messages). A kind that is not known is sent as an error.
  struct Cas {
    const char* genre;
    const char* priorite;
  } cas[] = {{"Informations", "<14>"},  {"Avertissement", "<12>"}, {"SuccesSecurite", "<85>"},
             {"EchecSecurite", "<84>"}, {"Anomalie", "<11>"},      {"Inconnu", "<11>"}};
  for (const auto& c : cas) FJournaux->AjouterEvenement("NonDeclaree", c.genre, "t", "d", 0);
  const QList<QByteArray> recus = Ecoute.Recevoir();
  // Checked with ASSERT because the loop below indexes the received messages.
  ASSERT_EQ(recus.size(), static_cast<qsizetype>(std::size(cas)));
  for (size_t i = 0; i < std::size(cas); ++i)
    EXPECT_TRUE(recus[i].startsWith(cas[i].priorite)) << cas[i].genre;
  EXPECT_FALSE(QFile::exists(Fichier()));
}

TEST_F(Journaux, LevelsAndEnabledJournalsFilterEntries) {
  FJournaux->DeclarerCategorie("Sécurité", "Sécurité", "", false, 3, 1);
  FJournaux->AjouterEvenement("Sécurité", "Informations", "niveau 2", "", 2);
  EXPECT_TRUE(Lignes().isEmpty());
  // The same entry of level 2 was dropped at the level given by the declaration; it passes once
  // the category is raised to 2.
  FJournaux->SetNiveauActivation("Sécurité", 2);
  FJournaux->AjouterEvenement("Sécurité", "Informations", "niveau 2", "", 2);
  EXPECT_EQ(Lignes().size(), 1);
  EXPECT_FALSE(Html().SetNiveauActivation("Absente", 1));

  FJournaux->SetJournalActif(0, false);
  FJournaux->AjouterEvenement("Sécurité", "Informations", "html coupé", "", 1);
  EXPECT_EQ(Lignes().size(), 1);
  EXPECT_EQ(Ecoute.Recevoir().size(), 3);  // syslog has no levels and stays enabled

  auto windows = dynamic_cast<TJournalEvenementsWindows*>(FJournaux->GetJournal(1).get());
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->NumeroCategorie("Export"), 8);
  EXPECT_EQ(windows->NumeroCategorie("Sécurité"), 9);
  EXPECT_EQ(windows->NumeroCategorie("Inconnue"), 0);
}

TEST_F(Journaux, RotationRenamesTheFullFileAndKeepsTenBackups) {
  Html().DefinirTailleMax(0);  // every entry finds the file too large
  FJournaux->AjouterEvenement("Interne", "Informations", "e1", "", 1);
  // The first entry creates the file from the template, finds it above the limit of 0 and renames
  // it. The new file then gets a line that names the backup, followed by the entry itself.
  ASSERT_EQ(Sauvegardes(), QStringList{"Backup_05_03_26__14_07_09_005.log"});
  const QByteArray sauvegarde = LireJournal(Contexte.Dossier("utilisateur/JournalEvenements/") + Sauvegardes()[0]);
  EXPECT_TRUE(sauvegarde.startsWith("\xEF\xBB\xBF<!DOCTYPE html>"));  // the template written at creation
  const QStringList lignes = Lignes();
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_TRUE(
      lignes[0].contains("\"Interne\", \"Informations\", \"Taille maximale atteinte\", "
                         "\"Sauvegarde dans le fichier : Backup_05_03_26__14_07_09_005.log\""));
  EXPECT_TRUE(lignes[1].contains("\"e1\""));
  EXPECT_TRUE(LireJournal(Fichier()).startsWith("\xEF\xBB\xBF<!DOCTYPE html>"));

  // Entry n is stamped 2n+3 milliseconds: e1 at 005, e3 at 009, e12 at 027. Twelve backups are
  // made, and those of 005 and 007 are deleted to keep ten.
  for (int i = 2; i <= 12; ++i)
    FJournaux->AjouterEvenement("Interne", "Informations", QString("e%1").arg(i), "", 1);
  const QStringList restantes = Sauvegardes();
  ASSERT_EQ(restantes.size(), 10);
  // The HTML journal and syslog each read the clock once per entry.
  EXPECT_EQ(restantes.first(), "Backup_05_03_26__14_07_09_009.log");  // the two oldest went
  EXPECT_EQ(restantes.last(), "Backup_05_03_26__14_07_09_027.log");
}

TEST_F(Journaux, FailedRenameKeepsTheJournal) {
  FJournaux->AjouterEvenement("Interne", "Informations", "avant", "", 1);
  Html().DefinirTailleMax(0);
  // A non-empty folder where the backup would go: the rename fails.
  QDir().mkpath(Contexte.Dossier("utilisateur/JournalEvenements/Backup_05_03_26__14_07_09_007.log/x"));
  FJournaux->AjouterEvenement("Interne", "Informations", "apres", "", 1);
  const QStringList lignes = Lignes();
  // Two lines only: no rotation notice is written when the rename fails, and the entry still goes
  // to the end of the old file.
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_TRUE(lignes[0].contains("\"avant\""));
  EXPECT_TRUE(lignes[1].contains("\"apres\""));
}

TEST_F(Journaux, ASecondWriterFollowsTheRotatedFile) {
  // Writes to the same file on its own and keeps its own size limit, so only the first journal
  // rotates.
  IPtr<TJournalEvenementsHTML> autre(Creer<TJournalEvenementsHTML>());
  FJournaux->AjouterEvenement("Interne", "Informations", "premier", "", 1);
  autre->AjouterEvenement("Interne", "Informations", "autre 1", "", 1);
  Html().DefinirTailleMax(0);
  FJournaux->AjouterEvenement("Interne", "Informations", "tourne", "", 1);
  autre->AjouterEvenement("Interne", "Informations", "autre 2", "", 1);
  const QStringList lignes = Lignes();
  // "premier" and "autre 1" left with the backup. "autre 2" is in the new file, so the second
  // writer did not go on writing to the renamed one.
  ASSERT_EQ(lignes.size(), 3);
  EXPECT_TRUE(lignes[0].contains("Taille maximale atteinte"));
  EXPECT_TRUE(lignes[1].contains("\"tourne\""));
  EXPECT_TRUE(lignes[2].contains("\"autre 2\""));
}

TEST_F(Journaux, AfficherOpensACopyInAPrivateFolder) {
  QStringList ouverts;
  // The lambda refers to a local list, so the previous opener must be put back before the test
  // ends.
  const TOuvreurDocument precedent = DefinirOuvreurDocument([&ouverts](const QString& c) {
    ouverts << c;
    return true;
  });
  FJournaux->AjouterEvenement("Interne", "Informations", "vu", "", 1);
  FJournaux->Afficher(0);
  FJournaux->Afficher(0);
  FJournaux->Afficher(1);  // the system journal has no viewer of ours
  DefinirOuvreurDocument(precedent);
  ASSERT_EQ(ouverts.size(), 2);
  EXPECT_NE(ouverts[0], ouverts[1]);
  for (const QString& o : ouverts) {
    const QFileInfo f(o);
    EXPECT_EQ(f.fileName(), "Journal.html");
    EXPECT_EQ(LireJournal(o), LireJournal(Fichier()));
    // Neither the group nor other users may read or write the folder that holds the copy.
    EXPECT_EQ(QFileInfo(f.absolutePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                           QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
  }
  FJournaux = nullptr;  // the journal's end removes its copies
  for (const QString& o : ouverts) EXPECT_FALSE(QFile::exists(o));
}

}  // namespace
