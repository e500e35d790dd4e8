#pragma once
// Handling of memory that held secrets (decoded logins and passwords, keys): wiping that the
// compiler cannot drop, and comparison in a time that does not depend on the contents.

#include <QString>
#include <cstddef>

// Overwrites n bytes with zeros.
void EffacerMemoire(void* p, size_t n);
// Overwrites the text's characters when it holds its storage alone, then empties it.
void EffacerTexte(QString& texte);
// True when the n bytes are equal; takes the same time wherever they differ.
[[nodiscard]] bool MemoireEgaleTempsConstant(const void* a, const void* b, size_t n);

// Wipes a local buffer when it goes out of scope.
class TEffaceurMemoire {
 public:
  TEffaceurMemoire(void* p, size_t n) : FPointeur(p), FTaille(n) {}
  ~TEffaceurMemoire() { EffacerMemoire(FPointeur, FTaille); }
  TEffaceurMemoire(const TEffaceurMemoire&) = delete;
  TEffaceurMemoire& operator=(const TEffaceurMemoire&) = delete;

 private:
  void* FPointeur;
  size_t FTaille;
};
