#pragma once
// The strips of the skinned list: the vertical one on the right carries the title-bar buttons
// (key, pencil, bin, deploy, statistics, levels) above a skinned vertical scroll bar, the
// horizontal one at the bottom the selection and row counters before a skinned horizontal scroll
// bar. The bars drive the inner list through its own scroll requests. Main thread only.

#include <QLabel>
#include <QWidget>
#include <array>

#include "ui/controls/KrFlatBoutonImage.h"
#include "ui/controls/KrbsSkinCtrls.h"

class TKrSkinListe;

// The picture with its magenta pixels made transparent (ARGB32).
[[nodiscard]] QImage SansMagenta(const QImage& AImage);

// The picture strip of a button of the list strips: the program's bitmap of that name, made a
// strip of six state cells when it is a single picture, recoloured to the skin when one is set.
[[nodiscard]] std::unique_ptr<TBitmap> ImageBoutonListe(const QString& ANom, TKrbsSkinData* ASkin);

class TKrAscenseurListe : public QWidget {
 public:
  TKrAscenseurListe(TKrSkinListe* AListe, Qt::Orientation AOrientation);
  TKrAscenseurListe(const TKrAscenseurListe&) = delete;
  TKrAscenseurListe& operator=(const TKrAscenseurListe&) = delete;

  [[nodiscard]] TKrbsSkinScrollBar* Ascenseur() const { return FAscenseur; }
  [[nodiscard]] bool PouceGlisse() const { return FPouceGlisse; }
  // The scroll range as the strip keeps it: minimum 1, maximum the total extent, the page.
  [[nodiscard]] int Maximum() const { return FMaximum; }
  [[nodiscard]] int Page() const { return FPage; }
  [[nodiscard]] int Position() const { return FPosition; }
  void SetCouleur(TColor ACouleur);

  // Lays the strip out (on every resize).
  virtual void Disposer() = 0;
  // Scroll codes of the bar's buttons: 0 line back, 1 line forward, 2 page back, 3 page forward.
  void Defiler(int ACode);
  // The inner list's top-left clamped, then the bar's range.
  void MettreAJourEtendue();
  // The bar follows the inner list's top-left (not while its thumb is dragged).
  void SynchroniserPosition();
  // The thumb moved to that position while dragged.
  void SuivrePouce(int APosition);
  // Shows or hides the strip for what it holds, then the skinned list is laid out again.
  void ReevaluerVisibilite();

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  [[nodiscard]] virtual bool AContenuVisible() const = 0;
  [[nodiscard]] bool Vertical() const { return FVertical; }
  void AppliquerPosition(int APosition);

  TKrSkinListe* FListe;

 private:
  TKrbsSkinScrollBar* FAscenseur;
  bool FVertical;
  bool FPouceGlisse = false;
  bool FSynchro = false;
  int FMaximum = 1;
  int FPage = 1;
  int FPosition = 1;
  TColor FCouleur = clBtnFace;
};

class TKrAscenseurHListe : public TKrAscenseurListe {
 public:
  explicit TKrAscenseurHListe(TKrSkinListe* AListe);
  [[nodiscard]] QLabel* LabelExtraction() const { return FExtraction; }
  [[nodiscard]] QLabel* LabelSelection() const { return FSelection; }
  void Disposer() override;

 protected:
  [[nodiscard]] bool AContenuVisible() const override;

 private:
  QLabel* FExtraction;
  QLabel* FSelection;
};

class TKrAscenseurVListe : public TKrAscenseurListe {
 public:
  enum TBouton { bCle, bCrayon, bPoubelle, bDeploiement, bStat, NombreBoutons };
  static constexpr int KNiveauxMax = 5;
  static constexpr int KTagSansCumul = 5;

  explicit TKrAscenseurVListe(TKrSkinListe* AListe);
  void Disposer() override;

  [[nodiscard]] bool AvecBouton(TBouton B) const;
  void SetAvecBouton(TBouton B, bool AAvec);
  [[nodiscard]] TKrFlatBoutonImage* Bouton(TBouton B) const { return FBoutons[static_cast<size_t>(B)]; }
  [[nodiscard]] bool Enfonce(TBouton B) const;
  void SetEnfonce(TBouton B, bool AEnfonce);

  [[nodiscard]] int NombreNiveaux() const { return FNombreNiveaux; }
  void SetNombreNiveaux(int N);
  [[nodiscard]] int NiveauCourant() const { return FNiveauCourant; }
  void SetNiveauCourant(int V);
  [[nodiscard]] bool AvecBoutonSansCumul() const;
  void SetAvecBoutonSansCumul(bool B);
  // Level button i (0 .. NombreNiveaux - 1), null when none.
  [[nodiscard]] TKrFlatBoutonImage* BoutonNiveau(int i) const;
  [[nodiscard]] TKrFlatBoutonImage* BoutonSansCumul() const { return FSansCumul; }
  // Gives every button its picture again, recoloured to the skin.
  void RecolorerImages();

 protected:
  [[nodiscard]] bool AContenuVisible() const override;

 private:
  TKrFlatBoutonImage* CreerBouton(const QString& AImage, int ALargeur, int AHauteur);
  void ClicBouton(TBouton B);
  void ClicNiveau(int ATag);

  std::array<TKrFlatBoutonImage*, NombreBoutons> FBoutons{};
  std::array<TKrFlatBoutonImage*, KNiveauxMax> FNiveaux{};
  TKrFlatBoutonImage* FSansCumul = nullptr;
  int FNombreNiveaux = 0;
  int FNiveauCourant = 0;
};
