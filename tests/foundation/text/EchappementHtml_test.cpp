/*
 * Checks that HTML escaping replaces the markup characters and both kinds of quote, and leaves
 * other text as it was.
 */
#include "foundation/text/EchappementHtml.h"

#include <gtest/gtest.h>

namespace {

TEST(EchappementHtml, TheFiveMarkupCharactersBecomeReferences) {
  // The row with a NUL gives its length, 5, because fromUtf8 would otherwise stop at the NUL.
  struct {
    QString Texte;
    QString Attendu;
  } const cas[] = {
      {"", ""},
      {"texte sans balise é€", "texte sans balise é€"},
      {"a & b", "a &amp; b"},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"attr=\"v\" 'w'", "attr=&quot;v&quot; &#39;w&#39;"},
      {"&amp;", "&amp;amp;"},  // a reference in the text is text
      {QString::fromUtf8("a\0b\r\n", 5), QString::fromUtf8("a\0b\r\n", 5)},
  };
  for (const auto& c : cas) EXPECT_EQ(EchapperHtml(c.Texte), c.Attendu) << c.Texte.toStdString();
}

}  // namespace
