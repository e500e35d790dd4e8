#pragma once
// What the vendor signs for an update: a small manifest naming the product, the component, the
// version, the installer's size and its SHA-256, with a detached Ed25519 signature of the
// manifest's bytes. The relay trusts an installer only through it: the manifest's signature
// checks against the configured public key, its product and component are the running
// program's, its version is the one offered and newer than the running one, and the installer's
// bytes have the size and SHA-256 it names (checked while they are written).
//
// Manifest format (UTF-8 text, LF line ends, at most 4096 bytes), first line exactly the
// marker, then the five fields once each, in any order, nothing else (a final LF is allowed):
//
//   VELIMAR-MANIFESTE-MAJ 1
//   Produit=VELIMAR
//   Composant=RELAIS
//   Version=21.0.0.16
//   Taille=48213504
//   SHA256=<64 hexadecimal digits>
//
// The version has four decimal numbers of 0..255; the size is a positive decimal integer.
// The signature file is the 64 raw bytes of the Ed25519 signature (what `openssl pkeyutl -sign
// -rawin` writes). The README shows how to make both with openssl.
//
// The same checks serve the program's verification mode (`RelaisVELIMAR -VerifierMiseAJour
// FICHIER MANIFESTE SIGNATURE CLE`), which a privileged install command runs on its own copy.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>

#include "ecrans/IdentiteProduit.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/kernel/Version.h"

KR_RESOURCESTRING(ManifesteMaj_RS_SignatureInvalide_S,
                  "Mise à jour refusée : la signature du manifeste ne correspond pas à la clé publique configurée (%s).");
KR_RESOURCESTRING(ManifesteMaj_RS_ManifesteInvalide_SS, "Mise à jour refusée : manifeste illisible (%s) : %s");
KR_RESOURCESTRING(ManifesteMaj_RS_AutreProduit_SS,
                  "Mise à jour refusée : le manifeste est celui de %s, pas de ce programme (%s).");
KR_RESOURCESTRING(ManifesteMaj_RS_VersionNonProposee_SS,
                  "Mise à jour refusée : le manifeste signé est celui de la version %s, pas de la version proposée %s.");
KR_RESOURCESTRING(ManifesteMaj_RS_VersionPasPlusRecente_SS,
                  "Mise à jour refusée : la version %s n'est pas plus récente que la version en cours %s.");
KR_RESOURCESTRING(ManifesteMaj_RS_FichierDifferent_S,
                  "Mise à jour refusée : le fichier téléchargé ne correspond pas à son manifeste signé (taille ou "
                  "empreinte SHA-256) ; il a été supprimé (%s).");
KR_RESOURCESTRING(ManifesteMaj_RS_FichierIllisible_S, "Mise à jour refusée : fichier illisible (%s).");
KR_RESOURCESTRING(ManifesteMaj_RS_CleIllisible_S, "Mise à jour refusée : clé publique illisible (%s).");
KR_RESOURCESTRING(ManifesteMaj_RS_MiseAJourBonne_S, "Mise à jour vérifiée : %s");
KR_RESOURCESTRING(ManifesteMaj_RS_Usage,
                  "Usage : RelaisVELIMAR -VerifierMiseAJour FICHIER MANIFESTE SIGNATURE CLE_PUBLIQUE_PEM");

inline constexpr qsizetype TailleMaximaleManifeste = 4096;
inline constexpr qsizetype TailleSignatureEd25519 = 64;
inline const QByteArray MarqueurManifeste = QByteArrayLiteral("VELIMAR-MANIFESTE-MAJ 1");

struct TManifesteMaj {
  QString Produit;
  QString Composant;
  TypeVersion Version;
  qint64 Taille = 0;
  QByteArray Sha256;  // 32 bytes
};

// The manifest, or nullopt with the reason.
[[nodiscard]] std::optional<TManifesteMaj> LireManifesteMaj(const QByteArray& ATexte, QString* ARaison = nullptr);
[[nodiscard]] QByteArray EcrireManifesteMaj(const TManifesteMaj& AManifeste);

// A detached Ed25519 signature of bytes with a PEM public key.
[[nodiscard]] bool SignatureEd25519Valide(const QByteArray& AOctets, const QByteArray& ASignature,
                                          const QByteArray& AClePubliquePem);

// The outcome of a check: empty when good, else the refusal's text (a message of above).
struct TVerdictMaj {
  QString Refus;
  bool FichierDifferent = false;  // the bytes do not match a good manifest
  [[nodiscard]] bool Bon() const { return Refus.isEmpty(); }
};

// Checks a manifest and its signature for the running program: the signature, the format,
// the product and component, the version (the offered one when given, and newer than the
// running one). AManifesteLu receives the manifest when good. ASource names it in messages.
[[nodiscard]] TVerdictMaj VerifierManifesteMaj(const QByteArray& AManifeste, const QByteArray& ASignature,
                                               const QByteArray& AClePubliquePem, const TIdentiteProduit& APropre,
                                               const TypeVersion* AOfferte, const QString& ASource,
                                               TManifesteMaj* AManifesteLu = nullptr);
// Checks a file's size and SHA-256 against a manifest (reads it once).
[[nodiscard]] TVerdictMaj VerifierFichierMaj(const QString& AFichier, const TManifesteMaj& AManifeste);

// The verification mode of the command line: AArguments are FICHIER MANIFESTE SIGNATURE CLE
// (the public key's PEM file). 0 only for a good, newer, matching file; 1 otherwise, with the
// reason in ASortieErreur.
[[nodiscard]] int VerifierMiseAJourLigneDeCommande(const QStringList& AArguments, const TIdentiteProduit& APropre,
                                                   QString& ASortie);

// The program's verification mode: when AArguments (the whole command line) is
// "<program> -VerifierMiseAJour FICHIER MANIFESTE SIGNATURE CLE" (the switch in any case), checks
// for the installed relay (VELIMAR, RELAIS, its version), writes the verdict on the standard
// output (good) or error (refused) and answers the exit status; otherwise nullopt.
[[nodiscard]] std::optional<int> VerifierMiseAJourSiDemande(const QStringList& AArguments);
inline const QString CommutateurVerifierMiseAJour = QStringLiteral("-VerifierMiseAJour");

// A file written through a running SHA-256 that refuses to grow past an expected size: the
// download is cut as soon as it exceeds the manifest's size, and its hash is known at its end.
class TFichierEmpreinte : public QIODevice {
 public:
  TFichierEmpreinte(const QString& AChemin, qint64 ATailleAttendue);
  [[nodiscard]] bool Ouvrir();  // new file, 0600
  [[nodiscard]] bool Conforme(const QByteArray& ASha256) const;
  [[nodiscard]] qint64 Ecrits() const { return FEcrits; }
  [[nodiscard]] bool Terminer();  // flushes and closes; false on a write failure
  void close() override;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* AOctets, qint64 ATaille) override;

 private:
  QFile FFichier;
  QCryptographicHash FEmpreinte{QCryptographicHash::Sha256};
  qint64 FTailleAttendue;
  qint64 FEcrits = 0;
  QByteArray FResultat;
};
