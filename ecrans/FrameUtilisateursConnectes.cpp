/*
 * Lists the connections of a server and disconnects the chosen ones. The action given to
 * AffecterAction fills FTable; the list is told only the number of rows, and its column callbacks
 * read FTable again at each drawing, so a refill needs just a new count and a repaint. A
 * disconnection goes from the selection to connection idents, then through a question, then back
 * to the action. The page at the end keeps the inner frame hidden and displays that frame's panel
 * inside its own layout.
 */
#include "ecrans/FrameUtilisateursConnectes.h"

#include <QPainter>
#include <algorithm>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/time/Horloge.h"
#include "ui/controls/PeintureSkin.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/graphics/Graphique.h"
#include "ui/graphics/I_GestionCacheImages.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"
#include "ui/menus/KrSkinMenu.h"

namespace {

// These names are the keys of the columns: they create them, and the title and cell drawing
// compare against them to choose what to write.
const QString KPoste = QStringLiteral("Poste");
const QString KEtat = QStringLiteral("EtatCnx");
const QString KBase = QStringLiteral("Base");
const QString KMode = QStringLiteral("Mode");
const QString KNom = QStringLiteral("NomUtil");
const QString KDuree = QStringLiteral("DureeCnx");

// Nom refers to one of the constants above and is not a copy. Groupe puts the column under the
// shared title of the first row.
struct TColonneUtilisateurs {
  const QString& Nom;
  int Largeur;
  bool Groupe;
};

// A name that matches none of the tests gets the duration title, so a new column needs its own
// line here.
QString TitreColonne(const QString& AColonne) {
  if (AColonne == KPoste) return LoadResString(UtilisateursConnectes_RS_TitrePoste);
  if (AColonne == KEtat) return LoadResString(UtilisateursConnectes_RS_TitreEtat);
  if (AColonne == KBase) return LoadResString(UtilisateursConnectes_RS_TitreBase);
  if (AColonne == KMode) return LoadResString(UtilisateursConnectes_RS_TitreMode);
  if (AColonne == KNom) return LoadResString(UtilisateursConnectes_RS_TitreUtilisateur);
  return LoadResString(UtilisateursConnectes_RS_TitreDuree);
}

constexpr int KHauteurTitre = 30;

}  // namespace

// --- the list frame ---------------------------------------------------------------------------

TFrameUtilisateurConnecte::TFrameUtilisateurConnecte(QWidget* AOwner)
    : TKrSkinFrame(AOwner), FPanel(new TKrSkinPanel(this)), FListe(new TKrSkinListe(FPanel)) {
  Maintenant = [] { return MaintenantDateTime(); };
  FMinuterieDuree.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie*) {
        // The durations are computed while drawing, so invalidating the list is enough to bring
        // them up to date; FTable is not refilled.
        if (FTable.NombreAffiches() > 0) FListe->Liste()->InvaliderListe();
      }));
  // The list follows the panel and not this frame, which lets the panel be moved under another
  // parent with the list still filling it.
  FPanel->OnPostResize = [this](TKrCustomSkinPanel*) { FListe->setGeometry(FPanel->rect()); };
  TQelStringList* liste = FListe->Liste();
  FListe->SetBorderStyle(TBorderStyleListe::bsNone);
  // The value holds blue in its high byte: 0xE5 is 229, 0xFF is 255 and 0xFE is 254.
  liste->SetFixedColor(0xE5FFFE);  // RGB 254, 255, 229
  liste->SetOptions(OptionListe(goFixedVertLine) | OptionListe(goFixedHorzLine) | OptionListe(goVertLine) |
                    OptionListe(goHorzLine) | OptionListe(goRangeSelect) | OptionListe(goThumbTracking));
  liste->SetQelOptions(OptionQel(AvecMultiSelec) | OptionQel(AvecSuppression) | OptionQel(AvecModification));
  liste->ShowHint = true;
  // Flat title cells: the raised edge a cell draws after its text would cross a title that
  // spans two rows.
  liste->SetCtl3D(false);
  ConstruireColonnes();

  FListe->SurAccederInfoFantome = [this](TKrSkinListe*, int, int) {
    const auto* ligne = FTable.LigneAffichee(FListe->Liste()->LigneSelectionnee(1));
    return ligne ? IdentiteAffichee(*ligne) : QStringLiteral("???");
  };
  // The cell's Y is a grid row that counts the title rows, hence LigneDeRangee. When the toggle
  // reports a change, the number of displayed rows is given to the list again before the repaint.
  FListe->SurRequeteModification = [this](TKrSkinListe*, const TListCoord& ACellule) {
    const auto* ligne = LigneDeRangee(ACellule.Y);
    if (ligne && FTable.BasculerDeploiement(ligne->IdentConnexion))
      FListe->Liste()->ActualiserNombreLignes(FTable.NombreAffiches(), 0, 0);
    FListe->Liste()->update();
    return false;
  };
  FListe->SurSuppression = [this](TKrSkinListe*) { ListeConnectionsSurSuppression(); };
  // ANumLigne is already a position among the displayed rows, so it goes to LigneAffichee without
  // the title row correction. Only a locked row has a hint, and only in the state column.
  FListe->SurAutoriserHint = [this](TKrSkinListe*, int ANumLigne, const QString& ANomCol) {
    const auto* ligne = FTable.LigneAffichee(ANumLigne);
    return ANomCol == KEtat && ligne && ligne->ModeExclusifVerrouille;
  };
  FListe->SurAccederHint = [](TKrSkinListe*, int, int, QString&, int&) {
    return LoadResString(UtilisateursConnectes_RS_HintVerrou);
  };
  TKrSkinPopupMenu* menu = FListe->GetMenuContextuel();
  // The entry depends on the selection, so the menu is built again each time it is about to open.
  QObject::connect(menu, &QMenu::aboutToShow, this, [this] { ConstruireMenuContextuel(); });
}

// The action may be held elsewhere and live longer than this frame; without the reset it would
// keep a pointer to a destroyed object to refresh.
TFrameUtilisateurConnecte::~TFrameUtilisateurConnecte() {
  FMinuterieDuree.Arreter();
  if (FAction) FAction->SetActualisable(nullptr);
}

// The "Durée" column counts while the list can be seen.
void TFrameUtilisateurConnecte::showEvent(QShowEvent* AEvent) {
  TKrSkinFrame::showEvent(AEvent);
  FMinuterieDuree.Demarrer(KPeriodeDuree, true);
}

void TFrameUtilisateurConnecte::hideEvent(QHideEvent* AEvent) {
  FMinuterieDuree.Arreter();
  TKrSkinFrame::hideEvent(AEvent);
}

void TFrameUtilisateurConnecte::ConstruireColonnes() {
  const TColonneUtilisateurs colonnes[] = {{KPoste, 130, false}, {KEtat, 160, true}, {KBase, 171, true},
                                           {KMode, 80, true},    {KNom, 155, true},   {KDuree, 55, true}};
  TQelStringList* liste = FListe->Liste();
  (void)FListe->SupprimerColonnes(false);
  // Two title rows: the grouped columns share the upper one and have their own title in the lower
  // one, while the machine column is outside the group.
  liste->SetFixedRows(2);
  for (const auto& c : colonnes) {
    // A copy for the callbacks to capture: they run long after this loop and its local array are
    // gone.
    const QString nom = c.Nom;
    auto colonne = liste->CreerColonne(
        nom, c.Largeur, QString(), nullptr, nullptr, nullptr, nullptr, {},
        [this, nom](TQelCustomAbstractList* s, int, int r, QRect& rect, TListQelDrawState e) {
          DessinerCellule(nom, s, r, rect, e);
        },
        {}, [this, nom](TQelCustomAbstractList* s, int, int r, QRect& rect, TListQelDrawState) {
          DessinerTitre(nom, s, r, rect);
        });
    liste->AjouterInfoColonne(std::move(colonne));
    if (c.Groupe) liste->DefinirGroupeTitre(nom, 1, 0);
  }
  FListe->SetColCount(liste->NombreColonnes());
}

// The old action lets go of this frame before the new one takes it, so two sources never refresh
// the same list. FIdentPropre returns to 0, meaning no connection of our own, and stays so with a
// null action, for which Actualiser empties the table.
void TFrameUtilisateurConnecte::AffecterAction(const IPtr<IActionAffichageUtilisateurConnecte>& AAction) {
  if (FAction) FAction->SetActualisable(nullptr);
  FIdentPropre = 0;
  FAction = AAction;
  if (FAction) {
    FAction->SetActualisable(this);
    FIdentPropre = FAction->IdentConnexionPropre();
  }
  Actualiser();
}

// Server events can lead here at any time the event loop runs, so a row pointer taken from FTable
// should not be kept across a call that lets events through; keep the ident instead.
void TFrameUtilisateurConnecte::Actualiser() {
  if (FAction)
    FAction->Remplir(FTable);
  else
    FTable.Vider();
  FListe->Liste()->ActualiserNombreLignes(FTable.NombreAffiches(), 0, 0);
  FListe->Liste()->update();
}

// Turns a grid row into a position counted from 1. With 2 title rows, grid row 2 gives 2 - 2 + 1 =
// 1, the first connection; title rows 0 and 1 give -1 and 0, which name no connection. Callers
// must test the result for null.
const TypeAffUtilisateurConnecte* TFrameUtilisateurConnecte::LigneDeRangee(int ARow) const {
  return FTable.LigneAffichee(ARow - FListe->Liste()->FixedRows() + 1);
}

// Accepts null, which is how a connection that has gone is refused. Our own connection is
// excluded, as are those not over TCP. The status test relies on the order of the enumeration: a
// value inserted before DemandeModif becomes one that can be disconnected.
bool TFrameUtilisateurConnecte::PeutDeconnecter(const TypeAffUtilisateurConnecte* ALigne) const {
  return FPeutDeconnecter && ALigne && ALigne->IdentConnexion != FIdentPropre && ALigne->EstTcp() &&
         ALigne->Statut < DemandeModif;
}

// An empty text means that this kind of client is not to be disconnected;
// ListeConnectionsSurSuppression uses it as a test as well as a question.
QString TFrameUtilisateurConnecte::QuestionDeconnexion(const TypeAffUtilisateurConnecte& ALigne) const {
  switch (ALigne.GenreClient) {
    case GP_Client:
      return LoadResString(UtilisateursConnectes_RS_QuestionUtilisateur) + QStringLiteral(" '") +
             IdentiteAffichee(ALigne) + QStringLiteral("' ?");
    case GP_ServeurHttp:
      return LoadResString(UtilisateursConnectes_RS_QuestionServeurHttp);
    case GP_Relais:
      return LoadResString(UtilisateursConnectes_RS_QuestionRelais);
    default:
      return {};
  }
}

void TFrameUtilisateurConnecte::ListeConnectionsSurSuppression() {
  if (!FAction) return;
  TQelStringList* liste = FListe->Liste();
  const int nombre = liste->NombreSelectionnees();
  if (nombre == 0) return;
  // The connections are taken by ident before the question: while the box is open, server
  // events refill the table and the selected positions may name other rows.
  std::vector<uint32_t> idents;
  for (int i = nombre; i >= 1; --i)
    if (const auto* ligne = FTable.LigneAffichee(liste->LigneSelectionnee(i))) idents.push_back(ligne->IdentConnexion);
  QString question;
  // A single row is checked before the question, so no box opens for a row that cannot be
  // disconnected. With several rows the question is general, and those that do not qualify are
  // passed over after the answer.
  if (nombre == 1) {
    const auto* ligne = FTable.LigneAffichee(liste->LigneSelectionnee(1));
    if (!PeutDeconnecter(ligne)) return;
    question = QuestionDeconnexion(*ligne);
    if (question.isEmpty()) return;
  } else {
    question = LoadResString(UtilisateursConnectes_RS_QuestionPlusieurs);
  }
  if (AfficherMessage(true, question, QString(), GB_Confirmation, BM_Oui | BM_Non) != 6) return;
  const IPtr<IActionAffichageUtilisateurConnecte> action = FAction;  // the answer may have refreshed
  for (const uint32_t ident : idents) {
    // Each ident is looked up again just before use: the connection may have ended or changed
    // status while the box was open, or because of a disconnection earlier in this loop.
    const auto* ligne = FTable.LigneParIdent(ident);
    if (PeutDeconnecter(ligne) && !QuestionDeconnexion(*ligne).isEmpty()) action->Deconnecter(ident, 2);
  }
}

// With nothing selected the menu stays empty. Several rows give one general entry, always enabled,
// and the rows are sorted out when it is chosen.
void TFrameUtilisateurConnecte::ConstruireMenuContextuel() {
  TKrSkinPopupMenu* menu = FListe->GetMenuContextuel();
  menu->clear();
  TQelStringList* liste = FListe->Liste();
  const int nombre = liste->NombreSelectionnees();
  if (nombre == 0) return;
  QString texte = LoadResString(UtilisateursConnectes_RS_MenuPlusieurs);
  bool actif = true;
  if (nombre == 1) {
    const auto* ligne = FTable.LigneAffichee(liste->LigneSelectionnee(1));
    if (!ligne) return;
    texte = LoadResString(UtilisateursConnectes_RS_MenuDeconnecter);
    // The article depends on the kind: "le " for a relay, none for the HTTP server, "l'utilisateur
    // " for the others.
    if (ligne->GenreClient == GP_Relais)
      texte += LoadResString(UtilisateursConnectes_RS_MenuLe);
    else if (ligne->GenreClient != GP_ServeurHttp)
      texte += LoadResString(UtilisateursConnectes_RS_MenuUtilisateur);
    // An identity is plain text: its '&' is no shortcut mark.
    texte += QString(IdentiteAffichee(*ligne)).replace(QLatin1Char('&'), QStringLiteral("&&"));
    actif = ligne->EstTcp() && ligne->IdentConnexion != FIdentPropre;
  }
  QAction* entree = menu->addAction(texte);
  entree->setEnabled(actif);
  // The entry belongs to the menu, so the next clear() deletes it together with this connection;
  // rebuilding does not pile up handlers.
  QObject::connect(entree, &QAction::triggered, this, [this] { ListeConnectionsSurSuppression(); });
}

void TFrameUtilisateurConnecte::DessinerTitre(const QString& AColonne, TQelCustomAbstractList* AListe, int ARow,
                                              QRect& ARect) {
  QPainter* p = AListe->Canvas();
  if (!p) return;
  // The cast holds because this callback is installed only on the columns of FListe->Liste(),
  // which is a TQelStringList.
  auto* liste = static_cast<TQelStringList*>(AListe);
  QRect zone = ARect;
  // zone enters as the cell and leaves as the whole merged title; a group number other than 0
  // selects the shared "Connexion" title in place of the column's own.
  const int groupe =
      liste->EtendreCelluleTitre(AColonne, liste->PositionAffichageColonne(liste->NumeroColonneParNom(AColonne)),
                                 ARow, zone);
  const QString texte = groupe != 0 ? LoadResString(UtilisateursConnectes_RS_TitreConnexion) : TitreColonne(AColonne);
  // Each cell of a merged title draws its own slice of the text centred over the whole zone,
  // and covers the grid line it shares with the next cell of the zone (at its right, or under
  // it), so that no line runs through the title.
  const int lw = liste->ListLineWidth();
  QRect tranche = ARect;
  if (zone.right() > ARect.right()) tranche.setRight(ARect.right() + lw);
  if (zone.bottom() > ARect.bottom()) tranche.setBottom(ARect.bottom() + lw);
  p->save();
  if (tranche != ARect) {
    const QColor fond = VersQColor(liste->FixedColor());
    if (tranche.right() > ARect.right())
      p->fillRect(QRect(ARect.right() + 1, tranche.top(), lw, tranche.height()), fond);
    if (tranche.bottom() > ARect.bottom())
      p->fillRect(QRect(tranche.left(), ARect.bottom() + 1, tranche.width(), lw), fond);
  }
  // Intersecting keeps a clip the painter already has; replacing it could let the title spill
  // outside the area being drawn.
  p->setClipRect(tranche, Qt::IntersectClip);
  p->setFont(PoliceArial(8, true));
  p->setPen(Qt::black);
  p->drawText(zone.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter, texte);
  p->restore();
}

void TFrameUtilisateurConnecte::DessinerCellule(const QString& AColonne, TQelCustomAbstractList* AListe, int ARow,
                                                QRect& ARect, uint32_t AEtat) {
  QPainter* p = AListe->Canvas();
  const auto* ligne = LigneDeRangee(ARow);
  if (!p || !ligne) return;
  p->save();
  // The tint marks our own connection but gives way to the selection colour. The test against 0
  // keeps a row with ident 0 from being taken for ours when there is no own connection.
  if (ligne->IdentConnexion == FIdentPropre && FIdentPropre != 0 && (AEtat & gdSelected) == 0)
    p->fillRect(ARect, VersQColor(CouleurLegereListe(AListe)));
  // A connection attached to another is shown in italics, and its machine and user names are
  // indented by two spaces.
  const QString prefixe = ligne->EstRacine() ? QString() : QStringLiteral("  ");
  QFont police = PoliceArial(8);
  police.setItalic(!ligne->EstRacine());
  p->setFont(police);
  const QRect texte = ARect.adjusted(5, 2, 0, 0);
  const auto ecrire = [&](const QRect& zone, const QString& t) {
    p->drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
  };
  if (AColonne == KPoste) {
    ecrire(texte, prefixe + ligne->Poste);
  } else if (AColonne == KEtat) {
    // The received part and the white rest share the cell without overlap: if plein is 40 in a 160
    // pixel cell, colour covers the first 40 and white the other 120. Both go under the text, so
    // they are painted first.
    if (AvecBarreChargement(*ligne)) {
      const int plein = LargeurBarreChargement(ligne->TailleRecu, ligne->TailleTotale, ARect.width());
      p->fillRect(QRect(ARect.left(), ARect.top(), plein, ARect.height()),
                  VersQColor(JeuxCouleursListe(AListe).CouleurMoyen2));
      p->fillRect(QRect(ARect.left() + plein, ARect.top(), ARect.width() - plein, ARect.height()), Qt::white);
      ecrire(ARect.adjusted(3, 2, 0, 0), TexteEtatConnexion(*ligne, FTable.ServeurEnModeExclusif));
    } else {
      ecrire(texte, TexteEtatConnexion(*ligne, FTable.ServeurEnModeExclusif));
    }
    // Drawn after the text, so the lock stays on top of a long state. It starts 15 pixels from the
    // right edge: a cell whose last pixel is 289 puts it at 289 + 1 - 15 = 275. Without a cache or
    // an image the cell simply has no lock.
    if (ligne->ModeExclusifVerrouille)
      if (auto cache = GetGestionCacheImages())
        if (TGraphic* image = cache->GetImage(&TKrPngImage::ClasseGraphique, QStringLiteral("VerrouRouge"));
            image && !image->Empty())
          p->drawImage(ARect.right() + 1 - 15, ARect.top() + 2, ImageAvecTransparence(image->Image()));
  } else if (AColonne == KBase) {
    ecrire(texte, TexteBase(*ligne));
  } else if (AColonne == KMode) {
    ecrire(texte, TexteMode(*ligne));
  } else if (AColonne == KNom) {
    // The number of attached connections is counted in FTable at each drawing, so it follows the
    // latest refill.
    ecrire(texte, prefixe + TexteNomUtilisateur(*ligne, static_cast<int>(FTable.Enfants(*ligne).size())));
  } else if (AColonne == KDuree) {
    ecrire(texte, TexteDuree(*ligne, Maintenant()));
  }
  p->restore();
}

// --- the page ---------------------------------------------------------------------------------

TFrameUtilisateursConnectesServeur::TFrameUtilisateursConnectesServeur(QWidget* AOwner)
    : TKrSkinFrame(AOwner),
      FPanelUtilisateursConnectes(new TKrSkinPanel(this)),
      FPanelListe(new TKrSkinPanel(FPanelUtilisateursConnectes)),
      FTitre(new TKrSkinPanelTitre(FPanelUtilisateursConnectes)),
      FInterne(new TFrameUtilisateurConnecte(this)) {
  FInterne->hide();
  FInterne->AffecterAction(
      IPtr<IActionAffichageUtilisateurConnecte>(Creer<TActionUtilisateursConnectesServeur>(GetServeur(), false)));
  FInterne->PanelUtilisateursConnectes()->setParent(FPanelListe);
  // In Qt, setParent() hides a widget, so the panel has to be shown again under its new parent.
  FInterne->PanelUtilisateursConnectes()->show();
  FTitre->SetTypeTitre(TT_Principal);
  FTitre->SetCaption(QStringLiteral(" ") + LoadResString(UtilisateursConnectes_RS_TitreListe) + QStringLiteral(" "));
  FPanelListe->OnPostResize = [this](TKrCustomSkinPanel*) {
    FInterne->PanelUtilisateursConnectes()->setGeometry(FPanelListe->rect());
  };
  FInterne->ListeConnections()->installEventFilter(this);
}

// The filter goes first, so that events of the dying list no longer reach this page. The panel
// then returns to its own frame to be destroyed with it; left under FPanelListe it would outlive
// FInterne while its callbacks still point to that frame.
TFrameUtilisateursConnectesServeur::~TFrameUtilisateursConnectesServeur() {
  FInterne->ListeConnections()->removeEventFilter(this);
  FInterne->PanelUtilisateursConnectes()->setParent(FInterne);
  delete FInterne;
}

void TFrameUtilisateursConnectesServeur::Actualiser() { FInterne->Actualiser(); }

void TFrameUtilisateursConnectesServeur::resizeEvent(QResizeEvent* AEvent) {
  TKrSkinFrame::resizeEvent(AEvent);
  FPanelUtilisateursConnectes->setGeometry(rect());
  FTitre->setGeometry(0, 0, width(), KHauteurTitre);
  // The title is placed first because its height is read here. A page 400 high gives a list
  // starting at 30 + 6 = 36 and 364 high; below 36 the height is held at 0 instead of going
  // negative.
  FPanelListe->setGeometry(0, FTitre->height() + 6, FTitre->width(), std::max(0, height() - FTitre->height() - 6));
  RemplirLargeur();
}

// The list reaches its size through two panels, and only when shown if the page was sized
// hidden: column 1 follows each size the list itself takes.
bool TFrameUtilisateursConnectesServeur::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if (AObjet == FInterne->ListeConnections() && AEvent->type() == QEvent::Resize) RemplirLargeur();
  return TKrSkinFrame::eventFilter(AObjet, AEvent);
}

// The other columns start at 160 + 171 + 80 + 155 + 55 = 621 pixels. Grid lines aside, a list 900
// wide leaves 279 for the first column; one 700 wide leaves 79, raised to 100, and the columns are
// then wider than the list.
void TFrameUtilisateursConnectesServeur::RemplirLargeur() {
  TKrSkinListe* liste = FInterne->ListeConnections();
  liste->SetLargeurColonne(1, std::max(100, liste->LargeurColonnePourRemplir(1)));
}
