/*
 * Carries what an array needs whatever its element type: capacity, sorting and duplicate settings,
 * copying, the stream form, the trace text and the registration of array classes. Work on the
 * elements themselves is passed to calls such as AssignerElements, SerialiserElement and
 * TracerElement. FTaille is a capacity kept apart from the count, NombreElements, and insertion
 * and reading raise it when the count needs more room. Serialiser and Deserialiser must handle the
 * same fields in the same order.
 */
#include "objectmodel/values/CustomArray.h"

#include <limits>

#include "foundation/trace/AidesTrace.h"
#include "objectmodel/values/MethodesParametres.h"

namespace {
// The paragraph `type` labelled `nom`, holding `contenu` one level deeper.
template <class F>
QString TracerParagraphe(TCustomTraceur* t, const QString& type, const QString& nom, F&& contenu) {
  // contenu is a callable, not a ready text, so that it runs while niveau is alive. The inner
  // block ends before the closing line, which therefore returns to the outer level.
  QString texte = t->TracerDebutParagraphe(type, nom);
  {
    const TNiveauIndentation niveau(t);
    texte += contenu();
  }
  return texte + t->TracerFinParagraphe(type);
}

QString Booleen(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

// --- TCustomArray ---

const TClasseObjetSerialisable& TCustomArray::Classe() {
  // Built on the first call, which also obtains the parent class, so the order in which source
  // files are initialised does not matter.
  static const TClasseObjetSerialisableDe<TCustomArray> c("TCustomArray", &TObjetSerialisable::Classe());
  return c;
}

// A negative capacity becomes 0. The increment is kept as given, because PreparerInsertion treats
// anything below 1 as 1.
TCustomArray::TCustomArray(int32_t ACapacite, int32_t AIncrement)
    : TObjetSerialisable(false), FTaille(ACapacite > 0 ? ACapacite : 0), FIncrementTaille(AIncrement) {}

TCustomArray::TCustomArray(bool libererSurZero) : TObjetSerialisable(libererSurZero) {}

TCustomArray::~TCustomArray() = default;

void TCustomArray::DeclarerInstanciateurs(const TClasseObjetSerialisable& classe, IInterfaceExtensible* meta) {
  IPtr<TInstanciateurArray> general(Creer<TInstanciateurArray>(classe));
  meta->AjouterInterface(IInstanciateur::IID, general.get());
  IPtr<TInstanciateurArray> avecTaille(Creer<TInstanciateurArray>(classe));
  meta->AjouterInterface(IInstanciateurArray::IID, avecTaille.get());
  // LireObjet asks for an array that frees itself with its last reference.
  IPtr<TInstanciateurObjetSerialisable> avecDrapeau(Creer<TInstanciateurObjetSerialisable>(classe));
  meta->AjouterInterface(IInstanciateurObjetSerialisable::IID, avecDrapeau.get());
}

IPtr<IMetaInfoClasse> TCustomArray::DeclarerClasseArray(const TClasseObjetSerialisable& classe,
                                                        const IPtr<IMetaInfo>& metaInfoTypeElements) {
  IPtr<IMetaInfoClasse> meta = ::DeclarerMetaInfoClasse(classe);
  // A class already linked to its element type is returned as it is, so declaring it again adds no
  // second link. Without an element type, the class is declared but left unlinked.
  if (!meta || Interroger<IAvecMetaInfoTypeElements>(meta) || !metaInfoTypeElements) return meta;
  IPtr<TAvecMetaInfoTypeElements> versType(Creer<TAvecMetaInfoTypeElements>(metaInfoTypeElements, meta.get()));
  meta->AjouterInterface(IAvecMetaInfoTypeElements::IID, versType.get());
  // The first array class declared for an element type is the one found from it.
  if (!Interroger<IAvecClasseArray>(metaInfoTypeElements)) {
    IPtr<TAvecClasseArray> versClasse(Creer<TAvecClasseArray>(meta.get()));
    metaInfoTypeElements->AjouterInterface(IAvecClasseArray::IID, versClasse.get());
  }
  return meta;
}

void TCustomArray::SetParamComparaison(IInterface* AValeur) {
  FParamComparaison = AValeur;
  // FParamLu holds the reference to a parameter read from a stream. It is dropped when another
  // parameter replaces that one, and kept when the same one is set again.
  if (FParamLu.get() != AValeur) FParamLu = nullptr;
}

void TCustomArray::SetTaille(int32_t n) {
  // Capacities that do not exceed the count are ignored: with 5 elements, 3 and 5 change nothing
  // while 8 is taken. On an empty array, zero and negative values are ignored too.
  if (n > NombreElements()) FTaille = n;
}

void TCustomArray::PreparerInsertion() {
  if (NombreElements() < FTaille) return;
  const int64_t croissance = FIncrementTaille < 1 ? 1 : FIncrementTaille;
  // With 10 elements and a capacity of 10, an increment of 4 gives 14, and an increment of 0 or -3
  // gives 11. The sum is made in 64 bits and capped, so it cannot wrap to a negative capacity.
  FTaille = static_cast<int32_t>(
      std::min<int64_t>(int64_t{NombreElements()} + croissance, std::numeric_limits<int32_t>::max()));
}

void TCustomArray::Assigner(TCustomArray* ASource) {
  // Without this test, assigning an array to itself would empty it before anything was copied.
  if (ASource == this) return;
  // The classes must be identical: a source of a derived class is refused as well.
  if (!ASource || &ASource->ClasseType() != &ClasseType()) LeverTranstypageInvalide();
  // The old elements go while this array's own FLibererElements still applies, before the source's
  // setting replaces it.
  SetNombreElements(0);
  FIncrementTaille = ASource->FIncrementTaille;
  FLibererElements = ASource->FLibererElements;
  FTrie = ASource->FTrie;
  FModeComparaison = ASource->FModeComparaison;
  FParamComparaison = ASource->FParamComparaison;
  FParamLu = ASource->FParamLu;
  FToujoursTrie = ASource->FToujoursTrie;
  FDoublonsAutorises = ASource->FDoublonsAutorises;
  FTracageActif = ASource->FTracageActif;
  AssignerElements(ASource);
}

TCustomArray* TCustomArray::Cloner() {
  // Created with false, so the copy does not free itself with its last reference: the caller has
  // to free it.
  auto* copie = dynamic_cast<TCustomArray*>(ClasseType().Creer(false));
  if (!copie) LeverTranstypageInvalide();
  copie->Assigner(this);
  return copie;
}

void TCustomArray::Serialiser(IFormatter* formatter, TClasseFormat format) {
  // This order is the stream format, and Deserialiser reads it back field by field. A field added,
  // removed or moved here must change there too, and streams already written would no longer
  // match.
  formatter->EcrireInteger(FTaille);
  formatter->EcrireInteger(FIncrementTaille);
  formatter->EcrireBool(FLibererElements);
  formatter->EcrireBool(FTrie);
  formatter->EcrireInteger(FModeComparaison);
  formatter->EcrireObjetInstance(FParamComparaison, format);
  formatter->EcrireBool(FToujoursTrie);
  formatter->EcrireBool(FDoublonsAutorises);
  formatter->EcrireBool(FTracageActif);
  const int32_t n = NombreElements();
  formatter->EcrireInteger(n);
  for (int32_t i = 0; i < n; ++i) SerialiserElement(i, formatter, format);
}

void TCustomArray::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  // The elements are cleared while the count still covers them; only then is it set to 0.
  for (int32_t i = 0; i < NombreElements(); ++i) ViderElement(i);
  SetNombreElements(0);
  // A formatter that does not raise answers -1: reading stops there.
  int32_t taille = 0;
  // Stopping early leaves the array empty, with the fields read so far replaced and the others
  // keeping their previous values.
  if (formatter->LireInteger(taille) == -1) return;
  // The array is empty at this point, so any capacity above 0 is taken; otherwise the earlier
  // capacity stays.
  SetTaille(taille);
  if (formatter->LireInteger(FIncrementTaille) == -1) return;
  if (formatter->LireBool(FLibererElements) == -1) return;
  if (formatter->LireBool(FTrie) == -1) return;
  if (formatter->LireInteger(FModeComparaison) == -1) return;
  // The object read frees itself with its last reference, held here.
  IPtr<IInterface> parametre;
  if (formatter->LireObjet(format, parametre) == -1) return;
  // This reference keeps the parameter alive once the local one goes out of scope.
  FParamLu = parametre;
  FParamComparaison = parametre.get();
  if (formatter->LireBool(FToujoursTrie) == -1) return;
  if (formatter->LireBool(FDoublonsAutorises) == -1) return;
  if (formatter->LireBool(FTracageActif) == -1) return;
  int32_t n = 0;
  if (formatter->LireInteger(n) == -1) return;
  // Every element takes at least one byte: a count beyond the bytes left is a damaged or
  // hostile stream, refused before anything is made for it.
  QIODevice* flux = formatter->GetFlux();
  // With 10 bytes left, a count of 1000 is refused. Without a stream to ask, only a negative count
  // is caught. On refusal the array stays empty but keeps the settings just read.
  if (n < 0 || (flux && n > flux->bytesAvailable())) {
    if (formatter->GetLeverExceptions()) throw TCustomFormatter::ErreurLecture();
    return;
  }
  if (n > FTaille) FTaille = n;
  for (int32_t i = 0; i < n; ++i) {
    // The count grows one by one, so slot i exists before it is filled. If reading element 3
    // raises, the array holds 4 elements, not n.
    SetNombreElements(i + 1);
    DeserialiserElement(i, formatter, format);
  }
}

QString TCustomArray::TracerEntete(TCustomTraceur* ATraceur) {
  if (!FTracageActif) return {};
  TCustomTraceur* t = ATraceur ? ATraceur : TraceurGlobal();
  return t->TracerAttribut(QStringLiteral("NombreElements"), QString::number(NombreElements())) +
         t->TracerAttribut(QStringLiteral("Taille"), QString::number(FTaille)) +
         t->TracerAttribut(QStringLiteral("IncrementTaille"), QString::number(FIncrementTaille)) +
         t->TracerAttribut(QStringLiteral("LibererElements"), Booleen(FLibererElements)) +
         t->TracerAttribut(QStringLiteral("Trie"), Booleen(FTrie)) +
         t->TracerAttribut(QStringLiteral("ModeComparaison"), QString::number(FModeComparaison)) +
         t->TracerAttribut(QStringLiteral("ToujoursTrie"), Booleen(FToujoursTrie)) +
         t->TracerAttribut(QStringLiteral("DoublonsAutorises"), Booleen(FDoublonsAutorises));
}

// Gives the parameter first, then each element under its index. AComplet only affects these nested
// traces, as the header attributes do not depend on it.
QString TCustomArray::TracerDetail(bool AComplet, TCustomTraceur* ATraceur) {
  if (!FTracageActif) return {};
  TCustomTraceur* t = ATraceur ? ATraceur : TraceurGlobal();
  const QString nomParametre = QStringLiteral("ParamComparaison");
  QString texte = TracerParagraphe(t, nomParametre, nomParametre, [&] {
    return TMethodesObject::Tracer(IPtr<IInterface>(FParamComparaison), AComplet, t);
  });
  const QString elements = QStringLiteral("Elements");
  texte += TracerParagraphe(t, elements, elements, [&] {
    QString detail;
    for (int32_t i = 0; i < NombreElements(); ++i)
      detail += TracerParagraphe(t, QStringLiteral("Element"), QString::number(i),
                                 [&] { return TracerElement(i, AComplet, t); });
    return detail;
  });
  return texte;
}

QString TCustomArray::Tracer(bool AComplet, TCustomTraceur* ATraceur) {
  if (!FTracageActif) return {};
  TCustomTraceur* t = ATraceur ? ATraceur : TraceurGlobal();
  // The label is the name of the actual class. The tracer is already resolved, so both parts use
  // the same one.
  return TracerParagraphe(t, QStringLiteral("Tableau"), ClasseType().Nom(),
                          [&] { return TracerEntete(t) + TracerDetail(AComplet, t); });
}

// --- instantiators and meta-information extensions ---

TObjetInterfacable* TInstanciateurArray::Instancier() { return FClasse.Creer(false); }

TCustomArray* TInstanciateurArray::Instancier(int32_t ACapacite, int32_t AIncrement) {
  TObjetSerialisable* cree = FClasse.Creer(false);
  auto* tableau = dynamic_cast<TCustomArray*>(cree);
  if (!tableau) {
    // The object made is not an array, so it is freed here, as the caller gets only null and could
    // not free it.
    if (cree) cree->Free();
    return nullptr;
  }
  // A capacity of 0 or less is ignored by SetTaille, leaving the one the class was created with.
  tableau->SetTaille(ACapacite);
  tableau->SetIncrementTaille(AIncrement);
  return tableau;
}

TAvecMetaInfoTypeElements::~TAvecMetaInfoTypeElements() {
  MarquerDestruction();
  // The element type may point back to an array class, and that link must not outlive it. It is
  // cleared only if it still names this class: when two array classes share an element type, the
  // end of the second leaves the link to the first intact.
  if (FMetaInfo)
    if (const auto lien = Interroger<IAvecClasseArray>(FMetaInfo))
      if (lien->Objet()->ClasseArrayNonCompte() == FClasseArray) lien->SetMetaInfoClasseArray(nullptr);
  FMetaInfo = nullptr;
}
