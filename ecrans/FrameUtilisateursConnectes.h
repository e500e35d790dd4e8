#pragma once
// The connected-users page of the administration window. TFrameUtilisateurConnecte holds the
// list of the connections (machine, state, base, mode, user, duration), kept up to date by its
// action, and disconnects the rows chosen; TFrameUtilisateursConnectesServeur is the page: a
// title and that list over the registered server endpoint.

#include <QPointer>

#include "ecrans/ActionUtilisateursConnectes.h"
#include "ecrans/I_AffichageTemporaire.h"
#include "foundation/time/Minuterie.h"
#include "ui/controls/KrSkinPanel.h"

class TKrSkinListe;
class TKrSkinPanelTitre;
class TQelCustomAbstractList;

KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreListe, "Liste des utilisateurs connectés");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreConnexion, "Connexion");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitrePoste, "Poste");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreEtat, "État");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreBase, "Base");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreMode, "Mode");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreUtilisateur, "Utilisateur");
KR_RESOURCESTRING(UtilisateursConnectes_RS_TitreDuree, "Durée");
KR_RESOURCESTRING(UtilisateursConnectes_RS_QuestionPlusieurs,
                  "Voulez-vous vraiment déconnecter les utilisateurs sélectionnés ?");
KR_RESOURCESTRING(UtilisateursConnectes_RS_QuestionUtilisateur, "Voulez-vous vraiment déconnecter l'utilisateur");
KR_RESOURCESTRING(UtilisateursConnectes_RS_QuestionServeurHttp, "Voulez-vous vraiment déconnecter le Serveur HTTP ?");
KR_RESOURCESTRING(UtilisateursConnectes_RS_QuestionRelais, "Voulez-vous vraiment déconnecter le Relais ?");
KR_RESOURCESTRING(UtilisateursConnectes_RS_MenuDeconnecter, "déconnecter ");
KR_RESOURCESTRING(UtilisateursConnectes_RS_MenuLe, "le ");
KR_RESOURCESTRING(UtilisateursConnectes_RS_MenuUtilisateur, "l'utilisateur ");
KR_RESOURCESTRING(UtilisateursConnectes_RS_MenuPlusieurs, "déconnecter les utilisateurs sélectionnés");

class TFrameUtilisateurConnecte : public TKrSkinFrame, public IActualisable {
 public:
  explicit TFrameUtilisateurConnecte(QWidget* AOwner = nullptr);
  ~TFrameUtilisateurConnecte() override;

  // The source of the rows (the previous one forgets this frame); refreshes.
  void AffecterAction(const IPtr<IActionAffichageUtilisateurConnecte>& AAction);
  // Fills the rows again and shows them.
  void Actualiser() override;

  // Asks, then disconnects the selected rows that may be (deletion request and popup entry).
  void ListeConnectionsSurSuppression();
  // Builds the popup menu's entry for the selection.
  void ConstruireMenuContextuel();

  [[nodiscard]] TKrSkinPanel* PanelUtilisateursConnectes() const { return FPanel; }
  [[nodiscard]] TKrSkinListe* ListeConnections() const { return FListe; }
  [[nodiscard]] const TAffichageListeUtilisateurConnecte& Table() const { return FTable; }

  // The time durations are measured to (the program's clock by default).
  std::function<TDateTime()> Maintenant;
  // While the frame is shown the durations are drawn again every second (a timer on the
  // program's clock).
  static constexpr int64_t KPeriodeDuree = 1000;
  [[nodiscard]] bool DureesEnCours() const { return FMinuterieDuree.Active(); }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

 private:
  [[nodiscard]] const TypeAffUtilisateurConnecte* LigneDeRangee(int ARow) const;
  [[nodiscard]] bool PeutDeconnecter(const TypeAffUtilisateurConnecte* ALigne) const;
  [[nodiscard]] QString QuestionDeconnexion(const TypeAffUtilisateurConnecte& ALigne) const;
  void DessinerCellule(const QString& AColonne, TQelCustomAbstractList* AListe, int ARow, QRect& ARect,
                       uint32_t AEtat);
  void DessinerTitre(const QString& AColonne, TQelCustomAbstractList* AListe, int ARow, QRect& ARect);
  void ConstruireColonnes();

  TKrSkinPanel* FPanel;
  TKrSkinListe* FListe;
  TAffichageListeUtilisateurConnecte FTable;
  IPtr<IActionAffichageUtilisateurConnecte> FAction;
  uint32_t FIdentPropre = 0;
  bool FPeutDeconnecter = true;
  TMinuterie FMinuterieDuree;
};

class TFrameUtilisateursConnectesServeur : public TKrSkinFrame, public IAffichageTemporaire {
 public:
  explicit TFrameUtilisateursConnectesServeur(QWidget* AOwner = nullptr);
  ~TFrameUtilisateursConnectesServeur() override;

  void Actualiser() override;

  [[nodiscard]] TFrameUtilisateurConnecte* Liste() const { return FInterne; }
  [[nodiscard]] TKrSkinPanelTitre* PanelTitreConnections() const { return FTitre; }

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  // Column 1 ("Poste") at least 100 pixels, as wide as the other columns leave of the list.
  void RemplirLargeur();

  TKrSkinPanel* FPanelUtilisateursConnectes;
  TKrSkinPanel* FPanelListe;
  TKrSkinPanelTitre* FTitre;
  TFrameUtilisateurConnecte* FInterne;
};
