#pragma once
// The relay's application object as the executable builds it, for a test that also includes the
// window headers (the toolkit's and the application's headers each declare a TNotifyEvent), with
// the route of the service installation chosen by the test: root installs itself, another user
// goes through pkexec. Creating it registers it as the single instance; destroying it frees it and
// forgets the service secret it kept.

class IEcranPrincipalRelais;
class TRelaisFenetres;

class TRelaisEssai {
 public:
  explicit TRelaisEssai(bool root);
  ~TRelaisEssai();
  TRelaisEssai(const TRelaisEssai&) = delete;
  TRelaisEssai& operator=(const TRelaisEssai&) = delete;

  // Runs the application's whole life (start-up, message loop, shut-down); its exit code.
  int Executer();
  // The administration window while the modules exist, else null.
  [[nodiscard]] IEcranPrincipalRelais* EcranPrincipal() const;

 private:
  TRelaisFenetres* FRelais;
};
