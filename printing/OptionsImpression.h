#pragma once
// Options of a print job: the report options (TOptionsRapport, one per engine), the options of
// each printable (TOptionsImprimable), their fonts (TPoliceImpression), margins and title
// rendering. Lengths stay in the unit chosen (centimetres by default) and become device pixels
// only when a page is laid out, through the current generation's unit converter
// (ConvertisseurUnitesCourant). Each class reads and writes itself through a property tree
// under fixed keys: reading takes a key only when it exists (a key of another kind raises
// EExceptionProprieteTypeMismatch), writing adds every key.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "objectmodel/serialisation/ConversionChaine.h"
#include "printing/Proprietes.h"
#include "printing/TypesImpression.h"

// A font of the printed page.
class TPoliceImpression {
 public:
  TPoliceImpression() = default;
  TPoliceImpression(const QString& nom, TypePica taille, TypePica tailleMin)
      : FTailleSouhaitee(taille), FTailleMin(tailleMin), FNom(nom) {}

  [[nodiscard]] TypePica TailleSouhaitee() const { return FTailleSouhaitee; }
  void SetTailleSouhaitee(TypePica v) { FTailleSouhaitee = v; }
  [[nodiscard]] TypePica TailleMin() const { return FTailleMin; }
  void SetTailleMin(TypePica v) { FTailleMin = v; }
  [[nodiscard]] const QString& Nom() const { return FNom; }
  void SetNom(const QString& v) { FNom = v; }

  [[nodiscard]] int TailleSouhaiteeEnPixels(int delta = 0) const;
  [[nodiscard]] int TailleMinEnPixels() const;
  void Assign(const TPoliceImpression& source);
  void LireProps(const TProprietes& props);
  void EcrireProps(TProprietes& props) const;

 private:
  TypePica FTailleSouhaitee = 8;
  TypePica FTailleMin = 5;
  QString FNom = QStringLiteral("Arial");
};

// Four lengths in one unit: index 0 left (or horizontal), 1 top (or vertical), 2 right,
// 3 bottom; even indexes are horizontal. A new object holds zeros in centimetres.
class TMargesBase {
 public:
  virtual ~TMargesBase() = default;

  [[nodiscard]] TypeUniteImp Unite() const { return FUnite; }
  void SetUnite(TypeUniteImp u) { FUnite = u; }
  [[nodiscard]] double Valeur(int i) const { return FValeurs[static_cast<size_t>(i)]; }
  void SetValeur(int i, double v) { FValeurs[static_cast<size_t>(i)] = v; }
  // Value i in device pixels (current converter).
  [[nodiscard]] int EnPixels(int i) const;
  void Assign(const TMargesBase& source);

 protected:
  TMargesBase() = default;
  TMargesBase(const TMargesBase&) = default;
  TMargesBase& operator=(const TMargesBase&) = default;

  std::array<double, 4> FValeurs{};
  TypeUniteImp FUnite = TypeUniteImp::impCentimetre;
};

class TMarges : public TMargesBase {
 public:
  TMarges() = default;
  TMarges(double gauche, double haut, double droite, double bas);

  [[nodiscard]] double Gauche() const { return Valeur(0); }
  [[nodiscard]] double Haut() const { return Valeur(1); }
  [[nodiscard]] double Droite() const { return Valeur(2); }
  [[nodiscard]] double Bas() const { return Valeur(3); }
  void SetGauche(double v) { SetValeur(0, v); }
  void SetHaut(double v) { SetValeur(1, v); }
  void SetDroite(double v) { SetValeur(2, v); }
  void SetBas(double v) { SetValeur(3, v); }

  [[nodiscard]] int GaucheEnPixels() const { return EnPixels(0); }
  [[nodiscard]] int HautEnPixels() const { return EnPixels(1); }
  [[nodiscard]] int DroiteEnPixels() const { return EnPixels(2); }
  [[nodiscard]] int BasEnPixels() const { return EnPixels(3); }
  // Writing in pixels turns the whole object to pixels: the three other values keep their
  // numbers, read as pixels from then on.
  void SetGaucheEnPixels(int v) { SetEnPixels(0, v); }
  void SetHautEnPixels(int v) { SetEnPixels(1, v); }
  void SetDroiteEnPixels(int v) { SetEnPixels(2, v); }
  void SetBasEnPixels(int v) { SetEnPixels(3, v); }

  // In millimetres.
  [[nodiscard]] TypeMillimetres GaucheEnMillimetres() const { return EnMillimetres(0); }
  [[nodiscard]] TypeMillimetres HautEnMillimetres() const { return EnMillimetres(1); }
  [[nodiscard]] TypeMillimetres DroiteEnMillimetres() const { return EnMillimetres(2); }
  [[nodiscard]] TypeMillimetres BasEnMillimetres() const { return EnMillimetres(3); }

 private:
  void SetEnPixels(int i, int v);
  [[nodiscard]] TypeMillimetres EnMillimetres(int i) const;
};

class TGouttieres : public TMargesBase {
 public:
  TGouttieres() = default;
  TGouttieres(double horizontal, double vertical);
  [[nodiscard]] double Horizontal() const { return Valeur(0); }
  [[nodiscard]] double Vertical() const { return Valeur(1); }
  void SetHorizontal(double v) { SetValeur(0, v); }
  void SetVertical(double v) { SetValeur(1, v); }
  [[nodiscard]] int HorizontalEnPixels() const { return EnPixels(0); }
  [[nodiscard]] int VerticalEnPixels() const { return EnPixels(1); }
};

class TMargeVerticale : public TMargesBase {
 public:
  TMargeVerticale() = default;
  explicit TMargeVerticale(double vertical) { SetVertical(vertical); }
  [[nodiscard]] double Vertical() const { return Valeur(1); }
  void SetVertical(double v) { SetValeur(1, v); }
  [[nodiscard]] int VerticalEnPixels() const { return EnPixels(1); }
};

class TMargesHautEtBas : public TMargesBase {
 public:
  TMargesHautEtBas() = default;
  TMargesHautEtBas(double haut, double bas);
  [[nodiscard]] double Haut() const { return Valeur(1); }
  [[nodiscard]] double Bas() const { return Valeur(3); }
  void SetHaut(double v) { SetValeur(1, v); }
  void SetBas(double v) { SetValeur(3, v); }
  [[nodiscard]] int HautEnPixels() const { return EnPixels(1); }
  [[nodiscard]] int BasEnPixels() const { return EnPixels(3); }
};

// Rendering of a printable's title.
struct TRenduTitre {
  TPoliceImpression Police;
  TFontStyles StylePolice;
  TAlignment Alignement = TAlignment::taLeftJustify;
  TMargeVerticale MargeTitre;
  TMargeVerticale MargeSousTitre;

  void Assign(const TRenduTitre& source);
};

class TOptionsRapport {
 public:
  TOptionsRapport();
  Q_DISABLE_COPY_MOVE(TOptionsRapport)

  bool DebugTrace = false;
  TPrinterOrientation Orientation = TPrinterOrientation::poLandscape;
  QString NomDuJob;
  bool AvecDate = true;
  bool AvecPage = true;
  bool AvecBase = false;
  bool AvecLogo = false;
  uint32_t LogoIdent = 0;
  bool AvecEtab = true;
  QString EnteteGauche;
  bool AvecPied = true;
  QStringList Pied;
  TMarges MargesPage{1.0, 1.0, 1.0, 1.0};
  TMargesHautEtBas TaillesEnteteEtPied{0.5, 0.5};
  TPoliceImpression PoliceEntete;
  TPoliceImpression PolicePied;
  TMargeVerticale MargePiedPage{0.3};
  QString NomBase;
  QString NomProduit;
  int NbRepetitionsPourMassicotage = 1;
  TGouttieres GouttieresMassicotage{1.0, 1.0};
  bool InterdireSortie = false;
  bool VersionTemporaireOrigineClientServeur = false;
  bool AvecCopyright = true;

  // Whether the page has a header band.
  [[nodiscard]] bool EnTetePagePresente() const;
  void Assign(const TOptionsRapport& source);
  void LireProps(const TProprietes& props);
  void EcrireProps(TProprietes& props) const;
};

// How the footnotes of a printable are placed.
enum class TypeGestionRenvoisImp : uint8_t {
  impRenvoisAucun,
  impRenvoisSousBloc,
  impRenvoisApresPage,
  impRenvoisCumulesALaFin
};

KR_RESOURCESTRING(OptionsImpression_RS_TitreNonPrecise, "Titre non précisé");

class TOptionsImprimable {
 public:
  TOptionsImprimable();
  Q_DISABLE_COPY_MOVE(TOptionsImprimable)

  bool RenvoisSontDelegues = false;
  TRenduTitre RenduTitre;
  QString Titre;
  TGouttieres GouttieresBlocs{1.0, 1.0};
  TMarges MargesTexte{0.04, 0.05, 0.04, 0.05};
  TPoliceImpression Police{QStringLiteral("Arial"), 8, 3};
  bool EstRenvoisParBloc = false;
  TypeGestionRenvoisImp GestionRenvois = TypeGestionRenvoisImp::impRenvoisAucun;
  TPoliceImpression PoliceCommentaire{QStringLiteral("Arial"), 8, 3};
  TMargeVerticale MargeCommentaire{0.05};

  [[nodiscard]] int HauteurLigneStd(int delta = 0) const;
  [[nodiscard]] int HauteurLigneCommentaireStd(int delta = 0) const;
  // Three quarters of the smallest text margin in pixels, at least 1.
  [[nodiscard]] int MiniMargeTexteEnPixels() const;
  void Assign(const TOptionsImprimable& source);
  void LireProps(const TProprietes& props);
  void EcrireProps(TProprietes& props) const;
};
