#pragma once
// Sorted associations: maps from a unique key to a value, kept sorted by key and, on
// request, by value (then key). Removed pairs leave their slot on a free stack, reused last
// removed first. A value equal to the "no value" given at creation stands for absence:
// setting it removes the pair, and reading an absent key answers it.
//
// One template serves the whole family:
//   TAssociationStringCardinal    text (ordinal, case-sensitive) -> 32-bit unsigned
//   TAssociationStringObject<T>   text -> T*, optionally owning (freeing) the objects
//   TAssociationCardinalCardinal  32-bit unsigned -> 32-bit unsigned
//
// Limits callers respect: the value iteration is for associations that keep the value order;
// ValeurSuivante follows a PremiereValeur or ValeurSuivante that answered true; an owning
// association without the value order never holds one object under two keys.
// Not copyable: the owning variant frees its objects.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "foundation/kernel/ObjetInterfacable.h"

template <class TCle, class TValeur>
class TAssociationTriee {
 public:
  TAssociationTriee(TValeur valeurNulle, bool ordreParValeur, bool libererValeurs)
      : FValeurNulle(valeurNulle), FOrdreParValeur(ordreParValeur), FLibererValeurs(libererValeurs) {}
  TAssociationTriee(const TAssociationTriee&) = delete;
  TAssociationTriee& operator=(const TAssociationTriee&) = delete;
  virtual ~TAssociationTriee() = default;  // derived classes call Vider: it may release values

  void SetValeur(const TCle& cle, TValeur valeur) {
    int pos = 0;
    const bool present = ChercherCle(cle, pos);
    if (valeur == FValeurNulle) {
      if (present) Retirer(pos);
      return;
    }
    if (!present) {
      int slot;
      if (!FLibres.empty()) {
        slot = FLibres.back();
        FLibres.pop_back();
        FPaires[Index(slot)] = {cle, valeur};
      } else {
        slot = FEmplacementsUtilises++;
        if (Index(slot) >= FPaires.size()) FPaires.resize(FPaires.size() + KCroissance);
        FPaires[Index(slot)] = {cle, valeur};
      }
      FOrdreCles.insert(FOrdreCles.begin() + pos, slot);
      if (FOrdreParValeur) InsererDansOrdreValeurs(slot);
      return;
    }
    const int slot = FOrdreCles[Index(pos)];
    if (FPaires[Index(slot)].Valeur == valeur) return;
    if (FOrdreParValeur) RetirerDeOrdreValeurs(slot);
    FPaires[Index(slot)].Valeur = valeur;  // the previous value is not released
    if (FOrdreParValeur) InsererDansOrdreValeurs(slot);
  }

  [[nodiscard]] TValeur GetValeur(const TCle& cle) const {
    int pos = 0;
    return ChercherCle(cle, pos) ? FPaires[Index(FOrdreCles[Index(pos)])].Valeur : FValeurNulle;
  }

  [[nodiscard]] bool Existe(const TCle& cle) const {
    int pos = 0;
    return ChercherCle(cle, pos);
  }

  // Releases the values when the association owns them (each distinct value once with the
  // value order), then forgets every pair; the storage keeps its capacity.
  void Vider() {
    if (FLibererValeurs) {
      if (FOrdreParValeur) {
        for (size_t i = 0; i < FOrdreValeurs.size(); ++i) {
          const TValeur v = FPaires[Index(FOrdreValeurs[i])].Valeur;
          if (i == 0 || !(FPaires[Index(FOrdreValeurs[i - 1])].Valeur == v)) LibererValeur(v);
        }
      } else {
        for (int s = 0; s < FEmplacementsUtilises; ++s)
          if (!(FPaires[Index(s)].Valeur == FValeurNulle)) LibererValeur(FPaires[Index(s)].Valeur);
      }
    }
    for (int s = 0; s < FEmplacementsUtilises; ++s) FPaires[Index(s)].Valeur = FValeurNulle;
    FOrdreCles.clear();
    FOrdreValeurs.clear();
    FLibres.clear();
    FEmplacementsUtilises = 0;
    FPositionCle = -1;
    FPositionValeur = -1;
  }

  [[nodiscard]] int NombreElements() const { return static_cast<int>(FOrdreCles.size()); }
  // Slots taken so far (live pairs plus free slots awaiting reuse).
  [[nodiscard]] int EmplacementsUtilises() const { return FEmplacementsUtilises; }

  // Pairs in key order. Past the last pair the answer is false and the position is reset,
  // so that the next call of the "next" operation starts again at the first pair.
  bool PremierePaire(TCle& cle, TValeur& valeur) {
    FPositionCle = -1;
    return PaireSuivante(cle, valeur);
  }
  bool PaireSuivante(TCle& cle, TValeur& valeur) {
    ++FPositionCle;
    if (FPositionCle >= NombreElements()) {
      FPositionCle = -1;
      return false;
    }
    const auto& p = FPaires[Index(FOrdreCles[Index(FPositionCle)])];
    cle = p.Cle;
    valeur = p.Valeur;
    return true;
  }

  // The distinct values in increasing order (associations that keep the value order).
  bool PremiereValeur(TValeur& valeur) {
    FPositionValeur = -1;
    if (FOrdreValeurs.empty()) return false;
    FPositionValeur = 0;
    valeur = ValeurEn(0);
    return true;
  }
  bool ValeurSuivante(TValeur& valeur) {
    if (FPositionValeur < 0 || FPositionValeur >= static_cast<int>(FOrdreValeurs.size())) {
      FPositionValeur = -1;
      return false;
    }
    const TValeur courante = ValeurEn(FPositionValeur);
    int i = FPositionValeur + 1;
    while (i < static_cast<int>(FOrdreValeurs.size()) && ValeurEn(i) == courante) ++i;
    if (i >= static_cast<int>(FOrdreValeurs.size())) {
      FPositionValeur = -1;
      return false;
    }
    FPositionValeur = i;
    valeur = ValeurEn(i);
    return true;
  }

 protected:
  // Called for a value that leaves an owning association.
  virtual void LibererValeur(TValeur) {}

 private:
  static constexpr size_t KCroissance = 20;
  struct TPaire {
    TCle Cle{};
    TValeur Valeur{};
  };

  static size_t Index(int i) { return static_cast<size_t>(i); }
  static bool CleInferieure(const TCle& a, const TCle& b) {
    if constexpr (std::is_pointer_v<TCle>)
      return std::less<TCle>{}(a, b);
    else
      return a < b;
  }
  static bool ValeurInferieure(const TValeur& a, const TValeur& b) {
    if constexpr (std::is_pointer_v<TValeur>)
      return std::less<TValeur>{}(a, b);
    else
      return a < b;
  }
  TValeur ValeurEn(int positionValeur) const {
    return FPaires[Index(FOrdreValeurs[Index(positionValeur)])].Valeur;
  }

  // Binary search over the key order: whether the key is there, and its position or the
  // position where it would be inserted (the first greater key).
  bool ChercherCle(const TCle& cle, int& pos) const {
    unsigned bas = 0, haut = static_cast<unsigned>(FOrdreCles.size());
    while (bas < haut) {
      const unsigned milieu = (bas + haut) >> 1;
      const TCle& c = FPaires[Index(FOrdreCles[milieu])].Cle;
      if (CleInferieure(c, cle))
        bas = milieu + 1;
      else
        haut = milieu;
    }
    pos = static_cast<int>(bas);
    return bas < FOrdreCles.size() && !CleInferieure(cle, FPaires[Index(FOrdreCles[bas])].Cle);
  }

  // Position in the value order of the first entry not less than (valeur, cle).
  size_t PositionValeur(const TValeur& valeur, const TCle& cle) const {
    auto inferieur = [&](int slot) {
      const TPaire& p = FPaires[Index(slot)];
      if (ValeurInferieure(p.Valeur, valeur)) return true;
      if (ValeurInferieure(valeur, p.Valeur)) return false;
      return CleInferieure(p.Cle, cle);
    };
    size_t bas = 0, haut = FOrdreValeurs.size();
    while (bas < haut) {
      const size_t milieu = (bas + haut) >> 1;
      if (inferieur(FOrdreValeurs[milieu]))
        bas = milieu + 1;
      else
        haut = milieu;
    }
    return bas;
  }

  void InsererDansOrdreValeurs(int slot) {
    const TPaire& p = FPaires[Index(slot)];
    FOrdreValeurs.insert(FOrdreValeurs.begin() + static_cast<std::ptrdiff_t>(PositionValeur(p.Valeur, p.Cle)),
                         slot);
  }

  void RetirerDeOrdreValeurs(int slot) {
    const TPaire& p = FPaires[Index(slot)];
    const size_t i = PositionValeur(p.Valeur, p.Cle);
    if (i < FOrdreValeurs.size() && FOrdreValeurs[i] == slot)
      FOrdreValeurs.erase(FOrdreValeurs.begin() + static_cast<std::ptrdiff_t>(i));
  }

  bool ValeurEncoreTenue(const TValeur& valeur) const {
    const size_t i = PositionValeur(valeur, TCle{});
    for (size_t j = i; j < FOrdreValeurs.size(); ++j) {
      const TValeur v = FPaires[Index(FOrdreValeurs[j])].Valeur;
      if (v == valeur) return true;
      if (ValeurInferieure(valeur, v)) break;
    }
    return false;
  }

  void Retirer(int pos) {
    const int slot = FOrdreCles[Index(pos)];
    FOrdreCles.erase(FOrdreCles.begin() + pos);
    if (FOrdreParValeur) RetirerDeOrdreValeurs(slot);
    const TValeur ancienne = FPaires[Index(slot)].Valeur;
    FPaires[Index(slot)].Valeur = FValeurNulle;  // the key stays until the slot is reused
    FLibres.push_back(slot);
    if (FLibererValeurs && !(FOrdreParValeur && ValeurEncoreTenue(ancienne))) LibererValeur(ancienne);
  }

  std::vector<TPaire> FPaires;
  int FEmplacementsUtilises = 0;
  std::vector<int> FLibres;
  std::vector<int> FOrdreCles;
  std::vector<int> FOrdreValeurs;
  TValeur FValeurNulle;
  bool FOrdreParValeur;
  bool FLibererValeurs;
  int FPositionCle = -1;
  int FPositionValeur = -1;
};

// Text -> Cardinal. Keys compare code unit by code unit, case-sensitive.
class TAssociationStringCardinal : public TAssociationTriee<QString, uint32_t> {
 public:
  TAssociationStringCardinal(uint32_t ValeurNulle, bool OrdreParValeur)
      : TAssociationTriee(ValeurNulle, OrdreParValeur, false) {}
  ~TAssociationStringCardinal() override { Vider(); }
};

// Text -> object. With LibererValeurs the association owns its objects: an object is freed
// when its last pair goes (Free() for an interfaced object, delete otherwise).
template <class T = TObjetInterfacable>
class TAssociationStringObject : public TAssociationTriee<QString, T*> {
 public:
  TAssociationStringObject(bool LibererValeurs, bool OrdreParValeur)
      : TAssociationTriee<QString, T*>(nullptr, OrdreParValeur, LibererValeurs) {}
  ~TAssociationStringObject() override { this->Vider(); }

  // Pairs and keys in key order; past the last one: false and an empty key.
  bool Premier(QString& cle, T*& objet) { return Fin(this->PremierePaire(cle, objet), cle, objet); }
  bool Suivant(QString& cle, T*& objet) { return Fin(this->PaireSuivante(cle, objet), cle, objet); }
  bool PremiereCle(QString& cle) {
    T* objet;
    return Fin(this->PremierePaire(cle, objet), cle, objet);
  }
  bool CleSuivante(QString& cle) {
    T* objet;
    return Fin(this->PaireSuivante(cle, objet), cle, objet);
  }

 protected:
  void LibererValeur(T* objet) override {
    if constexpr (std::is_base_of_v<TObjetInterfacable, T>)
      objet->Free();
    else
      delete objet;
  }

 private:
  static bool Fin(bool trouve, QString& cle, T*& objet) {
    if (!trouve) {
      cle.clear();
      objet = nullptr;
    }
    return trouve;
  }
};

// Cardinal -> Cardinal, keys and values unsigned.
class TAssociationCardinalCardinal : public TAssociationTriee<uint32_t, uint32_t> {
 public:
  TAssociationCardinalCardinal(uint32_t ValeurNulle, bool OrdreParValeur)
      : TAssociationTriee(ValeurNulle, OrdreParValeur, false) {}
  ~TAssociationCardinalCardinal() override { Vider(); }

  // The keys in increasing order. Past the last one Suivant answers false and leaves the
  // key as it was.
  bool Premier(uint32_t& cle) {
    uint32_t valeur;
    return PremierePaire(cle, valeur);
  }
  bool Suivant(uint32_t& cle) {
    uint32_t c, valeur;
    if (!PaireSuivante(c, valeur)) return false;
    cle = c;
    return true;
  }
};
