#include "foundation/crypto/ConstantesProtocole.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"

namespace {

TEST(ConstantesProtocole, SurchargesAppliquees) {
  const TConstantesProtocole c = ConstantesProtocoleAvecSurcharges({{"MotBrouilleur0", "0x1234"},
                                                                    {"MotBrouilleur5", "65535"},
                                                                    {"CleMarqueur", "#"},
                                                                    {"CleSeparateur", "U+0003"},
                                                                    {"GrainService", "0123456789abcdef0"},
                                                                    {"PassageServicePas", "31"},
                                                                    {"DecalageClientLegerPair", "0x10"}});
  TConstantesProtocole attendu = ConstantesProtocoleParDefaut();
  attendu.MotsBrouilleur[0] = 0x1234;
  attendu.MotsBrouilleur[5] = 0xFFFF;
  attendu.CleMarqueur = QChar(u'#');
  attendu.CleSeparateur = QChar(0x0003);
  attendu.GrainService = QStringLiteral("0123456789ABCDEF0");
  attendu.PassageServicePas = 31;
  attendu.DecalageClientLegerPair = 0x10;
  EXPECT_EQ(c, attendu);
  EXPECT_EQ(ConstantesProtocoleAvecSurcharges({}), ConstantesProtocoleParDefaut());
}

TEST(ConstantesProtocole, ValeursIncorrectesRefuseesSansRienAppliquer) {
  const QHash<QString, QString> cas[] = {
      {{"MotBrouilleur1", "65536"}},
      {{"MotBrouilleur2", "-1"}},
      {{"MotBrouilleur3", "0xG1"}},
      {{"MotBrouilleur6", "1"}},
      {{"CleMarqueur", "ab"}},
      {{"CleSeparateur", ""}},
      {{"CleSeparateurMotDePasse", "U+D800"}},
      {{"GrainService", "0123456789ABCDEF"}},     // 16 characters
      {{"GrainService", "0123456789ABCDEFG"}},    // not hexadecimal
      {{"DecalageClientLegerImpair", "70000"}},
      // The marker and separators must stay distinct.
      {{"CleMarqueur", "|"}, {"CleSeparateur", "|"}},
  };
  for (const auto& valeurs : cas) {
    EXPECT_THROW(AppliquerSurchargesConstantesProtocole(valeurs), EConvertError)
        << valeurs.keys().join(",").toStdString();
    EXPECT_EQ(ConstantesProtocole(), ConstantesProtocoleParDefaut());
  }
}

}  // namespace
