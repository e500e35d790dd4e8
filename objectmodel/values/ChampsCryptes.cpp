/*
 * Converts logins and passwords between plain text, their scrambled fixed-size fields and
 * hexadecimal text. Text going in is prepared by the type's own rule and then scrambled into
 * FValeurCryptee, while reading unscrambles the same number of bytes. Old-format fields are first
 * decoded to text and then stored through the ordinary setters, so converted values follow the
 * same rules as new ones. Methods that make an intermediate clear copy wipe it before they return;
 * a decoded text handed back is the caller's to wipe.
 */
#include "objectmodel/values/ChampsCryptes.h"

#include <QtEndian>
#include <array>

#include "foundation/crypto/CryptographieMS.h"
#include "foundation/crypto/Cryptage.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/io/KrPath.h"
#include "foundation/text/TexteAnsi.h"
#include "foundation/text/TexteUtf16.h"

namespace {

// The old format's marker of an empty password.
const QString MotDePasseVideAncienFormat = QString::fromUtf8("@tapeloná84#");

// The text of an old-format field, wiping the work bytes.
QString DecoderAncienneValeur(QByteArrayView ancien) {
  QByteArray octets = DebrouillerChaineAnsi(ancien.data(), static_cast<int>(ancien.size()));
  QString texte = AnsiVersString(octets);
  EffacerMemoire(octets.data(), static_cast<size_t>(octets.size()));
  return texte;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TypeLoginCrypte

QString TypeLoginCrypte::Normaliser(const QString& texte) {
  // The two bounds close in on the text: "  ab " gives debut 2 and fin 4, so two units are kept. A
  // text made up of such characters alone ends with debut equal to fin and becomes empty.
  qsizetype debut = 0, fin = texte.size();
  while (debut < fin && texte[debut].unicode() < 33) ++debut;
  while (fin > debut && texte[fin - 1].unicode() < 33) --fin;
  // (68 - 4) / 2 gives the 32 units. Trimming comes before the cut, so leading blanks do not use
  // up any of them.
  return MajusculesParUnite(
      TronquerUtf16(texte.mid(debut, fin - debut), (TailleLoginCrypte - TaillePrefixeBrouillage) / 2));
}

QString TypeLoginCrypte::LireValeur() const { return DebrouillerChaine(FValeurCryptee, TailleLoginCrypte); }

void TypeLoginCrypte::AffecterValeur(const QString& texte) {
  QString normalise = Normaliser(texte);
  BrouillerChaine(normalise, FValeurCryptee, TailleLoginCrypte);
  EffacerTexte(normalise);
}

QString TypeLoginCrypte::LireHexa() const { return OctetsEnHexa(FValeurCryptee, TailleLoginCrypte); }

// The text holds bytes that are already scrambled, so Normaliser is not applied here.
void TypeLoginCrypte::AffecterHexa(const QString& hexa) {
  HexaEnOctets(hexa, FValeurCryptee, TailleLoginCrypte);
}

void TypeLoginCrypte::ConvertirAncienneValeur(QByteArrayView ancien) {
  QString texte = DecoderAncienneValeur(ancien);
  AffecterValeur(texte);
  EffacerTexte(texte);
}

// ---------------------------------------------------------------------------------------------
// TypeMotDePasseCrypte

QString TypeMotDePasseCrypte::LireValeur() const {
  return DebrouillerChaine(FValeurCryptee, TailleMotDePasseCrypte);
}

int TypeMotDePasseCrypte::Longueur() const {
  QString texte = LireValeur();
  const auto n = static_cast<int>(texte.size());
  EffacerTexte(texte);
  return n;
}

void TypeMotDePasseCrypte::AffecterValeur(const QString& texte) {
  QString majuscules = MajusculesParUnite(texte);
  // Unlike a login, a password is not trimmed: blanks at its ends count as part of it.
  AffecterValeurBrute(majuscules);
  EffacerTexte(majuscules);
}

void TypeMotDePasseCrypte::AffecterValeurBrute(const QString& texte) {
  BrouillerChaine(texte, FValeurCryptee, TailleMotDePasseCrypte);
}

QString TypeMotDePasseCrypte::LireHexa() const {
  return OctetsEnHexa(FValeurCryptee, TailleMotDePasseCrypte);
}

void TypeMotDePasseCrypte::AffecterHexa(const QString& hexa) {
  HexaEnOctets(hexa, FValeurCryptee, TailleMotDePasseCrypte);
}

void TypeMotDePasseCrypte::ConvertirAncienneValeur(QByteArrayView ancien, bool brut) {
  QString texte = DecoderAncienneValeur(ancien);
  // The marker must be recognised before AffecterValeur changes the case, since it contains
  // lower-case letters and would no longer match afterwards.
  if (texte == MotDePasseVideAncienFormat) texte.clear();
  if (brut)
    AffecterValeurBrute(texte);
  else
    AffecterValeur(texte);
  EffacerTexte(texte);
}

bool TypeMotDePasseCrypte::MotsDePasseEgaux(const TypeMotDePasseCrypte& a, const TypeMotDePasseCrypte& b) {
  constexpr int Unites = (TailleMotDePasseCrypte - TaillePrefixeBrouillage) / 2;
  std::array<uint8_t, 2 * Unites> clairA{}, clairB{};
  // Declared after the arrays, so destroyed before them, while their memory is still valid.
  TEffaceurMemoire effaceurA(clairA.data(), clairA.size()), effaceurB(clairB.data(), clairB.size());
  DebrouillerChamp(a.FValeurCryptee, TailleMotDePasseCrypte, clairA.data(), false,
                   static_cast<int>(clairA.size()));
  DebrouillerChamp(b.FValeurCryptee, TailleMotDePasseCrypte, clairB.data(), false,
                   static_cast<int>(clairB.size()));
  // A text ends at its first zero code unit: clear everything after it, without branching on
  // the contents.
  for (auto* clair : {&clairA, &clairB}) {
    uint16_t garder = 0xFFFF;
    for (int i = 0; i < Unites; ++i) {
      uint8_t* p = clair->data() + 2 * i;
      const uint16_t u = qFromLittleEndian<uint16_t>(p);
      // The mask stays 0xFFFF while units are non-zero and drops to 0 for good at the first zero:
      // the units A, B, 0, X become A, B, 0, 0.
      garder &= static_cast<uint16_t>(-static_cast<uint16_t>(u != 0));
      qToLittleEndian<uint16_t>(static_cast<uint16_t>(u & garder), p);
    }
  }
  return MemoireEgaleTempsConstant(clairA.data(), clairB.data(), clairA.size());
}

// ---------------------------------------------------------------------------------------------
// Comparers

int TComparerLoginCrypte::ComparerLoginsCryptes(const void* a, const void* b) {
  return ComparerChampsBrouilles(a, b, TailleLoginCrypte);
}

// Meant for ordering, not for checking a password: two values that differ only in case compare as
// 0 here but are unequal for MotsDePasseEgaux.
int TComparerMotDePasseCrypte::ComparerMotDePasseCryptes(const void* a, const void* b) {
  return ComparerChampsBrouilles(a, b, TailleMotDePasseCrypte);
}
