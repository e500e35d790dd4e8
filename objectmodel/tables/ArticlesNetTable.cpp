/*
 * Ties a table's in-memory articles to a value container through one article serialiser.
 * InitialiserArticles must run first, since the other operations use the serialiser it obtains;
 * the concrete table's conversion methods then copy between container value and article.
 */
#include "objectmodel/tables/ArticlesNetTable.h"

#include "objectmodel/serialisation/SerialisateursParametres.h"

TArticlesNetTable::~TArticlesNetTable() {
  // The container is released through the serialiser while its manager still exists; a table never
  // initialised has no container and skips this.
  if (FConteneur) LibererConteneur(FConteneur.get());
  FConteneur.reset();
  FGestionnaire.reset();
}

void TArticlesNetTable::InitialiserArticles(const QString& nomClasse) {
  // The options come first because the choice of serialiser depends on them.
  OptionsArticle(FOptions);
  FSerialisateurArticle = InitialiserSerialisateurArticle(FOptions);
  FGestionnaire = std::make_unique<TGestionnaireConteneurs>();
  FConteneur = CreerConteneur(nomClasse);
}

std::unique_ptr<TConteneurParametre> TArticlesNetTable::CreerConteneur(const QString& nom) {
  return FSerialisateurArticle->CreerConteneur(*FGestionnaire, nom);
}

void TArticlesNetTable::LibererConteneur(TConteneurParametre* conteneur) {
  FSerialisateurArticle->LibererConteneur(conteneur, false);
}

IPtr<IResultat> TArticlesNetTable::EcrireArticle(TConteneurParametre* conteneur, void* article,
                                                 TypeOperationArticle operation) {
  return ConvertirVersArticle(conteneur->FAdresseValeur, article, operation);
}

IPtr<IResultat> TArticlesNetTable::LireArticle(const void* article, TConteneurParametre* conteneur,
                                               uint32_t numeroArticle, bool drapeau) {
  // The old value is released before the conversion fills the same address, so one container can
  // serve for successive articles.
  FSerialisateurArticle->LibererValeur(conteneur->FAdresseValeur, false);
  return ConvertirDepuisArticle(article, conteneur->FAdresseValeur, numeroArticle, drapeau);
}

int TArticlesNetTable::TailleArticle() const { return FSerialisateurArticle->Taille(); }

IPtr<ISerialisateurParametre> TArticlesNetTable::CreerSerialisateurArticle(PTypeInfo infoArticle,
                                                                          uint32_t tailleArticle,
                                                                          const TypeOptionsArticle& options) {
  // With the default options (flag at 1) tailleArticle is ignored; with 0, infoArticle is not
  // used.
  if (options.SerialisateurDepuisType) return CreerSerialisateur(infoArticle->NomType(), infoArticle, nullptr);
  return TSerialisateurParametreRaw::Creer(tailleArticle);
}
