// The user-base manager over real ".profils" files in a temporary folder: creation, saving,
// reopening, replacement, the user-base stream (partial and full, merged), the lock-failure
// messages, and hostile streams.
#include "bases/utilisateurs/GestionBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include "bases/proxies/ContexteBaseXi.h"
#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "bases/utilisateurs/GestionnaireResultatVerrouillageFichierUTI.h"
#include "foundation/registry/Registre.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/NetException.h"
#include "support/EssaiBaseUtilisateurs.h"
#include "support/InterlocuteurBouclage.h"
#include "support/RegistreTemporaire.h"

namespace {

// Texts of the messages the manager wanted to show. It is global because the hook is a plain
// function that has no access to the fixture.
QStringList gMessages;

// Stands in for the message box: it keeps the text and answers MR_Ok at once, so no test waits for
// a user.
int CapturerMessageGestion(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                    int32_t, int32_t, int32_t, bool) {
  gMessages << texte;
  return MR_Ok;
}

// Redirects messages for the length of each test, so that a failed opening can be checked by what
// it would have told the user.
class GestionBaseUtilisateurs : public TEssaiBaseUtilisateurs {
 protected:
  void SetUp() override {
    gMessages.clear();
    // The earlier hook is kept so that TearDown can put it back; otherwise other tests in the
    // program would go on writing into gMessages.
    FAvant = CrochetAfficherMessage;
    CrochetAfficherMessage = &CapturerMessageGestion;
  }
  void TearDown() override { CrochetAfficherMessage = FAvant; }

  // A saved file holding the test contents.
  TContenuBaseUtilisateursTest FichierRempli(const QString& nom, IPtr<TInstanciateurBaseUTI> instanciateur = {}) {
    // The checks are EXPECT and not ASSERT because Google Test's ASSERT macros return without a
    // value, which a function with a result cannot do.
    auto g = Gestion(nom, std::move(instanciateur));
    EXPECT_TRUE(g->Ouvrir(false));
    const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(*g->BaseXi());
    EXPECT_TRUE(g->Enregistrer());
    // Frees the file: a manager that still held it would make the next opening fail as in use. The
    // numbers returned belong to this closed base, so tests that reopen the file find articles by
    // name or ident.
    g->LibererBase();
    return c;
  }
  TypeAfficherMessage FAvant = nullptr;
};

// Having no file is a normal situation, not a failure: Ouvrir answers false, shows nothing, and
// the base stays usable in memory. The tests of streams below rely on it.
TEST_F(GestionBaseUtilisateurs, SansNomDeFichierOuvrirRepondFauxSansRienMontrer) {
  auto g = Gestion(QString());
  EXPECT_TRUE(g->GetNomFichier().isEmpty());
  EXPECT_FALSE(g->Ouvrir(true));
  EXPECT_TRUE(gMessages.isEmpty());
  ASSERT_TRUE(g->BaseXi());
  EXPECT_EQ(g->NetBase()->Version().NomApplication, "VELIMAR");
  EXPECT_EQ(TypeVersion::EnChaine(g->NetBase()->Version()), "3.0.1.0");
  EXPECT_TRUE(g->BaseXi()->XiProfilServeur->CopierMonoProfil());
  EXPECT_EQ(g->GetFluxFichier(), nullptr);
}

TEST_F(GestionBaseUtilisateurs, CreerEnregistrerRouvrirGardeToutEtLesArticlesInitiaux) {
  const TContenuBaseUtilisateursTest c = FichierRempli(Chemin());
  // No password in the clear in the file.
  const QByteArray octets = LireFichier(Chemin());
  // Without this check a missing or empty file would satisfy the two searches that follow.
  ASSERT_FALSE(octets.isEmpty());
  EXPECT_FALSE(octets.contains("SECRET"));
  EXPECT_FALSE(octets.contains("secret"));

  // A second manager reads the file, so everything checked from here on comes from the disk and
  // not from the tables that were filled.
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false)) << gMessages.join('\n').toStdString();
  EXPECT_NE(g->GetFluxFichier(), nullptr);
  TBaseXiUtilisateurs& b = *g->BaseXi();
  EXPECT_EQ(b.XiTamiro->NbArticles(), 1u);
  EXPECT_EQ(b.XiProfilServeur->NbArticles(), 1u);
  EXPECT_EQ(b.XiGroupeUtilisateurs->NbArticles(), 2u);
  EXPECT_EQ(b.XiUtilisateur->NbArticles(), 3u);
  EXPECT_EQ(b.XiAffectationUtilisateur->NbArticles(), 3u);
  // The initial articles were found (nothing to create).
  const uint32_t superviseur = Utilisateur(b, QStringLiteral("Superviseur"));
  const uint32_t invite = Utilisateur(b, QStringLiteral("Invité"));
  // The numbers designated are not taken on trust: each is compared with the article found by its
  // name.
  EXPECT_EQ(b.XiProfilServeur->Enregistrement(b.XiProfilServeur->GetNumeroMonoProfil()).Nom, "MonoProfil");
  EXPECT_EQ(b.XiUtilisateur->NumeroSuperviseur(), superviseur);
  EXPECT_EQ(b.XiUtilisateur->NumeroInvite(), invite);
  EXPECT_TRUE(b.XiUtilisateur->ArticlesProteges().Contient(superviseur));
  EXPECT_TRUE(b.XiUtilisateur->ArticlesProteges().Contient(invite));
  // Fields and references.
  const TypeUtilisateur& spr = b.XiUtilisateur->Enregistrement(superviseur);
  EXPECT_EQ(spr.LoginUtilisateur.LireValeur(), "SPR");
  EXPECT_EQ(spr.MotDePasse.LireValeur(), "SECRET");
  EXPECT_EQ(spr.GenreUtilisateur, GU_SuperUtilisateur);
  const TypeUtilisateur& prof = b.XiUtilisateur->Enregistrement(Utilisateur(b, QStringLiteral("Prof")));
  // The reference is followed to the account and checked by ident, since its number may differ
  // from one loading to the next.
  EXPECT_EQ(b.XiTamiro->Enregistrement(prof.NumeroTamiro).Ident, 40u);
  EXPECT_EQ(b.XiTamiro->Enregistrement(prof.NumeroTamiro).MotDePasse.LireValeur(), "CLE");
  // Goes through all three references of an assignment: from the user and the profile to the
  // group, again recognised by its ident.
  EXPECT_EQ(b.XiAffectationUtilisateur->NumeroGroupe(Utilisateur(b, QStringLiteral("Prof")),
                                                     b.XiProfilServeur->GetNumeroMonoProfil()),
            b.XiGroupeUtilisateurs->NumeroDIdent(2));
  EXPECT_EQ(b.XiUtilisateur->DernierIdent(), 3u);
  (void)c;
}

TEST_F(GestionBaseUtilisateurs, UnFichierDUnAutreProduitEstRefuse) {
  (void)FichierRempli(Chemin(), IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>(QStringLiteral("AUTRE"))));
  auto g = Gestion(Chemin());
  EXPECT_FALSE(g->Ouvrir(false));
  // The user sees a general message only. The precise reason is looked for below, by opening the
  // same file one level lower.
  EXPECT_EQ(gMessages, QStringList{"Lecture de la base utilisateurs utilisateurs.profils impossible"});
  try {
    // Goes straight to the base, past the manager, which turns the exception into the general
    // message. The exception's result still carries the detailed texts.
    g->NetBase()->OuvrirFichierBase(Chemin(), GOF_LectureEcriture);
    FAIL();
  } catch (const EExceptionNet& e) {
    EXPECT_TRUE(ListeTextesResultat(e.Resultat()).contains("Fichier profils avec mauvais nom de produit"))
        << ListeTextesResultat(e.Resultat()).join('\n').toStdString();
  }
  // The name is compared without regard to case.
  auto minuscules = Gestion(Chemin(), IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>(QStringLiteral("autre"))));
  EXPECT_TRUE(minuscules->Ouvrir(false));
}

TEST_F(GestionBaseUtilisateurs, UneBaseAnterieureA301LitEtEcritSesFormesAnciennes) {
  (void)FichierRempli(Chemin(), IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>(
                                    QStringLiteral("VELIMAR"), 0, QList<uint8_t>{3, 0, 0, 9})));
  // The names of the stored types appear as plain text in the file, so a search in its bytes tells
  // which form was used.
  EXPECT_TRUE(LireFichier(Chemin()).contains("TNetUtilisateurAvant_3_0_1"));
  EXPECT_TRUE(LireFichier(Chemin()).contains("TNetGroupeUtilisateursAvant_3_0_1"));
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false)) << gMessages.join('\n').toStdString();
  TBaseXiUtilisateurs& b = *g->BaseXi();
  EXPECT_EQ(b.XiUtilisateur->NbArticles(), 3u);
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(Utilisateur(b, QStringLiteral("Prof"))).NumeroTamiro, 0u)
      << "the older form carries no account";
  // Saved again, the file takes the current forms.
  ASSERT_TRUE(g->NetBase()->FichierPrincipal()->EstOuvert());
  // Saving through the opened base is enough to move the file on, with no separate conversion.
  g->NetBase()->Enregistrer();
  const QByteArray octets = LireFichier(Chemin());
  EXPECT_FALSE(octets.contains("Avant_3_0_1"));
  // This name is also the beginning of the older one, so finding it proves something only because
  // the line above has excluded the older form.
  EXPECT_TRUE(octets.contains("TNetUtilisateur"));
}

// The handler is called directly, with no real lock. It has to work out the cause from the state
// of the file: present but not writable, present and writable, or absent.
TEST_F(GestionBaseUtilisateurs, LesMessagesDEchecDeVerrouillage) {
  const QString lectureSeule = Chemin(QStringLiteral("lecture.profils"));
  const QString utilise = Chemin(QStringLiteral("utilise.profils"));
  for (const QString& f : {lectureSeule, utilise}) {
    QFile fichier(f);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  }
  // Leaves the owner the right to read and nothing more. The write right is given back at the end
  // of the test, so the temporary folder can be removed.
  ASSERT_TRUE(QFile::setPermissions(lectureSeule, QFileDevice::ReadOwner | QFileDevice::ReadUser));
  const struct {
    QString Fichier;
    const char* Message;
  } cas[] = {
      {lectureSeule, "Le fichier lecture.profils est en lecture seule."},
      {utilise, "Le fichier utilise.profils est en cours d'utilisation."},
      {Chemin(QStringLiteral("absent.profils")),
       "Vous ne possédez pas les droits permettant d'écrire le fichier absent.profils"},
  };
  IPtr<IGestionResultatVerrouillageFichier> gestionnaire(Creer<TGestionnaireResultatVerrouillageFichierUTI>());
  for (const auto& c : cas) {
    try {
      // The message must name the file of the case, which comes first in the list, and not the
      // second one. With the last argument true, as in the call further down, the same failure
      // raises nothing.
      gestionnaire->TraiterEchecVerrouillage(nullptr, GOF_LectureEcriture, {c.Fichier, Chemin()}, false);
      ADD_FAILURE() << c.Message;
    } catch (const EExceptionVerrouillageFichier& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
    }
    EXPECT_NO_THROW(gestionnaire->TraiterEchecVerrouillage(nullptr, GOF_LectureEcriture, {c.Fichier}, true));
  }
  (void)QFile::setPermissions(lectureSeule, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The first manager must stay alive until the end of the test: it is what holds the file while the
// second one tries.
TEST_F(GestionBaseUtilisateurs, UnFichierTenuParUnAutreEstEnCoursDUtilisation) {
  auto premier = Gestion(Chemin());
  ASSERT_TRUE(premier->Ouvrir(false));  // created, held exclusively
  auto second = Gestion(Chemin());
  EXPECT_FALSE(second->Ouvrir(false));
  EXPECT_EQ(gMessages, QStringList{"Le fichier utilisateurs.profils est en cours d'utilisation."});
}

// The base's own opening of its file tells the manager's handler, which the base holds.
TEST_F(GestionBaseUtilisateurs, LaBaseDitAuGestionnaireSesEchecsDOuverture) {
  (void)FichierRempli(Chemin());
  auto premier = Gestion(Chemin());
  // The base knows its handler only as a general object, so the check asks it for the interface it
  // must provide.
  EXPECT_TRUE(Interroger<IGestionResultatVerrouillageFichier>(premier->NetBase()->GestionnaireVerrouillage().get()));
  QString message;
  // Opens the file through the manager without loading the base, which is enough to hold it
  // against the second manager.
  ASSERT_TRUE(premier->OuvrirFichier(Chemin(), GOF_LectureEcriture, message));  // held for writing
  auto second = Gestion(Chemin());
  EXPECT_FALSE(second->Ouvrir(false));
  EXPECT_EQ(gMessages, QStringList{"Le fichier utilisateurs.profils est en cours d'utilisation."});

  // A file that cannot be created (its folder is a file).
  gMessages.clear();
  {
    // A plain file takes the name "dossier", so the path used next goes through something that is
    // not a folder and nothing can be created there.
    QFile f(Chemin(QStringLiteral("dossier")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto troisieme = Gestion(Chemin(QStringLiteral("dossier/utilisateurs.profils")));
  EXPECT_FALSE(troisieme->Ouvrir(false));
  EXPECT_EQ(gMessages,
            QStringList{"Vous ne possédez pas les droits permettant d'écrire le fichier utilisateurs.profils"});
}

TEST_F(GestionBaseUtilisateurs, RemplacerPrendLeContenuDUnAutreFichier) {
  (void)FichierRempli(Chemin(QStringLiteral("autre.profils")));
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  // Opening a path without a file creates an empty base, so the three users seen after the
  // replacement can only come from the other file.
  EXPECT_EQ(g->BaseXi()->XiUtilisateur->NbArticles(), 0u);
  EXPECT_TRUE(g->Remplacer(Chemin(QStringLiteral("autre.profils"))));
  EXPECT_EQ(g->BaseXi()->XiUtilisateur->NbArticles(), 3u);
  EXPECT_TRUE(g->NetBase()->FichierPrincipal()->EstOuvert());
  // Only the content changes: the manager stays attached to its own path and does not move over to
  // the file it was given.
  EXPECT_EQ(g->NetBase()->FichierPrincipal()->GetNomComplet(), Chemin());
  // The manager's own file now holds that content.
  g->LibererBase();
  // Read again from the disk by another manager, to show that the replacement was saved and not
  // just loaded.
  auto relu = Gestion(Chemin());
  ASSERT_TRUE(relu->Ouvrir(false));
  EXPECT_EQ(relu->BaseXi()->XiUtilisateur->NbArticles(), 3u);
}

TEST_F(GestionBaseUtilisateurs, RemplacerParUnFichierIllisibleLeveEtResteSurLeSien) {
  (void)FichierRempli(Chemin());
  {
    QFile dechet(Chemin(QStringLiteral("dechet.profils")));
    ASSERT_TRUE(dechet.open(QIODevice::WriteOnly));
    // 400 equal bytes, which match no known format.
    dechet.write(QByteArray(400, 'x'));
  }
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  try {
    (void)g->Remplacer(Chemin(QStringLiteral("dechet.profils")));
    FAIL();
  } catch (const Exception& e) {
    // The message names the manager's own file, even though the unreadable one is the argument.
    EXPECT_EQ(e.Message(), "Lecture de la base utilisateurs utilisateurs.profils impossible");
  }
  ASSERT_TRUE(g->BaseXi());
  // After the failure the manager is back on its own file with its three users, as if nothing had
  // been asked.
  EXPECT_EQ(g->BaseXi()->XiUtilisateur->NbArticles(), 3u);
  EXPECT_EQ(g->NetBase()->FichierPrincipal()->GetNomComplet(), Chemin());
}

// The partial stream carries the profiles table and, after it, the running state of the profiles.
// Users, groups, accounts and assignments stay behind.
TEST_F(GestionBaseUtilisateurs, LeFluxPartielNePorteQueLesProfilsEtLEtat) {
  (void)FichierRempli(Chemin());
  auto source = Gestion(Chemin());
  ASSERT_TRUE(source->Ouvrir(false));
  TXiProfilServeur& profils = *source->BaseXi()->XiProfilServeur;
  TypeProfilServeur p = profils.Enregistrement(profils.GetNumeroMonoProfil());
  // Three fields of the running state are given values other than their defaults, so that finding
  // them in the relay shows that they travelled.
  p.Charge = true;
  p.EnService = true;
  p.HeureActivation = 45000.25;
  ASSERT_TRUE(profils.ModifierArticle(profils.GetNumeroMonoProfil(), p));
  const QByteArray partiel = Flux(*source, true);
  // The image's base header counts the one table block it carries.
  ASSERT_GT(partiel.size(), 4 + 276 + 4);
  // The count is an Int32 at offset 280, which is why the size was first checked to exceed 284
  // bytes.
  EXPECT_EQ(qFromLittleEndian<int32_t>(partiel.constData() + 4 + 276), 1);
  // A name from the users table must not appear anywhere in the bytes, whatever the header says.
  EXPECT_FALSE(partiel.contains("Superviseur"));

  auto relais = Gestion(QString());
  Lire(*relais, partiel, true);
  TBaseXiUtilisateurs& b = *relais->BaseXi();
  EXPECT_EQ(b.XiProfilServeur->NbArticles(), 1u);
  EXPECT_EQ(b.XiUtilisateur->NbArticles(), 0u);
  EXPECT_EQ(b.XiAffectationUtilisateur->NbArticles(), 0u);
  ASSERT_NE(b.XiProfilServeur->GetNumeroMonoProfil(), 0u);
  const TypeProfilServeur& lu = b.XiProfilServeur->Enregistrement(b.XiProfilServeur->GetNumeroMonoProfil());
  EXPECT_TRUE(lu.Charge);
  EXPECT_TRUE(lu.EnService);
  // Exact equality is sound here: 45000.25 has a finite binary form, so a double carries it
  // without rounding.
  EXPECT_EQ(lu.HeureActivation, 45000.25);
  EXPECT_EQ(lu.PortTcpEcoute, "49500");
  EXPECT_EQ(b.XiUtilisateur->NumeroSuperviseur(), 0u) << "nothing to find, no service to create it";

  // Without a file the whole base goes, its header counting the five tables.
  const QByteArray complet = Flux(*relais, true);
  // A partial stream was asked for here too. What decides is whether the base has a file, and the
  // relay has none.
  EXPECT_EQ(qFromLittleEndian<int32_t>(complet.constData() + 4 + 276), 5);
}

TEST_F(GestionBaseUtilisateurs, LeFluxCompletSeFusionneDansLaBase) {
  auto source = Gestion(QString());
  const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(*source->BaseXi());
  TypeUtilisateur prof = source->BaseXi()->XiUtilisateur->Enregistrement(c.Prof);
  prof.Email = QStringLiteral("nouveau@ecole.fr");
  ASSERT_TRUE(source->BaseXi()->XiUtilisateur->ModifierArticle(c.Prof, prof));

  // The relay's copy: the same articles (same idents) with an older e-mail, and a user the
  // source no longer has.
  auto relais = Gestion(QString());
  // The first reading fills the empty copy, and everything up to the second one makes it drift
  // away from the source.
  Lire(*relais, Flux(*source, false), false);
  TBaseXiUtilisateurs& b = *relais->BaseXi();
  const uint32_t parti = CreerUtilisateurTest(b, QStringLiteral("Parti"), QStringLiteral("parti"), QString());
  ASSERT_NE(parti, 0u);
  // The e-mail is set back to an older value, so that the second reading has something to correct
  // in an article that exists on both sides.
  TypeUtilisateur ancien = b.XiUtilisateur->Enregistrement(Utilisateur(b, QStringLiteral("Prof")));
  ancien.Email = QStringLiteral("ancien@ecole.fr");
  ASSERT_TRUE(b.XiUtilisateur->ModifierArticle(Utilisateur(b, QStringLiteral("Prof")), ancien));
  // The number is noted before the merge: finding the same one afterwards shows that the article
  // was updated and not deleted and created again.
  const uint32_t numeroProf = Utilisateur(b, QStringLiteral("Prof"));

  Lire(*relais, Flux(*source, false), false);
  EXPECT_EQ(b.XiUtilisateur->NbArticles(), 3u);
  EXPECT_EQ(Utilisateur(b, QStringLiteral("Parti")), 0u) << "deleted: the image no longer has it";
  EXPECT_EQ(Utilisateur(b, QStringLiteral("Prof")), numeroProf) << "merged in place";
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(numeroProf).Email, "nouveau@ecole.fr");
  EXPECT_EQ(b.XiAffectationUtilisateur->NbArticles(), 3u);
  // The supervisor is designated once more after the merge, and its password has survived the
  // journey in readable form for the base.
  EXPECT_EQ(b.XiUtilisateur->NumeroSuperviseur(), Utilisateur(b, QStringLiteral("Superviseur")));
  EXPECT_EQ(b.XiUtilisateur->Enregistrement(b.XiUtilisateur->NumeroSuperviseur()).MotDePasse.LireValeur(), "SECRET");
}

// The image and the state of the profiles are two parts of one stream. A fault in the second must
// be noticed before any state is applied.
TEST_F(GestionBaseUtilisateurs, UnEtatDeProfilsDecaleEstRefuseSansRienChanger) {
  auto source = Gestion(QString());
  const TContenuBaseUtilisateursTest c = RemplirBaseUtilisateursTest(*source->BaseXi());
  TypeProfilServeur p = source->BaseXi()->XiProfilServeur->Enregistrement(c.Profil);
  // Set in the source so that the relay's value, still false at the end, shows that the state was
  // not applied.
  p.Charge = true;
  ASSERT_TRUE(source->BaseXi()->XiProfilServeur->ModifierArticle(c.Profil, p));
  const QByteArray octets = Flux(*source, true);
  // The state block: Int32 size 4, marker 16909060, Int32 size 4, count, then the entries.
  const QByteArray marqueur = QByteArray::fromHex("0400000004030201");
  // Searched from the end because the state comes after the image, where the same eight bytes
  // might also occur.
  const qsizetype position = octets.lastIndexOf(marqueur);
  ASSERT_GT(position, 0);
  // Offsets count from the first size field. At 4 lies the marker, replaced by its value plus one.
  // At 12, after two sizes and the marker, lies the number of entries, set to 2 while the image
  // holds a single profile.
  const struct {
    qsizetype Decalage;
    uint32_t Valeur;
    const char* Message;
  } cas[] = {
      {4, 16909061, "décalage"},
      {12, 2, "décalage entre nombre d'articles"},
  };
  for (const auto& x : cas) {
    // Each case damages a new copy and reads it into a new relay, so one fault cannot hide the
    // other.
    QByteArray abime = octets;
    qToLittleEndian(x.Valeur, abime.data() + position + x.Decalage);
    auto relais = Gestion(QString());
    try {
      Lire(*relais, abime, true);
      ADD_FAILURE() << x.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(x.Message));
    }
    TXiProfilServeur& profils = *relais->BaseXi()->XiProfilServeur;
    ASSERT_EQ(profils.NbArticles(), 1u) << "the image was read";
    EXPECT_FALSE(profils.Enregistrement(profils.ListeNumeros().front()).Charge);
  }
}

// Found by fuzzing: a group the merge cannot take (its name is held here under another ident)
// must not leave an assignment without group, which no save could write.
TEST_F(GestionBaseUtilisateurs, UneAffectationSansGroupeNEstPasFusionnee) {
  auto source = Gestion(QString());
  (void)RemplirBaseUtilisateursTest(*source->BaseXi());
  auto relais = Gestion(QString());
  TXiGroupeUtilisateurs& groupes = *relais->BaseXi()->XiGroupeUtilisateurs;
  // Pushes the counter of idents forward, so the group created next bears the same name as the
  // source's but an ident the source does not use.
  groupes.SetDernierIdent(70);
  ASSERT_NE(CreerGroupeTest(*relais->BaseXi(), QStringLiteral("Administration"), GA_Admin), 0u);
  // Both outcomes are accepted, a merge that finishes and one that stops. What counts is the state
  // of the assignments afterwards.
  try {
    Lire(*relais, Flux(*source, false), false);
  } catch (const std::exception&) {
    // The group held here may be refused its deletion: the merge stops there.
  }
  TBaseXiUtilisateurs& b = *relais->BaseXi();
  for (const uint32_t n : b.XiAffectationUtilisateur->ListeNumeros())
    EXPECT_NE(b.XiAffectationUtilisateur->Enregistrement(n).NumeroGroupeUtilisateurs, 0u);
  // Writing the base is the real test, since a reference that designates nothing would make it
  // fail.
  EXPECT_NO_THROW((void)Flux(*relais, false));
}

// A cut or damaged stream is refused with an exception, never a crash, and the manager stays
// usable.
TEST_F(GestionBaseUtilisateurs, UnFluxCoupeOuAbimeEstRefuseSansPlantage) {
  auto source = Gestion(QString());
  (void)RemplirBaseUtilisateursTest(*source->BaseXi());
  const QByteArray octets = Flux(*source, false);
  // The same relay takes all the refused readings in turn, so the last lines can tell whether one
  // of them left it unusable.
  auto relais = Gestion(QString());
  // Each prefix is tried in both modes because they follow different paths: one loads the live
  // base, the other goes through a temporary base and a merge.
  for (const bool partiel : {true, false}) {
    for (qsizetype n = 0; n < octets.size(); ++n) {
      EXPECT_THROW(Lire(*relais, octets.left(n), partiel), std::exception) << n;
    }
  }
  // Every third byte is damaged, one per attempt. The exclusive or with 0x5A inverts four bits, so
  // the byte is sure to change.
  for (qsizetype i = 0; i < octets.size(); i += 3) {
    QByteArray abime = octets;
    abime[i] = static_cast<char>(abime[i] ^ 0x5A);
    // No exception is required: a change inside a text or a number can give another valid stream.
    // Only a crash would fail the test.
    try {
      Lire(*relais, abime, false);
    } catch (const std::exception&) {
    }
  }
  // The intact stream must still merge and bring back exactly three users, whatever the accepted
  // damaged streams put in the relay.
  Lire(*relais, octets, false);
  EXPECT_EQ(relais->BaseXi()->XiUtilisateur->NbArticles(), 3u);
}

}  // namespace

namespace {

// The instantiator is the live base's personalisation: a base of kind 0 opened from its file is
// published, and its close withdraws it; a temporary base is never published.
TEST_F(GestionBaseUtilisateurs, LaBaseOuverteEstPublieeEtRetireeALaFermeture) {
  // Kept by the test as well as by the manager, so that it can still be asked about the
  // publication once the base is freed.
  const IPtr<TInstanciateurBaseUTI> instanciateur(Creer<TInstanciateurBaseUTITest>());
  auto g = Gestion(Chemin(), instanciateur);
  EXPECT_EQ(g->NetBase()->Personnalisation().get(), static_cast<IPersonnalisationNetBase*>(instanciateur.get()));
  // GetBasePubliee throws when nothing is published. The lambda checks that message and answers
  // null, so both situations compare as simple pointers.
  const auto publiee = [&]() -> IInterface* {
    try {
      return instanciateur->GetBasePubliee();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Aucune base n'est publiée");
      return nullptr;
    }
  };
  EXPECT_EQ(publiee(), nullptr);
  ASSERT_TRUE(g->Ouvrir(false));  // creates the file
  // The conversion passes through IBaseTrans so that the address compared is that of the same
  // interface part as the one published.
  IInterface* base = static_cast<IBaseTrans*>(g->NetBase());
  EXPECT_EQ(publiee(), base);
  // A merge reads the image into a temporary base: the publication stays the live base's.
  const QByteArray image = Flux(*g, false);
  EXPECT_NO_THROW(Lire(*g, image, false));
  // A merge creates and destroys a base of its own, and neither step may replace or withdraw the
  // live one.
  EXPECT_EQ(publiee(), base);
  std::unique_ptr<TBaseXiUtilisateurs> tables;
  TNetBaseUtilisateurs* temporaire = nullptr;
  g->CreerBaseTemporaire(tables, temporaire);
  // Without personalisation or application events, nothing links the temporary base to the
  // instantiator, so it has no way to publish itself.
  EXPECT_FALSE(temporaire->Personnalisation());
  EXPECT_FALSE(temporaire->EvenementsApplication());
  // The caller must free this object by hand, while the tables belong to the unique_ptr and
  // outlive it.
  temporaire->Free();
  // Closed and reopened: withdrawn, then published again; freed: withdrawn.
  g->LibererBase();
  EXPECT_EQ(publiee(), nullptr);
  // LibererBase leaves the manager without a base, so one has to be created before the file can be
  // opened again.
  g->CreerBase();
  ASSERT_TRUE(g->Ouvrir(false));
  // The pointer is asked for again and not taken from the variable above, which designates the
  // base already freed.
  EXPECT_EQ(publiee(), static_cast<IInterface*>(static_cast<IBaseTrans*>(g->NetBase())));
  g->LibererBase();
  EXPECT_EQ(publiee(), nullptr);
}

// A client's base of the test product (the data server's services are not offered here).
class TInstanciateurBaseUTIClientTest : public TInstanciateurBaseUTIClient {
 public:
  TInstanciateurBaseUTIClientTest() : TInstanciateurBaseUTIClient(2) {}

 protected:
  // The inherited preparation comes first, and the test's settings are added to it:
  // CopierMonoProfil, the product name the other test bases use, and the handlers of the single
  // profile.
  void PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) override {
    TInstanciateurBaseUTIClient::PreparerBase(temporaire, baseXi, netBase);
    baseXi.XiProfilServeur->SetCopierMonoProfil(true);
    netBase.AffecterVersion(QStringLiteral("VELIMAR"), 0);
    InstallerGestionnairesMonoProfil(baseXi, netBase);
  }
};

// A client's live base read from a stream is offered through the data server's interlocutor
// (8): its annex-data manager is the base's serialisation context, where the calls find the
// base of tables and its tables by name. Merged images (temporary bases) publish nothing.
TEST_F(GestionBaseUtilisateurs, LaBaseDUnClientLueDUnFluxEstPublieeAupresDeSonInterlocuteur) {
  const IPtr<TGestionnaireInterlocuteursTest> interlocuteurs(Creer<TGestionnaireInterlocuteursTest>());
  const IPtr<IInterlocuteur> interlocuteur(Creer<TInterlocuteurSimple>(IdentInterlocuteurBaseUtilisateurs));
  interlocuteurs->EnregistrerInterlocuteur({IdentInterlocuteurBaseUtilisateurs}, interlocuteur);
  // The dictionary of extensions is shared by the whole program, so this entry must not outlast
  // the test.
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, interlocuteurs);
  // The guard acts even when an ASSERT leaves the test early. It is declared before the managers,
  // so they are destroyed first and can still find the interlocutors while they close.
  const auto retrait =
      qScopeGuard([] { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID); });

  auto serveur = Gestion(QString());
  (void)RemplirBaseUtilisateursTest(*serveur->BaseXi());
  const IPtr<TInstanciateurBaseUTI> instanciateur(Creer<TInstanciateurBaseUTIClientTest>());
  auto g = Gestion(QString(), instanciateur);
  // Asked again at each use because the interlocutor's manager changes: none at first, one after a
  // partial reading, none again once the base is freed.
  const auto contexte = [&] {
    return Interroger<IContexteSerialisation>(interlocuteur->GetGestionDonneesAnnexes());
  };

  // A full stream is merged through a temporary base, so the live base has not itself been read
  // and nothing is offered yet.
  Lire(*g, Flux(*serveur, false), false);
  EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
  EXPECT_THROW((void)instanciateur->GetBasePubliee(), Exception);

  // A partial stream is read into the live base itself, and that is what publishes it.
  Lire(*g, Flux(*serveur, true), true);
  EXPECT_EQ(instanciateur->GetBasePubliee(), static_cast<IInterface*>(static_cast<IBaseTrans*>(g->NetBase())));
  ASSERT_TRUE(contexte());
  TBaseXiUtilisateurs& b = *g->BaseXi();
  EXPECT_EQ(Interroger<IAccesBaseXi>(contexte()->Objet(NomContexteBaseXi))->BaseXi(), &b);
  // Filled beforehand so that an empty array afterwards means that the call emptied it and did not
  // simply leave it alone.
  QByteArray annexes("x");
  interlocuteur->GetGestionDonneesAnnexes()->EcrireDonneesAnnexes(annexes);
  EXPECT_TRUE(annexes.isEmpty());
  // A user travels in the stored form of the base's table, its account by ident.
  const IPtr<INetXi> utilisateurs = Interroger<INetXi>(contexte()->Objet(QStringLiteral("Utilisateur")));
  ASSERT_TRUE(utilisateurs);
  // The object found by name must work on the live base's own table, not on a copy.
  EXPECT_EQ(utilisateurs->XiClientServeur(), static_cast<TXiClientServeur_*>(b.XiUtilisateur));
  const uint32_t prof = Utilisateur(b, QStringLiteral("Prof"));
  ASSERT_NE(prof, 0u);
  QByteArray octets;
  {
    // The block closes the buffer and ends the formatter before the bytes are read back.
    QBuffer flux(&octets);
    flux.open(QIODevice::WriteOnly);
    TBinaryFormatter f(&flux);
    utilisateurs->EcrireEnregistrement(&b.XiUtilisateur->Enregistrement(prof), &f);
  }
  TypeUtilisateur relu;
  {
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    utilisateurs->LireEnregistrement(&f, &relu);
  }
  EXPECT_EQ(relu.NomUtilisateur, "Prof");
  // The account left as an ident and came back as a number. Both operations used the same base, so
  // the number must be the original one, and the next line rules out two zeros being equal.
  EXPECT_EQ(relu.NumeroTamiro, b.XiUtilisateur->Enregistrement(prof).NumeroTamiro);
  EXPECT_NE(relu.NumeroTamiro, 0u);
  // An article whose reference designates nothing does not travel.
  TypeUtilisateur orphelin = b.XiUtilisateur->Enregistrement(prof);
  // No account has number 999, so there is no ident to write and the writing must throw.
  orphelin.NumeroTamiro = 999;
  QBuffer poubelle;
  poubelle.open(QIODevice::WriteOnly);
  TBinaryFormatter f(&poubelle);
  EXPECT_THROW(utilisateurs->EcrireEnregistrement(&orphelin, &f), EResultat);

  // Read again: still the same base. Merged: still published.
  const IPtr<IGestionDonneesAnnexes> gestion = interlocuteur->GetGestionDonneesAnnexes();
  // Reading the live base a second time, then merging, must both leave the manager in place: the
  // test compares the pointer itself, not just its presence.
  EXPECT_NO_THROW(Lire(*g, Flux(*serveur, true), true));
  EXPECT_NO_THROW(Lire(*g, Flux(*serveur, false), false));
  EXPECT_EQ(interlocuteur->GetGestionDonneesAnnexes(), gestion);

  // Freed: withdrawn, and the manager left reaches no base; the next base read is published.
  g->LibererBase();
  EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
  // The test still holds the old manager, as a call in progress might. It must answer that it has
  // no base rather than keep a pointer to tables already destroyed.
  EXPECT_FALSE(Interroger<IAccesBaseXi>(Interroger<IContexteSerialisation>(gestion)->Objet(NomContexteBaseXi))->BaseXi());
  IPtr<IInterface> transaction;
  // For the same reason a call can no longer begin through the old manager.
  EXPECT_THROW(gestion->DebutAppel({}, transaction), Exception);
  g->CreerBase();
  // Creating a base is not enough: it is offered only once a stream has been read into it.
  EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
  EXPECT_NO_THROW(Lire(*g, Flux(*serveur, true), true));
  ASSERT_TRUE(contexte());
  // The context now leads to the new base, so nothing of the freed one was kept.
  EXPECT_EQ(Interroger<IAccesBaseXi>(contexte()->Objet(NomContexteBaseXi))->BaseXi(), g->BaseXi());
  g->LibererBase();
  EXPECT_FALSE(interlocuteur->GetGestionDonneesAnnexes());
}

}  // namespace

// The user base is the program's own file: opening or creating it never puts it among the
// bases the user opened recently.
TEST_F(GestionBaseUtilisateurs, LaBaseUtilisateursNEntrePasDansLesBasesRecentes) {
  // Declared before the guard that ends the registry, so it is destroyed after it and is still
  // there when FinaliserRegistre runs.
  TRegistreTemporaire registre;
  InitialiserRegistre(TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR")), 10);
  const auto fin = qScopeGuard([] { FinaliserRegistre(); });
  (void)FichierRempli(Chemin());
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  g->LibererBase();
  // By now the file has been created, saved, closed and opened again, and none of those steps may
  // have filled the first recent entry.
  EXPECT_TRUE(LireBase(1).isEmpty()) << LireBase(1).toStdString();
}
