/*
 * Checks, with real files in a test application's folders, how XML settings are loaded, searched
 * by section and saved. A test prepares the files, creates the persistence object, which reads
 * them at once, and then compares bytes, file names and journal text. A save writes both the
 * settings file and a copy named after the version, and a section can later be taken from the copy
 * of an older version. Files that could not be used are renamed with a "corrompu" suffix, either
 * at load or just before a save, so their content can still be compared.
 */
#include "foundation/settings/PersistanceParametresApplicatif.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "foundation/xml/DocumentXML.h"
#include "foundation/journal/Journaux.h"
#include "foundation/settings/RecuperateurConfiguration.h"
#include "foundation/xml/XMLUtils.h"
#include "platform/ProprietesFichier.h"
#include "support/ContexteApplicationTest.h"

namespace {

// A file that cannot be opened gives an empty array, the same answer as an empty file, so compare
// with non-empty content to prove that a file exists.
QByteArray LireFichierParametres(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void EcrireFichierParametres(const QString& chemin, const QByteArray& octets) {
  // QFile does not create missing folders, so the path is made first. A failed ASSERT below leaves
  // only this helper; the calling test goes on.
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(octets);
}

// A copy of the settings of an older version, holding one section "S" with the given value.
QByteArray Copie(const char* valeur) {
  // The value is pasted in as raw XML, so it must not contain markup characters. The section
  // carries version 3, unlike the root's 20, which lets a test tell which of the two was read.
  return QByteArray(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT VERSION=\"20\">\r\n\t<S VERSION=\"3\">") +
         valeur + "</S>\r\n</ROOT>\r\n";
}

class PersistanceParametres : public ::testing::Test {
 protected:
  TContexteApplicationTest Contexte;
  QString Fichier() const { return Contexte.Dossier("exe/RelaisTest.xcfg"); }
  QString DossierCopies() const { return Contexte.Dossier("commun/Corvane/Relais/VEL"); }
  // The empty path leaves the object to work out the location, which has to come to Fichier(). The
  // call is written ::Creer because this method hides the free function of the same name.
  IPtr<TPersistanceParametresApplicatif> Creer() {
    return IPtr<TPersistanceParametresApplicatif>(::Creer<TPersistanceParametresApplicatif>(
        QString(), IPtr<IRecuperateurConfiguration>(::Creer<TRecuperateurConfiguration>())));
  }
};

TEST_F(PersistanceParametres, NoFileNoCopyThenSaveWritesFileAndCopyAndRoundTrips) {
  auto p = Creer();
  QDomElement e;
  // Both output variables start with values that the checks after the reload would reject, so
  // leaving them untouched cannot pass.
  bool depuisCopie = true;
  int version = -1;
  EXPECT_FALSE(p->ChercherSection("ParametresConnexionServeur", e, depuisCopie, version));
  EXPECT_TRUE(e.isNull());
  // The section does not exist yet, so it is created with version 2. The element shares its node
  // with the document, so the Port added to it is what Enregistrer writes.
  QDomElement s = p->ObtenirSection("ParametresConnexionServeur", 2, false);
  AjouterNoeudTexte(s, "Port", "49400");
  ASSERT_TRUE(p->Enregistrer());

  const QByteArray attendu =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<ROOT VERSION=\"21.0.0.15\">\r\n"
      "\t<ParametresConnexionServeur VERSION=\"2\"><Port>49400</Port></ParametresConnexionServeur>\r\n"
      "</ROOT>\r\n";
  EXPECT_EQ(LireFichierParametres(Fichier()).toStdString(), attendu.toStdString());
  EXPECT_EQ(LireFichierParametres(DossierCopies() + "/21- 0.mxcfg"), attendu);
  EXPECT_TRUE(FichierPartageDeConfiance(DossierCopies() + "/21- 0.mxcfg"));

  // Loaded again and saved unchanged, the file keeps every byte.
  auto relu = Creer();
  ASSERT_TRUE(relu->ChercherSection("ParametresConnexionServeur", e, depuisCopie, version));
  EXPECT_FALSE(depuisCopie);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(LireChaineNoeud(e, "Port", ""), "49400");
  // The indentation read from the file must not be added a second time, or the bytes would differ
  // after this save.
  ASSERT_TRUE(relu->Enregistrer());
  EXPECT_EQ(LireFichierParametres(Fichier()), attendu);
}

TEST_F(PersistanceParametres, ReplacedSectionComesBackEmptyAndLastWithoutGrowingTheFile) {
  EcrireFichierParametres(Fichier(),
         "<?xml version=\"1.0\" "
         "encoding=\"UTF-8\"?>\r\n<ROOT>\r\n\t<A><x>1</x></A>\r\n\t<B/>\r\n\t<C>c</C>\r\n</ROOT>\r\n");
  auto p = Creer();
  // With the last argument true, the old section is dropped and an empty one is appended, so the
  // order A, B, C becomes B, C, A.
  QDomElement a = p->ObtenirSection("A", 1, true);
  EXPECT_FALSE(a.hasChildNodes());
  EXPECT_EQ(a.attribute("VERSION"), "1");
  EXPECT_EQ(p->GetRacine().lastChildElement(), a);
  ASSERT_TRUE(p->Enregistrer());
  const QByteArray une = LireFichierParametres(Fichier());
  EXPECT_TRUE(une.contains("\t<C>c</C>\r\n\t<A VERSION=\"1\"/>\r\n</ROOT>")) << une.toStdString();
  // Each round reloads the file and replaces A again. If the line break and tab around the removed
  // element stayed behind, the file would gain blank space at every round.
  for (int i = 0; i < 3; ++i) {
    auto q = Creer();
    (void)q->ObtenirSection("A", 1, true);
    ASSERT_TRUE(q->Enregistrer());
  }
  EXPECT_EQ(LireFichierParametres(Fichier()), une);

  // Without replacement the section is kept; a section without VERSION reads as 1.
  QDomElement c = p->ObtenirSection("C", 0, false);
  EXPECT_EQ(c.text(), "c");
  QDomElement e;
  bool depuisCopie = true;
  // Starts at 0 so that the 1 expected for B, which has no VERSION attribute, has to come from the
  // call.
  int version = 0;
  ASSERT_TRUE(p->ChercherSection("B", e, depuisCopie, version));
  EXPECT_EQ(version, 1);
}

TEST_F(PersistanceParametres, UnreadableFilesAreMovedAsideNeverDeleted) {
  const QByteArray cas[] = {
      "<?xml version=\"1.0\"?><CONFIG><A/></CONFIG>",  // root other than ROOT
      "<ROOT><A></ROOT>",                              // not well formed
      "\xEF\xBB\xBF garbage",                          // not XML
  };
  for (const QByteArray& contenu : cas) {
    EcrireFichierParametres(Fichier(), contenu);
    auto p = Creer();
    // Creating the object is enough to move the file; no save is involved. The object then goes on
    // with a new, empty ROOT.
    EXPECT_FALSE(QFile::exists(Fichier()));
    EXPECT_EQ(p->GetRacine().tagName(), "ROOT");
    EXPECT_FALSE(p->GetRacine().hasChildNodes());
    // The end of the name varies, hence the pattern. Each round deletes the file it found,
    // otherwise the next one would count two.
    const QStringList misDeCote =
        QDir(Contexte.Dossier("exe")).entryList({"RelaisTest.xcfg.corrompu-*"}, QDir::Files);
    ASSERT_EQ(misDeCote.size(), 1);
    EXPECT_EQ(LireFichierParametres(Contexte.Dossier("exe/") + misDeCote[0]), contenu);
    QFile::remove(Contexte.Dossier("exe/") + misDeCote[0]);
  }
}

TEST_F(PersistanceParametres, MovedAsideFileIsReportedInTheJournal) {
  IPtr<TJournaux> journaux(::Creer<TJournaux>());
  journaux->Preparer();
  // The journal has to be registered before the object is created, because the load itself reports
  // the problem. The registration is global, so it is withdrawn afterwards to keep later tests
  // from writing to this journal.
  TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                     IPtr<IJournauxEvenements>(journaux));
  EcrireFichierParametres(Fichier(), "<CONFIG/>");
  (void)Creer();
  TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
  const QString journal = QString::fromUtf8(LireFichierParametres(journaux->GetNomFichier(0)));
  EXPECT_TRUE(journal.contains("\"Interne\", \"Avertissement\", \"Fichier de paramètres illisible\""))
      << journal.right(400).toStdString();
  EXPECT_TRUE(journal.contains("root invalide"));
}

// A file that was not read is left alone at load and moved aside, never written over, by the
// save; the journal says where it went.
TEST_F(PersistanceParametres, FileThatWasNotReadIsKeptAsideBeforeTheSave) {
  IPtr<TJournaux> journaux(::Creer<TJournaux>());
  journaux->Preparer();
  TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                     IPtr<IJournauxEvenements>(journaux));
  const QByteArray tropGrand = [] {
    QByteArray o = "<?xml version=\"1.0\"?><ROOT><A>";
    // The filler alone reaches the limit exactly, so the surrounding tags push the file just over
    // it.
    o += QByteArray(TPersistanceParametresApplicatif::TailleMaxFichier, 'x');
    return o + "</A></ROOT>";
  }();
  // Small, but its nodes would take more memory than the loader allows.
  const QByteArray tropCouteux = [] {
    QByteArray o = "<ROOT>";
    // 60000 elements of 9 bytes plus the root tags make 540013 bytes, far below the file size
    // limit, so only the memory estimate can refuse this document.
    for (int i = 0; i < 60000; ++i) o += "<a x=\"\"/>";
    return o + "</ROOT>";
  }();
  // Under the size limit, but dense: 15 MiB of elements with an attribute.
  const QByteArray denseSousLaLimite = [] {
    // 15 MiB filled with 9-byte elements holds about 1.75 million of them: the size check passes
    // and the memory limit has to stop it.
    QByteArray o = "<ROOT>";
    while (o.size() < 15 * 1024 * 1024) o += "<a x=\"\"/>";
    return o + "</ROOT>";
  }();
  const QString tropCouteuxRaison = QStringLiteral("document trop volumineux (plus de 128 Mo en mémoire)");
  // One way for the file to be left unread. preparer runs before the object exists and
  // apresChargement between load and save; raison is the start of the text expected in brackets in
  // the journal, and verifier receives the path of whatever was moved aside.
  struct Cas {
    const char* nom;
    std::function<void()> preparer;  // before the load
    std::function<void()> apresChargement;
    QString raison;
    std::function<void(const QString& misDeCote)> verifier;
  } const cas[] = {
      {"too large", [&] { EcrireFichierParametres(Fichier(), tropGrand); }, [] {}, "fichier trop volumineux (plus de 16 Mo)",
       [&](const QString& m) { EXPECT_TRUE(LireFichierParametres(m) == tropGrand); }},
      {"too costly to load", [&] { EcrireFichierParametres(Fichier(), tropCouteux); }, [] {}, tropCouteuxRaison,
       [&](const QString& m) { EXPECT_TRUE(LireFichierParametres(m) == tropCouteux); }},
      {"15 MiB, dense", [&] { EcrireFichierParametres(Fichier(), denseSousLaLimite); }, [] {}, tropCouteuxRaison,
       [&](const QString& m) { EXPECT_TRUE(LireFichierParametres(m) == denseSousLaLimite); }},
      // A folder in the file's place cannot be read, whatever the user's rights.
      {"folder",
       [&] {
         // Makes a folder at the settings file's own path. The file put inside shows that the
         // folder is moved with its content.
         ASSERT_TRUE(QDir().mkpath(Fichier()));
         EcrireFichierParametres(Fichier() + "/dedans", "x");
       },
       [] {}, "", [&](const QString& m) { EXPECT_EQ(LireFichierParametres(m + "/dedans"), "x"); }},
      {"made after the load", [] {}, [&] { EcrireFichierParametres(Fichier(), "<ROOT><Autre/></ROOT>"); },
       "fichier non lu au chargement", [&](const QString& m) { EXPECT_EQ(LireFichierParametres(m), "<ROOT><Autre/></ROOT>"); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.preparer();
    auto p = Creer();
    EXPECT_FALSE(p->GetRacine().hasChildNodes());
    // Unlike a malformed file, an unread one stays in place during the load; only the save below
    // moves it.
    EXPECT_TRUE(QDir(Contexte.Dossier("exe")).entryList({"*.corrompu-*"}).isEmpty());
    c.apresChargement();
    (void)p->ObtenirSection("S", 1, false);
    ASSERT_TRUE(p->Enregistrer());
    EXPECT_TRUE(LireFichierParametres(Fichier()).contains("<S VERSION=\"1\"/>"));
    // The entry moved aside may be a folder, so the listing must not be limited to files.
    const QStringList misDeCote =
        QDir(Contexte.Dossier("exe")).entryList({"RelaisTest.xcfg.corrompu-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(misDeCote.size(), 1);
    const QString chemin = Contexte.Dossier("exe/") + misDeCote[0];
    c.verifier(chemin);
    // All cases share one journal, so earlier entries are still in it; the check on the moved
    // entry's name is the one that points to this case.
    const QString journal = QString::fromUtf8(LireFichierParametres(journaux->GetNomFichier(0)));
    EXPECT_TRUE(journal.contains("Fichier de paramètres illisible")) << journal.right(400).toStdString();
    EXPECT_TRUE(journal.contains(misDeCote[0]));
    // The folder case gives an empty reason, so there only the opening bracket is required.
    EXPECT_TRUE(journal.contains("(" + c.raison)) << journal.right(400).toStdString();

    // Saved again, the file the object wrote itself is simply replaced.
    ASSERT_TRUE(p->Enregistrer());
    EXPECT_EQ(QDir(Contexte.Dossier("exe")).entryList({"*.corrompu-*"}, QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    // The first call deals with a folder and the second with a plain file. The next case needs a
    // directory without any of these leftovers.
    QDir(chemin).removeRecursively();
    QFile::remove(chemin);
    QFile::remove(Fichier());
  }
  TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
}

TEST_F(PersistanceParametres, SectionsComeFromTheMostRecentStrictlyOlderCopy) {
  EcrireFichierParametres(DossierCopies() + "/20- 1.mxcfg", Copie("20.1"));
  EcrireFichierParametres(DossierCopies() + "/20- 5.mxcfg", Copie("20.5"));
  EcrireFichierParametres(DossierCopies() + "/21- 0.mxcfg", Copie("21.0"));  // this version's own copy
  EcrireFichierParametres(DossierCopies() + "/20-x.mxcfg", Copie("nom invalide"));
  EcrireFichierParametres(DossierCopies() + "/copie.mxcfg", Copie("nom invalide"));
  // With 9 above 5 and 7, this copy would be chosen if it were taken into account; the permissions
  // set next let other users write to it.
  EcrireFichierParametres(DossierCopies() + "/20-9.mxcfg", Copie("partagee en ecriture"));
  QFile::setPermissions(DossierCopies() + "/20-9.mxcfg",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
  EcrireFichierParametres(DossierCopies() + "/20- 7.mxcfg", "<CONFIG/>");  // the most recent, unreadable: no copy at all

  QString chemin;
  TRecuperateurConfiguration r;
  // The search picks a file without judging its content: the copy 20- 7 is returned although its
  // root is CONFIG.
  ASSERT_TRUE(r.TrouverCopiePrecedente(chemin));
  EXPECT_TRUE(chemin.endsWith("/20- 7.mxcfg")) << chemin.toStdString();
  // With 20- 7 gone, 20- 5 is the highest copy left below 21.0 that may be used, ahead of 20- 1.
  QFile::remove(DossierCopies() + "/20- 7.mxcfg");

  auto p = Creer();
  QDomElement e;
  bool depuisCopie = false;
  int version = 0;
  ASSERT_TRUE(p->ChercherSection("S", e, depuisCopie, version));
  EXPECT_TRUE(depuisCopie);
  // This is the section's own version, not the 20 on the root of the copy.
  EXPECT_EQ(version, 3);
  EXPECT_EQ(e.text(), "20.5");
}

TEST_F(PersistanceParametres, FailedSaveAnswersFalse) {
  // A plain file stands where the path needs a folder, so the target's directory cannot be
  // created, whatever the user's rights.
  EcrireFichierParametres(Contexte.Dossier("fichier"), "x");
  IPtr<TPersistanceParametresApplicatif> p(
      ::Creer<TPersistanceParametresApplicatif>(Contexte.Dossier("fichier/dessous/RelaisTest.xcfg"), nullptr));
  EXPECT_FALSE(p->Enregistrer());
}

}  // namespace
