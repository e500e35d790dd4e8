/*
 * Scrambles and unscrambles fixed-size fields by XORing them with a keystream seeded from their
 * clear prefix. BrouillerTampon does the work in place; the field functions run it on a private
 * copy, and the string functions add the conversion between text and bytes on top of them. Since
 * the prefix is never altered, a second pass rebuilds the same keystream and restores the content.
 * The keystream starts from the protocol constants in force, so both passes need the same ones.
 */
#include "foundation/crypto/Cryptage.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/TexteUtf16.h"
#include "foundation/kernel/Version.h"

namespace {

constexpr int TailleTable = 146;

// Keystream generator: two generators (words 0, 1 with counter 2; words 3, 4 with counter 5)
// and a table refilled by generator A at the positions generator B picks.
class TBrouilleur {
 public:
  // Mixes the prefix into both generators, then fills the table from generator A. The order of the
  // four steps matters, as each reads words the previous ones changed. They all count with word 2,
  // which moves by 16 here and by 146 in the table fill; word 5 keeps its start value until the
  // first MotSuivant. Any change here makes existing fields unreadable.
  explicit TBrouilleur(const unsigned char* prefixe) : FMots(ConstantesProtocole().MotsBrouilleur) {
    for (int i = 0; i < TaillePrefixeBrouillage; ++i) {
      const uint16_t b = prefixe[i];
      FMots[0] = static_cast<uint16_t>(Pas(0, 1, 2) + b);
      FMots[3] = static_cast<uint16_t>(Pas(0, 4, 2) + b);
      FMots[1] = static_cast<uint16_t>(Pas(3, 1, 2) + b);
      FMots[4] = static_cast<uint16_t>(Pas(3, 4, 2) + b);
    }
    for (uint16_t& entree : FTable) entree = Pas(0, 1, 2);
  }

  // Generator B picks the slot, whose word is taken before generator A refills it; refilling first
  // would yield a different keystream.
  uint16_t MotSuivant() {
    const int position = Pas(3, 4, 5) % TailleTable;
    const uint16_t mot = FTable[static_cast<size_t>(position)];
    FTable[static_cast<size_t>(position)] = Pas(0, 1, 2);
    return mot;
  }

 private:
  // One step of the generator (x, y) counting with c: t = X + Y + C, C + 1, X := Y, Y := t
  // with its bytes swapped; yields the new Y.
  uint16_t Pas(size_t x, size_t y, size_t c) {
    // Sums wrap at 16 bits. With X = 0x0001, Y = 0x0002 and C = 0x0010, t is 0x0013, X becomes
    // 0x0002, Y becomes 0x1300 and C becomes 0x0011.
    const auto t = static_cast<uint16_t>(FMots[x] + FMots[y] + FMots[c]);
    ++FMots[c];
    FMots[x] = FMots[y];
    FMots[y] = static_cast<uint16_t>(t << 8 | t >> 8);
    return FMots[y];
  }

  std::array<uint16_t, 6> FMots;
  std::array<uint16_t, TailleTable> FTable{};
};

// Once this returns, the content length is known to be zero or more, negative sizes included in
// the refusal, so callers can subtract the prefix without a further test.
void VerifierTailles(int longueur, int longueurPrefixe, bool ansi) {
  if (longueurPrefixe < TaillePrefixeBrouillage || longueur < longueurPrefixe)
    throw ERangeError(
        Format(LoadResString(Cryptage_RS_TailleChampIncorrecte_DD), {longueur, longueurPrefixe}));
  if (!ansi && (longueur - longueurPrefixe) % 2 != 0)
    throw ERangeError(LoadResString(RS_TamponTailleImpaire));
}

}  // namespace

void BrouillerTampon(void* octets, int longueur, int longueurPrefixe, bool ansi) {
  VerifierTailles(longueur, longueurPrefixe, ansi);
  // Integer division leaves out an odd last byte in the single-byte form: 11 bytes with a prefix
  // of 4 give 3 words, and the byte at index 10 is not touched.
  const int mots = (longueur - longueurPrefixe) / 2;
  if (mots == 0) return;
  auto* p = static_cast<unsigned char*>(octets);
  // Only the first 4 bytes seed the keystream, even when the prefix is longer.
  TBrouilleur brouilleur(p);
  unsigned char* q = p + longueurPrefixe;
  for (int i = 0; i < mots; ++i, q += 2)
    qToLittleEndian<uint16_t>(qFromLittleEndian<uint16_t>(q) ^ brouilleur.MotSuivant(), q);
}

void BrouillerChamp(const void* source, int longueur, void* champ, bool ansi, int n) {
  VerifierTailles(n, TaillePrefixeBrouillage, ansi);
  // The zero fill provides the padding after a short source. The field is written only by the last
  // copy, so a failure before it leaves the field as it was.
  std::vector<unsigned char> travail(static_cast<size_t>(n), 0);
  // Declared after the buffer so that it is destroyed first and wipes memory that is still
  // allocated.
  TEffaceurMemoire effaceur(travail.data(), travail.size());
  TSingletonCryptographieMS::GenererAleas(travail.data(), TaillePrefixeBrouillage);
  // A negative length counts as 0 and a long source is cut: with n = 20, at most 16 bytes are
  // taken.
  const int copie = qBound(0, longueur, n - TaillePrefixeBrouillage);
  if (copie > 0) std::memcpy(travail.data() + TaillePrefixeBrouillage, source, static_cast<size_t>(copie));
  BrouillerTampon(travail.data(), n, TaillePrefixeBrouillage, ansi);
  std::memcpy(champ, travail.data(), travail.size());
}

void DebrouillerChamp(const void* champ, int n, void* destination, bool ansi, int tailleDestination) {
  VerifierTailles(n, TaillePrefixeBrouillage, ansi);
  // Works on a copy because unscrambling is done in place and the caller's field must stay
  // scrambled.
  std::vector<unsigned char> travail(static_cast<const unsigned char*>(champ),
                                     static_cast<const unsigned char*>(champ) + n);
  TEffaceurMemoire effaceur(travail.data(), travail.size());
  BrouillerTampon(travail.data(), n, TaillePrefixeBrouillage, ansi);
  // Also covers a field of just the prefix, for which DebrouillerChaine passes an empty buffer.
  if (tailleDestination <= 0) return;
  std::memset(destination, 0, static_cast<size_t>(tailleDestination));
  const int copie = qMin(n - TaillePrefixeBrouillage, tailleDestination);
  std::memcpy(destination, travail.data() + TaillePrefixeBrouillage, static_cast<size_t>(copie));
}

void BrouillerChaine(const QString& texte, void* champ, int n) {
  VerifierTailles(n, TaillePrefixeBrouillage, false);
  // A 20-byte field holds 8 code units. A text that fills it leaves no closing zero, so readers
  // must also stop at the field's end.
  const qsizetype unites = LongueurTronquee(texte, (n - TaillePrefixeBrouillage) / 2);
  std::vector<unsigned char> octets(static_cast<size_t>(unites) * 2);
  TEffaceurMemoire effaceur(octets.data(), octets.size());
  // Byte order is set explicitly, so fields read the same on any host.
  for (qsizetype i = 0; i < unites; ++i) qToLittleEndian<uint16_t>(texte[i].unicode(), octets.data() + 2 * i);
  BrouillerChamp(octets.data(), static_cast<int>(octets.size()), champ, false, n);
}

QString DebrouillerChaine(const void* champ, int n) {
  VerifierTailles(n, TaillePrefixeBrouillage, false);
  std::vector<unsigned char> clair(static_cast<size_t>(n - TaillePrefixeBrouillage));
  TEffaceurMemoire effaceur(clair.data(), clair.size());
  DebrouillerChamp(champ, n, clair.data(), false, static_cast<int>(clair.size()));
  QString r;
  // Reserving the full size keeps the appends from reallocating, which would leave pieces of clear
  // text in freed blocks.
  r.reserve(static_cast<qsizetype>(clair.size() / 2));
  for (size_t i = 0; i + 1 < clair.size(); i += 2) {
    const uint16_t u = qFromLittleEndian<uint16_t>(clair.data() + i);
    if (u == 0) break;
    r.append(QChar(u));
  }
  return r;
}

QByteArray DebrouillerChaineAnsi(const void* champ, int n) {
  VerifierTailles(n, TaillePrefixeBrouillage, true);
  std::vector<unsigned char> clair(static_cast<size_t>(n - TaillePrefixeBrouillage));
  TEffaceurMemoire effaceur(clair.data(), clair.size());
  DebrouillerChamp(champ, n, clair.data(), true, static_cast<int>(clair.size()));
  // Without a zero byte this is the end of the buffer, and the whole content is returned.
  const auto fin = std::find(clair.begin(), clair.end(), 0);
  return QByteArray(reinterpret_cast<const char*>(clair.data()), fin - clair.begin());
}

int ComparerChampsBrouilles(const void* a, const void* b, int n) {
  // Different bytes do not prove different texts, since each scrambling draws a new prefix; only
  // then are both fields unscrambled. With n zero or negative nothing is compared and the result
  // is 0, without the size check.
  if (a == b || std::memcmp(a, b, static_cast<size_t>(qMax(n, 0))) == 0) return 0;
  QString ta = DebrouillerChaine(a, n), tb = DebrouillerChaine(b, n);
  int r = 0;
  ComparerChainesSansCasse(ta, tb, r);
  // The decoded strings are clear text that DebrouillerChaine does not wipe, so it is done here
  // once the order is known.
  EffacerTexte(ta);
  EffacerTexte(tb);
  return r;
}
