#pragma once
// Rounded forms: frameless top-level windows whose shape (the widget's mask) is the outline's
// rounded region, with a title band of their own at (4, 4), 8 pixels narrower than the window,
// optional resize zones along the edges and title-band buttons wired to window commands.
//
// Qt has no non-client area: the client area is the contents rectangle (BorderWidth on every
// side, and the band + 4 more at the top while AvecTitre). Client coordinates are taken from its
// top-left corner, so the band lies at negative y. One hit-test function (ZoneA) answers the
// window's codes for a client point and drives the system move and resize; where the platform
// refuses them the window is moved or resized by hand.

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/controls/Arrondi.h"
#include "ui/fenetres/KrPanelTitre.h"

// Hit-test codes.
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;
inline constexpr int HTOBJECT = 19;

class TKrCustomFormArrondie : public QWidget, public TArrondissableDelegue {
 public:
  // The posted re-layout of the title band.
  static constexpr QEvent::Type KEvenementDisposition = static_cast<QEvent::Type>(1025);
  static constexpr int KLargeurZone = 8;

  explicit TKrCustomFormArrondie(QWidget* AOwner = nullptr);
  ~TKrCustomFormArrondie() override;

  [[nodiscard]] TKrCustomPanelTitre* BarreDeTitre() const { return FBarreDeTitre; }

  [[nodiscard]] bool AvecTitre() const { return FAvecTitre; }
  // The client height stays: the window grows or shrinks by the band + 4.
  void SetAvecTitre(bool AAvecTitre);
  [[nodiscard]] bool Resizeable() const { return FResizeable; }
  void SetResizeable(bool v) { FResizeable = v; }
  [[nodiscard]] int BorderWidth() const { return FBorderWidth; }
  // At least the outline's border width + 0.3 × its radius (rounded half to even).
  void SetBorderWidth(int ABorderWidth);
  [[nodiscard]] int ClientWidth() const { return contentsRect().width(); }
  [[nodiscard]] int ClientHeight() const { return contentsRect().height(); }
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

  // The window's code for a point in client coordinates (see the header's comment).
  [[nodiscard]] int ZoneA(const QPoint& AClient) const;
  // The same for a point of the widget.
  [[nodiscard]] int ZoneAFenetre(const QPoint& APoint) const { return ZoneA(APoint - OrigineClient()); }
  [[nodiscard]] QPoint OrigineClient() const { return contentsRect().topLeft(); }
  // Where the band lies, in client coordinates.
  [[nodiscard]] QRect RectangleTitre() const;
  [[nodiscard]] QRect RectanglePoignee() const { return FPoignee; }

  // Asks for one re-layout of the title band (one pending at a time).
  void PosterDisposition();
  [[nodiscard]] bool DispositionEnAttente() const { return FDispositionEnAttente; }
  [[nodiscard]] int NombreDispositions() const { return FNombreDispositions; }

  virtual TKrFlatBoutonImage* AjouterBoutonTitre(int APosition, const QString& ANom);
  virtual void SupprimerBoutonTitre(const QString& ANom);

  // Shrinks the form to its screen's work area when larger (scale = the smaller of the work
  // area's and the form's width and height ratios, in percent).
  void AjusterAuMoniteur();
  void AjusterAuMoniteur(const QRect& AZoneTravail);

  [[nodiscard]] QString IdentifiantAide() const { return FIdentifiantAide; }
  virtual void SetIdentifiantAide(const QString& AIdentifiant);

  // Lays out the band and the client area again.
  void Disposer();

  // The rounded form whose object name is ANom without regard to case, among the top-level
  // widgets; null when none.
  [[nodiscard]] static TKrCustomFormArrondie* TrouverForme(const QString& ANom);

  TNotifyEvent OnBoutonAideTitreClick;
  TNotifyEvent OnBoutonMaximiserTitreClick;
  TNotifyEvent OnBoutonFermerTitreClick;
  TNotifyEvent OnBoutonConfigutationTitreClick;
  // The form's key handler; the default closes the form on Escape.
  std::function<bool(QKeyEvent* AEvent)> OnKeyDown;

 protected:
  // For derived classes: the constructor leaves InitialiserFormeArrondie and the first layout
  // to the derived constructor (a virtual call in a base constructor would not reach it).
  struct TSansInitialisation {};
  TKrCustomFormArrondie(QWidget* AOwner, TSansInitialisation);

  // Defaults, outline and title band; the constructor calls it once.
  virtual void InitialiserFormeArrondie();
  virtual TKrCustomPanelTitre* CreerBarreDeTitre();

  void BoutonAideClick();
  void BoutonMaximiserClick();
  void BoutonFermerClick();
  void BoutonConfigurationClick();

  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;
  virtual void TraiterDisposition();

 private:
  void HauteurTitreChange(int AAncienne, int ANouvelle);
  void AppliquerMarges();
  // A left press at that point of the widget: move or resize when its code says so.
  bool Presser(const QPoint& APoint, const QPointF& AGlobal);

  TKrCustomPanelTitre* FBarreDeTitre = nullptr;
  bool FAvecTitre = true;
  bool FResizeable = false;
  int FBorderWidth = 4;
  TColor FColor;
  QRect FPoignee;
  QSize FTaillePoignee;
  QString FIdentifiantAide;
  QRegion FRegion;
  bool FDispositionEnAttente = false;
  int FNombreDispositions = 0;
  bool FInitialise = false;
  // A move or resize done by hand: its code, where it started and the geometry then.
  int FGlisse = HTNOWHERE;
  QPointF FDepartGlisse;
  QRect FGeometrieDepart;
};
