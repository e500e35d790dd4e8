#pragma once
// Small helpers of the traces: one level of indentation while a paragraph's content is written,
// and the text that stands for a reference.

#include <QString>
#include <cstdint>

#include "foundation/trace/Trace.h"

// The tracer one level deeper for the guard's life, back even when the content raises. The
// tracer must outlive the guard.
class TNiveauIndentation {
 public:
  explicit TNiveauIndentation(TCustomTraceur* traceur) : FTraceur(traceur) {
    FTraceur->SetIndentation(FTraceur->Indentation() + 1);
  }
  ~TNiveauIndentation() { FTraceur->SetIndentation(FTraceur->Indentation() - 1); }
  TNiveauIndentation(const TNiveauIndentation&) = delete;
  TNiveauIndentation& operator=(const TNiveauIndentation&) = delete;

 private:
  TCustomTraceur* FTraceur;
};

// "$" and the reference in upper-case hexadecimal (at least 8 digits).
[[nodiscard]] inline QString TexteReference(const void* reference) {
  return u'$' + QString::number(reinterpret_cast<uintptr_t>(reference), 16).toUpper().rightJustified(8, u'0');
}
