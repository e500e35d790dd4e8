#pragma once
// The annex-data manager of a base of tables. Calling side: every call made while the base is
// in simulation carries the 10 bytes "SIMULATION" (single-byte, no length, no terminator),
// every other call none. Serving side: every incoming call runs in a transaction of the base,
// a simulation one for "SIMULATION"; the transaction is committed when the call succeeded
// outside simulation and rolled back in every other case. Any other annex data is refused
// before anything is opened.
//
// Created by reading (the proxy retrieval's answer): it binds to the base named "BaseXi" in
// the formatter's context. Created over a persistent base's serialisation context (the
// interlocutor's manager while that base is published): its base is the context's, and it
// answers IContexteSerialisation with that context, so that a call's bytes find the base's
// tables by name. Always frees itself with its last reference. The base must outlive it (a
// context forgotten by its base leaves it without base). Main thread only.

#include <QByteArray>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/IContexteSerialisation.h"
#include "objectmodel/orders/IGestionDonneesAnnexes.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

KR_RESOURCESTRING(GestionDonneesAnnexes_RS_FormatInconnu, "Le serveur a reçu des données dans un format inconnu");

class TBaseXi;

class TGestionDonneesAnnexesBaseXi : public TObjetSerialisable, public virtual IGestionDonneesAnnexes {
  KR_OBJET_SERIALISABLE(TGestionDonneesAnnexesBaseXi, TObjetSerialisable)
 public:
  // The free-on-zero flag is ignored: always true.
  explicit TGestionDonneesAnnexesBaseXi(bool libererSurZero = true);
  explicit TGestionDonneesAnnexesBaseXi(TBaseXi* base);
  explicit TGestionDonneesAnnexesBaseXi(IPtr<IContexteSerialisation> contexte);
  bool ObtenirInterface(const TGUID& iid, void** obj) override;

  // The annex data of a call made while the base is in simulation.
  static const QByteArray& DonneesSimulation();

  void EcrireDonneesAnnexes(QByteArray& donnees) override;
  // `contexte` receives the transaction (ITransactionBase).
  void DebutAppel(const QByteArray& donnees, IPtr<IInterface>& contexte) override;
  void FinAppel(IInterface* contexte, bool succes) override;

  // No content of its own; reading binds it to the context's base.
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

  [[nodiscard]] TBaseXi* Base() const;

 private:
  TBaseXi* FBase = nullptr;
  IPtr<IContexteSerialisation> FContexte;
};
