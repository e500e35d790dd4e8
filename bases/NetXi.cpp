/*
 * Links an in-memory Xi table to its base: loads and saves its articles through a formatter,
 * applies modification commands and carries out direct changes. Articles pass through a parameter
 * container, which TArticlesNetTable converts to or from a table record. Creer, Modifier and
 * Supprimer notify around the change and signal the session; AppliquerModification, used for
 * commands, does not signal it. Initialiser attaches the object to its table as persistence
 * delegate, and the destructor detaches it. In the single-file form, the header holds the last
 * ident, then the article count.
 */
#include "bases/NetXi.h"

#include "bases/CommandeModificationArticle.h"
#include "bases/FormatFichierBase.h"
#include "bases/NetBaseTrans.h"
#include "bases/ResultatsBase.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/BaseXi.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"

namespace {

IPtr<IResultat> ErreurXi(const QString& message) { return IPtr<IResultat>(Creer<TErreur>(message)); }

// The message of any exception.
QString MessageDe(const std::exception& e) {
  // The project's own exceptions carry a QString; others only offer what(), read here as text in
  // the local 8-bit encoding.
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromLocal8Bit(e.what());
}

// The result an exception carries, else an error with its message.
IPtr<IResultat> ResultatDe(const std::exception& e) {
  // An EResultat whose result is null falls through to the message, so the caller gets a non-null
  // result in both cases.
  if (const auto* avec = dynamic_cast<const EResultat*>(&e); avec && avec->Resultat()) return avec->Resultat();
  return ErreurXi(MessageDe(e));
}

// A scratch record of the table, given back in every case.
class TTampon {
 public:
  // A null table gives a null record, and the other methods then do nothing.
  explicit TTampon(TXiClientServeur_* xi) : FXi(xi), FEnregistrement(xi ? xi->AllouerTampon() : nullptr) {}
  ~TTampon() {
    if (FEnregistrement) FXi->LibererTampon(FEnregistrement);
  }
  // A copy would give the same record back twice.
  TTampon(const TTampon&) = delete;
  TTampon& operator=(const TTampon&) = delete;
  [[nodiscard]] void* Get() const { return FEnregistrement; }
  // Empties what the record holds (its texts...).
  void LibererContenu() const {
    // Separate from the destructor, which only gives the buffer back. LireArticle calls this on
    // the paths that return before the record has entered the table.
    if (FEnregistrement) FXi->Description().Effacer(FEnregistrement);
  }

 private:
  TXiClientServeur_* FXi;
  void* FEnregistrement;
};

// A container of the table's article type, given back in every case.
class TConteneurTemporaire {
 public:
  explicit TConteneurTemporaire(TNetXi& table) : FTable(table), FConteneur(table.CreerConteneur(table.ClasseType().Nom())) {}
  // The table releases the container first; the unique_ptr member is destroyed only after this
  // body has run.
  ~TConteneurTemporaire() { FTable.LibererConteneur(FConteneur.get()); }
  TConteneurTemporaire(const TConteneurTemporaire&) = delete;
  TConteneurTemporaire& operator=(const TConteneurTemporaire&) = delete;
  [[nodiscard]] TConteneurParametre* Get() const { return FConteneur.get(); }

 private:
  TNetXi& FTable;
  std::unique_ptr<TConteneurParametre> FConteneur;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TNetXi

TNetXi::TNetXi(TNetBaseTrans* base, const QList<uint8_t>& version, const QString& nom, TXiClientServeur_* xi,
               TBaseXi* baseXi)
    : TCustomNetTable(base ? static_cast<IInterface*>(static_cast<IBaseTrans*>(base)) : nullptr, version, nom),
      FBase(base),
      FXi(xi),
      FBaseXi(baseXi) {}

// Builds an object with neither base nor table. This is one reason why many methods here accept a
// null FXi; NombreArticles, for instance, then answers 0.
TNetXi::TNetXi(bool) : TNetXi(nullptr, {}, QString(), nullptr, nullptr) {}

TNetXi::~TNetXi() {
  // Detaches only if the table still points to this object: a delegate installed by someone else
  // in the meantime stays in place.
  if (FDelegue && FXi && FXi->GetPersistance().get() == static_cast<IPersistanceXi*>(this)) FXi->SetPersistance(nullptr);
}

void TNetXi::Initialiser() {
  InitialiserArticles(ClasseType().Nom());
  // A detached copy still gets its articles initialised but does not become the table's delegate.
  // FDelegue stays false, so the destructor leaves the table's delegate alone.
  if (FXi && !EstCopieDetachee()) {
    FXi->SetPersistance(IPtr<IPersistanceXi>(this));
    FDelegue = true;
  }
}

bool TNetXi::EstCopieDetachee() const { return FBase && FBase->Etat(EtatCopieDetachee); }

bool TNetXi::BaseEnLecture() const { return FBase && FBase->Etat(EtatLectureDonnees); }

QString TNetXi::TexteStatut() const {
  if (FXi && FXi->HookRefus()) return FXi->HookRefus()->ToString();
  return {};
}

void TNetXi::SignalerModification() {
  if (FBase) FBase->SignalerModificationSession();
}

IPtr<ISerialisateurParametre> TNetXi::InitialiserSerialisateurArticle(const TypeOptionsArticle& options) {
  // With no table there is no record description, so the serializer is created with a null type, a
  // size of 0 and fixed options; the caller's options are ignored.
  if (!FXi) return TArticlesNetTable::CreerSerialisateurArticle(nullptr, 0, TypeOptionsArticle{0, 1, 0, 0});
  const TDescriptionArticle& d = FXi->Description();
  TypeOptionsArticle o = options;
  // A serializer cannot be derived from a type that the description does not supply, so the option
  // is dropped whatever the caller asked for.
  if (!d.TypeInfo) o.SerialisateurDepuisType = 0;
  return CreerSerialisateurArticle(d.TypeInfo, static_cast<uint32_t>(d.TailleEnregistrement), o);
}

IPtr<IResultat> TNetXi::ConvertirVersArticle(void* adresseValeur, void* article, TypeOperationArticle) {
  // Equal addresses mean that the value is already in place, and copying a record onto itself is
  // avoided. The null result means success.
  if (FXi && adresseValeur != article) FXi->Description().Enregistrement.Operations->Copier(article, adresseValeur);
  return {};
}

IPtr<IResultat> TNetXi::ConvertirDepuisArticle(const void* article, void* adresseValeur, uint32_t, bool) {
  if (FXi && adresseValeur != article) FXi->Description().Enregistrement.Operations->Copier(adresseValeur, article);
  return {};
}

int TNetXi::NombreArticles() { return FXi ? static_cast<int>(FXi->NbArticles()) : 0; }

QString TNetXi::NomClasseDonnees() const { return FXi ? FXi->NomClasse() : QString(); }

QString TNetXi::MessageArticleInexistant() {
  return Format(LoadResString(NetXi_RS_ArticleInexistant_SS), {TCustomNetDonnee::Nom(), NomClasseDonnees()});
}

std::vector<uint32_t> TNetXi::ListeNumeros() { return FXi ? FXi->ListeNumeros() : std::vector<uint32_t>{}; }

void TNetXi::LireChamps(IFormatter* formatter, TConteneurParametre* conteneur) {
  try {
    // Any standard failure leaves as EExceptionLectureFichier, so callers handle one type. One
    // that already has this type passes unchanged, and a result carried by another exception is
    // kept by ResultatDe.
    SerialisateurArticle()->DeserialiserValeur(conteneur, formatter, true);
  } catch (const EExceptionLectureFichier&) {
    throw;
  } catch (const std::exception& e) {
    throw EExceptionLectureFichier(ResultatDe(e));
  }
}

void TNetXi::EcrireChamps(IFormatter* formatter, TConteneurParametre* conteneur) {
  // Unlike LireChamps, exceptions are not converted here; EcrireArticle does it for its own calls.
  SerialisateurArticle()->SerialiserValeur(conteneur, formatter, true);
}

void TNetXi::Serialiser(IFormatter* formatter, TClasseFormat format) {
  // The count is fixed before the base class serializes, because EcrireContenu later compares it
  // with what it writes. A partial sending counts the selected idents, a full one the table's
  // articles.
  FNombreArticles = GetEnvoiPartiel() ? static_cast<uint32_t>(FIdentsAEnvoyer.Count())
                                      : static_cast<uint32_t>(NombreArticles());
  TCustomNetTable::Serialiser(formatter, format);
}

// --- reading ---

void TNetXi::LireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) {
  resultat = nullptr;
  const QString message = Format(LoadResString(NetXi_RS_ErreurChargement_S), {TCustomNetDonnee::Nom()});
  // The count is only a bound: a count larger than the file ends at the first missing canary.
  for (uint32_t i = 0; i < FNombreArticles; ++i) AjouterResultat(LireArticle(formatter), resultat, message);
}

IPtr<IResultat> TNetXi::LireArticle(IFormatter* formatter) {
  const QString nom = TCustomNetDonnee::Nom();
  const TTampon tampon(FXi);
  QIODevice* flux = formatter->GetFlux();
  // Taken before the canary, so the observer receives the position where the whole article starts,
  // or -1 when the formatter has no stream.
  const int64_t position = flux ? flux->pos() : -1;
  if (Options().CanariAvantArticle) {
    uint32_t canari = 0;
    const QString decalage = Format(LoadResString(NetXi_RS_CanaryNonVerifie_S), {nom});
    try {
      // A canary that cannot be read or is unknown throws instead of returning a result, which
      // stops the loop in LireContenu: the position of the following articles can no longer be
      // relied on.
      if (formatter->LireLongWord(canari) == -1) throw EExceptionLectureFichier(ErreurXi(decalage));
    } catch (const EExceptionLectureFichier&) {
      throw;
    } catch (const std::exception&) {
      throw EExceptionLectureFichier(ErreurXi(decalage));
    }
    // EcrireArticle writes no fields after this mark, so the stream is already at the next
    // article. Returning an error result lets the loop go on.
    if (canari == FormatFichierBase::CanariArticleAnnule)
      return ErreurXi(Format(LoadResString(NetXi_RS_ArticleNonEcrit_S), {nom}));
    if (canari != FormatFichierBase::CanariArticle) throw EExceptionLectureFichier(ErreurXi(decalage));
  }
  TConteneurParametre* conteneur = ConteneurTable();
  if (Options().ArticlesParLaTable) {
    try {
      LireChampsBruts(formatter, conteneur);
    } catch (const EExceptionLectureFichier&) {
      throw;
    } catch (const std::exception& e) {
      throw EExceptionLectureFichier(ResultatDe(e));
    }
  } else {
    LireChamps(formatter, conteneur);
  }
  if (Options().ArticleFFVide) {
    const auto* octets = static_cast<const uint8_t*>(conteneur->FAdresseValeur);
    bool vide = true;
    // One byte other than 0xFF is enough to keep the article: FF FF FF is skipped as empty, FF 00
    // FF is read. The fields have been consumed by now, so skipping keeps the stream in step.
    for (int i = 0; i < TailleArticle() && vide; ++i) vide = octets[i] == 0xFF;
    if (vide) return {};
  }
  // Without a table the article has still been read, which moves the stream past it; there is just
  // nowhere to store it.
  if (!FXi) return {};
  void* enregistrement = tampon.Get();
  const QString erreurConversion = Format(LoadResString(NetXi_RS_ErreurConvertion_S), {nom});
  IPtr<IResultat> resultat;
  FXi->InitialiserArticle(enregistrement);
  try {
    if (IPtr<IResultat> r = TArticlesNetTable::EcrireArticle(conteneur, enregistrement, OA_Creation)) {
      // A cancellation drops this article silently. Any other result is collected as an error, but
      // the article goes on towards the table.
      if (r->EstAnnulation()) {
        tampon.LibererContenu();
        return {};
      }
      AjouterResultat(r, resultat, erreurConversion);
    }
  } catch (const EExceptionDeserialisationArticle& e) {
    // A failed conversion of this type is reported without stopping: the record is still stored if
    // its ident is not 0 and the table accepts it.
    AjouterResultat(ResultatDe(e), resultat, erreurConversion);
  }
  const uint32_t ident = FXi->GetIdent(enregistrement);
  // Ident 0 is refused, and the error is returned so that the next articles can still be read.
  if (ident == 0) {
    tampon.LibererContenu();
    AjouterResultat(ErreurXi(Format(LoadResString(NetXi_RS_IdentNul_S), {nom})), resultat, erreurConversion);
    return resultat;
  }
  // Keeps the counter at or above the idents read, since Creer numbers from it. With a counter of
  // 5, reading ident 9 raises it to 9; reading ident 3 next leaves it at 9.
  if (FXi->DernierIdent() < ident) FXi->SetDernierIdent(ident);
  const uint32_t numero = FXi->CreerArticle(enregistrement);
  const QString erreurCreation = Format(LoadResString(NetXi_RS_ErreurCreation_SS), {nom, TexteStatut()});
  // Number 0 means that the table refused the record, so its content is freed here.
  if (numero == 0) {
    tampon.LibererContenu();
    AjouterResultat(ErreurXi(erreurCreation), resultat, erreurConversion);
    return resultat;
  }
  if (FObservateur) FObservateur->ArticleLu(this, numero, position);
  // Runs only once the record has its number. Its result is added to earlier conversion errors, so
  // an article can be stored and still be reported.
  AjouterResultat(ApresStockageArticle(conteneur->FAdresseValeur, numero, enregistrement), resultat, erreurCreation);
  return resultat;
}

void TNetXi::ControleApresLecture(IPtr<IResultat>& resultat) {
  TCustomNetTable::ControleApresLecture(resultat);
  if (!FXi || !FBaseXi) return;
  // True when the base is reading from a stream that is not to be treated as a file. The initial
  // articles are asked for after the content has been loaded.
  const bool rechargement = FBase && FBase->Etat(EtatLectureFlux) && !FBase->Etat(EtatFluxCommeFichier);
  FBaseXi->CreerArticlesInitiaux(FXi->ClasseTable(), rechargement);
}

// --- writing ---

void TNetXi::EcrireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) {
  resultat = nullptr;
  if (!formatter || !FXi) return;
  const QString message = Format(LoadResString(NetXi_RS_ErreurEcritureDonnees_S), {TCustomNetDonnee::Nom()});
  // The partial list holds idents, not record numbers, so each is translated first; 0 means that
  // the table has no such ident.
  if (GetEnvoiPartiel()) {
    for (auto it = FIdentsAEnvoyer.Iterateur(); it.Valide();)
      if (const uint32_t numero = FXi->NumeroDIdent(it.Suivant()))
        AjouterResultat(EcrireArticle(formatter, numero), resultat, message);
    return;
  }
  const std::vector<uint32_t> numeros = FXi->ListeNumerosParIdent();
  for (const uint32_t numero : numeros) AjouterResultat(EcrireArticle(formatter, numero), resultat, message);
  // The header announced a count: writing another number would put the file out of step.
  if (numeros.size() != FNombreArticles) throw EExceptionEcritureFichier(resultat ? resultat : ErreurXi(message));
}

IPtr<IResultat> TNetXi::EcrireArticle(IFormatter* formatter, uint32_t numero) {
  if (!FXi || !FXi->ArticleExiste(numero)) return ErreurXi(LoadResString(NetXi_RS_EcritureArticleInexistant));
  TConteneurParametre* conteneur = ConteneurTable();
  IPtr<IResultat> resultat;
  try {
    // The conversion comes before anything is written. A failure can then be marked by the
    // cancelled canary instead of leaving half an article in the stream.
    resultat = TArticlesNetTable::LireArticle(FXi->EnregistrementDe(numero), conteneur, numero, false);
  } catch (const EExceptionSerialisationArticle& e) {
    resultat = ResultatDe(e);
  } catch (const std::exception& e) {
    resultat = ErreurXi(LoadResString(NetXi_RS_Exception) + MessageDe(e));
  }
  const bool converti = !resultat;
  try {
    if (Options().CanariAvantArticle &&
        formatter->EcrireLongWord(converti ? FormatFichierBase::CanariArticle : FormatFichierBase::CanariArticleAnnule) ==
            -1)
      throw EExceptionEcritureFichier(ErreurXi(LoadResString(Formatter_RS_ErreurEcriture)));
  } catch (const EExceptionEcritureFichier&) {
    throw;
  } catch (const std::exception& e) {
    throw EExceptionEcritureFichier(ResultatDe(e));
  }
  // After the cancelled mark no fields follow, which is what LireArticle expects. The conversion
  // error goes back to the caller, while a failure of the stream itself throws.
  if (!converti) return resultat;
  try {
    if (Options().ArticlesParLaTable)
      EcrireChampsBruts(formatter, conteneur);
    else
      EcrireChamps(formatter, conteneur);
  } catch (const EExceptionEcritureFichier&) {
    throw;
  } catch (const std::exception& e) {
    throw EExceptionEcritureFichier(ResultatDe(e));
  }
  return {};
}

void TNetXi::EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) {
  const TConteneurTemporaire conteneur(*this);
  // Works in its own container instead of the one from ConteneurTable(). A conversion result
  // becomes an exception because this method returns nothing.
  if (IPtr<IResultat> r = ConvertirDepuisArticle(enregistrement, conteneur.Get()->FAdresseValeur, 0, false))
    throw EResultat(r);
  EcrireChamps(formatter, conteneur.Get());
}

void TNetXi::LireEnregistrement(IFormatter* formatter, void* enregistrement) {
  const TConteneurTemporaire conteneur(*this);
  LireChamps(formatter, conteneur.Get());
  if (IPtr<IResultat> r = ConvertirVersArticle(conteneur.Get()->FAdresseValeur, enregistrement, OA_Modification))
    throw EResultat(r);
}

// --- changes ---

IPtr<IResultat> TNetXi::AppliquerModification(TConteneurParametre* conteneur, TypeOperationArticle operation,
                                              uint32_t ident) {
  if (!FXi) return {};
  uint32_t numero = 0;
  // A creation ignores the ident parameter. For the other operations an unknown ident is not an
  // error: the command has no effect and null is returned.
  if (operation != OA_Creation) {
    numero = FXi->NumeroDIdent(ident);
    if (numero == 0) return {};
  }
  // While the base is reading its data, changes are not announced: the Avant and Apres hooks are
  // skipped, and ApresStockageArticle runs after a creation or modification instead.
  const bool lecture = BaseEnLecture();
  const bool annonce = !lecture;
  if (annonce) {
    // A failure in this hook is swallowed so that it cannot prevent the command from being
    // applied. The same holds for AvantChangement below.
    try {
      AvantApplication(operation, numero);
    } catch (const std::exception&) {
    }
  }
  const QString nom = TCustomNetDonnee::Nom();
  IPtr<IResultat> resultat;
  const TTampon tampon(FXi);
  void* enregistrement = tampon.Get();
  // A modification or deletion starts from the stored record, so the conversion and
  // AvantChangement work on its current values; a creation starts from an initialised one.
  if (operation == OA_Creation)
    FXi->InitialiserArticle(enregistrement);
  else
    FXi->LireArticle(numero, enregistrement);
  if (operation != OA_Suppression && conteneur) {
    try {
      resultat = TArticlesNetTable::EcrireArticle(conteneur, enregistrement, operation);
    } catch (const std::exception& e) {
      resultat = ResultatDe(e);
    }
    // Stricter than LireArticle: any result, even a cancellation, stops here before the table is
    // touched.
    if (resultat) {
      tampon.LibererContenu();
      return resultat;
    }
  }
  if (annonce) {
    try {
      AvantChangement(operation, numero, enregistrement);
    } catch (const std::exception&) {
    }
  }
  // Read after the conversion and AvantChangement, both of which receive the writable record.
  const uint32_t identEnregistrement = FXi->GetIdent(enregistrement);
  switch (operation) {
    case OA_Creation: {
      // No new ident is assigned here, unlike in Creer: the record keeps the one it has after
      // conversion.
      numero = FXi->CreerArticle(enregistrement);
      if (numero == 0) {
        tampon.LibererContenu();
        resultat = ErreurXi(Format(LoadResString(NetXi_RS_CreationImpossible_SD), {nom, FXi->Statut()}));
        break;
      }
      if (FXi->DernierIdent() < identEnregistrement) FXi->SetDernierIdent(identEnregistrement);
      if (lecture)
        resultat = ApresStockageArticle(conteneur ? conteneur->FAdresseValeur : nullptr, numero, enregistrement);
      else
        ApresChangement(OA_Creation, numero);
      break;
    }
    case OA_Modification: {
      // Raised before the attempt, so the counter keeps the new value even if the table refuses
      // the modification.
      if (FXi->DernierIdent() < identEnregistrement) FXi->SetDernierIdent(identEnregistrement);
      if (!FXi->ModifierArticle(numero, enregistrement)) {
        resultat = ErreurXi(Format(LoadResString(NetXi_RS_ModificationImpossible_SD), {nom, FXi->Statut()}));
        break;
      }
      if (lecture)
        resultat = ApresStockageArticle(conteneur ? conteneur->FAdresseValeur : nullptr, numero, enregistrement);
      else
        ApresChangement(OA_Modification, numero);
      break;
    }
    case OA_Suppression: {
      if (lecture) tampon.LibererContenu();
      if (!FXi->SupprimerArticle(numero)) {
        resultat = ErreurXi(Format(LoadResString(NetXi_RS_SuppressionImpossible_SD), {nom, FXi->Statut()}));
        break;
      }
      if (annonce) ApresChangement(OA_Suppression, 0);
      break;
    }
  }
  // Announced only on full success: a refusal by the table leaves a result and skips it.
  if (annonce && !resultat) ApresApplication(operation, numero);
  return resultat;
}

uint32_t TNetXi::Creer(void* enregistrement) {
  // The new ident follows the highest known one: 42 after 41. The counter moves only once the
  // table has accepted the record, so after a refusal the next attempt uses 42 again.
  const uint32_t ident = FXi->DernierIdent() + 1;
  FXi->SetIdent(enregistrement, ident);
  // The number is 0 because the record is not in the table yet. An exception thrown here stops the
  // creation with the counter unchanged.
  AvantChangement(OA_Creation, 0, enregistrement);
  const uint32_t numero = FXi->CreerArticle(enregistrement);
  if (numero == 0) {
    // Inside this class the member Creer hides the function template of the same name, hence the
    // leading ::.
    IPtr<TResultatBaseCreationImpossible> r(::Creer<TResultatBaseCreationImpossible>());
    r->DefinirTable(TCustomNetDonnee::Nom());
    // The index details come from the table's refusal hook, so they are added only when the status
    // says that the creation was refused.
    if (FXi->Statut() == KStatutXiCreationRefusee) r->DefinirInfosIndex(TexteStatut());
    throw EResultat(r);
  }
  FXi->SetDernierIdent(ident);
  EnregistrerChangement(OA_Creation, numero);
  SignalerModification();
  ApresChangement(OA_Creation, numero);
  // Read back last, so the caller's record shows what the table holds once ApresChangement has
  // run.
  FXi->LireArticle(numero, enregistrement);
  return numero;
}

void TNetXi::Modifier(uint32_t numero, const void* enregistrement) {
  // The record is const in the signature but is passed on as writable, and is overwritten by the
  // final read. Callers must therefore pass memory that may be modified.
  AvantChangement(OA_Modification, numero, const_cast<void*>(enregistrement));
  if (!FXi->ModifierArticle(numero, enregistrement)) {
    IPtr<TResultatBaseModificationImpossible> r(::Creer<TResultatBaseModificationImpossible>());
    r->DefinirTable(TCustomNetDonnee::Nom());
    if (FXi->Statut() == KStatutXiModificationRefusee) r->DefinirInfosIndex(TexteStatut());
    throw EResultat(r);
  }
  EnregistrerChangement(OA_Modification, numero);
  SignalerModification();
  ApresChangement(OA_Modification, numero);
  FXi->LireArticle(numero, const_cast<void*>(enregistrement));
}

void TNetXi::Supprimer(uint32_t numero) {
  std::exception_ptr avant;
  // An exception from the announcement does not stop the deletion. It is kept and rethrown at the
  // very end, after the record is gone and the session has been told.
  try {
    AvantChangement(OA_Suppression, numero, nullptr);
  } catch (...) {
    avant = std::current_exception();
  }
  // Called before the deletion, while the record still exists; Creer and Modifier call it after
  // the table has accepted the change.
  EnregistrerChangement(OA_Suppression, numero);
  // A refusal throws its own result, which takes the place of any exception kept above, and the
  // session is not signalled.
  if (!FXi->SupprimerArticle(numero)) {
    IPtr<TResultatBaseSuppressionImpossible> r(::Creer<TResultatBaseSuppressionImpossible>());
    r->DefinirTable(TCustomNetDonnee::Nom());
    throw EResultat(r);
  }
  SignalerModification();
  ApresChangement(OA_Suppression, numero);
  if (avant) std::rethrow_exception(avant);
}

// ---------------------------------------------------------------------------------------------
// TNetXiTrans

void TNetXiTrans::AppliquerCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) {
  resultat = nullptr;
  try {
    // A null command or one of another type gives a null pointer here. That error, like any
    // standard exception below, ends up in resultat as a message instead of leaving the method.
    auto* article = dynamic_cast<TCommandeModificationArticle*>(commande);
    if (!article) throw Exception(LoadResString(NetXi_RS_CommandeInattendue));
    resultat = AppliquerModification(article->Conteneur(), article->Operation(), article->Ident());
  } catch (const std::exception& e) {
    resultat = ErreurXi(MessageDe(e));
  }
}

void TNetXiTrans::AvantChangement(TypeOperationArticle operation, uint32_t numero, void* enregistrement) {
  // The base stays null if the table, the owning base or its Xi base is absent, and nobody is
  // notified.
  if (TBaseXi* base = Xi() ? Base() ? Base()->BaseXi() : nullptr : nullptr)
    base->Publisher().NotifierAvantChangement(Xi(), operation, enregistrement, numero);
}

void TNetXiTrans::ApresChangement(TypeOperationArticle operation, uint32_t numero) {
  if (TBaseXi* base = Xi() ? Base() ? Base()->BaseXi() : nullptr : nullptr)
    base->Publisher().NotifierApresChangement(Xi(), operation, numero);
}

void TNetXiTrans::EnregistrerChangement(TypeOperationArticle, uint32_t) {
  // Both parameters are ignored: nothing about the change itself is stored here. The commit mode
  // is checked only when the base's active flag is set.
  if (Base() && Base()->GetFlagActif()) Base()->VerifierModeCommit();
}

// ---------------------------------------------------------------------------------------------
// TNetXiMonoFichier

void TNetXiMonoFichier::EcrireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) {
  resultat = nullptr;
  const QString message = Format(LoadResString(NetXi_RS_ErreurEcritureEntete_S), {TCustomNetDonnee::Nom()});
  try {
    // Two 32-bit values, last ident then article count, in the order LireEntete reads them.
    // Without a table the ident is written as 0, which keeps the header the same size.
    if (formatter->EcrireLongWord(Xi() ? Xi()->DernierIdent() : 0) == -1 ||
        formatter->EcrireLongWord(NombreArticlesBloc()) == -1)
      throw EExceptionEcritureFichier(ErreurXi(message));
  } catch (const EExceptionEcritureFichier&) {
    throw;
  } catch (const std::exception&) {
    throw EExceptionEcritureFichier(ErreurXi(message));
  }
}

void TNetXiMonoFichier::LireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) {
  resultat = nullptr;
  const QString message = Format(LoadResString(NetXi_RS_ErreurLectureEntete_S), {TCustomNetDonnee::Nom()});
  uint32_t dernierIdent = 0;
  uint32_t nombre = 0;
  try {
    // Both values are read into locals first, so a header cut short throws before the table or the
    // count has been changed.
    if (formatter->LireLongWord(dernierIdent) == -1 || formatter->LireLongWord(nombre) == -1)
      throw EExceptionLectureStream(ErreurXi(message));
  } catch (const EExceptionLectureStream&) {
    throw;
  } catch (const std::exception&) {
    throw EExceptionLectureStream(ErreurXi(message));
  }
  // Restores the counter as it was saved, which may be above every ident still present: if 10 was
  // the last and has been deleted, the next creation still gets 11.
  if (Xi()) Xi()->SetDernierIdent(dernierIdent);
  SetNombreArticlesBloc(nombre);
}

void EnregistrerNetXi() {
  TNetXi::DeclarerMetaInfoClasse();
  TNetXiTrans::DeclarerMetaInfoClasse();
  TNetXiMonoFichier::DeclarerMetaInfoClasse();
}
