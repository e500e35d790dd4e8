// Captions of the skinned controls read at 4.5:1 at least in the three schemes the screens are
// tried in: push buttons in every state (a disabled caption is muted, not unreadable) and tabs
// (normal, hovered, selected, and those of a disabled control, as a read-only page shows them).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "support/ui/Captures.h"
#include "support/ui/Contraste.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/controls/KrbsSkinTabs.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/SkinDefaut.h"

namespace {

// The default skin in the scheme, recoloured from the reference one as the skin manager does.
void SkinDansLeJeu(TKrbsSkinData& ASkin, int AJeu) {
  GenererSkinDefaut(ASkin);
  ASkin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  ASkin.SetSkinJeuxCouleurs(JeuCouleursIntegre(AJeu));
}

}  // namespace

TEST(LisibiliteControles, BoutonsDansLesTroisJeux) {
  for (const int jeu : KJeuxEssai) {
    const QString nom = JeuCouleursIntegre(jeu).Nom;
    SCOPED_TRACE(nom.toStdString());
    TKrbsSkinData skin;
    SkinDansLeJeu(skin, jeu);
    QWidget w;
    w.resize(320, 40);
    w.setAutoFillBackground(true);
    struct Etat {
      const char* nom;
      bool actif, enfonce;
    };
    const Etat etats[] = {{"Valider", true, false}, {"Annuler", false, false}, {"Aide", true, true}};
    std::vector<TKrbsSkinButton*> boutons;
    for (size_t i = 0; i < std::size(etats); ++i) {
      auto* b = new TKrbsSkinButton(&w);
      b->setGeometry(5 + static_cast<int>(i) * 105, 5, 90, 26);
      b->SetCaption(QString::fromUtf8(etats[i].nom));
      b->setEnabled(etats[i].actif);
      if (etats[i].enfonce) {
        b->SetGroupIndex(1);
        b->SetDown(true);
      }
      b->SetKrSkinData(&skin);
      boutons.push_back(b);
    }
    const QImage avec = w.grab().toImage();
    EnregistrerCapture(avec, QStringLiteral("lisibilite_boutons_") + nom);
    for (TKrbsSkinButton* b : boutons) b->SetCaption(QString());
    const QImage sans = w.grab().toImage();
    for (size_t i = 0; i < boutons.size(); ++i) {
      const double r = ContrasteLegende(avec, sans, boutons[i]->geometry());
      EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(QString::fromUtf8(etats[i].nom), r)
                                      << (etats[i].actif ? "" : " (inactif)");
    }
  }
}

TEST(LisibiliteControles, OngletsDansLesTroisJeux) {
  for (const int jeu : KJeuxEssai) {
    const QString nom = JeuCouleursIntegre(jeu).Nom;
    SCOPED_TRACE(nom.toStdString());
    TKrbsSkinData skin;
    SkinDansLeJeu(skin, jeu);
    for (const bool actif : {true, false}) {
      SCOPED_TRACE(actif ? "actif" : "inactif");
      TKrbsSkinPageControl controle;
      controle.SetTabWidth(110);
      controle.resize(460, 120);
      for (const char* page : {"Adresses", "Interdictions", "Journal", "Paramètres"})
        controle.AjouterPage(QString::fromUtf8(page));
      controle.SetKrSkinData(&skin);
      controle.SetActivePageIndex(0);
      controle.setEnabled(actif);
      controle.show();
      // The pointer over the second tab.
      const QPoint survol = controle.RectangleOnglet(1).center();
      QMouseEvent mouvement(QEvent::MouseMove, QPointF(survol), controle.mapToGlobal(QPointF(survol)), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&controle, &mouvement);
      const QImage image = controle.grab().toImage();
      EnregistrerCapture(image, QStringLiteral("lisibilite_onglets_%1_%2").arg(nom, actif ? "actif" : "inactif"));
      for (int i = 0; i < controle.PageCount(); ++i) {
        // The tab less its rounded corner, which shows what is behind it.
        const QRect onglet = controle.RectangleOnglet(i).adjusted(0, 0, -controle.KrRayonCourbure(), 0);
        const double r = ContrasteSurFondUni(image, onglet);
        EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(controle.Page(i)->Caption(), r)
                                        << (i == 0 ? " (sélectionné)" : "") << (i == 1 ? " (survolé)" : "");
      }
      controle.hide();
    }
  }
}

// A port field (the panel an in-place editor covers) reads as a field, with or without a skin:
// framed, and disabled it looks otherwise (its ground and frame), its value still readable.
TEST(LisibiliteControles, ChampsDePortEncadresEtInactifsVisibles) {
  for (const int jeu : {-1, KJeuCouleursReference, KJeuCouleursViolette}) {
    const QString nom = jeu < 0 ? QStringLiteral("sans_skin") : JeuCouleursIntegre(jeu).Nom;
    SCOPED_TRACE(nom.toStdString());
    TKrbsSkinData skin;
    if (jeu >= 0) SkinDansLeJeu(skin, jeu);
    QImage images[2];
    for (const bool actif : {true, false}) {
      TKrbsSkinPanelEdit champ;
      champ.resize(120, 21);
      champ.SetCaption(QStringLiteral("55100"));
      if (jeu >= 0) champ.SetKrSkinData(&skin);
      champ.setEnabled(actif);
      const QImage image = champ.grab().toImage().convertToFormat(QImage::Format_RGB32);
      images[actif ? 0 : 1] = image;
      EnregistrerCapture(image, QStringLiteral("champ_port_%1_%2").arg(nom, actif ? "actif" : "inactif"));
      // A frame: the edges differ from the ground inside.
      const QRgb fond = image.pixel(6, image.height() / 2);
      for (const QPoint& bord : {QPoint(0, 10), QPoint(119, 10), QPoint(60, 0), QPoint(60, 20)})
        EXPECT_NE(image.pixel(bord), fond) << (actif ? "actif " : "inactif ") << bord.x() << "," << bord.y();
      const double r = ContrasteSurFondUni(image, QRect(20, 3, 80, 15));
      EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(champ.Caption(), r) << (actif ? "" : " (inactif)");
    }
    EXPECT_NE(images[0].pixel(6, 10), images[1].pixel(6, 10)) << "disabled looks like enabled";
  }
}
