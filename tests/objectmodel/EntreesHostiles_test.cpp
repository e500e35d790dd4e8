// Streams found by fuzzing the binary reader, each once a fault: they must read cleanly or be
// refused with the program's exceptions.
#include <gtest/gtest.h>

#include <QBuffer>

#include "foundation/kernel/IResultat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

namespace {

QByteArray HexHostile(const char* texte) { return QByteArray::fromHex(texte); }

// An owned instance of a class that frees itself at its last release: the references taken
// while its content was read used to free it, and the reader handed out freed memory.
TEST(EntreesHostiles, InstanceDUneClasseLibereeAuDernierRelachementResteVivante) {
  // "TERREURANNULATION", no children, text "stop"
  QByteArray octets = HexHostile("11000000 5445525245555241 4e4e554c4154494f4e 00000000 04000000 73746f70");
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  IInterface* instance = f.LireObjetInstance(TFSComplet::Classe());
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(flux.atEnd());
  {
    const IPtr<IResultat> resultat = Interroger<IResultat>(instance);
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->GetTexte(), QStringLiteral("stop"));
    EXPECT_TRUE(resultat->EstAnnulation());
  }  // the object still has its free-at-last-release class: adopting it freed it
}

TEST(EntreesHostiles, InstanceDUneClasseLibereeAuDernierRelachementSeLibereParLeLecteur) {
  QByteArray octets = HexHostile("07000000 5445525245555200000000 01000000 41");  // "TERREUR", text "A"
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  IInterface* instance = f.LireObjetInstance(TFSComplet::Classe());
  ASSERT_NE(instance, nullptr);
  LibererObjetInstance(instance);
}

}  // namespace
