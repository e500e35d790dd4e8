#pragma once
// The security control panel: from one information string of the security service, the
// addresses connected to the relay with their machine, their state (suspended or not) and
// their number of suspensions, and the moments the server was saturated; a reminder of the
// security level, a refresh and the unblocking of the suspended addresses.
//
// The information string is "key?value?" pairs: "IPPosteConnecte" (six ";"-separated fields per
// address: state, dotted address, machine, time, suspensions, points), "PosteConnecteIdentifie"
// (not shown) and "DateHeureSaturation" (";"-separated date-times). Dates and times are in the
// user's formats (TexteDateUtilisateur, TexteHeureUtilisateur). A malformed address group or
// date-time is traced and skipped; the rest is shown.
//
// Main thread only. The page that hosts the panel sets its level and its refresh callback.

#include <QLabel>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "ecrans/I_AffichageTemporaire.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/tables/XiType.h"
#include "ui/controls/KrSkinPanel.h"
#include "ui/listes/QelAbstractList.h"

class TKrSkinListe;
class TKrbsSkinButton;

// One connected address (or one machine seen from it).
struct TypePointeurAffichageIPPosteConnecte {
  TDateTime Heure = 0;  // time of day
  uint32_t IP_1 = 0;
  uint32_t IP_2 = 0;
  uint32_t IP_3 = 0;
  uint32_t IP_4 = 0;
  QString IdentifiantMachine;
  bool EnBlackListe = false;
  uint32_t NombreSuspension = 0;
  QString PointBlackList;
};

// The connected addresses, with one non-unique index per sort mode (1 time, 2 address,
// 3 suspended first, 4 most suspensions first), each ending with the address and the machine.
class TXiPointeurAffichageIPPosteConnecte : public XiType::TXiC<TypePointeurAffichageIPPosteConnecte> {
 public:
  TXiPointeurAffichageIPPosteConnecte();
  // The index of a sort mode (1 to 4; the address index for any other).
  [[nodiscard]] XiType::TIndexComparaison<TypePointeurAffichageIPPosteConnecte>* IndexTri(int AMode) const;

  XiType::TIndexComparaison<TypePointeurAffichageIPPosteConnecte>* IndexHeure = nullptr;       // owned by the table
  XiType::TIndexComparaison<TypePointeurAffichageIPPosteConnecte>* IndexIP = nullptr;          // owned by the table
  XiType::TIndexComparaison<TypePointeurAffichageIPPosteConnecte>* IndexEtat = nullptr;        // owned by the table
  XiType::TIndexComparaison<TypePointeurAffichageIPPosteConnecte>* IndexSuspension = nullptr;  // owned by the table
};

struct TypePointeurAffichageDateHeureSaturation {
  TDateTime DateHeureSaturation = 0;
};

// The saturation moments, by date-time ascending.
class TXiPointeurAffichageDateHeureSaturation : public XiType::TXiC<TypePointeurAffichageDateHeureSaturation> {
 public:
  TXiPointeurAffichageDateHeureSaturation();
  XiType::TIndexComparaison<TypePointeurAffichageDateHeureSaturation>* IndexDateHeure = nullptr;  // owned by the table
};

class TFichePanneauControleSecuriteClientServeur : public TKrSkinFrame, public IAffichageTemporaire {
 public:
  explicit TFichePanneauControleSecuriteClientServeur(QWidget* AOwner = nullptr);
  ~TFichePanneauControleSecuriteClientServeur() override;
  Q_DISABLE_COPY_MOVE(TFichePanneauControleSecuriteClientServeur)

  // Empties both tables, reads the information string, fills them and rebuilds the lists.
  void AfficherInformations(const QString& AInformations);
  // Nothing: the page fills the panel through AfficherInformations.
  void Actualiser() override {}

  // The security level (1 to 4) the reminder shows; set by the page before filling.
  [[nodiscard]] int NiveauSecurite() const { return FNiveauSecurite; }
  void SetNiveauSecurite(int ANiveau) { FNiveauSecurite = ANiveau; }
  // Reads the information string again and shows it (set by the page; may be empty).
  std::function<void()> Rafraichir;

  // The sort mode (1 to 4) of the last rebuild.
  [[nodiscard]] int ModeTri() const { return FModeTri; }

  // Handlers.
  void QelSpeedButtonRafraichirClick();
  void KrbsSkinButtonViderListeIPSuspendues1Click();
  bool SurAccederAuPremierIPPosteConnecte(const TListCoord& ACellule);
  bool SurAvancerIPPosteConnecte(const TListCoord& ACellule);
  void SurTrierIPPosteConnecte();
  bool SurAccederAuPremierListeSaturation(const TListCoord& ACellule);
  bool SurAvancerListeSaturation(const TListCoord& ACellule);

  // The lists' content as shown, for the page and the tests: the text of each cell of a data
  // row (the address list's columns "ColPosteconnecteHeure", "ColPosteconnecteIP",
  // "ColPosteconnecteEtat", "ColPosteconnecteNbSusp"; the saturation list's date and time).
  [[nodiscard]] QString TexteCelluleAdresse(int ARang, const QString& AColonne) const;
  // Whether the address cell of that row is drawn in italic / bold.
  [[nodiscard]] bool AdresseEnItalique(int ARang) const;
  [[nodiscard]] bool AdresseEnGras(int ARang) const;
  [[nodiscard]] QString TexteCelluleSaturation(int ARang, int AColonne) const;

  [[nodiscard]] TXiPointeurAffichageIPPosteConnecte& TableIPPosteConnecte() { return *FTableIP; }
  [[nodiscard]] TXiPointeurAffichageDateHeureSaturation& TableSaturation() { return *FTableSaturation; }

  QLabel* LabelDerniereConnexion;
  TKrbsSkinButton* QelSpeedButtonRafraichir;
  QLabel* LabelIPPosteConnecte;
  TKrSkinListe* QelSortedStringListIPPosteConnecte;
  TKrbsSkinButton* KrbsSkinButtonViderListeIPSuspendues1;
  QLabel* LabelRappelNiveauSecurite;
  QLabel* Labeltitredernieresaturation;
  TKrSkinListe* QelStringListSaturation;

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void DecoderAdresses(QString AChamps);
  void DecoderSaturations(QString AChamps);
  void SupprimerDoublons();
  void ConstruireListes();
  [[nodiscard]] const TypePointeurAffichageIPPosteConnecte& Adresse(int ARang) const;
  [[nodiscard]] int Occurrences(const TypePointeurAffichageIPPosteConnecte& AAdresse) const;
  static void DessinerCelluleAdresse(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect,
                                     TListQelDrawState State);
  static void DessinerCelluleSaturation(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect,
                                        TListQelDrawState State);
  static void DessinerTitre(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect, TListQelDrawState State);

  std::unique_ptr<TXiPointeurAffichageIPPosteConnecte> FTableIP;
  std::unique_ptr<TXiPointeurAffichageDateHeureSaturation> FTableSaturation;
  QString FSaturations;
  QString FIPPosteConnecte;
  QString FPosteConnecteIdentifie;
  int FModeTri = 1;
  int FNiveauSecurite = 3;
  // The article numbers in the order the lists show them, and the article the drawing is on.
  std::vector<uint32_t> FOrdreIP;
  std::vector<uint32_t> FOrdreSaturation;
  uint32_t FCourantIP = 0;
  uint32_t FCourantSaturation = 0;
};
