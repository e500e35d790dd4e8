#pragma once
// The direct children of an object that are of a given class. Our controls carry no Q_OBJECT
// (no meta-object of their own), so Qt's findChildren<T*> would match any widget of their Qt
// base: the test here is a dynamic_cast.

#include <QList>
#include <QObject>

template <class T>
[[nodiscard]] QList<T*> EnfantsDirects(const QObject* AParent) {
  QList<T*> resultat;
  if (AParent == nullptr) return resultat;
  for (QObject* enfant : AParent->children())
    if (auto* t = dynamic_cast<T*>(enfant)) resultat << t;
  return resultat;
}
