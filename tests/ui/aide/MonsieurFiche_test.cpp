/*
 * Tests the help boxes from the XML resource up to the dialog: reading titles and contents from a
 * temporary help root, showing a box and closing it by its button, filtering links and external
 * resources, and switching the translation editor between box types and modes. The help root, the
 * display hook and the link opener are shared by the whole process, so each test that changes one
 * puts it back before it ends. The boxes are observed from inside the display hook.
 */
#include "ui/aide/MonsieurFiche.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include "support/ui/Captures.h"
#include "ui/aide/AideVelimar.h"
#include "ui/aide/KrCadreTraductionEditeur.h"
#include "localisation/ChangementDeLangue.h"

namespace {

// A temporary folder of help documents in force as the help root.
struct TRacineAide {
  // Created before the constructor's body and removed after the destructor's, so the root never
  // names a folder already deleted.
  QTemporaryDir Dossier;
  TRacineAide() { DefinirRacineAide(Dossier.path()); }
  ~TRacineAide() { DefinirRacineAide(QString()); }
  TRacineAide(const TRacineAide&) = delete;
  TRacineAide& operator=(const TRacineAide&) = delete;
  // A failed opening is reported and leaves only this method; the calling test goes on.
  void Ecrire(const QString& ANom, const QByteArray& AContenu) {
    QFile f(Dossier.filePath(ANom + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AContenu);
  }
};

// The title's character reference must come out as é. The CDATA section keeps the HTML from being
// parsed as XML, so the body reaches the reader as text.
const QByteArray KAideDonnees =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<AideVelimar titre=\"Donn&#233;es\" type=\"KrAide\" largeur=\"360\" hauteur=\"200\"><![CDATA["
    "<p><b>Les données</b> de l'établissement. <a href=\"https://exemple.invalid/aide\">En savoir plus</a></p>"
    "<img src=\"http://exemple.invalid/espion.png\">]]></AideVelimar>";

}  // namespace

TEST(MonsieurFiche, Titres) {
  // Without a root of its own, the help lives in the attached language module.
  EXPECT_EQ(RacineAide(), TChangementDeLangue::CheminRessourceModule(QStringLiteral("AIDE/")));
  // Declared after the check above, which needs the default root still in force.
  TRacineAide racine;
  racine.Ecrire(QStringLiteral("Donnees"), KAideDonnees);
  racine.Ecrire(QStringLiteral("Casse"), "<AideVelimar titre=\"a\"><p>non ferm");
  racine.Ecrire(QStringLiteral("Autre"), "<Aide titre=\"a\"/>");
  // The filler alone is as long as the limit, so the tags around it carry the document over.
  racine.Ecrire(QStringLiteral("Grand"), "<AideVelimar titre=\"grand\">" + QByteArray(KTailleMaxAide, 'x') + "</AideVelimar>");
  TMonsieurFiche fiche;
  struct TCas {
    const char* Identifiant;
    QString Titre;
  };
  // Only the first case has a title. A truncated document, another root element, an oversized one,
  // an absent one, a path and an empty identifier all answer an empty title.
  const TCas cas[] = {{"Donnees", QStringLiteral("Données")}, {"Casse", QString()}, {"Autre", QString()},
                      {"Grand", QString()},  {"Absente", QString()},  {"../Donnees", QString()},
                      {"", QString()}};
  for (const TCas& c : cas) {
    EXPECT_EQ(fiche.TitreFiche(QString::fromLatin1(c.Identifiant)), c.Titre) << c.Identifiant;
  }
  TAideVelimar aide;
  QString erreur;
  // The same oversized document, read directly, gives the reason that TitreFiche leaves out.
  EXPECT_FALSE(LireAide(QStringLiteral("Grand"), aide, &erreur));
  EXPECT_EQ(erreur, QStringLiteral("help resource above 1 MiB"));
  ASSERT_TRUE(LireAide(QStringLiteral("Donnees"), aide));
  EXPECT_EQ(aide.Type, KrAide);
  EXPECT_EQ(aide.Largeur, 360);
  EXPECT_EQ(aide.Hauteur, 200);
  EXPECT_TRUE(aide.Html.startsWith(QStringLiteral("<p><b>Les données")));
}

TEST(MonsieurFiche, AfficherFiche) {
  TRacineAide racine;
  racine.Ecrire(QStringLiteral("Donnees"), KAideDonnees);
  EnregistrerMonsieurFiche();
  // Taken before the extension is withdrawn: the test goes on through its own pointer and leaves
  // no registration to the tests after it.
  IPtr<IMonsieurFiche> fiche = GetMonsieurFiche();
  TSingletonDictionnaireExtensions::SupprimerExtension(IMonsieurFiche::IID);
  ASSERT_NE(dynamic_cast<TMonsieurFiche*>(fiche.get()), nullptr);
  static int montrees = 0;
  // The static keeps its value when the test is repeated in one process, so it starts again from
  // 0.
  montrees = 0;
  TMonsieurFiche::AvantAffichage = [](TKrTraductionEditeur* AEditeur) {
    ++montrees;
    auto* boite = dynamic_cast<TKrMrFicheEditeur*>(AEditeur->Dialogue());
    ASSERT_NE(boite, nullptr);
    EXPECT_EQ(boite->Caption(), QStringLiteral("Données"));
    // Plain text keeps any markup in a title from being interpreted.
    EXPECT_EQ(boite->BandeauTitre()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(boite->Cadre()->Editeur()->isReadOnly());
    EXPECT_TRUE(boite->Cadre()->Editeur()->toPlainText().contains(QStringLiteral("Les données")));
    boite->show();
    EnregistrerCapture(*boite, QStringLiteral("boite_aide"));
    QPushButton* fermer = boite->Bouton(KrBFermer);
    ASSERT_NE(fermer, nullptr);
    // The click is queued, not made here: it takes effect once this hook has returned and the
    // event loop runs.
    QMetaObject::invokeMethod(fermer, &QPushButton::click, Qt::QueuedConnection);
  };
  EXPECT_EQ(fiche->AfficherFiche(QStringLiteral("Donnees")), 1);
  EXPECT_EQ(montrees, 1);
  // Nothing shown: an empty identifier, a missing or unreadable resource.
  EXPECT_EQ(fiche->AfficherFiche(QString()), 0);
  EXPECT_EQ(fiche->AfficherFiche(QStringLiteral("Absente")), 0);
  EXPECT_EQ(fiche->AfficherFiche(QStringLiteral("/etc/passwd")), 0);
  // Still 1: none of the three refused calls reached the hook.
  EXPECT_EQ(montrees, 1);
  TMonsieurFiche::AvantAffichage = nullptr;
}

TEST(MonsieurFiche, LiensEtRessourcesExternes) {
  static QList<QUrl> ouverts;
  ouverts.clear();
  // The opener is replaced by one that records the address, so no browser starts; the former one
  // comes back below.
  const auto avant = TKrSkinCadreEditeur::OuvreurLien;
  TKrSkinCadreEditeur::OuvreurLien = [](const QUrl& u) {
    ouverts << u;
    return true;
  };
  // Only http and https pass, whatever the case, since QUrl lowers the scheme. A local file, a
  // script, a relative address and ftp are refused.
  const struct {
    const char* Lien;
    bool Ouvert;
  } cas[] = {{"https://exemple.invalid/a", true}, {"HTTP://exemple.invalid/b", true}, {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},      {"relatif.html", false},           {"ftp://exemple.invalid/c", false}};
  for (const auto& c : cas) EXPECT_EQ(TKrSkinCadreEditeur::OuvrirLien(QUrl(QString::fromLatin1(c.Lien))), c.Ouvert) << c.Lien;
  // The two accepted links reached the opener and the four refused ones did not.
  EXPECT_EQ(ouverts.size(), 2);

  // A click on a link goes through the same rule.
  TKrSkinCadreEditeur cadre;
  // The signal is emitted by hand in place of a real click; the count goes from 2 to 3.
  emit cadre.Editeur()->anchorClicked(QUrl(QStringLiteral("https://exemple.invalid/d")));
  EXPECT_EQ(ouverts.size(), 3);
  TKrSkinCadreEditeur::OuvreurLien = avant;

  // No resource is fetched for the document.
  EXPECT_FALSE(cadre.Editeur()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://exemple.invalid/x.png"))).isValid());
  // A local file is refused like a remote one, with an invalid QVariant in answer.
  EXPECT_FALSE(cadre.Editeur()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hosts"))).isValid());
}

TEST(TKrTraductionEditeur, TypeCourantEtPossibilites) {
  TKrTraductionEditeur editeur;
  EXPECT_EQ(editeur.TypeCourant(), KrAide);
  editeur.SetTexteRiche(QStringLiteral("<p>texte</p>"));
  editeur.SetTitre(QStringLiteral("Titre"));

  // Aide made impossible while current: the first possible type, else KrAucun.
  editeur.SetPossibilite(KrInformation, {true, {KrBFermer}});
  // With two types possible, the fall-back order shows: information is taken first, and
  // confirmation once information is withdrawn too.
  editeur.SetPossibilite(KrConfirmation, {true, {KrBCancel, KrBOK}});
  editeur.SetPossibilite(KrAide, {false, {KrBFermer}});
  EXPECT_EQ(editeur.TypeCourant(), KrInformation);
  ASSERT_NE(editeur.Dialogue(), nullptr);
  EXPECT_TRUE(editeur.CadreCourant()->Editeur()->toPlainText().contains(QStringLiteral("texte")));
  editeur.SetPossibilite(KrInformation, {false, {KrBFermer}});
  EXPECT_EQ(editeur.TypeCourant(), KrConfirmation);
  editeur.SetPossibilite(KrConfirmation, {false, {KrBCancel, KrBOK}});
  EXPECT_EQ(editeur.TypeCourant(), KrAucun);
  EXPECT_EQ(editeur.Dialogue(), nullptr);
  // The text outlives the box: without a dialog, the current frame still holds it.
  EXPECT_TRUE(editeur.CadreCourant()->Editeur()->toPlainText().contains(QStringLiteral("texte")));

  // A type asked for that is not possible stays on KrAucun.
  editeur.SetTypeCourant(KrBoite);
  EXPECT_EQ(editeur.TypeCourant(), KrAucun);

  // Changing the confirmation's buttons while it shows changes the box's buttons at once.
  editeur.SetPossibilite(KrConfirmation, {true, {KrBCancel, KrBOK}});
  // The type has to be made possible first; asked for earlier, it would leave KrAucun as KrBoite
  // did.
  editeur.SetTypeCourant(KrConfirmation);
  ASSERT_NE(editeur.Dialogue(), nullptr);
  EXPECT_NE(editeur.Dialogue()->Bouton(KrBOK), nullptr);
  editeur.SetPossibilite(KrConfirmation, {true, {KrBYes, KrBNo}});
  // The dialog is asked for again at each check, not kept in a variable, so the checks hold even
  // if the change replaces the box.
  EXPECT_EQ(editeur.Dialogue()->Bouton(KrBOK), nullptr);
  EXPECT_NE(editeur.Dialogue()->Bouton(KrBYes), nullptr);
  EXPECT_EQ(editeur.Dialogue()->Boutons(), (TKrBDBoutons{KrBYes, KrBNo}));
}

TEST(TKrTraductionEditeur, TitreEnConception) {
  // In design mode the title has an edit field and the text can be changed.
  TKrMrFicheEditeur fiche(nullptr, KrMConception);
  fiche.SetCaption(QStringLiteral("Avant"));
  ASSERT_NE(fiche.EditionTitre(), nullptr);
  EXPECT_FALSE(fiche.Cadre()->Editeur()->isReadOnly());
  fiche.EditionTitre()->setText(QStringLiteral("Après"));
  // Text put in the field becomes the caption without any further step.
  EXPECT_EQ(fiche.Caption(), QStringLiteral("Après"));
  fiche.SetMode(KrMVisualisation);
  // Leaving design mode removes the field; the banner then carries the edited title and the text
  // becomes read-only.
  EXPECT_EQ(fiche.EditionTitre(), nullptr);
  EXPECT_EQ(fiche.BandeauTitre()->text(), QStringLiteral("Après"));
  EXPECT_TRUE(fiche.Cadre()->Editeur()->isReadOnly());
}
