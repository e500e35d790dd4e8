#pragma once
// What the data server published of its base in its host record: the base's file name and
// identifier. The client module owns the object and hands the interface to those who need it
// (it is not registered); storing a file name fires TInfosServeurDonneeChangeEvent through the
// events manager it was given.

#include <QString>
#include <cstdint>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/MulticastEvent.h"

class IInfosServeurDonnee;

enum TypeEventInfosServeurDonnee : uint8_t { ISD_NomBaseChange };

// The change event of the events manager: the object that changed (valid during the call) and
// what changed. Handlers run in the order they were added.
struct TInfosServeurDonneeChangeEvent : TTypeEvenement<IInfosServeurDonnee*, TypeEventInfosServeurDonnee> {};

class IInfosServeurDonnee : public virtual IInterface {
 public:
  KR_INTERFACE("{5B5CFB38-0949-4BF0-827B-2ED9464F67EC}");
  [[nodiscard]] virtual QString GetNomFichier() = 0;
  // Stores the name and fires the change event (ISD_NomBaseChange), also for the same name.
  virtual void SetNomFichier(const QString& nomFichier) = 0;
  [[nodiscard]] virtual QString GetIdentifiantBase() = 0;
  // Stores the identifier; fires nothing.
  virtual void SetIdentifiantBase(const QString& identifiant) = 0;
  // The events manager the change event goes through (not owned; it must outlive this object
  // or be replaced by null first). Null: no event.
  virtual void SetGestionnaireEvenements(TMulticastEventsManager* gestionnaire) = 0;
};
