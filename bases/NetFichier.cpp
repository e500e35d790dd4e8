/*
 * Reads, rewrites and extends one file through formatters that work on whatever network file
 * FFichierReseau points to at that moment. Saves and command batches are first built in memory,
 * DansImage swapping that pointer for the time of the build, and reach the disk only once the
 * build has succeeded. A read goes through header, tables and commands in that order, and leaves
 * what it found to mend in FFinValide and FCorrectionsTaille; ReparerApresLecture or the next
 * append uses these up. CreerFichier or Ouvrir must have succeeded before Lire or EcrireCommandes,
 * while Ecrire can reopen an existing file itself. Opening and copying report failures as returned
 * results, whereas reading and writing mostly throw.
 */
#include "bases/NetFichier.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetDonnee.h"
#include "objectmodel/tables/NetException.h"
#include "platform/FichierPartage.h"

namespace {

// The cause, when there is one, becomes a sub-result, so the main message stays short and the
// detail remains reachable below it.
IPtr<IResultat> ErreurFichier(const QString& message, const QString& cause = {}) {
  IPtr<IResultat> r(Creer<TErreur>(message));
  if (!cause.isEmpty()) r->AjouterSousResultat(IPtr<IResultat>(Creer<TErreur>(cause)).get());
  return r;
}

// The result an exception carries, or an error with its message.
IPtr<IResultat> ResultatFichierDe(const std::exception& e) {
  // A cross-cast: EResultat is looked for beside std::exception in the thrown object. One that
  // carries a null result falls through to its message, so the caller gets a non-null error in
  // each case.
  if (const auto* avec = dynamic_cast<const EResultat*>(&e); avec && avec->Resultat()) return avec->Resultat();
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ErreurFichier(ex->Message());
  return ErreurFichier(QString::fromLocal8Bit(e.what()));
}

// Only the last suffix is replaced, and `extension` must bring its own dot. With ".dat",
// "base.v1.tmp" loses 3 + 1 characters and becomes "base.v1.dat", while "base" has nothing to lose
// and becomes "base.dat".
QString AvecExtension(const QString& nom, const QString& extension) {
  const QFileInfo info(nom);
  const QString base = info.suffix().isEmpty() ? nom : nom.left(nom.size() - info.suffix().size() - 1);
  return base + extension;
}

}  // namespace

// Nothing touches the disk here: only the full name is computed, and the file stays closed until
// CreerFichier or Ouvrir.
TNetFichier::TNetFichier(IBaseNetFichier* base, IPtr<IListeNetFormatterClass> classes, const QString& nom,
                         const QString& extension)
    : TObjetInterfacable(false),
      FBase(base),
      FClasses(std::move(classes)),
      FClasseFormatter(&ClasseFormatter<TBinaryFormatter>()),
      FExtension(extension) {
  FNomComplet = AvecExtension(nom, extension);
}

TNetFichier::~TNetFichier() {
  MarquerDestruction();
  Fermer();
  // The data objects may live on after the file; a subscription left behind would call a destroyed
  // object when one of them is deleted.
  for (const auto& d : std::as_const(FNetDonnees)) d->Donnee()->OnDelete().Remove(this, &TNetFichier::SurSuppressionNetDonnee);
}

// Changes the name only. A file already open stays open under its former name, and nothing is
// renamed on disk.
void TNetFichier::SetExtension(const QString& extension) {
  FExtension = extension;
  FNomComplet = AvecExtension(FNomComplet, extension);
}

void TNetFichier::SetNomFichier(const QString& nom, bool prendreExtension) {
  const QString suffixe = QFileInfo(nom).suffix();
  // QFileInfo gives the suffix without its dot, which FExtension needs. With FExtension ".dat",
  // the name "copie.bak" gives "copie.bak" when the extension is taken and "copie.dat" when it is
  // not.
  if (prendreExtension && !suffixe.isEmpty()) FExtension = u'.' + suffixe;
  FNomComplet = AvecExtension(nom, FExtension);
}

bool TNetFichier::Existe() const { return QFileInfo::exists(FNomComplet); }

bool TNetFichier::Supprimer() { return !QFileInfo::exists(FNomComplet) || QFile::remove(FNomComplet); }

void TNetFichier::AjouterNetDonnee(IDonneeNetFichier* donnee) {
  if (donnee && !FDonnees.contains(donnee)) FDonnees.append(donnee);
}

void TNetFichier::RetirerNetDonnee(IDonneeNetFichier* donnee) { FDonnees.removeOne(donnee); }

// The object is wrapped in a view that goes into both lists: FNetDonnees keeps the view alive,
// FDonnees holds a plain pointer to it and sets the order of writing.
void TNetFichier::AjouterNetDonnee(TCustomNetDonnee* donnee) {
  if (!donnee) return;
  // Duplicates are looked for by the wrapped object, because a new view would have a new address
  // and the check in the other overload would not catch it.
  for (const auto& d : std::as_const(FNetDonnees))
    if (d->Donnee() == donnee) return;
  IPtr<TDonneeNetFichier> vue(Creer<TDonneeNetFichier>(donnee));
  FNetDonnees.append(vue);
  AjouterNetDonnee(static_cast<IDonneeNetFichier*>(vue.get()));
  donnee->OnDelete().Add(this, &TNetFichier::SurSuppressionNetDonnee);
}

void TNetFichier::RetirerNetDonnee(TCustomNetDonnee* donnee) {
  for (qsizetype i = 0; i < FNetDonnees.size(); ++i) {
    if (FNetDonnees[i]->Donnee() != donnee) continue;
    // The plain pointer leaves FDonnees first: dropping the FNetDonnees entry may destroy the
    // view, and FDonnees would then keep a dangling pointer.
    RetirerNetDonnee(static_cast<IDonneeNetFichier*>(FNetDonnees[i].get()));
    donnee->OnDelete().Remove(this, &TNetFichier::SurSuppressionNetDonnee);
    FNetDonnees.removeAt(i);
    // Adding refuses duplicates, so there is at most one match, and leaving at once avoids going
    // on with shifted indexes.
    return;
  }
}

// Runs while OnDelete is being raised, and RetirerNetDonnee removes this very handler from that
// event, so the event has to accept a removal during its own dispatch.
void TNetFichier::SurSuppressionNetDonnee(TCustomNetDonnee* donnee) { RetirerNetDonnee(donnee); }

void TNetFichier::SetEnvoiPartiel(bool valeur) {
  if (valeur == FEnvoiPartiel) return;
  FEnvoiPartiel = valeur;
  if (valeur)
    DebutEnvoiPartiel();
  else
    FinEnvoiPartiel();
}

void TNetFichier::DebutEnvoiPartiel() {
  for (const auto& d : std::as_const(FNetDonnees)) d->Donnee()->SetEnvoiPartiel(true);
}

void TNetFichier::FinEnvoiPartiel() {
  for (const auto& d : std::as_const(FNetDonnees)) d->Donnee()->SetEnvoiPartiel(false);
}

IDonneeNetFichier* TNetFichier::NetDonnee(int rang) const {
  return rang >= 0 && rang < FDonnees.size() ? FDonnees[rang] : nullptr;
}

IPtr<IResultat> TNetFichier::CreerFichier(TypeModeOuvertureFichier mode) {
  // The open network file must be released before the pointer is overwritten. If the creation then
  // throws, FFichierReseau is already null and the object is plainly closed.
  Fermer();
  try {
    FFichierReseau = TFichierReseau::CreateFichier(FNomComplet, false, true, true, *FClasseFormatter, mode);
  } catch (const Exception& e) {
    return ErreurFichier(Format(LoadResString(NetFichier_RS_CreationImpossible_S), {FNomComplet}), e.Message());
  }
  FMode = mode;
  // These describe the former content. A leftover FFinValide would make the next EcrireCommandes
  // cut the new file at a position that means nothing in it.
  FFinValide = -1;
  FFinDechiree = false;
  FCorrectionsTaille.clear();
  return {};
}

IPtr<IResultat> TNetFichier::Ouvrir(TypeModeOuvertureFichier mode, bool reessayer) {
  // An open file is kept as it is, even when `mode` differs from FMode; to change the mode, call
  // Fermer first.
  if (FFichierReseau) return {};
  if (!Existe()) return ErreurFichier(Format(LoadResString(NetFichier_RS_FichierAbsent_S), {FNomComplet}));
  try {
    FFichierReseau = TFichierReseau::CreateFichier(FNomComplet, reessayer, false, false, *FClasseFormatter, mode);
  } catch (const Exception& e) {
    return ErreurFichier(Format(LoadResString(NetFichier_RS_OuvertureImpossible_S), {FNomComplet}), e.Message());
  }
  FMode = mode;
  FFinValide = -1;
  FFinDechiree = false;
  FCorrectionsTaille.clear();
  // The opening that writes is the only one that saves: a temporary file of an interrupted
  // save is stale.
  if (PartageDuMode(mode).Ecriture) TFichierReseau::SupprimerTemporairesPerimes(FNomComplet);
  return {};
}

void TNetFichier::Fermer() {
  // The pointer doubles as the open state, tested throughout the class, so it must be null after
  // Free(). A second call does nothing.
  if (FFichierReseau) FFichierReseau->Free();
  FFichierReseau = nullptr;
}

void TNetFichier::Rouvrir(bool autoriserReouverture) {
  // The name is checked as well as the pointer: on Unix a deleted file can stay open, and what is
  // written to it would vanish when it is closed.
  if (FFichierReseau && FFichierReseau->EstFichierDisque() && QFileInfo::exists(FFichierReseau->NomFichier())) return;
  if (!autoriserReouverture)
    throw EExceptionEcritureFichier(ErreurFichier(LoadResString(NetFichier_RS_FichierOuvertInvalide)));
  Fermer();
  // The mode of the last opening is used again. Ouvrir refuses an absent file, so a file that has
  // disappeared gives an error here and is not created anew.
  if (IPtr<IResultat> erreur = Ouvrir(FMode, false)) {
    IPtr<IResultat> agregat;
    AjouterResultat(erreur, agregat, LoadResString(NetFichier_RS_ReouvertureImpossible));
    throw EExceptionEcritureFichier(agregat);
  }
}

// The flush comes before the sync, since the system cannot sync bytes still held in Qt's buffer. A
// stream that is no QFileDevice, such as a QBuffer, has no handle and is passed over.
void TNetFichier::FinaliserEcriture() {
  FCommandesAjoutees = false;
  if (!FFichierReseau) return;
  // To the disk, not only out of the process: the appended commands must survive a crash.
  if (auto* fichier = qobject_cast<QFileDevice*>(FFichierReseau->Flux());
      fichier && (!fichier->flush() || !TFichierReseau::Synchroniser(fichier->handle(), false)))
    throw EExceptionEcritureFichierPhysique(ErreurFichier(LoadResString(Formatter_RS_ErreurEcriture)));
}

int64_t TNetFichier::Taille() const {
  if (FFichierReseau && FFichierReseau->Flux()) return FFichierReseau->Flux()->size();
  return QFileInfo(FNomComplet).size();
}

TNetDatabaseFormatter* TNetFichier::CreerFormatter(const TClasseNetFormatter* classe, IPtr<TNetFormatter>& garde) {
  // The returned pointer is only a view of what `garde` holds, so the caller must keep `garde` as
  // long as it uses the formatter. A null class or a formatter of another family gives null.
  garde = classe ? classe->Creer(static_cast<INetFichier*>(this)) : IPtr<TNetFormatter>();
  auto* formatter = dynamic_cast<TNetDatabaseFormatter*>(garde.get());
  // The commands read find their targets (the base's tables) in the base's context.
  if (formatter && FBase)
    if (const IPtr<IContexteSerialisation> contexte = FBase->ContexteSerialisation()) formatter->SetContexte(contexte);
  return formatter;
}

template <class F>
void TNetFichier::DansImage(QBuffer& image, F&& corps) {
  // `corps` must not open or close the file: FFichierReseau is the temporary one meanwhile, and
  // `remettre` frees it. The content stays in `image` afterwards for the caller to use.
  image.open(QIODevice::ReadWrite);
  TFichierReseau* reel = FFichierReseau;
  FFichierReseau = Creer<TFichierReseau>(&image, *FClasseFormatter, false);
  const auto remettre = [&] {
    FFichierReseau->Free();
    FFichierReseau = reel;
  };
  try {
    corps();
  } catch (...) {
    // The real file must be back before the exception leaves; otherwise FFichierReseau would point
    // to a network file over a buffer that the caller is about to destroy.
    remettre();
    throw;
  }
  remettre();
}

// --- reading ---

void TNetFichier::LireEntete(TNetDatabaseFormatter& formatter) { (void)formatter.LireEnteteFichier(); }

bool TNetFichier::EstLisible() {
  if (FDonnees.isEmpty() || Parametres() || !FBase) return true;
  const TypeVersion courante = TypeVersion::Tronquer(FBase->VersionCourante(), 3);
  for (IDonneeNetFichier* donnee : FDonnees)
    if (TypeVersion::InferieurOuEgal(TypeVersion::Tronquer(donnee->VersionDonnee(), 3), courante)) return true;
  return false;
}

void TNetFichier::LireDonnees(TNetDatabaseFormatter& formatter, QStringList& noms, IPtr<IResultat>& erreur,
                              IProgression* progression) {
  // A table that returns an error does not stop the loop: the error is gathered and the following
  // tables are still read. Its name is added whenever the formatter identified it, even if its
  // content failed.
  while (formatter.DonneeSuivante()) {
    IDonneeNetFichier* donnee = nullptr;
    const IPtr<IResultat> resultat = formatter.LireNetDonnee(donnee);
    if (donnee) noms.append(donnee->NomDonnee());
    if (resultat && resultat->EstErreur())
      AjouterResultat(resultat, erreur, LoadResString(NetFichier_RS_ErreurLectureDonnees));
    if (progression) progression->Avancer(1);
  }
}

void TNetFichier::LireCommandes(TNetDatabaseFormatter& formatter, IPtr<IResultat>& erreur) {
  const QString message = Format(LoadResString(NetFichier_RS_ErreurLectureCommandes_S), {FNomComplet});
  bool premiere = true;
  while (formatter.CommandeSuivante()) {
    // Commands are replayed only over an image of the program's own version.
    if (premiere && FBase &&
        TypeVersion::Inferieur(FBase->VersionCourante(), TypeVersion::Tronquer(FBase->VersionProgramme(), 3)))
      throw EExceptionLectureCommandesSurConversion(
          ErreurFichier(Format(LoadResString(NetFichier_RS_CommandesSurConversion_S), {FNomComplet})));
    premiere = false;
    IPtr<IInterface> commande;
    AjouterResultat(formatter.LireCommande(commande), erreur, message);
    // Each command is run before the next one is read, so a later command can rely on the effects
    // of the earlier ones.
    if (commande && FBase) FBase->ExecuterCommande(commande.get());
  }
}

IPtr<IResultat> TNetFichier::Lire(QStringList& noms, IProgression* progression) {
  // A refusal is returned, not thrown, and nothing has been read yet. EstLisible answers false
  // only when FBase is set, so the message can use it.
  if (!EstLisible())
    return ErreurFichier(Format(LoadResString(NetFichier_RS_PasALireDansVersion_SS),
                         {FNomComplet, TypeVersion::EnChaine(FBase->VersionCourante())}));
  const QString message = Format(LoadResString(NetFichier_RS_ErreurLecture_S), {FNomComplet});
  IPtr<IResultat> erreur;
  if (!FFichierReseau) {
    AjouterResultat(ErreurFichier(Format(LoadResString(NetFichier_RS_FichierAbsent_S), {FNomComplet})), erreur, message);
    throw EExceptionLectureFichier(erreur);
  }
  QIODevice* flux = FFichierReseau->Flux();
  IPtr<TNetFormatter> garde;
  const TClasseNetFormatter* classe = FClasses ? FClasses->ClassePourFichier(this) : nullptr;
  TNetDatabaseFormatter* formatter = CreerFormatter(classe, garde);
  // A null class also ends here, so `classe` can be dereferenced below without another test.
  if (!formatter) {
    AjouterResultat(ErreurFichier(LoadResString(NetFichier_RS_FormatInconnu)), erreur, message);
    throw EExceptionFormatFichierInconnu(erreur);
  }
  // The base's format version is the main file's.
  if (Parametres() && FBase) FBase->DefinirVersionFormat(classe->VersionFormat());
  try {
    // Earlier use of the stream may have left it at any position, and the header has to be read
    // from the first byte.
    if (!flux->seek(0)) throw TCustomFormatter::ErreurLecture();
    LireEntete(*formatter);
    LireDonnees(*formatter, noms, erreur, progression);
    LireCommandes(*formatter, erreur);
  } catch (const EExceptionFormatFichierInconnu&) {
    // These two types leave unchanged so that callers can tell them apart; their handlers must
    // stay ahead of the general one, which would turn them into EExceptionLectureFichier.
    throw;
  } catch (const EExceptionLectureCommandesSurConversion&) {
    throw;
  } catch (const std::exception& e) {
    // The failure joins the errors already gathered from the tables, and the exception carries
    // them together.
    AjouterResultat(ResultatFichierDe(e), erreur, message);
    throw EExceptionLectureFichier(erreur);
  }
  FFinDechiree = formatter->FinDechiree();
  FFinValide = FFinDechiree ? formatter->FinValide() : -1;
  FCorrectionsTaille = formatter->CorrectionsTaille();
  // Over a memory image nothing is mended here: the findings stay in the fields until LireDepuis
  // has the real file back in place.
  if (FFichierReseau->EstFichierDisque()) ReparerApresLecture();
  return erreur;
}

void TNetFichier::ReparerApresLecture() {
  if (!FFichierReseau || !PartageDuMode(FMode).Ecriture || (FFinValide < 0 && FCorrectionsTaille.isEmpty())) return;
  try {
    // The size fields are patched before the cut, and patching in place moves no other byte, so
    // the recorded positions stay right. Each field is four bytes, lowest first: 300 is written as
    // 2C 01 00 00.
    for (const TCorrectionTailleLot& c : std::as_const(FCorrectionsTaille)) {
      char octets[4];
      qToLittleEndian(c.Taille, octets);
      FFichierReseau->EcrireEnPlace(c.Position, QByteArray(octets, 4));
    }
    FCorrectionsTaille.clear();
    if (FFinValide >= 0) FFichierReseau->Tronquer(FFinValide);
    // Reset only after the cut has succeeded. If a step throws, FFinValide keeps its value and
    // EcrireCommandes tries the cut again before it appends.
    FFinValide = -1;
  } catch (const Exception& e) {
    // The data has already been read correctly, so a failed repair is reported in the journal and
    // does not make the read fail.
    if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
      journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdBase),
                                 LoadResString(I_JournalEvenements_RS_PrioriteErreur),
                                 Format(LoadResString(NetFichier_RS_ReparationImpossible_S), {FNomComplet}),
                                 e.Message(), 1);
  }
}

IPtr<IResultat> TNetFichier::LireDepuis(const QByteArray& contenu, bool copieDuDisque, QStringList& noms,
                                        IProgression* progression) {
  QBuffer image;
  // Must come before DansImage opens the buffer, because QBuffer ignores setData on an open
  // device.
  image.setData(contenu);
  IPtr<IResultat> resultat;
  DansImage(image, [&] { resultat = Lire(noms, progression); });
  // What the read of a copy of the disk file found to mend is mended on the disk file; a
  // stream's say nothing of the disk file.
  if (copieDuDisque) {
    // Called after DansImage has returned, when FFichierReseau is the disk file again. If Lire
    // throws, this point is not reached and the disk file is left alone.
    ReparerApresLecture();
  } else {
    FFinValide = -1;
    FCorrectionsTaille.clear();
  }
  return resultat;
}

// --- writing ---

void TNetFichier::EcrireEntete(TNetDatabaseFormatter& formatter) {
  (void)formatter.EcrireEnteteFichier();
  // The formatter writes the parameters block for the main file only, and every reader
  // requires one: a further file of the base carries an empty block.
  if (!Parametres() && (formatter.EcrireString(QString::fromUtf16(FormatFichierBase::BaliseParametres)) == -1 ||
                        formatter.EcrireLongInt(0) == -1))
    throw EExceptionEcritureFichier(ErreurFichier(LoadResString(Formatter_RS_ErreurEcriture)));
}

void TNetFichier::EcrireDonnees(TNetDatabaseFormatter& formatter, IPtr<IResultat>& erreur,
                                IProgression* progression) {
  const QString message = Format(LoadResString(NetFichier_RS_ErreurEcriture_S), {FNomComplet});
  // An error on one table does not end the loop, so a single attempt reports every table that
  // returns one; Ecrire then rejects the whole image.
  for (IDonneeNetFichier* donnee : FDonnees) {
    const IPtr<IResultat> resultat = formatter.EcrireNetDonnee(donnee);
    if (resultat && resultat->EstErreur()) AjouterResultat(resultat, erreur, message);
    if (progression) progression->Avancer(1);
  }
  formatter.CorrigerNombreNetDonnees();
}

IPtr<IResultat> TNetFichier::Ecrire(IBinaryFormatter* cible, IProgression* progression) {
  const QString message = Format(LoadResString(NetFichier_RS_ErreurEcriture_S), {FNomComplet});
  // Only a write to disk needs the file itself; with `cible` the image can be built while the file
  // is closed.
  if (!cible && !FFichierReseau) Rouvrir(true);
  const TClasseNetFormatter* classe = FClasses ? FClasses->ClasseEcriture() : nullptr;
  if (!classe) return ErreurFichier(LoadResString(NetFichier_RS_AucuneClasseEcriture));
  // The whole image in memory first.
  QBuffer image;
  IPtr<IResultat> erreur;
  DansImage(image, [&] {
    IPtr<TNetFormatter> garde;
    TNetDatabaseFormatter* formatter = CreerFormatter(classe, garde);
    try {
      // Thrown inside the try on purpose: the handler below wraps it under the general message
      // like any other failure.
      if (!formatter) throw EExceptionEcritureFichier(ErreurFichier(LoadResString(NetFichier_RS_AucuneClasseEcriture)));
      EcrireEntete(*formatter);
      EcrireDonnees(*formatter, erreur, progression);
    } catch (const std::exception& e) {
      AjouterResultat(ResultatFichierDe(e), erreur, message);
      throw EExceptionEcritureFichier(erreur);
    }
  });
  // An image with a table that could not be written is not put in the file's place.
  if (erreur) throw EExceptionEcritureFichier(erreur);
  if (cible) {
    // This path leaves the file, its pending repairs and FCommandesAjoutees untouched, since
    // nothing was saved to disk.
    if (cible->EcrireFlux(&image) == -1) throw EExceptionEcritureFichier(ErreurFichier(message));
    return {};
  }
  try {
    // DansImage has put the real file back, and data() gives the buffer's whole content whatever
    // its position.
    FFichierReseau->RemplacerContenu(image.data(), FMode);
  } catch (const Exception& e) {
    throw EExceptionEcritureFichierPhysique(ErreurFichier(message, e.Message()));
  }
  // The new image has no torn end. An old FFinValide kept here would make the next append cut into
  // the image just saved.
  FFinValide = -1;
  FCorrectionsTaille.clear();
  // The new image was synced before it took the file's name, and the folder after: nothing of
  // it waits for a sync, and the commands appended before it are in it.
  if (Parametres()) FCommandesAjoutees = false;
  return {};
}

void TNetFichier::EcrireCommandes(const QList<IInterface*>& commandes) {
  const QString message = Format(LoadResString(NetFichier_RS_ErreurEcritureCommandes_S), {FNomComplet});
  // Without this, an empty list would append a batch header announcing zero commands.
  if (commandes.isEmpty()) return;
  if (!FFichierReseau) throw EExceptionEcritureFichier(ErreurFichier(message));
  const TClasseNetFormatter* classe = FClasses ? FClasses->ClasseEcriture() : nullptr;
  QBuffer image;
  try {
    // All commands are turned into bytes before the file is touched, so one that cannot be written
    // leaves no part of the batch on disk.
    DansImage(image, [&] {
      IPtr<TNetFormatter> garde;
      TNetDatabaseFormatter* formatter = CreerFormatter(classe, garde);
      if (!formatter) throw EExceptionEcritureFichier(ErreurFichier(message, LoadResString(NetFichier_RS_FormatInconnu)));
      for (IInterface* commande : commandes) (void)formatter->EcrireCommande(commande);
    });
  } catch (const EExceptionNet&) {
    // Exceptions of this family go up with their type and results intact; others are converted to
    // EExceptionEcritureFichier below.
    throw;
  } catch (const Exception& e) {
    throw EExceptionEcritureFichier(ErreurFichier(message, e.Message()));
  }
  try {
    // A torn end still there goes before anything is appended after it.
    if (FFinValide >= 0) {
      // With 1200 bytes on disk and good data ending at 1000, the file is cut to 1000 and the
      // batch starts there. Appended at 1200, it would lie behind bytes at which reading stops.
      FFichierReseau->Tronquer(FFinValide);
      FFinValide = -1;
    }
    // One commit, one batch: its header first, in the same write.
    FFichierReseau->AjouterALaFin(TNetDatabaseFormatter::EnteteLotCommandes(static_cast<int>(commandes.size()),
                                                                            image.data()) +
                                  image.data());
  } catch (const Exception& e) {
    // The cause in the message itself, so that whoever reports only the message names it.
    throw EExceptionEcritureFichier(ErreurFichier(message + QStringLiteral(" : ") + e.Message(), e.Message()));
  }
  // Reached only when the append succeeded. FinaliserEcriture clears it, as does a full save to
  // disk of a file that carries parameters.
  FCommandesAjoutees = true;
}

// --- copies ---

IPtr<IResultat> TNetFichier::Copier(const QString& destination, int mode, bool changerExtension) {
  const QString vers = changerExtension ? AvecExtension(destination, FExtension) : destination;
  const auto echec = [&](const QString& cause = {}) {
    return ErreurFichier(Format(LoadResString(NetFichier_RS_CopieImpossible_SS), {FNomComplet, vers}), cause);
  };
  try {
    if (mode == 1 && Existe()) {
      // QFile::copy does not overwrite, so an existing destination is deleted first; if the copy
      // then fails, the former destination is gone.
      if (QFileInfo::exists(vers) && !QFile::remove(vers)) return echec();
      if (!QFile::copy(FNomComplet, vers)) return echec();
      return {};
    }
    if (mode == 0 && FFichierReseau) {
      // Free() at once releases the copy, which is only needed on disk; this file stays open.
      TFichierReseau::CreateCopie(*FFichierReseau, nullptr, false, true, true, GOF_LectureEcriture, vers)->Free();
      return {};
    }
  } catch (const Exception& e) {
    return echec(e.Message());
  }
  // Reached when the mode does not fit the state: mode 1 without a file on disk, mode 0 with the
  // file closed, or another mode.
  return echec();
}

IPtr<IResultat> TNetFichier::PreparerCopie(const QString& destination, bool changerExtension) {
  const QString vers = changerExtension ? AvecExtension(destination, FExtension) : destination;
  if (!QFileInfo::exists(vers)) return {};
  try {
    // Creating over the existing destination empties it, and an error here shows that it cannot be
    // written before any copying starts.
    TFichierReseau::CreateFichier(vers, false, true, true, *FClasseFormatter, GOF_LectureEcriture)->Free();
  } catch (const Exception& e) {
    return ErreurFichier(Format(LoadResString(NetFichier_RS_CopieImpossible_SS), {FNomComplet, vers}), e.Message());
  }
  return {};
}

void TNetFichier::EnvoyerContenu(IBinaryFormatter* formatter) {
  // Remembers who opened the file, so that the call closes what it opened, on failure too, and
  // leaves a file opened by the caller open.
  const bool ouvertIci = !FFichierReseau;
  if (ouvertIci) {
    if (IPtr<IResultat> erreur = Ouvrir(GOF_LectureSeule, false)) throw EExceptionLectureFichier(erreur);
  }
  try {
    if (formatter->EcrireFlux(FFichierReseau->Flux()) == -1) throw TCustomFormatter::ErreurEcriture();
  } catch (...) {
    if (ouvertIci) Fermer();
    throw;
  }
  if (ouvertIci) Fermer();
}

bool TNetFichier::TransmettreFlux(const TDestinataireFlux& destinataire) {
  // The name must also exist on disk, since the receiver is given both the path and the stream; an
  // empty std::function is refused because calling it would throw.
  if (!FFichierReseau || !Existe() || !destinataire) return false;
  destinataire(FNomComplet, FFichierReseau->Flux());
  return true;
}

bool TNetFichier::EstSurDisque() const { return FFichierReseau && FFichierReseau->EstFichierDisque(); }

int TNetFichier::SousVersionFormat() const {
  const TClasseNetFormatter* classe = FClasses ? FClasses->ClasseEcriture() : nullptr;
  return classe ? classe->SousVersionFormat() : 0;
}

// --- version of a file ---

QString TNetFichier::MessageVersionFichier(int code) {
  // Codes without a message of their own, LVF_FormatInconnu among them, are reported as an invalid
  // file. LVF_Lu would be as well, so pass only codes of failure.
  switch (code) {
    case LVF_FichierAbsent:
      return LoadResString(NetFichier_RS_FichierInexistant);
    case LVF_OuvertureImpossible:
      return LoadResString(NetFichier_RS_FichierUtilise);
    default:
      return LoadResString(NetFichier_RS_FichierInvalide);
  }
}
