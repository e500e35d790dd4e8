/*
 * Chooses, for each object, between its own request or response part and its complete form. Each
 * mode asks the object for the matching interface and passes itself along as the format.
 * EnregistrerModesSerialisation hands both modes to the meta-information singleton.
 */
#include "objectmodel/serialisation/ModesSerialisation.h"

// An object without the mode's interface is written by TFSComplet (called non-virtually), which
// passes the mode on as the format class.

const TFSModeRequete& TFSModeRequete::Classe() {
  // Built on the first call and then shared, so the address registered below stays the same.
  static const TFSModeRequete c("TFSModeRequete", &TFSComplet::Classe());
  return c;
}

// The fallback must name TFSComplet explicitly, since a plain virtual call would come back here
// without end.
void TFSModeRequete::Serialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto m = Interroger<IFSModeRequete>(objet))
    m->SerialiserRequete(formatter, *this);
  else
    TFSComplet::Serialiser(objet, formatter);
}

// Makes the same interface test as writing, so both directions take the same branch.
void TFSModeRequete::Deserialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto m = Interroger<IFSModeRequete>(objet))
    m->DeserialiserRequete(formatter, *this);
  else
    TFSComplet::Deserialiser(objet, formatter);
}

const TFSModeReponse& TFSModeReponse::Classe() {
  static const TFSModeReponse c("TFSModeReponse", &TFSComplet::Classe());
  return c;
}

void TFSModeReponse::Serialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto m = Interroger<IFSModeReponse>(objet))
    m->SerialiserReponse(formatter, *this);
  else
    TFSComplet::Serialiser(objet, formatter);
}

void TFSModeReponse::Deserialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto m = Interroger<IFSModeReponse>(objet))
    m->DeserialiserReponse(formatter, *this);
  else
    TFSComplet::Deserialiser(objet, formatter);
}

void EnregistrerModesSerialisation() {
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSModeRequete::Classe());
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSModeReponse::Classe());
}
