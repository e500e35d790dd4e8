#pragma once
// The relay's windows as its application object uses them, and the factory that makes them.
// The window library installs its own factory when it registers; until then (and always in a
// service without screens) the headless factory makes stand-ins that only record what they are
// asked, in AppelsFenetresRelais().

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "communication/endpoints/I_Serveur.h"
#include "foundation/kernel/Progression.h"
#include "relay/I_InfosServeurDonnee.h"
#include "relay/I_ServicesRelais.h"

// The administration window.
class IGestionClient;

class IEcranPrincipalRelais {
 public:
  virtual ~IEcranPrincipalRelais() = default;
  virtual void Afficher() = 0;
  virtual void Masquer() = 0;
  // Input enabled or not (the window stays shown).
  virtual void AutoriserSaisie(bool autoriser) = 0;
  // Brings the application back from a minimised state.
  virtual void RestaurerApplication() = 0;
  virtual void AffecterPersonnalisation(const IPtr<IPersonnalisationRelais>& personnalisation) = 0;
  virtual void AffecterServeur(const IPtr<IServeur>& serveur) = 0;
  virtual void AbonnerEvenementsServeur(bool abonner) = 0;
  // The data server's information changed (the name of its base).
  virtual void SurChangementNomBase(IInfosServeurDonnee* infos, TypeEventInfosServeurDonnee evenement) = 0;
  // The welcome picture: the name of the resource that holds it.
  virtual void AffecterImageAccueil(const QString& ressource) = 0;
  // Every idle turn: forwards to the personalisation's Avancer (`termine` goes false when it
  // acted).
  virtual void Idle(bool& termine) = 0;
};

// The client-connection screen.
class IEcranClient {
 public:
  virtual ~IEcranClient() = default;
  // The client module (not owned; null before the module goes).
  virtual void AffecterGestionClient(IGestionClient* gestionClient) = 0;
  virtual void Afficher() = 0;
  virtual void Masquer() = 0;
};

class TFabriqueFenetresRelais {
 public:
  virtual ~TFabriqueFenetresRelais() = default;
  [[nodiscard]] virtual std::unique_ptr<IEcranPrincipalRelais> CreerEcranPrincipal() = 0;
  [[nodiscard]] virtual std::unique_ptr<IEcranClient> CreerEcranClient() = 0;
  // The skin manager for that skin file, with its two colour schemes.
  [[nodiscard]] virtual IPtr<IInterface> CreerGestionSkin(const QString& fichierSkin) = 0;
  [[nodiscard]] virtual IPtr<IInterface> CreerMonsieurFiche() = 0;
  [[nodiscard]] virtual IPtr<IInterface> CreerGestionCacheImages() = 0;
  // Runs `travail` while the wait screen shows the text.
  virtual void Patienter(const QString& texte, const std::function<void()>& travail) = 0;
  // A wait window showing the text, with the options of OptionsProgression (not shown yet).
  [[nodiscard]] virtual IPtr<IProgression> CreerPatience(const QString& texte, uint8_t options) = 0;
  // The about box in that mode.
  virtual void AfficherAPropos(int mode) = 0;
  // Ends the in-place input that is running, if any.
  virtual void TerminerSaisieDynamique() = 0;
};

// The installed factory; the headless one when none was installed.
[[nodiscard]] TFabriqueFenetresRelais& FabriqueFenetresRelais();
// Installs a factory (null: back to the headless one).
void DefinirFabriqueFenetresRelais(std::unique_ptr<TFabriqueFenetresRelais> fabrique);
// What the headless stand-ins were asked, oldest first ("EcranPrincipal.Idle", ...).
[[nodiscard]] QStringList& AppelsFenetresRelais();

// The headless factory.
class TFabriqueFenetresSansEcran : public TFabriqueFenetresRelais {
 public:
  std::unique_ptr<IEcranPrincipalRelais> CreerEcranPrincipal() override;
  std::unique_ptr<IEcranClient> CreerEcranClient() override;
  IPtr<IInterface> CreerGestionSkin(const QString& fichierSkin) override;
  IPtr<IInterface> CreerMonsieurFiche() override;
  IPtr<IInterface> CreerGestionCacheImages() override;
  void Patienter(const QString& texte, const std::function<void()>& travail) override;
  IPtr<IProgression> CreerPatience(const QString& texte, uint8_t options) override;
  void AfficherAPropos(int mode) override;
  void TerminerSaisieDynamique() override {}
};
