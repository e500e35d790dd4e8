/*
 * Checks the conversions between character entities and characters, and between entity names and
 * decimal codes, for the XML and SGML sets. Tables pair each input with its exact result or its
 * exact error message, since the messages quote the entity, the whole text and a position. The
 * last test adds pairs to one set step by step, so its lines depend on the order of the additions
 * before them.
 */
#include "localisation/EntitesSgml.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the message of the conversion error, or a text no error has when the action succeeds, so a
// missing error shows up as a plain difference. An exception of another type is not caught and
// fails the test.
QString Erreur(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return QStringLiteral("<aucune erreur>");
}

TEST(EntitesSgml, DecodingTurnsEntitiesIntoCharacters) {
  // GarderAscii keeps the entities of ASCII characters in the text while the others are decoded:
  // &#233; becomes é, but &amp; stays. A null Attendu means that the text must be refused.
  struct {
    const char16_t* Texte;
    bool GarderAscii;
    const char16_t* Attendu;
  } const cas[] = {
      {u"&amp;&#233;", false, u"&é"},
      {u"&amp;&#233;", true, u"&amp;é"},
      {u"a &lt;b&gt; &quot;c&quot; &apos;d&apos;", false, u"a <b> \"c\" 'd'"},
      {u"a &lt;b&gt; &apos;d&apos;", true, u"a &lt;b&gt; &apos;d&apos;"},
      {u"&#38;&#0038;&#65;&#1;", true, u"&amp;&amp;&#65;&#1;"},  // kept: named back when the set names them
      {u"sans entité", true, u"sans entité"},
      {u"", false, u""},
      {u"&#x;", false, nullptr},  // not decimal
  };
  const TEntitesXml xml;
  for (const auto& c : cas) {
    const QString texte = QString::fromUtf16(c.Texte);
    if (!c.Attendu) {
      EXPECT_THROW((void)DecoderEntites(texte, xml, c.GarderAscii), EConvertError) << texte.toStdString();
      continue;
    }
    EXPECT_EQ(DecoderEntites(texte, xml, c.GarderAscii), QString::fromUtf16(c.Attendu)) << texte.toStdString();
  }
  // Every code from 0 to 65535 is one UTF-16 unit, lone surrogates included.
  const QChar unites[] = {QChar(u'A'), QChar(0), QChar(0xD800), QChar(0xFFFF)};
  // 55296 is 0xD800, half of a surrogate pair. The length 4 is given because the second unit is
  // zero and would end a plain string.
  EXPECT_EQ(DecoderEntites(QStringLiteral("&#65;&#0;&#55296;&#65535;"), xml, false), QString(unites, 4));
  // The SGML set has no "&apos;".
  EXPECT_EQ(Erreur([] { (void)DecoderEntites(QStringLiteral("&apos;"), TEntitesSgml(), false); }),
            QStringLiteral("L'entité '&apos;' est inconnue"));
}

TEST(EntitesSgml, MalformedEntitiesRaiseConversionErrors) {
  // Positions count from 1 and point at the "&": in "ab&#65536;" it is the third character. 65536
  // is the first code that no longer fits one UTF-16 unit, and the twenty-digit number exceeds
  // even 64 bits. An entity runs to the next ";", whatever lies between, hence '& b;'.
  struct {
    const char16_t* Texte;
    const char16_t* Message;
  } const cas[] = {
      {u"&#70000;", u"L'entité '&#70000;' est invalide, chaîne '&#70000;', position 1"},
      {u"ab&#65536;", u"L'entité '&#65536;' est invalide, chaîne 'ab&#65536;', position 3"},
      {u"&#99999999999999999999;", u"L'entité '&#99999999999999999999;' est invalide, chaîne "
                                   u"'&#99999999999999999999;', position 1"},
      {u"&#-1;", u"L'entité '&#-1;' est invalide, chaîne '&#-1;', position 1"},
      {u"&#;", u"L'entité '&#;' est invalide, chaîne '&#;', position 1"},
      {u"a & b;", u"L'entité '& b;' est inconnue"},
      {u"&AMP;", u"L'entité '&AMP;' est inconnue"},  // names are case-sensitive
      {u"a &", u"Une entité n'est pas terminée dans la chaîne 'a &' à la position 3"},
      {u"&amp; &lt", u"Une entité n'est pas terminée dans la chaîne '&amp; &lt' à la position 7"},
  };
  const TEntitesXml xml;
  for (const auto& c : cas) {
    const QString texte = QString::fromUtf16(c.Texte);
    EXPECT_EQ(Erreur([&] { (void)DecoderEntites(texte, xml, false); }), QString::fromUtf16(c.Message))
        << texte.toStdString();
    // Turning names into codes reads the entities by the same rules and must give the same message
    // for each text.
    EXPECT_EQ(Erreur([&] { (void)xml.RemplacerNomsEntitesParCodes(texte); }), QString::fromUtf16(c.Message));
  }
  // Codes to names only looks at "&#": a lone "&" is no entity there.
  EXPECT_EQ(xml.RemplacerCodesEntitesParNoms(QStringLiteral("a & b &#60;&#233;")), QStringLiteral("a & b &lt;&#233;"));
  // Once "&#" is seen the entity must be complete, and then it must hold digits only, as the next
  // check shows.
  EXPECT_EQ(Erreur([&] { (void)xml.RemplacerCodesEntitesParNoms(QStringLiteral("x&#12")); }),
            QStringLiteral("Une entité n'est pas terminée dans la chaîne 'x&#12' à la position 2"));
  EXPECT_EQ(Erreur([&] { (void)xml.RemplacerCodesEntitesParNoms(QStringLiteral("&#1a;")); }),
            QStringLiteral("L'entité '&#1a;' est invalide, chaîne '&#1a;', position 1"));
}

TEST(EntitesSgml, NamesAndCodesConvertBothWays) {
  TEntitesSgml sgml;
  EXPECT_EQ(sgml.EntiteDuCaractere(u'<'), QStringLiteral("&lt;"));
  // The SGML set has no name for the apostrophe, so its decimal code is used; the XML set has one.
  EXPECT_EQ(sgml.EntiteDuCaractere(u'\''), QStringLiteral("&#39;"));
  EXPECT_EQ(TEntitesXml().EntiteDuCaractere(u'\''), QStringLiteral("&apos;"));
  EXPECT_EQ(sgml.EntiteDuCaractere(QChar(0x20AC)), QStringLiteral("&#8364;"));
  // Only names are converted: &quot; becomes &#34;, while &#7; is already a code and stays.
  EXPECT_EQ(sgml.RemplacerNomsEntitesParCodes(QStringLiteral("x&quot;&#7;y")), QStringLiteral("x&#34;&#7;y"));

  // A new pair replaces the earlier pair of the same code and that of the same text.
  sgml.AjouterEntite(0xE9, QStringLiteral("&eacute;"));
  // Code 0xE9 now has the new name and the old one is no longer found.
  sgml.AjouterEntite(0xE9, QStringLiteral("&eacute2;"));
  char16_t code = 0;
  EXPECT_FALSE(sgml.ChercherEntite(QStringLiteral("&eacute;"), code));
  ASSERT_TRUE(sgml.ChercherEntite(QStringLiteral("&eacute2;"), code));
  EXPECT_EQ(code, 0xE9);
  // The name moves to 0xE8, which leaves 0xE9 without any: it is written as &#233; again.
  sgml.AjouterEntite(0xE8, QStringLiteral("&eacute2;"));
  EXPECT_EQ(sgml.EntiteDuCaractere(QChar(0xE9)), QStringLiteral("&#233;"));
  EXPECT_EQ(sgml.EntiteDuCaractere(QChar(0xE8)), QStringLiteral("&eacute2;"));
  EXPECT_EQ(DecoderEntites(QStringLiteral("&eacute2;&amp;"), sgml, true), QStringLiteral("è&amp;"));
  EXPECT_FALSE(sgml.ChercherEntite(QStringLiteral("&Amp;"), code));
}

}  // namespace
