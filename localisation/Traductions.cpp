/*
 * Parses a language module's translations and the program's French texts into one table, indexed
 * by name and by identifier, and keeps the table in service inside a singleton that the
 * resource-string hook consults. The module's text is read first, so that the program's text then
 * only numbers what is already translated and supplies the rest. A language change takes two
 * steps: AvantChangementModule prepares the next table aside, and ApresChangementModule puts it in
 * service. The table in service is read and swapped under one mutex, and GetDictionnaire answers
 * on the main thread only.
 */
#include "localisation/Traductions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include "foundation/application/InfosApplication.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"
#include "foundation/trace/Trace.h"
#include "localisation/ChainesRessources.h"
#include "localisation/EntitesSgml.h"
#include "localisation/FichierTexte.h"

namespace {

// The pair (0, empty module) means "not numbered yet". Many "CHAINES" entries hold it at once, so
// it is kept out of the identifier index, where a second one would count as a duplicate.
bool AvecPaire(uint32_t id, const THandleModule& module) { return id != 0 || !module.isEmpty(); }

const TEntitesXml& EntitesXml() {
  static const TEntitesXml entites;
  return entites;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTableTraductions

bool TTableTraductions::CreerTraduction(const QString& ACle, uint32_t AIdRessource, const QString& AValeur,
                                        const THandleModule& AModule) {
  // Only the index key is lower-cased; FCle keeps the name as given.
  const QString cle = ACle.toLower();
  // The first entry of a name wins. This test precedes the one on the pair, so a known name
  // answers false even when its identifier is also taken.
  if (FDictParCle.contains(cle)) return false;
  const TypeCleParIdRessourceEtModule paire{AIdRessource, AModule};
  // Checked before either index is touched, so the exception leaves the table as it was.
  if (AvecPaire(AIdRessource, AModule) && FDictParIdRessource.contains(paire))
    throw EListError(Format(LoadResString(Traductions_RS_CleDupliquee_D), {AIdRessource}));
  auto traduction = std::make_unique<TTraduction>(TTraduction{ACle, AIdRessource, AModule, AValeur});
  // The identifier index borrows a pointer to the object that FDictParCle owns. It must be filled
  // first: once the unique_ptr is moved into the other map, get() would give null.
  if (AvecPaire(AIdRessource, AModule)) FDictParIdRessource.emplace(paire, traduction.get());
  FDictParCle.emplace(cle, std::move(traduction));
  return true;
}

void TTableTraductions::ModifierTraduction(TTraduction& ATraduction, uint32_t AIdRessource, const THandleModule& AModule) {
  const TypeCleParIdRessourceEtModule nouvelle{AIdRessource, AModule};
  // A pair already held by this same translation is accepted, so giving it its current identifier
  // again is no error. The check comes before the old pair is erased, so a refusal changes
  // nothing.
  if (AvecPaire(AIdRessource, AModule)) {
    const auto it = FDictParIdRessource.find(nouvelle);
    if (it != FDictParIdRessource.end() && it->second != &ATraduction)
      throw EListError(Format(LoadResString(Traductions_RS_CleDupliquee_D), {AIdRessource}));
  }
  // The old pair goes before the new one is written; in the other order, an unchanged pair would
  // be erased just after being stored. Going from (0, empty) to (65001, empty) erases nothing and
  // adds one index entry.
  if (AvecPaire(ATraduction.FIdRessource, ATraduction.FModule))
    FDictParIdRessource.erase(TypeCleParIdRessourceEtModule{ATraduction.FIdRessource, ATraduction.FModule});
  ATraduction.FIdRessource = AIdRessource;
  ATraduction.FModule = AModule;
  if (AvecPaire(AIdRessource, AModule)) FDictParIdRessource[nouvelle] = &ATraduction;
}

TTraduction* TTableTraductions::ChercherTraduction(const QString& ACle) const {
  const auto it = FDictParCle.find(ACle.toLower());
  return it == FDictParCle.end() ? nullptr : it->second.get();
}

// The pair (0, empty module) is never indexed, so looking it up gives null even when unnumbered
// translations exist.
TTraduction* TTableTraductions::ChercherTraduction(uint32_t AIdRessource, const THandleModule& AModule) const {
  const auto it = FDictParIdRessource.find({AIdRessource, AModule});
  return it == FDictParIdRessource.end() ? nullptr : it->second;
}

// Only the value is handed out for change; the name and the identifier, on which both indexes
// rest, stay out of reach.
void TTableTraductions::PersonnaliserTraductions(IPersonnalisationTraductions& APersonnalisation) {
  for (auto& [cle, traduction] : FDictParCle) APersonnalisation.PersonnaliserTraduction(traduction->FValeur);
}

// ---------------------------------------------------------------------------------------------
// Reading "CHAINES" and "DRC"

void AnalyserChaines(const QString& ATexte, TTableTraductions& ATable) {
  static const QString ouverture = QStringLiteral("cle=\"");
  static const QString finNom = QStringLiteral("\">");
  static const QString fermeture = QStringLiteral("</chaine>");
  // For <chaine cle="Ok">Fermer</chaine>, the marker is found at 8, the name runs from 13 to 15,
  // the value from 17 to 23, and the next search starts at 32, after the closing marker.
  qsizetype position = 0;
  for (;;) {
    const qsizetype debut = ATexte.indexOf(ouverture, position);
    if (debut < 0) return;
    const qsizetype debutNom = debut + ouverture.size();
    const qsizetype fin = ATexte.indexOf(finNom, debutNom);
    if (fin < 0) return;
    const qsizetype debutValeur = fin + finNom.size();
    const qsizetype finValeur = ATexte.indexOf(fermeture, debutValeur);
    if (finValeur < 0) return;
    try {
      const QString nom = DecoderEntites(ATexte.mid(debutNom, fin - debutNom), EntitesXml(), false);
      // Line ends are converted before the entities are decoded, so only those written literally
      // in the text are changed; characters that the decoding yields are left as they are.
      const QString valeur = DecoderEntites(
          ConvertirFinsDeLigne(ATexte.mid(debutValeur, finValeur - debutValeur), TStyleFinLigne::CrLf), EntitesXml(),
          false);
      // Identifier 0 with no module: the entry is reachable by name alone until AnalyserDRC
      // numbers it. The answer is ignored, so a repeated name keeps its first value.
      ATable.CreerTraduction(nom, 0, valeur, {});
    } catch (const EConvertError& e) {
      // The position reported counts from 1 and is that of the entry's cle=" marker, not of the
      // bad entity: a marker at index 8 is reported as 9.
      throw EConvertError(Format(LoadResString(Traductions_RS_ChainesInvalides_DS),
                                 {QVariant::fromValue<qlonglong>(debut + 1), e.Message()}));
    }
    position = finValeur + fermeture.size();
  }
}

// Only the absence of the resource is absorbed, leaving the table untouched; read errors and the
// EConvertError of AnalyserChaines reach the caller.
void ChargerChaines(const THandleModule& AModule, TTableTraductions& ATable) {
  QString texte;
  try {
    TRessourceTexte ressource(AModule, QStringLiteral("CHAINES"), QStringLiteral("RCDATA"));
    ressource.LireContenu(texte, TEncodage::Utf8);
  } catch (const EResNotFound&) {
    return;
  }
  AnalyserChaines(texte, ATable);
}

QString LireValeurDRC(const QString& ANom, const QString& ATexte, qsizetype& APositionValeur) {
  // The leading tab and the trailing comma frame the name, so that "Titre" matches neither
  // "SousTitre" nor "TitreLong".
  const QString marque = u'\t' + ANom + QStringLiteral(",\t\"");
  const qsizetype debut = ATexte.indexOf(marque, APositionValeur);
  // The position is not moved when the name is missing, so the next name is searched from the same
  // place.
  if (debut < 0) return {};
  QString valeur;
  qsizetype courant = debut + marque.size();
  for (;;) {
    const qsizetype barre = ATexte.indexOf(u'\\', courant);
    const qsizetype guillemet = ATexte.indexOf(u'"', courant);
    // Whichever comes first decides: a backslash before the quote is an escape, and the character
    // after it is consumed with it. From a\"b" the first turn takes a and the escaped quote, the
    // second takes b and stops at the closing quote, giving a"b.
    if (barre >= 0 && (guillemet < 0 || barre < guillemet)) {
      valeur += QStringView(ATexte).mid(courant, barre - courant);
      if (barre + 1 < ATexte.size()) {
        const QChar c = ATexte[barre + 1];
        valeur += c == u'r' ? QChar(u'\r') : c == u'n' ? QChar(u'\n') : c;
      }
      // After a backslash that ends the text, this stands one past the end; both searches then
      // fail and the unclosed-quote branch finds nothing left to copy.
      courant = barre + 2;
      continue;
    }
    if (guillemet < 0) {  // no closing quote: the rest of the text
      if (courant < ATexte.size()) valeur += QStringView(ATexte).mid(courant);
      APositionValeur = ATexte.size();
      break;
    }
    valeur += QStringView(ATexte).mid(courant, guillemet - courant);
    APositionValeur = guillemet + 1;
    break;
  }
  // Done once the escapes are resolved: "\n" alone becomes CR LF, and "\r\n" stays a single CR LF.
  return ConvertirFinsDeLigne(valeur, TStyleFinLigne::CrLf);
}

void AnalyserDRC(TTableTraductions& ATable, const QString& ATexte, const THandleModule& AModule) {
  static const QString define = QStringLiteral("#define ");
  // Shared by all the names and only moving forward: the string table must list its values in the
  // order of the #define lines, since a value lying before this position is no longer found.
  qsizetype positionValeur = 0;
  qsizetype position = 0;
  while ((position = ATexte.indexOf(define, position)) >= 0) {
    const qsizetype debutNom = position + define.size();
    const qsizetype espace = ATexte.indexOf(u' ', debutNom);
    if (espace < 0) return;
    const QString nom = ATexte.mid(debutNom, espace - debutNom);
    // Takes the five characters after the space: "#define Titre 65001" gives 65001.
    const QString texteId = ATexte.mid(espace + 1, 5);
    bool ok = false;
    const uint32_t id = texteId.toUInt(&ok);
    if (!ok) throw EConvertError(Format(LoadResString(SysConst_RS_EntierInvalide_S), {texteId}));
    position = espace + 1;
    // A name already read from "CHAINES" receives its identifier and keeps its translated value.
    // Its French value is not read, and the search for the next name simply passes over it.
    if (TTraduction* existante = ATable.ChercherTraduction(nom)) {
      if (existante->FIdRessource != 0) throw Exception(Format(LoadResString(Traductions_RS_ChaineDupliquee_S), {nom}));
      ATable.ModifierTraduction(*existante, id, AModule);
    } else {
      const QString valeur = LireValeurDRC(nom, ATexte, positionValeur);
      // A name without a value, or with an empty one, gets no entry. An identifier already held by
      // another name raises EListError here, as it does in ModifierTraduction.
      if (!valeur.isEmpty()) ATable.CreerTraduction(nom, id, valeur, AModule);
    }
  }
}

void ChargerDRC(TTableTraductions& ATable) {
  if (!QFile::exists(QLatin1String(CheminRessourceDRC))) return;
  QString texte;
  // The program's identifiers are filed under the empty module, the one TraduireChaineRessource
  // asks for. Ansi serves only when the text has no byte-order mark.
  TFichierTexte(QLatin1String(CheminRessourceDRC), QIODevice::ReadOnly).LireContenu(texte, TEncodage::Ansi);
  AnalyserDRC(ATable, texte, {});
}

// ---------------------------------------------------------------------------------------------
// TDictionnaireTraductions

namespace {

void TracerErreur(const std::exception& e) { Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(e.what())); }

}  // namespace

TDictionnaireTraductions::TDictionnaireTraductions() : TObjetInterfacable(true) {
  FModule = TChangementDeLangue::ModuleDeRessources();
  FTable = ConstruireTable(FModule);
  // FModule still names the attached module here; EstActif then judges the table that holds the
  // "DRC" alone.
  if (!FTable) {  // an invalid "CHAINES": the French texts alone
    FTable = std::make_unique<TTableTraductions>();
    ChargerDRC(*FTable);
  }
  FActif = EstActif(*FTable, FModule);
}

TDictionnaireTraductions::~TDictionnaireTraductions() = default;

// The module's "CHAINES" then the program's "DRC"; nil when the "CHAINES" is invalid.
std::unique_ptr<TTableTraductions> TDictionnaireTraductions::ConstruireTable(const THandleModule& AModule) {
  auto table = std::make_unique<TTableTraductions>();
  try {
    ChargerChaines(AModule, *table);
  } catch (const EConvertError& e) {
    TracerErreur(e);
    return nullptr;
  }
  // Must follow the "CHAINES": had the French entries come first, CreerTraduction would refuse
  // each translation of the same name. Errors from this call are not caught and propagate.
  ChargerDRC(*table);
  return table;
}

bool TDictionnaireTraductions::EstActif(const TTableTraductions& ATable, const THandleModule& AModule) {
  if (AModule.isEmpty()) return false;
  // Looked up under the empty module, so the identifier has to come from the program's "DRC",
  // while its value may come from either text.
  const TTraduction* t = ATable.ChercherTraduction(65535, {});
  const TTraduction* locale = ATable.ChercherTraduction(QLatin1String(CleLocaleModuleDeRessources));
  return t && !t->FValeur.isEmpty() && locale && !locale->FValeur.isEmpty();
}

bool TDictionnaireTraductions::AvantChangementModule(const THandleModule& AModule) {
  QMutexLocker verrou(&FVerrou);
  auto table = std::make_unique<TTableTraductions>();
  try {
    ChargerChaines(AModule, *table);
  } catch (const EConvertError& e) {
    TracerErreur(e);
    return false;
  }
  // Counted before the "DRC" is added, since the French entries would otherwise hide an empty
  // "CHAINES".
  if (table->NombreArticles() == 0) return false;
  ChargerDRC(*table);
  // FTable goes on serving translations until ApresChangementModule; a veto leaves it untouched.
  FTableEnAttente = std::move(table);
  FModuleEnAttente = AModule;
  return true;
}

void TDictionnaireTraductions::ApresChangementModule(const THandleModule&) {
  QMutexLocker verrou(&FVerrou);
  // With no table prepared, the notification changes nothing. The module adopted below is the one
  // remembered with the table, not the argument.
  if (!FTableEnAttente) return;
  FTable = std::move(FTableEnAttente);
  FModule = std::exchange(FModuleEnAttente, {});
  FActif = EstActif(*FTable, FModule);
}

QString TDictionnaireTraductions::TraduireParCle(const QString& ACle) {
  QMutexLocker verrou(&FVerrou);
  const TTraduction* t = FTable->ChercherTraduction(ACle);
  // The value is copied while the lock is held, since a language change may destroy the table
  // afterwards. An unknown name gives an empty string, like an entry with an empty value.
  return t ? t->FValeur : QString();
}

QString TDictionnaireTraductions::TraduireParIdRessource(uint32_t AIdRessource, const THandleModule& AModule) {
  QMutexLocker verrou(&FVerrou);
  const TTraduction* t = FTable->ChercherTraduction(AIdRessource, AModule);
  return t ? t->FValeur : QString();
}

void TDictionnaireTraductions::PersonnaliserTraductions(IPersonnalisationTraductions& APersonnalisation) {
  // The lock is held throughout the callbacks and QMutex is not recursive: a
  // PersonnaliserTraduction that called this dictionary back would block for ever.
  QMutexLocker verrou(&FVerrou);
  FTable->PersonnaliserTraductions(APersonnalisation);
}

bool TDictionnaireTraductions::ModuleDeTraductionActif() {
  QMutexLocker verrou(&FVerrou);
  return FActif;
}

// ---------------------------------------------------------------------------------------------
// TSingletonDictionnaireTraductions

namespace {

// EnCreation guards against re-entry during construction, Finalise stops the dictionary from being
// kept, and FinaliseurInscrit avoids registering Finaliser twice.
struct TEtatSingleton {
  IPtr<ITraducteurRessources> Dictionnaire;
  bool EnCreation = false;
  bool Finalise = false;
  bool FinaliseurInscrit = false;
};

TEtatSingleton& EtatSingleton() {
  static TEtatSingleton etat;
  return etat;
}

// Without a QCoreApplication no thread counts as the main one, so no dictionary is built before
// the application object exists.
bool EstThreadPrincipal() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

}  // namespace

IPtr<ITraducteurRessources> TSingletonDictionnaireTraductions::GetDictionnaire() {
  if (!EstThreadPrincipal()) return nullptr;
  auto& etat = EtatSingleton();
  if (etat.Dictionnaire) return etat.Dictionnaire;
  // Building the dictionary may load a resource string, which comes back here through
  // TraduireChaineRessource; answering null then yields the French text instead of an endless
  // recursion.
  if (etat.EnCreation) return nullptr;
  etat.EnCreation = true;
  IPtr<ITraducteurRessources> dictionnaire;
  try {
    dictionnaire = Creer<TDictionnaireTraductions>();
  } catch (...) {
    // Without this reset, one failed creation would make each later call answer null instead of
    // trying again.
    etat.EnCreation = false;
    throw;
  }
  etat.EnCreation = false;
  // After Finaliser the new dictionary belongs to the caller alone: it is neither stored nor told
  // of language changes.
  if (!etat.Finalise) {
    etat.Dictionnaire = dictionnaire;
    TChangementDeLangue::EnregistrerNotifiable(dictionnaire);
    if (!etat.FinaliseurInscrit) {
      etat.FinaliseurInscrit = true;
      InscrireFinalisation(&TSingletonDictionnaireTraductions::Finaliser);
    }
  }
  return dictionnaire;
}

void TSingletonDictionnaireTraductions::Finaliser() {
  auto& etat = EtatSingleton();
  // Unregistering needs the reference, so it precedes the reset of Dictionnaire.
  if (etat.Dictionnaire) TChangementDeLangue::DesenregistrerNotifiable(etat.Dictionnaire);
  etat.Finalise = true;
  // Cleared so that a dictionary created after Reinitialiser registers the finaliser again.
  etat.FinaliseurInscrit = false;
  etat.Dictionnaire = nullptr;
}

void TSingletonDictionnaireTraductions::Reinitialiser() {
  Finaliser();
  EtatSingleton().Finalise = false;
}

// ---------------------------------------------------------------------------------------------
// Hooks

QString TraduireChaineRessource(const char* ANom, const QString& ATexteFrancais) {
  // After the program's end has dropped the dictionary, no other is built for a message.
  if (!EstThreadPrincipal() || EtatSingleton().Finalise) return ATexteFrancais;
  IPtr<ITraducteurRessources> dictionnaire;
  // A failed creation is traced and the French text returned, so that loading a message does not
  // itself raise the error.
  try {
    dictionnaire = TSingletonDictionnaireTraductions::GetDictionnaire();
  } catch (const std::exception& e) {
    TracerErreur(e);
  }
  if (!dictionnaire || !dictionnaire->ModuleDeTraductionActif()) return ATexteFrancais;
  const uint32_t id = IdentifiantChaineRessource(ANom);
  return id == 0 ? ATexteFrancais : dictionnaire->TraduireParIdRessource(id, {});
}

void VerifierModuleDeRessources() {
  // A creation error is traced, then reported as the installation message. GetDictionnaire gives
  // null off the main thread, so a call from another thread raises too.
  IPtr<ITraducteurRessources> dictionnaire;
  try {
    dictionnaire = TSingletonDictionnaireTraductions::GetDictionnaire();
  } catch (const std::exception& e) {
    TracerErreur(e);
  }
  if (!dictionnaire || !dictionnaire->ModuleDeTraductionActif())
    throw Exception(LoadResString(Traductions_RS_InstallationIncorrecte) + QStringLiteral("\r\n") +
                    Format(LoadResString(Traductions_RS_DossierCherche_S), {QDir::toNativeSeparators(RepertoireApplication())}));
}
