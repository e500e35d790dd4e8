#pragma once
// The common layer of the product line's application objects: the service switches of the
// command line, the environment checks, the interlocutor manager, the event journals and the
// settings file (with the protocol constants it may override), the start-up line, the display
// of errors and messages through the program's message boxes, and the installation of the
// service with administrator rights. The product's application class derives from it and overrides
// PreparerServiceNT, Initialiser, LancerApplication and Terminer, calling the inherited step.

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/settings/PersistanceParametresApplicatif.h"

class TApplicationCommuneCorvane : public TApplicationDBCorvane {
 public:
  QString NomClasse() const override { return QStringLiteral("TApplicationCommuneCorvane"); }

  void AfficherErreur(const QString& titre, const QString& texte) override;
  void AfficherMessage(const QString& titre, const QString& texte) override;
  int TraiterLigneDeCommande() override;
  void Initialiser() override;
  void LancerApplication() override;
  void Terminer() override;
  bool InstallerServiceNT() override;
  bool DesinstallerServiceNT() override;

  // The operating system is recent enough; raises otherwise.
  virtual void VerifierVersionWindows();
  // The XML library builds and writes a document; raises otherwise.
  virtual void VerifierMSXML();
  // Called by the client side around each synchronous request; null here.
  virtual IPtr<IInterface> DebutRequete() { return {}; }
  virtual IPtr<IInterface> FinRequete() { return {}; }

  // The application as the common layer; raises when the instance is not one.
  static TApplicationCommuneCorvane& ApplicationCommune();

 protected:
  void SurErreurVerification(const IPtr<IErreur>& erreur) override;
  void SwitchesConnus(QStringList& simples, QStringList& avecValeur) const override;
  QString UsageOptions() const override;
  QString UsageEnvironnement() const override;
  // The line that says what runs: on standard error and in the event journal.
  virtual void AnnoncerDemarrage();
  // Whether Initialiser registers the event journals and the settings file itself (then
  // announces the start-up); a product that registers them in its own order answers false and
  // calls the two steps below, then AnnoncerDemarrage.
  [[nodiscard]] virtual bool JournauxEtParametresDuSocle() const { return true; }
  // Creates, registers and prepares the event journals.
  void EnregistrerJournaux();
  // Creates and registers the settings file (the executable's name with ".xcfg") and applies
  // its protocol constants; a damaged file is journalled as it is moved aside.
  void EnregistrerParametres();
  // The settings file registered by EnregistrerParametres; null before.
  [[nodiscard]] const IPtr<TPersistanceParametresApplicatif>& Parametres() const { return FParametres; }
  // Whether the process may install services itself (root); otherwise a second copy of the
  // program runs with administrator rights. Tests replace it.
  virtual bool EstAdministrateur() const;
  // Launches the second copy with administrator rights and waits until it ends; true when it
  // ended with 0. `entree`, when not empty, is all the copy reads on its standard input.
  // Tests replace it.
  virtual bool LancerCopieAdministrateur(const QStringList& parametres, const QByteArray& entree,
                                         TResultatCommande& resultat);

 private:
  // Installs or removes the service through a second copy with administrator rights, told to
  // keep its report to itself (-install, -uninstall); this process reports, with the copy's
  // error output as the reason of a failure, or the command to run as root when pkexec is
  // missing or could not ask for the password.
  // The service's secrets are given to the copy on its standard input (-SecretsEntree).
  bool OperationParCopieAdministrateur(bool installation, const QStringList& parametres);
  // In the copy: reads the secrets on the standard input into the service object; raises when
  // they cannot be read.
  void RecevoirSecrets();

  IPtr<TPersistanceParametresApplicatif> FParametres;  // registered from Initialiser to Terminer
};
