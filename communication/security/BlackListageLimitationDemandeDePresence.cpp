/*
 * Limits how often a presence signal is accepted and keeps a short record of the moments the limit
 * was hit. Each request is counted within the current clock second; too many of them start a
 * refusal period, whose start is stored in a table ordered by time and cut to a maximum size. Two
 * methods then render that table as plain text or HTML. The date and time helpers at the top write
 * the user's locale format for these texts and can read such text back into a TDateTime.
 */
#include "communication/security/BlackListageLimitationDemandeDePresence.h"

#include <QLocale>
#include <QRegularExpression>

#include "foundation/text/EchappementHtml.h"
#include "foundation/time/FormatsDate.h"
#include "foundation/time/Horloge.h"

QString TexteDateUtilisateur(TDateTime aDate) {
  return DateCourte(QDateTimeDepuisTDateTime(aDate).date());
}

namespace {
// The locale's long time format without its time zone.
QString FormatHeureUtilisateur() {
  // Removes a standalone run of "t" with the blanks before it, so "HH:mm:ss t" becomes "HH:mm:ss".
  // A QTime carries no zone, and writing and reading share this format.
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(zone);
  return format.trimmed();
}
}  // namespace

QString TexteHeureUtilisateur(TDateTime aDate) {
  return QLocale().toString(QDateTimeDepuisTDateTime(aDate).time(), FormatHeureUtilisateur());
}

// Returns false and leaves aHeure untouched when the text does not match the format.
bool LireHeureUtilisateur(const QString& aTexte, TDateTime& aHeure) {
  const QTime heure = QLocale().toTime(aTexte.trimmed(), FormatHeureUtilisateur());
  if (!heure.isValid()) return false;
  // A TDateTime holds the time as a fraction of a day: 06:00 is 21600000 ms, which gives 0.25.
  aHeure = static_cast<double>(heure.msecsSinceStartOfDay()) / 86400000.0;
  return true;
}

bool LireDateHeureUtilisateur(const QString& aTexte, TDateTime& aDateHeure) {
  // The date is cut at a blank: the first one after which both parts read (a time format may
  // hold blanks of its own).
  const QString texte = aTexte.trimmed();
  for (qsizetype blanc = texte.indexOf(u' '); blanc > 0; blanc = texte.indexOf(u' ', blanc + 1)) {
    QDate date = LireDateCourte(texte.left(blanc));
    // A two-digit year reads in the 1900s: it is taken in the century window of the next 50
    // years around today.
    if (date.isValid() && !QLocale().dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy")))
      while (date.year() < Maintenant().date().year() - 50) date = date.addYears(100);
    TDateTime heure = 0;
    if (!date.isValid() || !LireHeureUtilisateur(texte.mid(blanc + 1), heure)) continue;
    // Day zero of a TDateTime is 30 December 1899, so 1 January 1900 at 06:00 gives 2.25.
    aDateHeure = static_cast<double>(QDate(1899, 12, 30).daysTo(date)) + heure;
    return true;
  }
  return false;
}

TXiEvenementLimitationDemandeDePresence::TXiEvenementLimitationDemandeDePresence() {
  IndexHeure = CreerIndexComparaison(
      true,
      [](void*, const TypeEvenementLimitationDemandeDePresence& a,
         const TypeEvenementLimitationDemandeDePresence& b, int) {
        // The reversed comparison puts the most recent event first, so the last rank is the
        // oldest.
        return a.HeureEvenement > b.HeureEvenement ? -1 : (a.HeureEvenement < b.HeureEvenement ? 1 : 0);
      },
      nullptr);
}

TClassLimitationDemandeDePresence::TClassLimitationDemandeDePresence()
    : FDateSortieLimitationSignalerPresence(MaintenantDateTime()),
      FTableEvenementLimitationDemandeDePresence(std::make_unique<TXiEvenementLimitationDemandeDePresence>()) {}

// With a maximum of 3, the first call of a second resets the count, the next three raise it to 3,
// and the fifth starts the limitation but is still accepted; refusals begin with the following
// call.
bool TClassLimitationDemandeDePresence::AutoriserSignalerPresence() {
  const QDateTime maintenant = Maintenant();
  if (FSignalerPresenceEnLimitation) {
    const int64_t ecoule =
        QDateTimeDepuisTDateTime(FDateSortieLimitationSignalerPresence).msecsTo(maintenant) / 1000;
    // A clock set back before the limitation began ends it rather than prolonging it.
    if (ecoule >= 0 && ecoule <= static_cast<int64_t>(FDelaiLimitationPourLesDemandesDePresenceEnSecondes))
      return false;
    FSignalerPresenceEnLimitation = false;
    FSecondeCourantePourSignalerPresence = 0;
    FNombreSignalerPresenceDansSecondeCourante = 0;
    return true;
  }
  const auto seconde = static_cast<uint16_t>(maintenant.time().second());
  if (seconde != FSecondeCourantePourSignalerPresence) {
    FNombreSignalerPresenceDansSecondeCourante = 0;
    FSecondeCourantePourSignalerPresence = seconde;
    return true;
  }
  ++FNombreSignalerPresenceDansSecondeCourante;
  if (FNombreSignalerPresenceDansSecondeCourante <= FNombreSignalerPresenceParSecondeMaximum) return true;

  FSignalerPresenceEnLimitation = true;
  // This is the moment the limitation starts; the elapsed time above is measured from it.
  FDateSortieLimitationSignalerPresence = TDateTimeDepuisQDateTime(maintenant);
  TXiEvenementLimitationDemandeDePresence& t = *FTableEvenementLimitationDemandeDePresence;
  TypeEvenementLimitationDemandeDePresence e;
  e.HeureEvenement = FDateSortieLimitationSignalerPresence;
  // An event already recorded at the same time is not added twice.
  if (t.IndexHeure->ChercherNumero(e) == 0) (void)t.CreerArticle(e);
  while (t.NbArticles() > NombreEvenementsMaximum) {
    const uint32_t plusAncien = t.IndexHeure->NumeroDeRang(static_cast<int>(t.NbArticles()));
    // Stops when nothing can be removed, as the count would no longer fall and the loop would not
    // end.
    if (plusAncien == 0 || !t.SupprimerArticle(plusAncien)) break;
  }
  return true;
}

void TClassLimitationDemandeDePresence::ProduireChainePourAffichageEvenementLimitationDemandeDePresence(
    QString& aChaine) {
  aChaine.clear();
  for (auto it = FTableEvenementLimitationDemandeDePresence->IndexHeure->Iterateur(); it.Suivant();) {
    const TDateTime heure = it.Courant().HeureEvenement;
    aChaine += TexteDateUtilisateur(heure) + u' ' + TexteHeureUtilisateur(heure) + u';';
  }
}

void TClassLimitationDemandeDePresence::ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence(
    QString& aChaine) {
  aChaine.clear();
  // With no event the text stays empty, without even the table's title.
  if (FTableEvenementLimitationDemandeDePresence->NbArticles() == 0) return;
  aChaine = QStringLiteral("<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>") +
            QStringLiteral("<TR><TD COLSPAN=2 class=titreborddroit>") +
            EchapperHtml(LoadResString(BlackListageLimitationDemandeDePresence_RS_TitreSaturation)) +
            QStringLiteral("</TD></TR>");
  for (auto it = FTableEvenementLimitationDemandeDePresence->IndexHeure->Iterateur(); it.Suivant();) {
    const TDateTime heure = it.Courant().HeureEvenement;
    aChaine += QStringLiteral("<TR><TD class=contenubordgauche >") + EchapperHtml(TexteDateUtilisateur(heure)) +
               QStringLiteral("</TD><TD class=contenuborddroit>") + EchapperHtml(TexteHeureUtilisateur(heure)) +
               QStringLiteral("</TD></TR>");
  }
  aChaine += QStringLiteral("</TABLE><BR>");
}
