/*
 * Drives in-place text, integer and port inputs with simulated keys and focus changes, then checks
 * the result, the text and the state they leave. An input call does not return before its input
 * ends, so a test first queues its keystrokes and then makes the call, whose event loop runs them.
 * Checks on the live field therefore belong in the queued step, since the field is gone once the
 * call returns. Where message boxes are recorded, a replaced hook keeps them in a static list and
 * answers at once, so no click is awaited.
 */
#include "ui/saisie/Saisies.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <vector>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/KrExceptions.h"
#include "ui/controls/ControleDialogue.h"
#include "ui/listes/QelStringList.h"

namespace {

struct TBoite {
  QString Texte;
  QString Titre;
  TypeGenreMessage Genre;
  bool Modal;
};

// Records the message boxes for the life of the object; each box may run the test's next step
// once the box is gone (queued, as after a modal box).
class TBoitesEnregistrees {
 public:
  // FAvant takes the current hook in the initialiser list, before the body replaces it. The list
  // and the next step are static and outlive the object, so without this reset a test would see
  // boxes left by an earlier one.
  TBoitesEnregistrees() : FAvant(CrochetAfficherMessage) {
    Boites().clear();
    Suite() = nullptr;
    CrochetAfficherMessage = [](bool, const QString& t, const QString& titre, TypeGenreMessage g, TypeBoutonsMessage,
                                QObject*, int32_t, int32_t, int32_t, bool modal) {
      Boites().push_back({t, titre, g, modal});
      // The exchange empties the step before it is queued, so it runs for one box and a later box
      // needs a new one. Called directly, it would run while the code that opened the box still
      // waits for the answer.
      if (Suite()) QMetaObject::invokeMethod(qApp, std::exchange(Suite(), nullptr), Qt::QueuedConnection);
      return MR_Ok;
    };
  }
  ~TBoitesEnregistrees() { CrochetAfficherMessage = FAvant; }
  TBoitesEnregistrees(const TBoitesEnregistrees&) = delete;
  TBoitesEnregistrees& operator=(const TBoitesEnregistrees&) = delete;
  static std::vector<TBoite>& Boites() {
    static std::vector<TBoite> b;
    return b;
  }
  static std::function<void()>& Suite() {
    static std::function<void()> s;
    return s;
  }

 private:
  TypeAfficherMessage FAvant;
};

// The running input's field.
QLineEdit* Champ() { return dynamic_cast<QLineEdit*>(ControleDynamiqueSaisie()); }

// Runs AEtape once the input's loop turns.
void Ensuite(std::function<void()> AEtape) { QMetaObject::invokeMethod(qApp, std::move(AEtape), Qt::QueuedConnection); }

// An active window with a control to edit over and another one to click into.
struct TFenetreSaisie {
  // Declared first because members are built in declaration order and the two others take its
  // address as parent. Being their parent, it also deletes them.
  QWidget Fenetre;
  QWidget* Controle = new QWidget(&Fenetre);
  QLineEdit* Autre = new QLineEdit(&Fenetre);
  TFenetreSaisie() {
    Fenetre.resize(300, 200);
    Controle->setGeometry(0, 0, 300, 100);
    Autre->setGeometry(0, 120, 100, 20);
    Fenetre.show();
    QApplication::setActiveWindow(&Fenetre);
    // The focus checks need an active window, and activation is asynchronous. A fatal gtest
    // assertion cannot be used in a constructor, hence EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Fenetre));
  }
  const QRect Zone{10, 10, 120, 20};
};

}  // namespace

// A true result does not mean silence: 8080 and an unknown service name pass with a box, 49400
// passes without one, and 70000 and 0 are refused.
TEST(Saisies, VerifierPort) {
  TBoitesEnregistrees boites;
  struct TCas {
    const char* Texte;
    bool Resultat;
    QString Message;
  };
  const QString reserve = QStringLiteral(
      " est un numéro de port TCP réservé. Il est possible que cela pose des problèmes de compatibilité avec "
      "d'autres applications.");
  const TCas cas[] = {
      {"49400", true, QString()},
      {"8080", true, QStringLiteral("8080") + reserve},
      {"http", true, QStringLiteral("80") + reserve},
      {"70000", false, QStringLiteral("70000 n'est pas un numéro de port valide.")},
      {"0", false, QStringLiteral("0 n'est pas un numéro de port valide.")},
      {"zzz", true,
       QStringLiteral("Impossible de trouver le service zzz. Vérifier l'orthographe ou définir le service.")},
  };
  for (const TCas& c : cas) {
    TBoitesEnregistrees::Boites().clear();
    EXPECT_EQ(VerifierPort(QString::fromLatin1(c.Texte), KProtocoleTcp, true), c.Resultat) << c.Texte;
    if (c.Message.isEmpty()) {
      EXPECT_TRUE(TBoitesEnregistrees::Boites().empty()) << c.Texte;
    } else {
      ASSERT_EQ(TBoitesEnregistrees::Boites().size(), 1u) << c.Texte;
      EXPECT_EQ(TBoitesEnregistrees::Boites()[0].Texte, c.Message);
      EXPECT_TRUE(TBoitesEnregistrees::Boites()[0].Titre.isEmpty());
      EXPECT_EQ(TBoitesEnregistrees::Boites()[0].Genre, GB_Information);
    }
  }
  int64_t port = 0;
  // The result is a code, not a yes or no: 0 for 65535, 3 for 49151, which lies just under the
  // dynamic range starting at 49152, and 1 for a name that is not resolved.
  EXPECT_EQ(AnalyserPort(QStringLiteral("65535"), KProtocoleUdp, port), 0);
  EXPECT_EQ(AnalyserPort(QStringLiteral("49151"), KProtocoleUdp, port), 3);
  EXPECT_EQ(AnalyserPort(QStringLiteral("http"), 7, port), 1);  // no look-up for another protocol
}

// texte is both the starting text and the result: Return replaces "avant" with the typed "abc",
// Escape leaves it as it was.
TEST(Saisies, TexteValideOuAbandonne) {
  TFenetreSaisie f;
  TBoitesEnregistrees boites;
  struct TCas {
    const char* Frappe;
    int Touche;
    bool Resultat;
    const char* Texte;
    uint8_t Etat;
  };
  const TCas cas[] = {
      {"abc", Qt::Key_Return, true, "abc", KSaisieAcceptee | KSaisieAutreQueEntree},
      {"abc", Qt::Key_Escape, false, "avant", KSaisieAbandonnee},
  };
  for (const TCas& c : cas) {
    QString texte = QStringLiteral("avant");
    uint8_t touche = 0;
    Ensuite([&] {
      ASSERT_NE(Champ(), nullptr);
      EXPECT_EQ(Champ()->geometry(), f.Zone);
      EXPECT_EQ(Champ()->text(), QStringLiteral("avant"));
      EXPECT_TRUE(Champ()->hasFocus());
      // With these arguments nothing is selected at the start and the cursor stands before the
      // text, so typing without this would give "abcavant".
      Champ()->selectAll();
      QTest::keyClicks(Champ(), QString::fromLatin1(c.Frappe));
      QTest::keyClick(Champ(), static_cast<Qt::Key>(c.Touche));
    });
    EXPECT_EQ(SaisirChaine(f.Controle, f.Zone, 0, false, false, nullptr, false, touche, texte), c.Resultat);
    EXPECT_EQ(texte, QString::fromLatin1(c.Texte));
    EXPECT_EQ(EtatSaisieDynamique(), c.Etat);
    EXPECT_EQ(ControleDynamiqueSaisie(), nullptr);
    EXPECT_TRUE(f.Controle->findChildren<QLineEdit*>().isEmpty());
  }
  // Nothing runs: false, and the last state is kept.
  EXPECT_FALSE(TerminerSaisieDynamique(false));
  // Comes from the Escape row, so that row has to stay last in the table.
  EXPECT_EQ(EtatSaisieDynamique(), KSaisieAbandonnee);
  EXPECT_TRUE(TBoitesEnregistrees::Boites().empty());
}

// The fifth argument makes a text required. Return on the empty field then neither accepts nor
// abandons: the state stays 0 and the input goes on until something is typed.
TEST(Saisies, EntreeSurTexteRequisVideIgnoree) {
  TFenetreSaisie f;
  QString texte;
  uint8_t touche = 0;
  Ensuite([&] {
    QTest::keyClick(Champ(), Qt::Key_Return);
    EXPECT_EQ(EtatSaisieDynamique(), 0);
    ASSERT_NE(Champ(), nullptr);
    QTest::keyClicks(Champ(), QStringLiteral("x"));
    QTest::keyClick(Champ(), Qt::Key_Tab);  // not an end key by default: nothing
    EXPECT_EQ(EtatSaisieDynamique(), 0);
    QTest::keyClick(Champ(), Qt::Key_Enter);
  });
  EXPECT_TRUE(SaisirChaine(f.Controle, f.Zone, 10, true, true, nullptr, false, touche, texte));
  EXPECT_EQ(texte, QStringLiteral("x"));
  EXPECT_EQ(touche, 1);

  // With the Enter-or-Tab callback, Tab ends it with last key 2.
  Ensuite([&] { QTest::keyClick(Champ(), Qt::Key_Tab); });
  EXPECT_TRUE(SaisirChaine(f.Controle, f.Zone, 10, true, true, &ToucheFinSaisieEntreeTab, false, touche, texte));
  EXPECT_EQ(touche, 2);
}

// Moving the focus to another control ends the input. A typed text is accepted, and an empty one
// is accepted too unless it is required; the three rows take these cases.
TEST(Saisies, SortieDuChamp) {
  TFenetreSaisie f;
  struct TCas {
    const char* Frappe;
    bool Requis;
    bool Resultat;
  };
  const TCas cas[] = {{"xy", false, true}, {"", true, false}, {"", false, true}};
  for (const TCas& c : cas) {
    QString texte;
    uint8_t touche = 0;
    Ensuite([&] {
      QTest::keyClicks(Champ(), QString::fromLatin1(c.Frappe));
      f.Autre->setFocus(Qt::MouseFocusReason);
    });
    EXPECT_EQ(SaisirChaine(f.Controle, f.Zone, 0, false, c.Requis, nullptr, true, touche, texte), c.Resultat)
        << c.Frappe << c.Requis;
    EXPECT_EQ(texte, QString::fromLatin1(c.Frappe));
    if (c.Resultat) {
      EXPECT_EQ(EtatSaisieDynamique(), KSaisieAcceptee | KSaisieAutreQueEntree | KSaisieSortie);
    }
  }
}

// Code running in the input's loop can end it. TerminerSaisieDynamique returns true when there was
// an input to end, and its argument asks for an abandon, so the input call returns the opposite
// value.
TEST(Saisies, TermineeDeLExterieur) {
  TFenetreSaisie f;
  for (bool abandon : {false, true}) {
    QString texte = QStringLiteral("t");
    uint8_t touche = 0;
    Ensuite([&] {
      ASSERT_TRUE(EstEnSaisieDynamique());
      EXPECT_TRUE(TerminerSaisieDynamique(abandon));
    });
    EXPECT_EQ(SaisirChaine(f.Controle, f.Zone, 0, false, false, nullptr, false, touche, texte), !abandon);
  }
  // The interface's own end: accepting a required empty text abandons.
  QString texte;
  uint8_t touche = 0;
  // True means accept here, while true given to TerminerSaisieDynamique means abandon. As the
  // required text is empty, the acceptance turns into an abandon and the call returns false.
  Ensuite([&] { ControleDynamiqueSaisie()->Terminer(true); });
  EXPECT_FALSE(SaisirChaine(f.Controle, f.Zone, 0, false, true, nullptr, false, touche, texte));
  EXPECT_EQ(EtatSaisieDynamique(), KSaisieAbandonnee);
}

// Three calls are nested, each made from a step run by the loop of the one before. The third ends
// the second and returns false, the second then returns true, and the first, ended when the second
// began, returns true last with its "1" kept.
TEST(Saisies, UneSaisieALaFois) {
  TFenetreSaisie f;
  QString externe = QStringLiteral("e");
  QString interne = QStringLiteral("i");
  QString controle = QStringLiteral("c");
  uint8_t touche = 0;
  bool resultatInterne = false;
  bool resultatControle = true;
  Ensuite([&] {
    QTest::keyClicks(Champ(), QStringLiteral("1"));
    // A second input ends the first one (accepted) and runs on its own state.
    Ensuite([&] {
      // The control input while another runs: ends it, starts nothing.
      resultatControle = SaisirChaineDansControle(f.Controle, 0, false, false, nullptr, touche, controle);
      EXPECT_EQ(EtatSaisieDynamique(), KSaisieAcceptee | KSaisieAutreQueEntree | KSaisieSortie);
    });
    resultatInterne = SaisirChaine(f.Controle, f.Zone, 0, false, false, nullptr, false, touche, interne);
  });
  EXPECT_TRUE(SaisirChaine(f.Controle, f.Zone, 0, false, false, nullptr, false, touche, externe));
  EXPECT_EQ(externe, QStringLiteral("1e"));
  EXPECT_TRUE(resultatInterne);
  EXPECT_FALSE(resultatControle);
  EXPECT_EQ(controle, QStringLiteral("c"));
  EXPECT_EQ(ControleDynamiqueSaisie(), nullptr);
}

TEST(Saisies, ErreurPendantLaSaisie) {
  TFenetreSaisie f;
  TBoitesEnregistrees boites;
  QString texte = QStringLiteral("t");
  uint8_t touche = 0;
  Ensuite([] { TApplicationBibliotheque::Instance().TraiterException(std::make_exception_ptr(Exception(QStringLiteral("panne")))); });
  EXPECT_FALSE(SaisirChaine(f.Controle, f.Zone, 0, false, false, nullptr, false, touche, texte));
  EXPECT_EQ(EtatSaisieDynamique() & KSaisieErreur, KSaisieErreur);
  ASSERT_EQ(TBoitesEnregistrees::Boites().size(), 1u);
  EXPECT_EQ(TBoitesEnregistrees::Boites()[0].Texte, QStringLiteral("panne"));
  // The application object is shared, so a handler left on it after the input would still be
  // called in later tests.
  EXPECT_FALSE(TApplicationBibliotheque::Instance().OnException);
}

TEST(Saisies, ProprietaireDetruitPendantLaSaisie) {
  // With the dialog controls' focus follower in place: the focused field goes while its owner
  // deletes its children.
  TDispatcheurDialogue::Installer(nullptr);
  TFenetreSaisie f;
  auto* controle = new QWidget(&f.Fenetre);
  controle->setGeometry(0, 0, 200, 50);
  controle->show();
  QString texte = QStringLiteral("t");
  uint8_t touche = 0;
  // Runs inside the input's loop, so the field dies with its parent while the call is still
  // running. The call then has to return false and leave texte alone.
  Ensuite([controle] { delete controle; });
  EXPECT_FALSE(SaisirChaine(controle, QRect(0, 0, 50, 20), 0, false, false, nullptr, false, touche, texte));
  EXPECT_EQ(texte, QStringLiteral("t"));
  EXPECT_EQ(ControleDynamiqueSaisie(), nullptr);
}

// The bounds limit what can be typed. Within -99 to 99 the third digit of "123" is dropped, which
// gives "12", and "-123" gives "-12". With a minimum of 0 the minus is dropped even where
// negatives are allowed.
TEST(Saisies, EntierBorne) {
  TFenetreSaisie f;
  struct TCas {
    bool Negatifs;
    int32_t Min;
    int32_t Max;
    const char* Frappe;
    const char* Texte;
  };
  const TCas cas[] = {
      {true, -99, 99, "123", "12"},  {true, -99, 99, "-123", "-12"}, {true, 0, 500, "-5", "5"},
      {true, 1, 99999, "70000", "70000"}, {false, 0, 0, "-5", "5"},  {true, 0, 0, "5-", "5"},
  };
  for (const TCas& c : cas) {
    int32_t valeur = 0;
    uint8_t touche = 0;
    QString vu;
    Ensuite([&] {
      Champ()->selectAll();
      QTest::keyClicks(Champ(), QString::fromLatin1(c.Frappe));
      vu = Champ()->text();
      QTest::keyClick(Champ(), Qt::Key_Escape);
    });
    EXPECT_FALSE(SaisirEntier(f.Controle, f.Zone, c.Negatifs, c.Min, c.Max, false, false, nullptr, touche, valeur, false));
    EXPECT_EQ(vu, QString::fromLatin1(c.Texte)) << c.Frappe << " " << c.Min << ".." << c.Max;
  }
}

// Typing lets 200 in for bounds of 1 to 100, since it has no more digits than 100, and Return then
// refuses it with a box. The field stays open, so one call covers both attempts.
TEST(Saisies, EntierHorsBornesResteOuvert) {
  TFenetreSaisie f;
  TBoitesEnregistrees boites;
  int32_t valeur = 7;
  uint8_t touche = 0;
  Ensuite([&] {
    EXPECT_EQ(Champ()->text(), QStringLiteral("7"));
    EXPECT_EQ(Champ()->alignment() & Qt::AlignRight, Qt::AlignRight);
    QTest::keyClicks(Champ(), QStringLiteral("200"));
    // Has to be set before the Return below, since the box opens during that key press and takes
    // the step with it.
    TBoitesEnregistrees::Suite() = [&] {
      ASSERT_NE(Champ(), nullptr);
      EXPECT_EQ(Champ()->selectedText(), QStringLiteral("200"));
      QTest::keyClicks(Champ(), QStringLiteral("50"));
      QTest::keyClick(Champ(), Qt::Key_Return);
    };
    QTest::keyClick(Champ(), Qt::Key_Return);
  });
  EXPECT_TRUE(SaisirEntier(f.Controle, f.Zone, false, 1, 100, true, true, nullptr, touche, valeur, false));
  EXPECT_EQ(valeur, 50);
  ASSERT_EQ(TBoitesEnregistrees::Boites().size(), 1u);
  EXPECT_EQ(TBoitesEnregistrees::Boites()[0].Titre, QStringLiteral("Saisie incorrecte"));
  EXPECT_EQ(TBoitesEnregistrees::Boites()[0].Texte, QStringLiteral("Le nombre saisi doit être compris entre 1 et 100."));

  // Started undefined and left so: an abandon.
  Ensuite([&] {
    // valeur is 50 by now, yet the last argument makes the field start as undefined and show XXX.
    EXPECT_EQ(Champ()->text(), QStringLiteral("XXX"));
    QTest::keyClick(Champ(), Qt::Key_Return);
  });
  EXPECT_FALSE(SaisirEntier(f.Controle, f.Zone, false, 1, 100, false, true, nullptr, touche, valeur, true));
  EXPECT_EQ(EtatSaisieDynamique(), KSaisieAbandonnee);
}

// By number, the start "abc" is replaced by 49500, and 70000 is refused with a box but still
// handed back in texte. By name, the space of "ht tp" is dropped, and both names are accepted with
// a box.
TEST(Saisies, Ports) {
  TFenetreSaisie f;
  TBoitesEnregistrees boites;
  struct TCas {
    bool ParNom;
    const char* Depart;
    const char* Vu;  // the field's text at the start
    const char* Frappe;
    bool Resultat;
    const char* Texte;
    int Boites;
  };
  const TCas cas[] = {
      {false, "abc", "49500", "", true, "49500", 0},
      {false, "1", "1", "70000", false, "70000", 1},
      {true, "", "", "ht tp", true, "http", 1},
      {true, "", "", "zzz", true, "zzz", 1},
  };
  for (const TCas& c : cas) {
    TBoitesEnregistrees::Boites().clear();
    QString texte = QString::fromLatin1(c.Depart);
    QString vu;
    uint8_t touche = 0;
    Ensuite([&] {
      vu = Champ()->text();
      if (*c.Frappe != 0) QTest::keyClicks(Champ(), QString::fromLatin1(c.Frappe));  // auto-selected: replaces
      QTest::keyClick(Champ(), Qt::Key_Return);
    });
    EXPECT_EQ(SaisirPortDansRectangle(texte, KProtocoleTcp, f.Controle, c.ParNom, touche, f.Zone), c.Resultat) << c.Frappe;
    EXPECT_EQ(vu, QString::fromLatin1(c.Vu));
    EXPECT_EQ(texte, QString::fromLatin1(c.Texte));
    EXPECT_EQ(static_cast<int>(TBoitesEnregistrees::Boites().size()), c.Boites) << c.Frappe;
  }
}

TEST(Saisies, DansUneCellule) {
  TFenetreSaisie f;
  auto* liste = new TQelStringList(&f.Fenetre);
  liste->SetBorderStyle(TBorderStyleListe::bsNone);
  for (int i = 1; i <= 3; ++i) liste->AjouterColonne(QStringLiteral("c%1").arg(i), 60, QString());
  liste->SetRowCount(4);
  liste->setGeometry(0, 0, 250, 110);
  liste->show();
  // CellRect counts from the client area while the field is placed in the list itself, so the
  // client's corner is added before the two are compared.
  const QRect cellule = liste->CellRect(1, 2).translated(liste->RectangleClient().topLeft());
  ASSERT_FALSE(cellule.isEmpty());
  struct TCas {
    const char* Frappe;
    bool Resultat;
  };
  // Leaving a required cell text empty abandons; with a text it accepts.
  for (const TCas& c : {TCas{"", false}, TCas{"ab", true}}) {
    QString texte;
    uint8_t touche = 0;
    QRect vu;
    Ensuite([&] {
      vu = Champ()->geometry();
      EXPECT_EQ(Champ()->parentWidget(), liste);
      QTest::keyClicks(Champ(), QString::fromLatin1(c.Frappe));
      f.Autre->setFocus(Qt::MouseFocusReason);
    });
    EXPECT_EQ(SaisirChaineDansCellule(liste, 1, 2, 20, false, true, nullptr, touche, texte), c.Resultat);
    EXPECT_EQ(vu, cellule);
    EXPECT_EQ(texte, QString::fromLatin1(c.Frappe));
  }
}
