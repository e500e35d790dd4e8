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
#include <functional>

#include "InformationRelaisInstallee.h"
#include "ecrans/FicheSkinMAJAuto.h"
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
  TCleSignature() : FCle(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
  ~TCleSignature() { EVP_PKEY_free(FCle); }
  TCleSignature(const TCleSignature&) = delete;
  TCleSignature& operator=(const TCleSignature&) = delete;

  [[nodiscard]] QByteArray PemPublique() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, FCle);
    char* donnees = nullptr;
    const long n = BIO_get_mem_data(bio, &donnees);
    QByteArray pem(donnees, static_cast<qsizetype>(n));
    BIO_free(bio);
    return pem;
  }
  [[nodiscard]] QByteArray Signer(const QByteArray& octets) const {
    EVP_MD_CTX* contexte = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t taille = 64;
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
int CapturerBoite(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*, int32_t,
                  int32_t, int32_t, bool) {
  Boites().append(texte);
  return MR_Ok;
}

QByteArray DocumentMiseAJour(const QString& version, const QString& commerciale = QStringLiteral("2011 SP2"),
                             const QString& racine = QStringLiteral("MiseAJour"), const QString& url = {}) {
  const QStringList n = version.split(u'.');
  return QStringLiteral("<%1><URLDetailMAJ>https://site.test/nouveautes</URLDetailMAJ><URL>%2</URL>"
                        "<VersionCommerciale>%3</VersionCommerciale><Version>%4</Version><SousVersion>%5</SousVersion>"
                        "<Release>%6</Release><SousRelease>%7</SousRelease><DateMAJ>12/12/2026</DateMAJ></%1>")
      .arg(racine, url, commerciale, n.value(0), n.value(1), n.value(2), n.value(3))
      .toUtf8();
}

QByteArray EnveloppeReponse(const QByteArray& document) {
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
    if (lecteur.isStartElement() && lecteur.name() == QLatin1String("Demande") &&
        lecteur.attributes().value(QLatin1String("xsi:type")) == QLatin1String("xsd:string"))
      texte = lecteur.readElementText();
  }
  return texte;
}

TFicheSkinMAJAuto* FicheOuverte() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TFicheSkinMAJAuto*>(w); f != nullptr && f->isVisible()) return f;
  return nullptr;
}

// Runs `action` on the update form once it shows (checked every 20 ms, up to 20 s).
void QuandLaFicheSAffiche(std::function<void(TFicheSkinMAJAuto&)> action) {
  auto* minuterie = new QTimer;
  auto essais = std::make_shared<int>(0);
  QObject::connect(minuterie, &QTimer::timeout, [minuterie, essais, action] {
    if (TFicheSkinMAJAuto* f = FicheOuverte()) {
      minuterie->stop();
      minuterie->deleteLater();
      action(*f);
    } else if (++*essais > 1000) {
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
    ASSERT_TRUE(QDir(FDossier.path()).mkpath(QStringLiteral("tmp")));
    qputenv("TMPDIR", FDossier.filePath(QStringLiteral("tmp")).toLocal8Bit());
    InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
    FAvantMessage = CrochetAfficherMessage;
    CrochetAfficherMessage = &CapturerBoite;
    Boites().clear();
    DefinirDetectionServiceRelais([this] { return FService; });
    TEnvironnementMaj environnement;
    environnement.ReseauDisponible = [] { return true; };
    environnement.NomResolu = [this](const QString& hote) { return FResolu && hote == QLatin1String("site.test"); };
    environnement.SiteJoignable = [](const QString&) { return false; };
    environnement.NumeroSerie = [](const QString&) { return 0x1234u; };
    DefinirEnvironnementMaj(environnement);
    Options.UrlServiceWeb = QStringLiteral("http://127.0.0.1:%1/soapInfos.php").arg(Serveur.Port());
    Options.EspaceNoms = QStringLiteral("urn:test");
    Options.HoteSite = QStringLiteral("site.test");
    Options.TexteSite = QStringLiteral(" sur notre site.");
    Options.MagicKey = QStringLiteral("K");
    Options.ClePublique = Cle.PemPublique();
    // The install command: a script writing its arguments, one per line, beside itself.
    Script = FDossier.filePath(QStringLiteral("installer.sh"));
    QFile script(Script);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.tmp\"\n"
                 "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments.txt\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Options.CommandeInstallation = Script;
  }
  void TearDown() override {
    DefinirOptionsMajAuto(nullptr);
    DefinirEnvironnementMaj({});
    DefinirDetectionServiceRelais(nullptr);
    CrochetAfficherMessage = FAvantMessage;
    FinaliserRegistre();
    if (FTmpdirAvant.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", FTmpdirAvant);
  }

  bool Maj(bool lancement = true, const TypeVersion& version = VersionServeur) {
    DefinirOptionsMajAuto(std::make_unique<TOptionsMajAuto>(Options));
    return TMajLogicielSW::MAJAuto(true, lancement, version, Exacte);
  }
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
      QByteArray r = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
      for (int i = 0; i < 4; ++i)
        r += QByteArray::number(1000, 16) + "\r\n" + Installateur.mid(i * 1000, 1000) + "\r\n";
      return r + "0\r\n\r\n";
    }
    if (d.Chemin == "/Setup.exe.sig") {
      if (Signature.isNull()) return Reponse(404, "Not Found", "");
      return Reponse(200, "OK", Signature);
    }
    return Reponse(404, "Not Found", "");
  }

  TRegistreTemporaire Registre;
  TInformationRelaisInstallee Information;
  TJournauxFauxInstalles Journaux;
  TCleSignature Cle;
  QTemporaryDir FDossier;
  QByteArray Document;
  QByteArray Installateur = QByteArray(4000, 'I');
  QByteArray Signature;
  bool InstallateurCoupe = false;
  TServeurTest Serveur{[this](const TDemandeRecue& d) { return Repondre(d); }};
  TOptionsMajAuto Options;
  QString Script;
  bool FService = false;
  bool FResolu = true;
  TypeAfficherMessage FAvantMessage = nullptr;
  QByteArray FTmpdirAvant;
};

TEST_F(MajAuto, LaDemandeEstExactementCeQueLeServiceAttend) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.15"));
  EXPECT_FALSE(Maj());
  ASSERT_EQ(DemandesSoap(), 1u);
  const TDemandeRecue& d = Serveur.Demandes[0];
  EXPECT_EQ(d.Methode, QByteArray("POST"));
  EXPECT_EQ(d.Entete("SOAPAction"), QByteArray("\"urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour\""));
  EXPECT_EQ(DemandeEnvoyee(d),
            QStringLiteral("<DemandeUrlMaj><Produit>VELIMAR</Produit><Composant>RELAIS</Composant><Langue>fr</Langue>"
                           "<Version>21</Version><SousVersion>0</SousVersion><Release>0</Release>"
                           "<SousRelease>16</SousRelease><MagicKey>K</MagicKey></DemandeUrlMaj>"));
  Options.TestServeurMaj = true;
  EXPECT_FALSE(Maj());
  ASSERT_EQ(DemandesSoap(), 2u);
  EXPECT_TRUE(DemandeEnvoyee(Serveur.Demandes[1]).endsWith(QStringLiteral("<MagicKey>K</MagicKey><Test>true</Test></DemandeUrlMaj>")));
}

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
  TServeurTest faute([](const TDemandeRecue&) {
    return Reponse(500, "Internal Server Error",
                   "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                   "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Produit inconnu</faultstring>"
                   "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  });
  Options.UrlServiceWeb = QStringLiteral("http://127.0.0.1:%1/soapInfos.php").arg(faute.Port());
  EXPECT_FALSE(Maj());
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_EQ(Boites()[0], QStringLiteral("Une erreur est survenue pendant la mise à jour du logiciel.\r\n\r\n"
                                        "Message du serveur : Produit inconnu"));
  // Nobody listening: silent when the update started by itself; the diagnosis otherwise.
  quint16 ferme = 0;
  {
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
    ferme = libre.serverPort();
  }
  Options.UrlServiceWeb = QStringLiteral("http://127.0.0.1:%1/soapInfos.php").arg(ferme);
  Boites().clear();
  EXPECT_FALSE(Maj(true));
  EXPECT_TRUE(Boites().isEmpty());
  FResolu = false;
  EXPECT_FALSE(Maj(false));
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_TRUE(Boites()[0].startsWith(QStringLiteral("Votre serveur DNS ne connaît pas l'adresse site.test.\r\n"
                                                    "Veuillez contacter votre administrateur réseau.\r\n\r\nDétails : \r\n")))
      << Boites()[0].toStdString();
  // Addresses other than https, or http to this machine, are refused before any request.
  Options.UrlServiceWeb = QStringLiteral("http://site.test/soapInfos.php");
  Boites().clear();
  EXPECT_FALSE(Maj(false));
  ASSERT_EQ(Boites().size(), 1);
  EXPECT_TRUE(Boites()[0].startsWith(QStringLiteral("Adresse refusée"))) << Boites()[0].toStdString();
}

TEST_F(MajAuto, SansCleNiCleProduitLaMiseAJourNeSeFaitPas) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"));
  Options.MagicKey.clear();
  EXPECT_FALSE(Maj());
  Options.MagicKey = QStringLiteral("K");
  Options.ClePublique.clear();
  EXPECT_FALSE(Maj());
  EXPECT_EQ(DemandesSoap(), 0u);
}

TEST_F(MajAuto, LOffreSAfficheAvecSaVersionEtSonLien) {
  Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"));
  QString version, date;
  bool lienVisible = false;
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
  Options.UrlServiceWeb = QStringLiteral("https://ailleurs.test/soapInfos.php");
  Boites().clear();
  const size_t avant = DemandesSoap();
  EXPECT_FALSE(Maj());
  ASSERT_FALSE(Boites().isEmpty());
  EXPECT_EQ(Boites()[0], QStringLiteral("CONFIG TEST DE LA MISE A JOUR AUTO : Voir Options Dynamiques"));
  EXPECT_EQ(DemandesSoap(), avant + 1);
}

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

class MajAutoTelechargement : public MajAuto {
 protected:
  void SetUp() override {
    MajAuto::SetUp();
    Document = DocumentMiseAJour(QStringLiteral("21.0.0.16"), QStringLiteral("2011 SP2"), QStringLiteral("MiseAJour"),
                                 QStringLiteral("http://127.0.0.1:%1/Setup.exe").arg(Serveur.Port()));
    Signature = Cle.Signer(Installateur);
  }
  // Clicks "download", records what the form shows once it is done, then clicks again.
  bool TelechargerPuisInstaller() {
    QuandLaFicheSAffiche([this](TFicheSkinMAJAuto& f) {
      f.BtnFermer->Click();
      Progression = f.lbProgression->text();
      Bouton = f.BtnFermer->Caption();
      if (f.isVisible()) f.BtnFermer->Click();
    });
    return Maj();
  }
  // The downloaded installers left in their private folders.
  [[nodiscard]] QStringList Installateurs() const {
    QStringList fichiers;
    for (const QFileInfo& d : QDir(QDir::tempPath()).entryInfoList({QStringLiteral("MajRelais-*")}, QDir::Dirs))
      for (const QFileInfo& f : QDir(d.filePath()).entryInfoList(QDir::Files)) fichiers << f.filePath();
    return fichiers;
  }
  void TearDown() override {
    for (const QFileInfo& d : QDir(QDir::tempPath()).entryInfoList({QStringLiteral("MajRelais-*")}, QDir::Dirs))
      QDir(d.filePath()).removeRecursively();
    MajAuto::TearDown();
  }
  QString Progression;
  QString Bouton;
};

TEST_F(MajAutoTelechargement, UnInstallateurSigneEstTelechargeVerifiePuisConfieALaCommande) {
  EXPECT_TRUE(TelechargerPuisInstaller());
  EXPECT_EQ(Progression, QStringLiteral("Téléchargement terminé."));
  EXPECT_EQ(Bouton, QStringLiteral("Installer la mise à jour"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(FichierArguments()); }, 20000));
  QFile f(FichierArguments());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList arguments = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(arguments.size(), 2);
  const QFileInfo installateur(arguments[0]);
  EXPECT_TRUE(installateur.fileName().startsWith(QStringLiteral("Setup_{")));
  EXPECT_EQ(installateur.size(), Installateur.size());
  EXPECT_EQ(QFileInfo(installateur.path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                            QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                                            QFileDevice::ExeGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  EXPECT_EQ(arguments[1], QStringLiteral("silencieux;%1/;%2;")
                              .arg(QCoreApplication::applicationDirPath())
                              .arg(QCoreApplication::applicationPid()));
  EXPECT_EQ(LireValeurSession(ValeurSessionMajAuto), QStringLiteral("1"));
}

TEST_F(MajAutoTelechargement, RienNeTourneSansSignatureBonneOuCorpsEntier) {
  struct {
    const char* Cas;
    QByteArray Signature;
    bool Coupe;
  } const cas[] = {
      {"bad signature", Cle.Signer("autre chose"), false},
      {"no .sig", QByteArray(), false},
      {"signature cut", Cle.Signer(Installateur).left(63), false},
      {"body cut", Cle.Signer(Installateur), true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Cas);
    Signature = c.Signature;
    InstallateurCoupe = c.Coupe;
    Serveur.FermerApresReponse = c.Coupe;
    EXPECT_FALSE(TelechargerPuisInstaller());
    EXPECT_NE(Bouton, QStringLiteral("Installer la mise à jour"));
    EXPECT_TRUE(Installateurs().isEmpty()) << Installateurs().join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(FichierArguments()));
  }
}

TEST_F(MajAutoTelechargement, SansCommandeOuEnServiceLeFichierResteEtRienNeTourne) {
  Options.CommandeInstallation.clear();
  EXPECT_FALSE(TelechargerPuisInstaller());
  ASSERT_EQ(Installateurs().size(), 1);
  ASSERT_FALSE(Journaux->Entrees.empty());
  EXPECT_TRUE(Journaux->Entrees.back().Detail.contains(Installateurs()[0])) << Journaux->Entrees.back().Detail.toStdString();
  QFile::remove(Installateurs()[0]);
  Journaux->Entrees.clear();
  Options.CommandeInstallation = Script;
  // As a service: no form, the installer fetched and checked, one journal line, nothing run.
  FService = true;
  EXPECT_FALSE(Maj());
  EXPECT_EQ(FicheOuverte(), nullptr);
  ASSERT_EQ(Installateurs().size(), 1);
  ASSERT_EQ(Journaux->Entrees.size(), 1u);
  EXPECT_TRUE(Journaux->Entrees[0].Detail.contains(Installateurs()[0]));
  EXPECT_FALSE(QFile::exists(FichierArguments()));
}

}  // namespace
