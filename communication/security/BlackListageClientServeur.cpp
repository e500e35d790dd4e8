/*
 * Scores addresses, and machines at those addresses, by the outcome of named events, and refuses
 * those whose score reaches a limit until an exit delay has passed. An outcome looks up its
 * event's weights and changes the stored scores, and an authorization request combines those
 * scores with address rules that privilege, allow or ban. The rules live in an indexed table
 * doubled by a per-octet filter, so both must be filled and cleared together. Expiry has no timer
 * here: old entries go and listed ones come out during later checks, purges and displays. A lazily
 * read clock is passed down so that one operation works with one date.
 */
#include "communication/security/BlackListageClientServeur.h"
#include "communication/security/BlackListageLimitationDemandeDePresence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/ComparaisonTexte.h"
#include "foundation/text/EchappementHtml.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"

namespace {

using TypeIP = std::array<uint32_t, 4>;

// TDateTime counts in days, so a second is 1/86400; Secondes(31 * 60) gives 31 minutes.
constexpr TDateTime Secondes(int s) { return s / 86400.0; }

// Durations and date differences are compared in whole milliseconds: TDateTime fractions of a
// day do not add up exactly.
int64_t EnMillisecondes(TDateTime t) { return std::llround(t * 86400000.0); }
// Each date is rounded before the subtraction, so a gap of exactly 59 s gives 59000 and equals the
// rounded 59 s delay. The callers test with <= or >, which would be unreliable at the boundary on
// raw fractions.
int64_t Ecart(TDateTime maintenant, TDateTime date) {
  return EnMillisecondes(maintenant) - EnMillisecondes(date);
}

TypeIP IPDe(const TypeBlackListageCSIP& e) { return {e.IP_1, e.IP_2, e.IP_3, e.IP_4}; }
TypeIP IPDe(const TypeBlackListageCSPrivilegeIP& e) { return {e.IP_1, e.IP_2, e.IP_3, e.IP_4}; }
// Shared by entries, rules and search keys, which hold the address as four separate fields; index
// 0 is the leftmost octet.
template <class T>
void PlacerIP(T& e, const TypeIP& ip) {
  e.IP_1 = ip[0];
  e.IP_2 = ip[1];
  e.IP_3 = ip[2];
  e.IP_4 = ip[3];
}

// Gives -1, 0 or 1. A subtraction would wrap on the unsigned fields, and bool fields need an order
// too.
template <class T>
int Comparer(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares the first `nbChamps` of the given comparisons (all when nbChamps <= 0).
template <size_t N>
int ComparerChamps(const std::array<int (*)(const void*, const void*), N>& champs, const void* a,
                   const void* b, int nbChamps) {
  // A count above N is cut to N, so an index asked for more fields than it has compares its full
  // key. With nbChamps = 1 the first comparison alone decides, which is how a walk covers a whole
  // kind.
  const size_t n = nbChamps <= 0 ? N : std::min(N, static_cast<size_t>(nbChamps));
  for (size_t i = 0; i < n; ++i)
    if (const int c = champs[i](a, b)) return c;
  return 0;
}

int ComparerAdresse(const TypeIP& a, const TypeIP& b) {
  for (size_t i = 0; i < 4; ++i)
    if (const int c = Comparer(a[i], b[i])) return c;
  return 0;
}

QString TexteIP(const TypeIP& ip) {
  return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

// The sum is made in 64 bits and held at the 32-bit maximum: 4294967290 + 10 gives 4294967295. A
// sum that wrapped would bring a high score back near zero, under the limit.
uint32_t AjouterBorne(uint32_t a, uint32_t b) {
  const uint64_t s = static_cast<uint64_t>(a) + b;
  return s > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(s);
}
// Stops at zero: 20 - 100 gives 0, where an unsigned subtraction would wrap to a huge score and
// black-list the entry.
uint32_t RetirerBorne(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

// --- tables ---

TXiBlackListageCSEvenement::TXiBlackListageCSEvenement() {
  // Unique index on the name without regard to case, so declaring an event again under another
  // case finds the existing record. The field count is ignored: a search here takes the whole key.
  IndexNom = CreerIndexComparaison(
      true,
      [](void*, const TypeBlackListageCSEvenement& a, const TypeBlackListageCSEvenement& b, int) {
        return ComparerTexteLocale(a.NomEvenement, b.NomEvenement, Qt::CaseInsensitive);
      },
      nullptr);
}

// A key record with the name alone is enough, since the index compares no other field. The callers
// read 0 as "not declared".
uint32_t TXiBlackListageCSEvenement::ChercherEvenement(const QString& aNomEvenement) {
  TypeBlackListageCSEvenement cle;
  cle.NomEvenement = aNomEvenement;
  return IndexNom->ChercherNumero(cle);
}

TXiBlackListageCSIP::TXiBlackListageCSIP() {
  // One entry for each pair of address and machine identity. An empty identity is a key like any
  // other and marks the score of the address itself, kept beside those of its machines.
  IndexEntree = CreerIndexComparaison(
      true,
      [](void*, const TypeBlackListageCSIP& a, const TypeBlackListageCSIP& b, int) {
        if (const int c = ComparerAdresse(IPDe(a), IPDe(b))) return c;
        // With regard to case in the user's order; identities that the order does not tell
        // apart stay two entries.
        if (const int c = ComparerTexteLocale(a.IdentifiantMachine, b.IdentifiantMachine, Qt::CaseSensitive))
          return c;
        // A second comparison by character codes, reached when the locale order finds the two
        // identities equal. Without it the unique index would take two such machines for one and
        // mix their scores.
        return Comparer(QString::compare(a.IdentifiantMachine, b.IdentifiantMachine), 0);
      },
      nullptr);
  // Not unique, as several entries may have their last event in the same millisecond. The oldest
  // date comes first, which the removal of the oldest entry relies on through rank 1.
  IndexAge = CreerIndexComparaison(
      false,
      [](void*, const TypeBlackListageCSIP& a, const TypeBlackListageCSIP& b, int) {
        return Comparer(EnMillisecondes(a.DateDeDernierEvenement), EnMillisecondes(b.DateDeDernierEvenement));
      },
      nullptr);
}

uint32_t TXiBlackListageCSIP::ChercherEntree(const TypeIP& aIp, const QString& aIdentifiantMachine) {
  TypeBlackListageCSIP cle;
  PlacerIP(cle, aIp);
  cle.IdentifiantMachine = aIdentifiantMachine;
  return IndexEntree->ChercherNumero(cle);
}

namespace {
using TRegle = TypeBlackListageCSPrivilegeIP;
// The comparisons take untyped pointers so that they fit in one array type; the pointers must come
// from TRegle records, as the index lambdas below pass them.
const TRegle& R(const void* p) { return *static_cast<const TRegle*>(p); }
int ComparerPrivilege(const void* a, const void* b) { return Comparer(R(a).Privilege, R(b).Privilege); }
int ComparerInterdiction(const void* a, const void* b) {
  return Comparer(R(a).Interdiction, R(b).Interdiction);
}
int ComparerDebut(const void* a, const void* b) { return Comparer(R(a).Debut, R(b).Debut); }
int ComparerFin(const void* a, const void* b) { return Comparer(R(a).Fin, R(b).Fin); }
int ComparerIP1(const void* a, const void* b) { return Comparer(R(a).IP_1, R(b).IP_1); }
int ComparerIP2(const void* a, const void* b) { return Comparer(R(a).IP_2, R(b).IP_2); }
int ComparerIP3(const void* a, const void* b) { return Comparer(R(a).IP_3, R(b).IP_3); }
int ComparerIP4(const void* a, const void* b) { return Comparer(R(a).IP_4, R(b).IP_4); }

// The order of the fields is the key. The kind comes first so that a search on one field covers
// all the rules of a kind, and the address comes last so that a full key finds a rule starting
// exactly there.
constexpr std::array<int (*)(const void*, const void*), 7> ChampsRegles{
    ComparerPrivilege, ComparerInterdiction, ComparerDebut, ComparerIP1,
    ComparerIP2,       ComparerIP3,          ComparerIP4};
// Same key with the end mark in place of the start mark, which sorts the records that close an
// interval by address.
constexpr std::array<int (*)(const void*, const void*), 7> ChampsReglesFin{
    ComparerPrivilege, ComparerInterdiction, ComparerFin, ComparerIP1, ComparerIP2, ComparerIP3, ComparerIP4};
constexpr std::array<int (*)(const void*, const void*), 1> ChampsPrivilege{ComparerPrivilege};
// Neither the kind nor the ban is in this key: application bans carry no address, so one key finds
// them all whatever their kind, and the caller then sorts them by the banned kind.
constexpr std::array<int (*)(const void*, const void*), 6> ChampsInterdictions{
    ComparerDebut, ComparerFin, ComparerIP1, ComparerIP2, ComparerIP3, ComparerIP4};
}  // namespace

TXiBlackListageCSPrivilegeIP::TXiBlackListageCSPrivilegeIP() {
  IndexRegles = CreerIndexComparaison(
      false,
      [](void*, const TRegle& a, const TRegle& b, int n) { return ComparerChamps(ChampsRegles, &a, &b, n); },
      nullptr);
  IndexReglesFin = CreerIndexComparaison(
      false,
      [](void*, const TRegle& a, const TRegle& b, int n) {
        return ComparerChamps(ChampsReglesFin, &a, &b, n);
      },
      nullptr);
  IndexPrivilege = CreerIndexComparaison(
      false,
      [](void*, const TRegle& a, const TRegle& b, int n) {
        return ComparerChamps(ChampsPrivilege, &a, &b, n);
      },
      nullptr);
  IndexInterdictions = CreerIndexComparaison(
      false,
      [](void*, const TRegle& a, const TRegle& b, int n) {
        return ComparerChamps(ChampsInterdictions, &a, &b, n);
      },
      nullptr);
}

// --- the black list ---

TDateTime TClassBlackListageClientServeur::TMaintenant::operator()() {
  // The clock is read at the first call and the value kept. A path that needs no date reads no
  // clock, and the steps of one operation compare and store the same date.
  if (!FLu) {
    FValeur = MaintenantDateTime();
    FLu = true;
  }
  return FValeur;
}

TClassBlackListageClientServeur::TClassBlackListageClientServeur()
    : FTableHashCodingIP(std::make_unique<TypeTableHashCodingIP>()),
      FTableBlackListageCSEvenement(std::make_unique<TXiBlackListageCSEvenement>()),
      FTableBlackListageCSPrivilegeIP(std::make_unique<TXiBlackListageCSPrivilegeIP>()),
      FTableBlackListageCSIP(std::make_unique<TXiBlackListageCSIP>()) {
  AppliquerValeursInitiales();
}

TClassBlackListageClientServeur::~TClassBlackListageClientServeur() = default;

void TClassBlackListageClientServeur::AppliquerValeursInitiales() {
  // The medium level, by address only: the address takes the machine's limit, exit delay and
  // exit value.
  BLackListageUniquementParIP = true;
  // With these values an address is listed at 300 points: 15 failed connections at 20 points, or 3
  // failed authentications at 100, when no success comes between. A data exchange failure costs
  // 500 and is enough alone. On leaving, the entry restarts at 200, so one more authentication
  // failure lists it again.
  DesactiverLaBlackListe = false;
  DelaiDePermanenceDansLaBlackListe = Secondes(31 * 60);
  LimiteBlackListage = {300, 300};
  ValeurSortieBlacklistage = {200, 200};
  DelaiSortieBlackList = {Secondes(59), Secondes(59)};
  DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementConnexion), false, true, 20, 0);
  // Scored on the machine alone, so this event changes no score while the black list goes by
  // address only.
  DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementIdentificationMachine), true, false,
                    20, 0);
  DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementIdentification), true, true, 100, 0);
  // Of these events, the one whose success gives points back: 20 for each success, against 100
  // lost for a failure.
  DeclarerEvenement(LoadResString(BlackListageClientServeur_RS_EvenementAuthentification), true, true, 100,
                    20);
  DeclarerEvenement(LoadResString(CommunicationIp_RS_EvenementEchangeDonnees), true, true, 500, 0);
}

TypeIP TClassBlackListageClientServeur::DecomposerIP(const QString& aIp) {
  TypeIP ip{};
  (void)TIPAddress::Parse(aIp, ip[0], ip[1], ip[2], ip[3]);
  return ip;
}

// The result is not the usual sign: 1 when aA is below aB, 2 when they are equal, 0 when aA is
// above. The callers test for 0 or 1, so swapping in a -1/0/1 comparison would reverse their
// meaning.
int TClassBlackListageClientServeur::ComparerIP(const TypeIP& aA, const TypeIP& aB) {
  const int c = ComparerAdresse(aA, aB);
  return c < 0 ? 1 : (c == 0 ? 2 : 0);
}

// Creates the event or replaces its settings. An existing record is read first, so that fields not
// set here keep their value.
void TClassBlackListageClientServeur::DeclarerEvenement(const QString& aNomEvenement, bool aMachine, bool aIp,
                                                        uint32_t aMalus, uint32_t aBonus) {
  TXiBlackListageCSEvenement& t = *FTableBlackListageCSEvenement;
  TypeBlackListageCSEvenement e;
  const uint32_t numero = t.ChercherEvenement(aNomEvenement);
  if (numero != 0)
    (void)t.LireArticle(numero, e);
  else
    e.NomEvenement = aNomEvenement;
  e.Machine = aMachine;
  e.Ip = aIp;
  e.Malus = aMalus;
  e.Bonus = aBonus;
  if (numero != 0)
    (void)t.ModifierArticle(numero, e);
  else
    (void)t.CreerArticle(e);
}

void TClassBlackListageClientServeur::EnregistrerResultatEvenement(const QString& aNomEvenement,
                                                                   const QString& aIp,
                                                                   const QString& aIdentifiantMachine,
                                                                   bool aEchec, const QString& aRaison) {
  const uint32_t numero = FTableBlackListageCSEvenement->ChercherEvenement(aNomEvenement);
  // An event that was not declared scores nothing, whether it failed or succeeded.
  if (numero == 0) return;
  const TypeBlackListageCSEvenement e = FTableBlackListageCSEvenement->Enregistrement(numero);
  const TypeIP ip = DecomposerIP(aIp);
  // One date for both updates below, so the machine's entry and the address's entry get the same
  // last event.
  TMaintenant maintenant;
  if (aEchec) {
    // In address-only mode the machine part must be skipped here: AjouterPoints redirects to the
    // address in that mode, and an event with both marks would count twice against it. Otherwise
    // such an event scores two entries, the machine's and the address's.
    if (e.Machine && !BLackListageUniquementParIP)
      AjouterPoints(ip, aIdentifiantMachine, e.Malus, IndexMachine, true, aRaison, maintenant);
    if (e.Ip) AjouterPoints(ip, QString(), e.Malus, IndexIP, true, aRaison, maintenant);
  } else {
    if (e.Machine && !BLackListageUniquementParIP)
      RetirerPoints(ip, aIdentifiantMachine, e.Bonus, IndexMachine, true, aRaison, maintenant);
    if (e.Ip) RetirerPoints(ip, QString(), e.Bonus, IndexIP, true, aRaison, maintenant);
  }
}

bool TClassBlackListageClientServeur::AutoriserEvenement(const QString& aIp,
                                                         const QString& aIdentifiantMachine,
                                                         TDateTime& aDelaiSortie) {
  return Autoriser(DecomposerIP(aIp), aIdentifiantMachine, aDelaiSortie);
}

bool TClassBlackListageClientServeur::AutoriserAdresse(uint32_t aAdresse, const QString& aIdentifiantMachine,
                                                       TDateTime& aDelaiSortie) {
  const TypeAddressIPV4InBytes o = TIPAddress(aAdresse).GetAddressBytes();
  return Autoriser({o[0], o[1], o[2], o[3]}, aIdentifiantMachine, aDelaiSortie);
}

bool TClassBlackListageClientServeur::Autoriser(const TypeIP& ip, const QString& aIdentifiantMachine,
                                                TDateTime& aDelaiSortie) {
  // Set before the decision, so the caller gets the configured delay whatever the answer. It is
  // the whole delay, not the time that remains.
  aDelaiSortie = DelaiSortieBlackList[aIdentifiantMachine.isEmpty() ? IndexIP : IndexMachine];
  // An empty identity skips the machine check below. In address-only mode the identity is
  // therefore dropped here, whatever the caller gave.
  const QString machine = BLackListageUniquementParIP ? QString() : aIdentifiantMachine;
  TMaintenant maintenant;
  const auto machineAdmise = [&] {
    return machine.isEmpty() || !EstEnBlacklist(ip, machine, IndexMachine, maintenant);
  };
  // Ban mode: an address is admitted unless a rule bans it or its score lists it, and a privilege
  // rule wins over both. The machine's own score still applies, even at a privileged address. As
  // && stops at the first refusal, the machine's entry is not looked at, nor its exit handled,
  // when the address is refused.
  if (GererParInterdiction) {
    bool admis;
    if (EstAdressePrivilegiee(ip))
      admis = true;
    else if (EstAdresseInterdite(ip))
      admis = false;
    else
      admis = !EstEnBlacklist(ip, QString(), IndexIP, maintenant);
    return admis && machineAdmise();
  }
  // Allow mode: an address needs a rule to enter. A privileged one is admitted at once, without
  // any score; a controlled one must also be off the list, as must its machine; an address with
  // neither rule is refused.
  if (EstAdressePrivilegiee(ip)) return true;
  if (EstAdresseControlee(ip)) return !EstEnBlacklist(ip, QString(), IndexIP, maintenant) && machineAdmise();
  return false;
}

// --- rules ---

void TClassBlackListageClientServeur::MarquerFiltre(int aPosition, uint32_t aDe, uint32_t aA,
                                                    uint32_t aGenre) {
  if (aGenre >= NombreGenres) return;  // a kind beyond the filter: no address passes it
  // The bounds are put in order and cut to 255, so the index stays within the filter's octets.
  const uint32_t bas = std::min({aDe, aA, 255u});
  const uint32_t haut = std::min(std::max(aDe, aA), 255u);
  for (uint32_t v = bas; v <= haut; ++v) (*FTableHashCodingIP)[aPosition][v][aGenre] = 1;
}

bool TClassBlackListageClientServeur::PasseFiltre(const TypeIP& aIp, uint32_t aGenre) const {
  if (aGenre >= NombreGenres) return false;
  for (int p = 0; p < 4; ++p)
    if (aIp[p] > 255 || (*FTableHashCodingIP)[p][aIp[p]][aGenre] == 0) return false;
  return true;
}

void TClassBlackListageClientServeur::AutorisationIP(const QString& aIP,
                                                     TypeParametreSecuriteClientServeur aPrivilege) {
  const TypeIP ip = DecomposerIP(aIP);
  TRegle r;
  PlacerIP(r, ip);
  // A single address is both start and end of its rule and has no linked end record. The value 1
  // in Interdiction belongs to the key AdresseDansRegles searches.
  r.Debut = true;
  r.Fin = true;
  r.NumeroFinIntervalle = 0;
  r.Privilege = aPrivilege;
  r.Interdiction = 1;
  (void)FTableBlackListageCSPrivilegeIP->CreerArticle(r);
  for (int p = 0; p < 4; ++p) MarquerFiltre(p, ip[p], ip[p], aPrivilege);
}

void TClassBlackListageClientServeur::AutorisationPlageIP(const QString& aIPDebut, const QString& aIPFin,
                                                          TypeParametreSecuriteClientServeur aPrivilege) {
  TypeIP debut = DecomposerIP(aIPDebut);
  TypeIP fin = DecomposerIP(aIPFin);
  // The bounds may come in either order; the lookup needs the lower one in the start record.
  if (ComparerIP(debut, fin) == 0) std::swap(debut, fin);
  TRegle r;
  PlacerIP(r, fin);
  r.Debut = false;
  r.Fin = true;
  r.NumeroFinIntervalle = 0;
  r.Privilege = aPrivilege;
  r.Interdiction = 0;
  // The end record is created first because the start record must hold its number. It has no start
  // mark and a zero Interdiction, so the exact search for a starting address does not take it for
  // a rule.
  const uint32_t numeroFin = FTableBlackListageCSPrivilegeIP->CreerArticle(r);
  PlacerIP(r, debut);
  r.Debut = true;
  r.Fin = false;
  r.NumeroFinIntervalle = numeroFin;
  r.Interdiction = 1;
  (void)FTableBlackListageCSPrivilegeIP->CreerArticle(r);
  for (int p = 0; p < 4; ++p) MarquerFiltre(p, debut[p], fin[p], aPrivilege);
}

void TClassBlackListageClientServeur::InterdictionApplication(
    TypeParametreSecuriteClientServeur aPrivilege, TypeParametreSecuriteClientServeur aInterdiction) {
  // The address and the start and end marks keep their initial values, which sets a ban apart from
  // address rules: those have at least one mark. EstApplicationAutorisee finds bans with a key
  // left the same way.
  TRegle r;
  r.Privilege = aPrivilege;
  r.Interdiction = aInterdiction;
  (void)FTableBlackListageCSPrivilegeIP->CreerArticle(r);
}

void TClassBlackListageClientServeur::EffacerIP() {
  // The rules and the filter describe the same set: a filter left filled would send addresses to a
  // search in an empty table, and a filter emptied alone would hide the rules that remain.
  FTableBlackListageCSPrivilegeIP->Vider();
  *FTableHashCodingIP = {};
}

bool TClassBlackListageClientServeur::AdresseDansRegles(const TypeIP& aIp, uint32_t aGenre) {
  TXiBlackListageCSPrivilegeIP& t = *FTableBlackListageCSPrivilegeIP;
  // A single-address rule, or an interval starting at the address.
  TRegle cle;
  cle.Privilege = aGenre;
  cle.Interdiction = 1;
  cle.Debut = true;
  PlacerIP(cle, aIp);
  auto it = t.IndexRegles->IterateurCle(cle);
  if (it.Suivant()) {
    // The record reached is checked field by field against the key before it counts as a match.
    const TRegle& r = it.Courant();
    if (r.Privilege == aGenre && r.Interdiction == 1 && r.Debut && IPDe(r) == aIp) return true;
  }
  // An interval starting below the address and ending at or above it. Only the kind's records
  // can match: the walk covers them alone.
  auto kind = t.IndexRegles->IterateurCle(cle, 1);
  while (kind.Suivant()) {
    const TRegle& r = kind.Courant();
    // The index sorts by kind first, so the first record of another kind ends the walk.
    if (r.Privilege != aGenre) break;
    if (r.NumeroFinIntervalle == 0 || ComparerIP(IPDe(r), aIp) != 1) continue;
    if (!t.ArticleExiste(r.NumeroFinIntervalle)) continue;
    if (ComparerIP(aIp, IPDe(t.Enregistrement(r.NumeroFinIntervalle))) != 0) return true;
  }
  return false;
}

bool TClassBlackListageClientServeur::EstAdresseDuGenre(const TypeIP& aIp, uint32_t aGenre) {
  const auto liste = [&] { return PasseFiltre(aIp, aGenre) && AdresseDansRegles(aIp, aGenre); };
  // The mode gives one kind to every address: in ban mode all are controlled, in allow mode all
  // count as banned, and the rules need not be searched. The other kinds depend on the rules in
  // both modes.
  switch (aGenre) {
    case ParametreSecuriteClientServeur_AdresseControlee:
      return GererParInterdiction || liste();
    case ParametreSecuriteClientServeur_AdresseInderdite:
      return !GererParInterdiction || liste();
    default:
      return liste();
  }
}

bool TClassBlackListageClientServeur::EstApplicationAutorisee(const QString& aIp, uint32_t aGenre) {
  if (!FiltrageDesApplications) return true;
  const TypeIP ip = DecomposerIP(aIp);
  // Web publication and relays: only from the addresses allowed for the kind.
  if (aGenre == ParametreSecuriteClientServeur_AdresseServeurHttp || aGenre == ParametreSecuriteClientServeur_AdresseRelais)
    return EstAdresseDuGenre(ip, aGenre);
  // From here on the address matters for the client kind alone; the remaining kinds are accepted.
  if (aGenre != ParametreSecuriteClientServeur_AdresseClient) return true;
  // The bans of the kind: address 0.0.0.0, neither start nor end.
  TXiBlackListageCSPrivilegeIP& t = *FTableBlackListageCSPrivilegeIP;
  const TRegle cle;
  std::vector<TRegle> interdictions;
  // The index key holds neither kind nor ban, so this returns the bans of every kind, filtered
  // here on the banned one. They are copied first, as the tests that follow search the same rule
  // table.
  for (const auto* a : t.IndexInterdictions->ArticlesDeCle(cle))
    if (a->Enregistrement.Interdiction == aGenre) interdictions.push_back(a->Enregistrement);
  // A ban reads "an address of kind Privilege may not run kind Interdiction": one matching kind is
  // enough to refuse.
  for (const TRegle& r : interdictions)
    if (EstAdresseDuGenre(ip, r.Privilege)) return false;
  return true;
}

bool TClassBlackListageClientServeur::EstUneIPServeurAutorise(const QString& aIp) {
  return EstApplicationAutorisee(aIp, ParametreSecuriteClientServeur_AdresseServeur);
}
bool TClassBlackListageClientServeur::EstUneIPServeurHttpAutorise(const QString& aIp) {
  return EstApplicationAutorisee(aIp, ParametreSecuriteClientServeur_AdresseServeurHttp);
}
bool TClassBlackListageClientServeur::EstUneIPRelaisAutorise(const QString& aIp) {
  return EstApplicationAutorisee(aIp, ParametreSecuriteClientServeur_AdresseRelais);
}
bool TClassBlackListageClientServeur::EstUneIPServiceWebAutorise(const QString& aIp) {
  return EstApplicationAutorisee(aIp, ParametreSecuriteClientServeur_AdresseServiceWeb);
}
bool TClassBlackListageClientServeur::EstUneIPClientAutorise(const QString& aIp) {
  return EstApplicationAutorisee(aIp, ParametreSecuriteClientServeur_AdresseClient);
}

// --- scores ---

bool TClassBlackListageClientServeur::EstEnBlacklist(const TypeIP& aIp, const QString& aIdentifiantMachine,
                                                     int aIndex, TMaintenant& aMaintenant) {
  // With the list disabled nothing is refused, and no entry expires or changes through this check.
  if (DesactiverLaBlackListe) return false;
  // Each check drops at most one expired entry, the oldest, which spreads the cleaning over the
  // requests. It comes before the search because it may remove the very entry asked for, whose
  // number would then no longer be valid.
  SupprimerPlusAncien(false, aMaintenant);
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  const uint32_t numero = t.ChercherEntree(aIp, aIndex == IndexIP ? QString() : aIdentifiantMachine);
  if (numero == 0) return false;
  TypeBlackListageCSIP e = t.Enregistrement(numero);
  if (!e.EnBlacklist) return false;
  const TDateTime maintenant = aMaintenant();
  // The delay runs from the last recorded event and its end is included: with 59 s, the entry is
  // still refused at 59000 ms and leaves at 59001.
  if (Ecart(maintenant, e.DateDeDernierEvenement) <= EnMillisecondes(DelaiSortieBlackList[aIndex]))
    return true;
  // The exit delay has passed: the entry leaves the list with the exit value.
  const uint32_t ancienScore = e.PointBlackList;
  e.EnBlacklist = false;
  e.PointBlackList = ValeurSortieBlacklistage[aIndex];
  e.DateDeDernierEvenement = maintenant;
  (void)t.ModifierArticle(numero, e);
  const QString raison = LoadResString(BlackListageClientServeur_RS_DelaiDepasse);
  JournaliserEvenement(e, LoadResString(BlackListageClientServeur_RS_Deblacklistage), raison);
  // Failures scored on a machine may also have been scored on its address, so what the machine
  // loses on leaving is taken off the address too. A machine leaving at 320 points with an exit
  // value of 200 takes 120 off. If the address is itself listed, ModifierPoints leaves it as it
  // is.
  if (aIndex == IndexMachine)
    RetirerPoints(aIp, QString(), RetirerBorne(ancienScore, ValeurSortieBlacklistage[aIndex]), IndexIP, true,
                  raison, aMaintenant);
  return false;
}

void TClassBlackListageClientServeur::AjouterPoints(const TypeIP& aIp, const QString& aIdentifiantMachine,
                                                    uint32_t aPoints, int aIndex, bool aRafraichirDate,
                                                    const QString& aRaison, TMaintenant& aMaintenant) {
  // In address-only mode the identity and the requested index are both replaced, so the points go
  // to the address's entry and are judged by the address's limit.
  if (BLackListageUniquementParIP)
    ModifierPoints(aIp, QString(), aPoints, true, IndexIP, aRafraichirDate, aRaison, aMaintenant);
  else
    ModifierPoints(aIp, aIdentifiantMachine, aPoints, true, aIndex, aRafraichirDate, aRaison, aMaintenant);
}

void TClassBlackListageClientServeur::RetirerPoints(const TypeIP& aIp, const QString& aIdentifiantMachine,
                                                    uint32_t aPoints, int aIndex, bool aRafraichirDate,
                                                    const QString& aRaison, TMaintenant& aMaintenant) {
  if (BLackListageUniquementParIP)
    ModifierPoints(aIp, QString(), aPoints, false, IndexIP, aRafraichirDate, aRaison, aMaintenant);
  else
    ModifierPoints(aIp, aIdentifiantMachine, aPoints, false, aIndex, aRafraichirDate, aRaison, aMaintenant);
}

void TClassBlackListageClientServeur::ModifierPoints(const TypeIP& aIp, const QString& aIdentifiantMachine,
                                                     uint32_t aPoints, bool aAjouter, int aIndex,
                                                     bool aRafraichirDate, const QString& aRaison,
                                                     TMaintenant& aMaintenant) {
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  // Keeps the rule that an address's entry has an empty identity, even if a caller passes one
  // along with IndexIP. Searches, purges and the return of points tell the two sorts of entry
  // apart by it.
  const QString identifiant = aIndex == IndexMachine ? aIdentifiantMachine : QString();
  const uint32_t numero = t.ChercherEntree(aIp, identifiant);
  if (EstAdressePrivilegiee(aIp) || DesactiverLaBlackListe) {
    // Never scored: the entry is reset.
    TypeBlackListageCSIP e;
    // An existing entry is read so that its count of past listings survives the reset; score and
    // state go back to zero.
    if (numero != 0)
      e = t.Enregistrement(numero);
    else {
      PlacerIP(e, aIp);
      e.IdentifiantMachine = identifiant;
    }
    e.PointBlackList = 0;
    e.EnBlacklist = false;
    if (aRafraichirDate) e.DateDeDernierEvenement = aMaintenant();
    if (numero != 0)
      (void)t.ModifierArticle(numero, e);
    else if (t.CreerArticle(e) != 0)
      AppliquerLimiteNombre();
    return;
  }

  if (numero != 0) {
    TypeBlackListageCSIP e = t.Enregistrement(numero);
    // Points in either direction are ignored while listed, and the date is not touched. Repeated
    // failures therefore do not lengthen the exit delay, and successes do not shorten it.
    if (e.EnBlacklist) return;  // a black-listed entry waits for its exit delay
    e.PointBlackList =
        aAjouter ? AjouterBorne(e.PointBlackList, aPoints) : RetirerBorne(e.PointBlackList, aPoints);
    // Reaching the limit is enough: with a limit of 300, a score going from 280 to 300 enters the
    // list.
    const bool entre = e.PointBlackList >= LimiteBlackListage[aIndex];
    if (entre) {
      e.EnBlacklist = true;
      e.NombreEntreeEnBlackList = AjouterBorne(e.NombreEntreeEnBlackList, 1);
    }
    if (aRafraichirDate) e.DateDeDernierEvenement = aMaintenant();
    (void)t.ModifierArticle(numero, e);
    if (entre) JournaliserEvenement(e, LoadResString(BlackListageClientServeur_RS_Blacklistage), aRaison);
    return;
  }

  TypeBlackListageCSIP e;
  PlacerIP(e, aIp);
  e.IdentifiantMachine = identifiant;
  // A first event that gives points back has nothing to take from and creates an entry at zero. A
  // first failure can list at once, when its points alone reach the limit.
  e.PointBlackList = aAjouter ? aPoints : 0;
  e.EnBlacklist = e.PointBlackList >= LimiteBlackListage[aIndex];
  e.NombreEntreeEnBlackList = e.EnBlacklist ? 1 : 0;
  if (aRafraichirDate) e.DateDeDernierEvenement = aMaintenant();
  // Without a stored entry there is nothing to log and the number of entries has not grown.
  if (t.CreerArticle(e) == 0) return;
  if (e.EnBlacklist)
    JournaliserEvenement(e, LoadResString(BlackListageClientServeur_RS_Blacklistage), aRaison);
  AppliquerLimiteNombre();
}

// Called after an entry is created. Each turn removes the oldest entry, listed or not, until the
// number is back within the limit.
void TClassBlackListageClientServeur::AppliquerLimiteNombre() {
  TMaintenant maintenant;  // not read by a forced removal
  for (uint32_t n = FTableBlackListageCSIP->NbArticles(); n > LimiteNombreEnregistrementBlackList;) {
    SupprimerPlusAncien(true, maintenant);
    const uint32_t apres = FTableBlackListageCSIP->NbArticles();
    // Without this test the loop would not end if a removal failed, since the count would stay the
    // same.
    if (apres >= n) break;  // nothing could be removed
    n = apres;
  }
}

// Before a machine's entry is deleted, its points are taken off its address: a machine at 120 and
// an address at 150 leave the address at 30. The address's state and date do not change, so a
// listed address stays listed until its own delay.
void TClassBlackListageClientServeur::RendrePointsAdresse(const TypeBlackListageCSIP& aMachine) {
  // An address's entry has no parent; going on would make it subtract its own score from itself.
  if (aMachine.IdentifiantMachine.isEmpty()) return;
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  const uint32_t numero = t.ChercherEntree(IPDe(aMachine), QString());
  if (numero == 0) return;
  TypeBlackListageCSIP adresse = t.Enregistrement(numero);
  adresse.PointBlackList = RetirerBorne(adresse.PointBlackList, aMachine.PointBlackList);
  (void)t.ModifierArticle(numero, adresse);
}

void TClassBlackListageClientServeur::SupprimerPlusAncien(bool aForce, TMaintenant& aMaintenant) {
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  // Rank 1 in the age index is the entry with the oldest last event; the number is 0 when the
  // table is empty.
  const uint32_t numero = t.IndexAge->NumeroDeRang(1);
  if (numero == 0) return;
  const TypeBlackListageCSIP e = t.Enregistrement(numero);
  // A forced removal skips the age test, and by the order of this condition does not read the
  // clock.
  if (!aForce &&
      Ecart(aMaintenant(), e.DateDeDernierEvenement) <= EnMillisecondes(DelaiDePermanenceDansLaBlackListe))
    return;
  // Must come before the deletion of the machine's entry, while its score is still known, so that
  // the address does not keep points that belong to nobody.
  RendrePointsAdresse(e);
  (void)t.SupprimerArticle(numero);
}

// Does for the whole table what EstEnBlacklist does for the entry asked for: deletes what is too
// old and takes out of the list what has served its delay. Here the dates are left alone, so
// displaying the list does not keep entries alive longer.
void TClassBlackListageClientServeur::PurgerBlackList() {
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  TMaintenant lecture;
  const TDateTime maintenant = lecture();
  const QString raison = LoadResString(BlackListageClientServeur_RS_PurgeBlacklist);
  for (const uint32_t numero : t.IndexAge->ListeNumeros()) {
    // A number from the list may be gone by its turn: giving points back below can create an
    // address entry, and going over the limit then removes the oldest ones.
    if (!t.ArticleExiste(numero)) continue;
    TypeBlackListageCSIP e = t.Enregistrement(numero);
    const int64_t ecart = Ecart(maintenant, e.DateDeDernierEvenement);
    if (ecart > EnMillisecondes(DelaiDePermanenceDansLaBlackListe)) {
      RendrePointsAdresse(e);
      (void)t.SupprimerArticle(numero);
      continue;
    }
    // The sort of entry is read from its identity, which selects the exit delay and the exit
    // value.
    const int index = e.IdentifiantMachine.isEmpty() ? IndexIP : IndexMachine;
    if (!e.EnBlacklist || ecart <= EnMillisecondes(DelaiSortieBlackList[index])) continue;
    const uint32_t ancienScore = e.PointBlackList;
    e.EnBlacklist = false;
    e.PointBlackList = ValeurSortieBlacklistage[index];
    (void)t.ModifierArticle(numero, e);
    JournaliserEvenement(e, LoadResString(BlackListageClientServeur_RS_Deblacklistage), raison);
    // As when a check lets a machine out, the address gets back the difference, but with no new
    // date: a purge is not an event of that address.
    if (index == IndexMachine)
      RetirerPoints(IPDe(e), QString(), RetirerBorne(ancienScore, e.PointBlackList), IndexIP, false, raison,
                    lecture);
  }
}

void TClassBlackListageClientServeur::EffacerBlacklist() {
  // A new empty table replaces the old one, indexes included. No points are given back and no exit
  // is logged.
  FTableBlackListageCSIP = std::make_unique<TXiBlackListageCSIP>();
}

void TClassBlackListageClientServeur::JournaliserEvenement(const TypeBlackListageCSIP& aEntree,
                                                           const QString& aTitre, const QString& aRaison) {
  const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements();
  // Logging is optional. The callers store the entry before they come here, so a missing journal
  // loses the trace but not the change of state.
  if (!journaux) return;
  const QString detail =
      Format(LoadResString(BlackListageClientServeur_RS_DetailEvenement_SSDDDD),
             {aRaison, aEntree.IdentifiantMachine, aEntree.IP_1, aEntree.IP_2, aEntree.IP_3, aEntree.IP_4});
  journaux->AjouterEvenement(LoadResString(BlackListageClientServeur_RS_CategorieSecurite),
                             LoadResString(I_JournalEvenements_RS_PrioriteInfo), aTitre, detail, 1);
}

// --- displays ---

QString ChampTexteStatistiques(QString aTexte) {
  // Replaces two characters that would upset the text fields: an identity "a;b?c" is shown as "a b
  // c".
  aTexte.replace(u'?', u' ').replace(u';', u' ');
  return aTexte;
}

void TClassBlackListageClientServeur::ProduireChainePourAffichageBlackListIP(QString& aChaine) {
  // The purge runs first, so that entries past their delays are not shown as listed.
  PurgerBlackList();
  aChaine.clear();
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  const QString& s = SeparateurPourAffichage;
  for (const uint32_t numero : t.IndexAge->ListeNumeros()) {
    const TypeBlackListageCSIP& e = t.Enregistrement(numero);
    // Six fields for each entry, each followed by the separator, the last one included. An entry
    // without machine still gives its empty field, so a reader can count fields.
    aChaine += LoadResString(e.EnBlacklist ? BlackListageClientServeur_RS_EnBlackListe
                                           : BlackListageClientServeur_RS_PasEnBlackListe) +
               s + TexteIP(IPDe(e)) + s + ChampTexteStatistiques(e.IdentifiantMachine) + s + TexteHeureUtilisateur(e.DateDeDernierEvenement) +
               s + QString::number(e.NombreEntreeEnBlackList) + s + QString::number(e.PointBlackList) + s;
  }
}

void TClassBlackListageClientServeur::ProduireChainePourAffichageHTMLBlackListIP(QString& aChaine) {
  PurgerBlackList();
  // The content is inserted as it is, so the caller escapes any text that may hold markup.
  // Escaping here instead would show the "&nbsp;" of the state column as text.
  const auto cellule = [](const QString& ouverture, const QString& contenu) {
    return ouverture + contenu + QLatin1String("</TD>");
  };
  QString h = QStringLiteral("<TABLE cellspacing=\"0\" cellpadding=\"0\">");
  h += QLatin1String("<TR align=center>");
  h += cellule(QStringLiteral("<TD class=titre width=74px>"),
               EchapperHtml(LoadResString(BlackListageClientServeur_RS_TitreHeure)));
  h += cellule(QStringLiteral("<TD class=titre width=240px>"),
               EchapperHtml(LoadResString(BlackListageClientServeur_RS_TitreIP)));
  h += cellule(QStringLiteral("<TD class=titre width=34px>"),
               EchapperHtml(LoadResString(BlackListageClientServeur_RS_TitreEtat)));
  h += cellule(QStringLiteral("<TD class=titre width=48px>"),
               EchapperHtml(LoadResString(BlackListageClientServeur_RS_TitreNbSuspicions)));
  h += cellule(QStringLiteral("<TD class=titreborddroit width=48px>"),
               EchapperHtml(LoadResString(BlackListageClientServeur_RS_TitrePoints)));
  h += QLatin1String("</TR>");
  TXiBlackListageCSIP& t = *FTableBlackListageCSIP;
  for (const uint32_t numero : t.IndexAge->ListeNumeros()) {
    const TypeBlackListageCSIP& e = t.Enregistrement(numero);
    QString adresse = TexteIP(IPDe(e));
    // Machine entries show the address and the identity in one cell; both are escaped together
    // when the cell is built.
    if (!e.IdentifiantMachine.isEmpty()) adresse += QStringLiteral(" - ") + e.IdentifiantMachine;
    h += QLatin1String("<TR>");
    h += cellule(QStringLiteral("<TD class=contenubordgauche>"),
                 EchapperHtml(TexteHeureUtilisateur(e.DateDeDernierEvenement)));
    h += cellule(QStringLiteral("<TD class=contenu>"), EchapperHtml(adresse));
    h += e.EnBlacklist ? cellule(QStringLiteral("<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>"),
                                 QStringLiteral("S"))
                       : cellule(QStringLiteral("<TD class=contenu>"), QStringLiteral("&nbsp;"));
    h += cellule(QStringLiteral("<TD align=\"center\" class=contenu>"),
                 QString::number(e.NombreEntreeEnBlackList));
    h += cellule(QStringLiteral("<TD align=\"center\" class=contenuborddroit>"),
                 QString::number(e.PointBlackList));
    h += QLatin1String("</TR>");
  }
  h += QLatin1String("</TABLE>");
  // The result is assigned once the table is complete, unlike the text display, which fills the
  // caller's string as it goes.
  aChaine = h;
}
