/*
 * Checks how values turn into text and back. For writing, Ecrit runs one lambda against a
 * formatter over a memory buffer and returns the resulting bytes. For reading, TLecteurTexte
 * overrides LireTexte so that the typed readers parse a string set by the test. TFluxPlein
 * supplies the failing device. The last test covers the derived formatter, which adds line ends
 * and indentation around the same values.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>
#include <clocale>
#include <limits>

#include "foundation/time/KrDateTime.h"
#include "objectmodel/serialisation/FormateurTexte.h"
#include "foundation/kernel/KrExceptions.h"

namespace {

// The formatter lives in an inner block, so it is destroyed before the bytes are returned and
// nothing it might still hold is missed. The flag false leaves the stack buffer in the test's
// hands; the final true makes write errors throw.
QByteArray Ecrit(const std::function<void(TCustomFormateurTexte&)>& ecrire, const QString& entete = {}) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadWrite);
  {
    TCustomFormateurTexte f(QStringConverter::Utf8, nullptr, entete, false, &tampon, true);
    ecrire(f);
  }
  return octets;
}

// A reader whose text comes from the test.
class TLecteurTexte : public TCustomFormateurTexte {
 public:
  TLecteurTexte() : TCustomFormateurTexte(QStringConverter::Utf8, nullptr, {}, true, nullptr, true) {}
  // Returns the size in UTF-8 bytes, not in characters, and the typed readers pass that figure on:
  // reading "True" yields 4.
  int LireTexte(QString& texte) override {
    texte = Texte;
    return static_cast<int>(Texte.toUtf8().size());
  }
  QString Texte;
};

// A device that accepts nothing.
class TFluxPlein : public QIODevice {
 public:
  TFluxPlein() { open(QIODevice::WriteOnly); }
  qint64 readData(char*, qint64) override { return -1; }
  // Returns 0 and not -1: a device that takes nothing without reporting an error must still count
  // as a failed write.
  qint64 writeData(const char*, qint64) override { return 0; }
};

}  // namespace

TEST(CustomFormateurTexte, FormesDesValeurs) {
  struct Cas {
    const char* Nom;
    std::function<void(TCustomFormateurTexte&)> Ecrire;
    const char* Attendu;
  };
  // Numbers use a point and at most 15 significant digits, so 1/3 stops after fifteen 3s. Large
  // and small magnitudes switch to an exponent without plus sign or padding, as in 1E15 and 1E-5.
  // GUIDs come out in upper case whatever the input, and an empty string writes nothing and
  // returns 0.
  const Cas cas[] = {
      {"vrai", [](auto& f) { f.EcrireBool(true); }, "true"},
      {"faux", [](auto& f) { f.EcrireBool(false); }, "false"},
      {"caractère", [](auto& f) { f.EcrireChar(QChar(0xE9)); }, "\xC3\xA9"},
      {"ShortInt", [](auto& f) { f.EcrireShortInt(-128); }, "-128"},
      {"Byte", [](auto& f) { f.EcrireByte(255); }, "255"},
      {"LongWord", [](auto& f) { f.EcrireLongWord(0xFFFFFFFFu); }, "4294967295"},
      {"Int64", [](auto& f) { f.EcrireInt64(std::numeric_limits<int64_t>::min()); }, "-9223372036854775808"},
      {"0.1", [](auto& f) { f.EcrireDouble(0.1); }, "0.1"},
      {"Single 0.5", [](auto& f) { f.EcrireSingle(0.5f); }, "0.5"},
      {"entier", [](auto& f) { f.EcrireExtended(100); }, "100"},
      {"1E15", [](auto& f) { f.EcrireDouble(1e15); }, "1E15"},
      {"1E-5", [](auto& f) { f.EcrireDouble(1e-5); }, "1E-5"},
      {"-2.5E-10", [](auto& f) { f.EcrireDouble(-2.5e-10); }, "-2.5E-10"},
      {"1/3", [](auto& f) { f.EcrireDouble(1.0 / 3); }, "0.333333333333333"},
      {"infini", [](auto& f) { f.EcrireDouble(-std::numeric_limits<double>::infinity()); }, "-INF"},
      {"GUID", [](auto& f) { f.EcrireGUID(GuidDe("{0ec02013-faa4-4916-bcd2-556b43d6f34e}")); },
       "{0EC02013-FAA4-4916-BCD2-556B43D6F34E}"},
      {"texte", [](auto& f) { f.EcrireString(QStringLiteral("élève")); }, "\xC3\xA9l\xC3\xA8ve"},
      {"vide", [](auto& f) { EXPECT_EQ(f.EcrireString(QString()), 0); }, ""},
      {"tampon",
       [](auto& f) {
         const uint8_t o[] = {1, 22};
         // Each byte is written in decimal with no separator: 1 and 22 give "122", hence three
         // characters for two bytes.
         EXPECT_EQ(f.EcrireBuffer(o, 2), 3);
       },
       "122"},
  };
  for (const Cas& c : cas) EXPECT_EQ(Ecrit(c.Ecrire), QByteArray(c.Attendu)) << c.Nom;
}

TEST(CustomFormateurTexte, NombresIndependantsDeLaLocale) {
  const QLocale avant;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  // Copied into a std::string because the pointer returned by setlocale may be overwritten by the
  // next call.
  const std::string ancienne = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");  // may be missing on the machine: Qt's default is French anyway
  EXPECT_EQ(Ecrit([](auto& f) { f.EcrireDouble(0.1); }), QByteArray("0.1"));
  // French formatting would put separators between the thousands and a comma in 0.1. Neither may
  // reach the stream, whose text must read the same on each machine.
  EXPECT_EQ(Ecrit([](auto& f) { f.EcrireInt64(1234567); }), QByteArray("1234567"));
  // Both locales are process-wide and have to be restored for the tests that follow.
  std::setlocale(LC_NUMERIC, ancienne.c_str());
  QLocale::setDefault(avant);
}

TEST(CustomFormateurTexte, DateSansFraction) {
  // The 250 milliseconds are there to be dropped: the text stops at whole seconds.
  const QDateTime quand(QDate(2024, 3, 5), QTime(14, 7, 9, 250));
  EXPECT_EQ(Ecrit([&](auto& f) { f.EcrireTDateTime(TDateTimeDepuisQDateTime(quand)); }),
            QByteArray("2024-03-05T14:07:09"));
  EXPECT_EQ(TCustomFormateurTexte::TexteTDateTime(0), QStringLiteral("1899-12-30T00:00:00"));
  // In a negative date the whole part counts days back from 1899-12-30, while the fraction still
  // counts forward within the day. So -1.25 is 29 December at 06:00, not 28 December at 18:00.
  EXPECT_EQ(TCustomFormateurTexte::TexteTDateTime(-1.25), QStringLiteral("1899-12-29T06:00:00"));
}

TEST(CustomFormateurTexte, EnteteSeulementEnDebutDeFlux) {
  EXPECT_EQ(Ecrit(
                [](auto& f) {
                  f.EcrireString(QString());  // nothing written: no header yet
                  f.EcrireString(QStringLiteral("a"));
                  f.EcrireString(QStringLiteral("b"));
                },
                QStringLiteral("<html>")),
            QByteArray("<html>ab"));
  QByteArray octets("existant");
  QBuffer tampon(&octets);
  // Append mode starts after the 8 existing bytes. The stream is not at its beginning, so the
  // header is left out.
  tampon.open(QIODevice::ReadWrite | QIODevice::Append);
  TCustomFormateurTexte f(QStringConverter::Utf8, nullptr, QStringLiteral("<html>"), false, &tampon, true);
  f.EcrireString(QStringLiteral("+"));
  EXPECT_EQ(octets, QByteArray("existant+"));
}

TEST(CustomFormateurTexte, EcritureRefusee) {
  TFluxPlein plein;
  TCustomFormateurTexte leve(QStringConverter::Utf8, nullptr, {}, false, &plein, true);
  EXPECT_THROW(leve.EcrireString(QStringLiteral("x")), EWriteError);
  TCustomFormateurTexte silencieux(QStringConverter::Utf8, nullptr, {}, false, &plein, false);
  // Built with the last argument false, the formatter reports the failure as -1 instead of
  // throwing.
  EXPECT_EQ(silencieux.EcrireString(QStringLiteral("x")), -1);
  TCustomFormateurTexte propre(QStringConverter::Utf8, nullptr, {}, true, nullptr, true);  // its own buffer
  // With no stream given, the formatter writes to a buffer of its own; the result 2 is the UTF-8
  // size of é.
  EXPECT_EQ(propre.EcrireString(QStringLiteral("é")), 2);
}

TEST(CustomFormateurTexte, EnumerationHorsDuTypeEtLectureParNom) {
  TCustomFormateurTexte f(QStringConverter::Utf8, nullptr, {}, true, nullptr, true);
  const uint8_t horsType = 2;  // Boolean has the ordinals 0 and 1
  try {
    f.EcrireValeur(&horsType, &TTypeInfoDe<bool>::Info);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Erreur d'écriture dans le flux"));
  }
  TLecteurTexte l;
  bool b = false;
  l.Texte = QStringLiteral("True");
  // LireValeur goes by the names in the type information, where the Boolean is "True". LireBool,
  // tested below, wants the lower-case "true" that EcrireBool writes.
  EXPECT_EQ(l.LireValeur(&b, &TTypeInfoDe<bool>::Info), 4);
  EXPECT_TRUE(b);
  l.Texte = QStringLiteral("Vrai");
  EXPECT_THROW(l.LireValeur(&b, &TTypeInfoDe<bool>::Info), ERangeError);
  // As a formatter: the interfaces answer, class references are written by name.
  EXPECT_TRUE(Interroger<IFormatter>(static_cast<IInterface*>(static_cast<IFormatter*>(&f))));
}

TEST(CustomFormateurTexte, Lectures) {
  TLecteurTexte l;
  bool b = false;
  l.Texte = QStringLiteral("true");
  l.LireBool(b);
  EXPECT_TRUE(b);
  l.Texte = QStringLiteral("True");
  // Case matters: the capitalised form is refused, not read as false.
  EXPECT_THROW(l.LireBool(b), EConvertError);
  QChar c;
  l.Texte = QStringLiteral("ab");
  try {
    l.LireChar(c);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("L'expression \"ab\" n'a pas le nombre de caractères attendu."));
  }
  int8_t i8 = 0;
  // One more than the largest int8_t, 127: a well-formed number that does not fit is an overflow,
  // not a syntax error.
  l.Texte = QStringLiteral("128");
  try {
    l.LireShortInt(i8);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Débordement d'entier"));
  }
  uint32_t u = 0;
  l.Texte = QStringLiteral("4294967295");
  l.LireCardinal(u);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  l.Texte = QStringLiteral("-1");
  EXPECT_THROW(l.LireCardinal(u), EConvertError);
  l.Texte = QStringLiteral("12a");
  EXPECT_THROW(l.LireCardinal(u), EConvertError);
  double d = 0;
  l.Texte = QStringLiteral("0.1");
  l.LireDouble(d);
  EXPECT_EQ(d, 0.1);
  l.Texte = QStringLiteral("0,1");
  // The decimal comma is refused, in line with the point used for writing.
  EXPECT_THROW(l.LireDouble(d), EConvertError);
  TDateTime t = 0;
  l.Texte = QStringLiteral("2024-03-05T14:07:09");
  l.LireTDateTime(t);
  // Formatting the value again must give the same text, so the day fraction loses no second on the
  // way.
  EXPECT_EQ(TCustomFormateurTexte::TexteTDateTime(t), l.Texte);
  // The time part is required; a date alone is a wrong format.
  l.Texte = QStringLiteral("2024-03-05");
  try {
    l.LireTDateTime(t);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Mauvais format"));
  }
  l.Texte = QStringLiteral("2024-02-30T00:00:00");
  // This text has the right shape but 30 February does not exist, so the failure comes from the
  // conversion and not from the format check.
  EXPECT_THROW(l.LireTDateTime(t), EConvertError);
  TGUID g;
  l.Texte = QStringLiteral("{0EC02013-FAA4-4916-BCD2-556B43D6F34E}");
  l.LireGUID(g);
  EXPECT_EQ(g, GuidDe("{0EC02013-FAA4-4916-BCD2-556B43D6F34E}"));

  // The base class reads nothing: a floating-point read leaves the variable alone.
  TCustomFormateurTexte rien(QStringConverter::Utf8, nullptr, {}, true, nullptr, true);
  // A value that a failed read would be likely to overwrite; it must still be 7 afterwards.
  d = 7;
  EXPECT_THROW(rien.LireDouble(d), EConvertError);
  EXPECT_EQ(d, 7);
}

TEST(FormateurTexte, LignesEtBlocs) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::ReadWrite);
  TFormateurTexte f(QStringConverter::Utf8, QStringLiteral("  "), QStringLiteral("<h>"), false, &tampon,
                    true);
  // Opening a block writes its name on a line at the current depth, then indents what follows by
  // one more step. Closing a block removes a step and writes nothing.
  f.DebutEcritureBloc(QStringLiteral("A"));
  f.DebutEcritureBloc(QStringLiteral("B"));
  f.EcrireString(QStringLiteral("valeur"));
  // Unlike the base class, an empty string still produces a line here, made of the indentation and
  // the line end.
  f.EcrireString(QString());
  f.FinEcritureBloc();
  f.FinEcritureBloc();
  EXPECT_TRUE(f.Indentation().isEmpty());
  f.EcrireBool(true);
  // The header comes once, directly before the first line and without a line end of its own. After
  // both blocks are closed, "true" is back at the margin.
  EXPECT_EQ(octets, QByteArray("<h>A\r\n  B\r\n    valeur\r\n    \r\ntrue\r\n"));
  f.DebutLectureBloc(QStringLiteral("x"));
  // Reading keeps the same depth as writing, so begin and end calls have to pair up there too.
  EXPECT_EQ(f.Indentation(), QStringLiteral("  "));
  f.FinLectureBloc();
  EXPECT_TRUE(f.Indentation().isEmpty());
}
