#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QTemporaryFile>

#include "foundation/application/KrMessagesAvecDelai.h"

namespace {

// Runs f with the standard error stream sent to a temporary file; what was written.
QByteArray ErreurStandardDe(const std::function<void()>& f) {
  QTemporaryFile capture;
  EXPECT_TRUE(capture.open());
  std::fflush(stderr);
  const int sauvegarde = ::dup(STDERR_FILENO);
  ::dup2(capture.handle(), STDERR_FILENO);
  f();
  std::fflush(stderr);
  ::dup2(sauvegarde, STDERR_FILENO);
  ::close(sauvegarde);
  QFile relu(capture.fileName());
  EXPECT_TRUE(relu.open(QIODevice::ReadOnly));
  return relu.readAll();
}

struct TAppel {
  QString Texte, Titre;
  TypeGenreMessage Genre = 0;
  uint32_t Delai = 0;
  int Nombre = 0;
};
TAppel GDernierAppel;

int AfficherPourTest(bool, const QString& texte, const QString& titre, TypeGenreMessage genre,
                     TypeBoutonsMessage, QObject*, int32_t, int32_t, int32_t, bool) {
  GDernierAppel = {texte, titre, genre, 0, GDernierAppel.Nombre + 1};
  return MR_Cancel;
}
void AfficherAvecDelaiPourTest(const QString& texte, const QString& titre, uint32_t delai,
                               TypeGenreMessage genre, TypeBoutonsMessage, int32_t, bool) {
  GDernierAppel = {texte, titre, genre, delai, GDernierAppel.Nombre + 1};
}

}  // namespace

TEST(KrMessagesAvecDelai, RoutineParDefautSurErreurStandard) {
  CrochetAfficherMessage = nullptr;
  CrochetAfficherMessageAvecDelai = nullptr;
  struct Cas {
    bool Afficher;
    TypeGenreMessage Genre;
    int Resultat;
  };
  const Cas cas[] = {{false, 0, 6}, {false, 1, 6}, {false, 2, 6}, {false, 3, 1},
                     {false, 4, 1}, {true, 0, 6},  {true, 3, 1},  {true, 7, 6}};
  for (const Cas& c : cas) {
    int r = -1;
    const QByteArray sortie = ErreurStandardDe([&] {
      r = AfficherMessage(c.Afficher, QStringLiteral("Texte é"), QStringLiteral("Titre"), c.Genre, BM_Ok);
    });
    EXPECT_EQ(r, c.Resultat) << int(c.Genre);
    EXPECT_EQ(sortie, c.Afficher ? QByteArray("Titre : Texte \xC3\xA9\n") : QByteArray()) << int(c.Genre);
  }
  EXPECT_EQ(CrochetAfficherMessage, &AfficherMessageParDefaut);  // installed by the first call
  const QByteArray sortie = ErreurStandardDe([] {
    AfficherMessageAvecDelai(QStringLiteral("Erreur réseau"), QString(), 5000, GB_Information, BM_Ok);
  });
  EXPECT_EQ(sortie, QByteArray("Erreur r\xC3\xA9seau\n"));
}

TEST(KrMessagesAvecDelai, RoutineRemplacee) {
  GDernierAppel = {};  // the count of this run only
  CrochetAfficherMessage = &AfficherPourTest;
  CrochetAfficherMessageAvecDelai = &AfficherAvecDelaiPourTest;
  EXPECT_EQ(
      AfficherMessage(true, QStringLiteral("t"), QStringLiteral("Message du serveur"), GB_Information, BM_Ok),
      MR_Cancel);
  EXPECT_EQ(GDernierAppel.Titre, QStringLiteral("Message du serveur"));
  AfficherMessageAvecDelai(QStringLiteral("u"), QString(), 5000, GB_Information, BM_Ok);
  EXPECT_EQ(GDernierAppel.Delai, 5000u);
  EXPECT_EQ(GDernierAppel.Nombre, 2);
  CrochetAfficherMessage = nullptr;
  CrochetAfficherMessageAvecDelai = nullptr;
}

namespace {
bool gOuverteDansLaBoite = false;
int BoiteQuiRegarde(bool, const QString&, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*, int32_t,
                    int32_t, int32_t, bool) {
  gOuverteDansLaBoite = BoiteMessageOuverte();
  return MR_Ok;
}
void BoiteAvecDelaiQuiRegarde(const QString&, const QString&, uint32_t, TypeGenreMessage, TypeBoutonsMessage, int32_t,
                              bool) {
  gOuverteDansLaBoite = BoiteMessageOuverte();
}
}  // namespace

// A box is open while an entry point runs its routine (a modal box turns the event loop there);
// the user interface's own registry answers instead once installed.
TEST(KrMessagesAvecDelai, BoiteOuverte) {
  CrochetAfficherMessage = &BoiteQuiRegarde;
  CrochetAfficherMessageAvecDelai = &BoiteAvecDelaiQuiRegarde;
  EXPECT_FALSE(BoiteMessageOuverte());
  (void)AfficherMessage(true, QStringLiteral("texte"), QString(), GB_Information, BM_Ok);
  EXPECT_TRUE(gOuverteDansLaBoite);
  EXPECT_FALSE(BoiteMessageOuverte());
  gOuverteDansLaBoite = false;
  AfficherMessageAvecDelai(QStringLiteral("texte"), QString(), 5000, GB_Information, BM_Ok);
  EXPECT_TRUE(gOuverteDansLaBoite);
  EXPECT_FALSE(BoiteMessageOuverte());
  CrochetBoiteMessageOuverte = [] { return true; };
  EXPECT_TRUE(BoiteMessageOuverte());
  CrochetBoiteMessageOuverte = nullptr;
  CrochetAfficherMessage = nullptr;
  CrochetAfficherMessageAvecDelai = nullptr;
}
