#include "objectmodel/tables/FichierReseau.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "foundation/kernel/KrFactoryGUID.h"
#include "foundation/io/KrFile.h"
#include "foundation/text/KrFormat.h"
#include "foundation/io/KrPath.h"
#include "platform/FichierPartage.h"

namespace {

TPolitiqueReessai& Politique() {
  static TPolitiqueReessai p;
  return p;
}

[[noreturn]] void ErreurCreation(const QString& nom) {
  throw EFCreateError(Format(LoadResString(FichierReseau_RS_CreationImpossible_S), {nom}));
}

// Files of a base hold user data (logins, passwords): for their owner only.
constexpr QFileDevice::Permissions KPermissionsBase = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates an empty file (0600); an existing one (created meanwhile by someone else) is left as
// it is.
bool CreerVide(const QString& nom) {
  QFile f(nom);
  return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, KPermissionsBase) || QFileInfo::exists(nom);
}

// The name a replacement gives its temporary file: ".<name>.{GUID}.tmp".
QRegularExpression MotifTemporaire(const QString& nomFichier) {
  return QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(nomFichier) +
                            QStringLiteral("\\.\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.tmp$"));
}

// Whether the stream writes.
bool Ecrit(const QIODevice* flux) { return flux && (flux->openMode() & QIODevice::WriteOnly); }

// Opens the file with the mode's access and sharing; EFOpenError on failure.
std::unique_ptr<TFichierPartage> Ouvrir(const QString& nom, TypeModeOuvertureFichier mode) {
  auto fichier = std::make_unique<TFichierPartage>(nom);
  const TypeResultatOuverture r = fichier->OuvrirPartage(PartageDuMode(mode));
  if (r == TypeResultatOuverture::Ouvert) return fichier;
  const QString raison = r == TypeResultatOuverture::ViolationPartage
                             ? LoadResString(FichierReseau_RS_ViolationPartage)
                             : QString::fromLocal8Bit(std::strerror(fichier->CodeErreur()));
  throw EFOpenError(Format(LoadResString(FichierReseau_RS_OuvertureImpossible_SS), {nom, raison}));
}

bool Renommer(const QString& de, const QString& vers) {
  return ::rename(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) == 0;
}

std::atomic<uint64_t> gSynchronisations{0};

bool SynchroniserDossier(const QString& dossier) {
  const int fd = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = TFichierReseau::Synchroniser(fd, false);
  ::close(fd);
  return ok;
}

[[noreturn]] void ErreurEcritureFichier(const QString& nom) {
  throw EWriteError(Format(LoadResString(FichierReseau_RS_EcritureImpossible_S), {nom}));
}

}  // namespace

void TFichierReseau::DefinirPolitiqueReessai(TPolitiqueReessai politique) {
  Politique() = std::move(politique);
}

const TPolitiqueReessai& TFichierReseau::PolitiqueReessai() { return Politique(); }

TFichierReseau::TFichierReseau(const TClasseFormatter& classe)
    : TObjetInterfacable(false), FClasse(&classe) {}

TFichierReseau::TFichierReseau(QIODevice* flux, const TClasseFormatter& classe, bool possederFlux)
    : TFichierReseau(classe) {
  CreerFormatter(flux, possederFlux);
}

TFichierReseau::~TFichierReseau() {
  MarquerDestruction();
  if (FFormatter) FFormatter->Free();
}

void TFichierReseau::CreerFormatter(QIODevice* flux, bool possederFlux) {
  FFormatter = FClasse->Creer(QStringConverter::Utf8, static_cast<TObjetInterfacable*>(this), possederFlux,
                              flux, true);
}

bool TFichierReseau::ObtenirInterface(const TGUID& iid, void** obj) {
  if (TObjetInterfacable::ObtenirInterface(iid, obj)) return true;
  if (FFormatter &&
      (iid == IFormatterTypesSimples::IID || iid == IFormatter::IID || iid == IBinaryFormatter::IID))
    return FFormatter->ObtenirInterface(iid, obj);
  return false;
}

QIODevice* TFichierReseau::Flux() const {
  return FFormatter ? static_cast<IFormatter*>(FFormatter)->GetFlux() : nullptr;
}

bool TFichierReseau::EstFichierDisque() const { return !NomFichier().isEmpty(); }

QString TFichierReseau::NomFichier() const {
  if (!FFormatter) return {};
  QIODevice* flux = static_cast<IFormatter*>(FFormatter)->GetFlux();
  if (auto* partage = dynamic_cast<TFichierPartage*>(flux)) return partage->Nom();
  if (auto* fichier = qobject_cast<QFile*>(flux)) return fichier->fileName();
  return {};
}

TFichierReseau* TFichierReseau::CreateFichier(const QString& nom, bool reessayer, bool remplacer, bool creer,
                                              const TClasseFormatter& classe, TypeModeOuvertureFichier mode) {
  const QString nomEtendu = TPath::Expand(nom);
  const bool existait = QFileInfo::exists(nomEtendu);
  // 1. A missing file is created, when allowed.
  if (!existait) {
    if (!creer || !CreerVide(nomEtendu)) ErreurCreation(nomEtendu);
  }
  // 2. An existing file to replace is moved aside under a GUID name, and a new one created.
  // A file that another opening holds is not moved (it would go on writing to the file set
  // aside): the probe below refuses it, and holds the file while it moves.
  QString miseDeCote;
  if (existait && remplacer) {
    TFichierPartage sonde(nomEtendu);
    if (sonde.OuvrirPartage({false, false, false}) != TypeResultatOuverture::Ouvert)
      ErreurCreation(nomEtendu);
    const QFileInfo info(nomEtendu);
    const QString suffixe = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    miseDeCote = TPath::Make(info.absolutePath(), TKrFactoryGUID::CreateGUID() + suffixe);
    if (!Renommer(nomEtendu, miseDeCote)) ErreurCreation(nomEtendu);
    if (!CreerVide(nomEtendu)) {
      (void)Renommer(miseDeCote, nomEtendu);
      ErreurCreation(nomEtendu);
    }
  }
  // 3. and 5. Opening, tried again with `reessayer`.
  std::unique_ptr<TFichierPartage> fichier;
  const TPolitiqueReessai& politique = Politique();
  for (int essai = 1;; ++essai) {
    try {
      fichier = Ouvrir(nomEtendu, mode);
      break;
    } catch (const EFOpenError&) {
      if (!reessayer || essai >= std::max(1, politique.Essais)) {
        if (!miseDeCote.isEmpty()) (void)Renommer(miseDeCote, nomEtendu);
        throw;
      }
      if (politique.Attendre)
        politique.Attendre(politique.Pause);
      else
        std::this_thread::sleep_for(politique.Pause);
    }
  }
  auto* reseau = Creer<TFichierReseau>(classe);
  reseau->CreerFormatter(fichier.release(), true);
  // 4. The file moved aside goes (a link is removed as a link).
  if (!miseDeCote.isEmpty() && !TFile::Delete(miseDeCote)) {
    // The old content is not left under the GUID name: it goes back to its own name.
    reseau->Free();
    (void)TFile::Delete(nomEtendu);
    (void)Renommer(miseDeCote, nomEtendu);
    ErreurCreation(nomEtendu);
  }
  return reseau;
}

int TFichierReseau::EcrireToutA(int descripteur, const QByteArray& octets, off_t position) {
  const char* reste = octets.constData();
  size_t restants = static_cast<size_t>(octets.size());
  while (restants > 0) {
    const ssize_t n = FEcriture ? FEcriture(descripteur, reste, restants, position)
                                : ::pwrite(descripteur, reste, restants, position);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    // A write that takes nothing while bytes remain would loop for ever: the disk is full.
    if (n == 0) return ENOSPC;
    reste += n;
    restants -= static_cast<size_t>(n);
    position += n;
  }
  return 0;
}

int TFichierReseau::SynchroniserDonnees(int descripteur) {
  errno = 0;
  if (FSynchronisationDonnees ? FSynchronisationDonnees(descripteur) : Synchroniser(descripteur, true)) return 0;
  return errno != 0 ? errno : EIO;
}

int TFichierReseau::CouperA(int descripteur, off_t longueur, const QString& cause) {
  int r = 0;
  while ((r = ::ftruncate(descripteur, longueur)) != 0 && errno == EINTR) {
  }
  const int code = r != 0 ? errno : SynchroniserDonnees(descripteur);
  if (code != 0) FCauseBlocage = cause.isEmpty() ? CauseSysteme(code) : cause;
  return code;
}

QString TFichierReseau::CauseSysteme(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return LoadResString(FichierReseau_RS_EspaceDisqueInsuffisant);
    case EFBIG:
      return LoadResString(FichierReseau_RS_FichierTropVolumineux);
    default:
      return QString::fromLocal8Bit(std::strerror(code));
  }
}

void TFichierReseau::LeverErreurSysteme(int code) {
  throw EWriteError(Format(LoadResString(FichierReseau_RS_EcritureImpossibleCause_SS), {NomFichier(), CauseSysteme(code)}));
}

int TFichierReseau::DescripteurEcriture() {
  QIODevice* flux = Flux();
  auto* fichier = qobject_cast<QFileDevice*>(flux);
  if (!fichier) throw TCustomFormatter::ErreurEcriture();
  if (!Ecrit(flux)) ErreurEcritureFichier(NomFichier());
  if (EstBloque())
    throw EWriteError(Format(LoadResString(FichierReseau_RS_LectureSeule_SS), {NomFichier(), FCauseBlocage}));
  // Nothing of the device's own buffer may reach the file behind the descriptor's writes.
  if (!fichier->flush()) LeverErreurSysteme(EIO);
  return fichier->handle();
}

bool TFichierReseau::Synchroniser(int descripteur, bool donneesSeules) {
  gSynchronisations.fetch_add(1, std::memory_order_relaxed);
  return (donneesSeules ? ::fdatasync(descripteur) : ::fsync(descripteur)) == 0;
}

uint64_t TFichierReseau::NombreSynchronisations() { return gSynchronisations.load(std::memory_order_relaxed); }

void TFichierReseau::SupprimerTemporairesPerimes(const QString& nom) {
  const QFileInfo lien(nom);
  const QFileInfo info(lien.isSymLink() ? lien.symLinkTarget() : nom);
  const QRegularExpression motif = MotifTemporaire(info.fileName());
  const QDir dossier = info.absoluteDir();
  for (const QString& entree : dossier.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!motif.match(entree).hasMatch()) continue;
    const QByteArray chemin = QFile::encodeName(dossier.filePath(entree));
    struct stat etat {};
    // A regular file or a link (removed as a link); anything else is not ours.
    if (::lstat(chemin.constData(), &etat) == 0 && (S_ISREG(etat.st_mode) || S_ISLNK(etat.st_mode)))
      (void)::unlink(chemin.constData());
  }
}

void TFichierReseau::RemplacerContenu(const QByteArray& image, TypeModeOuvertureFichier mode) {
  const QString nom = NomFichier();
  if (nom.isEmpty()) throw TCustomFormatter::ErreurEcriture();
  // Only the opening that writes the file replaces it.
  if (!Ecrit(Flux()) || !PartageDuMode(mode).Ecriture) ErreurEcritureFichier(nom);
  if (EstBloque()) throw EWriteError(Format(LoadResString(FichierReseau_RS_LectureSeule_SS), {nom, FCauseBlocage}));
  // A link is kept: the file it points to is the one replaced.
  const QFileInfo lien(nom);
  const QString remplace = lien.isSymLink() ? lien.symLinkTarget() : nom;
  const QFileInfo info(remplace);
  const QString dossier = info.absolutePath();
  SupprimerTemporairesPerimes(remplace);
  const QString temporaire =
      TPath::Make(dossier, u'.' + info.fileName() + u'.' + TKrFactoryGUID::CreateGUID() + QStringLiteral(".tmp"));
  // 1. The image, whole and synced, under a temporary name (0600 while it is written).
  {
    QFile f(temporaire);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, KPermissionsBase)) ErreurCreation(temporaire);
    // The new file keeps the old one's permissions.
    struct stat etat {};
    const bool ok = ::stat(QFile::encodeName(remplace).constData(), &etat) == 0 &&
                    EcrireToutA(f.handle(), image, 0) == 0 && Synchroniser(f.handle(), false) &&
                    ::fchmod(f.handle(), etat.st_mode & 07777) == 0;
    f.close();
    if (!ok) {
      (void)QFile::remove(temporaire);
      ErreurEcritureFichier(nom);
    }
  }
  // 2. Opened and locked in the file's mode before it takes the file's name, so that no other
  // opening finds the new file unlocked.
  auto nouveau = std::make_unique<TFichierPartage>(temporaire);
  if (nouveau->OuvrirPartage(PartageDuMode(mode)) != TypeResultatOuverture::Ouvert) {
    (void)QFile::remove(temporaire);
    ErreurEcritureFichier(nom);
  }
  // 3. The rename is the switch from the old content to the new one.
  if (!Renommer(temporaire, remplace)) {
    nouveau.reset();
    (void)QFile::remove(temporaire);
    ErreurEcritureFichier(nom);
  }
  nouveau->Renomme(nom);
  const bool dossierSynchronise = SynchroniserDossier(dossier);
  // 4. The network file works on the new file; the old one's opening goes with its formatter.
  if (FFormatter) FFormatter->Free();
  FFormatter = nullptr;
  CreerFormatter(nouveau.release(), true);
  if (!dossierSynchronise) ErreurEcritureFichier(nom);
}

void TFichierReseau::AjouterALaFin(const QByteArray& octets) {
  QIODevice* flux = Flux();
  if (!flux) throw TCustomFormatter::ErreurEcriture();
  if (!Ecrit(flux)) ErreurEcritureFichier(NomFichier());
  if (!qobject_cast<QFileDevice*>(flux)) {
    // A memory stream: what part of the append went through is cut back.
    const qint64 longueur = flux->size();
    if (flux->seek(longueur) && flux->write(octets) == octets.size()) return;
    if (auto* tampon = qobject_cast<QBuffer*>(flux)) tampon->buffer().truncate(longueur);
    (void)flux->seek(longueur);
    ErreurEcritureFichier(NomFichier());
  }
  const int descripteur = DescripteurEcriture();
  // The length to come back to, from the system, before anything is written.
  struct stat etat {};
  if (::fstat(descripteur, &etat) != 0) LeverErreurSysteme(errno);
  const off_t longueur = etat.st_size;
  int code = EcrireToutA(descripteur, octets, longueur);
  if (code == 0) code = SynchroniserDonnees(descripteur);
  if (code == 0) {
    (void)flux->seek(longueur + octets.size());
    return;
  }
  const QString cause = CauseSysteme(code);
  if (const int coupure = CouperA(descripteur, longueur, cause); coupure != 0)
    throw EWriteError(Format(LoadResString(FichierReseau_RS_LectureSeule_SS),
                             {NomFichier(), cause + QStringLiteral(", ") + CauseSysteme(coupure)}));
  (void)flux->seek(longueur);
  LeverErreurSysteme(code);
}

void TFichierReseau::Tronquer(qint64 longueur) {
  const int descripteur = DescripteurEcriture();
  if (const int code = CouperA(descripteur, longueur, QString()); code != 0) LeverErreurSysteme(code);
  (void)Flux()->seek(longueur);
}

void TFichierReseau::EcrireEnPlace(qint64 position, const QByteArray& octets) {
  const int descripteur = DescripteurEcriture();
  struct stat etat {};
  if (::fstat(descripteur, &etat) != 0) LeverErreurSysteme(errno);
  if (position < 0 || position + octets.size() > etat.st_size) ErreurEcritureFichier(NomFichier());
  int code = EcrireToutA(descripteur, octets, position);
  if (code == 0) code = SynchroniserDonnees(descripteur);
  if (code != 0) LeverErreurSysteme(code);
}

TFichierReseau* TFichierReseau::CreateCopie(TFichierReseau& source, const TClasseFormatter* classe,
                                            bool reessayer, bool remplacer, bool creer,
                                            TypeModeOuvertureFichier mode, const QString& nom) {
  TFichierReseau* copie =
      CreateFichier(nom, reessayer, remplacer, creer, classe ? *classe : source.ClasseDuFormatter(), mode);
  try {
    QIODevice* de = source.Flux();
    QIODevice* vers = copie->Flux();
    if (de && de->size() > 0) {
      const qint64 position = de->pos();
      if (!de->seek(0)) throw TCustomFormatter::ErreurLecture();
      constexpr qint64 KBloc = 1 << 16;
      while (!de->atEnd()) {
        const QByteArray bloc = de->read(KBloc);
        if (bloc.isEmpty()) throw TCustomFormatter::ErreurLecture();
        if (vers->write(bloc) != bloc.size()) throw TCustomFormatter::ErreurEcriture();
      }
      (void)de->seek(position);
    }
  } catch (...) {
    copie->Free();
    throw;
  }
  return copie;
}
