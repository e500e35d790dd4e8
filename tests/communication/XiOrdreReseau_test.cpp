/*
 * Checks the table of network orders: registration by identifier with size bounds and a handler,
 * lookup by copy, by raw pointer or by shared pointer, and the static call that runs a handler.
 * The table tests each fill a fresh table and read it back, so they share no mutable state and can
 * run in any order. The last test goes through TCommunicationIp to see which orders its own table
 * holds straight after construction.
 */
#include "communication/endpoints/XiOrdreReseau.h"

#include <gtest/gtest.h>

#include <new>

#include "communication/transport/CommunicationIp.h"

namespace {

const sockaddr_in AdresseNulle{};

TEST(XiOrdreReseau, BornesAbaisseesALaLimiteDeTrame) {
  TXiOrdreReseau t;
  // A bound above 209715200 (200 x 1024 x 1024) is lowered to it, and 277 is kept since it is
  // already below. For order 7 both bounds exceed the limit, so the minimum comes down as well.
  t.EnregistrerOrdre(CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"), 277, 0xFFFFFFFFu, {});
  t.EnregistrerOrdre(7, QStringLiteral("X"), 0xFFFFFFFFu, 0xFFFFFFFFu, {});
  TypeOrdreReseau o;
  ASSERT_TRUE(t.ChercherOrdre(CM_ENVOYER_OrdreReseau, o));
  EXPECT_EQ(o.TailleMin, 277u);
  EXPECT_EQ(o.TailleMax, 209715200u);
  ASSERT_TRUE(t.ChercherOrdre(7, o));
  EXPECT_EQ(o.TailleMin, 209715200u);
  EXPECT_FALSE(t.ChercherOrdre(8, o));
}

TEST(XiOrdreReseau, TrieeSurIdentNonSigne) {
  TXiOrdreReseau t;
  // Two identifiers have the top bit set. Compared as signed 32-bit values they would be negative
  // and come before 1, so the expected sequence only holds with an unsigned comparison.
  for (uint32_t id : {0x80000000u, 3u, 0xFFFFFFFFu, 0x0A0001u, 1u})
    t.EnregistrerOrdre(id, QString::number(id), 0, 0, {});
  std::vector<uint32_t> ids;
  for (const auto& o : t.Ordres()) ids.push_back(o->OrdreID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1u, 3u, 0x0A0001u, 0x80000000u, 0xFFFFFFFFu}));
  for (uint32_t id : ids) EXPECT_NE(t.ChercherOrdre(id), nullptr);
}

// An entry stays where it is while others are registered around it (a dispatch holds it
// while its handler runs, and the handler may register orders).
TEST(XiOrdreReseau, UneEntreeNeBougePasQuandOnEnregistre) {
  TXiOrdreReseau t;
  t.EnregistrerOrdre(500, QStringLiteral("FIXE"), 1, 2, {});
  const TypeOrdreReseau* fixe = t.ChercherOrdre(500);
  const std::shared_ptr<const TypeOrdreReseau> partagee = t.ChercherEntree(500);
  ASSERT_NE(fixe, nullptr);
  EXPECT_EQ(partagee.get(), fixe);
  // Gives 1, 6, 11 up to 996: 100 entries on each side of 500, and neither 500 nor 2 among them.
  // With FIXE that makes 201.
  for (uint32_t id = 0; id < 200; ++id) t.EnregistrerOrdre(id * 5 + 1, QString::number(id), 0, 0, {});
  EXPECT_EQ(t.ChercherOrdre(500), fixe);
  EXPECT_EQ(fixe->Nom, QStringLiteral("FIXE"));
  EXPECT_EQ(t.ChercherEntree(500), partagee);
  EXPECT_EQ(t.ChercherEntree(2), nullptr);
  EXPECT_EQ(t.Count(), 201);
}

TEST(XiOrdreReseau, DefinitionsDuProtocole) {
  TXiOrdreReseau t;
  // This overload receives no name or sizes and takes them from the protocol definitions, so an
  // identifier without a definition throws.
  t.EnregistrerOrdre(CM_ENVOYER_HOST, {});
  const TypeOrdreReseau* o = t.ChercherOrdre(CM_ENVOYER_HOST);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Nom, QStringLiteral("CM_ENVOYER_HOST"));
  EXPECT_EQ(o->TailleMin, 33u);
  EXPECT_EQ(o->TailleMax, 10240u);
  EXPECT_THROW(t.EnregistrerOrdre(0x0A0003, {}), EArgumentException);
  EXPECT_EQ(DefinitionsOrdres().size(), 30u);
  EXPECT_EQ(DefinitionOrdre(0), nullptr);
  EXPECT_STREQ(DefinitionOrdre(CM_ENVOYER_IDENT_CONNEXION)->Nom, "CM_ENVOYER_IDENT_CONNEXION");
}

TEST(XiOrdreReseau, ExecuterTraitement) {
  TypeOrdreReseau o;
  const TypeInfosEchange infos{5, GE_Unique};
  EXPECT_FALSE(TXiOrdreReseau::ExecuterTraitement(o, AdresseNulle, infos, 1, nullptr, 0));  // no handler

  o.TraitementOrdre = [](const sockaddr_in&, const TypeInfosEchange& i, uint32_t id, const uint8_t* p,
                         uint32_t n) { return i.IdentConnexion == 5 && id == 9 && n == 2 && p[1] == 'b'; };
  EXPECT_TRUE(TXiOrdreReseau::ExecuterTraitement(o, AdresseNulle, infos, 9,
                                                 reinterpret_cast<const uint8_t*>("ab"), 2));

  // This exception becomes a false result, the same as having no handler, whereas std::bad_alloc
  // below must reach the caller.
  o.TraitementOrdre = [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t*,
                         uint32_t) -> bool { throw EConvertError(QStringLiteral("x")); };
  EXPECT_FALSE(TXiOrdreReseau::ExecuterTraitement(o, AdresseNulle, infos, 9, nullptr, 0));

  o.TraitementOrdre = [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t*,
                         uint32_t) -> bool { throw std::bad_alloc(); };
  EXPECT_THROW(TXiOrdreReseau::ExecuterTraitement(o, AdresseNulle, infos, 9, nullptr, 0), std::bad_alloc);
}

TEST(TCommunicationIp, NomOrdreEtOrdresDeBase) {
  TCommunicationIp c;
  // An identifier without a name comes back as lowercase hexadecimal, with no prefix or leading
  // zero.
  EXPECT_EQ(c.NomOrdre(0x0A0003), QStringLiteral("a0003"));
  EXPECT_EQ(c.NomOrdre(CM_DECONNEXION), QStringLiteral("CM_DECONNEXION"));
  std::vector<uint32_t> ids;
  for (const auto& o : c.TableOrdres().Ordres()) ids.push_back(o->OrdreID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{CM_DEMANDER_HOST, CM_ENVOYER_HOST, CM_DECONNEXION}));
}

}  // namespace
