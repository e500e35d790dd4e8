#pragma once
// dynamic_cast<T*>(objet) for objects converted on every order, whose casts walk the whole
// class graph (virtual bases, interfaces): the cast runs once per most-derived class, position
// of `objet` within it and thread, then the offset it gave is added (the layout of a class is
// the same for all its objects). `objet` must be constructed, and S polymorphic.

#include <array>
#include <cstddef>
#include <typeinfo>

template <class T, class S>
[[nodiscard]] T* TranstypageMemorise(S* objet) {
  if (!objet) return nullptr;
  struct TDecalage {
    const std::type_info* Classe = nullptr;
    std::ptrdiff_t Position = 0;
    std::ptrdiff_t Decalage = 0;
    bool Trouve = false;
  };
  thread_local std::array<TDecalage, 8> connus{};
  thread_local size_t suivant = 0;
  const std::type_info* classe = &typeid(*objet);
  char* adresse = reinterpret_cast<char*>(objet);
  const std::ptrdiff_t position = adresse - static_cast<char*>(dynamic_cast<void*>(objet));
  for (const TDecalage& d : connus)
    if (d.Classe == classe && d.Position == position)
      return d.Trouve ? reinterpret_cast<T*>(adresse + d.Decalage) : nullptr;
  T* trouve = dynamic_cast<T*>(objet);
  connus[suivant++ % connus.size()] = {classe, position, trouve ? reinterpret_cast<char*>(trouve) - adresse : 0,
                                       trouve != nullptr};
  return trouve;
}
