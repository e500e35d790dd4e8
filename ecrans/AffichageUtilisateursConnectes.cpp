/*
 * Keeps the rows of the connected-users page in display order and turns their fields into the
 * texts and bar width shown. LigneDepuisClient copies a connection record into a row, and Ajouter
 * sorts that row into place. Parent and child rows are linked only by IdentConnexionParent, which
 * Enfants and BasculerDeploiement compare with a row's ident. The text functions keep no state:
 * they work from the row and the few values passed in. Their tests go from special cases to
 * general ones, so their order matters.
 */
#include "ecrans/AffichageUtilisateursConnectes.h"

#include <arpa/inet.h>

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "communication/security/EnregistrementsConnexion.h"
#include "ecrans/ServicesApplicationEcrans.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/KrFormat.h"

namespace {

// The display order: TCP before UDP, then parent, ident, user kind and identity.
bool AvantAffichage(const TypeAffUtilisateurConnecte& a, const TypeAffUtilisateurConnecte& b) {
  // The minus sign puts the higher protocol value first. Comparing the parent before the ident
  // keeps a family together: (parent 5, ident 5), (5, 8), then (6, 6).
  return std::make_tuple(-static_cast<int>(a.Protocole), a.IdentConnexionParent, a.IdentConnexion,
                         a.GenreUtilisateur, a.StrIdentite) <
         std::make_tuple(-static_cast<int>(b.Protocole), b.IdentConnexionParent, b.IdentConnexion,
                         b.GenreUtilisateur, b.StrIdentite);
}

}  // namespace

void TAffichageListeUtilisateurConnecte::Vider() {
  FLignes.clear();
  ServeurEnModeExclusif = false;
}

void TAffichageListeUtilisateurConnecte::Ajouter(TypeAffUtilisateurConnecte ligne) {
  ligne.Affiche = true;
  ligne.Deploye = true;
  // The list is always sorted before the insertion, as the search requires. Rows that compare
  // equal keep their order of arrival, because upper_bound points past them.
  const auto position = std::upper_bound(FLignes.begin(), FLignes.end(), ligne, AvantAffichage);
  FLignes.insert(position, std::move(ligne));
}

// The pointers lead into FLignes itself, so they must not be kept across Vider or Ajouter.
std::vector<const TypeAffUtilisateurConnecte*> TAffichageListeUtilisateurConnecte::Affichees() const {
  std::vector<const TypeAffUtilisateurConnecte*> lignes;
  for (const auto& l : FLignes)
    if (l.Affiche) lignes.push_back(&l);
  return lignes;
}

int TAffichageListeUtilisateurConnecte::NombreAffiches() const { return static_cast<int>(Affichees().size()); }

const TypeAffUtilisateurConnecte* TAffichageListeUtilisateurConnecte::LigneAffichee(int position) const {
  const auto lignes = Affichees();
  // Positions count from 1: with three rows shown, 1 to 3 are valid, while 0 and 4 give null.
  if (position < 1 || position > static_cast<int>(lignes.size())) return nullptr;
  return lignes[static_cast<size_t>(position - 1)];
}

// Searches hidden rows too. If several rows carry the ident, the first in display order is
// returned.
const TypeAffUtilisateurConnecte* TAffichageListeUtilisateurConnecte::LigneParIdent(uint32_t ident) const {
  for (const auto& l : FLignes)
    if (l.IdentConnexion == ident) return &l;
  return nullptr;
}

std::vector<const TypeAffUtilisateurConnecte*> TAffichageListeUtilisateurConnecte::Enfants(
    const TypeAffUtilisateurConnecte& ligne) const {
  std::vector<const TypeAffUtilisateurConnecte*> enfants;
  if (!ligne.EstTcp()) return enfants;
  // Root rows are left out even when their parent ident matches, so a row is not listed as its own
  // child. Hidden children are included, so folding a relay does not change their number.
  for (const auto& l : FLignes)
    if (l.EstTcp() && l.IdentConnexionParent == ligne.IdentConnexion && !l.EstRacine()) enfants.push_back(&l);
  return enfants;
}

bool TAffichageListeUtilisateurConnecte::BasculerDeploiement(uint32_t ident) {
  auto relais = std::find_if(FLignes.begin(), FLignes.end(), [ident](const auto& l) { return l.IdentConnexion == ident; });
  // Only a TCP relay can be folded; for another row or an unknown ident the table stays untouched.
  if (relais == FLignes.end() || !relais->EstTcp() || relais->GenreClient != GP_Relais) return false;
  relais->Deploye = !relais->Deploye;
  // Children take the relay's new state instead of toggling their own, so they cannot get out of
  // step with it. The relay's own row stays visible.
  for (auto& l : FLignes)
    if (l.EstTcp() && l.IdentConnexionParent == ident && !l.EstRacine()) l.Affiche = relais->Deploye;
  return true;
}

QString PosteClient(const TypeClientIP& client) {
  QString poste = !client.Host.isEmpty()
                      ? client.Host + QStringLiteral(" : ") + QString::number(ntohs(client.Adresse.sin_port))
                      : TIPAddress::EnChaine(client.Adresse.sin_addr.s_addr) + QLatin1Char(':') +
                            QString::number(ntohs(client.Adresse.sin_port));
  if (client.IdentConnexion != client.IdentConnexionParent) {
    const auto deuxPoints = poste.indexOf(QLatin1Char(':'));
    if (deuxPoints >= 0) poste.truncate(deuxPoints);
  }
  return poste;
}

TypeAffUtilisateurConnecte LigneDepuisClient(const TypeClientIP& client, bool presence) {
  TypeAffUtilisateurConnecte ligne;
  ligne.IdentConnexion = static_cast<uint32_t>(client.IdentConnexion);
  ligne.IdentConnexionParent = static_cast<uint32_t>(client.IdentConnexionParent);
  ligne.Statut = client.Statut;
  ligne.GenreClient = client.GenreClient;
  ligne.Protocole = client.Proto;
  ligne.Poste = PosteClient(client);
  // A client that is only present stops here: the fields below keep the row's defaults.
  if (presence) {
    ligne.StrBase = QStringLiteral("-");
    ligne.StrIdentite = QStringLiteral("-");
    return ligne;
  }
  ligne.ModeExclusifVerrouille = client.ModeExclusifVerrouille;
  ligne.ModeExclusif = client.ModeExclusif;
  // The sizes are unsigned on the wire: kept within the row's signed range.
  ligne.TailleTotale = static_cast<int32_t>(std::min<uint32_t>(client.InfosEmissionFichier.Taille, INT32_MAX));
  ligne.TailleRecu = static_cast<int32_t>(std::min<uint32_t>(client.InfosEmissionFichier.NbRecu, INT32_MAX));
  ligne.HeureConnexion = client.HeureConnexion;
  ligne.GenreUtilisateur = client.GenreUtilisateur;
  ligne.GenreBaseDemandee = client.GenreBaseDemandee;
  ligne.StrBase = client.StrBaseDemandee;
  ligne.StrIdentite = client.StrIdentiteClient;
  return ligne;
}

QString IdentiteAffichee(const TypeAffUtilisateurConnecte& ligne) {
  if (ligne.GenreClient == GP_ServeurHttp) {
    return ServicesApplication::Nom() + QStringLiteral(".net");
  }
  if (ligne.GenreClient == GP_Relais) return LoadResString(UtilisateursConnectes_RS_Relais);
  return ligne.StrIdentite;
}

bool AvecBarreChargement(const TypeAffUtilisateurConnecte& ligne) {
  // The bar needs a granted status and disappears once the received size reaches the total. A
  // total of 0 never shows one.
  return ligne.EstTcp() && ligne.GenreClient != GP_ServeurHttp && ligne.GenreClient != GP_Relais &&
         ligne.Statut < DemandeModif && ligne.TailleRecu < ligne.TailleTotale;
}

int LargeurBarreChargement(int32_t recu, int32_t total, int largeur) {
  if (total <= 0 || largeur <= 0) return 0;
  // The product is computed in 64 bits: 50,000,000 received of 200,000,000 on a width of 200 gives
  // 10,000,000,000 before the division, beyond 32 bits, and then 50 pixels.
  const int64_t pixels = static_cast<int64_t>(std::max<int32_t>(recu, 0)) * largeur / total;
  // More received than announced still gives at most the full width.
  return static_cast<int>(std::clamp<int64_t>(pixels, 0, largeur));
}

QString TexteEtatConnexion(const TypeAffUtilisateurConnecte& ligne, bool serveurEnModeExclusif) {
  if (!ligne.EstTcp()) return LoadResString(UtilisateursConnectes_RS_ChoixBase);
  if (ligne.GenreClient == GP_ServeurHttp || ligne.GenreClient == GP_Relais)
    return LoadResString(UtilisateursConnectes_RS_Connecte);
  // Loading is tested before the modes, so a client still receiving its base shows that first,
  // whatever rights it has.
  if (AvecBarreChargement(ligne)) return LoadResString(UtilisateursConnectes_RS_ChargementBase);
  if (ligne.ModeExclusif) return LoadResString(UtilisateursConnectes_RS_ModeExclusif);
  // The row holding exclusive mode has already returned above. This concerns the others with a
  // modification right (status 0 or 1), which are shown as consulting while the mode lasts; a
  // status of 2 falls through to its usual text.
  if (serveurEnModeExclusif && ligne.Statut < AutoriseConsult)
    return LoadResString(UtilisateursConnectes_RS_ConsultationTemporaire);
  switch (ligne.Statut) {
    case AutoriseModif:
    case AutoriseModifRestreinte:
      return LoadResString(UtilisateursConnectes_RS_Modification);
    case AutoriseConsult:
      return LoadResString(UtilisateursConnectes_RS_Consultation);
    default:
      // Asked but not granted yet (the requests included).
      return LoadResString(UtilisateursConnectes_RS_ConnexionEnCours);
  }
}

QString TexteBase(const TypeAffUtilisateurConnecte& ligne) {
  if (!ligne.EstTcp() || ligne.GenreClient == GP_Relais) return QStringLiteral("-");
  // Tested before the kinds below, so a missing name is not wrapped in a year, archive or backup
  // text.
  if (ligne.StrBase.isEmpty()) return LoadResString(UtilisateursConnectes_RS_NonDisponible);
  switch (ligne.GenreBaseDemandee) {
    case GBD_BaseAnneePrecedente:
      return Format(LoadResString(UtilisateursConnectes_RS_Annee), {ligne.StrBase});
    case GBD_BaseArchive:
      return Format(LoadResString(UtilisateursConnectes_RS_Archive), {ligne.StrBase});
    case GBD_BaseSauvegarde:
      return Format(LoadResString(UtilisateursConnectes_RS_Sauvegarde), {ligne.StrBase});
    // A published base, or no particular kind, shows its bare name.
    default:
      return ligne.StrBase;
  }
}

QString TexteMode(const TypeAffUtilisateurConnecte& ligne) {
  if (!ligne.EstTcp() || ligne.GenreClient == GP_ServeurHttp || ligne.GenreClient == GP_Relais)
    return QStringLiteral("-");
  switch (ligne.GenreUtilisateur) {
    case 0:
      return LoadResString(UtilisateursConnectes_RS_Administratif);
    case 1:
      return LoadResString(UtilisateursConnectes_RS_Enseignant);
    case 2:
      return LoadResString(UtilisateursConnectes_RS_VieScolaire);
    default:
      return {};
  }
}

// The count of children matters only for a relay, whose text tells how many connections it
// carries; other rows show their identity.
QString TexteNomUtilisateur(const TypeAffUtilisateurConnecte& ligne, int nombreEnfants) {
  if (ligne.GenreClient == GP_Relais) {
    if (nombreEnfants <= 0) return LoadResString(UtilisateursConnectes_RS_RelaisAucune);
    if (nombreEnfants == 1) return LoadResString(UtilisateursConnectes_RS_RelaisUne);
    return Format(LoadResString(UtilisateursConnectes_RS_RelaisPlusieurs), {nombreEnfants});
  }
  const QString identite = IdentiteAffichee(ligne);
  return identite.isEmpty() ? LoadResString(UtilisateursConnectes_RS_NonDisponible) : identite;
}

QString TexteHeureDuree(TDateTime duree) {
  // The locale's time separator, taken from its short format ("HH:mm" -> ":").
  const QString format = QLocale().timeFormat(QLocale::ShortFormat);
  QString separateur = QStringLiteral(":");
  for (const QChar c : format)
    if (!c.isLetter() && !c.isSpace()) {
      separateur = c;
      break;
    }
  // Only the part of the day is kept: 2.5 days gives 0.5, which is 43,200 seconds and reads
  // 12:00:00.
  const double fraction = duree - std::floor(duree);
  int64_t secondes = std::llround(fraction * 86400.0);
  // Rounding can reach a full day, as with 0.999999 of a day (86,399.9 seconds). The cap then
  // shows 23:59:59 instead of 24:00:00.
  if (secondes >= 86400) secondes = 86399;
  const auto deux = [](int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  // For 3,725 seconds: 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "01:02:05" with a colon as
  // separator.
  return deux(secondes / 3600) + separateur + deux(secondes / 60 % 60) + separateur + deux(secondes % 60);
}

QString TexteDuree(const TypeAffUtilisateurConnecte& ligne, TDateTime maintenant) {
  // No connection time gives "-", whereas a connection not yet granted gives an empty text.
  if (ligne.HeureConnexion == 0) return QStringLiteral("-");
  if (ligne.Statut >= DemandeModif) return {};
  // A connection time in the future (a clock set back) reads as no time elapsed.
  const TDateTime duree = std::max(0.0, maintenant - ligne.HeureConnexion);
  // Rounded to the second first, so that 23:59:59.6 does not read "00:00:00" of the same day.
  const double secondes = std::round(duree * 86400.0);
  // A day and a half is 129,600 seconds, so 1 day. 23:59:59.6 was rounded to 86,400, so it becomes
  // 1 day followed by 00:00:00.
  const auto jours = static_cast<int64_t>(secondes / 86400.0);
  QString texte;
  if (jours >= 2)
    texte = Format(LoadResString(UtilisateursConnectes_RS_Jours), {static_cast<qlonglong>(jours)});
  else if (jours == 1)
    texte = Format(LoadResString(UtilisateursConnectes_RS_Jour), {1});
  // Whole days are subtracted in seconds and the rest is turned back into a fraction of a day, the
  // unit TexteHeureDuree expects. That rest is at most 86,399 seconds, so the cap there does not
  // alter it. Under one day, the time stands alone.
  return texte + TexteHeureDuree((secondes - static_cast<double>(jours) * 86400.0) / 86400.0);
}
