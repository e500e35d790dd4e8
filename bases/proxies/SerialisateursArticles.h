#pragma once
// Parameter serialisers that tie a service description to the tables of a base:
//   TSerialisateurArticle               one whole article, in its network table's stored form;
//   TSerialisateurNumeroArticle         an article number, sent as the article's ident;
//   TSerialisateurNumeroEtGenreArticle  an article number whose table is chosen by a one-byte
//                                       genre parameter of the same call.
// Read from a description, they find their tables by name in the formatter's context
// (ContexteBaseXi.h). Number 0 travels as 0 without lookup; a number or an ident with no
// article raises EExceptionArticleInexistant.
//
// Tables are not owned: they belong to their base, which must outlive the serialisers.
// Main thread only.

#include <vector>

#include "objectmodel/serialisation/SerialisateursParametres.h"

KR_RESOURCESTRING(SerialisateursArticles_RS_SansTable, "Le sérialiseur d'articles n'est lié à aucune table.");
KR_RESOURCESTRING(SerialisateursArticles_RS_GenreInconnu_S, "Le paramètre de genre \"%s\" est introuvable.");
KR_RESOURCESTRING(SerialisateursArticles_RS_GenreHorsListe_D, "Le genre d'article %d ne désigne aucune table.");

class INetXi;
class TXiClientServeur_;

// A container holding one Cardinal.
class TConteneurParametreCardinal : public TConteneurParametre {
 public:
  explicit TConteneurParametreCardinal(const QString& nom) : TConteneurParametre(nom, nullptr) {
    FAdresseValeur = &FValeur;
  }
  uint32_t FValeur = 0;
};

// The base of the serialisers whose value is one Cardinal.
class TSerialisateurParametreCardinal : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreCardinal, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreCardinal(bool libererSurZero = true) : TSerialisateurParametre(libererSurZero) {}
  std::unique_ptr<TConteneurParametre> CreerConteneur(TGestionnaireConteneurs& gestionnaire,
                                                      const QString& nom) override;
  void CopierValeur(void* source, void* destination, bool liberer) override;
  void LibererValeur(void* adresse, bool liberer) override;
  int32_t Taille() override { return sizeof(uint32_t); }
};

class TSerialisateurArticle : public TSerialisateurParametreRaw {
  KR_OBJET_SERIALISABLE(TSerialisateurArticle, TSerialisateurParametreRaw)
 public:
  explicit TSerialisateurArticle(bool libererSurZero = true) : TSerialisateurParametreRaw(libererSurZero) {}
  // The serialiser of the articles of `table` (which must outlive it).
  static IPtr<ISerialisateurParametre> Creer(INetXi* table);

  void CopierValeur(void* source, void* destination, bool liberer) override;
  void LibererValeur(void* adresse, bool liberer) override;
  void SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;
  void DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;
  // The record's size as a 32-bit peer lays the record out (TaillePairType); Taille stays the
  // size of the record in this program's memory.
  uint32_t TailleDecrite() override;
  // The size (Cardinal, TailleDecrite), then the network table's name (String). Reading refuses
  // a size other than the peer's size of the table's record.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // Blocks "Classe", "Taille", "NomNetTable".
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

  [[nodiscard]] TXiClientServeur_* Xi() const { return FXi; }

 private:
  [[nodiscard]] INetXi& NetXi() const;
  [[nodiscard]] QString NomTable(IFormatter* formatter);

  TXiClientServeur_* FXi = nullptr;
  INetXi* FNetXi = nullptr;
};

class TSerialisateurNumeroArticle : public TSerialisateurParametreCardinal {
  KR_OBJET_SERIALISABLE(TSerialisateurNumeroArticle, TSerialisateurParametreCardinal)
 public:
  explicit TSerialisateurNumeroArticle(bool libererSurZero = true) : TSerialisateurParametreCardinal(libererSurZero) {}
  static IPtr<ISerialisateurParametre> Creer(TXiClientServeur_* table);

  void SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;
  void DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;
  // The network table's name (String).
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // Blocks "Classe", "NomTable".
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

  [[nodiscard]] TXiClientServeur_* Xi() const { return FXi; }

 private:
  [[nodiscard]] TXiClientServeur_& XiExige() const;
  TXiClientServeur_* FXi = nullptr;
};

// The container of a number-and-genre value: its Cardinal and the genre parameter's container
// in the same manager (not owned).
class TConteneurNumeroEtGenreArticle : public TConteneurParametreCardinal {
 public:
  TConteneurNumeroEtGenreArticle(const QString& nom, TConteneurParametre* conteneurGenre)
      : TConteneurParametreCardinal(nom), FConteneurGenreArticle(conteneurGenre) {}
  // The first byte of the genre parameter's value.
  [[nodiscard]] uint8_t ValeurGenre() const { return *static_cast<const uint8_t*>(FConteneurGenreArticle->FAdresseValeur); }
  TConteneurParametre* FConteneurGenreArticle;
};

class TSerialisateurNumeroEtGenreArticle : public TSerialisateurParametreCardinal {
  KR_OBJET_SERIALISABLE(TSerialisateurNumeroEtGenreArticle, TSerialisateurParametreCardinal)
 public:
  explicit TSerialisateurNumeroEtGenreArticle(bool libererSurZero = true)
      : TSerialisateurParametreCardinal(libererSurZero) {}
  // `nomCompletGenre`: the full name of the genre parameter, resolved by ParametresMethodeLus;
  // `tables`: the table of each genre value (null: that genre's value is not an article number).
  static IPtr<ISerialisateurParametre> Creer(const QString& nomCompletGenre, std::vector<TXiClientServeur_*> tables);

  // Resolves the genre parameter by its full name (null when the register has none).
  void ParametresMethodeLus(TInfosParametresParNomComplet& registre) override;
  // A genre parameter that was not resolved raises SerialisateursArticles_RS_GenreInconnu_S.
  std::unique_ptr<TConteneurParametre> CreerConteneur(TGestionnaireConteneurs& gestionnaire,
                                                      const QString& nom) override;
  // Copies the genre from the frame into its container when the genre travels to the callee.
  void AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) override;
  // The genre (Byte), then the number as its table's ident (Cardinal). A genre beyond the
  // tables raises SerialisateursArticles_RS_GenreHorsListe_D.
  void SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;
  void DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;
  // The genre parameter's full name (String), the count of tables (Integer), each table's name
  // (String; empty for none).
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // Blocks "Classe", "InfoParametreGenre" (the genre parameter's name), "Tables" (a "Table" per
  // entry: the table's name or "NIL").
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;

  [[nodiscard]] TInfoParametreServiceInvocable* ParametreGenre() const { return FParametreGenre; }
  [[nodiscard]] const std::vector<TXiClientServeur_*>& TablesParGenre() const { return FTables; }

 private:
  [[nodiscard]] TXiClientServeur_* TableDeGenre(uint8_t genre) const;

  TInfoParametreServiceInvocable* FParametreGenre = nullptr;
  QString FNomParametreGenre;
  std::vector<TXiClientServeur_*> FTables;
};
