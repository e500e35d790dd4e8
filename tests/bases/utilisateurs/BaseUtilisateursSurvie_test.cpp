// A file-backed user base keeps every committed change without a full save: each change of its
// tables is appended to its ".profils" file as a modification command ("MA") and replayed at the
// next opening; a rolled-back transaction leaves nothing. Its partial stream is made from the
// base in memory, whatever the file holds.
#include <gtest/gtest.h>

#include <QFile>

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"
#include "objectmodel/tables/NetException.h"
#include "support/EssaiBaseUtilisateurs.h"

namespace {

class BaseUtilisateursSurvie : public TEssaiBaseUtilisateurs {
 protected:
  int64_t TailleFichier() const { return QFile(Chemin()).size(); }
  static uint32_t Groupe(TBaseXiUtilisateurs& b, const QString& nom) {
    for (const uint32_t n : b.XiGroupeUtilisateurs->ListeNumeros())
      if (b.XiGroupeUtilisateurs->Enregistrement(n).Nom == nom) return n;
    return 0;
  }
  static void DansTransaction(TGestionBaseUtilisateurs& g, bool valider, const std::function<void()>& corps) {
    IPtr<ITransactionBase> t;
    g.NetBase()->NouvelleTransaction(false, t);
    corps();
    valider ? t->ValiderTransaction() : t->AnnulerTransaction();
  }
};

// Creations, modifications and deletions of users, groups, profiles and assignments, alone or
// in transactions, all come back after a close without a full save; a rolled-back transaction
// adds nothing to the file.
TEST_F(BaseUtilisateursSurvie, LesChangementsValidesSurviventAUneFermetureSansEnregistrement) {
  {
    auto g = Gestion(Chemin());
    ASSERT_TRUE(g->Ouvrir(false));  // creates the file
    TBaseXiUtilisateurs& b = *g->BaseXi();
    const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(b);
    TypeUtilisateur prof = b.XiUtilisateur->Enregistrement(c.Prof);
    prof.Email = QStringLiteral("prof@lycee.fr");
    ASSERT_TRUE(b.XiUtilisateur->ModifierArticle(c.Prof, prof));
    TypeGroupeUtilisateurs profs = b.XiGroupeUtilisateurs->Enregistrement(c.Profs);
    profs.Nom = QStringLiteral("Enseignants");
    ASSERT_TRUE(b.XiGroupeUtilisateurs->ModifierArticle(c.Profs, profs));
    DansTransaction(*g, true, [&] {
      const uint32_t eleve = CreerUtilisateurTest(b, QStringLiteral("Élève"), QStringLiteral("eleve"), QString());
      ASSERT_NE(eleve, 0u);
      ASSERT_NE(CreerAffectationTest(b, c.Profil, c.Profs, eleve), 0u);
      b.XiAffectationUtilisateur->SupprimerArticleVerifie(c.AffectationInvite);
    });
    const int64_t avant = TailleFichier();
    DansTransaction(*g, false, [&] {
      ASSERT_NE(CreerUtilisateurTest(b, QStringLiteral("Annulé"), QStringLiteral("annule"), QString()), 0u);
      b.XiAffectationUtilisateur->SupprimerArticleVerifie(c.AffectationProf);
    });
    EXPECT_EQ(TailleFichier(), avant) << "a rolled-back transaction writes nothing";
    EXPECT_EQ(Utilisateur(b, QStringLiteral("Annulé")), 0u);
    g->LibererBase();  // no full save
  }
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  TBaseXiUtilisateurs& b = *g->BaseXi();
  EXPECT_EQ(b.XiTamiro->NbArticles(), 1u);
  EXPECT_EQ(b.XiProfilServeur->NbArticles(), 1u);
  EXPECT_EQ(b.XiGroupeUtilisateurs->NbArticles(), 2u);
  EXPECT_EQ(b.XiUtilisateur->NbArticles(), 4u);
  EXPECT_EQ(b.XiAffectationUtilisateur->NbArticles(), 3u);
  const uint32_t prof = Utilisateur(b, QStringLiteral("Prof"));
  ASSERT_NE(prof, 0u);
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(prof).Email, "prof@lycee.fr");
  EXPECT_NE(b.XiUtilisateur->Enregistrement(prof).NumeroTamiro, 0u);
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(Utilisateur(b, QStringLiteral("Superviseur"))).MotDePasse.LireValeur(),
            "SECRET");
  EXPECT_NE(Groupe(b, QStringLiteral("Enseignants")), 0u);
  const uint32_t eleve = Utilisateur(b, QStringLiteral("Élève"));
  ASSERT_NE(eleve, 0u);
  EXPECT_EQ(b.XiAffectationUtilisateur->NumeroGroupe(eleve, b.XiProfilServeur->GetNumeroMonoProfil()),
            Groupe(b, QStringLiteral("Enseignants")));
  EXPECT_EQ(b.XiAffectationUtilisateur->NumeroGroupe(Utilisateur(b, QStringLiteral("Invité")),
                                                     b.XiProfilServeur->GetNumeroMonoProfil()),
            0u)
      << "the guest's assignment was deleted";
  EXPECT_EQ(Utilisateur(b, QStringLiteral("Annulé")), 0u);
  EXPECT_EQ(b.XiUtilisateur->NumeroSuperviseur(), Utilisateur(b, QStringLiteral("Superviseur")));

  // Deletions too, and a full save keeps the same content with no command left behind.
  b.XiAffectationUtilisateur->SupprimerArticleVerifie(
      b.XiAffectationUtilisateur->ListeNumeros().back());  // Élève's
  b.XiUtilisateur->SupprimerArticleVerifie(eleve);
  g->LibererBase();
  auto relu = Gestion(Chemin());
  ASSERT_TRUE(relu->Ouvrir(true));
  EXPECT_EQ(Utilisateur(*relu->BaseXi(), QStringLiteral("Élève")), 0u);
  EXPECT_EQ(relu->BaseXi()->XiUtilisateur->NbArticles(), 3u);
  EXPECT_EQ(relu->BaseXi()->XiAffectationUtilisateur->NbArticles(), 2u);
  const int64_t enregistre = TailleFichier();
  relu->LibererBase();
  auto encore = Gestion(Chemin());
  ASSERT_TRUE(encore->Ouvrir(false));
  EXPECT_EQ(encore->BaseXi()->XiUtilisateur->NbArticles(), 3u);
  EXPECT_EQ(TailleFichier(), enregistre) << "reading appends nothing";
}

// Over an image of an older version no command may follow: the first commit saves the base
// whole in the current version, and the next ones append after it.
TEST_F(BaseUtilisateursSurvie, SurUneImageAncienneLePremierChangementEnregistreTout) {
  {
    IPtr<TGestionBaseUtilisateurs> ancienne(Creer<TGestionBaseUtilisateurs>(
        IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>(QStringLiteral("VELIMAR"), 0,
                                                                      QList<uint8_t>{3, 0, 0, 9})),
        Chemin()));
    ancienne->CreerBase();
    ASSERT_TRUE(ancienne->Ouvrir(false));
    (void)RemplirBaseUtilisateursTest(*ancienne->BaseXi());
    ASSERT_TRUE(ancienne->Enregistrer());
  }
  for (const QString& nom : {QStringLiteral("Premier"), QStringLiteral("Second")}) {
    auto g = Gestion(Chemin());
    ASSERT_TRUE(g->Ouvrir(false));
    ASSERT_NE(CreerUtilisateurTest(*g->BaseXi(), nom, nom.toLower(), QString()), 0u);
    g->LibererBase();
  }
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  EXPECT_NE(Utilisateur(*g->BaseXi(), QStringLiteral("Premier")), 0u);
  EXPECT_NE(Utilisateur(*g->BaseXi(), QStringLiteral("Second")), 0u);
  EXPECT_EQ(g->BaseXi()->XiUtilisateur->NbArticles(), 5u);
  QFile f(Chemin());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("Avant_3_0_1"));
}

// A base opened read-only, or without a file (the relay's), writes no command.
TEST_F(BaseUtilisateursSurvie, SansFichierOuvertEnEcritureAucuneCommande) {
  auto relais = Gestion(QString());
  EXPECT_NO_THROW((void)RemplirBaseUtilisateursTest(*relais->BaseXi()));
  EXPECT_EQ(relais->BaseXi()->XiUtilisateur->NbArticles(), 3u);

  {
    auto g = Gestion(Chemin());
    ASSERT_TRUE(g->Ouvrir(false));
    (void)RemplirBaseUtilisateursTest(*g->BaseXi());
    ASSERT_TRUE(g->Enregistrer());
  }
  const int64_t taille = TailleFichier();
  auto lecteur = Gestion(Chemin());
  QString message;
  ASSERT_TRUE(lecteur->OuvrirFichier(Chemin(), GOF_LectureSeule, message)) << message.toStdString();
  EXPECT_NE(CreerUtilisateurTest(*lecteur->BaseXi(), QStringLiteral("Local"), QStringLiteral("local"), QString()), 0u);
  EXPECT_EQ(TailleFichier(), taille);
}

// The partial stream of a file-backed base is the base in memory: changes committed since the
// last full save are in it, and the tables it leaves out never come through the file's commands.
TEST_F(BaseUtilisateursSurvie, LeFluxPartielVientDeLaBaseEnMemoire) {
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(*g->BaseXi());
  ASSERT_TRUE(g->Enregistrer());
  TBaseXiUtilisateurs& b = *g->BaseXi();
  TypeProfilServeur p = b.XiProfilServeur->Enregistrement(c.Profil);
  p.BaseAssociee = QStringLiteral("Lycée.vel");
  ASSERT_TRUE(b.XiProfilServeur->ModifierArticle(c.Profil, p));
  ASSERT_NE(CreerUtilisateurTest(b, QStringLiteral("Nouveau"), QStringLiteral("nouveau"), QString()), 0u);

  auto relais = Gestion(QString());
  ASSERT_NO_THROW(Lire(*relais, Flux(*g, true), true));
  TBaseXiUtilisateurs& r = *relais->BaseXi();
  ASSERT_EQ(r.XiProfilServeur->NbArticles(), 1u);
  EXPECT_EQ(r.XiProfilServeur->Enregistrement(r.XiProfilServeur->ListeNumeros().front()).BaseAssociee, "Lycée.vel");
  EXPECT_EQ(r.XiUtilisateur->NbArticles(), 0u);
}

}  // namespace
