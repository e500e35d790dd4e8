/*
 * Supplies the relay's windows and, by default, versions without a screen that write most calls as
 * text into one shared list. FabriqueFenetresRelais hands out the installed factory, creating the
 * screenless one on first use, and the application gets its windows and window services through
 * it. The list from AppelsFenetresRelais shows the order in which windows were created, used and
 * released. Factory and list are process-wide and unlocked, so they belong to one thread.
 */
#include "relay/FenetresRelais.h"

namespace {

void Noter(const QString& appel) { AppelsFenetresRelais().append(appel); }

// Records its calls and does no display work. The one call with an effect beyond the list is Idle,
// which drives the personalisation.
class TEcranPrincipalSansEcran : public IEcranPrincipalRelais {
 public:
  ~TEcranPrincipalSansEcran() override { Noter(QStringLiteral("EcranPrincipal.Liberer")); }
  void Afficher() override { Noter(QStringLiteral("EcranPrincipal.Afficher")); }
  void Masquer() override { Noter(QStringLiteral("EcranPrincipal.Masquer")); }
  void AutoriserSaisie(bool autoriser) override {
    Noter(QStringLiteral("EcranPrincipal.AutoriserSaisie(%1)").arg(autoriser ? 1 : 0));
  }
  void RestaurerApplication() override { Noter(QStringLiteral("EcranPrincipal.RestaurerApplication")); }
  // The reference is kept because Idle needs it later; AffecterServeur, in contrast, just notes
  // whether it received an endpoint and holds nothing.
  void AffecterPersonnalisation(const IPtr<IPersonnalisationRelais>& p) override {
    FPersonnalisation = p;
    Noter(QStringLiteral("EcranPrincipal.AffecterPersonnalisation"));
  }
  void AffecterServeur(const IPtr<IServeur>& serveur) override {
    Noter(serveur ? QStringLiteral("EcranPrincipal.AffecterServeur") : QStringLiteral("EcranPrincipal.AffecterServeur(nul)"));
  }
  void AbonnerEvenementsServeur(bool abonner) override {
    Noter(QStringLiteral("EcranPrincipal.AbonnerEvenementsServeur(%1)").arg(abonner ? 1 : 0));
  }
  void SurChangementNomBase(IInfosServeurDonnee*, TypeEventInfosServeurDonnee) override { Noter(QStringLiteral("EcranPrincipal.SurChangementNomBase")); }
  void AffecterImageAccueil(const QString& ressource) override {
    Noter(QStringLiteral("EcranPrincipal.AffecterImageAccueil(%1)").arg(ressource));
  }
  // Without a personalisation, termine keeps the value the caller gave it.
  void Idle(bool& termine) override {
    if (FPersonnalisation) FPersonnalisation->Avancer(termine);
  }

 private:
  IPtr<IPersonnalisationRelais> FPersonnalisation;
};

class TEcranClientSansEcran : public IEcranClient {
 public:
  // Noted from the destructor, so the list shows the real moment of release. A normal stop gives
  // "EcranClient.AffecterGestionClient(nul)", "EcranClient.Liberer", then
  // "EcranPrincipal.AbonnerEvenementsServeur(0)" and "EcranPrincipal.Liberer".
  ~TEcranClientSansEcran() override { Noter(QStringLiteral("EcranClient.Liberer")); }
  void AffecterGestionClient(IGestionClient* gestionClient) override {
    Noter(gestionClient ? QStringLiteral("EcranClient.AffecterGestionClient")
                        : QStringLiteral("EcranClient.AffecterGestionClient(nul)"));
  }
  void Afficher() override { Noter(QStringLiteral("EcranClient.Afficher")); }
  void Masquer() override { Noter(QStringLiteral("EcranClient.Masquer")); }
};

// A wait window that only records what it shows.
class TPatienceSansEcran : public TObjetInterfacable, public virtual IProgression {
 public:
  // Passing true makes the object free itself when its last reference goes, so it must be held
  // through an IPtr, as CreerPatience does.
  explicit TPatienceSansEcran(const QString& texte) : TObjetInterfacable(true), FTexte(texte) {}
  KR_INTERFACES(TObjetInterfacable, IProgression)
  bool InterruptionDemandee() override { return false; }
  // Replaces the text without a record; the next Afficher notes the latest one. Created with "A"
  // and then given "B", it records "Patience.Afficher(B)".
  void AfficherTexte(const QString& texte) override { FTexte = texte; }
  void SetTexteInfoProgression(const QString&) override {}
  void SetValeur(uint32_t) override {}
  void SetValeurMin(uint32_t) override {}
  void SetValeurMax(uint32_t) override {}
  void Avancer(uint32_t) override {}
  void SetOptions(uint8_t options) override { FOptions = options; }
  uint8_t GetOptions() override { return FOptions; }
  void Afficher() override { Noter(QStringLiteral("Patience.Afficher(%1)").arg(FTexte)); }
  void Masquer() override { Noter(QStringLiteral("Patience.Masquer")); }

 private:
  QString FTexte;
  uint8_t FOptions = 0;
};

// A registered service without screen: only its presence matters.
class TServiceSansEcran : public TObjetInterfacable {
 public:
  TServiceSansEcran() : TObjetInterfacable(true) {}
};

// A local static is built on first call, so no other static initialisation has to come before it.
// It is returned by reference so that DefinirFabriqueFenetresRelais can replace its content.
std::unique_ptr<TFabriqueFenetresRelais>& FabriqueInstallee() {
  static std::unique_ptr<TFabriqueFenetresRelais> fabrique;
  return fabrique;
}

}  // namespace

// The test runs on each call, so installing a null factory brings the screenless one back at the
// next use.
TFabriqueFenetresRelais& FabriqueFenetresRelais() {
  auto& f = FabriqueInstallee();
  if (!f) f = std::make_unique<TFabriqueFenetresSansEcran>();
  return *f;
}

// Destroys the previous factory, so references obtained earlier from FabriqueFenetresRelais end
// here. Install another factory before the application's Initialiser, which already asks for the
// skin manager.
void DefinirFabriqueFenetresRelais(std::unique_ptr<TFabriqueFenetresRelais> fabrique) {
  FabriqueInstallee() = std::move(fabrique);
}

// Returned by reference so that a caller can read it and also empty it; nothing here does so, and
// entries pile up from one run to the next.
QStringList& AppelsFenetresRelais() {
  static QStringList appels;
  return appels;
}

std::unique_ptr<IEcranPrincipalRelais> TFabriqueFenetresSansEcran::CreerEcranPrincipal() {
  Noter(QStringLiteral("EcranPrincipal.Creer"));
  return std::make_unique<TEcranPrincipalSansEcran>();
}

std::unique_ptr<IEcranClient> TFabriqueFenetresSansEcran::CreerEcranClient() {
  Noter(QStringLiteral("EcranClient.Creer"));
  return std::make_unique<TEcranClientSansEcran>();
}

// The file is not opened: its name goes into the record, as in
// "GestionSkin.Creer(VelimarSkin2011.skn)". The two service creators below leave no record.
IPtr<IInterface> TFabriqueFenetresSansEcran::CreerGestionSkin(const QString& fichierSkin) {
  Noter(QStringLiteral("GestionSkin.Creer(%1)").arg(fichierSkin));
  return IPtr<IInterface>(Creer<TServiceSansEcran>());
}

IPtr<IInterface> TFabriqueFenetresSansEcran::CreerMonsieurFiche() {
  return IPtr<IInterface>(Creer<TServiceSansEcran>());
}

IPtr<IInterface> TFabriqueFenetresSansEcran::CreerGestionCacheImages() {
  return IPtr<IInterface>(Creer<TServiceSansEcran>());
}

// Runs the work on the spot, in the caller's thread, and returns when it is finished. An exception
// from the work reaches the caller unchanged.
void TFabriqueFenetresSansEcran::Patienter(const QString& texte, const std::function<void()>& travail) {
  Noter(QStringLiteral("Patienter(%1)").arg(texte));
  travail();
}

// Creation leaves no record; the list gets its first entry when the window is shown or hidden.
IPtr<IProgression> TFabriqueFenetresSansEcran::CreerPatience(const QString& texte, uint8_t options) {
  IPtr<IProgression> patience(Creer<TPatienceSansEcran>(texte));
  patience->SetOptions(options);
  return patience;
}

void TFabriqueFenetresSansEcran::AfficherAPropos(int mode) { Noter(QStringLiteral("AfficherAPropos(%1)").arg(mode)); }
