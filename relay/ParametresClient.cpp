/*
 * Loads and saves the client's connection settings as a binary file: UDP port, connection mode,
 * local port, one option byte and the list of servers. Reading accepts two layouts, chosen by the
 * version byte, and imports the per-user values when the file does not exist. A damaged file is
 * moved aside and the client's ports are restored, while the servers already read are kept.
 * Writing produces only the current layout, with the servers in key order. The list and the option
 * byte are shared by the whole program; a successful header read replaces the list, so a pointer
 * from ServeursIP must not be held across a read.
 */
#include "relay/ParametresClient.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <memory>

#include "communication/endpoints/KrClient.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "foundation/application/InfosApplication.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/registry/Registre.h"
#include "foundation/text/ComparaisonTexte.h"
#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"
#include "relay/I_GestionClient.h"
#include "relay/MessagesRelais.h"

namespace {

constexpr int kTailleEntete = 66;           // marker and version block
// A UTF-16 text takes 2 bytes of length plus 2 per character: 8 + 122 + 66 + 102 = 298, padded to
// 300.
constexpr int kTailleEnregistrement = 300;  // current records
// Old texts take one length byte plus one byte per character: 8 + 61 + 33 + 51 = 153, padded to
// 156.
constexpr int kTailleEnregistrementAncien = 156;
constexpr int kVersionCourante = 11;        // first number of the current layouts
// Reading looks only at the first byte, here 21, which is at least 11 and so selects the current
// layout.
constexpr uint16_t kVersionEcrite[4] = {21, 0, 0, 15};

std::unique_ptr<TXiServeursIP>& Liste() {
  static std::unique_ptr<TXiServeursIP> liste;
  return liste;
}

uint8_t& Octet() {
  static uint8_t octet = 0;
  return octet;
}

// Case is ignored, so "SRV1" and "srv1" compare equal both as names and within a key.
int Comparer(const QString& a, const QString& b) { return ComparerTexteLocale(a, b, Qt::CaseInsensitive); }

QString Texte60(const TypeChaineCourte60& c) { return ChaineCourteVersStringBornee(&c, 60); }
QString Texte32(const TypeChaineCourte32& c) { return ChaineCourteVersStringBornee(&c, 32); }

int ComparerMachine(void*, const TypeServeursIP& a, const TypeServeursIP& b, int) {
  return Comparer(Texte60(a.NomMachine), Texte60(b.NomMachine));
}

// The key: HorsEtablissement, NumeroEtablissement, NomMachine, NomPort (the first nbChamps).
int ComparerCle(void*, const TypeServeursIP& a, const TypeServeursIP& b, int nbChamps) {
  // Zero or a negative count means the whole key. A search with 2 fields stops before the machine
  // name, so it finds an entry whatever its machine and port.
  const int n = nbChamps <= 0 ? 4 : nbChamps;
  // Entries with the flag false sort before those with it true.
  if (a.HorsEtablissement != b.HorsEtablissement) return a.HorsEtablissement ? 1 : -1;
  if (n < 2) return 0;
  const uint32_t na = a.NumeroEtablissement;
  const uint32_t nb = b.NumeroEtablissement;
  // Compared rather than subtracted, because an unsigned difference would wrap around.
  if (na != nb) return na < nb ? -1 : 1;
  if (n < 3) return 0;
  if (const int r = Comparer(Texte60(a.NomMachine), Texte60(b.NomMachine)); r != 0) return r;
  if (n < 4) return 0;
  return Comparer(Texte32(a.NomPort), Texte32(b.NomPort));
}

// A reading error of a damaged file.
struct EFichierEndommage {};

// Reads the file through a bounded cursor: every read past the end is damage.
class TLecteur {
 public:
  explicit TLecteur(QFile& fichier) : FFichier(fichier) {}
  QByteArray Lire(qint64 taille) {
    QByteArray octets = FFichier.read(taille);
    // A short read, at the end of the file or on a read error, is treated as damage, so callers
    // can index the block without checking its size again.
    if (octets.size() != taille) throw EFichierEndommage{};
    return octets;
  }
  [[nodiscard]] qint64 Reste() const { return FFichier.size() - FFichier.pos(); }

 private:
  QFile& FFichier;
};

uint16_t Mot(const QByteArray& o, int position) {
  // The low byte comes first: 0x34 then 0x12 gives 0x1234. Going through uint8_t keeps bytes from
  // 0x80 up from being sign-extended into the high half.
  return static_cast<uint16_t>(static_cast<uint8_t>(o[position]) | (static_cast<uint8_t>(o[position + 1]) << 8));
}
uint32_t Long(const QByteArray& o, int position) {
  return static_cast<uint32_t>(Mot(o, position)) | (static_cast<uint32_t>(Mot(o, position + 2)) << 16);
}

// A UTF-16 short text of capacity n at that position; damage when its length is above n.
template <int N>
TypeChaineCourte<N> ChaineCourante(const QByteArray& o, int position) {
  TypeChaineCourte<N> c{};
  // The stored bytes are the in-memory form of the type, so changing its layout would make
  // existing files unreadable.
  std::memcpy(&c, o.constData() + position, sizeof(c));
  // Checked before the text is used, since a larger length would lead later code past the end of
  // the array.
  if (c.FLongueur > N) throw EFichierEndommage{};
  return c;
}

// A Windows-1252 short text of capacity n at that position.
template <int N>
QString ChaineAncienne(const QByteArray& o, int position) {
  // Read as unsigned, so a stored 200 is not taken for -56. With N = 255 the test below cannot
  // fail, as a byte goes no higher.
  const int longueur = static_cast<uint8_t>(o[position]);
  if (longueur > N) throw EFichierEndommage{};
  return AnsiVersString(QByteArrayView(o.constData() + position + 1, longueur));
}

TypeServeursIP EnregistrementCourant(const QByteArray& o) {
  TypeServeursIP e;
  e.HorsEtablissement = o[0] != 0;
  // Bytes 1 to 3 are not read; the number starts at 4. Each later offset is the previous one plus
  // that text's size, so 8 + 122 gives 130 and 130 + 66 gives 196.
  e.NumeroEtablissement = Long(o, 4);
  e.NomMachine = ChaineCourante<60>(o, 8);
  e.NomPort = ChaineCourante<32>(o, 130);
  e.Designation = ChaineCourante<50>(o, 196);
  return e;
}

TypeServeursIP EnregistrementAncien(const QByteArray& o) {
  // Same fields, with one-byte characters: 8 + 61 gives 69 and 69 + 33 gives 102.
  return TypeServeursIP::De(o[0] != 0, Long(o, 4), ChaineAncienne<60>(o, 8), ChaineAncienne<32>(o, 69),
                            ChaineAncienne<50>(o, 102));
}

// A damaged file is kept aside for whoever wants to look at it; a link is only unlinked.
void MettreDeCote(const QString& chemin) {
  const QFileInfo info(chemin);
  QString destination;
  // Removing the link leaves its target untouched; the destination stays empty and is journalled
  // as "-".
  if (info.isSymLink()) {
    QFile::remove(chemin);
  } else {
    const QString base = chemin + QStringLiteral(".corrompu-") +
                         Maintenant().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    destination = base;
    // Two damaged files within the same second would get the same name, so the second one ends in
    // "-2". Links are tested separately because exists() follows them and answers false for a
    // dangling one.
    for (int n = 2; QFileInfo::exists(destination) || QFileInfo(destination).isSymLink(); ++n)
      destination = base + QStringLiteral("-%1").arg(n);
    // When renaming fails the file stays where it was, and the journal shows "-" as the
    // destination.
    if (!QFile::rename(chemin, destination)) destination.clear();
  }
  JournaliserRelais(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                    LoadResString(ParametresClient_RS_FichierEndommage),
                    Format(LoadResString(ParametresClient_RS_FichierEndommage_SS),
                           {chemin, destination.isEmpty() ? QStringLiteral("-") : destination}));
}

void AppliquerPorts(TKrClient* client, const QString& portUdp, uint8_t mode, const QString& portLocal) {
  // Without a client the ports are dropped, but the caller still goes on to load the list.
  if (!client) return;
  client->DefinirPortUdpServeur(portUdp);
  client->SetModeConnexionTcp(mode);
  if (TCommunicationTcp* tcp = client->CommunicationTcp()) tcp->PortLocal = portLocal;
}

void Restaurer(TKrClient* client) {
  if (client) client->RestaurerPortsServeur();
}

// A single space also counts as no value.
bool Vide(const QString& valeur) { return valeur.isEmpty() || valeur == QStringLiteral(" "); }

// With no file: the servers an older version kept in the per-user values.
void ImporterRegistre(TXiServeursIP& liste) {
  bool trouve = false;
  // Numbering starts at 1 and stops at the first missing address: with servers 1, 2 and 4 stored,
  // only 1 and 2 are imported.
  for (int n = 1;; ++n) {
    const QString prefixe = QStringLiteral("Serveur %1 ").arg(n);
    const QString adresse = LireValeurClient(prefixe + QStringLiteral("AdresseIP"));
    if (Vide(adresse)) break;
    trouve = true;
    liste.Creer(TypeServeursIP::De(false, 0, adresse, LireValeurClient(prefixe + QStringLiteral("PortTCP")),
                                   LireValeurClient(prefixe + QStringLiteral("Desc"))));
  }
  const QString local = LireValeurClient(QStringLiteral("Parametres Ip Local Fixe"));
  // The fixed local address serves only when no numbered server was found.
  if (!trouve && !Vide(local))
    liste.Creer(TypeServeursIP::De(false, 0, local, PortTcpServeurParDefaut, QStringLiteral("Serveur local")));
  for (uint32_t etab = 1; etab <= 2; ++etab) {
    const QString prefixe = QStringLiteral("Serveur Etab%1 ").arg(etab);
    const QString adresse = LireValeurClient(prefixe + QStringLiteral("AdresseIP"));
    // Both entries are created without testing the address, which also serves as their
    // designation.
    liste.Creer(TypeServeursIP::De(true, etab, adresse, LireValeurClient(prefixe + QStringLiteral("PortTCP")), adresse));
  }
}

void Journaliser(const QString& chemin, const QString& erreur) {
  JournaliserRelais(CategorieJournalBase, LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                    LoadResString(ParametresClient_RS_EcritureImpossible),
                    Format(LoadResString(ParametresClient_RS_EcritureImpossible_SS), {chemin, erreur}));
}

void AjouterMot(QByteArray& o, uint16_t v) {
  // Written low byte first on any machine, as Mot reads it.
  o.append(static_cast<char>(v & 0xFF));
  o.append(static_cast<char>(v >> 8));
}

template <class T>
void AjouterOctets(QByteArray& o, const T& valeur) {
  // Copies the raw memory, padding included, so T must be a plain type whose layout is the one the
  // readers expect.
  o.append(reinterpret_cast<const char*>(&valeur), sizeof(T));
}

// No separator is added between the directory and the file name.
QString CheminProgramme() { return RepertoireApplication() + NomFichierParametresClient; }

}  // namespace

TypeServeursIP TypeServeursIP::De(bool horsEtablissement, uint32_t numero, const QString& machine, const QString& port,
                                  const QString& designation) {
  TypeServeursIP e;
  e.HorsEtablissement = horsEtablissement;
  e.NumeroEtablissement = numero;
  e.NomMachine.DepuisString(machine);
  e.NomPort.DepuisString(port);
  e.Designation.DepuisString(designation);
  return e;
}

// --- TXiServeursIP ---

TXiServeursIP::TXiServeursIP()
    : FIndexMachine(CreerIndexComparaison(false, &ComparerMachine, nullptr)),
      FIndexCle(CreerIndexComparaison(true, &ComparerCle, nullptr)) {}

uint32_t TXiServeursIP::Creer(const TypeServeursIP& entree) {
  // The current record serves as the input buffer, so its previous content is lost. The number of
  // the new record is returned, and callers take 0 as failure.
  Courant()->Contenu = entree;
  return Courant()->CreerEtAcceder();
}

bool TXiServeursIP::ChercherEtablissement(uint32_t numero) {
  const TypeServeursIP cle = TypeServeursIP::De(true, numero, QString(), QString(), QString());
  const uint32_t trouve = FIndexCle->ChercherNumero(cle, 2);
  // Zero means not found; on success the record also becomes the current one.
  return trouve != 0 && Courant()->Acceder(trouve);
}

bool TXiServeursIP::EcrireEtablissement(uint32_t numero, const QString& machine, const QString& port,
                                        const QString& designation) {
  const TypeServeursIP entree = TypeServeursIP::De(true, numero, machine, port, designation);
  const TypeServeursIP cle = TypeServeursIP::De(true, numero, QString(), QString(), QString());
  // The search uses only the flag and the number, so moving establishment 2 to another machine
  // updates its entry instead of adding a second one.
  if (const uint32_t trouve = FIndexCle->ChercherNumero(cle, 2)) return Modifier(trouve, entree);
  return Creer(entree) != 0;
}

bool TXiServeursIP::Modifier(uint32_t numeroArticle, const TypeServeursIP& entree) {
  return ModifierArticle(numeroArticle, entree);
}

std::vector<uint32_t> TXiServeursIP::NumerosParCle() const { return FIndexCle->ListeNumeros(); }

std::vector<uint32_t> TXiServeursIP::NumerosEtablissement() const {
  std::vector<uint32_t> numeros;
  // Keeps the key order and returns entries whose HorsEtablissement is false; those written by
  // EcrireEtablissement carry true and are left out.
  for (uint32_t n : FIndexCle->ListeNumeros())
    if (!Enregistrement(n).HorsEtablissement) numeros.push_back(n);
  return numeros;
}

TXiServeursIP* ServeursIP() { return Liste().get(); }

TXiServeursIP& CreerListeServeursIP() {
  // The old list is destroyed before the new one is built, so earlier pointers and references to
  // it become invalid.
  Liste().reset();
  Liste() = std::make_unique<TXiServeursIP>();
  return *Liste();
}

void LibererListeServeursIP() { Liste().reset(); }

uint8_t OctetParametresModifiables() { return Octet(); }
void DefinirOctetParametresModifiables(uint8_t octet) { Octet() = octet; }

// --- reading ---

TypeLectureParametresClient LireParametresClient(TKrClient* client, const QString& chemin) {
  // Done before any return, so ServeursIP is not null afterwards, whatever the result.
  if (!ServeursIP()) CreerListeServeursIP();
  const QFileInfo info(chemin);
  if (!info.exists()) {
    Restaurer(client);
    if (client) {
      const QString port = LireValeurClient(QStringLiteral("Port UDP Envoi"));
      // Set after the ports are restored, so a stored per-user port wins over the restored one.
      if (!port.isEmpty()) client->DefinirPortUdpServeur(port);
    }
    ImporterRegistre(*ServeursIP());
    return TypeLectureParametresClient::Absent;
  }
  QFile fichier(chemin);
  // A directory passes the existence test above, so it is excluded here. An unreadable path is
  // journalled and left in place.
  if (info.isDir() || !fichier.open(QIODevice::ReadOnly)) {
    Journaliser(chemin, fichier.errorString());
    return TypeLectureParametresClient::Illisible;
  }
  TLecteur lecteur(fichier);
  try {
    const QByteArray marqueur = lecteur.Lire(2);
    // A file with another marker is left untouched and changes neither the ports nor the list. A
    // file shorter than two bytes has already counted as damaged.
    if (static_cast<uint8_t>(marqueur[0]) != 0xFE || static_cast<uint8_t>(marqueur[1]) != 0xFF)
      return TypeLectureParametresClient::Ignore;
    const QByteArray version = lecteur.Lire(kTailleEntete - 2);
    const bool courant = static_cast<uint8_t>(version[0]) >= kVersionCourante;
    // Takes effect at once, so the new value remains even if the rest of the file turns out to be
    // damaged.
    Octet() = static_cast<uint8_t>(lecteur.Lire(1)[0]);
    QString portUdp;
    QString portLocal;
    uint8_t mode = 0;
    if (courant) {
      // Each port text takes 2 + 2 x 255 = 512 bytes, with the two-byte mode between them, of
      // which only the low byte is used.
      const QByteArray o = lecteur.Lire(512 + 2 + 512);
      portUdp = ChaineCourante<255>(o, 0).VersString();
      mode = static_cast<uint8_t>(o[512]);
      portLocal = ChaineCourante<255>(o, 514).VersString();
    } else {
      // The old port texts take 1 + 255 = 256 bytes each, so the second one starts at 258.
      const QByteArray o = lecteur.Lire(256 + 2 + 256);
      portUdp = ChaineAncienne<255>(o, 0);
      mode = static_cast<uint8_t>(o[256]);
      portLocal = ChaineAncienne<255>(o, 258);
    }
    AppliquerPorts(client, portUdp, mode, portLocal);
    // Replaced only once the header and ports have been read, so damage before this point leaves
    // the previous list in place.
    TXiServeursIP& liste = CreerListeServeursIP();
    const uint32_t nombre = Long(lecteur.Lire(4), 0);
    const int taille = courant ? kTailleEnregistrement : kTailleEnregistrementAncien;
    // A count the file cannot hold is damage, known before anything is read: the whole
    // records that are there are kept.
    const qint64 entiers = lecteur.Reste() / taille;
    // With 1000 bytes left and 300 per record, 3 whole records fit; a count of 5 is therefore cut
    // to 3. The 64-bit comparison holds for any 32-bit count.
    const bool coupe = static_cast<qint64>(nombre) > entiers;
    const auto lisibles = static_cast<uint32_t>(coupe ? entiers : nombre);
    for (uint32_t i = 0; i < lisibles; ++i) {
      const QByteArray o = lecteur.Lire(taille);
      liste.Creer(courant ? EnregistrementCourant(o) : EnregistrementAncien(o));
    }
    // Thrown only after the loop, so the whole records are already in the list when the file is
    // declared damaged.
    if (coupe) throw EFichierEndommage{};
    return TypeLectureParametresClient::Lu;
  } catch (const EFichierEndommage&) {
    // Closed first, because some systems refuse to rename an open file.
    fichier.close();
    MettreDeCote(chemin);
    Restaurer(client);
    return TypeLectureParametresClient::Endommage;
  }
}

// --- writing ---

bool EcrireParametresClient(TKrClient* client, const QString& chemin) {
  QByteArray o;
  o.append('\xFE');
  o.append('\xFF');
  for (uint16_t v : kVersionEcrite) AjouterMot(o, v);
  AjouterMot(o, 0);  // the product code
  // The marker, four version words and product code take 2 + 8 + 2 = 12 bytes, so 54 zeros fill
  // the header up to 66.
  o.append(kTailleEntete - o.size(), '\0');
  o.append(static_cast<char>(Octet()));
  TCommunicationTcp* tcp = client ? client->CommunicationTcp() : nullptr;
  AjouterOctets(o, TypeChaineCourte255::De(client ? client->PortUdpServeur() : QString()));
  // Only the low seven bits are stored, so the high byte is 0 and the reader finds the mode in the
  // first one.
  AjouterMot(o, client ? static_cast<uint16_t>(client->GetModeConnexionTcp() & 0x7F) : 0);
  AjouterOctets(o, TypeChaineCourte255::De(tcp ? tcp->PortLocal : QStringLiteral("0")));
  const std::vector<uint32_t> numeros = ServeursIP() ? ServeursIP()->NumerosParCle() : std::vector<uint32_t>{};
  const auto nombre = static_cast<uint32_t>(numeros.size());
  // The low half goes first, the order in which Long puts the count back together.
  AjouterMot(o, static_cast<uint16_t>(nombre & 0xFFFF));
  AjouterMot(o, static_cast<uint16_t>(nombre >> 16));
  for (uint32_t n : numeros) AjouterOctets(o, ServeursIP()->Enregistrement(n));

  // The data goes to a temporary file that replaces the real one at commit, so a failed write
  // leaves the previous settings intact.
  QSaveFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly)) {
    Journaliser(chemin, fichier.errorString());
    return false;
  }
  // Commit is attempted only after a complete write; otherwise the temporary file is discarded
  // when the object is destroyed.
  if (fichier.write(o) != o.size() || !fichier.commit()) {
    Journaliser(chemin, fichier.errorString());
    return false;
  }
  return true;
}

// The result is dropped because unreadable and damaged files are journalled during the read. A
// null manager still loads the server list.
void ChargerParametresClient(IGestionClient* gestionClient) {
  (void)LireParametresClient(gestionClient ? gestionClient->GetClient() : nullptr, CheminProgramme());
}

// With a null manager the file is still written, with an empty UDP port, mode 0, local port "0"
// and the current list.
void SauverParametresClient(IGestionClient* gestionClient) {
  (void)EcrireParametresClient(gestionClient ? gestionClient->GetClient() : nullptr, CheminProgramme());
}
