#pragma once
// The drawing of owner-drawn menus. A TStyleMenu is a proxy style given to a menu and its
// sub-menus (and to a menu bar): it measures the items (MesurerItem) and draws them
// (DessinerItem) from the properties of the menu object that owns it. The properties common
// to the popup menu and the main menu are in TProprietesMenu.

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QString>
#include <functional>

#include "ui/graphics/Couleur.h"

// Font styles a handler adds to an item's font.
struct TStylesPolice {
  bool Gras = false;
  bool Italique = false;
  bool Souligne = false;
  bool Barre = false;
};

using TypeFunctionQueryColor = std::function<TColor(QAction* ASender)>;
using TypeFunctionQueryText = std::function<QString(QAction* ASender)>;
using TypeFunctionQueryFontStyle = std::function<TStylesPolice(QAction* ASender)>;

class TListeImages;
struct TJeuxCouleurs;

class TProprietesMenu {
 public:
  int MenuItemHeight = 21;
  int SeparatorHeight = 21;
  int BarWidth = 20;               // the picture column at the item's leading side
  TColor BarColor = clBtnFace;
  TColor Color = 0x008000;         // background, or gradient start with Degrade
  TColor EndGradientColor = 0;     // gradient end; the menu window's background with Degrade
  TColor SeparatorColor = 0xFF0000;
  TColor CheckedColor = 0;
  TColor SelectedBorderColor = 0xFF00FF;
  TColor SelectedColor = 0x0000FF;
  TColor SelectedFontColor = 0xFFFFFF;
  TColor FontColor = 0;
  bool FlatMenu = true;            // no frame; rounded with RayonCourbure
  int RayonCourbure = 8;
  bool UseSystemFont = true;
  QString FontName = QStringLiteral("Arial");
  int FontSize = 9;
  int FontCharset = 1;             // kept with the other font settings; Qt's fonts are Unicode
  QFont FontMenuTitre;             // title rows; Arial 8 bold
  bool Degrade = true;             // gradient backgrounds, items composed off-screen

  TypeFunctionQueryColor OnCustomFontColorNonSelected;
  TypeFunctionQueryText OnCustomText;
  TypeFunctionQueryFontStyle OnCustomStyleColorNonSelected;

  TProprietesMenu();
  TProprietesMenu(const TProprietesMenu&) = delete;
  TProprietesMenu& operator=(const TProprietesMenu&) = delete;
  virtual ~TProprietesMenu() = default;

  // The image list of the items' pictures (TKrMenuItem::ImageIndex); not owned, it must
  // outlive the menu. Null for none.
  [[nodiscard]] TListeImages* Images() const { return FImages; }
  void SetImages(TListeImages* AImages) { FImages = AImages; }
  // The list the items' pictures are drawn from.
  [[nodiscard]] virtual const TListeImages* ListeImagesEnUsage() const { return FImages; }
  // Draws the check mark of a ticked item without picture at (x, y).
  virtual void DessinerCoche(QPainter& ACanvas, int x, int y, bool AActif) const;

  // The background of the menu window: EndGradientColor with Degrade, else Color.
  [[nodiscard]] TColor CouleurFondFenetre() const { return Degrade ? EndGradientColor : Color; }
  // The font of ordinary rows.
  [[nodiscard]] QFont PoliceItems() const;
  // The plain menu colours of a skin's colour set: no gradient; background and picture column
  // CouleurMoyen1, selection CouleurFoncee framed CouleurMoyen1, separators CouleurFoncee. The
  // text keeps its colour; the drawing takes the nearest shade of it that reads on what is
  // painted under it (and a darker or lighter selection when none does).
  void AppliquerCouleursSimples(const TJeuxCouleurs& AJeu);

 protected:
  TListeImages* FImages = nullptr;
};

// The two families of owner-drawn menus: popup menus, and the drop-downs of a main menu.
enum class TGenreMenu { Popup, Principal };

class TStyleMenu : public QProxyStyle {
 public:
  // AProprietes must outlive the style (the style is a child of the object that holds them).
  TStyleMenu(const TProprietesMenu& AProprietes, TGenreMenu AGenre, QObject* AParent);

  // Called by the menus' initStyleOption: the action whose option is being built, so that
  // measuring and drawing know the item (plain QMenus are matched by text or geometry).
  void NoterAction(const QWidget* AMenu, const QAction* AAction);

  // Height and width of an item of that menu.
  void MesurerItem(const QMenu* AMenu, const QAction* AAction, int& AHauteur, int& ALargeur) const;
  // Draws the item in ARect (menu coordinates).
  void DessinerItem(QPainter& ACanvas, const QMenu* AMenu, const QAction* AAction, bool ASelected,
                    const QRect& ARect) const;

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  // Menus given this style are shaped when they show (flat and rounded) and, for popups,
  // keep a margin under their last item.
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Shapes the menu window: rounded when flat with a radius, else its plain rectangle.
  void FormerFenetre(QMenu* AMenu) const;

  // The margin under the last visible item of a popup, covered by that item's background.
  static constexpr int KMargeBasPopup = 7;

 private:
  [[nodiscard]] const QAction* ActionMesuree(const QMenu* AMenu, const QStyleOption* AOption) const;
  [[nodiscard]] const QAction* ActionDessinee(const QMenu* AMenu, const QRect& ARect) const;
  void DessinerFondVide(QPainter& ACanvas, const QMenu* AMenu, const QRect& ARect) const;
  void DessinerItemBarre(QPainter& ACanvas, const QStyleOptionMenuItem& AOption) const;

  const TProprietesMenu& FProprietes;
  TGenreMenu FGenre;
  QPointer<const QWidget> FMenuNote;
  const QAction* FActionNotee = nullptr;
};

// A sub-menu (or a main menu's drop-down) that tells its style which item it is measuring or
// drawing.
class TKrSousMenu : public QMenu {
 public:
  TKrSousMenu(const QString& ATitre, TStyleMenu* AStyle, QWidget* AParent);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  QPointer<TStyleMenu> FStyle;
};
