// The menus' captions read at 4.5:1 at least in the three schemes the screens are tried in:
// the main menu bar in the screens' plain colours, its drop-downs, and popups (the plain one's
// default green-to-black gradient, the skinned one's gradient), highlighted entry included.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "support/ui/Captures.h"
#include "support/ui/Contraste.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/menus/KrMainMenu.h"
#include "ui/menus/KrPopupMenu.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/skin/Skinnable.h"

namespace {

class TControleSkinneMenu : public QWidget, public TSkinnableDelegue {
 public:
  TControleSkinneMenu() : TSkinnableDelegue(this) {}
};

// A popup that is laid out and painted but never shown.
template <class TMenu>
class TMenuPose : public TMenu {
 public:
  using TMenu::TMenu;

 protected:
  void ExecuterPopup(const QPoint&) override {}
};

// Each visible entry of the menu measured: the menu grabbed with its captions, then with them
// blanked, the entry's zone compared; the second entry is highlighted. The menu's width is
// held, so that the blank captions keep the entries (and their gradients) as wide as before.
void VerifierMenu(QMenu& AMenu, TProprietesMenu& AProprietes, const QString& ANom) {
  AMenu.ensurePolished();
  AMenu.setFixedSize(AMenu.sizeHint());
  QAction* surlignee = nullptr;
  for (QAction* a : AMenu.actions())
    if (a->isVisible() && !a->isSeparator() && a->isEnabled() && surlignee == nullptr && a != AMenu.actions().front())
      surlignee = a;
  AMenu.setActiveAction(surlignee);
  const QImage avec = AMenu.grab().toImage();
  EnregistrerCapture(avec, ANom);
  const auto texteAvant = AProprietes.OnCustomText;
  AProprietes.OnCustomText = [](QAction*) { return QString(); };
  const QImage sans = AMenu.grab().toImage();
  AProprietes.OnCustomText = texteAvant;
  for (QAction* a : AMenu.actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    const double r = ContrasteLegende(avec, sans, AMenu.actionGeometry(a));
    EXPECT_GE(r, KContrasteMinimum) << ANom.toStdString() << " " << DecrireContraste(a->text(), r)
                                    << (a == surlignee ? " (surlignée)" : "") << (a->isEnabled() ? "" : " (inactive)");
  }
}

// Commands (an action nobody handles is drawn as a title row).
void Remplir(QMenu& AMenu) {
  const auto commande = [&AMenu](const QString& ATexte) {
    QAction* a = AMenu.addAction(ATexte);
    QObject::connect(a, &QAction::triggered, [] {});
    return a;
  };
  commande(QStringLiteral("Afficher les sessions de l'utilisateur"));
  commande(QStringLiteral("Déconnecter l'utilisateur"));
  AMenu.addSeparator();
  commande(QStringLiteral("Imprimer la liste"))->setEnabled(false);
  commande(QStringLiteral("Exporter"));
}

}  // namespace

TEST(LisibiliteMenus, BarrePrincipaleEtSesMenusDansLesTroisJeux) {
  for (const int jeu : KJeuxEssai) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    SCOPED_TRACE(j.Nom.toStdString());
    QWidget fenetre;
    auto* barre = new TKrMainMenu(&fenetre);
    barre->AppliquerCouleursSimples(j);
    QMenu* fichier = barre->AjouterMenu(QStringLiteral("&Relais"));
    barre->AjouterMenu(QStringLiteral("&Affichage"));
    barre->AjouterMenu(QStringLiteral("?"));
    Remplir(*fichier);
    barre->resize(barre->sizeHint().expandedTo(QSize(300, 0)));
    const QImage image = barre->grab().toImage();
    EnregistrerCapture(image, QStringLiteral("lisibilite_barre_") + j.Nom);
    for (QAction* a : barre->actions()) {
      const double r = ContrasteSurFondUni(image, barre->actionGeometry(a).intersected(image.rect()));
      EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(a->text(), r);
    }
    // The bar's highlighted entry, as the bar's style draws it under the mouse.
    const auto dessinerSurligne = [&](const QString& ATexte) {
      QImage image(barre->actionGeometry(barre->actions().front()).size(), QImage::Format_RGB32);
      image.fill(Qt::magenta);
      QPainter peintre(&image);
      QStyleOptionMenuItem option;
      option.initFrom(barre);
      option.rect = image.rect();
      option.menuItemType = QStyleOptionMenuItem::Normal;
      option.state = QStyle::State_Enabled | QStyle::State_Selected;
      option.text = ATexte;
      barre->style()->drawControl(QStyle::CE_MenuBarItem, &option, &peintre, barre);
      return image;
    };
    const QImage surligne = dessinerSurligne(barre->actions().front()->text());
    EnregistrerCapture(surligne, QStringLiteral("lisibilite_barre_surlignee_") + j.Nom);
    const double r = ContrasteLegende(surligne, dessinerSurligne(QString()));
    EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(barre->actions().front()->text(), r) << " (surlignée)";
    VerifierMenu(*fichier, *barre, QStringLiteral("lisibilite_menu_") + j.Nom);
  }
}

TEST(LisibiliteMenus, PopupsDegradesEtSurlignes) {
  {
    // The plain popup's own colours: a green-to-black gradient.
    TMenuPose<TKrPopupMenu> menu;
    Remplir(menu);
    menu.Popup(0, 0);
    VerifierMenu(menu, menu, QStringLiteral("lisibilite_popup_defaut"));
  }
  for (const int jeu : KJeuxEssai) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    SCOPED_TRACE(j.Nom.toStdString());
    TKrbsSkinData skin;
    skin.SetSkinJeuxCouleurs(j);
    TControleSkinneMenu controle;
    controle.SetKrSkinData(&skin);
    for (const bool degrade : {true, false}) {
      TMenuPose<TKrSkinPopupMenu> menu;
      menu.Degrade = degrade;
      menu.PopupComponent = &controle;
      Remplir(menu);
      menu.Popup(0, 0);
      VerifierMenu(menu, menu,
                   QStringLiteral("lisibilite_popup_%1_%2").arg(j.Nom, degrade ? QStringLiteral("degrade") : QStringLiteral("uni")));
    }
  }
}
