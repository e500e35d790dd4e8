// Language modules: the structural check, Config.lng, the refresh over HTTP (a server on
// 127.0.0.1) and the Basic authorisation of the update path.

#include "localisation/ChangementDeLangue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QResource>

#include "foundation/crypto/CryptographieMS.h"
#include "foundation/trace/Trace.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/ModuleRcc.h"
#include "support/ServeurHttpTest.h"

namespace {

// The integers of a resource module are big-endian whatever the machine. Neither helper checks the
// position, so the four bytes from there must lie inside the array.
void Ecrire32(QByteArray& b, qsizetype position, quint32 v) { qToBigEndian(v, b.data() + position); }
quint32 Lire32(const QByteArray& b, qsizetype position) { return qFromBigEndian<quint32>(b.constData() + position); }

// For the places where only the verdict counts; the reason is dropped.
bool Verifier(const QByteArray& octets) {
  QString raison;
  return VerifierStructureModule(octets, raison);
}

TEST(StructureModule, AcceptsWhatQtReadsInEveryVersionAndCompression) {
  // Two folders and three files give the tree more than one level and more than one child under a
  // node, which a module with a single text would not.
  const QMap<QString, QByteArray> fichiers{{QStringLiteral("RCDATA/CHAINES"), QByteArray(3000, 'c')},
                                           {QStringLiteral("RCDATA/AUTRE"), "autre"},
                                           {QStringLiteral("images/a.png"), "png"}};
  for (int version = 1; version <= 3; ++version)
    for (const bool compresser : {false, true}) {
      const QByteArray module = ConstruireModuleRcc(fichiers, {version, compresser});
      QString raison;
      ASSERT_TRUE(VerifierStructureModule(module, raison)) << version << compresser << raison.toStdString();
      // Qt reads a registered module where it lies and makes no copy, so the array must stay alive
      // and unchanged until it is unregistered with the same pointer and the same root.
      ASSERT_TRUE(QResource::registerResource(reinterpret_cast<const uchar*>(module.constData()), "/essai_structure"));
      {
        // The block closes the file before the module is unregistered: unregisterResource returns
        // false while something still refers to the resource.
        QFile f(QStringLiteral(":/essai_structure/RCDATA/CHAINES"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << version << compresser;
        EXPECT_EQ(f.readAll(), QByteArray(3000, 'c'));
      }
      EXPECT_TRUE(QFile::exists(QStringLiteral(":/essai_structure/images/a.png")));
      EXPECT_TRUE(QResource::unregisterResource(reinterpret_cast<const uchar*>(module.constData()), "/essai_structure"));
    }
}

// The module the build makes with Qt's own resource compiler passes the check.
TEST(StructureModule, AcceptsTheBuildsFrenchModule) {
  QFile f(QStringLiteral(VELIMAR_MODULE_FR));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QString raison;
  EXPECT_TRUE(VerifierStructureModule(f.readAll(), raison)) << raison.toStdString();
}

TEST(StructureModule, RefusesEveryRangeOutsideTheFileCyclesAndUnknownCompression) {
  // The intact module must pass first; otherwise the refusals below would prove nothing. Its
  // compressed form is needed by the cases that touch the announced size and the stream.
  const QByteArray bon = ModuleAvecChaines("<chaine cle=\"A\">a</chaine>", {3, true});
  ASSERT_TRUE(Verifier(bon));
  // The header gives the start of the tree at byte 8, of the data at 12 and of the names at 16.
  // They are read once from the intact module and stay valid for each copy that is damaged.
  const qsizetype arbre = Lire32(bon, 8), donnees = Lire32(bon, 12), noms = Lire32(bon, 16);
  // Nodes: 0 the root, 1 RCDATA, 2 CHAINES (22 bytes each).
  const auto noeud = [&](int n) { return arbre + 22 * n; };
  // One way to damage a module. The function changes the copy in place and may use the offsets
  // above, which it captures by reference.
  struct TCas {
    const char* Nom;
    std::function<void(QByteArray&)> Abimer;
  };
  // In a node, bytes 0 to 3 place its name in the names table and bytes 4 and 5 hold its flags. A
  // folder then has its child count at 6 and its first child at 10; a file has its data offset at
  // 10. With "cycle" the first child of RCDATA becomes node 0, its own parent. With "shared child"
  // the root claims nodes 1 and 2, although 2 already belongs to RCDATA.
  const TCas cas[] = {
      {"empty", [](QByteArray& b) { b.clear(); }},
      {"short", [](QByteArray& b) { b.truncate(19); }},
      {"magic", [](QByteArray& b) { b[0] = 'Q'; }},
      {"version 0", [](QByteArray& b) { Ecrire32(b, 4, 0); }},
      {"version 4", [](QByteArray& b) { Ecrire32(b, 4, 4); }},
      {"tree offset", [&](QByteArray& b) { Ecrire32(b, 8, b.size()); }},
      {"negative data offset", [&](QByteArray& b) { Ecrire32(b, 12, 0x80000000u); }},
      {"names offset", [&](QByteArray& b) { Ecrire32(b, 16, b.size() + 1); }},
      {"zstd file flag", [](QByteArray& b) { Ecrire32(b, 20, 0x04); }},
      {"root is a file", [&](QByteArray& b) { qToBigEndian<quint16>(0, b.data() + noeud(0) + 4); }},
      {"name outside", [&](QByteArray& b) { Ecrire32(b, noeud(2), b.size()); }},
      {"name length", [&](QByteArray& b) { qToBigEndian<quint16>(0xFFFF, b.data() + noms + Lire32(b, noeud(2))); }},
      {"child count", [&](QByteArray& b) { Ecrire32(b, noeud(1) + 6, 5); }},
      {"negative child", [&](QByteArray& b) { Ecrire32(b, noeud(1) + 10, 0xFFFFFFFFu); }},
      {"cycle", [&](QByteArray& b) { Ecrire32(b, noeud(1) + 10, 0); }},
      {"shared child", [&](QByteArray& b) { Ecrire32(b, noeud(0) + 6, 2); }},
      {"data offset", [&](QByteArray& b) { Ecrire32(b, noeud(2) + 10, b.size()); }},
      {"data length", [&](QByteArray& b) { Ecrire32(b, donnees, b.size()); }},
      {"empty name", [&](QByteArray& b) { qToBigEndian<quint16>(0, b.data() + noms + Lire32(b, noeud(2))); }},
      {"name ..", [&](QByteArray& b) {
         // A name is a 2-byte length, a 4-byte hash, then its UTF-16 units, so the text starts at
         // 6 and its second unit is at 8. Cutting CHAINES to two units and writing two dots keeps
         // every range valid: only the meaning of the name is wrong.
         const qsizetype n = noms + Lire32(b, noeud(2));
         qToBigEndian<quint16>(2, b.data() + n);
         qToBigEndian<quint16>(u'.', b.data() + n + 6);
         qToBigEndian<quint16>(u'.', b.data() + n + 8);
       }},
      {"name with /", [&](QByteArray& b) { qToBigEndian<quint16>(u'/', b.data() + noms + Lire32(b, noeud(2)) + 6); }},
      {"zstd node", [&](QByteArray& b) { qToBigEndian<quint16>(0x04, b.data() + noeud(2) + 4); }},
      {"announced size", [&](QByteArray& b) { Ecrire32(b, donnees + 4, Lire32(b, donnees + 4) + 1); }},
      {"huge announced size", [&](QByteArray& b) { Ecrire32(b, donnees + 4, 0x7FFFFFFF); }},
      {"broken stream", [&](QByteArray& b) { b[donnees + 12] = static_cast<char>(b[donnees + 12] ^ 0x55); }},
      {"truncated tree", [](QByteArray& b) { b.chop(1); }},
  };
  // Each case starts from a fresh copy, so a refusal comes from that one damage. A refusal must
  // also give a reason.
  for (const TCas& c : cas) {
    QByteArray abime = bon;
    c.Abimer(abime);
    QString raison;
    EXPECT_FALSE(VerifierStructureModule(abime, raison)) << c.Nom;
    EXPECT_FALSE(raison.isEmpty()) << c.Nom;
  }
  EXPECT_FALSE(Verifier(QByteArray(TailleMaximaleModule + 1, 'q')));
}

TEST(Url, SplitsAndBuildsTheBasicHeaderOnlyWithAUserName) {
  TypeUrlDecomposee u;
  ASSERT_TRUE(DecomposerUrl(QStringLiteral("http://u:p@127.0.0.1:8080/m/VELIMAR_fr.rcc?x=1"), u));
  EXPECT_FALSE(u.Https);
  EXPECT_EQ(u.NomServeur, u"127.0.0.1");
  EXPECT_EQ(u.PortIp, 8080);
  EXPECT_EQ(u.ParamUrl, u"/m/VELIMAR_fr.rcc");
  EXPECT_EQ(u.ExtraInfo, u"?x=1");
  EXPECT_EQ(EnteteAutorisationBasique(u), u"Authorization: Basic dTpw");
  // Without a port, https gives 443. A password with an empty user name gives no header at all,
  // not a header for ":p".
  ASSERT_TRUE(DecomposerUrl(QStringLiteral("https://:p@serveur/m"), u));
  EXPECT_TRUE(u.Https);
  EXPECT_EQ(u.PortIp, 443);
  EXPECT_EQ(EnteteAutorisationBasique(u), QString());
  EXPECT_FALSE(DecomposerUrl(QStringLiteral("ftp://serveur/m"), u));
  EXPECT_FALSE(DecomposerUrl(QStringLiteral("pas une url"), u));
}

// Puts a Config.lng in a temporary data folder and asks which module it designates.
// TChangementDeLangue is used through static calls, so it is finalised before and after each test
// to keep one test's configuration out of the next. TearDown runs before the members are
// destroyed, hence while the folder still exists.
class ConfigLng : public ::testing::Test {
 protected:
  void SetUp() override { TChangementDeLangue::Finaliser(); }
  void TearDown() override { TChangementDeLangue::Finaliser(); }
  // An ASSERT here ends this helper only, not the test that called it. The file is closed on
  // return, so its bytes can be read at once.
  void Ecrire(const QString& nom, const QByteArray& octets) {
    QFile f(Chemin(nom));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }
  // Finalises before writing, so that the next question is answered from this text and not from an
  // earlier one. A test can thus call it several times.
  void Config(const QByteArray& texte) {
    TChangementDeLangue::Finaliser();
    Ecrire(QStringLiteral("Config.lng"), texte);
  }
  // The path is cleaned so that it can be compared as text with the one returned for a line such
  // as fr-FR=sous\b.rcc.
  QString Chemin(const QString& nom) const { return QDir::cleanPath(FDossiers.DossierDonnees() + u'/' + nom); }
  // With presence set, a line whose module is not on the disk is passed over, unless an update
  // path is configured.
  static QString Nom(std::optional<QLocale> locale, bool presence = false) {
    return TChangementDeLangue::NomModulePourLaLocale(locale, presence);
  }
  TDossiersApplicationTemporaires FDossiers;
};

TEST_F(ConfigLng, TheFirstMatchingLineWinsAndTheUpdateAndMenuLinesAreNeverReadOnTheFirstLine) {
  EXPECT_EQ(Nom(std::nullopt), QString());  // no Config.lng
  // Defaut matches with or without a locale, so in first place it hides the fr-FR line even from a
  // French locale. Further down, with Defaut last, the French locale passes over "en" and takes
  // its own line, while "en" alone is enough for a British locale.
  Config("Defaut=a.rcc\r\nfr-FR=b.rcc\r\n");
  const QLocale fr(QLocale::French, QLocale::France);
  EXPECT_EQ(Nom(std::nullopt), Chemin("a.rcc"));
  EXPECT_EQ(Nom(fr), Chemin("a.rcc"));
  Config("en=e.rcc\r\nfr-FR=sous\\b.rcc\r\nDefaut=a.rcc");
  EXPECT_EQ(Nom(fr), Chemin("sous/b.rcc"));
  EXPECT_EQ(Nom(QLocale(QLocale::English, QLocale::UnitedKingdom)), Chemin("e.rcc"));
  EXPECT_EQ(Nom(std::nullopt), Chemin("a.rcc"));

  Config("MenuChangementDeLangue=Visible\r\nfr=x.rcc");
  EXPECT_FALSE(TChangementDeLangue::MenuChangementDeLangueAutorise());
  // With no locale only a Defaut line can match, and there is none: that is an error. A missing
  // Config.lng, at the start of the test, gives an empty name instead.
  Config("CheminMiseAJour=http://127.0.0.1:1/\r\nfr=x.rcc");
  try {
    (void)Nom(std::nullopt);
    ADD_FAILURE();
  } catch (const EModuleRessources& e) {
    EXPECT_EQ(e.Message(), u"Fichier Config.lng incorrect");
  }
  // The update path is not seen on line 1: an absent module is skipped.
  EXPECT_THROW((void)Nom(fr, true), EModuleRessources);
  // The same two settings placed after the first line are read.
  Config("fr=x.rcc\r\nMenuChangementDeLangue=Visible\r\nCheminMiseAJour=http://127.0.0.1:1/");
  EXPECT_TRUE(TChangementDeLangue::MenuChangementDeLangueAutorise());
  EXPECT_EQ(Nom(fr, true), Chemin("x.rcc"));  // absent, but an update path is set
}

TEST_F(ConfigLng, AbsentModulesAreSkippedAndPathsOutsideTheDataFolderRefused) {
  // The content does not matter here: only the presence of the file is looked at, and nothing is
  // loaded.
  Ecrire(QStringLiteral("present.rcc"), "x");
  Config("Defaut=absent.rcc\r\nDefaut=present.rcc\r\n");
  EXPECT_EQ(Nom(std::nullopt, false), Chemin("absent.rcc"));
  EXPECT_EQ(Nom(std::nullopt, true), Chemin("present.rcc"));
  // Each path leaves the data folder or names no file. In a/../../x.rcc the first ".." only
  // cancels "a" and the second one climbs out, so looking at the start of the path would not be
  // enough.
  for (const QByteArray ligne : {"Defaut=..\\x.rcc", "Defaut=/etc/x", "Defaut=a/../../x.rcc", "Defaut="}) {
    Config(ligne);
    EXPECT_THROW((void)Nom(std::nullopt), EModuleRessources) << ligne.constData();
  }
  // The only module is absent and no update path could bring it, so the load fails with an
  // exception and does not return false.
  Config("Defaut=absent.rcc\r\n");
  EXPECT_THROW(TChangementDeLangue::ChargerModuleDeRessources(std::nullopt, nullptr), EModuleRessources);
}

// The refresh from a server on 127.0.0.1 that serves one module and its ".md5" answer.
class MiseAJour : public ConfigLng {
 protected:
  void SetUp() override {
    ConfigLng::SetUp();
    // Keeps each traced line, trimmed, so that the tests can compare whole lines and their order.
    FTraceur.SetOnTraceChangeEvent([this](TCustomTraceur*, const QString& ligne) { FTraces << ligne.trimmed(); });
  }
  // The credentials are given with their final "@", as in "u:p@". The address ends with a slash
  // because the update adds the module's file name to it.
  QString Url(const QString& identifiants = {}) const {
    return QStringLiteral("http://") + identifiants + QStringLiteral("127.0.0.1:") + QString::number(FServeur.Port()) +
           QStringLiteral("/m/");
  }
  // A new module object for each call, so only the local file and the server's answers link two
  // updates. The result is true when the file is up to date or replaced, false when the body
  // received is refused; a server that cannot be reached raises an exception.
  bool MettreAJour(const QString& url) {
    TModuleDeRessources module(Chemin(QStringLiteral("VELIMAR_fr.rcc")), &FTraceur);
    return module.MettreAJourDepuis(url);
  }
  // Gives the text "absent" when the file cannot be opened, which tells a missing file from an
  // empty one.
  QByteArray Local() {
    QFile f(Chemin(QStringLiteral("VELIMAR_fr.rcc")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("absent");
  }

  // The server reads this body and the digest below at each request, so a test changes the answers
  // by assigning them. Both must stay declared before FServeur: they are then built before it and
  // destroyed after it.
  QByteArray FModuleServi = ModuleAvecChaines("<chaine cle=\"A\">servi</chaine>");
  QByteArray FMd5;
  TServeurTest FServeur{[this](const TDemandeRecue& d) {
    if (d.Chemin == "/m/VELIMAR_fr.rcc.md5") return Reponse(200, "OK", FMd5);
    if (d.Chemin == "/m/VELIMAR_fr.rcc") return Reponse(200, "OK", FModuleServi);
    return Reponse(404, "Not Found", {});
  }};
  TCustomTraceur FTraceur;
  QStringList FTraces;
};

TEST_F(MiseAJour, AMatchingDigestInAnyCaseIsUpToDateAndAnyOtherAnswerDownloadsAgain) {
  // The well-known MD5 of "abc", in upper case. The digest served below is put in lower case, so
  // the match does not depend on case.
  EXPECT_EQ(DigestEnHexa(CalculerMD5Tampon(QByteArray("abc"))), u"900150983CD24FB0D6963F7D28E17F72");
  Ecrire(QStringLiteral("VELIMAR_fr.rcc"), FModuleServi);
  FMd5 = DigestEnHexa(CalculerMD5Tampon(FModuleServi)).toLower().toLatin1();
  EXPECT_TRUE(MettreAJour(Url()));
  // A single request: when the digest matches, the module itself is not asked for.
  ASSERT_EQ(FServeur.Demandes.size(), 1u);
  EXPECT_EQ(FServeur.Demandes[0].Chemin, "/m/VELIMAR_fr.rcc.md5");
  const QString local = Chemin(QStringLiteral("VELIMAR_fr.rcc"));
  // Joining the lines checks their number, order and text in one comparison.
  EXPECT_EQ(FTraces.join(u'|').toStdString(),
            QStringList({QStringLiteral("Mise à jour de ") + local + QStringLiteral(" depuis ") + Url() +
                             QStringLiteral("VELIMAR_fr.rcc"),
                         local + QStringLiteral(" MD5 OK, pas de MAJ"), local + QStringLiteral(" est à jour")})
                .join(u'|')
                .toStdString());

  FTraces.clear();
  FMd5 += "\r\n";  // the digest followed by a line end differs: the module is fetched again
  EXPECT_TRUE(MettreAJour(Url()));
  // One request from the first update, then two from this one: the digest at index 1 and the
  // module at index 2.
  ASSERT_EQ(FServeur.Demandes.size(), 3u);
  EXPECT_EQ(FServeur.Demandes[2].Chemin, "/m/VELIMAR_fr.rcc");
  EXPECT_EQ(Local(), FModuleServi);
  EXPECT_EQ(FTraces.value(1).toStdString(), (local + QStringLiteral(" MD5 invalide, mise à jour nécessaire")).toStdString());
  EXPECT_EQ(FTraces.value(2).toStdString(), (local + QStringLiteral(" est à jour")).toStdString());
}

TEST_F(MiseAJour, ABodyThatIsEmptyNotAModuleOrOfAnotherDigestLeavesTheOldFile) {
  // Taken now, because the loop below overwrites FModuleServi. The last row of the table copies
  // the module for the same reason.
  const QByteArray bonMd5 = DigestEnHexa(CalculerMD5Tampon(FModuleServi)).toLatin1();
  struct TCas {
    const char* Nom;
    QByteArray Corps;
    QByteArray Md5;
  };
  const TCas cas[] = {{"empty", {}, {}},
                      {"not a module", "pas un module", {}},
                      {"another digest", FModuleServi, "00000000000000000000000000000000"}};
  // None of the digests served matches the old file, so the body is downloaded in each case and
  // then refused: because it is empty, because it has no module structure, or because its own MD5
  // is not the one announced.
  for (const TCas& c : cas) {
    Ecrire(QStringLiteral("VELIMAR_fr.rcc"), "ancien");
    FModuleServi = c.Corps;
    FMd5 = c.Md5;
    FTraces.clear();
    EXPECT_FALSE(MettreAJour(Url())) << c.Nom;
    EXPECT_EQ(Local(), "ancien") << c.Nom;
    EXPECT_TRUE(FTraces.last().startsWith(QStringLiteral("Échec de la mise à jour de "))) << c.Nom;
  }
  // The digest given with its line end still names the body it announces.
  FModuleServi = ModuleAvecChaines("<chaine cle=\"A\">servi</chaine>");
  // The digest was computed from the first module, so this needs ModuleAvecChaines to give the
  // same bytes for the same text.
  FMd5 = bonMd5 + "\r\n";
  EXPECT_TRUE(MettreAJour(Url()));
  EXPECT_EQ(Local(), FModuleServi);
  // A server that is not there: an error, the file as it was.
  QFile::remove(Chemin(QStringLiteral("VELIMAR_fr.rcc")));
  // Nothing is expected to listen on port 1. The file was removed just before, so the check after
  // this also shows that a failed download leaves no file behind.
  EXPECT_THROW(MettreAJour(QStringLiteral("http://127.0.0.1:1/m/")), Exception);
  EXPECT_EQ(Local(), "absent");
}

TEST_F(MiseAJour, CredentialsOfTheUpdatePathGoInTheBasicHeaderOfBothRequestsAndNeverInATrace) {
  Ecrire(QStringLiteral("VELIMAR_fr.rcc"), "abc");
  // A digest that cannot match, so that both requests are made and both headers can be checked.
  FMd5 = "faux";
  EXPECT_TRUE(MettreAJour(Url(QStringLiteral("u:p@"))));
  ASSERT_EQ(FServeur.Demandes.size(), 2u);
  for (const auto& d : FServeur.Demandes) EXPECT_EQ(d.Entete("Authorization"), "Basic dTpw") << d.Chemin.constData();
  for (const QString& t : FTraces) EXPECT_FALSE(t.contains(QStringLiteral("u:p"))) << t.toStdString();

  // The first update replaced the local file and left two requests recorded; both are reset so
  // that the counts start again.
  FServeur.Demandes.clear();
  Ecrire(QStringLiteral("VELIMAR_fr.rcc"), "abc");
  EXPECT_TRUE(MettreAJour(Url(QStringLiteral(":p@"))));
  ASSERT_EQ(FServeur.Demandes.size(), 2u);
  for (const auto& d : FServeur.Demandes) EXPECT_FALSE(d.AEntete("Authorization"));
}

// A load through Config.lng refreshes the module from its update path first.
TEST_F(MiseAJour, ALoadRefreshesTheModuleFirst) {
  // The update path stands on the second line because it is not read on the first. No module is
  // written beforehand: the update path keeps the absent one eligible and the download creates it.
  Config(("Defaut=VELIMAR_fr.rcc\r\nCheminMiseAJour=" + Url(QStringLiteral("u:p@"))).toUtf8());
  FMd5 = "x";
  ASSERT_TRUE(TChangementDeLangue::ChargerModuleDeRessources(std::nullopt, &FTraceur));
  EXPECT_EQ(Local(), FModuleServi);
  // Reading the text through the resource path shows that the downloaded module was really
  // registered, not only saved.
  QFile chaines(TChangementDeLangue::CheminRessourceModule(QStringLiteral("RCDATA/CHAINES")));
  ASSERT_TRUE(chaines.open(QIODevice::ReadOnly));
  EXPECT_EQ(chaines.readAll(), "<chaine cle=\"A\">servi</chaine>");
  EXPECT_EQ(FTraces.last().toStdString(), (QStringLiteral("Chargement de ") + Chemin(QStringLiteral("VELIMAR_fr.rcc"))).toStdString());
  for (const QString& t : FTraces) EXPECT_FALSE(t.contains(QStringLiteral("u:p"))) << t.toStdString();
}

}  // namespace
