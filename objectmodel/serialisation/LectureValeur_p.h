#pragma once
// Private to the object model: reads a value of type T at an address of any alignment.

#include <cstring>

template <class T>
T LireValeur(const void* adresse) {
  T v;
  std::memcpy(&v, adresse, sizeof v);
  return v;
}
