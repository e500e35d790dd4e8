/*
 * Gives network orders their execution, their request and response forms, and their work at the
 * receiver. Executer either runs the order in place, through TraiterLocalement, or hands it to a
 * behaviour together with its interlocutor. TraiterLocalement runs Traiter and stores the result
 * as parameter 0, the one the response carries back, while the request carries the others. A
 * composite runs its sub-orders in place and gathers their results; an exception order raises the
 * exception it holds.
 */
#include "objectmodel/orders/OrdreReseau.h"

#include "foundation/text/KrFormat.h"
#include "objectmodel/values/Erreur.h"

// --- TOrdreReseau ---

TOrdreReseau::TOrdreReseau(bool libererSurZero) : TSerializable(libererSurZero) {}

TOrdreReseau::TOrdreReseau(IInterlocuteur* interlocuteur) : TOrdreReseau(false) {
  FInterlocuteur = IPtr<IInterlocuteur>(interlocuteur);
}

TOrdreReseau::~TOrdreReseau() {
  MarquerDestruction();
  FInterlocuteur = nullptr;
}

void TOrdreReseau::DeclarerInstanciateurs(const TClasseObjetSerialisable& classe,
                                          IInterfaceExtensible* meta) {
  IPtr<TInstanciateurOrdreReseau> instanciateur(Creer<TInstanciateurOrdreReseau>(classe));
  meta->AjouterInterface(IInstanciateur::IID, instanciateur.get());
}

IPtr<IResultat> TOrdreReseau::Executer(const TComportementCS* comportement, int32_t aAutorisationsSpeciales) {
  if (!comportement) {
    if (!FInterlocuteur) return {};
    comportement = FInterlocuteur->GetComportementParDefaut();
    if (!comportement) return {};
  }
  // The flag is changed for this call only, so the same order can be executed again under another
  // behaviour.
  const bool sauve = FReponseAttendue;
  // Must be set before the behaviour runs, since SerialiserRequete writes this flag. A command
  // built with an interlocutor has a default of false and so expects an answer only under a
  // synchronous behaviour; a request, whose default is true, expects one under any behaviour.
  FReponseAttendue = FReponseAttendueParDefaut || comportement->HeriteDe(&TComportementSynchrone::Classe());
  // Restores the flag from a destructor, so that it also happens when the behaviour or Traiter
  // raises.
  struct TRestauration {
    bool& drapeau;
    bool valeur;
    ~TRestauration() { drapeau = valeur; }
  } restauration{FReponseAttendue, sauve};
  // In place, nothing is serialised and neither the interlocutor nor the special authorisations
  // are used.
  if (comportement->HeriteDe(&TComportementLocal::Classe())) return TraiterLocalement();
  return comportement->Traiter(static_cast<IComportementLocal*>(this), FInterlocuteur.get(),
                               aAutorisationsSpeciales);
}

// The result is stored before ApresTraiter, so an override can read it there. If Traiter raises,
// ApresTraiter is not called and the earlier ResultatTraiter remains.
IPtr<IResultat> TOrdreReseau::TraiterLocalement() {
  AvantTraiter();
  IPtr<IResultat> resultat = Traiter();
  SetResultatTraiter(resultat);
  ApresTraiter();
  return resultat;
}

IPtr<IResultat> TOrdreReseau::Traiter() {
  throw EAbstractError(LoadResString(OrdreReseau_RS_ErreurAbstraite));
}

IPtr<IResultat> TOrdreReseau::TraiterReponse() { return {}; }

IPtr<IResultat> TOrdreReseau::ResultatTraiter() { return Interroger<IResultat>(GetInterface(0)); }

void TOrdreReseau::SetResultatTraiter(const IPtr<IResultat>& resultat) {
  SetInterface(0, IPtr<IInterface>(resultat.get()));
}

// This test and the next are complements: of three parameters, the request carries 1 and 2 and the
// response carries 0. Skipped positions leave no trace in the stream, so an override must choose
// alike at both peers.
bool TOrdreReseau::ParametreDansRequete(qsizetype position, const TCustomFormatSerialisation*&) {
  return position != 0;
}

bool TOrdreReseau::ParametreDansReponse(qsizetype position, const TCustomFormatSerialisation*&) {
  return position == 0;
}

void TOrdreReseau::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireBool(FReponseAttendue);
  const auto& parametres = Parametres();
  for (qsizetype i = 0; i < parametres.size(); ++i) {
    // Reset for each parameter, so a format substituted by an override applies to that parameter
    // alone.
    const TCustomFormatSerialisation* f = &format;
    if (ParametreDansRequete(i, f)) f->Serialiser(parametres.at(i).get(), formatter);
  }
}

void TOrdreReseau::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  formatter->LireBool(FReponseAttendue);
  const auto& parametres = Parametres();
  for (qsizetype i = 0; i < parametres.size(); ++i) {
    const TCustomFormatSerialisation* f = &format;
    if (!ParametreDansRequete(i, f)) continue;
    // Reached only if an override keeps position 0 in the request; the result then gets the same
    // class check as in a response.
    if (i == 0)
      LireResultatTraiter(formatter, *f);
    else
      f->Deserialiser(parametres.at(i).get(), formatter);
  }
}

void TOrdreReseau::SerialiserReponse(IFormatter* formatter, TClasseFormat format) {
  const auto& parametres = Parametres();
  for (qsizetype i = 0; i < parametres.size(); ++i) {
    const TCustomFormatSerialisation* f = &format;
    if (ParametreDansReponse(i, f)) f->Serialiser(parametres.at(i).get(), formatter);
  }
}

void TOrdreReseau::DeserialiserReponse(IFormatter* formatter, TClasseFormat format) {
  const auto& parametres = Parametres();
  for (qsizetype i = 0; i < parametres.size(); ++i) {
    const TCustomFormatSerialisation* f = &format;
    if (!ParametreDansReponse(i, f)) continue;
    if (i == 0)
      LireResultatTraiter(formatter, *f);
    else
      f->Deserialiser(parametres.at(i).get(), formatter);
  }
}

// Reads the parameter field by field rather than through the format's own Deserialiser, so that
// the class of the object can be restricted. The first flag and the name are read only to advance
// the stream.
void TOrdreReseau::LireResultatTraiter(IFormatter* formatter, TClasseFormat format) {
  auto* parametre = ParametreDe<TParametreInterface>(0);
  bool entete = false;
  QString nom;
  bool libererValeur = false;
  int32_t tag = 0;
  formatter->LireBool(entete);
  formatter->LireString(nom);
  formatter->LireBool(libererValeur);
  formatter->LireInteger(tag);
  // Only a result may be created here, whatever name the peer wrote.
  IPtr<IInterface> resultat;
  formatter->LireObjetDe(format, TResultat::Classe(), resultat);
  // The parameter is touched only once everything has been read, so a failed reading leaves it
  // unchanged.
  parametre->SetValeur(resultat);
  parametre->SetLibererValeur(libererValeur);
  parametre->SetTag(tag);
}

TObjetInterfacable* TInstanciateurOrdreReseau::Instancier() { return FClasse.Creer(false); }

// --- TCommandeReseau, TRequeteReseau ---

TCommandeReseau::TCommandeReseau(IInterlocuteur* interlocuteur) : TOrdreReseau(interlocuteur) {
  // The constructors taking a bool keep the default of true. That does not affect a received
  // order's ReponseAttendue, which DeserialiserRequete reads from the stream.
  SetReponseAttendueParDefaut(false);
}

IPtr<IResultat> TRequeteReseau::Executer(const TComportementCS* comportement,
                                         int32_t aAutorisationsSpeciales) {
  // A behaviour named by the caller wins. Without a secondary base it stays null, and the
  // inherited method falls back on the interlocutor's default.
  if (!comportement)
    if (const IPtr<IBaseDeDonnees> base = GetBaseDeDonnees(); base && base->EstSecondaire())
      comportement = &TComportementLocal::Classe();
  return TOrdreReseau::Executer(comportement, aAutorisationsSpeciales);
}

// --- TCommandeReseauComposee ---

namespace {
// Composites being read, nested.
thread_local int ProfondeurComposees = 0;
}  // namespace

TCommandeReseauComposee::TCommandeReseauComposee(bool libererSurZero) : TCommandeReseau(libererSurZero) {}

TCommandeReseauComposee::TCommandeReseauComposee(bool reponseAttendueParDefaut, IInterlocuteur* interlocuteur)
    : TCommandeReseau(interlocuteur) {
  SetReponseAttendueParDefaut(reponseAttendueParDefaut);
}

TCommandeReseauComposee::~TCommandeReseauComposee() {
  MarquerDestruction();
  Vider();
}

void TCommandeReseauComposee::Vider() {
  // The member is emptied before anything is freed, so code reached from a sub-order's destruction
  // finds an empty list.
  const QList<TOrdreReseau*> sousOrdres = std::exchange(FSousOrdres, {});
  for (TOrdreReseau* o : sousOrdres) o->Free();
}

void TCommandeReseauComposee::Ajouter(TOrdreReseau* sousOrdre) {
  // Null is dropped here, which lets the loops below use each entry untested. An order must be
  // added once only, because Vider frees every entry.
  if (sousOrdre) FSousOrdres.append(sousOrdre);
}

IPtr<IResultat> TCommandeReseauComposee::Traiter() {
  IPtr<IResultat> resultat;
  for (TOrdreReseau* o : FSousOrdres) {
    // An exception from a sub-order ends the loop: those after it do not run, and the results
    // gathered so far are lost.
    const IPtr<IResultat> r = o->Executer(&TComportementLocal::Classe(), 0);
    if (!r) continue;
    // The collecting error is created at the first result, so even a single one comes back
    // wrapped: null, A, null gives an error with the one child A.
    if (!resultat) resultat = IPtr<IResultat>(Creer<TErreur>(QString()));
    resultat->AjouterSousResultat(r.get());
  }
  return resultat;
}

void TCommandeReseauComposee::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::SerialiserRequete(formatter, format);
  formatter->EcrireInteger(static_cast<int32_t>(FSousOrdres.size()));
  for (TOrdreReseau* o : FSousOrdres)
    formatter->EcrireObjetInstance(static_cast<IComportementLocal*>(o), format);
}

void TCommandeReseauComposee::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::DeserialiserRequete(formatter, format);
  // A nested composite re-enters this method through the reading of sub-orders below. The test
  // precedes the increment, so 32 levels pass and the 33rd, which finds the counter at 32, raises.
  if (ProfondeurComposees >= ProfondeurMaxComposees)
    throw EReadError(Format(LoadResString(OrdreReseau_RS_ImbricationComposee_D), {ProfondeurMaxComposees}));
  ++ProfondeurComposees;
  // Brings the counter down on each way out, raising included; otherwise failed readings would add
  // up until this thread refused every composite.
  struct TSortie {
    ~TSortie() { --ProfondeurComposees; }
  } sortie;
  // The old sub-orders go before the count is read, so they are lost even if the reading then
  // fails.
  Vider();
  int32_t nombre = 0;
  // A return of -1 leaves the composite empty without an error.
  if (formatter->LireInteger(nombre) == -1) return;
  // Every sub-order takes at least one byte: a count beyond the bytes left is a lie.
  const int64_t restants = formatter->GetFlux() ? formatter->GetFlux()->bytesAvailable() : 0;
  // With 5 bytes left a count of 6 raises. Without a stream the bytes left count as 0, so only an
  // empty list passes.
  if (nombre < 0 || nombre > restants)
    throw EReadError(Format(LoadResString(OrdreReseau_RS_NombreSousOrdres_D), {nombre}));
  for (int32_t i = 0; i < nombre; ++i) {
    IInterface* lu = formatter->LireObjetInstanceDe(format, TOrdreReseau::Classe());
    if (!lu) throw EReadError(Format(LoadResString(OrdreReseau_RS_NombreSousOrdres_D), {nombre}));
    auto* sousOrdre = dynamic_cast<TOrdreReseau*>(lu);
    FSousOrdres.append(sousOrdre);  // owned from here, even when refused below
    // Run as a sub-order, an exception order would raise from Traiter and cut the composite short.
    if (sousOrdre->ClasseType().HeriteDe(&TOrdreDeclencherException::Classe()))
      throw EReadError(Format(LoadResString(OrdreReseau_RS_OrdreRefuse_S), {sousOrdre->ClasseType().Nom()}));
  }
}

// --- TOrdreDeclencherException ---

TOrdreDeclencherException::TOrdreDeclencherException(bool libererSurZero) : TCommandeReseau(libererSurZero) {}

TOrdreDeclencherException::TOrdreDeclencherException(const std::exception& exception,
                                                     IInterlocuteur* interlocuteur)
    : TCommandeReseau(interlocuteur), FException(VersExceptionSerialisable(exception)) {}

TOrdreDeclencherException::~TOrdreDeclencherException() {
  MarquerDestruction();
  delete FException;
}

void TOrdreDeclencherException::Declencher() {
  // Cleared first, so whoever catches the exception does not find an earlier result on the order.
  SetResultatTraiter({});
  // FException is null when the order was built by the bool constructor and no exception has been
  // read into it.
  if (!FException) throw EReadError(LoadResString(OrdreReseau_RS_ExceptionManquante));
  FException->Lever();
  throw *FException;  // not reached: Lever raises
}

// No return value is needed, because Declencher is declared noreturn.
IPtr<IResultat> TOrdreDeclencherException::Traiter() { Declencher(); }

IPtr<IResultat> TOrdreDeclencherException::TraiterReponse() { Declencher(); }

void TOrdreDeclencherException::EcrireException(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireObjetInstance(FException ? static_cast<IFSComplet*>(FException) : nullptr, format);
}

void TOrdreDeclencherException::LireException(IFormatter* formatter, TClasseFormat format) {
  IInterface* lu = formatter->LireObjetInstanceDe(format, EExceptionSerialisable::Classe());
  auto* exception = dynamic_cast<EExceptionSerialisable*>(lu);
  // Covers both a null object and one of another class. The latter has no owner yet, so it is
  // freed before raising.
  if (!exception) {
    LibererObjetInstance(lu);
    throw EReadError(LoadResString(OrdreReseau_RS_ExceptionManquante));
  }
  exception->MarquerVenueDUnPair();
  // The former exception is deleted only once its replacement has been read and checked, so a
  // failed reading keeps it.
  delete FException;
  FException = exception;
}

void TOrdreDeclencherException::SerialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::SerialiserRequete(formatter, format);
  EcrireException(formatter, format);
}

void TOrdreDeclencherException::DeserialiserRequete(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::DeserialiserRequete(formatter, format);
  LireException(formatter, format);
}

void TOrdreDeclencherException::SerialiserReponse(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::SerialiserReponse(formatter, format);
  EcrireException(formatter, format);
}

void TOrdreDeclencherException::DeserialiserReponse(IFormatter* formatter, TClasseFormat format) {
  TCommandeReseau::DeserialiserReponse(formatter, format);
  LireException(formatter, format);
}

// --- registration ---

void EnregistrerOrdresReseau() {
  // Each class is declared after the one it derives from.
  TOrdreReseau::DeclarerMetaInfoClasse();
  TCommandeReseau::DeclarerMetaInfoClasse();
  TNotificationReseau::DeclarerMetaInfoClasse();
  TRequeteReseau::DeclarerMetaInfoClasse();
  TCommandeReseauComposee::DeclarerMetaInfoClasse();
  TOrdreDeclencherException::DeclarerMetaInfoClasse();
}
