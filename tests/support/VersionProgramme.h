#pragma once
// The identity of the test program for the client endpoint's version check: an
// IInformationApplication that answers a version and nothing else, and its registration in
// the extension dictionary for the life of a scope (any earlier one comes back after it).

#include <QList>
#include <cstdint>

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/Version.h"

class TInformationVersionTest : public TObjetInterfacable, public virtual IInformationApplication {
 public:
  TInformationVersionTest() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IInformationApplication)
  TypeVersion Version;
  int GetGenre() override { return 0; }
  TypeVersion GetVersion() override { return Version; }
  QString GetNom() override { return {}; }
  QString GetNomAffichage() override { return {}; }
  QString GetNomEtAnnee() override { return {}; }
  void GetVersionFormatee(const TypeVersion&, int, QString&, const QString&) override {}
  QString GetProduit() override { return {}; }
  QString GetComposant() override { return {}; }
  int GetAnnee() override { return 0; }
  QString GetCodeLangue() override { return {}; }
  int GetNiveau() override { return 0; }
};

// Registers a program of that version (dotted text, e.g. "1.0.0.3") until its destruction.
class TVersionProgrammeInstallee {
 public:
  explicit TVersionProgrammeInstallee(const QString& aVersion)
      : FPrecedente(GetExtensionAs<IInformationApplication>()), FInformation(Creer<TInformationVersionTest>()) {
    QList<uint8_t> numeros;
    for (const QString& n : aVersion.split(u'.', Qt::SkipEmptyParts)) numeros << static_cast<uint8_t>(n.toUInt());
    FInformation->Version = TypeVersion::Creer(numeros);
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                       IPtr<IInformationApplication>(FInformation.get()));
  }
  ~TVersionProgrammeInstallee() {
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    if (FPrecedente) TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, FPrecedente);
  }
  TVersionProgrammeInstallee(const TVersionProgrammeInstallee&) = delete;
  TVersionProgrammeInstallee& operator=(const TVersionProgrammeInstallee&) = delete;

 private:
  IPtr<IInformationApplication> FPrecedente;
  IPtr<TInformationVersionTest> FInformation;
};
