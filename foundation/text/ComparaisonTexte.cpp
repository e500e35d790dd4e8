#include "foundation/text/ComparaisonTexte.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator& Collateur(Qt::CaseSensitivity casse) {
  thread_local QCollator sensible = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  thread_local QCollator insensible = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  QCollator& c = casse == Qt::CaseSensitive ? sensible : insensible;
  // A collator keeps the locale it was made with: follow a later change of the default one.
  if (const QLocale defaut; c.locale() != defaut) c.setLocale(defaut);
  return c;
}

}  // namespace

int ComparerTexteLocale(const QString& a, const QString& b, Qt::CaseSensitivity casse) {
  // The same text is equal in every language, without a collator (an index of the black list
  // compares the empty machine identities of its address entries at every look-up).
  if (a == b) return 0;
  const int r = Collateur(casse).compare(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
