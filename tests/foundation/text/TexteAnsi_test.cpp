/*
 * These tests check the conversion between QString and single-byte ANSI text, and the cutting of
 * UTF-16 text to a maximum length. The conversion rows are run in both directions, so a row must
 * hold only characters the code page has; the lossy case is tested apart.
 */
#include "foundation/text/TexteAnsi.h"

#include <gtest/gtest.h>

#include "foundation/text/TexteUtf16.h"

namespace {

TEST(TexteAnsi, Conversions) {
  struct {
    QString Texte;
    QByteArray Octets;
  } const cas[] = {
      {QString::fromUtf8("abc"), "abc"}, {QString::fromUtf8("é"), "\xE9"},
      {QString::fromUtf8("€"), "\x80"},  {QString::fromUtf8("ŸžŒ"), "\x9F\x9E\x8C"},
      {QString(QChar(0x81)), "\x81"},  // undefined byte: its control character
  };
  for (const auto& c : cas) {
    EXPECT_EQ(StringVersAnsi(c.Texte), c.Octets) << c.Texte.toStdString();
    EXPECT_EQ(AnsiVersString(c.Octets), c.Texte) << c.Texte.toStdString();
  }
  // Every byte comes back as itself.
  QByteArray tous(256, '\0');
  for (int i = 0; i < 256; ++i) tous[i] = static_cast<char>(i);
  EXPECT_EQ(StringVersAnsi(AnsiVersString(tous)), tous);
  // What the code page cannot hold: one "?" per character.
  EXPECT_EQ(StringVersAnsi(QString::fromUtf8("a\u0101\U0001F600b")), QByteArray("a??b"));
}

TEST(TexteUtf16, Troncature) {
  const QString paire = QString::fromUtf16(u"\U0001F600");
  struct {
    QString Texte;
    qsizetype Maximum;
    QString Attendu;
  } const cas[] = {
      {"abcdef", 3, "abc"},    {"ab", 3, "ab"}, {"ab" + paire, 3, "ab"}, {"ab" + paire, 4, "ab" + paire},
      {paire + "x", 2, paire}, {"abc", 0, ""},  {"abc", -1, ""},
  };
  // The maximum counts UTF-16 units, and the emoji takes two. Cutting "ab" plus the emoji at 3
  // would split the pair, so only "ab" is kept; a maximum of 0 or less gives empty text.
  for (const auto& c : cas) EXPECT_EQ(TronquerUtf16(c.Texte, c.Maximum), c.Attendu);
}

}  // namespace
