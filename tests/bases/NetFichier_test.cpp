// The base file: its bytes, its reading and writing, its skeleton, and that it never loses a
// base (saves failing after any number of bytes, appends cut at every offset).
#include "bases/NetFichier.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>

#include <unistd.h>

#include "objectmodel/tables/NetException.h"
#include "platform/FichierPartage.h"
#include "support/BaseFichierFausse.h"
#include "support/FichiersTest.h"
#include "support/JournauxFaux.h"
#include "bases/ListesFormatterEssai.h"

namespace {

using namespace FormatFichierBase;

// Spells an unsigned value as the file holds it, four bytes with the low one first, whatever the
// host's own byte order: 333 (0x14D) becomes 4D 01 00 00.
QByteArray EntierFichier(uint32_t v) {
  QByteArray r(4, '\0');
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return r;
}
// The prefix counts UTF-8 bytes, not characters: "PARAM" takes 4 + 5 = 9 bytes, while "paramètres"
// has ten characters but is prefixed with 11.
QByteArray Chaine(const QByteArray& utf8) { return EntierFichier(static_cast<uint32_t>(utf8.size())) + utf8; }
// A length byte, the text, zeros up to `taille` bytes.
QByteArray Courte(const QByteArray& texte, int taille) {
  // The length byte is part of `taille`, so the text may hold at most `taille` - 1 bytes: "Essai"
  // in 256 gives 1 + 5 bytes and 250 zeros.
  QByteArray r(1, static_cast<char>(texte.size()));
  r += texte;
  r.append(taille - r.size(), '\0');
  return r;
}

// A list that knows just the class for signature 341, set against Generique() to show that the
// list given to a file decides which signatures it can read.
IPtr<IListeNetFormatterClass> Liste341() {
  return IPtr<IListeNetFormatterClass>(Creer<TListeDe<TFormatterSignature341>>());
}

// Each test gets its own directory and works on one path in it, Nom(). The usual round is
// BaseAvecCommandes() to write a known image, a change to the bytes or a second save, then
// Relire() to see what a fresh base gets from the disk.
class NetFichier : public ::testing::Test {
 protected:
  // A command block stores its class by name, so the class must be declared before a read can
  // build the object again.
  void SetUp() override { TCommandeFausse::DeclarerMetaInfoClasse(); }

  QString Nom() const { return FDossier.filePath(QStringLiteral("ecole.base")); }

  // A main file over `base`, with its tables.
  TNetFichierParametres* Fichier(TBaseFausse& base, std::initializer_list<TTableFausse*> tables = {},
                                 IPtr<IListeNetFormatterClass> classes = Generique()) {
    // The file is neither opened nor created here, and the caller must Free() it while `base` and
    // the tables are still alive.
    auto* f = Creer<TNetFichierParametres>(&base, classes, Nom(), QStringLiteral(".base"));
    for (TTableFausse* t : tables) f->AjouterNetDonnee(t);
    return f;
  }

  // Opens the file on disk again and reads it into a new base with tables named as given.
  struct TRelu {
    QStringList Noms;
    QStringList Executees;
    QHash<QString, QStringList> Articles;
    bool FinDechiree = false;
  };
  // Reads with new objects, so that nothing left in memory by the writer can hide a fault on disk.
  // The tables are given to the base alone, not to the file: the reader has to find them by the
  // names in the blocks.
  TRelu Relire(const QStringList& tables = {"Eleves", "Classes"}) {
    TBaseFausse base;
    // A deque keeps its elements in place when it grows, so tables already handed to the base stay
    // valid while the next ones are added; a vector could move them.
    std::deque<TTableFausse> t;
    for (const QString& n : tables) base.Ajouter(t.emplace_back(n));
    base.NombreDeclare = -1;
    TNetFichierParametres* f = Fichier(base);
    TRelu r;
    try {
      // Both calls return null on success. A returned error is thrown, so that a test sees it the
      // same way as the exceptions Lire throws itself.
      if (IPtr<IResultat> e = f->Ouvrir(GOF_LectureEcriture, false)) throw EResultat(e);
      if (IPtr<IResultat> e = f->Lire(r.Noms)) throw EResultat(e);
    } catch (...) {
      // `f` is a raw pointer: without this the damaged-file tests, which leave through here, would
      // leak it.
      f->Free();
      throw;
    }
    // Must be read before Free(), which ends the object holding the answer.
    r.FinDechiree = f->FinDechiree();
    f->Free();
    r.Executees = base.Executees;
    for (const TTableFausse& table : t) r.Articles.insert(table.Nom, table.Articles);
    return r;
  }

  // A base of two tables saved, then `n` commands appended.
  QByteArray BaseAvecCommandes(int n) {
    TBaseFausse base;
    TTableFausse eleves("Eleves", {"Ana", "Bo"});
    TTableFausse classes("Classes", {"6A"});
    base.Ajouter(eleves);
    base.Ajouter(classes);
    TNetFichierParametres* f = Fichier(base, {&eleves, &classes});
    EXPECT_FALSE(f->CreerFichier(GOF_LectureEcriture));
    f->Ecrire();
    // Each command goes in a call of its own and so makes its own batch, with a COMMIT header
    // before its block. The torn-end test relies on this: losing the last batch leaves the earlier
    // ones whole.
    for (int i = 1; i <= n; ++i) {
      const IPtr<IInterface> c = TCommandeFausse::Nouvelle(QStringLiteral("c%1").arg(i));
      f->EcrireCommandes({c.get()});
    }
    EXPECT_EQ(f->CommandesAjoutees(), n > 0);
    f->Free();
    return LireFichier(Nom());
  }

  QTemporaryDir FDossier;
};

TEST_F(NetFichier, UneBaseVideOctetParOctet) {
  TBaseFausse base;
  TNetFichierParametres* f = Fichier(base);
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  EXPECT_FALSE(f->Ecrire());
  f->Free();
  // The explicit length 4 is needed because the literal starts with zero bytes, at which a plain C
  // string would end.
  const QByteArray attendu = QByteArray("\x00\x00\x01\x01", 4) + Courte("Essai", 256) + EntierFichier(2) + EntierFichier(1) +
                             EntierFichier(0) + EntierFichier(5) + EntierFichier(0) + Courte("BASE-ESSAI", 40) + Chaine("PARAM") + EntierFichier(0);
  ASSERT_EQ(attendu.size(), 276 + 44 + 9 + 4);
  // Compared in hexadecimal so that a failure shows which byte differs.
  EXPECT_EQ(LireFichier(Nom()).toHex(' '), attendu.toHex(' '));
}

TEST_F(NetFichier, IdentifiantCoupeA38Caracteres) {
  TBaseFausse base;
  // Longer than the field can take: of 50 characters 38 are kept, which with the length byte
  // leaves one zero at the end of the 40 bytes.
  base.Identifiant = QString(50, u'x');
  TNetFichierParametres* f = Fichier(base);
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  f->Ecrire();
  f->Free();
  const QByteArray octets = LireFichier(Nom());
  // The identifier follows the table count, at 276 + 4 = 280.
  EXPECT_EQ(octets.mid(280, 40), Courte(QByteArray(38, 'x'), 40));
  QBuffer flux;
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  // Without a context the formatter can still read the header, since it has no base or parameters
  // object to fill.
  TNetDatabaseFormatter lecteur(&flux, nullptr);
  lecteur.LireEnteteFichier();
  EXPECT_EQ(lecteur.IdentifiantLu(), QString(38, u'x'));
}

TEST_F(NetFichier, TablesEtCommandesRelues) {
  const QByteArray octets = BaseAvecCommandes(3);
  // A table block: tag, name, class name, size, ident counter, count, canary + text...
  const QByteArray blocClasses = Chaine("DATA") + Chaine("Classes") + Chaine("TTableFausse") + EntierFichier(4 + 4 + 4 + 6) +
                                 EntierFichier(7) + EntierFichier(1) + QByteArray("\x41\x72\x54\x69", 4) + Chaine("6A");
  // The size field counts what follows it: ident counter 4, article count 4, canary 4, then "6A"
  // as 4 + 2 bytes, 18 in all.
  EXPECT_TRUE(octets.contains(blocClasses));
  EXPECT_EQ(octets.mid(276, 4), EntierFichier(2));
  const TRelu r = Relire();
  EXPECT_EQ(r.Noms, QStringList({"Eleves", "Classes"}));
  EXPECT_EQ(r.Articles["Eleves"], QStringList({"Ana", "Bo"}));
  EXPECT_EQ(r.Articles["Classes"], QStringList({"6A"}));
  EXPECT_EQ(r.Executees, QStringList({"c1", "c2", "c3"}));
  // A full save drops the commands.
  TBaseFausse base;
  TTableFausse eleves("Eleves", {"Ana"});
  base.Ajouter(eleves);
  TNetFichierParametres* f = Fichier(base, {&eleves});
  // The file is opened but not read: a full save builds its image from the tables given to the
  // file, not from what is on disk.
  ASSERT_FALSE(f->Ouvrir(GOF_LectureEcriture, false));
  f->Ecrire();
  f->Free();
  const TRelu apres = Relire();
  EXPECT_EQ(apres.Executees, QStringList());
  EXPECT_EQ(apres.Articles["Eleves"], QStringList({"Ana"}));
}

TEST_F(NetFichier, UneTableInconnueEstUnAvertissement) {
  TJournauxFauxInstalles journaux;
  BaseAvecCommandes(0);
  // The base knows "Eleves" alone. The unknown block is passed over, yet the read does not fail on
  // the count of two tables in the header.
  const TRelu r = Relire({"Eleves"});
  EXPECT_EQ(r.Noms, QStringList({"Eleves"}));
  ASSERT_EQ(journaux->Entrees.size(), 1u);
  EXPECT_EQ(journaux->Entrees[0].Categorie, "Base");
  EXPECT_EQ(journaux->Entrees[0].Detail,
            "La netdonnee Classes est écrite dans le fichier mais n'est plus connue (peut-être normal)");
}

TEST_F(NetFichier, LeNombreDeTablesEcritEstCeluiDesBlocs) {
  // The base declares 5 data objects; only the 2 tables of the file are written, and counted.
  TBaseFausse base;
  // Had this figure been written to the header, the reader would look for five tables, find two
  // and refuse the file.
  base.NombreDeclare = 5;
  TTableFausse eleves("Eleves");
  TTableFausse classes("Classes");
  TNetFichierParametres* f = Fichier(base, {&eleves, &classes});
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  f->Ecrire();
  f->Free();
  EXPECT_EQ(LireFichier(Nom()).mid(276, 4), EntierFichier(2));
  EXPECT_EQ(Relire().Noms.size(), 2);
}

// Damaged files: each fails its read with its message.
TEST_F(NetFichier, FichiersAbimes) {
  const QByteArray bon = BaseAvecCommandes(1);
  const qsizetype data = bon.indexOf(Chaine("DATA"));
  const qsizetype blocClasses = bon.indexOf(Chaine("DATA") + Chaine("Classes"));
  const qsizetype cmd = bon.indexOf(Chaine("CMD"));
  // Steps over the tag (4 + 4), the name (4 + 6) and the class name (4 + 12). The check below goes
  // back 16 bytes, to the class name's length, to prove the sum.
  const qsizetype tailleEleves = data + 8 + 4 + 6 + 4 + 12;  // the size field of "Eleves"
  ASSERT_EQ(bon.mid(tailleEleves - 16, 4), EntierFichier(12));
  // One damaged image: a label for the trace, the bytes, and the message that must appear
  // somewhere among the results of the failure.
  struct TCas {
    const char* Nom;
    QByteArray Octets;
    QString Message;
  };
  QByteArray troisTables = bon;
  // The header count is changed while the blocks stay: a count too high and one too low must both
  // be refused, with the same message.
  troisTables.replace(276, 4, EntierFichier(3));
  QByteArray uneTable = bon;
  uneTable.replace(276, 4, EntierFichier(1));
  QByteArray tailleFausse = bon;
  // The true size is the distance from the end of the size field to the next block, 29 bytes here
  // (8, then 11 for "Ana" and 10 for "Bo"); 28 is written instead.
  tailleFausse.replace(tailleEleves, 4, EntierFichier(static_cast<uint32_t>(blocClasses - tailleEleves - 4 - 1)));
  // The commit's batch header (22 bytes) stands before its command block.
  const qsizetype lot = bon.indexOf(Chaine("COMMIT"));
  // Guards the fixed 22 used below to cut the header out: if the batch header changed length, the
  // test would stop here and not damage the wrong bytes.
  ASSERT_EQ(lot + 22, cmd);
  QByteArray milieu = bon;
  // Bytes that begin no known block, placed where the reader passes from the tables to the
  // commands.
  milieu.insert(lot, QByteArray("zzzzzzzzzzzz"));
  // A complete last command block whose object does not parse is damage, not a cut write (a
  // block of an older file, without a batch header: in a batch the checksum finds it first).
  QByteArray commandeInconnue = bon;
  commandeInconnue.remove(lot, 22);
  // With the header gone the command block now starts at `lot`, so the search from there finds the
  // class name of the command, which is stored in capitals.
  const qsizetype classe = commandeInconnue.indexOf("TCOMMANDEFAUSSE", lot);
  ASSERT_GT(classe, lot);
  // One letter is replaced by another, so every length in the block stays true and the unknown
  // class name is the sole damage.
  commandeInconnue[classe + 1] = 'X';
  QByteArray sansParam = bon;
  // The block starts at 320 and its tag's text 4 bytes later, so this turns "PARAM" into "XARAM".
  sansParam[320 + 4] = 'X';
  const QString nom = Nom();
  const TCas cas[] = {
      {"plus de tables déclarées", troisTables, "Nombre de tables lues inférieur au nombre de tables écrites"},
      {"moins de tables déclarées", uneTable, "Nombre de tables lues inférieur au nombre de tables écrites"},
      {"taille de table fausse", tailleFausse, "Différence de taille écrite et lue de la netdonnee Eleves"},
      {"octets avant les commandes", milieu, "LireCommande " + nom + " : Erreur chargement"},
      {"commande illisible", commandeInconnue, "LireCommande " + nom + " : Erreur chargement"},
      {"sans bloc PARAM", sansParam, "LireEnteteFichier " + nom + " : Erreur chargement"},
      {"en-tête coupé", bon.left(100), "LireEnteteFichier " + nom + " : Erreur chargement"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    EcrireFichier(Nom(), c.Octets);
    try {
      Relire();
      ADD_FAILURE();
    } catch (const EExceptionLectureFichier& e) {
      QStringList textes;
      for (const auto& r : e.Resultat()->GetTousLesResultats()) textes << r->GetTexte();
      // The outer text is the same for every case; what tells them apart is deeper in the results,
      // hence the search through all of them.
      EXPECT_EQ(e.Resultat()->GetTexte(), "TNetFichier.Lire : Erreur de lecture " + nom);
      EXPECT_TRUE(textes.contains(c.Message)) << textes.join(" | ").toStdString();
    }
  }
}

TEST_F(NetFichier, Format10EtSignatures) {
  const QByteArray bon = BaseAvecCommandes(0);
  // Format 1.0: sub-version 0, the base header is the table count alone.
  QByteArray format10 = bon.left(276) + bon.mid(276, 4) + bon.mid(320);
  // Leaving out bytes 280 to 319 removed the identifier, so PARAM now starts at 280. This byte
  // tells the reader so; left at 1, it would look for the block at 320.
  format10[3] = 0;
  EcrireFichier(Nom(), format10);
  EXPECT_EQ(Relire().Noms, QStringList({"Eleves", "Classes"}));
  // The generic class does not read a user-base file, the user base's class does.
  QByteArray base341 = bon;
  // The signature is the first two bytes, low one first: 341 is 0x155, so 55 then 01.
  base341[0] = static_cast<char>(341 & 0xFF);
  base341[1] = static_cast<char>(341 >> 8);
  EcrireFichier(Nom(), base341);
  EXPECT_THROW(Relire(), EExceptionFormatFichierInconnu);
  TypeVersion version;
  int versionFormat = 0;
  const TClasseNetFormatter* classe = nullptr;
  EXPECT_EQ(Generique()->LireVersionFichier(Nom(), classe, versionFormat, version), LVF_FormatInconnu);
  // An unknown format names no class, so a caller must look at the returned code before using the
  // pointer.
  EXPECT_EQ(classe, nullptr);
  EXPECT_EQ(Liste341()->LireVersionFichier(Nom(), classe, versionFormat, version), LVF_Lu);
  EXPECT_EQ(classe, &TFormatterSignature341::ClasseNet());
  EXPECT_EQ(versionFormat, 5);
  EXPECT_EQ(TypeVersion::EnChaine(version), "2.1.0.5");
  EXPECT_EQ(version.NomApplication, "Essai");
  // Missing, held, too short.
  EXPECT_EQ(Generique()->LireVersionFichier(Nom() + "x", classe, versionFormat, version), LVF_FichierAbsent);
  {
    // The exclusive hold lasts for this block alone; it has to end before the file is written
    // again below.
    TFichierPartage tenu(Nom());
    ASSERT_EQ(tenu.OuvrirPartage(PartageDuMode(GOF_LectureEcritureExclusive)), TypeResultatOuverture::Ouvert);
    EXPECT_EQ(Liste341()->LireVersionFichier(Nom(), classe, versionFormat, version), LVF_OuvertureImpossible);
  }
  // One byte cannot hold the two-byte signature. The file does open, so the answer is an unknown
  // format and not a failed opening.
  EcrireFichier(Nom(), QByteArray(1, '\0'));
  EXPECT_EQ(Generique()->LireVersionFichier(Nom(), classe, versionFormat, version), LVF_FormatInconnu);
  EXPECT_EQ(TNetFichier::MessageVersionFichier(LVF_FichierAbsent), "Le fichier n'existe pas !");
  EXPECT_EQ(TNetFichier::MessageVersionFichier(LVF_OuvertureImpossible), "Le fichier est utilisé par un autre processus");
  EXPECT_EQ(TNetFichier::MessageVersionFichier(LVF_FormatInconnu), "Fichier invalide");
}

TEST_F(NetFichier, SqueletteEtReecriture) {
  const QByteArray octets = BaseAvecCommandes(3);
  QBuffer flux;
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  // Any place other than the start will do: it shows that Squelette() puts the stream back where
  // it found it.
  flux.seek(17);
  TNetDatabaseFormatter lecteur(&flux, nullptr);
  const std::unique_ptr<TSqueletteNetFichier> s = lecteur.Squelette();
  EXPECT_EQ(flux.pos(), 17);
  // The parameters, two tables and one element for the commands: the three batches count as a
  // single run that goes to the end of the file.
  ASSERT_EQ(s->GetNombreElements(), 4);
  EXPECT_EQ(s->GetNombreElements(GenresDe({GES_Commandes})), 1);
  EXPECT_EQ(s->GetNombreElements(GenresDe({GES_NetDonnee})), 2);
  EXPECT_EQ(s->GetElement(0)->Nom(), "PARAMETRES");
  EXPECT_EQ(s->GetElement(0)->Debut(), 320);
  EXPECT_EQ(s->GetElement(1)->Nom(), "Eleves");
  const TElementSquelette& commandes = *s->GetElement(3);
  EXPECT_EQ(commandes.Debut(), octets.indexOf(Chaine("COMMIT")));  // the first commit's batch header
  EXPECT_EQ(commandes.Debut() + commandes.Taille(), octets.size());

  const auto reecrire = [&](TypeGenresElementSquelette genres, const QStringList& exclus) {
    QBuffer cible;
    cible.open(QIODevice::WriteOnly);
    lecteur.Reecrire(*s, cible, genres, exclus);
    return cible.data();
  };
  // Genres 0 with no excluded name means no filter, so the copy must equal the source byte for
  // byte.
  EXPECT_EQ(reecrire(0, {}), octets);
  // Without the table "Eleves" nor the commands: a file the reader takes, with one table.
  const QByteArray partiel =
      reecrire(GenresDe({GES_EnteteNetFichier, GES_EnteteNetBase, GES_ParametresBase, GES_NetDonnee}), {"Eleves"});
  // The count is worked out again for the blocks kept. Copied as 2, it would make the reader
  // refuse the file for a missing table.
  EXPECT_EQ(partiel.mid(276, 4), EntierFichier(1));
  EcrireFichier(Nom(), partiel);
  const TRelu r = Relire();
  EXPECT_EQ(r.Noms, QStringList({"Classes"}));
  EXPECT_TRUE(r.Executees.isEmpty());
}

TEST_F(NetFichier, AjoutSurFichierFerme) {
  TBaseFausse base;
  TNetFichierParametres* f = Fichier(base);
  const IPtr<IInterface> c = TCommandeFausse::Nouvelle(QStringLiteral("x"));
  try {
    // The file was never opened, so the append must throw and name the file rather than drop the
    // command silently.
    f->EcrireCommandes({c.get()});
    ADD_FAILURE();
  } catch (const EExceptionEcritureFichier& e) {
    EXPECT_EQ(e.Message(), "TNetFichier.EcrireCommandes : Erreur sur écriture commandes " + Nom());
  }
  f->Free();
}

// --- crash safety ---

// A disk that takes `n` more bytes, then is full.
TFichierReseau::TEcritureOctets EchecApres(qint64 n) {
  // The count lives behind a shared pointer so that copies of the function draw on one budget, and
  // so that the lambda can lower it without being mutable.
  auto restants = std::make_shared<qint64>(n);
  return [restants](int descripteur, const char* octets, size_t taille, off_t position) -> ssize_t {
    if (*restants <= 0) {
      errno = ENOSPC;
      return -1;
    }
    // Writes what still fits, as a nearly full disk does: with 3 bytes left, a request for 10
    // returns 3 and the next call fails with ENOSPC. The caller thus meets short writes as well as
    // errors.
    const ssize_t ecrits =
        ::pwrite(descripteur, octets, static_cast<size_t>(std::min<qint64>(*restants, static_cast<qint64>(taille))), position);
    if (ecrits > 0) *restants -= ecrits;
    return ecrits;
  };
}

TEST_F(NetFichier, UneSauvegardeQuiEchoueLaisseLAncienneBase) {
  const QByteArray ancien = BaseAvecCommandes(2);
  const TRelu avant = Relire();
  TBaseFausse base;
  TTableFausse eleves("Eleves", {"Zoé", "Yann", "Xavier"});
  base.Ajouter(eleves);
  TNetFichierParametres* f = Fichier(base, {&eleves});
  ASSERT_FALSE(f->Ouvrir(GOF_LectureEcriture, false));
  int echecs = 0;
  // Tries a disk with room for 0 bytes, then 1, 2 and so on, until the image fits. Every place
  // where the save can be cut is covered without knowing the image's size.
  for (qint64 n = 0;; ++n) {
    // Set again on each round, because the previous budget has been used up.
    f->GetFichierReseau()->DefinirEcriture(EchecApres(n));
    try {
      f->Ecrire();
      break;  // the whole image went through
    } catch (const EExceptionEcritureFichierPhysique&) {
      ++echecs;
    }
    ASSERT_EQ(LireFichier(Nom()), ancien) << n;
  }
  // The header alone takes 320 bytes, so fewer failures would mean that the save did not go
  // through the limited writer.
  EXPECT_GT(echecs, 300);
  f->Free();
  // Hidden files are listed too: neither the failed saves nor the good one may leave a temporary
  // file beside the base.
  EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"ecole.base"}));
  EXPECT_EQ(avant.Executees, QStringList({"c1", "c2"}));
  const TRelu apres = Relire();
  EXPECT_EQ(apres.Articles["Eleves"], QStringList({"Zoé", "Yann", "Xavier"}));
  EXPECT_TRUE(apres.Executees.isEmpty());
}

TEST_F(NetFichier, UnAjoutQuiEchoueEstRetire) {
  const QByteArray ancien = BaseAvecCommandes(1);
  TBaseFausse base;
  TNetFichierParametres* f = Fichier(base);
  ASSERT_FALSE(f->Ouvrir(GOF_LectureEcriture, false));
  // The same object is offered on every round; reading it back once at the end proves that no
  // failed attempt left a copy.
  const IPtr<IInterface> c = TCommandeFausse::Nouvelle(QStringLiteral("nouvelle"));
  for (qint64 n = 0;; ++n) {
    f->GetFichierReseau()->DefinirEcriture(EchecApres(n));
    try {
      f->EcrireCommandes({c.get()});
      break;
    } catch (const EExceptionEcritureFichier&) {
    }
    // An append writes after the existing bytes, so what a failed one did write has to be taken
    // off again for the file to equal the old image.
    ASSERT_EQ(LireFichier(Nom()), ancien) << n;
  }
  f->Free();
  EXPECT_EQ(Relire().Executees, QStringList({"c1", "nouvelle"}));
}

TEST_F(NetFichier, UnDernierBlocCoupeEstIgnore) {
  const QByteArray deux = BaseAvecCommandes(2);
  const QByteArray trois = BaseAvecCommandes(3);
  // The third command must do nothing but add bytes; otherwise cutting `trois` would not amount to
  // a broken append after two good ones.
  ASSERT_TRUE(trois.startsWith(deux));
  // Both ends are left out: at `deux.size()` the file ends cleanly after c2, and at `trois.size()`
  // the last batch is complete.
  for (qsizetype fin = deux.size() + 1; fin < trois.size(); ++fin) {
    // New journals on each round, so that the one entry expected below belongs to this cut.
    TJournauxFauxInstalles journaux;
    EcrireFichier(Nom(), trois.left(fin));
    const TRelu r = Relire();
    ASSERT_EQ(r.Executees, QStringList({"c1", "c2"})) << fin;
    EXPECT_TRUE(r.FinDechiree);
    ASSERT_EQ(journaux->Entrees.size(), 1u) << fin;
    EXPECT_EQ(journaux->Entrees[0].Categorie, "Base");
  }
  // The next append starts where the good bytes end.
  EcrireFichier(Nom(), trois.left(trois.size() - 3));
  TBaseFausse base;
  TNetFichierParametres* f = Fichier(base);
  ASSERT_FALSE(f->Ouvrir(GOF_LectureEcriture, false));
  QStringList noms;
  // Reading comes before the append: it is what finds the torn end, as the next check confirms.
  f->Lire(noms);
  ASSERT_TRUE(f->FinDechiree());
  const IPtr<IInterface> c = TCommandeFausse::Nouvelle(QStringLiteral("après"));
  f->EcrireCommandes({c.get()});
  f->Free();
  const TRelu r = Relire();
  // Had the new batch been put after the torn bytes, the reader would have met the remains of c3
  // before it.
  EXPECT_EQ(r.Executees, QStringList({"c1", "c2", "après"}));
  EXPECT_FALSE(r.FinDechiree);
}

TEST_F(NetFichier, UneTableRefuseeNeRemplacePasLaBase) {
  const QByteArray ancien = BaseAvecCommandes(0);
  TBaseFausse base;
  TTableFausse eleves("Eleves", {"x"});
  // The failure comes from the table's content, not from the disk, and must leave the old base
  // just as untouched.
  eleves.RefuserEcriture = true;
  TNetFichierParametres* f = Fichier(base, {&eleves});
  ASSERT_FALSE(f->Ouvrir(GOF_LectureEcriture, false));
  try {
    f->Ecrire();
    ADD_FAILURE();
  } catch (const EExceptionEcritureFichier& e) {
    EXPECT_EQ(e.Resultat()->GetTexte(), "TNetFichier.Ecrire : Erreur sur écriture " + Nom());
  }
  f->Free();
  EXPECT_EQ(LireFichier(Nom()), ancien);
}

TEST_F(NetFichier, NomsCopiesEtTaille) {
  TBaseFausse base;
  auto* f = Creer<TNetFichier>(&base, Generique(), FDossier.filePath("a/ecole.txt"), QStringLiteral(".base"));
  // The file's extension replaces the one in the name. The folder "a" need not exist, since
  // nothing is opened yet.
  EXPECT_EQ(f->GetNomComplet(), FDossier.filePath("a/ecole.base"));
  // With true the extension is taken from the new name; SetExtension() below then changes the name
  // back to the usual file.
  f->SetNomFichier(FDossier.filePath("ecole.profils"), true);
  EXPECT_EQ(f->GetExtension(), ".profils");
  EXPECT_EQ(f->GetNomComplet(), FDossier.filePath("ecole.profils"));
  f->SetExtension(".base");
  EXPECT_EQ(f->GetNomComplet(), Nom());
  EXPECT_FALSE(f->Existe());
  // Deleting a file that is not there counts as success, whereas opening it is an error returned
  // to the caller.
  EXPECT_TRUE(f->Supprimer());
  IPtr<IResultat> e = f->Ouvrir(GOF_LectureEcriture, false);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetTexte(), "Le fichier " + Nom() + " n'existe pas");
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  f->Ecrire();
  // A plain file: an empty parameters block (String "PARAM", Int32 0), which every reader
  // requires; it reads back.
  EXPECT_EQ(f->Taille(), 276 + 44 + 4 + 5 + 4);
  QStringList noms;
  EXPECT_FALSE(f->Lire(noms));
  EXPECT_FALSE(f->Copier(FDossier.filePath("copie.x"), 0, true));
  // The copy takes the file's own extension: "copie.x" was asked for and "copie.base" is written.
  EXPECT_EQ(LireFichier(FDossier.filePath("copie.base")), LireFichier(Nom()));
  EXPECT_FALSE(f->Copier(FDossier.filePath("copie1.base"), 1, false));
  EXPECT_EQ(LireFichier(FDossier.filePath("copie1.base")), LireFichier(Nom()));
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter envoi(&flux);
  f->EnvoyerContenu(&envoi);
  // The content is sent after its length, 333 here, the same sum as in the size check above.
  EXPECT_EQ(flux.data(), EntierFichier(333) + LireFichier(Nom()));
  f->Fermer();
  EXPECT_TRUE(f->Supprimer());
  EXPECT_FALSE(f->Existe());
  f->Free();
}

}  // namespace

namespace {

// The parameters block goes through the file's parameters object, both ways.
TEST(NetDatabaseFormatter, BlocDesParametres) {
  const QByteArray image = ImageBaseFausse(1);
  // "è" takes two bytes in UTF-8, so the text is 11 bytes and the block's size, with the length
  // prefix, is 15.
  EXPECT_TRUE(image.contains(Chaine("PARAM") + EntierFichier(4 + 11) + Chaine("paramètres")));
  TBaseFausse base;
  TTableFausse eleves(QStringLiteral("Eleves"));
  TTableFausse classes(QStringLiteral("Classes"));
  base.Ajouter(eleves);
  base.Ajouter(classes);
  TParametresFaux parametres;
  // Emptied first, so that the text checked below can have come from the file alone.
  parametres.Texte.clear();
  const TContexteNetFichier contexte{QStringLiteral("x.base"), &base, &parametres};
  QBuffer flux;
  flux.setData(image);
  flux.open(QIODevice::ReadOnly);
  TNetDatabaseFormatter f(&flux, &contexte);
  // Comes before any block is asked for: it fills the parameters and the base's read version and
  // leaves the stream at the first table.
  f.LireEnteteFichier();
  EXPECT_EQ(parametres.Texte, "paramètres");
  EXPECT_EQ(TypeVersion::EnChaine(base.VersionLue), "2.1.0.5");
  int tables = 0;
  // DonneeSuivante() is asked before each table and turns false at the first block that is not
  // one, which hands over to the commands.
  while (f.DonneeSuivante()) {
    IDonneeNetFichier* d = nullptr;
    EXPECT_FALSE(f.LireNetDonnee(d));
    ++tables;
  }
  EXPECT_EQ(tables, 2);
  EXPECT_EQ(eleves.Articles, QStringList({"Ana", "Bo"}));
  ASSERT_TRUE(f.CommandeSuivante());
  IPtr<IInterface> c;
  f.LireCommande(c);
  ASSERT_TRUE(dynamic_cast<TCommandeFausse*>(c.get()));
  EXPECT_FALSE(f.CommandeSuivante());
  EXPECT_FALSE(f.FinDechiree());
  // With no torn end, the valid bytes reach the end of the image.
  EXPECT_EQ(f.FinValide(), image.size());
}

}  // namespace

namespace {

class NetFichierVersions : public ::testing::Test {
 protected:
  void SetUp() override { TCommandeFausse::DeclarerMetaInfoClasse(); }
  QTemporaryDir FDossier;
};

TEST_F(NetFichierVersions, CommandesSurUneImageAncienne) {
  const QString nom = FDossier.filePath(QStringLiteral("ecole.base"));
  // An image of version 2.0 followed by a command, read by a program of version 2.1.
  TBaseFausse ancienne;
  ancienne.Version = TypeVersion::Creer({2, 0, 0, 9});
  auto* f = Creer<TNetFichierParametres>(&ancienne, Generique(), nom, QStringLiteral(".base"));
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  f->Ecrire();
  const IPtr<IInterface> c = TCommandeFausse::Nouvelle(QStringLiteral("c"));
  f->EcrireCommandes({c.get()});
  f->Free();
  TBaseFausse base;
  auto* g = Creer<TNetFichierParametres>(&base, Generique(), nom, QStringLiteral(".base"));
  ASSERT_FALSE(g->Ouvrir(GOF_LectureEcriture, false));
  QStringList noms;
  // Commands recorded on the old image are not replayed on converted data: the read throws, and no
  // command has run.
  EXPECT_THROW(g->Lire(noms), EExceptionLectureCommandesSurConversion);
  EXPECT_TRUE(base.Executees.isEmpty());
  g->Free();
}

TEST_F(NetFichierVersions, FichierSansParametresEtTablesTropRecentes) {
  TBaseFausse base;
  // Set by hand because no main file is read here; it is the version the tables are compared with.
  base.VersionLue = TypeVersion::Creer({2, 1, 0, 5});
  TTableFausse recente(QStringLiteral("Recente"));
  recente.Version = TypeVersion::Creer({2, 2});
  auto* f = Creer<TNetFichier>(&base, Generique(), FDossier.filePath("annexe.x"), QStringLiteral(".annexe"));
  EXPECT_TRUE(f->EstLisible());  // no table yet
  f->AjouterNetDonnee(&recente);
  EXPECT_FALSE(f->EstLisible());
  QStringList noms;
  // The refusal is a returned error, and it comes although the file was never created or opened.
  const IPtr<IResultat> r = f->Lire(noms);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetTexte(), "Le fichier " + FDossier.filePath("annexe.annexe") + " n'est pas à lire dans la version 2.1.0.5");
  TTableFausse ancienne(QStringLiteral("Ancienne"));
  ancienne.Version = TypeVersion::Creer({2, 1, 0, 9});  // 2.1.0 once cut
  f->AjouterNetDonnee(&ancienne);
  f->AjouterNetDonnee(&ancienne);
  EXPECT_EQ(f->NombreNetDonnees(), 2);
  // One table old enough makes the file readable, even with the recent one still in it.
  EXPECT_TRUE(f->EstLisible());
  f->RetirerNetDonnee(&recente);
  EXPECT_EQ(f->NetDonnee(0), &ancienne);
  // The remaining table has moved down to index 0, and an index past the end gives null.
  EXPECT_EQ(f->NetDonnee(1), nullptr);
  f->Free();
}

}  // namespace

namespace {

// A command class with its short alias "MF".
class TCommandeAlias : public TCommandeFausse {
  KR_SERIALIZABLE(TCommandeAlias, TCommandeFausse)
 public:
  using TCommandeFausse::TCommandeFausse;
  // Gives the class its short name, which is what a block stores in place of the full class name.
  static IPtr<IMetaInfo> MetaInfoAlias() {
    return TSingletonMetaInfo::GetMetaInfo(GuidDe("{5E0B8C1A-2F6D-4C53-8B0E-7A9D3C4E2F10}"), QStringLiteral("MF"));
  }
};

// Writes one command straight through a formatter, without a file, so the bytes hold the bare
// block and no batch header.
QByteArray BlocCommande(IInterface* objet) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TNetDatabaseFormatter f(&flux, nullptr);
  f.EcrireCommande(objet);
  return flux.data();
}

TEST(NetDatabaseFormatter, CommandesSousLeurAlias) {
  TCommandeModification::DeclarerCommande<TCommandeAlias>();
  const IPtr<IInterface> c(static_cast<ICommandeModification*>(Creer<TCommandeAlias>(QStringLiteral("x"))));
  const QByteArray bloc = BlocCommande(c.get());
  // The size covers the alias, 4 + 2 bytes, and the text, 4 + 1 bytes: 11.
  EXPECT_EQ(bloc.toHex(' '), (Chaine("CMD") + EntierFichier(6 + 5) + Chaine("MF") + Chaine("x")).toHex(' '));
  QBuffer flux;
  flux.setData(bloc);
  flux.open(QIODevice::ReadOnly);
  TNetDatabaseFormatter f(&flux, nullptr);
  ASSERT_TRUE(f.CommandeSuivante());
  IPtr<IInterface> lue;
  f.LireCommande(lue);
  // The cast to the derived class shows that the alias leads back to TCommandeAlias itself and not
  // to its base.
  auto* commande = dynamic_cast<TCommandeAlias*>(lue.get());
  ASSERT_NE(commande, nullptr);
  EXPECT_EQ(commande->Texte, "x");

  // A command block holding an object that is no modification command is refused.
  const IPtr<IResultat> pasUneCommande(Creer<TErreur>(QStringLiteral("x")));
  QBuffer autre;
  autre.open(QIODevice::ReadWrite);
  TBinaryFormatter ecrivain(&autre);
  // The object is well formed and would parse; the block around it is made by hand because its
  // content is not a command.
  ecrivain.EcrireObjet(pasUneCommande.get(), TFSComplet::Classe());
  // A QBuffer ignores setData() while open, so it is closed first; opening it again also starts
  // from byte 0.
  flux.close();
  flux.setData(Chaine("CMD") + EntierFichier(static_cast<uint32_t>(autre.size())) + autre.data());
  flux.open(QIODevice::ReadOnly);
  TNetDatabaseFormatter g(&flux, nullptr);
  // The tag is right, so the block is announced as a command; the wrong kind of object shows up
  // when it is read.
  ASSERT_TRUE(g.CommandeSuivante());
  EXPECT_THROW(g.LireCommande(lue), EExceptionLectureStream);
}

}  // namespace
