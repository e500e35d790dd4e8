#pragma once
// The skinned page control: pages in a frame with rounded corners beside a strip of tabs (on top,
// at the bottom, on the left or on the right) drawn as flat shapes with one rounded corner in the
// skin's scheme colours (fixed colours without skin data), the selected tab painted last over
// the frame. On one line, a small scroller of our own takes the strip's far end while the tabs
// do not fit; with MultiLine the tabs wrap into rows and the row of the selected tab comes next
// to the pages. Left and right tabs are drawn as top tabs turned a quarter (reading upwards on
// the left, downwards on the right). A caption longer than its tab's room ends in "…". The tab
// sheet fills itself with the control's colour, or tiles the skin's page picture. The keyboard
// changes pages as in Qt's own tab widgets.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/controls/Arrondi.h"
#include "ui/controls/ControleDialogue.h"
#include "ui/controls/KrDefileurOnglets.h"
#include "ui/graphics/ListeImages.h"
#include "ui/skin/Skinnable.h"

class TKrbsSkinPageControl;

// Where the tabs stand around the pages.
enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TKrbsSkinTabSheet : public QWidget {
 public:
  // The sheet joins the control's pages (last) when AControl is given.
  explicit TKrbsSkinTabSheet(TKrbsSkinPageControl* AControl = nullptr);
  ~TKrbsSkinTabSheet() override;

  [[nodiscard]] TKrbsSkinPageControl* PageControl() const { return FControle; }
  [[nodiscard]] QString Caption() const { return FCaption; }
  // Plain text.
  void SetCaption(const QString& ACaption);
  [[nodiscard]] bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool v);
  // The number of the page's picture in the control's picture list; -1 (at creation): none.
  [[nodiscard]] int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AIndex);
  [[nodiscard]] int BorderWidth() const { return FBorderWidth; }
  // At least the control's border width + 0.3 × its radius (rounded half to even).
  void SetBorderWidth(int ABorderWidth);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  // The background: the control's colour, or its skin's page picture tiled from (0, 0).
  void PeindreFond(QPainter& APainter);

 private:
  friend class TKrbsSkinPageControl;
  QPointer<TKrbsSkinPageControl> FControle;
  QString FCaption;
  bool FTabVisible = true;
  int FImageIndex = -1;
  int FBorderWidth = 5;
};

class TKrbsSkinPageControl : public QWidget,
                             public TControleSkinPack,
                             public TSkinnableDeleguePack,
                             public TArrondissableDelegue {
 public:
  static constexpr int KHauteurElementDefaut = 20;
  // The scroller's width: two arrows of the default item height, and its host's 2 pixels.
  static constexpr int LargeurDefileur() { return 2 * KHauteurElementDefaut + 2; }

  // How a tab is drawn.
  struct TStyleOnglet {
    TColor Fond;
    TColor Texte;
    bool Gras;
    bool Focus;  // the dotted focus rectangle
  };

  explicit TKrbsSkinPageControl(QWidget* AParent = nullptr);
  ~TKrbsSkinPageControl() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  TKrbsSkinTabSheet* AjouterPage(const QString& ACaption);
  [[nodiscard]] int PageCount() const { return static_cast<int>(FPages.size()); }
  [[nodiscard]] TKrbsSkinTabSheet* Page(int AIndex) const;
  // The n-th page (from 0) among those whose tab is visible; null when none.
  [[nodiscard]] TKrbsSkinTabSheet* PageVisible(int n) const;
  [[nodiscard]] int ActivePageIndex() const { return FActive; }
  // Shows that page; the mouse-over highlight is cleared.
  void SetActivePageIndex(int AIndex);
  [[nodiscard]] int OngletSurvol() const { return FOngletSurvol; }

  [[nodiscard]] bool KrMode() const { return FKrMode; }
  void SetKrMode(bool v);
  [[nodiscard]] int KrRayonCourbure() const { return FKrRayonCourbure; }
  void SetKrRayonCourbure(int v);
  [[nodiscard]] int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int v);
  [[nodiscard]] int TabWidth() const { return FTabWidth; }
  // 0: each tab as long as its caption (+ 20, and its picture).
  void SetTabWidth(int v);
  [[nodiscard]] TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition APosition);
  // Rows of tabs instead of one line with a scroller.
  [[nodiscard]] bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool AMultiLine);
  [[nodiscard]] TColor CouleurFond() const { return FCouleurFond; }
  // The pictures of the tabs (not owned; must outlive the control, or be replaced; null: none).
  // The tab of page i shows its page's picture, before its caption, when the list holds more
  // than i pictures; greyed when the page or the control is disabled.
  [[nodiscard]] const TListeImages* Images() const { return FImages; }
  void SetImages(const TListeImages* AImages);

  // Applies the scheme's colours.
  void AppliquerSkin(TKrbsSkinData* ASkinData);

  // A tab's thickness (its height on top or at the bottom, its width on the left or right), the
  // number of rows, the strip (the rows together) and the page area beside it.
  [[nodiscard]] int HauteurOnglet() const;
  [[nodiscard]] int NombreRangees() const { return Disposition().Rangees; }
  [[nodiscard]] QRect Bande() const;
  [[nodiscard]] QRect ZonePages() const;
  // Whether the tabs stand on the left or right (the strip runs down the control).
  [[nodiscard]] bool OngletsVerticaux() const {
    return FTabPosition == TTabPosition::tpLeft || FTabPosition == TTabPosition::tpRight;
  }
  // A tab's rectangle in the control (null for hidden or scrolled-away tabs; cut at the room the
  // scroller leaves), the first visible tab and how many tabs do not fit on one line (once they
  // overflow, the scroller takes the strip's far end).
  [[nodiscard]] QRect RectangleOnglet(int AIndex) const;
  // The row of a tab (0 for the first row laid out; -1 for a hidden tab).
  [[nodiscard]] int RangeeOnglet(int AIndex) const;
  [[nodiscard]] int PremierOngletVisible() const { return FPremierVisible; }
  [[nodiscard]] int NombreOngletsCaches() const;
  // The scroller, present only while tabs overflow.
  [[nodiscard]] TKrDefileurOnglets* Defileur() const { return FDefileur; }
  void DefilerOnglets(int APremier);

  [[nodiscard]] TStyleOnglet StyleOnglet(int AIndex, bool AHot, bool ASelected) const;
  // Draws the tab into a picture of R's size (its length and thickness swapped for left and
  // right tabs, the picture then turned) placed at R's top-left on the painter.
  void DessinerOnglet(int AIndex, const QRect& R, QPainter& ACanvas, bool AHot, bool ASelected);
  // The tab shape of a w × h tab with its top-right corner rounded by the radius.
  [[nodiscard]] static QRegion FormeOnglet(int w, int h, int ARayon);

  TNotifyEvent OnChange;
  // Asked before the user changes the page (a click on a tab, the keyboard); clearing
  // AAutoriser keeps the page. A change made by code does not ask.
  std::function<void(QObject* ASender, bool& AAutoriser)> OnChanging;

  // The user's change of page: OnChanging asked, then the page shown and its tab scrolled into
  // view. False when nothing changed.
  bool ChoisirPage(int AIndex);
  // The next (ASens 1) or previous (-1) page whose tab is visible and enabled, from the
  // selected one, going round at the ends when ABoucler; -1 when none.
  [[nodiscard]] int PageVoisine(int ASens, bool ABoucler) const;
  // Scrolls the tabs so that that tab shows whole (when it can).
  void RendreOngletVisible(int AIndex);
  // The caption a tab shows in a length: whole when it fits, else cut with "…".
  [[nodiscard]] QString CaptionAffichee(int AIndex, int ALongueur, const QFont& APolice) const;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  // Ctrl+Tab / Ctrl+PgDn next page, Ctrl+Shift+Tab / Ctrl+PgUp previous page (going round), from
  // the control or from a control on its pages; Left and Right when the control has the focus.
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  friend class TKrbsSkinTabSheet;
  void RetirerPage(TKrbsSkinTabSheet* APage);
  // Where every tab stands: its rectangle in the control (cut at the room left; null when not
  // shown) and its row.
  struct TDisposition {
    QList<QRect> Onglets;
    QList<int> RangeesOnglets;
    int Rangees = 1;
  };
  [[nodiscard]] TDisposition Disposition() const;
  // The strip's length (the control's width or height) and the part of it the tabs may use.
  [[nodiscard]] int LongueurBande() const { return OngletsVerticaux() ? height() : width(); }
  [[nodiscard]] int FinZoneOnglets() const;
  void Disposer();
  void VerifierDefilement();
  // A tab's length along the strip.
  [[nodiscard]] int LargeurOnglet(int AIndex) const;
  // The width of a picture and the gap after it, 0 without picture.
  [[nodiscard]] int LargeurImageOnglet(int AIndex) const;
  // The picture number the tab shows, -1 when none.
  [[nodiscard]] int ImageOnglet(int AIndex) const;
  [[nodiscard]] const TObjetSkin* ObjetOnglet() const;
  // The font a tab's caption is drawn in (bold or not).
  [[nodiscard]] QFont PoliceOnglet(bool AGras) const;

  // Between a tab's picture and its caption; between a tab's caption and its ends.
  static constexpr int KEcartImage = 4;
  static constexpr int KMargeTexte = 10;

  QList<TKrbsSkinTabSheet*> FPages;
  int FActive = -1;
  int FOngletSurvol = -1;
  int FPremierVisible = 0;
  bool FKrMode = true;
  int FKrRayonCourbure = 7;
  int FTabHeight = 0;
  int FTabWidth = 0;
  TTabPosition FTabPosition = TTabPosition::tpTop;
  bool FMultiLine = false;
  TColor FCouleurFond = clBtnFace;
  TColor FCouleurOngletSurvol;
  TColor FCouleurOngletActif;
  TColor FCouleurTexteInactifSelection;
  TColor FCouleurTexteInactifAutres;
  QRegion FRegionCadre;
  QPointer<TKrDefileurOnglets> FDefileur;
  const TListeImages* FImages = nullptr;
};
