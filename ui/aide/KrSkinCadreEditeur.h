#pragma once
// The editor frame: an HTML text browser with the skin's scroll bars, read-only while viewing
// and editable in design mode. Links open in the desktop's browser for http and https only;
// the document never loads a resource from outside (pictures, style sheets).

#include <QTextBrowser>

#include "ui/aide/AideVelimar.h"
#include "ui/controls/KrFrame.h"

class TNavigateurAide : public QTextBrowser {
 public:
  explicit TNavigateurAide(QWidget* AParent = nullptr);
  QVariant loadResource(int AType, const QUrl& ANom) override;
};

class TKrSkinCadreEditeur : public TKrFrame {
 public:
  explicit TKrSkinCadreEditeur(QWidget* AParent = nullptr);
  Q_DISABLE_COPY_MOVE(TKrSkinCadreEditeur)

  [[nodiscard]] TNavigateurAide* Editeur() const { return FEditeur; }
  [[nodiscard]] TKrModeEditeur Mode() const { return FMode; }
  void SetMode(TKrModeEditeur AMode);
  [[nodiscard]] TKrTypeEditeur TypeEditeur() const { return FTypeEditeur; }
  void SetTypeEditeur(TKrTypeEditeur AType) { FTypeEditeur = AType; }

  [[nodiscard]] QString Html() const;
  void SetHtml(const QString& AHtml);

  // The page size: the frame (bare) or the enclosing dialog's content takes it.
  void AjusterDocument(const QSize& ATaille);

  // The link rule: http and https links are handed to the desktop; others are ignored. True
  // when the link was opened. A replaceable opener lets tests watch.
  static bool OuvrirLien(const QUrl& ALien);
  using TOuvreurLien = bool (*)(const QUrl&);
  static TOuvreurLien OuvreurLien;

 private:
  TNavigateurAide* FEditeur;
  TKrModeEditeur FMode = KrMVisualisation;
  TKrTypeEditeur FTypeEditeur = KrAucun;
};
