#pragma once
// The typed layer of the Xi tables: a table of records of type T, its sorted indexes with typed
// key searches and its iterator. T is a record (struct); indexes that name fields need its
// type descriptor (KR_TYPEINFO_RECORD, TypeInfo.h).

#include <QStringList>
#include <memory>
#include <vector>

#include "objectmodel/tables/IndexXi.h"
#include "objectmodel/tables/Xi.h"
#include "objectmodel/tables/XiClientServeur.h"
#include "objectmodel/tables/XiCourant.h"

namespace XiType {

template <class T>
class TIndexComparaison;

// Walks an index of a typed table; the current article is the empty one at the end.
template <class T>
class TIterateurXi : public TypeEnumerateurIndex {
 public:
  TIterateurXi() = default;
  explicit TIterateurXi(TIndexXi* index) { InitialiserDebut(index); }

  bool Suivant() {
    const bool ok = TypeEnumerateurIndex::Suivant();
    FArticle = static_cast<const TArticle<T>*>(Table->Article(Numero, TypeModeArticle::Vide));
    return ok;
  }
  void Copier(T& enregistrement) const { enregistrement = FArticle->Enregistrement; }
  [[nodiscard]] const T& Courant() const { return FArticle->Enregistrement; }
  [[nodiscard]] const TArticle<T>* Article() const { return FArticle; }

 private:
  const TArticle<T>* FArticle = nullptr;
};

// The window of a table of T: the record `Contenu`.
template <class T>
class TGestionCourant : public TGestionCourant_ {
 public:
  explicit TGestionCourant(TXiCourant* xi) : TGestionCourant_(xi) { DefinirFenetre(&Contenu); }
  T Contenu{};
};

// The typed reads, writes and indexes of a table of T over any table class `Base` (a TXi
// taking the article description).
template <class T, class Base>
class TXiTypeDe : public Base {
 public:
  using TComparaison = int (*)(void* data, const T& a, const T& b, int nbChamps);

  TXiTypeDe() : Base(TDescriptionArticle::De<T>()) {}

  bool LireArticle(uint32_t numero, T& enregistrement) const {
    return ::TXi::LireArticle(numero, static_cast<void*>(&enregistrement));
  }
  using ::TXi::LireArticle;
  // Raises EExceptionArticleInexistant when the article is missing.
  [[nodiscard]] const T& LireArticleExistant(uint32_t numero) const {
    return static_cast<const TArticle<T>*>(this->Article(numero, TypeModeArticle::Exception))->Enregistrement;
  }
  // The record of an article, the empty record when missing (read-only).
  [[nodiscard]] const T& Enregistrement(uint32_t numero) const {
    return static_cast<const TArticle<T>*>(this->Article(numero, TypeModeArticle::Vide))->Enregistrement;
  }
  uint32_t CreerArticle(const T& enregistrement) {
    return CreerArticle(static_cast<const void*>(&enregistrement));
  }
  bool ModifierArticle(uint32_t numero, const T& enregistrement) {
    return ModifierArticle(numero, static_cast<const void*>(&enregistrement));
  }
  using Base::CreerArticle;
  using Base::ModifierArticle;

  void InitialiserArticle(void* enregistrement) override { RAZArticle(*static_cast<T*>(enregistrement)); }
  virtual void RAZArticle(T& enregistrement) { enregistrement = T{}; }

  // A sorted index over an explicit comparison (owned by the table).
  TIndexComparaison<T>* CreerIndexComparaison(bool unique, TComparaison fonction, void* data,
                                              std::vector<const TInfoChamp*> champsCle = {}) {
    return new TIndexComparaison<T>(this, this->DeclIndexFiltre(QString(), unique), fonction, data,
                                    std::move(champsCle));
  }
  // A sorted index over named fields ("!" for descending), optionally only over the articles
  // whose Boolean field `filtre` is true ("!Champ": false).
  TIndexComparaison<T>* CreerIndex(bool unique, const QStringList& champs,
                                   const QString& filtre = QString()) {
    TDeclIndex declaration = this->DeclIndexFiltre(filtre, unique);
    auto comparateur = std::make_unique<TComparateurChamps>(champs, this->InfosChamps());
    return new TIndexComparaison<T>(this, std::move(declaration), std::move(comparateur));
  }

  [[nodiscard]] TIterateurXi<T> Iterateur() { return TIterateurXi<T>(&this->IndexCreation()); }
};

template <class T>
class TXi : public TXiTypeDe<T, ::TXiCourant> {};

// A typed table with a window.
template <class T>
class TXiC : public TXi<T> {
 public:
  [[nodiscard]] TGestionCourant<T>* Courant() { return static_cast<TGestionCourant<T>*>(this->GestionCourant()); }

 protected:
  [[nodiscard]] TGestionCourant_* CreerGestionCourant() override { return new TGestionCourant<T>(this); }
};

// A client/server table of T, with its window; `modeIndexIdent` 0 no ident index, 1 unique,
// 2 non-unique (fixed at construction, when the index is created).
template <class T>
class TXiClientServeur : public TXiTypeDe<T, ::TXiClientServeur_> {
 public:
  explicit TXiClientServeur(int modeIndexIdent = 1) { this->InitialiserIdent(modeIndexIdent); }

  [[nodiscard]] TGestionCourant<T>* Courant() { return static_cast<TGestionCourant<T>*>(this->GestionCourant()); }
  [[nodiscard]] TIndexComparaison<T>* IndexIdentType() const {
    return static_cast<TIndexComparaison<T>*>(this->IndexIdent());
  }

 protected:
  TIndexComparaison_* CreerIndexIdent(bool unique) override {
    if (this->InfoChampIdent() == nullptr) return nullptr;
    return this->CreerIndex(unique, {this->InfoChampIdent()->NomChamp()});
  }
  [[nodiscard]] TGestionCourant_* CreerGestionCourant() override { return new TGestionCourant<T>(this); }
};

template <class T>
class TIndexComparaison : public TIndexComparaison_ {
 public:
  TIndexComparaison(::TXi* table, TDeclIndex declaration, std::unique_ptr<TComparateurChamps> comparateur)
      : TIndexComparaison_(table, std::move(declaration), std::move(comparateur)) {}
  TIndexComparaison(::TXi* table, TDeclIndex declaration, typename TXi<T>::TComparaison fonction, void* data,
                    std::vector<const TInfoChamp*> champsCle)
      : TIndexComparaison_(table, std::move(declaration), &Appeler, this, std::move(champsCle)),
        FFonction(fonction),
        FData(data) {}

  [[nodiscard]] uint32_t ChercherNumero(const T& cle, int nbChamps = 0) {
    return TIndexComparaison_::ChercherNumero(&cle, nbChamps);
  }
  [[nodiscard]] int NombreDeCle(const T& cle, int nbChamps = 0) {
    return TIndexComparaison_::NombreDeCle(&cle, nbChamps);
  }
  [[nodiscard]] std::vector<uint32_t> NumerosDeCle(const T& cle, int nbChamps = 0) {
    return TIndexComparaison_::NumerosDeCle(&cle, nbChamps);
  }
  [[nodiscard]] std::vector<const TArticle<T>*> ArticlesDeCle(const T& cle, int nbChamps = 0) {
    std::vector<const TArticle<T>*> r;
    for (const TArticleXi_* a : TIndexComparaison_::ArticlesDeCle(&cle, nbChamps))
      r.push_back(static_cast<const TArticle<T>*>(a));
    return r;
  }
  [[nodiscard]] int RangDeCle(const T& cle, int nbChamps, bool& egal) {
    return TIndexComparaison_::RangDeCle(&cle, nbChamps, egal);
  }
  // Copies the record of the first article with an equal key; false when none.
  bool Chercher(const T& cle, T& enregistrement, int nbChamps = 0) {
    const uint32_t n = ChercherNumero(cle, nbChamps);
    return n != 0 && Table()->LireArticle(n, &enregistrement);
  }
  [[nodiscard]] TIterateurXi<T> Iterateur() { return TIterateurXi<T>(this); }
  // An iterator placed at the first article whose key is not below the key.
  [[nodiscard]] TIterateurXi<T> IterateurCle(const T& cle, int nbChamps = 0) {
    TIterateurXi<T> it;
    it.InitialiserCle(this, &cle, nbChamps);
    return it;
  }

 private:
  static int Appeler(void* data, const void* a, const void* b, int nbChamps) {
    auto* self = static_cast<TIndexComparaison*>(data);
    return self->FFonction(self->FData, *static_cast<const T*>(a), *static_cast<const T*>(b), nbChamps);
  }
  typename TXi<T>::TComparaison FFonction = nullptr;
  void* FData = nullptr;
};

}  // namespace XiType
