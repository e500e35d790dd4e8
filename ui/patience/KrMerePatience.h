#pragma once
// Wait windows reached through IProgression: a main text, an optional progress text, a progress
// bar or an endless gauge, an optional interrupt button and a logo square as high as the window.
// The option byte (OptionsProgression in foundation/kernel/Progression.h) chooses what shows.
//
// A wait window counts its own references and frees itself when the last one is released: it
// has no Qt parent, so that no owner can free it under a reference. While shown it disables
// the application's other windows; hiding it re-enables them.
//
// Creation is two-step (the parts are made by virtual operations): the static Creer /
// CreerAvecTexte of the concrete class build and initialise the window.

#include <QLabel>
#include <QWidget>
#include <cstdint>

#include "foundation/kernel/Progression.h"
#include "foundation/kernel/ResourceStrings.h"
#include "ui/controls/Arrondi.h"
#include "ui/patience/FenetresDesactivees.h"
#include "ui/skin/Skinnable.h"

KR_RESOURCESTRING(KrPatience_RS_TraitementEnCours, "Traitement en cours ...");
KR_RESOURCESTRING(KrPatience_RS_VeuillezPatienter, "Veuillez patienter.");
KR_RESOURCESTRING(KrPatience_RS_Interrompre, "&Interrompre");

class TKrbsSkinGauge;
class TKrbsSkinButton;
class TKrGaugeInfinie;

class TKrMerePatience : public QWidget, public virtual IProgression {
 public:
  static constexpr int KLargeurTextes = 316;
  static constexpr int KEcart = 4;
  static constexpr int64_t KDelaiRafraichissementMs = 500;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return ++FReferences; }
  int32_t _Release() override;

  // IProgression
  bool InterruptionDemandee() override { return FInterruption; }
  void AfficherTexte(const QString& ATexte) override;
  void SetTexteInfoProgression(const QString& ATexte) override;
  void SetValeur(uint32_t AValeur) override;
  void SetValeurMin(uint32_t AValeur) override;
  void SetValeurMax(uint32_t AValeur) override;
  void Avancer(uint32_t APas) override;
  void SetOptions(uint8_t AOptions) override;
  uint8_t GetOptions() override { return FOptions; }
  void Afficher() override;
  void Masquer() override;

  [[nodiscard]] QString Caption() const { return FLabelTexte->text(); }
  [[nodiscard]] QString TexteInfoProgression() const { return FLabelInfo->text(); }
  [[nodiscard]] uint32_t Valeur() const { return FValeur; }
  [[nodiscard]] uint32_t ValeurMin() const { return FMinimum; }
  [[nodiscard]] uint32_t ValeurMax() const { return FMaximum; }
  // The text the bar shows with option 64: the value, or what remains with option 128 (unless
  // counting down).
  [[nodiscard]] QString TexteBarre() const;
  // How many times the progress display was refreshed.
  [[nodiscard]] int NombreRafraichissements() const { return FNombreRafraichissements; }

  [[nodiscard]] QLabel* LabelTexte() const { return FLabelTexte; }
  [[nodiscard]] QLabel* LabelInfo() const { return FLabelInfo; }
  [[nodiscard]] QLabel* LabelPatienter() const { return FLabelPatienter; }
  [[nodiscard]] QWidget* BarreProgression() const { return FBarre; }
  [[nodiscard]] QWidget* JaugeInfinie() const { return FJauge; }
  [[nodiscard]] QWidget* BoutonInterrompre() const { return FBouton; }
  [[nodiscard]] QLabel* Logo() const { return FLogo; }
  [[nodiscard]] int FenetresDesactivees() const { return FDesactivees.Nombre(); }

 protected:
  TKrMerePatience();
  ~TKrMerePatience() override;

  virtual QWidget* CreerBarreProgression(uint8_t AOptions) = 0;
  virtual QWidget* CreerJaugeInfinie() = 0;
  virtual QWidget* CreerBoutonInterrompre() = 0;
  virtual void PreparerFenetre() = 0;
  virtual void Initialiser(const QString& ATexte, uint8_t AOptions);
  virtual void AppliquerOptions();
  virtual void RafraichirProgression();
  virtual void DisposerControles() = 0;
  // The bar's minimum, maximum and value.
  virtual void DonnerValeursBarre() = 0;

  // Sizes the window from its visible parts, then lays them out.
  void Redimensionner();
  // The button's click.
  void DemanderInterruption() { FInterruption = true; }
  [[nodiscard]] bool Decompte() const { return FOptions & OptionsProgression::Decompte; }

  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

  QLabel* FLabelTexte = nullptr;
  QLabel* FLabelInfo = nullptr;
  QLabel* FLabelPatienter = nullptr;
  QWidget* FBarre = nullptr;
  QWidget* FJauge = nullptr;
  QLabel* FLogo = nullptr;
  QWidget* FBouton = nullptr;
  uint8_t FOptions = 0;
  uint32_t FMinimum = 0;
  uint32_t FMaximum = 100;
  uint32_t FValeur = 0;

 private:
  void RafraichirLimite();
  void RepeindreSiVisible();

  int32_t FReferences = 0;
  bool FInterruption = false;
  TFenetresDesactivees FDesactivees;
  int64_t FDernierRafraichissement = 0;
  bool FRafraichi = false;
  int FNombreRafraichissements = 0;
};

// The skinned wait window: rounded outline with a border in the neutral dark colour, a skinned
// bar and a skinned button.
class TKrCustomPatienceSkinnable : public TKrMerePatience, public TSkinnableDelegue, public TArrondissableDelegue {
 public:
  // The border around the client area, where the outline paints its frame.
  static constexpr int KBordure = 8;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return TKrMerePatience::_AddRef(); }
  int32_t _Release() override { return TKrMerePatience::_Release(); }

  [[nodiscard]] TKrbsSkinGauge* Barre() const;
  [[nodiscard]] TKrGaugeInfinie* Jauge() const;

 protected:
  TKrCustomPatienceSkinnable();

  virtual void InitialiserSkinne(const QString& ATexte, uint8_t AOptions, TKrbsSkinData* ASkinData);

  QWidget* CreerBarreProgression(uint8_t AOptions) override;
  QWidget* CreerJaugeInfinie() override;
  QWidget* CreerBoutonInterrompre() override;
  void PreparerFenetre() override;
  void DisposerControles() override;
  void DonnerValeursBarre() override;
  void AppliquerOptions() override;

  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  QRegion FRegion;
};

class TKrSkinPatience : public TKrCustomPatienceSkinnable {
 public:
  // "Traitement en cours ..." with the endless gauge, no skin data.
  static TKrSkinPatience* Creer();
  static TKrSkinPatience* CreerAvecTexte(const QString& ATexte, uint8_t AOptions, TKrbsSkinData* ASkinData);

 protected:
  TKrSkinPatience() = default;
  void InitialiserSkinne(const QString& ATexte, uint8_t AOptions, TKrbsSkinData* ASkinData) override;
};
