#pragma once
// The dialog box base of the toolkit: a frameless, rounded, skinnable QDialog with a title band
// at the top, a content panel holding a frame built from a frame class, and a strip of push
// buttons at the bottom taken from twelve fixed kinds. The box records the button that closed it
// and turns it into its result itself, so that a button, Escape and the title band's close
// button all give a defined answer.
//
// Geometry: a border of 8 all round; the client part is what lies inside the border under the
// title band (and its gap of 4) and above the button strip (30 high, and its gap of 4); the
// content panel's own border counts too when the panel has rounded corners.

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "ui/controls/Arrondi.h"
#include "ui/controls/ControleDialogue.h"
#include "ui/controls/KrFrame.h"
#include "ui/controls/PanelArrondi.h"
#include "ui/graphics/Graphique.h"
#include "ui/skin/Skinnable.h"

class TKrCustomPanelTitre;
class TKrbsSkinButton;
class TKrbsSkinData;

enum TKrBDBouton : uint8_t {
  KrBAucun,
  KrBYes,
  KrBYesToAll,
  KrBNo,
  KrBNoToAll,
  KrBCancel,
  KrBOK,
  KrBRetry,
  KrBFermer,
  KrBCreer,
  KrBInterrompre,
  KrBExporter
};
inline constexpr int KNombreBoutonsBD = 12;

// A set of button kinds (16 bits).
class TKrBDBoutons {
 public:
  constexpr TKrBDBoutons() = default;
  constexpr TKrBDBoutons(std::initializer_list<TKrBDBouton> ABoutons) {
    for (TKrBDBouton b : ABoutons) FBits = static_cast<uint16_t>(FBits | (1u << b));
  }
  [[nodiscard]] constexpr bool Contient(TKrBDBouton b) const { return (FBits >> b) & 1u; }
  constexpr void Ajouter(TKrBDBouton b) { FBits = static_cast<uint16_t>(FBits | (1u << b)); }
  constexpr void Retirer(TKrBDBouton b) { FBits = static_cast<uint16_t>(FBits & ~(1u << b)); }
  [[nodiscard]] constexpr bool EstVide() const { return FBits == 0; }
  [[nodiscard]] constexpr uint16_t Bits() const { return FBits; }
  constexpr bool operator==(const TKrBDBoutons&) const = default;

 private:
  uint16_t FBits = 0;
};

// The caption of a button kind (translated); empty for KrBAucun and out-of-range values.
[[nodiscard]] QString CaptionBouton(int ABouton);
// The result a button kind gives (the value is read modulo 128); 0 above 11.
[[nodiscard]] TModalResult ResultatBouton(int ABouton);
// The kind that Escape and the title band's close button stand for: the first present among
// KrBCancel, KrBNoToAll, KrBNo, else KrBFermer.
[[nodiscard]] TKrBDBouton BoutonFermetureParDefaut(TKrBDBoutons ABoutons);

// A frame class: creates a frame in the given parent.
using TClasseCadre = TKrFrame* (*)(QWidget* AParent);
template <class TCadre>
TKrFrame* ClasseCadre(QWidget* AParent) {
  return new TCadre(AParent);
}

// Tag of the constructors that leave the initialisation to the derived class.
struct TSansInitialisationBoite {};

class TKrCustomBoiteDeDialogue : public QDialog, public TArrondissableDelegue, public TSkinnableDelegue {
 public:
  static constexpr int KBordure = 8;
  static constexpr int KRayon = 8;
  static constexpr int KEcart = 4;
  static constexpr int KHauteurBarreBoutons = 30;
  static constexpr int KLargeurInitiale = 424;
  static constexpr int KHauteurInitiale = 211;
  static constexpr int KLargeurSansCadre = 300;
  static constexpr int KHauteurSansCadre = 100;

  explicit TKrCustomBoiteDeDialogue(QWidget* AOwner = nullptr);
  ~TKrCustomBoiteDeDialogue() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  // Shows the box modally; the result of the button recorded (not QDialog's own result).
  virtual TModalResult ShowModal();
  // Shows the box; the base ignores AModal and shows it modally. Callers read BoutonClique.
  virtual void MontrerBoite(bool AModal);

  [[nodiscard]] TKrBDBoutons Boutons() const { return FBoutons; }
  // Rebuilds the buttons: right-aligned in kind order, the strip 30 high (none when empty).
  void SetBoutons(TKrBDBoutons ABoutons);
  [[nodiscard]] TKrBDBouton BoutonClique() const { return FBoutonClique; }
  void SetBoutonClique(TKrBDBouton ABouton) { FBoutonClique = ABouton; }
  // True once the box was answered (closed by a button, Escape, the band or its delay) and until
  // it is shown again.
  [[nodiscard]] bool ReponseDonnee() const { return FReponseDonnee; }
  void SetReponseDonnee(bool v) { FReponseDonnee = v; }
  // The push button of that kind, null when absent.
  [[nodiscard]] TKrbsSkinButton* Bouton(TKrBDBouton ABouton) const;
  [[nodiscard]] QWidget* BarreBoutons() const { return FBarreBoutons; }
  [[nodiscard]] TKrCustomPanelTitre* BarreDeTitre() const { return FBarreDeTitre; }
  [[nodiscard]] TKrPanelArrondi* PanelContenu() const { return FPanelContenu; }
  [[nodiscard]] TKrFrame* Cadre() const { return FCadre; }
  [[nodiscard]] TClasseCadre ClassOfCadre() const { return FClasseCadre; }
  // Replaces the content frame (null: none) and sizes the box to it.
  void SetClassOfCadre(TClasseCadre AClasse);
  [[nodiscard]] bool AvecTitre() const { return FAvecTitre; }
  void SetAvecTitre(bool v);

  [[nodiscard]] int ClientWidth() const;
  void SetClientWidth(int AValeur);
  [[nodiscard]] int ClientHeight() const;
  void SetClientHeight(int AValeur);
  // Client size = the content frame's size, or 300 × 100 without a frame.
  void TaillerAuContenu();

  [[nodiscard]] TColor Color() const { return FColor; }
  // The box's colour, also the window colour of its palette (the content follows it).
  void SetColor(TColor AColor);
  // Fills the content panel with that colour, which its children then follow.
  void SetCouleurContenu(TColor AColor);
  [[nodiscard]] QString Caption() const;
  void SetCaption(const QString& ACaption);
  [[nodiscard]] QString IdentifiantAide() const { return FIdentifiantAide; }
  void SetIdentifiantAide(const QString& AIdentifiant) { FIdentifiantAide = AIdentifiant; }

  // Closes the box as the system close command would (ends its modal loop); marks it answered.
  void FermerBoite();
  // Gives the focus to the button of that kind, or to the strip when there is none.
  void FocaliserBouton(TKrBDBouton ABouton);
  // Lays the children out in the box's current size.
  void Disposer();

  // The first dialog box among the widget and its parents; null when none.
  [[nodiscard]] static TKrCustomBoiteDeDialogue* BoiteDeDialogueParente(QObject* AControle);

  // Called whenever a dialog box hides (the message boxes' queue waits on it).
  static std::function<void()> SurBoiteMasquee;

  TNotifyEvent OnBoutonAideTitreClick;
  TNotifyEvent OnBoutonFermerTitreClick;
  TNotifyEvent OnBoutonConfigutationTitreClick;
  // Per kind, called when that button is pressed (before the box closes).
  std::array<TNotifyEvent, KNombreBoutonsBD> OnBoutonClick;

 protected:
  explicit TKrCustomBoiteDeDialogue(QWidget* AOwner, TSansInitialisationBoite);

  // The construction body: the initialisation, then buttons, picture and frame.
  void CreerBoite(TKrBDBoutons ABoutons, TKrbsSkinData* ASkinData, const TGraphic* AImage,
                  TClasseCadre AClasseCadre, const QString& ACaption);
  virtual void InitialiserBoite(TKrBDBoutons ABoutons, const QString& ACaption, TKrbsSkinData* ASkinData,
                                const TGraphic* AImage, TClasseCadre AClasseCadre);
  virtual TKrCustomPanelTitre* CreerBarreDeTitre();
  // What the box does when skin data arrives.
  virtual void SkinRecue(TKrbsSkinData* ASkinData);
  // Places the buttons right-aligned in the strip.
  void PlacerBoutons();
  void TaillerBarreBoutons();
  // The room the title band, the strip and the content panel's border take around the client part.
  [[nodiscard]] int HauteurAutour() const;
  [[nodiscard]] int LargeurAutour() const;
  void SetBordureContenu(int ABordure, bool AArrondi);

  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  // Centres the box, at its size now, in its screen's available area, and keeps it within.
  void CentrerDansLEcran();
  // A box taller than the screen's available area gives its text frame (the message frame,
  // whose text scrolls) the height it lacks, so that the whole box, buttons included, fits.
  void TenirDansLEcran();
  bool event(QEvent* AEvent) override;

 private:
  void CliqueBouton(TKrBDBouton ABouton, QObject* ASender);
  void BoutonFermerTitreClick();
  void BoutonAideTitreClick();
  void Deplacer();

  TKrCustomPanelTitre* FBarreDeTitre = nullptr;
  TKrPanelArrondi* FPanelContenu = nullptr;
  QPointer<TKrFrame> FCadre;
  TClasseCadre FClasseCadre = nullptr;
  QWidget* FBarreBoutons = nullptr;
  std::array<QPointer<TKrbsSkinButton>, KNombreBoutonsBD> FBoutonsBD{};
  std::array<int, KNombreBoutonsBD> FLargeurs{};
  std::array<bool, KNombreBoutonsBD> FBoutonsActifs{};
  TKrBDBoutons FBoutons;
  TKrBDBouton FBoutonClique = KrBAucun;
  bool FAvecTitre = true;
  int FBordureContenu = 0;
  bool FContenuArrondi = false;
  TColor FColor = 0;
  QString FIdentifiantAide;
  QRegion FRegion;
  bool FDisposition = false;
  bool FReponseDonnee = false;
};

// The dialog box with its title band's settings published.
class TKrBoiteDeDialogueGenerale : public TKrCustomBoiteDeDialogue {
 public:
  explicit TKrBoiteDeDialogueGenerale(QWidget* AOwner = nullptr, TKrBDBoutons ABoutons = {},
                                      const QString& ACaption = QString(), TClasseCadre AClasseCadre = nullptr);

  [[nodiscard]] bool Aide() const;
  void SetAide(bool v);
  [[nodiscard]] bool Configuration() const;
  void SetConfiguration(bool v);
  [[nodiscard]] bool BoutonFermerTitre() const;
  void SetBoutonFermerTitre(bool v);
  void SetImage(const TGraphic* AImage);
};

// The skinned dialog box: the dialog title band, dark while the box is active; colours from
// its skin data's scheme.
class TKrCustomSkinBoiteDeDialogue : public TKrCustomBoiteDeDialogue {
 public:
  TKrCustomSkinBoiteDeDialogue(QWidget* AOwner, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre,
                               const QString& ACaption, TKrBDBoutons ABoutons);

 protected:
  explicit TKrCustomSkinBoiteDeDialogue(QWidget* AOwner, TSansInitialisationBoite);
  TKrCustomPanelTitre* CreerBarreDeTitre() override;
  void SkinRecue(TKrbsSkinData* ASkinData) override;
  bool event(QEvent* AEvent) override;
};

class TKrSkinBoiteDeDialogue : public TKrCustomSkinBoiteDeDialogue {
 public:
  using TKrCustomSkinBoiteDeDialogue::TKrCustomSkinBoiteDeDialogue;
};
