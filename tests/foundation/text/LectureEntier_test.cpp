// The decimal readers of numbers in texts: signed and unsigned 32-bit ranges, and the raising
// form with its message.
#include "foundation/text/LectureEntier.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"

using namespace Qt::Literals::StringLiterals;

// Runs each text through both readers, since the ranges differ: 2147483648 is one too many for the
// signed reader but fits the unsigned one, while 4294967296 fits neither. A plus sign is accepted
// by both; spaces and trailing letters are refused.
TEST(LectureEntier, EntiersEtCardinauxDecimaux) {
  struct TCas {
    QString Texte;
    bool EntierLu;
    int32_t Entier;
    bool CardinalLu;
    uint32_t Cardinal;
  };
  for (const TCas& c : {TCas{u"0"_s, true, 0, true, 0}, TCas{u"+12"_s, true, 12, true, 12},
                        TCas{u"-12"_s, true, -12, false, 0}, TCas{u"2147483647"_s, true, 2147483647, true, 2147483647u},
                        TCas{u"-2147483648"_s, true, INT32_MIN, false, 0},
                        TCas{u"2147483648"_s, false, 0, true, 2147483648u},
                        TCas{u"4294967295"_s, false, 0, true, 4294967295u}, TCas{u"4294967296"_s, false, 0, false, 0},
                        TCas{u""_s, false, 0, false, 0}, TCas{u" 1"_s, false, 0, false, 0},
                        TCas{u"1x"_s, false, 0, false, 0}, TCas{u"-"_s, false, 0, false, 0}}) {
    // 77 is not an expected result in the table, so finding it after a refusal proves that the
    // reader left the variable alone.
    int32_t entier = 77;
    uint32_t cardinal = 77;
    EXPECT_EQ(LireEntierDecimal(c.Texte, entier), c.EntierLu) << c.Texte.toStdString();
    EXPECT_EQ(entier, c.EntierLu ? c.Entier : 77) << c.Texte.toStdString();
    EXPECT_EQ(LireCardinalDecimal(c.Texte, cardinal), c.CardinalLu) << c.Texte.toStdString();
    EXPECT_EQ(cardinal, c.CardinalLu ? c.Cardinal : 77u) << c.Texte.toStdString();
  }
  EXPECT_EQ(EntierDecimal(u"-5"), -5);
  // Written as try and catch because the message is checked too, which EXPECT_THROW alone does not
  // do.
  try {
    (void)EntierDecimal(u"2x");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'2x' n'est pas une valeur entière correcte"_s);
  }
}
