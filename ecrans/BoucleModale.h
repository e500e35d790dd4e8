#pragma once
// Runs a window of the toolkit's rounded forms (plain widgets) modally: shown application-modal
// until Terminer gives its result; the window is hidden at the end. Main thread only.

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

class TBoucleModale {
 public:
  // The result given to Terminer, or `AParDefaut` when the loop ended otherwise.
  int Executer(QWidget& AFenetre, int AParDefaut) {
    FResultat = AParDefaut;
    AFenetre.setWindowModality(Qt::ApplicationModal);
    QEventLoop boucle;
    FBoucle = &boucle;
    AFenetre.show();
    AFenetre.raise();
    AFenetre.activateWindow();
    boucle.exec();
    FBoucle = nullptr;
    AFenetre.hide();
    return FResultat;
  }
  void Terminer(int AResultat) {
    FResultat = AResultat;
    if (FBoucle) FBoucle->quit();
  }
  [[nodiscard]] bool EnCours() const { return FBoucle != nullptr; }

 private:
  QPointer<QEventLoop> FBoucle;
  int FResultat = 0;
};
