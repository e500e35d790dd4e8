/*
 * Prints a list of log lines through a single cursor, FIndice, which BlocSuivant alone moves
 * forward. The page heading records the day of the line under the cursor, both as the previous
 * page's day and in a map keyed by page number. The block sizing compares the next line's day with
 * the first record to force a page break, and the document naming reads the second. A page's
 * heading must therefore have run before its document name is asked for.
 */
#include "printing/ImprimableLignesJournal.h"

#include <QPainter>

TImprimableLignesJournal::TImprimableLignesJournal(TRapport* rapport) : TImprimable(rapport) {
  auto options = std::make_unique<TOptionsImprimable>();
  options->Titre = LoadResString(ImprimableLignesJournal_RS_Titre);
  // Lines follow each other: no gutter between their blocks.
  options->GouttieresBlocs = TGouttieres(0, 0);
  SetOptions(std::move(options));
}

// Null when the source is absent or of another type, which the callers treat as a list with
// nothing left. The pointer refers to the source's own list, not to a copy.
const QList<TLigneJournal>* TImprimableLignesJournal::Lignes() const {
  const auto* source = dynamic_cast<const TSourceLignesJournal*>(SourceImprimable());
  return source ? &source->Lignes : nullptr;
}

// Past the last line it answers the day of the last heading, so a page begun at that point still
// gets a day.
QString TImprimableLignesJournal::JourCourant() const {
  const QList<TLigneJournal>* lignes = Lignes();
  if (!lignes || FIndice >= lignes->size()) return FJourPagePrecedente;
  return (*lignes)[FIndice].Heure.date().toString(Qt::ISODate);
}

// The map goes too, or page numbers of an earlier run would keep their days.
void TImprimableLignesJournal::Reinitialiser() {
  FIndice = 0;
  FJourPagePrecedente.clear();
  FJourDesPages.clear();
}

bool TImprimableLignesJournal::EstTermine() {
  const QList<TLigneJournal>* lignes = Lignes();
  return !lignes || FIndice >= lignes->size();
}

void TImprimableLignesJournal::BlocSuivant() { ++FIndice; }

void TImprimableLignesJournal::TailleProchainBloc(bool, bool, TypeOptionsBloc& options, QSize& taille) {
  options = OptionsBloc::impBlocALaLigne | OptionsBloc::impBlocHauteurFixe;
  // A new day starts a new page (and so a new document).
  if (!EstTermine() && JourCourant() != FJourPagePrecedente) options |= OptionsBloc::impBlocSautPage;
  taille = QSize(Rapport()->TaillePage().width(), Options()->HauteurLigneStd());
}

void TImprimableLignesJournal::ImprimerEnTetePage(TBlocImpression& bloc, QPoint& origine, QSize& taille) {
  QPainter* c = bloc.Canvas();
  const QString jour = JourCourant();
  FJourPagePrecedente = jour;
  FJourDesPages[Rapport()->NumeroDernierePage()] = jour;
  const TOptionsImprimable& o = *Options();
  const int hauteurTitre = o.RenduTitre.Police.TailleSouhaiteeEnPixels() + o.RenduTitre.MargeTitre.VerticalEnPixels();
  const QRect bande(bloc.Rect().x(), bloc.Rect().y(), bloc.Rect().width(), hauteurTitre);
  // The page number on the right of the title band, written once every page exists.
  TReservationRectsNumeroPage& numeros = Rapport()->ReservationRectsNumeroPage();
  QRect rectNumero;
  // Without a painter nothing is drawn and the number's rectangle stays empty, but the title's
  // height is still taken off below, so the layout does not change.
  if (c) {
    const int largeurNumero = numeros.LargeurTexteEnPixels(*c);
    rectNumero = QRect(bande.x() + bande.width() - largeurNumero, bande.y(), largeurNumero, bande.height());
    QFont f(o.RenduTitre.Police.Nom());
    f.setPixelSize(std::max(1, o.RenduTitre.Police.TailleSouhaiteeEnPixels()));
    f.setBold(o.RenduTitre.StylePolice.Contient(TFontStyle::fsBold));
    c->setFont(f);
    c->setPen(Qt::black);
    TDessinImp::EcrireTexte(*c, bande.adjusted(0, 0, -largeurNumero, 0), o.Titre + QStringLiteral(" - ") + jour,
                            TAlignment::taLeftJustify, TAlignementVertical::taVerticalCenter, true,
                            QStringLiteral("."));
  }
  if (numeros.AjouterPage(Rapport()->NumeroDernierePage())) numeros.SetDernierRect(rectNumero);
  // Origin and height move by the same amount, which keeps the bottom edge: a 40 pixel title turns
  // y 100 and height 1000 into 140 and 960.
  origine.ry() += hauteurTitre;
  taille.rheight() -= hauteurTitre;
}

bool TImprimableLignesJournal::ImprimerBloc(TBlocImpression& bloc, bool) {
  const QList<TLigneJournal>* lignes = Lignes();
  if (!lignes || FIndice >= lignes->size() || !bloc.Canvas()) return false;
  const TLigneJournal& l = (*lignes)[FIndice];
  AffecterPoliceParDefaut(bloc);
  QPainter& c = *bloc.Canvas();
  const QRect r = bloc.Rect();
  // The event column takes what the two divisions leave: a width of 1000 gives 166, 250 and 584.
  const int heure = r.width() / 6;
  const int adresse = r.width() / 4;
  EcrireTexteAvecMarges(c, QRect(r.x(), r.y(), heure, r.height()), l.Heure.time().toString(QStringLiteral("hh:mm:ss")),
                        TAlignment::taLeftJustify, TAlignementVertical::taVerticalCenter, true, QStringLiteral("."));
  EcrireTexteAvecMarges(c, QRect(r.x() + heure, r.y(), adresse, r.height()), l.Adresse, TAlignment::taLeftJustify,
                        TAlignementVertical::taVerticalCenter, true, QStringLiteral("."));
  EcrireTexteAvecMarges(c, QRect(r.x() + heure + adresse, r.y(), r.width() - heure - adresse, r.height()), l.Evenement,
                        TAlignment::taLeftJustify, TAlignementVertical::taVerticalCenter, true, QStringLiteral("."));
  return true;
}

bool TImprimableLignesJournal::NouveauDocument(int numeroPage, QString& nom) {
  // A page with no recorded day yields an empty name, hence false.
  nom = FJourDesPages.value(numeroPage);
  return !nom.isEmpty();
}
