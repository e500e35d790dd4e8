#pragma once
// Product information of the screens' tests, registered for the life of the object with the
// component code given (kept in a file of its own: the product information's header cannot be
// included beside the toolkit's).

#include <QString>

class TComposantEssaiInstalle {
 public:
  explicit TComposantEssaiInstalle(const QString& AComposant);
  ~TComposantEssaiInstalle();
  TComposantEssaiInstalle(const TComposantEssaiInstalle&) = delete;
  TComposantEssaiInstalle& operator=(const TComposantEssaiInstalle&) = delete;
  void SetComposant(const QString& AComposant);

 private:
  void* FInformation;
};
