#pragma once
// TNetDatabaseFormatter: writes and parses the blocks of a base file (layout in
// FormatFichierBase.h), and walks a file without loading it to build its skeleton
// (TSqueletteNetFichier), from which chosen parts can be copied into a new file (Reecrire).
//
// One formatter is made over the file's stream for one read, full save or append, and
// released afterwards. It reaches the file's name, its base and its parameters block through
// a TContexteNetFichier (all optional: without a base the headers are read and the blocks
// skipped, which is how the skeleton and the checks of a raw file work).
//
// Hostile files: every size and count is checked against the bytes present before anything
// is read or allocated; a file larger than FormatFichierBase::TailleMaxFichier is refused.
//
// The end of the commands. Bytes after the last whole block or batch that do not lead to a
// later whole batch are a torn end: a last command block or batch (one commit) that a crash
// cut short, or bytes that are no block at all (the zeros a power loss leaves where the file's
// size reached the disk before its data). None of them is read: the end is journalled
// ("Base"), FinValide() tells where the good bytes end. A batch is whole when its checksum
// holds over the command blocks its header's size covers; when that size disagrees with what
// follows, the batch's own command blocks (its count of them, each block's size) measure it
// and the checksum is tried over that: when it holds, the batch is kept, journalled, and its
// size is to be repaired (CorrectionsTaille). Damage in the middle of the file is what stops
// short of a whole batch found after it: the read fails with EExceptionLectureStream.
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "bases/FormatFichierBase.h"
#include "bases/INetFichier.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/NetFormatter.h"

KR_RESOURCESTRING(NetDatabaseFormatter_RS_ErreurChargement_S, "LireEnteteFichier %s : Erreur chargement");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_NombreTablesLues,
                  "Nombre de tables lues inférieur au nombre de tables écrites");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_NetDonneeInconnue_S,
                  "La netdonnee %s est écrite dans le fichier mais n'est plus connue (peut-être normal)");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_DifferenceTaille_S, "Différence de taille écrite et lue de la netdonnee %s");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_LireCommande_S, "LireCommande %s : Erreur chargement");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_FinDechiree_S, "Fin incomplète du fichier %s ignorée");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_FinDechireeDetail_DD,
                  "Le dernier bloc de commande, coupé à l'écriture, est ignoré : %d octet(s) sur %d.");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_FinIllisibleDetail_D,
                  "Les %d derniers octets ne forment aucun bloc de commande (des zéros qu'une coupure de "
                  "courant a laissés, par exemple) : ils sont ignorés.");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_TailleLotCorrigee_S, "Taille d'un lot de commandes du fichier %s corrigée");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_TailleLotCorrigeeDetail_DDD,
                  "Le lot à la position %d annonce %d octet(s) ; ses commandes et sa somme de contrôle en "
                  "donnent %d : il est gardé, sa taille sera réparée à la prochaine ouverture en écriture.");
KR_RESOURCESTRING(NetDatabaseFormatter_RS_CommandesEndommagees_SD,
                  "Commandes du fichier %s endommagées à la position %d : le fichier n'est pas lu");

// A batch header's size field that disagrees with the batch it heads: where it is in the file
// and the size it should hold.
struct TCorrectionTailleLot {
  int64_t Position = 0;
  int32_t Taille = 0;
};

// What the formatter knows of the file it works on.
struct TContexteNetFichier {
  QString NomComplet;
  IBaseNetFichier* Base = nullptr;                // null: blocks are skipped
  INetFichierParametres* Parametres = nullptr;   // null: no parameters block is written
};

enum TypeGenreElementSquelette : uint8_t {
  GES_EnteteNetFichier,
  GES_EnteteNetBase,
  GES_ParametresBase,
  GES_NetDonnee,
  GES_Commandes,
};
// A set of kinds: bit n for kind n; empty means every kind where a set selects.
using TypeGenresElementSquelette = uint32_t;
[[nodiscard]] constexpr TypeGenresElementSquelette GenresDe(std::initializer_list<TypeGenreElementSquelette> genres) {
  TypeGenresElementSquelette r = 0;
  for (const auto g : genres) r |= 1u << g;
  return r;
}

// One sub-part of an element's raw bytes with its fingerprint.
struct TypeInfosDonneesBrute {
  uint32_t Ordre = 0;
  QByteArray Empreinte;
  int64_t Debut = 0;
  int64_t Taille = 0;
};

// Supplied by the caller of Squelette: cuts an element's bytes into fingerprinted sub-parts.
class IDecoupeurDonneesBrutes : public virtual IInterface {
 public:
  KR_INTERFACE("{D1423AF5-8F23-4BE3-A396-CF9C674EF442}");
  [[nodiscard]] virtual int TailleEmpreinte() = 0;
  virtual void Decouper(TypeGenreElementSquelette genre, const QByteArray& octets,
                        QList<TypeInfosDonneesBrute>& infos) = 0;
};

class TElementSquelette {
 public:
  TElementSquelette(QString nom, TypeGenreElementSquelette genre, int64_t debut, int64_t taille)
      : FNom(std::move(nom)), FGenre(genre), FDebut(debut), FTaille(taille) {}
  TElementSquelette(const TElementSquelette&) = delete;
  TElementSquelette& operator=(const TElementSquelette&) = delete;

  [[nodiscard]] const QString& Nom() const { return FNom; }
  [[nodiscard]] TypeGenreElementSquelette Genre() const { return FGenre; }
  [[nodiscard]] int64_t Debut() const { return FDebut; }
  [[nodiscard]] int64_t Taille() const { return FTaille; }
  [[nodiscard]] int GetNombreEmpreintes() const { return static_cast<int>(FInfosDonneesBrute.size()); }
  [[nodiscard]] const QList<TypeInfosDonneesBrute>& InfosDonneesBrute() const { return FInfosDonneesBrute; }

 private:
  friend class TConstructeurSquelette;
  QString FNom;
  TypeGenreElementSquelette FGenre;
  int64_t FDebut;
  int64_t FTaille;
  QList<TypeInfosDonneesBrute> FInfosDonneesBrute;
};

class TSqueletteNetFichier {
 public:
  TSqueletteNetFichier() = default;
  TSqueletteNetFichier(const TSqueletteNetFichier&) = delete;
  TSqueletteNetFichier& operator=(const TSqueletteNetFichier&) = delete;

  TypeEnteteNetFichier EnteteNetFichier{};
  bool GestionEnteteNetBase = false;
  TypeEnteteNetBase EnteteNetBase{};
  int TailleEmpreinte = 0;

  void AjouterElement(std::unique_ptr<TElementSquelette> element) { FElements.push_back(std::move(element)); }
  [[nodiscard]] TElementSquelette* GetElement(int rang) const { return FElements[static_cast<size_t>(rang)].get(); }
  // The elements whose kind is in the set; all of them for an empty set.
  [[nodiscard]] int GetNombreElements(TypeGenresElementSquelette genres = 0) const;

 private:
  std::vector<std::unique_ptr<TElementSquelette>> FElements;
};

class TNetDatabaseFormatter;

// Records the blocks a formatter walks into a skeleton.
class TConstructeurSquelette {
 public:
  // `decoupeur` may be null (no fingerprints). Both must outlive the builder.
  TConstructeurSquelette(TSqueletteNetFichier& squelette, IDecoupeurDonneesBrutes* decoupeur);
  TConstructeurSquelette(const TConstructeurSquelette&) = delete;
  TConstructeurSquelette& operator=(const TConstructeurSquelette&) = delete;

  void GererEnteteFichier(const TypeEnteteNetFichier& entete, bool gestionEnteteNetBase,
                          const TypeEnteteNetBase& enteteBase);
  void GererParametresBase(TNetDatabaseFormatter& formatter, int64_t debut, int64_t tailleEntete, int64_t taille);
  void GererNetDonnee(TNetDatabaseFormatter& formatter, const QString& nomDonnee, int64_t tailleNetDonnee);
  void GererCommande(TNetDatabaseFormatter& formatter, int64_t tailleCommande);

  // Position of the tag of the block being read.
  int64_t FPositionSignature = 0;

 private:
  void Ajouter(TNetDatabaseFormatter& formatter, const QString& nom, TypeGenreElementSquelette genre,
               int64_t debut, int64_t fin);

  TSqueletteNetFichier& FSquelette;
  IDecoupeurDonneesBrutes* FDecoupeurDonneesBrutes;
  TElementSquelette* FElementCommandes = nullptr;
};

class TNetDatabaseFormatter : public TNetFormatter {
 public:
  KR_CLASSE_NET_FORMATTER(TNetDatabaseFormatter)
  // Over the base file's open stream; the file's name, base and parameters block come from
  // the file (INetFichier, INetFichierBase, INetFichierParametres), which must outlive the
  // formatter.
  TNetDatabaseFormatter(INetFichier* fichier, QStringConverter::Encoding encodage);
  // On the same stream as `formatter`, with no file around it.
  explicit TNetDatabaseFormatter(IFormatter* formatter);
  // Over `flux` (not owned); `contexte` may be null and must outlive the formatter.
  TNetDatabaseFormatter(QIODevice* flux, const TContexteNetFichier* contexte);
  QString NomClasse() const override { return QStringLiteral("TNetDatabaseFormatter"); }

  // The class operations: the generic base file (signature 0), format number 0.
  static bool Accepte(uint16_t signature, const QString& /*extension*/, IFormatter* /*formatter*/) {
    return signature == FormatFichierBase::SignatureGenerique;
  }
  static int VersionFormat() { return 0; }

  // What this class of formatter reads and writes, asked on an instance: its signature at
  // offset 0, whether the file carries the 44-byte base header, the format number of its
  // files (a descendant answers these as its class operations do).
  [[nodiscard]] virtual uint16_t Signature() const { return FormatFichierBase::SignatureGenerique; }
  [[nodiscard]] virtual bool GestionEnteteNetBase() const { return true; }
  [[nodiscard]] virtual int VersionDuFormat() const { return VersionFormat(); }
  // Whether this class reads a file of that signature and extension.
  [[nodiscard]] virtual bool Accepte(uint16_t signature, const QString& extension) const;

  // The network formatter's operations, over the ones below.
  void LireEnteteFichier(IPtr<IResultat>& resultat) override { resultat = LireEnteteFichier(); }
  void LireNetDonnee(TCustomNetDonnee*& donnee, IPtr<IResultat>& resultat) override;
  void LireCommande(TCommandeModification*& commande, IPtr<IResultat>& resultat) override;
  void EcrireEnteteFichier(IPtr<IResultat>& resultat) override { resultat = EcrireEnteteFichier(); }
  void EcrireNetDonnee(TCustomNetDonnee* donnee, IPtr<IResultat>& resultat) override;
  void EcrireCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) override;

  // Reading, block by block. Read failures raise EExceptionLectureStream; the answers are the
  // results to gather (null when nothing to say).
  IPtr<IResultat> LireEnteteFichier(TConstructeurSquelette* constructeur = nullptr);
  [[nodiscard]] bool DonneeSuivante() override;
  IPtr<IResultat> LireNetDonnee(IDonneeNetFichier*& donnee, TConstructeurSquelette* constructeur = nullptr);
  [[nodiscard]] bool CommandeSuivante() override;
  IPtr<IResultat> LireCommande(IPtr<IInterface>& commande, TConstructeurSquelette* constructeur = nullptr);

  // Writing; failures raise EExceptionEcritureFichier (EExceptionEcritureCommande for a
  // command).
  IPtr<IResultat> EcrireEnteteFichier();
  IPtr<IResultat> EcrireNetDonnee(IDonneeNetFichier* donnee);
  IPtr<IResultat> EcrireCommande(IInterface* commande);
  // The header of a batch of `nombre` command blocks whose bytes are `blocs`, written before
  // them in the same append.
  [[nodiscard]] static QByteArray EnteteLotCommandes(int nombre, const QByteArray& blocs);
  // Table blocks written since the header; CorrigerNombreNetDonnees puts that count in the base
  // header, so that it tells the blocks that really follow.
  [[nodiscard]] int NombreNetDonneesEcrites() const { return FNombreNetDonneesEcrites; }
  void CorrigerNombreNetDonnees();

  // Reads the header at offset 0 without moving the stream: 1 and the base's version, -1
  // when it cannot be read.
  [[nodiscard]] int LireVersion(TypeVersion& version, int& versionFormat) override;

  // The file's parts and their byte ranges (the stream's position is kept).
  [[nodiscard]] std::unique_ptr<TSqueletteNetFichier> Squelette(IDecoupeurDonneesBrutes* decoupeur = nullptr);
  // Copies the chosen parts of this formatter's file into `cible` (genres 0: every part),
  // leaving out the table blocks named in `nomsExclus`.
  void Reecrire(const TSqueletteNetFichier& squelette, QIODevice& cible, TypeGenresElementSquelette genres,
                const QStringList& nomsExclus);

  [[nodiscard]] const TypeEnteteNetFichier& EnteteNetFichier() const { return FEnteteNetFichier; }
  [[nodiscard]] const TypeEnteteNetBase& EnteteNetBase() const { return FEnteteNetBase; }
  [[nodiscard]] QString IdentifiantLu() const;
  // After the last command block: whether a cut-short block was left out, and where the good
  // bytes end.
  [[nodiscard]] bool FinDechiree() const { return FFinDechiree; }
  [[nodiscard]] int64_t FinValide() const { return FFinValide; }
  // The batch size fields found wrong (their batches whole) while reading the commands.
  [[nodiscard]] const QList<TCorrectionTailleLot>& CorrectionsTaille() const { return FCorrectionsTaille; }

  // A command class is written under its short alias, and an alias read is the command class
  // it stands for.
  int EcrireMetaInfo(const IPtr<IMetaInfo>& metaInfo) override;
  int LireMetaInfo(IPtr<IMetaInfo>& metaInfo) override;

  // Moves the stream `n` bytes forward, within the stream.
  void Sauter(int64_t n);
  [[nodiscard]] int64_t Position() { return GetFlux()->pos(); }

 private:
  // A command block: its size, then `lire` (false: the object could not be read), the block's
  // end checked; on any failure `abandonner` runs before the exception leaves.
  IPtr<IResultat> LireBlocCommande(TConstructeurSquelette* constructeur, const std::function<bool()>& lire,
                                   const std::function<void()>& abandonner);
  // Whether the next bytes are the tag (consumed when they are).
  bool LireBalise(const char16_t* balise);
  int64_t ReserverTaille();
  void EcrireTaille(int64_t position);
  // Reads an Int32 size that must fit in what is left of the stream.
  int64_t LireTaille(const QString& messageErreur);
  [[nodiscard]] QString NomComplet() const { return FContexte ? FContexte->NomComplet : QString(); }
  void JournaliserFinDechiree(int64_t presents, int64_t attendus);
  void Journaliser(const QString& titre, const QString& detail);
  // Whether a whole batch (as CommandeSuivante measures it) starts somewhere at or after
  // `depuis`: then what stops short before it is damage, not a torn end.
  [[nodiscard]] bool LotCompletApres(int64_t depuis);
  [[noreturn]] void LeverCommandesEndommagees(int64_t position);

  TContexteNetFichier FContexteFichier;  // the context taken from the file
  const TContexteNetFichier* FContexte;
  TypeEnteteNetFichier FEnteteNetFichier{};
  TypeEnteteNetBase FEnteteNetBase{};
  int FNombreNetDonneesLues = 0;
  int FNombreNetDonneesEcrites = 0;
  bool FFinDechiree = false;
  int64_t FFinValide = -1;
  QList<TCorrectionTailleLot> FCorrectionsTaille;
};

// The encoded tag (Int32 length, then its characters), as written before a block.
[[nodiscard]] QByteArray BaliseEncodee(const char16_t* balise);
