/*
 * These tests cover text helpers that edit a QString in place or return a new one. The trimming
 * and extraction calls change their argument and report what they took, so both the return value
 * and the text left in t are checked after a call. The encoding and file-name tests loop over
 * tables of inputs and expected results.
 */
#include "foundation/text/MethodesTexte.h"

#include <gtest/gtest.h>

namespace {

TEST(MethodesTexte, TrimmingCountsWhatWasRemoved) {
  QString t = QStringLiteral("\t  x ");
  // One tab and two spaces before the x, plus one space after it, make 4.
  EXPECT_EQ(SupprimerBlancsExtremites(t), 4);
  EXPECT_EQ(t, QStringLiteral("x"));
  t = QStringLiteral(" \t ");
  EXPECT_EQ(SupprimerBlancsExtremites(t), 3);
  EXPECT_TRUE(t.isEmpty());
  t = QStringLiteral("a b\n");
  EXPECT_EQ(SupprimerBlancsFin(t), 0);  // only spaces and tabs
  t = QStringLiteral("a-b_c-");
  SupprimerCaracteres(t, u"-_");
  EXPECT_EQ(t, QStringLiteral("abc"));
}

TEST(MethodesTexte, ExtractionCutsAtTheFirstSeparator) {
  QString t = QStringLiteral("a;b;c");
  // The separator itself is dropped: it is neither in the returned part nor in what is left.
  EXPECT_EQ(ExtraireJusquaCaractere(t, u';'), QStringLiteral("a"));
  EXPECT_EQ(t, QStringLiteral("b;c"));
  t = QStringLiteral("abc");
  EXPECT_EQ(ExtraireJusquaCaractere(t, u';'), QStringLiteral("abc"));
  EXPECT_TRUE(t.isEmpty());
  t = QStringLiteral("a--b");
  EXPECT_EQ(ExtraireJusquaChaine(t, u"--"), QStringLiteral("a"));
  EXPECT_EQ(t, QStringLiteral("b"));
  t = QStringLiteral("a--b");
  // An empty separator matches nowhere, so the whole text is taken, just as when the separator is
  // missing.
  EXPECT_EQ(ExtraireJusquaChaine(t, u""), QStringLiteral("a--b"));
  EXPECT_TRUE(t.isEmpty());
  t.clear();
  EXPECT_TRUE(ExtraireJusquaChaine(t, u"-").isEmpty());
  EXPECT_TRUE(EstChiffre(u'7'));
  EXPECT_FALSE(EstChiffre(QChar(0x0663)));  // an Arabic-Indic digit is not one of ours
  EXPECT_FALSE(CaractereDansChaine(u'a', u""));
  EXPECT_TRUE(CaractereDansChaine(u'b', u"abc"));
}

TEST(MethodesTexte, EncodingsAreDetectedByTheirMark) {
  struct {
    // The UTF-16 rows pass their size, 4, because a plain literal would be cut at its zero byte.
    QByteArray Octets;
    TEncodage Attendu;
    int Longueur;
  } const cas[] = {
      {QByteArray("\xEF\xBB\xBFx"), TEncodage::Utf8, 3},
      {QByteArray("\xFF\xFEx\0", 4), TEncodage::Utf16LE, 2},
      {QByteArray("\xFE\xFF\0x", 4), TEncodage::Utf16BE, 2},
      {QByteArray("\xEF\xBB"), TEncodage::Ansi, 0},
      {QByteArray(), TEncodage::Ansi, 0},
  };
  for (const auto& c : cas) {
    // No row expects Ascii, so a call that left e untouched would fail. Without a whole mark, as
    // with the two bytes EF BB, the length is 0 and e takes the third argument.
    TEncodage e = TEncodage::Ascii;
    EXPECT_EQ(DetecterEncodage(c.Octets, e, TEncodage::Ansi), c.Longueur);
    EXPECT_EQ(e, c.Attendu);
  }
}

TEST(MethodesTexte, ConversionReplacesWhatTheEncodingCannotHold) {
  const QString t = QStringLiteral("é€œ\u4E2D\U0001F600");
  // The emoji is two UTF-16 units but gives a single "?", like the Chinese character before it.
  EXPECT_EQ(ConvertirParEncodage(t, TEncodage::Ansi), QStringLiteral("é€œ??"));
  EXPECT_EQ(ConvertirParEncodage(t, TEncodage::Ascii), QStringLiteral("?????"));
  EXPECT_EQ(ConvertirParEncodage(t, TEncodage::Utf8), t);
  EXPECT_EQ(ConvertirParEncodage(t, TEncodage::Utf16BE), t);
  EXPECT_EQ(ConvertirParEncodage(t, TEncodage::Utf16LE), t);
}

TEST(MethodesTexte, AsciiFileNamesUseTheBestFit) {
  struct {
    // A space becomes "_", an accented letter loses its accent, and one character may become two
    // (œ gives oe). Forbidden characters and those with no near equivalent vanish without a "?".
    QString Texte;
    QString Attendu;
  } const cas[] = {
      {QStringLiteral("Relevé de notes ?"), QStringLiteral("Releve_de_notes_")},
      {QStringLiteral("Élève Çà Où"), QStringLiteral("Eleve_Ca_Ou")},
      {QStringLiteral("cœur Æther straße"), QStringLiteral("coeur_AEther_strasse")},
      {QStringLiteral("a/b\\c<d>e:f|g*h,i\"j~k"), QStringLiteral("abcdefghijk")},
      {QStringLiteral("\u4E2D\u6587.txt"), QStringLiteral(".txt")},
      {QStringLiteral("\U0001F600x"), QStringLiteral("x")},
      {QString(), QString()},
  };
  for (const auto& c : cas) EXPECT_EQ(NomFichierAscii(c.Texte), c.Attendu) << c.Texte.toStdString();
}

}  // namespace
