/*
 * Reads, checks and prints IPv4 addresses. Parse takes the loose forms of the sockets interface,
 * with fewer parts or other bases, while ParseSaisie takes just four decimal numbers; HoteSaisi
 * uses both to tell a host name from an address. Either reader fills an octet array and hands it
 * to the byte constructor, which fixes the layout of FAddress that GetAddressBytes later undoes.
 * TryParse turns a failed Parse into an error object.
 */
#include "foundation/net/KrIPAddress.h"

#include <QStringList>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(KrIPAddress_RS_AdresseInvalide_S, "la chaîne %s n'est pas une adresse valide");

namespace {

// One part of an address: decimal, octal with a leading 0, hexadecimal with "0x".
std::optional<uint64_t> LirePartie(const QString& p) {
  if (p.isEmpty()) return std::nullopt;
  int base = 10;
  QString chiffres = p;
  if (p.size() > 1 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    base = 16;
    chiffres = p.mid(2);
    if (chiffres.isEmpty()) return uint64_t{0};  // "0x" alone is 0, as the sockets interface reads it
  } else if (p.size() > 1 && p[0] == u'0') {
    base = 8;
    chiffres = p.mid(1);
  }
  if (chiffres.size() > 12) return std::nullopt;  // far above 32 bits whatever the base
  // Twelve digits make at most 48 bits even in hexadecimal, so this sum cannot overflow.
  uint64_t valeur = 0;
  for (const QChar c : chiffres) {
    const int chiffre = c.isDigit() && c.unicode() < 128             ? c.unicode() - '0'
                        : (c.unicode() >= 'a' && c.unicode() <= 'f') ? c.unicode() - 'a' + 10
                        : (c.unicode() >= 'A' && c.unicode() <= 'F') ? c.unicode() - 'A' + 10
                                                                     : 99;
    // The 99 given to a foreign character fails in every base. "08" fails too, as 8 is no octal
    // digit.
    if (chiffre >= base) return std::nullopt;
    valeur = valeur * static_cast<uint64_t>(base) + static_cast<uint64_t>(chiffre);
  }
  return valeur;
}

// The address in host order (first octet in the high byte), as the sockets interface's
// inet_aton reads it: a, a.b (b 24 bits), a.b.c (c 16 bits), a.b.c.d.
std::optional<uint32_t> LireAdresse(const QString& texte) {
  // An empty text still gives one part, itself empty, which LirePartie refuses; n is therefore at
  // least 1 below.
  const QStringList parties = texte.split(u'.');
  if (parties.size() > 4) return std::nullopt;
  uint64_t valeurs[4] = {};
  for (qsizetype i = 0; i < parties.size(); ++i) {
    const auto v = LirePartie(parties[i]);
    if (!v) return std::nullopt;
    valeurs[i] = *v;
  }
  const qsizetype n = parties.size();
  // Every leading part is one octet; the last one fills the remaining bytes.
  for (qsizetype i = 0; i < n - 1; ++i)
    if (valeurs[i] > 0xFF) return std::nullopt;
  // For "10.1" the last part may fill three bytes, up to 0xFFFFFF, and the result is 0x0A000001,
  // that is 10.0.0.1.
  const int octetsRestants = 4 - static_cast<int>(n - 1);
  const uint64_t maxDernier = (uint64_t{1} << (8 * octetsRestants)) - 1;
  if (valeurs[n - 1] > maxDernier) return std::nullopt;
  uint64_t r = 0;
  for (qsizetype i = 0; i < n - 1; ++i) r |= valeurs[i] << (8 * (3 - i));
  r |= valeurs[n - 1];
  return static_cast<uint32_t>(r);
}

}  // namespace

TIPAddress::TIPAddress(uint32_t aAdresse) : FAddress(aAdresse) {}

TIPAddress::TIPAddress(const TypeAddressIPV4InBytes& aAdresse)
    : FAddress(qFromLittleEndian<uint32_t>(aAdresse.data())) {}

TIPAddress TIPAddress::Broadcast() { return *Parse(QStringLiteral("255.255.255.255")); }

TIPAddress TIPAddress::Loopback() { return *Parse(QStringLiteral("127.0.0.1")); }

std::optional<TIPAddress> TIPAddress::Parse(const QString& aChaine) {
  QString texte = aChaine;
  // Removes inner spaces as well, so "10. 0.0.1" is accepted.
  texte.remove(u' ');
  // Must come before the all-bits-set test below, which would refuse it; Broadcast dereferences
  // this result unchecked.
  if (texte == QStringLiteral("255.255.255.255")) return TIPAddress(0xFFFFFFFFu);
  const auto hote = LireAdresse(texte);
  // The sockets interface answers "no address" with all bits set, so that value written
  // any other way is not an address either.
  if (!hote || *hote == 0xFFFFFFFFu) return std::nullopt;
  TypeAddressIPV4InBytes octets{static_cast<uint8_t>(*hote >> 24), static_cast<uint8_t>(*hote >> 16),
                                static_cast<uint8_t>(*hote >> 8), static_cast<uint8_t>(*hote)};
  return TIPAddress(octets);
}

std::optional<TIPAddress> TIPAddress::ParseSaisie(const QString& aChaine) {
  const QStringList parties = aChaine.trimmed().split(u'.');
  if (parties.size() != 4) return std::nullopt;
  TypeAddressIPV4InBytes octets{};
  for (qsizetype i = 0; i < 4; ++i) {
    const QString& p = parties[i];
    // Leading zeros are allowed and stay decimal: "010" is 10 here, but 8 for Parse.
    if (p.isEmpty() || p.size() > 3) return std::nullopt;
    unsigned valeur = 0;
    for (const QChar c : p) {
      if (c < u'0' || c > u'9') return std::nullopt;
      valeur = valeur * 10 + (c.unicode() - u'0');
    }
    if (valeur > 255) return std::nullopt;
    octets[static_cast<size_t>(i)] = static_cast<uint8_t>(valeur);
  }
  return TIPAddress(octets);
}

std::optional<QString> TIPAddress::HoteSaisi(const QString& aChaine) {
  const QString texte = aChaine.trimmed();
  if (texte.isEmpty()) return std::nullopt;
  bool chiffresEtPoints = true;
  for (const QChar c : texte) chiffresEtPoints = chiffresEtPoints && ((c >= u'0' && c <= u'9') || c == u'.');
  // Digits and dots alone are never taken as a name, so "10.1" goes on to ParseSaisie and is
  // refused. "0x7F.1" is refused as well: Parse reads it as an address, so it is no name, yet it
  // lacks the four decimal parts.
  if (!chiffresEtPoints && !Parse(texte)) return texte;  // a name
  const auto adresse = ParseSaisie(texte);
  if (!adresse) return std::nullopt;
  return adresse->ToString();
}

bool TIPAddress::Parse(const QString& aChaine, uint32_t& aIp_1, uint32_t& aIp_2, uint32_t& aIp_3,
                       uint32_t& aIp_4) {
  const auto a = Parse(aChaine);
  // On failure the four outputs are set to 0, so only the return value tells a bad text from
  // 0.0.0.0.
  const TypeAddressIPV4InBytes o = a ? a->GetAddressBytes() : TypeAddressIPV4InBytes{};
  aIp_1 = o[0];
  aIp_2 = o[1];
  aIp_3 = o[2];
  aIp_4 = o[3];
  return a.has_value();
}

IPtr<IErreur> TIPAddress::TryParse(const QString& aChaine) {
  QString formattee;
  return TryParse(aChaine, formattee);
}

IPtr<IErreur> TIPAddress::TryParse(const QString& aChaine, QString& aIPFormattee) {
  const auto a = Parse(aChaine);
  aIPFormattee = a ? a->ToString() : QString();
  // An empty pointer means success. The formatted text is already set by then, and is empty on
  // failure.
  if (a) return {};
  const QString message = Format(LoadResString(KrIPAddress_RS_AdresseInvalide_S), {aChaine});
  const IPtr<IFabriqueResultats> fabrique = GetFabriqueResultats();
  if (!fabrique) throw EConvertError(message);  // the object model is not registered
  return fabrique->CreerErreur(message);
}

bool TIPAddress::Equal(const TIPAddress* aAdresse1, const TIPAddress* aAdresse2) {
  // A null address equals nothing, not even another null.
  return aAdresse1 && aAdresse2 && aAdresse1->FAddress == aAdresse2->FAddress;
}

QString TIPAddress::EnChaine(uint32_t aAdresse) {
  const TIPAddress a(aAdresse);
  const auto o = a.GetAddressBytes();
  return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
}

TypeAddressIPV4InBytes TIPAddress::GetAddressBytes() const {
  TypeAddressIPV4InBytes o{};
  qToLittleEndian<uint32_t>(FAddress, o.data());
  return o;
}
