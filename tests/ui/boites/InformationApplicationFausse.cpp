/*
 * Registers a fake application information in the extension dictionary when the installer is
 * constructed and takes it out again in the destructor. In between, code that asks the dictionary
 * for IInformationApplication gets the two texts handed to the installer, and fixed or empty
 * values for the rest.
 */
#include "InformationApplicationFausse.h"

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/ObjetInterfacable.h"

namespace {

class TInformationFausse : public TObjetInterfacable, public virtual IInformationApplication {
 public:
  KR_INTERFACES(TObjetInterfacable, IInformationApplication)
  TInformationFausse(QString a, QString b) : FAffichage(std::move(a)), FAvecAnnee(std::move(b)) {}
  int GetGenre() override { return 0; }
  TypeVersion GetVersion() override { return {}; }
  // Trimmed, so a display name of " Relais VELIMAR" gives "Relais VELIMAR" here while
  // GetNomAffichage keeps the leading space.
  QString GetNom() override { return FAffichage.trimmed(); }
  QString GetNomAffichage() override { return FAffichage; }
  QString GetNomEtAnnee() override { return FAvecAnnee; }
  void GetVersionFormatee(const TypeVersion&, int, QString& texte, const QString&) override { texte.clear(); }
  QString GetProduit() override { return {}; }
  QString GetComposant() override { return {}; }
  int GetAnnee() override { return 2011; }
  QString GetCodeLangue() override { return QStringLiteral("fr"); }
  int GetNiveau() override { return 0; }

 private:
  QString FAffichage;
  QString FAvecAnnee;
};

}  // namespace

TInformationApplicationFausseInstallee::TInformationApplicationFausseInstallee(const QString& ANomAffichage,
                                                                               const QString& ANomEtAnnee) {
  IPtr<IInformationApplication> fausse(Creer<TInformationFausse>(ANomAffichage, ANomEtAnnee));
  FFausse = IPtr<IInterface>(static_cast<IInterface*>(fausse.get()));
  TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, fausse);
}

TInformationApplicationFausseInstallee::~TInformationApplicationFausseInstallee() {
  // Removal goes by identifier and not by object, so two installers must not overlap: the first
  // one destroyed would clear the entry for both.
  TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
}
