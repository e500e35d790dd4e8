/*
 * Covers three helpers for texts: Format with its placeholders and errors, resource strings looked
 * up through a replaceable translator, and GUIDs converted to and from text and bytes. The
 * translator is global, so the test that installs one also removes it.
 */
#include "foundation/text/KrFormat.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/KrGuid.h"
#include "foundation/kernel/ResourceStrings.h"

namespace {

struct CasFormat {
  const char* format;
  QVariantList arguments;
  const char* attendu;
};

TEST(Format, Placeholders) {
  // An explicit index also moves the position for what follows: in "%1:s %0:s %s" the last
  // placeholder comes after index 0 and takes argument 1, giving "y x y". A star reads the width
  // from the arguments, so 4 and 7 give three spaces and a 7.
  const CasFormat cas[] = {
      {"Version %d non supportée", {2}, "Version 2 non supportée"},
      {"%s et %s", {QStringLiteral("a"), QStringLiteral("b")}, "a et b"},
      {"%1:s %0:s %s", {QStringLiteral("x"), QStringLiteral("y")}, "y x y"},
      {"%.2x_%.8x", {1, 0xABCD}, "01_0000ABCD"},
      {"0x%x", {-1}, "0xFFFFFFFF"},
      {"[%5s][%-5s]", {QStringLiteral("ab"), QStringLiteral("cd")}, "[   ab][cd   ]"},
      {"%.3d|%d", {7, -12}, "007|-12"},
      {"%.2f %%", {3.14159}, "3.14 %"},
      {"%u", {4000000000u}, "4000000000"},
      {"%n", {1234567.5}, "1,234,567.50"},
      {"%*d", {4, 7}, "   7"},
      {"%d", {qlonglong(-9223372036854775807LL - 1)}, "-9223372036854775808"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(Format(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.attendu)) << c.format;
}

TEST(Format, BadFormatOrArgumentRaises) {
  // In order: missing argument, text for a number, number for a text, lone percent sign at the
  // end, unknown letter.
  EXPECT_THROW((void)Format(QStringLiteral("%d"), {}), EConvertError);
  EXPECT_THROW((void)Format(QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
  EXPECT_THROW((void)Format(QStringLiteral("%s"), {3}), EConvertError);
  EXPECT_THROW((void)Format(QStringLiteral("abc %"), {}), EConvertError);
  EXPECT_THROW((void)Format(QStringLiteral("%q"), {1}), EConvertError);
}

KR_RESOURCESTRING(Test_RS_Message, "Fichier %s introuvable");

TEST(ResourceStrings, LookupGoesThroughTheTranslator) {
  EXPECT_EQ(LoadResString(Test_RS_Message), QStringLiteral("Fichier %s introuvable"));
  // Receives the identifier and the source text; returning that text leaves other strings
  // untranslated.
  DefinirTraducteurResourceString([](const char* id, const QString& texte) {
    return QString::fromUtf8(id) == QStringLiteral("Test_RS_Message") ? QStringLiteral("File %s not found")
                                                                      : texte;
  });
  EXPECT_EQ(LoadResString(Test_RS_Message), QStringLiteral("File %s not found"));
  DefinirTraducteurResourceString({});
  EXPECT_EQ(LoadResString(Test_RS_Message), QStringLiteral("Fichier %s introuvable"));
}

TEST(TGUID, TextAndBytes) {
  constexpr TGUID g = GuidDe("{9F05F894-1D75-4419-9290-49726A62FAA8}");
  EXPECT_EQ(g.EnChaine(), QStringLiteral("{9F05F894-1D75-4419-9290-49726A62FAA8}"));
  TGUID lu;
  // Lower-case digits are accepted and give the same value.
  ASSERT_TRUE(TGUID::TryDepuisChaine(QStringLiteral("{9f05f894-1d75-4419-9290-49726a62faa8}"), lu));
  EXPECT_EQ(lu, g);
  const auto o = g.EnOctets();
  // Data1 is 9F05F894, so its lowest byte, 94, comes first; likewise 1D75 puts 75 at index 4. The
  // last eight bytes keep their written order, so index 8 holds 92.
  EXPECT_EQ(o[0], 0x94);  // memory order: Data1 little-endian
  EXPECT_EQ(o[4], 0x75);
  EXPECT_EQ(o[8], 0x92);
  EXPECT_EQ(TGUID::DepuisOctets(o.data()), g);
  // Empty, closing brace missing, a digit that is not hexadecimal, and no braces.
  for (const char* mauvais : {"", "{9F05F894-1D75-4419-9290-49726A62FAA8",
                              "{9F05F894-1D75-4419-9290-49726A62FAAZ}", "9F05F8941D75441992904972-6A62FAA8"})
    EXPECT_FALSE(TGUID::TryDepuisChaine(QString::fromUtf8(mauvais), lu)) << mauvais;
  EXPECT_THROW((void)TGUID::DepuisChaine(QStringLiteral("x")), EConvertError);
}

}  // namespace
