#pragma once
// The settings file "<executable>.xcfg" and the copies each version leaves behind.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"

class IPersistanceParametresApplicatif : public virtual IInterface {
 public:
  KR_INTERFACE("{82CD5F7D-0452-4735-A581-B3FB0563599B}");
  // Writes the settings file (and the retriever's copy); false when the file was not written.
  [[nodiscard]] virtual bool Enregistrer() = 0;
  virtual void Charger() = 0;
  // The root element "ROOT".
  virtual QDomElement GetRacine() = 0;
  // The section: in the settings file, else in the previous version's copy (depuisCopie).
  // Its "VERSION" attribute, 1 when absent or not a number.
  virtual bool ChercherSection(const QString& tag, QDomElement& element, bool& depuisCopie, int& version) = 0;
  // Gets (or, with remplacer, recreates empty and last) the section of the settings file;
  // a version other than 0 is set as its "VERSION".
  virtual QDomElement ObtenirSection(const QString& tag, int version, bool remplacer) = 0;
};

class IRecuperateurConfiguration : public virtual IInterface {
 public:
  KR_INTERFACE("{4DCE8772-2590-4388-B0B2-A5654DC7D69C}");
  // Leaves the copy of this version; raises on failure.
  virtual void Sauvegarder(const QDomDocument& document) = 0;
  // The copy of the most recent older version; a null document when none can be read.
  virtual QDomDocument ChargerConfigurationPrecedente() = 0;
};

inline IPtr<IPersistanceParametresApplicatif> GetPersistanceParametresApplicatif() {
  return GetExtensionAs<IPersistanceParametresApplicatif>();
}
