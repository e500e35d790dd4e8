/*
 * Exercises registry access at several levels, on a temporary store. KrRegistre::TRegistre works
 * from a current path and can combine the machine and user roots, while ObjRegistre::TRegistre has
 * its own messages and no such length limit on writing. Above them, the application functions keep
 * session and client values, recently used bases and window placements under a root derived from
 * the version; they work only between InitialiserRegistre and FinaliserRegistre. Some checks go
 * through TRegistreIni directly, to see what was really stored or to plant a value the upper level
 * would not write. The last test is pure geometry and needs no store.
 */
#include "foundation/registry/Registre.h"

#include <gtest/gtest.h>

#include <QFile>

#include "foundation/registry/KrRegistre.h"
#include "foundation/registry/ObjRegistre.h"
#include "platform/RegistreIni.h"
#include "support/RegistreTemporaire.h"

namespace {

using namespace KrRegistre;

const QString KCle = QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\Session");

TEST(KrRegistre, LectureDeChainesEtMessagesDErreur) {
  // Declared before the registry object, so the temporary store outlives it.
  TRegistreTemporaire tmp;
  TRegistre r;
  r.SetPath(KCle);
  QString v;
  // No key yet.
  EXPECT_FALSE(r.LireUserClefStr(QStringLiteral("Absente"), QStringLiteral("défaut"), v));
  // A failed read still delivers the default; the return value and WasError tell it apart from a
  // stored value.
  EXPECT_EQ(v, QStringLiteral("défaut"));
  EXPECT_TRUE(r.WasError());
  EXPECT_EQ(r.ErrorMessage(), QStringLiteral("Échec à l'ouverture de la clé de registre "
                                             "\"Software\\Corvane\\VELIMAR\\21.0\\Session\". Erreur #2"));

  // Writing creates the missing key. The next read then fails on the value rather than on the key,
  // which is why the two messages differ.
  ASSERT_TRUE(r.EcrireUserClefStr(QStringLiteral("Nom"), QStringLiteral("Relais")));
  EXPECT_FALSE(r.WasError());
  EXPECT_FALSE(r.LireUserClefStr(QStringLiteral("Absente"), QStringLiteral("défaut"), v));
  EXPECT_EQ(v, QStringLiteral("défaut"));
  EXPECT_EQ(r.ErrorMessage(),
            QStringLiteral("Impossible de lire la valeur chaîne de la clé "
                           "\"Software\\Corvane\\VELIMAR\\21.0\\Session\\Absente\". Erreur #2"));
  EXPECT_TRUE(r.LireUserClefStr(QStringLiteral("Nom"), QStringLiteral("défaut"), v));
  EXPECT_EQ(v, QStringLiteral("Relais"));
  // A successful call clears the error left by the previous one, so the state describes the last
  // call only.
  EXPECT_FALSE(r.WasError());
  EXPECT_TRUE(r.ErrorMessage().isEmpty());

  // LireUserClef empties the result first; the machine root is another file.
  v = QStringLiteral("avant");
  EXPECT_FALSE(r.LireMachineClef(KCle, QStringLiteral("Nom"), v, RA_Registre64));
  EXPECT_TRUE(v.isEmpty());

  // 255 characters at most, read or written.
  const QString long255(255, QLatin1Char('x'));
  EXPECT_TRUE(r.EcrireUserClef(KCle, QStringLiteral("Long"), long255));
  EXPECT_TRUE(r.LireUserClef(KCle, QStringLiteral("Long"), v));
  EXPECT_EQ(v, long255);
  // One character over the limit is refused, not cut short.
  EXPECT_FALSE(r.EcrireUserClef(KCle, QStringLiteral("Long"), long255 + QLatin1Char('x')));
  EXPECT_EQ(r.ErrorMessage(),
            QStringLiteral(
                "RegSetValueEx failed for path \"Software\\Corvane\\VELIMAR\\21.0\\Session\" key \"Long\""));
  ObjRegistre::TRegistre o;
  // ObjRegistre accepts the 256 characters, which plants a value too long for the other class to
  // read.
  ASSERT_TRUE(o.EcrireUserClef(KCle, QStringLiteral("TropLong"), long255 + QLatin1Char('x')));
  // An oversized value is a failed read with an empty result, never a truncated text.
  EXPECT_FALSE(r.LireUserClef(KCle, QStringLiteral("TropLong"), v));
  EXPECT_TRUE(v.isEmpty());
}

TEST(KrRegistre, EntiersEtMultiChaines) {
  TRegistreTemporaire tmp;
  TRegistre r;
  r.SetPath(QStringLiteral("Software\\Corvane\\Traces"));
  ASSERT_TRUE(r.EcrireMachineClefInt(QStringLiteral("DebugME"), -7));
  EXPECT_EQ(r.LireMachineClefInt(QStringLiteral("DebugME"), 0), -7);
  ASSERT_TRUE(r.EcrireMachineClefStr(QStringLiteral("Texte"), QStringLiteral("douze")));
  ASSERT_TRUE(r.EcrireMachineClefStr(QStringLiteral("Grand"), QStringLiteral("4294967295")));
  // The text is converted to a number and kept on 32 bits: 4294967295 has all its bits set and so
  // reads as -1.
  EXPECT_EQ(r.LireMachineClefInt(QStringLiteral("Grand"), 0), -1);
  // Text that is not a number and a missing value are treated alike: same default, same message.
  for (const QString& nom : {QStringLiteral("Texte"), QStringLiteral("Absente")}) {
    EXPECT_EQ(r.LireMachineClefInt(nom, 42), 42);
    EXPECT_EQ(r.ErrorMessage(),
              QStringLiteral("Key \"%1\" not found in path \"Software\\Corvane\\Traces\"").arg(nom));
  }

  // Old content shows that the read replaces the list instead of adding to it.
  QStringList l{QStringLiteral("ancien")};
  // The empty item in the middle is lost, but the items after it are kept.
  ASSERT_TRUE(r.EcrireUserClefMultiStr(QStringLiteral("Liste"),
                                       {QStringLiteral("a"), QString(), QStringLiteral("b")}));
  EXPECT_EQ(r.LireUserClefMultiStr(QStringLiteral("Liste"), l),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  r.LireUserClefMultiStr(QStringLiteral("Absente"), l);
  // Unlike the message for strings, this one puts a slash before the value name and adds the
  // system's text for the error.
  EXPECT_EQ(r.ErrorMessage(), QStringLiteral("Erreur en lisant la valeur (multi-chaînes) de la clé "
                                             "\"Software\\Corvane\\Traces/Absente\". Erreur #2 : ") +
                                  TRegistreIni::TexteErreur(2));
  // A list of several items is not a string value.
  QString v;
  EXPECT_FALSE(r.LireUserClef(r.Path(), QStringLiteral("Liste"), v));
  EXPECT_TRUE(r.ErrorMessage().endsWith(QStringLiteral("Liste\". Erreur #%1").arg(EMEDIUMTYPE)));

  ASSERT_TRUE(
      r.EcrireUserClef(r.Path() + QStringLiteral("\\Sous"), QStringLiteral("x"), QStringLiteral("1")));
  // The name is relative to the current path, and the key goes together with the value it holds.
  // Deleting it again fails because nothing is left.
  EXPECT_TRUE(r.DetruireUserClef(QStringLiteral("Sous")));
  EXPECT_FALSE(r.LireUserClef(r.Path() + QStringLiteral("\\Sous"), QStringLiteral("x"), v));
  EXPECT_FALSE(r.DetruireUserClef(QStringLiteral("Sous")));
  EXPECT_TRUE(r.WasError());
}

TEST(KrRegistre, LecturesCombinees) {
  struct Cas {
    const char* nom;
    bool machine, user;
    TypeOrdreLectureClefs ordre;
    int32_t attendu;
  };
  // The machine root holds 1 and the user root 2, so the expected number tells which root supplied
  // the answer. The root read last wins when both have a value: OLC_MachineUser gives 2 and
  // OLC_UserMachine gives 1. The default 99 appears only when neither has one.
  const Cas cas[] = {
      {"machine seule, machine puis user", true, false, OLC_MachineUser, 1},
      {"user seul, machine puis user", false, true, OLC_MachineUser, 2},
      {"les deux, machine puis user", true, true, OLC_MachineUser, 2},
      {"les deux, user puis machine", true, true, OLC_UserMachine, 1},
      {"user seul, user puis machine", false, true, OLC_UserMachine, 2},
      {"aucune", false, false, OLC_UserMachine, 99},
  };
  for (const Cas& c : cas) {
    // A new store for each row, otherwise values written for an earlier row would still be found.
    TRegistreTemporaire tmp;
    TRegistre r;
    r.SetPath(QStringLiteral("Software\\Corvane\\Test"));
    if (c.machine) {
      r.EcrireMachineClefInt(QStringLiteral("N"), 1);
      r.EcrireMachineClefStr(QStringLiteral("S"), QStringLiteral("1"));
      r.EcrireMachineClefMultiStr(QStringLiteral("L"), {QStringLiteral("1")});
    }
    if (c.user) {
      r.EcrireUserClefInt(QStringLiteral("N"), 2);
      r.EcrireUserClefStr(QStringLiteral("S"), QStringLiteral("2"));
      r.EcrireUserClefMultiStr(QStringLiteral("L"), {QStringLiteral("2")});
    }
    EXPECT_EQ(r.LireClefsInt(QStringLiteral("N"), 99, c.ordre), c.attendu) << c.nom;
    QString s;
    // Returns true even in the row where neither root has the value and the default is delivered.
    EXPECT_TRUE(r.LireClefsStr(QStringLiteral("S"), QStringLiteral("99"), s, c.ordre));
    EXPECT_EQ(s, QString::number(c.attendu)) << c.nom;
    QStringList l{QStringLiteral("x")};
    EXPECT_TRUE(r.LireClefsMultiStr(QStringLiteral("L"), l, c.ordre));
    // A list has no default: with nothing stored, the previous content is dropped and the list
    // ends up empty.
    EXPECT_EQ(l, c.attendu == 99 ? QStringList{} : QStringList{QString::number(c.attendu)}) << c.nom;
  }
  TRegistreTemporaire tmp;
  TRegistre r;
  r.SetPath(QStringLiteral("Software\\Corvane\\Test"));
  // One call writes to both roots, which the two separate reads below confirm.
  EXPECT_TRUE(r.EcrireClefsStr(QStringLiteral("S"), QStringLiteral("deux")));
  QString s;
  EXPECT_TRUE(r.LireMachineClefStr(QStringLiteral("S"), {}, s));
  EXPECT_TRUE(r.LireUserClefStr(QStringLiteral("S"), {}, s));
  EXPECT_TRUE(r.DetruireClefs(QStringLiteral("Inexistante")) == false);
}

TEST(ObjRegistre, MessagesDErreur) {
  TRegistreTemporaire tmp;
  ObjRegistre::TRegistre o;
  QString v = QStringLiteral("avant");
  EXPECT_FALSE(o.LireClef(QStringLiteral("A\\B"), QStringLiteral("x"), v));
  EXPECT_TRUE(v.isEmpty());
  // A missing key and a missing value have different messages: the first says that opening failed,
  // the second names the value.
  EXPECT_EQ(o.ErrorMessage(), QStringLiteral("OpenKey failed for path \"A\\B\""));
  ASSERT_TRUE(o.EcrireClef(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("1")));
  EXPECT_FALSE(o.LireClef(QStringLiteral("A\\B"), QStringLiteral("y"), v));
  EXPECT_EQ(o.ErrorMessage(), QStringLiteral("Key \"y\" not found in path \"A\\B\""));
  EXPECT_TRUE(o.LireClef(QStringLiteral("A\\B"), QStringLiteral("x"), v));
  EXPECT_EQ(v, QStringLiteral("1"));
  EXPECT_FALSE(o.WasError());

  // An ordinary file is then given as the machine folder. No key can be created under it, which
  // forces the write to fail.
  QFile fichier(tmp.Chemin() + QStringLiteral("/fichier"));
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.close();
  TRegistreIni::DefinirDossierMachine(fichier.fileName());
  EXPECT_FALSE(o.EcrireClef(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("1")));
  EXPECT_EQ(o.ErrorMessage(), QStringLiteral("CreateKey failed for path \"A\\B\""));
}

// Opens the application registry before each test and closes it afterwards. FTmp is built before
// SetUp and destroyed after TearDown, so both calls run while the temporary store exists.
class RegistreApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
  }
  void TearDown() override { FinaliserRegistre(); }
  TRegistreTemporaire FTmp;
};

TEST_F(RegistreApplication, RacineEtNombreDeBases) {
  EXPECT_EQ(RacineRegistreApplication(), QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\"));
  EXPECT_EQ(NombreBasesMemorisees(), 5);
  // With nothing stored beforehand, initialising also writes the count it settled on, as text.
  EXPECT_EQ(LireValeurSession(QStringLiteral("NombreBasesMemorisees")), QStringLiteral("5"));
  EcrireValeurSession(QStringLiteral("NombreBasesMemorisees"), QStringLiteral("8"));
  // Initialising again picks up the stored 8 instead of putting the initial 5 back.
  InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
  EXPECT_EQ(NombreBasesMemorisees(), 8);

  EcrireValeurClient(QStringLiteral("Adresse"), QStringLiteral("10.0.0.1"));
  EXPECT_EQ(LireValeurClient(QStringLiteral("Adresse")), QStringLiteral("10.0.0.1"));
  // Session and client values live in separate subkeys, so the same name can be used in both.
  EXPECT_TRUE(LireValeurSession(QStringLiteral("Adresse")).isEmpty());
  // Reads below the application functions to prove the value is in the user root; 0 is the success
  // code.
  TRegistreIni user(TRacineRegistre::Utilisateur);
  QString v;
  EXPECT_EQ(user.LireChaine(QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\Client"),
                            QStringLiteral("Adresse"), v),
            0);

  // After this, reads give an empty text and writes are ignored. TearDown calls it a second time,
  // so it must tolerate being repeated.
  FinaliserRegistre();
  EXPECT_TRUE(LireValeurClient(QStringLiteral("Adresse")).isEmpty());
  EcrireValeurClient(QStringLiteral("Adresse"), QStringLiteral("perdu"));  // does nothing
}

TEST_F(RegistreApplication, BasesRecentes) {
  // Reads the bases from position 1, the most recent, up to the first empty one. Going to 21 would
  // expose an entry beyond the twenty allowed.
  auto liste = [] {
    QStringList l;
    for (int i = 1; i <= 21; ++i) {
      const QString b = LireBase(i);
      if (b.isEmpty()) break;
      l << b;
    }
    return l;
  };
  MemoriserBase(QStringLiteral("a"));
  MemoriserBase(QStringLiteral("b"));
  MemoriserBase(QStringLiteral("c"));
  MemoriserBase(QStringLiteral("d"));
  EXPECT_EQ(liste(), QStringList({"d", "c", "b", "a"}));
  // The match is removed from its place and the new spelling goes to the front, so the list does
  // not grow.
  MemoriserBase(QStringLiteral("B"));  // third, compared without case
  EXPECT_EQ(liste(), QStringList({"B", "d", "c", "a"}));
  MemoriserBase(QStringLiteral("B"));
  EXPECT_EQ(liste(), QStringList({"B", "d", "c", "a"}));
  // Four entries plus seventeen make 21, one more than is kept, so the oldest is dropped.
  for (int i = 1; i <= 17; ++i) MemoriserBase(QStringLiteral("base%1").arg(i));
  const QStringList l = liste();
  ASSERT_EQ(l.size(), 20);  // "a" fell off
  EXPECT_EQ(l.first(), QStringLiteral("base17"));
  EXPECT_EQ(l.mid(17), QStringList({"B", "d", "c"}));
  EXPECT_TRUE(LireBase(0).isEmpty());
  EXPECT_TRUE(LireBase(21).isEmpty());
}

TEST_F(RegistreApplication, PlacementDesFenetres) {
  const QRect bureau(0, 0, 800, 600);
  // After the maximised flag come top, left, bottom and right, in that order: here the window
  // spans 20 to 400 across and 10 to 300 down.
  const TPlacementFenetre normale{false, 10, 20, 300, 400};
  // The list gives the subkeys below Windows, and the last argument is a suffix added to the
  // window's name to form the value name.
  ASSERT_TRUE(SauverPlacementFenetre(QStringLiteral("TEcranPrincipal"), normale, {QStringLiteral("Relais")},
                                     QStringLiteral("_1")));
  TRegistreIni user(TRacineRegistre::Utilisateur);
  QString v;
  ASSERT_EQ(user.LireChaine(QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\Windows\\Relais"),
                            QStringLiteral("TEcranPrincipal_1"), v),
            0);
  EXPECT_EQ(v, QStringLiteral("0;10;20;300;400"));
  EXPECT_EQ(RestaurerPlacementFenetre(QStringLiteral("TEcranPrincipal"), {QStringLiteral("Relais")},
                                      QStringLiteral("_1"), bureau),
            normale);

  struct Cas {
    const char* valeur;
    bool accepte;
  };
  // A normal window must lie wholly inside the desktop, edges included. The text needs exactly
  // five numbers; a wrong count or an unreadable field rejects the whole placement rather than
  // part of it.
  const Cas cas[] = {
      {"1;10;20;300;900", true},   // maximised: the rectangle does not matter
      {"0;0;0;600;800", true},     // touches the desktop's edges
      {"0;10;20;300;900", false},  // right edge beyond an 800-pixel desktop
      {"0;-1;20;300;400", false},
      {"0;10;20;300", false},
      {"0;10;20;300;400;5", false},
      {"0;10;vingt;300;400", false},
      {"0;300;400;10;20", false},  // inverted
      {"", false},
  };
  for (const Cas& c : cas) {
    // Written directly, because saving a placement could not produce these malformed texts.
    ASSERT_EQ(user.EcrireChaine(QStringLiteral("Software\\Corvane\\VELIMAR\\21.0\\Windows"),
                                QStringLiteral("TF"), QString::fromLatin1(c.valeur)),
              0);
    EXPECT_EQ(RestaurerPlacementFenetre(QStringLiteral("TF"), {}, {}, bureau).has_value(), c.accepte)
        << c.valeur;
  }
  EXPECT_FALSE(RestaurerPlacementFenetre(QStringLiteral("TAbsente"), {}, {}, bureau).has_value());
}

TEST(PositionParDefaut, SelonLaPosition) {
  const QSize forme(200, 100);
  const QSize ecran(800, 600);
  // The desktop is wider than the screen and starts at -100, so centring on one or the other gives
  // different results.
  const QRect bureau(-100, 0, 1700, 600);
  const QRect principale(500, 100, 400, 300);
  struct Cas {
    TypePositionFenetre position;
    std::optional<QRect> reference;
    std::optional<QPoint> attendu;
  };
  // Screen centre: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250. Desktop centre uses the
  // desktop's size alone: (1700 - 200) / 2 = 750. Form centre starts from the reference: 500 +
  // (400 - 200) / 2 = 600 and 100 + (300 - 100) / 2 = 200. Without a reference it falls back to
  // the screen centre, and poDesigned gives no position at all.
  const Cas cas[] = {
      {poDesigned, std::nullopt, std::nullopt},          {poDefault, std::nullopt, QPoint(0, 0)},
      {poDefaultPosOnly, std::nullopt, QPoint(0, 0)},    {poScreenCenter, std::nullopt, QPoint(300, 250)},
      {poDesktopCenter, std::nullopt, QPoint(750, 250)}, {poMainFormCenter, principale, QPoint(600, 200)},
      {poOwnerFormCenter, principale, QPoint(600, 200)}, {poMainFormCenter, std::nullopt, QPoint(300, 250)},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(PositionParDefaut(c.position, forme, ecran, bureau, c.reference), c.attendu) << c.position;
  // Never left of or above the desktop's corner for the screen and form centres.
  EXPECT_EQ(PositionParDefaut(poScreenCenter, QSize(1000, 700), ecran, QRect(0, 0, 800, 600), std::nullopt),
            QPoint(0, 0));
  // Centring on the small form would give (100 - 1000) / 2 = -450 on both axes, which is brought
  // back to the corner.
  EXPECT_EQ(PositionParDefaut(poMainFormCenter, QSize(1000, 700), ecran, QRect(0, 0, 800, 600),
                              QRect(0, 0, 100, 100)),
            QPoint(0, 0));
  // The desktop centre is not limited this way: (800 - 1000) / 2 = -100 and (600 - 700) / 2 = -50
  // are returned as they are.
  EXPECT_EQ(PositionParDefaut(poDesktopCenter, QSize(1000, 700), ecran, QRect(0, 0, 800, 600), std::nullopt),
            QPoint(-100, -50));
}

}  // namespace
