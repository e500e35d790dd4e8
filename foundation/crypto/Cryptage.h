#pragma once
// The field scrambler of short fixed-size fields (logins and passwords of the user base).
//
// A field of n bytes is a 4-byte random prefix kept in the clear, then the text's bytes
// (UTF-16 code units little-endian, or single bytes for fields of the old format) padded with
// zeros, the whole XORed word by word with a 16-bit keystream derived from the prefix. The same
// operation scrambles and unscrambles. The generator's start words are protocol constants
// (ConstantesProtocole.h): fields only read back where the same constants are in force.
//
// Nothing detects a wrong or damaged field: unscrambling always yields some text. Work areas
// that held clear text are wiped before they are freed.

#include <QByteArray>
#include <QString>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(RS_TamponTailleImpaire, "La mémoire tampon de cryptage doit être de taille paire");
KR_RESOURCESTRING(Cryptage_RS_TailleChampIncorrecte_DD,
                  "Taille de champ brouillé incorrecte : %0:d octets dont %1:d de préfixe");

inline constexpr int TaillePrefixeBrouillage = 4;

// XORs, in place, the 16-bit little-endian words that follow the prefix with the keystream of
// the first 4 bytes. In the wide form an odd number of bytes after the prefix raises
// ERangeError (RS_TamponTailleImpaire) and changes nothing; in the single-byte form an odd last
// byte is left as it is. A prefix shorter than 4 bytes or longer than the buffer raises
// ERangeError.
void BrouillerTampon(void* octets, int longueur, int longueurPrefixe, bool ansi);

// Fills the n-byte field: a fresh random prefix, min(longueur, n - 4) source bytes, zeros, all
// scrambled. Raises (leaving the field untouched) as BrouillerTampon.
void BrouillerChamp(const void* source, int longueur, void* champ, bool ansi, int n);
// Unscrambles the n-byte field into the destination: zeros, then min(n - 4, tailleDestination)
// bytes of the unscrambled content.
void DebrouillerChamp(const void* champ, int n, void* destination, bool ansi, int tailleDestination);

// Scrambles the text's UTF-16 code units into an n-byte field (n - 4 even). A text longer than
// the field keeps its first (n - 4) / 2 code units, less one rather than half a surrogate pair.
void BrouillerChaine(const QString& texte, void* champ, int n);
// The text of a wide field, up to its first zero code unit.
[[nodiscard]] QString DebrouillerChaine(const void* champ, int n);
// The bytes of a single-byte field, up to its first zero byte.
[[nodiscard]] QByteArray DebrouillerChaineAnsi(const void* champ, int n);

// -1, 0 or 1: 0 at once for the same buffer or identical bytes; otherwise the order of the two
// texts compared without regard to case.
[[nodiscard]] int ComparerChampsBrouilles(const void* a, const void* b, int n);
