// The translation table, the "CHAINES" and "DRC" readers, the dictionary and the hook of
// LoadResString.

#include "localisation/Traductions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "foundation/kernel/ResourceStrings.h"
#include "localisation/ChainesRessources.h"
#include "localisation/FichierTexte.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/ModuleRcc.h"

namespace {

// A name already held, whatever its case, makes CreerTraduction answer false, and the refused call
// leaves nothing behind: neither "deux" nor the identifier 7 can be found afterwards. An entry is
// reachable by name and by the pair of identifier and second key, and both ways must lead to the
// same object when the pair changes.
TEST(TableTraductions, KeepsTheFirstOfANameWithoutRegardToCaseAndMovesPairs) {
  TTableTraductions t;
  EXPECT_TRUE(t.CreerTraduction(QStringLiteral("Unite_RS_A"), 0, QStringLiteral("un"), {}));
  EXPECT_FALSE(t.CreerTraduction(QStringLiteral("UNITE_rs_a"), 7, QStringLiteral("deux"), {}));
  EXPECT_EQ(t.NombreArticles(), 1);
  EXPECT_EQ(t.ChercherTraduction(7, {}), nullptr);
  TTraduction* a = t.ChercherTraduction(QStringLiteral("unite_rs_a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FValeur, u"un");
  t.ModifierTraduction(*a, 65000, {});
  EXPECT_EQ(t.ChercherTraduction(65000, {}), a);
  t.ModifierTraduction(*a, 65001, QStringLiteral("/m"));
  EXPECT_EQ(t.ChercherTraduction(65000, {}), nullptr);
  EXPECT_EQ(t.ChercherTraduction(65001, QStringLiteral("/m")), a);
  EXPECT_TRUE(t.CreerTraduction(QStringLiteral("Unite_RS_B"), 65002, QStringLiteral("b"), {}));
  // The pair 65001 and "/m" already belongs to the first entry, so the move is refused with
  // EListError instead of taking it over.
  EXPECT_THROW(t.ModifierTraduction(*t.ChercherTraduction(QStringLiteral("Unite_RS_B")), 65001, QStringLiteral("/m")),
               EListError);
}

TEST(Chaines, ReadsEntriesWithEntitiesAndStopsAtAMissingClosingMarker) {
  TTableTraductions t;
  // Four entries go in and two come out: "a_rs_un" repeats the first name in another case, and
  // "A_RS_Trois" has no closing marker, where reading ends without an error. The bare line feed
  // before "suite" is stored as CR LF.
  AnalyserChaines(QStringLiteral("<chaines>\n <chaine cle=\"A_RS_Un\">&lt;un&gt;\nsuite</chaine>\n"
                                 " <chaine cle=\" A_RS_Deux\">&#233;t&amp;&apos;&quot;</chaine>"
                                 " <chaine cle=\"a_rs_un\">encore</chaine>"
                                 " <chaine cle=\"A_RS_Trois\">sans fin"),
                  t);
  EXPECT_EQ(t.NombreArticles(), 2);
  EXPECT_EQ(t.ChercherTraduction(QStringLiteral("A_RS_Un"))->FValeur, u"<un>\r\nsuite");
  ASSERT_NE(t.ChercherTraduction(QStringLiteral(" A_RS_Deux")), nullptr);  // the name is not trimmed
  EXPECT_EQ(t.ChercherTraduction(QStringLiteral(" A_RS_Deux"))->FValeur, u"ét&'\"");
  EXPECT_EQ(t.ChercherTraduction(QStringLiteral("A_RS_Deux")), nullptr);

  TTableTraductions erreur;
  try {
    // There is no root element and no opening "<chaine", yet the first entry is passed and the
    // error arises in the second. Position 20 counts from 1 to the start of the second entry: the
    // first takes 18 characters and the space is the 19th.
    AnalyserChaines(QStringLiteral("cle=\"A\">a</chaine> cle=\"B\">&inconnue;</chaine>"), erreur);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("position 20"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("&inconnue;"))) << e.Message().toStdString();
  }
}

// Doubled backslashes reach the reader as escapes, while the single \t before T puts a real tab
// inside a quoted value. The strings are one with mixed line ends, one that will already have a
// translation, an empty one and one made of escapes.
const QString DrcEssai = QStringLiteral(
    "/*\r\n commentaire\r\n*/\r\n"
    "#define A_RS_Lignes 65535\r\n#define A_RS_Traduite 65534\r\n#define A_RS_Vide 65533\r\n"
    "#define A_RS_Echappements 65532\r\n"
    "STRINGTABLE\r\nBEGIN\r\n"
    "\tA_RS_Lignes,\t\"un\\r\\ndeux\\ntrois\"\r\n"
    "\tA_RS_Traduite,\t\"français\"\r\n"
    "\tA_RS_Vide,\t\"\"\r\n"
    "\tA_RS_Echappements,\t\"\\\"q\\\" \\\\ \\' \tT\"\r\n"
    "END\r\n");

TEST(Drc, ReadsIdentifiersAndValuesWithTheirEscapesAndLineEnds) {
  TTableTraductions t;
  // These two entries play the part of a module read before the DRC and have no number yet.
  // Reading the DRC gives "a_rs_traduite" the identifier 65534 but keeps "translated"; "Locale",
  // which the DRC does not define, stays at 0.
  t.CreerTraduction(QStringLiteral("a_rs_traduite"), 0, QStringLiteral("translated"), {});
  t.CreerTraduction(QStringLiteral("Locale"), 0, QStringLiteral("1036"), {});
  AnalyserDRC(t, DrcEssai, {});
  EXPECT_EQ(t.ChercherTraduction(65535, {})->FValeur, u"un\r\ndeux\r\ntrois");
  EXPECT_EQ(t.ChercherTraduction(65534, {})->FValeur, u"translated");  // the module's, under the DRC identifier
  EXPECT_EQ(t.ChercherTraduction(65533, {}), nullptr);                 // empty and not translated
  EXPECT_EQ(t.ChercherTraduction(65532, {})->FValeur, u"\"q\" \\ ' \tT");
  EXPECT_EQ(t.ChercherTraduction(QStringLiteral("Locale"))->FIdRessource, 0u);

  // A name numbered twice, an identifier that is not a number.
  TTableTraductions doublon;
  // The repeated #define stands after END, so definitions are read beyond the string table too.
  EXPECT_THROW(AnalyserDRC(doublon, DrcEssai + QStringLiteral("#define A_RS_Lignes 65000\r\n"), {}), Exception);
  TTableTraductions entier;
  EXPECT_THROW(AnalyserDRC(entier, QStringLiteral("#define A_RS_X 6x535\r\n"), {}), EConvertError);
}

// The program's own "DRC", as the build wrote it, gives every resource string of the table
// with its French text (line ends made CR LF).
TEST(Drc, TheProgramsDrcHoldsTheWholeTable) {
  TTableTraductions t;
  ChargerDRC(t);
  const auto table = TableChainesRessources();
  ASSERT_GT(table.size(), 100u);
  // A string without text gets no entry, so only the others are counted. The equality after the
  // loop then shows that the table holds nothing beyond them.
  int nonVides = 0;
  for (const auto& c : table) {
    const QString francais = QString::fromUtf8(c.Texte);
    const TTraduction* lue = t.ChercherTraduction(c.Identifiant, {});
    if (francais.isEmpty()) {
      EXPECT_EQ(lue, nullptr) << c.Nom;
      continue;
    }
    ++nonVides;
    ASSERT_NE(lue, nullptr) << c.Nom;
    EXPECT_EQ(lue->FCle, QLatin1String(c.Nom));
    EXPECT_EQ(lue->FValeur, ConvertirFinsDeLigne(francais, TStyleFinLigne::CrLf)) << c.Nom;
    EXPECT_EQ(IdentifiantChaineRessource(c.Nom), c.Identifiant);
    // LoadStr keeps the text's own line ends, unlike the table's value, which is compared after
    // conversion to CR LF.
    EXPECT_EQ(LoadStr(c.Identifiant), francais);
  }
  EXPECT_EQ(t.NombreArticles(), nonVides);
  EXPECT_EQ(table.front().Identifiant, 65535u);
  // An unknown name gives 0 and an unknown number an empty string; neither throws.
  EXPECT_EQ(IdentifiantChaineRessource("Inconnu_RS_Nom"), 0u);
  EXPECT_EQ(LoadStr(1), QString());
  // Identifiant in a TResourceString is the name as text, unlike the numeric Identifiant of the
  // table's rows, so it can be passed here directly.
  EXPECT_EQ(IdentifiantChaineRessource(Traductions_RS_InstallationIncorrecte.Identifiant),
            IdentifiantChaineRessource("Traductions_RS_InstallationIncorrecte"));
}

// A data folder with a Config.lng and its modules; the dictionary and the language service start
// afresh and are dropped at the end.
class Dictionnaire : public ::testing::Test {
 protected:
  // Both are reached through static calls and outlive a test, so a module left by an earlier test
  // could still be active. One test also calls this by hand between its cases.
  void SetUp() override {
    TSingletonDictionnaireTraductions::Reinitialiser();
    TChangementDeLangue::Finaliser();
  }
  // Runs before FDossiers is destroyed, so both are dropped while the module's folder still
  // exists.
  void TearDown() override {
    TSingletonDictionnaireTraductions::Reinitialiser();
    TChangementDeLangue::Finaliser();
  }
  void Ecrire(const QString& nom, const QByteArray& octets) {
    // Opening for writing only empties an existing file, so a later case can replace an earlier
    // content. The local QFile closes on return, which flushes the bytes before the caller loads
    // them.
    QFile f(FDossiers.DossierDonnees() + u'/' + nom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }
  // Supplies the locale entry without which a module is refused, as the "no locale key" case
  // shows, and puts the caller's entries after it.
  static QByteArray Chaines(const QByteArray& entrees) {
    return "<chaines>\r\n <chaine cle=\"ChangementDeLangue_RS_LocaleModuleDeRessources\">1033</chaine>\r\n" + entrees +
           "</chaines>\r\n";
  }
  TDossiersApplicationTemporaires FDossiers;
};

TEST_F(Dictionnaire, LoadResStringGivesTheModulesTranslationAndTheFrenchTextOtherwise) {
  Ecrire(QStringLiteral("Config.lng"), "Defaut=en.rcc\r\n");
  Ecrire(QStringLiteral("en.rcc"),
         ModuleAvecChaines(Chaines("<chaine cle=\"changementdelangue_rs_configlngincorrect\">Wrong Config.lng "
                                   "&amp; co</chaine>")));
  // Has to come before the lookups: it activates the module that Config.lng names, and without an
  // active module LoadResString gives the French text.
  VerifierModuleDeRessources();
  EXPECT_EQ(LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect), u"Wrong Config.lng & co");
  EXPECT_EQ(LoadResString(ChangementDeLangue_RS_Chargement_S), u"Chargement de %s");  // not translated
  static constexpr TResourceString inconnue{"Essai_RS_Inconnue", "texte français"};  // the program numbers it not
  EXPECT_EQ(LoadResString(inconnue), u"texte français");
  auto dictionnaire = TSingletonDictionnaireTraductions::GetDictionnaire();
  ASSERT_TRUE(dictionnaire);
  EXPECT_EQ(dictionnaire->TraduireParCle(QLatin1String(CleLocaleModuleDeRessources)), u"1033");
  EXPECT_EQ(dictionnaire->TraduireParCle(QStringLiteral("Absente")), QString());

  // Another thread gets the French text.
  QString ailleurs;
  // The lambda writes to a local of the test by reference, so wait() must return before that local
  // is read and before the thread object is deleted.
  QThread* fil = QThread::create([&] { ailleurs = LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect); });
  fil->start();
  fil->wait();
  delete fil;
  EXPECT_EQ(ailleurs, u"Fichier Config.lng incorrect");

  struct TMajuscules : TObjetInterfacable, IPersonnalisationTraductions {
    KR_INTERFACES(TObjetInterfacable, IPersonnalisationTraductions)
    void PersonnaliserTraduction(QString& AValeur) override { AValeur = AValeur.toUpper(); }
  } majuscules;
  // The visitor receives values by reference and edits them in place. The change is kept, so the
  // next LoadResString returns upper case.
  dictionnaire->PersonnaliserTraductions(majuscules);
  EXPECT_EQ(LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect), u"WRONG CONFIG.LNG & CO");
}

TEST_F(Dictionnaire, WithoutAnActiveModuleTheInstallationIsRefused) {
  struct TCas {
    const char* Nom;
    QByteArray ConfigLng;
    QByteArray Module;
  };
  const QByteArray valide = ModuleAvecChaines(Chaines(""));
  QByteArray tronque = valide;
  tronque.chop(10);
  // An empty ConfigLng means that the file is left out. The cases fail at different stages, from
  // finding Config.lng to reading the entries, but must all end in the same message. &#70000; lies
  // above 65535, the largest value of one UTF-16 unit.
  const TCas cas[] = {
      {"no Config.lng", {}, valide},
      {"no matching line", "fr=m.rcc\r\n", valide},
      {"module absent", "Defaut=autre.rcc\r\n", valide},
      {"no locale key", "Defaut=m.rcc\r\n", ModuleAvecChaines("<chaine cle=\"A\">a</chaine>")},
      {"no CHAINES", "Defaut=m.rcc\r\n", ConstruireModuleRcc({{QStringLiteral("RCDATA/AUTRE"), "x"}})},
      {"entity error", "Defaut=m.rcc\r\n", ModuleAvecChaines(Chaines("<chaine cle=\"A\">&#70000;</chaine>"))},
      {"module failing the check", "Defaut=m.rcc\r\n", tronque},
  };
  for (const TCas& c : cas) {
    // The framework calls SetUp once per test, so it is repeated here to start each case without a
    // dictionary or language service from the one before.
    SetUp();
    // m.rcc is overwritten in each pass, but Config.lng is written only when the case has one, so
    // a leftover must go.
    QFile::remove(FDossiers.DossierDonnees() + QStringLiteral("/Config.lng"));
    if (!c.ConfigLng.isEmpty()) Ecrire(QStringLiteral("Config.lng"), c.ConfigLng);
    Ecrire(QStringLiteral("m.rcc"), c.Module);
    try {
      VerifierModuleDeRessources();
      ADD_FAILURE() << c.Nom;
    } catch (const Exception& e) {
      // The message names the folder it searched.
      EXPECT_EQ(e.Message(), QStringLiteral("Installation incorrecte : impossible de charger le module de ressources.\r\n"
                                            "Dossier cherché : %1/ (Config.lng et le module qu'il nomme)")
                                 .arg(QDir::toNativeSeparators(QDir::cleanPath(FDossiers.DossierDonnees()))))
          << c.Nom;
    }
    EXPECT_EQ(LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect), u"Fichier Config.lng incorrect") << c.Nom;
  }
}

// A listener that vetoes or accepts, and counts what it is told.
struct TEcouteur : TObjetInterfacable, INotifiableChangementDeLangue {
  explicit TEcouteur(bool accepter) : FAccepter(accepter) {}
  KR_INTERFACES(TObjetInterfacable, INotifiableChangementDeLangue)
  bool AvantChangementModule(const THandleModule&) override {
    // Counted before the answer is given, so a listener that vetoes also shows that it was asked.
    ++Avant;
    return FAccepter;
  }
  void ApresChangementModule(const THandleModule&) override { ++Apres; }
  bool FAccepter;
  int Avant = 0, Apres = 0;
};

TEST_F(Dictionnaire, AVetoKeepsTheAttachedModuleAndTheDictionaryVetoesAModuleWithoutEntries) {
  Ecrire(QStringLiteral("Config.lng"), "Defaut=en.rcc\r\n");
  Ecrire(QStringLiteral("en.rcc"),
         ModuleAvecChaines(Chaines("<chaine cle=\"ChangementDeLangue_RS_ConfigLngIncorrect\">en</chaine>")));
  Ecrire(QStringLiteral("de.rcc"),
         ModuleAvecChaines(Chaines("<chaine cle=\"ChangementDeLangue_RS_ConfigLngIncorrect\">de</chaine>")));
  Ecrire(QStringLiteral("vide.rcc"), ModuleAvecChaines("rien"));
  VerifierModuleDeRessources();  // the start-up load is not offered to the dictionary
  const THandleModule avant = TChangementDeLangue::ModuleDeRessources();
  ASSERT_FALSE(avant.isEmpty());
  EXPECT_TRUE(QFile::exists(TChangementDeLangue::CheminRessourceModule(QStringLiteral("RCDATA/CHAINES"))));

  // The test relies on the order of registration: accepte is asked first, refuse stops the round
  // and dernier is not reached. None is told of a change afterwards, not even accepte, which had
  // agreed.
  const IPtr<TEcouteur> accepte(Creer<TEcouteur>(true)), refuse(Creer<TEcouteur>(false)), dernier(Creer<TEcouteur>(true));
  ASSERT_TRUE(TChangementDeLangue::EnregistrerNotifiable(accepte));
  ASSERT_TRUE(TChangementDeLangue::EnregistrerNotifiable(refuse));
  ASSERT_TRUE(TChangementDeLangue::EnregistrerNotifiable(dernier));
  const QString de = FDossiers.DossierDonnees() + QStringLiteral("/de.rcc");
  EXPECT_FALSE(TChangementDeLangue::ChargerModuleDeRessources(de, nullptr));
  EXPECT_EQ(accepte->Avant, 1);
  EXPECT_EQ(refuse->Avant, 1);
  EXPECT_EQ(dernier->Avant, 0);
  EXPECT_EQ(accepte->Apres + refuse->Apres + dernier->Apres, 0);
  EXPECT_EQ(TChangementDeLangue::ModuleDeRessources(), avant);
  EXPECT_EQ(LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect), u"en");

  EXPECT_TRUE(TChangementDeLangue::DesenregistrerNotifiable(refuse));
  EXPECT_FALSE(TChangementDeLangue::DesenregistrerNotifiable(refuse));
  // The dictionary itself vetoes a module whose "CHAINES" gives nothing.
  EXPECT_FALSE(TChangementDeLangue::ChargerModuleDeRessources(FDossiers.DossierDonnees() + QStringLiteral("/vide.rcc"),
                                                              nullptr));
  EXPECT_EQ(TChangementDeLangue::ModuleDeRessources(), avant);

  EXPECT_TRUE(TChangementDeLangue::ChargerModuleDeRessources(de, nullptr));
  EXPECT_EQ(dernier->Apres, 1);
  const THandleModule apres = TChangementDeLangue::ModuleDeRessources();
  EXPECT_NE(apres, avant);
  // The handle serves as a root under Qt's ":" resource prefix, so the old module's path can be
  // tested directly and must no longer resolve.
  EXPECT_FALSE(QFile::exists(u':' + avant + QStringLiteral("/RCDATA/CHAINES")));  // the previous one unloaded
  EXPECT_EQ(LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect), u"de");
}

}  // namespace
