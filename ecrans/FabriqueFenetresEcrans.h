#pragma once
// The window factory of the relay with screens. A program without widgets (no QApplication)
// or running as a service gets the headless behaviour of the factory it derives from for every
// slot: no window, skin or wait screen is made where nobody can see it.

#include <QApplication>
#include <QProcessEnvironment>
#include <QStringList>

#include "foundation/application/ApplicationBibliotheque.h"
#include "relay/FenetresRelais.h"

class TFabriqueFenetresEcrans : public TFabriqueFenetresSansEcran {
 public:
  // True when windows can be shown: a QApplication exists and the program is not a service.
  [[nodiscard]] static bool AvecEcrans();
  // Whether the program started with these arguments (its path first) in that environment runs
  // with windows (a QApplication) rather than on the console (a QCoreApplication). Windows need
  // an interactive run: not the service ("-svc"), not a service installation or removal of the
  // command line (their reports go to the terminal, and the copy run through pkexec has nobody
  // to answer a box). And they need a Qt platform that can open them: the one Qt takes
  // ("-platform" on the command line, else QT_QPA_PLATFORM, whose ';'-separated names are tried
  // in turn) when one is named, "xcb" needing DISPLAY and "wayland..." WAYLAND_DISPLAY, any
  // other (offscreen, vnc, eglfs, linuxfb, minimal) standing alone; otherwise a display, DISPLAY
  // or WAYLAND_DISPLAY. Over SSH without a display the program keeps to the console.
  [[nodiscard]] static bool ProgrammeAvecEcrans(const QStringList& arguments, const QProcessEnvironment& environnement);

  std::unique_ptr<IEcranPrincipalRelais> CreerEcranPrincipal() override;
  IPtr<IInterface> CreerGestionSkin(const QString& fichierSkin) override;
  IPtr<IInterface> CreerMonsieurFiche() override;
  IPtr<IInterface> CreerGestionCacheImages() override;
  void Patienter(const QString& texte, const std::function<void()>& travail) override;
  IPtr<IProgression> CreerPatience(const QString& texte, uint8_t options) override;
  void TerminerSaisieDynamique() override;
  // The about box (ecrans/FicheAPropos.cpp).
  void AfficherAPropos(int mode) override;
  // The client-connection screen (ecrans/EcranClient.cpp).
  std::unique_ptr<IEcranClient> CreerEcranClient() override;
};

// Whether the login and password dialogs can be shown (AvecEcrans); otherwise they fall back
// to their console forms.
[[nodiscard]] inline bool EcransDisponibles() { return TFabriqueFenetresEcrans::AvecEcrans(); }

// The Qt application of the program with windows: exceptions thrown by event handlers are routed
// to TApplicationBibliotheque::TraiterException, never through Qt; the run ends when the main
// window closes, not when the last window does (a box closing while the main window is hidden
// must not end a local loop).
class TQtApplicationEcrans : public TApplicationProtegee<QApplication> {
 public:
  TQtApplicationEcrans(int& argc, char** argv);
};
