// The page frame of the report engine: the body of a page from the paper, margins, header and
// footer bands; the start of a page (cut-sheet buffer, the printable's page heading); its close
// (documents, header line, copyright line, footer lines); cut sheets; page numbers.

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"
#include "foundation/xml/XMLUtils.h"
#include "printing/Rapport.h"

namespace {

const QString KSectionImpression = QStringLiteral("Impression");
const QString KNoeudDetenteur = QStringLiteral("DetenteurCopyright");
const QString KDetenteurParDefaut = QStringLiteral("Corvane");

// These colours hold blue in the high byte, so 0xFF0000 is blue and not red.
constexpr TColor KBleuDebug = 0xFF0000;   // RGB 0, 0, 255
constexpr TColor KVertDebug = 0x008000;   // RGB 0, 128, 0
constexpr TColor KCitronDebug = 0x00FF00; // RGB 0, 255, 0

// "dd/mm/yyyy hh:mm" with the locale's date and time separators ("/" and ":" when its short
// formats have none but blanks).
QString DateHeureEntete(const QDateTime& maintenant) {
  const QLocale locale;
  const auto separateur = [](const QString& format, const QString& defaut) {
    // The first pass leaves dots aside, and the second takes one only when no other punctuation
    // was found: "dd/MM/yy" gives "/", "d. M. yyyy" gives ".". Apostrophes are skipped because
    // they delimit literal text in a format.
    for (const QChar c : format)
      if (!c.isLetterOrNumber() && !c.isSpace() && c != QLatin1Char('\'') && c != QLatin1Char('.')) return QString(c);
    for (const QChar c : format)
      if (c == QLatin1Char('.')) return QString(c);
    return defaut;
  };
  const QString date = separateur(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
  const QString heure = separateur(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
  // The separators are quoted so that toString copies them literally instead of reading them as
  // format characters.
  return maintenant.toString(QStringLiteral("dd'%1'MM'%1'yyyy hh'%2'mm").arg(date, heure));
}

// An empty font name keeps the base family. The size is held at 1 or more because Qt refuses a
// pixel size of zero or less.
QFont PoliceDe(const QFont& base, const TPoliceImpression& police, int pixels) {
  QFont f = base;
  if (!police.Nom().isEmpty()) f.setFamily(police.Nom());
  f.setPixelSize(std::max(1, pixels));
  return f;
}

}  // namespace

// The default holder is returned when the settings, their root or the section is missing, and also
// when the stored name is blank once trimmed.
QString TRapport::DetenteurCopyright() const {
  if (const IPtr<IPersistanceParametresApplicatif> parametres = GetPersistanceParametresApplicatif()) {
    const QDomElement racine = parametres->GetRacine();
    if (!racine.isNull()) {
      const QDomNode section = SelectionnerNoeud(racine, KSectionImpression);
      if (section.isElement()) {
        const QString nom = LireChaineNoeud(section, KNoeudDetenteur, KDetenteurParDefaut).trimmed();
        if (!nom.isEmpty()) return nom;
      }
    }
  }
  return KDetenteurParDefaut;
}

QString TRapport::TexteVersionTemporaire() const {
  return Format(QStringLiteral("%s - %s"), {FOptions->NomProduit, LoadResString(Rapport_RS_VersionTemporaire)});
}

void TRapport::ConfigurerCible() {
  if (FCibleCourante) FCibleCourante->ConfigurerCible();
  // The sides are sorted and then assigned by orientation, so the result holds whichever way round
  // the target left them: 2970 by 2100 becomes 2100 by 2970 in portrait.
  const int grand = std::max(FTaillePapier.width(), FTaillePapier.height());
  const int petit = std::min(FTaillePapier.width(), FTaillePapier.height());
  FTaillePapier = FOptions->Orientation == TPrinterOrientation::poLandscape ? QSize(grand, petit) : QSize(petit, grand);
}

void TRapport::EffacerPageComplete() {
  QPainter* c = CanevasCourant();
  if (!c) return;
  const TConvertisseurUnitesImp& conv = ConvertisseurUnitesCourant();
  // The paper size is in tenths of a millimetre: dividing by 100 gives centimetres, and the
  // constant is the inches in one centimetre. A width of 2100 at 600 pixels per inch gives 21 cm,
  // 8.2677 inches, then 4960 pixels once rounded down.
  const int w = static_cast<int>(std::floor(FTaillePapier.width() / 100.0 * conv.PixelsPerInchPrinterX() * 0.3937007874015748));
  const int h = static_cast<int>(std::floor(FTaillePapier.height() / 100.0 * conv.PixelsPerInchPrinterY() * 0.3937007874015748));
  c->fillRect(QRect(0, 0, w, h), Qt::white);
}

bool TRapport::EstFormatA4() const {
  // Each side may differ by 100, that is one centimetre: widths from 2000 to 2200 and heights from
  // 2870 to 3070 pass. A sheet lying on its side fails, since 2970 is 870 away from 2100.
  return std::abs(FTaillePapier.width() - 2100) <= 100 && std::abs(FTaillePapier.height() - 2970) <= 100;
}

bool TRapport::EstFormatEnveloppeAutorise() const {
  return FCibleCourante &&
         (FTypeCibleCourante == TypeCibleRapport::impCibleImprimante || FTypeCibleCourante == TypeCibleRapport::impCiblePDF) &&
         FOptions->Orientation == TPrinterOrientation::poPortrait && EstFormatA4();
}

// Works out the body of the page once and stores it in FOriginePourNouvellePage and
// FTaillePourNouvellePage, from which DebuterPage and TerminerPage reinstate it for each page. The
// header and footer room taken off here is the room that EcrireEntete and EcrirePied later draw
// in, so their arithmetic must stay in step with this one.
void TRapport::MettreEnPage() {
  TOptionsRapport& o = *FOptions;
  const TConvertisseurUnitesImp& conv = ConvertisseurUnitesCourant();
  // 1. Header and footer bands.
  o.TaillesEnteteEtPied.SetUnite(TypeUniteImp::impPixel);
  o.TaillesEnteteEtPied.SetHaut(o.EnTetePagePresente() ? o.PoliceEntete.TailleSouhaiteeEnPixels() : 0);
  o.TaillesEnteteEtPied.SetBas(o.PolicePied.TailleSouhaiteeEnPixels());
  const int bandeEntete = o.TaillesEnteteEtPied.HautEnPixels();
  // 2. Paper.
  QSize papier;
  if (FCibleCourante) FCibleCourante->LireTaillesPage(papier);
  // Read before the end of this method overwrites it: on entry the placement must still hold the
  // printable area.
  const QSize zoneImprimable = FPlacement.TaillePage();
  FTaillePapier = QSize(static_cast<int>(std::floor(conv.PixelsEnMillimetresX(papier.width()))),
                        static_cast<int>(std::floor(conv.PixelsEnMillimetresY(papier.height()))));
  // 3. Cut-sheet grid.
  const QSize grille = FRepartiteurBloc->RepartirBlocs(o.NbRepetitionsPourMassicotage, o.Orientation);
  // On a 2 by 2 grid, paper of 4960 by 7014 pixels gives cells of 2480 by 3507. The lower bound of
  // 1 prevents a division by zero if the grid comes back empty.
  const int celluleL = papier.width() / std::max(1, grille.width());
  const int celluleH = papier.height() / std::max(1, grille.height());
  // 4. Margins, shared out over the grid, and the device's non-printable margins.
  const int gauche = o.MargesPage.GaucheEnPixels() / std::max(1, grille.width());
  const int droite = o.MargesPage.DroiteEnPixels() / std::max(1, grille.width());
  const int haut = o.MargesPage.HautEnPixels() / std::max(1, grille.height());
  const int bas = o.MargesPage.BasEnPixels() / std::max(1, grille.height());
  TMarges nonImprimable;
  if (FCibleCourante && FCibleCourante->Options()) nonImprimable.Assign(FCibleCourante->Options()->MargesNonImprimable);
  const int niG = nonImprimable.GaucheEnPixels();
  const int niH = nonImprimable.HautEnPixels();
  const int niD = nonImprimable.DroiteEnPixels();
  const int niB = nonImprimable.BasEnPixels();
  // 5-6. Body.
  int largeur = celluleL - std::max(droite, niD);
  int hauteur = celluleH - std::max(bas, niB);
  QPoint origine(std::max(0, gauche - niG), std::max(0, haut - niH));
  largeur -= niG + origine.x();
  hauteur -= niH + origine.y();
  // 7.
  QSize taille(std::min(zoneImprimable.width(), largeur), std::min(zoneImprimable.height(), hauteur));
  // An empty printable area would have reduced the body to nothing through the minimum above, so
  // the computed size is used alone.
  if (zoneImprimable.isEmpty()) taille = QSize(largeur, hauteur);
  // 8.
  FCanvasTampon.reset();
  FMetafileTampon.reset();
  // 9. Copyright line's height, in the footer font at its smallest size.
  int hauteurCopyright = 0;
  if (QPainter* c = CanevasCourant()) {
    const QFont avant = c->font();
    const int pixels = o.PolicePied.TailleMin() < 1 ? conv.PicasEnPixelsY(1) : o.PolicePied.TailleMinEnPixels();
    c->setFont(PoliceDe(avant, o.PolicePied, pixels));
    hauteurCopyright = TDessinImp::HauteurTexte(*c, QStringLiteral("©"));
    c->setFont(avant);
  }
  // 10. Footer zone: the footer lines print with AvecPied, and also under the temporary-version
  // mark (see EcrirePied); their room is kept in both cases, else the last body line runs into
  // them.
  const bool lignesImprimees = o.AvecPied || o.VersionTemporaireOrigineClientServeur;
  const int lignesPied = lignesImprimees ? static_cast<int>(o.Pied.size()) : 0;
  FHauteurReelPiedPage = std::max(o.MargePiedPage.VerticalEnPixels() +
                                      o.PolicePied.TailleSouhaiteeEnPixels() * lignesPied +
                                      (o.AvecCopyright ? hauteurCopyright : 0),
                                  o.TaillesEnteteEtPied.BasEnPixels());
  // 11-12.
  origine.ry() += bandeEntete;
  taille.rheight() -= bandeEntete + FHauteurReelPiedPage;
  FOriginePourNouvellePage = origine;
  FTaillePourNouvellePage = taille;
  FPlacement.DefinirPage(origine, taille);
}

// Opens a page on the full body frame, with a recording buffer when the sheet is to be cut into
// several copies, then lets the current printable draw its heading and keeps for the blocks only
// what the heading leaves.
void TRapport::DebuterPage() {
  if (FOptions->NbRepetitionsPourMassicotage > 1 && FCibleCourante) {
    FCanvasTampon.reset();
    FMetafileTampon.reset();
    FCibleCourante->CreerMetafileEtCanvas(FMetafileTampon, FCanvasTampon);
    // The target may create the picture alone, in which case a painter is opened on it here.
    if (FMetafileTampon && !FCanvasTampon) FCanvasTampon = std::make_unique<QPainter>(FMetafileTampon.get());
  }
  FPlacement.DefinirPage(FOriginePourNouvellePage, FTaillePourNouvellePage);
  if (FImprimableCourant) {
    TBlocImpression* bloc = GetBloc(nullptr, FTaillePourNouvellePage, true);
    if (bloc) {
      // The heading shrinks these copies and not the stored frame, so the next page starts again
      // from the full body.
      QPoint origine = FOriginePourNouvellePage;
      QSize taille = FTaillePourNouvellePage;
      try {
        FImprimableCourant->ImprimerEnTetePage(*bloc, origine, taille);
      } catch (...) {
        // The block is given back before the exception goes on, as on the normal path.
        ReleaseBloc(bloc, true);
        throw;
      }
      ReleaseBloc(bloc, true);
      FPlacement.DefinirPage(origine, taille);
    }
  }
}

void TRapport::TerminerPage() {
  // Comes before the header, whose page number is a count of pages in the target's documents, and
  // before the test of the painter, so that a page without one is registered too.
  if (FCibleCourante) FCibleCourante->EnregistrerPage(NumeroDernierePage());
  QPainter* c = CanevasCourant();
  if (!c) return;
  const QFont sauvegarde = c->font();
  const QPen stylo = c->pen();
  try {
    // The printable's heading had reduced the frame. The header and footer are placed from the
    // full body, which is therefore reinstated.
    FPlacement.DefinirPage(FOriginePourNouvellePage, FTaillePourNouvellePage);
    EcrireEntete();
    FPlacement.DefinirPage(FOriginePourNouvellePage, FTaillePourNouvellePage);
    EcrirePied();
  } catch (...) {
    c->setFont(sauvegarde);
    c->setPen(stylo);
    throw;
  }
  c->setFont(sauvegarde);
  c->setPen(stylo);
  // Comes last so that the copies include the header and footer. It destroys the buffer's painter,
  // so the font and pen must already be back in place and c must not be used afterwards.
  ReproduirePageMassicotage();
}

QString TRapport::TexteDroiteEntete() const {
  const TOptionsRapport& o = *FOptions;
  QStringList droite;
  if (o.AvecDate) droite << DateHeureEntete(Maintenant());
  if (o.AvecPage && FCibleCourante) {
    TListeDocuments& docs = FCibleCourante->ListeDocuments();
    const bool parDocument = FCibleCourante->Options() && FCibleCourante->Options()->UnDocumentParRessource;
    // The header is written as the page closes, so the number of pages so far is also this page's
    // rank. With one document per resource the count restarts: the third page of the second
    // document shows 3, whatever came before.
    const int rang = parDocument ? docs.NombrePagesDocumentCourant() : docs.DocumentUnique().Pages().Count();
    droite << LoadResString(BlocImpression_RS_Page) + Format(QStringLiteral(" %d"), {rang});
  }
  if (o.AvecBase && !o.NomBase.isEmpty()) droite << o.NomBase;
  // Empty parts are removed so that the join leaves no separator standing alone.
  droite.removeAll(QString());
  return droite.join(QStringLiteral(" - "));
}

void TRapport::EcrireEntete() {
  const TOptionsRapport& o = *FOptions;
  // The same condition gives the band its height in MettreEnPage, so nothing is drawn where no
  // room was kept.
  if (!o.EnTetePagePresente()) return;
  QPainter& c = *CanevasCourant();
  const int bandeEntete = o.TaillesEnteteEtPied.HautEnPixels();
  const QPoint origine = FPlacement.OriginePage();
  // The band lies just above the body, in the strip by which MettreEnPage moved the origin down.
  const QRect bande(origine.x(), origine.y() - bandeEntete, FPlacement.TaillePage().width(), bandeEntete);
  QFont f = c.font();
  if (!o.PoliceEntete.Nom().isEmpty()) f.setFamily(o.PoliceEntete.Nom());
  if (o.PoliceEntete.TailleSouhaiteeEnPixels() > 0) f.setPixelSize(o.PoliceEntete.TailleSouhaiteeEnPixels());
  f.setBold(false);
  c.setFont(f);
  c.setPen(Qt::black);
  const QString gauche = o.AvecEtab ? o.EnteteGauche : QString();
  TDessinImp::EcrireTextesDroiteEtGaucheAjustes(c, bande, TexteDroiteEntete(), gauche,
                                                o.PoliceEntete.TailleMinEnPixels(), TAlignementVertical::taAlignTop);
  if (o.VersionTemporaireOrigineClientServeur) {
    QFont gras = c.font();
    gras.setBold(true);
    c.setFont(gras);
    TDessinImp::EcrireTexte(c, bande, TexteVersionTemporaire(), TAlignment::taCenter,
                            TAlignementVertical::taVerticalCenter, true, QStringLiteral("."));
  }
  if (o.DebugTrace) TTraceDebug::TraceZone(c, bande, KBleuDebug, QStringLiteral("debug entete"));
}

void TRapport::EcrirePied() {
  const TOptionsRapport& o = *FOptions;
  QPainter& c = *CanevasCourant();
  const QPoint origine = FPlacement.OriginePage();
  const QSize taille = FPlacement.TaillePage();
  // The bottom edge is the end of the body plus the footer room kept by MettreEnPage. An origin of
  // 200, a height of 6000 and a footer of 130 give 6330.
  int basPied = origine.y() + taille.height() + FHauteurReelPiedPage;
  const int pixelsMin = o.PolicePied.TailleMin() <= 0 ? 1 : o.PolicePied.TailleMinEnPixels();
  QFont f(o.PolicePied.Nom());
  f.setPixelSize(std::max(1, pixelsMin));
  c.setFont(f);
  c.setPen(Qt::black);
  if (o.AvecCopyright) {
    QString ligne = QStringLiteral("© ") + DetenteurCopyright() + QLatin1Char(' ') +
                    QString::number(Maintenant().date().year()).rightJustified(4, QLatin1Char('0'));
    if (o.VersionTemporaireOrigineClientServeur) ligne += QStringLiteral("  ") + TexteVersionTemporaire();
    const int h = TDessinImp::HauteurTexte(c, ligne);
    const QRect rect(origine.x(), basPied - h, taille.width(), h);
    TDessinImp::EcrireTexte(c, rect, ligne, TAlignment::taRightJustify, TAlignementVertical::taAlignBottom, false,
                            QString());
    basPied -= h;
    if (o.DebugTrace) {
      const int hautZone = origine.y() + taille.height() + o.MargePiedPage.VerticalEnPixels();
      TTraceDebug::TraceZone(c, QRect(origine.x(), hautZone, taille.width(), basPied - hautZone), KCitronDebug,
                             QString());
    }
  }
  // Must match lignesImprimees in MettreEnPage, which decides whether room is kept for these
  // lines.
  if (o.VersionTemporaireOrigineClientServeur || (o.AvecPied && !o.Pied.isEmpty())) {
    const int n = static_cast<int>(o.Pied.size());
    const int h = o.PolicePied.TailleSouhaiteeEnPixels();
    for (int i = 0; i < n; ++i) {
      const QRect ligne(origine.x(), basPied - h * (n - i), taille.width(), h);
      TDessinImp::EcrireTexte(c, ligne, o.Pied[i], TAlignment::taLeftJustify, TAlignementVertical::taVerticalCenter,
                              true, QStringLiteral("."));
    }
  }
}

// Plays the recorded page once in each cell of the sheet. Without a buffer, the case of a single
// copy, it returns at once.
void TRapport::ReproduirePageMassicotage() {
  if (!FMetafileTampon || !FCibleCourante) return;
  QSize imprimable;
  FCibleCourante->TaillePageImprimable(imprimable);
  const QSize grille = FRepartiteurBloc->RepartirBlocs(FOptions->NbRepetitionsPourMassicotage, FOptions->Orientation);
  const QSize cellule(imprimable.width() / std::max(1, grille.width()), imprimable.height() / std::max(1, grille.height()));
  FCanvasTampon.reset();  // ends the buffer's recording
  // Ownership moves to a local, which keeps the picture alive through the loop and leaves the
  // member empty, so a second call for the same page does nothing.
  std::unique_ptr<QPicture> tampon = std::move(FMetafileTampon);
  // The cells are laid over the whole printable area from its corner. The page margins are already
  // inside the recorded picture.
  FPlacement.DefinirPage(QPoint(0, 0), imprimable);
  QPainter* page = CanevasCourant();
  for (;;) {
    TBlocImpression* bloc = GetBloc(nullptr, cellule, false);
    // The loop ends when no further cell fits, so the number of copies comes from the grid and not
    // from the number requested.
    if (!bloc) break;
    if (page) {
      // Saving and restoring around each copy keeps the translations from adding up.
      page->save();
      page->translate(bloc->Rect().topLeft());
      page->drawPicture(0, 0, *tampon);
      page->restore();
    }
    ReleaseBloc(bloc, false);
  }
}

// Runs once all pages exist, since the total of a document is unknown before then. It returns to
// each page and writes in the rectangle that was reserved there.
void TRapport::ImprimerNumerosPages() {
  TReservationRectsNumeroPage& r = *FReservationRectsNumeroPage;
  if (r.Count() == 0 || !FCibleCourante) return;
  TListeDocuments& docs = FCibleCourante->ListeDocuments();
  for (int d = 0; d < docs.Count(); ++d) {
    const TypeArrayOfPages pages = docs.GetDocument(d)->Pages().Items();
    const int n = static_cast<int>(pages.size());
    // k is the rank within the document and numero the page within the whole output: a document
    // made of pages 4, 5 and 6 is numbered 1/3, 2/3 and 3/3.
    for (int k = 1; k <= n; ++k) {
      const int numero = pages[k - 1].FNumeroPage;
      const QRect rect = r.GetRectPage(numero);
      QPainter* c = GetCanevasPage(numero);
      // A document of one page gets no number unless the option asks for it. Pages without a
      // painter or with an empty rectangle are passed over, but they still count in the ranks and
      // the total.
      if (!(r.AvecPageDeDocumentUnique || n > 1) || !c || rect.isEmpty()) continue;
      const QFont sauvegarde = c->font();
      QFont f(r.Police.Nom());
      f.setPixelSize(std::max(1, r.Police.TailleSouhaiteeEnPixels()));
      f.setBold(r.Style.Contient(TFontStyle::fsBold));
      f.setItalic(r.Style.Contient(TFontStyle::fsItalic));
      f.setUnderline(r.Style.Contient(TFontStyle::fsUnderline));
      f.setStrikeOut(r.Style.Contient(TFontStyle::fsStrikeOut));
      c->setFont(f);
      QString texte = r.AvecPageTotale ? Format(QStringLiteral("%d/%d"), {k, n}) : Format(QStringLiteral("%d"), {k});
      if (r.LibellePage) texte = TReservationRectsNumeroPage::StrPage() + QLatin1Char(' ') + texte;
      TDessinImp::EcrireTexteAjuste(*c, rect, texte, 1, r.Alignment, TAlignementVertical::taVerticalCenter, false,
                                    QString());
      if (FOptions->DebugTrace) TTraceDebug::TraceZone(*c, rect, KVertDebug, QStringLiteral("debug no page"));
      c->setFont(sauvegarde);
    }
  }
}
