/*
 * Checks how the command line is counted, indexed and searched for switches, with "--" ending the
 * part that is seen. Each test installs a parameter list, or selects the application's own
 * arguments, and then queries it through static calls. That list is shared by the whole process,
 * so the fixture puts the application's arguments back after each test.
 */
#include "foundation/application/CmdLine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class CmdLine : public ::testing::Test {
 protected:
  void TearDown() override { TCmdLine::UtiliserParametresApplication(); }
};

const QString Programme = QStringLiteral("/opt/velimar/RelaisVELIMAR");

TEST_F(CmdLine, Cas) {
  struct TCas {
    QStringList Parametres;  // after the program path
    // Counts the entries before "--", without the program path: {"a", "--", "-x"} gives 1.
    int NombreAttendu;
    QString Switch;
    bool Trouve;
    QString Valeur;  // expected when found; otherwise the value stays "inchangée"
  };
  const TCas cas[] = {
      {{"a", "--", "-x"}, 1, "x", false, {}},                         // "-x" after "--" is not seen
      {{"a", "--", "-x", "y"}, 1, "a", false, {}},                    // a parameter that is not a switch
      {{"-Identifiant", "RelaisA", "/Titre"}, 3, "Titre", true, {}},  // last: empty value
      {{"/Titre", "Relais A"}, 2, "Titre", true, "Relais A"},
      {{"-titre", "x"}, 2, "Titre", false, {}},                           // case-sensitive
      {{"-Titre", "-Descriptif", "d"}, 3, "Titre", true, "-Descriptif"},  // next switch is the value
      {{"-Titre", "--", "apres"}, 1, "Titre", true, {}},                  // the value is not read past "--"
      {{"-Titre", "un", "-Titre", "deux"}, 4, "Titre", true, "un"},       // first position wins
      {{"--Titre", "x"}, 2, "Titre", false, {}},
      {{"Titre", "x"}, 2, "Titre", false, {}},
      {{}, 0, "Titre", false, {}},
      {{"--"}, 0, "Titre", false, {}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Parametres.join(u' ').toStdString() + " / " + c.Switch.toStdString());
    TCmdLine::DefinirParametres(QStringList{Programme} + c.Parametres);
    EXPECT_EQ(TCmdLine::ParamCount(), c.NombreAttendu);
    // A marker value, to show that a failed search leaves the caller's string untouched, while a
    // switch without a value sets it to empty.
    QString valeur = QStringLiteral("inchangée");
    EXPECT_EQ(TCmdLine::ValeurParam(c.Switch, valeur), c.Trouve);
    EXPECT_EQ(valeur, c.Trouve ? c.Valeur : QStringLiteral("inchangée"));
  }
}

TEST_F(CmdLine, ParamStrEtIemeParametreEst) {
  TCmdLine::DefinirParametres({Programme, "a", "--", "-x"});
  EXPECT_EQ(TCmdLine::ParamStr(0), Programme);
  EXPECT_EQ(TCmdLine::ParamStr(1), QStringLiteral("a"));
  EXPECT_EQ(TCmdLine::ParamStr(2), QString());  // "--" is beyond ParamCount
  EXPECT_EQ(TCmdLine::ParamStr(3), QString());
  EXPECT_EQ(TCmdLine::ParamStr(-1), QString());
  // "-x" does sit at index 3 of the list, but after "--", so it does not match.
  EXPECT_FALSE(TCmdLine::IemeParametreEst(3, QStringLiteral("x")));

  // Both "-" and "/" introduce a switch; the name must then match in full and in case, so "SVC"
  // and "sv" fail.
  TCmdLine::DefinirParametres({Programme, "-svc", "/svc", "-SVC"});
  EXPECT_TRUE(TCmdLine::IemeParametreEst(1, QStringLiteral("svc")));
  EXPECT_TRUE(TCmdLine::IemeParametreEst(2, QStringLiteral("svc")));
  EXPECT_FALSE(TCmdLine::IemeParametreEst(3, QStringLiteral("svc")));
  EXPECT_FALSE(TCmdLine::IemeParametreEst(1, QStringLiteral("sv")));
}

TEST_F(CmdLine, ParDefautLesArgumentsDeLApplication) {
  TCmdLine::UtiliserParametresApplication();
  const QStringList arguments = QCoreApplication::arguments();
  ASSERT_FALSE(arguments.isEmpty());
  EXPECT_EQ(TCmdLine::ParamStr(0), arguments[0]);
  // The search starts at 1 to pass over the program path. With {program, "a", "--", "-x"}, fin
  // would be 2 and the count 1; without "--", fin is the list size.
  qsizetype fin = arguments.indexOf(QStringLiteral("--"), 1);
  if (fin < 0) fin = arguments.size();
  EXPECT_EQ(TCmdLine::ParamCount(), fin - 1);
}

}  // namespace
