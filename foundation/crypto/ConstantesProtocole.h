#pragma once
// The protocol constants this implementation chose where the protocol leaves them open. Every
// peer that reads fields or ciphered blocks written by another must use the same values:
// - the start words of the field scrambler's two generators and of their counters (Cryptage.h);
// - the marker and the two separators of the key texts of TChiffreurClientServeur;
// - the Internet text cipher (TCryptageInternet): the seed of the service form's key chain, the
//   rule of its pass characters, and the two shifts of the light-client form.
//
// The defaults are built in; a deployment may replace any of them from the settings section
// "CONSTANTESPROTOCOLE" through AppliquerSurchargesConstantesProtocole, once at start-up, before
// any field is scrambled or any key text is built. Main thread only.

#include <QChar>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

struct TConstantesProtocole {
  // Field scrambler, indexed by word number: generator A is words 0 and 1 with its counter in
  // word 2, generator B words 3 and 4 with its counter in word 5.
  std::array<uint16_t, 6> MotsBrouilleur;
  // Key texts: marker, login, password separator, password, separator, extended login...
  QChar CleMarqueur;
  QChar CleSeparateur;
  QChar CleSeparateurMotDePasse;
  // Service form of the Internet text cipher: key text 0 is the seed (17 upper-case hexadecimal
  // characters); the pass character of pass i (1 to 100) is the printable ASCII character
  // 0x21 + (PassageServiceBase + i x PassageServicePas) mod 94.
  QString GrainService;
  uint16_t PassageServiceBase;
  uint16_t PassageServicePas;
  // Light-client form: the shift of the characters at odd positions (1st, 3rd...) and at even
  // positions (2nd, 4th...), with 16-bit wrap-around.
  uint16_t DecalageClientLegerImpair;
  uint16_t DecalageClientLegerPair;

  bool operator==(const TConstantesProtocole&) const = default;
};

// Section of the settings file and its keys: "MotBrouilleur0" to "MotBrouilleur5" (decimal or
// "0x" hexadecimal, 0 to 65535), "CleMarqueur", "CleSeparateur", "CleSeparateurMotDePasse" (one
// character, or "U+" and four hexadecimal digits), "GrainService" (17 hexadecimal characters),
// "PassageServiceBase", "PassageServicePas", "DecalageClientLegerImpair",
// "DecalageClientLegerPair" (words, as above).
inline constexpr const char* SectionConstantesProtocole = "CONSTANTESPROTOCOLE";

[[nodiscard]] TConstantesProtocole ConstantesProtocoleParDefaut();
// The constants in force.
[[nodiscard]] const TConstantesProtocole& ConstantesProtocole();
void DefinirConstantesProtocole(const TConstantesProtocole& constantes);

// The defaults with the given settings (key -> text) applied over them. A key of another name,
// a value that does not parse, or key-text characters that are not distinct raise
// EConvertError naming the key; nothing is applied then.
[[nodiscard]] TConstantesProtocole ConstantesProtocoleAvecSurcharges(const QHash<QString, QString>& valeurs);
// ConstantesProtocoleAvecSurcharges, then DefinirConstantesProtocole.
void AppliquerSurchargesConstantesProtocole(const QHash<QString, QString>& valeurs);
