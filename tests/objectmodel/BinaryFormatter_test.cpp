// The binary value encoding: the bytes of every simple type in both binary formatters, read
// back; range checks of enumerations and sets; blocks; short, cut and hostile streams.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <functional>
#include <limits>
#include <ostream>
#include <typeinfo>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

namespace {

// Stored in one byte in memory but written as four: the table below expects 02000000 for
// Troisieme. The range checks rely on 2 being the highest value.
enum class TypeEnumTest : uint8_t { Premier, Deuxieme, Troisieme };
enum class TypeEnumLong : uint32_t { A, B, C, D, E };
// A record is a kind that these formatters refuse, which makes it the sample for the unsupported
// type messages. The array of such records has no element type information and fails with a
// different message.
struct TRecordTest {
  int32_t Entier;
  QString Texte;
};
using TypeOctets = std::vector<uint8_t>;
using TypeTextes = QList<QString>;
using TypeTableauTableaux = std::vector<TypeOctets>;
using TypeTableauEnum = std::vector<TypeEnumTest>;
using TypeSansTypeElement = std::vector<TRecordTest>;
using TypeEnsembleEnum = TEnsemble<TypeEnumTest, 0, 2>;

}  // namespace

KR_TYPEINFO_ENUMERATION(TypeEnumTest, "Premier", "Deuxieme", "Troisieme")
KR_TYPEINFO_ENUMERATION(TypeEnumLong, "A", "B", "C", "D", "E")
KR_TYPEINFO_RECORD(TRecordTest, KR_CHAMP(TRecordTest, Entier), KR_CHAMP(TRecordTest, Texte))
KR_TYPEINFO_TABLEAU(TypeOctets, uint8_t)
KR_TYPEINFO_TABLEAU(TypeTextes, QString)
KR_TYPEINFO_TABLEAU(TypeTableauTableaux, TypeOctets)
KR_TYPEINFO_TABLEAU(TypeTableauEnum, TypeEnumTest)
KR_TYPEINFO(TypeSansTypeElement, TypeInfoTableau<TypeSansTypeElement>("TypeSansTypeElement", nullptr))
KR_TYPEINFO_ENSEMBLE(TypeEnsembleEnum, TypeEnumTest)

namespace {

// Integer subranges 0..15 and 8..15 and their sets.
constexpr TTypeInfo InfoDeZeroAQuinze = TypeInfoEntier<uint8_t>("TypeZeroAQuinze", 0, 15);
// A set over this range is stored relative to 8, so it needs one byte where 0..15 needs two.
constexpr TTypeInfo InfoDeHuitAQuinze = TypeInfoEntier<uint8_t>("TypeHuitAQuinze", 8, 15);
using TypeEnsemble0a15 = TEnsemble<uint8_t, 0, 15>;
using TypeEnsemble8a15 = TEnsemble<uint8_t, 8, 15>;
constexpr TTypeInfo InfoEnsemble0a15 =
    TypeInfoEnsemble<TypeEnsemble0a15>("TypeEnsemble0a15", &InfoDeZeroAQuinze);
constexpr TTypeInfo InfoEnsemble8a15 =
    TypeInfoEnsemble<TypeEnsemble8a15>("TypeEnsemble8a15", &InfoDeHuitAQuinze);

constexpr TGUID GuidTest = GuidDe("{01020304-0506-0708-090A-0B0C0D0E0F10}");

// Its name is expected in capitals in the encoded bytes, and reading them must still find this
// class.
class TClasseNommee : public TObjetInterfacable {
  KR_CLASSE(TClasseNommee, ClasseTObjetInterfacable())
};

enum class TypeFormatter { Binaire, AvecTaille };

std::unique_ptr<TBinaryFormatter> CreerFormatter(TypeFormatter genre, QIODevice* flux) {
  if (genre == TypeFormatter::Binaire) return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(flux));
  // The last argument turns raising on, while the plain formatter is left with its default. Tests
  // that depend on the flag set it themselves.
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, flux, true));
}

// Hexadecimal text, spaces allowed between bytes.
QByteArray HexFormatter(const char* texte) { return QByteArray::fromHex(texte); }

// The sum of the parts of a composite read, -1 when any part failed.
int Somme(std::initializer_list<int> parties) {
  int total = 0;
  for (int r : parties) {
    // A failure can't be added like a count: 1, -1 and 4 would give a believable 4. The parts were
    // read before this function began, in the order of the braces, so a failed part doesn't stop
    // the reads after it.
    if (r == -1) return -1;
    total += r;
  }
  return total;
}

QByteArray AvecTaille(const QByteArray& octets) {
  QByteArray r(4, '\0');
  const auto n = static_cast<uint32_t>(octets.size());
  // Lowest byte first whatever the machine's own order: a length of 258 gives 02 01 00 00.
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(n >> (8 * i));
  return r + octets;
}

// One value: how to write it, its bytes in each formatter, and how to read it back and check it.
struct TCas {
  const char* Nom;
  // Returns the number of bytes written, which the stream test compares with the length of the
  // expected bytes.
  std::function<int(IBinaryFormatter&)> Ecrire;
  QByteArray Octets;  // TBinaryFormatter
  // TBinaryFormatterWithSize: empty means Octets preceded by their size; "=" means the same.
  QByteArray OctetsAvecTaille;
  // Returns the number of bytes read, sizes and counts included, or -1. It also checks the value,
  // and that check fails when a cut stream leaves the value incomplete.
  std::function<int(IBinaryFormatter&)> LireEtVerifier;
};

// Takes the read method as a member pointer, so one helper serves the simple types. The expected
// value is captured by copy because the returned function outlives the call.
template <class T>
std::function<int(IBinaryFormatter&)> Verifier(int (IFormatterTypesSimples::*lire)(T&), T attendu) {
  return [lire, attendu](IBinaryFormatter& f) {
    // Starts from the type's zero value, so a read that claims success without storing anything is
    // noticed, unless zero is what the case expects.
    T v{};
    const int r = (f.*lire)(v);
    EXPECT_EQ(v, attendu);
    return r;
  };
}

template <class T>
std::function<int(IBinaryFormatter&)> EcrireValeur(T v) {
  // Goes through the type information and not through a method named after the type. This is the
  // path that enumerations, sets and arrays take.
  return [v](IBinaryFormatter& f) { return f.EcrireValeur(&v, TypeInfo<T>()); };
}
// The type information can be given apart from the C++ type, because a set over a subrange has
// descriptors that TypeInfo isn't asked for.
template <class T>
std::function<int(IBinaryFormatter&)> LireValeur(T attendu, PTypeInfo info = TypeInfo<T>()) {
  return [attendu, info](IBinaryFormatter& f) {
    T v{};
    const int r = f.LireValeur(&v, info);
    EXPECT_TRUE(v == attendu);
    return r;
  };
}

// A marker, not an encoding. It means that the with-size formatter adds nothing, as with texts,
// which already start with their length.
const QByteArray Egal = "=";

// A text case whose bytes are its UTF-8 after its length.
TCas TexteLong(const char* aNom, const QString& aTexte) {
  // The length counts bytes, not characters: 85 euro signs take 255 bytes and 86 take 258, so the
  // pair lies on either side of the 256 limit.
  return {aNom, [aTexte](IBinaryFormatter& f) { return f.EcrireString(aTexte); }, AvecTaille(aTexte.toUtf8()),
          "=", Verifier(&IFormatterTypesSimples::LireString, aTexte)};
}

// The shared table of cases. The stream and the in-memory tests both walk it, so a case added here
// is written, read back, cut at each offset and compared between the two readers without further
// code.
std::vector<TCas> Cas() {
  using I = IFormatterTypesSimples;
  // Numbers are little-endian and negatives are in two's complement: -2 as a LongInt is fe ff ff
  // ff. An Extended has ten bytes, the mantissa with its explicit top bit, then sign and exponent:
  // 1 is 00..80 then ff 3f, and -2.5 ends in 00 c0. A GUID has its first three fields byte-swapped
  // and its last eight bytes as they stand. With sizes, an array's count and each of its elements
  // get their own prefix: three bytes take 4+4 for the count and 3 times 4+1, 23 in all.
  return {
      {"Bool vrai", [](auto& f) { return f.EcrireBool(true); }, HexFormatter("01"), {}, Verifier(&I::LireBool, true)},
      {"Bool faux",
       [](auto& f) { return f.EcrireBool(false); },
       HexFormatter("00"),
       {},
       Verifier(&I::LireBool, false)},
      {"Char",
       [](auto& f) { return f.EcrireChar(QChar(0x00E9)); },
       HexFormatter("e900"),
       {},
       Verifier(&I::LireChar, QChar(0x00E9))},
      {"ShortInt",
       [](auto& f) { return f.EcrireShortInt(-2); },
       HexFormatter("fe"),
       {},
       Verifier<int8_t>(&I::LireShortInt, -2)},
      {"SmallInt",
       [](auto& f) { return f.EcrireSmallInt(-2); },
       HexFormatter("feff"),
       {},
       Verifier<int16_t>(&I::LireSmallInt, -2)},
      {"LongInt",
       [](auto& f) { return f.EcrireLongInt(-2); },
       HexFormatter("feffffff"),
       {},
       Verifier<int32_t>(&I::LireLongInt, -2)},
      {"Integer",
       [](auto& f) { return f.EcrireInteger(-2); },
       HexFormatter("feffffff"),
       {},
       Verifier<int32_t>(&I::LireInteger, -2)},
      {"Integer min",
       [](auto& f) { return f.EcrireInteger(std::numeric_limits<int32_t>::min()); },
       HexFormatter("00000080"),
       {},
       Verifier<int32_t>(&I::LireInteger, std::numeric_limits<int32_t>::min())},
      {"Int64",
       [](auto& f) { return f.EcrireInt64(-2); },
       HexFormatter("feffffffffffffff"),
       {},
       Verifier<int64_t>(&I::LireInt64, -2)},
      {"Int64 grand",
       [](auto& f) { return f.EcrireInt64(0x0102030405060708); },
       HexFormatter("0807060504030201"),
       {},
       Verifier<int64_t>(&I::LireInt64, 0x0102030405060708)},
      {"Byte",
       [](auto& f) { return f.EcrireByte(200); },
       HexFormatter("c8"),
       {},
       Verifier<uint8_t>(&I::LireByte, 200)},
      {"Word",
       [](auto& f) { return f.EcrireWord(0x1234); },
       HexFormatter("3412"),
       {},
       Verifier<uint16_t>(&I::LireWord, 0x1234)},
      {"LongWord",
       [](auto& f) { return f.EcrireLongWord(0x89ABCDEF); },
       HexFormatter("efcdab89"),
       {},
       Verifier<uint32_t>(&I::LireLongWord, 0x89ABCDEF)},
      {"Cardinal",
       [](auto& f) { return f.EcrireCardinal(0xFFFFFFFF); },
       HexFormatter("ffffffff"),
       {},
       Verifier<uint32_t>(&I::LireCardinal, 0xFFFFFFFF)},
      {"Single",
       [](auto& f) { return f.EcrireSingle(1.0f); },
       HexFormatter("0000803f"),
       {},
       Verifier(&I::LireSingle, 1.0f)},
      {"Double",
       [](auto& f) { return f.EcrireDouble(1.0); },
       HexFormatter("000000000000f03f"),
       {},
       Verifier(&I::LireDouble, 1.0)},
      {"Real",
       [](auto& f) { return f.EcrireReal(-2.5); },
       HexFormatter("00000000000004c0"),
       {},
       Verifier(&I::LireReal, -2.5)},
      {"TDateTime",
       [](auto& f) { return f.EcrireTDateTime(2.5); },
       HexFormatter("0000000000000440"),
       {},
       Verifier<TDateTime>(&I::LireTDateTime, 2.5)},
      {"Extended 1",
       [](auto& f) { return f.EcrireExtended(1.0L); },
       HexFormatter("0000000000000080ff3f"),
       {},
       Verifier<TExtended>(&I::LireExtended, 1.0L)},
      {"Extended -2.5",
       [](auto& f) { return f.EcrireExtended(-2.5L); },
       HexFormatter("00000000000000a000c0"),
       {},
       Verifier<TExtended>(&I::LireExtended, -2.5L)},
      {"Extended 0",
       [](auto& f) { return f.EcrireExtended(0.0L); },
       HexFormatter("00000000000000000000"),
       {},
       Verifier<TExtended>(&I::LireExtended, 0.0L)},
      {"Extended 0.1",
       [](auto& f) { return f.EcrireExtended(0.1L); },
       HexFormatter("cdccccccccccccccfb3f"),
       {},
       Verifier<TExtended>(&I::LireExtended, 0.1L)},
      {"GUID",
       [](auto& f) { return f.EcrireGUID(GuidTest); },
       HexFormatter("0403020106050807090a0b0c0d0e0f10"),
       {},
       Verifier(&I::LireGUID, GuidTest)},
      {"String vide", [](auto& f) { return f.EcrireString(QString()); }, HexFormatter("00000000"), Egal,
       Verifier(&I::LireString, QString())},
      {"String é", [](auto& f) { return f.EcrireString(QStringLiteral("é")); }, HexFormatter("02000000c3a9"), Egal,
       Verifier(&I::LireString, QStringLiteral("é"))},
      // Around the lengths that short texts are encoded and read on the stack: 255 or 256 bytes
      // (and as many characters), then one more.
      TexteLong("String 85 x €", QString(85, QChar(0x20AC))),
      TexteLong("String 86 x €", QString(86, QChar(0x20AC))),
      TexteLong("String 256 x a", QString(256, u'a')),
      TexteLong("String 257 x a", QString(257, u'a')),
      {"TClass nil", [](auto& f) { return f.EcrireTClass(nullptr); }, HexFormatter("030000004e494c"), Egal,
       Verifier<const TClasse*>(&I::LireTClass, nullptr)},
      {"TClass", [](auto& f) { return f.EcrireTClass(&TClasseNommee::Classe()); },
       HexFormatter("0d000000 54434c415353454e4f4d4d4545"), Egal,
       Verifier<const TClasse*>(&I::LireTClass, &TClasseNommee::Classe())},
      {"Objet nil", [](auto& f) { return f.EcrireObjet(nullptr, TFSComplet::Classe()); },
       HexFormatter("030000004e494c"), Egal,
       [](IBinaryFormatter& f) {
         // Starts with a real object, so the null check proves that reading NIL clears the
         // variable and doesn't just leave it alone.
         IPtr<IInterface> o(Creer<TObjetSerialisable>());
         const int r = f.LireObjet(TFSComplet::Classe(), o);
         EXPECT_FALSE(o);
         return r;
       }},
      {"Enumération d'un octet",
       EcrireValeur(TypeEnumTest::Troisieme),
       HexFormatter("02000000"),
       {},
       LireValeur(TypeEnumTest::Troisieme)},
      {"Enumération borne basse",
       EcrireValeur(TypeEnumLong::A),
       HexFormatter("00000000"),
       {},
       LireValeur(TypeEnumLong::A)},
      {"Enumération borne haute",
       EcrireValeur(TypeEnumLong::E),
       HexFormatter("04000000"),
       {},
       LireValeur(TypeEnumLong::E)},
      {"Boolean par type", EcrireValeur(true), HexFormatter("01000000"), {}, LireValeur(true)},
      {"Ensemble 0..15 aux bornes",
       [](auto& f) {
         // Both ends of the range: element 0 is the lowest bit of the first byte and element 15
         // the highest bit of the second, which gives 01 80.
         TypeEnsemble0a15 e{0, 15};
         return f.EcrireValeur(&e, &InfoEnsemble0a15);
       },
       HexFormatter("0180"),
       {},
       LireValeur(TypeEnsemble0a15{0, 15}, &InfoEnsemble0a15)},
      {"Ensemble 8..15 aux bornes",
       [](auto& f) {
         // Bits are counted from the range's start: 8 is bit 0 and 15 is bit 7 of the only byte,
         // which gives 81. Counting from zero would need a second byte.
         TypeEnsemble8a15 e{8, 15};
         return f.EcrireValeur(&e, &InfoEnsemble8a15);
       },
       HexFormatter("81"),
       {},
       LireValeur(TypeEnsemble8a15{8, 15}, &InfoEnsemble8a15)},
      {"Ensemble d'énumération",
       EcrireValeur(TypeEnsembleEnum{TypeEnumTest::Premier, TypeEnumTest::Troisieme}),
       HexFormatter("05"),
       {},
       LireValeur(TypeEnsembleEnum{TypeEnumTest::Premier, TypeEnumTest::Troisieme})},
      {"Entiers par type",
       [](auto& f) {
         // Three widths in a row, to show that integers keep their own size here, unlike
         // enumerations. The plain form takes 1+2+4 bytes; with sizes each value gets a four-byte
         // prefix, 19 bytes in all.
         int8_t a = -1;
         uint16_t b = 0xBEEF;
         int32_t c = -3;
         return f.EcrireValeur(&a, TypeInfo<int8_t>()) + f.EcrireValeur(&b, TypeInfo<uint16_t>()) +
                f.EcrireValeur(&c, TypeInfo<int32_t>());
       },
       HexFormatter("ff efbe fdffffff"), HexFormatter("01000000ff 02000000efbe 04000000fdffffff"),
       [](IBinaryFormatter& f) {
         int8_t a = 0;
         uint16_t b = 0;
         int32_t c = 0;
         // The elements of a braced list are evaluated from left to right, so the reads follow the
         // order of the stream.
         const int r = Somme({f.LireValeur(&a, TypeInfo<int8_t>()), f.LireValeur(&b, TypeInfo<uint16_t>()),
                              f.LireValeur(&c, TypeInfo<int32_t>())});
         EXPECT_EQ(a, -1);
         EXPECT_EQ(b, 0xBEEF);
         EXPECT_EQ(c, -3);
         return r;
       }},
      {"Int64 par type", EcrireValeur<int64_t>(-2), HexFormatter("feffffffffffffff"), {}, LireValeur<int64_t>(-2)},
      {"Texte par type", EcrireValeur(QStringLiteral("ab")), HexFormatter("020000006162"), Egal,
       LireValeur(QStringLiteral("ab"))},
      {"Tableau de trois octets", EcrireValeur(TypeOctets{1, 2, 3}), HexFormatter("03000000010203"),
       HexFormatter("0400000003000000010000000101000000020100000003"), LireValeur(TypeOctets{1, 2, 3})},
      {"Tableau vide", EcrireValeur(TypeOctets{}), HexFormatter("00000000"), {}, LireValeur(TypeOctets{})},
      {"Tableau de textes", EcrireValeur(TypeTextes{"a", ""}), HexFormatter("02000000 0100000061 00000000"),
       HexFormatter("0400000002000000 0100000061 00000000"), LireValeur(TypeTextes{"a", ""})},
      {"Tableau de tableaux", EcrireValeur(TypeTableauTableaux{{7}, {}}), HexFormatter("02000000 0100000007 00000000"),
       HexFormatter("0400000002000000 040000000100000001000000 07 0400000000000000"),
       LireValeur(TypeTableauTableaux{{7}, {}})},
      {"Tableau d'énumérations", EcrireValeur(TypeTableauEnum{TypeEnumTest::Deuxieme}),
       HexFormatter("01000000 01000000"), HexFormatter("0400000001000000 0400000001000000"),
       LireValeur(TypeTableauEnum{TypeEnumTest::Deuxieme})},
      {"Bloc contenant Integer 7",
       [](auto& f) { return f.DebutEcritureBloc("B") + f.EcrireInteger(7) + f.FinEcritureBloc(); },
       HexFormatter("07000000") /* blocks are nothing in the plain encoding */, HexFormatter("080000000400000007000000"),
       [](IBinaryFormatter& f) {
         int32_t v = 0;
         const int debut = f.DebutLectureBloc("B");
         const int r = f.LireInteger(v);
         // The content has been read to its end, so closing the block has nothing left to skip.
         EXPECT_EQ(f.FinLectureBloc(), 0);
         EXPECT_EQ(v, 7);
         // In the plain encoding opening a block reads nothing and gives 0, so the integer's 4 is
         // the total. With sizes, opening gives the whole block, 4+8 = 12, which already covers
         // the integer; adding r would count it twice. A failed opening passes its -1 on.
         return debut == 0 ? r : debut;
       }},
  };
}

QByteArray OctetsAttendus(const TCas& c, TypeFormatter genre) {
  // The marker is tested before emptiness because the two mean different things. A Boolean has an
  // empty second form, so its byte 01 becomes 01000000 01, while a text marked "=" is the same in
  // both encodings.
  if (genre == TypeFormatter::Binaire || c.OctetsAvecTaille == Egal) return c.Octets;
  return c.OctetsAvecTaille.isEmpty() ? AvecTaille(c.Octets) : c.OctetsAvecTaille;
}

class EncodageBinaire : public ::testing::TestWithParam<TypeFormatter> {};

TEST_P(EncodageBinaire, EcritLesOctetsDeChaqueTypeEtLesRelit) {
  for (const TCas& c : Cas()) {
    // Names the case in a failure message, since one test runs through the whole table.
    SCOPED_TRACE(c.Nom);
    const QByteArray attendu = OctetsAttendus(c, GetParam());
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    {
      auto f = CreerFormatter(GetParam(), &flux);
      const int r = c.Ecrire(*f);
      // (a with-size block's write counts its content once inside and once in the block)
      if (!QByteArray(c.Nom).startsWith("Bloc")) {
        EXPECT_EQ(r, attendu.size());
      }
    }
    // Compared as spaced hexadecimal text, so that a mismatch shows which byte differs.
    EXPECT_EQ(flux.data().toHex(' '), attendu.toHex(' '));

    // Writing left the position at the end; without this the reader would find nothing.
    flux.seek(0);
    auto f = CreerFormatter(GetParam(), &flux);
    EXPECT_EQ(c.LireEtVerifier(*f), attendu.size());
    // The count returned by the read isn't enough: a reader could report the right number and
    // still leave bytes behind.
    EXPECT_TRUE(flux.atEnd()) << "consumed " << flux.pos() << " of " << flux.size();
  }
}

// Every value cut short at every offset: EReadError with the raise flag on; -1 or EReadError
// with it off; never anything else.
TEST_P(EncodageBinaire, UnFluxCoupeDonneUneErreurDeLecture) {
  for (const TCas& c : Cas()) {
    SCOPED_TRACE(c.Nom);
    const QByteArray complet = OctetsAttendus(c, GetParam());
    // Stops before the full length, since a complete value is no error. An empty case, n = 0, is
    // included.
    for (int n = 0; n < complet.size(); ++n) {
      SCOPED_TRACE(n);
      for (const bool lever : {true, false}) {
        QBuffer flux;
        flux.setData(complet.left(n));
        flux.open(QIODevice::ReadOnly);
        auto f = CreerFormatter(GetParam(), &flux);
        // Set after construction because the two kinds of formatter are not built with the same
        // flag.
        f->SetLeverExceptions(lever);
        ::testing::TestPartResultArray ignores;  // the value checks may fail on partial data
        ::testing::ScopedFakeTestPartResultReporter rapporteur(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignores);
        try {
          const int r = c.LireEtVerifier(*f);
          if (lever) {
            ADD_FAILURE() << "no exception, result " << r;
          } else if (r != -1) {
            ADD_FAILURE() << "result " << r;
          }
        } catch (const EReadError& e) {
          EXPECT_EQ(e.Message(), QStringLiteral("Erreur de lecture du flux"));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formatters, EncodageBinaire,
                         ::testing::Values(TypeFormatter::Binaire, TypeFormatter::AvecTaille),
                         [](const auto& info) {
                           // The names appear in the test's full name, where the framework accepts
                           // only letters, digits and underscores.
                           return info.param == TypeFormatter::Binaire ? "Binaire" : "AvecTaille";
                         });

// --- range checks ---

QBuffer* FluxDe(const QByteArray& octets, QBuffer& flux) {
  // The data must be set before opening: QBuffer ignores setData once it is open. The buffer
  // belongs to the caller and has to outlive the formatter that reads the returned pointer.
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  return &flux;
}

// --- in memory ---

std::unique_ptr<TBinaryFormatter> FormatterEnMemoire(TypeFormatter genre, QByteArrayView octets, bool lever) {
  // A view owns nothing, so the caller's array must stay alive and unchanged while the formatter
  // reads in place. Passing a temporary here would leave it with dangling bytes.
  if (genre == TypeFormatter::Binaire) return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(octets, lever));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatterWithSize>(octets, lever));
}

// The bytes end up in the caller's array, which must outlive the formatter.
std::unique_ptr<TBinaryFormatter> FormatterEnMemoire(TypeFormatter genre, QByteArray* sortie) {
  if (genre == TypeFormatter::Binaire) return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(sortie, true));
  return std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatterWithSize>(sortie, true));
}

// What a read did: its result or the class and text of what it raised, how many bytes it
// consumed, and how many of its value checks failed.
struct TIssue {
  // A count and an error share one text, so that a single comparison tells a success from a
  // failure and one kind of error from another.
  QString Resultat;
  int64_t Consommes = 0;
  int ValeursFausses = 0;
  bool operator==(const TIssue&) const = default;
};

// Lets the test framework print the two outcomes when they differ; the defaulted comparison above
// only says that they do.
std::ostream& operator<<(std::ostream& os, const TIssue& i) {
  return os << i.Resultat.toStdString() << ", " << i.Consommes << " bytes, " << i.ValeursFausses
            << " wrong values";
}

// Runs one case without letting its value checks fail the test; they are caught and counted
// instead. The rest is asked through a function because it has to be measured after the read, and
// a stream and an in-memory formatter give it in different ways.
TIssue Lire(const TCas& c, TBinaryFormatter& f, int64_t taille, const std::function<int64_t()>& restants) {
  TIssue issue;
  ::testing::TestPartResultArray ignores;
  {
    ::testing::ScopedFakeTestPartResultReporter rapporteur(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignores);
    try {
      issue.Resultat = QString::number(c.LireEtVerifier(f));
    } catch (const Exception& e) {
      // The exception is caught by reference, so typeid gives its real class. A range error and a
      // read error with the same text would still differ.
      issue.Resultat = QString::fromLatin1(typeid(e).name()) + ": " + e.Message();
    }
  }
  // Measured after an exception too, so that the place where a failed read stopped is part of the
  // comparison.
  issue.Consommes = taille - restants();
  issue.ValeursFausses = ignores.size();
  return issue;
}

class EncodageEnMemoire : public ::testing::TestWithParam<TypeFormatter> {};

// Written in memory, every value gives the stream's bytes; read in place it gives the value
// back, every byte consumed.
TEST_P(EncodageEnMemoire, EcritEtRelitLesMemesOctetsQuUnFlux) {
  for (const TCas& c : Cas()) {
    SCOPED_TRACE(c.Nom);
    const QByteArray attendu = OctetsAttendus(c, GetParam());
    QByteArray octets;
    {
      auto f = FormatterEnMemoire(GetParam(), &octets);
      // The returned count is left aside here; the bytes are what is compared.
      c.Ecrire(*f);
    }
    EXPECT_EQ(octets.toHex(' '), attendu.toHex(' '));
    // Reads the expected bytes and not the ones just written, so a fault in writing can't hide one
    // in reading. The array is a local that outlives the formatter.
    auto f = FormatterEnMemoire(GetParam(), attendu, true);
    EXPECT_EQ(c.LireEtVerifier(*f), attendu.size());
    EXPECT_EQ(f->OctetsRestants(), 0);
  }
}

// The reader in place against the stream's reader, every value cut at every offset (and
// whole), raising or not: the same result or error, the same bytes consumed, the same values.
TEST_P(EncodageEnMemoire, LitCommeUnFluxMemeCoupe) {
  for (const TCas& c : Cas()) {
    SCOPED_TRACE(c.Nom);
    const QByteArray complet = OctetsAttendus(c, GetParam());
    // The full length is included here, unlike in the stream test, because a complete read must
    // agree as well.
    for (int n = 0; n <= complet.size(); ++n) {
      SCOPED_TRACE(n);
      const QByteArray coupe = complet.left(n);
      for (const bool lever : {true, false}) {
        SCOPED_TRACE(lever);
        QBuffer flux;
        // The stream's reader sets the reference. No outcome is written down for a cut value; the
        // in-memory reader just has to behave the same.
        auto parFlux = CreerFormatter(GetParam(), FluxDe(coupe, flux));
        parFlux->SetLeverExceptions(lever);
        const TIssue attendue = Lire(c, *parFlux, n, [&] { return flux.bytesAvailable(); });
        auto enMemoire = FormatterEnMemoire(GetParam(), coupe, lever);
        const TIssue issue = Lire(c, *enMemoire, n, [&] { return enMemoire->OctetsRestants(); });
        EXPECT_EQ(issue, attendue);
        // On a cut value the checks may fail, as long as both readers fail the same number. Only
        // the whole value has to be right.
        if (n == complet.size()) {
          EXPECT_EQ(issue.ValeursFausses, 0);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formatters, EncodageEnMemoire,
                         ::testing::Values(TypeFormatter::Binaire, TypeFormatter::AvecTaille),
                         [](const auto& info) {
                           return info.param == TypeFormatter::Binaire ? "Binaire" : "AvecTaille";
                         });

// A caller that asks for the stream in the middle gets one at the position reached, over
// the same bytes; the formatter goes on through it. Writing to a reader and reading from a
// writer fail as on a stream open one way.
TEST(EncodageEnMemoireFlux, LeFluxDemandeEnCoursPrendLaSuite) {
  QByteArray octets;
  {
    TBinaryFormatter f(&octets, true);
    EXPECT_TRUE(f.EnMemoire());
    f.EcrireInteger(7);
    // Asking for the stream ends the in-memory mode for good: the formatter and the caller now
    // share one position, which starts after the four bytes already written.
    QIODevice* flux = f.GetFlux();
    EXPECT_FALSE(f.EnMemoire());
    EXPECT_EQ(flux->pos(), 4);
    EXPECT_EQ(flux->write("ab", 2), 2);
    f.EcrireString(QStringLiteral("é"));
    int32_t lu = 0;
    // The stream given to a writer is open for writing only, so reading fails in this mode as it
    // does in memory.
    EXPECT_THROW(f.LireInteger(lu), EReadError);
  }
  // The direct write landed between the two values: 4 bytes of integer, 2 of "ab", then 4+2 of
  // text, 12 in all.
  EXPECT_EQ(octets.toHex(' '), HexFormatter("07000000 6162 02000000c3a9").toHex(' '));

  TBinaryFormatter f(octets, true);
  int32_t i = 0;
  QString s;
  EXPECT_EQ(f.LireInteger(i), 4);
  // Asked while still in memory: 12 bytes less the 4 just read.
  EXPECT_EQ(f.OctetsRestants(), 8);
  char brut[2] = {};
  // Bytes taken straight from the stream move the formatter too, which is why the text read next
  // starts in the right place.
  EXPECT_EQ(f.GetFlux()->read(brut, 2), 2);
  EXPECT_EQ(f.LireString(s), 6);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(QByteArray(brut, 2), "ab");
  EXPECT_EQ(s, QStringLiteral("é"));
  EXPECT_EQ(f.OctetsRestants(), 0);

  TBinaryFormatter lecteur(octets, true);
  EXPECT_THROW(lecteur.EcrireInteger(1), EWriteError);
  lecteur.SetLeverExceptions(false);
  EXPECT_EQ(lecteur.EcrireInteger(1), -1);
  // Neither the raising nor the silent refusal moved the position, so all 12 bytes are still there
  // to read.
  EXPECT_EQ(lecteur.OctetsRestants(), octets.size());
}

// Still in memory, every kind of value written to a reader or read from a writer fails, raising
// or answering -1, and moves nothing.
TEST(EncodageEnMemoireFlux, EcrireSurUnLecteurOuLireSurUnEcrivainEchoue) {
  // Holds a valid integer and a valid text, so a refused write can't be put down to lack of room:
  // 10 bytes are there.
  const QByteArray octets = HexFormatter("07000000 02000000c3a9");
  // The empty text has its own entry because it carries no characters, only a length; it must be
  // refused like the others and not pass as nothing to do.
  const std::vector<std::pair<const char*, std::function<int(TBinaryFormatter&)>>> ecritures = {
      {"Byte", [](TBinaryFormatter& f) { return f.EcrireByte(1); }},
      {"Integer", [](TBinaryFormatter& f) { return f.EcrireInteger(1); }},
      {"Double", [](TBinaryFormatter& f) { return f.EcrireDouble(1.5); }},
      {"String", [](TBinaryFormatter& f) { return f.EcrireString(QStringLiteral("é")); }},
      {"StringVide", [](TBinaryFormatter& f) { return f.EcrireString(QString()); }},
  };
  for (const auto& [nom, ecrire] : ecritures) {
    SCOPED_TRACE(nom);
    TBinaryFormatter lecteur(octets, true);
    EXPECT_THROW(ecrire(lecteur), EWriteError);
    // Set on the same formatter, so the second attempt also shows that the first refusal did no
    // harm to its state.
    lecteur.SetLeverExceptions(false);
    EXPECT_EQ(ecrire(lecteur), -1);
    // A refusal must not switch the formatter over to a stream as a side effect.
    EXPECT_TRUE(lecteur.EnMemoire());
    EXPECT_EQ(lecteur.OctetsRestants(), octets.size());
  }
  const std::vector<std::pair<const char*, std::function<int(TBinaryFormatter&)>>> lectures = {
      {"Byte", [](TBinaryFormatter& f) { uint8_t v = 0; return f.LireByte(v); }},
      {"Integer", [](TBinaryFormatter& f) { int32_t v = 0; return f.LireInteger(v); }},
      {"Double", [](TBinaryFormatter& f) { double v = 0; return f.LireDouble(v); }},
      {"String", [](TBinaryFormatter& f) { QString v; return f.LireString(v); }},
  };
  for (const auto& [nom, lire] : lectures) {
    SCOPED_TRACE(nom);
    // Declared before the formatter that writes to it, so it is still alive when the formatter is
    // destroyed.
    QByteArray sortie;
    TBinaryFormatter ecrivain(&sortie, true);
    EXPECT_THROW(lire(ecrivain), EReadError);
    ecrivain.SetLeverExceptions(false);
    EXPECT_EQ(lire(ecrivain), -1);
    EXPECT_TRUE(ecrivain.EnMemoire());
    EXPECT_TRUE(sortie.isEmpty());
  }
}

TEST(EncodageBinaireBornes, UneEnumerationHorsBornesEstRefuseeALaLectureMemeSansLever) {
  QBuffer flux;
  TBinaryFormatter f(FluxDe(HexFormatter("03000000"), flux));
  // Turning raising off covers short reads only. A value outside the type's range still raises,
  // because -1 would not tell it from a cut stream.
  f.SetLeverExceptions(false);
  TypeEnumTest v = TypeEnumTest::Premier;
  EXPECT_THROW(f.LireValeur(&v, TypeInfo<TypeEnumTest>()), ERangeError);
  // The check comes before the assignment, so the variable doesn't get the bad value.
  EXPECT_EQ(v, TypeEnumTest::Premier);
}

TEST(EncodageBinaireBornes, UneEnumerationHorsBornesEstRefuseeALEcritureQuandOnLeve) {
  // Allowed in C++, since the enumeration has a fixed underlying type; 3 is one past Troisieme.
  const auto horsBornes = static_cast<TypeEnumTest>(3);
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  EXPECT_THROW(f.EcrireValeur(&horsBornes, TypeInfo<TypeEnumTest>()), ERangeError);
  // The range is checked before any byte goes out, so the stream isn't left with half a value.
  EXPECT_EQ(flux.size(), 0);
  f.SetLeverExceptions(false);
  // Writing differs from reading here: with raising off the value goes out as it is, in the usual
  // four bytes.
  EXPECT_EQ(f.EcrireValeur(&horsBornes, TypeInfo<TypeEnumTest>()), 4);
}

TEST(EncodageBinaireBornes, UnEnsembleAvecUnBitHorsBornesEstRefuse) {
  {
    QBuffer flux;  // element 3 in a set of 0..2
    TBinaryFormatter f(FluxDe(HexFormatter("08"), flux));
    f.SetLeverExceptions(false);
    TypeEnsembleEnum e;
    // The byte 08 has bit 3 set, one past the last element. It is refused even with raising off,
    // and the set stays empty.
    EXPECT_THROW(f.LireValeur(&e, TypeInfo<TypeEnsembleEnum>()), ERangeError);
    EXPECT_TRUE(e.EstVide());
  }
  {
    QBuffer flux;  // a set of 8..15 stores 8 at bit 0
    TBinaryFormatter f(FluxDe(HexFormatter("01"), flux));
    TypeEnsemble8a15 e;
    // The byte 01 is in range for this set although the number 1 isn't: the bit stands for 0+8.
    EXPECT_EQ(f.LireValeur(&e, &InfoEnsemble8a15), 1);
    EXPECT_TRUE(e.Contient(8));
  }
  // Writing a stray bit (set through the raw bytes) is refused with the flag on.
  TypeEnsembleEnum e;
  // Sets bit 7, which no element of a 0..2 set uses. The typed constructor isn't asked to make
  // such a set, so the bytes are changed directly.
  e.Octets()[0] = 0x80;
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  EXPECT_THROW(f.EcrireValeur(&e, TypeInfo<TypeEnsembleEnum>()), ERangeError);
  EXPECT_EQ(flux.size(), 0);
}

// --- with-size formatter ---

TEST(EncodageAvecTaille, UneTailleInattendueLeveOuEstSauteeSansLever) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, &flux, true);
    // Leaves a value of size 2 where the reader will ask for one of size 4, followed by a
    // well-formed integer.
    f.EcrireWord(5);
    f.EcrireInteger(9);
  }
  flux.seek(0);
  TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, &flux, true);
  int32_t v = 77;
  // The stored size is 2 and an integer needs 4, which is an error even though enough bytes
  // follow.
  EXPECT_THROW(f.LireInteger(v), EReadError);

  // The failed read has moved the position, so the second attempt starts again from the front.
  flux.seek(0);
  f.SetLeverExceptions(false);
  // The two bytes of the unexpected value are skipped by their stored size, so the next read
  // begins exactly at the integer. Without the skip it would take 0500 as part of a size.
  EXPECT_EQ(f.LireInteger(v), -1);
  EXPECT_EQ(v, 77);  // untouched
  EXPECT_EQ(f.LireInteger(v), 8);
  EXPECT_EQ(v, 9);
}

TEST(EncodageAvecTaille, UneTailleStockeeHostileNeSauteQueCeQuiReste) {
  QBuffer flux;
  // The stored size is 2147483647 with two bytes behind it. Skipping is limited to what is left,
  // so the read ends at the end of the stream.
  TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, FluxDe(HexFormatter("ffffff7f0102"), flux),
                             false);
  int32_t v = 0;
  EXPECT_EQ(f.LireInteger(v), -1);
  EXPECT_TRUE(flux.atEnd());
}

TEST(EncodageAvecTaille, BlocsImbriques) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, &flux, true);
    // Closing with no open block answers -1 even with raising on, and leaves no bytes behind, as
    // the comparison below shows.
    EXPECT_EQ(f.FinEcritureBloc(), -1);
    f.DebutEcritureBloc("externe");
    f.EcrireByte(1);
    f.DebutEcritureBloc("interne");
    f.EcrireString("x");
    // The text takes 4+1 bytes and the block's own size 4 more, so 9.
    EXPECT_EQ(f.FinEcritureBloc(), 4 + 5);
    // The outer block counts its own size, the byte with its prefix and the inner block: 4+5+9 =
    // 18. The size stored in front leaves itself out and is 14, the 0e below.
    EXPECT_EQ(f.FinEcritureBloc(), 4 + 5 + 9);
    EXPECT_EQ(f.Profondeur(), 0);
  }
  EXPECT_EQ(flux.data().toHex(' '), HexFormatter("0e000000 0100000001 05000000 0100000078").toHex(' '));
  flux.seek(0);
  TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, &flux, true);
  uint8_t b = 0;
  QString s;
  // Closing before opening is refused when reading as well, and the position stays put: the block
  // opened next is read correctly.
  EXPECT_EQ(f.FinLectureBloc(), -1);
  f.DebutLectureBloc("externe");
  // The inner block is skipped whole by ending the outer one.
  f.LireByte(b);
  // The inner block is opened and read through, so both ends find nothing left to pass over.
  // Blocks close in reverse order, the inner one first.
  f.DebutLectureBloc("interne");
  f.LireString(s);
  f.FinLectureBloc();
  f.FinLectureBloc();
  EXPECT_EQ(b, 1);
  EXPECT_EQ(s, "x");
  EXPECT_TRUE(flux.atEnd());
}

TEST(EncodageAvecTaille, LireVersionConsommeCinqOctets) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, &flux, true);
  // Five bytes is what a one-byte value takes in this encoding, with its four-byte size. Reading
  // must use up the same number or what follows would be shifted.
  EXPECT_EQ(TObjetSerialisable::EcrireVersion(&f), 5);
  flux.seek(0);
  EXPECT_EQ(TObjetSerialisable::LireVersion(&f), 5);
  EXPECT_TRUE(flux.atEnd());
}

// --- streams ---

TEST(EncodageFlux, UnCompteNulOuNegatifNeLitQueLeCompte) {
  // A count of 0, then one of -1. The byte aa after it belongs to the next value and has to stay
  // unread.
  for (const char* octets : {"00000000aa", "ffffffffaa"}) {
    SCOPED_TRACE(octets);
    QBuffer flux;
    TBinaryFormatter f(FluxDe(HexFormatter(octets), flux));
    QBuffer cible;
    cible.open(QIODevice::ReadWrite);
    // Only the count is consumed, and a negative one is treated as empty rather than as an error.
    EXPECT_EQ(f.LireFlux(&cible), 4);
    EXPECT_EQ(flux.pos(), 4);
    EXPECT_EQ(cible.size(), 0);
  }
}

TEST(EncodageFlux, EcrireEtRelireUnFlux) {
  QBuffer source;
  source.setData("abc");
  source.open(QIODevice::ReadOnly);
  source.seek(2);  // written from its start whatever its position
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  // Seven bytes: four for the count and three for the content. Starting from the source's position
  // would have given only "c".
  EXPECT_EQ(f.EcrireFlux(&source), 7);
  EXPECT_EQ(flux.data(), QByteArray::fromHex("03000000") + "abc");
  flux.seek(0);
  QBuffer cible;
  cible.open(QIODevice::ReadWrite);
  EXPECT_EQ(f.LireFlux(&cible), 7);
  EXPECT_EQ(cible.data(), "abc");
}

// A stream that claims more than a 4-byte count can hold.
class TFluxGeant : public QIODevice {
 public:
  TFluxGeant() { open(QIODevice::ReadOnly); }
  // Widened to 64 bits before the addition, which would overflow in 32. The result is 2147483648,
  // the first size that a signed four-byte count can't hold.
  qint64 size() const override { return qint64(std::numeric_limits<int32_t>::max()) + 1; }
  // A sequential device has no meaningful size, so this must be false for the claimed size to
  // count.
  bool isSequential() const override { return false; }

 protected:
  // Fills whatever is asked for and never reports an end, so only a check of the size can stop the
  // copy.
  qint64 readData(char* data, qint64 n) override {
    std::memset(data, 0, static_cast<size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(EncodageFlux, UnFluxTropGrandEstRefuseAvantToutEcriture) {
  TFluxGeant geant;
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  f.SetLeverExceptions(false);
  // Raises even with raising off, and the stream stays empty: the size is checked before the count
  // is written.
  EXPECT_THROW(f.EcrireFlux(&geant), EWriteError);
  EXPECT_EQ(flux.size(), 0);
}

// --- hostile counts ---

TEST(EncodageHostile, UnCompteAuDelaDesOctetsPresentsEstRefuseSansAllouer) {
  // Each entry claims far more than it holds: 2147483647 bytes of text, 268435456 bytes of stream,
  // 1000000000 texts and a name of 2147483647 bytes, with one to three bytes behind the count.
  // Believing a count before comparing it with what is left would mean a huge allocation.
  struct {
    const char* Nom;
    QByteArray Octets;
    std::function<void(TBinaryFormatter&)> Lire;
  } const cas[] = {
      {"texte", HexFormatter("ffffff7f616263"),
       [](TBinaryFormatter& f) {
         QString s;
         f.LireString(s);
       }},
      {"flux", HexFormatter("00000010616263"),
       [](TBinaryFormatter& f) {
         QBuffer cible;
         cible.open(QIODevice::WriteOnly);
         f.LireFlux(&cible);
       }},
      {"tableau", HexFormatter("00ca9a3b010203"),
       [](TBinaryFormatter& f) {
         TypeTextes t;
         f.LireValeur(&t, TypeInfo<TypeTextes>());
       }},
      {"nom d'objet", HexFormatter("ffffff7f4e"),
       [](TBinaryFormatter& f) {
         IPtr<IInterface> o;
         f.LireObjet(TFSComplet::Classe(), o);
       }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    for (const bool lever : {true, false}) {
      QBuffer flux;
      TBinaryFormatter f(FluxDe(c.Octets, flux));
      f.SetLeverExceptions(lever);
      // Raised whatever the flag says, so a caller that expects -1 must still be ready for this
      // exception.
      EXPECT_THROW(c.Lire(f), EReadError);
      // The same bytes without a stream, because what is left is measured in another way there.
      TBinaryFormatter enMemoire(c.Octets, lever);
      EXPECT_THROW(c.Lire(enMemoire), EReadError);
    }
  }
}

TEST(EncodageHostile, UnCompteDeTableauNegatifEstUneErreurDEtendue) {
  QBuffer flux;
  TBinaryFormatter f(FluxDe(HexFormatter("ffffffff"), flux));
  // Starts with one element, so the last check shows that a refused count doesn't empty or resize
  // the array.
  TypeOctets t{9};
  // The count is -1. That is a range error, whereas a count that is only too large for the stream
  // is a read error.
  EXPECT_THROW(f.LireValeur(&t, TypeInfo<TypeOctets>()), ERangeError);
  EXPECT_EQ(t, TypeOctets{9});
}

TEST(EncodageHostile, UnUtf8InvalideEstRemplace) {
  QBuffer flux;
  TBinaryFormatter f(FluxDe(HexFormatter("02000000ff41"), flux));
  QString s;
  // Bad text isn't an error: the byte ff becomes one replacement character and the A after it is
  // kept. The result counts encoded bytes, 4+2.
  EXPECT_EQ(f.LireString(s), 6);
  EXPECT_EQ(s, QString(QChar::ReplacementCharacter) + "A");
}

// --- failures ---

TEST(EncodageEchecs, UneLectureEchoueeLaisseLaVariableIntacte) {
  QBuffer flux;
  // Two bytes, too few for any of the three reads, which need 4, 4 and 8.
  TBinaryFormatter f(FluxDe(HexFormatter("0102"), flux));
  f.SetLeverExceptions(false);
  int32_t i = 5;
  uint32_t c = 6;
  double d = 7;
  // A caller may therefore set a default first and ignore the -1, since the variable keeps its
  // value.
  EXPECT_EQ(f.LireInteger(i), -1);
  EXPECT_EQ(f.LireCardinal(c), -1);
  EXPECT_EQ(f.LireReal(d), -1);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(c, 6u);
  EXPECT_EQ(d, 7);
}

TEST(EncodageEchecs, UnTypeNonGereEstRefuseEnNommantLeFormatterEtLeGenre) {
  TRecordTest r{1, "x"};
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  // Built with raising off, and still the refusals below are exceptions: an unsupported type isn't
  // treated as a stream failure.
  TBinaryFormatterWithSize f(QStringConverter::Utf8, nullptr, false, &flux, false);
  try {
    f.EcrireValeur(&r, TypeInfo<TRecordTest>());
    // Reached only if nothing was raised. It ends the test by returning, so the handler below
    // doesn't catch it.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TBinaryFormatterWithSize.Write () ne sait pas écrire une donnée de type tkRecord");
  }
  try {
    f.LireValeur(&r, TypeInfo<TRecordTest>());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TBinaryFormatterWithSize.Read () ne sait pas lire une donnée de type tkRecord");
  }
  // Empty, and refused all the same: the element type is looked up before any element is needed.
  TypeSansTypeElement t;
  try {
    f.EcrireValeur(&t, TypeInfo<TypeSansTypeElement>());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Les éléments d'un tableau de type TypeSansTypeElement n'ont pas d'informations de type à "
              "l'exécution");
  }
}

TEST(EncodageEchecs, UnFormatterSansFluxCreeLeSien) {
  TBinaryFormatter f;
  // A formatter built without a stream makes one that can be written, read and moved; the Extended
  // tests below depend on this.
  ASSERT_NE(f.GetFlux(), nullptr);
  EXPECT_EQ(f.EcrireInteger(1), 4);
  EXPECT_EQ(f.GetFlux()->size(), 4);
}

}  // namespace

namespace {

TEST(EncodageExtended, LesValeursExtremesFontLAllerRetour) {
  using L = std::numeric_limits<TExtended>;
  // The ends of the range, a denormal, both infinities, negative zero and 1e-4000, which is too
  // small for a double. Going through a double anywhere would turn that one into zero.
  const TExtended valeurs[] = {L::max(),      -L::max(),      L::min(), L::denorm_min(),     -0.0L,
                               L::infinity(), -L::infinity(), 1e-4000L, 123456789.123456789L};
  for (const TExtended v : valeurs) {
    SCOPED_TRACE(static_cast<double>(v));
    TBinaryFormatter f;
    // Ten bytes whatever the value, eight of mantissa and two of sign and exponent, even where
    // long double takes more room in memory.
    EXPECT_EQ(f.EcrireExtended(v), 10);
    f.GetFlux()->seek(0);
    TExtended lu = 0;
    EXPECT_EQ(f.LireExtended(lu), 10);
    EXPECT_EQ(lu, v);
    // Negative zero compares equal to zero, so the equality above would miss a lost sign.
    EXPECT_EQ(std::signbit(lu), std::signbit(v));
  }
  TBinaryFormatter f;
  f.EcrireExtended(L::quiet_NaN());
  f.GetFlux()->seek(0);
  TExtended lu = 0;
  f.LireExtended(lu);
  // Tested apart from the list because a NaN isn't equal even to itself.
  EXPECT_TRUE(std::isnan(lu));
}

// Texts are the encoder's bytes after their length, and read back as the decoder reads
// them, in every encoding: the texts that skip the converters (ASCII and two-byte UTF-8,
// Latin-1) give the same bytes and the same texts as those that do not (invalid, overlong,
// surrogate, cut and marked input too).
TEST(EncodageTextes, CommeLesConvertisseursDansChaqueEncodage) {
  // Chosen around the limits of the short paths: 256 and 257 characters, and 128 or 129 accented
  // letters, which take 256 and 258 bytes in UTF-8. 0x7FF is the last character of two bytes and
  // 0x800 the first of three. The surrogate pair is valid, the lone D800 isn't, and the character
  // 0 must not end a text.
  const QString textes[] = {QString(),
                            QStringLiteral("a"),
                            QStringLiteral("TOrdreEcho"),
                            QString(QChar(0)) + QChar(0x7F) + u'z',
                            QString(256, u'a'),
                            QString(257, u'a'),
                            QString(255, u'a') + QChar(0x80),
                            QStringLiteral("é"),
                            QStringLiteral("aé"),
                            QStringLiteral("€uro"),
                            QString(QChar(0xFEFF)) + u'a',
                            QString(QChar(0x80)) + QChar(0xFF) + QChar(0x100) + QChar(0x7FF),
                            QString(QChar(0x7FF)) + QChar(0x800),
                            QString(QChar(0xD83D)) + QChar(0xDE00),
                            QString(QChar(0xD800)) + u'a',
                            QString(128, QChar(0xE9)),
                            QString(129, QChar(0xE9)),
                            QString(256, u'a') + QChar(0xE9)};
  // Covers a cut sequence, a leading byte order mark, the overlong forms C1 BF and C0 80, an
  // encoded surrogate and a five-byte form. Some literals are split in two because a hexadecimal
  // escape would otherwise swallow a following letter such as a or b.
  const QByteArray octets[] = {QByteArray(),
                               QByteArray("abc"),
                               QByteArray(256, 'a'),
                               QByteArray(255, 'a') + '\x80',
                               QByteArray("\x80"),
                               QByteArray("a\xC3"),
                               QByteArray("\xEF\xBB\xBF" "abc"),
                               QByteArray("a\xFF" "b"),
                               QByteArray("\xC3\xA9"),
                               QByteArray("\xC2\x80" "a\xDF\xBF"),
                               QByteArray("\xC1\xBF"),
                               QByteArray("\xC0\x80"),
                               QByteArray("\xC3\x41"),
                               QByteArray("\xC3\xA9\xA9"),
                               QByteArray("\xE0\xA0\x80"),
                               QByteArray("\xED\xA0\x80"),
                               QByteArray("\xF0\x9F\x98\x80"),
                               QByteArray("\xF8\x88\x80\x80\x80")};
  // System depends on the machine, which is one reason why the expected results come from the
  // converters and aren't written out.
  const QStringConverter::Encoding encodages[] = {QStringConverter::Utf8, QStringConverter::Latin1,
                                                  QStringConverter::Utf16LE, QStringConverter::System};
  for (const QStringConverter::Encoding e : encodages) {
    SCOPED_TRACE(static_cast<int>(e));
    for (const QString& t : textes) {
      SCOPED_TRACE(t.toStdString());
      QBuffer flux;
      flux.open(QIODevice::ReadWrite);
      TBinaryFormatter f(e, nullptr, false, &flux, true);
      ASSERT_NE(f.EcrireString(t), -1);
      QByteArray enMemoire;
      TBinaryFormatter memoire(&enMemoire, true, e);
      ASSERT_NE(memoire.EcrireString(t), -1);
      // A new encoder for each text, since a converter keeps state from one call to the next and
      // could carry part of a text over.
      QStringEncoder encodeur(e);
      const QByteArray attendu = encodeur.encode(t);
      QByteArray taille(4, '\0');
      // The prefix is the length after encoding, not the number of characters: "é" gives 2 in
      // UTF-8, 1 in Latin-1 and 2 in UTF-16.
      qToLittleEndian<int32_t>(static_cast<int32_t>(attendu.size()), taille.data());
      EXPECT_EQ(flux.data().toHex(), (taille + attendu).toHex());
      EXPECT_EQ(enMemoire.toHex(), (taille + attendu).toHex());
    }
    for (const QByteArray& o : octets) {
      SCOPED_TRACE(o.toHex().toStdString());
      QByteArray donnees(4, '\0');
      // The prefix is built by hand because these byte sequences include ones that writing a text
      // couldn't produce.
      qToLittleEndian<int32_t>(static_cast<int32_t>(o.size()), donnees.data());
      donnees += o;
      QBuffer flux;
      TBinaryFormatter f(e, nullptr, false, FluxDe(donnees, flux), true);
      TBinaryFormatter memoire(donnees, true, e);
      QString lu, luEnMemoire;
      ASSERT_NE(f.LireString(lu), -1);
      // The whole declared length is consumed even when the bytes are invalid or end in the middle
      // of a character, so the next value still starts in the right place.
      ASSERT_EQ(memoire.LireString(luEnMemoire), 4 + o.size());
      QStringDecoder decodeur(e);
      EXPECT_EQ(lu, static_cast<QString>(decodeur.decode(o)));
      EXPECT_EQ(luEnMemoire, lu);
      // An empty and a null text compare equal in Qt, so the difference needs its own check.
      EXPECT_EQ(luEnMemoire.isNull(), lu.isNull());
    }
  }
}

}  // namespace
