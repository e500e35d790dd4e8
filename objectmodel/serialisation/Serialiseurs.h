/*
 * Offers static functions that share one signature, so a caller can keep any of them as a plain
 * function pointer and pick one at run time. The void* hides the value's type: the caller must
 * pair each function with an address of exactly the type its definition casts to.
 */
#pragma once
// Serialisers of the simple types: each writes (mSerialise) or reads (mDeserialise) the value
// at an address with the formatter pair of the same name.

#include "objectmodel/meta/AttributsType.h"
#include "objectmodel/serialisation/Formatter.h"

class TBaseSerialiseur {
 public:
  static int SerialiserBool(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  // contenu points to a QChar, a two-byte UTF-16 unit, not to a char.
  static int SerialiserChar(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  // contenu points to one signed byte (int8_t), not to a C++ short; the two-byte kind is
  // SerialiserSmallInt.
  static int SerialiserShortInt(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserSmallInt(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  // The storage is int32_t, even on platforms where a C++ long has eight bytes.
  static int SerialiserLongInt(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserInt64(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserInteger(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserByte(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserWord(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserLongWord(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserCardinal(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserSingle(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserDouble(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserExtended(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserReal(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserTDateTime(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  // contenu must be an already constructed QString for reading too, since the formatter receives
  // it by reference.
  static int SerialiserString(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserTClass(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
  static int SerialiserGUID(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* f);
};
