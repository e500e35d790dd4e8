#pragma once
// Title bands: the coloured band at the top of windows, dialog boxes and pages. A rounded panel
// with a caption label (plain text, word-wrapped, the band growing to it), an optional 18 × 18
// picture at the left, an optional gradient, a row of 18 × 18 picture buttons at the right (the
// fixed ones in their order, then the named ones added at run time), balloon hints for those
// buttons, and its enabled state passed on to its children.

#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/time/Minuterie.h"
#include "ui/controls/KrFlatBoutonImage.h"
#include "ui/controls/KrHint.h"
#include "ui/controls/KrTransmetteurActivation.h"
#include "ui/controls/PanelArrondi.h"

using TChangementHauteurTitreEvent = std::function<void(QObject* ASender, int AAncienneHauteur, int ANouvelleHauteur)>;

enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

// The fixed buttons, from right to left in layout order (maximise and restore share one place).
enum TBoutonTitre {
  btFermer,
  btPleinEcran,
  btMaximiser,
  btRestaurer,
  btConfiguration,
  btAide,
  btPunaise,
  btContact,
  btPhoto,
  btAssistant,
  btBasculeCours,
  btNombre
};

class TKrCustomPanelTitre : public TKrCustomPanelArrondi, public ITransmetteurActivable {
 public:
  static constexpr int KTailleBouton = 18;
  static constexpr int KPasBouton = 26;
  static constexpr int KHauteurMinimale = 22;
  static constexpr int KLargeurHintMax = 250;
  static constexpr int KPauseMasquageHintMax = 2500;

  explicit TKrCustomPanelTitre(QWidget* AParent = nullptr);
  ~TKrCustomPanelTitre() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  TNotifyEvent GetSurActivation() override { return FTransmetteur.GetSurActivationB(); }
  void SetSurActivation(TNotifyEvent e) override { FTransmetteur.SetSurActivationB(std::move(e)); }
  void MAJActivationDesDescandants(bool AActivation) override { FTransmetteur.MAJActivationDesDescandants(AActivation); }
  void SetActivation(bool AActivation) override { SetEnabled(AActivation); }
  // The widget's enabled state, then the descendants follow.
  void SetEnabled(bool AEnabled);

  // The fixed buttons: created when set true (picture loaded), freed when set false.
  [[nodiscard]] bool Bouton(TBoutonTitre ABouton) const;
  void SetBouton(TBoutonTitre ABouton, bool AValeur);
  // The button itself, null when absent.
  [[nodiscard]] TKrFlatBoutonImage* BoutonTitre(TBoutonTitre ABouton) const { return FBoutons[ABouton]; }
  [[nodiscard]] bool BoutonFermer() const { return Bouton(btFermer); }
  void SetBoutonFermer(bool v) { SetBouton(btFermer, v); }
  [[nodiscard]] bool BoutonAide() const { return Bouton(btAide); }
  void SetBoutonAide(bool v) { SetBouton(btAide, v); }
  [[nodiscard]] bool BoutonMaximiser() const { return Bouton(btMaximiser); }
  void SetBoutonMaximiser(bool v) { SetBouton(btMaximiser, v); }
  [[nodiscard]] bool BoutonConfiguration() const { return Bouton(btConfiguration); }
  void SetBoutonConfiguration(bool v) { SetBouton(btConfiguration, v); }
  [[nodiscard]] bool BoutonPleinEcran() const { return Bouton(btPleinEcran); }
  void SetBoutonPleinEcran(bool v) { SetBouton(btPleinEcran, v); }
  [[nodiscard]] bool BasculeCours() const { return Bouton(btBasculeCours); }
  void SetBasculeCours(bool v) { SetBouton(btBasculeCours, v); }
  // The configuration button's enabled state; false without the button.
  [[nodiscard]] bool BoutonConfigurationEnabled() const;
  void SetBoutonConfigurationEnabled(bool v);

  // A new picture button stored under the name: appended when APosition is negative or beyond
  // the count, inserted there otherwise. The caller sets its picture and click event.
  TKrFlatBoutonImage* AjouterBouton(int APosition, const QString& ANom);
  void SupprimerBouton(const QString& ANom);
  [[nodiscard]] TKrFlatBoutonImage* BoutonNomme(const QString& ANom) const;
  [[nodiscard]] QStringList NomsBoutons() const;

  // True: the maximise button is shown and the restore button hidden; false the opposite.
  void AfficherEtatFenetre(bool ANormal);

  // The visible child at that point of the band, null when none.
  [[nodiscard]] QWidget* ControleA(int x, int y) const;
  // Hover tracking at that point of the band; true when the previous or the new control under
  // it is a picture button (the caller repaints).
  bool SuivreSouris(int x, int y);

  [[nodiscard]] QString Caption() const { return FLibelle->text(); }
  void SetCaption(const QString& ACaption);
  [[nodiscard]] QLabel* Libelle() const { return FLibelle; }
  [[nodiscard]] bool VertAutoSize() const { return FVertAutoSize; }
  void SetVertAutoSize(bool v);
  [[nodiscard]] TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment v);
  [[nodiscard]] Qt::Alignment Alignment() const { return FLibelle->alignment(); }
  void SetAlignment(Qt::Alignment a) { FLibelle->setAlignment(a); }
  [[nodiscard]] bool AfficherCoursSelection() const { return FAfficherCoursSelection; }
  void SetAfficherCoursSelection(bool v);

  // The picture at the left (copied; null or empty removes it). A PNG is drawn over
  // ImageTransparentColor.
  void SetImage(const TGraphic* AImage);
  [[nodiscard]] QWidget* ControleImage() const { return FControleImage; }
  [[nodiscard]] TColor ImageTransparentColor() const { return FImageTransparentColor; }
  void SetImageTransparentColor(TColor c);

  [[nodiscard]] QString IdentifiantAide() const { return FIdentifiantAide; }
  // Empty: no help hint; otherwise the help title from the help character (empty without it).
  void SetIdentifiantAide(const QString& AIdentifiant);
  [[nodiscard]] QString HintBoutonAide() const { return FHintBoutonAide; }
  void SetHintBoutonAide(const QString& AHint);
  // A control's hint (plain text), shown in a balloon while the mouse rests on it.
  static void SetHint(QWidget* AControle, const QString& AHint);
  [[nodiscard]] static QString Hint(const QWidget* AControle);

  [[nodiscard]] bool Degrade() const { return FDegrade; }
  void SetDegrade(bool v);
  [[nodiscard]] TColor CouleurDebutDegrade() const { return FCouleurDebutDegrade; }
  void SetCouleurDebutDegrade(TColor c);
  [[nodiscard]] TColor CouleurFinDegrade() const { return FCouleurFinDegrade; }
  void SetCouleurFinDegrade(TColor c);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor AColor);
  void SetCouleurTexte(TColor AColor);
  [[nodiscard]] TColor CouleurTexte() const { return FCouleurTexte; }

  // Lays the band out: buttons from the right, picture, caption, height.
  void Disposer();

  // The hint window shown, null when none.
  [[nodiscard]] TKrHint* FenetreHint() const { return FHint; }

  TNotifyEvent OnFermerClick;
  TNotifyEvent OnPleinEcranClick;
  TNotifyEvent OnMaximiserClick;
  TNotifyEvent OnConfigurationClick;
  TNotifyEvent OnAideClick;
  TNotifyEvent OnPunaiseClick;
  TNotifyEvent OnContactClick;
  TNotifyEvent OnPhotoClick;
  TNotifyEvent OnAssistantClick;
  TNotifyEvent OnBasculeCoursClick;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TChangementHauteurTitreEvent SurHauteurChange;
  QObject* Information = nullptr;

 protected:
  // Each puts its picture into its button when the button exists.
  virtual void ChargerImageBoutonAide();
  virtual void ChargerImageBoutonAssistant();
  virtual void ChargerImageBoutonFermer();
  virtual void ChargerImageBoutonConfiguration();
  virtual void ChargerImageBoutonPleinEcran();
  virtual void ChargerImageBoutonPhoto();
  virtual void ChargerImageBoutonPunaise();
  virtual void ChargerImageBoutonContact();
  // The button's picture from the program's resources; the skinned band takes its skin's.
  virtual void ChargerImageBouton(TBoutonTitre ABouton);
  [[nodiscard]] static QString NomImageBouton(TBoutonTitre ABouton);
  void ChargerImage(TBoutonTitre ABouton);

  void PeindreContenu(QPainter& APainter) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  void CliqueBouton(TBoutonTitre ABouton);
  void CreerBouton(TBoutonTitre ABouton);
  void SurvolChange(QWidget* AControle);
  void OublierHint();
  void AfficherHint();

  QLabel* FLibelle;
  QPointer<TKrFlatBoutonImage> FBoutons[btNombre];
  std::vector<std::pair<QString, QPointer<TKrFlatBoutonImage>>> FBoutonsNommes;
  std::unique_ptr<TGraphic> FImage;
  QPointer<QLabel> FControleImage;
  TColor FImageTransparentColor = clFuchsia;
  bool FAfficherCoursSelection = true;
  QString FIdentifiantAide;
  QString FHintBoutonAide;
  bool FVertAutoSize = true;
  TVerticalAlignment FVerticalAlignment = taAlignTop;
  bool FDegrade = true;
  TColor FCouleurDebutDegrade = 0x0000FF;
  TColor FCouleurFinDegrade = 0x008000;
  TColor FColor;
  TColor FCouleurTexte = clWhite;
  bool FDisposition = false;
  TKrTransmetteurActivation FTransmetteur;
  TKrHintProprietes FHintProprietes;
  TMinuterie FMinuterieAffichage;
  TMinuterie FMinuterieMasquage;
  QPointer<TKrHint> FHint;
  QPointer<QWidget> FSurvol;
};

// The band with its colour, gradient colours and outline settings published.
class TKrPanelTitre : public TKrCustomPanelTitre {
 public:
  using TKrCustomPanelTitre::TKrCustomPanelTitre;
};
