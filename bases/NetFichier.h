#pragma once
// TNetFichier: one disk file of a persistent base. It opens and closes the file, reads it
// block by block (the full image, then the committed commands, replayed), rewrites it whole,
// appends commands, copies and deletes it. The blocks are made and parsed by the base
// formatter classes it is given (TNetDatabaseFormatter and descendants; the first one writes).
//
// Never losing a base:
// - a full save builds the whole image in memory and replaces the file through a synced
//   temporary file renamed over it (TFichierReseau::RemplacerContenu): the file on disk is
//   always the old image or the new one;
// - an append of commands is one write at the end of the file, one commit as one batch with
//   its count and checksum; a failed one is cut back;
// - an append is written unbuffered and synced; a failed one (a full disk, a file size
//   limit, a failed sync) is cut back to the length before it (TFichierReseau::AjouterALaFin)
//   and the caller told the system's cause; when the cut-back fails the file writes no more
//   in this process (EstBloque);
// - a torn end (a last batch or command block that a crash cut short, zeros a power loss
//   left) is ignored on reading (and journalled), and a batch whose size field is wrong while
//   its blocks and checksum hold is kept (TNetDatabaseFormatter); the opening that writes
//   cuts the torn end off and repairs the size fields once the read succeeded, so that the
//   next append starts where the good bytes end.
//
// Ownership: created owned (free-on-zero false) and ended with Free(). The base and the
// tables given must outlive the file. Main thread only.

#include <QBuffer>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "bases/DonneeNetFichier.h"
#include "bases/INetFichier.h"
#include "bases/NetDatabaseFormatter.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/Progression.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/FichierReseau.h"
#include "objectmodel/tables/ModeOuvertureFichier.h"
#include "objectmodel/serialisation/NetFormatter.h"

KR_RESOURCESTRING(NetFichier_RS_CreationImpossible_S, "Impossible de créer le fichier %s");
KR_RESOURCESTRING(NetFichier_RS_FichierAbsent_S, "Le fichier %s n'existe pas");
KR_RESOURCESTRING(NetFichier_RS_OuvertureImpossible_S, "Impossible d'ouvrir le fichier %s");
KR_RESOURCESTRING(NetFichier_RS_CopieImpossible_SS, "Impossible de copier le fichier %s en %s");
KR_RESOURCESTRING(NetFichier_RS_FichierOuvertInvalide, "Fichier ouvert invalide");
KR_RESOURCESTRING(NetFichier_RS_ReouvertureImpossible, "RéOuverture fichier impossible");
KR_RESOURCESTRING(NetFichier_RS_ErreurLecture_S, "TNetFichier.Lire : Erreur de lecture %s");
KR_RESOURCESTRING(NetFichier_RS_FormatInconnu, "TNetFichier.Lire : Format de fichier inconnu");
KR_RESOURCESTRING(NetFichier_RS_ErreurLectureDonnees, "Erreur de lecture donnees");
KR_RESOURCESTRING(NetFichier_RS_ErreurLectureCommandes_S, "%s : Erreur de lecture");
KR_RESOURCESTRING(NetFichier_RS_AucuneClasseEcriture, "TNetFichier.Ecrire : Aucune classe d'écriture trouvée");
KR_RESOURCESTRING(NetFichier_RS_ErreurEcriture_S, "TNetFichier.Ecrire : Erreur sur écriture %s");
KR_RESOURCESTRING(NetFichier_RS_ErreurEcritureCommandes_S,
                  "TNetFichier.EcrireCommandes : Erreur sur écriture commandes %s");
KR_RESOURCESTRING(NetFichier_RS_PasALireDansVersion_SS, "Le fichier %s n'est pas à lire dans la version %s");
KR_RESOURCESTRING(NetFichier_RS_CommandesSurConversion_S,
                  "Les commandes du fichier %s ne peuvent être rejouées que dans la version du programme");
KR_RESOURCESTRING(NetFichier_RS_FichierInexistant, "Le fichier n'existe pas !");
KR_RESOURCESTRING(NetFichier_RS_FichierUtilise, "Le fichier est utilisé par un autre processus");
KR_RESOURCESTRING(NetFichier_RS_FichierInvalide, "Fichier invalide");
KR_RESOURCESTRING(NetFichier_RS_ReparationImpossible_S, "La fin du fichier %s n'a pas pu être réparée");

// Codes of the formatter classes' LireVersionFichier (IListeNetFormatterClass).
enum : int {
  LVF_FichierAbsent = -3,
  LVF_OuvertureImpossible = -2,
  LVF_FormatInconnu = -1,
  LVF_Lu = 1,
};

class TNetFichier : public TObjetInterfacable,
                    public virtual INetFichier,
                    public virtual INetFichierBase,
                    public virtual INetEnvoiPartiel {
 public:
  // `classes`: the formatter classes that recognise this kind of file and the one that
  // writes it (base formatters, TNetDatabaseFormatter and descendants). `nom` gets
  // `extension` in place of its own.
  TNetFichier(IBaseNetFichier* base, IPtr<IListeNetFormatterClass> classes, const QString& nom,
              const QString& extension);
  ~TNetFichier() override;
  KR_INTERFACES(TObjetInterfacable, INetFichier, INetFichierBase, INetEnvoiPartiel)

  // Partial sending: switching it on (off) starts (ends) it on every network data object of
  // the file; the same value again does nothing.
  void DebutEnvoiPartiel() override;
  void FinEnvoiPartiel() override;
  bool GetEnvoiPartiel() override { return FEnvoiPartiel; }
  void SetEnvoiPartiel(bool valeur) override;

  void SetExtension(const QString& extension);
  QString GetExtension() override { return FExtension; }
  QString GetNomComplet() override { return FNomComplet; }
  // The full name becomes `nom` with the file's extension; with `prendreExtension`, the
  // extension `nom` has (if any) first becomes the file's.
  void SetNomFichier(const QString& nom, bool prendreExtension);
  [[nodiscard]] bool Existe() const;
  // True when the file did not exist or was deleted.
  bool Supprimer();

  // The class of the value formatter over the file's streams (TBinaryFormatter unless given).
  void SetClasseFormatter(const TClasseFormatter& classe) { FClasseFormatter = &classe; }
  [[nodiscard]] const TClasseFormatter& ClasseFormatterValeurs() const { return *FClasseFormatter; }

  TFichierReseau* GetFichierReseau() override { return FFichierReseau; }
  IBaseNetFichier* GetNetBase() override { return FBase; }
  [[nodiscard]] TypeModeOuvertureFichier Mode() const { return FMode; }

  // The tables stored in this file, in order; a table given twice is held once.
  void AjouterNetDonnee(IDonneeNetFichier* donnee);
  void RetirerNetDonnee(IDonneeNetFichier* donnee);
  // A network data object of the base: it leaves the list when it is deleted.
  void AjouterNetDonnee(TCustomNetDonnee* donnee);
  void RetirerNetDonnee(TCustomNetDonnee* donnee);
  [[nodiscard]] int NombreNetDonnees() const { return static_cast<int>(FDonnees.size()); }
  [[nodiscard]] IDonneeNetFichier* NetDonnee(int rang) const;

  // Creates (or empties) the file and keeps it open: null, or the error.
  virtual IPtr<IResultat> CreerFichier(TypeModeOuvertureFichier mode);
  // Opens the existing file (nothing when already open): null, or the error.
  IPtr<IResultat> Ouvrir(TypeModeOuvertureFichier mode, bool reessayer);
  void Fermer();
  [[nodiscard]] bool EstOuvert() const { return FFichierReseau != nullptr; }
  // Reopens a file that is no longer open on disk (raises EExceptionEcritureFichier when
  // not allowed or when it fails).
  void Rouvrir(bool autoriserReouverture);
  // The commands-appended flag is cleared and the file's buffers synced.
  void FinaliserEcriture();
  // The open stream's size, else the file's on disk.
  [[nodiscard]] int64_t Taille() const;

  // Whether this program may read the file: a file without tables or with the base's
  // parameters is (its version is checked when the base opens); otherwise one of its tables'
  // versions, cut to three numbers, must not be above the base's current version.
  [[nodiscard]] bool EstLisible();
  // Reads the whole file: the header and parameters, the tables (their names added to
  // `noms`, the progress advanced by one per table), then the commands, replayed on the base.
  // Null, or the results gathered; a failure raises (EExceptionLectureFichier,
  // EExceptionFormatFichierInconnu; EExceptionLectureCommandesSurConversion when commands
  // follow an image of an older version).
  IPtr<IResultat> Lire(QStringList& noms, IProgression* progression = nullptr);
  // The same from `contenu`, a memory copy standing in for the disk file for the time of the
  // read: with `copieDuDisque` the copy is the open disk file's content, and what the read
  // found to mend in it (a torn end, wrong batch sizes) is mended on the disk file when its
  // opening writes (else left to the opening that writes).
  IPtr<IResultat> LireDepuis(const QByteArray& contenu, bool copieDuDisque, QStringList& noms,
                             IProgression* progression = nullptr);
  // Writes the full image: into `cible` as one stream value when given, else over the file
  // (never in place). Null, or the results gathered; a failed write raises
  // EExceptionEcritureFichier (EExceptionEcritureFichierPhysique for the disk).
  IPtr<IResultat> Ecrire(IBinaryFormatter* cible = nullptr, IProgression* progression = nullptr);
  // Appends the commands as one batch at the end of the open file, in one write (a torn end
  // still there is cut off first). A failure leaves the file as it was and raises
  // EExceptionEcritureFichier whose message ends with the cause (TFichierReseau).
  void EcrireCommandes(const QList<IInterface*>& commandes);
  [[nodiscard]] bool CommandesAjoutees() const { return FCommandesAjoutees; }
  // After a read: a torn end was left out.
  [[nodiscard]] bool FinDechiree() const { return FFinDechiree; }
  // A cut-back failed: the file is no longer written by this process.
  [[nodiscard]] bool EstBloque() const { return FFichierReseau && FFichierReseau->EstBloque(); }

  // Mode 1: the disk file copied by the system; mode 0: the open stream's content written
  // into a new file. With `changerExtension` the destination takes this file's extension.
  IPtr<IResultat> Copier(const QString& destination, int mode, bool changerExtension);
  // Empties an existing destination so that a copy can be written there.
  IPtr<IResultat> PreparerCopie(const QString& destination, bool changerExtension);
  // The whole file as one stream value (Int32 size, then the bytes); a closed file is opened
  // read-only for the time of the call.
  void EnvoyerContenu(IBinaryFormatter* formatter);
  // Hands the full name and the open stream to `destinataire` when the file exists and is
  // open (true); false otherwise, and the receiver is not called. The stream stays the file's.
  using TDestinataireFlux = std::function<void(const QString& nomComplet, QIODevice* flux)>;
  bool TransmettreFlux(const TDestinataireFlux& destinataire);
  // The file is open over a disk file (not over an image in memory).
  [[nodiscard]] bool EstSurDisque() const;
  // The sub-version of the writing formatter class's format (0 for every class of this
  // program; 0 without a writing class).
  [[nodiscard]] int SousVersionFormat() const;

  // The message of a refused code.
  [[nodiscard]] static QString MessageVersionFichier(int code);

 protected:
  // The parameters block of this file; none for a plain file.
  [[nodiscard]] virtual INetFichierParametres* Parametres() { return nullptr; }

  virtual void LireEntete(TNetDatabaseFormatter& formatter);
  virtual void LireDonnees(TNetDatabaseFormatter& formatter, QStringList& noms, IPtr<IResultat>& erreur,
                           IProgression* progression);
  virtual void LireCommandes(TNetDatabaseFormatter& formatter, IPtr<IResultat>& erreur);
  virtual void EcrireEntete(TNetDatabaseFormatter& formatter);
  virtual void EcrireDonnees(TNetDatabaseFormatter& formatter, IPtr<IResultat>& erreur, IProgression* progression);

 private:
  // A formatter of the class over this file (null when the class is none or no base
  // formatter); `garde` holds it.
  TNetDatabaseFormatter* CreerFormatter(const TClasseNetFormatter* classe, IPtr<TNetFormatter>& garde);
  // Runs `corps` with the open network file set aside and a network file over `image` in its
  // place: the formatters made meanwhile build the image in memory.
  template <class F>
  void DansImage(QBuffer& image, F&& corps);
  void SurSuppressionNetDonnee(TCustomNetDonnee* donnee);
  // After a read of the open disk file (or of its copy): when the opening writes, the torn end
  // is cut off and the wrong batch sizes repaired (a failure is journalled; the file is then
  // blocked or mended by the next opening that writes).
  void ReparerApresLecture();
  IBaseNetFichier* FBase;
  IPtr<IListeNetFormatterClass> FClasses;
  const TClasseFormatter* FClasseFormatter;
  QString FExtension;
  QString FNomComplet;
  QList<IDonneeNetFichier*> FDonnees;
  QList<IPtr<TDonneeNetFichier>> FNetDonnees;  // the network data objects among FDonnees
  TFichierReseau* FFichierReseau = nullptr;
  TypeModeOuvertureFichier FMode = GOF_LectureEcriture;
  bool FCommandesAjoutees = false;
  int64_t FFinValide = -1;  // where the good bytes end when a torn end is still to cut off
  bool FFinDechiree = false;
  QList<TCorrectionTailleLot> FCorrectionsTaille;  // still to write
  bool FEnvoiPartiel = false;
};

// The main file of a base: it carries the base's parameters block (empty here; a descendant
// writes and reads its parameters) and the application's events manager the base gives it.
class TNetFichierParametres : public TNetFichier, public virtual INetFichierParametres {
 public:
  using TNetFichier::TNetFichier;
  KR_INTERFACES(TNetFichier, INetFichierParametres)

  void EcrireParametres(IFormatter*) override {}
  void LireParametres(IFormatter*) override {}

  // The application's events manager (not owned; null until the base gives it).
  void SetEvenements(TMulticastEventsManager* evenements) { FEvenements = evenements; }
  [[nodiscard]] TMulticastEventsManager* Evenements() const { return FEvenements; }

 protected:
  INetFichierParametres* Parametres() override { return this; }

 private:
  TMulticastEventsManager* FEvenements = nullptr;
};

// The class of a base's main file: the base makes its main file through it, from itself and the
// class of the value formatter of its files. Each descendant of TNetFichierParametres has its
// own (ClasseNetFichierParametres<F>()).
class TClasseNetFichierParametres {
 public:
  virtual ~TClasseNetFichierParametres() = default;
  // A new main file of the base (owned by the caller, ended with Free()), over files of
  // `classeFormatter`, read and written by `classes`, named `nom` with `extension`.
  [[nodiscard]] virtual TNetFichierParametres* Creer(IBaseNetFichier* base, const TClasseFormatter& classeFormatter,
                                                     IPtr<IListeNetFormatterClass> classes, const QString& nom,
                                                     const QString& extension) const = 0;
};

template <class F>
class TClasseNetFichierParametresDe final : public TClasseNetFichierParametres {
 public:
  TNetFichierParametres* Creer(IBaseNetFichier* base, const TClasseFormatter& classeFormatter,
                               IPtr<IListeNetFormatterClass> classes, const QString& nom,
                               const QString& extension) const override {
    F* fichier = ::Creer<F>(base, std::move(classes), nom, extension);
    fichier->SetClasseFormatter(classeFormatter);
    return fichier;
  }
};

// The one class of the main file class F (a TNetFichierParametres descendant whose constructor
// takes the base, the formatter classes, the name and the extension).
template <class F>
const TClasseNetFichierParametres& ClasseNetFichierParametres() {
  static const TClasseNetFichierParametresDe<F> c;
  return c;
}
