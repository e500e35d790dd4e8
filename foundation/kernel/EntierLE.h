#pragma once
// Little-endian integers for packed wire and file records. Their storage is plain bytes, so a
// field at any address is read and written without a misaligned access.

#include <QtEndian>
#include <type_traits>

template <class T>
class TEntierLE {
  static_assert(std::is_integral_v<T>);

 public:
  TEntierLE() = default;
  constexpr TEntierLE(T v) { Ecrire(v); }  // NOLINT: converts like the integer it stands for
  TEntierLE& operator=(T v) {
    Ecrire(v);
    return *this;
  }
  operator T() const { return qFromLittleEndian<T>(FOctets); }  // NOLINT

  TEntierLE& operator+=(T v) { return *this = T(*this + v); }
  TEntierLE& operator-=(T v) { return *this = T(*this - v); }
  TEntierLE& operator|=(T v) { return *this = T(*this | v); }
  TEntierLE& operator&=(T v) { return *this = T(*this & v); }
  TEntierLE& operator++() { return *this += 1; }
  TEntierLE& operator--() { return *this -= 1; }
  T operator++(int) {
    const T v = *this;
    ++*this;
    return v;
  }
  T operator--(int) {
    const T v = *this;
    --*this;
    return v;
  }

 private:
  constexpr void Ecrire(T v) {
    using U = std::make_unsigned_t<T>;
    for (unsigned i = 0; i < sizeof(T); ++i)
      FOctets[i] = static_cast<unsigned char>(static_cast<U>(v) >> (8 * i));
  }
  unsigned char FOctets[sizeof(T)];
};

using TUInt16LE = TEntierLE<quint16>;
using TInt16LE = TEntierLE<qint16>;
using TUInt32LE = TEntierLE<quint32>;
using TInt32LE = TEntierLE<qint32>;
using TUInt64LE = TEntierLE<quint64>;
using TInt64LE = TEntierLE<qint64>;
static_assert(sizeof(TUInt16LE) == 2 && alignof(TUInt16LE) == 1);
static_assert(sizeof(TUInt64LE) == 8 && std::is_trivially_copyable_v<TUInt64LE>);
