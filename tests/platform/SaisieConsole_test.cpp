// A line read from a terminal or a pipe while the event loop runs: a real pseudo-terminal
// (openpty) for the echo, a real pipe for what is left to the next reader.

#include "platform/SaisieConsole.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstring>
#include <optional>

#include "support/BoucleEvenements.h"

namespace {

// The master's output so far (what the terminal shows).
QByteArray LireMaitre(int maitre) {
  QByteArray r;
  char tampon[256];
  pollfd p{maitre, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t n = ::read(maitre, tampon, sizeof tampon);
    if (n <= 0) break;
    r.append(tampon, static_cast<int>(n));
  }
  return r;
}

bool Echo(int descripteur) {
  termios t{};
  return ::tcgetattr(descripteur, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

class SaisieConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::openpty(&Maitre, &Esclave, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    ::close(Maitre);
    ::close(Esclave);
  }
  void Taper(const char* texte) { ASSERT_EQ(::write(Maitre, texte, strlen(texte)), static_cast<ssize_t>(strlen(texte))); }
  int Maitre = -1, Esclave = -1;
};

// A hidden line: no echo while it is typed (the line end still shows), the echo back after it,
// after the end of the input and after a read stopped half-way; a visible line echoes.
TEST_F(SaisieConsoleTerminal, AHiddenLineIsNotEchoedAndTheEchoComesBackOnEveryPath) {
  ASSERT_TRUE(Echo(Esclave));
  {
    TSaisieConsole saisie(Esclave);
    std::optional<QString> lu;
    bool fini = false;
    saisie.Demarrer(true, [&](std::optional<QString> ligne) {
      lu = std::move(ligne);
      fini = true;
    });
    EXPECT_FALSE(Echo(Esclave));
    Taper("Secret1\n");
    ASSERT_TRUE(TournerJusqua([&] { return fini; }));
    EXPECT_EQ(lu, std::optional<QString>(QStringLiteral("Secret1")));
    EXPECT_TRUE(Echo(Esclave));
    const QByteArray ecran = LireMaitre(Maitre);
    EXPECT_FALSE(ecran.contains("Secret1")) << ecran.constData();
    EXPECT_TRUE(ecran.contains('\n')) << "the line end shows";

    // Stopped half-way, and destroyed while waiting.
    saisie.Demarrer(true, [&](std::optional<QString>) { ADD_FAILURE() << "a stopped read calls nothing"; });
    EXPECT_FALSE(Echo(Esclave));
    saisie.Arreter();
    EXPECT_TRUE(Echo(Esclave));
    saisie.Demarrer(true, [](std::optional<QString>) {});
    EXPECT_FALSE(Echo(Esclave));
  }
  EXPECT_TRUE(Echo(Esclave));

  // A visible line is echoed as typed.
  TSaisieConsole saisie(Esclave);
  bool fini = false;
  saisie.Demarrer(false, [&](std::optional<QString>) { fini = true; });
  EXPECT_TRUE(Echo(Esclave));
  Taper("durand\n");
  ASSERT_TRUE(TournerJusqua([&] { return fini; }));
  EXPECT_TRUE(LireMaitre(Maitre).contains("durand"));
}

// From a pipe: one line per read, nothing taken past its end, CR LF accepted, the end of the
// input read as nothing; the synchronous form the same.
TEST(SaisieConsole, OneLineAtATimeFromAPipeThenTheEnd) {
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const char donnees[] = "premiere\r\nseconde\ntroisieme\n";
  ASSERT_EQ(::write(tube[1], donnees, sizeof donnees - 1), static_cast<ssize_t>(sizeof donnees - 1));
  TSaisieConsole saisie(tube[0]);
  QStringList lignes;
  bool fin = false;
  std::function<void(std::optional<QString>)> suivante = [&](std::optional<QString> ligne) {
    if (!ligne) {
      fin = true;
      return;
    }
    lignes << *ligne;
    if (lignes.size() < 2) saisie.Demarrer(false, suivante);
  };
  saisie.Demarrer(false, suivante);
  ASSERT_TRUE(TournerJusqua([&] { return lignes.size() == 2; }));
  EXPECT_EQ(lignes, QStringList({"premiere", "seconde"}));
  EXPECT_EQ(TSaisieConsole::LireLigne(false, tube[0]), std::optional<QString>(QStringLiteral("troisieme")));
  ::close(tube[1]);
  EXPECT_EQ(TSaisieConsole::LireLigne(false, tube[0]), std::nullopt);
  saisie.Demarrer(false, suivante);
  ASSERT_TRUE(TournerJusqua([&] { return fin; }));
  ::close(tube[0]);
}

}  // namespace
