// Writes the seed corpus of the fuzz targets with the program's own writers:
//   fuzz_corpus <folder>   creates <folder>/<target>/<sample> for the binary targets.
// The XML and settings seeds are small files kept in tests/fuzz/corpus/.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <vector>

#include "FuzzCommun.h"
#include "communication/Chiffreurs.h"
#include "communication/CommunicationIp.h"
#include "communication/EnregistrementsReseau.h"
#include "objectmodel/BinaryFormatter.h"
#include "objectmodel/Erreur.h"
#include "objectmodel/Resultat.h"
#include "support/Registrations.h"

namespace {

using TEcriture = std::function<void(TBinaryFormatter&)>;

bool Enregistrer(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
}

// The first byte of a binary sample chooses the formatter (bit 0) and the read (bits 2-4).
QByteArray Echantillon(uint8_t choix, const TEcriture& ecrire) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  std::unique_ptr<TBinaryFormatter> f;
  if (choix & 1)
    f = std::unique_ptr<TBinaryFormatterWithSize>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, &flux, true));
  else
    f = std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(&flux));
  ecrire(*f);
  return QByteArray(1, static_cast<char>(choix)) + flux.data();
}

IPtr<IErreur> Arbre() {
  IPtr<IErreur> a(Creer<TErreur>(QStringLiteral("Échec de la connexion")));
  IPtr<IResultat> b(Creer<TResultat>());
  b->AjouterSousResultat(IPtr<IErreur>(Creer<TErreur>(QStringLiteral("délai dépassé"))).get());
  b->AjouterSousResultat(IPtr<IResultat>(Creer<TErreurAnnulation>(QStringLiteral("annulé"))).get());
  a->AjouterSousResultat(b.get());
  return a;
}

TEcriture Objet(std::function<IPtr<IInterface>()> creer) {
  return [creer](TBinaryFormatter& f) { f.EcrireObjet(creer().get(), TFSComplet::Classe()); };
}

// The values binaryformatter_fuzz reads by type descriptor, element by element: bytes {1, 2, 3},
// texts {"a", ""}, arrays {{7}, {}}, enumerations {1}, Int64 {-2}, the set {0, 2}, the
// enumeration 2.
void EcrireValeurs(TBinaryFormatter& f) {
  f.EcrireInteger(3);
  for (uint8_t o : {1, 2, 3}) f.EcrireByte(o);
  f.EcrireInteger(2);
  f.EcrireString(QStringLiteral("a"));
  f.EcrireString(QString());
  f.EcrireInteger(2);
  f.EcrireInteger(1);
  f.EcrireByte(7);
  f.EcrireInteger(0);
  f.EcrireInteger(1);
  f.EcrireLongWord(1);
  f.EcrireInteger(1);
  f.EcrireInt64(-2);
  f.EcrireByte(0b101);
  f.EcrireLongWord(2);
}

void EcrireSimples(TBinaryFormatter& f) {
  f.EcrireBool(true);
  f.EcrireChar(QChar(u'é'));
  f.EcrireLongInt(-7);
  f.EcrireInt64(1LL << 40);
  f.EcrireExtended(TExtended{});
  f.EcrireGUID(TGUID{});
  f.EcrireString(QStringLiteral("relais"));
  f.EcrireTClass(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_corpus <folder>\n");
    return 2;
  }
  EnregistrerBibliotheques();
  const QDir racine(QString::fromLocal8Bit(argv[1]));

  const std::vector<std::pair<const char*, TEcriture>> objets = {
      {"nil", Objet([] { return IPtr<IInterface>(); })},
      {"erreur", Objet([] { return IPtr<IInterface>(Arbre()); })},
      {"resultat", Objet([] { return IPtr<IInterface>(Creer<TResultat>()); })},
      {"annulation", Objet([] { return IPtr<IInterface>(Creer<TErreurAnnulation>(QStringLiteral("stop"))); })},
      {"exception",
       [](TBinaryFormatter& f) {
         EResultat e{IPtr<IResultat>(Arbre())};
         f.EcrireObjetInstance(static_cast<IFSComplet*>(&e), TFSComplet::Classe());
       }},
      {"exception_simple",
       [](TBinaryFormatter& f) {
         EExceptionSerialisable e(QStringLiteral("Accès refusé"));
         f.EcrireObjetInstance(static_cast<IFSComplet*>(&e), TFSComplet::Classe());
       }},
  };
  int ecrits = 0;
  auto ecrire = [&](const QString& cible, const QString& nom, const QByteArray& octets) {
    if (!racine.mkpath(cible) || !Enregistrer(racine.filePath(cible + u'/' + nom), octets)) {
      std::fprintf(stderr, "fuzz_corpus: cannot write %s/%s\n", qPrintable(cible), qPrintable(nom));
      std::exit(1);
    }
    ++ecrits;
  };
  for (uint8_t avecTaille = 0; avecTaille < 2; ++avecTaille) {
    const QString suffixe = avecTaille ? QStringLiteral("_taille") : QString();
    for (const auto& [nom, ecriture] : objets) {
      const QString n = QString::fromLatin1(nom) + suffixe;
      ecrire(QStringLiteral("resultat_fuzz"), n, Echantillon(avecTaille, ecriture));
      ecrire(QStringLiteral("binaryformatter_fuzz"), n, Echantillon(avecTaille, ecriture));  // objects
      ecrire(QStringLiteral("binaryformatter_fuzz"), n + QStringLiteral("_instance"),
             Echantillon(avecTaille | (1 << 2), ecriture));
    }
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("valeurs") + suffixe,
           Echantillon(avecTaille | (2 << 2), EcrireValeurs));
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("simples") + suffixe,
           Echantillon(avecTaille | (3 << 2), EcrireSimples));
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("flux") + suffixe,
           Echantillon(avecTaille | (4 << 2), [](TBinaryFormatter& f) {
             QByteArray contenu("contenu du flux");
             QBuffer b(&contenu);
             b.open(QIODevice::ReadOnly);
             f.EcrireFlux(&b);
           }));
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("blocs") + suffixe,
           Echantillon(avecTaille | (5 << 2), [](TBinaryFormatter& f) {
             f.DebutEcritureBloc(QStringLiteral("O"));
             f.EcrireObjet(Arbre().get(), TFSComplet::Classe());
             f.FinEcritureBloc();
             f.DebutEcritureBloc(QStringLiteral("V"));
             EcrireValeurs(f);
             f.DebutEcritureBloc(QStringLiteral("I"));
             EcrireSimples(f);
             f.FinEcritureBloc();
             f.FinEcritureBloc();
           }));
  }
  // Frames: one byte for the receive mode (bit 0: ciphered), then frames as they arrive.
  const TypeFluxDonnees chiffre{MF_Chiffre, QString::fromUtf8(CleSessionFuzz)};
  TypeEnvoiHostClient hostClient{};
  hostClient.Host.DepuisString(QStringLiteral("poste-12"));
  TypeEnvoiHostServeur hostServeur{};
  hostServeur.Host.DepuisString(QStringLiteral("serveur"));
  hostServeur.NomFichier.DepuisString(QStringLiteral("base.vel"));
  TypeMessageDeconnexion deconnexion{};
  deconnexion.Raison = 8;
  deconnexion.DefinirParametre(0.5);
  const TypeInfosEchange infos{7, GE_Unique};
  const std::vector<std::pair<const char*, QByteArray>> messages = {
      {"vivant", ConstruireMessage(VersionMessage, 0, infos, nullptr, 0)},
      {"demande_host", ConstruireMessage(VersionMessage, CM_DEMANDER_HOST, infos, nullptr, 0)},
      {"host_client",
       ConstruireMessage(VersionMessage, CM_ENVOYER_HOST, infos, &hostClient, sizeof hostClient)},
      {"host_serveur",
       ConstruireMessage(VersionMessage, CM_ENVOYER_HOST, infos, &hostServeur, sizeof hostServeur)},
      {"deconnexion",
       ConstruireMessage(VersionMessage, CM_DECONNEXION, infos, &deconnexion, sizeof deconnexion)},
  };
  QByteArray toutes;
  for (const auto& [nom, message] : messages) {
    const QByteArray trame = ConstruireTrameClaire(message);
    toutes += trame;
    ecrire(QStringLiteral("trames_fuzz"), QString::fromLatin1(nom), QByteArray(1, '\0') + trame);
    const QByteArray chiffree = TCommunicationIp::ChiffrerTrame(trame, chiffre);
    ecrire(QStringLiteral("trames_fuzz"), QString::fromLatin1(nom) + QStringLiteral("_chiffre"),
           QByteArray(1, '\1') + chiffree);
    ecrire(QStringLiteral("chiffre_fuzz"), QString::fromLatin1(nom),
           chiffree.mid(TailleEnteteTrame));  // the body of a format-2 frame: one cipher block
  }
  ecrire(QStringLiteral("trames_fuzz"), QStringLiteral("toutes"), QByteArray(1, '\0') + toutes);
  ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("client"), OctetsDe(hostClient));
  ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("client_ancien"), OctetsDe(hostClient).left(53));
  ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("serveur"), OctetsDe(hostServeur));
  for (int n : {361, 360, 109, 108})
    ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("serveur_%1").arg(n), OctetsDe(hostServeur).left(n));

  std::printf("fuzz_corpus: %d samples\n", ecrits);
  return 0;
}
