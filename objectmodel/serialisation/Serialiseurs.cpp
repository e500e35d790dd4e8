/*
 * Moves one value of a simple type between a raw address and a formatter, in the direction the
 * mode gives. The public methods only fix, at compile time, the C++ type behind the address and
 * the formatter's write and read members; the two templates in the unnamed namespace do the cast
 * and the call. Nothing is kept between calls, and the formatter's int result goes back to the
 * caller unchanged.
 */
#include "objectmodel/serialisation/Serialiseurs.h"

namespace {
// One formatter pair over a value of type T.
template <class T, int (IFormatterTypesSimples::*Ecrire)(T), int (IFormatterTypesSimples::*Lire)(T&)>
int Paire(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f) {
  // The cast is unchecked: contenu must be non-null and point to a live T. Given the address of a
  // one-byte variable, SerialiserSmallInt would store two bytes there when reading.
  T& v = *static_cast<T*>(contenu);
  // Any mode other than mSerialise takes the reading branch and may overwrite the value.
  return mode == TypeModeSerialisation::mSerialise ? (f->*Ecrire)(v) : (f->*Lire)(v);
}
// Same dispatch for types whose write member takes a const reference. A member pointer given as
// template argument must match the parameter's signature exactly, so these types cannot go through
// Paire.
template <class T, int (IFormatterTypesSimples::*Ecrire)(const T&), int (IFormatterTypesSimples::*Lire)(T&)>
int PaireRef(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f) {
  T& v = *static_cast<T*>(contenu);
  return mode == TypeModeSerialisation::mSerialise ? (f->*Ecrire)(v) : (f->*Lire)(v);
}
using F = IFormatterTypesSimples;
}  // namespace

int TBaseSerialiseur::SerialiserBool(TypeModeSerialisation m, void* c, F* f) {
  return Paire<bool, &F::EcrireBool, &F::LireBool>(m, c, f);
}
int TBaseSerialiseur::SerialiserChar(TypeModeSerialisation m, void* c, F* f) {
  return Paire<QChar, &F::EcrireChar, &F::LireChar>(m, c, f);
}
int TBaseSerialiseur::SerialiserShortInt(TypeModeSerialisation m, void* c, F* f) {
  return Paire<int8_t, &F::EcrireShortInt, &F::LireShortInt>(m, c, f);
}
int TBaseSerialiseur::SerialiserSmallInt(TypeModeSerialisation m, void* c, F* f) {
  return Paire<int16_t, &F::EcrireSmallInt, &F::LireSmallInt>(m, c, f);
}
int TBaseSerialiseur::SerialiserLongInt(TypeModeSerialisation m, void* c, F* f) {
  return Paire<int32_t, &F::EcrireLongInt, &F::LireLongInt>(m, c, f);
}
int TBaseSerialiseur::SerialiserInt64(TypeModeSerialisation m, void* c, F* f) {
  return Paire<int64_t, &F::EcrireInt64, &F::LireInt64>(m, c, f);
}
// Same int32_t storage as SerialiserLongInt; only the formatter members called differ.
int TBaseSerialiseur::SerialiserInteger(TypeModeSerialisation m, void* c, F* f) {
  return Paire<int32_t, &F::EcrireInteger, &F::LireInteger>(m, c, f);
}
int TBaseSerialiseur::SerialiserByte(TypeModeSerialisation m, void* c, F* f) {
  return Paire<uint8_t, &F::EcrireByte, &F::LireByte>(m, c, f);
}
int TBaseSerialiseur::SerialiserWord(TypeModeSerialisation m, void* c, F* f) {
  return Paire<uint16_t, &F::EcrireWord, &F::LireWord>(m, c, f);
}
int TBaseSerialiseur::SerialiserLongWord(TypeModeSerialisation m, void* c, F* f) {
  return Paire<uint32_t, &F::EcrireLongWord, &F::LireLongWord>(m, c, f);
}
int TBaseSerialiseur::SerialiserCardinal(TypeModeSerialisation m, void* c, F* f) {
  return Paire<uint32_t, &F::EcrireCardinal, &F::LireCardinal>(m, c, f);
}
int TBaseSerialiseur::SerialiserSingle(TypeModeSerialisation m, void* c, F* f) {
  return Paire<float, &F::EcrireSingle, &F::LireSingle>(m, c, f);
}
int TBaseSerialiseur::SerialiserDouble(TypeModeSerialisation m, void* c, F* f) {
  return Paire<double, &F::EcrireDouble, &F::LireDouble>(m, c, f);
}
int TBaseSerialiseur::SerialiserExtended(TypeModeSerialisation m, void* c, F* f) {
  return Paire<TExtended, &F::EcrireExtended, &F::LireExtended>(m, c, f);
}
int TBaseSerialiseur::SerialiserReal(TypeModeSerialisation m, void* c, F* f) {
  return Paire<double, &F::EcrireReal, &F::LireReal>(m, c, f);
}
int TBaseSerialiseur::SerialiserTDateTime(TypeModeSerialisation m, void* c, F* f) {
  return Paire<TDateTime, &F::EcrireTDateTime, &F::LireTDateTime>(m, c, f);
}
int TBaseSerialiseur::SerialiserString(TypeModeSerialisation m, void* c, F* f) {
  return PaireRef<QString, &F::EcrireString, &F::LireString>(m, c, f);
}
// The value moved is the pointer to the class descriptor, so c is the address of a const TClasse*
// variable, not the descriptor's own address.
int TBaseSerialiseur::SerialiserTClass(TypeModeSerialisation m, void* c, F* f) {
  return Paire<const TClasse*, &F::EcrireTClass, &F::LireTClass>(m, c, f);
}
int TBaseSerialiseur::SerialiserGUID(TypeModeSerialisation m, void* c, F* f) {
  return PaireRef<TGUID, &F::EcrireGUID, &F::LireGUID>(m, c, f);
}
