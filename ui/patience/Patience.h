#pragma once
// A small picture window with a text band, shown while an action runs (every other window of
// the application is disabled meanwhile). Patienter goes through a replaceable program-wide
// routine; the default shows a TPatienter.

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/patience/FenetresDesactivees.h"

// The picture window: 172 × 203, white, a centred picture and the text band "Texte" at the
// bottom (navy, white bold Arial 10). A text wider than the band widens the window.
class TPatienter : public QWidget {
 public:
  static constexpr int KLargeur = 172;
  static constexpr int KHauteur = 203;

  TPatienter();

  void SetTexte(const QString& ATexte);
  [[nodiscard]] QLabel* Texte() const { return FTexte; }
  [[nodiscard]] QLabel* Image() const { return FImage; }
  [[nodiscard]] int FenetresDesactivees() const { return FDesactivees.Nombre(); }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

 private:
  QLabel* FImage;
  QLabel* FTexte;
  TFenetresDesactivees FDesactivees;
};

using TypePatienter = void (*)(const QString& ATexte, const std::function<void()>& AAction);
// The routine behind Patienter: null until the first call installs PatienterParDefaut.
extern TypePatienter CrochetPatienter;

// Runs the action while the wait window shows the text.
void Patienter(const QString& ATexte, const std::function<void()>& AAction);
// Shows a TPatienter, runs the action, then hides and frees the window whatever happens (an
// exception of the action goes on to the caller).
void PatienterParDefaut(const QString& ATexte, const std::function<void()>& AAction);
