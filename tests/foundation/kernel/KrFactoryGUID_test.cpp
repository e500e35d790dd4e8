/*
 * Checks the text form of generated GUIDs (36 characters between braces, 38 in all), their
 * hexadecimal form and their distinctness over 50 draws.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "foundation/kernel/KrFactoryGUID.h"

TEST(KrFactoryGUID, FormesTexteEtHexa) {
  const QRegularExpression texte(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"));
  const QRegularExpression hexa(QStringLiteral("^[0-9A-F]{32}$"));
  QSet<QString> vus;
  for (int i = 0; i < 50; ++i) {
    const QString g = TKrFactoryGUID::CreateGUID();
    EXPECT_TRUE(texte.match(g).hasMatch()) << g.toStdString();
    EXPECT_EQ(g.size(), 38);
    EXPECT_TRUE(hexa.match(TKrFactoryGUID::CreateGUIDHexa()).hasMatch());
    vus.insert(g);
  }
  EXPECT_EQ(vus.size(), 50);
  EXPECT_FALSE(TKrFactoryGUID::CreateTGUID().EstNul());
}

TEST(KrFactoryGUID, HexaEnOrdreMemoire) {
  // The first three fields come out with their bytes reversed: 0EC02013 gives 1320C00E and FAA4
  // gives A4FA. The last eight bytes keep their order.
  const TGUID g = GuidDe("{0EC02013-FAA4-4916-BCD2-556B43D6F34E}");
  EXPECT_EQ(TKrFactoryGUID::GUIDEnHexa(g), QStringLiteral("1320C00EA4FA1649BCD2556B43D6F34E"));
}
