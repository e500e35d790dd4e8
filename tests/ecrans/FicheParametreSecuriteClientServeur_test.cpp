// The security-parameters page over the real security service (its settings text stored as the
// page gives it), as real widgets on the offscreen platform at a manual clock: loading,
// applying, the in-place range input, deletion, the level texts and the refusals.
#include "ecrans/FicheParametreSecuriteClientServeur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <functional>
#include <vector>

#include "communication/security/ParametreSecuriteClientServeur.h"
#include "ecrans/FichePanneauControleSecuriteClientServeur.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "ComposantEssai.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"
#include "support/ServeurTemoin.h"
#include "support/ui/Captures.h"
#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/controls/KrbsSkinTabs.h"
#include "ui/fenetres/KrGroupBox.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/saisie/I_Saisies.h"

namespace {

// Drives the security page through its own widgets and methods, then compares what the lists show,
// the text TexteParametres() builds and the text the service holds. The fixture registers the
// service and a witness server before a page exists; Ouvrir puts a text in the service and builds
// the page on it, and Stocke reads the service back. Message boxes go to one shared list through a
// replaced hook. Typed input is queued by Frapper before the call that opens the input. The sample
// text has the exact order and separators the page writes, so tests can compare whole strings.
const QString TexteExemple = QStringLiteral(
    "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
    "IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdresseControlee:ParametreSecuriteClientServeur_Aucune;;");
// Both address fields are empty and the last field is AdresseClient: this form stands for a ticked
// check box, not for a row of a list. The same empty addresses with Aucune as last field are
// refused as a broken range.
const QString InterdictionHttp = QStringLiteral(
    "IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:ParametreSecuriteClientServeur_AdresseClient;");

// Records the message boxes for the life of the object.
class TBoitesEnregistrees {
 public:
  // Keeps the hook found on entry and empties the shared list, so a test starts with no text left
  // by an earlier one.
  TBoitesEnregistrees() : FAvant(CrochetAfficherMessage) {
    Textes().clear();
    // Answers MR_Ok at once, so the code that asked for the box goes on without anybody clicking.
    CrochetAfficherMessage = [](bool, const QString& t, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                                int32_t, int32_t, int32_t, bool) {
      Textes().append(t);
      return MR_Ok;
    };
  }
  // Puts back the hook that was there before, so tests that follow do not write into this list.
  ~TBoitesEnregistrees() { CrochetAfficherMessage = FAvant; }
  // A copy would restore the hook at its own destruction, while the first object is still meant to
  // be recording.
  TBoitesEnregistrees(const TBoitesEnregistrees&) = delete;
  TBoitesEnregistrees& operator=(const TBoitesEnregistrees&) = delete;
  // A single list shared by all instances. It grows with each box, so a test either counts the
  // running total or clears the list before the step it checks.
  static QStringList& Textes() {
    static QStringList t;
    return t;
  }

 private:
  TypeAfficherMessage FAvant;
};

// Gives null when the current dynamic input is not a QLineEdit, which Frapper checks before
// typing.
QLineEdit* ChampSecurite() { return dynamic_cast<QLineEdit*>(ControleDynamiqueSaisie()); }

// Types the texts into the inputs that follow one another, each ended by Enter.
void Frapper(std::vector<QString> ATextes) {
  // Ends the chain: each queued step removes one text and calls Frapper with the rest, until none
  // is left.
  if (ATextes.empty()) return;
  // Call Frapper before the method that opens the input. The typing is only queued here and runs
  // once an event loop turns, when the input is open; typing directly would find no field yet.
  QMetaObject::invokeMethod(
      qApp,
      [textes = std::move(ATextes)]() mutable {
        QLineEdit* champ = ChampSecurite();
        ASSERT_NE(champ, nullptr);
        champ->setText(textes.front());
        textes.erase(textes.begin());
        Frapper(textes);  // queued: runs in the next input's loop
        // Comes last because Enter can open the next input before this call returns; the step that
        // types into that one must already be in the queue.
        QTest::keyClick(champ, Qt::Key_Return);
      },
      Qt::QueuedConnection);
}

// Fixture that holds everything a page needs. Members are built in declaration order before the
// constructor body runs, so the clock, the logs and the service already exist when the extensions
// are registered.
class PageParametreSecurite : public ::testing::Test {
 protected:
  PageParametreSecurite() {
    // Fixes the language conventions, so results do not depend on the locale of the machine that
    // runs the tests.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TSingletonDictionnaireExtensions::AjouterExtension(IAdminParametresSecuriteClientServeur::IID,
                                                       IPtr<IAdminParametresSecuriteClientServeur>(Securite.get()));
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(&Serveur));
  }
  // The page goes first, while the extensions it may still use are registered. The extensions are
  // removed before the members they point to are destroyed, and the locale comes back last.
  ~PageParametreSecurite() override {
    Page.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
    QLocale::setDefault(FLocale);
  }

  // Writes the text straight into the service's field without going through SetParametres, so a
  // test that checks what the service applies calls SetParametres itself first. The reference
  // returned is valid until the next Ouvrir or Page.reset().
  TFicheParametreSecuriteClientServeur& Ouvrir(const QString& texte) {
    Securite->Parametres = texte;
    // The new page is built before the assignment destroys the old one. Tests that open several
    // pages in turn therefore reset Page first, so that two pages never live together.
    Page = std::make_unique<TFicheParametreSecuriteClientServeur>();
    Page->show();
    QApplication::setActiveWindow(Page.get());
    return *Page;
  }
  // Reads through the service's own getter, so the tests see what was really stored rather than
  // what the page believes it sent.
  QString Stocke() {
    QString t;
    Securite->GetParametres(t);
    return t;
  }
  bool Gras(QLabel* l) { return l->font().bold(); }

  // Default-constructed, so it takes the default locale in force before the constructor body
  // changes it; the destructor restores that value.
  QLocale FLocale;
  THorlogeManuelleInstallee Horloge{QDateTime(QDate(2026, 3, 5), QTime(8, 0))};
  TJournauxFauxInstalles Journaux;
  IPtr<TParametreSecuriteClientServeur> Securite{
      Creer<TParametreSecuriteClientServeur>(IPtr<IPersistanceParametresApplicatif>())};
  TServeurTemoin Serveur;
  TComposantEssaiInstalle Information{QStringLiteral("SERVEUR")};
  std::unique_ptr<TFicheParametreSecuriteClientServeur> Page;
};

}  // namespace

TEST_F(PageParametreSecurite, LoadsShowsAndAppliesTheSameTextBack) {
  auto& p = Ouvrir(TexteExemple);
  EXPECT_EQ(p.TrackBarNiveauSecurite->value(), 4);
  EXPECT_TRUE(Gras(p.QelPanelTexteNiveauEleve));
  EXPECT_FALSE(Gras(p.QelPanelTexteNiveauMoyen));
  EXPECT_EQ(p.QelPanelTexteNiveauEleve->text(), QStringLiteral("Élevé"));
  EXPECT_TRUE(p.RadioButtonadresseautorisation->Checked());
  EXPECT_FALSE(p.RadioButtonadresseinterdiction->Checked());
  EXPECT_TRUE(p.GroupBoxadressevelimarnet->CBChecked());
  // The list's kind follows the radio buttons: 2 when managed by authorisation, as here, and 4
  // when managed by interdiction. Only rules of the current kind are shown in it.
  EXPECT_EQ(p.Tag(p.QelStringListAdresseInterditeCLient), 2);
  EXPECT_EQ(p.NombreRegles(p.QelStringListAdresseInterditeCLient), 1);
  // These address lists have two rows more than they have rules: one rule gives 3 rows, two rules
  // give 4. The first rule is on row 1.
  EXPECT_EQ(p.QelStringListAdresseInterditeCLient->Liste()->RowCount(), 3);
  // TColor holds red in the low byte and blue in the high one: 0x008000 is green, 0x0000FF red and
  // 0xFF0000 blue.
  EXPECT_EQ(p.CouleurListe(p.QelStringListAdresseInterditeCLient), TColor{0x008000});
  ASSERT_NE(p.RegleDeLigne(p.QelStringListAdresseInterditeCLient, 1), nullptr);
  EXPECT_EQ(p.RegleDeLigne(p.QelStringListAdresseInterditeCLient, 1)->IP2, QStringLiteral("10.0.0.9"));
  EXPECT_EQ(p.NombreRegles(p.QelStringListAdressesPrivilegieesClient), 0);
  EXPECT_EQ(p.QelPanelTitre->Caption(), QStringLiteral(" Paramètres de sécurité"));
  EXPECT_EQ(p.QelPanelTitre->IdentifiantAide(), QStringLiteral("MFicheParametresSecurite"));
  EXPECT_TRUE(p.TrackBarNiveauSecurite->isEnabled());
  EXPECT_TRUE(p.LabelautoriserRelais->isVisibleTo(&p));
  // The list names its columns and titles.
  EXPECT_EQ(p.QelStringListAdresseInterditeCLient->Liste()->NomColonne(1), QStringLiteral("ColIp1"));
  EXPECT_EQ(p.QelStringListAdresseInterditeCLient->Liste()->LargeurColonne(2), 100);
  EnregistrerCapture(p, QStringLiteral("page_parametres_securite"));

  // Reading then writing must be lossless: the text rebuilt from the widgets and the rule table
  // equals the loaded one character for character.
  EXPECT_EQ(p.TexteParametres(), TexteExemple);
  p.ChangerLeNiveauDeSecurite();  // an apply with nothing changed
  EXPECT_EQ(Stocke(), TexteExemple);

  // Ticking the web-publication interdiction adds its entry before the closing ";".
  p.CheckBoxVelimarNetInterdireClient->Click();
  // The sample ends with ";;", the first closing the last entry and the second closing the text.
  // chopped(1) removes the second, the new entry brings its own ";", and the final one is added
  // back.
  EXPECT_EQ(Stocke(), TexteExemple.chopped(1) + InterdictionHttp + u';');
  // Unticking the filtering greys the application lists.
  p.GroupBoxadressevelimarnet->CaseTitre()->Click();
  EXPECT_FALSE(p.GroupBoxadressevelimarnet->CBChecked());
  EXPECT_TRUE(Stocke().contains(QStringLiteral("BOOLEAN:FiltrageDesApplications:0;")));
  // Grey replaces the list's own colour while filtering is off, and the list is disabled as well.
  EXPECT_EQ(p.CouleurListe(p.QelStringListSaisissezIPPosteNet), TColor{0x808080});
  EXPECT_FALSE(p.QelStringListSaisissezIPPosteNet->isEnabled());
  // "Par interdiction" turns the controlled list red, its kind 4: the range of kind 2 leaves it.
  p.RadioButtonadresseinterdiction->Click();
  EXPECT_EQ(p.Tag(p.QelStringListAdresseInterditeCLient), 4);
  EXPECT_EQ(p.CouleurListe(p.QelStringListAdresseInterditeCLient), TColor{0x0000FF});
  EXPECT_EQ(p.NombreRegles(p.QelStringListAdresseInterditeCLient), 0);
  EXPECT_TRUE(Stocke().contains(QStringLiteral("BOOLEAN:GererParInterdiction:1;")));
}

TEST_F(PageParametreSecurite, RangeInputCreatesRefusesInvalidAndDuplicateRanges) {
  // Must exist before the first input, otherwise a refusal would open a real message box.
  TBoitesEnregistrees boites;
  auto& p = Ouvrir(TexteExemple);
  TKrSkinListe* liste = p.QelStringListAdressesPrivilegieesClient;

  // An incomplete address: the box, nothing stored.
  Frapper({QStringLiteral("10.0.0")});
  p.SaisirAdresse(liste, 0, 1);
  // Comparing the whole list also proves that exactly one box was shown.
  EXPECT_EQ(boites.Textes(), QStringList{QStringLiteral("Adresse invalide")});
  EXPECT_EQ(p.NombreRegles(liste), 0);
  // A refused first address must not stay pending, or the next input would be taken for the end of
  // a range.
  EXPECT_TRUE(p.PremiereAdresseEnCours().isEmpty());
  EXPECT_EQ(Stocke(), TexteExemple);

  // First then last address: one blue range, applied.
  Frapper({QStringLiteral(" 192.168.1.1"), QStringLiteral("192.168.1.20")});
  p.SaisirAdresse(liste, 0, 1);
  ASSERT_EQ(p.NombreRegles(liste), 1);
  EXPECT_EQ(p.RegleDeLigne(liste, 1)->IP1, QStringLiteral("192.168.1.1"));
  EXPECT_EQ(p.RegleDeLigne(liste, 1)->IP2, QStringLiteral("192.168.1.20"));
  EXPECT_EQ(liste->Liste()->RowCount(), 3);
  EXPECT_EQ(p.CouleurListe(liste), TColor{0xFF0000});
  EXPECT_TRUE(Stocke().contains(QStringLiteral(
      "IP:192.168.1.1:192.168.1.20:ParametreSecuriteClientServeur_AdressePrivilegiee:ParametreSecuriteClientServeur_Aucune;")))
      << Stocke().toStdString();
  // The closing ";" is still last, so the new entry was inserted before it and not appended after
  // the end.
  EXPECT_TRUE(Stocke().endsWith(QStringLiteral(";;")));

  // The same range again: refused with a box, nothing raised, nothing changed.
  const QString avant = Stocke();
  Frapper({QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.20")});
  EXPECT_NO_THROW(p.SaisirAdresse(liste, 0, 2));
  EXPECT_EQ(p.NombreRegles(liste), 1);
  EXPECT_EQ(Stocke(), avant);
  // The list was not cleared: one box for the incomplete address plus one for the duplicate makes
  // 2.
  ASSERT_EQ(boites.Textes().size(), 2);
  EXPECT_EQ(boites.Textes().last(), QStringLiteral("Cette plage d'adresses existe déjà"));
  // An invalid last address clears the pending first one.
  Frapper({QStringLiteral("192.168.2.1"), QStringLiteral("192.168.2.300")});
  p.SaisirAdresse(liste, 0, 1);
  EXPECT_EQ(boites.Textes().size(), 3);
  EXPECT_TRUE(p.PremiereAdresseEnCours().isEmpty());
  EXPECT_EQ(p.NombreRegles(liste), 1);
}

TEST_F(PageParametreSecurite, DeletingRowOneRemovesTheRuleShownOnRowOne) {
  // The client interdiction is placed first on purpose. It is in the rule table but has no row, so
  // row numbers and table positions differ by one: row 1 is the second rule. Deleting by table
  // position would remove the interdiction instead of 10.0.0.1.
  auto& p = Ouvrir(QStringLiteral(
      "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;") +
                   InterdictionHttp +
                   QStringLiteral("IP:10.0.0.1:10.0.0.2:ParametreSecuriteClientServeur_AdresseServeurHttp:"
                                  "ParametreSecuriteClientServeur_Aucune;"
                                  "IP:10.0.0.3:10.0.0.4:ParametreSecuriteClientServeur_AdresseServeurHttp:"
                                  "ParametreSecuriteClientServeur_Aucune;;"));
  TKrSkinListe* liste = p.QelStringListSaisissezIPPosteNet;
  EXPECT_TRUE(p.CheckBoxVelimarNetInterdireClient->Checked());
  ASSERT_EQ(p.NombreRegles(liste), 2);  // the client interdiction is no row
  EXPECT_EQ(liste->Liste()->RowCount(), 4);
  EXPECT_EQ(p.RegleDeLigne(liste, 1)->IP1, QStringLiteral("10.0.0.1"));
  // Deletion works on the list's selected rows, so the row is selected first, as a user would do.
  liste->Liste()->AjouterLigneSelection(1);
  p.SurSuppression(liste);
  ASSERT_EQ(p.NombreRegles(liste), 1);
  // The remaining rule moves up to row 1, so a row number obtained before a deletion no longer
  // names the same rule.
  EXPECT_EQ(p.RegleDeLigne(liste, 1)->IP1, QStringLiteral("10.0.0.3"));
  // The selection is emptied too; a row still selected would now name the rule that moved up, and
  // a second deletion would remove it.
  EXPECT_EQ(liste->Liste()->NombreSelectionnees(), 0);
  EXPECT_FALSE(Stocke().contains(QStringLiteral("10.0.0.1")));
  EXPECT_TRUE(Stocke().contains(InterdictionHttp));
  EXPECT_TRUE(Stocke().contains(QStringLiteral("10.0.0.3")));
}

TEST_F(PageParametreSecurite, RefusedTextsLeaveTheDefaultsAndApplyNothing) {
  // Each text breaks one rule: wrong or absent version, level outside 1 to 4 or not a number, or a
  // Boolean that is not an integer. The last one has a valid level and range before a bad level,
  // so a partly read text must be dropped whole.
  for (const QString& texte :
       {QStringLiteral("version 2.0;NiveauSecurite:4;"), QStringLiteral(""), QStringLiteral("NiveauSecurite:4;"),
        QStringLiteral("version 1.0;NiveauSecurite:7;BOOLEAN:FiltrageDesApplications:1;"),
        QStringLiteral("version 1.0;NiveauSecurite:0;"), QStringLiteral("version 1.0;NiveauSecurite:x;"),
        QStringLiteral("version 1.0;BOOLEAN:FiltrageDesApplications:oui;NiveauSecurite:4;"),
        QStringLiteral("version 1.0;NiveauSecurite:4;IP:10.0.0.1:10.0.0.2:ParametreSecuriteClientServeur_"
                       "AdressePrivilegiee:ParametreSecuriteClientServeur_Aucune;NiveauSecurite:9;")}) {
    auto& p = Ouvrir(texte);
    // The defaults are level 3, management by interdiction, filtering off and no rule. Level 4 in
    // several of these texts differs from the default, so a value kept by mistake would show.
    EXPECT_EQ(p.TrackBarNiveauSecurite->value(), 3) << texte.toStdString();
    EXPECT_TRUE(p.RadioButtonadresseinterdiction->Checked());
    EXPECT_FALSE(p.GroupBoxadressevelimarnet->CBChecked());
    EXPECT_EQ(p.Table().NbArticles(), 0u) << texte.toStdString();
    // Opening the page on a refused text must not write the defaults over it; the stored text
    // stays as it was.
    EXPECT_EQ(Stocke(), texte);
    Page.reset();
  }
}

TEST_F(PageParametreSecurite, LevelTextsAndControlsWhileTheRelayRuns) {
  struct TCas {
    int Niveau;
    const char* Titre;
    const char* Identifiants;
    const char* Journal;
    const char* Limitation;
  };
  // Expected wording by level. The strings are plain UTF-8 bytes, hence fromUtf8 in the
  // comparisons. Going from level 2 to 3 lowers the tries from 5 to 3 and the UDP limit from 200
  // to 100; level 4 lengthens the block to 5 minutes and halves the limit to 50.
  const TCas cas[] = {
      {1, "Désactivé", "Aucune protection des identifiants et mots de passe",
       "Aucune journalisation de la saturation du serveur",
       "Aucune protection contre les tentatives de saturation du serveur (dénis de service)"},
      {2, "Niveau faible",
       "Protection des identifiants et mot de passe des utilisateurs (1 minute de blocage après 5 essais)",
       "Journalisation de la saturation du serveur et de la liste des dernières connexions toutes les 30 minutes",
       "Limitation du nombre de tentatives de connexion UDP par seconde (200)"},
      {3, "Niveau moyen",
       "Protection des identifiants et mot de passe des utilisateurs (1 minute de blocage après 3 essais)",
       "Journalisation de la saturation du serveur et de la liste des dernières connexions toutes les 30 minutes",
       "Limitation du nombre de tentatives de connexion UDP par seconde (100)"},
      {4, "Niveau élevé",
       "Protection des identifiants et mot de passe des utilisateurs (5 minutes de blocage après 3 essais)",
       "Journalisation de la saturation du serveur et de la liste des dernières connexions toutes les 10 minutes",
       "Limitation du nombre de tentatives de connexion UDP par seconde (50)"}};
  auto& p = Ouvrir(TexteExemple);
  for (const TCas& c : cas) {
    // The page opens at level 4, so the sequence 1, 2, 3, 4 changes the value at each step, the
    // last one included. Setting the value is enough to apply it: the stored text is checked with
    // no explicit call to ChangerLeNiveauDeSecurite.
    p.TrackBarNiveauSecurite->setValue(c.Niveau);
    EXPECT_EQ(p.LabelTitreTexteNiveauSecurite->text(), QString::fromUtf8(c.Titre));
    EXPECT_EQ(p.LabelProtectionDesIdentifiants->text(), QStringLiteral("- ") + QString::fromUtf8(c.Identifiants));
    EXPECT_EQ(p.LabeljournalisationSaturation->text(), QStringLiteral("- ") + QString::fromUtf8(c.Journal));
    EXPECT_EQ(p.LabelLimitationDuNombreDeTentative->text(), QStringLiteral("- ") + QString::fromUtf8(c.Limitation));
    EXPECT_TRUE(Stocke().startsWith(QStringLiteral("version 1.0;NiveauSecurite:%1;").arg(c.Niveau)));
    // The label of the disabled level turns red only while that level is chosen, and returns to
    // black at the others.
    EXPECT_EQ(p.QelPanelTexteNiveauDesactive->palette().color(QPalette::WindowText),
              c.Niveau == 1 ? QColor(255, 0, 0) : QColor(0, 0, 0));
  }
  // A level above 4 gives an empty title.
  EXPECT_TRUE(p.TextesNiveau(5).Titre.isEmpty());
  Page.reset();

  // While the relay runs nothing on the first tab nor the level can change.
  Serveur.Actif = true;
  Information.SetComposant(QStringLiteral("RELAIS"));
  auto& actif = Ouvrir(TexteExemple);
  EXPECT_FALSE(actif.TrackBarNiveauSecurite->isEnabled());
  EXPECT_FALSE(actif.QelStringListAdressesPrivilegieesClient->isEnabled());
  EXPECT_FALSE(actif.RadioButtonadresseautorisation->isEnabled());
  // On the relay the relay row is hidden and the help is the relay's.
  EXPECT_FALSE(actif.LabelautoriserRelais->isVisibleTo(&actif));
  EXPECT_FALSE(actif.QelStringListSaisissezIPPosteRelais->isVisibleTo(&actif));
  EXPECT_FALSE(actif.CheckBoxRelaisInterdireClient->isVisibleTo(&actif));
  EXPECT_EQ(actif.QelPanelTitre->IdentifiantAide(), QStringLiteral("MFicheParametreSecuriteRelais"));
}

TEST_F(PageParametreSecurite, ConnectionsTabFillsTheControlPanel) {
  TClassBlackListageClientServeur b;
  TClassLimitationDemandeDePresence l;
  // Gives the service the two local objects it works with; the event recorded next in the first
  // one is what the control panel will show.
  Securite->Initialiser(&b, &l);
  b.EnregistrerResultatEvenement(QStringLiteral("Identification"), QStringLiteral("10.0.0.5"), QString(), true,
                                 QStringLiteral("essai"));
  auto& p = Ouvrir(TexteExemple);
  // Selects the tab, then calls the change handler directly, so the checks do not depend on how
  // the tab control notifies the page.
  p.PageControlSecurite->SetActivePageIndex(1);
  p.PageControlSecuriteChange();
  EXPECT_FALSE(p.GroupBoxNiveauSecurite->isVisibleTo(&p));
  EXPECT_FALSE(p.QelPanelTitre->BoutonAide());
  // The level shown by the panel is the 4 of the loaded text.
  EXPECT_EQ(p.PanneauControle->NiveauSecurite(), 4);
  EXPECT_EQ(p.PanneauControle->TexteCelluleAdresse(1, QStringLiteral("ColPosteconnecteIP")), QStringLiteral("10.0.0.5"));
  // The panel's refresh reads the service again.
  b.EnregistrerResultatEvenement(QStringLiteral("Identification"), QStringLiteral("10.0.0.6"), QString(), true,
                                 QStringLiteral("essai"));
  // The second address was recorded after the panel was filled, so it can only appear through this
  // refresh. Two addresses give 3 rows here.
  p.PanneauControle->QelSpeedButtonRafraichirClick();
  EXPECT_EQ(p.PanneauControle->QelSortedStringListIPPosteConnecte->Liste()->RowCount(), 3);
  p.PageControlSecurite->SetActivePageIndex(0);
  p.PageControlSecuriteChange();
  EXPECT_TRUE(p.GroupBoxNiveauSecurite->isVisibleTo(&p));
  EXPECT_TRUE(p.QelPanelTitre->BoutonAide());
  // The order matters: the page goes first, then the service lets go of the two local objects,
  // which are destroyed at the end of this test while the service lives on in the fixture.
  Page.reset();
  Securite->Initialiser(nullptr, nullptr);
}

// Addresses typed with leading zeros are decimal: 010.000.000.001 is 10.0.0.1, never the octal
// 8.0.0.1; what is not four decimal parts is refused with the box, never stored as another
// address.
TEST_F(PageParametreSecurite, TypedAddressesAreDecimalOrRefused) {
  TBoitesEnregistrees boites;
  auto& p = Ouvrir(TexteExemple);
  TKrSkinListe* liste = p.QelStringListAdressesPrivilegieesClient;
  Frapper({QStringLiteral("010.000.000.001"), QStringLiteral("010.000.000.010")});
  p.SaisirAdresse(liste, 0, 1);
  EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'|').toStdString();
  ASSERT_EQ(p.NombreRegles(liste), 1);
  EXPECT_EQ(p.RegleDeLigne(liste, 1)->IP1, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(p.RegleDeLigne(liste, 1)->IP2, QStringLiteral("10.0.0.10"));
  EXPECT_TRUE(Stocke().contains(QStringLiteral("IP:10.0.0.1:10.0.0.10:ParametreSecuriteClientServeur_AdressePrivilegiee:")))
      << Stocke().toStdString();
  const QString avant = Stocke();
  for (const QString& hostile : {QStringLiteral("0x0a.0.0.1"), QStringLiteral("167772161"), QStringLiteral("10.0.0.08x"),
                                 QStringLiteral("10.0.1"), QStringLiteral("1.2.3.4.5")}) {
    // Cleared at each turn, so the comparison below proves one box for this text alone.
    boites.Textes().clear();
    Frapper({hostile});
    p.SaisirAdresse(liste, 0, 1);
    EXPECT_EQ(boites.Textes(), QStringList{QStringLiteral("Adresse invalide")}) << hostile.toStdString();
    EXPECT_EQ(Stocke(), avant) << hostile.toStdString();
  }
  // The same range typed with other zeros is the range already there: refused with a box.
  boites.Textes().clear();
  Frapper({QStringLiteral("10.0.0.001"), QStringLiteral("10.00.0.10")});
  p.SaisirAdresse(liste, 0, 1);
  EXPECT_EQ(boites.Textes(), QStringList{QStringLiteral("Cette plage d'adresses existe déjà")});
  EXPECT_EQ(p.NombreRegles(liste), 1);
  EXPECT_EQ(Stocke(), avant);
}

// Hostile settings texts: each rule is either the right stored rule (shown by the page and
// applied by the service alike) or named in a box and neither shown nor applied.
TEST_F(PageParametreSecurite, HostileRulesAreReadDecimalOrNamedInABox) {
  TBoitesEnregistrees boites;
  TClassBlackListageClientServeur b;
  TClassLimitationDemandeDePresence l;
  Securite->Initialiser(&b, &l);
  const QString entete = QStringLiteral(
      "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;");
  const QString zeros = QStringLiteral(
      "IP:010.000.000.001:010.000.000.009:ParametreSecuriteClientServeur_AdresseServeurHttp:"
      "ParametreSecuriteClientServeur_Aucune;");
  // In order: no first address, no last address, two entries with neither address and Aucune
  // instead of AdresseClient, and a hexadecimal first part. They carry no ";" of their own,
  // because join adds the separators and the box must name each entry as written.
  const QStringList refusees = {
      QStringLiteral("IP::10.0.0.5:ParametreSecuriteClientServeur_AdressePrivilegiee:ParametreSecuriteClientServeur_Aucune"),
      QStringLiteral("IP:10.0.0.7::ParametreSecuriteClientServeur_AdresseInderdite:ParametreSecuriteClientServeur_Aucune"),
      QStringLiteral("IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:ParametreSecuriteClientServeur_Aucune"),
      QStringLiteral("IP:::ParametreSecuriteClientServeur_AdresseRelais:ParametreSecuriteClientServeur_Aucune"),
      QStringLiteral("IP:0x0a.0.0.1:10.0.0.2:ParametreSecuriteClientServeur_AdressePrivilegiee:"
                     "ParametreSecuriteClientServeur_Aucune")};
  const QString texte = entete + zeros + refusees.join(u';') + QStringLiteral(";;");
  // Goes through the setter so that the service parses the text and fills the list given to
  // Initialiser; Ouvrir alone would only store it.
  Securite->SetParametres(texte);
  // The service applies the decimal range and nothing in place of the refused ones.
  EXPECT_TRUE(b.EstUneIPServeurHttpAutorise(QStringLiteral("10.0.0.5")));
  EXPECT_FALSE(b.EstUneIPServeurHttpAutorise(QStringLiteral("8.0.0.5")));

  auto& p = Ouvrir(texte);
  // One box gathers the five refused rules, and the count covers the service's reading as well as
  // the page's.
  ASSERT_EQ(boites.Textes().size(), 1);
  for (const QString& r : refusees) EXPECT_TRUE(boites.Textes().first().contains(r)) << r.toStdString();
  // The rule with leading zeros is valid, so it must not be named among the refused ones.
  EXPECT_FALSE(boites.Textes().first().contains(QStringLiteral("010.000")));
  ASSERT_EQ(p.NombreRegles(p.QelStringListSaisissezIPPosteNet), 1);
  EXPECT_EQ(p.RegleDeLigne(p.QelStringListSaisissezIPPosteNet, 1)->IP1, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(p.RegleDeLigne(p.QelStringListSaisissezIPPosteNet, 1)->IP2, QStringLiteral("10.0.0.9"));
  for (TKrSkinListe* liste : {p.QelStringListAdressesPrivilegieesClient, p.QelStringListAdresseInterditeCLient,
                              p.QelStringListSaisissezIPPosteRelais})
    EXPECT_EQ(p.NombreRegles(liste), 0);
  // Counts the whole table, so a refused rule kept there without being shown in a list would be
  // caught.
  EXPECT_EQ(p.Table().NbArticles(), 1u);
  // The refused entry with empty addresses and Aucune is close to the client interdiction; it must
  // not tick this box.
  EXPECT_FALSE(p.CheckBoxVelimarNetInterdireClient->Checked());
  // The text the page would store has the addresses without leading zeros and no longer holds the
  // refused rules.
  EXPECT_EQ(p.TexteParametres(),
            entete + QStringLiteral("IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdresseServeurHttp:"
                                    "ParametreSecuriteClientServeur_Aucune;;"));
  Page.reset();
  Securite->Initialiser(nullptr, nullptr);
}

// The page shows the Booleans as the service applies them: the integer's low byte, 0 false.
TEST_F(PageParametreSecurite, BooleanValuesAreReadAsTheServiceAppliesThem) {
  struct TCas {
    const char* Valeur;
    bool Vrai;
  };
  // 256 is 0x100, whose low byte is 0, so it is false; 257 is 0x101, low byte 1, so true. -1 has a
  // low byte of 0xFF and is true. A plain test against zero would get 256 wrong.
  for (const TCas& c : {TCas{"0", false}, TCas{"1", true}, TCas{"2", true}, TCas{"-1", true}, TCas{"256", false},
                        TCas{"257", true}}) {
    // arg replaces both occurrences of %1, so the two Booleans get the same value.
    const QString texte = QStringLiteral("version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:%1;"
                                         "BOOLEAN:FiltrageDesApplications:%1;;")
                              .arg(QString::fromLatin1(c.Valeur));
    // The service parses the text first, then the page opens on the same text; both are compared
    // with the same expected value, so a difference between the two readings shows at once.
    Securite->SetParametres(texte);
    EXPECT_EQ(Securite->GererParInterdiction, c.Vrai) << c.Valeur;
    EXPECT_EQ(Securite->FiltrageDesApplications, c.Vrai) << c.Valeur;
    auto& p = Ouvrir(texte);
    EXPECT_EQ(p.RadioButtonadresseinterdiction->Checked(), c.Vrai) << c.Valeur;
    EXPECT_EQ(p.RadioButtonadresseautorisation->Checked(), !c.Vrai) << c.Valeur;
    EXPECT_EQ(p.GroupBoxadressevelimarnet->CBChecked(), c.Vrai) << c.Valeur;
    Page.reset();
  }
}
