#pragma once
// The relay's application object, the program's composition root: it registers the relay's
// services in the extension dictionary in a fixed order, creates the server module (facing the
// remote clients) and the client module (logged in to the data server), links their endpoints,
// creates the windows through the window factory, and takes everything down again in reverse
// order. TApplicationRelais holds what every relay product shares; TApplicationRelaisVel adds the
// product's own pieces and the service identity.

#include <QString>
#include <memory>

#include "communication/endpoints/ApplicationCommuneCorvane.h"
#include "relay/ModuleClientRelais.h"

class IEcranPrincipalRelais;
class IEcranClient;
class TModuleServeurRelais;

class TApplicationRelais : public TApplicationCommuneCorvane {
 public:
  TApplicationRelais();
  ~TApplicationRelais() override;
  QString NomClasse() const override { return QStringLiteral("TApplicationRelais"); }

  void Initialiser() override;
  void LancerApplication() override;
  void Terminer() override;

  [[nodiscard]] virtual QString NomProduit() const = 0;
  virtual void CreerModules();
  virtual void LibererModules();
  [[nodiscard]] virtual QString NomFichierSkin() const = 0;
  // Creates the skin manager for NomFichierSkin and registers it.
  void CreerGestionSkin();

  [[nodiscard]] TModuleServeurRelais* ModuleServeur() const { return FModuleServeur.get(); }
  [[nodiscard]] TClientModuleRelais* ClientRelais() const { return FClientRelais; }
  [[nodiscard]] IEcranPrincipalRelais* EcranPrincipal() const { return FEcranPrincipal.get(); }
  // The application's title: the product name and the year ("VELIMAR 2011").
  [[nodiscard]] const QString& TitreApplication() const { return FTitreApplication; }

 protected:
  bool JournauxEtParametresDuSocle() const override { return false; }
  QString UsageOptions() const override;
  QString UsageEnvironnement() const override;
  // Whether the executable's folder is on a network drive (tests replace it).
  [[nodiscard]] virtual bool ExecutableSurDisqueDistant() const { return EstSurDisqueDistant(); }

  TClientModuleRelais* FClientRelais = nullptr;  // owned by the client module

 private:
  std::unique_ptr<TModuleServeurRelais> FModuleServeur;
  std::unique_ptr<IEcranPrincipalRelais> FEcranPrincipal;
  QString FTitreApplication;
};

class TApplicationRelaisVel : public TApplicationRelais {
 public:
  TApplicationRelaisVel();
  ~TApplicationRelaisVel() override;
  QString NomClasse() const override { return QStringLiteral("TApplicationRelaisVel"); }

  // The service identity; without product information (during construction) nothing changes.
  // The password never goes on the service's command line: it is the service secret "motdepasse".
  void PreparerServiceNT() override;
  // "-InstallerServiceNT ... -MotDePasseService -": the supervisor's password read from standard
  // input (the terminal's echo off), upper-cased as passwords are, becomes the service secret
  // "motdepasse" before the installation runs. The switch's value is "-" and nothing else: a
  // password never comes from the command line.
  int TraiterLigneDeCommande() override;
  void Initialiser() override;
  void Terminer() override;
  QString NomProduit() const override { return QStringLiteral("VELIMAR"); }
  QString NomFichierSkin() const override { return QStringLiteral("VelimarSkin2011.skn"); }
  void CreerModules() override;

 protected:
  void SwitchesConnus(QStringList& simples, QStringList& avecValeur) const override;
  QString UsageOptions() const override;

 public:
  void LibererModules() override;

  [[nodiscard]] TModuleClientRelais* ModuleClient() const { return FModuleClient.get(); }
  [[nodiscard]] IEcranClient* EcranClient() const { return FEcranClient.get(); }

 private:
  struct TLiberationModule {
    void operator()(TModuleClientRelais* module) const { module->Free(); }
  };
  std::unique_ptr<TModuleClientRelais, TLiberationModule> FModuleClient;
  std::unique_ptr<IEcranClient> FEcranClient;
};

// The service secret "motdepasse": the supervisor's password enciphered with the service cipher.
void DefinirSecretMotDePasseService(const QString& motDePasse);

// Creates the relay's application object and registers it as the single instance.
[[nodiscard]] TApplicationRelaisVel* CreerApplicationRelaisVel();
