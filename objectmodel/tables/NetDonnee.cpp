/*
 * Runs the writing or reading of a network data object as four steps and turns whatever they
 * report into a single exception. The helpers build an aggregate error lazily: it stays null until
 * a first non-null result arrives, and a null aggregate at the end means success. Descendants
 * supply the header and content steps and may override the checks; the order and the error
 * handling stay here.
 */
#include "objectmodel/tables/NetDonnee.h"

#include "foundation/text/KrFormat.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/tables/NetException.h"

namespace {
// The message comes as a function so that its text is formatted only when the aggregate has to be
// created; later results join the existing error and leave its message unchanged.
void Agreger(const IPtr<IResultat>& resultat, IPtr<IResultat>& agregat, const std::function<QString()>& message) {
  if (!resultat) return;
  if (!agregat) agregat = IPtr<IResultat>(Creer<TErreur>(message()));
  agregat->AjouterSousResultat(resultat.get());
}

// Null passes through as "nothing to report"; a non-null object that does not answer IResultat
// raises instead of being dropped silently.
IPtr<IResultat> CommeResultat(const IPtr<IInterface>& resultat) {
  if (!resultat) return nullptr;
  IPtr<IResultat> r = Interroger<IResultat>(resultat);
  if (!r) LeverTranstypageInvalide();
  return r;
}
}  // namespace

void AjouterResultat(const IPtr<IResultat>& resultat, IPtr<IResultat>& agregat, const QString& message) {
  Agreger(resultat, agregat, [&] { return message; });
}

void AjouterResultatInterface(const IPtr<IInterface>& resultat, IPtr<IResultat>& agregat, const QString& message) {
  AjouterResultat(CommeResultat(resultat), agregat, message);
}

void AjouterResultatFmt(const IPtr<IResultat>& resultat, IPtr<IResultat>& agregat, const QString& format,
                        std::initializer_list<QVariant> arguments) {
  Agreger(resultat, agregat, [&] { return Format(format, arguments); });
}

void AjouterResultatInterfaceFmt(const IPtr<IInterface>& resultat, IPtr<IResultat>& agregat, const QString& format,
                                 std::initializer_list<QVariant> arguments) {
  AjouterResultatFmt(CommeResultat(resultat), agregat, format, arguments);
}

// FInfosBase stays null when the owner is null or does not implement IInfosNetBase;
// DefinirInfosBase can supply it later.
TCustomNetDonnee::TCustomNetDonnee(IInterface* owner, const QString& nom)
    : TObjetSerialisable(false), FNom(nom), FOwner(owner), FInfosBase(dynamic_cast<IInfosNetBase*>(owner)) {}

// The descendants' parts are already destroyed when the event fires, so a subscriber can count
// only on this class's own members, such as the name.
TCustomNetDonnee::~TCustomNetDonnee() { FOnDelete.Invoke(this); }

namespace {
// Runs every step, gathering their results under one error; the aggregate, null when no step
// reported anything.
IPtr<IResultat> EtapesAgregees(const QString& message, const QString& nom,
                               std::initializer_list<std::function<void(IPtr<IResultat>&)>> etapes) {
  IPtr<IResultat> agregat;
  for (const auto& etape : etapes) {
    // A fresh result for each step: a step that leaves it untouched adds nothing, and an earlier
    // result is not added twice. If the second and fourth steps report, the aggregate is one error
    // with two children.
    IPtr<IResultat> r;
    etape(r);
    AjouterResultatFmt(r, agregat, message, {nom});
  }
  return agregat;
}
}  // namespace

void TCustomNetDonnee::Serialiser(IFormatter* formatter, TClasseFormat) {
  const IPtr<IResultat> agregat =
      EtapesAgregees(LoadResString(NetDonnee_RS_ErreurSerialisation_S), FNom,
                     {[&](IPtr<IResultat>& r) { ControleAvantEcriture(r); },
                      [&](IPtr<IResultat>& r) { EcrireEntete(formatter, r); },
                      [&](IPtr<IResultat>& r) { EcrireContenu(formatter, r); },
                      [&](IPtr<IResultat>& r) { ControleApresEcriture(r); }});
  // Raised only after the four steps have run, so content may already have gone to the formatter
  // when the caller sees the error.
  if (agregat) throw EExceptionSerializationNetDonnee(agregat);
}

void TCustomNetDonnee::Deserialiser(IFormatter* formatter, TClasseFormat) {
  const IPtr<IResultat> agregat =
      EtapesAgregees(LoadResString(NetDonnee_RS_ErreurDeserialisation_S), FNom,
                     {[&](IPtr<IResultat>& r) { ControleAvantLecture(r); },
                      [&](IPtr<IResultat>& r) { LireEntete(formatter, r); },
                      [&](IPtr<IResultat>& r) { LireContenu(formatter, r); },
                      [&](IPtr<IResultat>& r) { ControleApresLecture(r); }});
  if (agregat) throw EExceptionDeserializationNetDonnee(agregat);
}

void TCustomNetDonnee::SetEnvoiPartiel(bool valeur) {
  if (valeur == FEnvoiPartiel) return;
  // The flag changes before the hook runs, so GetEnvoiPartiel already answers the new state inside
  // it.
  FEnvoiPartiel = valeur;
  if (valeur)
    DebutEnvoiPartiel();
  else
    FinEnvoiPartiel();
}

void TCustomNetDonnee::AppliquerCommande(TCommandeModification*, IPtr<IResultat>& resultat) { resultat = nullptr; }
