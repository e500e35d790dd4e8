/*
 * Keeps the application's per-user settings: session and client values, recently used bases and
 * window placements, plus the calculation of default window positions. One process-wide state
 * holds the registry object and the root path under which the keys are built. InitialiserRegistre
 * must run first; until then, and after FinaliserRegistre, reads give empty texts and writes do
 * nothing. PositionParDefaut is independent of that state and works from its arguments alone.
 */
#include "foundation/registry/Registre.h"

#include <algorithm>
#include <memory>

#include "foundation/registry/ObjRegistre.h"
#include "foundation/kernel/ObjetInterfacable.h"

namespace {

constexpr int NombreMaxBases = 20;

// `Registre` being non-null is what marks the state as initialised. `Racine` ends with a
// backslash, so key names are appended to it directly.
struct TEtatRegistre {
  std::unique_ptr<ObjRegistre::TRegistre> Registre;
  QString Racine;
  int NombreBases = 0;
  bool FinalisationInscrite = false;
};

TEtatRegistre& EtatDuRegistre() {
  static TEtatRegistre etat;
  return etat;
}

QString CleSession() { return EtatDuRegistre().Racine + QStringLiteral("Session"); }
QString CleClient() { return EtatDuRegistre().Racine + QStringLiteral("Client"); }

// The write result is dropped, so callers of the session and client writers get no sign of a
// failure.
void Ecrire(const QString& cle, const QString& nom, const QString& texte) {
  if (EtatDuRegistre().Registre) EtatDuRegistre().Registre->EcrireUserClef(cle, nom, texte);
}

QString Lire(const QString& cle, const QString& nom) {
  QString r;
  if (EtatDuRegistre().Registre) EtatDuRegistre().Registre->LireUserClef(cle, nom, r);
  return r;
}

QString NomBase(int position) { return QStringLiteral("Base ") + QString::number(position); }

// Each element adds one level: {"A", "B"} gives the root followed by "Windows\A\B", and an empty
// list gives "Windows" itself.
QString CleFenetres(const QStringList& sousChemin) {
  QString cle = EtatDuRegistre().Racine + QStringLiteral("Windows");
  for (const QString& s : sousChemin) cle += QLatin1Char('\\') + s;
  return cle;
}

}  // namespace

// The registry object and the root must both be set before the session value is read, since that
// read uses them.
void InitialiserRegistre(const TypeVersion& version, int maximumBases) {
  TEtatRegistre& e = EtatDuRegistre();
  e.Registre = std::make_unique<ObjRegistre::TRegistre>();
  e.Racine = QStringLiteral("Software\\Corvane\\") + version.NomApplication + QLatin1Char('\\') +
             TypeVersion::EnChaine(TypeVersion::Tronquer(version, 2)) + QLatin1Char('\\');
  // The flag keeps repeated initialisations from registering the finalisation twice;
  // FinaliserRegistre resets it so that a later initialisation registers again.
  if (!e.FinalisationInscrite) {
    e.FinalisationInscrite = true;
    TClasseNonInstanciable::InscrireFinalisation(&FinaliserRegistre);
  }
  bool ok = false;
  const int n = LireValeurSession(QStringLiteral("NombreBasesMemorisees")).toInt(&ok);
  if (ok) {
    e.NombreBases = n;
  } else {
    // Reached when the stored count is missing or not a number. Half the maximum is taken by
    // integer division, so 9 gives 4, and is saved for the next start.
    e.NombreBases = maximumBases / 2;
    EcrireValeurSession(QStringLiteral("NombreBasesMemorisees"), QString::number(e.NombreBases));
  }
}

void FinaliserRegistre() {
  TEtatRegistre& e = EtatDuRegistre();
  e.Registre.reset();
  e.Racine.clear();
  e.NombreBases = 0;
  e.FinalisationInscrite = false;
}

bool RegistreInitialise() { return EtatDuRegistre().Registre != nullptr; }
QString RacineRegistreApplication() { return EtatDuRegistre().Racine; }
int NombreBasesMemorisees() { return EtatDuRegistre().NombreBases; }

void EcrireValeurSession(const QString& nom, const QString& texte) { Ecrire(CleSession(), nom, texte); }
QString LireValeurSession(const QString& nom) { return Lire(CleSession(), nom); }
void EcrireValeurClient(const QString& nom, const QString& texte) { Ecrire(CleClient(), nom, texte); }
QString LireValeurClient(const QString& nom) { return Lire(CleClient(), nom); }

// Puts the name in slot 1 and moves earlier entries down by one. With A and B stored and N added,
// the loop writes A to slot 2 and B to slot 3, stops because slot 3 was empty, then N goes into
// slot 1. It also stops at an entry for which ComparerChainesSansCasse returns false, leaving
// later slots unchanged. When all 20 slots are shifted, the last entry drops out.
void MemoriserBase(const QString& nomFichierBase) {
  if (!RegistreInitialise()) return;
  QString precedente;
  for (int position = 1; position <= NombreMaxBases; ++position) {
    // The slot must be read before the next line overwrites it, or the entry to move down would be
    // lost.
    const QString courante = LireValeurSession(NomBase(position));
    if (position > 1) EcrireValeurSession(NomBase(position), precedente);
    int comparaison = 0;
    if (courante.isEmpty() || !ComparerChainesSansCasse(courante, nomFichierBase, comparaison)) break;
    precedente = courante;
  }
  EcrireValeurSession(NomBase(1), nomFichierBase);
}

QString LireBase(int position) {
  if (position < 1 || position > NombreMaxBases) return {};
  return LireValeurSession(NomBase(position));
}

// The text is the maximised flag, then top, left, bottom and right: "0;100;200;700;1000" is a
// normal window 800 wide and 600 high. RestaurerPlacementFenetre depends on this order.
bool SauverPlacementFenetre(const QString& nomClasse, const TPlacementFenetre& p,
                            const QStringList& sousChemin, const QString& suffixe) {
  if (!RegistreInitialise()) return false;
  const QString texte = QStringLiteral("%1;%2;%3;%4;%5")
                            .arg(p.Maximisee ? 1 : 0)
                            .arg(p.Haut)
                            .arg(p.Gauche)
                            .arg(p.Bas)
                            .arg(p.Droite);
  return EtatDuRegistre().Registre->EcrireUserClef(CleFenetres(sousChemin), nomClasse + suffixe, texte);
}

std::optional<TPlacementFenetre> RestaurerPlacementFenetre(const QString& nomClasse,
                                                           const QStringList& sousChemin,
                                                           const QString& suffixe, const QRect& bureau) {
  const QString texte = Lire(CleFenetres(sousChemin), nomClasse + suffixe);
  const QStringList parties = texte.split(QLatin1Char(';'));
  // An absent value, or an uninitialised registry, gives an empty text, which splits into one part
  // and is rejected here.
  if (parties.size() != 5) return std::nullopt;
  int v[5];
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    v[i] = parties[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  const TPlacementFenetre p{v[0] != 0, v[1], v[2], v[3], v[4]};
  // QRect's right and bottom are inclusive; the placement's are excluded.
  const bool dansLeBureau = p.Gauche <= p.Droite && p.Haut <= p.Bas && p.Gauche >= bureau.left() &&
                            p.Haut >= bureau.top() && p.Droite <= bureau.right() + 1 &&
                            p.Bas <= bureau.bottom() + 1;
  // A desktop 1920 wide starting at 0 has right() equal to 1919, so a right edge of 1920 is
  // accepted and 1921 refused. A maximised placement is kept even when its rectangle lies outside
  // the desktop.
  if (!p.Maximisee && !dansLeBureau) return std::nullopt;
  return p;
}

std::optional<QPoint> PositionParDefaut(TypePositionFenetre position, const QSize& taille, const QSize& ecran,
                                        const QRect& bureau, const std::optional<QRect>& reference) {
  // Centres on the whole screen but never starts left of or above the desktop area: a window 2000
  // wide on a 1920 screen gives -40, raised to 0 when the desktop starts at 0.
  const auto centreEcran = [&] {
    return QPoint(std::max((ecran.width() - taille.width()) / 2, bureau.left()),
                  std::max((ecran.height() - taille.height()) / 2, bureau.top()));
  };
  switch (position) {
    case poDesigned:
      return std::nullopt;
    case poDefault:
    case poDefaultPosOnly:
    case poDefaultSizeOnly:
      return QPoint(0, 0);
    case poScreenCenter:
      return centreEcran();
    case poDesktopCenter:
      return QPoint((bureau.width() - taille.width()) / 2, (bureau.height() - taille.height()) / 2);
    case poMainFormCenter:
    case poOwnerFormCenter:
      // Without a reference window the screen centre is used. Otherwise a reference at left 100,
      // 800 wide, places a 400-wide window at 100 + 200 = 300, subject to the same left and top
      // limits.
      if (!reference) return centreEcran();
      return QPoint(std::max(reference->left() + (reference->width() - taille.width()) / 2, bureau.left()),
                    std::max(reference->top() + (reference->height() - taille.height()) / 2, bureau.top()));
  }
  return std::nullopt;
}
