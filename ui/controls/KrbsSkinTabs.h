#pragma once
// The skinned page control: pages in a frame with rounded corners under a strip of tabs drawn as
// flat shapes with one rounded corner (top right) in the skin's scheme colours (fixed colours
// without skin data), the selected tab painted last over the frame, and a small scroller of our
// own at the strip's right end while the tabs do not fit. Tabs stand on top. The tab sheet
// fills itself with the control's colour, or tiles the skin's page picture. The keyboard
// changes pages as in Qt's own tab widgets.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/controls/Arrondi.h"
#include "ui/controls/ControleDialogue.h"
#include "ui/graphics/ListeImages.h"
#include "ui/skin/Skinnable.h"

class TKrbsSkinPageControl;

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

// The arrows that scroll the tabs: the left half steps back, the right half forward. With skin
// data holding the up-down object it is given, each half is that object's area ("haut" back,
// "bas" forward), faded when it cannot step; otherwise plain framed buttons.
class TKrDefileurOnglets : public QWidget {
 public:
  explicit TKrDefileurOnglets(QWidget* AParent);
  // The skin data (not owned; must outlive the scroller, or be replaced) and the object's name.
  void SetSkin(TKrbsSkinData* ASkinData, const QString& ANomObjet);
  [[nodiscard]] QString NomObjetSkin() const { return FNomObjet; }
  [[nodiscard]] int Minimum() const { return 0; }
  [[nodiscard]] int Maximum() const { return FMaximum; }
  void SetMaximum(int v);
  [[nodiscard]] int Position() const { return FPosition; }
  void SetPosition(int v);
  std::function<void(int APosition)> OnChange;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;

 private:
  int FMaximum = 0;
  int FPosition = 0;
  TKrbsSkinData* FSkinData = nullptr;
  QString FNomObjet;
};

class TKrbsSkinPageControl : public QWidget, public TSkinnableDelegue, public TArrondissableDelegue {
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
  // 0: each tab as wide as its caption (+ 20).
  void SetTabWidth(int v);
  [[nodiscard]] TColor CouleurFond() const { return FCouleurFond; }
  // The pictures of the tabs (not owned; must outlive the control, or be replaced; null: none).
  // The tab of page i shows its page's picture, before its caption, when the list holds more
  // than i pictures; greyed when the page or the control is disabled.
  [[nodiscard]] const TListeImages* Images() const { return FImages; }
  void SetImages(const TListeImages* AImages);

  // Applies the scheme's colours.
  void AppliquerSkin(TKrbsSkinData* ASkinData);

  // The tab strip's height, the tab rectangles (null for hidden or scrolled-away tabs), the
  // first visible tab and how many tabs do not fit (once they overflow, the scroller takes
  // the strip's right end).
  [[nodiscard]] int HauteurOnglet() const;
  [[nodiscard]] QRect RectangleOnglet(int AIndex) const;
  [[nodiscard]] int PremierOngletVisible() const { return FPremierVisible; }
  [[nodiscard]] int NombreOngletsCaches() const;
  // The scroller, present only while tabs overflow.
  [[nodiscard]] TKrDefileurOnglets* Defileur() const { return FDefileur; }
  void DefilerOnglets(int APremier);

  [[nodiscard]] TStyleOnglet StyleOnglet(int AIndex, bool AHot, bool ASelected) const;
  // Draws the tab into a picture of R's size placed at R's top-left on the painter.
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
  void Disposer();
  void VerifierDefilement();
  [[nodiscard]] int LargeurOnglet(int AIndex) const;
  // The picture number the tab shows, -1 when none.
  [[nodiscard]] int ImageOnglet(int AIndex) const;
  [[nodiscard]] const TObjetSkin* ObjetOnglet() const;
  [[nodiscard]] QRect ZonePages() const;

  QList<TKrbsSkinTabSheet*> FPages;
  int FActive = -1;
  int FOngletSurvol = -1;
  int FPremierVisible = 0;
  bool FKrMode = true;
  int FKrRayonCourbure = 7;
  int FTabHeight = 0;
  int FTabWidth = 0;
  TColor FCouleurFond = clBtnFace;
  TColor FCouleurOngletSurvol;
  TColor FCouleurOngletActif;
  TColor FCouleurTexteInactifSelection;
  TColor FCouleurTexteInactifAutres;
  QRegion FRegionCadre;
  QPointer<TKrDefileurOnglets> FDefileur;
  const TListeImages* FImages = nullptr;
};
