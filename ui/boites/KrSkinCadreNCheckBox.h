#pragma once
// The content of the message boxes that host no control: a bold message title, the message text,
// a bold question title and the question text (labels in plain text, word-wrapped at the frame's
// width less 30), a panel of check boxes, radio buttons and push buttons added at run time by
// name, and a bottom check box that sits at the bottom of a short frame. The frame is Largeur
// wide (418) and between HauteurMin (118) and HauteurMax (418) high; beyond, a vertical scroll
// bar 19 wide at Largeur - 18 scrolls the content and the texts wrap 21 pixels narrower.

#include <QLabel>
#include <QPointer>
#include <vector>

#include "ui/controls/ControleDialogue.h"
#include "ui/controls/KrFrame.h"

class TKrbsSkinScrollBar;
class TKrSkinCheckBox;

class TFrameNCheckBox : public TKrFrame {
 public:
  static constexpr int KLargeur = 418;
  static constexpr int KHauteurMin = 118;
  static constexpr int KHauteurMax = 418;
  static constexpr int KLargeurBarre = 19;
  static constexpr int KGaucheLibelles = 15;
  static constexpr int KGaucheCheckBoxBas = 7;
  static constexpr int KGaucheEntrees = 30;
  static constexpr int KRetraitNiveau = 8;
  static constexpr int KEcartLibelles = 15;
  static constexpr int KEcartEntrees = 4;

  explicit TFrameNCheckBox(QWidget* AParent = nullptr);

  [[nodiscard]] QString TexteMessage() const { return FTexteMessage; }
  void SetTexteMessage(const QString& ATexte);
  [[nodiscard]] QString TexteQuestion() const { return FTexteQuestion; }
  void SetTexteQuestion(const QString& ATexte);
  [[nodiscard]] QString TexteCheckBoxBas() const { return FTexteCheckBoxBas; }
  void SetTexteCheckBoxBas(const QString& ATexte);
  [[nodiscard]] QString TitreMessage() const { return FTitreMessage; }
  void SetTitreMessage(const QString& ATexte);
  [[nodiscard]] QString TitreQuestion() const { return FTitreQuestion; }
  void SetTitreQuestion(const QString& ATexte);

  [[nodiscard]] bool CheckBoxBasChecked() const;
  void SetCheckBoxBasChecked(bool AChecked);

  [[nodiscard]] int Largeur() const { return FLargeur; }
  void SetLargeur(int ALargeur);
  [[nodiscard]] int HauteurMin() const { return FHauteurMin; }
  void SetHauteurMin(int AHauteur);
  [[nodiscard]] int HauteurMax() const { return FHauteurMax; }
  void SetHauteurMax(int AHauteur);

  // Adds an entry at APosition (0 first; negative or beyond the count: appended), ANiveau × 8
  // from the entry panel's left; an empty name takes the caption. A check box or radio button
  // is checked before its click event is attached (adding it fires nothing).
  void AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition, bool AChecked,
                          const TNotifyEvent& AOnClick);
  void AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom, int APosition, bool AChecked,
                            const TNotifyEvent& AOnClick);
  void AjouterUnBouton(const QString& ATitre, const QString& ANom, int APosition, const TNotifyEvent& AOnClick);
  // Frees the entry of that name (the first one); unknown names are ignored.
  void Supprimer(const QString& ANom);

  // The control of the entry of that name, null when there is none.
  [[nodiscard]] QWidget* Entree(const QString& ANom) const;
  // The number of visible entries, and the name of the n-th (from 1), empty beyond.
  [[nodiscard]] uint32_t NbCheckBox() const;
  [[nodiscard]] QString NomCheckBox(uint32_t ANumero) const;

  [[nodiscard]] TKrbsSkinScrollBar* BarreDefilement() const { return FScrollBar; }
  // The height of one line of the message text; with the scroll bar the visible height and the
  // scroll positions are whole numbers of lines, so that no line shows cut in half.
  [[nodiscard]] int HauteurLigne() const;
  [[nodiscard]] QWidget* PanelMessages() const { return FPanelMessages; }
  [[nodiscard]] QWidget* PanelCheckBox() const { return FPanelCheckBox; }
  [[nodiscard]] QLabel* LabelTitreMessage() const { return FLabelTitreMessage; }
  [[nodiscard]] QLabel* LabelMessage() const { return FLabelMessage; }
  [[nodiscard]] QLabel* LabelTitreQuestion() const { return FLabelTitreQuestion; }
  [[nodiscard]] QLabel* LabelMessageQuestion() const { return FLabelMessageQuestion; }
  [[nodiscard]] TKrSkinCheckBox* CheckBoxBas() const { return FCheckBoxBas; }

 private:
  struct TEntree {
    QString Nom;
    QPointer<QWidget> Controle;
  };

  void AjouterEntree(QWidget* AControle, const QString& ANom, const TNotifyEvent& AOnClick, bool AChecked,
                     const QString& ACaption, int ANiveau, int APosition);
  void ChangerTexte(QString& AStocke, const QString& ATexte);
  void ChangerTaille(int& AStockee, int AValeur);
  void AppliquerLargeurs();
  void AfficherTextes();
  void Empiler();
  void Disposer(int AProfondeur = 0);
  [[nodiscard]] int LargeurBarre() const;
  [[nodiscard]] int LargeurEntrees() const;
  void RedimensionnerEntree(QWidget* AControle) const;

  int FLargeur = KLargeur;
  int FHauteurMin = KHauteurMin;
  int FHauteurMax = KHauteurMax;
  int FPasDefilement = 1;
  QString FTitreMessage;
  QString FTexteMessage;
  QString FTitreQuestion;
  QString FTexteQuestion;
  QString FTexteCheckBoxBas;
  std::vector<TEntree> FEntrees;

  TKrbsSkinScrollBar* FScrollBar;
  QWidget* FPanelMessages;
  QLabel* FLabelTitreMessage;
  QLabel* FLabelMessage;
  QLabel* FLabelTitreQuestion;
  QLabel* FLabelMessageQuestion;
  QWidget* FPanelCheckBox;
  TKrSkinCheckBox* FCheckBoxBas;
};
