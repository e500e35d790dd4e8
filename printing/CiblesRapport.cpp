/*
 * Implements the screen and PDF targets, plus the list that owns one target per kind. The screen
 * target only supplies sizes and resolutions for layout; the PDF target inherits them, then writes
 * the pages to files. Its Lancer settles the folder and name, generates pages if needed, and runs
 * one exporter per file through GenererUnDocumentPDF. The save dialog goes through a replaceable
 * routine shared by the whole program. The list indexes targets by kind and passes each one its
 * own subtree of properties.
 */
#include "printing/CiblesRapport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "printing/DialogueFichiers.h"
#include "printing/ImprimanteParDefaut.h"

namespace {

TypeEnregistrerLeFichierSous& RoutineEnregistrer() {
  // A local static is built on first use, so the routine can be set during start-up whatever the
  // order of initialisation. It stays empty until DefinirEnregistrerLeFichierSous fills it, and
  // assigning an empty function brings back the built-in dialog.
  static TypeEnregistrerLeFichierSous routine;
  return routine;
}

// The file dialogs' save-as when nothing else was given: the folder prepared and tidied, the
// name made ASCII; answers the chosen path with its extension.
QString DialogueEnregistrer(const QString& dossier, const QString& nom, const QString& extension,
                            const QString& typeFichier, bool confirmerEcrasement) {
  QString repertoire = dossier;
  QString fichier = nom;
  if (!TKrDialogueFichiers::EnregistrerLeFichierSous(repertoire, fichier, extension, typeFichier, confirmerEcrasement))
    return QString();
  return fichier + QLatin1Char('.') + extension;
}

// value * numerateur / denominateur, rounded, as the system's multiply-divide does.
int MulDiv(int valeur, int numerateur, int denominateur) {
  if (denominateur == 0) return -1;
  // The product is computed in double, where it can't overflow an int. Halves go away from zero:
  // 794 * 600 / 96 is 4962.5 and gives 4963.
  return static_cast<int>(std::lround(static_cast<double>(valeur) * numerateur / denominateur));
}

}  // namespace

void DefinirEnregistrerLeFichierSous(TypeEnregistrerLeFichierSous routine) { RoutineEnregistrer() = std::move(routine); }

QString EnregistrerLeFichierSous(const QString& dossier, const QString& nom, const QString& extension,
                                 const QString& typeFichier, bool confirmerEcrasement) {
  const TypeEnregistrerLeFichierSous& r = RoutineEnregistrer();
  return r ? r(dossier, nom, extension, typeFichier, confirmerEcrasement)
           : DialogueEnregistrer(dossier, nom, extension, typeFichier, confirmerEcrasement);
}

// --- screen ---

TCibleRapportEcran::TCibleRapportEcran(TRapport* rapport) : TCibleRapport(rapport) {
  // The screen target has to work without a printer, so a failing query counts as none. The flag
  // is settled before Initialiser, because ResolutionSortie depends on it.
  try {
    FPrinterDisponible = InfosImprimanteParDefaut().has_value();
  } catch (...) {
    FPrinterDisponible = false;
  }
  Initialiser();
}

std::unique_ptr<TOptionsCible> TCibleRapportEcran::CreerOptions() { return std::make_unique<TOptionsCibleImage>(); }

// The printer is queried again on each call, so its resolution follows a change of default
// printer. If it has gone since construction, the screen's resolution is used.
QPoint TCibleRapportEcran::ResolutionSortie() const {
  if (FPrinterDisponible)
    if (const auto imprimante = InfosImprimanteParDefaut())
      return QPoint(imprimante->ResolutionX, imprimante->ResolutionY);
  return TConvertisseurUnitesImp::PixelsPerInchScreen();
}

// Starts from the document's size in screen pixels and scales it to the output resolution. A
// portrait document of 794 x 1123 pixels at 96 dpi becomes 4963 x 7019 at 600 dpi. In landscape
// the sides are exchanged first, since the two axes may have different resolutions; a custom
// format keeps its sides as entered.
void TCibleRapportEcran::TaillePageImprimable(QSize& taille) {
  const TRenduImage& rendu = OptionsImage().RenduImage;
  QSize pixels = rendu.TailleDocumentPixel();
  if (rendu.FormatDocument != TypeFormatDocument::impPersonnalise &&
      Rapport()->Options().Orientation == TPrinterOrientation::poLandscape)
    pixels.transpose();
  const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
  const QPoint sortie = ResolutionSortie();
  taille = QSize(MulDiv(pixels.width(), sortie.x(), ecran.x()), MulDiv(pixels.height(), sortie.y(), ecran.y()));
}

// The paper and the printable page are the same size here: no margin is taken off, unlike on a
// real printer.
void TCibleRapportEcran::LireTaillesPage(QSize& taillePapier) {
  TaillePageImprimable(taillePapier);
  Rapport()->SetTaillePage(taillePapier);
}

std::unique_ptr<TConvertisseurUnitesImp> TCibleRapportEcran::CreerConvertisseur() {
  const QPoint sortie = ResolutionSortie();
  const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
  return std::make_unique<TConvertisseurUnitesImp>(sortie.x(), sortie.y(), ecran.x(), ecran.y());
}

void TCibleRapportEcran::CreerMetafileEtCanvas(std::unique_ptr<QPicture>& page, std::unique_ptr<QPainter>& canvas) {
  page = std::make_unique<QPicture>();
  canvas = std::make_unique<QPainter>(page.get());
}

// There is no device to read from, so nothing can differ from the options; the call only brings
// the report's paper size up to date.
void TCibleRapportEcran::LireConfigurationCible(bool& modifie) {
  modifie = false;
  ConfigurerCible();
}

// The document's paper in the report's orientation (a custom size as it is), as the printable
// area: a landscape page is no portrait A4.
void TCibleRapportEcran::ConfigurerCible() { OrienterCible(Rapport()->Options().Orientation); }

void TCibleRapportEcran::OrienterCible(TPrinterOrientation orientation) {
  const TRenduImage& rendu = OptionsImage().RenduImage;
  QSize papier = rendu.TailleDocumentMM();
  // The sides are exchanged only if the shape disagrees with the orientation: 2100 x 2970 becomes
  // 2970 x 2100 in landscape, while a sheet already wider than high is left alone. Each call
  // starts again from the options, so repeated calls don't flip the paper back and forth.
  if (rendu.FormatDocument != TypeFormatDocument::impPersonnalise &&
      (orientation == TPrinterOrientation::poLandscape) != (papier.width() > papier.height()))
    papier.transpose();
  Rapport()->SetTaillePapier(papier);
}

bool TCibleRapportEcran::Lancer() { return false; }

// --- PDF ---

TCibleRapportPDF::TCibleRapportPDF(TRapport* rapport) : TCibleRapportEcran(rapport) { Initialiser(); }

// OptionsPDF casts to this type without a check, so the options must come from this override.
// While the base constructor runs, virtual calls still reach the screen's version, which is why
// the PDF constructor calls Initialiser again.
std::unique_ptr<TOptionsCible> TCibleRapportPDF::CreerOptions() { return std::make_unique<TOptionsCiblePDF>(); }

void TCibleRapportPDF::InitPDF(bool sortieFichier) {
  // Any previous exporter is destroyed here, with its file name. The print and modify permissions
  // are copied now, so a later change of the options needs another InitPDF.
  FPDFPrinter = std::make_unique<TPDFCorvane>();
  FPDFPrinter->SetSortieFichier(sortieFichier);
  FPDFPrinter->Imprimable = OptionsPDF().PDFImprimable;
  FPDFPrinter->Modifiable = OptionsPDF().PDFModifiable;
}

void TCibleRapportPDF::LibererPDF() { FPDFPrinter.reset(); }

// Expects InitPDF and then SetFilename, with a name lacking its extension, before each call. The
// suffix is added to the exporter's own name, so a second call on the same exporter would add it
// twice.
bool TCibleRapportPDF::GenererUnDocumentPDF(const TDocument& document, QIODevice* fluxSortie) {
  if (document.Pages().Count() == 0 || !FPDFPrinter) return false;
  TPDFCorvane& pdf = *FPDFPrinter;
  pdf.SetFilename(pdf.Filename() + QStringLiteral(".pdf"));
  if (fluxSortie) pdf.SetStreamSortie(fluxSortie);
  const QString nomFichier = QFileInfo(pdf.Filename()).fileName();
  try {
    pdf.BeginDoc();
    const QSize papier = Rapport()->TaillePapier();  // tenths of a millimetre
    // The size is always given upright, and the orientation goes separately with each page. Paper
    // stored as 2970 x 2100 tenths gives 210.0 x 297.0 mm, so one document can mix portrait and
    // landscape pages.
    const QSizeF portrait(std::min(papier.width(), papier.height()) / 10.0,
                          std::max(papier.width(), papier.height()) / 10.0);
    const int resolution = ResolutionSortie().y();
    for (const TPage& p : document.Pages().Items()) {
      // This writes to the report's shared options, which the screen target's size calculations
      // also read. It is set before the page is fetched.
      Rapport()->Options().Orientation = p.FOrientation;
      const QPicture* page = Rapport()->GetPage(p.FNumeroPage);
      if (!page) continue;
      pdf.AjouterPage(*page, portrait,
                      p.FOrientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait,
                      resolution);
      Rapport()->Progresser(1);
    }
    pdf.EndDoc();
    return true;
  } catch (const EExceptionImpressionInterruption&) {
    throw;
  } catch (const std::exception&) {
    const QString titre = LoadResString(CiblesRapport_RS_CreationDe) + QStringLiteral(" \"") + nomFichier +
                          QStringLiteral("\" ") + LoadResString(CiblesRapport_RS_Impossible) + QLatin1Char('!');
    (void)AfficherMessage(true, LoadResString(CiblesRapport_RS_VerifiezPasOuvert), titre, GB_InformationOk, BM_Ok);
    // The failure has been shown to the user and is returned, not thrown, so Lancer can go on with
    // the remaining documents.
    return false;
  }
}

bool TCibleRapportPDF::Lancer() {
  TRapport& r = *Rapport();
  TOptionsCiblePDF& o = OptionsPDF();
  // The progress display is hidden while the save dialog is open and comes back once a path is
  // chosen.
  r.MasquerProgression();
  QString dossier = o.Repertoire;
  if (dossier.isEmpty())
    dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString nom = r.Options().NomDuJob;
  // The dialog comes before generation, so a cancelled save costs no page building. Overwriting is
  // confirmed only for a single file: with one file per document, the names written are derived
  // from the chosen one and differ from it.
  if (o.ConfirmationRepertoire) {
    const QString choisi = EnregistrerLeFichierSous(dossier, nom, QStringLiteral("pdf"), QStringLiteral("pdf"),
                                                    !o.UnDocumentParRessource);
    // A cancelled save keeps the unit converter: an open preview still uses it.
    if (choisi.isEmpty()) return false;
    const QFileInfo info(choisi);
    dossier = info.path();
    // Only the last suffix is removed: "bilan.v2.pdf" gives "bilan.v2", and GenererUnDocumentPDF
    // adds the extension again.
    nom = info.completeBaseName();
  }
  r.AfficherProgression();
  // Written back to the options, so the next export starts from this folder.
  o.Repertoire = dossier;
  if (r.NumeroDernierePage() == 0) {
    r.TitreInfoProgression(LoadResString(CiblesRapport_RS_GenerationEnCours));
    r.GenererPages();
  }
  r.ValiderGenerationPage();
  bool toutEcrit = true;
  try {
    InitPDF(true);
    r.InitProgression(static_cast<uint32_t>(ListeDocuments().NombrePagesTotal()));
    r.TitreInfoProgression(LoadResString(CiblesRapport_RS_CreationPDF) + QStringLiteral(" ..."));
    // Files go to the folder: never to the working folder.
    const QString base = QDir(dossier).filePath(nom);
    if (o.UnDocumentParRessource) {
      for (int i = 0; i < ListeDocuments().Count(); ++i) {
        const TDocument& d = *ListeDocuments().GetDocument(i);
        // A fresh exporter for each document, since its file name and state belong to one file.
        // With base "Etat" and document "A1" the file is "Etat A1.pdf".
        InitPDF(true);
        FPDFPrinter->SetFilename(base + QLatin1Char(' ') + d.NomEnAscii());
        // One failure, or a document without pages, makes the final result false but doesn't stop
        // the others.
        if (!GenererUnDocumentPDF(d, nullptr)) toutEcrit = false;
      }
    } else {
      FPDFPrinter->SetFilename(base);
      if (!GenererUnDocumentPDF(ListeDocuments().DocumentUnique(), nullptr)) toutEcrit = false;
    }
  } catch (...) {
    // The exporter and the pages are both released before the exception goes on, just as on the
    // normal path.
    LibererPDF();
    r.LibererPages();
    throw;
  }
  LibererPDF();
  r.LibererPages();
  // The folder opens even when some files failed; the result alone tells whether all were written.
  if (o.OuvertureDossier) TKrDialogueFichiers::OuvertureExplorateur(dossier);
  return toutEcrit;
}

// --- list ---

QString TListeCibleRapport::CleOptionsCible(TypeCibleRapport type) {
  // LireOptions and EcrireOptions both find a target's subtree through these texts, so changing
  // one means options stored under the old key are no longer found.
  switch (type) {
    case TypeCibleRapport::impCibleImprimante:
      return QStringLiteral("OptionsCibleImprimante");
    case TypeCibleRapport::impCibleMail:
      return QStringLiteral("OptionsCibleMailImprimante");
    case TypeCibleRapport::impCiblePDF:
      return QStringLiteral("OptionsCiblePDF");
    case TypeCibleRapport::impCibleICAL:
      return QStringLiteral("OptionsCibleICAL");
    case TypeCibleRapport::impCiblePublication:
      return QStringLiteral("OptionsCiblePublication");
    default:
      return QString();
  }
}

// Slot 0 is never used, so with six slots the valid kinds are 1 to 5. Other values give null. The
// pointer stays owned by the list and is dangling once the slot is replaced or emptied.
TCibleRapport* TListeCibleRapport::Cible(TypeCibleRapport type) const {
  const auto i = static_cast<size_t>(type);
  return i == 0 || i >= FCibles.size() ? nullptr : FCibles[i].get();
}

// Takes ownership in all cases: a target already in the slot is destroyed, and one given with an
// invalid kind is destroyed on return.
void TListeCibleRapport::AjouterCible(std::unique_ptr<TCibleRapport> cible, TypeCibleRapport type) {
  const auto i = static_cast<size_t>(type);
  if (i == 0 || i >= FCibles.size()) return;
  FCibles[i] = std::move(cible);
}

void TListeCibleRapport::Vider() {
  for (auto& c : FCibles) c.reset();
}

void TListeCibleRapport::LireOptions(const TProprietes& props) {
  for (size_t i = 1; i < FCibles.size(); ++i) {
    if (!FCibles[i]) continue;
    const QString cle = CleOptionsCible(static_cast<TypeCibleRapport>(i));
    // An absent key is normal, and the target keeps its current options. Testing first also keeps
    // GetAvecException from being called for a missing key.
    if (!props.ProprieteExiste(cle)) continue;
    const TProprietes* sous = props.GetAvecException(cle).AsProprietes();
    if (sous) FCibles[i]->LireOptions(*sous);
  }
}

void TListeCibleRapport::EcrireOptions(TProprietes& props) {
  for (size_t i = 1; i < FCibles.size(); ++i) {
    if (!FCibles[i]) continue;
    const QString cle = CleOptionsCible(static_cast<TypeCibleRapport>(i));
    // An empty subtree is added first, then fetched by key and filled. The order matters: the
    // result of Get is dereferenced at once, and its fallback is null.
    props.Ajouter(cle, TProprietes::TypeValeurProp::DeProprietes(new TProprietes));
    FCibles[i]->EcrireOptions(*props.Get(cle, static_cast<TProprietes*>(nullptr)));
  }
}
