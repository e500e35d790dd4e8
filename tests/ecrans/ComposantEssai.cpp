/*
 * Puts a stub of the product information in the extension dictionary for as long as a
 * TComposantEssaiInstalle lives. The constructor creates the stub, gives it the component code and
 * only then registers it. Apart from that code, the stub answers with zeros and empty values.
 */
#include "ComposantEssai.h"

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/kernel/DictionnaireExtensions.h"

namespace {
class TInformationEssai : public TObjetInterfacable, public virtual IInformationApplication {
 public:
  KR_INTERFACES(TObjetInterfacable, IInformationApplication)
  int GetGenre() override { return 0; }
  TypeVersion GetVersion() override { return {}; }
  QString GetNom() override { return {}; }
  QString GetNomAffichage() override { return {}; }
  QString GetNomEtAnnee() override { return {}; }
  void GetVersionFormatee(const TypeVersion&, int, QString&, const QString&) override {}
  QString GetProduit() override { return {}; }
  QString GetComposant() override { return Composant; }
  int GetAnnee() override { return 0; }
  QString GetCodeLangue() override { return {}; }
  int GetNiveau() override { return 0; }
  QString Composant;
};

// Hidden behind the header's void pointer, so users of the header never see the product
// information types. It holds a reference of its own to the stub.
struct TDetail {
  IPtr<TInformationEssai> Information{Creer<TInformationEssai>()};
};
}  // namespace

TComposantEssaiInstalle::TComposantEssaiInstalle(const QString& AComposant) : FInformation(new TDetail) {
  TInformationEssai* information = static_cast<TDetail*>(FInformation)->Information.get();
  information->Composant = AComposant;
  TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                     IPtr<IInformationApplication>(information));
}

TComposantEssaiInstalle::~TComposantEssaiInstalle() {
  // Unregistered before the holder is deleted.
  TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
  delete static_cast<TDetail*>(FInformation);
}

void TComposantEssaiInstalle::SetComposant(const QString& AComposant) {
  // Changes the registered object itself, so no new registration is needed.
  static_cast<TDetail*>(FInformation)->Information->Composant = AComposant;
}
