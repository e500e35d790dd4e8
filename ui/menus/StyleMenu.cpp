/*
 * Replaces Qt's measuring and painting of menus and menu bars with the program's own, driven by a
 * set of menu properties. Qt asks for sizes through sizeFromContents and for painting through
 * drawControl and drawPrimitive; whatever is not a menu or menu bar matter goes on to the proxied
 * style. Those calls carry an option and a widget but no action, so menus that can do so note the
 * action in initStyleOption just beforehand, and the others are searched by caption or rectangle.
 * Measuring and painting share several pixel constants and must be changed together. An event
 * filter installed by polish cuts the window's shape.
 */
#include "ui/menus/StyleMenu.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/ListeImages.h"
#include "ui/graphics/Lisibilite.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"
#include "ui/menus/KrMenuItem.h"
#include "ui/menus/MenuUtilitaires.h"

namespace {

// Starting colour for disabled captions; in menu rows it still passes through CouleurTexteLisible,
// so the shade painted can differ.
constexpr TColor KCouleurTexteInactif = 0x808080;
// Menu text is small and thin: its colours stand well above 4.5:1.
constexpr double KContrasteMenu = KContrastePetitsTextes;
// Side of the square in which an action's own icon is painted; pictures from the image list use
// the list's size instead.
constexpr int KTailleImage = 16;

// Titles are painted without Qt::TextShowMnemonic, so any "&" left in the text would show as a
// character.
QString SansEperluettes(const QString& ATexte) {
  QString r = ATexte;
  return r.remove(u'&');
}

// The caption's width as the menu shows it (a single "&" marks the mnemonic).
int LargeurLibelle(const QFont& AFont, const QString& ALibelle) {
  return QFontMetrics(AFont).boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, ALibelle).width();
}

// A small solid triangle pointing away from the reading start, 8 pixels from the far edge.
void DessinerFlecheSousMenu(QPainter& ACanvas, const QRect& ARect, bool AL2R, const QColor& ACouleur) {
  const int milieu = ARect.top() + ARect.height() / 2;
  // Each column is two pixels shorter than the one before: 7, 5, 3, then 1. In a row 100 wide
  // starting at 0, they stand at x = 88 to 91 from left to right, or at 11 down to 8 from right to
  // left.
  for (int i = 0; i < 4; ++i) {
    const int x = AL2R ? ARect.left() + ARect.width() - 12 + i : ARect.left() + 11 - i;
    ACanvas.fillRect(QRect(x, milieu - 3 + i, 1, 7 - 2 * i), ACouleur);
  }
}

QString TexteRaccourci(const QAction* AAction) {
  const QString texte = AAction->text();
  const auto tab = texte.indexOf(u'\t');
  // A shortcut written in the text wins over the action's own: "Open\tF3" gives "F3". Without a
  // tab or a shortcut the result is empty and DessinerItem paints nothing for it.
  if (tab >= 0) return texte.mid(tab + 1);
  return AAction->shortcut().toString(QKeySequence::NativeText);
}

}  // namespace

TProprietesMenu::TProprietesMenu() : FontMenuTitre(PoliceArial(8, true)) {}

// Switches the gradient off, so EndGradientColor is left as it is and no longer used in painting.
// Bar and background get the same colour, which makes the picture column blend into the row.
void TProprietesMenu::AppliquerCouleursSimples(const TJeuxCouleurs& AJeu) {
  Degrade = false;
  Color = AJeu.CouleurMoyen1;
  BarColor = AJeu.CouleurMoyen1;
  SelectedColor = AJeu.CouleurFoncee;
  SelectedBorderColor = AJeu.CouleurMoyen1;
  SeparatorColor = AJeu.CouleurFoncee;
}

void TProprietesMenu::DessinerCoche(QPainter& ACanvas, int x, int y, bool AActif) const {
  ACanvas.drawImage(QPoint(x, y), TMenuUtilitaires::ImageCoche(AActif));
}

QFont TProprietesMenu::PoliceItems() const {
  if (UseSystemFont) {
    TPolice systeme;
    TMenuUtilitaires::Menu_GetSystemFont(systeme);
    return systeme.Font;
  }
  QFont f(FontName);
  // QFont::setPointSize accepts sizes above zero only, so an unset or negative FontSize becomes 9.
  f.setPointSize(FontSize > 0 ? FontSize : 9);
  return f;
}

// ---------------------------------------------------------------------------------------------

TStyleMenu::TStyleMenu(const TProprietesMenu& AProprietes, TGenreMenu AGenre, QObject* AParent)
    : FProprietes(AProprietes), FGenre(AGenre) {
  // QProxyStyle's constructors take a base style or a style name, not a parent, so the parent that
  // owns this object is set here.
  setParent(AParent);
}

// Remembers the action whose style option was just filled in, so that the size or paint request
// that follows can find it. A later note replaces it, so ActionMesuree and ActionDessinee check
// that it fits the menu at hand before they use it.
void TStyleMenu::NoterAction(const QWidget* AMenu, const QAction* AAction) {
  FMenuNote = AMenu;
  FActionNotee = AAction;
}

// Finds the action Qt is measuring. The noted action is accepted only while it is still in this
// menu's list, which is tested by comparing pointers. Otherwise the caption decides, compared
// without its shortcut part, and two rows with the same caption resolve to the first. Null when
// nothing matches; MesurerItem then gives a plain row with an empty caption.
const QAction* TStyleMenu::ActionMesuree(const QMenu* AMenu, const QStyleOption* AOption) const {
  if (AMenu == nullptr) return nullptr;
  const QList<QAction*> actions = AMenu->actions();
  if (FMenuNote == AMenu && FActionNotee != nullptr && actions.contains(const_cast<QAction*>(FActionNotee)))
    return FActionNotee;
  // A plain QMenu: the first visible action with that caption and kind.
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
  if (item == nullptr) return nullptr;
  const bool separateur = item->menuItemType == QStyleOptionMenuItem::Separator;
  const QString libelle = TMenuUtilitaires::LibelleSansRaccourci(item->text);
  for (const QAction* a : actions)
    if (a->isVisible() && a->isSeparator() == separateur &&
        (separateur || TMenuUtilitaires::LibelleSansRaccourci(a->text()) == libelle))
      return a;
  return nullptr;
}

// Finds the action Qt is painting by its rectangle, which no other visible row of the menu shares.
// The noted action is tried first and saves the search when its geometry matches; a note left from
// another row fails the comparison.
const QAction* TStyleMenu::ActionDessinee(const QMenu* AMenu, const QRect& ARect) const {
  if (AMenu == nullptr) return nullptr;
  if (FMenuNote == AMenu && FActionNotee != nullptr && AMenu->actionGeometry(const_cast<QAction*>(FActionNotee)) == ARect)
    return FActionNotee;
  for (QAction* a : AMenu->actions())
    if (a->isVisible() && AMenu->actionGeometry(a) == ARect) return a;
  return nullptr;
}

// Computes a row's size from the properties instead of Qt's proposal. A caption 60 pixels wide
// with a BarWidth of 20 gives 100 in a popup and 120 in a drop-down. It also has a side effect: a
// sub-menu not yet using this style receives it here, so the sub-menu is ready before it opens.
void TStyleMenu::MesurerItem(const QMenu* AMenu, const QAction* AAction, int& AHauteur, int& ALargeur) const {
  const TProprietesMenu& p = FProprietes;
  const bool separateur = TMenuUtilitaires::EstSeparateur(AAction);
  AHauteur = separateur ? p.SeparatorHeight : p.MenuItemHeight;
  // The first visible row is 4 pixels taller, as space at the top of the menu. DessinerItem leaves
  // out the same 4 pixels when it places the caption, so both values must stay equal.
  if (AMenu != nullptr && AAction != nullptr &&
      AMenu->actions().indexOf(const_cast<QAction*>(AAction)) == TMenuUtilitaires::PremierItemVisible(AMenu))
    AHauteur += 4;
  QString libelle;
  if (AAction != nullptr && !separateur) {
    libelle = p.OnCustomText ? p.OnCustomText(const_cast<QAction*>(AAction)) : AAction->text();
    libelle = TMenuUtilitaires::LibelleSansRaccourci(libelle);
  }
  // Title rows are measured in the font DessinerItem paints them with.
  const QFont police = TMenuUtilitaires::EstTitre(AAction) ? p.FontMenuTitre : p.PoliceItems();
  // Qt adds the width of the shortcut texts to the column itself.
  ALargeur = LargeurLibelle(police, libelle) + p.BarWidth + (FGenre == TGenreMenu::Popup ? 20 : 40);
  // A sub-menu that is not drawn by the program yet is from now on.
  if (AAction != nullptr && AAction->menu() != nullptr && AAction->menu()->style() != this)
    TMenuUtilitaires::Menu_SetItemEvent(AAction->menu(), const_cast<TStyleMenu*>(this));
}

// Paints one row from back to front: background or selection, caption and shortcut, check mark and
// picture, then the sub-menu arrow. Everything after the set-up works on r and contenu through
// canvas, because with Degrade these refer to an off-screen image whose origin is the row's
// corner, not the menu's.
void TStyleMenu::DessinerItem(QPainter& ACanvas, const QMenu* AMenu, const QAction* AAction, bool ASelected,
                              const QRect& ARect) const {
  if (AAction == nullptr || ARect.isEmpty()) return;
  const TProprietesMenu& p = FProprietes;
  auto* action = const_cast<QAction*>(AAction);
  const bool separateur = TMenuUtilitaires::EstSeparateur(AAction);
  const bool titre = TMenuUtilitaires::EstTitre(AAction);
  const bool actif = AAction->isEnabled();
  const bool l2r = AMenu == nullptr || !AMenu->isRightToLeft();
  // The picture: one of the image list's, else the action's own icon.
  const TListeImages* liste = p.ListeImagesEnUsage();
  const auto* item = dynamic_cast<const TKrMenuItem*>(AAction);
  const int indexImage = item != nullptr ? item->ImageIndex : -1;
  // An index outside the list, or an action that is not a TKrMenuItem, falls back to the action's
  // own icon.
  const bool imageListe = liste != nullptr && indexImage >= 0 && indexImage < liste->Count();
  const QIcon icone = imageListe ? QIcon() : AAction->icon();
  const int largeurImage = imageListe ? liste->Width() : !icone.isNull() ? KTailleImage : 0;
  // The column widens when the picture plus 2 pixels does not fit: a picture 32 wide with a
  // BarWidth of 25 gives 34, while one 16 wide keeps 25.
  const int colonne = largeurImage + 2 > p.BarWidth ? largeurImage + 2 : p.BarWidth;
  const bool premier = AMenu != nullptr &&
                       AMenu->actions().indexOf(action) == TMenuUtilitaires::PremierItemVisible(AMenu);

  // With Degrade the item is composed off-screen and copied in one go.
  QImage tampon;
  // Declared after the image so that it is destroyed first, should a callback throw while the
  // painter is still active on it.
  QPainter peintreTampon;
  QPainter* canvas = &ACanvas;
  QRect r = ARect;
  if (p.Degrade) {
    // The image is sized in device pixels and carries the ratio, so text stays sharp on scaled
    // screens: a row of 200 × 22 at ratio 2 needs 400 × 44 pixels, yet is still painted in 200 ×
    // 22 coordinates.
    const qreal echelle = ACanvas.device() != nullptr ? ACanvas.device()->devicePixelRatioF() : 1.0;
    tampon = QImage(ARect.size() * echelle, QImage::Format_ARGB32_Premultiplied);
    tampon.setDevicePixelRatio(echelle);
    tampon.fill(VersQColor(p.CouleurFondFenetre()));
    peintreTampon.begin(&tampon);
    canvas = &peintreTampon;
    r = QRect(QPoint(0, 0), ARect.size());
  }
  QRect contenu = r;
  // Only the top edge moves, so caption, line and picture sit in the normal row height below the
  // extra 4 pixels, while backgrounds still fill all of r.
  if (premier) contenu.setTop(r.top() + 4);
  const QRect rectColonne = l2r ? QRect(r.left(), r.top(), colonne, r.height())
                                : QRect(r.left() + r.width() - colonne, r.top(), colonne, r.height());
  // A drop-down's gradient spans its whole window; the item shows its part of it.
  const QRect rectDegrade = FGenre == TGenreMenu::Principal && AMenu != nullptr
                                ? QRect(r.left() - ARect.left(), r.top(), AMenu->width(), r.height())
                                : r;
  // The gradient runs across the whole row, picture column included; the flat colour leaves the
  // column to BarColor. In a drop-down 200 wide, a row starting at x = 3 gets a gradient rectangle
  // from -3, so the colours line up with the window's left edge.
  const auto fond = [&] {
    if (p.Degrade)
      TKrDessinerObjet::DrawGradient(*canvas, rectDegrade, true, {p.Color, p.EndGradientColor});
    else
      canvas->fillRect(l2r ? r.adjusted(colonne, 0, 0, 0) : r.adjusted(0, 0, -colonne, 0), VersQColor(p.Color));
  };

  if (premier && p.Degrade) fond();
  if (separateur) {
    TMenuUtilitaires::Menu_DrawBackGround(*canvas, rectColonne, p.BarColor);
    fond();
    TMenuUtilitaires::Menu_DrawLineItem(*canvas, contenu, p.SeparatorColor, colonne, l2r);
  } else {
    // Titles and disabled rows do not light up, even when Qt reports them as selected.
    const bool surligne = ASelected && actif && !titre;
    // The caption's colour, readable on what is painted under it whatever colours the menu was
    // given: the selection (made darker or lighter when no text colour reads on it), or the
    // item's background (both ends of a gradient, the darker included).
    TColor couleurTexte = p.FontColor;
    // The order sets the priority: disabled first, then selected, and the custom colour applies to
    // what remains.
    if (!actif)
      couleurTexte = KCouleurTexteInactif;
    else if (surligne)
      couleurTexte = p.SelectedFontColor;
    else if (p.OnCustomFontColorNonSelected)
      couleurTexte = p.OnCustomFontColorNonSelected(action);
    // A local copy, since TexteEtFondLisibles may change the background as well as the text and
    // the SelectedColor property has to keep its value.
    TColor fondSurligne = p.SelectedColor;
    if (surligne)
      TexteEtFondLisibles(couleurTexte, fondSurligne);
    else if (p.Degrade)
      couleurTexte = CouleurTexteLisible(couleurTexte, {p.Color, p.EndGradientColor}, actif ? KContrasteMenu : KContrasteVise);
    else
      couleurTexte = CouleurTexteLisible(couleurTexte, {p.Color}, actif ? KContrasteMenu : KContrasteVise);
    if (surligne) {
      TMenuUtilitaires::Menu_DrawBackGround(*canvas, r, fondSurligne);
      TMenuUtilitaires::Menu_DrawBorder(*canvas, r, p.SelectedBorderColor);
    } else {
      TMenuUtilitaires::Menu_DrawBackGround(*canvas, rectColonne, p.BarColor);
      fond();
    }

    // The caption.
    QString texte = p.OnCustomText ? p.OnCustomText(action) : AAction->text();
    // Cut after the custom text is obtained, as MesurerItem does, so a tab in custom text does not
    // reach the caption either.
    texte = TMenuUtilitaires::LibelleSansRaccourci(texte);
    QFont police;
    if (titre) {
      police = p.FontMenuTitre;
    } else {
      police = p.PoliceItems();
      // When this callback is set it decides alone, and the default action is not made bold by
      // itself. Its flags add styles to the item font but do not remove those the font already
      // has.
      if (p.OnCustomStyleColorNonSelected) {
        const TStylesPolice styles = p.OnCustomStyleColorNonSelected(action);
        if (styles.Gras) police.setBold(true);
        if (styles.Italique) police.setItalic(true);
        if (styles.Souligne) police.setUnderline(true);
        if (styles.Barre) police.setStrikeOut(true);
      } else if (AMenu != nullptr && AMenu->defaultAction() == AAction) {
        police.setBold(true);
      }
    }
    canvas->setFont(police);
    canvas->setPen(VersQColor(couleurTexte));
    if (titre) {
      canvas->drawText(contenu, Qt::AlignCenter | Qt::TextSingleLine, SansEperluettes(texte));
    } else {
      const int format = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
      // The caption starts 4 pixels past the column: 29 pixels from the reading edge for a column
      // of 25.
      const QRect rectTexte = l2r ? contenu.adjusted(colonne + 4, 0, 0, 0) : contenu.adjusted(0, 0, -(colonne + 4), 0);
      canvas->drawText(rectTexte, format | (l2r ? Qt::AlignLeft : Qt::AlignRight), texte);
      const QString raccourci = TexteRaccourci(AAction);
      if (!raccourci.isEmpty()) {
        // Ends 16 pixels before the far edge, clear of the sub-menu arrow, which takes up the 9th
        // to 12th pixels from that edge.
        const QRect rectRaccourci = l2r ? contenu.adjusted(0, 0, -16, 0) : contenu.adjusted(16, 0, 0, 0);
        canvas->drawText(rectRaccourci, format | (l2r ? Qt::AlignRight : Qt::AlignLeft), raccourci);
      }
    }

    // The check mark and the picture: a list picture 3 pixels below the top in popups,
    // otherwise vertically centred.
    const int x = l2r ? r.left() + 4 : r.left() + r.width() - 20;
    // With a 16-pixel picture, x leaves 4 pixels free at the reading edge in both directions: in a
    // row 200 wide it is 4 from left to right, and 180 from right to left. A checked row with a
    // picture shows its state as a coloured ground, painted first so that the picture lies on top;
    // the tick is for rows without a picture.
    const bool coche = AAction->isChecked();
    const bool popup = FGenre == TGenreMenu::Popup;
    if (imageListe) {
      const int y = popup ? contenu.top() + 3 : contenu.top() + (contenu.height() - liste->Height()) / 2;
      if (coche && popup) {
        // A black square of 19 with a square of 17 inside it leaves a black frame one pixel wide
        // around the checked colour.
        canvas->fillRect(QRect(x - 2, y - 2, 19, 19), Qt::black);
        canvas->fillRect(QRect(x - 1, y - 1, 17, 17), VersQColor(p.CheckedColor));
      } else if (coche) {
        canvas->fillRect(QRect(x - 2, y - 2, liste->Width() + 4, liste->Height() + 4), VersQColor(p.CheckedColor));
      }
      liste->Dessiner(*canvas, x, y, indexImage, actif);
    } else if (!icone.isNull()) {
      const int y = contenu.top() + (contenu.height() - KTailleImage) / 2;
      if (coche && popup)
        canvas->fillRect(QRect(x - 2, contenu.top() + 1, KTailleImage + 4, contenu.height() - 2), VersQColor(p.CheckedColor));
      else if (coche)
        canvas->fillRect(QRect(x - 2, y - 2, KTailleImage + 4, KTailleImage + 4), VersQColor(p.CheckedColor));
      icone.paint(canvas, QRect(x, y, KTailleImage, KTailleImage), Qt::AlignCenter,
                  actif ? QIcon::Normal : QIcon::Disabled);
    } else if (coche) {
      p.DessinerCoche(*canvas, x, contenu.top() + 3, actif);
    }

    // A sub-menu's arrow at the trailing edge.
    if (AAction->menu() != nullptr) DessinerFlecheSousMenu(*canvas, contenu, l2r, VersQColor(couleurTexte));
  }

  if (p.Degrade) {
    // The painter is closed before its image serves as a source for the copy.
    peintreTampon.end();
    ACanvas.drawImage(ARect.topLeft(), tampon);
  }
}

// Paints the part of the window that no row covers. The window colour goes down first, then the
// last visible row's look is continued below it where needed; a flat popup keeps the plain window
// colour there.
void TStyleMenu::DessinerFondVide(QPainter& ACanvas, const QMenu* AMenu, const QRect& ARect) const {
  const TProprietesMenu& p = FProprietes;
  ACanvas.fillRect(ARect, VersQColor(p.CouleurFondFenetre()));
  if (AMenu == nullptr) return;
  // The last visible item's background goes on under it: over the popup's bottom margin, or
  // down to the bottom of a drop-down.
  const QList<QAction*> actions = AMenu->actions();
  const int dernier = TMenuUtilitaires::DernierItemVisible(AMenu);
  // DernierItemVisible gives 0 for an empty menu and also when every action is hidden; the two
  // tests catch one case each.
  if (dernier >= actions.size() || !actions[dernier]->isVisible()) return;
  const QRect g = AMenu->actionGeometry(actions[dernier]);
  if (g.isEmpty()) return;
  // In a drop-down 200 high whose last row ends at y = 179, 200 - 180 leaves a band of 20. In a
  // popup the band equals the bottom margin set by polish.
  const int hauteur = FGenre == TGenreMenu::Popup ? KMargeBasPopup : AMenu->height() - (g.bottom() + 1);
  if (hauteur <= 0) return;
  const QRect bande(g.left(), g.bottom() + 1, g.width(), hauteur);
  if (p.Degrade) {
    const QRect rectDegrade = FGenre == TGenreMenu::Principal ? QRect(0, bande.top(), AMenu->width(), bande.height()) : bande;
    ACanvas.save();
    // A drop-down's gradient is laid out over the full window width to match the rows above, so
    // clipping keeps it inside the band. Intersecting respects a clip already set on the painter,
    // and restore brings that one back.
    ACanvas.setClipRect(bande, Qt::IntersectClip);
    TKrDessinerObjet::DrawGradient(ACanvas, rectDegrade, true, {p.Color, p.EndGradientColor});
    ACanvas.restore();
  } else if (FGenre == TGenreMenu::Principal) {
    const bool l2r = !AMenu->isRightToLeft();
    const QRect colonne = l2r ? QRect(bande.left(), bande.top(), p.BarWidth, bande.height())
                              : QRect(bande.left() + bande.width() - p.BarWidth, bande.top(), p.BarWidth, bande.height());
    ACanvas.fillRect(bande, VersQColor(p.Color));
    // Painted after the band, which covers the column's place too.
    ACanvas.fillRect(colonne, VersQColor(p.BarColor));
  }
}

void TStyleMenu::DessinerItemBarre(QPainter& ACanvas, const QStyleOptionMenuItem& AOption) const {
  const TProprietesMenu& p = FProprietes;
  const bool actif = (AOption.state & State_Enabled) != 0;
  // Qt reports State_Selected for the highlighted entry and State_Sunken for the pressed one; both
  // get the selection look, but a disabled entry gets neither.
  const bool surligne = actif && (AOption.state & (State_Selected | State_Sunken)) != 0;
  TColor couleurTexte = !actif ? KCouleurTexteInactif : surligne ? p.SelectedFontColor : p.FontColor;
  // The bar's own colour stays under a plain caption (it is the whole bar's); the selection may
  // move.
  TColor fond = surligne ? p.SelectedColor : p.Color;
  if (surligne)
    TexteEtFondLisibles(couleurTexte, fond);
  else
    couleurTexte = CouleurTexteLisible(couleurTexte, {fond}, KContrasteMenu);
  TMenuUtilitaires::Menu_DrawBackGround(ACanvas, AOption.rect, fond);
  if (surligne) TMenuUtilitaires::Menu_DrawBorder(ACanvas, AOption.rect, p.SelectedBorderColor);
  ACanvas.setFont(p.PoliceItems());
  ACanvas.setPen(VersQColor(couleurTexte));
  ACanvas.drawText(AOption.rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, AOption.text);
}

// ---------------------------------------------------------------------------------------------

QSize TStyleMenu::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  if (type == CT_MenuItem) {
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
      int hauteur = 0, largeur = 0;
      // The size Qt proposes is ignored; ActionMesuree may return null, which MesurerItem accepts.
      MesurerItem(menu, ActionMesuree(menu, option), hauteur, largeur);
      return {largeur, hauteur};
    }
  }
  if (type == CT_MenuBarItem && qobject_cast<const QMenuBar*>(widget) != nullptr) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item != nullptr) {
      // The caption's width, with the system's padding around it.
      return {LargeurLibelle(FProprietes.PoliceItems(), item->text) + 12, FProprietes.MenuItemHeight};
    }
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void TStyleMenu::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  const auto* menu = qobject_cast<const QMenu*>(widget);
  if (menu != nullptr && element == CE_MenuItem) {
    // When no action has this rectangle, DessinerItem gets null and paints nothing, and the return
    // still keeps the proxied style from painting its own row.
    DessinerItem(*painter, menu, ActionDessinee(menu, option->rect), (option->state & State_Selected) != 0,
                 option->rect);
    return;
  }
  if (menu != nullptr && element == CE_MenuEmptyArea) {
    DessinerFondVide(*painter, menu, option->rect);
    return;
  }
  if (qobject_cast<const QMenuBar*>(widget) != nullptr) {
    if (element == CE_MenuBarItem) {
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        DessinerItemBarre(*painter, *item);
        return;
      }
    }
    if (element == CE_MenuBarEmptyArea) {
      painter->fillRect(option->rect, VersQColor(FProprietes.Color));
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void TStyleMenu::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  if (element == PE_PanelMenu && qobject_cast<const QMenu*>(widget) != nullptr) {
    painter->fillRect(option->rect, VersQColor(FProprietes.CouleurFondFenetre()));
    return;
  }
  if (element == PE_PanelMenuBar && qobject_cast<const QMenuBar*>(widget) != nullptr) {
    painter->fillRect(option->rect, VersQColor(FProprietes.Color));
    return;
  }
  // A flat menu has no frame. pixelMetric reports a panel width of 0 for the same property, so no
  // room is set aside for one.
  if (element == PE_FrameMenu && FProprietes.FlatMenu && qobject_cast<const QMenu*>(widget) != nullptr) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int TStyleMenu::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (qobject_cast<const QMenu*>(widget) != nullptr) {
    switch (metric) {
      // Without these margins, the rows reach the window's edges and the space around them comes
      // from the properties and the contents margins alone.
      case PM_MenuHMargin:
      case PM_MenuVMargin:
        return 0;
      case PM_MenuPanelWidth:
        if (FProprietes.FlatMenu) return 0;
        break;
      default:
        break;
    }
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// Runs when Qt applies the style to a widget. The filter lets FormerFenetre follow the window's
// size, and unpolish removes it when the style is replaced.
void TStyleMenu::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    menu->installEventFilter(this);
    // Every separator is drawn, leading ones too, so that the first row is the first action.
    menu->setSeparatorsCollapsible(false);
    if (FGenre == TGenreMenu::Popup) menu->setContentsMargins(0, 0, 0, KMargeBasPopup);
  }
}

void TStyleMenu::unpolish(QWidget* widget) {
  if (qobject_cast<QMenu*>(widget) != nullptr) widget->removeEventFilter(this);
  QProxyStyle::unpolish(widget);
}

bool TStyleMenu::eventFilter(QObject* watched, QEvent* event) {
  // A resize of a hidden menu is skipped, as the Show event that follows shapes it at its final
  // size. The event is passed on afterwards, so the menu still handles it.
  if (event->type() == QEvent::Show || (event->type() == QEvent::Resize && static_cast<QWidget*>(watched)->isVisible())) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) FormerFenetre(menu);
  }
  return QProxyStyle::eventFilter(watched, event);
}

// The mask is built for one exact size and has to be set again after each resize. Clearing it in
// the other case undoes an earlier shape when the menu is no longer flat or its radius drops to 0.
void TStyleMenu::FormerFenetre(QMenu* AMenu) const {
  if (AMenu == nullptr) return;
  if (FProprietes.FlatMenu && FProprietes.RayonCourbure > 0)
    AMenu->setMask(TMenuUtilitaires::RegionMenuArrondie(AMenu->size(), FProprietes.RayonCourbure));
  else
    AMenu->clearMask();
}

// ---------------------------------------------------------------------------------------------

TKrSousMenu::TKrSousMenu(const QString& ATitre, TStyleMenu* AStyle, QWidget* AParent)
    : QMenu(ATitre, AParent), FStyle(AStyle) {
  // Without a style the sub-menu keeps Qt's normal look, and initStyleOption below has nothing to
  // notify.
  if (AStyle != nullptr) setStyle(AStyle);
}

void TKrSousMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  // Qt fills in the option just before it asks the style about that row, so the note names the
  // right action even when two rows share a caption.
  if (FStyle != nullptr) FStyle->NoterAction(this, action);
}
