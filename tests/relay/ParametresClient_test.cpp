/*
 * Checks how the client settings are written to Client.cfg and read back: connection ports,
 * connection mode, one modifiable-settings byte and the list of servers. A fixture gives each test
 * its own folder, registry, journal, manual clock and endpoint, while the server list and the
 * modifiable byte are reached through global functions and so are set again before each test.
 * Tests either write through EcrireParametresClient and check raw offsets, or place bytes on disk
 * and check what LireParametresClient returns and changes. Expected offsets are literal numbers,
 * so a change of layout has to be carried into them by hand.
 */
#include "relay/ParametresClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "communication/endpoints/KrClient.h"
#include "communication/transport/CommunicationTcp.h"
#include "foundation/kernel/Possession.h"
#include "foundation/registry/Registre.h"
#include "foundation/text/TexteAnsi.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"
#include "support/RegistreTemporaire.h"

namespace {

// A plain copy of one list entry, so that whole lists can be compared and printed. The defaulted
// comparison covers the five fields and is case-sensitive, unlike the list's own key.
struct TServeur {
  bool Hors;
  uint32_t Numero;
  QString Machine, Port, Designation;
  bool operator==(const TServeur&) const = default;
};

// Found by GoogleTest through argument-dependent lookup; a failed comparison then prints readable
// entries instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TServeur& s) {
  return os << s.Hors << ' ' << s.Numero << ' ' << s.Machine.toStdString() << ':' << s.Port.toStdString() << ' '
            << s.Designation.toStdString();
}

// Takes a snapshot in the order given by NumerosParCle, so vector comparisons also check that
// order. An absent list and an empty one both give an empty vector.
std::vector<TServeur> Serveurs() {
  std::vector<TServeur> r;
  if (!ServeursIP()) return r;
  for (uint32_t n : ServeursIP()->NumerosParCle()) {
    const TypeServeursIP& e = ServeursIP()->Enregistrement(n);
    r.push_back({e.HorsEtablissement, e.NumeroEtablissement, e.NomMachine.VersString(), e.NomPort.VersString(),
                 e.Designation.VersString()});
  }
  return r;
}

class ParametresClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is fixed because the name of a file put aside ends with its date and time.
    Horloge->DefinirMaintenant(QDateTime(QDate(2026, 12, 17), QTime(21, 30, 5)));
    // These become the first values that later tests expect after damage or a missing file;
    // RestaurerPortsServeur then makes them current.
    Client->DefinirPortsServeurInitiaux(QStringLiteral("55000"), QStringLiteral("49300"));
    Client->RestaurerPortsServeur();
    // The list is global: without a new one, entries of the preceding test would be seen here.
    CreerListeServeursIP();
    DefinirOctetParametresModifiables(0);
    InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
  }
  void TearDown() override {
    LibererListeServeursIP();
    FinaliserRegistre();
  }

  [[nodiscard]] QString Chemin() const { return Dossier.filePath(QStringLiteral("Client.cfg")); }
  // A file that cannot be opened gives the same empty array as an empty file, so callers check the
  // size or the content.
  [[nodiscard]] QByteArray Octets() const {
    QFile f(Chemin());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void EcrireFichier(const QByteArray& octets) const {
    QFile f(Chemin());
    // A failed ASSERT leaves this helper, not the calling test, which goes on with whatever file
    // was there.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
  }
  [[nodiscard]] QStringList MisDeCote() const {
    // QDir::System makes dangling links appear too, so a link put aside by mistake would be
    // noticed.
    return QDir(Dossier.path()).entryList({QStringLiteral("Client.cfg.corrompu-*")}, QDir::Files | QDir::System);
  }
  [[nodiscard]] QString PortLocal() const { return Client->CommunicationTcp()->PortLocal; }

  // Members are destroyed in reverse order, after TearDown: the endpoint goes first and the folder
  // last.
  QTemporaryDir Dossier;
  TRegistreTemporaire Registre;
  TJournauxFauxInstalles Journaux;
  THorlogeManuelleInstallee Horloge;
  TPossede<TKrClient> Client{Creer<TKrClient>()};
};

// A version-10 file: 256-byte single-byte texts and 156-byte records.
QByteArray FichierVersion10(const std::vector<TServeur>& serveurs, const QByteArray& portUdp, uint8_t mode) {
  QByteArray o("\xFE\xFF", 2);
  QByteArray version(64, '\0');
  version[0] = 10;
  version[6] = 3;
  o += version;
  o.append('\x01');
  // Builds one length byte, then the text, then zeros up to the capacity: "55020" with capacity
  // 255 gives the byte 5, five characters and 250 zeros, 256 bytes in all. The text must fit the
  // capacity, otherwise replace lengthens the field and shifts what follows.
  const auto ansi = [](QByteArray& dest, const QByteArray& texte, int capacite) {
    QByteArray champ(capacite + 1, '\0');
    champ[0] = static_cast<char>(texte.size());
    champ.replace(1, texte.size(), texte);
    dest += champ;
  };
  ansi(o, portUdp, 255);
  o.append(static_cast<char>(mode));
  o.append('\0');
  ansi(o, "0", 255);
  const auto n = static_cast<uint32_t>(serveurs.size());
  // Copied in the machine's own byte order, which matches the little-endian counts tested below
  // only on a little-endian machine.
  o.append(reinterpret_cast<const char*>(&n), 4);
  for (const TServeur& s : serveurs) {
    // The flag takes one byte and three zeros follow, which puts the number at offset 4 and the
    // machine name at offset 8.
    QByteArray r(4, '\0');
    r[0] = s.Hors ? 1 : 0;
    r.append(reinterpret_cast<const char*>(&s.Numero), 4);
    ansi(r, StringVersAnsi(s.Machine), 60);
    ansi(r, StringVersAnsi(s.Port), 32);
    ansi(r, StringVersAnsi(s.Designation), 50);
    // 4 + 4 + 61 + 33 + 51 makes 153 bytes; three more bring the record to 156, a multiple of 4.
    r.append(3, '\0');
    EXPECT_EQ(r.size(), 156);
    o += r;
  }
  return o;
}

TEST_F(ParametresClient, UneListeVideEcriteOctetParOctet) {
  Client->SetModeConnexionTcp(0);
  ASSERT_TRUE(EcrireParametresClient(Client.get(), Chemin()));
  const QByteArray o = Octets();
  // 2 marker + 64 version + 1 modifiable byte + 512 UDP port + 2 for the mode and the byte after
  // it + 512 local port + 4 count = 1097. A 255-character text takes 2 length bytes and 510 bytes
  // of UTF-16.
  ASSERT_EQ(o.size(), 1097);
  EXPECT_EQ(o.left(2), QByteArray("\xFE\xFF", 2));
  EXPECT_EQ(o.mid(2, 10), QByteArray("\x15\x00\x00\x00\x00\x00\x0F\x00\x00\x00", 10));
  EXPECT_EQ(o.mid(12, 54), QByteArray(54, '\0'));
  EXPECT_EQ(o.mid(67, 2), QByteArray("\x05\x00", 2));
  // The literal is cut after each \x00 because a hexadecimal escape takes every hex digit that
  // follows; "\x005" would be one character.
  EXPECT_EQ(o.mid(69, 10), QByteArray("5\x00""5\x00""0\x00""0\x00""0\x00", 10));
  EXPECT_EQ(o.mid(579, 2), QByteArray("\x00\x00", 2));
  // The local port is the one-character text "0": length 1, then 0x30.
  EXPECT_EQ(o.mid(581, 4), QByteArray("\x01\x00\x30\x00", 4));
  EXPECT_EQ(o.mid(1093, 4), QByteArray(4, '\0'));
}

TEST_F(ParametresClient, UnEnregistrementAuxPositionsDuFormatEtRelu) {
  ServeursIP()->Creer(TypeServeursIP::De(false, 0, QStringLiteral("serveur.lycee.fr"), QStringLiteral("49310"),
                                         QStringLiteral("Serveur du lycée")));
  DefinirOctetParametresModifiables(7);
  Client->DefinirPortUdpServeur(QStringLiteral("55010"));
  Client->SetModeConnexionTcp(1);
  Client->CommunicationTcp()->PortLocal = QStringLiteral("49999");
  ASSERT_TRUE(EcrireParametresClient(Client.get(), Chemin()));
  const QByteArray o = Octets();
  // 1097 + one record of 300: 8 for flag and number, 122 machine, 66 port, 102 designation, 2 of
  // padding.
  ASSERT_EQ(o.size(), 1397);
  EXPECT_EQ(o[66], 7) << "the byte is written back as read";
  EXPECT_EQ(o.mid(579, 2), QByteArray("\x01\x00", 2));
  EXPECT_EQ(o.mid(1093, 4), QByteArray("\x01\x00\x00\x00", 4));
  // Record start 1097 + 8. The port is at 1097 + 130 and the designation at 1097 + 196.
  EXPECT_EQ(ChaineCourteVersString(o.constData() + 1105, 60), QStringLiteral("serveur.lycee.fr"));
  EXPECT_EQ(ChaineCourteVersString(o.constData() + 1227, 32), QStringLiteral("49310"));
  EXPECT_EQ(ChaineCourteVersString(o.constData() + 1293, 50), QStringLiteral("Serveur du lycée"));

  // Read back into another endpoint and a new list.
  TPossede<TKrClient> autre(Creer<TKrClient>());
  // Cleared so that the 7 expected below can come only from the file.
  DefinirOctetParametresModifiables(0);
  EXPECT_EQ(LireParametresClient(autre.get(), Chemin()), TypeLectureParametresClient::Lu);
  EXPECT_EQ(Serveurs(), (std::vector<TServeur>{{false, 0, QStringLiteral("serveur.lycee.fr"), QStringLiteral("49310"),
                                                QStringLiteral("Serveur du lycée")}}));
  EXPECT_EQ(autre->PortUdpServeur(), QStringLiteral("55010"));
  EXPECT_EQ(autre->GetModeConnexionTcp(), 1);
  EXPECT_EQ(autre->CommunicationTcp()->PortLocal, QStringLiteral("49999"));
  EXPECT_EQ(OctetParametresModifiables(), 7);
}

TEST_F(ParametresClient, UnFichierDeVersion10EstLuPuisReecritAuFormatCourant) {
  const std::vector<TServeur> attendus{
      {false, 0, QStringLiteral("10.0.0.5"), QStringLiteral("49300"), QStringLiteral("Salle des profs é")},
      {true, 1, QStringLiteral("lycee.example"), QStringLiteral("49301"), QStringLiteral("Etab 1")}};
  EcrireFichier(FichierVersion10(attendus, "55020", 1));
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Lu);
  EXPECT_EQ(Serveurs(), attendus);
  EXPECT_EQ(Client->PortUdpServeur(), QStringLiteral("55020"));
  EXPECT_EQ(Client->GetModeConnexionTcp(), 1);
  EXPECT_EQ(OctetParametresModifiables(), 1);

  ASSERT_TRUE(EcrireParametresClient(Client.get(), Chemin()));
  const QByteArray o = Octets();
  ASSERT_EQ(o.size(), 1097 + 2 * 300);
  EXPECT_EQ(o.mid(2, 8), QByteArray("\x15\x00\x00\x00\x00\x00\x0F\x00", 8));
  // An empty list, so that the entries compared next come from the rewritten file.
  CreerListeServeursIP();
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Lu);
  EXPECT_EQ(Serveurs(), attendus);
}

TEST_F(ParametresClient, SansMarqueurRienNeChange) {
  ServeursIP()->Creer(TypeServeursIP::De(false, 0, QStringLiteral("a"), QStringLiteral("1"), QString()));
  Client->DefinirPortUdpServeur(QStringLiteral("55555"));
  // The marker's two bytes are swapped. At 2002 bytes the content is longer than a complete
  // header, so shortness is not what makes it ignored.
  const QByteArray contenu = QByteArray("\xFF\xFE", 2) + QByteArray(2000, 'x');
  EcrireFichier(contenu);
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Ignore);
  EXPECT_EQ(Serveurs().size(), 1u);
  EXPECT_EQ(Client->PortUdpServeur(), QStringLiteral("55555"));
  EXPECT_EQ(Octets(), contenu) << "the file stays in place";
  EXPECT_TRUE(MisDeCote().isEmpty());
}

// Damage: the entries before it stay, the ports go back to their first values, the file is
// kept aside (not deleted) and the event journalled.
TEST_F(ParametresClient, UnFichierEndommageEstMisDeCote) {
  // One way to damage a sound two-entry file, with the number of entries expected in the list
  // afterwards.
  struct Cas {
    const char* nom;
    std::function<QByteArray(QByteArray)> abimer;
    size_t entreesGardees;
  };
  const std::vector<Cas> cas{
      {"coupe dans le deuxieme enregistrement", [](QByteArray o) { return o.left(1097 + 300 + 150); }, 1},
      {"nombre au-dela des octets restants",
       [](QByteArray o) {
         o.replace(1093, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
         return o;
       },
       2},
      {"texte plus long que son champ",
       [](QByteArray o) {
         o.replace(1097 + 300 + 8, 2, QByteArray("\x7D\x00", 2));
         return o;
       },
       1},
      {"coupe dans l'en-tete", [](QByteArray o) { return o.left(40); }, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    for (const QString& f : MisDeCote()) QFile::remove(Dossier.filePath(f));
    CreerListeServeursIP();
    ServeursIP()->Creer(TypeServeursIP::De(false, 0, QStringLiteral("a"), QStringLiteral("1"), QString()));
    ServeursIP()->Creer(TypeServeursIP::De(false, 0, QStringLiteral("b"), QStringLiteral("2"), QString()));
    Client->DefinirPortUdpServeur(QStringLiteral("55001"));
    ASSERT_TRUE(EcrireParametresClient(Client.get(), Chemin()));
    const QByteArray abime = c.abimer(Octets());
    EcrireFichier(abime);
    Journaux->Entrees.clear();
    EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Endommage);
    EXPECT_EQ(Serveurs().size(), c.entreesGardees);
    EXPECT_EQ(Client->PortUdpServeur(), QStringLiteral("55000"));
    EXPECT_FALSE(QFileInfo::exists(Chemin()));
    ASSERT_EQ(MisDeCote(), QStringList{QStringLiteral("Client.cfg.corrompu-20261217-213005")});
    QFile garde(Dossier.filePath(MisDeCote().front()));
    ASSERT_TRUE(garde.open(QIODevice::ReadOnly));
    EXPECT_EQ(garde.readAll(), abime);
    EXPECT_EQ(Journaux->EntreesDeTitre(LoadResString(ParametresClient_RS_FichierEndommage)).size(), 1u);
  }
}

TEST_F(ParametresClient, UnLienEndommageNEstRetireQueCommeLien) {
  const QString cible = Dossier.filePath(QStringLiteral("ailleurs.bin"));
  {
    QFile f(cible);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFE\xFF\x15", 3);
  }
  ASSERT_TRUE(QFile::link(cible, Chemin()));
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Endommage);
  EXPECT_FALSE(QFileInfo(Chemin()).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(cible)) << "what the link pointed at stays";
  EXPECT_TRUE(MisDeCote().isEmpty());
}

TEST_F(ParametresClient, UneCleEnDoubleALaLectureEstSautee) {
  ServeursIP()->Creer(TypeServeursIP::De(false, 0, QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("x")));
  ASSERT_TRUE(EcrireParametresClient(Client.get(), Chemin()));
  QByteArray o = Octets();
  o.replace(1093, 4, QByteArray("\x02\x00\x00\x00", 4));
  QByteArray copie = o.mid(1097, 300);
  copie.replace(8, 4, QByteArray("\x01\x00" "A\x00", 4));  // "A": the same key without regard to case
  o += copie;
  EcrireFichier(o);
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Lu);
  EXPECT_EQ(Serveurs().size(), 1u);
}

TEST_F(ParametresClient, SansFichierLesValeursDuRegistreSontImportees) {
  EcrireValeurClient(QStringLiteral("Serveur 1 AdresseIP"), QStringLiteral("192.0.2.7"));
  EcrireValeurClient(QStringLiteral("Serveur 1 PortTCP"), QStringLiteral("49302"));
  EcrireValeurClient(QStringLiteral("Serveur 1 Desc"), QStringLiteral("Administration"));
  EcrireValeurClient(QStringLiteral("Parametres Ip Local Fixe"), QStringLiteral("192.0.2.1"));
  EcrireValeurClient(QStringLiteral("Serveur Etab2 AdresseIP"), QStringLiteral("etab2.example"));
  EcrireValeurClient(QStringLiteral("Serveur Etab2 PortTCP"), QStringLiteral("49303"));
  EcrireValeurClient(QStringLiteral("Port UDP Envoi"), QStringLiteral("55077"));
  Client->DefinirPortUdpServeur(QStringLiteral("55123"));
  Client->SetModeConnexionTcp(1);
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Absent);
  EXPECT_EQ(Serveurs(), (std::vector<TServeur>{
                            {false, 0, QStringLiteral("192.0.2.7"), QStringLiteral("49302"), QStringLiteral("Administration")},
                            {true, 1, QString(), QString(), QString()},
                            {true, 2, QStringLiteral("etab2.example"), QStringLiteral("49303"), QStringLiteral("etab2.example")}}));
  EXPECT_EQ(Client->PortUdpServeur(), QStringLiteral("55077"));
  EXPECT_EQ(Client->GetModeConnexionTcp(), 0) << "the ports went back to their first values";
  EXPECT_FALSE(QFileInfo::exists(Chemin())) << "reading writes nothing";
}

TEST_F(ParametresClient, SansFichierNiServeurLePosteLocalFixeEstAjoute) {
  EcrireValeurClient(QStringLiteral("Parametres Ip Local Fixe"), QStringLiteral("192.0.2.1"));
  EXPECT_EQ(LireParametresClient(Client.get(), Chemin()), TypeLectureParametresClient::Absent);
  const std::vector<TServeur> s = Serveurs();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (TServeur{false, 0, QStringLiteral("192.0.2.1"), QStringLiteral("49300"), QStringLiteral("Serveur local")}));
  EXPECT_EQ(Client->PortUdpServeur(), QStringLiteral("55000"));
}

TEST_F(ParametresClient, UnFichierQuOnNePeutCreerEstJournalise) {
  const QString fichier = Dossier.filePath(QStringLiteral("pas-un-dossier"));
  {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(EcrireParametresClient(Client.get(), fichier + QStringLiteral("/Client.cfg")));
  EXPECT_EQ(Journaux->EntreesDeTitre(LoadResString(ParametresClient_RS_EcritureImpossible)).size(), 1u);
}

TEST_F(ParametresClient, LesEntreesDesEtablissementsExterieurs) {
  TXiServeursIP& liste = *ServeursIP();
  EXPECT_FALSE(liste.ChercherEtablissement(1));
  EXPECT_TRUE(liste.EcrireEtablissement(1, QStringLiteral("un"), QStringLiteral("1"), QStringLiteral("Un")));
  EXPECT_TRUE(liste.EcrireEtablissement(1, QStringLiteral("uno"), QStringLiteral("2"), QStringLiteral("Uno")));
  EXPECT_TRUE(liste.EcrireEtablissement(2, QStringLiteral("deux"), QStringLiteral("3"), QStringLiteral("Deux")));
  ASSERT_TRUE(liste.ChercherEtablissement(1));
  EXPECT_EQ(liste.Courant()->Contenu.NomMachine.VersString(), QStringLiteral("uno"));
  EXPECT_EQ(liste.NbArticles(), 2u);
  liste.Creer(TypeServeursIP::De(false, 0, QStringLiteral("z"), QStringLiteral("1"), QString()));
  EXPECT_EQ(liste.NumerosEtablissement().size(), 1u);
  EXPECT_EQ(liste.Creer(TypeServeursIP::De(false, 0, QStringLiteral("Z"), QStringLiteral("1"), QString())), 0u)
      << "the same address and port";
}

}  // namespace
