// The class meta-information registry: by name without regard to case, by GUID, by class.
#include <gtest/gtest.h>

#include <thread>

#include "objectmodel/meta/MetaInfo.h"

namespace {

// A chain of classes three levels below the root, used by no other test.
class TNiveauUn : public TObjetInterfacable {
  KR_CLASSE(TNiveauUn, ClasseTObject())
};
class TNiveauDeux : public TNiveauUn {
  KR_CLASSE(TNiveauDeux, TNiveauUn::Classe())
};
class TNiveauTrois : public TNiveauDeux {
  KR_CLASSE(TNiveauTrois, TNiveauDeux::Classe())
};

class TCasseMeta : public TObjetInterfacable {
  KR_CLASSE(TCasseMeta, ClasseTObjetInterfacable())
};
class TAmbiguMeta : public TObjetInterfacable {
  KR_CLASSE(TAmbiguMeta, ClasseTObjetInterfacable())
};
class TGuidMeta : public TObjetInterfacable {
  KR_CLASSE(TGuidMeta, ClasseTObjetInterfacable())
};
class TAmbiguEnFil : public TObjetInterfacable {
  KR_CLASSE(TAmbiguEnFil, ClasseTObjetInterfacable())
};

// Each test on a registry of its own, empty: what it registers is gone when it ends, so that
// it runs again (repeated, in any order) on the same registry.
class MetaInfo : public ::testing::Test {
 protected:
  TRegistreMetaInfoTemporaire FRegistre;
};

TEST_F(MetaInfo, UneClasseCreeSesAncetresManquantsUneSeuleFois) {
  EXPECT_EQ(TSingletonMetaInfo::NombreCles(), 0);
  const IPtr<IMetaInfoClasse> trois = TSingletonMetaInfo::GetMetaInfoClasse(&TNiveauTrois::Classe());
  EXPECT_EQ(TSingletonMetaInfo::NombreCles(), 4);

  ASSERT_TRUE(trois);
  EXPECT_EQ(trois->GetNom(), "TNIVEAUTROIS");
  EXPECT_EQ(trois->GetClasse(), &TNiveauTrois::Classe());
  const auto deux = trois->GetMetaInfoParent();
  ASSERT_TRUE(deux);
  EXPECT_EQ(deux->GetClasse(), &TNiveauDeux::Classe());
  const auto un = deux->GetMetaInfoParent();
  ASSERT_TRUE(un);
  const auto racine = un->GetMetaInfoParent();
  ASSERT_TRUE(racine);
  EXPECT_EQ(racine->GetNom(), "TOBJECT");
  EXPECT_FALSE(racine->GetMetaInfoParent());

  const int apres = TSingletonMetaInfo::NombreCles();
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoClasse(&TNiveauTrois::Classe()) == trois);
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoClasse(&TNiveauUn::Classe()) == un);
  EXPECT_EQ(TSingletonMetaInfo::NombreCles(), apres);
  EXPECT_FALSE(TSingletonMetaInfo::GetMetaInfoClasse(nullptr));
}

TEST_F(MetaInfo, LesNomsSontComparesSansEgardALaCasse) {
  const auto meta = TSingletonMetaInfo::GetMetaInfoClasse(&TCasseMeta::Classe());
  for (const char* nom : {"tcassemeta", "TCasseMeta", "TCASSEMETA"}) {
    SCOPED_TRACE(nom);
    EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(nom) == meta);
  }
}

TEST_F(MetaInfo, UnNomInconnuNAjouteRienAuRegistre) {
  const int cles = TSingletonMetaInfo::NombreCles();
  for (int i = 0; i < 100; ++i)
    EXPECT_FALSE(TSingletonMetaInfo::GetMetaInfoParNom(QString("INCONNU%1").arg(i)));
  EXPECT_EQ(TSingletonMetaInfo::NombreCles(), cles);
}

TEST_F(MetaInfo, LaCleDUnNomGardeSaLongueur) {
  // Upper-casing unit by unit: "ß" has no one-unit capital and stays as it is.
  EXPECT_EQ(TSingletonMetaInfo::CleNom(QStringLiteral("aéßz")), QStringLiteral("AÉßZ"));
  // ASCII around the letters' bounds: only a to z change.
  EXPECT_EQ(TSingletonMetaInfo::CleNom(QStringLiteral("TOrdre_echo-9@[`{az")), QStringLiteral("TORDRE_ECHO-9@[`{AZ"));
  const QString surrogats = QString::fromUcs4(U"\U00010428x");  // a Deseret small letter, then x
  EXPECT_EQ(TSingletonMetaInfo::CleNom(surrogats).size(), surrogats.size());
}

TEST_F(MetaInfo, UnGuidConnuRendLaPremiereMetaInfo) {
  constexpr TGUID guid = GuidDe("{6E1D8A7C-2C1B-4C5E-9B0A-1D2E3F405162}");
  const auto premiere = TSingletonMetaInfo::GetMetaInfo(guid, "TypePremierNom", {"TypeAliasPremier"});
  ASSERT_TRUE(premiere);
  EXPECT_EQ(premiere->GetNom(), "TypePremierNom");  // as given, not upper-cased
  const auto seconde = TSingletonMetaInfo::GetMetaInfo(guid, "TypeSecondNom");
  EXPECT_TRUE(seconde == premiere);
  EXPECT_FALSE(TSingletonMetaInfo::GetMetaInfoParNom("TypeSecondNom"));
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom("typealiaspremier") == premiere);
  EXPECT_EQ(TSingletonMetaInfo::GetGuidMetaInfo(premiere), guid);
}

TEST_F(MetaInfo, UnNomPartageEstAmbigu) {
  constexpr TGUID guid = GuidDe("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  const auto type = TSingletonMetaInfo::GetMetaInfo(guid, "TAMBIGUMETA");
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom("TAmbiguMeta") == type);
  // The type entry does not stand for the class: a class entry is appended beside it.
  const auto classe = TSingletonMetaInfo::GetMetaInfoClasse(&TAmbiguMeta::Classe());
  ASSERT_TRUE(classe);
  EXPECT_FALSE(classe == type);
  EXPECT_FALSE(TSingletonMetaInfo::GetMetaInfoParNom("TAmbiguMeta"));
}

// Names are kept per thread once found: what any change of the registry makes ambiguous is
// refused in every thread that found it before, whatever case it was asked in.
TEST_F(MetaInfo, UnNomDevenuAmbiguEstRefuseDansChaqueFil) {
  const auto classe = TSingletonMetaInfo::GetMetaInfoClasse(&TAmbiguEnFil::Classe());
  const QStringList noms = {"TAmbiguEnFil", "tambiguenfil"};
  auto trouver = [&noms](bool attendu) {
    for (const QString& nom : noms)
      for (int fois = 0; fois < 2; ++fois) EXPECT_EQ(static_cast<bool>(TSingletonMetaInfo::GetMetaInfoParNom(nom)), attendu);
  };
  trouver(true);
  std::thread autre([&] { trouver(true); });
  autre.join();
  const uint64_t version = TSingletonMetaInfo::Version();
  (void)TSingletonMetaInfo::GetMetaInfo(GuidDe("{3A4B5C6D-7E8F-4091-A2B3-C4D5E6F70819}"), "TAMBIGUENFIL");
  EXPECT_NE(TSingletonMetaInfo::Version(), version);
  trouver(false);
  std::thread apres([&] { trouver(false); });
  apres.join();
  EXPECT_TRUE(classe);
}

TEST_F(MetaInfo, LeGuidDUneClasseEstAttribueALaDemande) {
  const auto meta = TSingletonMetaInfo::GetMetaInfoClasse(&TGuidMeta::Classe());
  const auto guidMeta = Interroger<IGuidMetaInfo>(meta);
  ASSERT_TRUE(guidMeta);
  EXPECT_FALSE(guidMeta->GetGuidAttribue());
  EXPECT_TRUE(guidMeta->GetGuid().EstNul());

  const TGUID guid = TSingletonMetaInfo::GetGuidMetaInfo(meta);
  EXPECT_FALSE(guid.EstNul());
  EXPECT_TRUE(guidMeta->GetGuidAttribue());
  EXPECT_EQ(TSingletonMetaInfo::GetGuidMetaInfo(meta), guid);
  // Now known by that GUID too.
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfo(guid, "autre nom") == IPtr<IMetaInfo>(meta));
}

TEST_F(MetaInfo, UneMetaInfoDecritSaPropreClasse) {
  const auto meta = TSingletonMetaInfo::GetMetaInfoClasse(&TGuidMeta::Classe());
  const auto avec = Interroger<IAvecMetaInfoClasse>(meta);
  ASSERT_TRUE(avec);
  const auto sienne = avec->GetMetaInfoClasse();
  ASSERT_TRUE(sienne);
  EXPECT_EQ(sienne->GetNom(), "TMETAINFOCLASSE");
  EXPECT_EQ(sienne->GetMetaInfoParent()->GetNom(), "TMETAINFO");
}

// The registry set aside comes back as it was: the same entries, found again in a thread
// that kept them before, and nothing of what the temporary one held.
TEST(RegistreMetaInfoTemporaire, RendLeRegistreMisDeCoteTelQuel) {
  const auto casse = TSingletonMetaInfo::GetMetaInfoClasse(&TCasseMeta::Classe());
  ASSERT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom("TCasseMeta") == casse);
  const int cles = TSingletonMetaInfo::NombreCles();
  const int guids = TSingletonMetaInfo::NombreGuids();
  {
    TRegistreMetaInfoTemporaire temporaire;
    EXPECT_EQ(TSingletonMetaInfo::NombreCles(), 0);
    EXPECT_FALSE(TSingletonMetaInfo::GetMetaInfoParNom("TCasseMeta"));
    const auto autre = TSingletonMetaInfo::GetMetaInfoClasse(&TCasseMeta::Classe());
    EXPECT_FALSE(autre == casse);
    (void)TSingletonMetaInfo::GetMetaInfo(GuidDe("{5B6C7D8E-9FA0-4B1C-8D2E-3F4051627384}"), "TypeTemporaire");
  }
  EXPECT_EQ(TSingletonMetaInfo::NombreCles(), cles);
  EXPECT_EQ(TSingletonMetaInfo::NombreGuids(), guids);
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom("TCasseMeta") == casse);
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoClasse(&TCasseMeta::Classe()) == casse);
  EXPECT_FALSE(TSingletonMetaInfo::GetMetaInfoParNom("TypeTemporaire"));
}

}  // namespace
