/*
 * Checks random strings for length, alphabet and repeats, and the spread of characters over many
 * draws. No result is predictable, so the tests repeat the draw and check properties instead of
 * exact text.
 */
#include "communication/frames/Codage.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(Codage, GetRandomString) {
  const QString majuscules = "ABCDEFHJKMNPQRSTUVWXYZ", chiffres = "2345789",
                minuscules = "abcdefhjkmnpqrstuvwxyz";
  const struct {
    int Nombre;
    bool SansRepetition, AvecChiffres, Melanger;
    QString Alphabet;
  } cas[] = {
      {60, false, true, true, majuscules + chiffres + minuscules},
      {30, true, false, false, majuscules},  // 30 is not below 22: repetitions allowed
      {10, true, false, false, majuscules},
      {29, true, true, false, majuscules + chiffres},
      {0, false, true, true, QString()},
      {-3, false, true, true, QString()},
  };
  for (const auto& c : cas) {
    for (int essai = 0; essai < 20; ++essai) {
      const QString r =
          TCustomCodage::GetRandomString(c.Nombre, c.SansRepetition, c.AvecChiffres, c.Melanger);
      ASSERT_EQ(r.size(), qMax(c.Nombre, 0));
      for (QChar ch : r) ASSERT_TRUE(c.Alphabet.contains(ch)) << r.toStdString();
      // Ten characters out of 22 must all differ, while 30 out of 22 and 29 out of 29 are not
      // checked for repeats.
      if (c.SansRepetition && c.Nombre < c.Alphabet.size()) {
        const QSet<QChar> distincts(r.begin(), r.end());
        EXPECT_EQ(distincts.size(), r.size()) << r.toStdString();
      }
    }
  }
}

TEST(Codage, ToutLAlphabetSort) {
  // Over many draws every one of the 51 characters appears and none dominates.
  QHash<QChar, int> compte;
  for (int i = 0; i < 200; ++i)
    for (QChar c : TCustomCodage::GetRandomString(60, false, true, true)) ++compte[c];
  EXPECT_EQ(compte.size(), 51);
  // The 200 draws of 60 give 12000 characters, about 235 for each of the 51, so a character may
  // reach 469 at most.
  for (auto it = compte.cbegin(); it != compte.cend(); ++it) EXPECT_LT(it.value(), 12000 / 51 * 2);
  for (uint32_t borne : {1u, 2u, 51u, 0x80000001u}) EXPECT_LT(TCustomCodage::TirerUniforme(borne), borne);
}

}  // namespace
