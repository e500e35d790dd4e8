#pragma once
// The administrator's side of a server's protection: a security level (1 to 4), two options
// (management by interdiction, filtering by kind of application), the address rules and two
// stored modes, kept in the settings file (section "PARAMETRESSECURITECLIENTSERVEUR") and as
// one settings text, applied to the server's black list and presence limiter. It also writes,
// every 30 minutes (every 10 at the highest level), a daily HTML log of the protection's
// state: "<data folder>/<DossierJournal>/<SousDossierJournal>/<yyyy-mm-dd>.log".
//
// Settings text: items separated by ";", fields by ":", the first item "version 1.0", then
// "NiveauSecurite:<n>", "BOOLEAN:<name>:<n>" and "IP:<address>:<address>:<kind>:<kind>" items;
// other keys are ignored, reading stops at the first empty item. A text is read whole before
// it is stored: one whose level or Boolean value is not an integer is refused and changes
// nothing. A stored text that cannot be read is journalled at start-up and the initial
// settings are used instead.
//
// Time and timers come from the program's clock. Main thread only.
//
// Ownership: holds a reference to the settings file; the black list, the limiter and the
// connected-machines source are not owned and must outlive this object (or be detached by
// another Initialiser).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/BlackListageLimitationDemandeDePresence.h"
#include "communication/security/I_AdminParametresSecuriteClientServeur.h"
#include "communication/security/I_FournisseurLogStatistiques.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "foundation/time/Minuterie.h"

KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_NiveauDesactive, "Désactivé");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_NiveauFaible, "Faible");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_NiveauMoyen, "Moyen");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_NiveauEleve, "Élevé");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_EvenementEchangeDonnees, "EchangeDonnées");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_EnteteJournal_S, "Suivi des connexions du %s<BR><BR>");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_AdressesConnectees, "Adresses IP connectées");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_PostesConnectes, "Postes connectés identifiés");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_NomLogStatistiques, "ConnexionsTCP");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_ParametresIllisibles,
                  "Paramètres de sécurité illisibles, paramètres initiaux utilisés");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_DetailParametresIllisibles_SS, "%s (texte enregistré : %s)");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_JournalConnexionsNonEcrit,
                  "Journal des connexions non écrit");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_LienSymbolique_S,
                  "« %s » est un lien symbolique : le journal des connexions n'y est pas écrit");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_CreationImpossible_SS, "Impossible de créer « %s » : %s");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_OuvertureImpossible_SS, "Impossible d'ouvrir « %s » : %s");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_EcritureImpossible_SS, "Impossible d'écrire « %s » : %s");
KR_RESOURCESTRING(ParametreSecuriteClientServeur_RS_FichierOccupe_S,
                  "« %s » est ouvert en écriture par un autre programme");

// One item of a settings text, as read.
struct TElementParametresSecurite {
  enum TGenre : uint8_t { Niveau, Booleen, RegleIP };
  TGenre Genre = Niveau;
  int32_t Valeur = 0;  // the level, or the Boolean's integer
  QString Nom;         // the Boolean's name
  // A rule's addresses in dotted decimal form (leading zeros read as decimal), both empty for a
  // client interdiction; RegleValide false (addresses empty) when they do not read as a range
  // or a client interdiction: one address missing, an address that is not four decimal parts,
  // or no addresses on another pair of kinds. Nobody applies or shows such a rule.
  QString IPDebut;
  QString IPFin;
  TypeParametreSecuriteClientServeur Privilege = ParametreSecuriteClientServeur_Erreur;
  TypeParametreSecuriteClientServeur Interdiction = ParametreSecuriteClientServeur_Erreur;
  bool RegleValide = false;
  QString Texte;  // a rule's entry as written, for the messages

  // The Boolean as the service applies it and the page shows it: the integer's low byte, 0
  // false (so "2" is true and "256" false).
  [[nodiscard]] bool Vrai() const { return (Valeur & 0xFF) != 0; }
  // The Boolean's name, compared as written.
  [[nodiscard]] bool EstBooleen(QStringView aNom) const { return Genre == Booleen && Nom == aNom; }
};

// The names of the settings text's two Booleans.
inline constexpr QStringView NomBooleenGererParInterdiction = u"GererParInterdiction";
inline constexpr QStringView NomBooleenFiltrageDesApplications = u"FiltrageDesApplications";

struct TParametresSecuriteLus {
  bool VersionReconnue = false;  // the first item is "version 1.0"; otherwise no item is read
  std::vector<TElementParametresSecurite> Elements;
};

// Reads a settings text whole; raises EConvertError for a level or Boolean value that is not a
// 32-bit decimal integer. Changes nothing.
[[nodiscard]] TParametresSecuriteLus LireTexteParametresSecurite(const QString& aTexte);

// A kind of address rule from its name ("ParametreSecuriteClientServeur_…", case ignored); 0
// (ParametreSecuriteClientServeur_Erreur) for any other text.
[[nodiscard]] TypeParametreSecuriteClientServeur GenreParametreSecuriteDepuisNom(const QString& aNom);

// The name the security screens show for a level; empty for a level other than 1 to 4.
[[nodiscard]] QString NomNiveauSecurite(int32_t aNiveau);

class TParametreSecuriteClientServeur : public TObjetInterfacable,
                                        public virtual IAdminParametresSecuriteClientServeur,
                                        public virtual IFournisseurLogStatistiques {
 public:
  static constexpr int VersionSection = 1;
  static constexpr int64_t IntervalleJournal = 1800000;
  static constexpr int64_t IntervalleJournalNiveauEleve = 600000;

  explicit TParametreSecuriteClientServeur(const IPtr<IPersistanceParametresApplicatif>& aPersistance);
  ~TParametreSecuriteClientServeur() override;
  KR_INTERFACES(TObjetInterfacable, IAdminParametresSecuriteClientServeur, IFournisseurLogStatistiques)

  // Attaches the server's black list and limiter (not owned) and applies the level to both.
  void Initialiser(TClassBlackListageClientServeur* aBlackListage, TClassLimitationDemandeDePresence* aLimitation);
  // Attaches the server's source of connected machines (not owned; may be null).
  void AttacherPostesConnectes(IPostesConnectesServeur* aPostes) { FPostesConnectes = aPostes; }
  // Reads the stored section again and applies its settings text.
  void Recharger();
  // The log timer: on at levels 2 to 4, every 10 minutes at level 4, every 30 otherwise.
  void ActualiserTimerJournal();
  // Writes one block of the connection log; raises EInOutError when a folder or the file cannot
  // be created, opened or written (nothing is written then).
  void EcrireJournalConnexions();
  // The connection log's path for that day.
  [[nodiscard]] QString CheminJournalConnexions(const QDate& aJour) const;
  // The settings text of the current level and options (no rules).
  [[nodiscard]] QString EcrireParametres() const;
  // The settings text of a fresh installation.
  [[nodiscard]] static QString ParametresInitiaux();

  // IAdminParametresSecuriteClientServeur
  void GetParametres(QString& aParametres) override { aParametres = Parametres; }
  void GetStatistiques(QString& aStatistiques) override;
  void SetParametres(const QString& aParametres) override;
  bool GetModePasDeBlacklistage() override { return ModePasDeBlacklistage; }
  void SetModePasDeBlacklistage(bool aValeur) override;
  bool GetModeMachine() override { return ModeMachine; }
  void SetModeMachine(bool aValeur) override;

  // IFournisseurLogStatistiques
  void GetCheminLogStatistiques(QString& aChemin) override;
  void GetNomLogStatistiques(QString& aNom) override;

  IPtr<IPersistanceParametresApplicatif> Persistance;
  TClassBlackListageClientServeur* BlackListage = nullptr;    // not owned
  TClassLimitationDemandeDePresence* Limitation = nullptr;    // not owned
  QString Parametres;
  QString DossierJournal;
  QString SousDossierJournal;
  bool ModePasDeBlacklistage = false;
  bool ModeMachine = false;
  TMinuterie TimerJournal;
  bool GererParInterdiction = true;
  bool FiltrageDesApplications = false;
  int32_t NiveauSecurite = 3;

 private:
  void ChargerSection();
  void EnregistrerSection();
  void AppliquerNiveauBlackListage();
  void AppliquerNiveauPresence();
  void AppliquerElement(const TElementParametresSecurite& aElement);
  void SurTimerJournal(TMinuterie* aTimer);
  [[nodiscard]] QStringList PostesConnectes();

  IPostesConnectesServeur* FPostesConnectes = nullptr;  // not owned
  QString FTexteIllisibleJournalise;  // the last unreadable stored text reported
};
