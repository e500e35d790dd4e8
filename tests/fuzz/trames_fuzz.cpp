// The whole receive loop (TraiterBuffer) over an arbitrary received byte stream, in plain and
// ciphered receive modes, with handlers that do the work the transports' own do: host records
// converted and their texts read, host requests answered (the answer read back), disconnection
// notices, text messages and the carriers' headers read.
//
// Every message a handler received is then written again as a frame, and the stream of those
// frames received by a fresh transport: it must dispatch the same messages (order, addressee,
// payload), and each frame read back must write the same bytes again.
//
// Input: one byte (bit 0: ciphered receive mode), then the received bytes.
#include <netinet/in.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzCommun.h"
#include "communication/frames/BufferDynamique.h"
#include "communication/transport/CommunicationIp.h"
#include "communication/transport/EnregistrementsReseau.h"

namespace {

struct TMessageTraite {
  uint32_t OrdreId;
  int32_t Ident;
  uint8_t Genre;
  QByteArray Parametre;
  bool operator==(const TMessageTraite&) const = default;
};

[[noreturn]] void Echec(const char* raison) {
  std::fprintf(stderr, "trames_fuzz: %s\n", raison);
  std::abort();
}

// Reads a record's texts; a text whose stored length exceeds its field raises, as a handler's
// failure (ExecuterTraitement turns it into a false result).
qsizetype LireTextes(const TypeEnvoiHostServeur& h) {
  return h.NomFichier.VersString().size() + h.Host.VersString().size() +
         h.VersionBase.NomApplication.VersString().size() + h.IdentifiantBase.VersString().size();
}

// The transport without a network: what it would send is read back and dropped.
class TCommunicationFuzz : public TCommunicationIp {
 public:
  TCommunicationFuzz() {
    Proto = TypeDefinitionProtocole::TCP;
    NomApplication.DepuisString(QStringLiteral("FUZZ"));
    RemplirHostServeur = [](TCommunicationIp*, int32_t aIdent, TypeEnvoiHostServeur& aHost) {
      aHost.NomFichier.DepuisString(QStringLiteral("base-%1.vel").arg(aIdent));
      aHost.PortTCP = 49300;
      aHost.IdentProfilServeur = static_cast<uint32_t>(aIdent);
    };
    SurReceptionHostServeur = [this](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur& aHost) {
      Travail += LireTextes(aHost);
      return true;
    };
    SurReceptionHostClient = [this](TCommunicationIp*, int32_t, const TypeEnvoiHostClient& aHost) {
      Travail += aHost.Host.VersString().size() + aHost.Version.NomApplication.VersString().size();
    };
    SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in&, const QString&, const QString& aRaison) {
      Travail += aRaison.size();
    };
    TableOrdres().EnregistrerOrdre(CM_ENVOYER_MESSAGE, Noter([this](const uint8_t* p, uint32_t n) {
                                     TypeMessageStr m;
                                     if (!LireEnregistrement(p, n, m))
                                       Echec("a text message of a wrong length was dispatched");
                                     Travail += m.Msg.VersString().size() + static_cast<int32_t>(m.Emetteur);
                                     return true;
                                   }));
    TableOrdres().EnregistrerOrdre(CM_ENVOYER_OrdreReseau, Noter([this](const uint8_t* p, uint32_t n) {
                                     TypeEnteteEnvoiOrdreReseau e;
                                     if (n < sizeof e)
                                       Echec("a carrier shorter than its header was dispatched");
                                     std::memcpy(&e, p, sizeof e);
                                     if (e.TailleDonnees > n - sizeof e)
                                       return true;  // announces more than it holds
                                     Travail += ChaineCourteVersString(
                                                    reinterpret_cast<const uint8_t*>(&e) +
                                                        offsetof(TypeEnteteEnvoiOrdreReseau, NomClasse),
                                                    TypeChaineCourte128::Capacite)
                                                    .size();
                                     return true;
                                   }));
    TableOrdres().EnregistrerOrdre(CM_REPONDRE_OrdreReseau, Noter([this](const uint8_t* p, uint32_t n) {
                                     TypeEnteteReponseOrdreReseau e;
                                     if (n < sizeof e)
                                       Echec("an answer carrier shorter than its header was dispatched");
                                     std::memcpy(&e, p, sizeof e);
                                     Travail += e.TailleDonnees > n - sizeof e ? 0 : 1;
                                     return true;
                                   }));
    Activer(true);
  }

  std::vector<TMessageTraite> Traites;
  qsizetype Travail = 0;

 protected:
  void EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) override {
    // The answer to a host request: a plain frame holding the 402-byte server record.
    const TypeMessageRecu m =
        LireCorpsClair(aTrame.constData() + TailleEnteteTrame, aTrame.size() - TailleEnteteTrame);
    if (m.OrdreId == CM_ENVOYER_HOST) {
      if (m.Parametre.size() != static_cast<qsizetype>(sizeof(TypeEnvoiHostServeur)) ||
          m.Infos.IdentConnexion != aDestinataire.IdentConnexion)
        Echec("the host record sent does not read back");
      const TypeEnvoiHostServeur h =
          ConvertirHostServeur(reinterpret_cast<const uint8_t*>(m.Parametre.constData()), 402);
      if (h.IdentProfilServeur != static_cast<uint32_t>(aDestinataire.IdentConnexion))
        Echec("the host record sent does not read back");
    }
  }
  bool TraiterEnvoyerHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override {
    Noter(aInfos, aOrdreId, aParametre, aTaille);
    if (aTaille == sizeof(TypeEnvoiHostClient) || aTaille == 53) {
      SignalerReceptionHostClient(aInfos.IdentConnexion, ConvertirHostClient(aParametre, aTaille));
      return true;
    }
    return SignalerReceptionHostServeur(aInfos.IdentConnexion, ConvertirHostServeur(aParametre, aTaille));
  }
  bool TraiterDemanderHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                           const uint8_t* aParametre, uint32_t aTaille) override {
    Noter(aInfos, aOrdreId, aParametre, aTaille);
    EnvoyerHostServeur({aInfos.IdentConnexion, GE_Unique});
    return true;
  }
  bool TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t aOrdreId,
                          const uint8_t* aParametre, uint32_t aTaille) override {
    Noter(aInfos, aOrdreId, aParametre, aTaille);
    TypeMessageDeconnexion avis;
    if (!LireEnregistrement(aParametre, aTaille, avis)) Echec("a notice of a wrong length was dispatched");
    Travail += avis.Raison + (avis.ParametreDateTime() > 0 ? 1 : 0);
    return false;  // the peer leaves: stop decoding for this receive event
  }

 private:
  void Noter(const TypeInfosEchange& aInfos, uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille) {
    Traites.push_back({aOrdreId, aInfos.IdentConnexion, aInfos.Genre,
                       QByteArray(reinterpret_cast<const char*>(aParametre), aTaille)});
  }
  template <class F>
  TypeTraitementOrdre Noter(F aTravail) {
    return [this, aTravail](const sockaddr_in&, const TypeInfosEchange& i, uint32_t o, const uint8_t* p,
                            uint32_t n) {
      Noter(i, o, p, n);
      return aTravail(p, n);
    };
  }
};

// Receive events until the buffer is used up or no longer moves (an incomplete frame).
void Recevoir(TCommunicationFuzz& aTransport, const QByteArray& aOctets, const TypeFluxDonnees& aFlux) {
  const std::unique_ptr<TBufferDynamique, void (*)(TBufferDynamique*)> tampon(
      new TBufferDynamique(), [](TBufferDynamique* b) { b->ReleaseRef(); });
  if (!aOctets.isEmpty() && !tampon->Put(aOctets.constData(), static_cast<int>(aOctets.size()))) return;
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int n = 0; n < 1024 && tampon->GetSize() > 0; ++n) {
    const int64_t avant = tampon->GetSize();
    aTransport.TraiterBuffer(*tampon, adresse, QStringLiteral("fuzz"), aFlux);
    if (tampon->GetSize() == avant) break;
  }
}

QByteArray TrameClaire(const TMessageTraite& m) {
  return ConstruireTrameClaire(
      ConstruireMessage(VersionMessage, m.OrdreId, {m.Ident, static_cast<TypeGenreEchange>(m.Genre)},
                        m.Parametre.constData(), static_cast<uint32_t>(m.Parametre.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  static const bool pauseRemplacee = [] {
    TCommunicationIp::DefinirPause([](int) {});
    return true;
  }();
  (void)pauseRemplacee;
  TypeFluxDonnees flux;
  if (donnees[0] & 1) flux = {MF_Chiffre, QString::fromUtf8(CleSessionFuzz)};

  TCommunicationFuzz premier;
  Recevoir(premier, OctetsFuzz(donnees + 1, taille - 1), flux);

  // What was dispatched, written again, received again.
  QByteArray ecrits;
  for (const TMessageTraite& m : premier.Traites) {
    const QByteArray une = TrameClaire(m);
    const TypeMessageRecu relu = LireCorpsClair(une.constData() + TailleEnteteTrame,
                                                une.size() - TailleEnteteTrame, &premier.TableOrdres());
    const TMessageTraite m2{relu.OrdreId, relu.Infos.IdentConnexion, relu.Infos.Genre, relu.Parametre};
    if (!(m2 == m) || relu.TailleParametre != static_cast<uint32_t>(m.Parametre.size()))
      Echec("a frame written does not read back");
    if (TrameClaire(m2) != une) Echec("a frame read back does not write the same bytes");
    ecrits += TCommunicationIp::ChiffrerTrame(une, flux);
  }
  TCommunicationFuzz second;
  Recevoir(second, ecrits, flux);
  if (second.Traites != premier.Traites) Echec("the frames written are not dispatched as the first ones");
  return 0;
}
