#pragma once
// TPersistanceParametresApplicatif: the settings file "<executable>.xcfg" beside the
// executable. The document's root "ROOT" carries the program's version in "VERSION"; each
// section is one child element of the root, found by its tag, with its own "VERSION".
//
// The file is loaded at creation. A file that cannot be parsed, or whose root is not
// "ROOT", is moved aside as "<file>.corrompu-<date>" (reported in the event journal) and
// the program starts from an empty document, taking missing sections from the previous
// version's copy. A file that cannot be read (an I/O error, or too large) is left alone at
// load, since it may read again later. Saving replaces the file atomically.
//
// A save never writes over a file it did not read: a file at the settings path that was not
// loaded (unreadable at load, or made since by someone else) is first moved aside like an
// unparsable one and reported; when it cannot be moved, the save is refused and reported.
// Refusing outright would lose the settings of this run; moving aside loses neither them nor
// the file. Main thread only.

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
  // Renames the settings file to "<file>.corrompu-<date>" and reports it; false when it stays.
  [[nodiscard]] bool MettreDeCote(const QString& raison);
  // Before a save: moves aside a file at the settings path that was not read; false when it stays.
  [[nodiscard]] bool EcarterFichierNonLu();

  IPtr<IRecuperateurConfiguration> FRecuperateur;
  QDomDocument FDocument;
  QDomDocument FDocumentPrecedent;  // null when no copy was loaded
  QString FFichierConfiguration;
  bool FFichierNonLu = true;  // the file at the path, if any, is neither the one loaded nor one saved
  QString FRaisonNonLu;       // why it was not read
};
