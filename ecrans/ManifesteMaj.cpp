/*
 * Checks what a signed update brings: the manifest's signature first, then its text, its product
 * and its version, and last the installer's bytes against the size and hash it names. A refusal
 * travels back as text in a TVerdictMaj, so each step runs only while that text is empty. The
 * installer is compared in two ways: VerifierFichierMaj reads a file already on disk, and
 * TFichierEmpreinte hashes the bytes as they are written. The latter needs its calls in order:
 * Ouvrir, the writes, Terminer, then Conforme.
 */
#include "ecrans/ManifesteMaj.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

#include "foundation/text/KrFormat.h"
#include "relay/InformationApplication.h"

namespace {

// Serves both as the list of accepted names and as the count of required ones, so a name added
// here makes manifests without it unreadable.
const QStringList ChampsManifeste{QStringLiteral("Produit"), QStringLiteral("Composant"), QStringLiteral("Version"),
                                  QStringLiteral("Taille"), QStringLiteral("SHA256")};

std::optional<TypeVersion> LireVersion(const QString& texte) {
  static const QRegularExpression motif(QStringLiteral(R"(^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$)"));
  const auto m = motif.match(texte);
  if (!m.hasMatch()) return std::nullopt;
  QList<uint8_t> numeros;
  for (int i = 1; i <= 4; ++i) {
    const uint n = m.captured(i).toUInt();
    if (n > 255) return std::nullopt;
    numeros << static_cast<uint8_t>(n);
  }
  return TypeVersion::Creer(numeros);
}

QString Refus(const char* texte) { return QString::fromUtf8(texte); }

}  // namespace

std::optional<TManifesteMaj> LireManifesteMaj(const QByteArray& ATexte, QString* ARaison) {
  const auto echec = [ARaison](const QString& raison) -> std::optional<TManifesteMaj> {
    if (ARaison != nullptr) *ARaison = raison;
    return std::nullopt;
  };
  if (ATexte.size() > TailleMaximaleManifeste) return echec(Refus("taille"));
  QByteArray texte = ATexte;
  // Only one final LF is dropped; a second one leaves an empty line, which the loop below refuses
  // for want of a '='.
  if (texte.endsWith('\n')) texte.chop(1);
  if (texte.contains('\r') || texte.contains('\0')) return echec(Refus("fins de ligne"));
  const QList<QByteArray> lignes = texte.split('\n');
  if (lignes.value(0) != MarqueurManifeste) return echec(Refus("première ligne"));
  QHash<QString, QString> champs;
  for (qsizetype i = 1; i < lignes.size(); ++i) {
    const QString ligne = QString::fromUtf8(lignes[i]);
    const qsizetype p = ligne.indexOf(u'=');
    const QString nom = ligne.left(p);
    // p is -1 without a '=' and 0 with an empty name. The split is at the first '=', so a later
    // one stays in the value. The reason quotes at most 40 characters of the line.
    if (p <= 0 || !ChampsManifeste.contains(nom) || champs.contains(nom)) return echec(ligne.left(40));
    champs.insert(nom, ligne.mid(p + 1));
  }
  // Unknown and repeated names are already refused, so equal counts mean that each field is
  // present once.
  if (champs.size() != ChampsManifeste.size()) return echec(Refus("champ manquant"));
  TManifesteMaj m;
  m.Produit = champs.value(QStringLiteral("Produit"));
  m.Composant = champs.value(QStringLiteral("Composant"));
  const auto version = LireVersion(champs.value(QStringLiteral("Version")));
  if (!version) return echec(QStringLiteral("Version"));
  m.Version = *version;
  // At most 18 digits, which fit a qint64, so toLongLong cannot overflow; zero, signs and leading
  // zeros do not match.
  static const QRegularExpression decimal(QStringLiteral("^[1-9][0-9]{0,17}$"));
  const QString taille = champs.value(QStringLiteral("Taille"));
  if (!decimal.match(taille).hasMatch()) return echec(QStringLiteral("Taille"));
  m.Taille = taille.toLongLong();
  // Checked before decoding because fromHex skips characters that are not hexadecimal; 64 digits
  // give exactly 32 bytes.
  static const QRegularExpression hexa(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  const QString empreinte = champs.value(QStringLiteral("SHA256"));
  if (!hexa.match(empreinte).hasMatch()) return echec(QStringLiteral("SHA256"));
  m.Sha256 = QByteArray::fromHex(empreinte.toLatin1());
  if (m.Produit.isEmpty() || m.Composant.isEmpty()) return echec(QStringLiteral("Produit"));
  return m;
}

// Writes the fields without checking them. The version is cut to four numbers because LireVersion
// accepts no other count.
QByteArray EcrireManifesteMaj(const TManifesteMaj& AManifeste) {
  return MarqueurManifeste + "\nProduit=" + AManifeste.Produit.toUtf8() + "\nComposant=" +
         AManifeste.Composant.toUtf8() + "\nVersion=" + TypeVersion::EnChaine(TypeVersion::Tronquer(AManifeste.Version, 4)).toUtf8() +
         "\nTaille=" + QByteArray::number(AManifeste.Taille) + "\nSHA256=" + AManifeste.Sha256.toHex() + "\n";
}

bool SignatureEd25519Valide(const QByteArray& AOctets, const QByteArray& ASignature, const QByteArray& AClePubliquePem) {
  if (ASignature.size() != TailleSignatureEd25519 || AClePubliquePem.isEmpty()) return false;
  // Gives OpenSSL a valid pointer when there are no bytes to verify.
  static const unsigned char vide = 0;
  BIO* bio = BIO_new_mem_buf(AClePubliquePem.constData(), static_cast<int>(AClePubliquePem.size()));
  EVP_PKEY* cle = bio != nullptr ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  bool valide = false;
  // A PEM file can hold another kind of key, such as RSA, so the type is checked before the
  // signature is.
  if (cle != nullptr && EVP_PKEY_id(cle) == EVP_PKEY_ED25519) {
    EVP_MD_CTX* contexte = EVP_MD_CTX_new();
    // The digest argument is null because Ed25519 does its own hashing; it also requires the
    // one-shot EVP_DigestVerify, with all the bytes at once. Only 1 means valid, as errors can
    // return other non-zero values.
    if (contexte != nullptr && EVP_DigestVerifyInit(contexte, nullptr, nullptr, nullptr, cle) == 1)
      valide = EVP_DigestVerify(contexte, reinterpret_cast<const unsigned char*>(ASignature.constData()),
                                static_cast<size_t>(ASignature.size()),
                                AOctets.isEmpty() ? &vide : reinterpret_cast<const unsigned char*>(AOctets.constData()),
                                static_cast<size_t>(AOctets.size())) == 1;
    EVP_MD_CTX_free(contexte);
  }
  EVP_PKEY_free(cle);
  return valide;
}

TVerdictMaj VerifierManifesteMaj(const QByteArray& AManifeste, const QByteArray& ASignature,
                                 const QByteArray& AClePubliquePem, const TIdentiteProduit& APropre,
                                 const TypeVersion* AOfferte, const QString& ASource, TManifesteMaj* AManifesteLu) {
  TVerdictMaj v;
  // The signature covers the raw bytes, so it is checked before anything in them is parsed.
  if (!SignatureEd25519Valide(AManifeste, ASignature, AClePubliquePem)) {
    v.Refus = Format(LoadResString(ManifesteMaj_RS_SignatureInvalide_S), {ASource});
    return v;
  }
  QString raison;
  const auto m = LireManifesteMaj(AManifeste, &raison);
  if (!m) {
    v.Refus = Format(LoadResString(ManifesteMaj_RS_ManifesteInvalide_SS), {ASource, raison});
    return v;
  }
  if (m->Produit != APropre.Produit || m->Composant != APropre.Composant) {
    v.Refus = Format(LoadResString(ManifesteMaj_RS_AutreProduit_SS),
                     {m->Produit + u' ' + m->Composant, APropre.Produit + u' ' + APropre.Composant});
    return v;
  }
  const QString version = TypeVersion::EnChaine(m->Version);
  // The offered version is cut to four numbers to be comparable with the manifest's. The command
  // line passes null, having no offer to compare with.
  if (AOfferte != nullptr && !TypeVersion::Egal(m->Version, TypeVersion::Tronquer(*AOfferte, 4))) {
    v.Refus = Format(LoadResString(ManifesteMaj_RS_VersionNonProposee_SS), {version, TypeVersion::EnChaine(*AOfferte)});
    return v;
  }
  if (!TypeVersion::Superieur(m->Version, TypeVersion::Tronquer(APropre.Version, 4))) {
    v.Refus = Format(LoadResString(ManifesteMaj_RS_VersionPasPlusRecente_SS),
                     {version, TypeVersion::EnChaine(TypeVersion::Tronquer(APropre.Version, 4))});
    return v;
  }
  // Filled only after the last check, so a refusal leaves the caller's manifest untouched.
  if (AManifesteLu != nullptr) *AManifesteLu = *m;
  return v;
}

TVerdictMaj VerifierFichierMaj(const QString& AFichier, const TManifesteMaj& AManifeste) {
  TVerdictMaj v;
  QFile f(AFichier);
  if (!f.open(QIODevice::ReadOnly)) {
    v.Refus = Format(LoadResString(ManifesteMaj_RS_FichierIllisible_S), {AFichier});
    return v;
  }
  QCryptographicHash empreinte(QCryptographicHash::Sha256);
  qint64 lus = 0;
  // Reads blocks of up to 64 KiB and stops once past the announced size, so an oversized file is
  // not read whole. For a Taille of 100000, full reads give 65536 then 34464 bytes, and lus ends
  // at exactly 100000.
  while (!f.atEnd() && lus <= AManifeste.Taille) {
    const QByteArray morceau = f.read(1 << 16);
    // A read error can leave atEnd false, and the loop would then never end.
    if (morceau.isEmpty()) break;
    lus += morceau.size();
    empreinte.addData(morceau);
  }
  if (lus != AManifeste.Taille || !f.atEnd() || empreinte.result() != AManifeste.Sha256) {
    // Set only for a mismatch, which lets a caller tell it from a file that could not be opened.
    v.FichierDifferent = true;
    v.Refus = Format(LoadResString(ManifesteMaj_RS_FichierDifferent_S), {AFichier});
  }
  return v;
}

int VerifierMiseAJourLigneDeCommande(const QStringList& AArguments, const TIdentiteProduit& APropre, QString& ASortie) {
  if (AArguments.size() != 4) {
    ASortie = LoadResString(ManifesteMaj_RS_Usage);
    return 1;
  }
  const auto lire = [](const QString& chemin, qint64 maximum, QByteArray& octets) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Asks for one byte more than allowed to detect a file that is too long: a 65-byte signature
    // file is refused here, while a shorter one fails later on its length.
    octets = f.read(maximum + 1);
    return octets.size() <= maximum;
  };
  QByteArray manifeste, signature, cle;
  if (!lire(AArguments[1], TailleMaximaleManifeste, manifeste) || !lire(AArguments[2], TailleSignatureEd25519, signature)) {
    ASortie = Format(LoadResString(ManifesteMaj_RS_FichierIllisible_S), {AArguments[1] + u' ' + AArguments[2]});
    return 1;
  }
  if (!lire(AArguments[3], 64 * 1024, cle)) {
    ASortie = Format(LoadResString(ManifesteMaj_RS_CleIllisible_S), {AArguments[3]});
    return 1;
  }
  TManifesteMaj m;
  TVerdictMaj v = VerifierManifesteMaj(manifeste, signature, cle, APropre, nullptr, AArguments[1], &m);
  // m holds a manifest only when the first verdict is good, so the installer is read only then.
  if (v.Bon()) v = VerifierFichierMaj(AArguments[0], m);
  if (!v.Bon()) {
    ASortie = v.Refus;
    return 1;
  }
  ASortie = Format(LoadResString(ManifesteMaj_RS_MiseAJourBonne_S), {AArguments[0]});
  return 0;
}

std::optional<int> VerifierMiseAJourSiDemande(const QStringList& AArguments) {
  // The first argument is the program and the second the switch; mid(2) below leaves the four file
  // names.
  if (AArguments.size() < 2 || AArguments[1].compare(CommutateurVerifierMiseAJour, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  TIdentiteProduit propre;
  propre.Connue = true;
  propre.Produit = QStringLiteral("VELIMAR");
  propre.Composant = QStringLiteral("RELAIS");
  propre.Version = VersionRelaisVR();
  QString sortie;
  const int code = VerifierMiseAJourLigneDeCommande(AArguments.mid(2), propre, sortie);
  std::fprintf(code == 0 ? stdout : stderr, "%s\n", sortie.toLocal8Bit().constData());
  return code;
}

// ---------------------------------------------------------------------------------------------

TFichierEmpreinte::TFichierEmpreinte(const QString& AChemin, qint64 ATailleAttendue)
    : FFichier(AChemin), FTailleAttendue(ATailleAttendue) {}

bool TFichierEmpreinte::Ouvrir() {
  // NewOnly makes the opening fail if the file already exists, so an earlier copy is never
  // overwritten.
  if (!FFichier.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  FFichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Unbuffered on this outer device sends each write straight to writeData, where size and hash
  // are kept up to date.
  return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TFichierEmpreinte::writeData(const char* AOctets, qint64 ATaille) {
  // The whole block is refused before any of it is written: with 100 bytes expected and 90
  // written, a block of 20 returns -1 and FEcrits stays at 90.
  if (FEcrits + ATaille > FTailleAttendue) {
    setErrorString(QStringLiteral("> %1").arg(FTailleAttendue));
    return -1;
  }
  const qint64 n = FFichier.write(AOctets, ATaille);
  if (n != ATaille) {
    setErrorString(FFichier.errorString());
    return -1;
  }
  // Reached only after a complete write, so FEcrits counts exactly the bytes that were hashed.
  FEmpreinte.addData(QByteArrayView(AOctets, ATaille));
  FEcrits += n;
  return n;
}

bool TFichierEmpreinte::Terminer() {
  // Flushed before closing so that a failure to write the last buffered bytes is reported to the
  // caller.
  const bool ok = FFichier.flush();
  close();
  return ok;
}

void TFichierEmpreinte::close() {
  // The hash is taken once, while the file is still open; a second close keeps it, and a file
  // never opened leaves it empty.
  if (FResultat.isEmpty() && FFichier.isOpen()) FResultat = FEmpreinte.result();
  FFichier.close();
  QIODevice::close();
}

bool TFichierEmpreinte::Conforme(const QByteArray& ASha256) const {
  // FResultat stays empty until close, so a call made earlier answers false, even for an empty
  // ASha256.
  return FEcrits == FTailleAttendue && !FResultat.isEmpty() && FResultat == ASha256;
}
