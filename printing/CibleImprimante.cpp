/*
 * Sends a report's pages to a system printer through one QPrinter that lives as long as the
 * target. Settings travel both ways: LireConfigurationCible copies the printer's state into the
 * options, ConfigurerCible saves that state and then applies the options, and RestaurerCible puts
 * the saved state back. Lancer generates the pages if none exist, asks for confirmation on long
 * runs and hands documents to ImprimerDocument, which replays recorded QPicture pages through one
 * painter per job. Sizes are read from the QPrinter's current layout and resolution, so they hold
 * only until either changes.
 */
#include "printing/CibleImprimante.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/text/KrFormat.h"
#include "printing/CiblesRapport.h"
#include "printing/ErreursImpression.h"
#include "printing/ImprimanteParDefaut.h"

namespace {

QPageLayout::Orientation VersQt(TPrinterOrientation o) {
  return o == TPrinterOrientation::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

void ControlerFormatPapier(TOptionsCibleImprimante& options) {
  const QList<TypeFormatPapier>& liste = options.FormatPapierDisponible;
  if (liste.isEmpty()) return;
  const auto offert = [&](int code) {
    return std::any_of(liste.begin(), liste.end(), [code](const TypeFormatPapier& f) { return f.second == code; });
  };
  if (offert(options.FormatPapier)) return;
  // Reached only with a non-empty list, which first() needs. If the stored code is 70 and the list
  // offers codes 11 and 8 in that order, without A4, the result is 11.
  options.FormatPapier = static_cast<int16_t>(offert(KCodePapierA4) ? KCodePapierA4 : liste.first().second);
}

void PivoterCanvas(QPainter& canvas, int angle, int hauteurPage) {
  QTransform t;
  if (angle == -90) {
    // (x, y) -> (y, hauteur - x): the landscape page's left edge runs along the sheet's bottom.
    t.translate(0, hauteurPage);
    // QTransform applies the last call first: a point is turned, then moved. With a height of
    // 3300, (0, 0) lands on (0, 3300) and (3300, 0) on (0, 0). Swapping the two calls would give
    // negative y values and put the page off the sheet.
    t.rotate(-90);
  } else if (angle != 0) {
    t.rotate(angle);
  }
  // Replaces the world transform rather than combining with it, so an angle of 0 brings back the
  // identity and rotations don't add up from page to page.
  canvas.setWorldTransform(t);
}

TCibleRapportImprimante::TCibleRapportImprimante(TRapport* rapport) : TCibleRapport(rapport) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EImprimanteIndisponible(LoadResString(ImprimanteParDefaut_RS_AucuneImprimante));
  // The printer has to exist before Initialiser runs, because this class's overrides dereference
  // FPrinter without a null check.
  FPrinter = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  // The options read the default printer's non-printable margins.
  Initialiser();
}

// Defined here, where QPrinter is a complete type; the header only forward-declares it, and
// unique_ptr can't delete an incomplete type.
TCibleRapportImprimante::~TCibleRapportImprimante() = default;

std::unique_ptr<TOptionsCible> TCibleRapportImprimante::CreerOptions() {
  return std::make_unique<TOptionsCibleImprimante>();
}

// The resolution is copied at this moment. A converter made before a setResolution call keeps the
// old value, so callers ask for a new one after changing the printer.
std::unique_ptr<TConvertisseurUnitesImp> TCibleRapportImprimante::CreerConvertisseur() {
  const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
  return std::make_unique<TConvertisseurUnitesImp>(FPrinter->logicalDpiX(), FPrinter->logicalDpiY(), ecran.x(),
                                                   ecran.y());
}

void TCibleRapportImprimante::TaillePageImprimable(QSize& taille) {
  taille = FPrinter->pageRect(QPrinter::DevicePixel).toRect().size();
}

// Two different areas are reported: the report receives the printable rectangle, while the caller
// gets the whole sheet, margins included, both in device pixels.
void TCibleRapportImprimante::LireTaillesPage(QSize& taillePapier) {
  QSize page;
  TaillePageImprimable(page);
  Rapport()->SetTaillePage(page);
  taillePapier = FPrinter->paperRect(QPrinter::DevicePixel).toRect().size();
}

// The painter records into the picture, so it must be ended or destroyed before the picture is
// played or released.
void TCibleRapportImprimante::CreerMetafileEtCanvas(std::unique_ptr<QPicture>& page,
                                                    std::unique_ptr<QPainter>& canvas) {
  page = std::make_unique<QPicture>();
  canvas = std::make_unique<QPainter>(page.get());
}

int TCibleRapportImprimante::CodePapier(const QPageSize& taille) { return taille.isValid() ? taille.windowsId() : 0; }

QList<TypeFormatPapier> TCibleRapportImprimante::ListerFormatsPapier() const {
  QList<TypeFormatPapier> liste;
  const QPrinterInfo info(*FPrinter);
  for (const QPageSize& t : info.supportedPageSizes()) {
    const int code = CodePapier(t);
    if (code == 0) continue;  // a size of the driver's own, with no code to keep it by
    // Two sizes may share one code. Only the first is kept, since a stored code could not tell
    // them apart afterwards.
    const bool deja = std::any_of(liste.begin(), liste.end(), [code](const TypeFormatPapier& f) { return f.second == code; });
    if (!deja) liste.append({t.name().left(64), code});
  }
  std::sort(liste.begin(), liste.end(), [](const TypeFormatPapier& a, const TypeFormatPapier& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  return liste;
}

TPrinterOrientation TCibleRapportImprimante::OrientationImprimante() const {
  return FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                        : TPrinterOrientation::poPortrait;
}

// The converter's millimetre functions for printer pixels return tenths, so the paper is stored in
// tenths of a millimetre. At 600 dpi, a width of 4960 pixels gives 2099.73, stored as 2099 when
// rounding down and as 2100 otherwise.
void TCibleRapportImprimante::LireTaillePapier(bool arrondiInferieur) {
  const std::unique_ptr<TConvertisseurUnitesImp> conv = CreerConvertisseur();
  const QSize papier = FPrinter->paperRect(QPrinter::DevicePixel).toRect().size();
  const double l = conv->PixelsEnMillimetresX(papier.width());
  const double h = conv->PixelsEnMillimetresY(papier.height());
  if (arrondiInferieur)
    Rapport()->SetTaillePapier(QSize(static_cast<int>(std::floor(l)), static_cast<int>(std::floor(h))));
  else
    Rapport()->SetTaillePapier(QSize(static_cast<int>(std::lround(l)), static_cast<int>(std::lround(h))));
}

void TCibleRapportImprimante::LireConfigurationCible(bool& modifie) {
  TOptionsCibleImprimante& o = OptionsImprimante();
  const QSizeF mm = FPrinter->pageLayout().fullRect(QPageLayout::Millimeter).size();
  Rapport()->SetTaillePapier(QSize(static_cast<int>(std::lround(mm.width() * 10)),
                                   static_cast<int>(std::lround(mm.height() * 10))));
  o.NbCopies = FPrinter->copyCount();
  o.Qualite = static_cast<int16_t>(FPrinter->resolution());
  o.CopiesTriees = FPrinter->collateCopies();
  const int code = CodePapier(FPrinter->pageLayout().pageSize());
  // Compared before the option is overwritten on the next line; afterwards the two would be equal.
  // The flag speaks of the printer's own code, not of the one ControlerFormatPapier may put in its
  // place.
  modifie = code != o.FormatPapier;
  o.FormatPapier = static_cast<int16_t>(code);
  o.FormatPapierDisponible = ListerFormatsPapier();
  // Needs the list filled just above, since it checks the code against what this printer offers.
  ControlerFormatPapier(o);
  LireTaillePapier(false);
}

void TCibleRapportImprimante::ConfigurerCible() {
  TOptionsCibleImprimante& o = OptionsImprimante();
  // The snapshot must come before the first setter, and each call replaces the previous one.
  // Calling this twice without RestaurerCible in between would save the applied options as the
  // state to return to.
  FSauvegardeDeviceMode = TReglages{FPrinter->printerName(), FPrinter->copyCount(), FPrinter->collateCopies(),
                                    FPrinter->resolution(), FPrinter->pageLayout().pageSize(),
                                    OrientationImprimante()};
  FSauvegardeOrientation = OrientationImprimante();
  // Zero or a negative value means the option holds no choice, and the printer's own setting
  // stays. The same goes for the resolution below.
  if (o.NbCopies > 0) FPrinter->setCopyCount(o.NbCopies);
  if (o.Qualite > 0) FPrinter->setResolution(o.Qualite);
  FPrinter->setCollateCopies(o.CopiesTriees);
  if (o.FormatPapier != 0) {
    // A code unknown to Qt maps to a custom size, which is not valid, so the printer keeps its
    // current paper.
    const QPageSize taille(QPageSize::id(o.FormatPapier));
    if (taille.isValid()) FPrinter->setPageSize(taille);
  }
  const TPrinterOrientation voulue = Rapport()->Options().Orientation;
  FPrinter->setPageOrientation(VersQt(voulue));
  // The printer is normally turned already, so this call mainly refreshes the report's paper size
  // and the margins for the new layout.
  OrienterCible(voulue);
}

void TCibleRapportImprimante::OrienterCible(TPrinterOrientation orientation) {
  if (OrientationImprimante() != orientation) FPrinter->setPageOrientation(VersQt(orientation));
  // Must follow the orientation change, because turning the page swaps the width and height of the
  // paper rectangle. Rounding down keeps the stored size from exceeding the real sheet.
  LireTaillePapier(true);
  OptionsImprimante().CalculerMargesNonImprimable();
}

void TCibleRapportImprimante::RestaurerCible() {
  // The saved values belong to one printer. If the name has changed since, they are dropped rather
  // than applied to another device.
  if (FSauvegardeDeviceMode && FSauvegardeDeviceMode->NomImprimante == FPrinter->printerName()) {
    const TReglages& s = *FSauvegardeDeviceMode;
    FPrinter->setCopyCount(s.Copies);
    FPrinter->setCollateCopies(s.Triees);
    if (s.Resolution > 0) FPrinter->setResolution(s.Resolution);
    if (s.Papier.isValid()) FPrinter->setPageSize(s.Papier);
    FPrinter->setPageOrientation(VersQt(FSauvegardeOrientation));
  }
  // Cleared in both cases, so a second call does nothing until ConfigurerCible has run again.
  FSauvegardeDeviceMode.reset();
}

void TCibleRapportImprimante::SetCollate(bool collate) { FPrinter->setCollateCopies(collate); }

bool TCibleRapportImprimante::ConfirmerImpression(int nombrePages) const {
  const TOptionsCible& o = *Options();
  // The limit itself passes without a question: with a limit of 50, 50 pages print at once and 51
  // ask. A limit of zero or less turns the question off.
  if (!o.DeclencherAlerteCible || o.LimiteAlerteCible <= 0 || nombrePages <= o.LimiteAlerteCible) return false;
  const int r = AfficherMessage(true, Format(LoadResString(CibleImprimante_RS_ConfirmerImpression_D), {nombrePages}),
                                LoadResString(CibleImprimante_RS_Attention), GB_Confirmation, BM_Oui | BM_Non);
  // Only an explicit no refuses; whatever else the message returns lets the printing go on.
  return r == MR_No;
}

bool TCibleRapportImprimante::Lancer() {
  TRapport& r = *Rapport();
  TOptionsCible& o = *Options();
  // A job still open on this printer is abandoned first, since a painter can't begin on a device
  // that is already being painted.
  if (FPrinter->printerState() == QPrinter::Active) FPrinter->abort();
  bool imprime = false;
  try {
    // A last page number of 0 means nothing has been generated yet; existing pages are reused as
    // they are.
    if (r.NumeroDernierePage() == 0) {
      r.TitreInfoProgression(LoadResString(CiblesRapport_RS_GenerationEnCours));
      r.GenererPages();
    }
    r.ValiderGenerationPage();
    TListeDocuments& documents = ListeDocuments();
    int premiere = documents.NumeroPremierePage();
    int derniere = documents.NumeroDernierePage();
    // With one job per document the chosen range is set aside: the bounds become 1 and the total,
    // so ImprimerDocument's filter lets each document's pages through.
    if (o.UnDocumentParRessource) {
      premiere = 1;
      derniere = documents.NombrePagesTotal();
    }
    // Both ends count: pages 3 to 7 make 5. The refusal is thrown inside the try, so the handler
    // below still releases the pages.
    if (ConfirmerImpression(derniere - premiere + 1))
      throw EExceptionImpressionInterruption(LoadResString(ErreursImpression_RS_InterruptionUtilisateur));
    r.InitProgression(static_cast<uint32_t>(std::max(0, derniere - premiere + 1)));
    const QString nomJob = r.Options().NomDuJob;
    FPrinter->setDocName(nomJob);
    if (!o.UnDocumentParRessource) {
      imprime = ImprimerDocument(documents.DocumentUnique(), premiere, derniere);
    } else {
      for (int i = 0; i < documents.Count(); ++i) {
        const TDocument& d = *documents.GetDocument(i);
        // The name has to be set before the painter begins, as the job takes it at that point. A
        // job "Etat" and a document "A1" give "Etat_A1"; a blank job name leaves the document's
        // name alone.
        FPrinter->setDocName(nomJob.trimmed().isEmpty() ? d.NomEnAscii()
                                                         : nomJob + QLatin1Char('_') + d.NomEnAscii());
        // One printed document is enough for a true result; those that had no page to print don't
        // change it. An exception stops the loop, but jobs already finished stay sent.
        if (ImprimerDocument(d, premiere, derniere)) imprime = true;
      }
    }
  } catch (...) {
    r.LibererPages();
    throw;
  }
  r.LibererPages();
  return imprime;
}

bool TCibleRapportImprimante::ImprimerDocument(const TDocument& document, int premiere, int derniere) {
  if (document.Pages().Count() == 0) return false;
  TRapport& r = *Rapport();
  // Declared outside the try so that the handler can still reach it and tell whether the job was
  // opened.
  QPainter canvas;
  bool premierePage = true;
  try {
    for (const TPage& p : document.Pages().Items()) {
      // Pages out of range, or without a recorded picture, are skipped before any printer call, so
      // they leave no blank sheet.
      if (p.FNumeroPage < premiere || p.FNumeroPage > derniere) continue;
      const QPicture* page = r.GetPage(p.FNumeroPage);
      if (!page) continue;
      // The job starts with its first page in range: a range with no page queues nothing.
      if (premierePage) {
        if (!canvas.begin(FPrinter.get()))
          throw EExceptionImpression(Format(LoadResString(CibleImprimante_RS_DebutImpossible), {FPrinter->printerName()}));
      } else if (!FPrinter->newPage()) {
        throw EExceptionImpression(Format(LoadResString(CibleImprimante_RS_DebutImpossible), {FPrinter->printerName()}));
      }
      premierePage = false;
      // The printer's orientation stays fixed for the whole job, and a page that differs is turned
      // by the painter instead. The same -90 serves both mismatches, because the height used is
      // that of the sheet as currently laid out.
      const bool pivoter = OrientationImprimante() != p.FOrientation;
      if (pivoter) PivoterCanvas(canvas, -90, FPrinter->pageRect(QPrinter::DevicePixel).toRect().height());
      r.TitreInfoProgression(LoadResString(CibleImprimante_RS_Impression) + QLatin1Char(' ') +
                             LoadResString(CibleImprimante_RS_EnCours));
      JouerPage(canvas, *page);
      // Back to the identity, or the next page, if it matches the printer, would be drawn turned.
      if (pivoter) PivoterCanvas(canvas, 0, 0);
      r.Progresser(1);
    }
  } catch (...) {
    if (canvas.isActive()) {
      // Abort comes before end: ending the painter first would complete the job and send the
      // partial document. If begin itself failed, the painter is inactive and there is nothing to
      // cancel.
      FPrinter->abort();
      canvas.end();
    }
    throw;
  }
  if (premierePage) return false;
  // Closing the painter finishes the job, so a failure here counts as not printed even though each
  // page was drawn.
  if (!canvas.end()) return false;
  return true;
}
