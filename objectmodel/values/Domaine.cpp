/*
 * Implements week sets as arithmetic on a 64-bit image in which bit n stands for week n. The set
 * operators, ranges and queries mask out the positions that are not weeks, while Image and
 * DepuisImage carry all 8 bytes unchanged. Adding weeks goes through Plage and the union, a path
 * shared by DepuisListe and the text reader. The comparers, serialiser and text form at the end
 * take untyped pointers that must address a TypeDomaine.
 */
#include "objectmodel/values/Domaine.h"

#include <QStringList>
#include <QtEndian>
#include <bit>
#include <cstring>

#include "foundation/text/LectureEntier.h"
#include "objectmodel/serialisation/Formatter.h"

namespace {

uint64_t Bits(const TypeDomaine& d) { return static_cast<uint64_t>(d.Image()); }
TypeDomaine DeBits(uint64_t b) { return TypeDomaine::DepuisImage(static_cast<int64_t>(b)); }
constexpr uint64_t Plein = static_cast<uint64_t>(ImageDomainePlein);

// Bits a..b within weeks 1..52 (none when b < a).
uint64_t BitsPlage(int a, int b) {
  if (a < 1) a = 1;
  if (b > NombreSemainesAnnee) b = NombreSemainesAnnee;
  // Tested after the clamping, so 60..70, cut to 60..52, gives no bits and the shift by a below
  // stays under 64.
  if (b < a) return 0;
  // For 3..5: 0x3F (bits 0 to 5) without 0x07 (bits 0 to 2) leaves 0x38, bits 3, 4 and 5.
  const uint64_t jusquA = b >= 63 ? ~uint64_t{0} : ((uint64_t{1} << (b + 1)) - 1);
  return jusquA & ~((uint64_t{1} << a) - 1);
}

// An unsigned decimal number: digits only, at most 9 of them; false otherwise.
bool LireNombre(const QString& texte, int& valeur) {
  int32_t v = 0;
  // Nine digits, at most 999999999, fit in int32_t. Testing the first character refuses a leading
  // sign or blank, and the empty test must precede front().
  if (texte.size() > 9 || texte.isEmpty() || texte.front() < u'0' || texte.front() > u'9' ||
      !LireEntierDecimal(texte, v))
    return false;
  valeur = v;
  return true;
}

bool LireSemaine(const QString& texte, int& semaine) {
  return LireNombre(texte, semaine) && semaine >= 1 && semaine <= NombreSemainesAnnee;
}

}  // namespace

TypeDomaine TypeDomaine::DepuisSemaines(const TypeDomaineHebdomadaire& ASemaines) {
  TypeDomaine d;
  d.FSemaines = ASemaines;
  d.FEmpty = 0;
  return d;
}

TypeDomaine TypeDomaine::Plage(int ADebut, int AFin) { return DeBits(BitsPlage(ADebut, AFin)); }

TypeDomaine TypeDomaine::DepuisListe(std::initializer_list<int> ASemaines) {
  TypeDomaine d;
  // Duplicates merge and numbers outside 1..52 add nothing: 0 becomes the range 1..0 and 60 the
  // range 60..52, both empty.
  for (int s : ASemaines) AjouterSemaine(d, s);
  return d;
}

int64_t TypeDomaine::Image() const { return qFromLittleEndian<int64_t>(this); }

TypeDomaine TypeDomaine::DepuisImage(int64_t AImage) {
  TypeDomaine d;
  qToLittleEndian<int64_t>(AImage, &d);
  return d;
}

int64_t TypeDomaine::ImageMasquee() const { return Image() & ImageDomainePlein; }

bool TypeDomaine::Contient(int ASemaine) const {
  // The range test also guards the shift, which is undefined for a negative count or one of 64 and
  // more.
  return ASemaine >= 1 && ASemaine <= NombreSemainesAnnee && ((Bits(*this) >> ASemaine) & 1) != 0;
}

TypeDomaine TypeDomaine::operator+(const TypeDomaine& AAutre) const { return DeBits((Bits(*this) | Bits(AAutre)) & Plein); }
TypeDomaine TypeDomaine::operator-(const TypeDomaine& AAutre) const { return DeBits(Bits(*this) & ~Bits(AAutre) & Plein); }
TypeDomaine TypeDomaine::operator*(const TypeDomaine& AAutre) const { return DeBits(Bits(*this) & Bits(AAutre) & Plein); }
TypeDomaine TypeDomaine::operator^(const TypeDomaine& AAutre) const { return DeBits((Bits(*this) ^ Bits(AAutre)) & Plein); }
// Without the mask the complement could set bit 0 and bits 53..63, FEmpty included.
TypeDomaine TypeDomaine::operator~() const { return DeBits(~Bits(*this) & Plein); }

TypeDomaine DomaineVide() { return {}; }
TypeDomaine DomainePlein() { return TypeDomaine::DepuisImage(ImageDomainePlein); }

QString DomaineEnChaine(const TypeDomaine& ADomaine) {
  QStringList items;
  int s = 1;
  while (s <= NombreSemainesAnnee) {
    if (!ADomaine.Contient(s)) {
      ++s;
      continue;
    }
    int fin = s;
    while (fin < NombreSemainesAnnee && ADomaine.Contient(fin + 1)) ++fin;
    items.append(fin > s ? QString::number(s) + QStringLiteral("..") + QString::number(fin) : QString::number(s));
    s = fin + 1;
  }
  return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool ChaineEnDomaine(const QString& AChaine, TypeDomaine& ADomaine) {
  ADomaine = DomaineVide();
  if (AChaine.size() < 2 || !AChaine.startsWith(QLatin1Char('[')) || !AChaine.endsWith(QLatin1Char(']')))
    return false;
  const QString interieur = AChaine.mid(1, AChaine.size() - 2);
  // Splitting an empty string yields one empty item, which LireSemaine would refuse.
  if (interieur.isEmpty()) return true;
  // Empty items are kept by split, so "[1,,3]" fails at the second item with week 1 already in the
  // set.
  for (const QString& item : interieur.split(QLatin1Char(','))) {
    const qsizetype points = item.indexOf(QStringLiteral(".."));
    int a = 0;
    int b = 0;
    if (points >= 0) {
      if (!LireSemaine(item.left(points), a) || !LireSemaine(item.mid(points + 2), b)) return false;
      AjouterSemaines(ADomaine, a, b);
    } else {
      if (!LireSemaine(item, a)) return false;
      AjouterSemaine(ADomaine, a);
    }
  }
  return true;
}

void AjouterSemaine(TypeDomaine& ADomaine, int ASemaine) { AjouterSemaines(ADomaine, ASemaine, ASemaine); }

void AjouterSemaines(TypeDomaine& ADomaine, int ADebut, int AFin) {
  // The union masks its result, so even an empty range clears FEmpty and the stray positions of
  // ADomaine.
  ADomaine += TypeDomaine::Plage(ADebut, AFin);
}

int NombreDeSemaines(const TypeDomaine& ADomaine) {
  return std::popcount(static_cast<uint64_t>(ADomaine.ImageMasquee()));
}

int PremiereSemaineDuDomaine(const TypeDomaine& ADomaine) {
  const auto b = static_cast<uint64_t>(ADomaine.ImageMasquee());
  // An empty set needs its own case, as countr_zero would give 64; 0 is free to mean none because
  // bit 0 is masked.
  return b == 0 ? 0 : std::countr_zero(b);
}

int DerniereSemaineDuDomaine(const TypeDomaine& ADomaine) {
  const auto b = static_cast<uint64_t>(ADomaine.ImageMasquee());
  // Week 52 alone has 11 leading zeros, and 63 - 11 gives 52.
  return b == 0 ? 0 : 63 - std::countl_zero(b);
}

void PremiereSuite(const TypeDomaine& ADomaine, int& ADebut, int& AFin, bool& AToutLeDomaine) {
  ADebut = PremiereSemaineDuDomaine(ADomaine);
  if (ADebut == 0) {
    AFin = 0;
    AToutLeDomaine = false;
    return;
  }
  AFin = ADebut;
  while (AFin < NombreSemainesAnnee && ADomaine.Contient(AFin + 1)) ++AFin;
  // For weeks 3, 4 and 9 the run is 3..4; removing it leaves 9, so the answer is false.
  AToutLeDomaine = (ADomaine - TypeDomaine::Plage(ADebut, AFin)).EstVide();
}

int TComparerDomaine::ComparerDomaines(const void* ADomaine1, const void* ADomaine2) {
  const int64_t a = static_cast<const TypeDomaine*>(ADomaine1)->ImageMasquee();
  const int64_t b = static_cast<const TypeDomaine*>(ADomaine2)->ImageMasquee();
  // The highest differing week decides: {3} (image 8) comes before {1,3} (image 10).
  return a < b ? -1 : (b < a ? 1 : 0);
}

int TComparerDomaine::ComparerDomainesCompat(const void* ADomaine1, const void* ADomaine2) {
  const auto& a = *static_cast<const TypeDomaine*>(ADomaine1);
  const auto& b = *static_cast<const TypeDomaine*>(ADomaine2);
  // The lowest differing week decides here, so {1,3} comes before {3}, the reverse of
  // ComparerDomaines. Data sorted with one order must not be searched with the other.
  const int premiere = PremiereSemaineDuDomaine(a ^ b);
  if (premiere == 0) return 0;
  return a.Contient(premiere) ? -1 : 1;
}

int TSerializerDomaine::SerialiserDomaine(TypeModeSerialisation AMode, void* AContenu,
                                          IFormatterTypesSimples* AFormatter) {
  auto* domaine = static_cast<TypeDomaine*>(AContenu);
  switch (AMode) {
    case TypeModeSerialisation::mSerialise:
      return AFormatter->EcrireInt64(domaine->Image());
    case TypeModeSerialisation::mDeserialise: {
      int64_t image = 0;
      const int r = AFormatter->LireInt64(image);
      // A negative result from the formatter leaves the set untouched. The image is neither masked
      // on writing nor on reading, so FEmpty survives the round trip.
      if (r >= 0) *domaine = TypeDomaine::DepuisImage(image);
      return r;
    }
  }
  return 0;
}

QString TStringReprDomaine::ToStringRepr(const void* AContenu) {
  const auto& d = *static_cast<const TypeDomaine*>(AContenu);
  QStringList semaines;
  for (int s = 1; s <= NombreSemainesAnnee; ++s)
    if (d.Contient(s)) semaines.append(QString::number(s));
  return QLatin1Char('[') + semaines.join(QLatin1Char(',')) + QLatin1Char(']');
}
