#pragma once
// Qt's own dialogs (the file dialogs' "Look in", "File name", "Save", "Cancel"...) speak the
// language of the program's language module: Qt's translations for that language (the
// "qtbase_<language>.qm" files Debian's qt6-translations-l10n installs in Qt's translations
// folder) are loaded into the widget application, again after each change of module. A
// language Qt has no translation for leaves Qt's English texts.
//
// Main thread only.

#include <QLocale>

#include "foundation/kernel/ObjetInterfacable.h"
#include "localisation/ChangementDeLangue.h"

// The language of a Windows locale identifier (1036: French; its low 10 bits name the
// language); QLocale::AnyLanguage for one this table does not know.
[[nodiscard]] QLocale::Language LangueDeLcid(uint32_t ALcid);

// The language the attached module translates to (its "CHAINES" locale key); French, the
// program's own language, when no module says otherwise.
[[nodiscard]] QLocale::Language LangueDuModule();

// Loads Qt's translations for that language into the application, replacing those loaded
// before; false when Qt has none for it (Qt's English texts then stay).
bool InstallerTraductionsQt(QLocale::Language ALangue);

// Follows the module: the translations of its language now and after each module change.
class TTraductionsQt : public TObjetInterfacable, public virtual INotifiableChangementDeLangue {
 public:
  KR_INTERFACES(TObjetInterfacable, INotifiableChangementDeLangue)
  // Installs the module's translations and registers the listener for the application's life.
  static void Installer();

  bool AvantChangementModule(const THandleModule&) override { return true; }
  void ApresChangementModule(const THandleModule&) override;
};
