#pragma once
// Value methods of the typed parameters: one class per kind, class operations only, that
// names the kind's meta-information and empties, tests, compares, traces, writes and reads a
// value of the kind. TParametreDe<M> (Parametres.h) is built over them.
//
// Every value-methods class M gives:
//   TValeur                      the value type
//   ParReference                 true for object and interface references
//   DeclarerMetaInfo()           the kind's meta-information (created on the first call)
//   Vider(v, liberer)            resets the value (an object is ended first when `liberer`)
//   EstValeurNulle(v)
//   Comparer(v1, v2, mode, param)  -1, 0 or 1; mode 1 negates (descending order) except for
//                                durations; `param` is used by no kind
//   Libelle(), Texte(v)          the trace label and the value's text
//   Tracer(v, complet, traceur)  the value's trace: the paragraph "Donnee" named after the
//                                label with the attribute "Valeur" (TracageObjets.h)
//   Serialiser(v, f, format), Deserialiser(f, format, v)   the kind's encoding; a failed
//                                read leaves v unchanged
//
// Floating comparison (date-time, real, single, duration): TBaseComparer::ComparerReels, equal
// when the difference is at most the larger of 1E-12 x the smaller magnitude and 1E-12; NaN
// equals NaN and sorts first; infinities in the plain order.

#include <QString>
#include <cstdint>

#include "objectmodel/serialisation/Formatter.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/serialisation/TracageObjets.h"

// -2..2; the operations answer -1, 0 and 1.
using TypeResultatComparaison = int8_t;

class IComparable : public virtual IInterface {
 public:
  KR_INTERFACE("{1ED26CE5-2DC2-4CB2-BB76-45997728BDC6}");
  virtual TypeResultatComparaison ComparerAvec(IInterface* autre, int mode) = 0;
};

class TCustomComparable : public TObjetInterfacable, public virtual IComparable {
 public:
  using TObjetInterfacable::TObjetInterfacable;
  KR_INTERFACES(TObjetInterfacable, IComparable)

  // The first object's IComparable, else the opposite of the second's, else the references
  // as unsigned addresses (negated in mode 1).
  static TypeResultatComparaison Comparer(IInterface* objet1, IInterface* objet2, int mode);
};

namespace kr_detail {
// r negated in mode 1.
constexpr TypeResultatComparaison SelonMode(int r, int mode) {
  return static_cast<TypeResultatComparaison>(mode == 1 ? -r : r);
}
// The general text of a floating value in the default locale (15 significant digits).
QString TexteFlottant(double v);
}  // namespace kr_detail

// Base of Boolean, Cardinal and date-time: empties to zero; never null.
template <class T>
struct TMethodes {
  using TValeur = T;
  static constexpr bool ParReference = false;
  static void Vider(TValeur& v, bool /*liberer*/) { v = TValeur{}; }
  static bool EstValeurNulle(const TValeur&) { return false; }
};

struct TMethodesBooleen : TMethodes<bool> {
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static TypeResultatComparaison Comparer(bool a, bool b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("BOOLEAN"); }
  static QString Texte(bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
  static QString Tracer(bool v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(bool v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, bool& v);
};

struct TMethodesCardinal : TMethodes<uint32_t> {
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static TypeResultatComparaison Comparer(uint32_t a, uint32_t b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("CARDINAL"); }
  static QString Texte(uint32_t v) { return QString::number(v); }
  static QString Tracer(uint32_t v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(uint32_t v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, uint32_t& v);
};

// Null when NaN.
struct TMethodesDateTime : TMethodes<TDateTime> {
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(TDateTime& v, bool) { v = 0; }
  static bool EstValeurNulle(TDateTime v);
  static TypeResultatComparaison Comparer(TDateTime a, TDateTime b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("TDateTime"); }
  // The date and time in the default locale's short format (the number itself when it is no
  // date of years 1 to 9999).
  static QString Texte(TDateTime v);
  static QString Tracer(TDateTime v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(TDateTime v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, TDateTime& v);
};

struct TMethodesInt64 {
  using TValeur = int64_t;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(int64_t& v, bool) { v = 0; }
  static bool EstValeurNulle(int64_t) { return false; }
  static TypeResultatComparaison Comparer(int64_t a, int64_t b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("INT64"); }
  static QString Texte(int64_t v) { return QString::number(v); }
  static QString Tracer(int64_t v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(int64_t v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, int64_t& v);
};

struct TMethodesInteger {
  using TValeur = int32_t;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(int32_t& v, bool) { v = 0; }
  static bool EstValeurNulle(int32_t) { return false; }
  static TypeResultatComparaison Comparer(int32_t a, int32_t b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("INTEGER"); }
  static QString Texte(int32_t v) { return QString::number(v); }
  static QString Tracer(int32_t v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(int32_t v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, int32_t& v);
};

// Written with EcrireDouble (not EcrireReal). Null when NaN.
struct TMethodesReal {
  using TValeur = double;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(double& v, bool) { v = 0; }
  static bool EstValeurNulle(double v);
  static TypeResultatComparaison Comparer(double a, double b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("REAL"); }
  static QString Texte(double v) { return kr_detail::TexteFlottant(v); }
  static QString Tracer(double v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(double v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, double& v);
};

// Compared without regard to case in the user's locale. Null when empty.
struct TMethodesString {
  using TValeur = QString;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(QString& v, bool) { v.clear(); }
  static bool EstValeurNulle(const QString& v) { return v.isEmpty(); }
  static TypeResultatComparaison Comparer(const QString& a, const QString& b, int mode,
                                          const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("STRING"); }
  static QString Texte(const QString& v) { return v; }
  static QString Tracer(const QString& v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(const QString& v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, QString& v);
};

// An interface reference, written with EcrireObjet in the caller's format. Null when nil.
struct TMethodesInterface {
  using TValeur = IPtr<IInterface>;
  static constexpr bool ParReference = true;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(IPtr<IInterface>& v, bool) { v = nullptr; }
  static bool EstValeurNulle(const IPtr<IInterface>& v) { return !v; }
  // By reference, unsigned.
  static TypeResultatComparaison Comparer(const IPtr<IInterface>& a, const IPtr<IInterface>& b, int mode,
                                          const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("IINTERFACE"); }
  // "$" and the reference in upper-case hexadecimal (at least 8 digits).
  static QString Texte(const IPtr<IInterface>& v);
  // The reference, holding the referenced object's own trace.
  static QString Tracer(const IPtr<IInterface>& v, bool complet, TCustomTraceur* t) {
    return TracageObjets::TracerReference(t, Libelle(), v.get(), complet,
                                          QStringLiteral("Interface non traçable"));
  }
  static void Serialiser(const IPtr<IInterface>& v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, IPtr<IInterface>& v);
};

// An object reference (of the root object class), written with EcrireObjetInstance in the
// caller's format and read back as an object that frees itself with its last reference.
// Emptying with `liberer` ends an interfaced object with Free() (see Parametres.h).
// Null when nil.
struct TMethodesObject {
  using TValeur = IPtr<IInterface>;
  static constexpr bool ParReference = true;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(IPtr<IInterface>& v, bool liberer);
  static bool EstValeurNulle(const IPtr<IInterface>& v) { return !v; }
  // TCustomComparable::Comparer.
  static TypeResultatComparaison Comparer(const IPtr<IInterface>& a, const IPtr<IInterface>& b, int mode,
                                          const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("TOBJECT"); }
  static QString Texte(const IPtr<IInterface>& v) { return TMethodesInterface::Texte(v); }
  // The reference, holding the referenced object's own trace.
  static QString Tracer(const IPtr<IInterface>& v, bool complet, TCustomTraceur* t) {
    return TracageObjets::TracerReference(t, Libelle(), v.get(), complet,
                                          QStringLiteral("Objet non traçable"));
  }
  static void Serialiser(const IPtr<IInterface>& v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, IPtr<IInterface>& v);
};

// Written as a double (8 bytes, EcrireDouble) and narrowed back to single precision (beyond
// its range: an infinity). Null when NaN.
struct TMethodesSingle {
  using TValeur = float;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(float& v, bool) { v = 0; }
  static bool EstValeurNulle(float v);
  static TypeResultatComparaison Comparer(float a, float b, int mode, const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("SINGLE"); }
  static QString Texte(float v) { return kr_detail::TexteFlottant(v); }
  static QString Tracer(float v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(float v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, float& v);
  // The double narrowed to single precision, an infinity beyond its range.
  static float Retrecir(double v);
};
