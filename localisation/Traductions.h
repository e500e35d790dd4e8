#pragma once
// The translation dictionary: every resource string of the program under its name and its
// identifier, with the language module's translation ("CHAINES") where it has one and the
// program's French text ("DRC") otherwise.
//
// "CHAINES" (resource RCDATA/CHAINES of a module, UTF-8): entries cle="<name>">value</chaine>,
// whatever surrounds them; XML entities decoded in both; line ends of values made CR LF.
// "DRC" (the program's resource ":/DRC", see ChainesRessources.h): "#define <name> <identifier>"
// lines, then a STRINGTABLE whose lines are TAB <name> "," TAB "<value>", in which a backslash
// escapes the next character ("\r" CR, "\n" LF, any other: itself).
//
// LoadResString goes through TraduireChaineRessource (installed by EnregistrerLocalisation):
// on the main thread, once a language module is active, the dictionary's value of the
// identifier; otherwise, and for a name the program does not number, the French text.

#include <QMutex>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "localisation/ChangementDeLangue.h"

KR_RESOURCESTRING(Traductions_RS_InstallationIncorrecte,
                  "Installation incorrecte : impossible de charger le module de ressources.");
KR_RESOURCESTRING(Traductions_RS_DossierCherche_S, "Dossier cherché : %s (Config.lng et le module qu'il nomme)");
KR_RESOURCESTRING(Traductions_RS_ChaineDupliquee_S, "Chaîne de ressource dupliquée %s");
KR_RESOURCESTRING(Traductions_RS_CleDupliquee_D, "Identifiant de ressource %d déjà présent");
KR_RESOURCESTRING(Traductions_RS_ChainesInvalides_DS, "Traductions du module refusées (position %d) : %s");

class IPersonnalisationTraductions : public virtual IInterface {
 public:
  KR_INTERFACE("{A35DF146-8576-4B6C-9356-0EA39E5B0831}");
  // May replace the value.
  virtual void PersonnaliserTraduction(QString& AValeur) = 0;
};

class ITraducteurRessources : public virtual INotifiableChangementDeLangue {
 public:
  KR_INTERFACE("{78D992CA-0BA9-4117-9B85-4B7B3A511AAF}");
  [[nodiscard]] virtual QString TraduireParCle(const QString& ACle) = 0;
  [[nodiscard]] virtual QString TraduireParIdRessource(uint32_t AIdRessource, const THandleModule& AModule) = 0;
  virtual void PersonnaliserTraductions(IPersonnalisationTraductions& APersonnalisation) = 0;
  [[nodiscard]] virtual bool ModuleDeTraductionActif() = 0;
};

struct TTraduction {
  QString FCle;
  uint32_t FIdRessource = 0;  // 0: known only from a module's "CHAINES"
  THandleModule FModule;      // the module the identifier belongs to; empty for the program (or none)
  QString FValeur;
};

struct TypeCleParIdRessourceEtModule {
  uint32_t IdRessource = 0;
  THandleModule Module;
  bool operator==(const TypeCleParIdRessourceEtModule&) const = default;
};

struct HachageCleParIdRessourceEtModule {
  std::size_t operator()(const TypeCleParIdRessourceEtModule& c) const noexcept {
    return qHash(c.Module, c.IdRessource);
  }
};

// A set of translations, by name (without regard to case) and by identifier and module.
class TTableTraductions {
 public:
  // False, and nothing changes, when a translation of that name exists already.
  bool CreerTraduction(const QString& ACle, uint32_t AIdRessource, const QString& AValeur, const THandleModule& AModule);
  // Moves the translation to the new pair; EListError when another translation holds it.
  void ModifierTraduction(TTraduction& ATraduction, uint32_t AIdRessource, const THandleModule& AModule);
  [[nodiscard]] int NombreArticles() const { return static_cast<int>(FDictParCle.size()); }
  [[nodiscard]] TTraduction* ChercherTraduction(const QString& ACle) const;
  [[nodiscard]] TTraduction* ChercherTraduction(uint32_t AIdRessource, const THandleModule& AModule) const;
  void PersonnaliserTraductions(IPersonnalisationTraductions& APersonnalisation);

 private:
  std::unordered_map<QString, std::unique_ptr<TTraduction>> FDictParCle;  // lower-cased name
  std::unordered_map<TypeCleParIdRessourceEtModule, TTraduction*, HachageCleParIdRessourceEtModule> FDictParIdRessource;
};

// Reads the module's "CHAINES" into the table (nothing when the module has none). A missing
// closing marker ends the reading, the entries read so far kept; an entity error raises
// EConvertError.
void ChargerChaines(const THandleModule& AModule, TTableTraductions& ATable);
// The same on the text itself.
void AnalyserChaines(const QString& ATexte, TTableTraductions& ATable);
// Reads a "DRC" text into the table, its identifiers belonging to AModule: "Chaîne de ressource
// dupliquée" for a name numbered twice, EConvertError for an identifier that is not an integer.
void AnalyserDRC(TTableTraductions& ATable, const QString& ATexte, const THandleModule& AModule);
// The value of the name in the string table, searched from APositionValeur (moved past it).
[[nodiscard]] QString LireValeurDRC(const QString& ANom, const QString& ATexte, qsizetype& APositionValeur);
// Reads the program's "DRC" into the table.
void ChargerDRC(TTableTraductions& ATable);

class TDictionnaireTraductions : public TObjetInterfacable, public virtual ITraducteurRessources {
 public:
  // Reads the "CHAINES" of the attached module (an invalid one is traced and left out), then
  // the program's "DRC".
  TDictionnaireTraductions();
  ~TDictionnaireTraductions() override;
  KR_INTERFACES(TObjetInterfacable, ITraducteurRessources, INotifiableChangementDeLangue)

  // Builds the pending table of the module; false (a veto) when its "CHAINES" gives no entry
  // or is invalid.
  bool AvantChangementModule(const THandleModule& AModule) override;
  void ApresChangementModule(const THandleModule& AModule) override;
  QString TraduireParCle(const QString& ACle) override;
  QString TraduireParIdRessource(uint32_t AIdRessource, const THandleModule& AModule) override;
  void PersonnaliserTraductions(IPersonnalisationTraductions& APersonnalisation) override;
  // A language module is the current one, numbers identifier 65535 and gives its locale.
  bool ModuleDeTraductionActif() override;

 private:
  static std::unique_ptr<TTableTraductions> ConstruireTable(const THandleModule& AModule);
  static bool EstActif(const TTableTraductions& ATable, const THandleModule& AModule);

  QMutex FVerrou;
  std::unique_ptr<TTableTraductions> FTable;
  std::unique_ptr<TTableTraductions> FTableEnAttente;
  THandleModule FModule;
  THandleModule FModuleEnAttente;
  bool FActif = false;
};

class TSingletonDictionnaireTraductions : public TClasseFinalisable {
 public:
  // The program's dictionary, created (main thread only) at the first call and registered as
  // a language-change listener after its creation; nil on another thread or while it is
  // being created. Errors of its creation propagate.
  [[nodiscard]] static IPtr<ITraducteurRessources> GetDictionnaire();
  // Unregisters and drops the dictionary; later calls build one that is kept nowhere.
  static void Finaliser();
  // Forgets the dictionary and the finalised mark (tests start afresh with it).
  static void Reinitialiser();
};

// The hook of LoadResString (see the top of this file).
[[nodiscard]] QString TraduireChaineRessource(const char* ANom, const QString& ATexteFrancais);

// Raises the installation message when no language module is active; it names the folder
// searched (the data folder, RepertoireApplication, where Config.lng names the module).
void VerifierModuleDeRessources();
