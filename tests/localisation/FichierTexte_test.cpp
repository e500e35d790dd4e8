/*
 * Checks how texts are read from files and module resources, how they are written to files, and
 * how line ends are converted. A byte-order mark decides the encoding when there is one; otherwise
 * the caller's default applies, and the encoding really used is handed back. The byte counts
 * returned include the mark. Bad input must raise a specific exception and leave both the text and
 * the file as they were. The file tests work in a temporary folder, and the resource tests need
 * the /test_localisation resources to be registered in the program.
 */
#include "localisation/FichierTexte.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/FichiersTest.h"

namespace {

class FichierTexte : public ::testing::Test {
 protected:
  QString Chemin(const QString& nom) const { return FDossier.filePath(nom); }
  QTemporaryDir FDossier;
};

TEST_F(FichierTexte, ReadingFindsTheEncodingFromTheMarkElseUsesTheDefault) {
  // Octets is the whole file, mark included. The rows with zero bytes give their length, since a
  // plain literal would stop at the first zero.
  struct {
    QByteArray Octets;
    TEncodage ParDefaut;
    TEncodage Effectif;
    const char16_t* Texte;
  } const cas[] = {
      {QByteArray("\xFE\xFF\0\xC9\0t\0\xE9", 8), TEncodage::Ansi, TEncodage::Utf16BE, u"Été"},
      {QByteArray("\xFE\xFF\0\xC9\0t\0\xE9", 8), TEncodage::Utf8, TEncodage::Utf16BE, u"Été"},
      {QByteArray("\xFF\xFE\xC9\0t\0", 6), TEncodage::Ansi, TEncodage::Utf16LE, u"Ét"},
      {QByteArray("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC"), TEncodage::Ansi, TEncodage::Utf8, u"é€"},
      {QByteArray("caf\xE9 \x80"), TEncodage::Ansi, TEncodage::Ansi, u"café €"},
      {QByteArray("caf\xC3\xA9"), TEncodage::Utf8, TEncodage::Utf8, u"café"},
      {QByteArray("\xEF\xBB"), TEncodage::Ansi, TEncodage::Ansi, u"ï»"},  // a cut mark is text
      {QByteArray("\xFE\xFF"), TEncodage::Ansi, TEncodage::Utf16BE, u""},  // the mark alone
      {QByteArray("a\xFF"), TEncodage::Utf8, TEncodage::Utf8, u"a\xFFFD"},  // bad UTF-8 is replaced
      {QByteArray(), TEncodage::Utf16LE, TEncodage::Utf16LE, u""},
  };
  int i = 0;
  for (const auto& c : cas) {
    const QString nom = Chemin(QStringLiteral("t%1.txt").arg(i++));
    EcrireFichier(nom, c.Octets);
    TFichierTexte f(nom, QIODevice::ReadOnly);
    // Both outputs start with values no row expects, so a call that leaves one of them untouched
    // is noticed.
    QString texte = QStringLiteral("ancien");
    TEncodage effectif = TEncodage::Ascii;
    // The count is that of the file, mark included: 8 for the first row, although only three
    // characters come out. The row number printed on failure is already incremented, so it counts
    // from 1.
    EXPECT_EQ(f.LireContenu(texte, c.ParDefaut, effectif), c.Octets.size()) << i;
    EXPECT_EQ(effectif, c.Effectif) << i;
    EXPECT_EQ(texte, QString::fromUtf16(c.Texte)) << i;
    // Read again: from the start whatever the position.
    QString encore;
    EXPECT_EQ(f.LireContenu(encore, c.ParDefaut), c.Octets.size());
    EXPECT_EQ(encore, texte);
  }
}

TEST_F(FichierTexte, WritingPutsThePreambleAndEmptiesTheFileFirst) {
  // An empty text writes nothing, not even a mark. In the Ansi row é and € take one byte each, and
  // Ω, which that encoding lacks, becomes "?".
  struct {
    const char16_t* Texte;
    TEncodage Encodage;
    QByteArray Octets;
  } const cas[] = {
      {u"", TEncodage::Utf8, QByteArray()},
      {u"", TEncodage::Utf16LE, QByteArray()},
      {u"é", TEncodage::Utf8, QByteArray("\xEF\xBB\xBF\xC3\xA9")},
      {u"é", TEncodage::Utf16LE, QByteArray("\xFF\xFE\xE9\0", 4)},
      {u"é", TEncodage::Utf16BE, QByteArray("\xFE\xFF\0\xE9", 4)},
      {u"é€Ω", TEncodage::Ansi, QByteArray("\xE9\x80?")},
      {u"é", TEncodage::Ascii, QByteArray("?")},
  };
  const QString nom = Chemin(QStringLiteral("ecrit.txt"));
  for (const auto& c : cas) {
    // Any of these bytes left after the write would show in the final comparison.
    EcrireFichier(nom, QByteArray(100, 'x'));  // longer than anything written
    const QString texte = QString::fromUtf16(c.Texte);
    {
      // The block closes the stream before the file is read back from the disk. ReadWrite lets the
      // same stream do both the write and the first reading.
      TFichierTexte f(nom, QIODevice::ReadWrite);
      // The count includes the preamble: é in UTF-8 gives 3 + 2 = 5 bytes.
      EXPECT_EQ(f.EcrireContenu(texte, c.Encodage), c.Octets.size());
      // What was written reads back (with its mark) through the same stream.
      if (c.Encodage != TEncodage::Ansi && c.Encodage != TEncodage::Ascii) {
        QString relu;
        TEncodage effectif = TEncodage::Ansi;
        EXPECT_EQ(f.LireContenu(relu, TEncodage::Ansi, effectif), c.Octets.size());
        EXPECT_EQ(relu, texte);
        // An empty text left no mark in the file, so reading falls back to the default passed in,
        // Ansi.
        EXPECT_EQ(effectif, texte.isEmpty() ? TEncodage::Ansi : c.Encodage);
      }
    }
    EXPECT_EQ(LireFichier(nom), c.Octets) << texte.toStdString();
  }
}

TEST_F(FichierTexte, BadFilesGetClearErrors) {
  // Missing file, folder where a file is created.
  EXPECT_THROW(TFichierTexte(Chemin(QStringLiteral("absent.txt")), QIODevice::ReadOnly), EFOpenError);
  // A file that cannot be created has its own exception, distinct from the one for a file that
  // cannot be opened for reading.
  EXPECT_THROW(TFichierTexte(FDossier.path(), QIODevice::WriteOnly | QIODevice::Truncate), EFCreateError);

  // A UTF-16 text with an odd byte count, marked or by default.
  const QString impair = EcrireFichier(Chemin(QStringLiteral("impair.txt")), QByteArray("\xFF\xFE" "a\0b", 5));
  QString texte;
  try {
    TFichierTexte(impair, QIODevice::ReadOnly).LireContenu(texte, TEncodage::Ansi);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    // The file has 5 bytes; the 2 of the mark are not counted, which leaves the 3 of the message.
    EXPECT_EQ(e.Message(), QStringLiteral("Le texte UTF-16 « %1 » a un nombre impair d'octets (3)").arg(impair));
  }
  const QString sansMarque = EcrireFichier(Chemin(QStringLiteral("sans.txt")), QByteArray("abc"));
  EXPECT_THROW(TFichierTexte(sansMarque, QIODevice::ReadOnly).LireContenu(texte, TEncodage::Utf16BE), EReadError);

  // A file over the limit is refused before it is read (a sparse file: nothing is written).
  const QString grand = Chemin(QStringLiteral("grand.txt"));
  {
    QFile f(grand);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(f.resize(TailleMaximaleTexte + 1));
  }
  try {
    TFichierTexte(grand, QIODevice::ReadOnly).LireContenu(texte, TEncodage::Utf8);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    // The numbers are written out, so a change of TailleMaximaleTexte must be carried over to this
    // message: 67108864 is 64 MiB.
    EXPECT_EQ(e.Message(), QStringLiteral("Le texte « %1 » est trop grand : 67108865 octets, au plus 67108864").arg(grand));
  }
  // None of the three refused reads above has touched the caller's text.
  EXPECT_TRUE(texte.isEmpty());

  // Writing to a stream opened for reading only.
  TFichierTexte lecture(sansMarque, QIODevice::ReadOnly);
  // The refusal must come before the file is emptied, which the next line checks on the disk.
  EXPECT_THROW(lecture.EcrireContenu(QStringLiteral("x"), TEncodage::Utf8), EWriteError);
  EXPECT_EQ(LireFichier(sansMarque), QByteArray("abc"));
}

TEST(RessourceTexte, ReadsAModulesTextResourceWithItsEncoding) {
  const QString module = QStringLiteral("/test_localisation");
  QString texte;
  TEncodage effectif = TEncodage::Ascii;
  TRessourceTexte marquee(module, QStringLiteral("utf16be"), QStringLiteral("TEXTE"));
  // Five characters of two bytes, line end included, plus the 2 bytes of the mark.
  EXPECT_EQ(marquee.LireContenu(texte, TEncodage::Ansi, effectif), 12);
  EXPECT_EQ(effectif, TEncodage::Utf16BE);
  EXPECT_EQ(texte, QStringLiteral("Été\r\n"));
  TRessourceTexte ansi(module, QStringLiteral("ansi"), QStringLiteral("TEXTE"));
  EXPECT_EQ(ansi.LireContenu(texte, TEncodage::Ansi), 4);
  EXPECT_EQ(texte, QStringLiteral("café"));

  // Marked or not, a resource follows the same rule as a file: UTF-16 needs an even number of
  // bytes.
  EXPECT_THROW(TRessourceTexte(module, QStringLiteral("utf16impair"), QStringLiteral("TEXTE"))
                   .LireContenu(texte, TEncodage::Ansi),
               EReadError);
  try {
    // A missing resource is reported by the constructor, before any reading.
    TRessourceTexte(module, QStringLiteral("absente"), QStringLiteral("TEXTE"));
    ADD_FAILURE() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ressource absente introuvable"));
  }
  // Names that would leave the type's folder, or name the folder itself, designate nothing.
  for (const auto& [nom, type] : {std::pair{u"../TEXTE/ansi", u"TEXTE"}, std::pair{u"ansi", u"."},
                                  std::pair{u"TEXTE", u".."}, std::pair{u"", u"TEXTE"}}) {
    // The first pair would come back to the real "ansi" resource if the path were simply followed,
    // so the name itself has to be refused.
    EXPECT_THROW(TRessourceTexte(module, QString::fromUtf16(nom), QString::fromUtf16(type)), EResNotFound);
  }
  // The resource name and type exist, but under another module: the search must not go beyond the
  // one given.
  EXPECT_THROW(TRessourceTexte(QStringLiteral("/autre_module"), QStringLiteral("ansi"), QStringLiteral("TEXTE")),
               EResNotFound);
}

TEST(FinsDeLigne, EveryLineEndTakesTheOneStyle) {
  // CR LF counts as one line end, and a CR or LF outside such a pair as one each. So a CR followed
  // by CR LF is two ends, and the result has two of the chosen style. Text without a line end gets
  // none added.
  struct {
    const char16_t* Texte;
    TStyleFinLigne Style;
    const char16_t* Attendu;
  } const cas[] = {
      {u"a\r\r\nb", TStyleFinLigne::Lf, u"a\n\nb"},
      {u"a\r\r\nb", TStyleFinLigne::CrLf, u"a\r\n\r\nb"},
      {u"a\n\rb\n", TStyleFinLigne::CrLf, u"a\r\n\r\nb\r\n"},  // LF CR is two line ends
      {u"a\r\nb\nc\rd", TStyleFinLigne::Cr, u"a\rb\rc\rd"},
      {u"\r", TStyleFinLigne::Lf, u"\n"},
      {u"sans fin", TStyleFinLigne::CrLf, u"sans fin"},
      {u"", TStyleFinLigne::CrLf, u""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(ConvertirFinsDeLigne(QString::fromUtf16(c.Texte), c.Style), QString::fromUtf16(c.Attendu));
}

}  // namespace
