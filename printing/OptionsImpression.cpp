/*
 * Implements the options that shape a printed page: fonts, margins and gutters, the header, footer
 * and page margins of a report, and the title, text and footnote settings of each printable.
 * Lengths are stored as plain numbers beside a unit and turned into pixels when asked for, so the
 * same options give different pixel counts as the current converter changes. That converter must
 * therefore be the right one before any pixel method is called. Options objects save themselves by
 * nesting fonts as sub-trees, and read back only what they find, leaving other fields alone.
 */
#include "printing/OptionsImpression.h"

#include <algorithm>
#include <cmath>

#include "printing/ConvertisseurUnitesImp.h"

namespace {

using V = TProprietes::TypeValeurProp;

// Inches per centimetre; dividing a length in inches by it gives centimetres.
constexpr double KCentimetreEnPouceOptions = 0.3937007874;

// Reading takes a key only when it exists.
template <class T>
void LireOptionSiPresente(const TProprietes& p, const QString& cle, T& valeur) {
  if (p.ProprieteExiste(cle)) valeur = p.Get(cle, valeur);
}

// A missing key or a null sub-tree leaves the font alone. Inside the sub-tree each key is again
// optional, so a partial font changes only the attributes it names.
void LireSousArbre(const TProprietes& p, const QString& cle, TPoliceImpression& police) {
  if (!p.ProprieteExiste(cle)) return;
  if (const TProprietes* sous = p.GetAvecException(cle).AsProprietes()) police.LireProps(*sous);
}

void EcrireSousArbre(TProprietes& p, const QString& cle, const TPoliceImpression& police) {
  // The unique_ptr frees the new tree if filling it throws; release() then hands the raw pointer
  // over to the property value.
  auto sous = std::make_unique<TProprietes>();
  police.EcrireProps(*sous);
  p.Ajouter(cle, V::DeProprietes(sous.release()));
}

}  // namespace

// --- fonts ---

int TPoliceImpression::TailleSouhaiteeEnPixels(int delta) const {
  // The delta is added in the font's own unit, before conversion: size 8 with delta 2 converts 10,
  // not 8 plus 2 pixels. FTailleMin plays no part here.
  return ConvertisseurUnitesCourant().PicasEnPixelsY(FTailleSouhaitee + delta);
}

int TPoliceImpression::TailleMinEnPixels() const { return ConvertisseurUnitesCourant().PicasEnPixelsY(FTailleMin); }

void TPoliceImpression::Assign(const TPoliceImpression& source) {
  FTailleSouhaitee = source.FTailleSouhaitee;
  FTailleMin = source.FTailleMin;
  FNom = source.FNom;
}

void TPoliceImpression::LireProps(const TProprietes& props) {
  LireOptionSiPresente(props, QStringLiteral("TailleSouhaitee"), FTailleSouhaitee);
  LireOptionSiPresente(props, QStringLiteral("TailleMin"), FTailleMin);
  LireOptionSiPresente(props, QStringLiteral("Nom"), FNom);
}

void TPoliceImpression::EcrireProps(TProprietes& props) const {
  props.Ajouter(QStringLiteral("TailleSouhaitee"), V::DeInteger(FTailleSouhaitee));
  props.Ajouter(QStringLiteral("TailleMin"), V::DeInteger(FTailleMin));
  props.Ajouter(QStringLiteral("Nom"), V::DeString(FNom));
}

// --- margins ---

int TMargesBase::EnPixels(int i) const {
  const double v = Valeur(i);
  // Indexes 0 and 2 (left, right) use the horizontal resolution, 1 and 3 (top, bottom) the
  // vertical one; the two can differ on a device.
  const bool horizontal = i % 2 == 0;
  const TConvertisseurUnitesImp& c = ConvertisseurUnitesCourant();
  switch (FUnite) {
    case TypeUniteImp::impCentimetre:
      return horizontal ? c.CentimetresEnPixelsX(v) : c.CentimetresEnPixelsY(v);
    case TypeUniteImp::impPixel:
      // Pixels bypass the converter and are only rounded, halves upwards: 2.5 gives 3 and -2.5
      // gives -2.
      return static_cast<int>(std::floor(v + 0.5));
    case TypeUniteImp::impInch:
      return horizontal ? c.InchesEnPixelsX(v) : c.InchesEnPixelsY(v);
  }
  // Reached only if FUnite holds none of the three units.
  return 0;
}

// Unit and numbers are replaced together, since the numbers mean nothing without their unit.
void TMargesBase::Assign(const TMargesBase& source) {
  FUnite = source.FUnite;
  FValeurs = source.FValeurs;
}

TMarges::TMarges(double gauche, double haut, double droite, double bas) {
  FValeurs = {gauche, haut, droite, bas};
}

void TMarges::SetEnPixels(int i, int v) {
  // Only the unit changes for the other sides: with four margins of 1 cm, setting the left one to
  // 40 pixels leaves the rest at 1 pixel. Set all four when switching to pixels.
  FUnite = TypeUniteImp::impPixel;
  SetValeur(i, v);
}

TypeMillimetres TMarges::EnMillimetres(int i) const {
  const double v = Valeur(i);
  switch (FUnite) {
    case TypeUniteImp::impCentimetre:
      return v * 10;
    case TypeUniteImp::impInch:
      // One inch gives 1 / 0.3937007874 = 2.54 cm, then 25.4 mm.
      return v / KCentimetreEnPouceOptions * 10;
    case TypeUniteImp::impPixel: {
      const TConvertisseurUnitesImp& c = ConvertisseurUnitesCourant();
      // The converter takes whole pixels. They go from device pixels to screen pixels and then to
      // millimetres, with the parity of the index choosing the axis in both steps.
      const int pixels = static_cast<int>(std::nearbyint(v));
      return i % 2 == 0 ? c.PixelsEcranXEnMillimetres(c.PixelsEnPixelsEcranX(pixels))
                        : c.PixelsEcranYEnMillimetres(c.PixelsEnPixelsEcranY(pixels));
    }
  }
  return 0;
}

// Only slots 0 and 1 are used; the other two stay at zero, and the unit stays centimetres.
TGouttieres::TGouttieres(double horizontal, double vertical) {
  SetHorizontal(horizontal);
  SetVertical(vertical);
}

TMargesHautEtBas::TMargesHautEtBas(double haut, double bas) {
  // Top and bottom go into slots 1 and 3 rather than 0 and 1, so that EnPixels sees odd indexes
  // and uses the vertical resolution.
  SetHaut(haut);
  SetBas(bas);
}

void TRenduTitre::Assign(const TRenduTitre& source) {
  Police.Assign(source.Police);
  StylePolice = source.StylePolice;
  Alignement = source.Alignement;
  MargeTitre.Assign(source.MargeTitre);
  MargeSousTitre.Assign(source.MargeSousTitre);
}

// --- report options ---

TOptionsRapport::TOptionsRapport() = default;

// The database name and the left heading count only if text remains after Rogner, so AvecEtab with
// an empty EnteteGauche does not create a header by itself. The date and page number are on by
// default, which gives a new object a header.
bool TOptionsRapport::EnTetePagePresente() const {
  return AvecDate || AvecPage || AvecLogo || (AvecBase && !Rogner(NomBase).isEmpty()) ||
         (AvecEtab && !Rogner(EnteteGauche).isEmpty()) || VersionTemporaireOrigineClientServeur;
}

// The class cannot be copied by the language, so this list is the copy: a field added to the class
// must be added here or it will be silently left behind.
void TOptionsRapport::Assign(const TOptionsRapport& s) {
  DebugTrace = s.DebugTrace;
  Orientation = s.Orientation;
  NomDuJob = s.NomDuJob;
  AvecDate = s.AvecDate;
  AvecPage = s.AvecPage;
  AvecBase = s.AvecBase;
  AvecLogo = s.AvecLogo;
  LogoIdent = s.LogoIdent;
  AvecEtab = s.AvecEtab;
  EnteteGauche = s.EnteteGauche;
  AvecPied = s.AvecPied;
  Pied = s.Pied;
  MargesPage.Assign(s.MargesPage);
  TaillesEnteteEtPied.Assign(s.TaillesEnteteEtPied);
  PoliceEntete.Assign(s.PoliceEntete);
  PolicePied.Assign(s.PolicePied);
  MargePiedPage.Assign(s.MargePiedPage);
  NomBase = s.NomBase;
  NomProduit = s.NomProduit;
  NbRepetitionsPourMassicotage = s.NbRepetitionsPourMassicotage;
  GouttieresMassicotage.Assign(s.GouttieresMassicotage);
  InterdireSortie = s.InterdireSortie;
  VersionTemporaireOrigineClientServeur = s.VersionTemporaireOrigineClientServeur;
  AvecCopyright = s.AvecCopyright;
}

void TOptionsRapport::LireProps(const TProprietes& p) {
  if (p.ProprieteExiste(QStringLiteral("Orientation"))) {
    // Any number other than 0 or 1 leaves the orientation unchanged.
    const int o = p.Get(QStringLiteral("Orientation"), 0);
    if (o == 0) Orientation = TPrinterOrientation::poPortrait;
    if (o == 1) Orientation = TPrinterOrientation::poLandscape;
  }
  // Despite their names, the NomBase and NomEtablissement keys hold the display flags, not the
  // texts; NomBase and EnteteGauche are not in the tree.
  LireOptionSiPresente(p, QStringLiteral("Page.Entete.NomBase"), AvecBase);
  LireOptionSiPresente(p, QStringLiteral("Page.Entete.Logo"), AvecLogo);
  LireOptionSiPresente(p, QStringLiteral("Page.Entete.LogoIdent"), LogoIdent);
  LireOptionSiPresente(p, QStringLiteral("Page.Entete.NomEtablissement"), AvecEtab);
  LireOptionSiPresente(p, QStringLiteral("Page.Entete.NumPage"), AvecPage);
  LireOptionSiPresente(p, QStringLiteral("Page.Entete.Date"), AvecDate);
  // The order must follow the margin indexes, 0 left to 3 bottom, because i serves for both the
  // key and the slot.
  static const char* const cotes[] = {"Gauche", "Haut", "Droite", "Bas"};
  for (int i = 0; i < 4; ++i) {
    const QString cle = QStringLiteral("Page.Marges.") + QLatin1String(cotes[i]);
    // The tree holds no unit, so the number is taken in the unit MargesPage already has,
    // centimetres in a new object.
    if (p.ProprieteExiste(cle)) MargesPage.SetValeur(i, p.Get(cle, 0.0));
  }
  if (p.ProprieteExiste(QStringLiteral("Page.Pied"))) {
    QString pied = p.Get(QStringLiteral("Page.Pied"), QString());
    // Both line endings are accepted: "a\r\nb" and "a\nb" each give two lines.
    pied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting an empty string would give a list with one empty line, hence the separate case for
    // no footer lines.
    Pied = pied.isEmpty() ? QStringList() : pied.split(QLatin1Char('\n'));
  }
  LireOptionSiPresente(p, QStringLiteral("Page.AvecPied"), AvecPied);
  LireSousArbre(p, QStringLiteral("PolicePied"), PolicePied);
}

void TOptionsRapport::EcrireProps(TProprietes& p) const {
  p.Ajouter(QStringLiteral("Orientation"), V::DeInteger(Orientation == TPrinterOrientation::poPortrait ? 0 : 1));
  // The node "Page" is added before the keys that start with its name, and likewise "Page.Entete"
  // and "Page.Marges" before theirs; keep parents ahead of children.
  p.Ajouter(QStringLiteral("Page"), V::DeProprietes(new TProprietes));
  p.Ajouter(QStringLiteral("Page.AvecPied"), V::DeBoolean(AvecPied));
  // Joined with the line ending that LireProps turns back into separate lines.
  p.Ajouter(QStringLiteral("Page.Pied"), V::DeString(Pied.join(QStringLiteral("\r\n"))));
  p.Ajouter(QStringLiteral("Page.Entete"), V::DeProprietes(new TProprietes));
  p.Ajouter(QStringLiteral("Page.Entete.NomBase"), V::DeBoolean(AvecBase));
  p.Ajouter(QStringLiteral("Page.Entete.Logo"), V::DeBoolean(AvecLogo));
  p.Ajouter(QStringLiteral("Page.Entete.LogoIdent"), V::DeCardinal(LogoIdent));
  p.Ajouter(QStringLiteral("Page.Entete.NomEtablissement"), V::DeBoolean(AvecEtab));
  p.Ajouter(QStringLiteral("Page.Entete.NumPage"), V::DeBoolean(AvecPage));
  p.Ajouter(QStringLiteral("Page.Entete.Date"), V::DeBoolean(AvecDate));
  p.Ajouter(QStringLiteral("Page.Marges"), V::DeProprietes(new TProprietes));
  p.Ajouter(QStringLiteral("Page.Marges.Haut"), V::DeExtended(MargesPage.Haut()));
  p.Ajouter(QStringLiteral("Page.Marges.Bas"), V::DeExtended(MargesPage.Bas()));
  p.Ajouter(QStringLiteral("Page.Marges.Gauche"), V::DeExtended(MargesPage.Gauche()));
  p.Ajouter(QStringLiteral("Page.Marges.Droite"), V::DeExtended(MargesPage.Droite()));
  // The footer font sits at the root of the tree, not under "Page". PoliceEntete is not written.
  EcrireSousArbre(p, QStringLiteral("PolicePied"), PolicePied);
}

// --- printable options ---

TOptionsImprimable::TOptionsImprimable() : Titre(LoadResString(OptionsImpression_RS_TitreNonPrecise)) {
  // Replaces the plain defaults of TRenduTitre, which are left-aligned, without style and in size
  // 8.
  RenduTitre.Alignement = TAlignment::taCenter;
  RenduTitre.StylePolice = TFontStyles{TFontStyle::fsBold};
  RenduTitre.Police = TPoliceImpression(QStringLiteral("Arial"), 12, 5);
  // In centimetres, the unit of a new margin object, so 1 mm.
  RenduTitre.MargeTitre.SetVertical(0.1);
  RenduTitre.MargeSousTitre.SetVertical(0.1);
}

// The text height plus the top and bottom text margins, each converted to pixels by itself; delta
// affects only the font.
int TOptionsImprimable::HauteurLigneStd(int delta) const {
  return Police.TailleSouhaiteeEnPixels(delta) + MargesTexte.HautEnPixels() + MargesTexte.BasEnPixels();
}

int TOptionsImprimable::HauteurLigneCommentaireStd(int delta) const {
  // Comment lines use their own font but the same MargesTexte as ordinary lines; MargeCommentaire
  // is not counted.
  return PoliceCommentaire.TailleSouhaiteeEnPixels(delta) + MargesTexte.HautEnPixels() + MargesTexte.BasEnPixels();
}

int TOptionsImprimable::MiniMargeTexteEnPixels() const {
  const int plusPetite = std::min({MargesTexte.GaucheEnPixels(), MargesTexte.HautEnPixels(),
                                   MargesTexte.DroiteEnPixels(), MargesTexte.BasEnPixels()});
  // Multiplying first matters in integer arithmetic, as 3 / 4 alone would be 0. A smallest margin
  // of 5 gives 15 / 4 = 3; a margin of 1 gives 0, raised to 1.
  return std::max(1, plusPetite * 3 / 4);
}

// As in TOptionsRapport, a new field has to be added to this list to be copied.
void TOptionsImprimable::Assign(const TOptionsImprimable& s) {
  RenvoisSontDelegues = s.RenvoisSontDelegues;
  RenduTitre.Assign(s.RenduTitre);
  Titre = s.Titre;
  GouttieresBlocs.Assign(s.GouttieresBlocs);
  MargesTexte.Assign(s.MargesTexte);
  Police.Assign(s.Police);
  EstRenvoisParBloc = s.EstRenvoisParBloc;
  GestionRenvois = s.GestionRenvois;
  PoliceCommentaire.Assign(s.PoliceCommentaire);
  MargeCommentaire.Assign(s.MargeCommentaire);
}

void TOptionsImprimable::LireProps(const TProprietes& p) {
  if (p.ProprieteExiste(QStringLiteral("GestionRenvois"))) {
    const int g = p.Get(QStringLiteral("GestionRenvois"), 0);
    // Out-of-range numbers are ignored. The bound is the last enumerator, so a value added after
    // it must replace it here.
    if (g >= 0 && g <= static_cast<int>(TypeGestionRenvoisImp::impRenvoisCumulesALaFin))
      GestionRenvois = static_cast<TypeGestionRenvoisImp>(g);
  }
  LireSousArbre(p, QStringLiteral("Police"), Police);
  LireOptionSiPresente(p, QStringLiteral("EstRenvoisParBloc"), EstRenvoisParBloc);
  // The font is the only part of the title rendering kept in the tree; alignment, style and
  // margins keep their present values.
  LireSousArbre(p, QStringLiteral("RenduTitre.Police"), RenduTitre.Police);
  LireSousArbre(p, QStringLiteral("PoliceCommentaire"), PoliceCommentaire);
}

void TOptionsImprimable::EcrireProps(TProprietes& p) const {
  p.Ajouter(QStringLiteral("GestionRenvois"), V::DeInteger(static_cast<int>(GestionRenvois)));
  EcrireSousArbre(p, QStringLiteral("Police"), Police);
  p.Ajouter(QStringLiteral("EstRenvoisParBloc"), V::DeBoolean(EstRenvoisParBloc));
  // The parent node comes first, before the font stored beneath it.
  p.Ajouter(QStringLiteral("RenduTitre"), V::DeProprietes(new TProprietes));
  EcrireSousArbre(p, QStringLiteral("RenduTitre.Police"), RenduTitre.Police);
  EcrireSousArbre(p, QStringLiteral("PoliceCommentaire"), PoliceCommentaire);
}
