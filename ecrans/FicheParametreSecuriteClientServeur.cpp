/*
 * Edits the client/server security settings, which travel as one text of ";"-separated elements
 * between the security service and the controls. Actualiser reads that text, Charger turns it into
 * control states and rules of one shared table, and ConstruireListes shows the table through four
 * filtered lists. A change by the user goes the other way: the handlers call
 * FNotificationChangement, which has Appliquer write the whole text again from the current state.
 * That callback is empty while settings are loaded, so that loading never writes back a half-read
 * state. A second tab shows the service's statistics, fetched when the tab is opened or refreshed.
 */
#include "ecrans/FicheParametreSecuriteClientServeur.h"

#include <QPainter>
#include <QResizeEvent>

#include "communication/security/ParametreSecuriteClientServeur.h"
#include "ecrans/FichePanneauControleSecuriteClientServeur.h"
#include "ecrans/ComposantApplication.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/KrFormat.h"
#include "foundation/trace/Trace.h"
#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/controls/KrbsSkinTabs.h"
#include "ui/fenetres/KrGroupBox.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/listes/DessinTexteListe.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/saisie/Saisies.h"

KR_RESOURCESTRING(ParametreSecurite_RS_Titre, "Paramètres de sécurité");
KR_RESOURCESTRING(ParametreSecurite_RS_NiveauSecurite, "Contrôle des adresses IP non privilégiées");
KR_RESOURCESTRING(ParametreSecurite_RS_Desactive, "Désactivé");
KR_RESOURCESTRING(ParametreSecurite_RS_Faible, "Faible");
KR_RESOURCESTRING(ParametreSecurite_RS_Moyen, "Moyen");
KR_RESOURCESTRING(ParametreSecurite_RS_Eleve, "Élevé");
KR_RESOURCESTRING(ParametreSecurite_RS_GestionAdresses, "Gestion des adresses");
KR_RESOURCESTRING(ParametreSecurite_RS_VoirConnexions, "Voir les connexions");
KR_RESOURCESTRING(ParametreSecurite_RS_Privilegier, "Privilégier des adresses");
KR_RESOURCESTRING(ParametreSecurite_RS_Filtrage, "Filtrage des applications");
KR_RESOURCESTRING(ParametreSecurite_RS_ConnecterNet, "Connecter VELIMAR.net uniquement depuis :");
KR_RESOURCESTRING(ParametreSecurite_RS_ConnecterRelais, "Connecter le relais VELIMAR uniquement :");
KR_RESOURCESTRING(ParametreSecurite_RS_InterdireClient, "Interdire ces adresses pour le client");
KR_RESOURCESTRING(ParametreSecurite_RS_ParAutorisation, "Gérer les adresses par autorisation");
KR_RESOURCESTRING(ParametreSecurite_RS_ParInterdiction, "Gérer les adresses par interdiction");
KR_RESOURCESTRING(ParametreSecurite_RS_AdressesControlees, "Adresses contrôlées");
KR_RESOURCESTRING(ParametreSecurite_RS_AdresseInvalide, "Adresse invalide");
KR_RESOURCESTRING(ParametreSecurite_RS_PlageExistante, "Cette plage d'adresses existe déjà");
KR_RESOURCESTRING(ParametreSecurite_RS_ReglesIgnorees,
                  "Ces règles ne sont pas des plages d'adresses valides ; elles sont ignorées :");
KR_RESOURCESTRING(ParametreSecurite_RS_De, "De");
KR_RESOURCESTRING(ParametreSecurite_RS_A, "A");
KR_RESOURCESTRING(ParametreSecurite_RS_TitreDesactive, "Désactivé");
KR_RESOURCESTRING(ParametreSecurite_RS_TitreFaible, "Niveau faible");
KR_RESOURCESTRING(ParametreSecurite_RS_TitreMoyen, "Niveau moyen");
KR_RESOURCESTRING(ParametreSecurite_RS_TitreEleve, "Niveau élevé");
KR_RESOURCESTRING(ParametreSecurite_RS_AucuneProtection, "Aucune protection des identifiants et mots de passe");
KR_RESOURCESTRING(ParametreSecurite_RS_AucuneJournalisation, "Aucune journalisation de la saturation du serveur");
KR_RESOURCESTRING(ParametreSecurite_RS_AucuneLimitation,
                  "Aucune protection contre les tentatives de saturation du serveur (dénis de service)");
KR_RESOURCESTRING(ParametreSecurite_RS_Protection, "Protection des identifiants et mot de passe des utilisateurs");
KR_RESOURCESTRING(ParametreSecurite_RS_Blocage1Min5, "(1 minute de blocage après 5 essais)");
KR_RESOURCESTRING(ParametreSecurite_RS_Blocage1Min3, "(1 minute de blocage après 3 essais)");
KR_RESOURCESTRING(ParametreSecurite_RS_Blocage5Min3, "(5 minutes de blocage après 3 essais)");
KR_RESOURCESTRING(ParametreSecurite_RS_Journalisation30,
                  "Journalisation de la saturation du serveur et de la liste des dernières connexions toutes les 30 "
                  "minutes");
KR_RESOURCESTRING(ParametreSecurite_RS_Journalisation10,
                  "Journalisation de la saturation du serveur et de la liste des dernières connexions toutes les 10 "
                  "minutes");
KR_RESOURCESTRING(ParametreSecurite_RS_Limitation, "Limitation du nombre de tentatives de connexion UDP par seconde");
// The %s takes the parser's message, an out-of-range level or the text of an exception raised
// while editing, so the placeholder has to stay in any translation.
KR_RESOURCESTRING(ParametreSecurite_RS_TexteRefuse_S, "Paramètres de sécurité refusés : %s");

namespace {
using TRegle = TypeEnregistrementParametreSecuriteClientServeur;

const QString KColIp1 = QStringLiteral("ColIp1");
const QString KColIp2 = QStringLiteral("ColIp2");
// The longest dotted IPv4 address has four groups of three digits and three dots: 4 * 3 + 3 = 15
// characters.
constexpr int KLongueurAdresse = 15;
// TColor keeps red in the low byte and blue in the high one, the reverse of the usual RGB
// notation: 0xFF0000 is blue and 0x0000FF is red.
constexpr TColor KBleu = 0xFF0000;
constexpr TColor KRouge = 0x0000FF;
constexpr TColor KVert = 0x008000;
constexpr TColor KGris = 0x808080;
constexpr TColor KNoir = 0x000000;

// Compares instead of subtracting: the values are unsigned, so 1 - 2 would wrap to a large
// positive number and reverse the order.
int Comparer(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int ComparerTexte(const QString& a, const QString& b) {
  const int r = a.compare(b, Qt::CaseInsensitive);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The value serves directly as an index into the names of the enumeration. A value past the last
// name is written as digits, so a rule of an unknown kind still gives a readable field instead of
// a read beyond the array.
QString NomGenre(uint32_t AGenre) {
  const PTypeInfo info = TypeInfo<TypeParametreSecuriteClientServeur>();
  if (AGenre < static_cast<uint32_t>(info->NombreValeurs)) return QString::fromLatin1(info->NomsValeurs[AGenre]);
  return QString::number(AGenre);
}

// The parent given here owns the label and deletes it. Plain text format keeps Qt from guessing
// that a caption holds markup.
QLabel* CreerLabel(QWidget* AParent, const QString& ATexte = QString(), bool AGras = false) {
  auto* l = new QLabel(ATexte, AParent);
  l->setTextFormat(Qt::PlainText);
  if (AGras) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

// QLabel draws its text with the WindowText role. The palette is changed on a copy and set back,
// because palette() gives no way to modify the widget's own.
void Colorer(QLabel* ALabel, TColor ACouleur) {
  QPalette p = ALabel->palette();
  p.setColor(QPalette::WindowText, VersQColor(ACouleur));
  ALabel->setPalette(p);
}

// The page and the skinned list a list's drawing or editing belongs to.
TFicheParametreSecuriteClientServeur* PageDe(const QWidget* AListe, TKrSkinListe** AListeSkin) {
  TKrSkinListe* skin = nullptr;
  // Climbs from the parent of the drawn list to the page and keeps the nearest skinned list met on
  // the way. The static callbacks receive only the inner list, so this is how they find their
  // page. AListeSkin is written only when a page is found, and receives null if no skinned list
  // lies in between.
  for (QWidget* w = AListe ? AListe->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (!skin) skin = dynamic_cast<TKrSkinListe*>(w);
    if (auto* p = dynamic_cast<TFicheParametreSecuriteClientServeur*>(w)) {
      if (AListeSkin) *AListeSkin = skin;
      return p;
    }
  }
  return nullptr;
}

}  // namespace

// --- table

TXiEnregistrementParametreSecuriteClientServeur::TXiEnregistrementParametreSecuriteClientServeur() {
  // Not unique: many rules share a kind. Walking this index gives the rules grouped by kind, both
  // for the lists and for the text that is written.
  IndexType = CreerIndexComparaison(
      false, [](void*, const TRegle& a, const TRegle& b, int) { return Comparer(a.TypeAdresse, b.TypeAdresse); },
      nullptr);
  // Unique on the four fields together. The same range may therefore exist once as privileged and
  // once as controlled, but not twice with the same kind and interdiction.
  IndexRegle = CreerIndexComparaison(
      true,
      [](void*, const TRegle& a, const TRegle& b, int) {
        // Each comparison returns at once when it is not 0, so a later field counts only when the
        // earlier ones are equal.
        if (const int r = ComparerTexte(a.IP1, b.IP1)) return r;
        if (const int r = ComparerTexte(a.IP2, b.IP2)) return r;
        if (const int r = Comparer(a.TypeAdresse, b.TypeAdresse)) return r;
        return Comparer(a.Interdiction, b.Interdiction);
      },
      nullptr);
}

// --- page

TFicheParametreSecuriteClientServeur::TFicheParametreSecuriteClientServeur(QWidget* AOwner)
    : TKrSkinFrame(AOwner), FTable(std::make_unique<TXiEnregistrementParametreSecuriteClientServeur>()) {
  // Either pointer may be null, and both are tested before use: without a security object nothing
  // is read or written, and without a server the page behaves as if it were stopped.
  FSecurite = GetAdminParametresSecuriteClientServeur();
  FServeur = GetServeur();
  FRelais = ApplicationEstLeRelais();

  QelPanelTitre = new TKrSkinPanelTitre(this);
  QelPanelTitre->SetTypeTitre(TT_Principal);
  QelPanelTitre->SetBoutonAide(true);
  QelPanelTitre->SetCaption(u' ' + LoadResString(ParametreSecurite_RS_Titre));
  QelPanelTitre->SetIdentifiantAide(FRelais ? QStringLiteral("MFicheParametreSecuriteRelais")
                                            : QStringLiteral("MFicheParametresSecurite"));

  // The order in which the pages are added matters: PageControlSecuriteChange recognises the
  // connections tab by its index, 1.
  PageControlSecurite = new TKrbsSkinPageControl(this);
  TabSheetTouteConnexion = PageControlSecurite->AjouterPage(LoadResString(ParametreSecurite_RS_GestionAdresses));
  TabSheetVoirLesConnexions = PageControlSecurite->AjouterPage(LoadResString(ParametreSecurite_RS_VoirConnexions));
  PanelVoirLesConnexions = new QWidget(TabSheetVoirLesConnexions);

  // The four lists share the same handlers, which tell them apart by the list passed to them. Row
  // 0 holds the titles and the rules begin at row 2, so an empty list still has its two fixed
  // rows.
  const auto creerListe = [this](QWidget* AParent) {
    auto* l = new TKrSkinListe(AParent);
    l->Liste()->SetFixedCols(0);
    l->Liste()->SetFixedRows(2);
    l->Liste()->SetRowCount(2);
    l->Liste()->SetQelOptions(OptionQel(AvecCreation) | OptionQel(AvecSuppression));
    l->SurAccederAuPremier = [this](TKrSkinListe* s, const TListCoord& c) { return SurAccederAuPremier(s, c); };
    l->SurAvancer = [this](TKrSkinListe* s, const TListCoord& c) { return SurAvancer(s, c); };
    l->SurCreation = [this](TKrSkinListe* s) { return SurCreation(s); };
    l->SurSuppression = [this](TKrSkinListe* s) { SurSuppression(s); };
    return l;
  };

  GroupBoxPrivilegiees = new TKrSkinGroupBox(TabSheetTouteConnexion);
  GroupBoxPrivilegiees->SetCaption(LoadResString(ParametreSecurite_RS_Privilegier));
  QelStringListAdressesPrivilegieesClient = creerListe(GroupBoxPrivilegiees);

  GroupBoxadressevelimarnet = new TKrSkinCheckBoxGroupBox(TabSheetTouteConnexion);
  GroupBoxadressevelimarnet->SetCaption(LoadResString(ParametreSecurite_RS_Filtrage));
  GroupBoxadressevelimarnet->SetOnCBClick([this](QObject*) { SurCheckBoxClick(); });
  LabelautoriserVelimarnet = CreerLabel(GroupBoxadressevelimarnet, LoadResString(ParametreSecurite_RS_ConnecterNet));
  QelStringListSaisissezIPPosteNet = creerListe(GroupBoxadressevelimarnet);
  CheckBoxVelimarNetInterdireClient = new TKrSkinCheckBox(GroupBoxadressevelimarnet);
  CheckBoxVelimarNetInterdireClient->SetCaption(LoadResString(ParametreSecurite_RS_InterdireClient));
  LabelautoriserRelais = CreerLabel(GroupBoxadressevelimarnet, LoadResString(ParametreSecurite_RS_ConnecterRelais));
  QelStringListSaisissezIPPosteRelais = creerListe(GroupBoxadressevelimarnet);
  CheckBoxRelaisInterdireClient = new TKrSkinCheckBox(GroupBoxadressevelimarnet);
  CheckBoxRelaisInterdireClient->SetCaption(LoadResString(ParametreSecurite_RS_InterdireClient));

  GroupBoxAdressesControlees = new TKrSkinGroupBox(TabSheetTouteConnexion);
  GroupBoxAdressesControlees->SetCaption(LoadResString(ParametreSecurite_RS_AdressesControlees));
  QelStringListAdresseInterditeCLient = creerListe(GroupBoxAdressesControlees);
  RadioButtonadresseinterdiction = new TKrSkinRadioButton(GroupBoxAdressesControlees);
  RadioButtonadresseinterdiction->SetCaption(LoadResString(ParametreSecurite_RS_ParInterdiction));
  RadioButtonadresseautorisation = new TKrSkinRadioButton(GroupBoxAdressesControlees);
  RadioButtonadresseautorisation->SetCaption(LoadResString(ParametreSecurite_RS_ParAutorisation));
  RadioButtonadresseinterdiction->SetChecked(true);

  // One handler serves these four controls because a change rewrites the complete text; it does
  // not need to know which control was clicked.
  for (TKrCustomCBRB* c : std::initializer_list<TKrCustomCBRB*>{CheckBoxVelimarNetInterdireClient,
                                                                 CheckBoxRelaisInterdireClient,
                                                                 RadioButtonadresseinterdiction,
                                                                 RadioButtonadresseautorisation})
    c->OnClick = [this](QObject*) { SurModificationCheckBox(); };

  GroupBoxNiveauSecurite = new TKrSkinGroupBox(this);
  GroupBoxNiveauSecurite->SetCaption(LoadResString(ParametreSecurite_RS_NiveauSecurite));
  QelPanelTexteNiveauDesactive = CreerLabel(GroupBoxNiveauSecurite, LoadResString(ParametreSecurite_RS_Desactive));
  QelPanelTexteNiveauFaible = CreerLabel(GroupBoxNiveauSecurite, LoadResString(ParametreSecurite_RS_Faible));
  QelPanelTexteNiveauMoyen = CreerLabel(GroupBoxNiveauSecurite, LoadResString(ParametreSecurite_RS_Moyen));
  QelPanelTexteNiveauEleve = CreerLabel(GroupBoxNiveauSecurite, LoadResString(ParametreSecurite_RS_Eleve));
  for (QLabel* l : {QelPanelTexteNiveauDesactive, QelPanelTexteNiveauFaible, QelPanelTexteNiveauMoyen,
                    QelPanelTexteNiveauEleve})
    l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  LabelTitreTexteNiveauSecurite = CreerLabel(GroupBoxNiveauSecurite, QString(), true);
  LabelProtectionDesIdentifiants = CreerLabel(GroupBoxNiveauSecurite);
  LabeljournalisationSaturation = CreerLabel(GroupBoxNiveauSecurite);
  LabelLimitationDuNombreDeTentative = CreerLabel(GroupBoxNiveauSecurite);
  for (QLabel* l : {LabelProtectionDesIdentifiants, LabeljournalisationSaturation, LabelLimitationDuNombreDeTentative})
    l->setWordWrap(true);
  TrackBarNiveauSecurite = new TKrbsSkinSlider(GroupBoxNiveauSecurite);
  TrackBarNiveauSecurite->setOrientation(Qt::Horizontal);
  // The positions of the slider are the level numbers themselves, as written by TexteParametres
  // and accepted by Charger.
  TrackBarNiveauSecurite->setRange(1, 4);
  TrackBarNiveauSecurite->setSingleStep(1);
  TrackBarNiveauSecurite->setPageStep(1);
  TrackBarNiveauSecurite->setTickPosition(QSlider::TicksBelow);
  TrackBarNiveauSecurite->setTickInterval(1);
  // Set before the signal is connected, so this first value triggers nothing. Charger goes back to
  // the same default before each reading.
  TrackBarNiveauSecurite->setValue(3);
  QObject::connect(TrackBarNiveauSecurite, &QSlider::valueChanged, TrackBarNiveauSecurite,
                   [this](int) { ChangerLeNiveauDeSecurite(); });

  // The controls are hidden, not removed. They stay in Listes(), and relay rules found in the text
  // stay in the table and are written back unchanged.
  if (FRelais) {
    LabelautoriserRelais->hide();
    QelStringListSaisissezIPPosteRelais->hide();
    CheckBoxRelaisInterdireClient->hide();
  }

  PanneauControle = new TFichePanneauControleSecuriteClientServeur(PanelVoirLesConnexions);
  // The panel has no access to the security object; its refresh button comes back to the page,
  // which fetches the statistics and hands them over.
  PanneauControle->Rafraichir = [this] { RafraichirPanneau(); };
  PageControlSecurite->OnChange = [this](QObject*) { PageControlSecuriteChange(); };

  // resizeEvent reaches into all the children, so the size is given only once they exist.
  resize(1000, 620);
  // Lowered before the next call, which would otherwise return at once. That call is needed: when
  // the loaded level is 3, the slider does not move, emits no signal, and the level's texts would
  // stay empty. Actualiser comes last because it sets up the notification.
  FConstruction = false;
  ChangerLeNiveauDeSecurite();
  Actualiser();
}

TFicheParametreSecuriteClientServeur::~TFicheParametreSecuriteClientServeur() { FNotificationChangement = nullptr; }

// The order serves only to walk the lists. What a list contains is decided by Tag, not by its
// position here.
std::array<TKrSkinListe*, 4> TFicheParametreSecuriteClientServeur::Listes() const {
  return {QelStringListAdressesPrivilegieesClient, QelStringListAdresseInterditeCLient,
          QelStringListSaisissezIPPosteNet, QelStringListSaisissezIPPosteRelais};
}

void TFicheParametreSecuriteClientServeur::resizeEvent(QResizeEvent* AEvent) {
  TKrSkinFrame::resizeEvent(AEvent);
  const int w = width();
  const int h = height();
  const int m = 6;
  QelPanelTitre->setGeometry(0, 0, w, 30);
  // isVisibleTo tells whether the group would be seen if the page were shown, so the layout is
  // right even before the page appears. For a width of 1000 the tabs get 1000 - 300 - 12 = 688
  // pixels beside the group, and 988 when it is hidden.
  const int largeurNiveau = GroupBoxNiveauSecurite->isVisibleTo(this) ? 300 : 0;
  GroupBoxNiveauSecurite->setGeometry(w - largeurNiveau, 36, std::max(0, largeurNiveau - m), std::min(h - 42, 300));
  PageControlSecurite->setGeometry(m, 36, std::max(100, w - largeurNiveau - 2 * m), std::max(100, h - 42));
  // Goes from the outside in: the tab takes its size from the page control placed just above, this
  // panel from the tab, and the control panel from this one. Another order would copy old
  // rectangles.
  PanelVoirLesConnexions->setGeometry(TabSheetVoirLesConnexions->rect());
  PanneauControle->setGeometry(PanelVoirLesConnexions->rect());

  // First tab: privileged and controlled ranges on the left, the applications' on the right.
  const int hauteurListe = 150;
  // With lists 150 high, this box covers 6 to 186 and the next one starts at 194. The offsets
  // below derive from hauteurListe, so changing it moves the boxes and buttons together.
  GroupBoxPrivilegiees->setGeometry(m, m, 240, hauteurListe + 30);
  QelStringListAdressesPrivilegieesClient->setGeometry(8, 22, 224, hauteurListe);
  GroupBoxAdressesControlees->setGeometry(m, hauteurListe + 44, 240, hauteurListe + 80);
  QelStringListAdresseInterditeCLient->setGeometry(8, 22, 224, hauteurListe);
  RadioButtonadresseinterdiction->move(8, hauteurListe + 28);
  RadioButtonadresseautorisation->move(8, hauteurListe + 50);
  GroupBoxadressevelimarnet->setGeometry(260, m, 260, 2 * hauteurListe + 130);
  LabelautoriserVelimarnet->setGeometry(8, 22, 244, 18);
  QelStringListSaisissezIPPosteNet->setGeometry(8, 42, 224, hauteurListe - 30);
  CheckBoxVelimarNetInterdireClient->move(8, hauteurListe + 16);
  LabelautoriserRelais->setGeometry(8, hauteurListe + 44, 244, 18);
  QelStringListSaisissezIPPosteRelais->setGeometry(8, hauteurListe + 64, 224, hauteurListe - 30);
  CheckBoxRelaisInterdireClient->move(8, 2 * hauteurListe + 38);

  // The level group: the slider with its tick captions, then the level's texts.
  const int lg = GroupBoxNiveauSecurite->width() - 16;
  TrackBarNiveauSecurite->setGeometry(8, 24, lg, 24);
  const std::array<QLabel*, 4> crans{QelPanelTexteNiveauDesactive, QelPanelTexteNiveauFaible, QelPanelTexteNiveauMoyen,
                                     QelPanelTexteNiveauEleve};
  // Multiplies before dividing so that rounding does not add up. With lg = 278 the captions start
  // at 8, 77, 147 and 216; three times the rounded width of 69 would put the last one at 215.
  for (int i = 0; i < 4; ++i) crans[static_cast<size_t>(i)]->setGeometry(8 + i * lg / 4, 50, lg / 4, 18);
  LabelTitreTexteNiveauSecurite->setGeometry(8, 76, lg, 18);
  LabelProtectionDesIdentifiants->setGeometry(8, 98, lg, 54);
  LabeljournalisationSaturation->setGeometry(8, 154, lg, 54);
  LabelLimitationDuNombreDeTentative->setGeometry(8, 210, lg, 54);
}

// --- reading and writing

void TFicheParametreSecuriteClientServeur::Actualiser() {
  // Charger moves the slider and the buttons, and their handlers would write the settings after
  // each step if the callback were still set.
  FNotificationChangement = nullptr;
  QString texte;
  if (FSecurite) FSecurite->GetParametres(texte);
  Charger(texte);
  ConstruireListes();
  FNotificationChangement = [this] { Appliquer(); };
  // The settings can be edited only while the server is stopped; the connections tab stays usable
  // while it runs.
  const bool arrete = !(FServeur && FServeur->EstActif());
  TabSheetTouteConnexion->setEnabled(arrete);
  GroupBoxNiveauSecurite->setEnabled(arrete);
  // Needed here because SurModificationCheckBox, which normally calls it, returns early during
  // loading.
  EtatsSelonGroupe();
  // Comes last, when the page is fully loaded and its callback set, so the box opens over a
  // consistent state.
  if (!FReglesRefusees.isEmpty())
    AfficherMessage(true, LoadResString(ParametreSecurite_RS_ReglesIgnorees) + QStringLiteral("\n") +
                              FReglesRefusees.join(u'\n'),
                    QString(), GB_Information, BM_Ok);
}

void TFicheParametreSecuriteClientServeur::Charger(const QString& ATexte) {
  // The defaults first: a refused text leaves them.
  FTable->Vider();
  // A half-typed range and the rules refused by an earlier reading belong to the old text, so they
  // go with it.
  FReglesRefusees.clear();
  FPremiereAdresse.clear();
  TrackBarNiveauSecurite->setValue(3);
  RadioButtonadresseinterdiction->SetChecked(true);
  GroupBoxadressevelimarnet->SetCBChecked(false);
  CheckBoxVelimarNetInterdireClient->SetChecked(false);
  CheckBoxRelaisInterdireClient->SetChecked(false);

  TParametresSecuriteLus lus;
  try {
    lus = LireTexteParametresSecurite(ATexte);
  } catch (const EConvertError& e) {
    Traceur::TracerChaine(TraceurGlobal(), Format(LoadResString(ParametreSecurite_RS_TexteRefuse_S), {e.Message()}));
    return;
  }
  // A text whose version is not recognised is ignored without a trace, and the defaults set above
  // remain.
  if (!lus.VersionReconnue) return;
  // The level is checked in a pass of its own before anything is applied. A level of 5 at the end
  // of the text thus refuses the rules placed before it as well, and the page is never half
  // filled. The slider alone would not reveal the error: it would quietly limit 5 to 4.
  for (const TElementParametresSecurite& e : lus.Elements)
    if (e.Genre == TElementParametresSecurite::Niveau && (e.Valeur < 1 || e.Valeur > 4)) {
      Traceur::TracerChaine(TraceurGlobal(),
                            Format(LoadResString(ParametreSecurite_RS_TexteRefuse_S), {QString::number(e.Valeur)}));
      return;
    }

  for (const TElementParametresSecurite& e : lus.Elements) {
    switch (e.Genre) {
      case TElementParametresSecurite::Niveau:
        // The slider's signal updates the level's texts through ChangerLeNiveauDeSecurite; nothing
        // is written, as the callback is empty here.
        TrackBarNiveauSecurite->setValue(e.Valeur);
        break;
      // A boolean with another name changes nothing on the page, and TexteParametres will not
      // write it again.
      case TElementParametresSecurite::Booleen:
        // Read as the service applies them.
        if (e.EstBooleen(NomBooleenFiltrageDesApplications))
          GroupBoxadressevelimarnet->SetCBChecked(e.Vrai());
        else if (e.EstBooleen(NomBooleenGererParInterdiction))
          (e.Vrai() ? RadioButtonadresseinterdiction : RadioButtonadresseautorisation)->SetChecked(true);
        break;
      case TElementParametresSecurite::RegleIP: {
        // A rule the service does not apply is not shown as if it were: it is named in a box.
        if (!e.RegleValide) {
          // Kept for the message only. The rule does not enter the table, so the next text written
          // no longer contains it.
          FReglesRefusees.append(e.Texte);
          break;
        }
        TRegle r;
        r.IP1 = e.IPDebut;
        r.IP2 = e.IPFin;
        r.TypeAdresse = e.Privilege;
        r.Interdiction = e.Interdiction;
        (void)FTable->CreerArticle(r);  // a duplicate is refused by the rule index
        // A rule without addresses that carries the client interdiction is not a range but the
        // state of a check box. Its record stays in the table without effect: NumerosListe leaves
        // it out because of its interdiction, and TexteParametres skips it for its empty addresses
        // and writes the check box instead.
        if (r.IP1.isEmpty() && r.IP2.isEmpty() && r.Interdiction == ParametreSecuriteClientServeur_AdresseClient) {
          if (r.TypeAdresse == ParametreSecuriteClientServeur_AdresseServeurHttp)
            CheckBoxVelimarNetInterdireClient->SetChecked(true);
          else if (r.TypeAdresse == ParametreSecuriteClientServeur_AdresseRelais)
            CheckBoxRelaisInterdireClient->SetChecked(true);
        }
        break;
      }
    }
  }
}

// Builds the complete text, never a difference. At level 3, by prohibition and without filtering,
// it begins "version
// 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;". The
// rules follow, then a last ";", so the text ends in ";;". Charger reads this same format, so both
// must change together.
QString TFicheParametreSecuriteClientServeur::TexteParametres() const {
  QString texte = QStringLiteral("version 1.0;NiveauSecurite:%1;BOOLEAN:GererParInterdiction:%2;"
                                 "BOOLEAN:FiltrageDesApplications:%3;")
                      .arg(TrackBarNiveauSecurite->value())
                      .arg(RadioButtonadresseinterdiction->Checked() ? 1 : 0)
                      .arg(GroupBoxadressevelimarnet->CBChecked() ? 1 : 0);
  const QString format = QStringLiteral("IP:%1:%2:%3:%4;");
  // Walks the whole table, not the displayed lists: rules of the management mode that is not
  // selected, and those of disabled or hidden lists, are written too.
  for (const uint32_t n : FTable->IndexType->ListeNumeros()) {
    const TRegle& r = FTable->Enregistrement(n);
    if (r.IP1.isEmpty() || r.IP2.isEmpty()) continue;
    // The four values are replaced in a single arg call, so a "%" inside one of them is not taken
    // for a placeholder.
    texte += format.arg(r.IP1, r.IP2, NomGenre(r.TypeAdresse), NomGenre(r.Interdiction));
  }
  // Written from the check box, whether application filtering is on or off, so the choice survives
  // while the filter is disabled.
  if (CheckBoxVelimarNetInterdireClient->Checked())
    texte += format.arg(QString(), QString(), NomGenre(ParametreSecuriteClientServeur_AdresseServeurHttp),
                        NomGenre(ParametreSecuriteClientServeur_AdresseClient));
  if (CheckBoxRelaisInterdireClient->Checked())
    texte += format.arg(QString(), QString(), NomGenre(ParametreSecuriteClientServeur_AdresseRelais),
                        NomGenre(ParametreSecuriteClientServeur_AdresseClient));
  return texte + u';';
}

void TFicheParametreSecuriteClientServeur::Appliquer() {
  if (FSecurite) FSecurite->SetParametres(TexteParametres());
}

// --- states and handlers

TFicheParametreSecuriteClientServeur::TTextesNiveau TFicheParametreSecuriteClientServeur::TextesNiveau(int ANiveau) {
  // The delays and limits named in these texts are for display only. The page sends nothing but
  // the level number, so editing a text changes no limit.
  const QString protection = LoadResString(ParametreSecurite_RS_Protection) + u' ';
  const QString limitation = LoadResString(ParametreSecurite_RS_Limitation);
  switch (ANiveau) {
    case 1:
      return {LoadResString(ParametreSecurite_RS_TitreDesactive), LoadResString(ParametreSecurite_RS_AucuneProtection),
              LoadResString(ParametreSecurite_RS_AucuneJournalisation),
              LoadResString(ParametreSecurite_RS_AucuneLimitation)};
    case 2:
      return {LoadResString(ParametreSecurite_RS_TitreFaible), protection + LoadResString(ParametreSecurite_RS_Blocage1Min5),
              LoadResString(ParametreSecurite_RS_Journalisation30), limitation + QStringLiteral(" (200)")};
    case 3:
      return {LoadResString(ParametreSecurite_RS_TitreMoyen), protection + LoadResString(ParametreSecurite_RS_Blocage1Min3),
              LoadResString(ParametreSecurite_RS_Journalisation30), limitation + QStringLiteral(" (100)")};
    case 4:
      return {LoadResString(ParametreSecurite_RS_TitreEleve), protection + LoadResString(ParametreSecurite_RS_Blocage5Min3),
              LoadResString(ParametreSecurite_RS_Journalisation10), limitation + QStringLiteral(" (50)")};
    // An unknown level gives empty texts; the slider's range of 1 to 4 keeps the page from getting
    // here.
    default:
      return {};
  }
}

void TFicheParametreSecuriteClientServeur::ChangerLeNiveauDeSecurite() {
  if (FConstruction) return;
  const int niveau = TrackBarNiveauSecurite->value();
  const std::array<QLabel*, 4> crans{QelPanelTexteNiveauDesactive, QelPanelTexteNiveauFaible, QelPanelTexteNiveauMoyen,
                                     QelPanelTexteNiveauEleve};
  for (int i = 0; i < 4; ++i) {
    QLabel* l = crans[static_cast<size_t>(i)];
    QFont f = l->font();
    // The captions are indexed from 0 and the levels from 1: at level 3, the caption at index 2
    // becomes bold.
    f.setBold(i + 1 == niveau);
    l->setFont(f);
  }
  Colorer(QelPanelTexteNiveauDesactive, niveau == 1 ? KRouge : KNoir);
  const TTextesNiveau textes = TextesNiveau(niveau);
  LabelTitreTexteNiveauSecurite->setText(textes.Titre);
  LabelProtectionDesIdentifiants->setText(QStringLiteral("- ") + textes.Identifiants);
  LabeljournalisationSaturation->setText(QStringLiteral("- ") + textes.Journal);
  LabelLimitationDuNombreDeTentative->setText(QStringLiteral("- ") + textes.Limitation);
  // The texts are updated in all cases, but the settings are written only when the user moves the
  // slider, since the callback is empty during loading.
  if (FNotificationChangement) FNotificationChangement();
}

void TFicheParametreSecuriteClientServeur::SurCheckBoxClick() { SurModificationCheckBox(); }

void TFicheParametreSecuriteClientServeur::SurModificationCheckBox() {
  if (FConstruction || !FNotificationChangement) return;  // while loading, Actualiser does the rest
  // Uses the new control states at once. The enabled states and the lists come afterwards, as they
  // affect only the display.
  FNotificationChangement();
  EtatsSelonGroupe();
  // Tag and CouleurListe depend on the buttons just clicked. Going from prohibition to
  // authorisation makes the controlled list show rules of another kind; those it showed before
  // stay in the table and return when the choice is reversed.
  ConstruireListes();
}

// Disables the controls without touching their content, so turning the filter off and on again
// loses no address.
void TFicheParametreSecuriteClientServeur::EtatsSelonGroupe() {
  const bool filtrage = GroupBoxadressevelimarnet->CBChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{QelStringListSaisissezIPPosteNet, QelStringListSaisissezIPPosteRelais,
                                                    CheckBoxVelimarNetInterdireClient, CheckBoxRelaisInterdireClient,
                                                    LabelautoriserVelimarnet, LabelautoriserRelais})
    w->setEnabled(filtrage);
}

// Gives the rule kind a list shows and creates. The controlled list has two, chosen by the radio
// button, so its result must not be kept across a click. A list that is not one of the four gets
// the error value.
int TFicheParametreSecuriteClientServeur::Tag(const TKrSkinListe* AListe) const {
  if (AListe == QelStringListAdressesPrivilegieesClient) return ParametreSecuriteClientServeur_AdressePrivilegiee;
  if (AListe == QelStringListAdresseInterditeCLient)
    return RadioButtonadresseinterdiction->Checked() ? ParametreSecuriteClientServeur_AdresseInderdite
                                                     : ParametreSecuriteClientServeur_AdresseControlee;
  if (AListe == QelStringListSaisissezIPPosteNet) return ParametreSecuriteClientServeur_AdresseServeurHttp;
  if (AListe == QelStringListSaisissezIPPosteRelais) return ParametreSecuriteClientServeur_AdresseRelais;
  return ParametreSecuriteClientServeur_Erreur;
}

TColor TFicheParametreSecuriteClientServeur::CouleurListe(const TKrSkinListe* AListe) const {
  switch (Tag(AListe)) {
    case ParametreSecuriteClientServeur_AdressePrivilegiee:
      return KBleu;
    case ParametreSecuriteClientServeur_AdresseInderdite:
      return KRouge;
    case ParametreSecuriteClientServeur_AdresseControlee:
      return KVert;
    // Covers the two application lists, green while their filter applies and grey while it does
    // not.
    default:
      return GroupBoxadressevelimarnet->CBChecked() ? KVert : KGris;
  }
}

// Returns record numbers in display order: the position in this vector, plus 1, is the rank of the
// row. It is computed again at each call, so there is no stored order to keep in step with the
// table, at the price of a full walk for each cell drawn.
std::vector<uint32_t> TFicheParametreSecuriteClientServeur::NumerosListe(const TKrSkinListe* AListe) const {
  // One filter for counting, walking and deleting: the list's kind, no client interdiction.
  const uint32_t genre = static_cast<uint32_t>(Tag(AListe));
  std::vector<uint32_t> numeros;
  for (const uint32_t n : FTable->IndexType->ListeNumeros()) {
    const TRegle& r = FTable->Enregistrement(n);
    if (r.TypeAdresse == genre && r.Interdiction == ParametreSecuriteClientServeur_Aucune) numeros.push_back(n);
  }
  return numeros;
}

int TFicheParametreSecuriteClientServeur::NombreRegles(const TKrSkinListe* AListe) const {
  return static_cast<int>(NumerosListe(AListe).size());
}

// ARang counts from 1. The result is null outside the list, and otherwise points at the table's
// own record, so it should be used before the table is changed.
const TRegle* TFicheParametreSecuriteClientServeur::RegleDeLigne(const TKrSkinListe* AListe, int ARang) const {
  const std::vector<uint32_t> numeros = NumerosListe(AListe);
  if (ARang < 1 || ARang > static_cast<int>(numeros.size())) return nullptr;
  return &FTable->Enregistrement(numeros[static_cast<size_t>(ARang - 1)]);
}

void TFicheParametreSecuriteClientServeur::ConstruireListes() {
  // Rebuilding drops a range whose first address alone has been typed.
  FPremiereAdresse.clear();
  for (TKrSkinListe* l : Listes()) ConstruireListe(l);
}

void TFicheParametreSecuriteClientServeur::ConstruireListe(TKrSkinListe* AListe) {
  // The returned object is held until the end of the method, so what it restores on release comes
  // after the columns and rows are back in place.
  const IPtr<IRestaurationVisibilite> visibilite = AListe->SupprimerColonnes(true);
  // Only this column has a drawing for the creation row, because only the first address can be
  // waiting there while the second is typed.
  AListe->AjouterColonne(KColIp1, 100, QString(), &Editer, &DessinerCellule, &DessinerCelluleCreation, &DessinerTitre);
  AListe->AjouterColonne(KColIp2, 100, QString(), &Editer, &DessinerCellule, nullptr, &DessinerTitre);
  AListe->SetColCount(2);
  // Three rules give five rows: two fixed ones, then the rules on rows 2 to 4.
  AListe->Liste()->SetRowCount(NombreRegles(AListe) + 2);
  AListe->Liste()->InvaliderListe();
}

// The lists need no current record: DessinerCellule finds its rule from the row number, so both
// navigation callbacks simply accept.
bool TFicheParametreSecuriteClientServeur::SurAccederAuPremier(TKrSkinListe*, const TListCoord&) { return true; }

bool TFicheParametreSecuriteClientServeur::SurAvancer(TKrSkinListe*, const TListCoord&) { return true; }

// Adds no rule itself, as SaisirAdresse does that; it writes the present settings and accepts.
bool TFicheParametreSecuriteClientServeur::SurCreation(TKrSkinListe*) {
  if (FNotificationChangement) FNotificationChangement();
  return true;
}

void TFicheParametreSecuriteClientServeur::SurSuppression(TKrSkinListe* AListe) {
  if (!AListe) return;
  const int rang = AListe->Liste()->LigneSelectionnee(1);
  // Built with the same filter as the display, so the rank points at the rule the user sees. A
  // rank outside the list deletes nothing, but the lists are still rebuilt and the settings
  // written.
  const std::vector<uint32_t> numeros = NumerosListe(AListe);
  if (rang >= 1 && rang <= static_cast<int>(numeros.size()))
    FTable->SupprimerArticle(numeros[static_cast<size_t>(rang - 1)]);
  // Cleared before rebuilding, because the rows below the deleted one move up and the old
  // selection would mark another rule.
  AListe->Liste()->ViderSelection();
  ConstruireListes();
  if (FNotificationChangement) FNotificationChangement();
}

void TFicheParametreSecuriteClientServeur::SaisirAdresse(TKrSkinListe* AListe, int ACol, int ARow) {
  if (!AListe) return;
  TQelStringList* liste = AListe->Liste();
  // The column is recognised by name, not by position. ACol counts from 0 and the lookup from 1,
  // hence the + 1 here and the - 1 when the second column is located below.
  const bool premiere = liste->NomColonneAffichee(ACol + 1) != KColIp2;
  // The second field opens with the first address already in it, so a range of one address needs
  // only a confirmation.
  QString texte = premiere ? QString() : FPremiereAdresse;
  uint8_t touche = 0;
  if (!SaisirChaineDansCellule(liste, ACol, ARow, KLongueurAdresse, false, true, &ToucheFinSaisieEntreeTab, touche,
                               texte))
    return;
  // Typed addresses are decimal: "010.000.000.001" is 10.0.0.1, and a form that is not four
  // decimal parts is refused rather than read as another address.
  const auto lue = TIPAddress::ParseSaisie(texte);
  if (!lue) {
    // An invalid second address also discards the first, so the range has to be typed again from
    // its start.
    FPremiereAdresse.clear();
    AfficherMessage(true, LoadResString(ParametreSecurite_RS_AdresseInvalide), QString(), GB_Information, BM_Ok);
    liste->InvaliderListe();
    return;
  }
  const QString adresse = lue->ToString();
  if (premiere) {
    FPremiereAdresse = adresse;
    // Redraws before the second entry so that the creation row shows the address just accepted.
    liste->InvaliderListe();
    const int suivante = liste->PositionAffichageColonne(liste->NumeroColonneParNom(KColIp2)) - 1;
    SaisirAdresse(AListe, suivante, ARow);
    return;
  }
  if (FPremiereAdresse.isEmpty()) return;  // no first address: the range has no start
  TRegle r;
  // Copied into the rule before FPremiereAdresse is cleared; clearing it ahead of the duplicate
  // test means a refused range leaves nothing waiting.
  r.IP1 = FPremiereAdresse;
  r.IP2 = adresse;
  r.TypeAdresse = static_cast<uint32_t>(Tag(AListe));
  r.Interdiction = ParametreSecuriteClientServeur_Aucune;
  FPremiereAdresse.clear();
  // A duplicate range is refused by the rule index: nothing changes, and the box says so.
  if (FTable->IndexRegle->ChercherNumero(r) != 0 || FTable->CreerArticle(r) == 0) {
    liste->InvaliderListe();
    AfficherMessage(true, LoadResString(ParametreSecurite_RS_PlageExistante), QString(), GB_Information, BM_Ok);
    return;
  }
  // The new rule takes its place in the index order, so the lists are rebuilt before the settings
  // are written.
  ConstruireListes();
  if (FNotificationChangement) FNotificationChangement();
}

void TFicheParametreSecuriteClientServeur::PageControlSecuriteChange() {
  const bool connexions = PageControlSecurite->ActivePageIndex() == 1;
  GroupBoxNiveauSecurite->setVisible(!connexions);
  QelPanelTitre->SetBoutonAide(!connexions);
  if (connexions) {
    // Given before the panel is filled, so that its reminder shows the slider's present level.
    PanneauControle->SetNiveauSecurite(TrackBarNiveauSecurite->value());
    RafraichirPanneau();
  }
  if (width() > 0 && height() > 0) {
    // Showing or hiding the level group leaves the page's own size unchanged, so Qt sends no
    // resize event; the layout is run by hand to give the tabs the freed width or take it back.
    QResizeEvent e(size(), size());
    resizeEvent(&e);
  }
}

// Without a security object the string stays empty and is still passed on, which clears what the
// panel showed before.
void TFicheParametreSecuriteClientServeur::RafraichirPanneau() {
  QString informations;
  if (FSecurite) FSecurite->GetStatistiques(informations);
  PanneauControle->AfficherInformations(informations);
}

// --- drawing and editing

void TFicheParametreSecuriteClientServeur::DessinerTitre(TQelCustomAbstractList* Sender, int Col, int Row,
                                                          QRect& Rect, TListQelDrawState) {
  auto* liste = dynamic_cast<TQelStringList*>(Sender);
  QPainter* p = Sender ? Sender->Canvas() : nullptr;
  // There are two fixed rows but only row 0 carries a title; the other is left alone.
  if (!liste || !p || Row != 0) return;
  const bool premiere = liste->NomColonneAffichee(Col + 1) != KColIp2;
  QFont f = p->font();
  f.setBold(true);
  p->setFont(f);
  DessinerTexteRectangle(*p, Rect, LoadResString(premiere ? ParametreSecurite_RS_De : ParametreSecurite_RS_A),
                         Qt::AlignHCenter | Qt::AlignVCenter);
}

void TFicheParametreSecuriteClientServeur::DessinerCellule(TQelCustomAbstractList* Sender, int Col, int Row,
                                                            QRect& Rect, TListQelDrawState) {
  auto* liste = dynamic_cast<TQelStringList*>(Sender);
  QPainter* p = Sender ? Sender->Canvas() : nullptr;
  TKrSkinListe* skin = nullptr;
  TFicheParametreSecuriteClientServeur* page = PageDe(Sender, &skin);
  if (!liste || !p || !page || !skin) return;
  // Turns a grid row into a rank from 1: with two fixed rows, row 2 gives 2 - 2 + 1 = 1, the first
  // rule.
  const TRegle* r = page->RegleDeLigne(skin, Row - liste->FixedRows() + 1);
  if (!r) return;
  const bool premiere = liste->NomColonneAffichee(Col + 1) != KColIp2;
  QFont f = p->font();
  f.setBold(true);
  p->setFont(f);
  p->setPen(VersQColor(page->CouleurListe(skin)));
  DessinerTexteRectangle(*p, Rect.adjusted(2, 0, 0, 0), premiere ? r->IP1 : r->IP2, Qt::AlignLeft | Qt::AlignVCenter);
}

void TFicheParametreSecuriteClientServeur::DessinerCelluleCreation(TQelCustomAbstractList* Sender, int, int,
                                                                    QRect& Rect, TListQelDrawState) {
  QPainter* p = Sender ? Sender->Canvas() : nullptr;
  TKrSkinListe* skin = nullptr;
  TFicheParametreSecuriteClientServeur* page = PageDe(Sender, &skin);
  // Draws only while a first address is waiting for its second; at other times the creation cell
  // stays empty.
  if (!p || !page || page->PremiereAdresseEnCours().isEmpty()) return;
  DessinerTexteRectangle(*p, Rect.adjusted(2, 0, 0, 0), page->PremiereAdresseEnCours(),
                         Qt::AlignLeft | Qt::AlignVCenter);
}

void TFicheParametreSecuriteClientServeur::Editer(TQelCustomAbstractList* Sender, int Col, int Row, int&,
                                                  bool& ContinuerEdition) {
  // The entry takes place entirely inside SaisirAdresse, so the list is told at the outset not to
  // go on with an edit of its own, including when no page is found.
  ContinuerEdition = false;
  TKrSkinListe* skin = nullptr;
  TFicheParametreSecuriteClientServeur* page = PageDe(Sender, &skin);
  if (!page) return;
  // Nothing an input or an application raises leaves the edit procedure: it is traced.
  try {
    page->SaisirAdresse(skin, Col, Row);
  } catch (const std::exception& e) {
    Traceur::TracerChaine(TraceurGlobal(), Format(LoadResString(ParametreSecurite_RS_TexteRefuse_S),
                                                  {QString::fromUtf8(e.what())}));
  }
}
