/*
 * Implements error results, cancellation included, and registers once, under its interface
 * identifier, the factory that builds them.
 */
#include "objectmodel/Erreur.h"

bool TErreur_::EstErreur() { return true; }

void TErreur_::AgregerDans(IPtr<IErreur>& agregat, const QString& message) {
  // The first error creates the aggregate with its message; later ones only join it, their message
  // unused.
  if (!agregat) agregat = IPtr<IErreur>(new TErreur(message));
  agregat->AjouterSousResultat(this);
}

TErreur::TErreur(const QString& message) : FMessage(message) {}

QString TErreur::GetTexte() { return FMessage; }

bool TErreurAnnulation::EstAnnulation() { return true; }

IPtr<IErreur> TFabriqueResultats::CreerErreur(const QString& message) {
  return IPtr<IErreur>(new TErreur(message));
}

void EnregistrerResultats() {
  if (TSingletonDictionnaireExtensions::GetExtension(IFabriqueResultats::IID)) return;
  TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueResultats::IID,
                                                     IPtr<IFabriqueResultats>(new TFabriqueResultats()));
}
