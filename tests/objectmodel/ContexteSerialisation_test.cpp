// Serialisation contexts (named objects and interfaces reached through the formatter) and the
// request / response format classes.
#include <gtest/gtest.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ContexteSerialisation.h"
#include "objectmodel/serialisation/ModesSerialisation.h"

namespace {

// Bare interface object, used for its reference count, which the tests read to see who holds it.
class TObjetCompteContexte : public TObjetInterfacable {
 public:
  TObjetCompteContexte() : TObjetInterfacable(true) {}
};

// Reads an integer and stores what the formatter's context names "base".
class TObjetAvecBase : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetAvecBase, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
  void Serialiser(IFormatter* f, TClasseFormat) override { f->EcrireInteger(Valeur); }
  void Deserialiser(IFormatter* f, TClasseFormat) override {
    f->LireInteger(Valeur);
    // With no context on the formatter this block is skipped: the integer is still read, and Base
    // and Service stay null.
    if (const auto contexte = f->GetContexte()) {
      Base = contexte->Objet(QStringLiteral("base"));
      Service = contexte->InterfaceNommee(QStringLiteral("service"));
    }
  }
  int32_t Valeur = 0;
  // A plain pointer: the context does not own its objects, so whatever is named "base" has to
  // outlive its use here. Service, by contrast, holds a counted reference.
  IInterface* Base = nullptr;
  IPtr<IInterface> Service;
};

// Request part: A; response part: B; complete: A then B. Remembers the format class it was given.
class TObjetModes : public TObjetSerialisable, public virtual IFSModeRequete, public virtual IFSModeReponse {
  KR_OBJET_SERIALISABLE(TObjetModes, TObjetSerialisable)
 public:
  using TObjetSerialisable::TObjetSerialisable;
  // Lists the two mode interfaces, which give the formatter the partial methods to call. An object
  // without them goes through Serialiser and Deserialiser in the request and response modes too.
  KR_INTERFACES(TObjetSerialisable, IFSModeRequete, IFSModeReponse)
  void Serialiser(IFormatter* f, TClasseFormat format) override {
    // The address is kept, not a copy, so that a test can check which format object was passed.
    FormatVu = &format;
    f->EcrireInteger(A);
    f->EcrireInteger(B);
  }
  void Deserialiser(IFormatter* f, TClasseFormat format) override {
    FormatVu = &format;
    f->LireInteger(A);
    f->LireInteger(B);
  }
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override {
    FormatVu = &format;
    f->EcrireInteger(A);
  }
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    FormatVu = &format;
    f->LireInteger(A);
  }
  void SerialiserReponse(IFormatter* f, TClasseFormat format) override {
    FormatVu = &format;
    f->EcrireInteger(B);
  }
  void DeserialiserReponse(IFormatter* f, TClasseFormat format) override {
    FormatVu = &format;
    f->LireInteger(B);
  }
  int32_t A = 0;
  int32_t B = 0;
  const TCustomFormatSerialisation* FormatVu = nullptr;
};

class ContexteSerialisation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream names an object's class, so both classes are declared before a read has to create
    // an object from that name.
    TObjetAvecBase::DeclarerMetaInfoClasse();
    TObjetModes::DeclarerMetaInfoClasse();
    FFlux.open(QIODevice::ReadWrite);
  }
  QBuffer FFlux;
};

TEST_F(ContexteSerialisation, ObjetsNommesExactementEtNonPossedes) {
  IPtr<IContexteSerialisation> c(Creer<TContexteSerialisation>());
  TObjetCompteContexte objet;
  objet._AddRef();  // on the stack: never freed by a count

  c->DefinirObjet(QStringLiteral("absent"), nullptr);  // nothing to remove: no error
  EXPECT_EQ(c->Objet(QStringLiteral("absent")), nullptr);

  c->DefinirObjet(QStringLiteral("Base"), &objet);
  EXPECT_EQ(c->Objet(QStringLiteral("Base")), static_cast<IInterface*>(&objet));
  EXPECT_EQ(c->Objet(QStringLiteral("base")), nullptr) << "names are case-sensitive";
  EXPECT_EQ(objet.CompteurReferences(), 1) << "objects are not counted";

  c->DefinirObjet(QStringLiteral("Base"), nullptr);
  EXPECT_EQ(c->Objet(QStringLiteral("Base")), nullptr);
}

TEST_F(ContexteSerialisation, InterfacesCompteesRemplaceesEtRetirees) {
  IPtr<IContexteSerialisation> c(Creer<TContexteSerialisation>());
  IPtr<TObjetCompteContexte> premier(Creer<TObjetCompteContexte>());
  IPtr<TObjetCompteContexte> second(Creer<TObjetCompteContexte>());

  c->DefinirInterface(QStringLiteral("s"), IPtr<IInterface>(premier.get()));
  // One reference is held by premier and one by the context; the temporary passed in is gone by
  // the end of the statement above.
  EXPECT_EQ(premier->CompteurReferences(), 2);
  c->DefinirInterface(QStringLiteral("S"), IPtr<IInterface>(second.get()));
  EXPECT_EQ(c->InterfaceNommee(QStringLiteral("s")).get(), static_cast<IInterface*>(premier.get()));
  EXPECT_EQ(c->InterfaceNommee(QStringLiteral("S")).get(), static_cast<IInterface*>(second.get()));

  // The second object is now held three times: by its own pointer, under "S" and under "s".
  // Removing "s" next brings it down to 2.
  c->DefinirInterface(QStringLiteral("s"), IPtr<IInterface>(second.get()));
  EXPECT_EQ(premier->CompteurReferences(), 1) << "the replaced interface is released";
  c->DefinirInterface(QStringLiteral("s"), nullptr);
  EXPECT_FALSE(c->InterfaceNommee(QStringLiteral("s")));
  EXPECT_EQ(second->CompteurReferences(), 2);  // still under "S"

  // Drops the last reference to the context, which destroys it and so releases the interface kept
  // under "S".
  c = nullptr;
  EXPECT_EQ(second->CompteurReferences(), 1) << "the context releases what it holds";
}

TEST_F(ContexteSerialisation, LesObjetsLusAtteignentLeContexteDuFormatter) {
  TObjetCompteContexte base;
  base._AddRef();
  IPtr<TObjetCompteContexte> service(Creer<TObjetCompteContexte>());
  IPtr<IContexteSerialisation> contexte(Creer<TContexteSerialisation>());
  contexte->DefinirObjet(QStringLiteral("base"), &base);
  contexte->DefinirInterface(QStringLiteral("service"), IPtr<IInterface>(service.get()));

  TBinaryFormatter f(&FFlux);
  EXPECT_FALSE(f.GetContexte());
  IPtr<TObjetAvecBase> ecrit(Creer<TObjetAvecBase>());
  ecrit->Valeur = 7;
  f.EcrireObjet(static_cast<IFSComplet*>(ecrit.get()), TFSComplet::Classe());
  // Writing needed no context, as TObjetAvecBase consults it in Deserialiser alone. It has to be
  // set before LireObjet, because that is when the two names are looked up.
  f.SetContexte(contexte);
  FFlux.seek(0);
  IPtr<IInterface> lu;
  f.LireObjet(TFSComplet::Classe(), lu);
  // LireObjet gives back an interface, so the cast checks that the object created has the class
  // that was written before its fields are compared.
  auto* objet = dynamic_cast<TObjetAvecBase*>(lu.get());
  ASSERT_NE(objet, nullptr);
  EXPECT_EQ(objet->Valeur, 7);
  EXPECT_EQ(objet->Base, static_cast<IInterface*>(&base));
  EXPECT_EQ(objet->Service.get(), static_cast<IInterface*>(service.get()));
}

// Each mode writes only its part of an object that has it; an object without it is written in
// its complete form, the mode being passed on as the format class.
TEST_F(ContexteSerialisation, ModesRequeteEtReponse) {
  struct TCas {
    const TCustomFormatSerialisation* Format;
    QByteArray Contenu;  // after the class name
  };
  // A = 1 and B = 2 take four little-endian bytes each: the complete form has both, the request A
  // alone and the response B alone.
  const TCas cas[] = {
      {&TFSComplet::Classe(), QByteArray::fromHex("0100000002000000")},
      {&TFSModeRequete::Classe(), QByteArray::fromHex("01000000")},
      {&TFSModeReponse::Classe(), QByteArray::fromHex("02000000")},
  };
  // The class name comes first, in upper case after a four-byte length: 0b is 11, the number of
  // letters in TOBJETMODES. It is the same for the three formats.
  const QByteArray nom = QByteArray::fromHex("0b000000") + "TOBJETMODES";
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Format->NomBrut());
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    TBinaryFormatter f(&flux);
    IPtr<TObjetModes> objet(Creer<TObjetModes>());
    objet->A = 1;
    objet->B = 2;
    f.EcrireObjet(static_cast<IFSComplet*>(objet.get()), *c.Format);
    EXPECT_EQ(flux.data(), nom + c.Contenu);
    EXPECT_EQ(objet->FormatVu, c.Format);

    flux.seek(0);
    IPtr<IInterface> lu;
    f.LireObjet(*c.Format, lu);
    auto* relu = dynamic_cast<TObjetModes*>(lu.get());
    ASSERT_NE(relu, nullptr);
    // A field outside the mode was not in the stream, so it keeps the 0 of a new object: A for a
    // response, B for a request.
    EXPECT_EQ(relu->A, c.Format == &TFSModeReponse::Classe() ? 0 : 1);
    EXPECT_EQ(relu->B, c.Format == &TFSModeRequete::Classe() ? 0 : 2);
    // The read ended exactly at the end of the buffer, so it took as many bytes as the mode had
    // written.
    EXPECT_EQ(flux.pos(), flux.size());
  }

  // Without the mode interfaces: exactly the complete form, the mode passed on.
  for (const TCustomFormatSerialisation* mode :
       {static_cast<const TCustomFormatSerialisation*>(&TFSModeRequete::Classe()),
        static_cast<const TCustomFormatSerialisation*>(&TFSModeReponse::Classe())}) {
    QBuffer complet;
    complet.open(QIODevice::ReadWrite);
    QBuffer parMode;
    parMode.open(QIODevice::ReadWrite);
    IPtr<TObjetAvecBase> objet(Creer<TObjetAvecBase>());
    objet->Valeur = 9;
    TBinaryFormatter(&complet).EcrireObjet(static_cast<IFSComplet*>(objet.get()), TFSComplet::Classe());
    TBinaryFormatter(&parMode).EcrireObjet(static_cast<IFSComplet*>(objet.get()), *mode);
    // TObjetAvecBase has no mode interfaces, so the class name and the integer come out the same
    // in both buffers.
    EXPECT_EQ(parMode.data(), complet.data());
  }
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("TFSModeRequete")));
  // The format classes are found by name although SetUp does not declare them, and the upper-case
  // spelling shows that the lookup ignores case.
  EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("TFSMODEREPONSE")));
}

}  // namespace
