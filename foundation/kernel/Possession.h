#pragma once
// Ownership of an owned (free-on-zero false) object by a std::unique_ptr: it is ended with
// Free(), never deleted.

#include <memory>

template <class T>
struct TLibere {
  void operator()(T* o) const { o->Free(); }
};
template <class T>
using TPossede = std::unique_ptr<T, TLibere<T>>;
