#include <gtest/gtest.h>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/FSFichierCommandes.h"
#include "objectmodel/meta/MetaInfo.h"

namespace {

// Records which of its interfaces a format called.
class TCommandeFichierTest : public TObjetInterfacable,
                      public virtual IFSComplet,
                      public virtual IFSFichierCommandes,
                      public virtual IFSFichierCommandesPlusFormat,
                      public virtual IFSFichierCommandesAvantArticleNetXiSerialise {
 public:
  TCommandeFichierTest() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IFSComplet, IFSFichierCommandes, IFSFichierCommandesPlusFormat,
                IFSFichierCommandesAvantArticleNetXiSerialise)
  void Serialiser(IFormatter*, TClasseFormat format) override {
    Appels << QStringLiteral("S ") + format.Nom();
  }
  void Deserialiser(IFormatter*, TClasseFormat format) override {
    Appels << QStringLiteral("D ") + format.Nom();
  }
  QStringList Appels;
};

// Answers only the complete format.
class TObjetComplet : public TObjetInterfacable, public virtual IFSComplet {
 public:
  TObjetComplet() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IFSComplet)
  void Serialiser(IFormatter*, TClasseFormat format) override {
    Appels << QStringLiteral("S ") + format.Nom();
  }
  void Deserialiser(IFormatter*, TClasseFormat format) override {
    Appels << QStringLiteral("D ") + format.Nom();
  }
  QStringList Appels;
};

}  // namespace

TEST(FSFichierCommandes, LesAnciensFormatsNeSEcriventPas) {
  TBinaryFormatter f;
  TCommandeFichierTest commande;
  for (const TCustomFormatSerialisation* format :
       {static_cast<const TCustomFormatSerialisation*>(&TFSFichierCommandesPlusFormat::Classe()),
        static_cast<const TCustomFormatSerialisation*>(
            &TFSFichierCommandesAvantArticleNetXiSerialise::Classe())}) {
    try {
      format->Serialiser(static_cast<IFSComplet*>(&commande), &f);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("L'écriture dans un ancien format n'est pas supportée"));
    }
  }
  EXPECT_TRUE(commande.Appels.isEmpty());
}

TEST(FSFichierCommandes, ChaqueFormatAppelleSonInterface) {
  TBinaryFormatter f;
  TCommandeFichierTest commande;
  IInterface* objet = static_cast<IFSComplet*>(&commande);
  TFSFichierCommandes::Classe().Serialiser(objet, &f);
  TFSFichierCommandes::Classe().Deserialiser(objet, &f);
  TFSFichierCommandesPlusFormat::Classe().Deserialiser(objet, &f);
  TFSFichierCommandesAvantArticleNetXiSerialise::Classe().Deserialiser(objet, &f);
  EXPECT_EQ(commande.Appels,
            QStringList({QStringLiteral("S TFSFichierCommandes"), QStringLiteral("D TFSFichierCommandes"),
                         QStringLiteral("D TFSFichierCommandesPlusFormat"),
                         QStringLiteral("D TFSFichierCommandesAvantArticleNetXiSerialise")}));

  // Without the formats' interfaces: as the complete format.
  TObjetComplet complet;
  IInterface* autre = static_cast<IFSComplet*>(&complet);
  TFSFichierCommandes::Classe().Serialiser(autre, &f);
  TFSFichierCommandesPlusFormat::Classe().Deserialiser(autre, &f);
  EXPECT_EQ(complet.Appels, QStringList({QStringLiteral("S TFSFichierCommandes"),
                                         QStringLiteral("D TFSFichierCommandesPlusFormat")}));
}

TEST(FSFichierCommandes, FormatsNommes) {
  for (const char* nom : {"TFSFichierCommandes", "TFSFichierCommandesPlusFormat",
                          "TFSFichierCommandesAvantArticleNetXiSerialise"}) {
    const auto meta =
        Interroger<IMetaInfoClasse>(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom)));
    ASSERT_TRUE(meta) << nom;
    EXPECT_EQ(meta->GetClasse()->Nom(), QString::fromLatin1(nom));
  }
  EXPECT_TRUE(TFSFichierCommandesPlusFormat::Classe().HeriteDe(&TFSComplet::Classe()));
}
