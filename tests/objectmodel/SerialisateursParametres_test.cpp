// Parameter serialisers and the descriptions that carry them: golden bytes, values through
// containers, the builder from type descriptors, reference-counted dynamic arrays, the
// descriptions' own wire form and the refusal of hostile descriptions.
#include <gtest/gtest.h>

#include "support/FluxBinaire.h"

#include <QBuffer>
#include <cstring>
#include <functional>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/ChampsCryptes.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"
#include "support/TableauTextes.h"

namespace {

// Fields of different widths around a text. On the wire there is no padding: 1, "ab" and 3 take 4
// + (4 + 2) + 2 = 12 bytes.
struct TArticleTest {
  int32_t Nombre;
  QString Texte;
  uint16_t Mot;
};

}  // namespace

KR_TYPEINFO_RECORD(TArticleTest, KR_CHAMP(TArticleTest, Nombre), KR_CHAMP(TArticleTest, Texte),
                   KR_CHAMP(TArticleTest, Mot))
using TypeTextesTest = TypeTableauTextes;
using TypeMotsTest = QList<uint16_t>;
KR_TYPEINFO_TABLEAU(TypeMotsTest, uint16_t)
using TypeInterfacesTest = std::vector<IPtr<IInterface>>;
// The descriptor says ISerialisateurParametre although the C++ elements are IPtr<IInterface>. An
// array can therefore hold an object that doesn't answer the declared GUID, which the test of C++
// containers needs for its second element.
constexpr TTypeInfo InfoSerialisateurTest = [] {
  TTypeInfo t = TypeInfoDeBase<IPtr<IInterface>>(TTypeKind::tkInterface, "ISerialisateurParametre");
  t.Guid = ISerialisateurParametre::IID;
  return t;
}();
constexpr TTypeInfo InfoInterfacesTest = TypeInfoTableau<TypeInterfacesTest>("TypeInterfacesTest", &InfoSerialisateurTest);

// Dynamic arrays whose elements have no descriptor: plain records, and elements that hold a
// text or an interface (never copyable byte for byte).
namespace {
// The fields fill 4 + 2 + 2 = 8 bytes with no padding, so copying an element byte for byte carries
// its values and nothing else.
struct TPointBrut {
  int32_t X;
  int16_t Y;
  uint16_t Z;
  bool operator==(const TPointBrut&) const = default;
};
struct TAvecTableauSansType;
}  // namespace
using TypePointsBruts = std::vector<TPointBrut>;
// The null element descriptor leaves the builder without a field list: the elements can only be
// treated as blocks of bytes of a known size.
KR_TYPEINFO(TypePointsBruts, TypeInfoTableau<TypePointsBruts>("TypePointsBruts", nullptr))
using TypeArticlesSansType = std::vector<TArticleTest>;
// The same null descriptor, but the elements hold a QString, whose bytes are not its text; a
// serialiser for this array must be refused.
KR_TYPEINFO(TypeArticlesSansType, TypeInfoTableau<TypeArticlesSansType>("TypeArticlesSansType", nullptr))
using TypeInterfacesSansType = QList<IPtr<IInterface>>;
KR_TYPEINFO(TypeInterfacesSansType, TypeInfoTableau<TypeInterfacesSansType>("TypeInterfacesSansType", nullptr))
constexpr TTypeInfo InfoTextesSansType = TypeInfoTableau<TypeTextesTest>("TypeTextesSansType", nullptr);
namespace {
// Puts the refused array one level down, to check that building a record also fails when one of
// its fields can't be serialised.
struct TAvecTableauSansType {
  int32_t N;
  TypeArticlesSansType Articles;
};
}  // namespace
KR_TYPEINFO_RECORD(TAvecTableauSansType, KR_CHAMP(TAvecTableauSansType, N), KR_CHAMP(TAvecTableauSansType, Articles))

namespace {

// A record whose last fields overlap (a variant part from offset 8).
struct TArticleVariable {
  int32_t Code;
  int32_t Genre;
  // The union lies at offset 8 and `Fin` at 12; the 14 bytes used are rounded up to a size of 16.
  union {
    int32_t Entier;
    float Reel;
  };
  uint16_t Fin;
};
// Entier and Reel both declare offset 8 and size 4. The builder takes this overlap as the start of
// a variant part and merges all that follows, `Fin` included, into one raw entry.
constexpr TChampInfo ChampsVariable[] = {
    KR_CHAMP(TArticleVariable, Code),
    KR_CHAMP(TArticleVariable, Genre),
    TChampInfo{"Entier", TypeInfo<int32_t>(), 8, 4},
    TChampInfo{"Reel", TypeInfo<float>(), 8, 4},
    KR_CHAMP(TArticleVariable, Fin),
};
constexpr TTypeInfo InfoVariable = TypeInfoRecord<TArticleVariable>("TArticleVariable", ChampsVariable);

// fromHex skips characters that are not hexadecimal digits, so the spaces in the literals only
// group the fields for the eye.
QByteArray Hex(const char* texte) { return QByteArray::fromHex(texte); }

// A description that frees itself at the end of the test.
struct TInfo {
  // The wrapper owns the description through a bare pointer and its destructor frees it, so an
  // instance must not be copied: the copy would free the same description again.
  explicit TInfo(TInfoParametreServiceInvocable* i) : P(i) {}
  ~TInfo() { P->Free(); }
  TInfoParametreServiceInvocable* operator->() const { return P; }
  TInfoParametreServiceInvocable* P;
};

// Writes one value through a fresh container of the serialiser.
QByteArray EcrireValeur(ISerialisateurParametre* s, void* valeur, bool contenuSeul = false) {
  // After the two names come the offset, 0, and the mode, 1, then the serialiser whose container
  // is wanted.
  TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("V"), QStringLiteral("V"), 0, 1, s));
  TGestionnaireConteneurs g;  // ends before the description it holds containers for
  TConteneurParametre* c = g.GetOrCreate(info.P);
  // Serialisers write from the container's storage and not from the caller's variable, so the
  // value has to be put there first.
  s->CopierValeur(valeur, c->FAdresseValeur, false);
  return EcrireBinaire([&](IFormatter* f) { s->SerialiserValeur(c, f, contenuSeul); });
}

// Reads one value into a container that holds a copy of `valeur` (as for a parameter passed
// both ways), and copies the container's value back to `valeur`.
void LireValeur(ISerialisateurParametre* s, const QByteArray& octets, void* valeur, bool contenuSeul = false) {
  TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("V"), QStringLiteral("V"), 0, 1, s));
  TGestionnaireConteneurs g;  // ends before the description it holds containers for
  TConteneurParametre* c = g.GetOrCreate(info.P);
  // Loading the current value first makes it visible when a read leaves the container as it was,
  // for instance on an object that doesn't answer the expected interface.
  s->CopierValeur(valeur, c->FAdresseValeur, false);
  LireBinaire(octets, [&](IFormatter* f) { s->DeserialiserValeur(c, f, contenuSeul); });
  // This line is reached only when the read succeeds. An exception from a refused stream skips it,
  // so `valeur` keeps what it held before the call.
  s->CopierValeur(c->FAdresseValeur, valeur, false);
}

IPtr<ISerialisateurParametre> OuvertDeWords() {
  return CreerSerialisateurTableauOuvert(QStringLiteral("T"), TypeInfo<uint16_t>());
}

TEST(SerialisateursParametres, OctetsDeReference) {
  TArticleTest article{1, QStringLiteral("ab"), 3};
  const IPtr<ISerialisateurParametre> record = CreerSerialisateur(QStringLiteral("R"), TypeInfo<TArticleTest>());
  const IPtr<ISerialisateurParametre> ouvert = OuvertDeWords();
  // A default-built open array is the empty one. The wire carries the last index and not the
  // count, so empty is -1, written FF FF FF FF.
  TypeTableauOuvert vide;
  uint16_t mots[] = {1, 2};
  // The second member is the last index: 1 for two elements.
  TypeTableauOuvert deux{mots, 1};
  // This description travels as its two names, the offset 12 (0C), the mode 1, the 26-byte (1A)
  // class name of its serialiser in capitals, and finally the raw size 4.
  TInfo description(::Creer<TInfoParametreServiceInvocable>(QStringLiteral("A"), QStringLiteral("A"), 12, 1,
                                                       TSerialisateurParametreRaw::Creer(4)));
  const struct {
    const char* nom;
    QByteArray octets;
    QByteArray attendus;
  } cas[] = {
      {"record", EcrireValeur(record.get(), &article), Hex("01000000 02000000 6162 0300")},
      {"tableau ouvert vide", EcrireValeur(ouvert.get(), &vide), Hex("FFFFFFFF")},
      {"tableau ouvert de deux Word", EcrireValeur(ouvert.get(), &deux), Hex("01000000 0100 0200")},
      {"description",
       EcrireBinaire([&](IFormatter* f) { description->Serialiser(f, TFSComplet::Classe()); }),
       Hex("01000000 41 01000000 41 0C000000 01 1A000000") + "TSERIALISATEURPARAMETRERAW" + Hex("04000000")},
  };
  for (const auto& c : cas) EXPECT_EQ(c.octets.toHex(' ').toStdString(), c.attendus.toHex(' ').toStdString()) << c.nom;
}

TEST(SerialisateursParametres, ValeursAllerRetour) {
  const IPtr<ISerialisateurParametre> record = CreerSerialisateur(QStringLiteral("R"), TypeInfo<TArticleTest>());
  // The values sit on edges: a negative number, a text whose UTF-8 form is longer than its
  // character count, and the largest 16-bit value.
  TArticleTest source{-7, QStringLiteral("élève"), 65535};
  TArticleTest lu{0, {}, 0};
  LireValeur(record.get(), EcrireValeur(record.get(), &source), &lu);
  EXPECT_EQ(lu.Nombre, -7);
  EXPECT_EQ(lu.Texte, QStringLiteral("élève"));
  EXPECT_EQ(lu.Mot, 65535);
  record->LibererValeur(&lu, true);
  // Releasing leaves a null text, not merely an empty one.
  EXPECT_TRUE(lu.Texte.isNull());

  // A fixed array of texts, no count on the wire.
  using TTextes = std::array<QString, 2>;
  // The array is built from the description of one element and the number of elements; the element
  // itself stands at offset 0 with mode 0.
  const IPtr<ISerialisateurParametre> fixe = TSerialisateurParametreTableauTailleFixe::Creer(
      ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), QStringLiteral("F.Elements"), 0, 0,
                                         IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreString>())),
      2);
  // The size must equal that of the C++ array, since the test passes a std::array directly as the
  // value.
  ASSERT_EQ(fixe->Taille(), int32_t(sizeof(TTextes)));
  TTextes textes{QStringLiteral("x"), QStringLiteral("yz")};
  const QByteArray octets = EcrireValeur(fixe.get(), &textes);
  EXPECT_EQ(octets.toHex(' ').toStdString(), Hex("01000000 78 02000000 797A").toHex(' ').toStdString());
  TTextes relus;
  LireValeur(fixe.get(), octets, &relus);
  EXPECT_EQ(relus, textes);

  // An open array read back points into its container's storage while the container lives.
  const IPtr<ISerialisateurParametre> ouvert = OuvertDeWords();
  // The steps of LireValeur are spelled out here because its container ends with the call, and the
  // pointer inside the open array would then refer to storage that is gone.
  TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("T"), QStringLiteral("T"), 0, 1, ouvert));
  TGestionnaireConteneurs g;
  TConteneurParametre* c = g.GetOrCreate(info.P);
  LireBinaire(Hex("02000000 0A00 0B00 0C00"), [&](IFormatter* f) { ouvert->DeserialiserValeur(c, f, false); });
  const auto* valeur = static_cast<const TypeTableauOuvert*>(c->FAdresseValeur);
  // The stream starts with the last index 2, so three words follow, and the third is 0C.
  ASSERT_EQ(valeur->TailleMoinsUn, 2);
  EXPECT_EQ(static_cast<const uint16_t*>(valeur->PtrValeurs)[2], 0x0C);
}

// The bounds are last indexes, read least significant byte first: -2, the lowest 32-bit integer,
// the highest one with a single word behind it, and 3, which promises four words where two are
// given. Only -1 is a valid negative bound, meaning empty.
TEST(SerialisateursParametres, TableauOuvertRefuseUneBorneInvalide) {
  const IPtr<ISerialisateurParametre> ouvert = OuvertDeWords();
  TypeTableauOuvert lu;
  for (const char* hex : {"FEFFFFFF", "00000080", "FFFFFF7F 0100", "03000000 0100 0200"}) {
    EXPECT_THROW(LireValeur(ouvert.get(), Hex(hex), &lu), Exception) << hex;
  }
}

TEST(SerialisateursParametres, Constructeur) {
  // Expected sizes are those the serialisers report: a long double counts 10 bytes, whatever
  // padding the platform adds to it, and a GUID is a record of 4 + 2 + 2 + 8 = 16 bytes.
  struct {
    PTypeInfo info;
    const char* classe;
    int32_t taille;
  } cas[] = {
      {TypeInfo<bool>(), "TSerialisateurParametreRaw", 1},
      {TypeInfo<uint16_t>(), "TSerialisateurParametreRaw", 2},
      {TypeInfo<int32_t>(), "TSerialisateurParametreRaw", 4},
      {TypeInfo<int64_t>(), "TSerialisateurParametreRaw", 8},
      {TypeInfo<float>(), "TSerialisateurParametreRaw", 4},
      {TypeInfo<long double>(), "TSerialisateurParametreRaw", 10},
      {TypeInfo<QString>(), "TSerialisateurParametreString", int32_t(sizeof(QString))},
      {TypeInfo<TypeGuidD4>(), "TSerialisateurParametreTableauTailleFixe", 8},
      {TypeInfo<TGUID>(), "TSerialisateurParametreRecord", 16},
      // The enciphered login: a record of one field, a fixed array of its 68 bytes.
      {TypeInfo<TypeLoginCrypte>(), "TSerialisateurParametreRecord", 68},
  };
  for (const auto& c : cas) {
    const IPtr<ISerialisateurParametre> s = CreerSerialisateur(QStringLiteral("P"), c.info);
    ASSERT_TRUE(s) << c.info->Nom;
    auto* objet = dynamic_cast<TSerialisateurParametre*>(s.get());
    EXPECT_EQ(objet->ClasseType().Nom(), QString::fromLatin1(c.classe)) << c.info->Nom;
    EXPECT_EQ(s->Taille(), c.taille) << c.info->Nom;
  }
  // A type without a serialiser gives a null pointer here and not an exception, so a caller has to
  // test the result.
  EXPECT_FALSE(CreerSerialisateur(QStringLiteral("P"), TypeInfo<const TClasse*>()));

  // Typed fields get their type's serialiser; sub-parameters carry dotted full names.
  const IPtr<ISerialisateurParametre> record = CreerSerialisateur(QStringLiteral("P"), TypeInfo<TArticleTest>());
  // The field list belongs to the record's serialiser; the reference is usable only while `record`
  // is held.
  auto& champs = dynamic_cast<TSerialisateurParametreRecord*>(record.get())->Champs();
  ASSERT_EQ(champs.Nombre(), 3);
  EXPECT_EQ(champs.Items(2)->NomComplet(), QStringLiteral("P.Mot"));
  EXPECT_EQ(champs.Items(2)->Taille(), 2);
  // The lookup ignores case: "texte" finds the field named Texte.
  EXPECT_EQ(record->SousParametre(QStringLiteral("texte")), champs.Items(1));

  // A variant part becomes one raw entry to the end of the record.
  const IPtr<ISerialisateurParametre> variable = CreerSerialisateur(QStringLiteral("V"), &InfoVariable);
  auto& entrees = dynamic_cast<TSerialisateurParametreRecord*>(variable.get())->Champs();
  // Five declared fields become three entries: Code, Genre and the merged variant part.
  ASSERT_EQ(entrees.Nombre(), 3);
  EXPECT_EQ(entrees.Items(2)->Nom(), QStringLiteral("PartieVariableTArticleVariable"));
  EXPECT_EQ(entrees.Items(2)->Decalage(), 8);
  // With a record of 16 bytes this is 8: the 4 bytes of the union, the 2 of `Fin` and 2 of
  // padding.
  EXPECT_EQ(entrees.Items(2)->Taille(), int32_t(sizeof(TArticleVariable)) - 8);
}

TEST(SerialisateursParametres, TableauDynamiquePartage) {
  const IPtr<ISerialisateurParametre> s = TSerialisateurParametreTableauDynamique::Creer(
      ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), QStringLiteral("D.Elements"), 0, 0,
                                         IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreString>())));
  auto* dynamique = dynamic_cast<TSerialisateurParametreTableauDynamique*>(s.get());
  // The value of such an array is a pointer to its first element, and the block keeps its own
  // reference count, 1 at creation. CopierValeur and LibererValeur therefore take the address of
  // that pointer.
  void* a = dynamique->CreerElements(2);
  static_cast<QString*>(a)[1] = QStringLiteral("partagé");
  void* b = nullptr;
  // Both pointers now refer to one block, so the count goes to 2 and no text is duplicated.
  s->CopierValeur(&a, &b, true);
  EXPECT_EQ(TSerialisateurParametreTableauDynamique::CompteReferences(a), 2);
  // Releasing one holder clears its pointer and lowers the count to 1; the elements stay as they
  // are for the other holder.
  s->LibererValeur(&b, true);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(TSerialisateurParametreTableauDynamique::CompteReferences(a), 1);
  EXPECT_EQ(static_cast<QString*>(a)[1], QStringLiteral("partagé"));

  // On the wire: the count, then the elements; 0 or less reads as the empty array.
  const QByteArray octets = EcrireValeur(s.get(), &a);
  // The count 2 is followed by an empty text, which is just a zero length, and by "partagé", 7
  // characters in 8 bytes.
  EXPECT_EQ(octets.toHex(' ').toStdString(), Hex("02000000 00000000 08000000 706172746167c3a9").toHex(' ').toStdString());
  void* lu = nullptr;
  LireValeur(s.get(), octets, &lu);
  ASSERT_EQ(TSerialisateurParametreTableauDynamique::NombreElements(lu), 2);
  EXPECT_EQ(static_cast<QString*>(lu)[1], QStringLiteral("partagé"));
  s->LibererValeur(&lu, true);
  // F6 FF FF FF is -10, a count that reads as the empty array, whose value is a null pointer.
  LireValeur(s.get(), Hex("F6FFFFFF"), &lu);
  EXPECT_EQ(lu, nullptr);
  // Sixteen elements are announced but only 4 bytes follow, so the count itself is refused as out
  // of range.
  EXPECT_THROW(LireValeur(s.get(), Hex("10000000 00000000"), &lu), ERangeError);
  s->LibererValeur(&a, true);  // the last reference: elements emptied, block freed (ASan checks)
}

// A serialisable object that counts its live instances.
int GVivantsSerialisateurs = 0;
// Its content is a single 32-bit integer, so a content-only stream is exactly 4 bytes long and the
// complete form adds the class name in front.
class TObjetValeurParametre : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TObjetValeurParametre, TObjetSerialisable)
 public:
  // The counter moves only here and in the destructor, so comparing it before and after an
  // operation shows an object left over or freed too often.
  explicit TObjetValeurParametre(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) { ++GVivantsSerialisateurs; }
  ~TObjetValeurParametre() override { --GVivantsSerialisateurs; }
  void Serialiser(IFormatter* f, TClasseFormat) override { f->EcrireInteger(Nombre); }
  void Deserialiser(IFormatter* f, TClasseFormat) override { f->LireInteger(Nombre); }
  int32_t Nombre = 0;
};

TEST(SerialisateursParametres, ObjetsEtInterfaces) {
  // Declares the class so that a reader can turn the name found in a stream back into an object.
  TObjetValeurParametre::DeclarerMetaInfoClasse();
  const IPtr<ISerialisateurParametre> objet(Creer<TSerialisateurParametreObject>());
  // With `false` the object does not free itself with its last reference; it lives until
  // LibererValeur releases it explicitly near the end of this part.
  auto* source = Creer<TObjetValeurParametre>(false);
  source->Nombre = 42;
  // An object parameter's value is a bare interface pointer, handed to the serialiser by the
  // address of that pointer.
  IInterface* valeur = static_cast<IFSComplet*>(source);
  const QByteArray complet = EcrireValeur(objet.get(), &valeur);
  // The content alone leaves the class name out: 42 is 2A 00 00 00.
  EXPECT_EQ(EcrireValeur(objet.get(), &valeur, true).toHex().toStdString(), Hex("2A000000").toHex().toStdString());
  IInterface* lu = nullptr;
  LireValeur(objet.get(), complet, &lu);
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(dynamic_cast<TObjetValeurParametre*>(lu)->Nombre, 42);
  objet->LibererValeur(&lu, true);
  EXPECT_EQ(lu, nullptr);
  // Content only into an existing object.
  LireValeur(objet.get(), Hex("07000000"), &valeur, true);
  // The 7 arrived in the object that was already there; no new object was created, as a
  // content-only stream names no class.
  EXPECT_EQ(source->Nombre, 7);
  objet->LibererValeur(&valeur, true);
  // Both the object read and the source have been released by now.
  EXPECT_EQ(GVivantsSerialisateurs, 0);

  // Interfaces: an object that answers the GUID is kept, any other leaves the value as it was.
  const IPtr<ISerialisateurParametre> guide = TSerialisateurParametreInterface::Creer(IFSComplet::IID);
  const IPtr<ISerialisateurParametre> autre = TSerialisateurParametreInterface::Creer(ISerialisateurParametre::IID);
  // Built with the default `true`, so the IPtr alone governs how long this object lives.
  IPtr<IInterface> i(static_cast<IFSComplet*>(Creer<TObjetValeurParametre>()));
  const QByteArray octets = EcrireValeur(guide.get(), &i);
  IPtr<IInterface> recu;
  LireValeur(guide.get(), octets, &recu);
  EXPECT_TRUE(recu);
  IPtr<IInterface> inchange = i;
  LireValeur(autre.get(), octets, &inchange);
  EXPECT_EQ(inchange.get(), i.get());
  IPtr<IInterface> nil;
  // A nil interface written content only gives no bytes at all.
  EXPECT_TRUE(EcrireValeur(guide.get(), &nil, true).isEmpty());
  // A nil in the complete form is a real value and clears the variable, unlike the object of the
  // wrong interface just before, which left it alone.
  LireValeur(guide.get(), EcrireBinaire([](IFormatter* f) { f->EcrireObjet(nullptr, TFSComplet::Classe()); }), &inchange);
  EXPECT_FALSE(inchange);
}

// The serving side reads a call's values into fresh containers and empties them with release:
// an object inside a record or an array has one owner and is freed once.
TEST(SerialisateursParametres, ObjetsDansRecordsEtTableauxLiberesUneFois) {
  TObjetValeurParametre::DeclarerMetaInfoClasse();
  using S = IPtr<ISerialisateurParametre>;
  // Makes a new serialiser at each call, so every description built below gets its own.
  const auto objet = [] { return S(Creer<TSerialisateurParametreObject>()); };
  const auto elements = [&] {
    return ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), QStringLiteral("P.Elements"), 0, 0,
                                                   objet());
  };
  // Lays out `nombreObjets` object pointers one after the other: field i is at i times the pointer
  // size and the record ends right after the last one.
  const auto record = [&](int nombreObjets) {
    auto* champs = ::Creer<TListeInfoParametresServiceInvocable>();
    for (int i = 0; i < nombreObjets; ++i)
      champs->Ajouter(::Creer<TInfoParametreServiceInvocable>(QStringLiteral("O%1").arg(i), QStringLiteral("P.O%1").arg(i),
                                                              int32_t(i * sizeof(IInterface*)), 0, objet()));
    return TSerialisateurParametreRecord::Creer(nombreObjets * sizeof(IInterface*), champs);
  };
  // Two records in a fixed array put the objects two levels deep, where a release by both the
  // array and the record would show in the live count.
  const auto fixeDeRecords = [&](int nombreObjets) {
    return TSerialisateurParametreTableauTailleFixe::Creer(
        ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), QStringLiteral("P.Elements"), 0, 0,
                                                record(nombreObjets)),
        2);
  };
  // These two source objects are used by several cases and are not freed by reference counting;
  // the last lines of the test free them by hand.
  IInterface* deux[2] = {static_cast<IFSComplet*>(Creer<TObjetValeurParametre>(false)),
                         static_cast<IFSComplet*>(Creer<TObjetValeurParametre>(false))};
  const S garde = TSerialisateurParametreTableauDynamique::Creer(elements());
  auto* dynamique = dynamic_cast<TSerialisateurParametreTableauDynamique*>(garde.get());
  ASSERT_TRUE(dynamique);
  void* bloc = dynamique->CreerElements(2);
  // The pointers are copied as plain bytes, so the block borrows the two objects without owning
  // them. It must later be released without releasing its elements.
  std::memcpy(bloc, deux, sizeof deux);
  // Two records of two objects need four slots. Repeating the same two objects is harmless because
  // this memory is only written out to a stream.
  IInterface* quatre[4] = {deux[0], deux[1], deux[0], deux[1]};
  TypeTableauOuvert ouvert{deux, 1};
  // `coupe`: bytes cut from the end of the stream; the objects read before the cut are freed
  // with the rest.
  const struct {
    const char* nom;
    S s;
    void* valeur;
    // The number of objects that must be alive once the read has ended, whether normally or by the
    // exception of a cut stream.
    int lus;
    // One byte less breaks only the last object. Of the four objects in two records of two, three
    // are complete and remain in the container; the half-read one must already be gone.
    int coupe;
  } cas[] = {
      {"record {Object}", record(1), &deux[0], 1, 0},
      {"tableau fixe de deux Object", TSerialisateurParametreTableauTailleFixe::Creer(elements(), 2), deux, 2, 0},
      {"tableau dynamique de deux Object", garde, &bloc, 2, 0},
      {"tableau ouvert de deux Object", TSerialisateurParametreTableauOuvert::Creer(elements()), &ouvert, 2, 0},
      {"record {Object} dans un tableau fixe", fixeDeRecords(1), deux, 2, 0},
      {"record {Object, Object} coupé dans un tableau fixe", fixeDeRecords(2), quatre, 3, 1},
      {"tableau dynamique coupé", garde, &bloc, 1, 1},
      {"tableau ouvert coupé", TSerialisateurParametreTableauOuvert::Creer(elements()), &ouvert, 1, 1},
  };
  for (const auto& c : cas) {
    // The stream is always written in full and then shortened; a cut of 0 leaves it whole.
    const QByteArray octets = EcrireValeur(c.s.get(), c.valeur).chopped(c.coupe);
    // Taken before the read, so the two sources are in the count and only objects made by the read
    // change it.
    const int avant = GVivantsSerialisateurs;
    TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("P"), QStringLiteral("P"), 0, 1, c.s));
    {
      // The inner block ends the container manager before the description, which it holds
      // containers for, and lets the final count be taken after that.
      TGestionnaireConteneurs g;
      TConteneurParametre* conteneur = g.GetOrCreate(info.P);
      const auto lire = [&] {
        LireBinaire(octets, [&](IFormatter* f) { c.s->DeserialiserValeur(conteneur, f, false); });
      };
      if (c.coupe)
        EXPECT_THROW(lire(), Exception) << c.nom;
      else
        lire();
      // After a failed read the container still owns the objects read before the cut, so they are
      // counted here too.
      EXPECT_EQ(GVivantsSerialisateurs, avant + c.lus) << c.nom;
      // Emptying with release must bring the count back to where it was. The check after the block
      // then shows that ending the manager does not free the same objects a second time.
      c.s->LibererConteneur(conteneur, true);
      EXPECT_EQ(GVivantsSerialisateurs, avant) << c.nom;
    }
    EXPECT_EQ(GVivantsSerialisateurs, avant) << c.nom;
  }
  // Passing `false` drops the block without releasing the borrowed objects, which the next line
  // frees once each.
  dynamique->LibererReference(bloc, false);
  for (IInterface* o : deux) LibererObjetInstance(o);
  EXPECT_EQ(GVivantsSerialisateurs, 0);
}

// Round trip of a description in its own wire form.
QByteArray EcrireDescription(TInfoParametreServiceInvocable* info) {
  return EcrireBinaire([&](IFormatter* f) { info->Serialiser(f, TFSComplet::Classe()); });
}
void LireDescription(const QByteArray& octets, TInfoParametreServiceInvocable* info) {
  LireBinaire(octets, [&](IFormatter* f) { info->Deserialiser(f, TFSComplet::Classe()); });
}

// One serialiser of each of seven kinds goes through write, read and write again. Comparing the
// two byte strings covers nested descriptions without having to visit them.
TEST(SerialisateursParametres, DescriptionsAllerRetour) {
  const IPtr<ISerialisateurParametre> record = CreerSerialisateur(QStringLiteral("R"), TypeInfo<TArticleTest>());
  const IPtr<ISerialisateurParametre> fixe = CreerSerialisateur(QStringLiteral("G"), TypeInfo<TypeGuidD4>());
  const IPtr<ISerialisateurParametre> ouvert = CreerSerialisateurTableauOuvert(QStringLiteral("O"), TypeInfo<TGUID>());
  const IPtr<ISerialisateurParametre> dynamique = TSerialisateurParametreTableauDynamique::Creer(
      ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), QStringLiteral("D.Elements"), 0, 0,
                                         TSerialisateurParametreRaw::Creer(2)));
  const IPtr<ISerialisateurParametre> interface = TSerialisateurParametreInterface::Creer(IFSComplet::IID);
  const IPtr<ISerialisateurParametre> objet(Creer<TSerialisateurParametreObject>());
  const IPtr<ISerialisateurParametre> texte(Creer<TSerialisateurParametreWideString>());
  for (const auto& s : {record, fixe, ouvert, dynamique, interface, objet, texte}) {
    TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("P"), QStringLiteral("M.P"), 8, 6, s));
    const QByteArray une = EcrireDescription(info.P);
    // The receiving description starts blank: names, offset, mode and serialiser must all come
    // from the stream.
    TInfo relue(Creer<TInfoParametreServiceInvocable>());
    LireDescription(une, relue.P);
    EXPECT_EQ(EcrireDescription(relue.P).toHex().toStdString(), une.toHex().toStdString());
    EXPECT_EQ(relue->Taille(), s->Taille());
    EXPECT_EQ(relue->Mode(), 6);
  }
}

TEST(SerialisateursParametres, DescriptionsRecuesVerifiees) {
  // The class must be known here, so that the case "pas un sérialiseur" fails because of the kind
  // of the object and not because its name is unknown.
  TObjetValeurParametre::DeclarerMetaInfoClasse();
  // The size is copied from memory as it stands, so these bytes are least significant first on a
  // little-endian machine.
  const auto raw = [](uint32_t taille) {
    return Hex("1A000000") + "TSERIALISATEURPARAMETRERAW" +
           QByteArray(reinterpret_cast<const char*>(&taille), 4);
  };
  // Builds the part common to every description, with "A" as both names: 5 + 5 + 4 + 1 = 15 bytes
  // before the serialiser.
  const auto entete = [](int32_t decalage, uint8_t mode) {
    return Hex("01000000 41 01000000 41") + QByteArray(reinterpret_cast<const char*>(&decalage), 4) +
           QByteArray(1, static_cast<char>(mode));
  };
  // A record's stream goes on with its size, its number of fields and then each field's
  // description; the 1D in front is the 29 letters of the class name.
  const QByteArray record = Hex("1D000000") + "TSERIALISATEURPARAMETRERECORD";
  const QByteArray texte = Hex("1D000000") + "TSERIALISATEURPARAMETRESTRING";
  // Each case breaks one rule. A 4-byte field at 2 ends at 6 in a record of 4; a text at 4 needs 8
  // bytes in a record of 6; FF FF FF 00 announces 16,777,215 fields. The truncated case stops at
  // 20 bytes, just after the first letter of the class name.
  const struct {
    const char* nom;
    QByteArray octets;
  } cas[] = {
      {"mode 4", entete(0, 4) + raw(4)},
      {"mode 8", entete(0, 8) + raw(4)},
      {"position négative", entete(-4, 1) + raw(4)},
      {"hors trame", entete(0xFFFE, 1) + raw(4)},
      {"taille énorme", entete(0, 1) + raw(0x7FFFFFFF)},
      {"sans sérialiseur", entete(0, 1) + Hex("03000000") + "NIL"},
      {"pas un sérialiseur", entete(0, 1) + Hex("15000000") + "TOBJETVALEURPARAMETRE" + Hex("00000000")},
      {"champ hors enregistrement", entete(0, 1) + record + Hex("04000000 01000000") + entete(2, 0) + raw(4)},
      {"nombre de champs", entete(0, 1) + record + Hex("04000000 FFFFFF00")},
      {"nombre négatif", entete(0, 1) + record + Hex("04000000 FFFFFFFF")},
      {"champs qui se chevauchent",
       entete(0, 1) + record + Hex("30000000 02000000") + entete(0, 0) + texte + entete(2, 0) + raw(4)},
      // A peer lays texts out as 4-byte pointers.
      {"texte hors enregistrement", entete(0, 1) + record + Hex("06000000 01000000") + entete(4, 0) + texte},
      {"texte chevauchant un champ",
       entete(0, 1) + record + Hex("08000000 02000000") + entete(0, 0) + raw(2) + entete(1, 0) + texte},
      {"poignée de texte hors trame", entete(0xFFFC, 1) + texte},
      {"tronquée", (entete(0, 1) + raw(4)).left(20)},
  };
  for (const auto& c : cas) {
    TInfo info(Creer<TInfoParametreServiceInvocable>());
    EXPECT_THROW(LireDescription(c.octets, info.P), Exception) << c.nom;
    // A refused description must not keep a serialiser, so nobody can go on with one that was half
    // read or failed its checks.
    EXPECT_FALSE(info->Serialisateur()) << c.nom;
  }
  // A text by value takes a 4-byte handle slot, wherever a 32-bit frame puts it.
  TInfo texteParValeur(Creer<TInfoParametreServiceInvocable>());
  LireDescription(entete(12, 1) + texte, texteParValeur.P);
  EXPECT_TRUE(texteParValeur->SlotPoignee());
  EXPECT_EQ(texteParValeur->TailleAlignee(), 4);
  TInfo valide(Creer<TInfoParametreServiceInvocable>());
  // The value ends at 0xFFFB + 4 = 0xFFFF and is accepted, while the text handle at 0xFFFC above
  // would end at 0x10000 and is refused.
  LireDescription(entete(0xFFFB, 1) + raw(4), valide.P);
  EXPECT_EQ(valide->Decalage(), 0xFFFB);
  // The same description is read a second time, and the new offset must replace the earlier one.
  LireDescription(entete(4, 5) + texte, valide.P);  // by address: the slot holds a handle
  EXPECT_EQ(valide->Decalage(), 4);
}

// Records as a 32-bit peer lays them out: texts, interfaces, objects and dynamic arrays take
// 4 bytes, each field its type's alignment (at most 8), the size rounded up to the largest.
struct TOctetEtDouble {
  uint8_t Octet;
  // Its alignment of 8 moves it from 1 to 8, so the record takes 16 bytes for a 32-bit peer.
  double Reel;
};
// The GUID's largest field has 4 bytes, so it is aligned on 4 and not on its size: offsets 0 and
// 4, total 20.
struct TOctetEtGuid {
  uint8_t Octet;
  TGUID Guid;
};
// The text counts as a 4-byte pointer for the peer, so the byte is at 4 and the 5 bytes used round
// up to 8.
struct TTexteEtOctet {
  QString Texte;
  uint8_t Octet;
};
// Checks the rounding alone: 2 + 1 = 3 bytes become 4, the next multiple of the largest alignment,
// 2.
struct TMotEtOctet {
  uint16_t Mot;
  uint8_t Octet;
};

}  // namespace

KR_TYPEINFO_RECORD(TOctetEtDouble, KR_CHAMP(TOctetEtDouble, Octet), KR_CHAMP(TOctetEtDouble, Reel))
KR_TYPEINFO_RECORD(TOctetEtGuid, KR_CHAMP(TOctetEtGuid, Octet), KR_CHAMP(TOctetEtGuid, Guid))
KR_TYPEINFO_RECORD(TTexteEtOctet, KR_CHAMP(TTexteEtOctet, Texte), KR_CHAMP(TTexteEtOctet, Octet))
KR_TYPEINFO_RECORD(TMotEtOctet, KR_CHAMP(TMotEtOctet, Mot), KR_CHAMP(TMotEtOctet, Octet))

namespace {

// Copies the integer as it lies in memory, which gives the wire order on a little-endian machine.
QByteArray Cardinal(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
// The length is measured on the UTF-8 form, the one that is actually sent.
QByteArray Chaine(const QString& s) { return Cardinal(static_cast<uint32_t>(s.toUtf8().size())) + s.toUtf8(); }
// A field's description as it travels: name, full name, offset, mode 0, then its serialiser.
QByteArray Champ(const char* nom, const QString& nomComplet, uint32_t decalage, const QByteArray& serialisateur) {
  return Chaine(QString::fromLatin1(nom)) + Chaine(nomComplet) + Cardinal(decalage) + QByteArray(1, '\0') +
         serialisateur;
}
// In a description, the class name of a serialiser travels in capitals.
QByteArray Classe(const char* nom) { return Chaine(QString::fromLatin1(nom).toUpper()); }

TEST(SerialisateursParametres, EnregistrementsCommeLesDisposeUnPair) {
  // `decalagesPair` holds one offset per field in declaration order. For the Integer, the text and
  // the Word these are 0, 4 and 8; the fields end at 10, rounded up to 12.
  const struct {
    PTypeInfo info;
    int32_t taillePair;
    std::vector<int32_t> decalagesPair;
  } cas[] = {
      {TypeInfo<TArticleTest>(), 12, {0, 4, 8}},
      {TypeInfo<TOctetEtDouble>(), 16, {0, 8}},
      {TypeInfo<TOctetEtGuid>(), 20, {0, 4}},
      {TypeInfo<TTexteEtOctet>(), 8, {0, 4}},
      {TypeInfo<TMotEtOctet>(), 4, {0, 2}},
      {TypeInfo<TGUID>(), 16, {0, 4, 6, 8}},
      {TypeInfo<TypeLoginCrypte>(), 68, {0}},
      {TypeInfo<TypeMotDePasseCrypte>(), 28, {0}},
  };
  for (const auto& c : cas) {
    const IPtr<ISerialisateurParametre> s = CreerSerialisateur(QStringLiteral("R"), c.info);
    auto* record = dynamic_cast<TSerialisateurParametreRecord*>(s.get());
    ASSERT_TRUE(record) << c.info->Nom;
    // The peer's size can be asked of the serialiser or of the type descriptor, and both must give
    // the same answer.
    EXPECT_EQ(TaillePair(s.get()), c.taillePair) << c.info->Nom;
    EXPECT_EQ(TaillePairType(c.info), c.taillePair) << c.info->Nom;
    // The local size stays that of the C++ struct, since values are read and written directly in
    // it.
    EXPECT_EQ(s->Taille(), c.info->Taille) << c.info->Nom << ": this program's memory is unchanged";
    std::vector<int32_t> decalages;
    for (int32_t i = 0; i < record->Champs().Nombre(); ++i) decalages.push_back(record->Champs().Items(i)->DecalagePair());
    EXPECT_EQ(decalages, c.decalagesPair) << c.info->Nom;
    // Read back, the description gives this program's layout of the same fields.
    const QByteArray description = EcrireBinaire([&](IFormatter* f) { record->Serialiser(f, TFSComplet::Classe()); });
    // This serialiser is filled only from the stream, which carries the peer's offsets. Its local
    // offsets must therefore be worked out again from the kinds of the fields.
    const IPtr<TSerialisateurParametreRecord> relu(Creer<TSerialisateurParametreRecord>());
    LireBinaire(description, [&](IFormatter* f) { relu->Deserialiser(f, TFSComplet::Classe()); });
    EXPECT_EQ(relu->Taille(), c.info->Taille) << c.info->Nom;
    for (int32_t i = 0; i < record->Champs().Nombre(); ++i)
      EXPECT_EQ(relu->Champs().Items(i)->Decalage(), record->Champs().Items(i)->Decalage()) << c.info->Nom << i;
    // Writing it again must restore the peer's figures, so the local layout has not leaked into
    // the description.
    EXPECT_EQ(EcrireBinaire([&](IFormatter* f) { relu->Serialiser(f, TFSComplet::Classe()); }).toHex().toStdString(),
              description.toHex().toStdString())
        << c.info->Nom;
  }
}

// The record of an Integer, a text and a Word as a 32-bit peer describes it (size 12, the text
// at 4, the Word at 8), written and accepted byte for byte; its values land in this program's
// struct of the same fields.
TEST(SerialisateursParametres, DescriptionDEnregistrementDUnPair) {
  const QByteArray attendue = Cardinal(12) + Cardinal(3) +
                              Champ("Nombre", QStringLiteral("R.Nombre"), 0,
                                    Classe("TSerialisateurParametreRaw") + Cardinal(4)) +
                              Champ("Texte", QStringLiteral("R.Texte"), 4, Classe("TSerialisateurParametreString")) +
                              Champ("Mot", QStringLiteral("R.Mot"), 8, Classe("TSerialisateurParametreRaw") + Cardinal(2));
  const IPtr<ISerialisateurParametre> record = CreerSerialisateur(QStringLiteral("R"), TypeInfo<TArticleTest>());
  auto* objet = dynamic_cast<TSerialisateurParametreRecord*>(record.get());
  EXPECT_EQ(EcrireBinaire([&](IFormatter* f) { objet->Serialiser(f, TFSComplet::Classe()); }).toHex(' ').toStdString(),
            attendue.toHex(' ').toStdString());
  // Starts with no fields at all, as on the side that knows the record only from the bytes
  // received.
  const IPtr<TSerialisateurParametreRecord> recu(Creer<TSerialisateurParametreRecord>());
  LireBinaire(attendue, [&](IFormatter* f) { recu->Deserialiser(f, TFSComplet::Classe()); });
  // The stream said 12, yet the size is that of this program's struct; the peer's figure is kept
  // apart and checked next.
  EXPECT_EQ(recu->Taille(), int32_t(sizeof(TArticleTest)));
  EXPECT_EQ(recu->TaillePair(), 12u);
  TArticleTest article{};
  // Values are packed without regard to either layout: 4 bytes for the 7, a length of 3 and "abc",
  // then 2 bytes for the 9.
  LireValeur(recu.get(), Hex("07000000 03000000") + "abc" + Hex("0900"), &article);
  EXPECT_EQ(article.Nombre, 7);
  EXPECT_EQ(article.Texte, QStringLiteral("abc"));
  EXPECT_EQ(article.Mot, 9);

  // The enciphered login: a record wrapping a fixed array of 68 bytes, its 68 bytes as values.
  const IPtr<ISerialisateurParametre> login = CreerSerialisateur(QStringLiteral("ALogin"), TypeInfo<TypeLoginCrypte>());
  // Three levels are nested: the record, its one field as a fixed array, and that array's one-byte
  // raw element. The number of elements, 68, comes after the element's description.
  const QByteArray loginAttendu =
      Cardinal(68) + Cardinal(1) +
      Champ("FValeurCryptee", QStringLiteral("ALogin.FValeurCryptee"), 0,
            Classe("TSerialisateurParametreTableauTailleFixe") +
                Champ("Elements", QStringLiteral("ALogin.FValeurCryptee.Elements"), 0,
                      Classe("TSerialisateurParametreRaw") + Cardinal(1)) +
                Cardinal(68));
  EXPECT_EQ(EcrireBinaire([&](IFormatter* f) {
              dynamic_cast<TSerialisateurParametreRecord*>(login.get())->Serialiser(f, TFSComplet::Classe());
            }).toHex(' ').toStdString(),
            loginAttendu.toHex(' ').toStdString());
  TypeLoginCrypte valeur = TypeLoginCrypte::De(QStringLiteral("prof"));
  // A fixed array of raw bytes has neither count nor length, so the value travels as exactly the
  // 68 bytes it has in memory.
  EXPECT_EQ(EcrireValeur(login.get(), &valeur), QByteArray(reinterpret_cast<const char*>(valeur.FValeurCryptee), 68));
}

// A record that a 32-bit peer lays out otherwise than this program is reached through a handle
// in the call frame, its slot the peer's size; records of raw bytes stay in place.
TEST(SerialisateursParametres, EnregistrementsDansLaTrame) {
  const IPtr<ISerialisateurParametre> article = CreerSerialisateur(QStringLiteral("A"), TypeInfo<TArticleTest>());
  const IPtr<ISerialisateurParametre> guid = CreerSerialisateur(QStringLiteral("G"), TypeInfo<TGUID>());
  const IPtr<ISerialisateurParametre> login = CreerSerialisateur(QStringLiteral("L"), TypeInfo<TypeLoginCrypte>());
  // The text takes a 4-byte slot for the peer but a whole QString here, so the two layouts differ
  // and the record can't be used in place.
  EXPECT_FALSE(ValeurEnPlace(article.get()));
  EXPECT_EQ(TailleSlotValeur(article.get()), 12);
  // A GUID holds no text or pointer, its layout is the same on both sides, and its slot is simply
  // its 16 bytes.
  EXPECT_TRUE(ValeurEnPlace(guid.get()));
  EXPECT_EQ(TailleSlotValeur(guid.get()), 16);
  EXPECT_TRUE(ValeurEnPlace(login.get()));
  EXPECT_EQ(TailleSlotValeur(login.get()), 68);
}

}  // namespace

namespace {

// Collects the classes that the serialiser builder reports while it goes through a type, so the
// test can look at them afterwards.
class TDeclarerTest : public TObjetInterfacable, public virtual IInfosADeclarer {
 public:
  // The object lives on the stack and its lifetime is that of the test, so it is built with
  // `false`, as the serialisable objects above that must not free themselves.
  TDeclarerTest() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IInfosADeclarer)
  void AjouterClasse(const TClasse* classe) override { Classes.push_back(classe); }
  std::vector<const TClasse*> Classes;
};

TEST(SerialisateursParametres, ClassesDeclareesEtDescriptionDeType) {
  // The descriptor is assembled by hand and its class filled in on the next line; that class is
  // what the builder must hand to the declarer.
  TTypeInfo classe = TypeInfoDeBase<IInterface*>(TTypeKind::tkClass, "TObjetSerialisable");
  classe.Classe = &TObjetSerialisable::Classe();
  TDeclarerTest declarer;
  const IPtr<ISerialisateurParametre> objet = CreerSerialisateur(QStringLiteral("O"), &classe, &declarer);
  ASSERT_TRUE(objet);
  EXPECT_EQ(objet->Taille(), int32_t(sizeof(IInterface*)));
  // Exactly one report is expected for a single object parameter.
  ASSERT_EQ(declarer.Classes.size(), 1u);
  EXPECT_EQ(declarer.Classes[0], &TObjetSerialisable::Classe());

  // A fixed array: its class, its element parameter through the format, then its count.
  const IPtr<ISerialisateurParametre> fixe = CreerSerialisateur(QStringLiteral("G"), TypeInfo<TypeGuidD4>());
  const auto trace = Interroger<IFSTraceInfoInvocation>(fixe);
  ASSERT_TRUE(trace);
  // The interface just queried belongs to the same serialiser, which describes itself through the
  // given format.
  const QByteArray octets = EcrireBinaire([&](IFormatter* f) { trace->DecrireType(f, TFSComplet::Classe()); });
  // The outer class name keeps its mixed case here (28 is its 40 letters), while the element's
  // serialiser is in capitals as in any description. The last two numbers are the element's size,
  // 1, and the number of elements, 8.
  const QByteArray attendus = Hex("28000000") + "TSerialisateurParametreTableauTailleFixe" + Hex("08000000") +
                              "Elements" + Hex("0A000000") + "G.Elements" + Hex("00000000 00 1A000000") +
                              "TSERIALISATEURPARAMETRERAW" + Hex("01000000 08000000");
  EXPECT_EQ(octets.toHex(' ').toStdString(), attendus.toHex(' ').toStdString());
}

// The program's own dynamic arrays are C++ containers; they travel as the counted blocks do.
TEST(SerialisateursParametres, TableauxDynamiquesConteneursCpp) {
  const IPtr<ISerialisateurParametre> textes = CreerSerialisateur(QStringLiteral("T"), TypeInfo<TypeTextesTest>());
  ASSERT_TRUE(textes);
  EXPECT_EQ(textes->Taille(), static_cast<int32_t>(sizeof(TypeTextesTest)));
  EXPECT_TRUE(textes->SousParametre(QStringLiteral("Elements")));
  const TypeTextesTest a{QString(), QStringLiteral("partagé")};
  // The cast only satisfies the parameter type: EcrireValeur uses the value as the source of a
  // copy.
  const QByteArray octets = EcrireValeur(textes.get(), const_cast<TypeTextesTest*>(&a));
  EXPECT_EQ(octets.toHex(' ').toStdString(), Hex("02000000 00000000 08000000 706172746167c3a9").toHex(' ').toStdString());
  // The target holds three old elements, so the read of two must replace them; appending or
  // overwriting just the first ones would show.
  TypeTextesTest lu{QStringLiteral("ancien"), QStringLiteral("a"), QStringLiteral("b")};
  LireValeur(textes.get(), octets, &lu);
  EXPECT_EQ(lu, a);
  // A count of -10 empties the container, as it gives a null pointer for the counted block.
  LireValeur(textes.get(), Hex("F6FFFFFF"), &lu);
  EXPECT_TRUE(lu.empty());
  EXPECT_THROW(LireValeur(textes.get(), Hex("10000000 00000000"), &lu), ERangeError);

  const IPtr<ISerialisateurParametre> mots = CreerSerialisateur(QStringLiteral("M"), TypeInfo<TypeMotsTest>());
  ASSERT_TRUE(mots);
  TypeMotsTest m{1, 2, 3}, copie{9};
  EXPECT_EQ(EcrireValeur(mots.get(), &m).toHex().toStdString(), Hex("03000000 0100 0200 0300").toHex().toStdString());
  // The copy must be independent: releasing it empties `copie` while `m` keeps its three elements.
  mots->CopierValeur(&m, &copie, true);
  EXPECT_EQ(copie, m);
  mots->LibererValeur(&copie, true);
  EXPECT_TRUE(copie.isEmpty());
  EXPECT_EQ(m.size(), 3);

  // An element whose object does not answer the element's interface reads as nil, never as a
  // copy of the element before it.
  TObjetValeurParametre::DeclarerMetaInfoClasse();
  const IPtr<ISerialisateurParametre> interfaces = CreerSerialisateur(QStringLiteral("I"), &InfoInterfacesTest);
  ASSERT_TRUE(interfaces);
  // The first object answers the element's interface and the second does not. Each IPtr in the
  // list takes its own reference before the temporaries end.
  TypeInterfacesTest ecrites{IPtr<IInterface>(TSerialisateurParametreRaw::Creer(2).get()),
                             IPtr<IInterface>(static_cast<IFSComplet*>(Creer<TObjetValeurParametre>()))};
  TypeInterfacesTest lues;
  LireValeur(interfaces.get(), EcrireValeur(interfaces.get(), &ecrites), &lues);
  ASSERT_EQ(lues.size(), 2u);
  EXPECT_TRUE(Interroger<ISerialisateurParametre>(lues[0]));
  EXPECT_FALSE(lues[1]);

  // Its description is that of any dynamic array: read back, it stands for the counted block.
  TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("T"), QStringLiteral("T"), 16, 6, textes));
  const QByteArray description = EcrireDescription(info.P);
  TInfo relue(Creer<TInfoParametreServiceInvocable>());
  LireDescription(description, relue.P);
  EXPECT_EQ(EcrireDescription(relue.P), description);
  // The size read back is that of a pointer and not of the C++ container, because the description
  // doesn't tell which container the sender used.
  EXPECT_EQ(relue->Taille(), static_cast<int32_t>(sizeof(void*)));
}

// Elements without a descriptor travel as their bytes (a Raw element of the element's size),
// which only elements copyable byte for byte allow: an element holding a text or an interface
// is refused when the serialiser is built, and so is every declaration that holds such an array.
TEST(SerialisateursParametres, TableauxDynamiquesSansTypeElement) {
  // Declared outside the assertion because the assignment happens inside the macro and the
  // serialiser is used in the rest of the test.
  IPtr<ISerialisateurParametre> points;
  ASSERT_NO_THROW(points = CreerSerialisateur(QStringLiteral("P"), TypeInfo<TypePointsBruts>()));
  ASSERT_TRUE(points) << "no serialiser for an array of plain records without element descriptor";
  EXPECT_EQ(points->Taille(), static_cast<int32_t>(sizeof(TypePointsBruts)));
  // The element's description belongs to `points`, so this pointer is good only while that
  // serialiser is held.
  TInfoParametreServiceInvocable* element = points->SousParametre(QStringLiteral("Elements"));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->Taille(), static_cast<int32_t>(sizeof(TPointBrut)));
  EXPECT_EQ(element->NomComplet(), QStringLiteral("P.Elements"));

  const TypePointsBruts ecrits{{1, -2, 3}, {0x7FFFFFFF, 5, 0xFFFF}};
  // Each element is its 8 bytes as they lie in memory; -2 appears as FE FF.
  const QByteArray octets = EcrireValeur(points.get(), const_cast<TypePointsBruts*>(&ecrits));
  EXPECT_EQ(octets.toHex(' ').toStdString(),
            Hex("02000000 01000000 FEFF 0300 FFFFFF7F 0500 FFFF").toHex(' ').toStdString());
  // Starts with more elements than the stream holds, to show that the old contents are replaced as
  // a whole.
  TypePointsBruts lus{{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
  LireValeur(points.get(), octets, &lus);
  EXPECT_EQ(lus, ecrits);
  LireValeur(points.get(), Hex("00000000"), &lus);
  EXPECT_TRUE(lus.empty());

  // A cut or lying stream is refused and leaves the caller's array as it was.
  for (const char* hex : {"02000000 01000000 FEFF 0300 FFFFFF7F", "01000000 0100", "02000000", "FFFFFF7F 01000000"}) {
    // The streams give 12 of 16 bytes, 2 of 8 and none of 16. The last one announces 2,147,483,647
    // elements with 4 bytes behind, a count that at 8 bytes each would overflow a 32-bit size.
    TypePointsBruts lu{{4, 4, 4}};
    EXPECT_THROW(LireValeur(points.get(), Hex(hex), &lu), Exception) << hex;
    // The exception leaves LireValeur before its copy back, so the single old element must still
    // be there.
    EXPECT_EQ(lu, (TypePointsBruts{{4, 4, 4}})) << hex;
  }

  // Its description is that of a dynamic array of raw elements.
  TInfo info(Creer<TInfoParametreServiceInvocable>(QStringLiteral("P"), QStringLiteral("P"), 16, 6, points));
  const QByteArray description = EcrireDescription(info.P);
  TInfo relue(Creer<TInfoParametreServiceInvocable>());
  LireDescription(description, relue.P);
  EXPECT_EQ(EcrireDescription(relue.P), description);
  ASSERT_TRUE(relue->SousParametre(QStringLiteral("Elements")));
  // The 8 bytes of the element survive the trip, although the type itself is not named in the
  // description.
  EXPECT_EQ(relue->SousParametre(QStringLiteral("Elements"))->Taille(), static_cast<int32_t>(sizeof(TPointBrut)));

  // The types refused are arrays of records with a text, of interfaces and of texts, and last a
  // record that holds the first of these arrays as a field.
  const PTypeInfo refuses[] = {TypeInfo<TypeArticlesSansType>(), TypeInfo<TypeInterfacesSansType>(),
                               &InfoTextesSansType, TypeInfo<TAvecTableauSansType>()};
  for (PTypeInfo type : refuses) {
    // For the record, the message has to name the array inside it and not the record, so that the
    // faulty declaration can be found.
    const QString nomTableau = type->Kind == TTypeKind::tkRecord ? QStringLiteral("TypeArticlesSansType") : type->NomType();
    try {
      const IPtr<ISerialisateurParametre> s = CreerSerialisateur(QStringLiteral("X"), type);
      // Reached only when no exception came; the text then tells a serialiser wrongly built from a
      // null result.
      ADD_FAILURE() << type->Nom << (s ? ": byte-copied elements that hold texts or interfaces" : ": no error");
    } catch (const EInvalidOperation& e) {
      EXPECT_TRUE(e.Message().contains(nomTableau)) << e.Message().toStdString();
    }
  }

  // A method declaration: the plain array is accepted, the unsafe one refused with that message.
  TInfoMethodeServiceInvocable* m = nullptr;
  // DecrireMethode returns a bare pointer that the caller frees. `m` starts as null so that the
  // test can tell whether there is something to free.
  EXPECT_NO_THROW(m = DecrireMethode({"P", TConventionAppel::Stdcall, nullptr, {{"A", TypeInfo<TypePointsBruts>()}}}, nullptr));
  if (m) m->Free();
  m = nullptr;
  try {
    m = DecrireMethode({"P", TConventionAppel::Stdcall, nullptr, {{"A", TypeInfo<TypeArticlesSansType>()}}}, nullptr);
    ADD_FAILURE() << "declaration accepted";
  } catch (const EInvalidOperation& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("TypeArticlesSansType"))) << e.Message().toStdString();
  }
  // After the expected refusal `m` is still null, as the assignment never took place, and nothing
  // is freed.
  if (m) m->Free();
}

}  // namespace
