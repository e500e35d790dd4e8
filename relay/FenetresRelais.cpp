#include "relay/FenetresRelais.h"

namespace {

void Noter(const QString& appel) { AppelsFenetresRelais().append(appel); }

class TEcranPrincipalSansEcran : public IEcranPrincipalRelais {
 public:
  ~TEcranPrincipalSansEcran() override { Noter(QStringLiteral("EcranPrincipal.Liberer")); }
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
  void Idle(bool& termine) override {
    (void)termine;
    if (FPersonnalisation) FPersonnalisation->Avancer();
  }

 private:
  IPtr<IPersonnalisationRelais> FPersonnalisation;
};

class TEcranClientSansEcran : public IEcranClient {
 public:
  ~TEcranClientSansEcran() override { Noter(QStringLiteral("EcranClient.Liberer")); }
  void AffecterGestionClient(const IPtr<IInterface>& gestionClient) override {
    Noter(gestionClient ? QStringLiteral("EcranClient.AffecterGestionClient")
                        : QStringLiteral("EcranClient.AffecterGestionClient(nul)"));
  }
};

// A registered service without screen: only its presence matters.
class TServiceSansEcran : public TObjetInterfacable {
 public:
  TServiceSansEcran() : TObjetInterfacable(true) {}
};

std::unique_ptr<TFabriqueFenetresRelais>& FabriqueInstallee() {
  static std::unique_ptr<TFabriqueFenetresRelais> fabrique;
  return fabrique;
}

}  // namespace

TFabriqueFenetresRelais& FabriqueFenetresRelais() {
  auto& f = FabriqueInstallee();
  if (!f) f = std::make_unique<TFabriqueFenetresSansEcran>();
  return *f;
}

void DefinirFabriqueFenetresRelais(std::unique_ptr<TFabriqueFenetresRelais> fabrique) {
  FabriqueInstallee() = std::move(fabrique);
}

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

void TFabriqueFenetresSansEcran::Patienter(const QString& texte, const std::function<void()>& travail) {
  Noter(QStringLiteral("Patienter(%1)").arg(texte));
  travail();
}
