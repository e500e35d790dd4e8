/*
 * Sets network formatters on the stream of a file or of another formatter, and finds which
 * formatter class can read a stream. LireVersionFichier opens a file and wraps it in a binary
 * formatter, then LireVersionFormatter picks a class through ClassePourFormatter, creates a reader
 * on the same stream and asks it for the version. The class lists are filled on first use.
 */
#include "objectmodel/serialisation/NetFormatter.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "objectmodel/tables/FichierReseau.h"
#include "platform/FichierPartage.h"

TNetFormatter::TNetFormatter(INetFichier* fichier, QStringConverter::Encoding encodage)
    : TBinaryFormatter(encodage, nullptr, false,
                       [&]() -> QIODevice* {
                         // Runs while the base is still being built, so it relies on the
                         // parameters alone: FFichier is not set yet.
                         TFichierReseau* f = fichier != nullptr ? fichier->GetFichierReseau() : nullptr;
                         if (f == nullptr) return nullptr;
                         f->Formatter()->SetEncodage(encodage);
                         return f->Flux();
                       }(),
                       true),
      FFichier(fichier) {}

// The given formatter must not be null; the new one works on its stream, so both share one
// position.
TNetFormatter::TNetFormatter(IFormatter* formatter)
    : TBinaryFormatter(formatter->GetEncodage(), nullptr, false, formatter->GetFlux(), true) {}

// This version reads nothing and clears both results, so a caller sees null rather than old
// values.
void TNetFormatter::LireNetDonnee(TCustomNetDonnee*& donnee, IPtr<IResultat>& resultat) {
  donnee = nullptr;
  resultat = nullptr;
}

void TNetFormatter::LireCommande(TCommandeModification*& commande, IPtr<IResultat>& resultat) {
  commande = nullptr;
  resultat = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lists of formatter classes

void TListeNetFormatterClass::Preparer() {
  if (FRempli) return;
  // Set before Remplir, so a call that comes back here while the lists are being filled does not
  // start again.
  FRempli = true;
  Remplir(FClasseEcriture, FClassesLecture);
}

const TClasseNetFormatter* TListeNetFormatterClass::ClasseEcriture() {
  Preparer();
  return FClasseEcriture;
}

const TClasseNetFormatter* TListeNetFormatterClass::ClassePourFichier(INetFichier* fichier) {
  TFichierReseau* f = fichier != nullptr ? fichier->GetFichierReseau() : nullptr;
  if (f == nullptr) return nullptr;
  // Passes the whole file name, where LireVersionFichier passes just the extension with its dot.
  return ClassePourFormatter(f->Formatter(), QFileInfo(fichier->GetNomComplet()).fileName());
}

const TClasseNetFormatter* TListeNetFormatterClass::ClassePourFormatter(IFormatter* formatter,
                                                                        const QString& nomOuExtension) {
  Preparer();
  uint16_t signature = 0;
  QIODevice* flux = formatter->GetFlux();
  // With fewer than two bytes the signature stays 0, and the classes are still asked.
  if (flux != nullptr && flux->size() > 1) {
    const qint64 position = flux->pos();
    unsigned char octets[2] = {0, 0};
    // The first byte is the low one: 0x12 then 0x34 gives 0x3412.
    if (flux->seek(0) && flux->read(reinterpret_cast<char*>(octets), 2) == 2)
      signature = static_cast<uint16_t>(octets[0] | (octets[1] << 8));
    // Puts the stream back so that the look at its start does not disturb a reading in progress.
    flux->seek(position);
  }
  // The first class that accepts wins, so the order given by Remplir matters.
  for (const TClasseNetFormatter* c : FClassesLecture)
    if (c->Accepte(signature, nomOuExtension, formatter)) return c;
  return nullptr;
}

int TListeNetFormatterClass::LireVersionFichier(const QString& nomFichier, const TClasseNetFormatter*& classe,
                                                int& versionFormat, TypeVersion& version) {
  classe = nullptr;
  version = TypeVersion();
  // Results made here: -3 for no such file, -2 for a failed opening or an exception, -1 when no
  // class accepts the stream.
  if (!QFileInfo::exists(nomFichier)) return -3;
  try {
    // Read only, letting others read and write: a file another opening holds exclusively is
    // refused.
    auto fichier = std::make_unique<TFichierPartage>(nomFichier);
    if (fichier->OuvrirPartage({false, true, true}) != TypeResultatOuverture::Ouvert) return -2;
    // The formatter owns the file once it exists; ended at once, it goes (and closes the file)
    // with its last reference.
    auto* brut = Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, true, fichier.get(), true);
    // Released only after Creer returns, so the file is still deleted if creation throws.
    fichier.release();
    const IPtr<IFormatter> formatter(static_cast<IFormatter*>(brut));
    brut->Free();
    const QString suffixe = QFileInfo(nomFichier).suffix();
    return LireVersionFormatter(formatter.get(), suffixe.isEmpty() ? QString() : QLatin1Char('.') + suffixe,
                                versionFormat, version, classe);
  } catch (const std::exception&) {
    return -2;
  }
}

int TListeNetFormatterClass::LireVersionFormatter(IFormatter* formatter, const QString& extension,
                                                  int& versionFormat, TypeVersion& version,
                                                  const TClasseNetFormatter*& classe) {
  version = TypeVersion();
  classe = ClassePourFormatter(formatter, extension);
  if (classe == nullptr) return -1;
  QIODevice* flux = formatter->GetFlux();
  const qint64 position = flux != nullptr ? flux->pos() : 0;
  // Restores the position on every way out, exceptions included. Being declared before lecteur, it
  // acts after that reference is gone.
  struct TRetourPosition {
    QIODevice* Flux;
    qint64 Position;
    ~TRetourPosition() {
      if (Flux != nullptr) Flux->seek(Position);
    }
  } retour{flux, position};
  const IPtr<TNetFormatter> lecteur = classe->Creer(formatter);
  return lecteur->LireVersion(version, versionFormat);
}
