/*
 * Keeps an event journal as an HTML page to which each entry is appended as one script call.
 * AjouterEvenement filters by category and level, then PreparerFichier makes sure the page exists,
 * Ouvrir opens it, Tourner moves it aside when it is too big, and EcrireLigne appends the text
 * built by Ligne. All of them share FFichier, which is reset whenever the path may designate
 * another file. Afficher shows a private copy, and the destructor deletes these copies. Several
 * processes may write to the same journal.
 */
#include "foundation/journal/JournalEvenementsHTML.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "foundation/application/ContexteApplication.h"
#include "foundation/journal/PageJournalHTML_p.h"
#include "foundation/time/Horloge.h"
#include "platform/OuvertureDocument.h"
#include "platform/ProprietesFichier.h"

KR_RESOURCESTRING(JournalEvenementsHTML_RS_TailleMaxAtteinte, "Taille maximale atteinte");
KR_RESOURCESTRING(JournalEvenementsHTML_RS_SauvegardeDansFichier, "Sauvegarde dans le fichier : ");

namespace {

bool EcrireModele(const QString& chemin) {
  QFile f(chemin);
  // NewOnly fails if the file has appeared meanwhile, so a page already begun is not overwritten,
  // and its existence counts as success.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return f.exists();  // another writer made it
  const QByteArray page = ModelePageJournalHTML();
  return f.write(page) == page.size();
}

}  // namespace

TJournalEvenementsHTML::TJournalEvenementsHTML(const QString& dossier, const QString& sousDossier,
                                               const QString& nomFichier)
    : TObjetInterfacable(true),
      FDossierTemporaire(QDir::tempPath()) {
  const QString base = dossier.isEmpty() ? RepertoireDonneesUtilisateurApplication() : dossier;
  const QString sous = sousDossier.isEmpty() ? QStringLiteral("JournalEvenements") : sousDossier;
  // absoluteFilePath leaves an absolute sub-folder as it is, so base then plays no part.
  FDossier = QDir::cleanPath(QDir(base).absoluteFilePath(sous));
  if (!nomFichier.isEmpty()) FNomFichier = nomFichier;
  DeclarerCategorie(CategorieJournalInterne, CategorieJournalInterne, CategorieJournalInterne, true, 1, 1);
}

TJournalEvenementsHTML::~TJournalEvenementsHTML() {
  FFichier.reset();
  for (const QString& d : FCopiesAffichees) QDir(d).removeRecursively();
}

QString TJournalEvenementsHTML::Echapper(const QString& texte) {
  QString r;
  r.reserve(texte.size() + 16);
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const char16_t c = texte[i].unicode();
    switch (c) {
      case u'\\':
        r += QLatin1String("\\\\");
        break;
      case u'\r':
        // A CR LF pair becomes a single \n: i moves onto the LF, and the next statement tests the
        // character now at i. After a lone CR, i has not moved and the result is \r.
        if (i + 1 < texte.size() && texte[i + 1] == u'\n') ++i;
        r += texte[i] == u'\n' ? QLatin1String("\\n") : QLatin1String("\\r");
        break;
      case u'\n':
        r += QLatin1String("\\n");
        break;
      case u'\t':
        r += QLatin1String("\\t");
        break;
      case u'"':
        r += QLatin1String("\\\"");
        break;
      case u'\'':
        r += QLatin1String("\\'");
        break;
      default:
        // "<" and ">" (so no "</SCRIPT>"), the other control characters, and the two line
        // separators JavaScript ends a line at.
        if (c < 0x20 || c == 0x7F || c == u'<' || c == u'>' || c == 0x2028 || c == 0x2029) {
          static const char Hex[] = "0123456789ABCDEF";
          r += QLatin1String("\\u");
          for (int decalage = 12; decalage >= 0; decalage -= 4) r += QLatin1Char(Hex[(c >> decalage) & 0xF]);
        } else {
          r += QChar(c);
        }
    }
  }
  return r;
}

QString TJournalEvenementsHTML::GetNomFichier() { return FDossier + u'/' + FNomFichier + FExtension; }

QIODevice* TJournalEvenementsHTML::GetFlux() {
  return FFichier && FFichier->isOpen() ? FFichier.get() : nullptr;
}

void TJournalEvenementsHTML::DeclarerCategorie(const QString& ident, const QString& nom,
                                               const QString& description, bool obligatoire, int niveauMax,
                                               int niveau) {
  TCategorie c;
  c.FIdent = ident;
  c.FNom = nom;
  c.FDescription = description;
  c.FObligatoire = obligatoire;
  c.FNiveauActivationMax = niveauMax;
  c.FNiveauActivation = niveau;
  FCategories.insert(ident, c);
}

bool TJournalEvenementsHTML::SetNiveauActivation(const QString& categorie, int niveau) {
  const auto it = FCategories.find(categorie);
  if (it == FCategories.end()) return false;
  it->FNiveauActivation = niveau;
  return true;
}

// Must run before Ouvrir, whose open call would itself create a missing file, but without the page
// that has to precede the entries.
bool TJournalEvenementsHTML::PreparerFichier() {
  if (!QDir().mkpath(FDossier)) return false;
  const QString chemin = GetNomFichier();
  // A file rotated or removed by another writer: leave it to them and use the new one.
  if (FFichier && !DescripteurDesigneChemin(FFichier->handle(), chemin)) FFichier.reset();
  if (QFileInfo::exists(chemin)) return true;
  // Ouvrir keeps a handle it already has, so the old one must go for the new page to be opened.
  FFichier.reset();
  return EcrireModele(chemin);
}

bool TJournalEvenementsHTML::Ouvrir() {
  if (FFichier) return true;
  auto f = std::make_unique<QFile>(GetNomFichier());
  // Append sends each write to the current end of the file, even when another process has added
  // lines since.
  if (!f->open(QIODevice::ReadWrite | QIODevice::Append)) return false;
  FFichier = std::move(f);
  return true;
}

void TJournalEvenementsHTML::EcrireLigne(const QString& ligne) {
  // Tourner can leave no open file when the new page cannot be made; the line is then dropped.
  if (!FFichier) return;
  const QByteArray octets = (ligne + QLatin1String("\r\n")).toUtf8();
  FFichier->write(octets);  // one write: appends of several writers do not mix
  FFichier->flush();
}

QString TJournalEvenementsHTML::Ligne(const QString& nomCategorie, const QString& genre, const QString& titre,
                                      const QString& detail, const QDateTime& instant) const {
  const QTime h = instant.time();
  const QString heure = h.toString(QStringLiteral("hh:mm:ss:zzz"));
  const QString valeurs[] = {
      QString::number(QCoreApplication::applicationPid()),   nomCategorie, genre, titre, detail,
      instant.date().toString(QStringLiteral("dd/MM/yyyy")), heure};
  QString r = QStringLiteral("<SCRIPT>AjouterEvenement (");
  // Every value passes through Echapper, so a quote, a line break or a closing tag in a title or
  // detail cannot end the string or the script element early.
  for (size_t i = 0; i < std::size(valeurs); ++i) {
    if (i > 0) r += QLatin1String(", ");
    r += u'"' + Echapper(valeurs[i]) + u'"';
  }
  return r + QLatin1String(");</SCRIPT>");
}

void TJournalEvenementsHTML::AjouterEvenement(const QString& categorie, const QString& genre,
                                              const QString& titre, const QString& detail, int niveau) {
  try {
    const auto it = FCategories.constFind(categorie);
    // A higher number means a less important entry: a category at level 1 keeps entries of level 1
    // and drops those of level 2. Entries of an undeclared category are dropped too.
    if (it == FCategories.constEnd() || it->FNiveauActivation < niveau) return;
    if (!PreparerFichier() || !Ouvrir()) return;
    const QDateTime instant = Maintenant();
    // The size is tested before writing, so an entry may take the journal past FTailleMax and the
    // next accepted one rotates it. The same instant serves the backup's name, the rotation line
    // and the entry.
    if (FFichier->size() > FTailleMax) Tourner(instant);
    EcrireLigne(Ligne(it->FNom, genre, titre, detail, instant));
  } catch (...) {
    // a journal never stops its caller
  }
}

void TJournalEvenementsHTML::Tourner(const QDateTime& instant) {
  const QString nomSauvegarde =
      FPrefixeSauvegarde + u'_' + instant.toString(QStringLiteral("dd_MM_yy__hh_mm_ss_zzz")) + FExtension;
  const QString chemin = GetNomFichier();
  const QString cible = FDossier + u'/' + nomSauvegarde;
  // Closed first, because a handle kept across the rename would go on writing into the backup.
  FFichier.reset();
  // A rename replaces a backup of the same name and keeps the journal whole if it fails.
  if (std::rename(QFile::encodeName(chemin).constData(), QFile::encodeName(cible).constData()) != 0) {
    // The journal still has its own name, so the caller's entry goes into it, and the next
    // accepted entry tries the rotation again.
    Ouvrir();
    return;
  }
  if (!EcrireModele(chemin) || !Ouvrir()) return;
  const auto interne = FCategories.constFind(CategorieJournalInterne);
  // Written directly, because AjouterEvenement would apply the level filter and test the size
  // again. The entry that caused the rotation follows once this method returns.
  EcrireLigne(Ligne(interne != FCategories.constEnd() ? interne->FNom : CategorieJournalInterne,
                    LoadResString(I_JournalEvenements_RS_PrioriteInfo),
                    LoadResString(JournalEvenementsHTML_RS_TailleMaxAtteinte),
                    LoadResString(JournalEvenementsHTML_RS_SauvegardeDansFichier) + nomSauvegarde, instant));
  SupprimerSauvegardeLaPlusAncienne();
}

void TJournalEvenementsHTML::SupprimerSauvegardeLaPlusAncienne() {
  QFileInfoList sauvegardes;
  for (const QFileInfo& f : QDir(FDossier).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
    if (f.fileName().startsWith(FPrefixeSauvegarde, Qt::CaseSensitive)) sauvegardes.append(f);
  // At most one backup is deleted per call, to balance the one the rotation has just added: with a
  // limit of 3, the fourth backup makes the oldest go.
  if (sauvegardes.size() <= FNombreSauvegardesMax) return;
  // A rename keeps the file's times: the last write is when the backup's journal ended.
  const auto plusAncienne =
      std::min_element(sauvegardes.begin(), sauvegardes.end(), [](const QFileInfo& a, const QFileInfo& b) {
        // Backup names begin with the day of the month, so their order is not that of age; the
        // name only decides between equal times.
        if (a.lastModified() != b.lastModified()) return a.lastModified() < b.lastModified();
        return a.fileName() < b.fileName();
      });
  QFile::remove(plusAncienne->absoluteFilePath());
}

void TJournalEvenementsHTML::Afficher() {
  try {
    if (!PreparerFichier()) return;
    QTemporaryDir prive(FDossierTemporaire + QStringLiteral("/JournalEvenements-XXXXXX"));  // mode 0700
    if (!prive.isValid()) return;
    // The folder must outlive this method, since the document is opened from it; the destructor
    // removes it instead.
    prive.setAutoRemove(false);
    // Recorded before the copy, so that the folder is removed later even if the copy fails.
    FCopiesAffichees.append(prive.path());
    const QString copie = prive.filePath(FNomFichier + QStringLiteral(".html"));
    // The user sees a snapshot: EcrireLigne flushes each line, so earlier entries are in it, and
    // later entries or a rotation do not change it.
    if (!QFile::copy(GetNomFichier(), copie)) return;
    OuvrirDocument(copie);
  } catch (...) {
    // a journal never stops its caller
  }
}
