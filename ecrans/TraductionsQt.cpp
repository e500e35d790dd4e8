/*
 * Keeps Qt's built-in texts in the language of the program's language module. LangueDuModule reads
 * a locale number from the translation dictionary and maps it with LangueDeLcid;
 * InstallerTraductionsQt then swaps the loaded translator. TTraductionsQt::Installer does this
 * once and registers a listener, whose ApresChangementModule repeats it after each module change.
 */
#include "ecrans/TraductionsQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "localisation/Traductions.h"

namespace {

// The translators installed, replaced as a whole at each change of language.
std::vector<std::unique_ptr<QTranslator>>& Traducteurs() {
  static std::vector<std::unique_ptr<QTranslator>> traducteurs;
  return traducteurs;
}

}  // namespace

QLocale::Language LangueDeLcid(uint32_t ALcid) {
  // The low 10 bits hold the primary language and the rest the regional variant. Thus 1036 (0x40C)
  // and 2060 (0x80C) both reduce to 0x0C, French.
  switch (ALcid & 0x3FFu) {
    case 0x01: return QLocale::Arabic;
    case 0x04: return QLocale::Chinese;
    case 0x05: return QLocale::Czech;
    case 0x06: return QLocale::Danish;
    case 0x07: return QLocale::German;
    case 0x08: return QLocale::Greek;
    case 0x09: return QLocale::English;
    case 0x0A: return QLocale::Spanish;
    case 0x0B: return QLocale::Finnish;
    case 0x0C: return QLocale::French;
    case 0x0E: return QLocale::Hungarian;
    case 0x10: return QLocale::Italian;
    case 0x11: return QLocale::Japanese;
    case 0x12: return QLocale::Korean;
    case 0x13: return QLocale::Dutch;
    case 0x14: return QLocale::NorwegianBokmal;
    case 0x15: return QLocale::Polish;
    case 0x16: return QLocale::Portuguese;
    case 0x19: return QLocale::Russian;
    case 0x1D: return QLocale::Swedish;
    case 0x1F: return QLocale::Turkish;
    default: return QLocale::AnyLanguage;
  }
}

QLocale::Language LangueDuModule() {
  try {
    if (const IPtr<ITraducteurRessources> dictionnaire = TSingletonDictionnaireTraductions::GetDictionnaire()) {
      bool ok = false;
      const uint32_t lcid =
          dictionnaire->TraduireParCle(QLatin1String(CleLocaleModuleDeRessources)).trimmed().toUInt(&ok);
      // A missing, non-numeric or unknown locale number falls through to French, so this function
      // never returns AnyLanguage.
      if (ok && LangueDeLcid(lcid) != QLocale::AnyLanguage) return LangueDeLcid(lcid);
    }
  } catch (const Exception&) {
    // A dictionary that cannot be built says so where the program's texts are looked up; Qt's
    // dialogs keep the program's own language meanwhile.
  }
  return QLocale::French;
}

bool InstallerTraductionsQt(QLocale::Language ALangue) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return false;
  auto& traducteurs = Traducteurs();
  // The application holds plain pointers to translators and does not own them, so they are
  // withdrawn before clear() destroys them.
  for (const auto& t : traducteurs) QCoreApplication::removeTranslator(t.get());
  traducteurs.clear();
  // Qt's source texts are English, so removing the old translator is enough; false here means that
  // nothing was loaded.
  if (ALangue == QLocale::English || ALangue == QLocale::AnyLanguage) return false;
  const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto traducteur = std::make_unique<QTranslator>();
  // For French this finds a file such as qtbase_fr.qm. On failure the previous translator is
  // already gone, which leaves Qt's English texts.
  if (!traducteur->load(QLocale(ALangue), QStringLiteral("qtbase"), QStringLiteral("_"), dossier)) return false;
  QCoreApplication::installTranslator(traducteur.get());
  // Moving the unique_ptr does not move the translator itself, so the pointer given to the
  // application stays valid.
  traducteurs.push_back(std::move(traducteur));
  return true;
}

void TTraductionsQt::Installer() {
  InstallerTraductionsQt(LangueDuModule());
  // The static initialiser runs once, so calling Installer again reloads the translations without
  // registering a second listener.
  static const bool inscrit = [] {
    TChangementDeLangue::EnregistrerNotifiable(IPtr<INotifiableChangementDeLangue>(Creer<TTraductionsQt>()));
    return true;
  }();
  (void)inscrit;
}

void TTraductionsQt::ApresChangementModule(const THandleModule&) { InstallerTraductionsQt(LangueDuModule()); }
