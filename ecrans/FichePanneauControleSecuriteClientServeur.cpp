/*
 * Decodes one information string into two tables, connected addresses and server saturations, and
 * shows each in a list. AfficherInformations splits the string, fills the tables, drops one kind
 * of duplicate and calls ConstruireListes, which copies the record numbers in sort order into
 * FOrdreIP and FOrdreSaturation. The navigation and drawing callbacks turn a row into a record
 * through these two vectors, so a change to a table must be followed by ConstruireListes. The sort
 * mode chosen there also decides how an address is written and styled.
 */
#include "ecrans/FichePanneauControleSecuriteClientServeur.h"

#include <QPainter>
#include <map>
#include <tuple>

#include "communication/endpoints/I_Serveur.h"
#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/BlackListageLimitationDemandeDePresence.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"
#include "foundation/trace/Trace.h"
#include "objectmodel/serialisation/HttpChaine.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/listes/DessinTexteListe.h"
#include "ui/listes/KrSkinListe.h"

KR_RESOURCESTRING(PanneauControleSecurite_RS_AdressesConnectees, "Adresses IP connectées");
KR_RESOURCESTRING(PanneauControleSecurite_RS_DernieresSaturations,
                  "Dernières saturations du serveur sur le réseau local (1 heure)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_Rafraichir, "Rafraîchir");
KR_RESOURCESTRING(PanneauControleSecurite_RS_Debloquer, "Débloquer les IP suspendues");
KR_RESOURCESTRING(PanneauControleSecurite_RS_RappelDesactive, "Rappel du niveau de sécurité : Désactivé");
KR_RESOURCESTRING(PanneauControleSecurite_RS_RappelFaible,
                  "Rappel du niveau de sécurité : Faible (seuil de 200 connexions/seconde)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_RappelMoyen,
                  "Rappel du niveau de sécurité : Moyen (seuil de 100 connexions/seconde)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_RappelEleve,
                  "Rappel du niveau de sécurité : Élevé (seuil de 50 connexions/seconde)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_Connexions60, "Dernières connexions (60 dernières minutes)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_Connexions30, "Dernières connexions (30 dernières minutes)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_Connexions10, "Dernières connexions (10 dernières minutes)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_TitreDate, "Date");
KR_RESOURCESTRING(PanneauControleSecurite_RS_TitreHeure, "Heure");
KR_RESOURCESTRING(PanneauControleSecurite_RS_TitreIP, "IP");
KR_RESOURCESTRING(PanneauControleSecurite_RS_BulleIP, "Adresse IP");
KR_RESOURCESTRING(PanneauControleSecurite_RS_TitreEtat, "État");
KR_RESOURCESTRING(PanneauControleSecurite_RS_BulleEtat,
                  "S : Machine dont l'adresse IP est suspendue, elle n'a momentanément pas accès au serveur");
KR_RESOURCESTRING(PanneauControleSecurite_RS_TitreNbSusp, "Nb. sus.");
KR_RESOURCESTRING(PanneauControleSecurite_RS_BulleNbSusp, "Nombre de suspensions");
KR_RESOURCESTRING(PanneauControleSecurite_RS_Suspendue, "S");
KR_RESOURCESTRING(PanneauControleSecurite_RS_AdresseIgnoree_S,
                  "Panneau de contrôle de sécurité : adresse connectée illisible ignorée (%s)");
KR_RESOURCESTRING(PanneauControleSecurite_RS_SaturationIgnoree_S,
                  "Panneau de contrôle de sécurité : date de saturation illisible ignorée (%s)");

namespace {
using TEnregistrement = TypePointeurAffichageIPPosteConnecte;

const QString KColHeure = QStringLiteral("ColPosteconnecteHeure");
const QString KColIP = QStringLiteral("ColPosteconnecteIP");
const QString KColEtat = QStringLiteral("ColPosteconnecteEtat");
const QString KColNbSusp = QStringLiteral("ColPosteconnecteNbSusp");
const QString KColSaturationDate = QStringLiteral("ColSaturationDate");
const QString KColSaturationHeure = QStringLiteral("ColSaturationHeure");
// The fields of a group, in order: blacklist state, address, machine, time, number of suspensions,
// PointBlackList.
constexpr int KChampsParAdresse = 6;
// A TColor keeps red in its low byte, so this is pure red; VersQColor converts it for Qt.
constexpr TColor KRougePanneau = 0x0000FF;

// Needs only operator<, so it serves numbers, booleans, times and tuples alike, and avoids a
// subtraction that would wrap on unsigned values.
int ComparerValeurs(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The ending of every index: the address's numbers, then the machine (case-sensitive).
int ComparerFin(const TEnregistrement& a, const TEnregistrement& b) {
  if (const int r = ComparerValeurs(std::tie(a.IP_1, a.IP_2, a.IP_3, a.IP_4), std::tie(b.IP_1, b.IP_2, b.IP_3, b.IP_4)))
    return r;
  // An empty machine sorts before any name, so in address order the record without machine heads
  // the machines that share its address.
  const int r = a.IdentifiantMachine.compare(b.IdentifiantMachine, Qt::CaseSensitive);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString TexteAdresse(const TEnregistrement& e) {
  return QStringLiteral("%1.%2.%3.%4").arg(e.IP_1).arg(e.IP_2).arg(e.IP_3).arg(e.IP_4);
}

// A part of the information string left out: traced, so that the panel shows the rest.
void TracerIgnore(const QString& AMessage) { Traceur::TracerChaine(TraceurGlobal(), AMessage); }

// The panel that owns a list's drawing.
TFichePanneauControleSecuriteClientServeur* PanneauDe(const QWidget* AListe) {
  // Climbs from the list's parent through as many levels as needed, because the list being drawn
  // lies inside a TKrSkinListe that is itself a child of the panel. The drawing callbacks have no
  // panel pointer of their own and paint nothing when this returns null.
  for (QWidget* w = AListe ? AListe->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* p = dynamic_cast<TFichePanneauControleSecuriteClientServeur*>(w)) return p;
  return nullptr;
}

QLabel* CreerLabel(QWidget* AParent, bool AGras) {
  auto* l = new QLabel(AParent);
  l->setTextFormat(Qt::PlainText);
  if (AGras) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

TKrSkinListe* CreerListe(QWidget* AParent) {
  auto* l = new TKrSkinListe(AParent);
  // The single fixed row carries the titles and counts in the row count, so an empty list has 1
  // row and n records need n + 1.
  l->Liste()->SetFixedCols(0);
  l->Liste()->SetFixedRows(1);
  l->Liste()->SetRowCount(1);
  l->Liste()->SetQelOptions(0);
  l->Liste()->ShowHint = true;
  l->SetShowQelHint(true);  // the column titles' hints
  return l;
}
}  // namespace

// --- tables

TXiPointeurAffichageIPPosteConnecte::TXiPointeurAffichageIPPosteConnecte() {
  // Where the main key is equal, ComparerFin settles the order by address and machine, so rows
  // with the same time, state or count stay in a predictable order.
  IndexHeure = CreerIndexComparaison(
      false,
      [](void*, const TEnregistrement& a, const TEnregistrement& b, int) {
        if (const int r = ComparerValeurs(a.Heure, b.Heure)) return r;
        return ComparerFin(a, b);
      },
      nullptr);
  IndexIP = CreerIndexComparaison(
      false, [](void*, const TEnregistrement& a, const TEnregistrement& b, int) { return ComparerFin(a, b); }, nullptr);
  IndexEtat = CreerIndexComparaison(
      false,
      [](void*, const TEnregistrement& a, const TEnregistrement& b, int) {
        // Swapping the operands reverses the order: with a suspended and b not, false is compared
        // with true, which gives -1 and puts a ahead. The suspension index uses the same swap.
        if (const int r = ComparerValeurs(b.EnBlackListe, a.EnBlackListe)) return r;  // suspended first
        return ComparerFin(a, b);
      },
      nullptr);
  IndexSuspension = CreerIndexComparaison(
      false,
      [](void*, const TEnregistrement& a, const TEnregistrement& b, int) {
        if (const int r = ComparerValeurs(b.NombreSuspension, a.NombreSuspension)) return r;  // largest first
        return ComparerFin(a, b);
      },
      nullptr);
}

// The modes follow the columns from left to right: 1 time, 2 address, 3 state, 4 suspensions. Mode
// 2 and any unexpected value take the address index, so the caller always has an index to read.
XiType::TIndexComparaison<TEnregistrement>* TXiPointeurAffichageIPPosteConnecte::IndexTri(int AMode) const {
  switch (AMode) {
    case 1:
      return IndexHeure;
    case 3:
      return IndexEtat;
    case 4:
      return IndexSuspension;
    default:
      return IndexIP;
  }
}

// Sorted on the whole date and time, the oldest saturation first, although the list splits that
// value into two columns.
TXiPointeurAffichageDateHeureSaturation::TXiPointeurAffichageDateHeureSaturation() {
  IndexDateHeure = CreerIndexComparaison(
      false,
      [](void*, const TypePointeurAffichageDateHeureSaturation& a, const TypePointeurAffichageDateHeureSaturation& b,
         int) { return ComparerValeurs(a.DateHeureSaturation, b.DateHeureSaturation); },
      nullptr);
}

// --- the panel

TFichePanneauControleSecuriteClientServeur::TFichePanneauControleSecuriteClientServeur(QWidget* AOwner)
    : TKrSkinFrame(AOwner),
      FTableIP(std::make_unique<TXiPointeurAffichageIPPosteConnecte>()),
      FTableSaturation(std::make_unique<TXiPointeurAffichageDateHeureSaturation>()) {
  LabelDerniereConnexion = CreerLabel(this, true);
  QelSpeedButtonRafraichir = new TKrbsSkinButton(this);
  QelSpeedButtonRafraichir->SetCaption(LoadResString(PanneauControleSecurite_RS_Rafraichir));
  QelSpeedButtonRafraichir->OnClick = [this](QObject*) { QelSpeedButtonRafraichirClick(); };
  LabelIPPosteConnecte = CreerLabel(this, false);
  LabelIPPosteConnecte->setText(LoadResString(PanneauControleSecurite_RS_AdressesConnectees));
  QelSortedStringListIPPosteConnecte = CreerListe(this);
  // One sort cursor, the one ConstruireListes reads back with GetColonneTri(1).
  QelSortedStringListIPPosteConnecte->SetNombreTris(1);
  QelSortedStringListIPPosteConnecte->SurAccederAuPremier = [this](TKrSkinListe*, const TListCoord& c) {
    return SurAccederAuPremierIPPosteConnecte(c);
  };
  QelSortedStringListIPPosteConnecte->SurAvancer = [this](TKrSkinListe*, const TListCoord& c) {
    return SurAvancerIPPosteConnecte(c);
  };
  QelSortedStringListIPPosteConnecte->SurTrierColonnes = [this](TKrSkinListe*, TypeTrisChanges) {
    SurTrierIPPosteConnecte();
  };
  KrbsSkinButtonViderListeIPSuspendues1 = new TKrbsSkinButton(this);
  KrbsSkinButtonViderListeIPSuspendues1->SetCaption(LoadResString(PanneauControleSecurite_RS_Debloquer));
  KrbsSkinButtonViderListeIPSuspendues1->OnClick = [this](QObject*) { KrbsSkinButtonViderListeIPSuspendues1Click(); };
  LabelRappelNiveauSecurite = CreerLabel(this, false);
  Labeltitredernieresaturation = CreerLabel(this, true);
  Labeltitredernieresaturation->setText(LoadResString(PanneauControleSecurite_RS_DernieresSaturations));
  QelStringListSaturation = CreerListe(this);
  QelStringListSaturation->SurAccederAuPremier = [this](TKrSkinListe*, const TListCoord& c) {
    return SurAccederAuPremierListeSaturation(c);
  };
  QelStringListSaturation->SurAvancer = [this](TKrSkinListe*, const TListCoord& c) {
    return SurAvancerListeSaturation(c);
  };
  // Comes after the creation of the children, because resizeEvent uses them without testing them.
  resize(800, 400);
  // The tables are still empty here; this gives the lists their columns and titles and the labels
  // their texts before any information arrives.
  ConstruireListes();
}

TFichePanneauControleSecuriteClientServeur::~TFichePanneauControleSecuriteClientServeur() = default;

void TFichePanneauControleSecuriteClientServeur::resizeEvent(QResizeEvent* AEvent) {
  TKrSkinFrame::resizeEvent(AEvent);
  const int marge = 8;
  // The widths of the four address columns set in ConstruireListes, plus 30: 486 pixels. A column
  // resized there must be changed here too.
  const int largeurGauche = 94 + 240 + 54 + 68 + 30;
  const int hauteurBouton = 26;
  const int hauteur = height();
  LabelDerniereConnexion->setGeometry(marge, marge, largeurGauche - 90, 20);
  QelSpeedButtonRafraichir->setGeometry(marge + largeurGauche - 85, marge - 3, 85, hauteurBouton);
  LabelIPPosteConnecte->setGeometry(marge, marge + 26, largeurGauche, 18);
  const int hautListe = marge + 46;
  // The list keeps at least 60 pixels of height. With a height of 400 it runs from 54 to 400 - 8 -
  // 26 - 6 = 360; with a height of 100 the minimum wins, it ends at 114 and the button falls below
  // the panel's edge.
  const int basListe = std::max(hautListe + 60, hauteur - marge - hauteurBouton - 6);
  QelSortedStringListIPPosteConnecte->setGeometry(marge, hautListe, largeurGauche, basListe - hautListe);
  KrbsSkinButtonViderListeIPSuspendues1->setGeometry(marge, basListe + 6,
                                                     std::max(200, KrbsSkinButtonViderListeIPSuspendues1->LargeurPreferee()),
                                                     hauteurBouton);
  const int xDroite = marge * 3 + largeurGauche;
  const int largeurDroite = std::max(120, width() - xDroite - marge);
  // The right-hand labels wrap when the panel is too narrow for them; the list goes down as much.
  const auto placer = [&](QLabel* ALabel, int AHaut, int AHauteur) {
    // Wrapping is switched on before the height is asked for, so that the height counts the
    // wrapped lines. The result is the first free row under the label, from which the next element
    // is placed.
    ALabel->setWordWrap(true);
    ALabel->setGeometry(xDroite, AHaut, largeurDroite, std::max(AHauteur, ALabel->heightForWidth(largeurDroite)));
    return ALabel->geometry().bottom() + 1;
  };
  const int basRappel = placer(LabelRappelNiveauSecurite, marge, 20);
  const int basTitre = placer(Labeltitredernieresaturation, std::max(marge + 26, basRappel + 6), 18);
  // When the labels fit on one line both lists start level: the reminder ends at 28, the title
  // runs from 34 to 52, and 52 + 2 equals the left list's top, 54. A wrapped label pushes only the
  // right-hand list down.
  const int hautListeDroite = std::max(hautListe, basTitre + 2);
  // 220 and 55 are the saturation columns' widths from ConstruireListes; a wider panel does not
  // stretch this list.
  QelStringListSaturation->setGeometry(xDroite, hautListeDroite, std::min(largeurDroite, 220 + 55 + 30),
                                       std::max(60, hauteur - marge - hautListeDroite));
}

// Everything is cleared first, so a key absent from the new string leaves its list empty instead
// of showing the previous data.
void TFichePanneauControleSecuriteClientServeur::AfficherInformations(const QString& AInformations) {
  FTableIP->Vider();
  FTableSaturation->Vider();
  FSaturations.clear();
  FIPPosteConnecte.clear();
  FPosteConnecteIdentifie.clear();
  QString texte = AInformations;
  const QString separateur = QStringLiteral("?");
  while (!texte.isEmpty()) {
    // DecodageInformation takes the text by reference and removes what it reads, which is what
    // ends the loop. Keys and values alternate, so the value must be read even for an unknown key,
    // or the next value would be taken for a key. A key that comes twice keeps its last value.
    const QString cle = _THttpChaine::DecodageInformation(texte, separateur);
    const QString valeur = _THttpChaine::DecodageInformation(texte, separateur);
    if (cle == u"IPPosteConnecte")
      FIPPosteConnecte = valeur;
    else if (cle == u"PosteConnecteIdentifie")
      FPosteConnecteIdentifie = valeur;
    else if (cle == u"DateHeureSaturation")
      FSaturations = valeur;
  }
  DecoderSaturations(FSaturations);
  DecoderAdresses(FIPPosteConnecte);
  // Needs all the addresses decoded, since it compares the records with one another.
  SupprimerDoublons();
  // Must come last: until it runs, the order vectors still hold record numbers from before the
  // tables were emptied.
  ConstruireListes();
}

// The parameter is a copy because decoding consumes it; FSaturations keeps the full text.
void TFichePanneauControleSecuriteClientServeur::DecoderSaturations(QString AChamps) {
  const QString separateur = QStringLiteral(";");
  while (!AChamps.isEmpty()) {
    const QString champ = _THttpChaine::DecodageInformation(AChamps, separateur);
    // An empty field, such as one between two adjacent separators, is skipped without a trace; an
    // unreadable date is traced and costs only itself.
    if (champ.trimmed().isEmpty()) continue;
    TypePointeurAffichageDateHeureSaturation s;
    if (!LireDateHeureUtilisateur(champ, s.DateHeureSaturation)) {
      TracerIgnore(Format(LoadResString(PanneauControleSecurite_RS_SaturationIgnoree_S), {champ}));
      continue;
    }
    FTableSaturation->CreerArticle(s);
  }
}

void TFichePanneauControleSecuriteClientServeur::DecoderAdresses(QString AChamps) {
  const QString separateur = QStringLiteral(";");
  // The state arrives as text and is compared with the blacklist unit's own resource string. Any
  // other text, even one differing only by a blank, counts as not suspended.
  const QString enBlackListe = LoadResString(BlackListageClientServeur_RS_EnBlackListe);
  while (!AChamps.isEmpty()) {
    QStringList champs;
    // Reads a whole group before checking it, so a bad group is skipped without shifting the next
    // ones. With 14 fields, two groups are read and the 2 fields left over end the loop.
    for (int i = 0; i < KChampsParAdresse && !AChamps.isEmpty(); ++i)
      champs.append(_THttpChaine::DecodageInformation(AChamps, separateur));
    if (champs.size() < KChampsParAdresse) {
      // What is left of a cut group: only blanks are not worth a trace.
      if (!champs.join(QString()).trimmed().isEmpty())
        TracerIgnore(Format(LoadResString(PanneauControleSecurite_RS_AdresseIgnoree_S), {champs.join(separateur)}));
      break;
    }
    TEnregistrement e;
    e.EnBlackListe = champs[0] == enBlackListe;
    uint32_t suspensions = 0;
    // The address, time and count must all be readable for the record to be created; the machine
    // and PointBlackList are taken as they come.
    const bool adresse = TIPAddress::Parse(champs[1].trimmed(), e.IP_1, e.IP_2, e.IP_3, e.IP_4);
    const bool heure = LireHeureUtilisateur(champs[3], e.Heure);
    const bool nombre = LireCardinalDecimal(champs[4], suspensions);  // the count is unsigned
    if (!adresse || !heure || !nombre) {
      TracerIgnore(Format(LoadResString(PanneauControleSecurite_RS_AdresseIgnoree_S), {champs.join(separateur)}));
      continue;
    }
    e.IdentifiantMachine = champs[2];
    e.NombreSuspension = suspensions;
    e.PointBlackList = champs[5];
    FTableIP->CreerArticle(e);
  }
}

void TFichePanneauControleSecuriteClientServeur::SupprimerDoublons() {
  // An address that comes exactly twice, once without machine and once with one, keeps the
  // machine's record. The records to delete are collected first, then deleted.
  std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>, std::vector<uint32_t>> parAdresse;
  for (const uint32_t n : FTableIP->IndexIP->ListeNumeros()) {
    const TEnregistrement& e = FTableIP->Enregistrement(n);
    parAdresse[{e.IP_1, e.IP_2, e.IP_3, e.IP_4}].push_back(n);
  }
  std::vector<uint32_t> aSupprimer;
  for (const auto& [adresse, numeros] : parAdresse) {
    if (numeros.size() != 2) continue;
    const bool premierSans = FTableIP->Enregistrement(numeros[0]).IdentifiantMachine.isEmpty();
    const bool secondSans = FTableIP->Enregistrement(numeros[1]).IdentifiantMachine.isEmpty();
    // True only when exactly one of the two lacks a machine; two named machines, or two records
    // without one, are both kept.
    if (premierSans != secondSans) aSupprimer.push_back(premierSans ? numeros[0] : numeros[1]);
  }
  for (const uint32_t n : aSupprimer) FTableIP->SupprimerArticle(n);
}

// Compares the address only and ignores the machine. The record passed in is counted too, so for a
// record of the table 1 means that its address is unique. Each call walks the whole table.
int TFichePanneauControleSecuriteClientServeur::Occurrences(const TEnregistrement& AAdresse) const {
  TEnregistrement cle = AAdresse;
  int n = 0;
  for (const uint32_t numero : FTableIP->IndexIP->ListeNumeros()) {
    const TEnregistrement& e = FTableIP->Enregistrement(numero);
    if (e.IP_1 == cle.IP_1 && e.IP_2 == cle.IP_2 && e.IP_3 == cle.IP_3 && e.IP_4 == cle.IP_4) ++n;
  }
  return n;
}

// Rebuilds labels, columns and row order from the tables and the current sort. It runs at
// construction, after new information and on each change of sort.
void TFichePanneauControleSecuriteClientServeur::ConstruireListes() {
  switch (FNiveauSecurite) {
    case 1:
      LabelRappelNiveauSecurite->setText(LoadResString(PanneauControleSecurite_RS_RappelDesactive));
      LabelDerniereConnexion->setText(LoadResString(PanneauControleSecurite_RS_Connexions60));
      break;
    case 2:
      LabelRappelNiveauSecurite->setText(LoadResString(PanneauControleSecurite_RS_RappelFaible));
      LabelDerniereConnexion->setText(LoadResString(PanneauControleSecurite_RS_Connexions30));
      break;
    case 4:
      LabelRappelNiveauSecurite->setText(LoadResString(PanneauControleSecurite_RS_RappelEleve));
      LabelDerniereConnexion->setText(LoadResString(PanneauControleSecurite_RS_Connexions10));
      break;
    // Level 3 and any value not listed get the medium reminder and the 30-minute title.
    default:
      LabelRappelNiveauSecurite->setText(LoadResString(PanneauControleSecurite_RS_RappelMoyen));
      LabelDerniereConnexion->setText(LoadResString(PanneauControleSecurite_RS_Connexions30));
      break;
  }

  // The saturations.
  {
    // Held in a variable, the returned object lives until the block closes, after the columns and
    // the row count are set; left unnamed, it would be released at once. The block also ends it
    // before the other list is rebuilt.
    const IPtr<IRestaurationVisibilite> visibilite = QelStringListSaturation->SupprimerColonnes(true);
    FOrdreSaturation = FTableSaturation->IndexDateHeure->ListeNumeros();
    QelStringListSaturation->AjouterColonne(KColSaturationDate, 220, QString(), nullptr, &DessinerCelluleSaturation,
                                            nullptr, &DessinerTitre);
    QelStringListSaturation->AjouterColonne(KColSaturationHeure, 55, QString(), nullptr, &DessinerCelluleSaturation,
                                            nullptr, &DessinerTitre);
    QelStringListSaturation->SetColCount(2);
    QelStringListSaturation->Liste()->SetRowCount(static_cast<int>(FOrdreSaturation.size()) + 1);
    QelStringListSaturation->Liste()->InvaliderListe();
  }

  // The sort mode from the first sort cursor.
  TKrSkinListe* liste = QelSortedStringListIPPosteConnecte;
  const IPtr<IRestaurationVisibilite> visibilite = liste->SupprimerColonnes(true);
  // The text given here is the title's hint; DessinerTitre paints the title itself from the
  // column's name. A new column therefore needs a branch there and another in TexteCelluleAdresse.
  liste->AjouterColonne(KColHeure, 94, LoadResString(PanneauControleSecurite_RS_TitreHeure), nullptr,
                        &DessinerCelluleAdresse, nullptr, &DessinerTitre);
  liste->AjouterColonne(KColIP, 240, LoadResString(PanneauControleSecurite_RS_BulleIP), nullptr,
                        &DessinerCelluleAdresse, nullptr, &DessinerTitre);
  liste->AjouterColonne(KColEtat, 54, LoadResString(PanneauControleSecurite_RS_BulleEtat), nullptr,
                        &DessinerCelluleAdresse, nullptr, &DessinerTitre);
  liste->AjouterColonne(KColNbSusp, 68, LoadResString(PanneauControleSecurite_RS_BulleNbSusp), nullptr,
                        &DessinerCelluleAdresse, nullptr, &DessinerTitre);
  liste->SetColCount(4);
  const QString tri = liste->GetColonneTri(1);
  if (tri == KColIP)
    FModeTri = 2;
  else if (tri == KColEtat)
    FModeTri = 3;
  else if (tri == KColNbSusp)
    FModeTri = 4;
  else {
    // Time is the fallback when the cursor names none of the four columns. It is written back to
    // the list so that the cursor and the real order agree.
    FModeTri = 1;
    if (tri != KColHeure) liste->SetColonneTri(1, KColHeure);
  }
  // FModeTri must be settled before this line, which picks the index from it, and before any
  // drawing, which reads it for the address texts and styles.
  FOrdreIP = FTableIP->IndexTri(FModeTri)->ListeNumeros();
  liste->Liste()->SetRowCount(static_cast<int>(FOrdreIP.size()) + 1);
  liste->Liste()->InvaliderListe();
}

// Ranks start at 1 because row 0 holds the titles: rank 1 reads FOrdreIP[0]. Outside the range the
// caller gets a shared empty record, so it has no null to test but may have to check the range
// itself.
const TEnregistrement& TFichePanneauControleSecuriteClientServeur::Adresse(int ARang) const {
  static const TEnregistrement vide;
  if (ARang < 1 || ARang > static_cast<int>(FOrdreIP.size())) return vide;
  return FTableIP->Enregistrement(FOrdreIP[static_cast<size_t>(ARang - 1)]);
}

bool TFichePanneauControleSecuriteClientServeur::SurAccederAuPremierIPPosteConnecte(const TListCoord& ACellule) {
  const int rang = ACellule.Y;  // one fixed row: row r shows the r-th record
  // 0 stands for no record, on the title row or past the end, and makes the function return false;
  // this relies on the table not using 0 as a record number.
  FCourantIP = rang >= 1 && rang <= static_cast<int>(FOrdreIP.size()) ? FOrdreIP[static_cast<size_t>(rang - 1)] : 0;
  return FCourantIP != 0;
}

bool TFichePanneauControleSecuriteClientServeur::SurAvancerIPPosteConnecte(const TListCoord& ACellule) {
  // Moving on needs no memory of the previous row: the record is found again from the cell's row
  // alone.
  return SurAccederAuPremierIPPosteConnecte(ACellule);
}

bool TFichePanneauControleSecuriteClientServeur::SurAccederAuPremierListeSaturation(const TListCoord& ACellule) {
  const int rang = ACellule.Y;
  FCourantSaturation =
      rang >= 1 && rang <= static_cast<int>(FOrdreSaturation.size()) ? FOrdreSaturation[static_cast<size_t>(rang - 1)] : 0;
  return FCourantSaturation != 0;
}

bool TFichePanneauControleSecuriteClientServeur::SurAvancerListeSaturation(const TListCoord& ACellule) {
  return SurAccederAuPremierListeSaturation(ACellule);
}

// A full rebuild, because the sort mode is derived from the list's cursor only there.
void TFichePanneauControleSecuriteClientServeur::SurTrierIPPosteConnecte() { ConstruireListes(); }

void TFichePanneauControleSecuriteClientServeur::QelSpeedButtonRafraichirClick() {
  // Hidden lists are not painted, so nothing is drawn from half-replaced data while the callback
  // runs. With no callback set, the lists are simply shown again as they were.
  QelSortedStringListIPPosteConnecte->hide();
  QelStringListSaturation->hide();
  if (Rafraichir) Rafraichir();
  QelSortedStringListIPPosteConnecte->show();
  QelStringListSaturation->show();
}

void TFichePanneauControleSecuriteClientServeur::KrbsSkinButtonViderListeIPSuspendues1Click() {
  // The blacklist is cleared before the refresh so that the refresh can pick up the new state; the
  // other way round, the released addresses would still be shown as suspended. With no server,
  // only the refresh takes place.
  if (const IPtr<IServeur> serveur = GetServeur()) serveur->EffacerBlacklist();
  QelSpeedButtonRafraichirClick();
}

QString TFichePanneauControleSecuriteClientServeur::TexteCelluleAdresse(int ARang, const QString& AColonne) const {
  // Tested here although Adresse accepts any rank: its empty record would otherwise be written out
  // as an address and a time.
  if (ARang < 1 || ARang > static_cast<int>(FOrdreIP.size())) return {};
  const TEnregistrement& e = Adresse(ARang);
  if (AColonne == KColHeure) return TexteHeureUtilisateur(e.Heure);
  if (AColonne == KColEtat) return e.EnBlackListe ? LoadResString(PanneauControleSecurite_RS_Suspendue) : QString();
  if (AColonne == KColNbSusp) return e.NombreSuspension != 0 ? QString::number(e.NombreSuspension) : QString();
  if (AColonne != KColIP) return {};
  const QString a = TexteAdresse(e);
  if (FModeTri == 2) {
    if (e.IdentifiantMachine.isEmpty()) return a;
    if (Occurrences(e) == 1) return a + QStringLiteral(" - ") + e.IdentifiantMachine;
    return QStringLiteral("   ") + e.IdentifiantMachine + QStringLiteral(" (") + a + u')';
  }
  // In the other orders records with the same address may be far apart, so each row carries the
  // address in front.
  return e.IdentifiantMachine.isEmpty() ? a : a + QStringLiteral(" - ") + e.IdentifiantMachine;
}

// Italic goes with the indented form of TexteCelluleAdresse, so both conditions must change
// together. An out-of-range rank gives the empty record, which has no machine, hence false.
bool TFichePanneauControleSecuriteClientServeur::AdresseEnItalique(int ARang) const {
  const TEnregistrement& e = Adresse(ARang);
  return FModeTri == 2 && !e.IdentifiantMachine.isEmpty() && Occurrences(e) > 1;
}

bool TFichePanneauControleSecuriteClientServeur::AdresseEnGras(int ARang) const {
  // The range is checked here because the empty record has no machine either and would otherwise
  // count as bold.
  return FModeTri == 2 && ARang >= 1 && ARang <= static_cast<int>(FOrdreIP.size()) &&
         Adresse(ARang).IdentifiantMachine.isEmpty();
}

QString TFichePanneauControleSecuriteClientServeur::TexteCelluleSaturation(int ARang, int AColonne) const {
  if (ARang < 1 || ARang > static_cast<int>(FOrdreSaturation.size())) return {};
  const TDateTime d = FTableSaturation->Enregistrement(FOrdreSaturation[static_cast<size_t>(ARang - 1)]).DateHeureSaturation;
  // Columns count from 1 here: 1 gives the date, any other the time of the same record.
  return AColonne == 1 ? TexteDateUtilisateur(d) : TexteHeureUtilisateur(d);
}

void TFichePanneauControleSecuriteClientServeur::DessinerTitre(TQelCustomAbstractList* Sender, int Col, int,
                                                               QRect& Rect, TListQelDrawState) {
  auto* liste = dynamic_cast<TQelStringList*>(Sender);
  QPainter* p = Sender ? Sender->Canvas() : nullptr;
  if (!liste || !p) return;
  // Col counts from 0 and the name lookup from 1. Both lists share this function, which works
  // because their column names differ.
  const QString nom = liste->NomColonneAffichee(Col + 1);
  QString titre;
  if (nom == KColHeure || nom == KColSaturationHeure)
    titre = LoadResString(PanneauControleSecurite_RS_TitreHeure);
  else if (nom == KColIP)
    titre = LoadResString(PanneauControleSecurite_RS_TitreIP);
  else if (nom == KColEtat)
    titre = LoadResString(PanneauControleSecurite_RS_TitreEtat);
  else if (nom == KColNbSusp)
    titre = LoadResString(PanneauControleSecurite_RS_TitreNbSusp);
  else if (nom == KColSaturationDate)
    titre = LoadResString(PanneauControleSecurite_RS_TitreDate);
  QFont f = p->font();
  f.setBold(true);
  p->setFont(f);
  DessinerTexteRectangle(*p, Rect, titre, Qt::AlignHCenter | Qt::AlignVCenter);
}

void TFichePanneauControleSecuriteClientServeur::DessinerCelluleAdresse(TQelCustomAbstractList* Sender, int Col,
                                                                        int Row, QRect& Rect, TListQelDrawState) {
  auto* liste = dynamic_cast<TQelStringList*>(Sender);
  QPainter* p = Sender ? Sender->Canvas() : nullptr;
  TFichePanneauControleSecuriteClientServeur* panneau = PanneauDe(Sender);
  // Without a list, a canvas or an owning panel there is nothing to read or paint on, so the cell
  // is left as it is.
  if (!liste || !p || !panneau) return;
  const QString nom = liste->NomColonneAffichee(Col + 1);
  const QString texte = panneau->TexteCelluleAdresse(Row, nom);
  const QRect zone = Rect.adjusted(2, 2, 0, 0);
  // The red fill covers the whole cell, so this branch uses Rect and not the inset zone. An
  // address that is not suspended returns before the fill and keeps the list's own background.
  if (nom == KColEtat) {
    if (texte.isEmpty()) return;
    p->fillRect(Rect, VersQColor(KRougePanneau));
    p->setPen(VersQColor(clWhite));
    DessinerTexteRectangle(*p, Rect, texte, Qt::AlignHCenter | Qt::AlignVCenter);
    return;
  }
  if (nom == KColNbSusp) {
    if (texte.isEmpty()) return;
    p->setPen(VersQColor(KRougePanneau));
    DessinerTexteRectangle(*p, zone, texte, Qt::AlignHCenter | Qt::AlignTop);
    return;
  }
  QFont f = p->font();
  if (nom == KColIP) {
    // Both styles are set explicitly for each address, true or false, so a row does not inherit
    // the bold or italic of a row painted before it.
    f.setBold(panneau->AdresseEnGras(Row));
    f.setItalic(panneau->AdresseEnItalique(Row));
  }
  p->setFont(f);
  DessinerTexteRectangle(*p, zone, texte, Qt::AlignLeft | Qt::AlignTop);
}

void TFichePanneauControleSecuriteClientServeur::DessinerCelluleSaturation(TQelCustomAbstractList* Sender, int Col,
                                                                           int Row, QRect& Rect, TListQelDrawState) {
  QPainter* p = Sender ? Sender->Canvas() : nullptr;
  TFichePanneauControleSecuriteClientServeur* panneau = PanneauDe(Sender);
  if (!p || !panneau) return;
  QFont f = p->font();
  f.setBold(true);
  p->setFont(f);
  // This list is addressed by position, not by column name: Col 0 becomes column 1, the date, and
  // Col 1 becomes column 2, the time.
  DessinerTexteRectangle(*p, Rect, panneau->TexteCelluleSaturation(Row, Col + 1), Qt::AlignHCenter | Qt::AlignVCenter);
}
