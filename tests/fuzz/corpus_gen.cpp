// Writes the seed corpus of the fuzz targets with the program's own writers:
//   fuzz_corpus <folder>   creates <folder>/<target>/<sample> for the binary targets.
// The XML and settings seeds are small files kept in tests/fuzz/corpus/.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QtEndian>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <memory>
#include <functional>
#include <vector>

#include "BaseUtilisateursFuzz.h"
#include "FuzzCommun.h"
#include "ObjetParametresFuzz.h"
#include "bases/CommandeModificationArticle.h"
#include "communication/security/ChargesConnexion.h"
#include "communication/frames/Chiffreurs.h"
#include "communication/transport/CommunicationIp.h"
#include "communication/frames/CryptageInternet.h"
#include "communication/transport/EnregistrementsReseau.h"
#include "communication/security/ParametreSecuriteClientServeur.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "objectmodel/values/Resultat.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"
#include "objectmodel/serialisation/Serializable.h"
#include "objectmodel/orders/ServiceGestionProxies.h"
#include "support/BaseFichierFausse.h"
#include "support/BaseNetXiEssai.h"
#include "support/ClesConnexion.h"
#include "support/ModuleRcc.h"
#include "support/Registrations.h"
#include "ui/skin/FichierSkin.h"
#include "ui/skin/SkinDefaut.h"

namespace {

using TEcriture = std::function<void(TBinaryFormatter&)>;

// Succeeds only if the file opens and the count written equals the size of the data, so a short
// write counts as a failure. An older sample of the same name is replaced, not appended to.
bool Enregistrer(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size();
}

// The first byte of a binary sample chooses the formatter (bit 0) and the read (bits 2-4).
QByteArray Echantillon(uint8_t choix, const TEcriture& ecrire) {
  // The buffer is declared before the formatter that writes into it, so it is destroyed after it.
  // The formatter keeps this address for as long as it exists.
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  std::unique_ptr<TBinaryFormatter> f;
  // Only bit 0 is examined here; the other bits go into the sample untouched, and each target
  // gives them its own meaning. With a choice of 9, that is 1 | (2 << 2), the formatter with sizes
  // is used and the target sees read 2.
  if (choix & 1)
    f = std::unique_ptr<TBinaryFormatterWithSize>(Creer<TBinaryFormatterWithSize>(QStringConverter::Utf8, nullptr, false, &flux, true));
  else
    f = std::unique_ptr<TBinaryFormatter>(Creer<TBinaryFormatter>(&flux));
  ecrire(*f);
  // The bytes are taken while the formatter is still alive, so a writer must have put everything
  // into the buffer by the time it returns. The choice byte is put in front afterwards and is not
  // part of what the formatter wrote.
  return QByteArray(1, static_cast<char>(choix)) + flux.data();
}

// Builds a three-level tree: an error at the root, a plain result under it, and under that an
// error and a cancellation. Seeds that use it therefore cover nested results, several classes and
// accented texts at once.
IPtr<IErreur> Arbre() {
  IPtr<IErreur> a(Creer<TErreur>(QStringLiteral("Échec de la connexion")));
  IPtr<IResultat> b(Creer<TResultat>());
  // Both leaves are passed through temporaries that release their reference at the end of the
  // statement, so the tree relies on the parent holding a reference of its own.
  b->AjouterSousResultat(IPtr<IErreur>(Creer<TErreur>(QStringLiteral("délai dépassé"))).get());
  b->AjouterSousResultat(IPtr<IResultat>(Creer<TErreurAnnulation>(QStringLiteral("annulé"))).get());
  a->AjouterSousResultat(b.get());
  return a;
}

// Wraps a factory as a writer. The factory is captured by value because the returned function
// outlives this call, and it runs at each write, so no object is shared between two samples. The
// temporary it returns lives until EcrireObjet has finished. A factory giving an empty pointer
// writes a null object.
TEcriture Objet(std::function<IPtr<IInterface>()> creer) {
  return [creer](TBinaryFormatter& f) { f.EcrireObjet(creer().get(), TFSComplet::Classe()); };
}

// The values binaryformatter_fuzz reads by type descriptor, element by element: bytes {1, 2, 3},
// texts {"a", ""}, arrays {{7}, {}}, enumerations {1}, Int64 {-2}, the set {0, 2}, the
// enumeration 2.
void EcrireValeurs(TBinaryFormatter& f) {
  // Arrays are written as a count followed by their elements, with nothing to mark their type, so
  // the order and widths here must stay in step with the descriptors the target reads by. A value
  // added, dropped or moved shifts everything after it.
  f.EcrireInteger(3);
  for (uint8_t o : {1, 2, 3}) f.EcrireByte(o);
  f.EcrireInteger(2);
  f.EcrireString(QStringLiteral("a"));
  f.EcrireString(QString());
  // The array of arrays: 2 is the outer count, then 1 and the byte 7 for the first inner array,
  // then 0 for the empty second one, which has no element bytes.
  f.EcrireInteger(2);
  f.EcrireInteger(1);
  f.EcrireByte(7);
  f.EcrireInteger(0);
  f.EcrireInteger(1);
  f.EcrireLongWord(1);
  f.EcrireInteger(1);
  f.EcrireInt64(-2);
  // A set is one byte with one bit for each member: 0b101 has bits 0 and 2, hence {0, 2}. The
  // enumeration after it takes a full 32-bit word and, unlike the arrays, has no count.
  f.EcrireByte(0b101);
  f.EcrireLongWord(2);
}

// One value of each simple kind, in a fixed order with no tags between them. The values are picked
// to show truncation or sign errors: a non-ASCII character, a negative integer, and 1 << 40, which
// does not fit in 32 bits. The last one is a null class.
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

// parametres_types_fuzz: every reader in both forms and both formatters, a value in each.
template <class Ecrire>
void EcrireGrainesParametres(Ecrire&& ecrire) {
  TParametreDomaine::DeclarerMetaInfoClasse();
  TObjetParametresFuzz::DeclarerMetaInfoClasse();
  IPtr<TObjetParametresFuzz> objet(Creer<TObjetParametresFuzz>());
  // The index and the class each value is cast to below must agree with the order of the
  // properties in TObjetParametresFuzz. A mismatch makes dynamic_cast give null, and the result is
  // used without a test. Indices 0 to 11 are all given a value.
  auto valeur = [&](int i) { return objet->Parametre(i); };
  dynamic_cast<TParametreString*>(valeur(0))->SetValeur(QStringLiteral("Relais é"));
  dynamic_cast<TParametreCardinal*>(valeur(1))->SetValeur(49400);
  dynamic_cast<TParametreInteger*>(valeur(2))->SetValeur(-7);
  dynamic_cast<TParametreInt64*>(valeur(3))->SetValeur(int64_t{1} << 40);
  dynamic_cast<TParametreBooleen*>(valeur(4))->SetValeur(true);
  dynamic_cast<TParametreSingle*>(valeur(5))->SetValeur(1.25f);
  dynamic_cast<TParametreReal*>(valeur(6))->SetValeur(-3.5);
  dynamic_cast<TParametreDateTime*>(valeur(7))->SetValeur(46000.25);
  dynamic_cast<TParametreObject*>(valeur(8))->SetValeur(IPtr<IInterface>(Arbre()));
  dynamic_cast<TParametreDuree*>(valeur(10))->SetValeur(TypeDuree::De(1.5));
  dynamic_cast<TParametreDomaine*>(valeur(11))->SetValeur(TypeDomaine::DepuisListe({1, 2, 3, 40}));
  // This inner parameter is used twice: as the value of interface property 9 and, further down, as
  // the comparison parameter of the array. A change to its value changes the samples of both.
  IPtr<TParametreCardinal> interieur(Creer<TParametreCardinal>(QStringLiteral("X"), true));
  interieur->SetValeur(7);
  dynamic_cast<TParametreInterface*>(valeur(9))->SetValeur(
      IPtr<IInterface>(static_cast<IFSComplet*>(interieur.get())));

  // The array: always sorted, with a comparison parameter.
  const IPtr<TArrayOfString> tableau(Creer<TArrayOfString>(true));  // freed with its last reference
  // The sort flag and the comparison parameter are set before the first Ajouter, so each string is
  // added under them. The texts are given out of order and include an empty one, an accented one
  // and two that differ only in case.
  tableau->SetTaille(4);
  tableau->SetIncrementTaille(2);
  tableau->SetToujoursTrie(true);
  tableau->SetParamComparaison(static_cast<IFSComplet*>(interieur.get()));
  for (const char* texte : {"élève", "classe", "", "Classe"}) tableau->Ajouter(QString::fromUtf8(texte));

  // Reader i of the kinds reads property value j of the same class.
  const int proprieteDuLecteur[] = {4, 1, 7, 3, 2, 6, 0, 9, 8, 5, 10, 11};
  // Three kinds of reader share this loop: the last number takes the whole object,
  // KLecteurArrayFuzz takes the array, and the others go through the table, so their numbers must
  // stay below its 12 entries. Reader 2, for example, maps to property 7, the date and time.
  for (int lecteur = 0; lecteur < KNombreLecteursParametresFuzz; ++lecteur)
    for (uint8_t choix = 0; choix < 4; ++choix) {
      // Bit 1 of the choice selects the form (elements or complete) and bit 0 the formatter, so
      // the four choices cover each pairing once.
      const bool elements = (choix & 2) != 0;
      TClasseFormat format =
          elements ? static_cast<TClasseFormat>(TFSElements::Classe()) : TFSComplet::Classe();
      // The reader number sits above the two choice bits: reader 5 with choice 3 gives (5 << 2) |
      // 3 = 23. The byte can hold reader numbers up to 63; beyond that the cast would drop the
      // high bits.
      const uint8_t premier = static_cast<uint8_t>((lecteur << 2) | choix);
      // The whole object goes through EcrireObjet, as an object reference. The array and the
      // single parameters are serialised directly by the format, without that wrapping, so the
      // target has to read the two cases differently.
      const QByteArray octets = Echantillon(premier, [&](TBinaryFormatter& f) {
        if (lecteur == KNombreLecteursParametresFuzz - 1)
          f.EcrireObjet(static_cast<IFSComplet*>(objet.get()), format);
        else if (lecteur == KLecteurArrayFuzz)
          format.Serialiser(static_cast<IFSComplet*>(tableau.get()), &f);
        else
          format.Serialiser(static_cast<IFSComplet*>(valeur(proprieteDuLecteur[lecteur])), &f);
      });
      ecrire(QStringLiteral("parametres_types_fuzz"), QStringLiteral("lecteur%1_%2").arg(lecteur).arg(choix),
             octets);
    }
}

// infoparametre_fuzz: one description of each serialiser kind, alone and all in one list.
template <class Ecrire>
void EcrireGrainesDescriptions(Ecrire&& ecrire) {
  using S = IPtr<ISerialisateurParametre>;
  // Shorthand for one description. The same text is passed for both name arguments, and the
  // serialiser is moved in, so a serialiser belongs to the one description it was made for.
  const auto info = [](const char* nom, int32_t decalage, uint8_t mode, S s) {
    return ::Creer<TInfoParametreServiceInvocable>(QString::fromLatin1(nom), QString::fromLatin1(nom), decalage, mode,
                                              std::move(s));
  };
  // Makes a new field list and a new record serialiser at each call, so the record written alone
  // and the one inside the open array share nothing. The second field starts at 8, not 4, to keep
  // the QString aligned; with the 24-byte QString of 64-bit Qt 6 the record is 32 bytes long.
  const auto record = [&] {
    auto* champs = ::Creer<TListeInfoParametresServiceInvocable>();
    champs->Ajouter(info("Code", 0, 0, TSerialisateurParametreRaw::Creer(4)));
    champs->Ajouter(info("Nom", 8, 0, S(::Creer<TSerialisateurParametreString>())));
    return TSerialisateurParametreRecord::Creer(8 + sizeof(QString), champs);
  };
  // A record with a single object pointer at offset 0, hence a size of one pointer.
  const auto recordObjet = [&] {
    auto* champs = ::Creer<TListeInfoParametresServiceInvocable>();
    champs->Ajouter(info("Objet", 0, 0, S(::Creer<TSerialisateurParametreObject>())));
    return TSerialisateurParametreRecord::Creer(sizeof(void*), champs);
  };
  // The descriptions are bare pointers here: they are first written one by one, then added to the
  // list, whose Free at the end is the only release in this function. Offsets and modes are just
  // numbers to be serialised; no argument block is laid out from them.
  const std::vector<std::pair<const char*, TInfoParametreServiceInvocable*>> infos = {
      {"raw", info("A", 12, 1, TSerialisateurParametreRaw::Creer(4))},
      {"string", info("Texte", 16, 5, S(::Creer<TSerialisateurParametreString>()))},
      {"widestring", info("Large", 24, 1, S(::Creer<TSerialisateurParametreWideString>()))},
      {"interface", info("Service", 32, 3, TSerialisateurParametreInterface::Creer(IFSComplet::IID))},
      {"objet", info("Objet", 40, 7, S(::Creer<TSerialisateurParametreObject>()))},
      {"record", info("Article", 48, 5, record())},
      {"ouvert", info("Liste", 64, 1, TSerialisateurParametreTableauOuvert::Creer(info("Elements", 0, 0, record())))},
      {"dynamique", info("Tableau", 80, 6, TSerialisateurParametreTableauDynamique::Creer(
                                               info("Elements", 0, 0, TSerialisateurParametreRaw::Creer(2))))},
      {"fixe", info("Fixe", 88, 2, TSerialisateurParametreTableauTailleFixe::Creer(
                                       info("Elements", 0, 0, S(::Creer<TSerialisateurParametreString>())), 3))},
      // Objects inside a record and a fixed array: one owner each on the serving side.
      {"recordobjet", info("ArticleObjet", 96, 5, recordObjet())},
      {"fixeobjets", info("Objets", 104, 1, TSerialisateurParametreTableauTailleFixe::Creer(
                                              info("Elements", 0, 0, S(::Creer<TSerialisateurParametreObject>())), 2))},
  };
  auto* liste = ::Creer<TListeInfoParametresServiceInvocable>();
  // The loop variable is also bit 0 of the choice byte, so each description is written once by the
  // plain formatter and once by the one with sizes, the latter with a name suffix to keep the two
  // files apart.
  for (uint8_t avecTaille = 0; avecTaille < 2; ++avecTaille) {
    const QString suffixe = avecTaille ? QStringLiteral("_taille") : QString();
    for (const auto& entree : infos) {
      TInfoParametreServiceInvocable* i = entree.second;
      ecrire(QStringLiteral("infoparametre_fuzz"), QString::fromLatin1(entree.first) + suffixe,
             Echantillon(avecTaille, [i](TBinaryFormatter& f) { i->Serialiser(&f, TFSComplet::Classe()); }));
    }
  }
  // The list is filled only after the individual samples are written. From here on the
  // descriptions go with the list.
  for (const auto& entree : infos) liste->Ajouter(entree.second);
  // Bit 1 tells the target to read a list: the choice bytes are 2 and 3 here, against 0 and 1 for
  // a description alone.
  for (uint8_t avecTaille = 0; avecTaille < 2; ++avecTaille)
    ecrire(QStringLiteral("infoparametre_fuzz"), QStringLiteral("liste%1").arg(avecTaille),
           Echantillon(avecTaille | 2, [&](TBinaryFormatter& f) { liste->Serialiser(&f, TFSComplet::Classe()); }));
  // The pointers in infos must not be used after this release.
  liste->Free();
}

// proxies_fuzz: the proxy service's descriptions, its proxy as an object, and a call's bytes.
template <class Ecrire>
void EcrireGrainesProxies(Ecrire&& ecrire) {
  // The descriptions come from the real declaration of the proxy service, and the loop below asks
  // for the number of methods, so the samples follow the service when a method is added or
  // removed.
  IPtr<TProxyAutoServiceInvocable> proxy(::Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies()));
  for (uint8_t avecTaille = 0; avecTaille < 2; ++avecTaille) {
    const QString suffixe = avecTaille ? QStringLiteral("_taille") : QString();
    for (int32_t i = 0; i < proxy->NombreMethodes(); ++i)
      ecrire(QStringLiteral("proxies_fuzz"), QStringLiteral("methode%1").arg(i) + suffixe,
             Echantillon(avecTaille, [&](TBinaryFormatter& f) { proxy->InfoMethode(i).Serialiser(&f, TFSComplet::Classe()); }));
    // Bit 1 marks the proxy written as an object, as opposed to a method description.
    ecrire(QStringLiteral("proxies_fuzz"), QStringLiteral("proxy") + suffixe,
           Echantillon(avecTaille | 2, [&](TBinaryFormatter& f) {
             f.EcrireObjet(static_cast<IProxyServiceInvocable*>(proxy.get()), TFSComplet::Classe());
           }));
  }
  // These bytes are spelled out by hand and do not pass through Echantillon, so the selector is
  // part of the text and there is no variant with sizes. fromHex skips the spaces, which leaves
  // six bytes.
  ecrire(QStringLiteral("proxies_fuzz"), QStringLiteral("appel"), QByteArray::fromHex("04 03 01000000"));
}

// Requests as the senders write them: the base classes, composites (nested, with a sub-order
// expecting an answer) and exception orders.
template <class Ecrire>
void EcrireGrainesOrdres(Ecrire&& ecrire) {
  // Orders are released through Free and not with delete, so a unique_ptr needs this deleter to
  // hold one.
  struct TLibere {
    void operator()(TOrdreReseau* o) const { o->Free(); }
  };
  using TPossede = std::unique_ptr<TOrdreReseau, TLibere>;
  // Takes over the order it is given: the caller must not use or free the pointer afterwards. The
  // answer flag is set before EcrireRequete so that it is in place when the bytes are produced.
  auto graine = [&](const char* nom, TOrdreReseau* ordre, bool reponse) {
    TPossede possede(ordre);
    ordre->SetReponseAttendue(reponse);
    ecrire(QStringLiteral("ordres_fuzz"), QString::fromLatin1(nom), ReceptionOrdres::EcrireRequete(ordre));
  };
  // The orders are only written, never sent, so they are created without an interlocutor.
  graine("ordre", Creer<TOrdreReseau>(static_cast<IInterlocuteur*>(nullptr)), true);
  graine("commande", Creer<TCommandeReseau>(static_cast<IInterlocuteur*>(nullptr)), false);
  graine("notification", Creer<TNotificationReseau>(static_cast<IInterlocuteur*>(nullptr)), false);
  graine("requete", Creer<TRequeteReseau>(static_cast<IInterlocuteur*>(nullptr)), true);
  // The composite holds a command, an inner composite with one notification, and an order that
  // expects an answer. Only the outermost one is passed to graine, so the sub-orders are not
  // released separately here.
  auto* interieure = Creer<TCommandeReseauComposee>(false, nullptr);
  interieure->Ajouter(Creer<TNotificationReseau>(static_cast<IInterlocuteur*>(nullptr)));
  auto* composee = Creer<TCommandeReseauComposee>(true, nullptr);
  composee->Ajouter(Creer<TCommandeReseau>(static_cast<IInterlocuteur*>(nullptr)));
  composee->Ajouter(interieure);
  auto* avecReponse = Creer<TOrdreReseau>(static_cast<IInterlocuteur*>(nullptr));
  // The flag is set by hand because graine sets it only on the order it receives, not on the
  // orders inside.
  avecReponse->SetReponseAttendue(true);
  composee->Ajouter(avecReponse);
  graine("composee", composee, true);
  graine("composee_vide", Creer<TCommandeReseauComposee>(false, nullptr), true);
  graine("exception", Creer<TOrdreDeclencherException>(EExceptionSerialisable(QStringLiteral("Boom")), nullptr),
         true);
  graine("exception_resultat", Creer<TOrdreDeclencherException>(EResultat(IPtr<IResultat>(Arbre())), nullptr),
         true);
}


// Connection payloads as both sides write them (connexion_fuzz: a selector byte, then the
// bytes), and a client connection's first exchange (extremite_fuzz: pieces).
template <class Ecrire>
void EcrireGrainesConnexion(Ecrire&& ecrire) {
  // The payloads are ciphered under the keys of a default-built TClesConnexion, the same
  // construction connexion_fuzz uses for its own keys. A sample ciphered under other keys would
  // not decipher there.
  TClesConnexion cles;
  using namespace ChargesConnexion;
  const TypeChallenge challenge = TirerChallenge();
  std::array<uint8_t, 16> reponse{};
  // Gives the recognisable bytes A0 to AF, easy to find again in a sample or a debugger.
  for (size_t i = 0; i < reponse.size(); ++i) reponse[i] = static_cast<uint8_t>(0xA0 + i);
  const QByteArray identification =
      ReponseIdentification(ResultatIdentificationAcceptee, 0, 12, cles.Login, 0, reponse, cles.Authentification);
  const QByteArray authentification = ReponseAuthentification(ResultatAuthentificationAcceptee, 0, 12, 0,
                                                              QStringLiteral("clé de séance"), false,
                                                              cles.Authentification);
  // The target compares the session key only when exactly 122 key bytes follow the 172-byte
  // header, so the raw bytes of this structure are taken whole, unused characters included.
  const TypeChaineCourte60 cle = TypeChaineCourte60::De(QStringLiteral("clé de séance"));
  const QByteArray octetsCle(reinterpret_cast<const char*>(&cle), sizeof cle);
  const QByteArray octetsReponse(reinterpret_cast<const char*>(reponse.data()), 16);
  const QByteArray octetsChallenge(reinterpret_cast<const char*>(challenge.data()), 16);
  // Puts the selector in front. The target takes it modulo 10, so the values 0 to 9 used below
  // name its cases directly.
  const auto graine = [&](const char* nom, char selecteur, const QByteArray& octets) {
    ecrire(QStringLiteral("connexion_fuzz"), QString::fromLatin1(nom), QByteArray(1, selecteur) + octets);
  };
  graine("identification", 0, identification);
  // The target ciphers whatever follows byte 82 itself, so the answer is given in clear here: 82 +
  // 16 = 98 bytes. Leaving the ciphered part in would cipher it twice.
  graine("identification_interieure", 1, identification.left(82) + octetsReponse);
  graine("authentification", 2, authentification);
  // The cut is at 172 although the target keeps only the first 168 bytes: it replaces the next
  // four with the length of what it has ciphered, and takes the key from 172 on. Cutting at 168
  // would make it lose the first four bytes of the key.
  graine("authentification_interieure", 3, authentification.left(172) + octetsCle);
  // One mode byte and 16 challenge bytes, 17 in all, the one length for which the target expects
  // the request to be read.
  graine("demande_identification", 4, QByteArray(1, ML_ModeEnseignant) + octetsChallenge);
  // 32 + 16 = 48 bytes, the only length accepted for this block. The target then uses the first 16
  // bytes as the answer and the last 16 as the challenge.
  graine("demande_authentification", 5, QByteArray(32, '\x11') + QByteArray(16, '\x22'));
  // The login request and the login answer share selector 6, because that case passes the same
  // bytes to both readers.
  graine("login", 6, DemandeLogin(3, DemandeConsult));
  graine("reponse_login", 6, ReponseLogin(AutoriseConsult, LoginOk));
  graine("mode_exclusif", 7, ModeExclusifModifie(GP_Serveur, true, true, 0, 4));
  // The normal order, once through: a new challenge, the identification answer accepted, the
  // authentication asked for, its answer accepted. Mutations start from a sequence that goes all
  // the way.
  graine("sequence", 8, QByteArray::fromHex("00010203"));
  // The target takes bytes 0 to 15 as the challenge and bytes 16 to 31 as the answer, so the order
  // of the two halves matters.
  graine("bloc", 9, octetsChallenge + octetsReponse);

  // The peer's side of a connection: its ident, its host record, the three answers, an order
  // for interlocutor 7 and the answer to the client's pending order.
  const auto piece = [](uint8_t genre, const QByteArray& octets) {
    // A piece is a kind byte, a 16-bit length in the byte order of the machine, then the content.
    // The content must stay under 65536 bytes, or the length would wrap and no longer cover it.
    const uint16_t n = static_cast<uint16_t>(octets.size());
    return QByteArray(1, static_cast<char>(genre)) + QByteArray(reinterpret_cast<const char*>(&n), 2) + octets;
  };
  const auto message = [&](uint8_t selecteur, int32_t ident, const QByteArray& charge) {
    // A message is a piece of kind 2 whose content starts with a selector byte and a 32-bit ident.
    // With the three bytes of the piece itself, the payload begins 8 bytes in.
    return piece(2, QByteArray(1, static_cast<char>(selecteur)) +
                        QByteArray(reinterpret_cast<const char*>(&ident), 4) + charge);
  };
  struct TLibere {
    void operator()(TOrdreReseau* o) const { o->Free(); }
  };
  std::unique_ptr<TOrdreReseau, TLibere> ordre(Creer<TOrdreReseau>(static_cast<IInterlocuteur*>(nullptr)));
  ordre->SetReponseAttendue(true);
  // The request is written first because the header further down has to carry its size. The order
  // stays alive afterwards, since its answer is written from it too.
  const QByteArray requete = ReceptionOrdres::EcrireRequete(ordre.get());
  TypeEnteteEnvoiOrdreReseau entete;
  // The structure is copied byte for byte into the sample, so it is cleared first: fields left
  // unset and the unused end of the class name would otherwise hold whatever was on the stack.
  std::memset(&entete, 0, sizeof entete);
  entete.Version = 1;
  entete.IdentDestinataire = 5;
  entete.GenreDestinataire = GE_Unique;
  entete.NomClasse.DepuisString(QStringLiteral("TOrdreReseau"));
  entete.IdentifiantInterlocuteur = 7;
  // Must equal the number of bytes placed right after the header, since the request is appended
  // with no other length of its own.
  entete.TailleDonnees = static_cast<uint32_t>(requete.size());
  QString nomReponse;
  // EcrireReponse also fills in nomReponse, so it has to run before the answer header takes its
  // class name from it.
  const QByteArray reponseOrdre = ReceptionOrdres::EcrireReponse(ordre.get(), nomReponse);
  TypeEnteteReponseOrdreReseau enteteReponse;
  std::memset(&enteteReponse, 0, sizeof enteteReponse);
  enteteReponse.NomClasse.DepuisString(nomReponse);
  enteteReponse.TailleDonnees = static_cast<uint32_t>(reponseOrdre.size());
  TypeEnvoiHostServeur host;
  std::memset(&host, 0, sizeof host);
  host.NomFichier.DepuisString(QStringLiteral("base.vel"));
  QByteArray ident(8, '\0');
  // The ident announced at the start is the 5 that the messages and the order header also carry;
  // changing one means changing the others.
  ident[4] = 5;
  const QByteArray debut = message(0, 5, ident) + message(1, 5, OctetsDe(host));
  // Both answers carry their inner bytes in clear, after a byte that tells them apart. The
  // authentication answer is cut at 168 here, without the four length bytes that the
  // connexion_fuzz sample keeps. The login answer travels as an ordinary message.
  const QByteArray poignee = piece(3, QByteArray(1, 0) + identification.left(82) + octetsReponse) +
                             piece(3, QByteArray(1, 1) + authentification.left(168) + octetsCle) +
                             message(9, 5, ReponseLogin(AutoriseConsult, LoginOk));
  // In the first two messages the header is followed at once by the data whose size it states. The
  // order matters little to the writer, but each header must stay paired with its own data.
  const QByteArray ordres = message(5, 5, OctetsDe(entete) + requete) +
                            message(6, 5, OctetsDe(enteteReponse) + reponseOrdre) +
                            message(10, 5, ModeExclusifModifie(GP_Serveur, true, true, 0, 4));
  // The first byte is 0 with the handshake pieces included, and 1 in the next sample, which goes
  // straight from the host record to the orders.
  ecrire(QStringLiteral("extremite_fuzz"), QStringLiteral("clair"), QByteArray(1, 0) + debut + poignee + ordres);
  ecrire(QStringLiteral("extremite_fuzz"), QStringLiteral("chiffre"), QByteArray(1, 1) + debut + ordres);
}

}  // namespace

// Returns 2 on a wrong command line, 1 as soon as a sample cannot be written, and 0 once
// everything is on disk. The libraries are registered before any object is created or serialised.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_corpus <folder>\n");
    return 2;
  }
  EnregistrerBibliotheques();
  // The folder name arrives in the system's local encoding, so it is decoded as such; an accented
  // path would be garbled otherwise.
  const QDir racine(QString::fromLocal8Bit(argv[1]));

  // These are writers, not objects: each one runs six times below, for three samples under two
  // formatters, and has to build its object afresh every time.
  const std::vector<std::pair<const char*, TEcriture>> objets = {
      {"nil", Objet([] { return IPtr<IInterface>(); })},
      {"erreur", Objet([] { return IPtr<IInterface>(Arbre()); })},
      {"resultat", Objet([] { return IPtr<IInterface>(Creer<TResultat>()); })},
      {"annulation", Objet([] { return IPtr<IInterface>(Creer<TErreurAnnulation>(QStringLiteral("stop"))); })},
      {"exception",
       [](TBinaryFormatter& f) {
         // The braces are needed: with parentheses the line would declare a function named e
         // instead of creating the exception. The object is on the stack and is written through
         // its address, so it must outlive the call below.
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
    // mkpath also succeeds when the folder already exists, so it can run for each sample. Names
    // must be unique within a target, as a repeated one would silently overwrite the earlier file.
    if (!racine.mkpath(cible) || !Enregistrer(racine.filePath(cible + u'/' + nom), octets)) {
      std::fprintf(stderr, "fuzz_corpus: cannot write %s/%s\n", qPrintable(cible), qPrintable(nom));
      // Stops at the first failure so that an incomplete corpus is never reported as a success.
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
      // Same content as the sample above; only the selector differs, with read 1 in bits 2 and up
      // (bytes 4 and 5). The target thus goes through another way of reading the same object.
      ecrire(QStringLiteral("binaryformatter_fuzz"), n + QStringLiteral("_instance"),
             Echantillon(avecTaille | (1 << 2), ecriture));
    }
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("valeurs") + suffixe,
           Echantillon(avecTaille | (2 << 2), EcrireValeurs));
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("simples") + suffixe,
           Echantillon(avecTaille | (3 << 2), EcrireSimples));
    ecrire(QStringLiteral("binaryformatter_fuzz"), QStringLiteral("flux") + suffixe,
           Echantillon(avecTaille | (4 << 2), [](TBinaryFormatter& f) {
             // The source bytes and their buffer live only inside this call, so EcrireFlux has to
             // take the content before returning. The array is declared first because the buffer
             // refers to it.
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
  // Base files: written by the base formatter, with and without commands, in format 1.0.
  ecrire(QStringLiteral("fichierbase_fuzz"), QStringLiteral("base"), ImageBaseFausse(0));
  {
    // The user base: its streams, its file image, an old sequential file (empty sections).
    const IPtr<TGestionBaseUtilisateurs> utilisateurs = GestionBaseUtilisateursFuzz();
    // The base is filled once, before the first write; the partial stream, the full stream and the
    // file image all come from this same content.
    RemplirBaseUtilisateursFuzz(*utilisateurs->BaseXi());
    // The first byte tells the target how to read the rest: 0 for the partial stream, 1 for the
    // full one. The file image takes 2 and the old sequential file 3.
    for (const bool partiel : {true, false}) {
      QBuffer flux;
      flux.open(QIODevice::ReadWrite);
      utilisateurs->EcrireDansFlux(&flux, partiel);
      ecrire(QStringLiteral("profils_fuzz"), partiel ? QStringLiteral("flux_partiel") : QStringLiteral("flux_complet"),
             QByteArray(1, partiel ? 0 : 1) + flux.data());
    }
    QBuffer image;
    image.open(QIODevice::ReadWrite);
    IPtr<TBinaryFormatter> f(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, &image, true));
    f->Free();
    utilisateurs->NetBase()->EcrireImage(f.get());
    ecrire(QStringLiteral("profils_fuzz"), QStringLiteral("fichier"), QByteArray(1, 2) + image.data().mid(4));
    QByteArray ancien(1, 3);
    for (const uint32_t version : {4u, 2u, 2u, 1u}) {
      // Each section is three 32-bit words and a four-byte end, 16 bytes, so the sample is 1 + 4 x
      // 16 = 65 bytes long. The version is put in little-endian order whatever the machine; the
      // two zeros need no conversion.
      const uint32_t section[3] = {qToLittleEndian(version), 0, 0};
      ancien += QByteArray(reinterpret_cast<const char*>(section), sizeof section);
      ancien += QByteArray::fromHex(version == 4 || version == 1 ? "2b020000" : "9a020000");
    }
    ecrire(QStringLiteral("profils_fuzz"), QStringLiteral("ancien"), ancien);
  }
  ecrire(QStringLiteral("fichierbase_fuzz"), QStringLiteral("base_commandes"), ImageBaseFausse(3));
  ecrire(QStringLiteral("fichierbase_fuzz"), QStringLiteral("base_10"), ImageBaseFausse(1, true));
  // A network table's block: two articles, then one whose conversion failed.
  {
    // The path lies in the root, beside the target folders, so it does not mix with the samples of
    // a target. The root already exists at this point, since earlier samples created folders under
    // it.
    TBaseEssai b(racine.filePath(QStringLiteral("graine.base")));
    b.Creer(QStringLiteral("Ana"), 10);
    b.Creer(QStringLiteral("Léo"), 11);
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    TBinaryFormatter f(&flux);
    b.Table->Serialiser(&f, TFSComplet::Classe());
    // No selector byte in front: the bytes of the table are the whole sample, as are those of the
    // article below.
    ecrire(QStringLiteral("tablenetxi_fuzz"), QStringLiteral("bloc"), flux.data());
    QBuffer article;
    article.open(QIODevice::ReadWrite);
    TBinaryFormatter g(&article);
    IPtr<TArticleNetXiSerialise> a(Creer<TArticleNetXiSerialise>(b.Table, 1u));
    a->EcrireArticle(&g);
    ecrire(QStringLiteral("tablenetxi_fuzz"), QStringLiteral("article"), article.data());
  }
  // Frames: one byte for the receive mode (bit 0: ciphered), then frames as they arrive.
  const TypeFluxDonnees chiffre{MF_Chiffre, QString::fromUtf8(CleSessionFuzz)};
  // The braces zero the fields that are not set. The structure is used twice: as the body of a
  // frame here and, further down, as raw bytes for hosts_fuzz.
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
  // Collects the clear frames end to end, so that one sample holds five frames in a row and the
  // receiver has to find where each one stops.
  QByteArray toutes;
  for (const auto& [nom, message] : messages) {
    const QByteArray trame = ConstruireTrameClaire(message);
    toutes += trame;
    ecrire(QStringLiteral("trames_fuzz"), QString::fromLatin1(nom), QByteArray(1, '\0') + trame);
    // The ciphered frame is made from the complete clear frame, so the two samples of a name carry
    // the same message.
    const QByteArray chiffree = TCommunicationIp::ChiffrerTrame(trame, chiffre);
    ecrire(QStringLiteral("trames_fuzz"), QString::fromLatin1(nom) + QStringLiteral("_chiffre"),
           QByteArray(1, '\1') + chiffree);
    ecrire(QStringLiteral("chiffre_fuzz"), QString::fromLatin1(nom),
           chiffree.mid(TailleEnteteTrame));  // the body of a format-2 frame: one cipher block
    // The plain frame as clear data: ciphered and deciphered whole, then with one bit altered.
    ecrire(QStringLiteral("chiffre_fuzz"), QString::fromLatin1(nom) + QStringLiteral("_clair"),
           QByteArray(3, '\0') + trame);
    // The length is given explicitly because the prefix contains a zero byte, at which a plain C
    // string would end. Like the sample above, it has three bytes before the frame.
    ecrire(QStringLiteral("chiffre_fuzz"), QString::fromLatin1(nom) + QStringLiteral("_altere"),
           QByteArray("\x05\x30\x00", 3) + trame);
  }
  ecrire(QStringLiteral("trames_fuzz"), QStringLiteral("toutes"), QByteArray(1, '\0') + toutes);
  EcrireGrainesParametres(ecrire);
  EcrireGrainesDescriptions(ecrire);
  EcrireGrainesProxies(ecrire);
  {
    // The skin reader: the default skin as the build writes it.
    TKrbsSkinData skin;
    GenererSkinDefaut(skin);
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    EcrireFichierSkin(skin, tampon);
    ecrire(QStringLiteral("fichierskin_fuzz"), QString::fromLatin1(KNomFichierSkin), tampon.data());
  }
  ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("client"), OctetsDe(hostClient));
  ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("client_ancien"), OctetsDe(hostClient).left(53));
  ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("serveur"), OctetsDe(hostServeur));
  // Two pairs of lengths one byte apart, to cut the structure at neighbouring positions. The
  // length is part of the file name.
  for (int n : {361, 360, 109, 108})
    ecrire(QStringLiteral("hosts_fuzz"), QStringLiteral("serveur_%1").arg(n), OctetsDe(hostServeur).left(n));

  // Security settings texts: the initial one and one of each item.
  ecrire(QStringLiteral("securite_fuzz"), QStringLiteral("initiaux"),
         TParametreSecuriteClientServeur::ParametresInitiaux().toUtf8());
  // Holds two booleans of opposite value, then three IP items: a true range, one with both bounds
  // empty, and one whose two bounds are equal and whose last field is empty.
  ecrire(QStringLiteral("securite_fuzz"), QStringLiteral("regles"),
         QByteArray("version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
                    "IP:192.168.1.1:192.168.1.254:ParametreSecuriteClientServeur_AdresseControlee:"
                    "ParametreSecuriteClientServeur_Aucune;IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:"
                    "ParametreSecuriteClientServeur_AdresseClient;IP:10.0.0.9:10.0.0.9:"
                    "ParametreSecuriteClientServeur_AdresseInderdite:;"));

  // The Internet text cipher: one envelope of each form, after the byte that chooses it.
  {
    const QString cle = QString::fromUtf8(CleSessionFuzz);
    // One cipher object serves the two forms that take it; three others take the key as text, and
    // the last two take no key at all.
    TChiffreurAES128 ecb(cle, ModeChiffrementECB);
    const QString texte = QStringLiteral("Élève à l'école");
    const QString formes[] = {
        TCryptageInternet::FluxCrypteString(texte, cle),
        TCryptageInternet::FluxStringToHexadecimal(texte, cle),
        TCryptageInternet::FluxServeurVersClientLeger(texte, cle),
        TCryptageInternet::FluxCrypteStringWebService(texte, ecb),
        TCryptageInternet::ChiffrementURL(texte, ecb),
        TCryptageInternet::CodageStringToHexadecimal(texte),
        TCryptageInternet::CryptageStringService(texte, true),
    };
    // The index is both the file name and the selector byte, so the order of the array must match
    // the choice made by the target. The bound is written out: a new form needs it raised too.
    for (int i = 0; i < 7; ++i)
      ecrire(QStringLiteral("cryptageinternet_fuzz"), QStringLiteral("forme_%1").arg(i),
             QByteArray(1, static_cast<char>(i)) + formes[i].toUtf8());
  }

  EcrireGrainesOrdres(ecrire);
  EcrireGrainesConnexion(ecrire);
  // Character entities: the byte that chooses the set and the kept ASCII, then the text.
  {
    // Covers named and decimal entities, leading zeros, a control character, a code point above
    // 65535 (which needs two UTF-16 units), an ampersand with no entity or at the very end, a
    // hexadecimal form, and plain UTF-8 text.
    const char* textes[] = {"&amp;&#233;", "a &lt;b&gt; &quot;c&quot; &apos;d&apos; &#8364;", "&#0038;&#65;&#1;",
                            "&#70000;", "a & b;", "a &", "&#x41;", "texte sans entit\xC3\xA9"};
    int n = 0;
    for (const char* t : textes) {
      // Each of the 8 texts is written under the 4 selector values, which gives 32 samples. The
      // name carries the text number, then the selector.
      for (uint8_t c = 0; c < 4; ++c)
        ecrire(QStringLiteral("entites_fuzz"), QStringLiteral("texte_%1_%2").arg(n).arg(c),
               QByteArray(1, static_cast<char>(c)) + QByteArray(t));
      ++n;
    }
  }

  // Language modules (every version, plain and compressed), "CHAINES" texts and DRC texts.
  {
    // Used both as a resource inside the modules and as a sample of its own, so the two targets
    // start from the same text. The second value has entities and a line break inside it.
    const QByteArray chaines =
        "<chaines>\r\n <chaine cle=\"ChangementDeLangue_RS_LocaleModuleDeRessources\">1036</chaine>\r\n"
        " <chaine cle=\"Unite_RS_Texte\">&lt;Texte&gt; &amp; &#233;\r\nligne</chaine>\r\n</chaines>\r\n";
    // Three versions, plain and compressed, make six modules. The second resource is 200 equal
    // bytes, which compress well; its content is not a real image despite its name.
    for (int version = 1; version <= 3; ++version)
      for (const bool compresser : {false, true})
        ecrire(QStringLiteral("modulercc_fuzz"), QStringLiteral("module_v%1_%2").arg(version).arg(compresser),
               ConstruireModuleRcc({{QStringLiteral("RCDATA/CHAINES"), chaines},
                                    {QStringLiteral("images/a.png"), QByteArray(200, 'p')}},
                                   {version, compresser}));
    ecrire(QStringLiteral("chaines_fuzz"), QStringLiteral("chaines"), chaines);
    ecrire(QStringLiteral("chaines_fuzz"), QStringLiteral("entite_invalide"), "<chaine cle=\"A\">&#70000;</chaine>");
    // A complete entry followed by one that is never closed, so the reader meets the end of the
    // text after it has already read something valid.
    ecrire(QStringLiteral("chaines_fuzz"), QStringLiteral("sans_fin"), "<chaine cle=\"A\">a</chaine><chaine cle=\"B\">b");
    ecrire(QStringLiteral("drc_fuzz"), QStringLiteral("drc"),
           QByteArray(1, '\0') +
               "/*\r\n*/\r\n#define A_RS_Un 65535\r\n#define A_RS_Deux 65534\r\nSTRINGTABLE\r\nBEGIN\r\n"
               "\tA_RS_Un,\t\"un\\r\\n\\\"deux\\\"\"\r\n\tA_RS_Deux,\t\"\"\r\nEND\r\n");
    ecrire(QStringLiteral("drc_fuzz"), QStringLiteral("source"),
           QByteArray(1, '\1') +
               "#define KR_RESOURCESTRING(N, T) x\n// KR_RESOURCESTRING(A, \"b\")\n"
               "KR_RESOURCESTRING(Unite_RS_A, \"a\\tb\" /* c */ \"\\r\\n\\\"q\\\" \\x41\\u00e9\");\n"
               "KR_RESOURCESTRING(Unite_RS_B, \"\");\n");
  }

  // Reached only when every sample was written, so the count is that of the whole corpus.
  std::printf("fuzz_corpus: %d samples\n", ecrits);
  return 0;
}
