// Generic proxies: descriptions derived from declarations by the frame rules, their checks when
// received, and whole calls over the loop-back interlocutor: a client fetches the server's
// proxies (ChargerProxiesDistants), then calls a service through its facade; the server's
// proxy rebuilds the frame and calls the implementation.
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/ServiceGestionProxies.h"
#include "support/InterlocuteurBouclage.h"
#include "support/ProxiesFactices.h"
#include "support/TableauTextes.h"

namespace {

// Three 4-byte integers make 12 bytes with no text inside. The tests use it as the record whose
// layout is the same in a 32-bit frame as in memory.
struct TTroisEntiers {
  int32_t A, B, C;
};
// A record that needs the alignment of a pointer.
struct TEntierEtTexte {
  int32_t N;
  QString T;
};
using TypeNoms = TypeTableauTextes;

}  // namespace

// The field lists are what TypeInfo<TTroisEntiers>() and TypeInfo<TEntierEtTexte>() describe in
// the declarations further down. A field added to a struct has to be added here too, and it shifts
// the expected offsets.
KR_TYPEINFO_RECORD(TTroisEntiers, KR_CHAMP(TTroisEntiers, A), KR_CHAMP(TTroisEntiers, B), KR_CHAMP(TTroisEntiers, C))
KR_TYPEINFO_RECORD(TEntierEtTexte, KR_CHAMP(TEntierEtTexte, N), KR_CHAMP(TEntierEtTexte, T))

namespace {

// --- a test service, its declaration, facade and dispatcher ---

class ICalculTest : public virtual IInterface {
 public:
  // DeclarationInconnue uses a GUID that differs from this one in its last digit only (94 instead
  // of 93).
  KR_INTERFACE("{3D6B2A10-8E4C-4F7B-9A21-5C0D7E6F8B93}");
  // Methods are known by index on the wire. Indices 0 to 2 belong to IInterface, so the declared
  // order gives Additionner 3, Compter 4 and Echouer 5. MethodesCalcul, TFacadeCalcul and
  // AppelerCalcul must keep to the same order.
  virtual int32_t Additionner(int32_t a, int32_t b) = 0;
  // compte + 1, and `nom` `compte` times.
  virtual void Compter(const QString& nom, int32_t& compte, TypeNoms& noms) = 0;
  virtual void Echouer(const QString& message) = 0;
};

// Client side of the service. Each method opens a TAppelClient on the proxy with its method index,
// binds the arguments by position starting at 1, and runs the call. Values that come back are
// written into the bound variables, so these must stay alive until Executer has returned.
class TFacadeCalcul final : public TFacadeService<ICalculTest> {
 public:
  using TFacadeService::TFacadeService;
  int32_t Additionner(int32_t a, int32_t b) override {
    int32_t resultat = 0;
    TAppelClient appel(Proxy(), 3);
    appel.Lier(1, a);
    appel.Lier(2, b);
    // The result takes the position after the last parameter: a is 1, b is 2, the result is 3.
    // AppelerCalcul stores the sum under that same number.
    appel.Lier(3, resultat);
    appel.Executer();
    return resultat;
  }
  void Compter(const QString& nom, int32_t& compte, TypeNoms& noms) override {
    TAppelClient appel(Proxy(), 4);
    // The const text goes through LierEntree because nothing comes back for it; compte and noms
    // are bound with Lier since the server changes both.
    appel.LierEntree(1, nom);
    appel.Lier(2, compte);
    appel.Lier(3, noms);
    appel.Executer();
  }
  void Echouer(const QString& message) override {
    TAppelClient appel(Proxy(), 5);
    appel.LierEntree(1, message);
    appel.Executer();
  }
};

// Server side of a call: picks the method by index and takes its arguments from the rebuilt frame.
// The service arrives as void*, so the static_cast adjusts nothing: the caller must pass exactly
// an ICalculTest pointer, not one to IInterface or to the implementation class.
void AppelerCalcul(void* service, int32_t indice, TAppelService& appel) {
  auto* s = static_cast<ICalculTest*>(service);
  switch (indice) {
    case 3:
      appel.Argument<int32_t>(3) = s->Additionner(appel.Argument<int32_t>(1), appel.Argument<int32_t>(2));
      return;
    case 4:
      // Arguments 2 and 3 are passed as references into the call's own storage, so what Compter
      // changes there is what goes back to the client.
      s->Compter(appel.Argument<QString>(1), appel.Argument<int32_t>(2), appel.Argument<TypeNoms>(3));
      return;
    case 5:
      s->Echouer(appel.Argument<QString>(1));
      return;
    default:
      // A bad index is not expected to get this far: the index test below gets the proxy's own
      // message from Invoquer, not this one.
      throw Exception(QStringLiteral("indice"));
  }
}

TFacadeServiceInvocable* CreerFacadeCalcul(TProxyGeneriqueServiceInvocable& proxy) { return new TFacadeCalcul(proxy); }

// Describes the three methods in index order, 3 to 5. The type of B is a parameter so that two
// declarations of one service can disagree on that single point. The flags follow the signatures:
// PF_Const for texts only read, PF_Var for compte, which travels both ways, PF_Out for noms, which
// only comes back.
std::vector<TDeclarationMethodeService> MethodesCalcul(PTypeInfo typeB) {
  return {{"Additionner", TConventionAppel::Safecall, TypeInfo<int32_t>(), {{"A", TypeInfo<int32_t>()}, {"B", typeB}}},
          {"Compter",
           TConventionAppel::Safecall,
           nullptr,
           {{"Nom", TypeInfo<QString>(), PF_Const}, {"Compte", TypeInfo<int32_t>(), PF_Var}, {"Noms", TypeInfo<TypeNoms>(), PF_Out}}},
          {"Echouer", TConventionAppel::Safecall, nullptr, {{"Message", TypeInfo<QString>(), PF_Const}}}};
}

const TDeclarationServiceInvocable& DeclarationCalcul() {
  // Built once, at the first call, and kept until the program ends, so the references handed to
  // proxies and to the register of services stay valid from one test to the next.
  static const TDeclarationServiceInvocable d{ICalculTest::IID, "ICalculTest", MethodesCalcul(TypeInfo<int32_t>()),
                                              &AppelerCalcul, &CreerFacadeCalcul};
  return d;
}
// The same service described otherwise by a peer (B as an Int64).
const TDeclarationServiceInvocable& DeclarationCalculAutre() {
  // Same GUID and name as DeclarationCalcul, so the client finds its own declaration and has
  // something to compare with. No facade is given, as the server side only describes and
  // dispatches.
  static const TDeclarationServiceInvocable d{ICalculTest::IID, "ICalculTest", MethodesCalcul(TypeInfo<int64_t>()),
                                              &AppelerCalcul, nullptr};
  return d;
}
// A service this program does not declare.
const TDeclarationServiceInvocable& DeclarationInconnue() {
  static const TDeclarationServiceInvocable d{GuidDe("{3D6B2A10-8E4C-4F7B-9A21-5C0D7E6F8B94}"), "IInconnu",
                                              MethodesCalcul(TypeInfo<int32_t>()), &AppelerCalcul, nullptr};
  return d;
}

class TCalcul : public TObjetInterfacable, public virtual ICalculTest {
 public:
  TCalcul() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, ICalculTest)
  int32_t Additionner(int32_t a, int32_t b) override { return a + b; }
  // Uses the value compte has on entry for the number of copies, then increments it. With compte =
  // 2 and nom = "été", noms becomes two "été" and compte 3; assign drops whatever noms held
  // before.
  void Compter(const QString& nom, int32_t& compte, TypeNoms& noms) override {
    noms.assign(static_cast<size_t>(compte), nom);
    ++compte;
  }
  // The message is the whole point: the client must catch an exception with the same text after
  // the round trip.
  void Echouer(const QString& message) override { throw Exception(message); }
};

// The annex data of the test server: a token, sent back by the client with every call.
class TGestionAnnexesJeton : public TObjetSerialisable, public virtual IGestionDonneesAnnexes {
  // One class plays both ends. The server's instance is serialised into the answer to the proxy
  // request, and the client gets a copy rebuilt from it. From then on the copy writes the token
  // into outgoing calls, while the server's instance notes what arrives.
  KR_OBJET_SERIALISABLE(TGestionAnnexesJeton, TObjetSerialisable)
 public:
  explicit TGestionAnnexesJeton(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) {}
  KR_INTERFACES(TObjetSerialisable, IGestionDonneesAnnexes)
  void Serialiser(IFormatter* f, TClasseFormat) override { f->EcrireString(Jeton); }
  // Reads the token alone, mirroring Serialiser. The journal does not travel, so the client's copy
  // starts with an empty one.
  void Deserialiser(IFormatter* f, TClasseFormat) override { f->LireString(Jeton); }
  void EcrireDonneesAnnexes(QByteArray& donnees) override { donnees = Jeton.toUtf8(); }
  // Notes the annex data received before the method runs. The interface parameter is left as it
  // came.
  void DebutAppel(const QByteArray& donnees, IPtr<IInterface>&) override {
    Journal << QStringLiteral("debut:") + QString::fromUtf8(donnees);
  }
  // Closes the entry opened by DebutAppel: "vrai" when the method returned, "faux" when it raised,
  // as Echouer does.
  void FinAppel(IInterface*, bool succes) override { Journal << (succes ? QStringLiteral("vrai") : QStringLiteral("faux")); }
  QString Jeton;
  QStringList Journal;
};


// The 16 bytes of the GUID as they lie in memory, to be compared with a captured request.
QByteArray Octets(const TGUID& g) { return {reinterpret_cast<const char*>(g.EnOctets().data()), 16}; }

struct TParametreAttendu {
  const char* Nom;
  int32_t Decalage;
  // Values met in the cases below: 1 for a parameter by value, 2 for a result returned directly, 3
  // with PF_ParAdresse, 5 for a const record by address, 6 for an out parameter or a result by
  // address, 7 for a var parameter.
  uint8_t Mode;
};

// Compares a description with the expected frame, parameter by parameter in order. The method or
// parameter name is added to most messages, since one test calls this helper several times.
void VerifierMethode(const TInfoMethodeServiceInvocable& m, int pile, int interface, bool direct,
                     std::initializer_list<TParametreAttendu> attendus) {
  EXPECT_EQ(m.TaillePile, pile) << m.Nom.toStdString();
  EXPECT_EQ(m.DecalageInterface, interface) << m.Nom.toStdString();
  EXPECT_EQ(m.ResultatDirect, direct) << m.Nom.toStdString();
  // Must be an ASSERT: the loop indexes the parameters by the expected count and would run past
  // the end of a shorter list. It leaves this helper only; the calling test goes on with its next
  // check.
  ASSERT_EQ(m.Parametres().Nombre(), static_cast<int32_t>(attendus.size())) << m.Nom.toStdString();
  int32_t k = 0;
  for (const TParametreAttendu& a : attendus) {
    const TInfoParametreServiceInvocable* p = m.Parametres().Items(k++);
    EXPECT_EQ(p->Nom(), QString::fromLatin1(a.Nom));
    EXPECT_EQ(p->Decalage(), a.Decalage) << a.Nom;
    EXPECT_EQ(p->Mode(), a.Mode) << a.Nom;
  }
}

// Deleter for std::unique_ptr: these descriptions are released with Free, not with delete.
template <class T>
struct TLibereProxy {
  void operator()(T* o) const { o->Free(); }
};

// In these cases the stack part of the frame starts at offset 8 and TaillePile is its length:
// where the last argument ends, minus 8. The interface pointer takes 4 bytes there, and the result
// sits at offset 0 unless it is returned by address.
TEST(ProxyGeneriqueServiceInvocable, DescriptionsSelonLesReglesDeLaTrame) {
  const auto decrire = [](const TDeclarationMethodeService& m) {
    return std::unique_ptr<TInfoMethodeServiceInvocable, TLibereProxy<TInfoMethodeServiceInvocable>>(DecrireMethode(m, nullptr));
  };
  // Safecall without a result still yields an HResult, listed first at offset 0. The stack holds
  // the interface at 8 and N at 12, ending at 16, hence a size of 8.
  VerifierMethode(*decrire({"P", TConventionAppel::Safecall, nullptr, {{"N", TypeInfo<int32_t>()}}}), 8, 8, true,
                  {{"HResult", 0, 2}, {"N", 12, 1}});
  // The Integer result stays at offset 0, outside the stack. Interface, A and the address of B
  // take 4 bytes each from 8 to 20, hence 12.
  VerifierMethode(*decrire({"F", TConventionAppel::Stdcall, TypeInfo<int32_t>(),
                            {{"A", TypeInfo<int32_t>()}, {"B", TypeInfo<int32_t>(), PF_Var}}}),
                  12, 8, true, {{"Result", 0, 2}, {"A", 12, 1}, {"B", 16, 7}});
  // A text result is not direct: its address takes the first stack slot, 8, which pushes the
  // interface to 12 and A to 16. Three 4-byte slots make 12.
  VerifierMethode(*decrire({"T", TConventionAppel::Stdcall, TypeInfo<QString>(), {{"A", TypeInfo<int32_t>()}}}), 12, 12,
                  false, {{"Result", 8, 6}, {"A", 16, 1}});
  // A const record of 12 bytes goes by address (4 bytes); a const Double by value (8 bytes);
  // a text by value takes a 4-byte slot.
  VerifierMethode(*decrire({"C", TConventionAppel::Stdcall, nullptr,
                            {{"R", TypeInfo<TTroisEntiers>(), PF_Const},
                             {"D", TypeInfo<double>(), PF_Const},
                             {"S", TypeInfo<QString>()},
                             {"O", TypeInfo<int32_t>(), PF_Out},
                             {"Q", TypeInfo<int32_t>(), PF_ParAdresse}}}),
                  28, 8, false, {{"R", 12, 5}, {"D", 16, 1}, {"S", 24, 1}, {"O", 28, 6}, {"Q", 32, 3}});

  IPtr<TProxyAutoServiceInvocable> gestion(Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies()));
  // IInterface's three operations come first, then RecupererProxies, which is therefore method 3.
  ASSERT_EQ(gestion->NombreMethodes(), 4);
  EXPECT_EQ(gestion->InfoMethode(0).Nom, QStringLiteral("QueryInterface"));
  // QueryInterface has the interface pointer and two 4-byte arguments, 12 bytes. Method 2 takes no
  // argument, so its stack is the pointer alone, 4 bytes.
  EXPECT_EQ(gestion->InfoMethode(0).TaillePile, 12);
  EXPECT_EQ(gestion->InfoMethode(2).TaillePile, 4);
  VerifierMethode(gestion->InfoMethode(3), 16, 8, false, {{"ATypeDeClient", 12, 1}, {"ATableauProxies", 16, 6}, {"AGestion", 20, 6}});

  // The type description leaves out IInterface's three operations.
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  TFSTraceInfoInvocation::Classe().Serialiser(static_cast<IProxyServiceInvocable*>(gestion.get()), &f);
  EXPECT_TRUE(flux.data().contains("TProxyAutoServiceInvocable"));
  EXPECT_TRUE(flux.data().contains("IServiceGestionProxies"));
  EXPECT_TRUE(flux.data().contains("RecupererProxies"));
  EXPECT_TRUE(flux.data().contains("TSerialisateurParametreTableauDynamique"));
  // The three operations are implied: a proxy rebuilt from a received description has them again,
  // as the count of 6 for IInconnu shows in the last test.
  EXPECT_FALSE(flux.data().contains("QueryInterface"));
}

// A record passed by value lies in the frame itself when a 32-bit frame holds it as this
// program's memory does (raw bytes only); a record with a text is laid out otherwise by a 32-bit
// peer, so it is reached through a handle in a slot of the peer's size, at any position.
TEST(ProxyGeneriqueServiceInvocable, DeclarationDeRecordParValeur) {
  TInfoMethodeServiceInvocable* parValeur =
      DecrireMethode({"P", TConventionAppel::Stdcall, nullptr, {{"R", TypeInfo<TEntierEtTexte>()}, {"N", TypeInfo<int32_t>()}}},
                     nullptr);
  EXPECT_TRUE(parValeur->Parametres().Items(0)->SlotPoignee());
  EXPECT_EQ(parValeur->Parametres().Items(0)->Decalage(), 12);
  EXPECT_EQ(parValeur->Parametres().Items(0)->TailleDansTrame(), 8) << "an Integer and a 4-byte text";
  // 12 + 8: N follows the size the record has for the peer, not its size in this program's memory,
  // which is larger where pointers take 8 bytes.
  EXPECT_EQ(parValeur->Parametres().Items(1)->Decalage(), 20);
  parValeur->Free();
  // The record with a text is tried at 12 and at 16 because only 16 is a multiple of 8, the
  // alignment an 8-byte pointer would ask for. Both must be accepted.
  const struct {
    const char* nom;
    std::vector<TDeclarationParametreService> parametres;
    bool accepte;
  } cas[] = {
      {"record avec texte en premier, position 12 (poignée)", {{"R", TypeInfo<TEntierEtTexte>()}}, true},
      {"record après un Integer, position 16", {{"N", TypeInfo<int32_t>()}, {"R", TypeInfo<TEntierEtTexte>()}}, true},
      {"record par adresse", {{"R", TypeInfo<TEntierEtTexte>(), PF_Const}}, true},
      {"record de trois Integer, position 12", {{"R", TypeInfo<TTroisEntiers>()}}, true},
  };
  for (const auto& c : cas) {
    // Stays null if DecrireMethode throws, so that Free below is called only on a description that
    // was really returned.
    TInfoMethodeServiceInvocable* m = nullptr;
    const auto decrire = [&] { m = DecrireMethode({"P", TConventionAppel::Stdcall, nullptr, c.parametres}, nullptr); };
    if (c.accepte) {
      EXPECT_NO_THROW(decrire()) << c.nom;
    } else {
      EXPECT_THROW(decrire(), EInvalidOperation) << c.nom;
    }
    if (m) m->Free();
  }
}

// Checks the order of the refusals. A wrong index is reported before a missing invoker or a
// missing implementation, and an implementation that is there but does not answer the service has
// its own message.
TEST(ProxyGeneriqueServiceInvocable, IndicesEtAppelsSansInvocateurNiImplementation) {
  DeclarerServiceInvocable(DeclarationCalcul());
  IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(DeclarationCalcul()));
  // Returns the text of the exception, or an empty string when nothing was thrown, so a call that
  // wrongly succeeds fails the comparison instead of passing unnoticed.
  const auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  TTrameVirtuelle trame(32);
  QByteArray reponse;
  // One value below zero, the first and last of IInterface's operations, which cannot be called
  // through a frame, and 6, one past the last method (5).
  for (int32_t indice : {-1, 0, 2, 6}) {
    const QString attendu = QStringLiteral("L'indice de méthode %1 est invalide").arg(indice);
    EXPECT_EQ(message([&] { proxy->AppelClient(indice, trame); }), attendu);
    // The implementation is present so that Invoquer has only the index to complain about. It is
    // removed again after the check because the test further down needs a proxy without one.
    proxy->SetImplementation(IPtr<IInterface>(static_cast<ICalculTest*>(Creer<TCalcul>())));
    EXPECT_EQ(message([&] { proxy->Invoquer(indice, nullptr, {}, reponse); }), attendu);
    proxy->SetImplementation(nullptr);
  }
  const QString guid = ICalculTest::IID.EnChaine();
  // The proxy itself answers for ICalculTest, by way of its facade; calling Additionner on it goes
  // through TAppelClient and ends at the missing invoker.
  const IPtr<ICalculTest> service = Interroger<ICalculTest>(static_cast<IProxyServiceInvocable*>(proxy.get()));
  ASSERT_TRUE(service);
  EXPECT_EQ(message([&] { (void)service->Additionner(1, 2); }),
            QStringLiteral("Le proxy du service %1 n'a pas d'invocateur.").arg(guid));
  EXPECT_EQ(message([&] { proxy->Invoquer(3, nullptr, {}, reponse); }),
            QStringLiteral("Le service %1 n'a pas d'implémentation.").arg(guid));
  // An implementation that does not answer the service.
  proxy->SetImplementation(IPtr<IInterface>(static_cast<IProxyServiceInvocable*>(Creer<TProxyAutoServiceInvocable>())));
  // The implementation set just above is an empty proxy: not null, so the previous message no
  // longer applies, but it does not know ICalculTest.
  EXPECT_EQ(message([&] { proxy->Invoquer(3, nullptr, {}, reponse); }),
            QStringLiteral("L'implémentation ne répond pas au service %1.").arg(guid));
  // The facade counts on the proxy.
  EXPECT_EQ(proxy->CompteurReferences(), 2);
}

// A raw serialiser that notes the register of its method's parameters when it reaches it.
class TSerialisateurTemoin : public TSerialisateurParametreRaw {
  KR_OBJET_SERIALISABLE(TSerialisateurTemoin, TSerialisateurParametreRaw)
 public:
  explicit TSerialisateurTemoin(bool libererSurZero = true) : TSerialisateurParametreRaw(libererSurZero) {
    SetTaille(4);
  }
  void ParametresMethodeLus(TInfosParametresParNomComplet& registre) override { Vus = registre.Nombre(); }
  // -1 means the serialiser was not reached, which a count of 0 could not tell apart from an empty
  // register.
  int32_t Vus = -1;
};

// A method description read from a peer hands the register of its parameters to every
// parameter's serialiser, those of records' fields and arrays' elements included.
TEST(ProxyGeneriqueServiceInvocable, RegistreDonneAuxSousParametres) {
  // The class has to be declared before the description is read back, since reading recreates each
  // serialiser by its class.
  TSerialisateurTemoin::DeclarerMetaInfoClasse();
  using S = IPtr<ISerialisateurParametre>;
  const auto info = [](const char* nom, const char* complet, int32_t decalage, uint8_t mode, S s) {
    return ::Creer<TInfoParametreServiceInvocable>(QString::fromLatin1(nom), QString::fromLatin1(complet), decalage,
                                                   mode, std::move(s));
  };
  const auto temoin = [] { return S(::Creer<TSerialisateurTemoin>()); };
  std::unique_ptr<TInfoMethodeServiceInvocable, TLibereProxy<TInfoMethodeServiceInvocable>> methode(
      ::Creer<TInfoMethodeServiceInvocable>());
  methode->Nom = QStringLiteral("M");
  // Interface 4, A 8, B 8 and C 4 make 24, in line with the offsets 12, 20 and 28 given below.
  methode->TaillePile = 24;
  auto* champs = ::Creer<TListeInfoParametresServiceInvocable>();
  champs->Ajouter(info("X", "A.X", 0, 0, temoin()));
  champs->Ajouter(info("Y", "A.Y", 4, 0, TSerialisateurParametreRaw::Creer(4)));
  // An 8-byte record with fields at 0 and 4. Only A.X carries a witness; A.Y uses a plain raw
  // serialiser but still counts in the register.
  methode->Parametres().Ajouter(info("A", "A", 12, 1, TSerialisateurParametreRecord::Creer(8, champs)));
  methode->Parametres().Ajouter(
      info("B", "B", 20, 1, TSerialisateurParametreTableauTailleFixe::Creer(info("Elements", "B.Elements", 0, 0, temoin()), 2)));
  methode->Parametres().Ajouter(info("C", "C", 28, 1, temoin()));
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  methode->Serialiser(&f, TFSComplet::Classe());
  // The same buffer is written and then read, so the position goes back to the start.
  flux.seek(0);
  std::unique_ptr<TInfoMethodeServiceInvocable, TLibereProxy<TInfoMethodeServiceInvocable>> lue(
      ::Creer<TInfoMethodeServiceInvocable>());
  lue->Deserialiser(&f, TFSComplet::Classe());
  // A, A.X, A.Y, B, B.Elements, C.
  for (const char* nom : {"A.X", "B.Elements", "C"}) {
    // Looks up the full name, which finds fields and array elements as well as top-level
    // parameters.
    TInfoParametreServiceInvocable* p = lue->Parametres().ParametreParNom(QString::fromLatin1(nom));
    ASSERT_TRUE(p) << nom;
    auto* s = dynamic_cast<TSerialisateurTemoin*>(p->Serialisateur().get());
    ASSERT_TRUE(s) << nom;
    // Three parameters, two fields and one element description make 6. The array has two elements,
    // but their shared description is counted once.
    EXPECT_EQ(s->Vus, 6) << nom;
  }
}

// A server (the receiving side of the loop-back) serving ICalculTest and the proxy service
// from its default list, and a client list filled from it.
class ProxiesEnBouclage : public ::testing::Test {
 protected:
  // Server and client live in one process and share the register of declarations. Order matters:
  // the receiver needs its list before proxies can be put in it, and the management service is
  // built on that list.
  void SetUp() override {
    TGestionAnnexesJeton::DeclarerMetaInfoClasse();
    DeclarerServiceInvocable(DeclarationCalcul());
    Jeton->Jeton = QStringLiteral("J1");
    auto* recepteur = dynamic_cast<TInterlocuteur*>(Bouclage->Recepteur().get());
    recepteur->SetListeProxiesParDefaut(std::make_unique<TListeProxiesServicesInvocables>());
    // A plain pointer to a list the receiver owns; it is valid as long as Bouclage lives.
    Serveur = recepteur->ListeProxiesParDefaut();
    // The same object serves the list and the management service, so the journal gathers the calls
    // to both and the token handed out is the one in Jeton.
    Serveur->SetGestionDonneesAnnexes(IPtr<IGestionDonneesAnnexes>(Jeton.get()));
    IPtr<TProxyAutoServiceInvocable> gestion(Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies()));
    gestion->SetImplementation(IPtr<IInterface>(
        static_cast<IServiceGestionProxies*>(Creer<TServiceGestionProxiesTest>(*Serveur, IPtr<IGestionDonneesAnnexes>(Jeton.get())))));
    gestion->SetTypesClient(0);  // not handed out
    Serveur->SetProxy(IServiceGestionProxies::IID, IPtr<IProxyServiceInvocable>(gestion.get()));
  }
  // Puts a proxy with a TCalcul behind it in the server's list under the declared GUID. Unlike the
  // management proxy its client types are left alone, so it is handed out.
  void Servir(const TDeclarationServiceInvocable& declaration) {
    IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(declaration));
    proxy->SetImplementation(IPtr<IInterface>(static_cast<ICalculTest*>(Creer<TCalcul>())));
    Serveur->SetProxy(declaration.Guid, IPtr<IProxyServiceInvocable>(proxy.get()));
  }

  IPtr<TInterlocuteurBouclage> Bouclage{Creer<TInterlocuteurBouclage>(11)};
  IPtr<TGestionAnnexesJeton> Jeton{Creer<TGestionAnnexesJeton>()};
  TListeProxiesServicesInvocables* Serveur = nullptr;
  // Declared after Bouclage, which its initialiser uses. Members are built in this order and
  // destroyed in reverse, so Client goes first, then the invoker, then the loop-back.
  IPtr<IInvocateurService> Invocateur{CreerInvocateurServiceReseau(IPtr<IInterlocuteur>(Bouclage.get()), TGUID{}, 2)};
  TListeProxiesServicesInvocables Client;
};

TEST_F(ProxiesEnBouclage, OrdreListeProxyImplementation) {
  Servir(DeclarationCalcul());
  ChargerProxiesDistants(Client, Invocateur);

  // The request that fetched the proxies.
  ASSERT_EQ(Bouclage->Requetes.size(), 1);
  // The first four bytes, low byte first, are 23, the length of the class name. The 3 after the
  // service's GUID is the index of RecupererProxies. In all 4 + 23 + 1 + 16 + 16 + 16 = 76 bytes.
  const QByteArray attendue = QByteArray::fromHex("17000000") + "TORDREINVOCATIONSERVICE" + QByteArray::fromHex("01") +
                              QByteArray(16, '\0') + Octets(IServiceGestionProxies::IID) +
                              QByteArray::fromHex("03000000 04000000 02000000 00000000");
  EXPECT_EQ(Bouclage->Requetes[0].size(), 76);
  // Compared as hexadecimal text so that a failure shows which byte differs.
  EXPECT_EQ(Bouclage->Requetes[0].toHex(' ').toStdString(), attendue.toHex(' ').toStdString());

  EXPECT_FALSE(Client.ProxyRecense(IServiceGestionProxies::IID));
  ASSERT_TRUE(Client.ProxyRecense(ICalculTest::IID));
  const auto recue = Client.GetProxy(ICalculTest::IID);
  // Loading gives each proxy the client's invoker; the implementation stays on the server.
  EXPECT_EQ(recue->GetInvocateur().get(), Invocateur.get());
  EXPECT_FALSE(recue->GetImplementation());
  const auto envoi = Invocateur->GetGestionDonneesAnnexesEnvoi();
  ASSERT_TRUE(envoi);
  EXPECT_NE(envoi.get(), static_cast<IGestionDonneesAnnexes*>(Jeton.get()));  // a copy, read from the answer

  const IPtr<ICalculTest> calcul = Interroger<ICalculTest>(Client.GetService(ICalculTest::IID));
  ASSERT_TRUE(calcul);
  EXPECT_EQ(calcul->Additionner(40, 2), 42);
  EXPECT_EQ(calcul->Additionner(-5, -6), -11);
  int32_t compte = 2;
  // Filled beforehand to show that an out parameter replaces the old content: "ancien" must be
  // gone after the call.
  TypeNoms noms{QStringLiteral("ancien")};
  calcul->Compter(QStringLiteral("été"), compte, noms);
  EXPECT_EQ(compte, 3);
  EXPECT_EQ(noms, TypeNoms({QStringLiteral("été"), QStringLiteral("été")}));
  try {
    calcul->Echouer(QStringLiteral("refusé"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("refusé"));
  }
  // One pair per call. The first is the loading itself, with empty annex data because the client
  // had no token yet; the next four carry J1. Only Echouer ends in "faux".
  EXPECT_EQ(Jeton->Journal, QStringList({"debut:", "vrai", "debut:J1", "vrai", "debut:J1", "vrai", "debut:J1", "vrai",
                                         "debut:J1", "faux"}));
  // One for the loading, two for Additionner, one each for Compter and Echouer: each call costs a
  // single request.
  EXPECT_EQ(Bouclage->Requetes.size(), 5);
}

TEST_F(ProxiesEnBouclage, ProxyRecuConfronteASaDeclaration) {
  // A peer describing a declared service otherwise: refused, nothing registered.
  Servir(DeclarationCalculAutre());
  try {
    ChargerProxiesDistants(Client, Invocateur);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("La description reçue du service %1 ne correspond pas à sa déclaration.")
                               .arg(ICalculTest::IID.EnChaine()));
  }
  EXPECT_FALSE(Client.ProxyRecense(ICalculTest::IID));
  // The refusal leaves the invoker untouched as well: no annex data manager is installed from an
  // answer that was rejected.
  EXPECT_FALSE(Invocateur->GetGestionDonneesAnnexesEnvoi());

  // A service not declared here: kept, described as received, with no facade.
  Serveur->SetProxy(ICalculTest::IID, nullptr);
  // The mismatched proxy was withdrawn just before, otherwise loading would be refused again for
  // the same reason.
  Servir(DeclarationInconnue());
  ChargerProxiesDistants(Client, Invocateur);
  const TGUID inconnu = DeclarationInconnue().Guid;
  ASSERT_TRUE(Client.ProxyRecense(inconnu));
  auto* generique = dynamic_cast<TProxyGeneriqueServiceInvocable*>(Client.GetProxy(inconnu).get());
  ASSERT_TRUE(generique);
  // Three methods from the description plus IInterface's three.
  EXPECT_EQ(generique->NombreMethodes(), 6);
  EXPECT_EQ(generique->NomService(), QStringLiteral("IInconnu"));
  void* service = nullptr;
  // The proxy can be asked for its service, but with no facade to offer it has to answer with
  // something other than S_OK_.
  EXPECT_NE(Client.GetService(inconnu)->QueryInterface(inconnu, &service), S_OK_);
}

}  // namespace
