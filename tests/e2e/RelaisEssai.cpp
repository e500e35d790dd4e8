/*
 * Wraps a relay application whose administrator check returns the constructor's `root`,
 * registering it as the instance on construction and releasing it on destruction.
 */
#include "RelaisEssai.h"

#include "foundation/service/ServiceNTCorvane.h"
#include "relay/ApplicationRelais.h"

class TRelaisFenetres : public TApplicationRelaisVel {
 public:
  bool Root = true;
  bool EstAdministrateur() const override { return Root; }
  bool ExecutableSurDisqueDistant() const override { return false; }
};

TRelaisEssai::TRelaisEssai(bool root) : FRelais(Creer<TRelaisFenetres>()) {
  FRelais->Root = root;
  FRelais->EnregistrerInstance();
}

TRelaisEssai::~TRelaisEssai() {
  TApplicationCorvane::LibererInstance();
  FRelais->Free();
  // The secret is kept outside FRelais, so without this reset a second relay in the same process
  // could find the previous run's password.
  ServiceNTCorvane().DefinirSecret(QStringLiteral("motdepasse"), QByteArray());
}

int TRelaisEssai::Executer() {
  FRelais->Executer();
  return FRelais->CodeSortie();
}

IEcranPrincipalRelais* TRelaisEssai::EcranPrincipal() const { return FRelais->EcranPrincipal(); }
