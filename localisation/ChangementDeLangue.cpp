/*
 * Loads a language module, a Qt binary resource file, and makes it the program's current one.
 * Config.lng gives the module's path for a locale and, optionally, a server to refresh it from.
 * The file is then updated, read whole, checked by TVerification, registered with QResource under
 * a root of its own, and attached once the registered listeners agree. One shared state, reached
 * through Etat, holds the registered bytes, the attached root, the listeners and the cached
 * configuration until Finaliser resets it. Qt reads the registered bytes in place, so they must
 * outlive their registration.
 */
#include "localisation/ChangementDeLangue.h"

#include <algorithm>

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QResource>
#include <QSaveFile>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>
#include <vector>

#include "foundation/application/InfosApplication.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/http/ClientHttp.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/MethodesTexte.h"
#include "foundation/trace/Trace.h"

// ---------------------------------------------------------------------------------------------
// Structure of a resource file

namespace {

constexpr uint16_t DrapeauCompresse = 0x01;
constexpr uint16_t DrapeauRepertoire = 0x02;
// Inflating stops past this many bytes in all (a file of small streams each inflating to the cap).
constexpr qint64 BudgetDecompression = 4 * TailleMaximaleModule;

// Walks the whole resource tree with bounds checks before Qt is given the bytes. An instance
// serves for one file, since the offsets and the inflation total build up in its fields. The view
// does not own the bytes, which must stay alive during the check.
class TVerification {
 public:
  explicit TVerification(QByteArrayView octets) : d(octets) {}

  bool Verifier(QString& raison) {
    const auto refus = [&](const QString& texte) {
      raison = texte;
      return false;
    };
    if (d.size() > TailleMaximaleModule)
      return refus(Format(LoadResString(ModuleRessources_RS_TropGrand_D),
                          {QVariant::fromValue<qlonglong>(TailleMaximaleModule)}));
    // 20 bytes is the shortest header: the mark, the version and three offsets, of four bytes
    // each. The reads up to offset 19 rely on this test.
    if (d.size() < 20 || d.sliced(0, 4) != QByteArrayView("qres"))
      return refus(LoadResString(ModuleRessources_RS_EnTeteInvalide));
    const qint32 version = Entier32(4);
    if (version < 1 || version > 3)
      return refus(Format(LoadResString(ModuleRessources_RS_VersionInconnue_D), {version}));
    // Version 3 adds four bytes of overall flags at offset 20, hence a header of 24.
    const qint64 entete = version >= 3 ? 24 : 20;
    FArbre = Entier32(8);
    FDonnees = Entier32(12);
    FNoms = Entier32(16);
    // The tree must start before the end of the file, as it holds at least the root. The data and
    // the names may start right at the end, since a tree without files or names needs none.
    if (d.size() < entete || FArbre < entete || FDonnees < entete || FNoms < entete || FArbre >= d.size() ||
        FDonnees > d.size() || FNoms > d.size())
      return refus(LoadResString(ModuleRessources_RS_HorsDuFichier));
    // Only zlib compression can be checked here, so a file that announces another kind is refused
    // at once.
    if (version >= 3 && (Entier32(20) & ~qint32(DrapeauCompresse | DrapeauRepertoire)) != 0)
      return refus(LoadResString(ModuleRessources_RS_Compression));
    // From version 2 on, each node carries eight more bytes, a modification time, after the 14 of
    // version 1.
    FTailleNoeud = version >= 2 ? 22 : 14;
    // The header does not give the number of nodes, so the limit is the whole records that fit up
    // to the end of the file. With 1000 bytes, a tree at 120 and 22-byte nodes, that is 880 / 22 =
    // 40.
    const qint64 nombreNoeuds = (d.size() - FArbre) / FTailleNoeud;
    if (nombreNoeuds < 1) return refus(LoadResString(ModuleRessources_RS_HorsDuFichier));
    if (!(Entier16(FArbre + 4) & DrapeauRepertoire)) return refus(LoadResString(ModuleRessources_RS_EnTeteInvalide));

    // Each node may be reached once only. This refuses cycles and shared children alike, and
    // bounds the walk by the number of nodes.
    std::vector<bool> vus(static_cast<std::size_t>(nombreNoeuds), false);
    // An explicit stack takes the place of recursion, so deeply nested folders cannot exhaust the
    // call stack.
    std::vector<qint64> aVoir{0};
    vus[0] = true;
    while (!aVoir.empty()) {
      const qint64 noeud = aVoir.back();
      aVoir.pop_back();
      const qint64 p = FArbre + noeud * FTailleNoeud;
      if (!NomValide(Entier32(p))) return refus(LoadResString(ModuleRessources_RS_HorsDuFichier));
      // The root is exempt from the entry name rules, but its name must still lie inside the file.
      if (noeud != 0 && !NomDEntree(Entier32(p))) return refus(LoadResString(ModuleRessources_RS_NomInvalide));
      const uint16_t drapeaux = Entier16(p + 4);
      if (drapeaux & ~(DrapeauCompresse | DrapeauRepertoire)) return refus(LoadResString(ModuleRessources_RS_Compression));
      if (drapeaux & DrapeauRepertoire) {
        if (drapeaux & DrapeauCompresse) return refus(LoadResString(ModuleRessources_RS_Compression));
        // For a folder the two fields are the number of children and the index of the first; the
        // children are consecutive records. Held in 64 bits, their sum cannot overflow.
        const qint64 nombre = Entier32(p + 6);
        const qint64 premier = Entier32(p + 10);
        // An empty folder may give any first index that is not negative, since it is not used.
        if (nombre < 0 || premier < 0 || (nombre > 0 && premier + nombre > nombreNoeuds))
          return refus(LoadResString(ModuleRessources_RS_HorsDuFichier));
        for (qint64 enfant = premier; enfant < premier + nombre; ++enfant) {
          if (vus[static_cast<std::size_t>(enfant)]) return refus(LoadResString(ModuleRessources_RS_Cycle));
          vus[static_cast<std::size_t>(enfant)] = true;
          aVoir.push_back(enfant);
        }
      } else {
        const qint64 position = Entier32(p + 10);
        if (position < 0 || FDonnees + position + 4 > d.size()) return refus(LoadResString(ModuleRessources_RS_HorsDuFichier));
        // The length is unsigned in the file. Going through quint32 keeps one above 2 GiB
        // positive, so that the bounds test below refuses it.
        const qint64 longueur = static_cast<quint32>(Entier32(FDonnees + position));
        const qint64 debut = FDonnees + position + 4;
        if (debut + longueur > d.size()) return refus(LoadResString(ModuleRessources_RS_HorsDuFichier));
        // Uncompressed content has no structure to check beyond its bounds.
        if ((drapeaux & DrapeauCompresse) && !DecompressionValide(d.sliced(debut, longueur)))
          return refus(LoadResString(ModuleRessources_RS_Compression));
      }
    }
    return true;
  }

 private:
  // Callers check that the four (two) bytes lie inside the file.
  qint32 Entier32(qint64 p) const {
    // Out of bounds gives -1, which the tests on offsets, counts and positions refuse as negative.
    if (p < 0 || p + 4 > d.size()) return -1;
    return qFromBigEndian<qint32>(d.data() + p);
  }
  uint16_t Entier16(qint64 p) const { return p < 0 || p + 2 > d.size() ? 0xFFFF : qFromBigEndian<quint16>(d.data() + p); }

  // A name: its length (16 bits), its hash (32 bits), then its UTF-16 units.
  bool NomValide(qint64 position) const {
    if (position < 0) return false;
    const qint64 p = FNoms + position;
    if (p + 6 > d.size()) return false;
    // A name of 5 units takes 6 + 10 = 16 bytes from its position.
    return p + 6 + 2 * qint64(Entier16(p)) <= d.size();
  }

  // An entry's name (inside the file): not empty, neither "." nor "..", without "/" (a path
  // built from it must not lead elsewhere).
  bool NomDEntree(qint64 position) const {
    // This reads without testing bounds itself: NomValide must have accepted the same position
    // first.
    const qint64 p = FNoms + position;
    const int longueur = Entier16(p);
    if (longueur == 0) return false;
    QString nom;
    for (int k = 0; k < longueur; ++k) nom += QChar(Entier16(p + 6 + 2 * k));
    return nom != u"." && nom != u".." && !nom.contains(u'/') && !nom.contains(u'\\');
  }

  // The announced size (32 bits) then a zlib stream inflating to exactly that many bytes.
  bool DecompressionValide(QByteArrayView donnees) {
    if (donnees.size() < 4) return false;
    const qint64 annonce = qFromBigEndian<quint32>(donnees.data());
    // The announced size is charged to the budget before anything is inflated, so the sum over the
    // file's streams is limited even when each one is small.
    if (annonce > TailleMaximaleModule || FDecompresses + annonce > BudgetDecompression) return false;
    FDecompresses += annonce;
    // zlib reads the allocator and input fields in inflateInit, so the structure must start
    // zeroed.
    z_stream flux{};
    if (inflateInit(&flux) != Z_OK) return false;
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees.data() + 4));
    flux.avail_in = static_cast<uInt>(donnees.size() - 4);
    // The inflated bytes are only counted, never kept, so one 64 KiB buffer per thread serves for
    // every stream.
    static thread_local std::vector<Bytef> tampon(64 * 1024);
    qint64 total = 0;
    int etat = Z_OK;
    // Only Z_OK continues. The end of the stream, corrupt data or a stream cut short each give
    // another state and leave the loop.
    while (etat == Z_OK) {
      flux.next_out = tampon.data();
      flux.avail_out = static_cast<uInt>(tampon.size());
      etat = inflate(&flux, Z_NO_FLUSH);
      total += static_cast<qint64>(tampon.size() - flux.avail_out);
      // A stream longer than announced is dropped as soon as it shows, at most one buffer past the
      // announced size.
      if (total > annonce) break;
      if (etat == Z_BUF_ERROR && flux.avail_in == 0) break;
    }
    inflateEnd(&flux);
    return etat == Z_STREAM_END && total == annonce;
  }

  QByteArrayView d;
  qint64 FArbre = 0, FDonnees = 0, FNoms = 0, FTailleNoeud = 22;
  qint64 FDecompresses = 0;
};

}  // namespace

// A new object for each call gives each file its own inflation budget.
bool VerifierStructureModule(QByteArrayView AOctets, QString& ARaison) { return TVerification(AOctets).Verifier(ARaison); }

// ---------------------------------------------------------------------------------------------
// Loaded modules

namespace {

// Attache is either empty or the root of an entry in Charges. Compteur only grows, even through
// Finaliser, so a root is not used twice in a run.
struct TEtatModules {
  QHash<QString, QByteArray> Charges;  // map root -> the file's bytes, alive while registered
  // Bytes of modules unregistered while Qt still held a resource of theirs: Qt may read them
  // until that resource goes, so they are kept to the end of the run.
  QList<QByteArray> Retenus;
  THandleModule Attache;
  quint64 Compteur = 0;
  bool PremierBesoinFait = false;
  std::optional<QString> ConfigLng;  // read once per run
  QList<IPtr<INotifiableChangementDeLangue>> Notifiables;
  bool FinaliseurInscrit = false;
};

TEtatModules& Etat() {
  static TEtatModules etat;
  if (!etat.FinaliseurInscrit) {
    // Set before registering, so that Finaliser is registered once per cycle; Finaliser clears it,
    // and a later use then registers it again.
    etat.FinaliseurInscrit = true;
    TClasseNonInstanciable::InscrireFinalisation(&TChangementDeLangue::Finaliser);
  }
  return etat;
}

QByteArray LireFichierModule(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly))
    throw EModuleRessources(Format(LoadResString(ModuleRessources_RS_Invalide_SS), {chemin, f.errorString()}));
  // The size is tested before reading, so an oversized file is not loaded into memory just to be
  // refused.
  if (f.size() > TailleMaximaleModule)
    throw EModuleRessources(Format(LoadResString(ModuleRessources_RS_Invalide_SS),
                                   {chemin, Format(LoadResString(ModuleRessources_RS_TropGrand_D),
                                                   {QVariant::fromValue<qlonglong>(TailleMaximaleModule)})}));
  // As many bytes as the file holds (one more tells a file that grew past the limit): a read
  // of the limit itself would keep a buffer of 50 MiB for the module's whole life.
  QByteArray octets = f.read(std::min(f.size(), TailleMaximaleModule) + 1);
  octets.squeeze();
  QString raison;
  if (!VerifierStructureModule(octets, raison))
    throw EModuleRessources(Format(LoadResString(ModuleRessources_RS_Invalide_SS), {chemin, raison}));
  return octets;
}

THandleModule ChargerFichierModule(const QString& chemin) {
  QByteArray octets = LireFichierModule(chemin);
  auto& etat = Etat();
  // The first module gets "/module_1", the next "/module_2". Separate roots let a new module be
  // registered while the old one is still attached.
  const THandleModule racine = QStringLiteral("/module_%1").arg(++etat.Compteur);
  if (!QResource::registerResource(reinterpret_cast<const uchar*>(octets.constData()), racine))
    throw EModuleRessources(Format(LoadResString(ModuleRessources_RS_Invalide_SS),
                                   {chemin, LoadResString(ModuleRessources_RS_EnregistrementRefuse)}));
  // Moving a QByteArray hands over its buffer without copying it, so the address given to Qt stays
  // valid. The bytes must not be modified afterwards, as that could reallocate them.
  etat.Charges.insert(racine, std::move(octets));
  return racine;
}

void Tracer(TCustomTraceur* traceur, const QString& texte) { Traceur::TracerChaine(traceur, texte); }

}  // namespace

void DechargerModule(const THandleModule& AModule) {
  auto& etat = Etat();
  const auto it = etat.Charges.find(AModule);
  // An unknown or already unloaded root is ignored, so unloading twice does no harm.
  if (it == etat.Charges.end()) return;
  // Qt identifies the registration by the same address and root as at loading. When it answers
  // false the bytes are still in use, and the shared copy in Retenus keeps that very buffer alive.
  if (!QResource::unregisterResource(reinterpret_cast<const uchar*>(it->constData()), AModule))
    etat.Retenus.append(*it);
  etat.Charges.erase(it);
  // This comes last because AModule may be a reference to Attache itself, as in
  // AttacherATousLesModules; clearing it earlier would empty the argument while it is still
  // needed.
  if (etat.Attache == AModule) etat.Attache.clear();
}

// ---------------------------------------------------------------------------------------------
// URLs

bool DecomposerUrl(const QString& AUrl, TypeUrlDecomposee& AResultat) {
  const QUrl url(AUrl, QUrl::StrictMode);
  const QString schema = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (schema != u"http" && schema != u"https")) return false;
  // The result is written only once the URL is accepted; after a refusal the caller's value is
  // unchanged.
  AResultat = {};
  AResultat.Https = schema == u"https";
  AResultat.NomServeur = url.host();
  // Without a port in the URL, 443 is taken for https and 80 for http.
  AResultat.PortIp = static_cast<uint16_t>(url.port(AResultat.Https ? 443 : 80));
  AResultat.Identifiant = url.userName();
  AResultat.MotDePasse = url.password();
  // The path and query stay percent-encoded, ready for a request, whereas the user name and
  // password above are decoded.
  AResultat.ParamUrl = url.path(QUrl::FullyEncoded);
  AResultat.ExtraInfo = url.hasQuery() ? u'?' + url.query(QUrl::FullyEncoded) : QString();
  return true;
}

void DecomposerUrlOuErreur(const QString& AUrl, TypeUrlDecomposee& AResultat) {
  if (!DecomposerUrl(AUrl, AResultat)) throw EExceptionWinhttp(ErreurHttpUrlInvalide);
}

QString EnteteAutorisationBasique(const TypeUrlDecomposee& AUrl) {
  // Without a user name no header is sent, even when the URL holds a password.
  if (AUrl.Identifiant.isEmpty()) return {};
  const QByteArray paire = EncoderTexte(AUrl.Identifiant + u':' + AUrl.MotDePasse, TEncodage::Ansi);
  return QStringLiteral("Authorization: Basic ") + QString::fromLatin1(paire.toBase64());
}

// ---------------------------------------------------------------------------------------------
// TModuleDeRessources

TModuleDeRessources::TModuleDeRessources(const QString& ANomFichier, TCustomTraceur* ATraceur)
    : FNomFichier(ANomFichier), FTraceur(ATraceur) {}

TModuleDeRessources::~TModuleDeRessources() {
  // Unloads only a module this object still owns, such as one that a listener refused.
  if (!FDernierHandle.isEmpty()) DechargerModule(FDernierHandle);
}

// Loads the file at the first call and gives the same root afterwards. With true, ownership passes
// to the caller: the field is cleared, the destructor no longer unloads the module, and a further
// call would load the file again.
THandleModule TModuleDeRessources::Handle(bool AAppelantProprietaire) {
  if (FDernierHandle.isEmpty()) FDernierHandle = ChargerFichierModule(FNomFichier);
  const THandleModule handle = FDernierHandle;
  if (AAppelantProprietaire) FDernierHandle.clear();
  return handle;
}

void TModuleDeRessources::AttacherATousLesModules() {
  const THandleModule handle = Handle(true);
  Tracer(FTraceur, Format(LoadResString(ChangementDeLangue_RS_Chargement_S), {FNomFichier}));
  auto& etat = Etat();
  // The new module is already loaded at this point, so a failure to load it leaves the previous
  // one attached.
  if (!etat.Attache.isEmpty() && etat.Attache != handle) DechargerModule(etat.Attache);
  etat.Attache = handle;
}

// Asks the server for the module's ".md5" first and downloads the module only when the local file
// differs or is missing. True means that the local file matches the server's digest or has just
// been replaced; a refused download or failed write gives false and leaves the local file alone.
bool TModuleDeRessources::MettreAJourDepuis(const QString& ACheminMiseAJour) {
  // The file name is joined as it is, so the configured path must end with its own separator.
  const QString url = ACheminMiseAJour + QFileInfo(FNomFichier).fileName();
  Tracer(FTraceur, Format(LoadResString(ChangementDeLangue_RS_MiseAJourDepuis_SS), {FNomFichier, UrlSansIdentifiants(url)}));
  TypeUrlDecomposee parties;
  DecomposerUrlOuErreur(url, parties);
  const QString entete = EnteteAutorisationBasique(parties);
  TClientHttp client(parties.NomServeur, parties.PortIp);

  bool aJour = false;
  QString empreinteAnnoncee;  // the ".md5" answer's leading 32 hexadecimal digits, when it gave them
  {
    TRequeteHttp requete(client, QStringLiteral("GET"), parties.ParamUrl + QStringLiteral(".md5"), parties.Https);
    requete.Executer({}, entete);
    if (requete.StatutReponse() == u"200") {
      const QString reponse = DecoderTexte(requete.Reponse(), TEncodage::Ansi);
      static const QRegularExpression hexa(QStringLiteral("^[0-9A-Fa-f]{32}"));
      if (const auto m = hexa.match(reponse); m.hasMatch()) empreinteAnnoncee = m.captured(0).toUpper();
      QFile local(FNomFichier);
      if (local.open(QIODevice::ReadOnly))
        aJour = reponse.compare(DigestEnHexa(CalculerMD5Flux(local)), Qt::CaseInsensitive) == 0;
    }
  }
  Tracer(FTraceur, Format(LoadResString(aJour ? ChangementDeLangue_RS_Md5Ok_S : ChangementDeLangue_RS_Md5Invalide_S),
                          {FNomFichier}));
  if (!aJour) {
    TRequeteHttp requete(client, QStringLiteral("GET"), parties.ParamUrl, parties.Https);
    requete.Executer({}, entete);
    if (requete.StatutReponse() == u"200") {
      const QByteArray& corps = requete.Reponse();
      QString raison;
      // Each test that fails leaves its reason in raison, and an empty raison means accepted. The
      // structure check fills it itself, hence the empty branch. The digest is compared only when
      // the first answer gave one.
      if (corps.isEmpty()) raison = LoadResString(ModuleRessources_RS_Vide);
      else if (!VerifierStructureModule(corps, raison)) {
      } else if (!empreinteAnnoncee.isEmpty() && DigestEnHexa(CalculerMD5Tampon(corps)) != empreinteAnnoncee)
        raison = LoadResString(ModuleRessources_RS_ContenuDifferent);
      if (!raison.isEmpty()) {
        Tracer(FTraceur, Format(LoadResString(ChangementDeLangue_RS_TelechargementRefuse_SS), {FNomFichier, raison}));
      } else {
        // QSaveFile writes to a temporary file and replaces the module at commit, so a short or
        // failed write leaves the previous module whole.
        QSaveFile fichier(FNomFichier);
        if (fichier.open(QIODevice::WriteOnly) && fichier.write(corps) == corps.size() && fichier.commit())
          aJour = true;
      }
    }
  }
  Tracer(FTraceur, Format(LoadResString(aJour ? ChangementDeLangue_RS_AJour_S : ChangementDeLangue_RS_EchecMiseAJour_S),
                          {FNomFichier}));
  return aJour;
}

// ---------------------------------------------------------------------------------------------
// Config.lng

namespace {

const QString& TexteConfigLng() {
  auto& etat = Etat();
  // A missing or oversized file is remembered as empty text, so it is not opened again until
  // Finaliser resets the cache.
  if (!etat.ConfigLng) {
    QString texte;
    QFile f(RepertoireApplication() + QLatin1String(NomFichierConfigLng));
    if (f.open(QIODevice::ReadOnly) && f.size() <= TailleMaximaleModule)
      texte = DecoderTexte(f.read(TailleMaximaleModule), TEncodage::Ansi);
    etat.ConfigLng = texte;
  }
  return *etat.ConfigLng;
}

QStringList LignesConfigLng() {
  QString texte = TexteConfigLng();
  // CR LF must be replaced before the lone CR: in the other order "a\r\nb" would give three lines
  // instead of two, and the rules that count lines would shift.
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return texte.split(u'\n');
}

// The value of a line "<key>=..." that is not the first one; empty when none.
std::optional<QString> ValeurApresPremiereLigne(const QString& cle) {
  const QStringList lignes = LignesConfigLng();
  // The search starts at index 1, so a setting written on the first line is not seen. The first
  // match wins, and case counts.
  for (qsizetype k = 1; k < lignes.size(); ++k)
    if (lignes[k].startsWith(cle)) return lignes[k].mid(cle.size());
  return std::nullopt;
}

// An empty path means that modules are not updated.
QString CheminMiseAJour() { return ValeurApresPremiereLigne(QStringLiteral("CheminMiseAJour=")).value_or(QString()); }

// The module's path in the data folder; EModuleRessources for one that would leave it.
QString CheminDansDossierDonnees(QString valeur) {
  // Backslashes are turned first so that cleanPath sees every "..". "a\..\..\x" becomes "../x" and
  // is refused, while "a/../x" becomes "x" and is accepted.
  valeur.replace(u'\\', u'/');
  const QString nettoye = QDir::cleanPath(valeur);
  if (valeur.isEmpty() || QDir::isAbsolutePath(valeur) || nettoye == u".." || nettoye.startsWith(QStringLiteral("../")) ||
      nettoye == u".")
    throw EModuleRessources(Format(LoadResString(ChangementDeLangue_RS_CheminModuleRefuse_S), {valeur}));
  return RepertoireApplication() + nettoye;
}

// Updates, loads, asks the listeners, then attaches. False means that the file could not be loaded
// or a listener refused; the module attached before then stays in place.
bool ChargerModule(const QString& fichier, const QString& cheminMiseAJour, TCustomTraceur* traceur) {
  TModuleDeRessources module(fichier, traceur);
  if (!cheminMiseAJour.isEmpty()) {
    try {
      (void)module.MettreAJourDepuis(cheminMiseAJour);
    } catch (const std::exception& e) {
      // A failed update is only traced: the local file, if there is one, is still tried.
      Tracer(traceur, QString::fromUtf8(e.what()));
    }
  }
  THandleModule handle;
  try {
    // Ownership stays with the local object, so a refusal below unloads the module on return.
    handle = module.Handle(false);
  } catch (const std::exception& e) {
    Tracer(traceur, QString::fromUtf8(e.what()));
    return false;
  }
  // This is a copy, so a listener may register or unregister during the calls without disturbing
  // the loops, and both loops address the same listeners.
  const auto notifiables = Etat().Notifiables;  // the count taken before asking
  // The first refusal stops the questions: later listeners are not asked, and those already asked
  // are not told of it.
  for (const auto& n : notifiables)
    if (!n->AvantChangementModule(handle)) return false;
  module.AttacherATousLesModules();
  // The handle is now the attached module, and the previous one has already been unloaded.
  for (const auto& n : notifiables) n->ApresChangementModule(handle);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TChangementDeLangue

bool TChangementDeLangue::EnregistrerNotifiable(const IPtr<INotifiableChangementDeLangue>& ANotifiable) {
  // A null listener is refused. The same one may be added twice, is then called twice, and needs
  // two removals.
  if (!ANotifiable) return false;
  Etat().Notifiables.append(ANotifiable);
  return true;
}

bool TChangementDeLangue::DesenregistrerNotifiable(const IPtr<INotifiableChangementDeLangue>& ANotifiable) {
  auto& liste = Etat().Notifiables;
  for (qsizetype k = 0; k < liste.size(); ++k)
    if (liste[k] == ANotifiable) {
      liste.removeAt(k);
      return true;
    }
  return false;
}

bool TChangementDeLangue::MenuChangementDeLangueAutorise() {
  // The key includes its value, so the menu is allowed only by a line after the first that starts
  // with exactly this text.
  const auto valeur = ValeurApresPremiereLigne(QStringLiteral("MenuChangementDeLangue=Visible"));
  return valeur.has_value();
}

// Answers the path of the first usable line whose key is the language and country ("fr-FR"), the
// language ("fr") or "Defaut". The order of the lines decides, not how precise the key is: a
// "Defaut" line placed first wins. Without a locale, "Defaut" is the key looked for. An empty or
// missing Config.lng gives an empty path, while one without a usable line raises.
QString TChangementDeLangue::NomModulePourLaLocale(const std::optional<QLocale>& ALocale, bool AAvecVerifPresenceDll) {
  if (TexteConfigLng().isEmpty()) return {};
  QString langueEtPays, langue;
  if (ALocale) {
    langue = QLocale::languageToCode(ALocale->language());
    langueEtPays = langue + u'-' + QLocale::territoryToCode(ALocale->territory());
  }
  const bool miseAJour = !CheminMiseAJour().isEmpty();
  for (const QString& ligne : LignesConfigLng()) {
    const qsizetype egal = ligne.indexOf(u'=');
    if (egal < 0) continue;
    const QString cle = ligne.left(egal);
    if (cle != langueEtPays && cle != langue && cle != u"Defaut") continue;
    const QString chemin = CheminDansDossierDonnees(ligne.mid(egal + 1));
    // With an update path set, an absent file is accepted, since the update may download it.
    // Otherwise the search goes on to the next matching line.
    if (!AAvecVerifPresenceDll || miseAJour || QFileInfo(chemin).isFile()) return chemin;
  }
  throw EModuleRessources(LoadResString(ChangementDeLangue_RS_ConfigLngIncorrect));
}

bool TChangementDeLangue::ChargerModuleDeRessources(const QString& AFichierRessources, TCustomTraceur* ATraceur) {
  return ChargerModule(AFichierRessources, CheminMiseAJour(), ATraceur);
}

bool TChangementDeLangue::ChargerModuleDeRessources(const std::optional<QLocale>& ALocale, TCustomTraceur* ATraceur) {
  const QString chemin = NomModulePourLaLocale(ALocale, true);
  // No configuration means no module to load, which is not an error.
  if (chemin.isEmpty()) return false;
  return ChargerModule(chemin, CheminMiseAJour(), ATraceur);
}

THandleModule TChangementDeLangue::ModuleDeRessources() {
  auto& etat = Etat();
  if (!etat.PremierBesoinFait) {
    // Set before loading, so that a listener asking for the module meanwhile does not start a
    // second load, and a failure is not retried at each call.
    etat.PremierBesoinFait = true;
    try {
      (void)ChargerModuleDeRessources(std::nullopt, nullptr);
    } catch (const std::exception& e) {
      Tracer(TraceurGlobal(),
             Format(LoadResString(ChangementDeLangue_RS_ChargementImpossible_S), {QString::fromUtf8(e.what())}));
    }
  }
  // Empty when nothing could be loaded.
  return etat.Attache;
}

QString TChangementDeLangue::CheminRessourceModule(const QString& ANom) {
  // With "/module_1" attached, the name "x" gives ":/module_1/x". With no module it gives ":/x",
  // among the program's own resources.
  return u':' + ModuleDeRessources() + u'/' + ANom;
}

void TChangementDeLangue::Finaliser() {
  auto& etat = Etat();
  etat.Notifiables.clear();
  // keys() returns a separate list, so DechargerModule may erase entries of Charges during the
  // loop. Retenus is left alone, as Qt may still read those bytes.
  for (const QString& racine : etat.Charges.keys()) DechargerModule(racine);
  etat.Attache.clear();
  etat.PremierBesoinFait = false;
  etat.ConfigLng.reset();
  // Cleared last: DechargerModule goes through Etat, which would register the finaliser again if
  // the flag were already false.
  etat.FinaliseurInscrit = false;
}
