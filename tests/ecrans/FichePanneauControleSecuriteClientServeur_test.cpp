// The security control panel fed by the information string the security service itself
// produces over a real black list and presence limiter, as real widgets on the offscreen
// platform at a manual clock.
#include "ecrans/FichePanneauControleSecuriteClientServeur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>

#include "communication/security/ParametreSecuriteClientServeur.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"
#include "support/ServeurTemoin.h"
#include "support/ui/Captures.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/listes/Fantome.h"
#include "ui/listes/KrSkinListe.h"

namespace {

const QString Identification = QStringLiteral("Identification");
const QString ColIP = QStringLiteral("ColPosteconnecteIP");
const QString ColEtat = QStringLiteral("ColPosteconnecteEtat");
const QString ColNbSusp = QStringLiteral("ColPosteconnecteNbSusp");

// A server endpoint whose black list is the test's.
class TServeurBlackListe : public TServeurTemoin {
 public:
  // Keeps a reference, so the black list must outlive this server; the fixture declares B before
  // Serveur for that.
  explicit TServeurBlackListe(TClassBlackListageClientServeur& ABlackListe) : FBlackListe(ABlackListe) {}
  // Makes the panel's unblock button act on the very list that the statistics are read from.
  void EffacerBlacklist() override { FBlackListe.EffacerBlacklist(); }

 private:
  TClassBlackListageClientServeur& FBlackListe;
};

// Links the real pieces in a loop: events go into B and L, Parametres turns them into the
// information string, and the panel shows it. The unblock button goes back through the registered
// server to B, and the refresh callback reads the string again.
class PanneauControleSecurite : public ::testing::Test {
 protected:
  PanneauControleSecurite() {
    // Fixes the locale for the whole program, so texts that depend on it do not vary with the
    // machine; the destructor restores the earlier one.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    Parametres->Initialiser(&B, &L);
    B.BLackListageUniquementParIP = false;
    B.LimiteBlackListage = {3000, 300};
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(&Serveur));
    // A refresh asked for by the panel builds a new string from the current state of B and L,
    // instead of showing the previous one again.
    Panneau.Rafraichir = [this] { Panneau.AfficherInformations(Statistiques()); };
    Panneau.resize(900, 420);
    Panneau.show();
  }
  ~PanneauControleSecurite() override {
    // Serveur is a member and dies after this body, so it leaves the dictionary while it is still
    // alive.
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    QLocale::setDefault(FLocale);
  }

  QString Statistiques() {
    QString texte;
    Parametres->GetStatistiques(texte);
    return texte;
  }
  // Records the same event `fois` times for one address and machine; three times is enough to
  // suspend them in the tests below.
  void Evenement(const QString& ip, const QString& machine, int fois = 1) {
    for (int i = 0; i < fois; ++i) B.EnregistrerResultatEvenement(Identification, ip, machine, true, Identification);
  }
  // The rows' texts of one column, in the order shown.
  QStringList Colonne(const QString& nom) {
    QStringList r;
    // The row count includes the title row, hence the minus one, and the data rows are numbered
    // from 1.
    const int lignes = Panneau.QelSortedStringListIPPosteConnecte->Liste()->RowCount() - 1;
    for (int rang = 1; rang <= lignes; ++rang) r.append(Panneau.TexteCelluleAdresse(rang, nom));
    return r;
  }
  int Lignes(TKrSkinListe* liste) { return liste->Liste()->RowCount() - 1; }

  // Built before the constructor's body runs, so it captures the default locale in force before
  // the French one is set.
  QLocale FLocale;
  // The clock stands still at 8:00 on 5 March 2026, which is where the expected "08:00:00" and
  // "05/03/2026" come from. It is declared before B and L, so it is already installed when they
  // are constructed.
  THorlogeManuelleInstallee Horloge{QDateTime(QDate(2026, 3, 5), QTime(8, 0))};
  TJournauxFauxInstalles Journaux;
  TClassBlackListageClientServeur B;
  TClassLimitationDemandeDePresence L;
  IPtr<TParametreSecuriteClientServeur> Parametres{
      Creer<TParametreSecuriteClientServeur>(IPtr<IPersistanceParametresApplicatif>())};
  TServeurBlackListe Serveur{B};
  // Declared last and so destroyed first, while the server, the parameters and both tables it
  // reads still exist.
  TFichePanneauControleSecuriteClientServeur Panneau;
};

}  // namespace

TEST_F(PanneauControleSecurite, EmptyStringGivesTwoEmptyListsAndTheLevelReminders) {
  // Two kinds of emptiness are tried: the string the service gives for empty tables, and then a
  // string with no characters at all.
  Panneau.AfficherInformations(Statistiques());
  EXPECT_EQ(Lignes(Panneau.QelSortedStringListIPPosteConnecte), 0);
  EXPECT_EQ(Lignes(Panneau.QelStringListSaturation), 0);
  Panneau.AfficherInformations(QString());
  EXPECT_EQ(Lignes(Panneau.QelSortedStringListIPPosteConnecte), 0);
  EXPECT_EQ(Lignes(Panneau.QelStringListSaturation), 0);
  // Mode 1 is the starting sort, on the time column; the sort tests below move to modes 2 and 4.
  EXPECT_EQ(Panneau.ModeTri(), 1);
  EXPECT_EQ(Panneau.QelSortedStringListIPPosteConnecte->GetColonneTri(1), QStringLiteral("ColPosteconnecteHeure"));

  struct TCas {
    int Niveau;
    const char* Rappel;
    const char* Connexions;
  };
  for (const TCas& c :
       {TCas{1, "Rappel du niveau de sécurité : Désactivé", "Dernières connexions (60 dernières minutes)"},
        TCas{2, "Rappel du niveau de sécurité : Faible (seuil de 200 connexions/seconde)",
             "Dernières connexions (30 dernières minutes)"},
        TCas{3, "Rappel du niveau de sécurité : Moyen (seuil de 100 connexions/seconde)",
             "Dernières connexions (30 dernières minutes)"},
        TCas{4, "Rappel du niveau de sécurité : Élevé (seuil de 50 connexions/seconde)",
             "Dernières connexions (10 dernières minutes)"}}) {
    // The level is set first and the display refreshed after it, and both labels are read once the
    // two calls are done.
    Panneau.SetNiveauSecurite(c.Niveau);
    Panneau.AfficherInformations(QString());
    EXPECT_EQ(Panneau.LabelRappelNiveauSecurite->text(), QString::fromUtf8(c.Rappel));
    EXPECT_EQ(Panneau.LabelDerniereConnexion->text(), QString::fromUtf8(c.Connexions));
  }
  EXPECT_EQ(Panneau.QelSpeedButtonRafraichir->Caption(), QStringLiteral("Rafraîchir"));
  EXPECT_EQ(Panneau.KrbsSkinButtonViderListeIPSuspendues1->Caption(), QStringLiteral("Débloquer les IP suspendues"));
}

// At 900 pixels the right-hand labels are whole: on one line when they fit, wrapped otherwise,
// and never under the list below them.
TEST_F(PanneauControleSecurite, RightHandLabelsFitOrWrapAt900Pixels) {
  // The reminder's length changes with the level, so the fit has to be checked for each of them.
  for (const int niveau : {1, 2, 3, 4}) {
    SCOPED_TRACE(niveau);
    Panneau.SetNiveauSecurite(niveau);
    Panneau.AfficherInformations(QString());
    Panneau.resize(900, 420);
    // Lets the pending resize and layout events run before any geometry is read.
    QApplication::processEvents();
    EnregistrerCapture(Panneau, QStringLiteral("panneau_controle_900_niveau%1").arg(niveau));
    for (QLabel* l : {Panneau.LabelRappelNiveauSecurite, Panneau.Labeltitredernieresaturation}) {
      SCOPED_TRACE(l->text().toStdString());
      // True when the text fits on one line. If not, the label must wrap and be at least as high
      // as its text needs at that width.
      const bool tient = QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width();
      EXPECT_TRUE(tient || (l->wordWrap() && l->height() >= l->heightForWidth(l->width()))) << "cut";
      // QRect::right() is the last column inside the rectangle, so a label that touches the
      // panel's edge ends at width() - 1.
      EXPECT_LE(l->geometry().right(), Panneau.width() - 1);
    }
    EXPECT_LE(Panneau.LabelRappelNiveauSecurite->geometry().bottom(), Panneau.Labeltitredernieresaturation->y());
    EXPECT_LE(Panneau.Labeltitredernieresaturation->geometry().bottom(), Panneau.QelStringListSaturation->y());
  }
}

TEST_F(PanneauControleSecurite, AddressWithAndWithoutMachineShowsOneRow) {
  Evenement(QStringLiteral("10.0.0.5"), QStringLiteral("PC1"));
  ASSERT_EQ(B.TableIP().NbArticles(), 2u);  // the address and its machine
  Panneau.AfficherInformations(Statistiques());
  // The address entry and its machine entry are merged into one row because the address has a
  // single machine.
  EXPECT_EQ(Colonne(ColIP), QStringList{QStringLiteral("10.0.0.5 - PC1")});
  EXPECT_EQ(Panneau.TexteCelluleAdresse(1, QStringLiteral("ColPosteconnecteHeure")), QStringLiteral("08:00:00"));
}

TEST_F(PanneauControleSecurite, SortByAddressShowsMachinesOfOneAddressInItalic) {
  Evenement(QStringLiteral("10.0.0.5"), QStringLiteral("PC1"));
  Evenement(QStringLiteral("10.0.0.5"), QStringLiteral("PC2"));
  Evenement(QStringLiteral("10.0.0.9"), QStringLiteral("PC9"));
  Panneau.AfficherInformations(Statistiques());
  EXPECT_EQ(Lignes(Panneau.QelSortedStringListIPPosteConnecte), 4);
  Panneau.QelSortedStringListIPPosteConnecte->SetColonneTri(1, ColIP);
  // Called by hand after the column changes, so that the panel works out its mode and its rows for
  // the new sort.
  Panneau.SurTrierIPPosteConnecte();
  ASSERT_EQ(Panneau.ModeTri(), 2);
  // Under an address sort the machines follow their address, indented by three spaces, with the
  // address repeated in brackets.
  EXPECT_EQ(Colonne(ColIP), (QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("   PC1 (10.0.0.5)"),
                                         QStringLiteral("   PC2 (10.0.0.5)"), QStringLiteral("10.0.0.9 - PC9")}));
  EXPECT_TRUE(Panneau.AdresseEnGras(1));
  EXPECT_TRUE(Panneau.AdresseEnItalique(2));
  EXPECT_TRUE(Panneau.AdresseEnItalique(3));
  EXPECT_FALSE(Panneau.AdresseEnItalique(4));
  // In another mode the machines are written after their address.
  Panneau.QelSortedStringListIPPosteConnecte->SetColonneTri(1, ColNbSusp);
  Panneau.SurTrierIPPosteConnecte();
  EXPECT_EQ(Panneau.ModeTri(), 4);
  EXPECT_TRUE(Colonne(ColIP).contains(QStringLiteral("10.0.0.5 - PC1")));
  // Row 2 was a machine in italic under the address sort; the style must not remain once the mode
  // changes.
  EXPECT_FALSE(Panneau.AdresseEnItalique(2));
}

TEST_F(PanneauControleSecurite, SuspendedRowShowsRedSUntilUnblockedAndRefreshed) {
  // Three events at the same instant take the address over the limit, so its row shows "S" and one
  // suspension.
  Evenement(QStringLiteral("10.0.0.7"), QStringLiteral("poste"), 3);
  for (int i = 0; i < 200; ++i) (void)L.AutoriserSignalerPresence();  // one saturation
  Panneau.AfficherInformations(Statistiques());
  // indexOf counts from 0 and gives -1 when nothing matches. Adding 1 makes it the row number, or
  // 0 for a missing row, which the next check stops on.
  const int rang = static_cast<int>(Colonne(ColIP).indexOf(QStringLiteral("10.0.0.7 - poste"))) + 1;
  ASSERT_GT(rang, 0) << Colonne(ColIP).join(u'|').toStdString();
  EXPECT_EQ(Panneau.TexteCelluleAdresse(rang, ColEtat), QStringLiteral("S"));
  EXPECT_EQ(Panneau.TexteCelluleAdresse(rang, ColNbSusp), QStringLiteral("1"));
  EXPECT_EQ(Lignes(Panneau.QelStringListSaturation), 1);
  EXPECT_EQ(Panneau.TexteCelluleSaturation(1, 1), QStringLiteral("05/03/2026"));
  EXPECT_EQ(Panneau.TexteCelluleSaturation(1, 2), QStringLiteral("08:00:00"));

  // The "S" cell is drawn on red.
  TQelStringList* liste = Panneau.QelSortedStringListIPPosteConnecte->Liste();
  // The displayed position is turned into the column index that CellRect expects by taking one
  // away.
  const int colonne = liste->PositionAffichageColonne(liste->NumeroColonneParNom(ColEtat)) - 1;
  // CellRect is relative to the client area, while grab() pictures the whole widget, so the cell
  // is moved by the client area's corner.
  const QRect cellule = liste->CellRect(colonne, rang).translated(liste->RectangleClient().topLeft());
  ASSERT_FALSE(cellule.isEmpty());
  const QImage image = liste->grab().toImage();
  int rouges = 0;
  for (int x = cellule.left(); x <= cellule.right(); ++x)
    for (int y = cellule.top(); y <= cellule.bottom(); ++y) rouges += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
  // More than half of the cell must be pure red; the rest leaves room for the letter and its
  // smoothed edges.
  EXPECT_GT(rouges, cellule.width() * cellule.height() / 2);
  EnregistrerCapture(Panneau, QStringLiteral("panneau_controle_securite_suspendue"));

  // The click empties B through the registered server, and the refresh then rebuilds the rows from
  // the emptied list.
  Panneau.KrbsSkinButtonViderListeIPSuspendues1->Click();
  EXPECT_EQ(B.TableIP().NbArticles(), 0u);
  EXPECT_FALSE(Colonne(ColEtat).contains(QStringLiteral("S")));
  EXPECT_TRUE(Panneau.QelSortedStringListIPPosteConnecte->isVisible());
}

TEST_F(PanneauControleSecurite, MalformedGroupsAndDatesAreSkippedTheRestShown) {
  const QString informations = QStringLiteral(
      "IPPosteConnecte?"
      "En Black-Liste;10.0.0.x;m;08:00:00;1;20;"        // no address
      "No Black-Liste;10.0.0.2;m2;midi;0;0;"             // no time
      "No Black-Liste;10.0.0.3;m3;08:00:01;beaucoup;0;"  // no count
      "En Black-Liste;10.0.0.4;m4;08:00:02;2;40;"
      "?PosteConnecteIdentifie?x;?Autre?y?DateHeureSaturation?hier;05/03/2026 08:00:00;?");
  Panneau.AfficherInformations(informations);
  EXPECT_EQ(Colonne(ColIP), QStringList{QStringLiteral("10.0.0.4 - m4")});
  EXPECT_EQ(Colonne(ColEtat), QStringList{QStringLiteral("S")});
  EXPECT_EQ(Lignes(Panneau.QelStringListSaturation), 1);
  // A group cut short is no row either.
  Panneau.AfficherInformations(QStringLiteral("IPPosteConnecte?No Black-Liste;10.0.0.8;m8?"));
  // The record stops after three of its six fields, so it must not be completed from whatever
  // follows.
  EXPECT_EQ(Lignes(Panneau.QelSortedStringListIPPosteConnecte), 0);
  // Two records of one address without machine are both kept.
  Panneau.AfficherInformations(QStringLiteral(
      "IPPosteConnecte?No Black-Liste;10.0.0.8;;08:00:00;0;0;En Black-Liste;10.0.0.8;;08:00:01;1;0;?"));
  // Merging applies to an address and its machine; two records with an empty machine name are not
  // duplicates of each other.
  EXPECT_EQ(Lignes(Panneau.QelSortedStringListIPPosteConnecte), 2);
}

TEST_F(PanneauControleSecurite, AnswersItsRefreshInterface) {
  // Starts from a plain QWidget pointer, as code that knows the page only as a widget would, so
  // the interface has to be found at run time.
  auto* page = dynamic_cast<IAffichageTemporaire*>(static_cast<QWidget*>(&Panneau));
  ASSERT_NE(page, nullptr);
  // Passes when the call returns; no result is compared.
  page->Actualiser();
}

// The column titles' hints can be seen: a right press on a title shows its bubble.
TEST_F(PanneauControleSecurite, ColumnTitleHintsShowOnTheTitles) {
  Panneau.AfficherInformations(Statistiques());
  TQelStringList* liste = Panneau.QelSortedStringListIPPosteConnecte->Liste();
  struct TCas {
    QString Colonne;
    const char* Bulle;
  };
  for (const TCas& c : {TCas{ColIP, "Adresse IP"}, TCas{ColNbSusp, "Nombre de suspensions"},
                        TCas{ColEtat, "S : Machine dont l'adresse IP est suspendue, elle n'a momentanément pas accès au "
                                      "serveur"}}) {
    const int col = liste->PositionAffichageColonne(liste->NumeroColonneParNom(c.Colonne)) - 1;
    // Row 0 is the title row. The client area's corner is added because mouse events are given in
    // the widget's own coordinates.
    const QPoint centre = liste->CellRect(col, 0).center() + liste->RectangleClient().topLeft();
    // Builds press and release alike except for the buttons still held: Qt reports the right
    // button as down during the press and no button after the release.
    const auto souris = [&](QEvent::Type type) {
      QMouseEvent e(type, QPointF(centre), QPointF(liste->mapToGlobal(centre)), Qt::RightButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::RightButton),
                    Qt::NoModifier);
      QApplication::sendEvent(liste, &e);
    };
    souris(QEvent::MouseButtonPress);
    // Stops here if no bubble was created, since its caption is read through this pointer below.
    ASSERT_NE(liste->Fantome(), nullptr) << c.Colonne.toStdString();
    EXPECT_TRUE(liste->BulleTitreAffichee());
    EXPECT_EQ(liste->Fantome()->Caption(), QString::fromUtf8(c.Bulle));
    souris(QEvent::MouseButtonRelease);
    // The bubble lasts as long as the press, so it must be gone before the next title is tried.
    EXPECT_FALSE(liste->BulleTitreAffichee());
  }
}

// The number of suspensions is unsigned: a count above 2^31 keeps its row and shows as it came.
TEST_F(PanneauControleSecurite, SuspensionCountsAboveTwoToThe31KeepTheirRow) {
  Panneau.AfficherInformations(QStringLiteral(
      "IPPosteConnecte?"
      "En Black-Liste;10.0.0.4;m4;08:00:02;4294967295;40;"
      "En Black-Liste;10.0.0.5;m5;08:00:03;2147483648;40;"
      "En Black-Liste;10.0.0.6;m6;08:00:04;4294967296;40;"  // past 32 bits: no count
      "En Black-Liste;10.0.0.7;m7;08:00:05;-1;40;?"));
  // The limits on both sides: 4294967295 is the largest 32-bit unsigned value and 2147483648 is
  // one past the signed range, and both rows stay. 4294967296 no longer fits and -1 is negative,
  // so those records are dropped.
  EXPECT_EQ(Colonne(ColIP), (QStringList{QStringLiteral("10.0.0.4 - m4"), QStringLiteral("10.0.0.5 - m5")}));
  // Compares the shown text, where a passage through a signed 32-bit integer would turn 4294967295
  // into -1.
  EXPECT_EQ(Colonne(ColNbSusp), (QStringList{QStringLiteral("4294967295"), QStringLiteral("2147483648")}));
}
