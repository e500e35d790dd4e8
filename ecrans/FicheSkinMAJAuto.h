#pragma once
// The automatic update's notice: the version offered, its date and details link, the download
// gauge and the two buttons. The update (ecrans/MajLogiciel.h) shows it application-modal
// without a nested event loop (Afficher) and hears its closing through SurFermeture; it drives
// it through the download notifications below.

#include <QString>
#include <cstdint>
#include <functional>

#include "foundation/kernel/ResourceStrings.h"
#include "ui/controls/ControleDialogue.h"
#include "ui/fenetres/KrSkinFormArrondie.h"

class QLabel;
class QWidget;
class TKrbsSkinButton;
class TKrbsSkinGauge;
class TKrSkinCheckBox;

KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Titre, "Mise à jour automatique");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_VersionDisponible, "Nouvelle mise à jour disponible : ");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_DateMaj, "Une nouvelle mise à jour est disponible depuis le ");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Lien, "Voir les améliorations apportées par cette mise à jour");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_IndicationMenu,
                  " La mise à jour est toujours possible à partir de la commande \"Assistance > Mettre à jour\".");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Alerte,
                  "Me prévenir des mises à jour disponibles lors du lancement du logiciel");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Telecharger, "Télécharger la mise à jour");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Installer, "Installer la mise à jour");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Fermer, "Fermer");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_Telechargement, "Téléchargement de la mise à jour");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_TelechargementTermine, "Téléchargement terminé.");
KR_RESOURCESTRING(FicheSkinMAJAuto_RS_AccesImpossible, "Accès au serveur de mise à jour impossible!");

class TFicheSkinMAJAuto : public TKrSkinFormArrondie {
 public:
  // Mode of a form that offers nothing (the running version is the latest).
  static constexpr uint8_t ModeAucuneMiseAJour = 3;
  static constexpr int LargeurClient = 520;
  static constexpr int HauteurClient = 195;
  // How much lower a form without an offer is.
  static constexpr int ReductionModeAucune = 70;

  explicit TFicheSkinMAJAuto(QWidget* AOwner = nullptr);

  QLabel* LabelVersionDisponible;
  QLabel* LabelDateMaj;
  QLabel* LienHypertexte;
  QLabel* LabelIndicationMenuAssistance;
  QLabel* lbProgression;
  TKrbsSkinGauge* IEbsSkinGauge;
  TKrSkinCheckBox* CBAlerteMaj;
  QWidget* PanelBouton;
  TKrbsSkinButton* BtnFermer;
  TKrbsSkinButton* btnAnnuler;

  // The details page; the link shows only when there is one.
  [[nodiscard]] const QString& UrlDetail() const { return FUrlDetail; }
  void SetUrlDetail(const QString& AUrl);
  [[nodiscard]] uint8_t Mode() const { return FMode; }
  void SetMode(uint8_t AMode) { FMode = AMode; }

  // Shows the form modally; the result of the button that closed it (Cancel for the title
  // bar's close button and Escape).
  TModalResult ShowModal();
  // Shows the form application-modal and returns; SurFermeture hears the result once it closes.
  void Afficher();
  std::function<void(TModalResult)> SurFermeture;
  // Ends the modal run with that result.
  void Terminer(TModalResult AResultat);

  // The download's notifications: started (both buttons off), finished (both on, the install
  // caption, the finished text in bold green), failed (the failure text, the form closes), and
  // progress (the gauge in percent).
  void TelechargementDebute();
  void TelechargementTermine();
  void TelechargementEchoue();
  void TelechargementProgresse(qint64 AProgression, qint64 AMaximum);
  // The gauge's percentage: progress × 100 / maximum rounded, 0 when the maximum is not
  // positive, kept within 0..100.
  [[nodiscard]] static int Pourcentage(qint64 AProgression, qint64 AMaximum);

  // Whether the details address may open (http or https, case ignored).
  [[nodiscard]] static bool AdresseDetailOuvrable(const QString& AUrl);

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  // What showing does: gauge at 0, progress hidden, the texts, and the layout of mode 3.
  void Preparer();
  // Tells SurFermeture once per showing.
  void DireFermeture();

  QString FUrlDetail;
  uint8_t FMode = 0;
  bool FEnCours = false;
  TModalResult FResultat = mrNone;
  bool FModePrepare = false;
  bool FFermetureDite = true;
};
