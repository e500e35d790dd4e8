/*
 * Reads, writes and copies the binary file of a base: a file header, an optional base header,
 * parameters, table blocks, then commands. Blocks open with a tag and carry a size, so they can be
 * skipped or checked. Reading follows file order: LireEnteteFichier, then DonneeSuivante with
 * LireNetDonnee until it answers false, then CommandeSuivante with LireCommande. Given a
 * TConstructeurSquelette, the same calls load no data and record where each part lies, which
 * Reecrire uses to copy chosen parts. CommandeSuivante also tells a torn end of file from damage
 * in its middle.
 */
#include "bases/NetDatabaseFormatter.h"

#include <cstring>

#include "bases/DonneeNetFichier.h"
#include "bases/EnsembleString.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/math/Mathematique.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/CommandeModification.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/FSFichierCommandes.h"
#include "objectmodel/tables/NetException.h"

namespace {

using namespace FormatFichierBase;

template <class E>
[[noreturn]] void Lever(const QString& message, const QString& cause = {}) {
  // The message is the main result, and the cause, when there is one, hangs under it as a
  // sub-result.
  IPtr<IResultat> resultat(Creer<TErreur>(message));
  if (!cause.isEmpty()) resultat->AjouterSousResultat(IPtr<IResultat>(Creer<TErreur>(cause)).get());
  throw E(resultat);
}


// Runs `corps`; a failure that is not already a network-data exception becomes an E with the
// message, the failure's own text as its cause.
template <class E, class F>
auto Garde(const QString& message, F&& corps) {
  try {
    return corps();
  } catch (const EExceptionNet&) {
    // Passing these through unchanged lets guarded calls nest: the innermost message survives
    // instead of being wrapped again at each level.
    throw;
  } catch (const Exception& e) {
    Lever<E>(message, e.Message());
  } catch (const std::exception& e) {
    Lever<E>(message, QString::fromLocal8Bit(e.what()));
  }
}

}  // namespace

// Gives the bytes a tag has in the file: its UTF-8 length on four bytes, lowest first, then the
// text. A three-letter ASCII tag gives 03 00 00 00 and three letters, seven bytes in all. The
// writers emit tags through EcrireString, so the two encodings must stay identical or no tag would
// be recognised.
QByteArray BaliseEncodee(const char16_t* balise) {
  const QByteArray texte = QString::fromUtf16(balise).toUtf8();
  QByteArray r(4, '\0');
  const auto n = static_cast<uint32_t>(texte.size());
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return r + texte;
}

// --- skeleton ---

int TSqueletteNetFichier::GetNombreElements(TypeGenresElementSquelette genres) const {
  // A zero mask means no filter, as in Reecrire. Otherwise each genre is a bit number: genre 2 is
  // counted when the mask contains 4.
  if (genres == 0) return static_cast<int>(FElements.size());
  int n = 0;
  for (const auto& e : FElements)
    if (genres & (1u << e->Genre())) ++n;
  return n;
}

TConstructeurSquelette::TConstructeurSquelette(TSqueletteNetFichier& squelette, IDecoupeurDonneesBrutes* decoupeur)
    : FSquelette(squelette), FDecoupeurDonneesBrutes(decoupeur) {
  // Without a splitter the skeleton's fingerprint size is left as it was, and Ajouter reads no
  // block contents.
  if (decoupeur) FSquelette.TailleEmpreinte = decoupeur->TailleEmpreinte();
}

void TConstructeurSquelette::GererEnteteFichier(const TypeEnteteNetFichier& entete, bool gestionEnteteNetBase,
                                                const TypeEnteteNetBase& enteteBase) {
  FSquelette.EnteteNetFichier = entete;
  FSquelette.GestionEnteteNetBase = gestionEnteteNetBase;
  FSquelette.EnteteNetBase = enteteBase;
}

void TConstructeurSquelette::Ajouter(TNetDatabaseFormatter& formatter, const QString& nom,
                                     TypeGenreElementSquelette genre, int64_t debut, int64_t fin) {
  // The caller gives an end position, but the element keeps a length: 100 to 140 is stored as
  // start 100, size 40.
  auto element = std::make_unique<TElementSquelette>(nom, genre, debut, fin - debut);
  if (FDecoupeurDonneesBrutes) {
    QIODevice* flux = formatter.GetFlux();
    // The formatter is in the middle of its own reading, so the stream goes back where it was; the
    // callers then skip the block from there.
    const int64_t position = flux->pos();
    if (!flux->seek(debut)) throw TCustomFormatter::ErreurLecture();
    const QByteArray octets = flux->read(fin - debut);
    // A short read is refused, since fingerprints of a partial block would describe something else
    // than the element.
    if (octets.size() != fin - debut || !flux->seek(position)) throw TCustomFormatter::ErreurLecture();
    FDecoupeurDonneesBrutes->Decouper(genre, octets, element->FInfosDonneesBrute);
  }
  FSquelette.AjouterElement(std::move(element));
}

void TConstructeurSquelette::GererParametresBase(TNetDatabaseFormatter& formatter, int64_t debut,
                                                 int64_t tailleEntete, int64_t taille) {
  // The element starts at the tag, so its length is the tag and size field (`tailleEntete`) plus
  // the content. With start 50, 20 bytes of header and 30 of content, it ends at 100.
  Ajouter(formatter, QStringLiteral("PARAMETRES"), GES_ParametresBase, debut, debut + tailleEntete + taille);
  formatter.Sauter(taille);
}

void TConstructeurSquelette::GererNetDonnee(TNetDatabaseFormatter& formatter, const QString& nomDonnee,
                                            int64_t tailleNetDonnee) {
  // FPositionSignature was taken before the tag was read, while the formatter now stands after the
  // size field. The element thus covers tag, names, size and content, and can be copied as one
  // piece.
  Ajouter(formatter, nomDonnee, GES_NetDonnee, FPositionSignature, formatter.Position() + tailleNetDonnee);
  formatter.Sauter(tailleNetDonnee);
}

void TConstructeurSquelette::GererCommande(TNetDatabaseFormatter& formatter, int64_t tailleCommande) {
  const int64_t fin = formatter.Position() + tailleCommande;
  if (!FElementCommandes) {
    // One element covers every command block; no fingerprints for it.
    auto element = std::make_unique<TElementSquelette>(QStringLiteral("COMMANDES"), GES_Commandes,
                                                       FPositionSignature, fin - FPositionSignature);
    // The skeleton owns the element; this pointer is kept so that later commands can lengthen it.
    FElementCommandes = element.get();
    FSquelette.AjouterElement(std::move(element));
  } else {
    // The start stays and the end moves to the latest command, so batch headers lying between
    // commands are covered too. A first block from 200 to 260 gives 60; a next one ending at 300
    // makes it 100.
    FElementCommandes->FTaille = fin - FElementCommandes->FDebut;
  }
  formatter.Sauter(tailleCommande);
}

// --- formatter ---

namespace {

// A formatter over the stream for the time of a construction.
std::unique_ptr<TBinaryFormatter, void (*)(TBinaryFormatter*)> FormatterSur(QIODevice* flux) {
  return {::Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, flux, true),
          [](TBinaryFormatter* f) { f->Free(); }};
}

}  // namespace

TNetDatabaseFormatter::TNetDatabaseFormatter(INetFichier* fichier, QStringConverter::Encoding encodage)
    : TNetFormatter(fichier, encodage), FContexte(&FContexteFichier) {
  // Without a file the context keeps its initial values, and no base or parameters are looked up.
  if (!fichier) return;
  FContexteFichier.NomComplet = fichier->GetNomComplet();
  if (const auto avecBase = Interroger<INetFichierBase>(fichier)) FContexteFichier.Base = avecBase->GetNetBase();
  // The file holds its own parameters interface: no count is kept on it here.
  if (const auto parametres = Interroger<INetFichierParametres>(fichier)) FContexteFichier.Parametres = parametres.get();
}

TNetDatabaseFormatter::TNetDatabaseFormatter(IFormatter* formatter)
    : TNetFormatter(formatter), FContexte(nullptr) {}

TNetDatabaseFormatter::TNetDatabaseFormatter(QIODevice* flux, const TContexteNetFichier* contexte)
    : TNetFormatter(FormatterSur(flux).get()), FContexte(contexte) {}

void TNetDatabaseFormatter::LireNetDonnee(TCustomNetDonnee*& donnee, IPtr<IResultat>& resultat) {
  IDonneeNetFichier* lue = nullptr;
  resultat = LireNetDonnee(lue);
  // The cast gives null both for a table the base does not know and for data that is not a
  // TDonneeNetFichier, and the caller then gets null.
  auto* vue = dynamic_cast<TDonneeNetFichier*>(lue);
  donnee = vue ? vue->Donnee() : nullptr;
}

void TNetDatabaseFormatter::EcrireNetDonnee(TCustomNetDonnee* donnee, IPtr<IResultat>& resultat) {
  // The view lives on the stack for this call alone; the data object stays the caller's.
  TDonneeNetFichier vue(donnee);
  resultat = EcrireNetDonnee(static_cast<IDonneeNetFichier*>(&vue));
}

void TNetDatabaseFormatter::EcrireCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) {
  resultat = EcrireCommande(static_cast<ICommandeModification*>(commande));
}

bool TNetDatabaseFormatter::Accepte(uint16_t signature, const QString& /*extension*/) const {
  return signature == Signature();
}

QString TNetDatabaseFormatter::IdentifiantLu() const {
  return ChaineCourteAnsiVersStringBornee(&FEnteteNetBase.IdentifiantBase, LongueurMaxIdentifiant + 1);
}

void TNetDatabaseFormatter::Sauter(int64_t n) {
  QIODevice* flux = GetFlux();
  // The count is compared with the bytes left rather than added first, so a huge value cannot
  // overflow, and a skip past the end is an error instead of a seek beyond the file.
  if (n < 0 || n > flux->size() - flux->pos() || !flux->seek(flux->pos() + n)) throw ErreurLecture();
}

bool TNetDatabaseFormatter::LireBalise(const char16_t* balise) {
  const QByteArray attendue = BaliseEncodee(balise);
  QIODevice* flux = GetFlux();
  // Peeking leaves the stream in place when the tag is absent, so the caller can try another kind
  // of block at the same position.
  if (flux->peek(attendue.size()) != attendue) return false;
  Sauter(attendue.size());
  return true;
}

int64_t TNetDatabaseFormatter::LireTaille(const QString& messageErreur) {
  int32_t taille = 0;
  // A size is checked before anything relies on it: a negative one, or one larger than what is
  // left, stops the reading here. With 50 bytes left, 50 passes and 51 is refused.
  if (LireLongInt(taille) == -1 || taille < 0 || taille > OctetsRestants())
    Lever<EExceptionLectureStream>(messageErreur);
  return taille;
}

IPtr<IResultat> TNetDatabaseFormatter::LireEnteteFichier(TConstructeurSquelette* constructeur) {
  const QString message = Format(LoadResString(NetDatabaseFormatter_RS_ErreurChargement_S), {NomComplet()});
  return Garde<EExceptionLectureStream>(message, [&]() -> IPtr<IResultat> {
    // The count starts again with each header, because DonneeSuivante compares it with the
    // header's own count.
    FNombreNetDonneesLues = 0;
    if (GetFlux()->size() > TailleMaxFichier) Lever<EExceptionLectureStream>(message);
    if (LireBrut(&FEnteteNetFichier, TailleEnteteNetFichier) == -1) Lever<EExceptionLectureStream>(message);
    // Zeroed first because one sub-version stores a shorter base header: the fields it lacks then
    // read as zero rather than keeping values from an earlier read.
    std::memset(&FEnteteNetBase, 0, sizeof FEnteteNetBase);
    if (GestionEnteteNetBase()) {
      const bool format10 = FEnteteNetFichier.VersionFichier == VersionFichier &&
                            FEnteteNetFichier.SousVersionFichier == SousVersionFichierSansIdentifiant;
      if (LireBrut(&FEnteteNetBase, format10 ? TailleEnteteNetBase10 : TailleEnteteNetBase) == -1)
        Lever<EExceptionLectureStream>(message);
    }
    IBaseNetFichier* base = FContexte ? FContexte->Base : nullptr;
    // Building a skeleton must not alter the base, so the version and identifier read go to the
    // constructor alone.
    if (constructeur) {
      constructeur->GererEnteteFichier(FEnteteNetFichier, GestionEnteteNetBase(), FEnteteNetBase);
    } else if (base) {
      base->DefinirVersionLue(FEnteteNetFichier.VersionBase.VersTypeVersion());
      if (GestionEnteteNetBase()) base->DefinirIdentifiantLu(IdentifiantLu());
    }
    const int64_t debut = Position();
    if (!LireBalise(BaliseParametres)) Lever<EExceptionLectureStream>(message);
    const int64_t taille = LireTaille(message);
    const int64_t finEntete = Position();
    if (constructeur) {
      constructeur->GererParametresBase(*this, debut, finEntete - debut, taille);
    } else if (base && FContexte->Parametres) {
      // The parameters reader must consume exactly `taille` bytes; the position check below
      // refuses both a short and a long read.
      FContexte->Parametres->LireParametres(this);
    } else {
      Sauter(taille);
    }
    if (Position() != finEntete + taille) Lever<EExceptionLectureStream>(message);
    return {};
  });
}

bool TNetDatabaseFormatter::DonneeSuivante() {
  if (LireBalise(BaliseDonnee)) return true;
  // The first thing that is not a table tag ends the tables. Where a base header exists, the
  // blocks met must then number what it announced, or the file is refused: 4 read for 5 announced
  // is an error.
  if (GestionEnteteNetBase() && FNombreNetDonneesLues != FEnteteNetBase.NombreNetDonnees)
    Lever<EExceptionLectureStream>(LoadResString(NetDatabaseFormatter_RS_NombreTablesLues));
  return false;
}

IPtr<IResultat> TNetDatabaseFormatter::LireNetDonnee(IDonneeNetFichier*& donnee, TConstructeurSquelette* constructeur) {
  donnee = nullptr;
  TypeEnteteNetDonnee entete;
  const QString messageEntete = Format(LoadResString(NetDatabaseFormatter_RS_ErreurChargement_S), {NomComplet()});
  const int64_t taille = Garde<EExceptionLectureStream>(messageEntete, [&] {
    // The names come before the size, so the size error can name the table while a failure on the
    // names themselves can only name the file.
    if (LireString(entete.NomDonnee) == -1 || LireString(entete.NomDeLaClasse) == -1)
      Lever<EExceptionLectureStream>(messageEntete);
    return LireTaille(Format(LoadResString(NetDatabaseFormatter_RS_DifferenceTaille_S), {entete.NomDonnee}));
  });
  const int64_t finEntete = Position();
  const QString message = Format(LoadResString(NetDatabaseFormatter_RS_DifferenceTaille_S), {entete.NomDonnee});
  IPtr<IResultat> resultat;
  IBaseNetFichier* base = FContexte ? FContexte->Base : nullptr;
  if (constructeur) {
    constructeur->GererNetDonnee(*this, entete.NomDonnee, taille);
  } else if (IDonneeNetFichier* trouvee = base ? base->NetDonneeParNom(entete.NomDonnee) : nullptr) {
    // Set before the content is read, so the caller has the table even when the reading throws.
    donnee = trouvee;
    resultat = Garde<EExceptionLectureStream>(message, [&] { return trouvee->LireDonnee(this); });
  } else {
    // A table the base no longer knows is skipped: worth a warning, not a failed read.
    Sauter(taille);
    if (base) {
      if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdBase),
                                   LoadResString(I_JournalEvenements_RS_PrioriteWarning), NomComplet(),
                                   Format(LoadResString(NetDatabaseFormatter_RS_NetDonneeInconnue_S), {entete.NomDonnee}),
                                   1);
    }
  }
  // Skipped tables count as well, since the header's number is that of the blocks in the file, not
  // of the tables loaded.
  ++FNombreNetDonneesLues;
  // Reading less or more than the block would shift everything after it, so the position must be
  // exactly the block's end.
  if (Position() != finEntete + taille) Lever<EExceptionLectureStream>(message);
  return resultat;
}

namespace {

// The batch whose header starts at `debut` of `octets` (bytes of the file up to its end): the
// length of its command blocks when it is whole, else -1. Whole means its checksum holds over
// the blocks its header's size covers or, when that size disagrees, over the blocks its count
// and their own sizes measure (`tailleFausse` is then set).
int64_t LongueurLotEntier(QByteArrayView octets, qsizetype debut, bool& tailleFausse) {
  static const QByteArray lot = BaliseEncodee(BaliseLotCommandes);
  static const QByteArray commande = BaliseEncodee(BaliseCommande);
  const qsizetype tailleEntete = lot.size() + 4 + TailleChampsLot;
  tailleFausse = false;
  // This bound must come first: the header fields below are read straight from memory.
  if (debut < 0 || octets.size() - debut < tailleEntete || !octets.sliced(debut).startsWith(lot)) return -1;
  const char* entete = octets.constData() + debut + lot.size();
  // After the tag come three little-endian 4-byte fields: size at 0, count at 4, checksum at 8.
  const int32_t taille = qFromLittleEndian<int32_t>(entete);
  const uint32_t nombre = qFromLittleEndian<uint32_t>(entete + 4);
  const uint32_t crc = qFromLittleEndian<uint32_t>(entete + 8);
  const QByteArrayView corps = octets.sliced(debut + tailleEntete);
  // The size covers the count and checksum fields as well as the blocks, so TailleChampsLot is
  // taken off to get the blocks alone. Both range tests precede the checksum, which would
  // otherwise be asked for a slice outside the buffer.
  if (taille >= TailleChampsLot && taille - TailleChampsLot <= corps.size() &&
      TMethodesMathematique::Crc32(corps.first(taille - TailleChampsLot)) == crc)
    return taille - TailleChampsLot;
  // Measured by its own blocks (each consumes at least 11 bytes: the walk ends with the bytes).
  if (nombre == 0) return -1;
  // Walks the blocks from the first one, `fin` being the end of those measured so far. A block is
  // its tag, a 4-byte size and that many bytes: with an 11-byte tag and a size of 30, it advances
  // by 45.
  qsizetype fin = 0;
  for (uint32_t i = 0; i < nombre; ++i) {
    if (corps.size() - fin < commande.size() + 4 || !corps.sliced(fin).startsWith(commande)) return -1;
    const int32_t tailleBloc = qFromLittleEndian<int32_t>(corps.constData() + fin + commande.size());
    // Written as a subtraction from the bytes left, so a very large size cannot overflow the sum.
    if (tailleBloc < 0 || tailleBloc > corps.size() - fin - commande.size() - 4) return -1;
    fin += commande.size() + 4 + tailleBloc;
  }
  // Well-formed blocks are not enough: the checksum must hold over exactly the stretch measured,
  // which also refuses a wrong count.
  if (TMethodesMathematique::Crc32(corps.first(fin)) != crc) return -1;
  tailleFausse = true;
  return fin;
}

}  // namespace

// Moves to the next command and answers true with the stream just after its tag, on the size field
// that LireCommande reads. Batch headers are checked and stepped over on the way. False means the
// end, clean or torn; damage followed by a whole batch throws.
bool TNetDatabaseFormatter::CommandeSuivante() {
  QIODevice* flux = GetFlux();
  const QByteArray balise = BaliseEncodee(BaliseCommande);
  const QByteArray lot = BaliseEncodee(BaliseLotCommandes);
  for (;;) {
    const int64_t debut = flux->pos();
    const int64_t reste = flux->size() - debut;
    // Records the start of the block about to be examined, so when that block turns out to be
    // torn, the valid part ends just before it.
    FFinValide = debut;
    if (reste == 0) return false;
    // Long enough for the larger of the two block starts; near the end of the file fewer bytes
    // come back, which the size tests below rely on.
    const QByteArray entete = flux->peek(std::max(balise.size(), lot.size() + 4 + TailleChampsLot));
    // Bytes that are not a whole block: a torn end, unless a whole batch follows (then it is
    // damage in the middle of the file).
    const auto dechiree = [&](int64_t attendus, bool auMoinsUnBloc) {
      // The search starts one byte further on, so it cannot find again the block just judged
      // incomplete.
      if (LotCompletApres(debut + 1)) {
        // `auMoinsUnBloc` says whether the bytes begin like a block. It picks the message, both
        // here and for a torn end, where `attendus` is the length the block should have had.
        if (!auMoinsUnBloc)
          Lever<EExceptionLectureStream>(Format(LoadResString(NetDatabaseFormatter_RS_LireCommande_S), {NomComplet()}));
        LeverCommandesEndommagees(debut);
      }
      FFinDechiree = true;
      if (auMoinsUnBloc)
        JournaliserFinDechiree(reste, attendus);
      else
        Journaliser(Format(LoadResString(NetDatabaseFormatter_RS_FinDechiree_S), {NomComplet()}),
                    Format(LoadResString(NetDatabaseFormatter_RS_FinIllisibleDetail_D), {static_cast<qint64>(reste)}));
      (void)flux->seek(flux->size());
      return false;
    };
    const auto commence = [&](const QByteArray& tag) {
      // When fewer bytes are left than the tag has, they are compared the other way round: a file
      // cut after the first 5 bytes of a tag counts as a torn block, not as unknown bytes.
      return entete.size() >= tag.size() ? entete.startsWith(tag) : tag.startsWith(entete);
    };
    if (commence(lot)) {
      const int64_t tailleEntete = lot.size() + 4 + TailleChampsLot;
      if (entete.size() < tailleEntete) return dechiree(tailleEntete, true);
      const int32_t taille = qFromLittleEndian<int32_t>(entete.constData() + lot.size());
      const uint32_t crc = qFromLittleEndian<uint32_t>(entete.constData() + lot.size() + 8);
      // A whole batch: its blocks are read only when their checksum says they are as written.
      Sauter(tailleEntete);
      // The upper bound is the number of bytes after the size field, because the size includes the
      // fields that follow it. With 100 bytes left after the whole header, the largest size
      // accepted is 100 + TailleChampsLot.
      if (taille >= TailleChampsLot && taille <= reste - tailleEntete + TailleChampsLot) {
        const QByteArray blocs = flux->peek(taille - TailleChampsLot);
        // Only the header has been passed, since the blocks were merely peeked at. The next turn
        // of the loop therefore stands on the batch's first command and returns it like any other.
        if (blocs.size() == taille - TailleChampsLot && TMethodesMathematique::Crc32(blocs) == crc) continue;
      }
      // The header's size disagrees with the blocks, or the checksum does not hold over them:
      // the batch's own blocks measure it.
      (void)flux->seek(debut);
      // Reads from the batch's tag to the end of the file, as the size in the header cannot be
      // used to bound the read.
      const QByteArray suite = flux->read(reste);
      bool tailleFausse = false;
      const int64_t longueur = LongueurLotEntier(suite, 0, tailleFausse);
      // Neither the size nor the blocks give a batch that matches its checksum, so it is treated
      // as torn. The expected length is for the message, and never falls below that of a bare
      // header.
      if (longueur < 0 || suite.size() != reste) return dechiree(lot.size() + 4 + std::max<int64_t>(taille, TailleChampsLot), true);
      // The measured length covers the blocks alone; the stored size also counts the two fields
      // before them.
      const auto juste = static_cast<int32_t>(longueur + TailleChampsLot);
      // Notes where the size field lies, just after the tag, and the value it should hold. Nothing
      // is written to the stream here.
      FCorrectionsTaille.append({debut + lot.size(), juste});
      Journaliser(Format(LoadResString(NetDatabaseFormatter_RS_TailleLotCorrigee_S), {NomComplet()}),
                  Format(LoadResString(NetDatabaseFormatter_RS_TailleLotCorrigeeDetail_DDD),
                         {static_cast<qint64>(debut), static_cast<qint64>(taille), static_cast<qint64>(juste)}));
      // The read above went to the end of the file; reading resumes at the first block, whose own
      // size is enough to go on.
      if (!flux->seek(debut + tailleEntete)) throw ErreurLecture();
      continue;
    }
    if (commence(balise)) {
      if (entete.size() < balise.size() + 4) return dechiree(balise.size() + 4, true);
      const int32_t taille = qFromLittleEndian<int32_t>(entete.constData() + balise.size());
      // A block announcing 500 bytes with 200 left is torn. A negative size passes this test on
      // purpose of the order of calls: LireTaille refuses it when the command is read.
      if (taille >= 0 && taille > reste - balise.size() - 4) return dechiree(balise.size() + 4 + int64_t{taille}, true);
      // Only the tag is consumed; LireBlocCommande expects to find the size next.
      Sauter(balise.size());
      return true;
    }
    // Bytes that are no block at all.
    return dechiree(0, false);
  }
}

bool TNetDatabaseFormatter::LotCompletApres(int64_t depuis) {
  QIODevice* flux = GetFlux();
  const int64_t position = flux->pos();
  // Nothing can follow when the position cannot be reached, so the answer is no.
  if (!flux->seek(depuis)) return false;
  const QByteArray reste = flux->read(flux->size() - depuis);
  (void)flux->seek(position);
  const QByteArray lot = BaliseEncodee(BaliseLotCommandes);
  bool tailleFausse = false;
  // The tag's bytes may also occur by chance inside other data, so each occurrence is tried as a
  // batch, and the search moves on by one byte rather than by a whole tag.
  for (qsizetype i = reste.indexOf(lot); i >= 0; i = reste.indexOf(lot, i + 1))
    if (LongueurLotEntier(reste, i, tailleFausse) >= 0) return true;
  return false;
}

void TNetDatabaseFormatter::LeverCommandesEndommagees(int64_t position) {
  Lever<EExceptionLectureStream>(
      Format(LoadResString(NetDatabaseFormatter_RS_CommandesEndommagees_SD), {NomComplet(), static_cast<qint64>(position)}));
}

QByteArray TNetDatabaseFormatter::EnteteLotCommandes(int nombre, const QByteArray& blocs) {
  QByteArray entete = BaliseEncodee(BaliseLotCommandes);
  const auto ajouter = [&](uint32_t valeur) {
    char octets[4];
    qToLittleEndian(valeur, octets);
    entete.append(octets, 4);
  };
  // The order and widths must match what LongueurLotEntier and CommandeSuivante read: size, count,
  // checksum. For 100 bytes of blocks the size is 100 + TailleChampsLot, while the checksum covers
  // the 100 bytes alone.
  ajouter(static_cast<uint32_t>(blocs.size() + TailleChampsLot));
  ajouter(static_cast<uint32_t>(nombre));
  ajouter(TMethodesMathematique::Crc32(blocs));
  return entete;
}

void TNetDatabaseFormatter::JournaliserFinDechiree(int64_t presents, int64_t attendus) {
  Journaliser(Format(LoadResString(NetDatabaseFormatter_RS_FinDechiree_S), {NomComplet()}),
              Format(LoadResString(NetDatabaseFormatter_RS_FinDechireeDetail_DD),
                     {static_cast<qint64>(presents), static_cast<qint64>(attendus)}));
}

void TNetDatabaseFormatter::Journaliser(const QString& titre, const QString& detail) {
  const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements();
  // Without a journal the warning is dropped, and the reading goes on all the same.
  if (!journaux) return;
  journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdBase),
                             LoadResString(I_JournalEvenements_RS_PrioriteWarning), titre, detail, 1);
}

IPtr<IResultat> TNetDatabaseFormatter::LireCommande(IPtr<IInterface>& commande, TConstructeurSquelette* constructeur) {
  // Cleared first, so the caller is not left with an earlier command when the reading fails.
  commande = nullptr;
  return LireBlocCommande(constructeur, [&] {
    // Only modification commands are read there (the class is checked before anything is made).
    return LireObjetDe(TFSFichierCommandes::Classe(), TCommandeModification::Classe(), commande) != -1 && commande;
  }, [&] { commande = nullptr; });
}

void TNetDatabaseFormatter::LireCommande(TCommandeModification*& commande, IPtr<IResultat>& resultat) {
  IInterface* lue = nullptr;
  commande = nullptr;
  resultat = LireBlocCommande(nullptr, [&] {
    lue = LireObjetInstanceDe(TFSFichierCommandes::Classe(), TCommandeModification::Classe());
    return lue != nullptr;
  }, [&] {
    // This overload holds a bare pointer, so an object already made must be freed by hand when the
    // block is refused afterwards. The cast gives null when nothing was made.
    if (auto* objet = dynamic_cast<TObjetInterfacable*>(lue)) objet->Free();
    lue = nullptr;
  });
  // The command read belongs to the caller.
  commande = dynamic_cast<TCommandeModification*>(lue);
}

// The part common to both readings: the size, then `lire` or the skeleton, then the check of the
// end. `lire` is not called when a skeleton is being built. `abandonner` runs on any failure,
// including a wrong end found after the command was made, so no half-accepted command gets out.
IPtr<IResultat> TNetDatabaseFormatter::LireBlocCommande(TConstructeurSquelette* constructeur,
                                                       const std::function<bool()>& lire,
                                                       const std::function<void()>& abandonner) {
  const QString message = Format(LoadResString(NetDatabaseFormatter_RS_LireCommande_S), {NomComplet()});
  try {
    return Garde<EExceptionLectureStream>(message, [&]() -> IPtr<IResultat> {
      const int64_t taille = LireTaille(message);
      const int64_t finEntete = Position();
      if (constructeur) {
        constructeur->GererCommande(*this, taille);
      } else if (!lire()) {
        Lever<EExceptionLectureStream>(message);
      }
      if (Position() != finEntete + taille) Lever<EExceptionLectureStream>(message);
      // Moved forward only after the whole block has been accepted; a failure leaves it where
      // CommandeSuivante put it, at the start of the block.
      FFinValide = Position();
      return {};
    });
  } catch (...) {
    abandonner();
    throw;
  }
}

int TNetDatabaseFormatter::EcrireMetaInfo(const IPtr<IMetaInfo>& metaInfo) {
  // A command that has an alias is stored under the alias's meta-information. LireMetaInfo makes
  // the opposite exchange, so the two must change together; without alias, or when it has no
  // meta-information, the command's own is written.
  if (const auto avec = Interroger<IAvecAliasCommande>(metaInfo))
    if (const auto alias = avec->AliasCommande())
      if (const auto metaAlias = Interroger<IMetaInfo>(alias)) return TBinaryFormatter::EcrireMetaInfo(metaAlias);
  return TBinaryFormatter::EcrireMetaInfo(metaInfo);
}

int TNetDatabaseFormatter::LireMetaInfo(IPtr<IMetaInfo>& metaInfo) {
  const int r = TBinaryFormatter::LireMetaInfo(metaInfo);
  // An alias read from the file is replaced by the meta-information of the command it stands for,
  // so the caller sees the command itself.
  if (const auto alias = Interroger<IAliasCommande>(metaInfo))
    if (const auto avec = alias->CommandeAvecAlias())
      if (const auto meta = Interroger<IMetaInfo>(avec)) metaInfo = meta;
  return r;
}

// --- writing ---

int64_t TNetDatabaseFormatter::ReserverTaille() {
  // The zero holds the place of a size not yet known; the position returned must go to
  // EcrireTaille once the content is written.
  const int64_t position = Position();
  if (EcrireLongInt(0) == -1) Lever<EExceptionEcritureFichier>(LoadResString(Formatter_RS_ErreurEcriture));
  return position;
}

void TNetDatabaseFormatter::EcrireTaille(int64_t position) {
  QIODevice* flux = GetFlux();
  const int64_t fin = flux->pos();
  // The size leaves out its own four bytes: a field at 100 with content ending at 150 gets 46. The
  // stream then returns to the end, so the next block is written after the content and not over
  // it.
  if (!flux->seek(position) || EcrireLongInt(static_cast<int32_t>(fin - position - 4)) == -1 || !flux->seek(fin))
    Lever<EExceptionEcritureFichier>(LoadResString(Formatter_RS_ErreurEcriture));
}

namespace {

// Back-patches the size even when writing the content fails.
template <class F>
void AvecTaille(TNetDatabaseFormatter& formatter, int64_t position, F&& contenu,
                void (TNetDatabaseFormatter::*ecrireTaille)(int64_t)) {
  try {
    contenu();
  } catch (...) {
    // A failure to patch the size is swallowed here, so that the caller hears of the first
    // failure, the one from the content.
    try {
      (formatter.*ecrireTaille)(position);
    } catch (...) {
    }
    throw;
  }
  (formatter.*ecrireTaille)(position);
}

}  // namespace

IPtr<IResultat> TNetDatabaseFormatter::EcrireEnteteFichier() {
  const QString message = LoadResString(Formatter_RS_ErreurEcriture);
  return Garde<EExceptionEcritureFichier>(message, [&]() -> IPtr<IResultat> {
    IBaseNetFichier* base = FContexte ? FContexte->Base : nullptr;
    // Zeroed before filling, because the structure is written as raw bytes and unset fields would
    // otherwise carry old values.
    std::memset(&FEnteteNetFichier, 0, sizeof FEnteteNetFichier);
    FEnteteNetFichier.Signature = Signature();
    FEnteteNetFichier.VersionFichier = VersionFichier;
    FEnteteNetFichier.SousVersionFichier = SousVersionFichier;
    if (base) FEnteteNetFichier.VersionBase.DepuisTypeVersion(base->VersionProgramme());
    if (EcrireBrut(&FEnteteNetFichier, TailleEnteteNetFichier) == -1) Lever<EExceptionEcritureFichier>(message);
    FNombreNetDonneesEcrites = 0;
    if (GestionEnteteNetBase()) {
      std::memset(&FEnteteNetBase, 0, sizeof FEnteteNetBase);
      if (base) {
        // This is the number the base expects to write; CorrigerNombreNetDonnees can later replace
        // it with the number of blocks really begun.
        FEnteteNetBase.NombreNetDonnees = base->NombreNetDonnees();
        // The identifier is cut to the longest length the field is meant for.
        FEnteteNetBase.IdentifiantBase.DepuisString(base->IdentifiantBase().left(LongueurMaxIdentifiant));
      }
      if (EcrireBrut(&FEnteteNetBase, TailleEnteteNetBase) == -1) Lever<EExceptionEcritureFichier>(message);
    }
    if (FContexte && FContexte->Parametres) {
      if (EcrireString(QString::fromUtf16(BaliseParametres)) == -1) Lever<EExceptionEcritureFichier>(message);
      // The size field comes right after the tag, where LireEnteteFichier looks for it.
      const int64_t position = ReserverTaille();
      AvecTaille(*this, position, [&] { FContexte->Parametres->EcrireParametres(this); },
                 &TNetDatabaseFormatter::EcrireTaille);
    }
    return {};
  });
}

IPtr<IResultat> TNetDatabaseFormatter::EcrireNetDonnee(IDonneeNetFichier* donnee) {
  const QString message = LoadResString(Formatter_RS_ErreurEcriture);
  return Garde<EExceptionEcritureFichier>(message, [&]() -> IPtr<IResultat> {
    // The order is the one LireNetDonnee reads back: tag, data name, class name, then the size.
    if (EcrireString(QString::fromUtf16(BaliseDonnee)) == -1 || EcrireString(donnee->NomDonnee()) == -1 ||
        EcrireString(donnee->NomClasseDonnee()) == -1)
      Lever<EExceptionEcritureFichier>(message);
    const int64_t position = ReserverTaille();
    // Counted before the content is written, so a table whose writing fails is still counted: its
    // tag and size are in the stream already.
    ++FNombreNetDonneesEcrites;
    IPtr<IResultat> resultat;
    AvecTaille(*this, position, [&] { resultat = donnee->EcrireDonnee(this); }, &TNetDatabaseFormatter::EcrireTaille);
    return resultat;
  });
}

void TNetDatabaseFormatter::CorrigerNombreNetDonnees() {
  if (!GestionEnteteNetBase()) return;
  QIODevice* flux = GetFlux();
  const int64_t fin = flux->pos();
  FEnteteNetBase.NombreNetDonnees = FNombreNetDonneesEcrites;
  // The count is written over the first four bytes of the base header, which starts right after
  // the file header, so it must remain that header's first field. The stream then goes back to
  // where writing had stopped.
  if (!flux->seek(TailleEnteteNetFichier) || EcrireLongInt(FNombreNetDonneesEcrites) == -1 || !flux->seek(fin))
    Lever<EExceptionEcritureFichier>(LoadResString(Formatter_RS_ErreurEcriture));
}

IPtr<IResultat> TNetDatabaseFormatter::EcrireCommande(IInterface* commande) {
  const QString message = LoadResString(Formatter_RS_ErreurEcriture);
  return Garde<EExceptionEcritureCommande>(message, [&]() -> IPtr<IResultat> {
    QIODevice* flux = GetFlux();
    // Commands are appended, so the stream goes to its end whatever its position. Failing here is
    // a file error, whereas other failures while encoding the command become command errors;
    // TNetBaseTrans::CommitCommandes treats the two differently.
    if (!flux->seek(flux->size()) || EcrireString(QString::fromUtf16(BaliseCommande)) == -1)
      Lever<EExceptionEcritureFichier>(message);
    const int64_t position = ReserverTaille();
    AvecTaille(*this, position, [&] { EcrireObjet(commande, TFSFichierCommandes::Classe()); },
               &TNetDatabaseFormatter::EcrireTaille);
    return {};
  });
}

// --- version, skeleton, rewriting ---

int TNetDatabaseFormatter::LireVersion(TypeVersion& version, int& versionFormat) {
  QIODevice* flux = GetFlux();
  const int64_t position = flux->pos();
  // The answer is 1 when the header could be read and -1 otherwise, in which case `version` and
  // `versionFormat` are left untouched. The stream returns to its position in both cases.
  int r = -1;
  try {
    TypeEnteteNetFichier entete{};
    if (flux->seek(0) && LireBrut(&entete, TailleEnteteNetFichier) != -1) {
      version = entete.VersionBase.VersTypeVersion();
      versionFormat = VersionDuFormat();
      r = 1;
    }
  } catch (const Exception&) {
    r = -1;
  }
  (void)flux->seek(position);
  return r;
}

std::unique_ptr<TSqueletteNetFichier> TNetDatabaseFormatter::Squelette(IDecoupeurDonneesBrutes* decoupeur) {
  QIODevice* flux = GetFlux();
  // The whole file is walked from its start, so the caller's position is kept and put back, on
  // failure as well.
  const int64_t position = flux->pos();
  auto squelette = std::make_unique<TSqueletteNetFichier>();
  TConstructeurSquelette constructeur(*squelette, decoupeur);
  try {
    if (!flux->seek(0)) throw ErreurLecture();
    (void)LireEnteteFichier(&constructeur);
    for (;;) {
      // Must be taken before DonneeSuivante consumes the tag. When there are no more tables the
      // stream has not moved, so this is also where the commands begin, and their element starts
      // there, first batch header included.
      constructeur.FPositionSignature = Position();
      if (!DonneeSuivante()) break;
      IDonneeNetFichier* donnee = nullptr;
      (void)LireNetDonnee(donnee, &constructeur);
    }
    while (CommandeSuivante()) {
      IPtr<IInterface> commande;
      (void)LireCommande(commande, &constructeur);
      constructeur.FPositionSignature = Position();
    }
  } catch (...) {
    (void)flux->seek(position);
    throw;
  }
  (void)flux->seek(position);
  return squelette;
}

// Copies the chosen parts to `cible`: the headers from the skeleton, then the elements in file
// order from this formatter's stream. The skeleton's positions are only valid for the stream it
// was built from, as long as its contents have not changed.
void TNetDatabaseFormatter::Reecrire(const TSqueletteNetFichier& squelette, QIODevice& cible,
                                     TypeGenresElementSquelette genres, const QStringList& nomsExclus) {
  const auto demande = [genres](TypeGenreElementSquelette g) { return genres == 0 || (genres & (1u << g)); };
  TypeEnsembleString exclus;
  exclus.AffecterTableau(nomsExclus);
  const auto ecrire = [&](const void* octets, qint64 n) {
    if (cible.write(static_cast<const char*>(octets), n) != n)
      Lever<EExceptionEcritureFichier>(LoadResString(Formatter_RS_ErreurEcriture));
  };
  const auto retenu = [&](const TElementSquelette& e) {
    // The excluded names apply to tables alone: the parameters or commands element is kept even if
    // its name is in the list.
    return demande(e.Genre()) && !(e.Genre() == GES_NetDonnee && exclus.Contient(e.Nom()));
  };
  if (demande(GES_EnteteNetFichier)) ecrire(&squelette.EnteteNetFichier, TailleEnteteNetFichier);
  if (demande(GES_EnteteNetBase) && squelette.GestionEnteteNetBase) {
    // The count is that of the table blocks this copy carries.
    TypeEnteteNetBase entete = squelette.EnteteNetBase;
    // Counted with the same test that selects the blocks below: five tables with two excluded give
    // 3, and none when tables are not asked for. DonneeSuivante would refuse a copy whose header
    // kept the old count.
    int tables = 0;
    for (int i = 0; i < squelette.GetNombreElements(); ++i) {
      const TElementSquelette& e = *squelette.GetElement(i);
      if (e.Genre() == GES_NetDonnee && retenu(e)) ++tables;
    }
    entete.NombreNetDonnees = tables;
    // The file header is copied with its sub-version, and the reader deduces the length of the
    // base header from it, so the same choice is made here as in LireEnteteFichier.
    const bool format10 = squelette.EnteteNetFichier.VersionFichier == VersionFichier &&
                          squelette.EnteteNetFichier.SousVersionFichier == SousVersionFichierSansIdentifiant;
    ecrire(&entete, format10 ? TailleEnteteNetBase10 : TailleEnteteNetBase);
  }
  QIODevice* flux = GetFlux();
  const int64_t position = flux->pos();
  try {
    for (int i = 0; i < squelette.GetNombreElements(); ++i) {
      const TElementSquelette& e = *squelette.GetElement(i);
      if (!retenu(e)) continue;
      if (!flux->seek(e.Debut())) Lever<EExceptionEcritureFichier>(LoadResString(Formatter_RS_ErreurEcriture));
      const QByteArray octets = flux->read(e.Taille());
      // A short read stops the copy rather than writing a truncated block whose size field would
      // announce more.
      if (octets.size() != e.Taille()) Lever<EExceptionEcritureFichier>(LoadResString(Formatter_RS_ErreurEcriture));
      ecrire(octets.constData(), octets.size());
    }
  } catch (...) {
    (void)flux->seek(position);
    throw;
  }
  (void)flux->seek(position);
}
