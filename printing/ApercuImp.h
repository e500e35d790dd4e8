#pragma once
// The print preview: the generated pages one at a time at a chosen zoom, their thumbnails,
// page navigation and the button that prints or generates; and its small "pages to print"
// dialog (range and copies). Both are modal dialogs.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>

#include "printing/Rapport.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TKrSkinListe;

KR_RESOURCESTRING(ApercuImp_RS_ApercuImpression, "Aperçu avant impression");
KR_RESOURCESTRING(ApercuImp_RS_ApercuGeneration, "Aperçu avant génération");
KR_RESOURCESTRING(ApercuImp_RS_Apercu, "Aperçu");
KR_RESOURCESTRING(ApercuImp_RS_ZoomPlus, "Zoom +");
KR_RESOURCESTRING(ApercuImp_RS_ZoomMoins, "Zoom -");
KR_RESOURCESTRING(ApercuImp_RS_Ajuster, "Ajuster");
KR_RESOURCESTRING(ApercuImp_RS_AjusterLargeur, "Ajuster sur la largeur");
KR_RESOURCESTRING(ApercuImp_RS_TailleReelle, "Taille réelle");
KR_RESOURCESTRING(ApercuImp_RS_PremierePage, "Première page");
KR_RESOURCESTRING(ApercuImp_RS_PagePrecedente, "Page précédente");
KR_RESOURCESTRING(ApercuImp_RS_PageSuivante, "Page suivante");
KR_RESOURCESTRING(ApercuImp_RS_DernierePage, "Dernière page");
KR_RESOURCESTRING(ApercuImp_RS_Configurer, "Configurer");
KR_RESOURCESTRING(ApercuImp_RS_Fermer, "Fermer");
KR_RESOURCESTRING(ApercuImp_RS_Imprimer, "Imprimer");
KR_RESOURCESTRING(ApercuImp_RS_ImprimerMailer, "Imprimer/Mailer");
KR_RESOURCESTRING(ApercuImp_RS_Generer, "Générer");
KR_RESOURCESTRING(ApercuImp_RS_Page, "Page");
KR_RESOURCESTRING(ApercuImp_RS_Sur, "sur");
KR_RESOURCESTRING(ApercuImp_RS_SaisieInvalide, "Saisie invalide");
KR_RESOURCESTRING(ApercuImp_RS_EntierAttendu, "Nombre entier attendu !");
KR_RESOURCESTRING(ApercuImp_RS_PagesAImprimer, "Pages à imprimer");
KR_RESOURCESTRING(ApercuImp_RS_SelectionPages, " Sélection de pages ");
KR_RESOURCESTRING(ApercuImp_RS_Toutes, "Toutes");
KR_RESOURCESTRING(ApercuImp_RS_PageEnCours, "Page en cours");
KR_RESOURCESTRING(ApercuImp_RS_Numero, "n°");
KR_RESOURCESTRING(ApercuImp_RS_De, "de");
KR_RESOURCESTRING(ApercuImp_RS_A, "à");
KR_RESOURCESTRING(ApercuImp_RS_NbCopies, "Nb. de copies");

// An edit's text was not accepted: a box titled "Saisie invalide" with the text and the
// message, then the edit takes the focus.
void SignalerSaisieInvalide(QLineEdit* edit, const QString& message);

struct TDocumentImprime {
  int NombrePage = 0;
  int PremierePage = 0;
  int DernierePage = 0;
  int PageCourante = 0;
  int NombreCopie = 1;
};

// "Pages à imprimer": all pages, the current one, or a range; and the number of copies.
class TFicheApercuImpConfiguration : public QDialog {
 public:
  explicit TFicheApercuImpConfiguration(QWidget* parent = nullptr);

  [[nodiscard]] TDocumentImprime& DocumentImprime() { return FDocument; }
  // Texts, enabled states and "Toutes" selected, from the document (shown modally after).
  void Preparer();

  QRadioButton* RadioBoutonToutesLesPages;
  QRadioButton* RadioBoutonPageEnCours;
  QRadioButton* RadioBoutonPagesChoisies;
  QLineEdit* EditPremierePageImp;
  QLineEdit* EditDernierePageImp;
  QLineEdit* EditNombreCopies;
  QLabel* LabelA;
  QPushButton* BoutonFermer;

  void ValiderPremierePage();
  void ValiderDernierePage();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

 private:
  TDocumentImprime FDocument;
};

class TFicheApercuImp : public QDialog {
 public:
  explicit TFicheApercuImp(QWidget* parent = nullptr);
  ~TFicheApercuImp() override;

  // Kept only when the report has generated pages; the last page to print becomes their count.
  void SetRapport(TRapport* rapport);
  [[nodiscard]] TRapport* Rapport() const { return FRapport; }
  TypeCibleRapport ModeApercu = TypeCibleRapport::impCibleAucune;

  [[nodiscard]] int Zoom() const { return FZoom; }
  [[nodiscard]] int PageCourante() const { return FPageCourante; }
  [[nodiscard]] int PremierePageImp() const { return FPremierePageImp; }
  [[nodiscard]] int DernierePageImp() const { return FDernierePageImp; }
  // Where the current page is drawn on the page image (screen pixels).
  [[nodiscard]] QRect RectPage() const { return FRectPage; }
  [[nodiscard]] const QImage& ImagePage() const { return FImagePage; }

  void AfficherPage(bool avecMiniatures);
  void SetZoom(int zoom);
  void AllerALaPage(int page, bool avecMiniatures);
  void ZoomPlus();
  void ZoomMoins();
  void ZoomAjuste();
  void ZoomLargeur();
  void ValiderZoomSaisi();
  void ValiderPageSaisie();
  // Prints or generates; false keeps the window open.
  void Imprimer();
  // The pages-to-print dialog, modal: the range and the printer's copies.
  void ConfigurerPages();

  QToolButton* BoutonPremierePage;
  QToolButton* BoutonPagePrec;
  QLineEdit* EditPage;
  QToolButton* BoutonPageSuiv;
  QToolButton* BoutonDernierePage;
  QToolButton* BoutonZoomAjuste;
  QToolButton* BoutonZoomLargeur;
  QToolButton* BoutonZoom100;
  QToolButton* BoutonZoomMoins;
  QLineEdit* EditZoom;
  QToolButton* BoutonZoomPlus;
  TKrSkinListe* ListeMiniatures;
  QLabel* PanelZoom;
  QLabel* PanelPage;
  QScrollArea* ScrollBox1;
  QLabel* Image1;
  QWidget* PaletteBouton;
  QPushButton* BoutonImprimer;
  QToolButton* BoutonOutilImpression;
  QPushButton* BoutonFermer;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

 public:
  // Saves the window's placement, then closes with the result.
  void done(int resultat) override;

 private:
  void Dessiner();
  void AppliquerModeZoom();
  void DessinerMiniature(QPainter& canvas, int page, const QRect& cellule);
  [[nodiscard]] QSize TaillePageEcran(int page, int zoom) const;
  [[nodiscard]] QSize MargesEcran() const;
  [[nodiscard]] QSize PlacePourLaPage() const;
  [[nodiscard]] QString SuffixePlacement() const;
  void MettreAJourCurseur();

  TRapport* FRapport = nullptr;
  int FPageCourante = 1;
  QRect FRectPage;
  QImage FImagePage;
  bool FBoutonSouris = false;
  QPoint FDernierPoint;
  uint8_t FZoom = 100;
  int FPremierePageImp = 1;
  int FDernierePageImp = 1;
  bool FRafraichissementMiniatures = false;
  int FLigneMiniature = 0;  // the thumbnail selected at the mouse-down
  bool FMontree = false;
  QButtonGroup* FGroupeZoom = nullptr;
};
