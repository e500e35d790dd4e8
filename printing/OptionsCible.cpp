/*
 * Holds the settings of a report's output targets: what is common to them, the printer's paper and
 * copies, and the page size for image and PDF output. Assign, LireProps and EcrireProps run in
 * layers, each derived class calling a base version before handling its own fields. Reading
 * changes only the fields whose key is present, so defaults set by the constructors survive an
 * incomplete tree. Custom document sizes are held in screen pixels and converted on request with a
 * converter built for the screen, independent of the one used for page generation.
 */
#include "printing/OptionsCible.h"

#include <QSize>
#include <algorithm>
#include <cmath>

#include "objectmodel/meta/ErreurTranstypage.h"
#include "printing/ConvertisseurUnitesImp.h"
#include "printing/ImprimanteParDefaut.h"

namespace {

using V = TProprietes::TypeValeurProp;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int ArrondirCible(double x) { return static_cast<int>(std::nearbyint(x)); }

template <class T>
void LireSiPresent(const TProprietes& p, const QString& cle, T& valeur) {
  // The current value doubles as the fallback, which also makes Get work with the field's own
  // type.
  if (p.ProprieteExiste(cle)) valeur = p.Get(cle, valeur);
}

// Paper of a fixed format, portrait, in millimetres.
QSize FormatMillimetres(TypeFormatDocument format) {
  switch (format) {
    case TypeFormatDocument::impA5:
      return {148, 210};
    case TypeFormatDocument::impA3:
      return {297, 420};
    // Covers A4 and also the custom format, which has no fixed paper; the size methods below test
    // for impPersonnalise before calling here.
    default:
      return {210, 297};
  }
}

// A converter made for one call, for the screen's resolution.
TConvertisseurUnitesImp ConvertisseurEcran() {
  // The same resolution serves as device and screen, so no printer is needed to convert a document
  // size.
  const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
  return TConvertisseurUnitesImp(ecran.x(), ecran.y(), ecran.x(), ecran.y());
}

}  // namespace

// --- common part ---

void TOptionsCible::Assign(const TOptionsCible& s) {
  MargesNonImprimable.Assign(s.MargesNonImprimable);
  UnDocumentParRessource = s.UnDocumentParRessource;
  DeclencherAlerteCible = s.DeclencherAlerteCible;
  LimiteAlerteCible = s.LimiteAlerteCible;
}

// Only this flag has a key; the alert settings and the non-printable margins are not part of the
// tree.
void TOptionsCible::LireProps(const TProprietes& p) {
  LireSiPresent(p, QStringLiteral("UnDocumentParRessource"), UnDocumentParRessource);
}

void TOptionsCible::EcrireProps(TProprietes& p) const {
  p.Ajouter(QStringLiteral("UnDocumentParRessource"), V::DeBoolean(UnDocumentParRessource));
}

// --- printer ---

TOptionsCibleImprimante::TOptionsCibleImprimante() { CalculerMargesNonImprimable(); }

// Called by the constructor, so an exception here means that no printer target gets created. The
// check comes before the first change to the margins, which therefore keep their values on
// failure.
void TOptionsCibleImprimante::CalculerMargesNonImprimable() {
  const auto imprimante = InfosImprimanteParDefaut();
  if (!imprimante) throw EImprimanteIndisponible(LoadResString(ImprimanteParDefaut_RS_AucuneImprimante));
  const TConvertisseurUnitesImp c(imprimante->ResolutionX, imprimante->ResolutionY,
                                  TConvertisseurUnitesImp::PixelsPerInchScreen().x(),
                                  TConvertisseurUnitesImp::PixelsPerInchScreen().y());
  // SetUnite converts nothing, it only says how the four numbers are to be read; they are all
  // replaced just below.
  MargesNonImprimable.SetUnite(TypeUniteImp::impCentimetre);
  // Rounding up comes before the division, so a fraction never shrinks the margin: 41.2 becomes
  // 42, then 0.42.
  const double gauche = std::ceil(c.PixelsEnMillimetresX(imprimante->DecalagePhysiqueX)) / 100;
  const double haut = std::ceil(c.PixelsEnMillimetresY(imprimante->DecalagePhysiqueY)) / 100;
  MargesNonImprimable.SetGauche(gauche);
  MargesNonImprimable.SetHaut(haut);
  // Only the left and top offsets are read from the printer; the opposite sides are taken as equal
  // to them.
  MargesNonImprimable.SetDroite(gauche);
  MargesNonImprimable.SetBas(haut);
}

QString TOptionsCibleImprimante::GetTexteFormatPapier() const {
  // The first entry with the code wins if several share it.
  for (const TypeFormatPapier& f : FormatPapierDisponible)
    if (f.second == FormatPapier) return f.first;
  return QString();
}

void TOptionsCibleImprimante::Assign(const TOptionsCible& source) {
  const auto* s = dynamic_cast<const TOptionsCibleImprimante*>(&source);
  // The type is checked before anything is copied, so a source of another class leaves this object
  // unchanged.
  if (!s) LeverTranstypageInvalide();
  TOptionsCible::Assign(source);
  FormatPapierDisponible.append(s->FormatPapierDisponible);
  NbCopies = s->NbCopies;
  FormatPapier = s->FormatPapier;
  CopiesTriees = s->CopiesTriees;
  Qualite = s->Qualite;
  NoirEtBlanc = s->NoirEtBlanc;
}

void TOptionsCibleImprimante::LireProps(const TProprietes& p) {
  TOptionsCible::LireProps(p);
  LireSiPresent(p, QStringLiteral("CopiesTriees"), CopiesTriees);
  // Read as an int, the kind EcrireProps writes, then narrowed to the 16-bit field; LireSiPresent
  // would pass an int16_t to Get instead.
  if (p.ProprieteExiste(QStringLiteral("FormatPapier")))
    FormatPapier = static_cast<int16_t>(p.Get(QStringLiteral("FormatPapier"), 0));
  LireSiPresent(p, QStringLiteral("NoirEtBlanc"), NoirEtBlanc);
}

// NbCopies, Qualite and the list of available papers have no key, so a reload leaves them as they
// are.
void TOptionsCibleImprimante::EcrireProps(TProprietes& p) const {
  TOptionsCible::EcrireProps(p);
  p.Ajouter(QStringLiteral("CopiesTriees"), V::DeBoolean(CopiesTriees));
  p.Ajouter(QStringLiteral("FormatPapier"), V::DeInteger(FormatPapier));
  p.Ajouter(QStringLiteral("NoirEtBlanc"), V::DeBoolean(NoirEtBlanc));
}

// --- document size ---

void TRenduImage::SetTailleDocumentPersonnaliseX(int v) { FTailleDocumentPersonnaliseX = std::min(v, TailleMaxDocPerso); }

// The limit is applied only at the time of the call: changing TailleMinDocPerso later does not
// adjust a height already stored.
void TRenduImage::SetTailleDocumentPersonnaliseY(int v) { FTailleDocumentPersonnaliseY = std::max(v, TailleMinDocPerso); }

QSize TRenduImage::TailleDocumentPixel() const {
  // The custom size is already in screen pixels, whatever UniteDocumentPersonnalise says, so it
  // needs no conversion.
  if (FormatDocument == TypeFormatDocument::impPersonnalise)
    return {FTailleDocumentPersonnaliseX, FTailleDocumentPersonnaliseY};
  const QSize mm = FormatMillimetres(FormatDocument);
  const TConvertisseurUnitesImp c = ConvertisseurEcran();
  return {c.MillimetresEnPixelsEcranX(mm.width()), c.MillimetresEnPixelsEcranY(mm.height())};
}

QSize TRenduImage::TailleDocumentMM() const {
  if (FormatDocument == TypeFormatDocument::impPersonnalise) return TailleDocumentPersonnaliseMM();
  const QSize mm = FormatMillimetres(FormatDocument);
  // Whole millimetres become tenths: A4, 210 by 297, gives 2100 by 2970.
  return {mm.width() * 10, mm.height() * 10};
}

QSize TRenduImage::TailleDocumentPersonnaliseMM() const {
  const TConvertisseurUnitesImp c = ConvertisseurEcran();
  // Multiplying before rounding keeps the tenth: on a 96 dpi screen, 1024 pixels are about 270.93
  // mm, hence 2709.
  return {ArrondirCible(c.PixelsEcranXEnMillimetres(FTailleDocumentPersonnaliseX) * 10),
          ArrondirCible(c.PixelsEcranYEnMillimetres(FTailleDocumentPersonnaliseY) * 10)};
}

// Copies the stored sizes without passing through the setters, so this object's own limits are not
// applied to them; the limits themselves are not copied.
void TRenduImage::Assign(const TRenduImage& s) {
  FormatDocument = s.FormatDocument;
  FTailleDocumentPersonnaliseX = s.FTailleDocumentPersonnaliseX;
  FTailleDocumentPersonnaliseY = s.FTailleDocumentPersonnaliseY;
  UniteDocumentPersonnalise = s.UniteDocumentPersonnalise;
}

// --- image target ---

TOptionsCibleImage::TOptionsCibleImage() { RenduImage.FormatDocument = TypeFormatDocument::impPersonnalise; }

// Goes through the setters so that their limits apply. FormatDocument is not touched: the sizes
// count only while it is impPersonnalise.
void TOptionsCibleImage::SetTailles(int largeur, int hauteur) {
  RenduImage.SetTailleDocumentPersonnaliseX(largeur);
  RenduImage.SetTailleDocumentPersonnaliseY(hauteur);
}

int TOptionsCibleImage::ConvertirTaille(int valeur, TypeUniteConversion conversion, TypeAxeImp axe) {
  const TConvertisseurUnitesImp c = ConvertisseurEcran();
  const bool x = axe == TypeAxeImp::impAbscisse;
  // Every conversion other than PixelEnMillimetre is treated as millimetres to pixels. On a 96 dpi
  // screen, 96 pixels are 25.4 mm and come back as 25.
  if (conversion == TypeUniteConversion::PixelEnMillimetre)
    return ArrondirCible(x ? c.PixelsEcranXEnMillimetres(valeur) : c.PixelsEcranYEnMillimetres(valeur));
  return x ? c.MillimetresEnPixelsEcranX(valeur) : c.MillimetresEnPixelsEcranY(valeur);
}

void TOptionsCibleImage::Assign(const TOptionsCible& source) {
  if (!dynamic_cast<const TOptionsCibleImage*>(&source)) LeverTranstypageInvalide();
  TOptionsCible::Assign(source);
}

void TOptionsCibleImage::LireProps(const TProprietes& p) {
  TOptionsCible::LireProps(p);
  // An older layout keeps the image keys in a sub-tree "ImageHTML" (read, never written).
  const TProprietes* image = &p;
  // If AsProprietes gives null, the keys are read from p itself. Once the sub-tree is chosen,
  // image keys at the top level are ignored.
  if (p.ProprieteExiste(QStringLiteral("ImageHTML")))
    if (const TProprietes* sous = p.GetAvecException(QStringLiteral("ImageHTML")).AsProprietes()) image = sous;
  if (image->ProprieteExiste(QStringLiteral("FormatDocument"))) {
    const int f = image->Get(QStringLiteral("FormatDocument"), 0);
    // A number outside the enumeration leaves the format unchanged. The test relies on
    // impPersonnalise being the last enumerator, and since the numbers are stored, reordering the
    // enumeration would change the meaning of saved trees.
    if (f >= 0 && f <= static_cast<int>(TypeFormatDocument::impPersonnalise))
      RenduImage.FormatDocument = static_cast<TypeFormatDocument>(f);
  }
  // Sizes read from the tree pass through the setters, so the limits hold for them too.
  if (image->ProprieteExiste(QStringLiteral("TailleDocumentPersonnaliseX")))
    RenduImage.SetTailleDocumentPersonnaliseX(image->Get(QStringLiteral("TailleDocumentPersonnaliseX"), 0));
  if (image->ProprieteExiste(QStringLiteral("TailleDocumentPersonnaliseY")))
    RenduImage.SetTailleDocumentPersonnaliseY(image->Get(QStringLiteral("TailleDocumentPersonnaliseY"), 0));
  if (image->ProprieteExiste(QStringLiteral("UniteDocumentPersonnalise"))) {
    const int u = image->Get(QStringLiteral("UniteDocumentPersonnalise"), 0);
    if (u == 0 || u == 1) RenduImage.UniteDocumentPersonnalise = static_cast<TypeUniteImageImp>(u);
  }
}

void TOptionsCibleImage::EcrireProps(TProprietes& p) const {
  TOptionsCible::EcrireProps(p);
  p.Ajouter(QStringLiteral("FormatDocument"), V::DeInteger(static_cast<int>(RenduImage.FormatDocument)));
  p.Ajouter(QStringLiteral("TailleDocumentPersonnaliseX"), V::DeInteger(RenduImage.TailleDocumentPersonnaliseX()));
  p.Ajouter(QStringLiteral("TailleDocumentPersonnaliseY"), V::DeInteger(RenduImage.TailleDocumentPersonnaliseY()));
  p.Ajouter(QStringLiteral("UniteDocumentPersonnalise"),
            V::DeInteger(static_cast<int>(RenduImage.UniteDocumentPersonnalise)));
}

// --- PDF target ---

TOptionsCiblePDF::TOptionsCiblePDF() {
  // The base constructor has already run and chosen impPersonnalise; this replaces it with A4.
  RenduImage.FormatDocument = TypeFormatDocument::impA4;
  RenduImage.UniteDocumentPersonnalise = TypeUniteImageImp::imgMillimetre;
}

void TOptionsCiblePDF::Assign(const TOptionsCible& source) {
  const auto* s = dynamic_cast<const TOptionsCiblePDF*>(&source);
  if (!s) LeverTranstypageInvalide();
  // The root class does not hold RenduImage, hence its separate copy on the next line.
  TOptionsCible::Assign(source);
  RenduImage.Assign(s->RenduImage);
  Repertoire = s->Repertoire;
  UnDocumentParRessource = s->UnDocumentParRessource;
  OuvertureDossier = s->OuvertureDossier;
  ConfirmationRepertoire = s->ConfirmationRepertoire;
}

void TOptionsCiblePDF::LireProps(const TProprietes& p) {
  TOptionsCibleImage::LireProps(p);
  // These keys are looked up in p itself, even when the image keys came from "ImageHTML".
  // Repertoire and ConfirmationRepertoire have no key.
  LireSiPresent(p, QStringLiteral("OuvertureDossier"), OuvertureDossier);
  LireSiPresent(p, QStringLiteral("PDFModifiable"), PDFModifiable);
  LireSiPresent(p, QStringLiteral("PDFImprimable"), PDFImprimable);
}

void TOptionsCiblePDF::EcrireProps(TProprietes& p) const {
  TOptionsCibleImage::EcrireProps(p);
  p.Ajouter(QStringLiteral("OuvertureDossier"), V::DeBoolean(OuvertureDossier));
  p.Ajouter(QStringLiteral("PDFModifiable"), V::DeBoolean(PDFModifiable));
  p.Ajouter(QStringLiteral("PDFImprimable"), V::DeBoolean(PDFImprimable));
}
