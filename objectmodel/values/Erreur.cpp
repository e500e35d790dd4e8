/*
 * Gives errors their text, their serialised form and their way into an aggregate, and makes the
 * factory and the classes known at start-up through EnregistrerResultats.
 */
#include "objectmodel/values/Erreur.h"

bool TErreur_::EstErreur() { return true; }

void TErreur_::AgregerDans(IPtr<IErreur>& agregat, const QString& message) {
  // The first error to arrive creates the aggregate, and only then is the message used; later
  // errors join the existing aggregate.
  if (!agregat) agregat = IPtr<IErreur>(Creer<TErreur>(message));
  agregat->AjouterSousResultat(this);
}

TErreur::TErreur(const QString& message) : FMessage(message) {}

QString TErreur::GetTexte() { return FMessage; }

void TErreur::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TErreur_::Serialiser(formatter, format);
  formatter->EcrireString(FMessage);
}

void TErreur::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TErreur_::Deserialiser(formatter, format);
  QString message;
  // A negative answer means the read failed, and the message already held is kept.
  if (formatter->LireString(message) >= 0) FMessage = message;
}

bool TErreurAnnulation::EstAnnulation() { return true; }

IPtr<IErreur> TFabriqueResultats::CreerErreur(const QString& message) {
  return IPtr<IErreur>(Creer<TErreur>(message));
}

void EnregistrerResultats() {
  EResultat::DeclarerMetaInfoClasse();
  EResultatAnnulation::DeclarerMetaInfoClasse();
  TErreur::DeclarerMetaInfoClasse();
  TErreurAnnulation::DeclarerMetaInfoClasse();
  // A factory that is already registered stays in place, so a second call does not replace it.
  if (TSingletonDictionnaireExtensions::GetExtension(IFabriqueResultats::IID)) return;
  TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueResultats::IID,
                                                     IPtr<IFabriqueResultats>(Creer<TFabriqueResultats>()));
}
