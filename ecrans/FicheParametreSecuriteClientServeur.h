#pragma once
// The security-parameters page of the administration window: the security level (1 to 4), the
// privileged address ranges, the controlled ranges managed by authorisation or by
// interdiction, and the filtering of applications (the ranges web-publication servers and
// relays may connect from). It reads the security service's settings text, shows it, and after
// every change writes the text again and hands it to the service, which applies it at once.
// Its second tab hosts the security control panel. Nothing can be changed while the relay runs.
//
// Settings text: "version 1.0;NiveauSecurite:n;BOOLEAN:GererParInterdiction:b;
// BOOLEAN:FiltrageDesApplications:b;" then one "IP:first:last:kind:interdiction;" per range
// (both addresses set) in kind order, the client interdictions of the two application lists as
// "IP:::kind:ParametreSecuriteClientServeur_AdresseClient;", and a closing ";". A text that
// does not start with "version 1.0", whose level is not 1 to 4 or whose values are not
// numbers is refused whole: the page stays at its defaults and applies nothing. Booleans and
// rules are read by the security service's own reader, so the page shows what the service
// applies: a rule that is no valid range (an address missing or not four decimal parts) is not
// shown and is named in a box; addresses typed in a list are decimal (ParseSaisie), and an
// invalid address or a range already there is refused with a box.
//
// Each list shows the ranges of one kind (its Tag) without client interdiction; its rows are
// counted, walked and deleted with that one filter. Main thread only.
//
// Ownership: owns its range table and its controls; the security service and the server
// endpoint come from the extension dictionary at creation (either may be missing).

#include <QLabel>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "communication/endpoints/I_Serveur.h"
#include "communication/security/I_AdminParametresSecuriteClientServeur.h"
#include "ecrans/I_AffichageTemporaire.h"
#include "objectmodel/tables/XiType.h"
#include "ui/controls/KrSkinPanel.h"
#include "ui/listes/QelAbstractList.h"
#include "ui/graphics/Couleur.h"

class TFichePanneauControleSecuriteClientServeur;
class TKrSkinListe;
class TKrSkinPanelTitre;
class TKrbsSkinPageControl;
class TKrbsSkinTabSheet;
class TKrSkinGroupBox;
class TKrSkinCheckBoxGroupBox;
class TKrSkinCheckBox;
class TKrSkinRadioButton;
class TKrbsSkinSlider;

// One address rule.
struct TypeEnregistrementParametreSecuriteClientServeur {
  QString IP1;
  QString IP2;
  uint32_t TypeAdresse = 0;   // a TypeParametreSecuriteClientServeur value: the kind of range
  uint32_t Interdiction = 0;  // ParametreSecuriteClientServeur_Aucune, or _AdresseClient for a client ban
};

// The rules: a type index (non-unique, by kind) and a rule index (unique: both addresses without
// regard to case, kind, interdiction).
class TXiEnregistrementParametreSecuriteClientServeur
    : public XiType::TXiC<TypeEnregistrementParametreSecuriteClientServeur> {
 public:
  TXiEnregistrementParametreSecuriteClientServeur();
  XiType::TIndexComparaison<TypeEnregistrementParametreSecuriteClientServeur>* IndexType = nullptr;   // owned
  XiType::TIndexComparaison<TypeEnregistrementParametreSecuriteClientServeur>* IndexRegle = nullptr;  // owned
};

class TFicheParametreSecuriteClientServeur : public TKrSkinFrame, public IAffichageTemporaire {
 public:
  explicit TFicheParametreSecuriteClientServeur(QWidget* AOwner = nullptr);
  ~TFicheParametreSecuriteClientServeur() override;
  Q_DISABLE_COPY_MOVE(TFicheParametreSecuriteClientServeur)

  // Reads the settings text again and shows it; the controls are enabled only while the relay
  // is stopped.
  void Actualiser() override;

  // The settings text of what the page shows.
  [[nodiscard]] QString TexteParametres() const;
  // The title and the three lines a level shows (empty for a level other than 1 to 4).
  struct TTextesNiveau {
    QString Titre;
    QString Identifiants;
    QString Journal;
    QString Limitation;
  };
  [[nodiscard]] static TTextesNiveau TextesNiveau(int ANiveau);

  // Handlers.
  void ChangerLeNiveauDeSecurite();
  void SurCheckBoxClick();
  void SurModificationCheckBox();
  void PageControlSecuriteChange();
  bool SurAccederAuPremier(TKrSkinListe* AListe, const TListCoord& ACellule);
  bool SurAvancer(TKrSkinListe* AListe, const TListCoord& ACellule);
  bool SurCreation(TKrSkinListe* AListe);
  void SurSuppression(TKrSkinListe* AListe);
  // The edit procedure of either column of a list: the in-place input of an address (first
  // column: the first address; second column: the last one, which creates the range).
  void SaisirAdresse(TKrSkinListe* AListe, int ACol, int ARow);

  // The rule shown on a data row (from 1) of a list; null when none.
  [[nodiscard]] const TypeEnregistrementParametreSecuriteClientServeur* RegleDeLigne(const TKrSkinListe* AListe,
                                                                                     int ARang) const;
  // The number of rules a list shows, and the colour of its texts.
  [[nodiscard]] int NombreRegles(const TKrSkinListe* AListe) const;
  [[nodiscard]] TColor CouleurListe(const TKrSkinListe* AListe) const;
  [[nodiscard]] int Tag(const TKrSkinListe* AListe) const;
  [[nodiscard]] QString PremiereAdresseEnCours() const { return FPremiereAdresse; }
  [[nodiscard]] TXiEnregistrementParametreSecuriteClientServeur& Table() { return *FTable; }
  [[nodiscard]] bool EstRelais() const { return FRelais; }

  TKrSkinPanelTitre* QelPanelTitre;
  TKrbsSkinPageControl* PageControlSecurite;
  TKrbsSkinTabSheet* TabSheetTouteConnexion;
  TKrbsSkinTabSheet* TabSheetVoirLesConnexions;
  QWidget* PanelVoirLesConnexions;
  TKrSkinGroupBox* GroupBoxPrivilegiees;
  TKrSkinListe* QelStringListAdressesPrivilegieesClient;
  TKrSkinCheckBoxGroupBox* GroupBoxadressevelimarnet;
  QLabel* LabelautoriserVelimarnet;
  TKrSkinListe* QelStringListSaisissezIPPosteNet;
  TKrSkinCheckBox* CheckBoxVelimarNetInterdireClient;
  QLabel* LabelautoriserRelais;
  TKrSkinListe* QelStringListSaisissezIPPosteRelais;
  TKrSkinCheckBox* CheckBoxRelaisInterdireClient;
  TKrSkinGroupBox* GroupBoxAdressesControlees;
  TKrSkinListe* QelStringListAdresseInterditeCLient;
  TKrSkinRadioButton* RadioButtonadresseinterdiction;
  TKrSkinRadioButton* RadioButtonadresseautorisation;
  TKrSkinGroupBox* GroupBoxNiveauSecurite;
  QLabel* QelPanelTexteNiveauDesactive;
  QLabel* QelPanelTexteNiveauFaible;
  QLabel* QelPanelTexteNiveauMoyen;
  QLabel* QelPanelTexteNiveauEleve;
  QLabel* LabelTitreTexteNiveauSecurite;
  QLabel* LabelProtectionDesIdentifiants;
  QLabel* LabeljournalisationSaturation;
  QLabel* LabelLimitationDuNombreDeTentative;
  TKrbsSkinSlider* TrackBarNiveauSecurite;
  TFichePanneauControleSecuriteClientServeur* PanneauControle;

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void Charger(const QString& ATexte);
  void Appliquer();
  void EtatsSelonGroupe();
  void ConstruireListes();
  void ConstruireListe(TKrSkinListe* AListe);
  void RafraichirPanneau();
  [[nodiscard]] std::vector<uint32_t> NumerosListe(const TKrSkinListe* AListe) const;
  [[nodiscard]] std::array<TKrSkinListe*, 4> Listes() const;
  static void DessinerCellule(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect, TListQelDrawState State);
  static void DessinerCelluleCreation(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect,
                                      TListQelDrawState State);
  static void DessinerTitre(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect, TListQelDrawState State);
  static void Editer(TQelCustomAbstractList* Sender, int Col, int Row, int& ToucheFinale, bool& ContinuerEdition);

  IPtr<IAdminParametresSecuriteClientServeur> FSecurite;
  IPtr<IServeur> FServeur;
  bool FRelais = false;
  QString FPremiereAdresse;
  // The entries of the last text read that are no valid rule (named in a box after loading).
  QStringList FReglesRefusees;
  std::unique_ptr<TXiEnregistrementParametreSecuriteClientServeur> FTable;
  // Empty while the page loads; afterwards applies the parameters.
  std::function<void()> FNotificationChangement;
  bool FConstruction = true;
};
