#pragma once
// TPersistanceParametresApplicatif: the settings file "<executable>.xcfg" beside the
// executable. The document's root "ROOT" carries the program's version in "VERSION"; each
// section is one child element of the root, found by its tag, with its own "VERSION".
//
// The file is loaded at creation. A file that cannot be parsed, or whose root is not
// "ROOT", is moved aside as "<file>.corrompu-<date>" (reported in the event journal) and
// the program starts from an empty document, taking missing sections from the previous
// version's copy. A file that cannot be read (an I/O error) is left alone. Saving replaces
// the file atomically. Main thread only.

#include <QDomDocument>
#include <QString>

#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TPersistanceParametresApplicatif : public TObjetInterfacable,
                                         public virtual IPersistanceParametresApplicatif {
 public:
  // An empty path means "<executable folder>/<executable name>.xcfg". The retriever may be null.
  TPersistanceParametresApplicatif(const QString& fichier, IPtr<IRecuperateurConfiguration> recuperateur);
  KR_INTERFACES(TObjetInterfacable, IPersistanceParametresApplicatif)

  // Largest settings file read; a larger one is left alone like an unreadable one.
  static constexpr qint64 TailleMaxFichier = 16 * 1024 * 1024;

  [[nodiscard]] bool Enregistrer() override;
  void Charger() override;
  QDomElement GetRacine() override;
  bool ChercherSection(const QString& tag, QDomElement& element, bool& depuisCopie, int& version) override;
  QDomElement ObtenirSection(const QString& tag, int version, bool remplacer) override;

  [[nodiscard]] QString FichierConfiguration();
  [[nodiscard]] const QDomDocument& Document() const { return FDocument; }
  [[nodiscard]] const QDomDocument& DocumentPrecedent() const { return FDocumentPrecedent; }

 private:
  void MettreDeCote(const QString& raison);

  IPtr<IRecuperateurConfiguration> FRecuperateur;
  QDomDocument FDocument;
  QDomDocument FDocumentPrecedent;  // null when no copy was loaded
  QString FFichierConfiguration;
};
