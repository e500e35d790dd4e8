#pragma once
// Rounded outlines: a control's rounding settings (radius, which corners are rounded, border on
// or off, its width and colours), the rounded region they give, applied as the widget's mask
// (window-outline mode) or framed along its edge (frame-only mode), and children kept in step
// with their parent's radius and corners.
//
// A widget exposes its outline through IArrondissable (found by dynamic_cast, like ISkinnable):
// a widget class derives from QWidget (first) and TArrondissableDelegue. Children follow the
// radius and corners of their nearest IArrondissable ancestor, through plain widgets, until
// they are given a value of their own that differs from the ancestor's.
//
// Regions are computed lazily: every change of shape (and every resize of a rounded panel) sets
// MAJRegion; the next paint computes and applies the region once.

#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <initializer_list>

#include "foundation/kernel/Interfaces.h"
#include "ui/graphics/UtilitairesCouleur.h"

enum TCoinsArrondisKind : uint8_t { akHautGauche = 0, akBasGauche = 1, akHautDroit = 2, akBasDroit = 3 };

// A set of corners: bit 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
class TCoinsArrondis {
 public:
  constexpr TCoinsArrondis() = default;
  constexpr TCoinsArrondis(std::initializer_list<TCoinsArrondisKind> ACoins) {
    for (TCoinsArrondisKind c : ACoins) FBits = static_cast<uint8_t>(FBits | (1u << c));
  }
  [[nodiscard]] static constexpr TCoinsArrondis DepuisOctet(uint8_t AOctet) {
    TCoinsArrondis c;
    c.FBits = static_cast<uint8_t>(AOctet & 0x0F);
    return c;
  }
  [[nodiscard]] constexpr uint8_t Octet() const { return FBits; }
  [[nodiscard]] constexpr bool Contient(TCoinsArrondisKind ACoin) const { return (FBits >> ACoin) & 1u; }
  constexpr bool operator==(const TCoinsArrondis&) const = default;

 private:
  uint8_t FBits = 0;
};

inline constexpr TCoinsArrondis KCoinsArrondisParDefaut{akBasGauche, akHautDroit, akBasDroit};
inline constexpr TCoinsArrondis KTousCoinsArrondis{akHautGauche, akBasGauche, akHautDroit, akBasDroit};

class IArrondissable : public virtual IInterface {
 public:
  KR_INTERFACE("{0DFAF31E-B697-40A4-917B-A68180A263B6}");
  virtual int GetRayonCourbure() = 0;
  virtual void SetRayonCourbure(int ARayonCourbure) = 0;
  virtual bool GetParentRayonCourbure() = 0;
  virtual void SetParentRayonCourbure(bool AParentRayonCourbure) = 0;
  virtual TCoinsArrondis GetCoinsArrondis() = 0;
  virtual void SetCoinsArrondis(TCoinsArrondis ACoinsArrondis) = 0;
  virtual bool GetParentCoinsArrondis() = 0;
  virtual void SetParentCoinsArrondis(bool AParentCoinsArrondis) = 0;
  virtual bool GetBordure() = 0;
  virtual void SetBordure(bool ABordure) = 0;
  virtual uint32_t GetLargeurBordure() = 0;
  virtual void SetLargeurBordure(uint32_t ALargeurBordure) = 0;
  virtual TKrCouleurActive& GetCouleurBordure() = 0;
  virtual void SetCouleurBordure(const TKrCouleurActive& ACouleurBordure) = 0;
  virtual bool GetMAJRegion() = 0;
  virtual void SetMAJRegion(bool AMAJRegion) = 0;
  // APourContour: window-outline mode (the region becomes the widget's mask); otherwise the
  // region is kept in ARegion and only framed. ACanvas: the painter of the widget's paint event
  // (framing needs one). ARect: the widget's rectangle.
  virtual void AppliquerArrondis(bool APourContour, QPainter* ACanvas, QRegion& ARegion, const QRect& ARect,
                                 bool APaint) = 0;
  // Repaints the widget's frame (the whole widget: Qt widgets have no separate frame).
  virtual void InvalidateNC() = 0;
};

// The rounding settings of one widget, owned by it.
class TKrCustomArrondi {
 public:
  explicit TKrCustomArrondi(QWidget* AParent);
  TKrCustomArrondi(const TKrCustomArrondi&) = delete;
  TKrCustomArrondi& operator=(const TKrCustomArrondi&) = delete;

  [[nodiscard]] int GetRayonCourbure() const { return FRayonCourbure; }
  // Nothing when equal. Otherwise a value that differs from the nearest IArrondissable
  // ancestor's stops following it; the radius is stored and handed to the children that follow.
  void SetRayonCourbure(int ARayonCourbure);
  [[nodiscard]] bool GetParentRayonCourbure() const { return FParentRayonCourbure; }
  // True: takes the nearest IArrondissable ancestor's radius (when there is one).
  void SetParentRayonCourbure(bool AParentRayonCourbure);
  [[nodiscard]] TCoinsArrondis GetCoinsArrondis() const { return FCoinsArrondis; }
  void SetCoinsArrondis(TCoinsArrondis ACoinsArrondis);
  [[nodiscard]] bool GetParentCoinsArrondis() const { return FParentCoinsArrondis; }
  void SetParentCoinsArrondis(bool AParentCoinsArrondis);
  [[nodiscard]] bool GetBordure() const { return FBordure; }
  void SetBordure(bool ABordure);
  [[nodiscard]] uint32_t GetLargeurBordure() const { return FLargeurBordure; }
  void SetLargeurBordure(uint32_t ALargeurBordure);
  [[nodiscard]] TKrCouleurActive& GetCouleurBordure() { return FCouleurBordure; }
  // Copies the colours and repaints.
  void SetCouleurBordure(const TKrCouleurActive& ACouleurBordure);
  [[nodiscard]] bool GetMAJRegion() const { return FMAJRegion; }
  void SetMAJRegion(bool AMAJRegion) { FMAJRegion = AMAJRegion; }

  void AppliquerArrondis(bool APourContour, QPainter* ACanvas, QRegion& ARegion, const QRect& ARect, bool APaint);
  void InvalidateNC();

  // How many times this outline computed its region (each computation is a full one).
  [[nodiscard]] int NombreCalculsRegion() const { return FNombreCalculsRegion; }

  // The rounded region of the rectangle: the rectangle's pixels with the corners of ACoinsArrondis
  // cut by an ellipse of 2r + 1 pixels (at most the rectangle's size), r falling to the smaller
  // dimension when the rectangle is smaller than 2r either way; the corners not in the set
  // stay square (an r × r square each).
  [[nodiscard]] static QRegion CalculerRegion(const QRect& ARect, TCoinsArrondis ACoinsArrondis, int ARayonCourbure);
  // Frames the region AEpaisseur pixels wide, inside its edge.
  static void EncadrerRegion(QPainter& APainter, const QRegion& ARegion, const QColor& ACouleur, int AEpaisseur);

  // The nearest IArrondissable ancestor's radius / corners; false when none.
  static bool RayonParent(QWidget* AControl, int& ARayon);
  static bool CoinsParent(QWidget* AControl, TCoinsArrondis& ACoins);
  // Hands the value to the children that follow their parent (a plain child is searched).
  static void PropagerRayon(QWidget* AControl, int ARayon);
  static void PropagerCoins(QWidget* AControl, TCoinsArrondis ACoins);

 private:
  void Invalider();

  int FRayonCourbure = 8;
  TCoinsArrondis FCoinsArrondis = KCoinsArrondisParDefaut;
  bool FBordure = false;
  uint32_t FLargeurBordure = 2;
  TKrCouleurActive FCouleurBordure;
  bool FParentRayonCourbure = true;
  bool FParentCoinsArrondis = true;
  bool FMAJRegion = true;
  bool FWindowRgn = false;
  int FNombreCalculsRegion = 0;
  QPointer<QWidget> FParent;
};

// IArrondissable for a widget class, every operation handed to its TKrCustomArrondi. The
// widget is owned by its Qt parent: reference counting is not used.
class TArrondissableDelegue : public virtual IArrondissable {
 public:
  explicit TArrondissableDelegue(QWidget* AControl) : FArrondi(AControl) {}

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  int GetRayonCourbure() override { return FArrondi.GetRayonCourbure(); }
  void SetRayonCourbure(int r) override { FArrondi.SetRayonCourbure(r); }
  bool GetParentRayonCourbure() override { return FArrondi.GetParentRayonCourbure(); }
  void SetParentRayonCourbure(bool b) override { FArrondi.SetParentRayonCourbure(b); }
  TCoinsArrondis GetCoinsArrondis() override { return FArrondi.GetCoinsArrondis(); }
  void SetCoinsArrondis(TCoinsArrondis c) override { FArrondi.SetCoinsArrondis(c); }
  bool GetParentCoinsArrondis() override { return FArrondi.GetParentCoinsArrondis(); }
  void SetParentCoinsArrondis(bool b) override { FArrondi.SetParentCoinsArrondis(b); }
  bool GetBordure() override { return FArrondi.GetBordure(); }
  void SetBordure(bool b) override { FArrondi.SetBordure(b); }
  uint32_t GetLargeurBordure() override { return FArrondi.GetLargeurBordure(); }
  void SetLargeurBordure(uint32_t l) override { FArrondi.SetLargeurBordure(l); }
  TKrCouleurActive& GetCouleurBordure() override { return FArrondi.GetCouleurBordure(); }
  void SetCouleurBordure(const TKrCouleurActive& c) override { FArrondi.SetCouleurBordure(c); }
  bool GetMAJRegion() override { return FArrondi.GetMAJRegion(); }
  void SetMAJRegion(bool b) override { FArrondi.SetMAJRegion(b); }
  void AppliquerArrondis(bool APourContour, QPainter* ACanvas, QRegion& ARegion, const QRect& ARect, bool APaint) override {
    FArrondi.AppliquerArrondis(APourContour, ACanvas, ARegion, ARect, APaint);
  }
  void InvalidateNC() override { FArrondi.InvalidateNC(); }

  [[nodiscard]] TKrCustomArrondi& Arrondi() { return FArrondi; }

 protected:
  ~TArrondissableDelegue() override = default;

 private:
  TKrCustomArrondi FArrondi;
};

// The widget's outline interface, null when it has none.
[[nodiscard]] inline IArrondissable* Arrondissable(QWidget* AControl) { return dynamic_cast<IArrondissable*>(AControl); }
