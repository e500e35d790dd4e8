#pragma once
// The black list of a server endpoint. It keeps a score per remote IPv4 address and per remote
// machine (the host name a party declares, scored per address): each suspicious step of a
// connection is an event whose penalty raises the score, a successful step gives a bonus back,
// and a score that reaches its limit puts the entry on the black list until its exit delay has
// passed. It also holds the address rules (privileged, controlled and forbidden addresses, the
// addresses allowed per kind of application, bans of a kind of application from a kind of
// address) that decide whether an address may connect at all. Entering and leaving the list
// are written to the event journals ("Sécurité").
//
// Time comes from the program's clock (Maintenant). Main thread only.
//
// Ownership: owned by its server endpoint, which hands it (not owned) to its transports; owns
// its three tables.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "communication/security/I_BlackListageServeur.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/meta/TypeInfo.h"
#include "objectmodel/tables/XiType.h"

KR_RESOURCESTRING(BlackListageClientServeur_RS_CategorieSecurite, "Sécurité");
KR_RESOURCESTRING(BlackListageClientServeur_RS_Blacklistage, "Blacklistage");
KR_RESOURCESTRING(BlackListageClientServeur_RS_Deblacklistage, "Déblacklistage");
KR_RESOURCESTRING(BlackListageClientServeur_RS_DetailEvenement_SSDDDD,
                  "%s (ceci concerne le poste %s d'adresse IP %d.%d.%d.%d");
KR_RESOURCESTRING(BlackListageClientServeur_RS_DelaiDepasse, "Délai de blacklistage dépassé");
KR_RESOURCESTRING(BlackListageClientServeur_RS_PurgeBlacklist, "Purge de la blacklist");
KR_RESOURCESTRING(BlackListageClientServeur_RS_EnBlackListe, "En Black-Liste");
KR_RESOURCESTRING(BlackListageClientServeur_RS_PasEnBlackListe, "No Black-Liste");
KR_RESOURCESTRING(BlackListageClientServeur_RS_TitreHeure, "Heure");
KR_RESOURCESTRING(BlackListageClientServeur_RS_TitreIP, "IP");
KR_RESOURCESTRING(BlackListageClientServeur_RS_TitreEtat, "Etat");
KR_RESOURCESTRING(BlackListageClientServeur_RS_TitreNbSuspicions, "Nb. sus.");
KR_RESOURCESTRING(BlackListageClientServeur_RS_TitrePoints, "Points");
// The events the program scores (the transports and the relay client record them).
KR_RESOURCESTRING(BlackListageClientServeur_RS_EvenementConnexion, "Connexion");
KR_RESOURCESTRING(BlackListageClientServeur_RS_EvenementIdentificationMachine, "IdentificationMachine");
KR_RESOURCESTRING(BlackListageClientServeur_RS_EvenementIdentification, "Identification");
KR_RESOURCESTRING(BlackListageClientServeur_RS_EvenementAuthentification, "Authentification");

// Peer text (a machine identity, a connected machine's name) as a field of the statistics
// text, whose fields end at ';' and whose parts end at '?': both become spaces.
[[nodiscard]] QString ChampTexteStatistiques(QString aTexte);

// The kinds of address rule (one byte).
enum TypeParametreSecuriteClientServeur : uint8_t {
  ParametreSecuriteClientServeur_Erreur = 0,
  ParametreSecuriteClientServeur_Aucune = 1,
  ParametreSecuriteClientServeur_AdresseControlee = 2,
  ParametreSecuriteClientServeur_AdressePrivilegiee = 3,
  ParametreSecuriteClientServeur_AdresseInderdite = 4,
  ParametreSecuriteClientServeur_AdresseServeur = 5,
  ParametreSecuriteClientServeur_AdresseServeurHttp = 6,
  ParametreSecuriteClientServeur_AdresseRelais = 7,
  ParametreSecuriteClientServeur_AdresseServiceWeb = 8,
  ParametreSecuriteClientServeur_AdresseClient = 9,
};
KR_TYPEINFO_ENUMERATION(
    TypeParametreSecuriteClientServeur, "ParametreSecuriteClientServeur_Erreur",
    "ParametreSecuriteClientServeur_Aucune", "ParametreSecuriteClientServeur_AdresseControlee",
    "ParametreSecuriteClientServeur_AdressePrivilegiee", "ParametreSecuriteClientServeur_AdresseInderdite",
    "ParametreSecuriteClientServeur_AdresseServeur", "ParametreSecuriteClientServeur_AdresseServeurHttp",
    "ParametreSecuriteClientServeur_AdresseRelais", "ParametreSecuriteClientServeur_AdresseServiceWeb",
    "ParametreSecuriteClientServeur_AdresseClient")

// An event kind: its name (the key, compared without regard to case), which entries it scores,
// the points a failure adds and a success removes.
struct TypeBlackListageCSEvenement {
  QString NomEvenement;
  bool Machine = false;
  bool Ip = false;
  uint32_t Malus = 0;
  uint32_t Bonus = 0;
};

// One scored entry: an address (empty identity) or a machine seen from an address.
struct TypeBlackListageCSIP {
  uint32_t IP_1 = 0;
  uint32_t IP_2 = 0;
  uint32_t IP_3 = 0;
  uint32_t IP_4 = 0;
  QString IdentifiantMachine;
  bool EnBlacklist = false;
  uint32_t PointBlackList = 0;
  uint32_t NombreEntreeEnBlackList = 0;
  TDateTime DateDeDernierEvenement = 0;  // local time
};

// One address rule record: a single address, one bound of an interval, or an application ban.
struct TypeBlackListageCSPrivilegeIP {
  uint32_t IP_1 = 0;
  uint32_t IP_2 = 0;
  uint32_t IP_3 = 0;
  uint32_t IP_4 = 0;
  bool Debut = false;
  bool Fin = false;
  uint32_t NumeroFinIntervalle = 0;  // on an interval's start record: its end record
  uint32_t Privilege = 0;            // the kind of address
  uint32_t Interdiction = 0;         // 1 single/start, 0 end, the banned application kind on a ban
};

// The event kinds; a unique index on the name.
class TXiBlackListageCSEvenement : public XiType::TXi<TypeBlackListageCSEvenement> {
 public:
  TXiBlackListageCSEvenement();
  // The article of the event of that name, 0 when none.
  [[nodiscard]] uint32_t ChercherEvenement(const QString& aNomEvenement);

  XiType::TIndexComparaison<TypeBlackListageCSEvenement>* IndexNom = nullptr;  // owned by the table
};

// The scored entries: a unique index on (address, identity) and a non-unique one on the date of
// the last scoring, oldest first.
class TXiBlackListageCSIP : public XiType::TXi<TypeBlackListageCSIP> {
 public:
  TXiBlackListageCSIP();
  // The article of the entry, 0 when none.
  [[nodiscard]] uint32_t ChercherEntree(const std::array<uint32_t, 4>& aIp,
                                        const QString& aIdentifiantMachine);

  XiType::TIndexComparaison<TypeBlackListageCSIP>* IndexEntree = nullptr;  // owned by the table
  XiType::TIndexComparaison<TypeBlackListageCSIP>* IndexAge = nullptr;     // owned by the table
};

// The address rules and their four non-unique indexes.
class TXiBlackListageCSPrivilegeIP : public XiType::TXi<TypeBlackListageCSPrivilegeIP> {
 public:
  TXiBlackListageCSPrivilegeIP();

  // (Privilege, Interdiction, Debut, address): the rule index used for matching.
  XiType::TIndexComparaison<TypeBlackListageCSPrivilegeIP>* IndexRegles = nullptr;
  // (Privilege, Interdiction, Fin, address).
  XiType::TIndexComparaison<TypeBlackListageCSPrivilegeIP>* IndexReglesFin = nullptr;
  // (Privilege).
  XiType::TIndexComparaison<TypeBlackListageCSPrivilegeIP>* IndexPrivilege = nullptr;
  // (Debut, Fin, address): the ban index used for application bans.
  XiType::TIndexComparaison<TypeBlackListageCSPrivilegeIP>* IndexInterdictions = nullptr;
};

class TClassBlackListageClientServeur : public IBlackListageServeur {
 public:
  static constexpr int IndexIP = 0;
  static constexpr int IndexMachine = 1;
  // The rule filter: octet positions x octet values x kinds of address.
  static constexpr int NombreGenres = 10;
  using TypeTableHashCodingIP = std::array<std::array<std::array<uint8_t, NombreGenres>, 256>, 4>;

  // The black list starts with the values of the medium security level (by address only:
  // limit 300, exit after 59 s with 200 points, the level's event weights) so that a server
  // whose security parameters are not applied yet does not black-list its first client; the
  // security parameters override them. The entry limit is 500.
  TClassBlackListageClientServeur();
  ~TClassBlackListageClientServeur() override;
  TClassBlackListageClientServeur(const TClassBlackListageClientServeur&) = delete;
  TClassBlackListageClientServeur& operator=(const TClassBlackListageClientServeur&) = delete;

  // Creates the event, or replaces the flags and weights of the event of that name.
  void DeclarerEvenement(const QString& aNomEvenement, bool aMachine, bool aIp, uint32_t aMalus,
                         uint32_t aBonus);
  // Scores a failure or a success of a declared event; an undeclared event does nothing.
  void EnregistrerResultatEvenement(const QString& aNomEvenement, const QString& aIp,
                                    const QString& aIdentifiantMachine, bool aEchec,
                                    const QString& aRaison) override;
  // Whether the address (and the machine, when an identity is given) may go on.
  // `aDelaiSortie`: the machine's exit delay when an identity was given, else the address's.
  [[nodiscard]] bool AutoriserEvenement(const QString& aIp, const QString& aIdentifiantMachine,
                                        TDateTime& aDelaiSortie) override;
  [[nodiscard]] bool AutoriserAdresse(uint32_t aAdresse, const QString& aIdentifiantMachine,
                                      TDateTime& aDelaiSortie) override;

  // Address rules.
  void AutorisationIP(const QString& aIP, TypeParametreSecuriteClientServeur aPrivilege);
  // The bounds may come in either order.
  void AutorisationPlageIP(const QString& aIPDebut, const QString& aIPFin,
                           TypeParametreSecuriteClientServeur aPrivilege);
  // Applications of kind `aInterdiction` may not connect from addresses of kind `aPrivilege`.
  void InterdictionApplication(TypeParametreSecuriteClientServeur aPrivilege,
                               TypeParametreSecuriteClientServeur aInterdiction);
  // Removes every rule.
  void EffacerIP();
  // Forgets every score and black-listing.
  void EffacerBlacklist();
  // Releases the entries whose exit delay has passed and forgets the idle ones.
  void PurgerBlackList();

  // Application checks (always true unless FiltrageDesApplications is set; web publication and
  // relays are then allowed only from the addresses of their kind).
  [[nodiscard]] bool EstUneIPServeurAutorise(const QString& aIp) override;
  [[nodiscard]] bool EstUneIPServeurHttpAutorise(const QString& aIp) override;
  [[nodiscard]] bool EstUneIPRelaisAutorise(const QString& aIp) override;
  [[nodiscard]] bool EstUneIPServiceWebAutorise(const QString& aIp) override;
  [[nodiscard]] bool EstUneIPClientAutorise(const QString& aIp) override;

  // After a purge, the entries oldest first as text: six pieces each followed by the separator.
  void ProduireChainePourAffichageBlackListIP(QString& aChaine);
  // After a purge, the entries oldest first as an HTML table; every text is HTML-escaped.
  void ProduireChainePourAffichageHTMLBlackListIP(QString& aChaine);

  // The address's four octets; 0.0.0.0 for a text that is not an IPv4 address.
  [[nodiscard]] static std::array<uint32_t, 4> DecomposerIP(const QString& aIp);
  // 1 when A is below B, 2 when equal, 0 when A is above B.
  [[nodiscard]] static int ComparerIP(const std::array<uint32_t, 4>& aA, const std::array<uint32_t, 4>& aB);

  // Options.
  bool BLackListageUniquementParIP = false;
  bool ModePasDeBlacklistage = false;  // read by the security parameters only
  bool GererParInterdiction = true;
  bool FiltrageDesApplications = false;
  uint32_t LimiteNombreEnregistrementBlackList = 500;
  std::array<uint32_t, 2> LimiteBlackListage{0, 0};
  std::array<uint32_t, 2> ValeurSortieBlacklistage{0, 0};
  std::array<TDateTime, 2> DelaiSortieBlackList{2.0 / (24 * 60), 1.0 / (24 * 60)};
  TDateTime DelaiDePermanenceDansLaBlackListe = 10.0 / (24 * 60);
  bool DesactiverLaBlackListe = false;
  QString SeparateurPourAffichage = QStringLiteral(";");

  [[nodiscard]] const TypeTableHashCodingIP& TableHashCodingIP() const { return *FTableHashCodingIP; }
  [[nodiscard]] TXiBlackListageCSEvenement& TableEvenements() { return *FTableBlackListageCSEvenement; }
  [[nodiscard]] TXiBlackListageCSPrivilegeIP& TablePrivilegeIP() { return *FTableBlackListageCSPrivilegeIP; }
  [[nodiscard]] TXiBlackListageCSIP& TableIP() { return *FTableBlackListageCSIP; }

 private:
  using TypeIP = std::array<uint32_t, 4>;
  // The clock, read at the first use within one operation (reading the local time is costly).
  class TMaintenant {
   public:
    TDateTime operator()();

   private:
    bool FLu = false;
    TDateTime FValeur = 0;
  };

  void AppliquerValeursInitiales();
  [[nodiscard]] bool PasseFiltre(const TypeIP& aIp, uint32_t aGenre) const;
  [[nodiscard]] bool Autoriser(const TypeIP& aIp, const QString& aIdentifiantMachine, TDateTime& aDelaiSortie);
  void MarquerFiltre(int aPosition, uint32_t aDe, uint32_t aA, uint32_t aGenre);
  [[nodiscard]] bool AdresseDansRegles(const TypeIP& aIp, uint32_t aGenre);
  [[nodiscard]] bool EstAdresseDuGenre(const TypeIP& aIp, uint32_t aGenre);
  [[nodiscard]] bool EstAdresseControlee(const TypeIP& aIp) {
    return EstAdresseDuGenre(aIp, ParametreSecuriteClientServeur_AdresseControlee);
  }
  [[nodiscard]] bool EstAdressePrivilegiee(const TypeIP& aIp) {
    return EstAdresseDuGenre(aIp, ParametreSecuriteClientServeur_AdressePrivilegiee);
  }
  [[nodiscard]] bool EstAdresseInterdite(const TypeIP& aIp) {
    return EstAdresseDuGenre(aIp, ParametreSecuriteClientServeur_AdresseInderdite);
  }
  [[nodiscard]] bool EstApplicationAutorisee(const QString& aIp, uint32_t aGenre);
  [[nodiscard]] bool EstEnBlacklist(const TypeIP& aIp, const QString& aIdentifiantMachine, int aIndex,
                                    TMaintenant& aMaintenant);
  void ModifierPoints(const TypeIP& aIp, const QString& aIdentifiantMachine, uint32_t aPoints, bool aAjouter,
                      int aIndex, bool aRafraichirDate, const QString& aRaison, TMaintenant& aMaintenant);
  void AjouterPoints(const TypeIP& aIp, const QString& aIdentifiantMachine, uint32_t aPoints, int aIndex,
                     bool aRafraichirDate, const QString& aRaison, TMaintenant& aMaintenant);
  void RetirerPoints(const TypeIP& aIp, const QString& aIdentifiantMachine, uint32_t aPoints, int aIndex,
                     bool aRafraichirDate, const QString& aRaison, TMaintenant& aMaintenant);
  // A machine's entry gives its score back to its address's entry (down to 0 at least).
  void RendrePointsAdresse(const TypeBlackListageCSIP& aMachine);
  void SupprimerPlusAncien(bool aForce, TMaintenant& aMaintenant);
  void AppliquerLimiteNombre();
  void JournaliserEvenement(const TypeBlackListageCSIP& aEntree, const QString& aTitre,
                            const QString& aRaison);

  std::unique_ptr<TypeTableHashCodingIP> FTableHashCodingIP;
  std::unique_ptr<TXiBlackListageCSEvenement> FTableBlackListageCSEvenement;
  std::unique_ptr<TXiBlackListageCSPrivilegeIP> FTableBlackListageCSPrivilegeIP;
  std::unique_ptr<TXiBlackListageCSIP> FTableBlackListageCSIP;
};
