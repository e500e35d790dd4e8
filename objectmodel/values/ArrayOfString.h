#pragma once
// The array of texts over TCustomArray (CustomArray.h): texts compared as the typed parameters
// compare them (without regard to case in the user's locale; mode 1 reverses the order), and
// written as one String each. Its element type is the meta-information "STRING".
//
// Positions out of range are ignored (reads answer the empty text); an always-sorted array
// refuses writes and insertions at a given position.
//
// Main thread only.

#include <QList>
#include <QString>

#include "objectmodel/values/CustomArray.h"

class TArrayOfString : public TCustomArray {
  KR_ARRAY(TArrayOfString, TCustomArray)

 public:
  TArrayOfString(int32_t ACapacite, int32_t AIncrement) : TCustomArray(ACapacite, AIncrement) {}
  explicit TArrayOfString(bool libererSurZero = false) : TCustomArray(libererSurZero) {}

  // Forward iteration: MoveNext, then GetCurrent while it answered true.
  class TIterateur {
   public:
    explicit TIterateur(const TArrayOfString* ATableau) : FTableau(ATableau) {}
    bool MoveNext() { return ++FIndiceCourant < FTableau->NombreElements(); }
    [[nodiscard]] QString GetCurrent() const { return FTableau->GetValeur(FIndiceCourant); }

   private:
    const TArrayOfString* FTableau;  // must outlive the iterator
    int32_t FIndiceCourant = -1;
  };

  // --- values ---
  // The empty text when i is out of range.
  [[nodiscard]] QString GetValeur(int32_t i) const;
  // Nothing when always sorted or i is out of range; otherwise replaces and clears Trie.
  void SetValeur(int32_t i, const QString& AValeur);
  // Nothing when always sorted or j is outside 0..n; otherwise inserts at j and clears Trie.
  void Inserer(const QString& AValeur, int32_t j);
  // Not always sorted: appended (Trie cleared). Always sorted: inserted at its sorted place
  // (the first place not before it) unless duplicates are refused and an equal text is held,
  // whose position is then answered. The position.
  int32_t Ajouter(const QString& AValeur);
  // Removes up to n equal texts (-1: all), each time the first found; the number removed.
  int32_t Supprimer(const QString& AValeur, int32_t n);
  // Removes every equal text; whether one was removed.
  bool Retirer(const QString& AValeur);
  // Searches from ADebut upwards (APremier) or downwards for a text equal to AValeur: a binary
  // search when the array is sorted for that mode and parameter, else a linear one. APosition:
  // where found; else, upwards, the first place not before the value (binary) or n (linear),
  // downwards the last place not after it (binary) or -1 (linear). False when ADebut is out of
  // range (APosition = ADebut).
  bool Chercher(const QString& AValeur, int32_t AMode, bool APremier, int32_t ADebut, int32_t& APosition,
                IInterface* AParam) const;
  [[nodiscard]] TIterateur GetEnumerator() const { return TIterateur(this); }

  [[nodiscard]] static IPtr<IMetaInfo> MetaInfoTypeElements();

  // --- TCustomArray ---
  int32_t NombreElements() const override { return static_cast<int32_t>(FElements.size()); }
  void SetNombreElements(int32_t n) override;
  void ViderElement(int32_t i) override;
  int Comparer(int32_t i, int32_t j, IInterface* AParam, int32_t AMode) const override;
  QString TracerElement(int32_t i, bool AComplet, TCustomTraceur* ATraceur) override;
  void SerialiserElement(int32_t i, IFormatter* AFormatter, TClasseFormat AFormat) override;
  void DeserialiserElement(int32_t i, IFormatter* AFormatter, TClasseFormat AFormat) override;
  void SupprimerA(int32_t i) override;
  bool EstNul(int32_t i) const override;
  // Another array class raises EInvalidCast.
  void AjouterTout(TCustomArray* ASource) override;
  void SupprimerTout(TCustomArray* ASource) override;
  // Nothing when i = j, either is out of range or the array is always sorted; Trie is cleared
  // unless the two texts compare equal.
  void Echanger(int32_t i, int32_t j) override;
  // Nothing when i = j, either is out of range or the array is always sorted; clears Trie.
  void Deplacer(int32_t i, int32_t j) override;
  // The parameter must be a TParametreString (EInvalidCast otherwise).
  void LireDansParametre(int32_t i, IInterface* AParametre) override;
  void EcrireDepuisParametre(int32_t i, IInterface* AParametre) override;
  void InsererParametre(IInterface* AParametre, int32_t j) override;
  int32_t AjouterParametre(IInterface* AParametre) override;
  int32_t SupprimerParametre(IInterface* AParametre, int32_t n) override;
  bool ChercherParametre(IInterface* AParametre, int32_t AMode, bool APremier, int32_t ADebut, int32_t& APosition,
                         IInterface* AParam) override;
  IPtr<IMetaInfo> MetaInfoTypeElementsObjet() const override { return MetaInfoTypeElements(); }

 protected:
  void AssignerElements(TCustomArray* ASource) override;

 private:
  [[nodiscard]] bool Valide(int32_t i) const { return i >= 0 && i < NombreElements(); }
  void InsererA(const QString& AValeur, int32_t j);
  [[nodiscard]] static const TArrayOfString& MemeClasse(const TCustomArray* ASource);

  QList<QString> FElements;
};
