#pragma once
// A child process for tests that need a second process: the test executable itself, running
// one test (the "child" test) with a consigne in an environment variable. The child test
// answers "pret" (or "echec") on its standard output once it holds what it must, and keeps
// it until its standard input closes.
//
//   TEST(X, Enfant) { const QString c = ConsigneEnfant(); if (c.isEmpty()) GTEST_SKIP(); ...
//                     SignalerEtAttendre(ok); }
//   TProcessusEnfant enfant("X.Enfant", "consigne");  ASSERT_TRUE(enfant.Pret());

#include <QProcess>
#include <QString>

class TProcessusEnfant {
 public:
  TProcessusEnfant(const QString& testEnfant, const QString& consigne);
  ~TProcessusEnfant();
  TProcessusEnfant(const TProcessusEnfant&) = delete;
  TProcessusEnfant& operator=(const TProcessusEnfant&) = delete;

  // Waits for the child's answer: true for "pret".
  [[nodiscard]] bool Pret();
  // Closes the child's input and waits for its end; its exit code (-1 when it did not end).
  int Terminer();
  [[nodiscard]] QByteArray Sortie() const { return FSortie; }

 private:
  QProcess FProcessus;
  QByteArray FSortie;
};

// In the child test: the consigne, empty when the test runs on its own (it is then skipped).
[[nodiscard]] QString ConsigneEnfant();
// In the child test: answers "pret" or "echec", then waits until the parent closes the input.
void SignalerEtAttendre(bool ok);

// In a test that needs a process of its own (one that finalises every singleton, say): in the
// test executable's own run, runs this same test alone in a child process, checks that it
// passed there and answers false (the test then returns); in that child, answers true and
// the test goes on with its body.
//
//   TEST(X, Y) { if (!DansProcessusPropre()) return; ... }
[[nodiscard]] bool DansProcessusPropre();
