// The build-time reader of the program's resource strings and the texts it writes.

#include "LecteurChainesRessources.h"

#include <gtest/gtest.h>

namespace {

// Each source is read under the name "a.h", which the error test expects at the head of the
// messages.
std::vector<TChaineRessourceSource> Lire(const std::string& source) { return LireChainesRessources(source, "a.h"); }

TEST(LecteurChainesRessources, ReadsDeclarationsOverLinesWithAdjacentLiteralsAndEscapes) {
  // Only the last two declarations count. The macro's own definition, both comments, the plain
  // literal and the raw one must be skipped, and neither the quote held in a char nor the digit
  // separator of 1'000 may open a literal.
  const auto lues = Lire(
      "#define KR_RESOURCESTRING(Nom, Texte) \\\n"
      "  inline constexpr TResourceString Nom { #Nom, Texte }\n"
      "// KR_RESOURCESTRING(Commentaire_RS_A, \"non\")\n"
      "/* KR_RESOURCESTRING(Commentaire_RS_B, \"non\") */\n"
      "const char* t = \"KR_RESOURCESTRING(Litteral_RS_C, \\\"non\\\")\";\n"
      "const char* b = R\"x(KR_RESOURCESTRING(Brut_RS_D, \"non\"))x\"; char c = '\"'; int n = 1'000;\n"
      "KR_RESOURCESTRING(Unite_RS_Simple, \"Détails : \");\n"
      "KR_RESOURCESTRING(Unite_RS_Lignes,\n"
      "                  \"a\\tb\\r\\n\"  // first part\n"
      "                  /* between */ \"\\\"c\\\" \\\\ \\x41\\101\\u00e9\\n\"\n"
      "                  \"fin\");\n");
  ASSERT_EQ(lues.size(), 2u);
  EXPECT_EQ(lues[0].Nom, "Unite_RS_Simple");
  EXPECT_EQ(lues[0].Valeur, "Détails : ");
  EXPECT_EQ(lues[0].Ligne, 7);
  EXPECT_EQ(lues[1].Nom, "Unite_RS_Lignes");
  EXPECT_EQ(lues[1].Valeur, "a\tb\r\n\"c\" \\ AA\xC3\xA9\nfin");
  EXPECT_EQ(lues[1].Ligne, 8);
}

TEST(LecteurChainesRessources, AFormItCannotReadIsAnErrorWithFileAndLine) {
  for (const std::string source : {
           "\n\nKR_RESOURCESTRING(Unite_RS_A, texte);",   // no literal
           "\n\nKR_RESOURCESTRING(Unite_RS_A \"x\");",     // no comma
           "\n\nKR_RESOURCESTRING(Unite_RS_A, \"x\" ;",    // no closing parenthesis
           "\n\nKR_RESOURCESTRING(Unite_RS_A, \"x\\q\");",  // unknown escape
           "\n\nKR_RESOURCESTRING(Unite_RS_A, \"x\\x100\");",
           "\n\nKR_RESOURCESTRING(Unite_RS_A, \"x\n\");",  // line end inside the literal
       }) {
    try {
      (void)Lire(source);
      ADD_FAILURE() << source;
    } catch (const EChainesRessources& e) {
      // Finding the prefix at position 0 means the message starts with it.
      EXPECT_EQ(std::string(e.what()).rfind("a.h:3: ", 0), 0u) << e.what();
    }
  }
}

// Builds entries as if read from one file, numbering their lines from 1.
std::vector<TChaineRessourceSource> Liste(std::initializer_list<std::pair<const char*, const char*>> paires) {
  std::vector<TChaineRessourceSource> r;
  int ligne = 1;
  for (const auto& [nom, valeur] : paires) r.push_back({nom, valeur, "a.h", ligne++});
  return r;
}

TEST(LecteurChainesRessources, SortsByNameAndRefusesDuplicatesAnEmptyFirstValueAndTooManyNames) {
  // The empty value is accepted here because a_RS_Z sorts second; further down, an empty a_RS_X
  // sorts first and is refused.
  auto l = Liste({{"b_RS_X", "2"}, {"a_RS_Y", "1"}, {"a_RS_Z", ""}});
  OrdonnerEtVerifier(l);
  EXPECT_EQ(l[0].Nom, "a_RS_Y");
  EXPECT_EQ(l[2].Nom, "b_RS_X");
  // Identifiers count down from 65535 by rank, so rank 2 gives 65533.
  EXPECT_EQ(IdentifiantDuRang(0), 65535u);
  EXPECT_EQ(IdentifiantDuRang(2), 65533u);

  auto doublon = Liste({{"a_RS_X", "1"}, {"b_RS_X", "2"}, {"a_RS_X", "3"}});
  EXPECT_THROW(OrdonnerEtVerifier(doublon), EChainesRessources);
  // Unite_RS_X and UNITE_RS_x differ only in case and count as duplicates.
  auto casse = Liste({{"Unite_RS_X", "1"}, {"Unite_RS_Y", "2"}, {"UNITE_RS_x", "3"}});
  EXPECT_THROW(OrdonnerEtVerifier(casse), EChainesRessources);
  auto vide = Liste({{"b_RS_X", "2"}, {"a_RS_X", ""}});
  EXPECT_THROW(OrdonnerEtVerifier(vide), EChainesRessources);

  std::vector<TChaineRessourceSource> beaucoup;
  for (std::size_t k = 0; k < NombreMaximalChaines; ++k) beaucoup.push_back({"N" + std::to_string(k), "v", "a.h", 1});
  auto limite = beaucoup;
  EXPECT_NO_THROW(OrdonnerEtVerifier(limite));
  // The last rank allowed reaches 10000, since 65535 - 55535 = 10000; one more name must be
  // refused.
  EXPECT_EQ(IdentifiantDuRang(NombreMaximalChaines - 1), 10000u);
  beaucoup.push_back({"Z", "v", "a.h", 1});
  EXPECT_THROW(OrdonnerEtVerifier(beaucoup), EChainesRessources);
}

TEST(LecteurChainesRessources, WritesTheDrcTextAndTheTable) {
  auto l = Liste({{"U_RS_B", "x\ty\r\nz\n\"q\" \\"}, {"U_RS_A", "é"}});
  OrdonnerEtVerifier(l);
  const std::string drc = EcrireDRC(l);
  // The text opens with the UTF-8 byte order mark, directly followed by a comment.
  EXPECT_EQ(drc.rfind("\xEF\xBB\xBF/*", 0), 0u);
  // Sorting puts U_RS_A first, with 65535. Inside a value the tab and the accented letter stay as
  // they are, while line ends, quotes and backslashes are written as escapes.
  const std::string attendu =
      "#define U_RS_A 65535\r\n#define U_RS_B 65534\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n"
      "\tU_RS_A,\t\"é\"\r\n\tU_RS_B,\t\"x\ty\\r\\nz\\n\\\"q\\\" \\\\\"\r\nEND\r\n";
  EXPECT_NE(drc.find(attendu), std::string::npos) << drc;

  const std::string table = EcrireTableCpp(l);
  // The table writes such bytes as three-digit octal escapes. C++ reads at most three digits
  // there, so a digit that follows in the text cannot be taken into the escape.
  EXPECT_NE(table.find("{\"U_RS_A\", 65535, \"\\303\\251\"}"), std::string::npos) << table;
  EXPECT_NE(table.find("{\"U_RS_B\", 65534, \"x\\011y\\015\\012z\\012\\042q\\042 \\134\"}"), std::string::npos)
      << table;
  EXPECT_NE(EcrireTableCpp({}).find("return {};"), std::string::npos);
}

}  // namespace
