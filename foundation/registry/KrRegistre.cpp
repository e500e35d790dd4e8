/*
 * Reads and writes string, integer and list values under the machine and user roots, reporting
 * failures through an error flag and message kept in the object. The public methods pick a root
 * and a path, then delegate to a few private ones that clear the error, open or create the key,
 * and do the transfer. Because each of these starts by clearing the error, WasError describes the
 * last root access only, which matters after a combined operation that visits both roots. Private
 * reads leave the caller's variable untouched on failure, and the default values are built on
 * that.
 */
#include "foundation/registry/KrRegistre.h"

#include <cerrno>
#include <limits>

#include "foundation/text/KrFormat.h"
#include "platform/RegistreIni.h"

namespace KrRegistre {

namespace {
constexpr TRacineRegistre Machine = TRacineRegistre::Machine;
constexpr TRacineRegistre User = TRacineRegistre::Utilisateur;

// A registry integer is a 32-bit value: a decimal text from -2^31 to 2^32 - 1.
bool ConvertirEntier(const QString& texte, int32_t& valeur) {
  bool ok = false;
  const qlonglong v = texte.trimmed().toLongLong(&ok);
  // The test runs on the 64-bit value, before any narrowing. A refusal leaves `valeur` as it was,
  // so a default already stored there survives.
  if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max())
    return false;
  // The upper half of the unsigned range wraps to negative numbers: 4294967295 gives -1 and
  // 2147483648 gives -2147483648, while a text of "-1" stays -1.
  valeur = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}
}  // namespace

void TRegistre::EffacerErreur() {
  FWasError = false;
  FErrorMessage.clear();
}

void TRegistre::Erreur(const QString& message) {
  FWasError = true;
  FErrorMessage = message;
}

// Zero is success; any other code goes into the message as its error number. Callers return at
// once on false, since the error is already recorded.
bool TRegistre::Ouvrir(const TRegistreIni& registre, const QString& path) {
  const int c = registre.OuvrirCle(path);
  if (c != 0) Erreur(Format(LoadResString(KrRegistre_RS_EchecOuverture), {path, c}));
  return c == 0;
}

bool TRegistre::Creer(const TRegistreIni& registre, const QString& path) {
  const int c = registre.CreerCle(path);
  if (c != 0) Erreur(Format(LoadResString(KrRegistre_RS_EchecCreation), {path, c}));
  return c == 0;
}

// Reads into a local text and copies it to `resultat` only once every check has passed, so a
// default placed there by the caller survives a failure.
bool TRegistre::LireChaine(TRacineRegistre racine, const QString& path, const QString& nom,
                           QString& resultat) {
  EffacerErreur();
  const TRegistreIni registre(racine);
  if (!Ouvrir(registre, path)) return false;
  QString valeur;
  int c = registre.LireChaine(path, nom, valeur);
  // A value that is too long is turned into an error code so that it follows the same path as a
  // failed read: 255 characters pass, 256 are refused.
  if (c == 0 && valeur.size() > LongueurMaxChaine) c = EOVERFLOW;
  if (c != 0) {
    Erreur(Format(LoadResString(KrRegistre_RS_LectureChaine), {path, nom, c}));
    return false;
  }
  resultat = valeur;
  return true;
}

bool TRegistre::LireEntier(TRacineRegistre racine, const QString& nom, int32_t& resultat) {
  EffacerErreur();
  const TRegistreIni registre(racine);
  if (!Ouvrir(registre, FPath)) return false;
  QString texte;
  // An absent value and a text that is not a 32-bit integer give the same "not found" error. The
  // order matters: the conversion runs only on a text that was really read.
  if (registre.LireChaine(FPath, nom, texte) != 0 || !ConvertirEntier(texte, resultat)) {
    Erreur(Format(LoadResString(KrRegistre_RS_CleIntrouvable), {nom, FPath}));
    return false;
  }
  return true;
}

bool TRegistre::LireListe(TRacineRegistre racine, const QString& nom, QStringList& liste) {
  EffacerErreur();
  const TRegistreIni registre(racine);
  if (!Ouvrir(registre, FPath)) return false;
  QStringList valeur;
  if (const int c = registre.LireListe(FPath, nom, valeur)) {
    Erreur(Format(LoadResString(KrRegistre_RS_LectureMultiChaines),
                  {FPath, nom, c, TRegistreIni::TexteErreur(c)}));
    return false;
  }
  // The list is emptied only after a successful read, so on failure it keeps what the caller had
  // in it. Dropping empty items means the result can be shorter than the stored list.
  liste.clear();
  for (const QString& s : valeur)
    if (!s.isEmpty()) liste.append(s);
  return true;
}

// Unlike a read, a write creates the key instead of requiring it to exist. The length is tested
// after that creation, and a text of more than 255 characters is never passed on to be written.
bool TRegistre::EcrireChaine(TRacineRegistre racine, const QString& path, const QString& nom,
                             const QString& texte) {
  EffacerErreur();
  const TRegistreIni registre(racine);
  if (!Creer(registre, path)) return false;
  if (texte.size() > LongueurMaxChaine || registre.EcrireChaine(path, nom, texte) != 0) {
    Erreur(Format(LoadResString(KrRegistre_RS_EchecEcriture), {path, nom}));
    return false;
  }
  return true;
}

// No length limit is applied to the items here, unlike EcrireChaine.
bool TRegistre::EcrireListe(TRacineRegistre racine, const QString& nom, const QStringList& liste) {
  EffacerErreur();
  const TRegistreIni registre(racine);
  if (!Creer(registre, FPath)) return false;
  if (registre.EcrireListe(FPath, nom, liste) != 0) {
    Erreur(Format(LoadResString(KrRegistre_RS_EchecEcriture), {FPath, nom}));
    return false;
  }
  return true;
}

// Opens the parent before deleting, so a missing parent is reported without attempting the
// deletion. Both failures share the opening message, which names the parent and not the sub-key.
// With parent "A\B" and `clef` "C", the key deleted is "A\B\C".
bool TRegistre::Detruire(TRacineRegistre racine, const QString& clef, const QString& path) {
  EffacerErreur();
  const QString parent = path.isEmpty() ? FPath : path;
  const TRegistreIni registre(racine);
  int c = registre.OuvrirCle(parent);
  if (c == 0) c = registre.DetruireCle(parent + QLatin1Char('\\') + clef);
  if (c != 0) {
    Erreur(Format(LoadResString(KrRegistre_RS_EchecOuverture), {parent, c}));
    return false;
  }
  return true;
}

// The view argument is unnamed because it has no effect, here and in the methods below that take
// one.
bool TRegistre::LireMachineClef(const QString& path, const QString& nom, QString& resultat,
                                TypeRegistreAlternatif) {
  resultat.clear();
  return LireChaine(Machine, path, nom, resultat);
}
bool TRegistre::LireUserClef(const QString& path, const QString& nom, QString& resultat,
                             TypeRegistreAlternatif) {
  resultat.clear();
  return LireChaine(User, path, nom, resultat);
}
bool TRegistre::LireMachineClefStr(const QString& nom, const QString& defaut, QString& resultat,
                                   TypeRegistreAlternatif) {
  // The default goes in first and LireChaine replaces it only on success, so the caller has a
  // usable text even when the return is false.
  resultat = defaut;
  return LireChaine(Machine, FPath, nom, resultat);
}
bool TRegistre::LireUserClefStr(const QString& nom, const QString& defaut, QString& resultat,
                                TypeRegistreAlternatif) {
  resultat = defaut;
  return LireChaine(User, FPath, nom, resultat);
}
// The return value alone cannot tell a stored number equal to the default from a failed read;
// WasError can.
int32_t TRegistre::LireMachineClefInt(const QString& nom, int32_t defaut, TypeRegistreAlternatif) {
  int32_t v = defaut;
  return LireEntier(Machine, nom, v) ? v : defaut;
}
int32_t TRegistre::LireUserClefInt(const QString& nom, int32_t defaut, TypeRegistreAlternatif) {
  int32_t v = defaut;
  return LireEntier(User, nom, v) ? v : defaut;
}
// Returns the caller's own list, not a copy. The success flag is dropped, so WasError is the way
// to detect a failure, after which the list still has its earlier content.
QStringList& TRegistre::LireMachineClefMultiStr(const QString& nom, QStringList& liste,
                                                TypeRegistreAlternatif) {
  LireListe(Machine, nom, liste);
  return liste;
}
QStringList& TRegistre::LireUserClefMultiStr(const QString& nom, QStringList& liste, TypeRegistreAlternatif) {
  LireListe(User, nom, liste);
  return liste;
}

bool TRegistre::EcrireMachineClef(const QString& path, const QString& nom, const QString& texte,
                                  TypeRegistreAlternatif) {
  return EcrireChaine(Machine, path, nom, texte);
}
bool TRegistre::EcrireUserClef(const QString& path, const QString& nom, const QString& texte,
                               TypeRegistreAlternatif) {
  return EcrireChaine(User, path, nom, texte);
}
bool TRegistre::EcrireMachineClefStr(const QString& nom, const QString& texte, TypeRegistreAlternatif) {
  return EcrireChaine(Machine, FPath, nom, texte);
}
bool TRegistre::EcrireUserClefStr(const QString& nom, const QString& texte, TypeRegistreAlternatif) {
  return EcrireChaine(User, FPath, nom, texte);
}
// Integers are stored as decimal text, the form ConvertirEntier reads back; negative values keep
// their sign.
bool TRegistre::EcrireMachineClefInt(const QString& nom, int32_t valeur, TypeRegistreAlternatif) {
  return EcrireChaine(Machine, FPath, nom, QString::number(valeur));
}
bool TRegistre::EcrireUserClefInt(const QString& nom, int32_t valeur, TypeRegistreAlternatif) {
  return EcrireChaine(User, FPath, nom, QString::number(valeur));
}
bool TRegistre::EcrireMachineClefMultiStr(const QString& nom, const QStringList& liste,
                                          TypeRegistreAlternatif) {
  return EcrireListe(Machine, nom, liste);
}
bool TRegistre::EcrireUserClefMultiStr(const QString& nom, const QStringList& liste, TypeRegistreAlternatif) {
  return EcrireListe(User, nom, liste);
}
bool TRegistre::DetruireMachineClef(const QString& clef, const QString& path, TypeRegistreAlternatif) {
  return Detruire(Machine, clef, path);
}
bool TRegistre::DetruireUserClef(const QString& clef, const QString& path, TypeRegistreAlternatif) {
  return Detruire(User, clef, path);
}

// The first root read replaces the default and the second, if it succeeds, replaces both. With
// default "d", machine "a" and user "b", OLC_MachineUser gives "b", then "a" if the user value is
// missing, and "d" if both are. True means that the order was known, not that a value was found.
bool TRegistre::LireClefsStr(const QString& nom, const QString& defaut, QString& resultat,
                             TypeOrdreLectureClefs ordre) {
  resultat = defaut;
  QString v;
  switch (ordre) {
    case OLC_MachineUser:
      LireChaine(Machine, FPath, nom, resultat);
      if (LireChaine(User, FPath, nom, v)) resultat = v;
      return true;
    case OLC_UserMachine:
      LireChaine(User, FPath, nom, resultat);
      if (LireChaine(Machine, FPath, nom, v)) resultat = v;
      return true;
  }
  return false;
}

// The first read may write straight into `resultat` because a failed LireEntier leaves the default
// there. An unknown order returns the default without reading anything.
int32_t TRegistre::LireClefsInt(const QString& nom, int32_t defaut, TypeOrdreLectureClefs ordre) {
  int32_t resultat = defaut;
  int32_t v = 0;
  switch (ordre) {
    case OLC_MachineUser:
      LireEntier(Machine, nom, resultat);
      if (LireEntier(User, nom, v)) resultat = v;
      break;
    case OLC_UserMachine:
      LireEntier(User, nom, resultat);
      if (LireEntier(Machine, nom, v)) resultat = v;
      break;
  }
  return resultat;
}

// The roots are not merged: a successful second read replaces the whole list, even with an empty
// one. The explicit clear is needed because LireListe leaves the list alone on failure.
bool TRegistre::LireClefsMultiStr(const QString& nom, QStringList& liste, TypeOrdreLectureClefs ordre) {
  QStringList v;
  switch (ordre) {
    case OLC_MachineUser:
      liste.clear();
      LireListe(Machine, nom, liste);
      if (LireListe(User, nom, v)) liste = v;
      return true;
    case OLC_UserMachine:
      liste.clear();
      LireListe(User, nom, liste);
      if (LireListe(Machine, nom, v)) liste = v;
      return true;
  }
  return false;
}

bool TRegistre::EcrireClefsStr(const QString& nom, const QString& texte) {
  // The user result is stored first and the machine write stands on the left of &&, so both writes
  // are attempted even if the first fails. The other combined writes and the deletion below use
  // the same order.
  const bool u = EcrireUserClefStr(nom, texte);
  return EcrireMachineClefStr(nom, texte) && u;
}
bool TRegistre::EcrireClefsInt(const QString& nom, int32_t valeur) {
  const bool u = EcrireUserClefInt(nom, valeur);
  return EcrireMachineClefInt(nom, valeur) && u;
}
bool TRegistre::EcrireClefsMultiStr(const QString& nom, const QStringList& liste) {
  const bool u = EcrireUserClefMultiStr(nom, liste);
  return EcrireMachineClefMultiStr(nom, liste) && u;
}
// Nothing is undone when only one root succeeds: the result is false, yet the other sub-key is
// gone.
bool TRegistre::DetruireClefs(const QString& clef) {
  const bool u = DetruireUserClef(clef);
  return DetruireMachineClef(clef) && u;
}

}  // namespace KrRegistre
