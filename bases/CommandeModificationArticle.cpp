/*
 * Writes and reads the commands that change a table's article or a set of parameters, both in
 * requests and in command files, with one body layout for the two. An article command read from
 * the sized layout keeps its raw bytes and has no article object; the first call to Article()
 * binds a new article to the target table, decodes the bytes and drops them. Writing therefore has
 * two sources: the kept bytes while nothing is decoded, the live article afterwards. The target
 * has to be set before any decoding, since the table alone knows the layout of the fields.
 */
#include "bases/CommandeModificationArticle.h"

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/values/Parametres.h"

namespace {

// Common exit for unreadable input. Since it never returns, the lines after a failed check can
// rely on what was checked, as LireValeurFlux does with a non-negative size.
[[noreturn]] void ArticleIllisible() {
  throw EExceptionLectureStream(
      IPtr<IResultat>(Creer<TErreur>(LoadResString(CommandeModificationArticle_RS_ArticleIllisible))));
}

// Reads a stream value (Int32 size, then the bytes), its size checked against what the stream
// still holds.
QByteArray LireValeurFlux(IFormatter* formatter) {
  int32_t taille = 0;
  if (formatter->LireLongInt(taille) == -1 || taille < 0) ArticleIllisible();
  QIODevice* flux = formatter->GetFlux();
  // Checked before the allocation: a size field of 1000 with 40 bytes left raises here instead of
  // reserving 1000 bytes.
  if (flux && taille > flux->size() - flux->pos()) ArticleIllisible();
  // No zero fill is needed, as LireBuffer either fills the array or the function raises.
  QByteArray octets(taille, Qt::Uninitialized);
  if (taille > 0 && formatter->LireBuffer(octets.data(), taille) == -1) ArticleIllisible();
  return octets;
}

void EcrireValeurFlux(IFormatter* formatter, const QByteArray& octets) {
  formatter->EcrireLongInt(static_cast<int32_t>(octets.size()));
  // An empty value is its size field alone; the reader skips LireBuffer for 0 in the same way, so
  // both sides stay in step.
  if (!octets.isEmpty()) formatter->EcrireBuffer(octets.constData(), static_cast<int>(octets.size()));
}

// True for the layouts with no size prefix: nothing there tells how many bytes to set aside, so
// Deserialiser has to decode the article at once.
bool FormatAncien(TClasseFormat format) {
  return format.HeriteDe(&TFSFichierCommandesAvantArticleNetXiSerialise::Classe()) ||
         format.HeriteDe(&TFSFichierCommandesPlusFormat::Classe());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TArticleNetXiSerialise

TArticleNetXiSerialise::TArticleNetXiSerialise(TNetXi* table, uint32_t numero) : TObjetSerialisable(true) {
  // Comes first because it creates the container that the article's fields are read into below.
  SetTable(table);
  TXiClientServeur_* xi = table ? table->Xi() : nullptr;
  // Number 0, a missing table or Xi, and an unknown number are no errors: the article keeps ident
  // 0 and its newly created container.
  if (numero == 0 || !xi || !xi->ArticleExiste(numero)) return;
  FIdent = xi->IdentDeNumero(numero);
  // The qualified name calls the TArticlesNetTable version without virtual dispatch. A non-null
  // result is a failure, raised because a constructor has no result to return.
  if (IPtr<IResultat> r = table->TArticlesNetTable::LireArticle(xi->EnregistrementDe(numero), FConteneur.get(), numero, false))
    throw EExceptionSerialisationArticle(r);
}

TArticleNetXiSerialise::~TArticleNetXiSerialise() {
  // The table sees the container before the unique_ptr destroys it, so the table must still be
  // alive here.
  if (FTable && FConteneur) FTable->LibererConteneur(FConteneur.get());
}

void TArticleNetXiSerialise::SetTable(TNetXi* table) {
  // The old container goes back to the table that made it, so this must happen before FTable
  // changes. FIdent is left as it was; a null table leaves the article without a container.
  if (FTable && FConteneur) FTable->LibererConteneur(FConteneur.get());
  FConteneur.reset();
  FTable = table;
  if (FTable) FConteneur = FTable->CreerConteneur(FTable->ClasseType().Nom());
}

void TArticleNetXiSerialise::EcrireArticle(IFormatter* formatter) {
  formatter->EcrireLongWord(FIdent);
  // Without a table the size is 0 and no field follows, so the output is just the ident and that
  // zero.
  formatter->EcrireLongInt(FTable ? FTable->TailleArticle() : 0);
  if (FTable && FConteneur) FTable->EcrireChamps(formatter, FConteneur.get());
}

void TArticleNetXiSerialise::LireArticle(IFormatter* formatter) {
  int32_t taille = 0;
  // The size is read to reach the fields that follow it; how they are laid out comes from the
  // table, not from this number.
  if (formatter->LireLongWord(FIdent) == -1 || formatter->LireLongInt(taille) == -1) ArticleIllisible();
  if (!FTable || !FConteneur) ArticleIllisible();
  FTable->LireChamps(formatter, FConteneur.get());
}

void TArticleNetXiSerialise::Serialiser(IFormatter* formatter, TClasseFormat format) {
  if (!format.HeriteDe(&TFSFichierCommandes::Classe())) TObjetSerialisable::Serialiser(formatter, format);
  EcrireArticle(formatter);
}

void TArticleNetXiSerialise::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  // Has to mirror the test in Serialiser: reading a base part that was not written would shift
  // everything after it.
  if (!format.HeriteDe(&TFSFichierCommandes::Classe())) TObjetSerialisable::Deserialiser(formatter, format);
  LireArticle(formatter);
}

// ---------------------------------------------------------------------------------------------
// TCommandeModificationArticle

TCommandeModificationArticle::TCommandeModificationArticle(TNetXi* table, TypeOperationArticle operation,
                                                           uint32_t numero)
    : TCommandeModification(true), FOperation(operation) {
  // The article is built at once, so FOctets stays empty and Article() has nothing to decode.
  SetCible(table);
  FArticle = IPtr<TArticleNetXiSerialise>(::Creer<TArticleNetXiSerialise>(table, numero));
}

TCommandeModificationArticle::TCommandeModificationArticle(TCustomNetDonnee* cible, TypeOperationArticle operation,
                                                           QByteArray article)
    : TCommandeModification(true), FOperation(operation), FOctets(std::move(article)) {
  // FArticle stays null, so EcrireCorps sends the given bytes unchanged. Only a call to Article()
  // requires the target to be a TNetXi.
  SetCible(cible);
}

TCommandeModificationArticle::~TCommandeModificationArticle() = default;

IPtr<IMetaInfo> TCommandeModificationArticle::MetaInfoAlias() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{51FE3DCF-49BA-482C-843B-55AB0950D83A}"), QStringLiteral("MA"));
}

TArticleNetXiSerialise* TCommandeModificationArticle::Article() {
  if (FArticle) return FArticle.get();
  // A null target and a target of another class both give null here and raise the same error.
  auto* table = dynamic_cast<TNetXi*>(Cible());
  if (!table)
    throw EExceptionLectureStream(
        IPtr<IResultat>(Creer<TErreur>(LoadResString(CommandeModificationArticle_RS_CibleNonTable))));
  IPtr<TArticleNetXiSerialise> article(::Creer<TArticleNetXiSerialise>(table, 0));
  // The buffer reads FOctets in place, so the array must stay untouched until decoding is over.
  QBuffer flux(&FOctets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter formatter(&flux);
  article->LireArticle(&formatter);
  // Bytes left over mean the article is not of this table's form.
  if (flux.pos() != flux.size()) ArticleIllisible();
  // Assigned only after a complete decode: an exception before this point leaves FArticle null and
  // FOctets whole, so the command can still be written back as it came.
  FArticle = article;
  // From here the article is the single source, and changes made to it are what EcrireCorps
  // writes.
  FOctets.clear();
  return FArticle.get();
}

void TCommandeModificationArticle::LireCible(IFormatter* formatter) {
  QString nom;
  if (formatter->LireString(nom) == -1) ArticleIllisible();
  const IPtr<IContexteSerialisation> contexte = formatter->GetContexte();
  // Without a context, or when the object found is not a TCustomNetDonnee, the target becomes null
  // and Article() raises later. An unreadable name does fail at once, because the position of what
  // follows would be lost.
  SetCible(contexte ? dynamic_cast<TCustomNetDonnee*>(contexte->Objet(nom)) : nullptr);
}

uint32_t TCommandeModificationArticle::Ident() { return Article()->Ident(); }

TConteneurParametre* TCommandeModificationArticle::Conteneur() { return Article()->Conteneur(); }

void TCommandeModificationArticle::EcrireCorps(IFormatter* formatter) {
  formatter->EcrireInteger(FOperation);
  if (!FArticle) {  // read and never decoded: the bytes as they came
    EcrireValeurFlux(formatter, FOctets);
    return;
  }
  // The size precedes the article but is known only once the article is written, hence the detour
  // through a memory buffer.
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    // The inner block ends this formatter's life before the buffer's bytes are taken.
    TBinaryFormatter f(&flux);
    FArticle->EcrireArticle(&f);
  }
  EcrireValeurFlux(formatter, flux.data());
}

void TCommandeModificationArticle::LireOperation(IFormatter* formatter) {
  int32_t operation = 0;
  // The range is tested before the cast, so a stored 3 or -1 raises instead of becoming an
  // operation that does not exist.
  if (formatter->LireInteger(operation) == -1 || operation < OA_Creation || operation > OA_Suppression)
    ArticleIllisible();
  FOperation = static_cast<TypeOperationArticle>(operation);
}

void TCommandeModificationArticle::LireCorps(IFormatter* formatter) {
  LireOperation(formatter);
  // An article decoded earlier must go, since Article() and EcrireCorps would prefer it to the
  // bytes read next.
  FArticle = nullptr;
  FOctets = LireValeurFlux(formatter);
}

void TCommandeModificationArticle::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::SerialiserRequete(formatter, format);
  EcrireCorps(formatter);
}

void TCommandeModificationArticle::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::DeserialiserRequete(formatter, format);
  LireCorps(formatter);
}

void TCommandeModificationArticle::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::Serialiser(formatter, format);
  if (format.HeriteDe(&TFSFichierCommandes::Classe())) EcrireCorps(formatter);
}

void TCommandeModificationArticle::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::Deserialiser(formatter, format);
  // Mirrors Serialiser: outside the command-file formats only the base part was written, so there
  // is no body to read.
  if (!format.HeriteDe(&TFSFichierCommandes::Classe())) return;
  if (!FormatAncien(format)) {
    LireCorps(formatter);
    return;
  }
  // The older layouts: the article inline, read with the target's form at once.
  LireOperation(formatter);
  // Decoding cannot wait in these layouts, so a target that is not a table fails the read itself,
  // unlike in LireCorps.
  auto* table = dynamic_cast<TNetXi*>(Cible());
  if (!table)
    throw EExceptionLectureStream(
        IPtr<IResultat>(Creer<TErreur>(LoadResString(CommandeModificationArticle_RS_CibleNonTable))));
  IPtr<TArticleNetXiSerialise> article(::Creer<TArticleNetXiSerialise>(table, 0));
  article->LireArticle(formatter);
  FArticle = article;
}

// ---------------------------------------------------------------------------------------------
// TCommandeModificationParametreBase

IPtr<IMetaInfo> TCommandeModificationParametreBase::MetaInfoAlias() {
  return TSingletonMetaInfo::GetMetaInfo(GuidDe("{D3580BD0-AD6B-4EFC-9406-D80C72135C16}"), QStringLiteral("MP"));
}

void TCommandeModificationParametreBase::EcrireCorps(IFormatter* formatter) {
  formatter->EcrireString(NomParametres);
  formatter->EcrireInteger(Genre);
  // A missing dictionary is written as count 0. The names are taken once, so the count and the
  // loop agree.
  const QStringList noms = Parametres ? Parametres->Noms() : QStringList();
  formatter->EcrireInteger(static_cast<int32_t>(noms.size()));
  for (const QString& nom : noms) {
    formatter->EcrireString(nom);
    formatter->EcrireObjet(static_cast<ICustomParametre*>(Parametres->GetParametre(nom)), TFSElements::Classe());
  }
}

void TCommandeModificationParametreBase::LireCorps(IFormatter* formatter) {
  int32_t nombre = 0;
  if (formatter->LireString(NomParametres) == -1 || formatter->LireInteger(Genre) == -1 ||
      formatter->LireInteger(nombre) == -1 || nombre < 0)
    ArticleIllisible();
  // An existing dictionary is kept: parameters read are added or replace those of the same name,
  // and the others remain.
  if (!Parametres) Parametres = std::make_unique<TDictionnaireParametres>();
  for (int32_t i = 0; i < nombre; ++i) {
    QString nom;
    IPtr<IInterface> objet;
    if (formatter->LireString(nom) == -1 || formatter->LireObjet(TFSElements::Classe(), objet) == -1) ArticleIllisible();
    const IPtr<ICustomParametre> parametre = Interroger<ICustomParametre>(objet);
    if (!parametre) ArticleIllisible();
    // The parameter takes the name it is filed under, so that its own name and its key agree.
    parametre->Objet()->SetNom(nom);
    Parametres->AddOrSetValue(nom, parametre);
  }
}

void TCommandeModificationParametreBase::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::SerialiserRequete(formatter, format);
  EcrireCorps(formatter);
}

void TCommandeModificationParametreBase::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::DeserialiserRequete(formatter, format);
  LireCorps(formatter);
}

void TCommandeModificationParametreBase::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::Serialiser(formatter, format);
  if (format.HeriteDe(&TFSFichierCommandes::Classe())) EcrireCorps(formatter);
}

void TCommandeModificationParametreBase::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TCommandeModification::Deserialiser(formatter, format);
  // The body is present only in the command-file formats, by the same test as in Serialiser.
  if (format.HeriteDe(&TFSFichierCommandes::Classe())) LireCorps(formatter);
}

void EnregistrerCommandesModificationBase() {
  // The article is a serialisable object but no command, so it is declared differently from the
  // two classes below.
  TArticleNetXiSerialise::DeclarerMetaInfoClasse();
  TCommandeModification::DeclarerCommande<TCommandeModificationArticle>();
  TCommandeModification::DeclarerCommande<TCommandeModificationParametreBase>();
}
