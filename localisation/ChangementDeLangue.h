#pragma once
// Language modules: the choice of the module from Config.lng, its refresh over HTTP, its load,
// the listeners' veto and its attachment as the program's resource module.
//
// A module is a Qt binary resource file (".rcc") in the data folder (RepertoireApplication):
// read whole (TailleMaximaleModule at most), checked (VerifierStructureModule), then registered
// with Qt's resource system under a map root of its own, unique to that load ("/module_<n>"):
// that root is the module's handle. The attached module is the root under which the program
// looks up the resources that a language module may replace (CheminRessourceModule); the
// empty handle stands for the program's own resources. Its "CHAINES" text is the resource
// "RCDATA/CHAINES" (see Traductions.h).
//
// Config.lng, in the data folder, in Windows-1252: lines "key=module file" (the key "Defaut",
// a language code "fr" or a language and country "fr-FR"; the file relative to the data folder,
// "\" read as "/", never leaving it), "CheminMiseAJour=<URL prefix>" and
// "MenuChangementDeLangue=Visible" (neither read on the first line). It is read once per run.
//
// Main thread only.

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TCustomTraceur;

// The map root a loaded module is registered under; empty: the program's own resources.
using THandleModule = QString;

inline constexpr qint64 TailleMaximaleModule = qint64(50) * 1024 * 1024;
inline constexpr char NomFichierConfigLng[] = "Config.lng";

KR_RESOURCESTRING(ChangementDeLangue_RS_ConfigLngIncorrect, "Fichier Config.lng incorrect");
KR_RESOURCESTRING(ChangementDeLangue_RS_CheminModuleRefuse_S,
                  "Le module de ressources « %s » n'est pas dans le dossier des données");
KR_RESOURCESTRING(ChangementDeLangue_RS_Chargement_S, "Chargement de %s");
KR_RESOURCESTRING(ChangementDeLangue_RS_ChargementImpossible_S, "Chargement du module de ressources impossible : %s");
KR_RESOURCESTRING(ChangementDeLangue_RS_MiseAJourDepuis_SS, "Mise à jour de %s depuis %s");
KR_RESOURCESTRING(ChangementDeLangue_RS_Md5Ok_S, "%s MD5 OK, pas de MAJ");
KR_RESOURCESTRING(ChangementDeLangue_RS_Md5Invalide_S, "%s MD5 invalide, mise à jour nécessaire");
KR_RESOURCESTRING(ChangementDeLangue_RS_AJour_S, "%s est à jour");
KR_RESOURCESTRING(ChangementDeLangue_RS_EchecMiseAJour_S, "Échec de la mise à jour de %s");
KR_RESOURCESTRING(ChangementDeLangue_RS_TelechargementRefuse_SS, "Module téléchargé refusé (%s) : %s");
KR_RESOURCESTRING(ModuleRessources_RS_Invalide_SS, "Le module de ressources %s est invalide : %s");
KR_RESOURCESTRING(ModuleRessources_RS_TropGrand_D, "plus de %d octets");
KR_RESOURCESTRING(ModuleRessources_RS_EnTeteInvalide, "en-tête absent ou inconnu");
KR_RESOURCESTRING(ModuleRessources_RS_VersionInconnue_D, "version %d inconnue");
KR_RESOURCESTRING(ModuleRessources_RS_HorsDuFichier, "une position sort du fichier");
KR_RESOURCESTRING(ModuleRessources_RS_NomInvalide, "un nom d'entrée est vide ou désigne un autre dossier");
KR_RESOURCESTRING(ModuleRessources_RS_Cycle, "l'arborescence revient sur elle-même");
KR_RESOURCESTRING(ModuleRessources_RS_Compression, "compression inconnue ou données compressées invalides");
KR_RESOURCESTRING(ModuleRessources_RS_EnregistrementRefuse, "refusé par le système de ressources");
KR_RESOURCESTRING(ModuleRessources_RS_ContenuDifferent, "empreinte MD5 différente");
KR_RESOURCESTRING(ModuleRessources_RS_Vide, "vide");

// A module file that is not a sound resource file, or a module path that Config.lng may not name.
KR_DECLARER_EXCEPTION(EModuleRessources, Exception);

// Checks the structure of a resource file before Qt reads it (Qt trusts every offset): the magic
// "qres", a version from 1 to 3, the header's offsets, every node, name and data range inside
// the file, a tree reached from its root directory without any node reached twice, no flag but
// "compressed" and "directory", entry names that are neither empty, "." nor ".." and hold no
// "/", and each compressed entry a zlib stream that inflates to
// exactly its announced size (TailleMaximaleModule at most). False with the reason otherwise.
[[nodiscard]] bool VerifierStructureModule(QByteArrayView AOctets, QString& ARaison);

// The listener interface of module changes.
class INotifiableChangementDeLangue : public virtual IInterface {
 public:
  KR_INTERFACE("{6A839580-0498-4E00-B216-1882F1485993}");
  // True accepts the new module, false vetoes it.
  virtual bool AvantChangementModule(const THandleModule& AModule) = 0;
  // The module is now attached.
  virtual void ApresChangementModule(const THandleModule& AModule) = 0;
};

// A URL split into its parts.
struct TypeUrlDecomposee {
  bool Https = false;
  QString NomServeur;
  uint16_t PortIp = 0;
  QString Identifiant;
  QString MotDePasse;
  QString ParamUrl;
  QString ExtraInfo;
};

// False when the URL is not an http or https URL with a server.
[[nodiscard]] bool DecomposerUrl(const QString& AUrl, TypeUrlDecomposee& AResultat);
// The same, raising EExceptionWinhttp (ErreurHttpUrlInvalide) instead of answering false.
void DecomposerUrlOuErreur(const QString& AUrl, TypeUrlDecomposee& AResultat);
// "Authorization: Basic " + Base64 of "user:password" (Windows-1252); empty without a user name.
[[nodiscard]] QString EnteteAutorisationBasique(const TypeUrlDecomposee& AUrl);

// One module file.
class TModuleDeRessources {
 public:
  TModuleDeRessources(const QString& ANomFichier, TCustomTraceur* ATraceur);
  // Unloads the handle it still owns.
  ~TModuleDeRessources();
  TModuleDeRessources(const TModuleDeRessources&) = delete;
  TModuleDeRessources& operator=(const TModuleDeRessources&) = delete;

  // The loaded handle: the first call reads, checks and registers the file (EModuleRessources,
  // EReadError when it cannot). With AAppelantProprietaire the caller takes the handle over
  // (to unload it with DechargerModule) and the next call loads the file again.
  THandleModule Handle(bool AAppelantProprietaire);
  // Makes the loaded module the attached one, unloading the previous one.
  void AttacherATousLesModules();
  // Refreshes the file from <update path><file name>: when its MD5 digest differs from the
  // server's ".md5" answer, downloads it and replaces it only with a body that is not empty,
  // at most TailleMaximaleModule bytes, a sound module, and (when the ".md5" answer begins with
  // 32 hexadecimal digits) of that digest. True when the file is up to date or was replaced.
  // HTTP errors and a URL that does not split raise EExceptionWinhttp.
  bool MettreAJourDepuis(const QString& ACheminMiseAJour);

  [[nodiscard]] const QString& NomFichier() const { return FNomFichier; }

 private:
  QString FNomFichier;
  TCustomTraceur* FTraceur;
  THandleModule FDernierHandle;
};

// Unregisters a loaded module (one taken over from TModuleDeRessources::Handle).
void DechargerModule(const THandleModule& AModule);

// The language-change service (class methods).
class TChangementDeLangue : public TClasseFinalisable {
 public:
  // Appends the listener (no duplicate check); true when added.
  static bool EnregistrerNotifiable(const IPtr<INotifiableChangementDeLangue>& ANotifiable);
  // Removes its first occurrence; true when it was there.
  static bool DesenregistrerNotifiable(const IPtr<INotifiableChangementDeLangue>& ANotifiable);
  [[nodiscard]] static bool MenuChangementDeLangueAutorise();
  // The module path for the locale (no locale: only a "Defaut" line, or one with an empty key,
  // matches); empty when Config.lng is absent or empty. With AAvecVerifPresenceDll, a matching
  // line whose file is absent is skipped unless an update path is set. Raises "Fichier
  // Config.lng incorrect" when no line answers, EModuleRessources for a path that leaves the
  // data folder.
  [[nodiscard]] static QString NomModulePourLaLocale(const std::optional<QLocale>& ALocale,
                                                     bool AAvecVerifPresenceDll);
  // Loads that module file (refreshed first when Config.lng names an update path), offers it to
  // the listeners and attaches it; false when it cannot be loaded or a listener vetoes it.
  static bool ChargerModuleDeRessources(const QString& AFichierRessources, TCustomTraceur* ATraceur);
  // The same for the module that Config.lng names for the locale; false when none.
  static bool ChargerModuleDeRessources(const std::optional<QLocale>& ALocale, TCustomTraceur* ATraceur);

  // The attached module. The first call of the run loads the module of no particular locale;
  // its errors are traced (the program's tracer) and swallowed.
  [[nodiscard]] static THandleModule ModuleDeRessources();
  // The path of a resource in the attached module: ":" + module + "/" + ANom.
  [[nodiscard]] static QString CheminRessourceModule(const QString& ANom);

  // Unloads the attached module, forgets the listeners and the Config.lng text (program end;
  // tests start afresh with it).
  static void Finaliser();
};

// The locale key of a module's "CHAINES": the locale the module translates to ("1036": French).
inline constexpr char CleLocaleModuleDeRessources[] = "ChangementDeLangue_RS_LocaleModuleDeRessources";
