/*
 * Runs Qt's own file dialog for picking folders and files, and wraps it in save operations that
 * prepare a folder beforehand and tidy up after. The dialog classes put their extra panels into
 * Qt's grid when shown, so heights, visibility and box count have to be set before exec. In the
 * save operations, Preparer makes the missing folders and lists them, a Choisir call runs the
 * dialog, and Nettoyer takes back what was made for nothing. Paths travel through reference
 * parameters, and the return value tells whether the user accepted.
 */
#include "printing/DialogueFichiers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "foundation/text/MethodesTexte.h"
#include "platform/OuvertureDocument.h"
#include "printing/ParametreZipSaveDialog.h"

namespace {

// The path made absolute and split on "/", so that "/a/b/" and "/a/x/../b" both give [a, b]. The
// clean-up works on the text alone: symbolic links are not resolved.
QStringList Composants(const QString& chemin) {
  return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Whether `chemin` is `dossier` or lies inside it, by whole path components.
bool EstDans(const QString& chemin, const QString& dossier) {
  // Comparing lists rather than strings keeps "/a/bc" out of "/a/b": [a, bc] and [a, b] differ in
  // their second component. A path shorter than the folder's is turned down by its size first.
  const QStringList c = Composants(chemin);
  const QStringList d = Composants(dossier);
  return c.size() >= d.size() && c.mid(0, d.size()) == d;
}

void PreparerDialogue(QFileDialog& d, QFileDialog::AcceptMode mode, const QString& filtre, TOptionsDialogue options,
              const QString& labelButton, const QString& titre, const QString& initialRep, const QString& extension,
              const QString& nomFichier) {
  // Set before the other properties, as Qt asks for this option; the rest of the set-up then
  // applies to the widget dialog.
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setAcceptMode(mode);
  // Qt asks before overwriting by default, so the prompt has to be switched off when the flag is
  // absent.
  if (!(options & ofOverwritePrompt)) d.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!labelButton.isEmpty()) d.setLabelText(QFileDialog::Accept, labelButton);
  if (!extension.isEmpty()) d.setDefaultSuffix(extension);
  if (!filtre.isEmpty()) d.setNameFilter(FiltreQt(filtre));
  if (!initialRep.isEmpty()) d.setDirectory(initialRep);
  if (!titre.isEmpty()) d.setWindowTitle(titre);
  // Comes after setDirectory, so that a bare file name is taken in the initial folder and not in
  // the one the dialog opened on.
  if (!nomFichier.isEmpty()) d.selectFile(nomFichier);
}

// Moves the grid's rows from `ligne` down by one and puts the widget across the freed row.
void InsererLigne(QGridLayout& grille, int ligne, QWidget* widget, int colonnes) {
  struct Element {
    QLayoutItem* item;
    int r, c, rs, cs;
  };
  std::vector<Element> elements;
  // QGridLayout cannot insert a row, so the grid is emptied and refilled. The position is read
  // before takeAt, which forgets it. The taken items belong to this function until addItem hands
  // them back; their widgets stay children of the dialog throughout.
  while (grille.count() > 0) {
    Element e{nullptr, 0, 0, 0, 0};
    grille.getItemPosition(0, &e.r, &e.c, &e.rs, &e.cs);
    e.item = grille.takeAt(0);
    elements.push_back(e);
  }
  // With ligne = 2, an item in row 2 goes to row 3 and one in row 1 stays. Spans are kept as they
  // were, so an item that starts above the new row and reaches across it is not stretched.
  for (const Element& e : elements) grille.addItem(e.item, e.r >= ligne ? e.r + 1 : e.r, e.c, e.rs, e.cs);
  grille.addWidget(widget, ligne, 0, 1, colonnes);
}

}  // namespace

// Pieces are read in pairs, and semicolons between patterns become the spaces Qt expects:
// "Images|*.png;*.jpg|Tout|*" gives "Images (*.png *.jpg);;Tout (*)". A last description without a
// pattern is dropped, and an empty filter gives an empty string.
QString FiltreQt(const QString& filtre) {
  const QStringList morceaux = filtre.split(QLatin1Char('|'));
  QStringList filtres;
  for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2)
    filtres << morceaux[i] + QStringLiteral(" (") + QString(morceaux[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
  return filtres.join(QStringLiteral(";;"));
}

// --- containers ---

TCustomConteneursOpenDialog::TCustomConteneursOpenDialog(QWidget* parent) : QFileDialog(parent) {
  // showEvent relies on this: the grid it inserts into belongs to Qt's widget dialog, not to a
  // native one.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // Both containers are owned by the dialog but stay outside its layout until the first showEvent.
  FConteneurHaut = new QWidget(this);
  FConteneurHaut->setObjectName(QStringLiteral("MonConteneurHaut"));
  FConteneurMilieu = new QWidget(this);
  FConteneurMilieu->setObjectName(QStringLiteral("MonConteneurMilieu"));
}

void TCustomConteneursOpenDialog::showEvent(QShowEvent* event) {
  // Qt's own dialog lays itself out in a grid: the top container takes a new first row, the
  // middle one a new row below the file list.
  auto* grille = qobject_cast<QGridLayout*>(layout());
  // The top container's presence in the grid marks the insertion as done, so showing the dialog a
  // second time adds no further rows.
  if (grille && grille->indexOf(FConteneurHaut) < 0) {
    int ligneMilieu = grille->rowCount();
    // "splitter" is the object name of the widget in Qt's dialog that holds the side bar and the
    // file list. If it is not found, the middle container goes below the last row instead.
    if (QWidget* liste = findChild<QWidget*>(QStringLiteral("splitter")); liste && grille->indexOf(liste) >= 0) {
      int r = 0, c = 0, rs = 0, cs = 0;
      grille->getItemPosition(grille->indexOf(liste), &r, &c, &rs, &cs);
      ligneMilieu = r + rs;
    }
    const int colonnes = std::max(1, grille->columnCount());
    // The middle row goes in first, because inserting row 0 shifts what lies below and would make
    // ligneMilieu stale. With the list in row 1, the middle container takes row 2; the top one
    // then pushes them to rows 2 and 3.
    InsererLigne(*grille, ligneMilieu, FConteneurMilieu, colonnes);
    InsererLigne(*grille, 0, FConteneurHaut, colonnes);
  }
  // Applied at each show, so changes to the public fields take effect the next time the dialog
  // opens.
  FConteneurHaut->setFixedHeight(HauteurHaut);
  FConteneurHaut->setVisible(PanelHautVisible);
  FConteneurMilieu->setFixedHeight(HauteurMilieu);
  FConteneurMilieu->setVisible(PanelMilieuVisible);
  QFileDialog::showEvent(event);
  // The widget laid its grid out before this event, without the new rows, and the request the
  // changes post is not honoured while it is being shown: the containers would stay at the
  // dialog's top left corner over the folder bar. Laid out again here, and the dialog grown to
  // what the grid now needs.
  if (grille) {
    // Forces the layout to be computed now, which also brings the minimum size read next up to
    // date with the new rows. The dialog is only ever enlarged, so a larger size is kept.
    grille->activate();
    const QSize minimum = grille->totalMinimumSize();
    if (width() < minimum.width() || height() < minimum.height())
      resize(std::max(width(), minimum.width()), std::max(height(), minimum.height()));
  }
}

TCustomCheckBoxOpenDialog::TCustomCheckBoxOpenDialog(QWidget* parent) : TCustomConteneursOpenDialog(parent) {
  // The base class reads these fields when the dialog is shown, so a caller can still change the
  // visibility after construction. The height is worked out again in showEvent.
  PanelHautVisible = false;
  PanelMilieuVisible = true;
  HauteurMilieu = 30;
  FGroupe = new QGroupBox(LoadResString(DialogueFichiers_RS_Parametres), ConteneurMilieu());
  FGroupe->setObjectName(QStringLiteral("GroupBoxParametres"));
  QFont gras = FGroupe->font();
  gras.setBold(true);
  FGroupe->setFont(gras);
  auto* l = new QVBoxLayout(ConteneurMilieu());
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(FGroupe);
  // The boxes one under the other in the group's own layout (so at least as wide as their
  // captions, whatever width the dialog had before its layout ran); the font set, not
  // inherited from the bold group box.
  auto* colonne = new QVBoxLayout(FGroupe);
  colonne->setSpacing(0);
  QFont normale = font();
  normale.setBold(false);
  // All ten boxes are created once and merely hidden or shown later, so Case(i) is valid for 0 to
  // 9 whatever number is displayed.
  for (int i = 0; i < KNombreCases; ++i) {
    auto* c = new QCheckBox(LoadResString(DialogueFichiers_RS_Parametre) + QString::number(i + 1), FGroupe);
    // The number is padded to two digits: "Parametre01" to "Parametre10".
    c->setObjectName(QStringLiteral("Parametre%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    c->setFont(normale);
    colonne->addWidget(c);
    FCases[static_cast<size_t>(i)] = c;
  }
  // The stretch takes up spare height, which keeps the boxes together at the top of the group.
  colonne->addStretch(1);
}

// Out-of-range counts are brought back to the nearest bound: 12 gives 10 and -1 gives 0. The boxes
// themselves change at the next show.
void TCustomCheckBoxOpenDialog::SetNombreDeParametre(int n) { FNombreDeParametre = std::clamp(n, 0, KNombreCases); }

void TCustomCheckBoxOpenDialog::showEvent(QShowEvent* event) {
  // Left 10, the first box's top at 20 and one box every 20 pixels in the regular size, and as
  // wide as the group box less 15: the layout's margins are counted from inside the group's
  // frame and title.
  const QMargins cadre = FGroupe->contentsMargins();
  // With a frame 3 pixels wide on the left, the layout adds 7 to reach 10. A frame already wider
  // than the target gives 0 rather than a negative margin.
  FGroupe->layout()->setContentsMargins(std::max(0, 10 - cadre.left()), std::max(0, 20 - cadre.top()),
                                        std::max(0, 5 - cadre.right()), 0);
  // Has to precede the size hint below, since a layout leaves hidden widgets out of its size. Four
  // boxes ask for 4 * 20 + 30 = 110 pixels, unless the group needs more.
  for (int i = 0; i < KNombreCases; ++i) FCases[static_cast<size_t>(i)]->setVisible(i < FNombreDeParametre);
  // 20 pixels a box and 30 for the group's frame and title, or what the group needs in a larger
  // font.
  HauteurMilieu = std::max(FNombreDeParametre * 20 + 30, FGroupe->sizeHint().height());
  // Called last because the base class turns HauteurMilieu into the container's fixed height.
  TCustomConteneursOpenDialog::showEvent(event);
}

// --- operations ---

bool TKrDialogueFichiers::ChoisirRepertoire(QString& nomPath, const QString& titre, bool actualiseCurrentDir,
                                            QWidget* owner, const QString& labelButton) {
  QFileDialog d(owner);
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly, true);
  if (!titre.isEmpty()) d.setWindowTitle(titre);
  if (!labelButton.isEmpty()) d.setLabelText(QFileDialog::Accept, labelButton);
  if (!nomPath.isEmpty()) d.setDirectory(nomPath);
  // On cancel nomPath keeps the value the caller gave.
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  QString choisi = QDir::cleanPath(d.selectedFiles().first());
  if (actualiseCurrentDir) QDir::setCurrent(choisi);
  // cleanPath has removed any trailing slash except that of the root, so the test keeps "/" from
  // becoming "//". Callers can append a file name directly to the result.
  if (!choisi.endsWith(QLatin1Char('/'))) choisi += QLatin1Char('/');
  nomPath = choisi;
  return true;
}

bool TKrDialogueFichiers::ChoisirFichier(QString& nomFile, const QString& filtre, QWidget* owner,
                                         TOptionsDialogue options, const QString& labelButton, const QString& titre,
                                         const QString& initialRep, const QString& extension) {
  QFileDialog d(owner);
  PreparerDialogue(d, QFileDialog::AcceptOpen, filtre, options, labelButton, titre, initialRep, extension, nomFile);
  d.setFileMode(QFileDialog::ExistingFile);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  // Written only once the dialog is accepted, so a cancel leaves the caller's name as it was.
  nomFile = d.selectedFiles().first();
  return true;
}

bool TKrDialogueFichiers::ChoisirFichiers(QStringList& fichiers, const QString& filtre, QWidget* owner,
                                          TOptionsDialogue options, const QString& labelButton, const QString& titre,
                                          const QString& initialRep, const QString& extension) {
  QFileDialog d(owner);
  // The empty name means that nothing is preselected; fichiers is purely a result here.
  PreparerDialogue(d, QFileDialog::AcceptOpen, filtre, options, labelButton, titre, initialRep, extension, QString());
  d.setFileMode(QFileDialog::ExistingFiles);
  if (d.exec() != QDialog::Accepted) return false;
  fichiers = d.selectedFiles();
  return true;
}

bool TKrDialogueFichiers::ChoisirFichierPourSauvegarde(QString& nomFile, const QString& filtre, QWidget* owner,
                                                       TOptionsDialogue options, const QString& labelButton,
                                                       const QString& titre, const QString& initialRep,
                                                       const QString& extension) {
  QFileDialog d(owner);
  // No file mode is set, unlike in the opening dialogs, because the name typed may be that of a
  // file that does not exist yet.
  PreparerDialogue(d, QFileDialog::AcceptSave, filtre, options, labelButton, titre, initialRep, extension, nomFile);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  nomFile = d.selectedFiles().first();
  return true;
}

bool TKrDialogueFichiers::ChoisirFichierPourSauvegardeAvecBoitesACocher(
    QString& nomFile, const QString& filtre, QWidget* owner, TOptionsDialogue options, const QString& titre,
    const QString& initialRep, int dernierIndice, QList<bool>& coches, const QStringList& textes,
    const QString& titreGroupe, const QString& extension) {
  TParametreZipSaveDialog d(owner);
  PreparerDialogue(d, QFileDialog::AcceptSave, filtre, options, QString(), titre, initialRep, extension, nomFile);
  // The panel, the title and the number of boxes are settled before exec, since the dialog lays
  // itself out as it is shown.
  d.PanelHautVisible = false;
  if (!titreGroupe.isEmpty()) d.Groupe()->setTitle(titreGroupe);
  // dernierIndice counts from zero: 2 shows three boxes.
  d.SetNombreDeParametre(dernierIndice + 1);
  // Taking the smallest of the three keeps every index below valid: three states and seven texts
  // fill three boxes. The number shown does not enter into it, so a hidden box among the first n
  // still carries its state there and back.
  const int n = std::min<int>({5, static_cast<int>(coches.size()), static_cast<int>(textes.size())});
  for (int i = 0; i < n; ++i) {
    d.Case(i)->setText(textes[i]);
    d.Case(i)->setChecked(coches[i]);
  }
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  nomFile = d.selectedFiles().first();
  // Reached only on acceptance. States beyond the first n are left as the caller gave them.
  for (int i = 0; i < n; ++i) coches[i] = d.Case(i)->isChecked();
  return true;
}

QString TKrDialogueFichiers::RepertoireFichierLocalParDefaut(const QString& typeFichier) {
  QString type;
  // Only ASCII letters are raised: "pdf" gives "PDF", while an accented letter keeps its case.
  for (const QChar c : typeFichier) type += c.unicode() < 128 ? c.toUpper() : c;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + type;
}

// Tries the folder asked for, then the default one. crees lists just the folders this call made,
// which is what Nettoyer may remove. The result is true as well when the default folder was
// already there, with crees left empty, so it does not by itself mean that something was created.
bool TKrDialogueFichiers::Preparer(QString& nomRepertoire, const QString& typeFichier, QStringList& crees) {
  crees.clear();
  const auto creer = [&crees](const QString& dossier) {
    // The missing folders, outermost first, then made.
    QStringList manquants;
    // Climbs from the folder to its first existing ancestor. If /d exists, asking for /d/A/B gives
    // [/d/A, /d/A/B]. A dangling link does not count as existing, hence the separate test that
    // ends the climb there.
    for (QFileInfo i(QDir::cleanPath(QFileInfo(dossier).absoluteFilePath())); !i.exists() && !i.isSymLink();
         i = QFileInfo(i.absolutePath())) {
      manquants.prepend(i.absoluteFilePath());
      // A root is its own parent, so without this stop a root that does not exist would loop for
      // ever.
      if (i.absoluteFilePath() == i.absolutePath()) break;
    }
    if (!QDir().mkpath(dossier)) return false;
    // Recorded only after mkpath has succeeded; a failed attempt leaves the list empty for the
    // next one.
    crees = manquants;
    return true;
  };
  if (!nomRepertoire.isEmpty() && QFileInfo::exists(nomRepertoire)) return false;
  if (!nomRepertoire.isEmpty() && creer(nomRepertoire)) return true;
  const QString local = RepertoireFichierLocalParDefaut(typeFichier);
  // A folder that was already there is used without being listed, so the clean-up will not touch
  // it.
  if (QFileInfo(local).isDir()) {
    nomRepertoire = local;
    return true;
  }
  if (!creer(local)) {
    // An empty path tells the caller that neither folder could be made.
    nomRepertoire.clear();
    return false;
  }
  nomRepertoire = local;
  return true;
}

bool TKrDialogueFichiers::PreparerRepertoire(QString& nomRepertoire, const QString& typeFichier) {
  QStringList crees;
  return Preparer(nomRepertoire, typeFichier, crees);
}

void TKrDialogueFichiers::Nettoyer(const QStringList& crees, const QString& dossierChoisi) {
  if (crees.isEmpty()) return;
  // crees.first() is the outermost folder made, so a choice anywhere below it keeps the whole
  // chain. With [/d/A, /d/A/B], choosing /d/A keeps B too, even if it is empty.
  if (!dossierChoisi.isEmpty() && EstDans(dossierChoisi, crees.first())) return;
  // Deepest first, each only while empty: never a folder of the user's.
  for (qsizetype i = crees.size() - 1; i >= 0; --i) {
    const QFileInfo f(crees[i]);
    // The path may have been replaced while the dialog was open; a link or anything other than a
    // folder ends the clean-up.
    if (f.isSymLink() || !f.isDir()) break;
    // rmdir refuses a folder that is not empty. Its parents then still contain it, so there is no
    // point in going on.
    if (!QDir().rmdir(crees[i])) break;
  }
}

bool TKrDialogueFichiers::EnregistrerLeFichierSous(QString& nomRepertoire, QString& nomFichier,
                                                   const QString& extension, const QString& typeFichier,
                                                   bool confirmationEcrasement) {
  try {
    // Done before the dialog opens, so the caller gets the ASCII name back even after a cancel.
    nomFichier = NomFichierAscii(nomFichier);
    QStringList crees;
    // The result is not needed: crees alone decides what Nettoyer does, and it is empty when the
    // folder already existed.
    Preparer(nomRepertoire, typeFichier, crees);
    TOptionsDialogue options = ofHideReadOnly | ofEnableSizing;
    if (confirmationEcrasement) options |= ofOverwritePrompt;
    const QString filtre = LoadResString(DialogueFichiers_RS_Fichiers) + QLatin1Char(' ') + typeFichier.toUpper() +
                           QStringLiteral("|*") + extension;
    const QString titre = LoadResString(DialogueFichiers_RS_EnregistrerLesFichiers) + QStringLiteral(" *") + extension +
                          QLatin1Char(' ') + LoadResString(DialogueFichiers_RS_Sous) + QStringLiteral(" :");
    // The dialog works on a copy, so a cancel does not change nomFichier any further.
    QString fichier = nomFichier;
    const bool choisi = ChoisirFichierPourSauvegarde(fichier, filtre, nullptr, options, QString(), titre,
                                                     nomRepertoire + QLatin1Char('/'), typeFichier);
    QString dossierChoisi;
    if (choisi) {
      dossierChoisi = QFileInfo(fichier).absolutePath();
      const QString suffixe = QLatin1Char('.') + extension;
      if (fichier.endsWith(suffixe, Qt::CaseInsensitive)) fichier.chop(suffixe.size());
      nomFichier = fichier;
    }
    // After a cancel dossierChoisi is empty, which matches no folder, so the folders just made are
    // removed if they are empty.
    Nettoyer(crees, dossierChoisi);
    nomRepertoire = dossierChoisi;
    return choisi;
  } catch (const std::exception&) {
    return false;
  }
}

bool TKrDialogueFichiers::EnregistrerLesFichiersDans(QString& nomRepertoire, const QString& typeFichier,
                                                     bool actualiseCurrentDir) {
  try {
    QStringList crees;
    Preparer(nomRepertoire, typeFichier, crees);
    // The dialog gets a copy because ChoisirRepertoire adds a trailing slash to its path.
    QString chemin = nomRepertoire;
    const bool choisi = ChoisirRepertoire(chemin, LoadResString(DialogueFichiers_RS_EnregistrerDans),
                                          actualiseCurrentDir, nullptr, LoadResString(DialogueFichiers_RS_Valider));
    QString dossierChoisi;
    if (choisi) {
      // That trailing slash is taken off again, so "/d/A/" comes back as "/d/A". The size test
      // keeps the root "/" whole.
      dossierChoisi = chemin;
      while (dossierChoisi.size() > 1 && dossierChoisi.endsWith(QLatin1Char('/'))) dossierChoisi.chop(1);
    }
    Nettoyer(crees, dossierChoisi);
    // Empty after a cancel, whatever folder the caller passed in.
    nomRepertoire = dossierChoisi;
    return choisi;
  } catch (const std::exception&) {
    return false;
  }
}

bool TKrDialogueFichiers::SupprimerFichierExistant(const QString& nomFichier) {
  const QFileInfo f(nomFichier);
  // exists() follows links and is false for a dangling one; the second test lets such a link be
  // deleted too.
  if (!f.exists() && !f.isSymLink()) return false;
  // A symbolic link (to a file or a folder) goes as a link; a folder is not a file to delete.
  if (f.isDir() && !f.isSymLink()) return false;
  return QFile::remove(nomFichier);
}

void TKrDialogueFichiers::OuvertureExplorateur(const QString& repertoire) { (void)OuvrirDocument(repertoire); }
