/*
 * Runs the automatic update from end to end against local HTTPS servers: the SOAP question, the
 * offer form, the signed manifest, the download and the handover to an install command. The
 * MajAuto fixture swaps process-wide hooks for its own and puts them back, and Repondre() serves
 * whatever a test has placed in Document, Manifeste, Signature and Installateur. Maj() makes one
 * attempt and runs the event loop until its end is reported; actions on the form are armed before
 * it through QuandLaFicheSAffiche(). The remaining tests take the form, the manifest reader and
 * the verification command on their own.
 */
#include "ecrans/MajLogiciel.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QCryptographicHash>
#include <QPointer>
#include <QThread>
#include <QtEndian>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>

#include "InformationRelaisInstallee.h"
#include "ecrans/FicheSkinMAJAuto.h"
#include "ecrans/ManifesteMaj.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/registry/Registre.h"
#include "relay/MessagesRelais.h"
#include "support/JournauxFaux.h"
#include "support/RegistreTemporaire.h"
#include "support/ServeurHttpTest.h"
#include "support/ui/Captures.h"
#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/graphics/Couleur.h"

namespace {

// An Ed25519 key pair made for the test, and signatures with it.
class TCleSignature {
 public:
  // Each object draws a new key, so two of them do not accept each other's signatures, which
  // ModeDeVerification uses.
  TCleSignature() : FCle(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
  ~TCleSignature() { EVP_PKEY_free(FCle); }
  TCleSignature(const TCleSignature&) = delete;
  TCleSignature& operator=(const TCleSignature&) = delete;

  [[nodiscard]] QByteArray PemPublique() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, FCle);
    char* donnees = nullptr;
    const long n = BIO_get_mem_data(bio, &donnees);
    // The pointer leads into memory owned by the BIO, so the bytes are copied before BIO_free().
    QByteArray pem(donnees, static_cast<qsizetype>(n));
    BIO_free(bio);
    return pem;
  }
  [[nodiscard]] QByteArray Signer(const QByteArray& octets) const {
    EVP_MD_CTX* contexte = EVP_MD_CTX_new();
    // An Ed25519 signature is 64 bytes long whatever the message, so no first call is needed to
    // ask for the size.
    QByteArray signature(64, '\0');
    size_t taille = 64;
    // No digest is named because Ed25519 does its own hashing; OpenSSL accepts it only through the
    // one-shot EVP_DigestSign().
    EVP_DigestSignInit(contexte, nullptr, nullptr, nullptr, FCle);
    EVP_DigestSign(contexte, reinterpret_cast<unsigned char*>(signature.data()), &taille,
                   reinterpret_cast<const unsigned char*>(octets.constData()), static_cast<size_t>(octets.size()));
    EVP_MD_CTX_free(contexte);
    return signature;
  }

 private:
  EVP_PKEY* FCle;
};

// The boxes shown through AfficherMessage, answered OK.
QStringList& Boites() {
  static QStringList boites;
  return boites;
}
// Keeps the parameter list of CrochetAfficherMessage, which receives its address in SetUp. Just
// the text is kept, so boxes are compared by wording and number.
int CapturerBoite(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*, int32_t,
                  int32_t, int32_t, bool) {
  Boites().append(texte);
  return MR_Ok;
}

QByteArray DocumentMiseAJour(const QString& version, const QString& commerciale = QStringLiteral("2011 SP2"),
                             const QString& racine = QStringLiteral("MiseAJour"), const QString& url = {}) {
  const QStringList n = version.split(u'.');
  // %1 names the opening and the closing tag, so another root still gives well-formed XML. One
  // arg() call fills the seven markers in a single pass, and a percent sign inside a value is left
  // alone.
  return QStringLiteral("<%1><URLDetailMAJ>https://site.test/nouveautes</URLDetailMAJ><URL>%2</URL>"
                        "<VersionCommerciale>%3</VersionCommerciale><Version>%4</Version><SousVersion>%5</SousVersion>"
                        "<Release>%6</Release><SousRelease>%7</SousRelease><DateMAJ>12/12/2026</DateMAJ></%1>")
      .arg(racine, url, commerciale, n.value(0), n.value(1), n.value(2), n.value(3))
      .toUtf8();
}

QByteArray EnveloppeReponse(const QByteArray& document) {
  // The document travels as text, not as child elements: its angle brackets are escaped here and
  // the SOAP reader turns them back. An empty document gives an empty Reponse, the "no answer
  // text" case.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
         "<NS1:DemanderURLMiseAJourResponse xmlns:NS1=\"urn:test\"><return><Reponse>" +
         QString::fromUtf8(document).toHtmlEscaped().toUtf8() + "</Reponse></return></NS1:DemanderURLMiseAJourResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The text of the request's "Demande" element (the document the relay sent).
QString DemandeEnvoyee(const TDemandeRecue& d) {
  QXmlStreamReader lecteur(d.Corps);
  QString texte;
  while (!lecteur.atEnd()) {
    lecteur.readNext();
    // The attribute is matched by its qualified name, prefix included, so this also checks how the
    // relay types the element; otherwise the text stays empty and the comparison fails.
    if (lecteur.isStartElement() && lecteur.name() == QLatin1String("Demande") &&
        lecteur.attributes().value(QLatin1String("xsi:type")) == QLatin1String("xsd:string"))
      texte = lecteur.readElementText();
  }
  return texte;
}

// MAJAuto creates the form and hands out no pointer, so it is searched for among the top-level
// windows. A form that exists but is hidden counts as none.
TFicheSkinMAJAuto* FicheOuverte() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TFicheSkinMAJAuto*>(w); f != nullptr && f->isVisible()) return f;
  return nullptr;
}

// Runs `action` on the update form once it shows (checked every 20 ms, up to 20 s).
void QuandLaFicheSAffiche(std::function<void(TFicheSkinMAJAuto&)> action) {
  // Returns at once; the timer works only while an event loop runs, which Maj() provides
  // afterwards.
  auto* minuterie = new QTimer;
  auto essais = std::make_shared<int>(0);
  QObject::connect(minuterie, &QTimer::timeout, [minuterie, essais, action] {
    if (TFicheSkinMAJAuto* f = FicheOuverte()) {
      // Stopped before the action, because an action may wait in the event loop itself, as
      // TelechargerPuisInstaller() does, and a further tick would find the form and run it twice.
      // deleteLater() is used as the timer is still emitting.
      minuterie->stop();
      minuterie->deleteLater();
      action(*f);
    } else if (++*essais > 1000) {
      // After 1000 empty ticks of 20 ms the timer gives up without a failure; the test's own
      // checks then show that the action did not run.
      minuterie->stop();
      minuterie->deleteLater();
    }
  });
  minuterie->start(20);
}

const TypeVersion VersionServeur = TypeVersion::Creer({21, 0, 0, 16});
constexpr TypeMajOptionsRecherche Exacte = 1u << MajOR_VersionExacte;

class MajAuto : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    // The temporary folder of this test alone (tests run in parallel processes).
    FTmpdirAvant = qgetenv("TMPDIR");
    // TMPDIR must name an existing folder, since Qt creates files in it but not the folder itself.
    ASSERT_TRUE(QDir(FDossier.path()).mkpath(QStringLiteral("tmp")));
    qputenv("TMPDIR", FDossier.filePath(QStringLiteral("tmp")).toLocal8Bit());
    // The downloads go under the cache folder, so it is moved too and the user's real one stays
    // untouched.
    FCacheAvant = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", FDossier.filePath(QStringLiteral("cache")).toLocal8Bit());
    Certificat.Approuver(true);
    InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
    FAvantMessage = CrochetAfficherMessage;
    CrochetAfficherMessage = &CapturerBoite;
    Boites().clear();
    DefinirDetectionServiceRelais([this] { return FService; });
    TEnvironnementMaj environnement;
    environnement.ReseauDisponible = [] { return true; };
    // Only site.test resolves, and only while FResolu is true, so name checks do not depend on the
    // machine's DNS.
    environnement.NomResolu = [this](const QString& hote) { return FResolu && hote == QLatin1String("site.test"); };
    environnement.SiteJoignable = [](const QString&) { return false; };
    environnement.NumeroSerie = [](const QString&) { return 0x1234u; };
    DefinirEnvironnementMaj(environnement);
    Options.UrlServiceWeb = QStringLiteral("https://127.0.0.1:%1/soapInfos.php").arg(Serveur.Port());
    Options.EspaceNoms = QStringLiteral("urn:test");
    Options.HoteSite = QStringLiteral("site.test");
    Options.TexteSite = QStringLiteral(" sur notre site.");
    Options.MagicKey = QStringLiteral("K");
    Options.ClePublique = Cle.PemPublique();
    // The install command: a script writing its arguments, one per line, beside itself.
    Script = FDossier.filePath(QStringLiteral("installer.sh"));
    QFile script(Script);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to a temporary name and are then renamed: Arguments() waits for
    // arguments.txt to exist, and could read half a list if it were written in place.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.tmp\"\n"
                 "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments.txt\"\n");
    // Closed before it is run, as Linux refuses to execute a file still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Options.CommandeInstallation = Script;
  }
  void TearDown() override {
    DefinirOptionsMajAuto(nullptr);
    // Two of the lambdas given in SetUp capture the fixture, so they must be gone before it is
    // destroyed.
    DefinirEnvironnementMaj({});
    DefinirDetectionServiceRelais(nullptr);
    CrochetAfficherMessage = FAvantMessage;
    FinaliserRegistre();
    // qgetenv() returns a null array for a variable that was not set, which is not the same as an
    // empty one: it is then removed instead of being set to nothing.
    if (FTmpdirAvant.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", FTmpdirAvant);
    if (FCacheAvant.isNull()) qunsetenv("XDG_CACHE_HOME");
    else qputenv("XDG_CACHE_HOME", FCacheAvant);
  }

  // One attempt: started, then the event loop runs until its end is told.
  bool Maj(bool lancement = true, const TypeVersion& version = VersionServeur) {
    DefinirOptionsMajAuto(std::make_unique<TOptionsMajAuto>(Options));
    std::optional<bool> fin;
    TMajLogicielSW::MAJAuto(true, lancement, version, Exacte, [&](bool lance) { fin = lance; });
    // The end has to come from the event loop later on; a callback run inside MAJAuto would
    // already have filled fin here.
    EXPECT_FALSE(fin.has_value()) << "told from inside MAJAuto";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fin.has_value(); }, 30000));
    EXPECT_FALSE(TMajLogicielSW::EnCours());
    return fin.value_or(false);
  }
  // The files of the download folder.
  [[nodiscard]] static QStringList Telecharges() {
    const QString dossier = TMajLogicielSW::DossierTelechargement();
    QStringList r;
    for (const QFileInfo& f : QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden)) r << f.fileName();
    return r;
  }
  // Counts from the start of the test, so a later attempt is measured as a difference. Downloads
  // have other paths and do not disturb it.
  [[nodiscard]] size_t DemandesSoap() const {
    size_t n = 0;
    for (const TDemandeRecue& d : Serveur.Demandes) n += d.Chemin == "/soapInfos.php" ? 1 : 0;
    return n;
  }
  [[nodiscard]] QString FichierArguments() const { return FDossier.filePath(QStringLiteral("arguments.txt")); }

  // Answers the SOAP request with `document`, and serves the installer and its signature.
  QByteArray Repondre(const TDemandeRecue& d) {
    if (d.Chemin == "/soapInfos.php") return Reponse(200, "OK", EnveloppeReponse(Document));
    if (d.Chemin == "/Setup.exe") {
      if (InstallateurCoupe) return Reponse(200, "OK", Installateur).chopped(2000);  // announced 4000, 2000 sent
      // Sent in chunks without Content-Length, so the size is not announced. Each chunk opens with
      // its length in hexadecimal, 1000 giving 3e8; four of them make the 4000 bytes of
      // Installateur, and a longer one would be cut at that point.
      QByteArray r = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
      for (int i = 0; i < 4; ++i)
        r += QByteArray::number(1000, 16) + "\r\n" + Installateur.mid(i * 1000, 1000) + "\r\n";
      return r + "0\r\n\r\n";
    }
    if (d.Chemin == "/Setup.exe.manifeste") return Reponse(200, "OK", Manifeste);
    if (d.Chemin == "/Setup.exe.manifeste.sig") {
      if (Signature.isNull()) return Reponse(404, "Not Found", "");
      return Reponse(200, "OK", Signature);
    }
    return Reponse(404, "Not Found", "");
  }

  TCertificatTest Certificat;
  TRegistreTemporaire Registre;
  TInformationRelaisInstallee Information;
  TJournauxFauxInstalles Journaux;
  TCleSignature Cle;
  QTemporaryDir FDossier;
  QByteArray Document;
  QByteArray Installateur = QByteArray(4000, 'I');
  QByteArray Manifeste;
  QByteArray Signature;
  bool InstallateurCoupe = false;
  // Declared after Certificat, whose Serveur member it points to: members are built in declaration
  // order and destroyed in reverse.
  TServeurTest Serveur{[this](const TDemandeRecue& d) { return Repondre(d); }, &Certificat.Serveur};
  TOptionsMajAuto Options;
  QString Script;
  bool FService = false;
  bool FResolu = true;
  TypeAfficherMessage FAvantMessage = nullptr;
  QByteArray FTmpdirAvant;
  QByteArray FCacheAvant;
};

// The answer offers the running version, so the attempt ends without a form and the request alone
// matters.
TEST_F(MajAuto, LaDemandeEstExactementCeQueLeServiceAttend) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.15"));
  EXPECT_FALSE(Maj());
  ASSERT_EQ(DemandesSoap(), 1u);
  const TDemandeRecue& d = Serveur.Demandes[0];
  EXPECT_EQ(d.Methode, QByteArray("POST"));
  EXPECT_EQ(d.Entete("SOAPAction"), QByteArray("\"urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour\""));
  // Compared as a whole, so the order of the elements and the absence of white space count. The
  // version is the one given to Maj(), hence 16 and not the running 15.
  EXPECT_EQ(DemandeEnvoyee(d),
            QStringLiteral("<DemandeUrlMaj><Produit>VELIMAR</Produit><Composant>RELAIS</Composant><Langue>fr</Langue>"
                           "<Version>21</Version><SousVersion>0</SousVersion><Release>0</Release>"
                           "<SousRelease>16</SousRelease><MagicKey>K</MagicKey></DemandeUrlMaj>"));
  Options.TestServeurMaj = true;
  EXPECT_FALSE(Maj());
  ASSERT_EQ(DemandesSoap(), 2u);
  EXPECT_TRUE(DemandeEnvoyee(Serveur.Demandes[1]).endsWith(QStringLiteral("<MagicKey>K</MagicKey><Test>true</Test></DemandeUrlMaj>")));
}

// Every row ends without a form; they differ in whether the service is asked at all and whether
// the user is told. The oversized row carries 70000 characters, above the 65536 of 64 KiB.
TEST_F(MajAuto, CeQueDecideLaReponseSansFormulaire) {
  struct {
    const char* Cas;
    QByteArray Document;
    QString Session;
    bool Resolu;
    size_t Demandes;
    QString Boite;  // the start of the box shown, empty: none
  } const cas[] = {
      {"switched off", DocumentMiseAJour(QStringLiteral("21.0.0.16")), QStringLiteral("0"), true, 0, {}},
      {"another root", DocumentMiseAJour(QStringLiteral("21.0.0.16"), QStringLiteral("x"), QStringLiteral("Autre")), {}, true, 1, {}},
      {"same version", DocumentMiseAJour(QStringLiteral("21.0.0.15")), {}, true, 1, {}},
      {"older version", DocumentMiseAJour(QStringLiteral("21.0.0.14")), {}, true, 1, {}},
      {"no answer text", QByteArray(), {}, true, 1, {}},
      {"over 64 KiB", "<MiseAJour>" + QByteArray(70000, 'x') + "</MiseAJour>", {}, true, 1,
       QStringLiteral("Une erreur est survenue pendant la mise à jour du logiciel.\r\nLa réponse xml n'est pas valide. ")},
      {"doctype", "<!DOCTYPE MiseAJour [<!ENTITY e \"x\">]><MiseAJour><Version>&e;</Version></MiseAJour>", {}, true, 1,
       QStringLiteral("Une erreur est survenue pendant la mise à jour du logiciel.\r\nLa réponse xml n'est pas valide. ")},
      {"host not resolving", DocumentMiseAJour(QStringLiteral("21.0.0.16")), {}, false, 0, {}},
  };
  size_t avant = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Cas);
    Document = c.Document;
    FResolu = c.Resolu;
    EcrireValeurSession(ValeurSessionMajAuto, c.Session);
    Boites().clear();
    EXPECT_FALSE(Maj());
    EXPECT_EQ(DemandesSoap() - avant, c.Demandes);
    avant = DemandesSoap();
    EXPECT_EQ(FicheOuverte(), nullptr);
    if (c.Boite.isEmpty()) {
      EXPECT_TRUE(Boites().isEmpty()) << Boites().join(u'|').toStdString();
    } else {
      ASSERT_EQ(Boites().size(), 1);
      EXPECT_EQ(Boites()[0], c.Boite);
    }
  }
}

TEST_F(MajAuto, FauteEtConnexionImpossible) {
  // The fault comes with HTTP status 500, and its faultstring is expected in the box: the body is
  // read in spite of the error status.
  TServeurTest faute([](const TDemandeRecue&) {
    return Reponse(500, "Internal Server Error",
                   "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                   "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Produit inconnu</faultstring>"
                   "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  }, &Certificat.Serveur);
  Options.UrlServiceWeb = QStringLiteral("https://127.0.0.1:%1/soapInfos.php").arg(faute.Port());
  EXPECT_FALSE(Maj());
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_EQ(Boites()[0], QStringLiteral("Une erreur est survenue pendant la mise à jour du logiciel.\r\n\r\n"
                                        "Message du serveur : Produit inconnu"));
  // Nobody listening: silent when the update started by itself; the diagnosis otherwise.
  quint16 ferme = 0;
  {
    // Listening on port 0 gets a free port from the system; libre closes at the end of the block,
    // so the number then has no listener.
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
    ferme = libre.serverPort();
  }
  Options.UrlServiceWeb = QStringLiteral("https://127.0.0.1:%1/soapInfos.php").arg(ferme);
  Boites().clear();
  EXPECT_FALSE(Maj(true));
  EXPECT_TRUE(Boites().isEmpty());
  FResolu = false;
  // Asked for by hand, an unresolved name brings a diagnosis; the "host not resolving" row above,
  // started automatically, showed no box.
  EXPECT_FALSE(Maj(false));
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_TRUE(Boites()[0].startsWith(QStringLiteral("Votre serveur DNS ne connaît pas l'adresse site.test.\r\n"
                                                    "Veuillez contacter votre administrateur réseau.\r\n\r\nDétails : \r\n")))
      << Boites()[0].toStdString();
}

TEST_F(MajAuto, HttpSeulementEnModeTest) {
  TServeurTest clair([this](const TDemandeRecue& d) { return Repondre(d); });
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.15"));
  // Outside the test mode, http is refused before any request, to this machine too.
  for (const QString& adresse : {QStringLiteral("http://site.test/soapInfos.php"),
                                 QStringLiteral("http://127.0.0.1:%1/soapInfos.php").arg(clair.Port())}) {
    SCOPED_TRACE(adresse.toStdString());
    Options.UrlServiceWeb = adresse;
    Boites().clear();
    EXPECT_FALSE(Maj(false));
    ASSERT_EQ(Boites().size(), 1);
    EXPECT_TRUE(Boites()[0].startsWith(QStringLiteral("Adresse refusée"))) << Boites()[0].toStdString();
  }
  EXPECT_TRUE(clair.Demandes.empty());
  // In the test mode (its warning first), the test address may be http.
  Options.UrlTestActive = true;
  Options.UrlTest = QStringLiteral("http://127.0.0.1:%1/soapInfos.php").arg(clair.Port());
  Boites().clear();
  EXPECT_FALSE(Maj(true));
  EXPECT_EQ(clair.Demandes.size(), 1u);
  EXPECT_EQ(Boites(), QStringList{QStringLiteral("CONFIG TEST DE LA MISE A JOUR AUTO : Voir Options Dynamiques")});
}

TEST_F(MajAuto, UnCertificatNonReconnuEstDitEtJournalise) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"));
  Certificat.Approuver(false);
  EXPECT_FALSE(Maj(true));  // started by itself: a connection failure would stay silent; this one is said
  // The connection breaks during the TLS handshake, before any HTTP request is sent.
  EXPECT_EQ(DemandesSoap(), 0u);
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_TRUE(Boites()[0].startsWith(QStringLiteral("Mise à jour refusée : la connexion sécurisée"))) << Boites()[0].toStdString();
  ASSERT_FALSE(Journaux->Entrees.empty());
  EXPECT_EQ(Journaux->Entrees.back().Detail, Boites()[0]);
}

TEST_F(MajAuto, SansCleNiCleProduitLaMiseAJourNeSeFaitPas) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"));
  Options.MagicKey.clear();
  EXPECT_FALSE(Maj());
  // Put back before the other key is cleared, so that the second attempt lacks one thing only.
  Options.MagicKey = QStringLiteral("K");
  Options.ClePublique.clear();
  EXPECT_FALSE(Maj());
  EXPECT_EQ(DemandesSoap(), 0u);
}

TEST_F(MajAuto, LOffreSAfficheAvecSaVersionEtSonLien) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"));
  QString version, date;
  bool lienVisible = false;
  // The texts are copied out while the form is open, because the click on btnAnnuler closes it
  // before the comparisons are made.
  QuandLaFicheSAffiche([&](TFicheSkinMAJAuto& f) {
    version = f.LabelVersionDisponible->text();
    date = f.LabelDateMaj->text();
    lienVisible = f.LienHypertexte->isVisible();
    EXPECT_EQ(f.BtnFermer->Caption(), QStringLiteral("Télécharger la mise à jour"));
    EXPECT_EQ(f.ClientWidth(), TFicheSkinMAJAuto::LargeurClient);
    EXPECT_EQ(f.ClientHeight(), TFicheSkinMAJAuto::HauteurClient);
    EnregistrerCapture(f, QStringLiteral("maj_auto_offre"));
    f.btnAnnuler->Click();
  });
  EXPECT_FALSE(Maj());
  EXPECT_EQ(version, QStringLiteral("Nouvelle mise à jour disponible : 2011 SP2  0.0.16"));
  EXPECT_EQ(date, QStringLiteral("Une nouvelle mise à jour est disponible depuis le 12/12/2026 sur notre site."));
  EXPECT_TRUE(lienVisible);
  // The scheme is compared without regard to case; http and https may be opened, a file address
  // may not.
  EXPECT_TRUE(TFicheSkinMAJAuto::AdresseDetailOuvrable(QStringLiteral("HTTPS://site.test/x")));
  EXPECT_TRUE(TFicheSkinMAJAuto::AdresseDetailOuvrable(QStringLiteral("http://site.test/x")));
  EXPECT_FALSE(TFicheSkinMAJAuto::AdresseDetailOuvrable(QStringLiteral("file:///etc/passwd")));
}

TEST_F(MajAuto, DerniereVersionEtModeTest) {
  // Asked by hand with the latest version: the form without offer, its text, no download.
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.15"));
  QString texte;
  bool telecharger = true;
  QuandLaFicheSAffiche([&](TFicheSkinMAJAuto& f) {
    texte = f.LabelVersionDisponible->text();
    telecharger = f.BtnFermer->isVisible();
    f.btnAnnuler->Click();
  });
  EXPECT_FALSE(Maj(false, TypeVersion::Creer({21, 0, 0, 15})));
  EXPECT_EQ(texte, QStringLiteral("Vous êtes déjà en possession de la dernière version de :  VELIMAR 2011  0.0.15"));
  EXPECT_FALSE(telecharger);
  // The test address in force: the warning box first, then the request to the test address.
  Options.UrlTestActive = true;
  Options.UrlTest = Options.UrlServiceWeb;
  // The fixture does not resolve this host and the request is counted on Serveur, so it must have
  // gone to UrlTest.
  Options.UrlServiceWeb = QStringLiteral("https://ailleurs.test/soapInfos.php");
  Boites().clear();
  const size_t avant = DemandesSoap();
  EXPECT_FALSE(Maj());
  ASSERT_FALSE(Boites().isEmpty());
  EXPECT_EQ(Boites()[0], QStringLiteral("CONFIG TEST DE LA MISE A JOUR AUTO : Voir Options Dynamiques"));
  EXPECT_EQ(DemandesSoap(), avant + 1);
}

// Rounded to the nearest: 2 of 3 is 66.7 and gives 67. A maximum of 0 or less gives 0 instead of a
// division, and the result is held between 0 and 100, as 20 of 10 and -3 of 10 show.
TEST(FicheMajAuto, PourcentageDeLaJauge) {
  const struct {
    qint64 Progression, Maximum;
    int Attendu;
  } cas[] = {{1, 3, 33}, {2, 3, 67}, {10, 10, 100}, {5, 0, 0}, {5, -1, 0}, {20, 10, 100}, {-3, 10, 0}};
  for (const auto& c : cas)
    EXPECT_EQ(TFicheSkinMAJAuto::Pourcentage(c.Progression, c.Maximum), c.Attendu) << c.Progression << "/" << c.Maximum;
}

TEST(FicheMajAuto, ModeSansOffreEtJauge) {
  TFicheSkinMAJAuto offre;
  offre.show();
  // Height and right edge of the form with an offer, the reference for the reduced form below.
  // They are read after show(), when the layout is settled.
  const int hauteur = offre.height();
  const int droite = offre.BtnFermer->geometry().right();
  EnregistrerCapture(offre, QStringLiteral("maj_auto_mode_offre"));
  offre.hide();
  TFicheSkinMAJAuto aucune;
  aucune.SetMode(TFicheSkinMAJAuto::ModeAucuneMiseAJour);
  aucune.show();
  EXPECT_FALSE(aucune.BtnFermer->isVisible());
  EXPECT_FALSE(aucune.BtnFermer->isEnabled());
  EXPECT_TRUE(aucune.btnAnnuler->isVisible());
  // The cancel button moves into the place left by the hidden download button, up to the same
  // right edge.
  EXPECT_EQ(aucune.btnAnnuler->geometry().right(), droite);
  EXPECT_EQ(aucune.height(), hauteur - TFicheSkinMAJAuto::ReductionModeAucune);
  EXPECT_FALSE(aucune.LabelDateMaj->isVisible());
  EXPECT_FALSE(aucune.LabelIndicationMenuAssistance->isVisible());
  EnregistrerCapture(aucune, QStringLiteral("maj_auto_mode_aucune"));
  // Shown again: no second reduction.
  aucune.hide();
  aucune.show();
  EXPECT_EQ(aucune.height(), hauteur - TFicheSkinMAJAuto::ReductionModeAucune);

  // The gauge at 67 %: the bar's colour at 60 % of its width, not at 75 %.
  TFicheSkinMAJAuto fiche;
  fiche.show();
  fiche.IEbsSkinGauge->show();
  fiche.TelechargementProgresse(2, 3);
  EXPECT_EQ(fiche.IEbsSkinGauge->Value(), 67);
  const QImage image = fiche.IEbsSkinGauge->grab().toImage();
  const int y = image.height() / 2;
  const QColor barre = VersQColor(fiche.IEbsSkinGauge->KrCouleur());
  EXPECT_EQ(image.pixelColor(image.width() * 60 / 100, y).rgb(), barre.rgb());
  EXPECT_NE(image.pixelColor(image.width() * 75 / 100, y).rgb(), barre.rgb());
}

// Starts from an update that would succeed: a newer offer, a matching manifest and a good
// signature. A test then has to change just what it is about.
class MajAutoTelechargement : public MajAuto {
 protected:
  void SetUp() override {
    MajAuto::SetUp();
    // The offer now carries an address, with the port Serveur was given. Repondre() knows the
    // manifest and the signature by the same path with suffixes.
    Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"), QStringLiteral("2011 SP2"), QStringLiteral("MiseAJour"),
                                 QStringLiteral("https://127.0.0.1:%1/Setup.exe").arg(Serveur.Port()));
    Signer(ManifestePour(Installateur));
  }
  // Size and hash are computed from octets, so passing other bytes than Installateur gives a
  // manifest that is well formed but does not match the download.
  static TManifesteMaj ManifestePour(const QByteArray& octets, const QString& version = QStringLiteral("21.0.0.16")) {
    TManifesteMaj m;
    m.Produit = QStringLiteral("VELIMAR");
    m.Composant = QStringLiteral("RELAIS");
    QList<uint8_t> n;
    // Each number is narrowed to 8 bits, so it must not exceed 255; 256 would become 0 without
    // notice.
    for (const QString& x : version.split(u'.')) n << static_cast<uint8_t>(x.toUInt());
    m.Version = TypeVersion::Creer(n);
    m.Taille = octets.size();
    m.Sha256 = QCryptographicHash::hash(octets, QCryptographicHash::Sha256);
    return m;
  }
  // The signature covers the exact bytes of Manifeste, so the two are set together; changing one
  // alone makes the pair invalid.
  void Signer(const TManifesteMaj& m) {
    Manifeste = EcrireManifesteMaj(m);
    Signature = Cle.Signer(Manifeste);
  }
  // Clicks "download", waits for its end, records what the form shows, then clicks "install".
  bool TelechargerPuisInstaller(bool installer = true) {
    QuandLaFicheSAffiche([this, installer](TFicheSkinMAJAuto& f) {
      // The wait below runs the event loop, during which the form may close and be deleted; the
      // guarded pointer then turns null.
      QPointer<TFicheSkinMAJAuto> fiche(&f);
      f.BtnFermer->Click();
      (void)QTest::qWaitFor([&] { return fiche == nullptr || !fiche->isVisible() || fiche->BtnFermer->isEnabled(); }, 20000);
      if (fiche == nullptr) return;
      // Read before the visibility check, so a form that closed itself after a refusal still
      // leaves its last texts.
      Progression = fiche->lbProgression->text();
      Bouton = fiche->BtnFermer->Caption();
      if (!fiche->isVisible()) return;
      if (installer) fiche->BtnFermer->Click();
      else fiche->btnAnnuler->Click();
    });
    return Maj();
  }
  // The command is a separate process that may still be writing when Maj() returns, hence the wait
  // of up to 20 s; an empty list means that no file came or could be read. The last line break
  // would leave an empty entry, which SkipEmptyParts removes.
  [[nodiscard]] QStringList Arguments() const {
    if (!QTest::qWaitFor([&] { return QFile::exists(FichierArguments()); }, 20000)) return {};
    QFile f(FichierArguments());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  // Both keep the values of the former attempt when the form is destroyed before they are read.
  QString Progression;
  QString Bouton;
};

TEST_F(MajAutoTelechargement, UneBonneMiseAJourEstVerifieePuisConfieeALaCommandeAvecSonManifeste) {
  EXPECT_TRUE(TelechargerPuisInstaller());
  EXPECT_EQ(Progression, QStringLiteral("Téléchargement terminé."));
  EXPECT_EQ(Bouton, QStringLiteral("Installer la mise à jour"));
  const QStringList arguments = Arguments();
  ASSERT_EQ(arguments.size(), 4);
  const QFileInfo installateur(arguments[0]);
  EXPECT_EQ(installateur.fileName(), QStringLiteral("Setup_21.0.0.16.exe"));
  EXPECT_EQ(installateur.path(), TMajLogicielSW::DossierTelechargement());
  EXPECT_EQ(installateur.size(), Installateur.size());
  EXPECT_EQ(arguments[1], arguments[0] + QStringLiteral(".manifeste"));
  EXPECT_EQ(arguments[2], arguments[0] + QStringLiteral(".sig"));
  // The folder is the program's own, under its cache folder, 0700; the files 0600.
  EXPECT_TRUE(installateur.path().startsWith(FDossier.filePath(QStringLiteral("cache/"))));
  EXPECT_EQ(QFileInfo(installateur.path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                            QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                                            QFileDevice::ExeGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  EXPECT_EQ(installateur.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  EXPECT_EQ(arguments[3], QStringLiteral("silencieux;%1/;%2;")
                              .arg(QCoreApplication::applicationDirPath())
                              .arg(QCoreApplication::applicationPid()));
  EXPECT_EQ(LireValeurSession(ValeurSessionMajAuto), QStringLiteral("1"));
  // What the installer receives passes the program's own verification with the public key.
  const QString cle = FDossier.filePath(QStringLiteral("cle.pem"));
  QFile f(cle);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Options.ClePublique);
  f.close();
  QString sortie;
  EXPECT_EQ(VerifierMiseAJourLigneDeCommande({arguments[0], arguments[1], arguments[2], cle}, IdentiteProduit(), sortie), 0)
      << sortie.toStdString();
  EXPECT_TRUE(Boites().isEmpty()) << Boites().join(u'|').toStdString();
}

// In the size rows the manifest declares 3000 or 4001 bytes while 4000 are sent, so a file must
// match exactly in both directions.
TEST_F(MajAutoTelechargement, CeQueLeManifesteSigneRefuse) {
  const QByteArray autre = QByteArray(4000, 'X');
  TManifesteMaj autreProduit = ManifestePour(Installateur);
  autreProduit.Produit = QStringLiteral("MORIDANE");
  TManifesteMaj autreComposant = ManifestePour(Installateur);
  autreComposant.Composant = QStringLiteral("CLIENT");
  const struct {
    const char* Cas;
    QByteArray Manifeste;
    QByteArray Signature;  // null: signed with the key
    bool Coupe;
    QString Refus;           // the start of the box
    // False when the manifest alone gives the reason to refuse; true for the three rows whose
    // mismatch can be seen only in the bytes received.
    bool InstallateurDemande;  // the installer was requested
  } cas[] = {
      {"older signed version offered as newer", EcrireManifesteMaj(ManifestePour(Installateur, QStringLiteral("21.0.0.14"))),
       {}, false, QStringLiteral("Mise à jour refusée : le manifeste signé est celui de la version 21.0.0.14, pas de la version proposée 21.0.0.16."), false},
      {"the running version, signed", EcrireManifesteMaj(ManifestePour(Installateur, QStringLiteral("21.0.0.15"))),
       {}, false, QStringLiteral("Mise à jour refusée : le manifeste signé est celui de la version 21.0.0.15"), false},
      {"another product", EcrireManifesteMaj(autreProduit), {}, false,
       QStringLiteral("Mise à jour refusée : le manifeste est celui de MORIDANE RELAIS"), false},
      {"another component", EcrireManifesteMaj(autreComposant), {}, false,
       QStringLiteral("Mise à jour refusée : le manifeste est celui de VELIMAR CLIENT"), false},
      {"bad signature", EcrireManifesteMaj(ManifestePour(Installateur)), Cle.Signer("autre chose"), false,
       QStringLiteral("Mise à jour refusée : la signature du manifeste"), false},
      {"no signature", EcrireManifesteMaj(ManifestePour(Installateur)), QByteArrayLiteral("404"), false,
       QStringLiteral("Mise à jour refusée : la signature du manifeste"), false},
      {"signature cut", EcrireManifesteMaj(ManifestePour(Installateur)), QByteArray("x"), false,
       QStringLiteral("Mise à jour refusée : la signature du manifeste"), false},
      {"file whose hash differs", EcrireManifesteMaj(ManifestePour(autre)), {}, false,
       QStringLiteral("Mise à jour refusée : le fichier téléchargé ne correspond pas"), true},
      {"file larger than signed", EcrireManifesteMaj(ManifestePour(Installateur.left(3000))), {}, false,
       QStringLiteral("Mise à jour refusée : le fichier téléchargé ne correspond pas"), true},
      {"file smaller than signed", EcrireManifesteMaj(ManifestePour(Installateur + "Y")), {}, false,
       QStringLiteral("Mise à jour refusée : le fichier téléchargé ne correspond pas"), true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Cas);
    Manifeste = c.Manifeste;
    // Signed per row, since a signature made for another manifest would cause a refusal for the
    // wrong reason.
    Signature = c.Signature.isNull() ? Cle.Signer(Manifeste) : c.Signature;
    // Comes after the signing: "404" is not null, so it passes the test above, and becoming null
    // here makes Repondre() answer that the file does not exist.
    if (c.Signature == "404") Signature = QByteArray();  // not found
    InstallateurCoupe = c.Coupe;
    Boites().clear();
    Journaux->Entrees.clear();
    const size_t avant = Serveur.Demandes.size();
    EXPECT_FALSE(TelechargerPuisInstaller());
    EXPECT_NE(Bouton, QStringLiteral("Installer la mise à jour"));
    bool demande = false;
    for (size_t i = avant; i < Serveur.Demandes.size(); ++i) demande |= Serveur.Demandes[i].Chemin == "/Setup.exe";
    EXPECT_EQ(demande, c.InstallateurDemande);
    EXPECT_TRUE(Telecharges().isEmpty()) << Telecharges().join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(FichierArguments()));
    ASSERT_EQ(Boites().size(), 1) << Boites().join(u'|').toStdString();
    EXPECT_TRUE(Boites()[0].startsWith(c.Refus)) << Boites()[0].toStdString();
    ASSERT_FALSE(Journaux->Entrees.empty());
    EXPECT_EQ(Journaux->Entrees.front().Detail, Boites()[0]);
  }
}

TEST_F(MajAutoTelechargement, UnTransfertCoupeEchoueSansRienLaisser) {
  InstallateurCoupe = true;
  // Without the closing, the client would go on waiting for the 2000 bytes announced and not sent.
  Serveur.FermerApresReponse = true;
  EXPECT_FALSE(TelechargerPuisInstaller());
  EXPECT_TRUE(Telecharges().isEmpty()) << Telecharges().join(u' ').toStdString();
  EXPECT_FALSE(QFile::exists(FichierArguments()));
  ASSERT_EQ(Boites().size(), 1);
  // The wording is that of a failed transfer, unlike the "Mise à jour refusée" of a file that
  // arrives whole and does not match.
  EXPECT_EQ(Boites()[0], QStringLiteral("Une erreur est survenue lors du téléchargement de la nouvelle version du logiciel."));
}

TEST_F(MajAutoTelechargement, DixVerificationsLaissentAuPlusUneCopie) {
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(TelechargerPuisInstaller(false));  // downloaded, then the form closed
    // One copy is three files: the installer, the manifest and the signature.
    EXPECT_LE(Telecharges().size(), 3) << Telecharges().join(u' ').toStdString();
  }
  EXPECT_EQ(Telecharges(), (QStringList{QStringLiteral("Setup_21.0.0.16.exe"), QStringLiteral("Setup_21.0.0.16.exe.manifeste"),
                                        QStringLiteral("Setup_21.0.0.16.exe.sig")}));
  // A copy that is not newer than the running version goes at the next check.
  const QString dossier = TMajLogicielSW::DossierTelechargement();
  for (const QString& f : Telecharges()) QFile::remove(QDir(dossier).filePath(f));
  QFile vieux(QDir(dossier).filePath(QStringLiteral("Setup_21.0.0.15.exe.manifeste")));
  ASSERT_TRUE(vieux.open(QIODevice::WriteOnly));
  vieux.write(EcrireManifesteMaj(ManifestePour(Installateur, QStringLiteral("21.0.0.15"))));
  vieux.close();
  QFile(QDir(dossier).filePath(QStringLiteral("Setup_21.0.0.15.exe"))).open(QIODevice::WriteOnly);
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.15"));
  // Nothing newer is offered here, and the old copy must go all the same: the cleaning does not
  // wait for a download.
  EXPECT_FALSE(Maj());
  EXPECT_TRUE(Telecharges().isEmpty()) << Telecharges().join(u' ').toStdString();
}

TEST_F(MajAutoTelechargement, QuandRienNePeutInstallerLOffreEstJournaliseeEtRienNEstTelecharge) {
  const struct {
    const char* Cas;
    bool Service;
    // The service row keeps a valid command, so the service alone is what prevents the
    // installation.
    bool Commande;
  } cas[] = {{"as a service", true, true}, {"no install command", false, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Cas);
    FService = c.Service;
    Options.CommandeInstallation = c.Commande ? Script : QString();
    Journaux->Entrees.clear();
    const size_t avant = Serveur.Demandes.size();
    EXPECT_FALSE(Maj());
    EXPECT_EQ(FicheOuverte(), nullptr);
    // Counts requests of any path, so a manifest or installer fetched too early would show.
    ASSERT_EQ(Serveur.Demandes.size(), avant + 1);  // the check only
    EXPECT_EQ(Serveur.Demandes.back().Chemin, QByteArray("/soapInfos.php"));
    EXPECT_TRUE(Telecharges().isEmpty());
    ASSERT_EQ(Journaux->Entrees.size(), 1u);
    EXPECT_TRUE(Journaux->Entrees[0].Detail.startsWith(QStringLiteral("Mise à jour 21.0.0.16 proposée")))
        << Journaux->Entrees[0].Detail.toStdString();
    EXPECT_FALSE(QFile::exists(FichierArguments()));
  }
}

// The check starts while frames keep arriving on one connection and its answer is slow: every
// frame is decoded, in order, and nothing runs inside a nested event loop.
TEST_F(MajAuto, UneVerificationPendantLArriveeDeTramesNeLesRetardePasNiNImbriqueDeBoucle) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"));
  FService = true;  // no form: the check only
  // At ten frames every 5 ms the 300 frames need about 150 ms, so the stream runs while the answer
  // is still held back.
  Serveur.DelaiReponseMs = 400;
  int profondeurMaximale = 0;
  // The waiting done by qWaitFor() processes events without entering a loop level, so the depth
  // stays 0; a nested exec() would raise it to 1 or more.
  const auto profondeur = [&] { profondeurMaximale = std::max(profondeurMaximale, QThread::currentThread()->loopLevel()); };
  Serveur.SurDemande = [&](const TDemandeRecue&) { profondeur(); };

  // A peer sending 300 numbered frames, a few every 5 ms.
  QTcpServer emetteur;
  ASSERT_TRUE(emetteur.listen(QHostAddress::LocalHost, 0));
  constexpr int NombreTrames = 300;
  int envoyees = 0;
  QTimer cadence;
  QPointer<QTcpSocket> pair;
  QObject::connect(&emetteur, &QTcpServer::newConnection, [&] {
    pair = emetteur.nextPendingConnection();
    cadence.start(5);
  });
  QObject::connect(&cadence, &QTimer::timeout, [&] {
    // At most ten frames a tick, and the total stops at 300; later ticks send nothing.
    for (int i = 0; i < 10 && envoyees < NombreTrames && pair != nullptr; ++i, ++envoyees) {
      QByteArray trame(4, '\0');
      // The frame is its own sequence number, in four little-endian bytes, which lets the receiver
      // prove that none is lost or out of order.
      qToLittleEndian<quint32>(static_cast<quint32>(envoyees), trame.data());
      pair->write(trame);
    }
  });
  // The receiving side decodes each frame in its readyRead; the tenth one carries the data
  // server's version, and its decoding starts the check as the relay's version check does.
  const IPtr<TPersonnalisationRelaisVel> verification = Creer<TPersonnalisationRelaisVel>();
  verification->MajAuto = &TMajLogicielSW::MAJAuto;
  DefinirOptionsMajAuto(std::make_unique<TOptionsMajAuto>(Options));
  QTcpSocket recepteur;
  QByteArray tampon;
  std::vector<quint32> decodees;
  bool accepte = false;
  // Connecting before the slot is attached loses nothing: data is read when the event loop runs,
  // which happens in the wait below.
  recepteur.connectToHost(QHostAddress::LocalHost, emetteur.serverPort());
  QObject::connect(&recepteur, &QTcpSocket::readyRead, [&] {
    tampon += recepteur.readAll();
    // TCP keeps no frame boundaries: one signal may bring several frames or part of one, and an
    // incomplete rest stays in tampon for the next.
    while (tampon.size() >= 4) {
      profondeur();
      decodees.push_back(qFromLittleEndian<quint32>(tampon.constData()));
      tampon.remove(0, 4);
      if (decodees.size() == 10) {
        bool enCours = false;
        accepte = verification->VerifierVersionServeur(VersionServeur, enCours);
        EXPECT_EQ(DemandesSoap(), 0u);  // nothing sent from inside the decoding
      }
    }
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return decodees.size() == NombreTrames && !verification->MiseAJourEnCours(); }, 30000));
  EXPECT_TRUE(accepte);
  EXPECT_EQ(DemandesSoap(), 1u);
  for (size_t i = 0; i < decodees.size(); ++i) ASSERT_EQ(decodees[i], i);
  EXPECT_EQ(profondeurMaximale, 0);
  ASSERT_EQ(Journaux->Entrees.size(), 1u);  // the offer, journalled
  EXPECT_TRUE(Journaux->Entrees[0].Detail.startsWith(QStringLiteral("Mise à jour 21.0.0.16 proposée")));
}

TEST(ManifesteMaj, LectureStricte) {
  TManifesteMaj m;
  m.Produit = QStringLiteral("VELIMAR");
  m.Composant = QStringLiteral("RELAIS");
  m.Version = TypeVersion::Creer({21, 0, 0, 16});
  m.Taille = 4000;
  m.Sha256 = QByteArray(32, '\xab');
  const QByteArray bon = EcrireManifesteMaj(m);
  // The exact bytes are fixed here, because the signature is made over them: another field order
  // or line ending would no longer match.
  EXPECT_EQ(bon, QByteArray("VELIMAR-MANIFESTE-MAJ 1\nProduit=VELIMAR\nComposant=RELAIS\nVersion=21.0.0.16\nTaille=4000\nSHA256=") +
                     QByteArray(32, '\xab').toHex() + "\n");
  const auto lu = LireManifesteMaj(bon);
  ASSERT_TRUE(lu.has_value());
  EXPECT_EQ(lu->Taille, 4000);
  EXPECT_EQ(lu->Sha256, m.Sha256);
  EXPECT_TRUE(TypeVersion::Egal(lu->Version, m.Version));
  const QByteArray empreinte = "SHA256=" + QByteArray(32, '\xab').toHex();
  // Each wrong text is the good one with a single change, so it is refused for that reason alone.
  // The short hash loses two digits, which is one byte of 32, and 5000 added characters go past
  // the 4096 of 4 KiB.
  const struct {
    const char* Cas;
    QByteArray Texte;
  } mauvais[] = {
      {"no marker", bon.mid(bon.indexOf('\n') + 1)},
      {"CR LF", QByteArray(bon).replace("\n", "\r\n")},
      {"field twice", bon + "Taille=4000\n"},
      {"unknown field", bon + "Url=x\n"},
      {"missing field", QByteArray(bon).replace("Taille=4000\n", "")},
      {"version of three numbers", QByteArray(bon).replace("21.0.0.16", "21.0.16")},
      {"number over 255", QByteArray(bon).replace("21.0.0.16", "21.0.0.256")},
      {"size zero", QByteArray(bon).replace("Taille=4000", "Taille=0")},
      {"size negative", QByteArray(bon).replace("Taille=4000", "Taille=-1")},
      {"short hash", QByteArray(bon).replace(empreinte, empreinte.chopped(2))},
      {"over 4 KiB", bon + QByteArray(5000, 'x')},
  };
  for (const auto& c : mauvais) EXPECT_FALSE(LireManifesteMaj(c.Texte).has_value()) << c.Cas;
}

// The verification mode a privileged installer runs: exit 0 only for a good, newer, matching file.
TEST(ManifesteMaj, ModeDeVerification) {
  QTemporaryDir dossier;
  // The file closes when the lambda returns, so its content is on disk before the verification
  // opens it.
  const auto ecrire = [&](const QString& nom, const QByteArray& octets) {
    QFile f(dossier.filePath(nom));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
    return f.fileName();
  };
  TCleSignature cle;
  // A second pair, for a signature that is sound in itself but does not fit the public key given.
  TCleSignature autreCle;
  const QByteArray installateur(10000, 'I');
  TManifesteMaj m;
  m.Produit = QStringLiteral("VELIMAR");
  m.Composant = QStringLiteral("RELAIS");
  m.Version = TypeVersion::Creer({21, 0, 0, 16});
  m.Taille = installateur.size();
  m.Sha256 = QCryptographicHash::hash(installateur, QCryptographicHash::Sha256);
  const QByteArray manifeste = EcrireManifesteMaj(m);
  // Same version as propre and properly signed, so the only ground for refusal is that it is not
  // newer.
  TManifesteMaj ancien = m;
  ancien.Version = TypeVersion::Creer({21, 0, 0, 15});
  TIdentiteProduit propre;
  propre.Produit = QStringLiteral("VELIMAR");
  propre.Composant = QStringLiteral("RELAIS");
  propre.Version = TypeVersion::Creer({21, 0, 0, 15});
  const QString fichier = ecrire(QStringLiteral("Setup.exe"), installateur);
  // As long as the good file, so the size agrees and the hash decides.
  const QString autreFichier = ecrire(QStringLiteral("Autre.exe"), QByteArray(10000, 'J'));
  const QString bonManifeste = ecrire(QStringLiteral("m"), manifeste);
  const QString bonneSignature = ecrire(QStringLiteral("s"), cle.Signer(manifeste));
  const QString manifesteAncien = ecrire(QStringLiteral("ma"), EcrireManifesteMaj(ancien));
  const QString signatureAncien = ecrire(QStringLiteral("sa"), cle.Signer(EcrireManifesteMaj(ancien)));
  const QString autreSignature = ecrire(QStringLiteral("so"), autreCle.Signer(manifeste));
  const QString clePublique = ecrire(QStringLiteral("cle.pem"), cle.PemPublique());
  const struct {
    const char* Cas;
    QStringList Arguments;
    int Code;
  } cas[] = {
      {"good", {fichier, bonManifeste, bonneSignature, clePublique}, 0},
      {"other file", {autreFichier, bonManifeste, bonneSignature, clePublique}, 1},
      {"signed by another key", {fichier, bonManifeste, autreSignature, clePublique}, 1},
      {"not newer", {fichier, manifesteAncien, signatureAncien, clePublique}, 1},
      {"missing key", {fichier, bonManifeste, bonneSignature, dossier.filePath(QStringLiteral("absente"))}, 1},
      {"missing file", {dossier.filePath(QStringLiteral("absent")), bonManifeste, bonneSignature, clePublique}, 1},
      {"three arguments", {fichier, bonManifeste, bonneSignature}, 1},
  };
  for (const auto& c : cas) {
    QString sortie;
    EXPECT_EQ(VerifierMiseAJourLigneDeCommande(c.Arguments, propre, sortie), c.Code) << c.Cas << ": " << sortie.toStdString();
    EXPECT_FALSE(sortie.isEmpty());
  }
}

}  // namespace
