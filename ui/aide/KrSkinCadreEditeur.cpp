/*
 * Shows help HTML in a text browser that neither follows links nor fetches resources by itself. A
 * click only raises anchorClicked, which goes to OuvrirLien, where the scheme is checked before
 * OuvreurLien is called. SetMode switches the same browser between reading and editing, so the
 * document stays in place.
 */
#include "ui/aide/KrSkinCadreEditeur.h"

#include <QDesktopServices>
#include <QVBoxLayout>

#include "ui/controls/KrbsSkinCtrls.h"

namespace {
bool OuvrirParLeBureau(const QUrl& ALien) { return QDesktopServices::openUrl(ALien); }
}  // namespace

TKrSkinCadreEditeur::TOuvreurLien TKrSkinCadreEditeur::OuvreurLien = &OuvrirParLeBureau;

TNavigateurAide::TNavigateurAide(QWidget* AParent) : QTextBrowser(AParent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
}

// Qt asks here for pictures and style sheets named in the document; the empty answer leaves them
// out.
QVariant TNavigateurAide::loadResource(int, const QUrl&) { return {}; }

TKrSkinCadreEditeur::TKrSkinCadreEditeur(QWidget* AParent) : TKrFrame(AParent), FEditeur(new TNavigateurAide(this)) {
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->addWidget(FEditeur);
  // The browser takes ownership of both scroll bars.
  FEditeur->setVerticalScrollBar(new TKrbsSkinScrollBar(Qt::Vertical, FEditeur));
  FEditeur->setHorizontalScrollBar(new TKrbsSkinScrollBar(Qt::Horizontal, FEditeur));
  FEditeur->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FEditeur->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(FEditeur, &QTextBrowser::anchorClicked, this, [](const QUrl& u) { OuvrirLien(u); });
  SetMode(KrMVisualisation);
}

void TKrSkinCadreEditeur::SetMode(TKrModeEditeur AMode) {
  FMode = AMode;
  const bool conception = AMode == KrMConception;
  // setReadOnly changes the interaction flags itself, so the flags have to be set after it;
  // otherwise links would not respond while viewing.
  FEditeur->setReadOnly(!conception);
  FEditeur->setTextInteractionFlags(conception ? Qt::TextEditorInteraction
                                               : Qt::TextBrowserInteraction);
  FEditeur->setUndoRedoEnabled(conception);
}

QString TKrSkinCadreEditeur::Html() const { return FEditeur->toHtml(); }

void TKrSkinCadreEditeur::SetHtml(const QString& AHtml) { FEditeur->setHtml(AHtml); }

void TKrSkinCadreEditeur::AjusterDocument(const QSize& ATaille) {
  // An empty size means none was given: the present size stays.
  if (ATaille.isEmpty()) return;
  setMinimumSize(ATaille);
  resize(ATaille);
}

bool TKrSkinCadreEditeur::OuvrirLien(const QUrl& ALien) {
  const QString schema = ALien.scheme().toLower();
  if (schema != QLatin1String("http") && schema != QLatin1String("https")) return false;
  return OuvreurLien != nullptr && OuvreurLien(ALien);
}
