/*
 * Converts articles and article numbers between a call's memory and the stream. A serialiser is
 * bound to its tables either by Creer or by Deserialiser, which finds them by name in the
 * formatter's context; values can be converted only after that. Numbers are local to a base, so
 * idents travel in their place, and whole articles go through their network table. The genre
 * variant also needs ParametresMethodeLus to run before its containers are created.
 */
#include "bases/proxies/SerialisateursArticles.h"

#include <cstring>

#include "bases/proxies/ContexteBaseXi.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/XiClientServeur.h"

// --- TSerialisateurParametreCardinal ---

std::unique_ptr<TConteneurParametre> TSerialisateurParametreCardinal::CreerConteneur(TGestionnaireConteneurs&,
                                                                                     const QString& nom) {
  return std::make_unique<TConteneurParametreCardinal>(nom);
}
// memmove allows source and destination to be the same or to overlap. The flag is ignored because
// a Cardinal owns nothing to release.
void TSerialisateurParametreCardinal::CopierValeur(void* source, void* destination, bool) {
  std::memmove(destination, source, sizeof(uint32_t));
}
void TSerialisateurParametreCardinal::LibererValeur(void* adresse, bool) { *static_cast<uint32_t*>(adresse) = 0; }

// --- TSerialisateurArticle ---

namespace {

// The size of the table's records as a 32-bit peer lays them out; this program's size for a
// record type without descriptor.
int32_t TaillePairEnregistrement(TXiClientServeur_* xi) {
  // -1 stands for a missing descriptor, so that case and a negative answer from TaillePairType
  // both fall back to the local size below.
  const int32_t taille = xi->Description().TypeInfo ? TaillePairType(xi->Description().TypeInfo) : -1;
  return taille >= 0 ? taille : xi->Description().TailleEnregistrement;
}

}  // namespace

IPtr<ISerialisateurParametre> TSerialisateurArticle::Creer(INetXi* table) {
  auto* s = ::Creer<TSerialisateurArticle>();
  // The reference is taken before the table is touched, so an exception further down still frees
  // the serialiser. The table itself must not be null.
  IPtr<ISerialisateurParametre> resultat(s);
  s->FNetXi = table;
  s->FXi = table->XiClientServeur();
  // This is the local record size, the one needed to hold values in memory; TailleDecrite gives
  // the peer's size for the stream.
  s->SetTaille(static_cast<uint32_t>(s->FXi->Description().TailleEnregistrement));
  return resultat;
}

INetXi& TSerialisateurArticle::NetXi() const {
  if (!FNetXi || !FXi) throw EInvalidOperation(LoadResString(SerialisateursArticles_RS_SansTable));
  return *FNetXi;
}

void TSerialisateurArticle::CopierValeur(void* source, void* destination, bool) {
  if (!FXi) throw EInvalidOperation(LoadResString(SerialisateursArticles_RS_SansTable));
  // Copier takes the destination first, the reverse of this method. The copy goes through the
  // record type's operations instead of raw bytes, and a record is never copied onto itself.
  if (source != destination) FXi->Description().Enregistrement.Operations->Copier(destination, source);
}
void TSerialisateurArticle::LibererValeur(void* adresse, bool liberer) {
  // A serialiser not bound to a table never held a record: its bytes are plain.
  if (!FXi) return TSerialisateurParametreRaw::LibererValeur(adresse, liberer);
  FXi->Description().Effacer(adresse);
}
void TSerialisateurArticle::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool) {
  NetXi().EcrireEnregistrement(conteneur->FAdresseValeur, formatter);
}
void TSerialisateurArticle::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool) {
  NetXi().LireEnregistrement(formatter, conteneur->FAdresseValeur);
}

// Besides giving the name, this completes the binding: a serialiser without network table looks it
// up in the formatter's context, and a lookup that fails raises. The pointer is stored without a
// reference.
QString TSerialisateurArticle::NomTable(IFormatter* formatter) {
  const QString nom = NomNetXi(FXi);
  if (!FNetXi && formatter) FNetXi = NetXiDuContexte(formatter, nom).get();
  return nom;
}

void TSerialisateurArticle::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreRaw::Serialiser(formatter, format);
  // The name follows the size written by the inherited method; Deserialiser reads them back in the
  // same order.
  formatter->EcrireString(NomTable(formatter));
}
void TSerialisateurArticle::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreRaw::Deserialiser(formatter, format);
  QString nom;
  formatter->LireString(nom);
  const IPtr<INetXi> table = NetXiDuContexte(formatter, nom);
  TXiClientServeur_* xi = table->XiClientServeur();
  // Values are records of the table's type: the peer describes them as it lays them out.
  if (!xi || Taille() != TaillePairEnregistrement(xi))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {Taille()}));
  // Until here Taille held the peer's size. If a record takes 40 bytes for a 32-bit peer and 48
  // here, the stream carries 40, the check compares 40 with 40, and Taille then becomes 48.
  // Skipping this step would leave value buffers sized for the peer's layout.
  SetTaille(static_cast<uint32_t>(xi->Description().TailleEnregistrement));
  // The two pointers change together, and only for an accepted description, since the value
  // methods need both.
  FNetXi = table.get();
  FXi = xi;
}
uint32_t TSerialisateurArticle::TailleDecrite() {
  // Without a table there is no record type to measure, so the raw size is described.
  return FXi ? static_cast<uint32_t>(TaillePairEnregistrement(FXi)) : TSerialisateurParametreRaw::TailleDecrite();
}
void TSerialisateurArticle::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametreRaw::DecrireType(formatter, format);
  EcrireBlocTexte(formatter, QStringLiteral("NomNetTable"), NomNetXi(FXi));
}

// --- TSerialisateurNumeroArticle ---

IPtr<ISerialisateurParametre> TSerialisateurNumeroArticle::Creer(TXiClientServeur_* table) {
  auto* s = ::Creer<TSerialisateurNumeroArticle>();
  s->FXi = table;
  return IPtr<ISerialisateurParametre>(s);
}

TXiClientServeur_& TSerialisateurNumeroArticle::XiExige() const {
  if (!FXi) throw EInvalidOperation(LoadResString(SerialisateursArticles_RS_SansTable));
  return *FXi;
}

void TSerialisateurNumeroArticle::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool) {
  // If article number 7 has ident 52, the stream carries 52, and the reader turns 52 into its own
  // number for that article.
  formatter->EcrireCardinal(XiExige().IdentDeNumeroExistant(*static_cast<uint32_t*>(conteneur->FAdresseValeur)));
}
void TSerialisateurNumeroArticle::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool) {
  uint32_t ident = 0;
  formatter->LireCardinal(ident);
  *static_cast<uint32_t*>(conteneur->FAdresseValeur) = XiExige().NumeroDIdentExistant(ident);
}
void TSerialisateurNumeroArticle::Serialiser(IFormatter* formatter, TClasseFormat) {
  // The inherited method is not called: the stream holds the name alone, as Deserialiser expects,
  // since a Cardinal's size needs no describing.
  formatter->EcrireString(NomNetXi(FXi));
}
void TSerialisateurNumeroArticle::Deserialiser(IFormatter* formatter, TClasseFormat) {
  QString nom;
  formatter->LireString(nom);
  // The network table is needed just long enough to reach the client/server table, which belongs
  // to its base.
  FXi = NetXiDuContexte(formatter, nom)->XiClientServeur();
}
void TSerialisateurNumeroArticle::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBlocTexte(formatter, QStringLiteral("NomTable"), NomNetXi(FXi));
}

// --- TSerialisateurNumeroEtGenreArticle ---

IPtr<ISerialisateurParametre> TSerialisateurNumeroEtGenreArticle::Creer(const QString& nomCompletGenre,
                                                                        std::vector<TXiClientServeur_*> tables) {
  // The genre parameter is known by name alone at this point; ParametresMethodeLus must find it
  // before CreerConteneur is called.
  auto* s = ::Creer<TSerialisateurNumeroEtGenreArticle>();
  s->FNomParametreGenre = nomCompletGenre;
  s->FTables = std::move(tables);
  return IPtr<ISerialisateurParametre>(s);
}

void TSerialisateurNumeroEtGenreArticle::ParametresMethodeLus(TInfosParametresParNomComplet& registre) {
  FParametreGenre = registre.Parametre(FNomParametreGenre);
}

std::unique_ptr<TConteneurParametre> TSerialisateurNumeroEtGenreArticle::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  if (!FParametreGenre)
    throw EInvalidOperation(Format(LoadResString(SerialisateursArticles_RS_GenreInconnu_S), {FNomParametreGenre}));
  // GetOrCreate gives the genre parameter's own container in this manager, so both parameters of
  // the call see one genre value, whichever container is asked for first.
  return std::make_unique<TConteneurNumeroEtGenreArticle>(nom, gestionnaire.GetOrCreate(FParametreGenre));
}

void TSerialisateurNumeroEtGenreArticle::AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  // A genre without the MP_Entree bit has no incoming value in the frame, so its container is left
  // as it is.
  if (!FParametreGenre || !(FParametreGenre->Mode() & MP_Entree)) return;
  auto* c = static_cast<TConteneurNumeroEtGenreArticle*>(conteneur);
  // SerialiserValeur reads the genre from this container, so it is filled ahead of that, whatever
  // the order of the two parameters in the method.
  FParametreGenre->CopierValeur(FParametreGenre->AdresseValeur(trame), c->FConteneurGenreArticle->FAdresseValeur,
                                false);
}

TXiClientServeur_* TSerialisateurNumeroEtGenreArticle::TableDeGenre(uint8_t genre) const {
  // The genre is an index: with 3 tables, 0 to 2 are accepted and 3 raises. The table returned may
  // be null, which callers must test.
  if (genre >= FTables.size())
    throw ERangeError(Format(LoadResString(SerialisateursArticles_RS_GenreHorsListe_D), {genre}));
  return FTables[genre];
}

void TSerialisateurNumeroEtGenreArticle::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter,
                                                          bool) {
  auto* c = static_cast<TConteneurNumeroEtGenreArticle*>(conteneur);
  const uint8_t genre = c->ValeurGenre();
  uint32_t valeur = c->FValeur;
  // The lookup comes before the first write, so a bad genre or a missing article raises with
  // nothing of this value in the stream. A genre with a null table sends the number unchanged.
  if (TXiClientServeur_* table = TableDeGenre(genre)) valeur = table->IdentDeNumeroExistant(valeur);
  formatter->EcrireByte(genre);
  formatter->EcrireCardinal(valeur);
}

void TSerialisateurNumeroEtGenreArticle::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter,
                                                            bool) {
  uint8_t genre = 0;
  uint32_t valeur = 0;
  formatter->LireByte(genre);
  formatter->LireCardinal(valeur);
  // The genre just read from the stream picks the table, not the genre parameter's container, so
  // the result does not depend on that parameter having been read already.
  if (TXiClientServeur_* table = TableDeGenre(genre)) valeur = table->NumeroDIdentExistant(valeur);
  *static_cast<uint32_t*>(conteneur->FAdresseValeur) = valeur;
}

void TSerialisateurNumeroEtGenreArticle::Serialiser(IFormatter* formatter, TClasseFormat) {
  formatter->EcrireString(FNomParametreGenre);
  formatter->EcrireInteger(static_cast<int32_t>(FTables.size()));
  // A null table still writes a name, an empty one, because the position in the list is the genre.
  for (TXiClientServeur_* table : FTables) formatter->EcrireString(table ? NomNetXi(table) : QString());
}

void TSerialisateurNumeroEtGenreArticle::Deserialiser(IFormatter* formatter, TClasseFormat) {
  formatter->LireString(FNomParametreGenre);
  // The old parameter belonged to the previous name; it stays null until ParametresMethodeLus
  // resolves the new one.
  FParametreGenre = nullptr;
  int32_t nombre = 0;
  formatter->LireInteger(nombre);
  // A genre is one byte: no more tables than its values, and each name takes bytes.
  const int64_t restants = OctetsRestantsFlux(formatter);
  // 256 tables pass, for genres 0 to 255, and 257 are refused. With 10 bytes left, a count of 11
  // is refused before the vector is allocated; a negative remainder switches that second test off.
  if (nombre < 0 || nombre > 256 || (restants >= 0 && nombre > restants))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Nombre_D), {nombre}));
  // Filled apart and moved in at the end, so a name that cannot be resolved leaves FTables as it
  // was.
  std::vector<TXiClientServeur_*> tables(static_cast<size_t>(nombre), nullptr);
  for (auto& table : tables) {
    QString nom;
    formatter->LireString(nom);
    // An empty name keeps the null entry, so later tables keep their genre.
    if (!nom.isEmpty()) table = NetXiDuContexte(formatter, nom)->XiClientServeur();
  }
  FTables = std::move(tables);
}

void TSerialisateurNumeroEtGenreArticle::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  // Describes the resolved parameter, so the text is empty until ParametresMethodeLus has found
  // it, whereas Serialiser writes the stored name.
  EcrireBlocTexte(formatter, QStringLiteral("InfoParametreGenre"), FParametreGenre ? FParametreGenre->Nom() : QString());
  EcrireBloc(formatter, QStringLiteral("Tables"), [&] {
    for (TXiClientServeur_* table : FTables)
      EcrireBlocTexte(formatter, QStringLiteral("Table"), table ? NomNetXi(table) : QStringLiteral("NIL"));
  });
}
