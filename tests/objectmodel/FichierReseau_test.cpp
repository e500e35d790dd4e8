/*
 * Exercises the network file class on real files in a temporary folder, then reads the bytes back
 * from disk with LireFichier, so a wrong in-memory state cannot hide a wrong file. The fixture
 * swaps the class-wide retry policy for one that counts pauses. Failures are injected by replacing
 * the byte-writing and data-sync functions of an open file, and an empty function puts the default
 * back. Sharing rules are tested twice, with a second handle in this process and with a child
 * process that re-enters this binary through EnfantQuiTientLeFichier.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/FichierReseau.h"
#include "platform/FichierPartage.h"
#include "support/FichiersTest.h"
#include "support/ProcessusEnfant.h"

namespace {

// No test sleeps: the pauses between attempts are counted, not waited.
class FichierReseau : public ::testing::Test {
 protected:
  // The policy is static, shared by the whole process, so the current one is saved first. The
  // installed callback captures this fixture, which is why TearDown must put the old policy back
  // before the fixture is destroyed.
  void SetUp() override {
    FAvant = TFichierReseau::PolitiqueReessai();
    TPolitiqueReessai p;
    p.Essais = 4;
    p.Pause = std::chrono::milliseconds(250);
    // Stands in for the real wait: it records how many pauses were asked for and their total
    // length.
    p.Attendre = [this](std::chrono::milliseconds ms) {
      ++Pauses;
      Attendu += ms;
    };
    TFichierReseau::DefinirPolitiqueReessai(p);
  }
  void TearDown() override { TFichierReseau::DefinirPolitiqueReessai(FAvant); }

  int Pauses = 0;
  std::chrono::milliseconds Attendu{0};
  QTemporaryDir FDossier;

 private:
  TPolitiqueReessai FAvant;
};

// MemoireEtCopie compares descriptors by address, so ClasseFormatter must return the same object
// for each call with a given formatter type.
const TClasseFormatter& KBinaire = ClasseFormatter<TBinaryFormatter>();

}  // namespace

TEST_F(FichierReseau, FichierAbsentSansCreation) {
  const QString nom = FDossier.filePath(QStringLiteral("absent.dat"));
  try {
    // The three flags are, in order: retry while the file is held, replace the existing content,
    // create the file when absent. With all three off, a missing file is an error.
    TFichierReseau::CreateFichier(nom, false, false, false, KBinaire, GOF_LectureEcriture);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Impossible de créer le fichier ") + nom);
  }
  // A failed open must not leave an empty file behind, or the next open would succeed on it.
  EXPECT_FALSE(QFile::exists(nom));
}

TEST_F(FichierReseau, CreationEcritureEtRelecture) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  EXPECT_TRUE(f->EstFichierDisque());
  EXPECT_EQ(f->NomFichier(), nom);
  {
    const auto formatter = Interroger<IBinaryFormatter>(static_cast<IInterface*>(f));
    ASSERT_TRUE(formatter);
    EXPECT_EQ(f->CompteurReferences(), 1);  // references count on the network file
    formatter->EcrireInteger(7);
    formatter->EcrireString(QStringLiteral("é"));
  }
  f->Free();
  // The integer 7 takes four bytes, low byte first. The string follows with its length in UTF-8
  // bytes, 2 for the single character é, then C3 A9. The explicit size 10 is needed because the
  // literal contains zero bytes.
  EXPECT_EQ(LireFichier(nom), QByteArray("\x07\x00\x00\x00\x02\x00\x00\x00\xC3\xA9", 10));

  f = TFichierReseau::CreateFichier(nom, false, false, false, KBinaire, GOF_LectureSeule);
  const auto lecteur = Interroger<IFormatter>(static_cast<IInterface*>(f));
  int32_t n = 0;
  QString t;
  lecteur->LireInteger(n);
  lecteur->LireString(t);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(t, QStringLiteral("é"));
  f->Free();
}

TEST_F(FichierReseau, RemplacerLaisseUnFichierVideEtAucuneCopie) {
  const QString nom = EcrireFichier(FDossier.filePath(QStringLiteral("base.dat")), "ancien contenu");
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, true, false, KBinaire, GOF_LectureEcriture);
  EXPECT_EQ(f->Flux()->size(), 0);
  f->Free();
  EXPECT_EQ(LireFichier(nom), QByteArray());
  // Hidden files are listed as well, so an old copy set aside under a dotted name would show up
  // here.
  EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("base.dat")}));
}

TEST_F(FichierReseau, RemplacerUnFichierTenuEchoueSansRienPerdre) {
  const QString nom = EcrireFichier(FDossier.filePath(QStringLiteral("base.dat")), "ancien contenu");
  TFichierPartage tenu(nom);
  // The holder lives in the same process as the replacement attempt, so the lock has to conflict
  // between two handles and not just between two processes.
  ASSERT_EQ(tenu.OuvrirPartage(PartageDuMode(GOF_LectureEcriture)), TypeResultatOuverture::Ouvert);
  EXPECT_THROW(TFichierReseau::CreateFichier(nom, false, true, false, KBinaire, GOF_LectureEcriture),
               EFCreateError);
  EXPECT_EQ(LireFichier(nom), QByteArray("ancien contenu"));
  // One entry means that neither a set-aside copy nor a half-made new file is left over from the
  // refused replacement.
  EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FichierReseau, UnAncienContenuQuiNePeutPartirRetrouveSonNom) {
  // A folder in the way cannot be deleted as a file once moved aside: it goes back.
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  // Writing a file below base.dat makes base.dat itself a folder.
  EcrireFichier(nom + QStringLiteral("/dedans.txt"), "garde");
  EXPECT_THROW(TFichierReseau::CreateFichier(nom, false, true, false, KBinaire, GOF_LectureEcriture),
               EFCreateError);
  EXPECT_EQ(LireFichier(nom + QStringLiteral("/dedans.txt")), QByteArray("garde"));
  // QDir::Files would skip the folder, hence AllEntries. The name must be back and no temporary
  // name may remain.
  EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({QStringLiteral("base.dat")}));
}

TEST_F(FichierReseau, ReessaiBorne) {
  const QString nom = EcrireFichier(FDossier.filePath(QStringLiteral("base.dat")), "x");
  TFichierPartage tenu(nom);
  ASSERT_EQ(tenu.OuvrirPartage(PartageDuMode(GOF_LectureEcritureExclusive)), TypeResultatOuverture::Ouvert);

  // Retry is off here, so the sharing violation is reported after one attempt and no pause is
  // counted.
  EXPECT_THROW(TFichierReseau::CreateFichier(nom, false, false, false, KBinaire, GOF_LectureSeule),
               EFOpenError);
  EXPECT_EQ(Pauses, 0);
  try {
    TFichierReseau::CreateFichier(nom, true, false, false, KBinaire, GOF_LectureSeule);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("utilisé par un autre processus")))
        << e.Message().toStdString();
  }
  // Pauses fall between attempts and none follows the last one: 4 attempts give 3 pauses, and 3 ×
  // 250 ms gives the 750 ms below.
  EXPECT_EQ(Pauses, 3);  // four attempts
  EXPECT_EQ(Attendu, std::chrono::milliseconds(750));

  tenu.close();
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, true, false, false, KBinaire, GOF_LectureSeule);
  // The file is free again, so the first attempt succeeds and the count stays where it was.
  EXPECT_EQ(Pauses, 3);
  f->Free();
}

// Child half of DeuxProcessus. It does its work only when the parent passes an instruction, and
// skips itself in an ordinary run.
TEST_F(FichierReseau, EnfantQuiTientLeFichier) {
  const QString consigne = ConsigneEnfant();
  if (consigne.isEmpty()) GTEST_SKIP() << "run by FichierReseau.DeuxProcessus";
  // The instruction is "mode:path". Section 0 alone is the mode, and everything from section 1 on
  // is the path, so a path that contains a colon stays whole.
  const auto mode = static_cast<TypeModeOuvertureFichier>(consigne.section(u':', 0, 0).toInt());
  TFichierReseau* f = nullptr;
  // The exception is swallowed so that the child still reaches the signal below and reports the
  // failure to the parent.
  try {
    f = TFichierReseau::CreateFichier(consigne.section(u':', 1), false, false, false, KBinaire, mode);
  } catch (const Exception&) {
  }
  // Tells the parent whether the file is held, then keeps it open until released. The assertion
  // comes afterwards, so that a failure is signalled before the test returns.
  SignalerEtAttendre(f != nullptr);
  ASSERT_TRUE(f);
  f->Free();
}

TEST_F(FichierReseau, DeuxProcessus) {
  const QString nom = EcrireFichier(FDossier.filePath(QStringLiteral("base.dat")), "x");
  struct Cas {
    TypeModeOuvertureFichier Enfant, Parent;
    bool Autorise;
  };
  // The child opens first, then the parent. A writer keeps out a second writer but admits a
  // reader, in either order. An exclusive writer keeps out even a reader. An exclusive reader
  // keeps out a writer yet admits GOF_Aucun.
  const Cas cas[] = {
      {GOF_LectureEcritureExclusive, GOF_LectureSeule, false},
      {GOF_LectureEcriture, GOF_LectureEcriture, false},
      {GOF_LectureEcriture, GOF_LectureSeule, true},
      {GOF_LectureSeule, GOF_LectureEcriture, true},
      {GOF_LectureSeuleExclusive, GOF_LectureEcriture, false},
      {GOF_LectureSeuleExclusive, GOF_Aucun, true},
  };
  for (const Cas& c : cas) {
    TProcessusEnfant enfant(QStringLiteral("FichierReseau.EnfantQuiTientLeFichier"),
                            QString::number(c.Enfant) + u':' + nom);
    // The parent may try its own open once the child reports that it holds the file; any earlier
    // and the result would depend on timing.
    ASSERT_TRUE(enfant.Pret()) << enfant.Sortie().constData();
    TFichierReseau* f = nullptr;
    try {
      // EFOpenError alone counts as a refusal. Another exception type escapes and fails the test.
      f = TFichierReseau::CreateFichier(nom, false, false, false, KBinaire, c.Parent);
    } catch (const EFOpenError&) {
    }
    EXPECT_EQ(f != nullptr, c.Autorise) << int(c.Enfant) << " puis " << int(c.Parent);
    if (f) f->Free();
    // Exit code 0 shows that the child's own assertions passed. Ending it here also frees the file
    // before the next row starts.
    EXPECT_EQ(enfant.Terminer(), 0);
  }
}

TEST_F(FichierReseau, MemoireEtCopie) {
  auto* tampon = new QBuffer();
  tampon->open(QIODevice::ReadWrite);
  // The last argument hands the heap buffer over to the network file, which is why the test does
  // not delete it.
  TFichierReseau memoire(tampon, ClasseFormatter<TBinaryFormatterWithSize>(), true);
  EXPECT_FALSE(memoire.EstFichierDisque());
  EXPECT_EQ(memoire.NomFichier(), QString());
  Interroger<IFormatter>(static_cast<IInterface*>(&memoire))->EcrireInteger(258);

  const QString nom = FDossier.filePath(QStringLiteral("copie.dat"));
  TFichierReseau* copie =
      TFichierReseau::CreateCopie(memoire, nullptr, false, false, true, GOF_LectureEcriture, nom);
  // A null formatter class makes the copy take the one of its source.
  EXPECT_EQ(&copie->ClasseDuFormatter(), &ClasseFormatter<TBinaryFormatterWithSize>());
  copie->Free();
  // The bytes are copied raw: the size prefix 4 written by the source's formatter, then 258, which
  // is 0x0102, low byte first.
  EXPECT_EQ(LireFichier(nom), QByteArray("\x04\x00\x00\x00\x02\x01\x00\x00", 8));

  // An empty source gives an empty copy.
  TFichierReseau vide(nullptr, KBinaire, true);
  // The target still holds the 8 bytes of the previous copy, so the replace flag is set to start
  // from nothing.
  copie = TFichierReseau::CreateCopie(vide, &KBinaire, false, true, true, GOF_LectureEcriture, nom);
  EXPECT_EQ(copie->Flux()->size(), 0);
  copie->Free();
}

namespace {

// A disk that takes `n` more bytes, a few at a time (short writes), then is full.
TFichierReseau::TEcritureOctets EchecApres(qint64 n) {
  // The remaining budget sits behind a shared pointer because std::function may be copied, and
  // each copy must draw on the same count.
  auto restants = std::make_shared<qint64>(n);
  return [restants](int descripteur, const char* octets, size_t taille, off_t position) -> ssize_t {
    if (*restants <= 0) {
      errno = ENOSPC;
      return -1;
    }
    // Takes the smallest of the remaining budget, the requested size and 3. With n = 7 and 40
    // bytes to write, successive calls take 3, 3 and 1 bytes, then the next one fails with ENOSPC.
    // The caller therefore has to loop over short writes.
    const auto n = static_cast<size_t>(std::min<qint64>({*restants, static_cast<qint64>(taille), 3}));
    const ssize_t ecrits = ::pwrite(descripteur, octets, n, position);
    // Only bytes that pwrite really took are deducted; its own errors are passed on unchanged.
    if (ecrits > 0) *restants -= ecrits;
    return ecrits;
  };
}

// A memory stream whose writes fail after `n` bytes.
class TTamponPlein : public QBuffer {
 public:
  explicit TTamponPlein(qint64 n) : FRestants(n) {}

 protected:
  // Accepts what still fits as a short write and reports -1 from then on, so a failing write can
  // leave some bytes in the buffer.
  qint64 writeData(const char* octets, qint64 taille) override {
    const qint64 n = std::min(taille, FRestants);
    if (n <= 0) return -1;
    FRestants -= n;
    return QBuffer::writeData(octets, n);
  }

 private:
  qint64 FRestants;
};

}  // namespace

TEST_F(FichierReseau, RemplacerLeContenuPasseParUnFichierTemporaire) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  f->RemplacerContenu("ancien", GOF_LectureEcriture);
  const QByteArray image = "le nouveau contenu";
  // The second replacement starts from a file that is itself a replacement, so the network file
  // must have moved on to the new file after the first.
  f->RemplacerContenu(image, GOF_LectureEcriture);
  EXPECT_EQ(LireFichier(nom), image);
  EXPECT_EQ(f->NomFichier(), nom);
  EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"base.dat"}));
  // The new file is locked in the mode: another writer is refused, a reader let through.
  TFichierPartage autre(nom);
  EXPECT_EQ(autre.OuvrirPartage(PartageDuMode(GOF_LectureEcriture)), TypeResultatOuverture::ViolationPartage);
  EXPECT_EQ(autre.OuvrirPartage(PartageDuMode(GOF_LectureSeule)), TypeResultatOuverture::Ouvert);
  autre.close();
  // The network file goes on working on the new file.
  f->AjouterALaFin("+");
  EXPECT_EQ(LireFichier(nom), image + "+");

  // A write failing after any number of bytes leaves the file as it was, and no temporary file.
  const QByteArray avant = LireFichier(nom);
  // The budgets 0, 7, 14, 21, 28 and 35 all fall short of the 40 bytes, so each round fails, from
  // before the first byte to near the end.
  for (qint64 n = 0; n < 40; n += 7) {
    f->DefinirEcriture(EchecApres(n));
    EXPECT_THROW(f->RemplacerContenu(QByteArray(40, 'x'), GOF_LectureEcriture), EWriteError) << n;
    EXPECT_EQ(LireFichier(nom), avant) << n;
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << n;
  }
  f->Free();
}

// The device's buffer never holds part of an append: bytes written through QFile before it
// reach the file first, and a failed append leaves nothing behind that a later one would
// flush.
TEST_F(FichierReseau, UnAjoutPasseParLeDescripteurSansTampon) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  f->AjouterALaFin("0123");
  // Five of the ten bytes reach the file before the failure, as 3 and then 2. They must be cut off
  // for "45" to land right after "0123".
  f->DefinirEcriture(EchecApres(5));
  EXPECT_THROW(f->AjouterALaFin("abcdefghij"), EWriteError);
  f->DefinirEcriture({});
  f->AjouterALaFin("45");
  f->AjouterALaFin("67");
  EXPECT_EQ(LireFichier(nom), "01234567");
  f->Free();
  // Read again after closing: a leftover in the device's buffer would be flushed by the close and
  // appear here.
  EXPECT_EQ(LireFichier(nom), "01234567");
}

// A failed sync after a whole write: the append is cut back (the disk may not hold it) and the
// caller told the system's cause; the next append lands.
TEST_F(FichierReseau, UneSynchronisationQuiEchoueEstCoupee) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  f->AjouterALaFin("0123");
  // Just the first sync fails. The one that follows the cut-back reaches fdatasync, so the file
  // returns to a known state and EstBloque stays false.
  int echecs = 1;
  f->DefinirSynchronisationDonnees([&](int descripteur) {
    if (echecs-- > 0) {
      errno = EIO;
      return false;
    }
    return ::fdatasync(descripteur) == 0;
  });
  try {
    f->AjouterALaFin("abcdef");
    ADD_FAILURE();
  } catch (const EWriteError& e) {
    // The cause reported is that of the failed sync, even though the cut-back has run in between.
    EXPECT_TRUE(e.Message().endsWith(QString::fromLocal8Bit(std::strerror(EIO)))) << e.Message().toStdString();
  }
  EXPECT_EQ(LireFichier(nom), "0123");
  EXPECT_FALSE(f->EstBloque());
  f->AjouterALaFin("45");
  EXPECT_EQ(LireFichier(nom), "012345");
  f->Free();
}

// A cut-back that fails too leaves the file's end unknown: nothing more is written through
// that network file (neither an append nor a replacement), and it says why.
TEST_F(FichierReseau, UneCoupureQuiEchoueBloqueLEcriture) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  f->AjouterALaFin("0123");
  // Every sync fails here, the append's and then the cut-back's, and the second failure is what
  // blocks the file.
  f->DefinirSynchronisationDonnees([](int) {
    errno = EIO;
    return false;
  });
  try {
    f->AjouterALaFin("abcdef");
    ADD_FAILURE();
  } catch (const EWriteError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("n'est plus écrit par ce processus"))) << e.Message().toStdString();
  }
  EXPECT_TRUE(f->EstBloque());
  // A working sync does not lift the block: the three calls below are still refused, even the cut
  // to 4 bytes, which is the file's actual length.
  f->DefinirSynchronisationDonnees({});
  EXPECT_THROW(f->AjouterALaFin("45"), EWriteError);
  EXPECT_THROW(f->RemplacerContenu("nouveau", GOF_LectureEcriture), EWriteError);
  EXPECT_THROW(f->Tronquer(4), EWriteError);
  EXPECT_EQ(LireFichier(nom), "0123");  // ftruncate went through; only the syncs failed
  f->Free();
}

TEST(FichierReseauCause, TextesDesErreursSysteme) {
  EXPECT_EQ(TFichierReseau::CauseSysteme(ENOSPC), "espace disque insuffisant");
  EXPECT_EQ(TFichierReseau::CauseSysteme(EDQUOT), "espace disque insuffisant");
  EXPECT_EQ(TFichierReseau::CauseSysteme(EFBIG), "fichier trop volumineux");
  EXPECT_EQ(TFichierReseau::CauseSysteme(EIO), QString::fromLocal8Bit(std::strerror(EIO)));
}

// Cutting back and writing in place: within the file only, synced.
TEST_F(FichierReseau, TronquerEtEcrireEnPlace) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  f->AjouterALaFin("0123456789");
  f->EcrireEnPlace(2, "ab");
  // Offset 9 plus 2 bytes ends at 11, past the 10 bytes of the file. The write is refused whole:
  // in-place writing does not extend the file.
  EXPECT_THROW(f->EcrireEnPlace(9, "xy"), EWriteError);
  f->Tronquer(6);
  EXPECT_EQ(LireFichier(nom), "01ab45");
  // The append goes to the new end at 6, not to the old end at 10, which would leave a gap.
  f->AjouterALaFin("z");
  EXPECT_EQ(LireFichier(nom), "01ab45z");
  f->Free();
  TFichierReseau* lecteur = TFichierReseau::CreateFichier(nom, false, false, false, KBinaire, GOF_LectureSeule);
  EXPECT_THROW(lecteur->Tronquer(1), EWriteError);
  EXPECT_THROW(lecteur->EcrireEnPlace(0, "x"), EWriteError);
  lecteur->Free();
  EXPECT_EQ(LireFichier(nom), "01ab45z");
}

TEST_F(FichierReseau, RemplacerGardeLesDroitsEtLesLiens) {
  const QString vrai = FDossier.filePath(QStringLiteral("vrai.dat"));
  const QString lien = FDossier.filePath(QStringLiteral("lien.dat"));
  EcrireFichier(vrai, "ancien");
  ASSERT_TRUE(QFile::setPermissions(vrai, QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(QFile::link(vrai, lien));
  // Opened through the link, so the replacement has to act on the link's target. Renaming a new
  // file over the link's own path would turn the link into a plain file and leave vrai.dat with
  // its old content.
  TFichierReseau* f = TFichierReseau::CreateFichier(lien, false, false, false, KBinaire, GOF_LectureEcriture);
  f->RemplacerContenu("nouveau", GOF_LectureEcriture);
  f->Free();
  EXPECT_TRUE(QFileInfo(lien).isSymLink());
  EXPECT_EQ(LireFichier(vrai), "nouveau");
  // The mask keeps the owner, group and other bits and drops Qt's user bits, which describe the
  // current user's access. Group and other must have gained nothing.
  EXPECT_EQ(QFile::permissions(vrai) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(FichierReseau, UnAjoutQuiEchoueEstCoupe) {
  const QString nom = FDossier.filePath(QStringLiteral("base.dat"));
  TFichierReseau* f = TFichierReseau::CreateFichier(nom, false, false, true, KBinaire, GOF_LectureEcriture);
  f->AjouterALaFin("0123");
  for (qint64 n = 0; n < 10; ++n) {
    f->DefinirEcriture(EchecApres(n));
    try {
      f->AjouterALaFin("abcdefghij");
      ADD_FAILURE() << n;
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'écrire le fichier %1 : espace disque insuffisant").arg(nom));
    }
    EXPECT_EQ(LireFichier(nom), "0123") << n;
    // The open stream has to agree with the disk, since a stale size would misplace the next
    // append.
    EXPECT_EQ(f->Flux()->size(), 4) << n;
  }
  f->DefinirEcriture({});
  f->AjouterALaFin("45");
  EXPECT_EQ(LireFichier(nom), "012345");
  f->Free();
  // Over a memory stream too.
  TTamponPlein tampon(3);
  tampon.open(QIODevice::ReadWrite);
  // The buffer is on the stack, so false keeps the network file from deleting it.
  auto* m = Creer<TFichierReseau>(&tampon, KBinaire, false);
  m->AjouterALaFin("ab");
  // "ab" used 2 of the 3 bytes, so "c" gets in before the failure and has to be cut back out of
  // the buffer.
  EXPECT_THROW(m->AjouterALaFin("cd"), EWriteError);
  EXPECT_EQ(tampon.data(), "ab");
  // A memory stream has no path that a new file could take over, so replacement is refused.
  EXPECT_THROW(m->RemplacerContenu("x", GOF_LectureEcriture), EWriteError);
  m->Free();
}
