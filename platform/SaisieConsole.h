#pragma once
// A line typed at a terminal (or read from a pipe) without blocking the event loop: a
// QSocketNotifier on the descriptor reads it byte by byte, so that nothing past the line's end
// is taken from the next reader, and the loop keeps serving sockets, timers and the stop
// signals (platform/ArretSignaux.h) while the user types.
//
// A hidden line turns the terminal's echo off while it is read (the line end still shows);
// the echo comes back when the line is complete, at the end of the input, on Arreter and in
// the destructor, so on every path of an orderly stop. Main thread only.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

class TSaisieConsole {
 public:
  // `descripteur`: standard input by default; not owned, never closed.
  explicit TSaisieConsole(int descripteur = 0);
  ~TSaisieConsole();
  TSaisieConsole(const TSaisieConsole&) = delete;
  TSaisieConsole& operator=(const TSaisieConsole&) = delete;

  // Starts reading one line; `surFin` gets it without its line end, or nullopt at the end of
  // the input (or a read error). A read already running is stopped first, without its call.
  // `surFin` may destroy this object or start another read.
  void Demarrer(bool masquee, std::function<void(std::optional<QString> ligne)> surFin);
  // Stops the read running, if any, without calling its `surFin`; the echo comes back.
  void Arreter();
  [[nodiscard]] bool EnCours() const { return FNotificateur != nullptr; }

  // Reads one line in a nested event loop: nullopt at the end of the input, or when the event
  // loops are asked to end (a stop signal) before the line is complete.
  [[nodiscard]] static std::optional<QString> LireLigne(bool masquee, int descripteur = 0);

 private:
  void Lire();
  void Terminer(std::optional<QString> ligne);
  void MasquerEcho();
  void RetablirEcho();

  int FDescripteur;
  std::unique_ptr<QSocketNotifier> FNotificateur;
  QByteArray FTampon;
  std::function<void(std::optional<QString>)> FSurFin;
  struct TEtatTerminal;
  std::unique_ptr<TEtatTerminal> FEtatInitial;  // set while the echo is off
};
