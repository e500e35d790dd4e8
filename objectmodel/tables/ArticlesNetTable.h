#pragma once
// The article half of a network table: a table that moves article by article owns an article
// serialiser (a parameter serialiser built for its article record type), a container manager
// and one value container, and converts between a value in a container and an article of its
// in-memory table through the operations a concrete table supplies.
//
// A network table (its network data half: name, owner, version, reading and writing in a base
// file) derives from its network data class and from this class. The constructor cannot ask
// the concrete table for its options and serialiser (no virtual dispatch while constructing):
// the concrete table calls InitialiserArticles() once it is constructed.

#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/kernel/IResultat.h"
#include "objectmodel/orders/ParametresServiceInvocable.h"
#include "objectmodel/meta/TypeInfo.h"

// Four one-byte flags, in this order in memory.
struct TypeOptionsArticle {
  uint8_t ArticlesParLaTable = 0;    // articles read and written by the table itself
  uint8_t CanariAvantArticle = 1;    // a canary before each article in the base file
  uint8_t SerialisateurDepuisType = 1;  // the serialiser built from the article type's information
  uint8_t ArticleFFVide = 0;         // an article whose bytes are all 0xFF counts as empty
};
static_assert(sizeof(TypeOptionsArticle) == 4);

// The changes a table applies to its in-memory articles.
enum TypeOperationArticle : uint8_t { OA_Creation = 0, OA_Modification = 1, OA_Suppression = 2 };

class TArticlesNetTable {
 public:
  TArticlesNetTable() = default;
  virtual ~TArticlesNetTable();
  TArticlesNetTable(const TArticlesNetTable&) = delete;
  TArticlesNetTable& operator=(const TArticlesNetTable&) = delete;

  // Takes the options, the article serialiser, a container manager and the table's own
  // container (named `nomClasse`, the table's class name). Called once.
  void InitialiserArticles(const QString& nomClasse);

  // The defaults: 00 01 01 00.
  virtual void OptionsArticle(TypeOptionsArticle& options) { options = TypeOptionsArticle{}; }
  // The table's article serialiser, as a rule CreerSerialisateurArticle with its article type.
  virtual IPtr<ISerialisateurParametre> InitialiserSerialisateurArticle(const TypeOptionsArticle& options) = 0;
  // Around a change applied to the in-memory table; nothing here.
  virtual void AvantApplication(TypeOperationArticle /*operation*/, uint32_t /*numeroArticle*/) {}
  virtual void ApresApplication(TypeOperationArticle /*operation*/, uint32_t /*numeroArticle*/) {}
  // Fills the in-memory article from a value held in a container: null on success.
  virtual IPtr<IResultat> ConvertirVersArticle(void* adresseValeur, void* article, TypeOperationArticle operation) = 0;
  // Fills a container's value from an in-memory article: null on success.
  virtual IPtr<IResultat> ConvertirDepuisArticle(const void* article, void* adresseValeur, uint32_t numeroArticle,
                                                 bool drapeau) = 0;
  [[nodiscard]] virtual int NombreArticles() = 0;
  // An article read from the base file, or created or modified, was stored: null here.
  virtual IPtr<IResultat> ApresStockageArticle(void* /*adresseValeur*/, uint32_t /*numeroArticle*/,
                                               void* /*article*/) {
    return {};
  }

  // A new container from the article serialiser (owned by the caller).
  [[nodiscard]] std::unique_ptr<TConteneurParametre> CreerConteneur(const QString& nom);
  void LibererConteneur(TConteneurParametre* conteneur);
  IPtr<IResultat> EcrireArticle(TConteneurParametre* conteneur, void* article, TypeOperationArticle operation);
  // Empties the container's value first.
  IPtr<IResultat> LireArticle(const void* article, TConteneurParametre* conteneur, uint32_t numeroArticle,
                              bool drapeau);
  [[nodiscard]] int TailleArticle() const;

  [[nodiscard]] const TypeOptionsArticle& Options() const { return FOptions; }
  [[nodiscard]] const IPtr<ISerialisateurParametre>& SerialisateurArticle() const { return FSerialisateurArticle; }
  [[nodiscard]] TConteneurParametre* ConteneurTable() const { return FConteneur.get(); }

  // The record serialiser of the article type when the third option is set (sub-parameters
  // named after the type), else a raw serialiser of `tailleArticle` bytes.
  [[nodiscard]] static IPtr<ISerialisateurParametre> CreerSerialisateurArticle(PTypeInfo infoArticle,
                                                                              uint32_t tailleArticle,
                                                                              const TypeOptionsArticle& options);

 private:
  TypeOptionsArticle FOptions;
  IPtr<ISerialisateurParametre> FSerialisateurArticle;
  std::unique_ptr<TGestionnaireConteneurs> FGestionnaire;
  std::unique_ptr<TConteneurParametre> FConteneur;
};
