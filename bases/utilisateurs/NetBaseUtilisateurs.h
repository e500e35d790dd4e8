#pragma once
// The persistent user base: TNetBaseUtilisateurs, a transactional base whose main file is the
// ".profils" file, with its five network tables, the stored forms of their records, the
// profile state block and the image of the base carried as one stream value. The tables and
// their stored forms are in NetTablesBaseUtilisateurs.cpp; the base, its file formatter and the
// commands of its changes in NetBaseUtilisateurs.cpp.
//
// Table blocks (after the block header of the base file): UInt32 last ident, UInt32 article
// count, then per article a canary ("ArTi" then the stored record, or "AnEc" alone). Stored
// records (binary encoding, texts as Int32 byte count then UTF-8):
//
//   Utilisateur      Cardinal Ident, Cardinal genre, String name, String login (hexadecimal),
//                    String password (hexadecimal), Boolean MDPModifiable, Boolean
//                    AdminPotentiel, String Email, String IdentifiantLDAP, Cardinal
//                    IdentTamiro (not in bases before 3.0.1)
//   GroupeUtilisateurs  Cardinal Ident, String Nom, Cardinal level, Integer count then the
//                    rights' bytes, Boolean DeconnexionAuto, Cardinal DelaiDeconnexion,
//                    Cardinal IdentTamiro (not in bases before 3.0.1)
//   ProfilServeur    Cardinal Ident, String Nom, String PortTcpEcoute, String BaseAssociee,
//                    String PosteHote, Integer IPv4 address, Boolean Iconifier, Boolean
//                    DemarrerEnService
//   AffectationUtilisateur  16 raw bytes: Ident, profile, user, group idents
//   Tamiro           Cardinal Ident, String Email, 28 bytes of enciphered password, String
//                    Guid, Integer state, String Details
//
// References are article numbers in memory and idents in the file. Passwords stay in their
// enciphered form everywhere.
//
// Hostile input: every count and length is checked against the bytes present (the binary
// formatter raises); a damaged block gives EExceptionLectureStream, never a crash.
//
// Ownership: created owned (ended with Free()); the tables (TBaseXiUtilisateurs) are not
// owned and must outlive the base; the network tables are owned. Main thread only.

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "bases/NetBaseTrans.h"
#include "objectmodel/tables/ArticlesNetTable.h"
#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"
#include <functional>
#include <memory>

KR_RESOURCESTRING(NetBaseUtilisateurs_RS_MauvaisProduit, "Fichier profils avec mauvais nom de produit");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_Decalage, "décalage");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_DecalageNombre, "décalage entre nombre d'articles");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ArticleInexistant_S, "Article inexistant %s");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_IdentInexistant_SD, "%s - IDENT = %d");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_NumeroInexistant_SD, "%s - Numero = %d");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ErreurDeserialisation_S, "Erreur conversion déserialisation %s");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ErreurSerialisation_S, "Erreur conversion sérialisation %s");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_CanaryNonVerifie_S, "%s - Canary article non vérifié (décalage ?)");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ArticleNonEcrit_S, "%s - Article non écrit");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_IdentNul_S, "LireArticle %s : Ident = 0");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ErreurCreation_SS, "LireArticle %s : Erreur de création - %s");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ErreurChargement_S, "LireDonnee %s : Erreur chargement");
KR_RESOURCESTRING(NetBaseUtilisateurs_RS_ErreurEnteteLecture_S, "%s : Erreur lecture entête");

// The stored records.
struct TypeNetUtilisateur {
  uint32_t Ident = 0;
  uint32_t GenreUtilisateur = 0;
  QString NomUtilisateur;
  QString LoginUtilisateurHexa;  // 136 characters
  QString MotDePasseHexa;        // 56 characters
  bool MDPModifiable = false;
  bool AdminPotentiel = false;
  QString Email;
  QString IdentifiantLDAP;
  uint32_t IdentTamiro = 0;
};
// The stored user of bases before 3.0.1: the same without IdentTamiro.
struct TypeNetUtilisateurAvant_3_0_1 : TypeNetUtilisateur {};

struct TypeNetGroupeUtilisateurs {
  uint32_t Ident = 0;
  QString Nom;
  uint32_t Autorisations = 0;
  TypeDroitsGroupe Droits;
  bool DeconnexionAuto = false;
  uint32_t DelaiDeconnexion = 0;
  uint32_t IdentTamiro = 0;
};
struct TypeNetGroupeUtilisateursAvant_3_0_1 : TypeNetGroupeUtilisateurs {};

struct TypeNetProfilServeur {
  uint32_t Ident = 0;
  QString Nom;
  QString PortTcpEcoute;
  QString BaseAssociee;
  QString PosteHote;
  int32_t AdresseHote = 0;  // the IPv4 address as stored in sockaddr_in (network order)
  bool Iconifier = false;
  bool DemarrerEnService = false;
};

#pragma pack(push, 1)
struct TypeNetAffectationUtilisateur {
  uint32_t Ident = 0;
  uint32_t IdentProfilServeur = 0;
  uint32_t IdentUtilisateur = 0;
  uint32_t IdentGroupeUtilisateurs = 0;
};
#pragma pack(pop)
static_assert(sizeof(TypeNetAffectationUtilisateur) == 16);

struct TypeNetTamiro {
  uint32_t Ident = 0;
  QString Email;
  TypeMotDePasseCrypte MotDePasse{};
  QString Guid;
  TypeEtatTamiro Etat = ETM_DemandeCreation;
  QString Details;
};

class TNetBaseUtilisateurs;
class THookCommandesBaseUtilisateurs;

// A network table of the user base: one table block of the ".profils" file, and its part of
// the state block. As INetXi (found by name in the base's serialisation context), one article
// in its stored form for the calls of the base's services. As a network data object, the target
// of the "MA" commands that carry its changes: the article in its stored form (UInt32 ident,
// Int32 byte count of the fields, the stored record's fields), appended to the file at each
// commit and replayed at the next opening.
//
// Created owned (ended with Free()).
class TNetXiBaseUtilisateurs : public TCustomNetDonnee, public virtual IDonneeNetFichier, public virtual INetXi {
 public:
  // `table` and `base` must outlive the network table.
  TNetXiBaseUtilisateurs(TBaseXiUtilisateurs* base, TXiClientServeur_* table, QString nom);
  KR_INTERFACES(TCustomNetDonnee, IDonneeNetFichier, INetXi)

  TXiClientServeur_* XiClientServeur() override { return FTable; }

  QString NomDonnee() override { return Nom(); }
  QString NomClasseDonnee() override { return NomClasse(); }
  TypeVersion VersionDonnee() override;
  IPtr<IResultat> EcrireDonnee(IFormatter* formatter) override;
  IPtr<IResultat> LireDonnee(IFormatter* formatter) override;

  // The network table's class name.
  [[nodiscard]] virtual QString NomClasse() const = 0;
  [[nodiscard]] TXiClientServeur_* Table() const { return FTable; }
  [[nodiscard]] TBaseXiUtilisateurs* BaseXi() const { return FBaseXi; }

  // The state block: Integer 16909060, Integer count of articles, then what the table adds
  // (nothing here). Reading refuses another marker ("décalage") or another count than the
  // table's ("décalage entre nombre d'articles").
  virtual void EcrireEtat(IFormatter* formatter);
  virtual void LireEtat(IFormatter* formatter);

  static constexpr int32_t MarqueurEtat = 16909060;

  // The article's bytes in a "MA" command: ident, byte count, then the stored record of
  // `enregistrement` (a record of the table; a reference that designates nothing is stored
  // as 0, as a full save would store it).
  [[nodiscard]] virtual QByteArray ArticleCommande(const void* enregistrement) = 0;

 protected:
  // The block's content as a network data object: the same as EcrireDonnee / LireDonnee.
  void LireEntete(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void EcrireEntete(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void LireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) override { resultat = LireDonnee(formatter); }
  void EcrireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) override {
    resultat = EcrireDonnee(formatter);
  }

  // Writes the article's stored record (errors of conversion into `erreur`).
  virtual void EcrireArticle(IFormatter* formatter, uint32_t numero, IPtr<IResultat>& erreur) = 0;
  // Reads one stored record, converts it and creates the article.
  virtual void LireArticle(IFormatter* formatter, IPtr<IResultat>& erreur) = 0;
  // Reads the count and checks the marker (the number of entries that follow).
  int32_t LireEnteteEtat(IFormatter* formatter);

  // References: the number of an ident (reading) or the ident of a number (writing) in the
  // destination table; 0 stays 0 unless refused. One that designates nothing adds the error
  // "Article inexistant <table> - IDENT = <value>" ("- Numero =" writing) under the aggregate
  // "Erreur conversion déserialisation <this table>" ("sérialisation" writing) and gives 0.
  uint32_t NumeroReference(TXiClientServeur_* destination, uint32_t ident, bool nulRefuse,
                           IPtr<IResultat>& erreur) const;
  uint32_t IdentReference(TXiClientServeur_* destination, uint32_t numero, bool nulRefuse,
                          IPtr<IResultat>& erreur) const;
  [[nodiscard]] QString TitreConversion(bool lecture) const;
  [[nodiscard]] static IPtr<IResultat> ErreurReference(const TXiClientServeur_* table, uint32_t valeur, bool lecture);

 private:
  TBaseXiUtilisateurs* FBaseXi;
  TXiClientServeur_* FTable;
};

// A network table of records T stored as TNet: the two conversions are the concrete class's.
template <class T, class TNet>
class TNetXiBaseUtilisateursType : public TNetXiBaseUtilisateurs {
 public:
  using TNetXiBaseUtilisateurs::TNetXiBaseUtilisateurs;
  [[nodiscard]] TXiBaseUtilisateurs<T>* TableType() const { return static_cast<TXiBaseUtilisateurs<T>*>(Table()); }

  // Stored to memory (the record is cleared first; Synchronise becomes true) and back; a
  // reference that designates nothing adds an error and the field becomes 0.
  virtual void DeserialiserArticle(const TNet& net, T& enregistrement, IPtr<IResultat>& erreur) = 0;
  virtual void SerialiserArticle(const T& enregistrement, TNet& net, IPtr<IResultat>& erreur) = 0;
  virtual void EcrireNet(IFormatter* formatter, const TNet& net) = 0;
  virtual void LireNet(IFormatter* formatter, TNet& net) = 0;

  // The record T in its stored form, and back; a conversion that gives a result raises it
  // (EResultat).
  void EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter, void* enregistrement) override;

  QByteArray ArticleCommande(const void* enregistrement) override;
  // Replays a "MA" command: a creation creates the article under the command's ident, a
  // modification or a deletion of an ident the table does not have does nothing. A command of
  // another class, bytes that are not a stored record of this table, or a change the table
  // refuses give an error result.
  void AppliquerCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) override;

 protected:
  void EcrireArticle(IFormatter* formatter, uint32_t numero, IPtr<IResultat>& erreur) override;
  void LireArticle(IFormatter* formatter, IPtr<IResultat>& erreur) override;
};

class TNetTamiroUTI : public TNetXiBaseUtilisateursType<TypeTamiro, TypeNetTamiro> {
 public:
  TNetTamiroUTI(TBaseXiUtilisateurs* base, TXiClientServeur_* table)
      : TNetXiBaseUtilisateursType(base, table, QStringLiteral("Tamiro")) {}
  QString NomClasse() const override { return QStringLiteral("TNetTamiroUTI"); }
  void DeserialiserArticle(const TypeNetTamiro& net, TypeTamiro& e, IPtr<IResultat>& erreur) override;
  void SerialiserArticle(const TypeTamiro& e, TypeNetTamiro& net, IPtr<IResultat>& erreur) override;
  void EcrireNet(IFormatter* formatter, const TypeNetTamiro& net) override;
  void LireNet(IFormatter* formatter, TypeNetTamiro& net) override;
};

class TNetProfilServeur : public TNetXiBaseUtilisateursType<TypeProfilServeur, TypeNetProfilServeur> {
 public:
  TNetProfilServeur(TBaseXiUtilisateurs* base, TXiClientServeur_* table)
      : TNetXiBaseUtilisateursType(base, table, QStringLiteral("ProfilServeur")) {}
  QString NomClasse() const override { return QStringLiteral("TNetProfilServeur"); }
  void DeserialiserArticle(const TypeNetProfilServeur& net, TypeProfilServeur& e, IPtr<IResultat>& erreur) override;
  void SerialiserArticle(const TypeProfilServeur& e, TypeNetProfilServeur& net, IPtr<IResultat>& erreur) override;
  void EcrireNet(IFormatter* formatter, const TypeNetProfilServeur& net) override;
  void LireNet(IFormatter* formatter, TypeNetProfilServeur& net) override;
  // Per profile, in article-number order: Cardinal Ident, Boolean Charge, Boolean EnService,
  // date-time HeureActivation. Reading applies them to the local profile of that ident (an
  // unknown ident is read and ignored); nothing is changed when the block is refused.
  void EcrireEtat(IFormatter* formatter) override;
  void LireEtat(IFormatter* formatter) override;
};

class TNetUtilisateur : public TNetXiBaseUtilisateursType<TypeUtilisateur, TypeNetUtilisateur> {
 public:
  TNetUtilisateur(TBaseXiUtilisateurs* base, TXiClientServeur_* table)
      : TNetXiBaseUtilisateursType(base, table, QStringLiteral("Utilisateur")) {}
  QString NomClasse() const override { return QStringLiteral("TNetUtilisateur"); }
  void DeserialiserArticle(const TypeNetUtilisateur& net, TypeUtilisateur& e, IPtr<IResultat>& erreur) override;
  void SerialiserArticle(const TypeUtilisateur& e, TypeNetUtilisateur& net, IPtr<IResultat>& erreur) override;
  void EcrireNet(IFormatter* formatter, const TypeNetUtilisateur& net) override;
  void LireNet(IFormatter* formatter, TypeNetUtilisateur& net) override;

 protected:
  [[nodiscard]] virtual bool AvecTamiro() const { return true; }
};

class TNetUtilisateurAvant_3_0_1 : public TNetUtilisateur {
 public:
  using TNetUtilisateur::TNetUtilisateur;
  QString NomClasse() const override { return QStringLiteral("TNetUtilisateurAvant_3_0_1"); }

 protected:
  bool AvecTamiro() const override { return false; }
};

class TNetGroupeUtilisateurs : public TNetXiBaseUtilisateursType<TypeGroupeUtilisateurs, TypeNetGroupeUtilisateurs> {
 public:
  TNetGroupeUtilisateurs(TBaseXiUtilisateurs* base, TXiClientServeur_* table)
      : TNetXiBaseUtilisateursType(base, table, QStringLiteral("GroupeUtilisateurs")) {}
  QString NomClasse() const override { return QStringLiteral("TNetGroupeUtilisateurs"); }
  void DeserialiserArticle(const TypeNetGroupeUtilisateurs& net, TypeGroupeUtilisateurs& e,
                           IPtr<IResultat>& erreur) override;
  void SerialiserArticle(const TypeGroupeUtilisateurs& e, TypeNetGroupeUtilisateurs& net,
                         IPtr<IResultat>& erreur) override;
  void EcrireNet(IFormatter* formatter, const TypeNetGroupeUtilisateurs& net) override;
  void LireNet(IFormatter* formatter, TypeNetGroupeUtilisateurs& net) override;

 protected:
  [[nodiscard]] virtual bool AvecTamiro() const { return true; }
};

class TNetGroupeUtilisateursAvant_3_0_1 : public TNetGroupeUtilisateurs {
 public:
  using TNetGroupeUtilisateurs::TNetGroupeUtilisateurs;
  QString NomClasse() const override { return QStringLiteral("TNetGroupeUtilisateursAvant_3_0_1"); }

 protected:
  bool AvecTamiro() const override { return false; }
};

class TNetAffectationUtilisateur
    : public TNetXiBaseUtilisateursType<TypeAffectationUtilisateur, TypeNetAffectationUtilisateur> {
 public:
  TNetAffectationUtilisateur(TBaseXiUtilisateurs* base, TXiClientServeur_* table)
      : TNetXiBaseUtilisateursType(base, table, QStringLiteral("AffectationUtilisateur")) {}
  QString NomClasse() const override { return QStringLiteral("TNetAffectationUtilisateur"); }
  void DeserialiserArticle(const TypeNetAffectationUtilisateur& net, TypeAffectationUtilisateur& e,
                           IPtr<IResultat>& erreur) override;
  void SerialiserArticle(const TypeAffectationUtilisateur& e, TypeNetAffectationUtilisateur& net,
                         IPtr<IResultat>& erreur) override;
  void EcrireNet(IFormatter* formatter, const TypeNetAffectationUtilisateur& net) override;
  void LireNet(IFormatter* formatter, TypeNetAffectationUtilisateur& net) override;
};

// The ".profils" formatter: signature 341, format 5. The application name in the file's
// version must be the base's (case ignored), else reading fails with EExceptionLectureStream
// "Fichier profils avec mauvais nom de produit".
class TNetFormatterBaseUtilisateurs : public TNetDatabaseFormatter {
 public:
  KR_CLASSE_NET_FORMATTER(TNetFormatterBaseUtilisateurs)
  TNetFormatterBaseUtilisateurs(INetFichier* fichier, QStringConverter::Encoding encodage);
  explicit TNetFormatterBaseUtilisateurs(IFormatter* formatter) : TNetDatabaseFormatter(formatter) {}
  TNetFormatterBaseUtilisateurs(QIODevice* flux, const TContexteNetFichier* contexte);
  QString NomClasse() const override { return QStringLiteral("TNetFormatterBaseUtilisateurs"); }

  static bool Accepte(uint16_t signature, const QString& /*extension*/, IFormatter* /*formatter*/) {
    return signature == FormatFichierBase::SignatureBaseUtilisateurs;
  }
  static int VersionFormat() { return 5; }
  uint16_t Signature() const override { return FormatFichierBase::SignatureBaseUtilisateurs; }
  int VersionDuFormat() const override { return VersionFormat(); }

  // The first call checks the application name of the header just read.
  bool DonneeSuivante() override;

 private:
  IBaseNetFichier* FBase = nullptr;
  bool FNomVerifie = false;
};

// The formatter classes of the ".profils" file (the first one writes).
class TListeNetFormatterClassBaseUtilisateurs : public TListeNetFormatterClass {
 protected:
  void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) override;
};

class TNetBaseUtilisateurs : public TNetBaseTrans {
 public:
  // `baseXi` must outlive the base. The file has no name until one is given.
  TNetBaseUtilisateurs(bool temporaire, TBaseXiUtilisateurs* baseXi);
  ~TNetBaseUtilisateurs() override;

  static inline const QString Extension = QStringLiteral(".profils");

  // The base's version becomes 3.0.1.<sousNumero> under that application name.
  void AffecterVersion(const QString& nomApplication, uint8_t sousNumero);
  [[nodiscard]] TypeVersion Version() { return VersionProgramme(); }
  [[nodiscard]] bool Temporaire() const { return FTemporaire; }
  [[nodiscard]] TBaseXiUtilisateurs* BaseXiUtilisateurs() const { return FBaseXiUtilisateurs; }

  // The initial-articles managers of profiles, users, groups and assignments (null: none),
  // declared on the tables when the network tables are created.
  void DefinirGestionnairesArticlesInitiaux(const IPtr<IGestionnaireArticlesInitiaux>& profils,
                                            const IPtr<IGestionnaireArticlesInitiaux>& utilisateurs,
                                            const IPtr<IGestionnaireArticlesInitiaux>& groupes,
                                            const IPtr<IGestionnaireArticlesInitiaux>& affectations);
  // Creates the five network tables in the file's order (Tamiro, ProfilServeur, Utilisateur,
  // GroupeUtilisateurs, AffectationUtilisateur), the user and group ones in their older form
  // for a version below 3.0.1, and declares the initial-articles managers.
  void CreerNetTables();
  // The network table stored under that name; null when none.
  [[nodiscard]] TNetXiBaseUtilisateurs* NetTable(const QString& nom) const;
  [[nodiscard]] TNetXiBaseUtilisateurs* NetTableDe(const TXiClientServeur_* table) const;
  // The network tables are the base's network data objects: the targets of its commands.
  [[nodiscard]] TCustomNetDonnee* TrouverTable(const QString& nom) const override;

  // Whether a change of the tables is written to the file now: the base is loaded from a file
  // open in a mode that writes, it is not reading, and it is neither temporary nor a copy.
  [[nodiscard]] bool CommandesAEcrire() const;
  // A change of one of the tables, made while CommandesAEcrire: its "MA" command joins the
  // current transaction, or is appended to the file at once outside any transaction (a failed
  // append raises).
  void EnregistrerChangement(TXiClientServeur_* table, TypeOperationArticle operation, QByteArray article);
  // The commands of a commit are always written while the file is open in a mode that writes
  // (the user base has no control flag to ask for it); without such a file they are dropped.
  // Over an image of an older version, which no command may follow, the commit saves the whole
  // base instead.
  void CommitCommandes(TListeCommandes& commandes, bool autoriserReconnexion, bool forcer) override;

  // The profile state block.
  void EcrireEtatProfils(IFormatter* formatter);
  void LireEtatProfils(IFormatter* formatter);

  // The base's file image as one stream value: with a file on disk, its blocks without the
  // table blocks named (the base header counting the blocks kept); otherwise, or when that
  // fails, the whole base in memory.
  void EcrireBaseSaufTablesDansFlux(const QStringList& noms, IBinaryFormatter* formatter);
  // The whole base in memory as one stream value.
  void EcrireImage(IBinaryFormatter* formatter);
  // Reads an image written by the two operations above into the tables, which are emptied
  // first; the tables the image does not carry stay empty. The read is a read from a stream
  // (state 11); once it succeeded the personalisation is told the data were read (the live
  // base is published). Failures raise (EExceptionNet descendants) and leave the tables empty.
  void LireImage(IBinaryFormatter* formatter);
  // Tells the application's events manager (when the base has one) of the reading or closing
  // of the tables (TNotifOpenCloseBaseXi). LireImage tells it before and after its read.
  void NotifierOuvertureTables(TypeOperationOuverture operation);

  // Opens the existing file (TNetBaseTrans::Ouvrir, or the old sequential format's reader for
  // a file without the current signature) or creates it (TNetBaseTrans::Creer). The base's
  // lock-result handler (TNetBaseTrans::SetGestionnaireVerrouillage) hears each attempt to
  // open the files, and also a file held by another process whose version cannot be read or
  // an old-format file that cannot be opened; it may raise its own message. Without a handler
  // the failure passes.
  void OuvrirFichierBase(const QString& nom, TypeModeOuvertureFichier mode);
  void CreerFichierBase(const QString& nom, TypeModeOuvertureFichier mode) {
    FImageAncienne = false;
    Creer(nom, mode);
  }

  // The remote services of the base: built on first need by the factory (once; a failure
  // leaves the base without services); null without factory.
  using TFabriqueProxies = std::function<std::unique_ptr<TListeProxiesServicesInvocables>()>;
  void SetFabriqueProxies(TFabriqueProxies fabrique) { FFabriqueProxies = std::move(fabrique); }
  [[nodiscard]] TListeProxiesServicesInvocables* ListeProxiesServices();

 protected:
  // The user base is the program's own file, not a base the user opens: it never enters the
  // recently used bases.
  void MemoriserOuverture() override {}

 private:
  // A file of the old sequential format is read into the tables and kept open in `mode`;
  // false for a file of the current format (or none).
  bool LireFormatAncien(TypeModeOuvertureFichier mode);
  // Frees the network tables (after they left the file).
  void LibererNetTables();
  // Every table of the base of tables tells this base of its changes (once).
  void InstallerCrochets();
  TFabriqueProxies FFabriqueProxies;
  std::unique_ptr<TListeProxiesServicesInvocables> FProxies;
  bool FProxiesDemandes = false;
  bool FTemporaire;
  TBaseXiUtilisateurs* FBaseXiUtilisateurs;
  IPtr<IGestionnaireArticlesInitiaux> FGestionnaires[4];
  std::vector<TNetXiBaseUtilisateurs*> FNetTables;  // owned
  // The observers of the tables (owned by the tables, which outlive the base): the base leaves
  // them when it goes.
  std::vector<THookCommandesBaseUtilisateurs*> FCrochets;
  // The file holds an image that commands may not follow (an older version, the old format).
  bool FImageAncienne = false;
};
