/*
 * Checks fixed-capacity strings that store a length and then a set number of character cells, in a
 * UTF-16 form and a one-byte ANSI form. Values are built with De, dumped to raw bytes or rebuilt
 * from them, and read back with VersString, so both the stored layout and the text are tested.
 * Later tests pass such values to the comparers, serialisers and text converters that the
 * registries give for a type and its size. Raw bytes are edited by hand where a test needs a
 * length above the capacity.
 */
#include "objectmodel/values/ChainesCourtes.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/meta/RegistresTypes.h"

namespace {

template <class T>
QByteArray Brut(const T& v) {
  return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// The bytes are taken as they are, which lets a test build a value with a false length. The array
// must hold at least sizeof(T) bytes, and T must be trivially copyable.
template <class T>
T DepuisBrut(const QByteArray& octets) {
  T v;
  std::memcpy(&v, octets.constData(), sizeof v);
  return v;
}

const QString Paire = QString::fromUtf16(u"\U0001F600");

TEST(ChainesCourtes, OctetsStockes) {
  // The UTF-16 form has a two-byte little-endian length and two bytes per cell: 2 + 60 * 2 = 122
  // bytes, of which "abc" uses 8 and the other 114 are zero.
  EXPECT_EQ(Brut(TypeChaineCourte60::De("abc")),
            QByteArray::fromHex("0300610062006300") + QByteArray(114, '\0'));
  // The ANSI form has a one-byte length and one byte per cell, so 30 cells take 31 bytes.
  // Characters use their Windows-1252 codes: E9 for "é" and, below, 80 for the euro sign.
  EXPECT_EQ(Brut(TypeChaineCourte30Ansi::De(QString::fromUtf8("é"))),
            QByteArray("\x01\xE9") + QByteArray(29, '\0'));
  EXPECT_EQ(Brut(TypeChaineCourte31Ansi::De(QString::fromUtf8("€"))),
            QByteArray("\x01\x80") + QByteArray(30, '\0'));
  EXPECT_EQ(Brut(TypeChaineCourte32::De(QString())), QByteArray(66, '\0'));
  const QByteArray dix = Brut(TypeChaineCourte48::De("0123456789"));
  EXPECT_EQ(dix.size(), 98);
  EXPECT_EQ(dix.left(2), QByteArray::fromHex("0a00"));
  EXPECT_EQ(dix.mid(22), QByteArray(76, '\0'));
  // A shorter text written over a longer one leaves no stale cells.
  TypeChaineCourte50 v = TypeChaineCourte50::De("une chaîne plus longue");
  v.DepuisString("ab");
  EXPECT_EQ(Brut(v), Brut(TypeChaineCourte50::De("ab")));
}

TEST(ChainesCourtes, Troncatures) {
  const QString soixanteDix = QString(70, u'x');
  // Capacity counts UTF-16 units. With 59 + 2 = 61 units the cut at 60 would split the pair, so 59
  // remain; with 58 + 2 the pair fills the cells exactly and just the final "b" is lost.
  struct {
    QString Texte;
    QString Attendu;
  } const utf16[] = {
      {soixanteDix, QString(60, u'x')},
      {QString(59, u'a') + Paire, QString(59, u'a')},  // the pair does not fit whole: it goes
      {QString(58, u'a') + Paire + "b", QString(58, u'a') + Paire},
  };
  for (const auto& c : utf16) EXPECT_EQ(TypeChaineCourte60::De(c.Texte).VersString(), c.Attendu);
  EXPECT_EQ(TypeChaineCourte31Ansi::De(QString(40, u'é')).VersString(), QString(31, u'é'));
  // A character with no ANSI code becomes one question mark. The surrogate pair counts as a single
  // character here, hence two marks after "a" and not three.
  EXPECT_EQ(TypeChaineCourte31Ansi::De(QString::fromUtf8("a\u0101") + Paire).VersString(), QString("a??"));
}

TEST(ChainesCourtes, LongueurStockeeTropGrande) {
  QByteArray ansi = Brut(TypeChaineCourte31Ansi::De("abc"));
  // Byte 0 is the whole length in the ANSI form. As 40 exceeds the 31 cells, VersString has to
  // throw instead of reading past the value.
  ansi[0] = 40;
  try {
    (void)DepuisBrut<TypeChaineCourte31Ansi>(ansi).VersString();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(
        e.Message(),
        QString::fromUtf8(
            "Une chaîne courte ANSI de taille 40 ne peut être traitée en tant que TypeChaineCourte31Ansi"));
  }
  QByteArray large = Brut(TypeChaineCourte48::De("abc"));
  large[0] = 49;
  try {
    (void)DepuisBrut<TypeChaineCourte48>(large).VersString();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              QString::fromUtf8(
                  "Une chaîne courte de taille 49 ne peut être traitée en tant que TypeChaineCourte48"));
  }
  // The comparers read no further than the value's own cells.
  const auto abc = TypeChaineCourte48::De("abc");
  const auto bornee = DepuisBrut<TypeChaineCourte48>(large);
  // The comparer does not throw on the oversized length, nor does it take the value for "abc",
  // though the first three cells are the same.
  EXPECT_NE(TComparerChaineCourte::ComparerChaineCourte<48>(&bornee, &abc), 0);
  QByteArray plein = Brut(TypeChaineCourte255Ansi::De(QString(255, u'z')));
  // The cast matters where char is signed, since 255 would then read as -1. This is the largest
  // length that one byte can hold.
  EXPECT_EQ(static_cast<unsigned char>(plein[0]), 255);
  EXPECT_EQ(DepuisBrut<TypeChaineCourte255Ansi>(plein).VersString(), QString(255, u'z'));
}

TEST(ChainesCourtes, ComparaisonsEtEgalite) {
  struct {
    QString A, B;
    int Signe;
  } const cas[] = {{"abc", "ABC", 0},
                   {"abc", "abd", -1},
                   {"b", "A", 1},
                   {"", "a", -1},
                   {QString::fromUtf8("é"), QString::fromUtf8("É"), 0}};
  for (const auto& c : cas) {
    const auto a = TypeChaineCourte60::De(c.A), b = TypeChaineCourte60::De(c.B);
    const auto aa = TypeChaineCourte50Ansi::De(c.A), ba = TypeChaineCourte50Ansi::De(c.B);
    const int r = TComparerChaineCourte::ComparerChaineCourte<60>(&a, &b);
    const int ra = TComparerChaineCourteAnsi::ComparerChaineCourteAnsi<50>(&aa, &ba);
    EXPECT_EQ((r > 0) - (r < 0), c.Signe) << c.A.toStdString() << " / " << c.B.toStdString();
    EXPECT_EQ((ra > 0) - (ra < 0), c.Signe) << c.A.toStdString() << " / " << c.B.toStdString();
  }
  const auto abc = TypeChaineCourte32::De("abc");
  EXPECT_TRUE(abc.EgalString("abc"));
  EXPECT_FALSE(abc.EgalString("ABC"));
  EXPECT_TRUE(TypeChaineCourte32Ansi::De("abc").DifferentString("ABC"));
  TypeChaineCourte255 court;
  // The argument holds ANSI bytes, not UTF-8: 80 and E9 have to be decoded to the euro sign and
  // "é" before they go into UTF-16 cells.
  court.DepuisShortString("\x80 \xE9");
  EXPECT_EQ(court.VersString(), QString::fromUtf8("€ é"));
}

TEST(ChainesCourtes, VersionStockee) {
  // Four numbers are stored: a missing one becomes 0, as when {11, 0, 3} gives {11, 0, 3, 0}, and
  // a fifth, here 9, is dropped.
  struct {
    QList<uint8_t> Numeros;
    QList<uint8_t> Stockes;
  } const cas[] = {{{11, 0, 3}, {11, 0, 3, 0}},
                   {{21, 0, 0, 15, 9}, {21, 0, 0, 15}},
                   {{}, {0, 0, 0, 0}},
                   {{1, 2, 3, 255}, {1, 2, 3, 255}}};
  for (const auto& c : cas) {
    TypeNetVersion v;
    v.DepuisTypeVersion(TypeVersion::Creer(c.Numeros, QString::fromUtf8("Relais é")));
    EXPECT_EQ(QList<uint32_t>({v.NoVersion, v.NoSousVersion, v.NoRelease, v.NoSousRelease}),
              QList<uint32_t>(c.Stockes.begin(), c.Stockes.end()));
    const TypeVersion relue = v.VersTypeVersion();
    EXPECT_EQ(relue.Numeros, c.Stockes);
    EXPECT_EQ(relue.NomApplication, QString::fromUtf8("Relais é"));
  }
  // Only the low byte of each stored number counts.
  TypeNetVersion v;
  v.DepuisTypeVersion(TypeVersion::Creer({1, 2, 3, 4}));
  // Read back as 0x1FF & 0xFF = 255, while the field itself keeps its full value, as the raw bytes
  // at offset 256 show.
  v.NoVersion = 0x1FF;
  EXPECT_EQ(v.VersTypeVersion().Numeros, QList<uint8_t>({255, 2, 3, 4}));
  EXPECT_EQ(Brut(v).mid(256, 4), QByteArray::fromHex("ff010000"));
}

}  // namespace

namespace {

TEST(ChainesCourtes, AttributsDesTypes) {
  // A lookup takes the type and its size in bytes: 2 + 60 * 2 = 122 here, and 1 + 31 = 32 for the
  // ANSI type below.
  EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(TypeInfo<TypeChaineCourte60>(), 122),
            &TComparerChaineCourte::ComparerChaineCourte<60>);
  EXPECT_EQ(TInfosGlobalesSerialiseurs::GetInfo(TypeInfo<TypeChaineCourte60>(), 122),
            TSerializerChaineCourte<60>::GetSerialiseur());
  EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(TypeInfo<TypeChaineCourte60>(), 122),
            &TStringReprChaineCourte<60>::Decl);
  EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(TypeInfo<TypeChaineCourte31Ansi>(), 32),
            TComparerChaineCourteAnsi::GetComparateur<31>());
  // Types without helpers of their own travel as raw bytes only.
  for (PTypeInfo sans : {TypeInfo<TypeChaineCourte30>(), TypeInfo<TypeChaineCourte32Ansi>(),
                         TypeInfo<TypeChaineCourte128>(), TypeInfo<TypeChaineCourte255>()}) {
    EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(sans, sans->Taille), nullptr) << sans->Nom;
    EXPECT_EQ(TInfosGlobalesSerialiseurs::GetInfo(sans, sans->Taille), nullptr) << sans->Nom;
    EXPECT_EQ(TInfosGlobalesStringRepr::GetInfo(sans, sans->Taille), nullptr) << sans->Nom;
  }
  EXPECT_EQ(TypeInfo<TypeChaineCourte200>()->Taille, 402);

  TClassStringReprDecl repr = TInfosGlobalesStringRepr::GetInfo(TypeInfo<TypeChaineCourte40Ansi>(), 41);
  ASSERT_NE(repr, nullptr);
  TypeChaineCourte40Ansi v;
  // Conversion from text accepts 50 characters and returns true: the surplus beyond 40 cells is
  // cut, not reported as an error.
  EXPECT_TRUE(repr->FromStrinRepr(&v, QString(50, u'é')));
  EXPECT_EQ(repr->ToStringRepr(&v), QString(40, u'é'));
}

TEST(ChainesCourtes, SerialisationBinaire) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter formatter(&flux);
  auto soixante = TypeChaineCourte60::De("abc");
  auto ansi = TypeChaineCourte30Ansi::De(QString::fromUtf8("é"));
  // The result is the number of bytes written, a four-byte length plus the UTF-8 text: 4 + 3 = 7.
  // Unused cells do not go into the stream.
  EXPECT_EQ(TSerializerChaineCourte<60>::SerialiserChaineCourte(TypeModeSerialisation::mSerialise, &soixante,
                                                                &formatter),
            7);
  // In memory "é" is one ANSI byte, but the stream holds its two UTF-8 bytes, C3 A9, so the size
  // is 4 + 2 = 6.
  EXPECT_EQ(TSerializerChaineCourteAnsi<30>::SerialiserChaineCourteAnsi(TypeModeSerialisation::mSerialise,
                                                                        &ansi, &formatter),
            6);
  formatter.EcrireString(QString(70, u'z'));
  EXPECT_EQ(flux.data().left(13), QByteArray::fromHex("0300000061626302000000c3a9"));

  flux.seek(0);
  TypeChaineCourte60 lu60{};
  TypeChaineCourte30Ansi luAnsi{};
  TypeChaineCourte60 tronque{};
  TSerializerChaineCourte<60>::SerialiserChaineCourte(TypeModeSerialisation::mDeserialise, &lu60, &formatter);
  TSerializerChaineCourteAnsi<30>::SerialiserChaineCourteAnsi(TypeModeSerialisation::mDeserialise, &luAnsi,
                                                              &formatter);
  TSerializerChaineCourte<60>::SerialiserChaineCourte(TypeModeSerialisation::mDeserialise, &tronque,
                                                      &formatter);
  EXPECT_EQ(Brut(lu60), Brut(soixante));
  EXPECT_EQ(Brut(luAnsi), Brut(ansi));
  EXPECT_EQ(tronque.VersString(), QString(60, u'z'));

  // A failed read changes nothing; a stored length above the capacity is not written.
  QBuffer vide;
  vide.open(QIODevice::ReadWrite);
  // Built so that a failed read is reported by the -1 result and not by an exception.
  TBinaryFormatter sansLevee(QStringConverter::Utf8, nullptr, false, &vide, false);
  EXPECT_EQ(TSerializerChaineCourte<60>::SerialiserChaineCourte(TypeModeSerialisation::mDeserialise, &lu60,
                                                                &sansLevee),
            -1);
  EXPECT_EQ(Brut(lu60), Brut(soixante));
  QByteArray trop = Brut(soixante);
  trop[0] = 61;
  auto faux = DepuisBrut<TypeChaineCourte60>(trop);
  EXPECT_THROW(TSerializerChaineCourte<60>::SerialiserChaineCourte(TypeModeSerialisation::mSerialise, &faux,
                                                                   &formatter),
               Exception);
}

}  // namespace
