/*
 * Implements the value operations that the typed parameters are built on, one class per kind, with
 * no state held here beyond two constants. A comparison first produces an ascending result, from
 * OrdreValeurs, ComparerReels or CompareTexteLocale, and SelonMode then turns it round for mode 1;
 * object references instead hand the mode to the object's own ComparerAvec when it has one.
 * Reading goes through a temporary that replaces the caller's value only once the formatter has
 * answered something other than -1. Writing is one formatter call, and the read method of the same
 * kind has to stay its counterpart.
 */
#include "objectmodel/values/MethodesParametres.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "foundation/trace/AidesTrace.h"
#include "objectmodel/values/Comparateurs.h"

namespace {
// Needs only operator<, and avoids subtraction, which would overflow for -2147483648 against 1
// where this gives -1. Not suited to floating values: NaN is neither below nor above anything, so
// it would come out equal to every number.
template <class T>
int OrdreValeurs(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Reads a T with the formatter operation and stores it only when the read succeeded.
template <class T, class Lecture>
void LireSiReussi(T& v, Lecture&& lire) {
  // The formatter fills this temporary, so a read that fails halfway cannot leave v partly
  // changed. Only -1 counts as failure; any other answer stores the value.
  T lu{};
  if (lire(lu) != -1) v = std::move(lu);
}

// Days of 1 January 0001 and 31 December 9999 since 30 December 1899.
constexpr double KPremierJour = -693593.0;
// Used as an exclusive bound: 31 December 9999 is day 2958465, so 2958465.75 (18:00 that day) is
// still accepted and 2958466 is not.
constexpr double KDernierJour = 2958466.0;
}  // namespace

// --- comparisons ---

TypeResultatComparaison TCustomComparable::Comparer(IInterface* objet1, IInterface* objet2, int mode) {
  // The first comparable object decides alone, even against a nil objet2, which its ComparerAvec
  // then receives. The mode goes with the call, so the answer must not pass through SelonMode
  // again.
  if (objet1)
    if (const auto c = Interroger<IComparable>(objet1)) return c->ComparerAvec(objet2, mode);
  // Reached when objet1 is nil or not comparable. The roles are swapped, hence the sign change: if
  // objet2 answers 1 (it comes after objet1), the result is -1.
  if (objet2)
    if (const auto c = Interroger<IComparable>(objet2))
      return static_cast<TypeResultatComparaison>(-c->ComparerAvec(objet1, mode));
  // Last resort when neither object is comparable: 0 means the same reference, and the order of
  // two distinct objects has no meaning beyond the current run.
  return kr_detail::SelonMode(OrdreValeurs(reinterpret_cast<uintptr_t>(objet1), reinterpret_cast<uintptr_t>(objet2)),
                              mode);
}

QString kr_detail::TexteFlottant(double v) { return QLocale().toString(v, 'g', 15); }

// --- Boolean ---

IPtr<IMetaInfo> TMethodesBooleen::DeclarerMetaInfo() {
  // The name repeats the literal returned by Libelle() in the header; nothing ties the two
  // together, so a rename has to touch both.
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{D5381AE6-CC50-4DE4-A078-91796D74706F}"),
                                         QStringLiteral("BOOLEAN"));
}
TypeResultatComparaison TMethodesBooleen::Comparer(bool a, bool b, int mode, const void*) {
  // false sorts before true, and after it in mode 1.
  return kr_detail::SelonMode(OrdreValeurs(a, b), mode);
}
void TMethodesBooleen::Serialiser(bool v, IFormatter* f, TClasseFormat) { f->EcrireBool(v); }
void TMethodesBooleen::Deserialiser(IFormatter* f, TClasseFormat, bool& v) {
  LireSiReussi(v, [f](bool& lu) { return f->LireBool(lu); });
}

// --- Cardinal ---

IPtr<IMetaInfo> TMethodesCardinal::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(
      GuidDe("{D4B4E294-DF27-413D-9616-D75D69765B60}"), QStringLiteral("CARDINAL"),
      {QStringLiteral("LONGWORD"), QStringLiteral("LONGCARD"), QStringLiteral("UINT32")});
}
TypeResultatComparaison TMethodesCardinal::Comparer(uint32_t a, uint32_t b, int mode, const void*) {
  return kr_detail::SelonMode(OrdreValeurs(a, b), mode);
}
void TMethodesCardinal::Serialiser(uint32_t v, IFormatter* f, TClasseFormat) { f->EcrireCardinal(v); }
void TMethodesCardinal::Deserialiser(IFormatter* f, TClasseFormat, uint32_t& v) {
  LireSiReussi(v, [f](uint32_t& lu) { return f->LireCardinal(lu); });
}

// --- date-time ---

IPtr<IMetaInfo> TMethodesDateTime::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{C975B4F3-007D-4FC7-BC86-0EF14028FD5D}"),
                                         QStringLiteral("TDateTime"));
}
// Vider stores 0, which is a real date (30 December 1899), so an emptied value is not null by this
// test. It hides the base version statically: a call made through TMethodes<TDateTime> would still
// answer false.
bool TMethodesDateTime::EstValeurNulle(TDateTime v) { return std::isnan(v); }
TypeResultatComparaison TMethodesDateTime::Comparer(TDateTime a, TDateTime b, int mode, const void*) {
  // The tolerance grows with the date: around day 41000 it is 4.1E-8 day, so two moments less than
  // about 3.5 ms apart compare equal.
  return kr_detail::SelonMode(TBaseComparer::ComparerReels(a, b), mode);
}
QString TMethodesDateTime::Texte(TDateTime v) {
  // Written as a negated range test so that NaN, for which both comparisons are false, also takes
  // this branch and never reaches the date conversion.
  if (!(v >= KPremierJour && v < KDernierJour)) return kr_detail::TexteFlottant(v);
  return QLocale().toString(QDateTimeDepuisTDateTime(v), QLocale::ShortFormat);
}
void TMethodesDateTime::Serialiser(TDateTime v, IFormatter* f, TClasseFormat) { f->EcrireTDateTime(v); }
void TMethodesDateTime::Deserialiser(IFormatter* f, TClasseFormat, TDateTime& v) {
  LireSiReussi(v, [f](TDateTime& lu) { return f->LireTDateTime(lu); });
}

// --- Int64 ---

IPtr<IMetaInfo> TMethodesInt64::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{D15B85B0-D6DE-4430-BC7C-300B6B69116C}"),
                                         QStringLiteral("INT64"));
}
TypeResultatComparaison TMethodesInt64::Comparer(int64_t a, int64_t b, int mode, const void*) {
  return kr_detail::SelonMode(OrdreValeurs(a, b), mode);
}
void TMethodesInt64::Serialiser(int64_t v, IFormatter* f, TClasseFormat) { f->EcrireInt64(v); }
void TMethodesInt64::Deserialiser(IFormatter* f, TClasseFormat, int64_t& v) {
  LireSiReussi(v, [f](int64_t& lu) { return f->LireInt64(lu); });
}

// --- Integer ---

IPtr<IMetaInfo> TMethodesInteger::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{E1964C5D-A1DE-4C43-B074-B4E5071FCDA2}"),
                                         QStringLiteral("INTEGER"), {QStringLiteral("LONGINT")});
}
TypeResultatComparaison TMethodesInteger::Comparer(int32_t a, int32_t b, int mode, const void*) {
  return kr_detail::SelonMode(OrdreValeurs(a, b), mode);
}
void TMethodesInteger::Serialiser(int32_t v, IFormatter* f, TClasseFormat) { f->EcrireInteger(v); }
void TMethodesInteger::Deserialiser(IFormatter* f, TClasseFormat, int32_t& v) {
  LireSiReussi(v, [f](int32_t& lu) { return f->LireInteger(lu); });
}

// --- Real ---

IPtr<IMetaInfo> TMethodesReal::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{D7216D02-09B3-4B38-9C83-F7435A77B025}"),
                                         QStringLiteral("REAL"), {QStringLiteral("DOUBLE")});
}
bool TMethodesReal::EstValeurNulle(double v) { return std::isnan(v); }
TypeResultatComparaison TMethodesReal::Comparer(double a, double b, int mode, const void*) {
  // Equality within a tolerance is not transitive: 0 equals 8E-13 and 8E-13 equals 1.6E-12, yet 0
  // is below 1.6E-12. Code that sorts or groups by this result must allow for it.
  return kr_detail::SelonMode(TBaseComparer::ComparerReels(a, b), mode);
}
void TMethodesReal::Serialiser(double v, IFormatter* f, TClasseFormat) { f->EcrireDouble(v); }
void TMethodesReal::Deserialiser(IFormatter* f, TClasseFormat, double& v) {
  LireSiReussi(v, [f](double& lu) { return f->LireDouble(lu); });
}

// --- String ---

IPtr<IMetaInfo> TMethodesString::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{D1A6AC12-502B-45F7-ACB9-66CBE41680B7}"),
                                         QStringLiteral("STRING"));
}
TypeResultatComparaison TMethodesString::Comparer(const QString& a, const QString& b, int mode, const void*) {
  // A result of 0 does not mean identical texts: "abc" and "ABC" compare equal. SelonMode narrows
  // to 8 bits, so the locale comparison has to return small values; 256 would turn into 0.
  return kr_detail::SelonMode(CompareTexteLocale(a, b, true), mode);
}
void TMethodesString::Serialiser(const QString& v, IFormatter* f, TClasseFormat) { f->EcrireString(v); }
void TMethodesString::Deserialiser(IFormatter* f, TClasseFormat, QString& v) {
  // An empty text read successfully does replace v, which EstValeurNulle then reports as null.
  LireSiReussi(v, [f](QString& lu) { return f->LireString(lu); });
}

// --- interface ---

IPtr<IMetaInfo> TMethodesInterface::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(IInterface::IID, QStringLiteral("IINTERFACE"));
}
TypeResultatComparaison TMethodesInterface::Comparer(const IPtr<IInterface>& a, const IPtr<IInterface>& b,
                                                     int mode, const void*) {
  // Pure identity, with no query for IComparable, unlike TMethodesObject: two distinct objects
  // with equal content never compare equal here.
  return kr_detail::SelonMode(
      OrdreValeurs(reinterpret_cast<uintptr_t>(a.get()), reinterpret_cast<uintptr_t>(b.get())), mode);
}
QString TMethodesInterface::Texte(const IPtr<IInterface>& v) {
  return TexteReference(v.get());
}
void TMethodesInterface::Serialiser(const IPtr<IInterface>& v, IFormatter* f, TClasseFormat format) {
  f->EcrireObjet(v.get(), format);
}
void TMethodesInterface::Deserialiser(IFormatter* f, TClasseFormat format, IPtr<IInterface>& v) {
  IPtr<IInterface> lu;
  // Same rule as LireSiReussi. A successful read that yields nil also replaces v, and v's former
  // reference is given up only at this point.
  if (f->LireObjet(format, lu) != -1) v = std::move(lu);
}

// --- object ---

IPtr<IMetaInfo> TMethodesObject::DeclarerMetaInfo() {
  return IPtr<IMetaInfo>(TSingletonMetaInfo::GetMetaInfoClasse(&ClasseTObject()));
}
// v is already nil when Free() is called, so code run by the object's end cannot find it there.
// With liberer false, or for an object that is not a TObjetInterfacable, only this reference is
// dropped, when ancien goes out of scope.
void TMethodesObject::Vider(IPtr<IInterface>& v, bool liberer) {
  IPtr<IInterface> ancien = std::move(v);
  v = nullptr;
  // Free() waits for the last reference (this one among them): an object held elsewhere too
  // is ended once, by whoever releases it last.
  if (liberer && ancien)
    if (auto* o = dynamic_cast<TObjetInterfacable*>(ancien.get())) o->Free();
}
TypeResultatComparaison TMethodesObject::Comparer(const IPtr<IInterface>& a, const IPtr<IInterface>& b,
                                                  int mode, const void*) {
  return TCustomComparable::Comparer(a.get(), b.get(), mode);
}
void TMethodesObject::Serialiser(const IPtr<IInterface>& v, IFormatter* f, TClasseFormat format) {
  f->EcrireObjetInstance(v.get(), format);
}
void TMethodesObject::Deserialiser(IFormatter* f, TClasseFormat format, IPtr<IInterface>& v) {
  // Read as a counted object: whatever owns-value flag came with it, it ends with its last
  // reference and never twice.
  IPtr<IInterface> lu;
  if (f->LireObjet(format, lu) != -1) v = std::move(lu);
}

// --- Single ---

IPtr<IMetaInfo> TMethodesSingle::DeclarerMetaInfo() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{0201C41D-0A02-4722-A7D9-EC276EA5E949}"),
                                         QStringLiteral("SINGLE"));
}
bool TMethodesSingle::EstValeurNulle(float v) { return std::isnan(v); }
TypeResultatComparaison TMethodesSingle::Comparer(float a, float b, int mode, const void*) {
  // Neighbouring floats near 1 lie about 6E-8 apart, far beyond the tolerance, so in practice it
  // merges distinct values only close to zero.
  return kr_detail::SelonMode(TBaseComparer::ComparerReels(a, b), mode);
}
float TMethodesSingle::Retrecir(double v) {
  // Both range tests must precede the cast, because converting a double outside the float range is
  // undefined in C++. The limit is about 3.4E38: 1E39 gives plus infinity, -1E39 minus infinity,
  // and 0.1 is merely rounded to a nearby float.
  constexpr double max = std::numeric_limits<float>::max();
  if (v > max) return std::numeric_limits<float>::infinity();
  if (v < -max) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);  // NaN stays NaN
}
// Widening a float to double is exact, so Retrecir gives back the same number on reading.
void TMethodesSingle::Serialiser(float v, IFormatter* f, TClasseFormat) { f->EcrireDouble(v); }
void TMethodesSingle::Deserialiser(IFormatter* f, TClasseFormat, float& v) {
  double lu = 0;
  // The value read is a double, not a TValeur, so it is narrowed here, and only after a successful
  // read.
  if (f->LireDouble(lu) != -1) v = Retrecir(lu);
}
