/*
 * Turns a settings text into the running limits of a black list and a presence limiter, and
 * appends what they hold to a daily HTML log. The text is parsed whole into elements, then stored,
 * then applied: elements update members and the attached objects, and the level tables are pushed
 * once every element is in. Loading only fills the stored text and the two modes, so SetParametres
 * or Recharger must run before the text takes effect. The level also decides whether the log timer
 * runs and how often. Both attached objects are optional, and settings are kept without them.
 */
#include "communication/security/ParametreSecuriteClientServeur.h"

#include <QDate>
#include <array>
#include <cstring>
#include <limits>

#include "foundation/application/InfosApplication.h"
#include "foundation/io/FichierEnAjout.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/EchappementHtml.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"
#include "foundation/time/Horloge.h"
#include "foundation/xml/XMLUtils.h"

namespace {

const QString NomSection = QStringLiteral("PARAMETRESSECURITECLIENTSERVEUR");
const QString NoeudTousParametres = QStringLiteral("TOUSPARAMETRES");
const QString NoeudModePasDeBlacklistage = QStringLiteral("MODEPASDEBLACKLISTAGE");
const QString NoeudModeMachine = QStringLiteral("MODEMACHINE");
const QString Version10 = QStringLiteral("version 1.0");
const QString CleNiveau = QStringLiteral("NiveauSecurite");
const QString CleBooleen = QStringLiteral("BOOLEAN");
const QString CleIP = QStringLiteral("IP");
const QString NomGererParInterdiction = NomBooleenGererParInterdiction.toString();
const QString NomFiltrageDesApplications = NomBooleenFiltrageDesApplications.toString();
const QString FinDeLigne = QStringLiteral("\r\n");

// A TDateTime counts days, so a second is 1/86400 and delays are built as multiples of it.
constexpr TDateTime Seconde = 1.0 / 86400;
constexpr TDateTime Minute = 60 * Seconde;

// The black-list values of levels 2, 3 and 4 (index level - 2).
struct TValeursNiveau {
  TDateTime DelaiSortieIP;
  TDateTime DelaiSortieMachine;
  TDateTime DelaiPermanence;
  uint32_t LimiteEntrees;
  uint32_t LimiteMachine;
  uint32_t ValeurSortie;
  uint32_t MalusConnexion;  // also IdentificationMachine's penalty and Authentification's bonus
};
// Level 3 reads index 1: machine limit 300, exit value 200, connection penalty 20. The first
// column, the address delay, lasts only in machine mode; otherwise AppliquerNiveauBlackListage
// copies the machine delay over it.
constexpr std::array<TValeursNiveau, 3> ValeursNiveaux = {{
    {Minute + 59 * Seconde, 59 * Seconde, 31 * Minute, 1000, 500, 300, 5},
    {Minute + 59 * Seconde, 59 * Seconde, 31 * Minute, 1000, 300, 200, 20},
    {10 * Minute, 5 * Minute, 11 * Minute, 500, 300, 200, 20},
}};

// The presence limiter's values per level (index level - 1): per second, delay in seconds.
constexpr std::array<std::array<uint32_t, 2>, 4> ValeursPresence = {{{1000, 0}, {200, 5}, {100, 20}, {50, 30}}};

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, then caps the result. 300 by 10
// gives 3000, while 500000000 by 10 gives 4294967295 instead of a small wrapped limit.
uint32_t MultiplierBorne(uint32_t a, uint32_t b) {
  const uint64_t p = static_cast<uint64_t>(a) * b;
  return p > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(p);
}

// strerror may reuse its buffer at the next call, so the text is copied into a QString at once.
QString TexteErreurSysteme(int aErreur) { return QString::fromLocal8Bit(std::strerror(aErreur)); }

// The log's own message for what the io helpers report; never returns.
[[noreturn]] void LeverErreurJournal(const TResultatFichierEnAjout& aResultat, const QString& aChemin) {
  const QString systeme = TexteErreurSysteme(aResultat.CodeSysteme);
  switch (aResultat.Erreur) {
    case TErreurFichierEnAjout::LienSymbolique:
      throw EInOutError(Format(LoadResString(ParametreSecuriteClientServeur_RS_LienSymbolique_S), {aChemin}));
    case TErreurFichierEnAjout::CreationDossier:
      throw EInOutError(
          Format(LoadResString(ParametreSecuriteClientServeur_RS_CreationImpossible_SS), {aChemin, systeme}));
    case TErreurFichierEnAjout::Ouverture:
      throw EInOutError(
          Format(LoadResString(ParametreSecuriteClientServeur_RS_OuvertureImpossible_SS), {aChemin, systeme}));
    case TErreurFichierEnAjout::Occupe:
      throw EInOutError(Format(LoadResString(ParametreSecuriteClientServeur_RS_FichierOccupe_S), {aChemin}));
    // These leave the switch for the general write message below, so the function throws whatever
    // the error value is and keeps its noreturn promise.
    case TErreurFichierEnAjout::Ecriture:
    case TErreurFichierEnAjout::Aucune:
      break;
  }
  throw EInOutError(Format(LoadResString(ParametreSecuriteClientServeur_RS_EcritureImpossible_SS), {aChemin, systeme}));
}

// Creates the log's folder when missing (0750); refuses a symbolic link or anything that is not a folder.
void CreerDossier(const QString& aDossier) {
  if (const TResultatFichierEnAjout r = CreerDossierSansLien(aDossier, 0750); !r) LeverErreurJournal(r, aDossier);
}

// Produces only the top of the page. BODY is left open because later blocks are appended after it,
// so this text belongs at the start of an empty file and nowhere else.
QString EnteteJournal(const QDate& aJour) {
  const QString police = QStringLiteral("font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px;");
  const QString noir = QStringLiteral("1px solid black");
  const QString gris = QStringLiteral("1px solid grey");
  const QString basGris = QStringLiteral("border-bottom: 1px solid #999999; ");
  const QStringList styles = {
      QStringLiteral(".body {") + police + u'}',
      QStringLiteral(".titre {border-left: %1; border-top: %1; border-bottom: %1; ").arg(noir) + police + u'}',
      QStringLiteral(".titreborddroit {border-left: %1; border-top: %1; border-right: %1; border-bottom: %1; ")
              .arg(noir) +
          police + u'}',
      QStringLiteral(".contenu {") + basGris + QStringLiteral("border-left: %1; ").arg(gris) + police + u'}',
      QStringLiteral(".contenubordgauche {") + basGris + QStringLiteral("border-left: %1; ").arg(noir) + police +
          u'}',
      QStringLiteral(".contenuborddroit {") + basGris +
          QStringLiteral("border-left: %1; border-right: %2; ").arg(gris, noir) + police + u'}',
  };
  // U+FEFF becomes the bytes EF BB BF once the text is converted to UTF-8, which marks the file's
  // encoding. It has to be the first character of the file.
  QStringList lignes = {QString(QChar(0xFEFF)) + QStringLiteral("<HTML>"), QStringLiteral("<head>"),
                        QStringLiteral(" <style>")};
  lignes += styles;
  lignes += {QStringLiteral("</style>"), QStringLiteral("</head>"), QStringLiteral("<BODY class=body>"),
             Format(LoadResString(ParametreSecuriteClientServeur_RS_EnteteJournal_S),
                    {aJour.toString(QStringLiteral("yyyy-MM-dd"))})};
  return lignes.join(FinDeLigne) + FinDeLigne;
}

}  // namespace

// --- settings text ---

TypeParametreSecuriteClientServeur GenreParametreSecuriteDepuisNom(const QString& aNom) {
  // The position of a name is cast straight to the enumeration, so the enumerators must run from 0
  // without gaps. Case is ignored, and an unknown name gives the error value rather than an
  // exception.
  const auto noms = TypeInfo<TypeParametreSecuriteClientServeur>()->ValeursEnumeration();
  for (size_t i = 0; i < noms.size(); ++i)
    if (aNom.compare(QLatin1String(noms[i]), Qt::CaseInsensitive) == 0)
      return static_cast<TypeParametreSecuriteClientServeur>(i);
  return ParametreSecuriteClientServeur_Erreur;
}

namespace {
// The two addresses of a rule, in dotted decimal form: both typed addresses, or both empty for
// a client interdiction of the web-publication servers or of the relays (the only rules
// without addresses the screens write). False, the addresses left empty, for anything else.
bool LireAdressesRegle(const QString& aDebut, const QString& aFin, TElementParametresSecurite& aElement) {
  // Privilege and Interdiction are read here, so the caller must have filled them in before the
  // call.
  if (aDebut.isEmpty() && aFin.isEmpty())
    return aElement.Interdiction == ParametreSecuriteClientServeur_AdresseClient &&
           (aElement.Privilege == ParametreSecuriteClientServeur_AdresseServeurHttp ||
            aElement.Privilege == ParametreSecuriteClientServeur_AdresseRelais);
  const auto debut = TIPAddress::ParseSaisie(aDebut);
  const auto fin = TIPAddress::ParseSaisie(aFin);
  if (!debut || !fin) return false;
  // Written only once both addresses have parsed, so a bad end address cannot leave half a range
  // behind. The text is produced again from the parsed value, which gives differently typed forms
  // one spelling.
  aElement.IPDebut = debut->ToString();
  aElement.IPFin = fin->ToString();
  return true;
}
}  // namespace

// Splits the text on semicolons and each part on colons, without touching any running setting. The
// initial text, for instance, gives three elements: the level with 3, then two booleans with 1 and
// 0. A number that does not convert throws out of the function, so the caller receives the whole
// list or nothing.
TParametresSecuriteLus LireTexteParametresSecurite(const QString& aTexte) {
  TParametresSecuriteLus lus;
  const QStringList elements = aTexte.split(u';');
  // Splitting an empty text still gives one empty part, so first() is valid and such a text ends
  // here. An unknown heading is not an error: the caller gets no elements and VersionReconnue
  // unset.
  if (elements.first() != Version10) return lus;
  lus.VersionReconnue = true;
  for (qsizetype i = 1; i < elements.size(); ++i) {
    const QString& element = elements[i];
    // The final semicolon leaves an empty part, which ends the reading. An empty part in the
    // middle does the same, so what follows two semicolons in a row is not read.
    if (element.isEmpty()) break;
    const QStringList champs = element.split(u':');
    const QString& cle = champs.first();
    TElementParametresSecurite e;
    if (cle == CleNiveau) {
      e.Genre = TElementParametresSecurite::Niveau;
      // value() returns an empty string for a field that is absent, where indexing the list would
      // go out of bounds.
      e.Valeur = EntierDecimal(champs.value(1));
    } else if (cle == CleBooleen) {
      e.Genre = TElementParametresSecurite::Booleen;
      e.Nom = champs.value(1);
      e.Valeur = EntierDecimal(champs.value(2));
    } else if (cle == CleIP) {
      e.Genre = TElementParametresSecurite::RegleIP;
      e.Texte = element;
      // An IP element holds the start address, end address, privilege and interdiction in fields 1
      // to 4. The last two are converted first because the test for a rule without addresses
      // depends on them.
      e.Privilege = GenreParametreSecuriteDepuisNom(champs.value(3));
      e.Interdiction = GenreParametreSecuriteDepuisNom(champs.value(4));
      e.RegleValide = LireAdressesRegle(champs.value(1), champs.value(2), e);
    } else {
      // Unknown keys are skipped, so one foreign element does not make the remaining settings
      // unreadable.
      continue;
    }
    lus.Elements.push_back(std::move(e));
  }
  return lus;
}

// A level outside 1 to 4 gives a null string, not an exception.
QString NomNiveauSecurite(int32_t aNiveau) {
  switch (aNiveau) {
    case 1: return LoadResString(ParametreSecuriteClientServeur_RS_NiveauDesactive);
    case 2: return LoadResString(ParametreSecuriteClientServeur_RS_NiveauFaible);
    case 3: return LoadResString(ParametreSecuriteClientServeur_RS_NiveauMoyen);
    case 4: return LoadResString(ParametreSecuriteClientServeur_RS_NiveauEleve);
    default: return {};
  }
}

// --- TParametreSecuriteClientServeur ---

TParametreSecuriteClientServeur::TParametreSecuriteClientServeur(
    const IPtr<IPersistanceParametresApplicatif>& aPersistance)
    : TObjetInterfacable(true), Persistance(aPersistance), Parametres(ParametresInitiaux()) {
  TimerJournal.SurEcheance.Add(this, &TParametreSecuriteClientServeur::SurTimerJournal);
  // Parametres already holds the initial text, so a section that is absent or of another version
  // still leaves readable settings. The loaded text is only kept at this point; the level,
  // booleans and address rules in it are not applied yet.
  ChargerSection();
}

// Stopped while the object is still whole, so that no tick can call into members being destroyed.
TParametreSecuriteClientServeur::~TParametreSecuriteClientServeur() { TimerJournal.Arreter(); }

// This is also the fallback when a stored text cannot be read, so it must itself always parse. The
// keys are spelled out here and must stay equal to the constants that LireTexteParametresSecurite
// and AppliquerElement compare with.
QString TParametreSecuriteClientServeur::ParametresInitiaux() {
  return Version10 + QStringLiteral(";NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;"
                                    "BOOLEAN:FiltrageDesApplications:0;");
}

// Rebuilds a text from the members instead of returning Parametres. Address rules are not written,
// so this result cannot stand in for a text that contains some.
QString TParametreSecuriteClientServeur::EcrireParametres() const {
  return Version10 + u';' + CleNiveau + u':' + QString::number(NiveauSecurite) + u';' + CleBooleen + u':' +
         NomGererParInterdiction + u':' + (GererParInterdiction ? u'1' : u'0') + u';' + CleBooleen + u':' +
         NomFiltrageDesApplications + u':' + (FiltrageDesApplications ? u'1' : u'0') + u';';
}

// Either pointer may be null, since each Appliquer method returns early without its object. What
// is pushed comes from the members; address rules and the log timer are handled by SetParametres.
void TParametreSecuriteClientServeur::Initialiser(TClassBlackListageClientServeur* aBlackListage,
                                                  TClassLimitationDemandeDePresence* aLimitation) {
  BlackListage = aBlackListage;
  Limitation = aLimitation;
  AppliquerNiveauBlackListage();
  AppliquerNiveauPresence();
}

// Goes through SetParametres so that the reloaded text is parsed, the former address rules are
// cleared and the timer follows the level. The section is saved again as a side effect. The
// argument is the member itself, which is harmless because assigning a QString to itself changes
// nothing.
void TParametreSecuriteClientServeur::Recharger() {
  ChargerSection();
  SetParametres(Parametres);
}

void TParametreSecuriteClientServeur::ChargerSection() {
  if (!Persistance) return;
  QDomElement section;
  bool depuisCopie = false;
  int version = 0;
  if (!Persistance->ChercherSection(NomSection, section, depuisCopie, version)) return;
  // The values of a section with another version are not read, and the members keep what they had.
  if (version == VersionSection) {
    if (NoeudExiste(section, NoeudTousParametres)) {
      const QString texte = LireChaineNoeud(section, NoeudTousParametres, {});
      try {
        (void)LireTexteParametresSecurite(texte);
        // Reached only if the trial reading did not throw; its result is dropped because
        // SetParametres parses the text again when applying it.
        Parametres = texte;
      } catch (const EConvertError& e) {
        // A text stored by an earlier program (or edited by hand) that cannot be read: the
        // initial settings run instead of failing every start.
        Parametres = ParametresInitiaux();
        const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements();
        // Recharger can meet the same unreadable text again and again. Comparing it with the last
        // one keeps the journal from repeating the entry until the text changes.
        if (journaux && texte != FTexteIllisibleJournalise)
          journaux->AjouterEvenement(
              LoadResString(BlackListageClientServeur_RS_CategorieSecurite),
              LoadResString(I_JournalEvenements_RS_PrioriteErreur),
              LoadResString(ParametreSecuriteClientServeur_RS_ParametresIllisibles),
              Format(LoadResString(ParametreSecuriteClientServeur_RS_DetailParametresIllisibles_SS),
                     {e.Message(), texte}),
              1);
        FTexteIllisibleJournalise = texte;
      }
    }
    if (NoeudExiste(section, NoeudModePasDeBlacklistage))
      ModePasDeBlacklistage = LireBooleenNoeud(section, NoeudModePasDeBlacklistage, ModePasDeBlacklistage);
    // Must stay the last value read: SetModeMachine saves the whole section, and would overwrite
    // the stored text and the other mode with their old values if these were not loaded yet. The
    // setter is used rather than an assignment so that an attached black list is emptied and its
    // limits are worked out again.
    if (NoeudExiste(section, NoeudModeMachine))
      SetModeMachine(LireBooleenNoeud(section, NoeudModeMachine, ModeMachine));
  }
  // Outside the version test, so a section reported as coming from a copy is written at the
  // current version even when its values were not read.
  if (depuisCopie) EnregistrerSection();
}

// Saves the three values together, so a setter for one of them also writes the other two as they
// stand in memory.
void TParametreSecuriteClientServeur::EnregistrerSection() {
  if (!Persistance) return;
  const QDomElement section = Persistance->ObtenirSection(NomSection, VersionSection, true);
  AjouterNoeudTexte(section, NoeudTousParametres, Parametres);
  AjouterNoeudBooleen(section, NoeudModePasDeBlacklistage, ModePasDeBlacklistage);
  AjouterNoeudBooleen(section, NoeudModeMachine, ModeMachine);
  (void)Persistance->Enregistrer();  // a failed save is reported by the settings file itself
}

void TParametreSecuriteClientServeur::SetParametres(const QString& aParametres) {
  // Read whole first: a text that cannot be read is neither stored nor applied.
  const TParametresSecuriteLus lus = LireTexteParametresSecurite(aParametres);
  Parametres = aParametres;
  EnregistrerSection();
  // Rules are added one by one below, so the old ones go first; otherwise a rule deleted from the
  // text would stay in force. This also runs for an unrecognised version, which therefore leaves
  // no address rule from the text.
  if (BlackListage) BlackListage->EffacerIP();
  if (lus.VersionReconnue) {
    for (const TElementParametresSecurite& e : lus.Elements) AppliquerElement(e);
    // Pushed after the loop because it copies the level and both booleans, which may come in any
    // order in the text. Pushing per element would also repeat the thousandfold increase of the
    // limits at level 1.
    AppliquerNiveauBlackListage();
    AppliquerNiveauPresence();
  }
  // Outside the version test: with an unrecognised text the timer simply follows the level already
  // held.
  ActualiserTimerJournal();
}

void TParametreSecuriteClientServeur::AppliquerElement(const TElementParametresSecurite& aElement) {
  switch (aElement.Genre) {
    case TElementParametresSecurite::Niveau:
      // Stored without a range check, so each use of the level as a table index must test its
      // bounds first, as the Appliquer methods do.
      NiveauSecurite = aElement.Valeur;
      AppliquerNiveauPresence();
      break;
    case TElementParametresSecurite::Booleen: {
      const bool valeur = aElement.Vrai();
      if (aElement.EstBooleen(NomGererParInterdiction)) {
        GererParInterdiction = valeur;
        // Set on the black list at once, not only in the member, so the flag already has its new
        // value when later IP elements of the same text are applied.
        if (BlackListage) BlackListage->GererParInterdiction = valeur;
      } else if (aElement.EstBooleen(NomFiltrageDesApplications)) {
        FiltrageDesApplications = valeur;
        if (BlackListage) BlackListage->FiltrageDesApplications = valeur;
      }
      break;
    }
    case TElementParametresSecurite::RegleIP:
      // A rule whose addresses do not read is not applied as another range.
      if (!BlackListage || !aElement.RegleValide) break;
      // A valid rule has both addresses or neither. With addresses it is a range receiving a
      // privilege, and Interdiction is not used; without them it forbids one kind of application
      // to another.
      if (!aElement.IPDebut.isEmpty() || !aElement.IPFin.isEmpty())
        BlackListage->AutorisationPlageIP(aElement.IPDebut, aElement.IPFin, aElement.Privilege);
      else
        BlackListage->InterdictionApplication(aElement.Privilege, aElement.Interdiction);
      break;
  }
}

// Works the black list's values out again from the members. The order matters: the table sets the
// machine limit, the address limit is derived from it, and only then are both raised for the mode
// without black-listing. Call it after changing the level, a flag or a mode.
void TParametreSecuriteClientServeur::AppliquerNiveauBlackListage() {
  if (!BlackListage) return;
  TClassBlackListageClientServeur& b = *BlackListage;
  constexpr int IP = TClassBlackListageClientServeur::IndexIP;
  constexpr int Machine = TClassBlackListageClientServeur::IndexMachine;
  b.BLackListageUniquementParIP = !ModeMachine;
  b.ModePasDeBlacklistage = ModePasDeBlacklistage;
  b.GererParInterdiction = GererParInterdiction;
  b.FiltrageDesApplications = FiltrageDesApplications;

  if (NiveauSecurite == 1) {
    // Level 1 sets just the switch and this duration. Limits, exit delays and event scores keep
    // the values they had before.
    b.DesactiverLaBlackListe = true;
    b.DelaiDePermanenceDansLaBlackListe = 59 * Minute;
  } else if (NiveauSecurite >= 2 && NiveauSecurite <= 4) {
    const TValeursNiveau& v = ValeursNiveaux[static_cast<size_t>(NiveauSecurite - 2)];
    b.DesactiverLaBlackListe = false;
    b.DelaiSortieBlackList[IP] = v.DelaiSortieIP;
    b.DelaiSortieBlackList[Machine] = v.DelaiSortieMachine;
    b.DelaiDePermanenceDansLaBlackListe = v.DelaiPermanence;
    b.LimiteNombreEnregistrementBlackList = v.LimiteEntrees;
    // The last two arguments are the penalty and the bonus. At level 2 Connexion has a penalty of
    // 5 and Authentification a bonus of 5; at levels 3 and 4 both are 20, so one successful
    // authentication can offset one connection.
    b.DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementConnexion), false, true,
                        v.MalusConnexion, 0);
    b.DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementIdentificationMachine), true, false,
                        v.MalusConnexion, 0);
    b.DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementIdentification), true, true, 100, 0);
    b.DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementAuthentification), true, true, 100,
                        v.MalusConnexion);
    // This penalty is at least the machine limit of every level in the table: it equals the 500 of
    // level 2 and exceeds the 300 of levels 3 and 4.
    b.DeclarerEvenement(LoadResString(ParametreSecuriteClientServeur_RS_EvenementEchangeDonnees), true, true, 500,
                        0);
    // Only the machine limit comes from the table; both branches further down derive the address
    // limit from it.
    b.LimiteBlackListage[Machine] = v.LimiteMachine;
    b.ValeurSortieBlacklistage[IP] = v.ValeurSortie;
    b.ValeurSortieBlacklistage[Machine] = v.ValeurSortie;
  }

  // When only addresses are scored, they take over the stricter machine values. At level 4 the
  // address exit delay thus drops from 10 minutes to 5, and its limit is 300.
  if (b.BLackListageUniquementParIP) {
    b.LimiteBlackListage[IP] = b.LimiteBlackListage[Machine];
    b.DelaiSortieBlackList[IP] = b.DelaiSortieBlackList[Machine];
    b.ValeurSortieBlacklistage[IP] = b.ValeurSortieBlacklistage[Machine];
  } else {
    // In machine mode the address limit is 5000 at level 2 and 3000 at levels 3 and 4. It must be
    // derived before the machine limit is raised below, or the factor of 1000 would count twice.
    b.LimiteBlackListage[IP] = MultiplierBorne(b.LimiteBlackListage[Machine], 10);
  }
  // At level 3 this turns 300 into 300000 for the machine, and 3000 into 3000000 for the address
  // in machine mode. At levels 2 to 4 repeated calls give the same result, because the table
  // resets the machine limit each time.
  if (ModePasDeBlacklistage) {
    // Bounded: at level 1 the machine limit is not set again, so it grows at each application.
    b.LimiteBlackListage[Machine] = MultiplierBorne(b.LimiteBlackListage[Machine], 1000);
    b.LimiteBlackListage[IP] = MultiplierBorne(b.LimiteBlackListage[IP], 1000);
  }
}

void TParametreSecuriteClientServeur::AppliquerNiveauPresence() {
  if (!Limitation || NiveauSecurite < 1 || NiveauSecurite > 4) return;
  // Level 3 reads index 2: at most 100 presence signals per second, then a delay of 20 seconds.
  // The test above keeps the index between 0 and 3.
  const auto& v = ValeursPresence[static_cast<size_t>(NiveauSecurite - 1)];
  Limitation->SetNombreSignalerPresenceParSecondeMaximum(v[0]);
  Limitation->SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(v[1]);
}

void TParametreSecuriteClientServeur::ActualiserTimerJournal() {
  // Level 1, like any value outside the table, stops the log.
  if (NiveauSecurite < 2 || NiveauSecurite > 4) {
    TimerJournal.Arreter();
    return;
  }
  const int64_t intervalle = NiveauSecurite == 4 ? IntervalleJournalNiveauEleve : IntervalleJournal;
  // A timer already running at the right interval is left alone; restarting it at each save of the
  // settings would keep pushing the next log entry back.
  if (!TimerJournal.Active() || TimerJournal.Intervalle() != intervalle) TimerJournal.Demarrer(intervalle, true);
}

void TParametreSecuriteClientServeur::SetModePasDeBlacklistage(bool aValeur) {
  // Changed before the limits are worked out, because AppliquerNiveauBlackListage reads this
  // member to decide on the factor of 1000.
  ModePasDeBlacklistage = aValeur;
  if (BlackListage) {
    BlackListage->EffacerBlacklist();
    AppliquerNiveauBlackListage();
  }
  EnregistrerSection();
}

void TParametreSecuriteClientServeur::SetModeMachine(bool aValeur) {
  ModeMachine = aValeur;
  if (BlackListage) {
    // The entries were scored under the other mode and its limits, so they are dropped before the
    // new limits are set.
    BlackListage->EffacerBlacklist();
    AppliquerNiveauBlackListage();
  }
  EnregistrerSection();
}

QStringList TParametreSecuriteClientServeur::PostesConnectes() {
  // Without a provider the list is empty, so callers can loop over it without a test.
  return FPostesConnectes ? FPostesConnectes->PostesConnectesIdentifies() : QStringList();
}

void TParametreSecuriteClientServeur::GetStatistiques(QString& aStatistiques) {
  QString blackListe;
  if (BlackListage) BlackListage->ProduireChainePourAffichageBlackListIP(blackListe);
  QString saturations;
  if (Limitation) Limitation->ProduireChainePourAffichageEvenementLimitationDemandeDePresence(saturations);
  QString postes;
  // A semicolon ends each machine and a question mark separates the sections, and the text comes
  // from the peer; it therefore passes through ChampTexteStatistiques before being joined.
  for (const QString& poste : PostesConnectes()) postes += ChampTexteStatistiques(poste) + u';';
  aStatistiques = QStringLiteral("IPPosteConnecte?") + blackListe + QStringLiteral("?PosteConnecteIdentifie?") +
                  postes + QStringLiteral("?DateHeureSaturation?") + saturations + u'?';
}

// No separator follows the application folder, so RepertoireApplication must return a path that
// ends with one. The writer and GetCheminLogStatistiques share this method and so agree on the
// name.
QString TParametreSecuriteClientServeur::CheminJournalConnexions(const QDate& aJour) const {
  return RepertoireApplication() + DossierJournal + u'/' + SousDossierJournal + u'/' +
         aJour.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

void TParametreSecuriteClientServeur::EcrireJournalConnexions() {
  // The clock is read once, so the file name, the page header and the time of the block agree even
  // if midnight passes during the write.
  const QDateTime maintenant = Maintenant();
  const QString base = RepertoireApplication();
  // The parent folder comes first because the second one is created inside it.
  if (!DossierJournal.isEmpty()) CreerDossier(base + DossierJournal);
  if (!SousDossierJournal.isEmpty()) CreerDossier(base + DossierJournal + u'/' + SousDossierJournal);
  const QString chemin = CheminJournalConnexions(maintenant.date());

  QString saturations;
  if (Limitation) Limitation->ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence(saturations);
  QString blackListe;
  if (BlackListage) BlackListage->ProduireChainePourAffichageHTMLBlackListIP(blackListe);
  QString postes = EchapperHtml(LoadResString(ParametreSecuriteClientServeur_RS_PostesConnectes));
  // Escaped because names declared by peers end up in a page; the black list and saturation texts
  // are already HTML and are inserted as they are.
  for (const QString& poste : PostesConnectes()) postes += QStringLiteral("<BR>") + EchapperHtml(poste);
  const QStringList lignes = {
      QStringLiteral("<br><hr align=\"left\" width=\"800px\">") +
          EchapperHtml(TexteHeureUtilisateur(TDateTimeDepuisQDateTime(maintenant))) + QStringLiteral("<br>"),
      saturations,
      QStringLiteral("<table><tr><td width=440px class=body valign=\"top\">") +
          EchapperHtml(LoadResString(ParametreSecuriteClientServeur_RS_AdressesConnectees)),
      blackListe + QStringLiteral("</td><td class=body valign=\"top\">"),
      postes,
      QStringLiteral("</td></tr></table>"),
  };
  const QString bloc = lignes.join(FinDeLigne) + FinDeLigne;

  // Opened for appending, created 0640 when missing, never through a symbolic link, with a write
  // lock that keeps other writers out while the block is written.
  TFichierEnAjout fichier;
  int64_t taille = 0;
  TResultatFichierEnAjout r = fichier.Ouvrir(chemin, 0640);
  // Each step runs only if the one before succeeded, so r still holds the first failure when it is
  // reported. The size is read after opening, under the lock, so two writers cannot both find the
  // file empty and each add a header.
  if (r) r = fichier.Taille(taille);
  if (r) r = fichier.Ecrire(((taille == 0 ? EnteteJournal(maintenant.date()) : QString()) + bloc).toUtf8());
  if (!r) LeverErreurJournal(r, chemin);
}

// Writes one block per tick. Only Exception and its descendants are caught, which covers the
// EInOutError thrown for the folders and the file.
void TParametreSecuriteClientServeur::SurTimerJournal(TMinuterie*) {
  try {
    EcrireJournalConnexions();
  } catch (const Exception& e) {
    // The next tick tries again; the error must not cross the event loop.
    if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
      journaux->AjouterEvenement(LoadResString(BlackListageClientServeur_RS_CategorieSecurite),
                                 LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                                 LoadResString(ParametreSecuriteClientServeur_RS_JournalConnexionsNonEcrit),
                                 e.Message(), 1);
  }
}

void TParametreSecuriteClientServeur::GetCheminLogStatistiques(QString& aChemin) {
  // Ticks write to the current day's file, so the previous day's no longer grows. The path is only
  // computed: the file may not exist if the log was stopped that day.
  aChemin = CheminJournalConnexions(Maintenant().date().addDays(-1));
}

void TParametreSecuriteClientServeur::GetNomLogStatistiques(QString& aNom) {
  aNom = LoadResString(ParametreSecuriteClientServeur_RS_NomLogStatistiques);
}
