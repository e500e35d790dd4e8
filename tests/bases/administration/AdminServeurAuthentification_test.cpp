// Administrator login and the login dialog's decisions, in process over a user base: the input
// of each attempt and the message boxes are the tests' own routines.
#include "bases/administration/AdminServeurAuthentification.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "bases/administration/DemandeConnexion.h"
#include "bases/administration/VerificationMDP.h"
#include "bases/utilisateurs/GestionUtilisateurConnecte.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/JournauxFaux.h"

namespace {

// The scripted input: each attempt takes the next password (no more: cancelled).
QStringList Saisies;
// Titles and proposed logins get one entry per prompt, the cancelled one included.
QStringList Titres;
QStringList LoginsProposes;
QStringList Messages;

// Stands in for the input dialog. It records the title and login before looking at the queue, so a
// cancelled prompt leaves its trace too. A "#" after the login marks a prompt where the login may
// not be changed.
bool SaisirScripte(const QString& titre, QString& login, QString& motDePasse, bool verrouillerLogin) {
  Titres << titre;
  LoginsProposes << login + (verrouillerLogin ? QStringLiteral("#") : QString());
  if (Saisies.isEmpty()) return false;
  const QString saisie = Saisies.takeFirst();
  // "login|password" changes the login too.
  if (saisie.contains(QLatin1Char('|'))) {
    login = saisie.section(QLatin1Char('|'), 0, 0);
    // Everything after the first separator is the password: "durand|faux" gives "durand" and
    // "faux", while "|x" gives an empty login with the password "x".
    motDePasse = saisie.section(QLatin1Char('|'), 1);
  } else {
    motDePasse = saisie;
  }
  return true;
}

// Keeps only the text and answers OK at once, so no test waits on a message box.
int CapturerMessage(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                    int32_t, int32_t, int32_t, bool) {
  Messages << texte;
  return MR_Ok;
}

// Puts a user base, a fake journal and a connected-user service in place for each test, and swaps
// the input and message hooks for the scripted ones. A test fills Saisies, calls the code, then
// reads the recorded prompts, messages and journal entries.
class Administration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recordings are globals shared by the tests, so each test must start with them empty.
    Saisies.clear();
    Titres.clear();
    LoginsProposes.clear();
    Messages.clear();
    // The hooks are global as well: the previous values are kept here so that TearDown can put
    // them back.
    FAvantDemander = CrochetDemanderConnexion;
    FAvantSaisir = CrochetSaisirConnexion;
    FAvantMessage = CrochetAfficherMessage;
    CrochetDemanderConnexion = nullptr;
    CrochetSaisirConnexion = &SaisirScripte;
    CrochetAfficherMessage = &CapturerMessage;
    // The login code is given no connected-user object by the tests; registering this one lets
    // them see its changes through Connecte.
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       IPtr<IGestionUtilisateurConnecte>(Connecte.get()));
    TBaseXiUtilisateurs& b = Installee.Base();
    Profil = CreerProfilTest(b, QStringLiteral("MonoProfil"), QStringLiteral("49500"));
    // This user is given no group in the profile, which the refusal in DemanderConnexion relies
    // on.
    Prof = CreerUtilisateurTest(b, QStringLiteral("Prof"), QStringLiteral("Durand"), QStringLiteral("secret"));
  }
  void TearDown() override {
    // The entry is withdrawn while Connecte still exists, and does not carry over into the next
    // test.
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    CrochetDemanderConnexion = FAvantDemander;
    CrochetSaisirConnexion = FAvantSaisir;
    CrochetAfficherMessage = FAvantMessage;
  }
  // Creates the supervisor and declares it to the user table. The value returned is the record
  // number, not the ident; Ident() converts one to the other.
  uint32_t Superviseur(const QString& motDePasse) {
    const uint32_t n = CreerUtilisateurTest(Installee.Base(), QStringLiteral("Superviseur"), QStringLiteral("SPR"),
                                            motDePasse, GU_SuperUtilisateur);
    Installee.Base().XiUtilisateur->SetNumeroSuperviseur(n);
    return n;
  }
  uint32_t Ident(uint32_t numero) { return Installee.Base().XiUtilisateur->IdentDeNumero(numero); }
  // Joins the kind and the detail of the entries in the security category, in journal order.
  // Entries of other categories are left out, so tests can compare the whole list.
  QStringList Securite() const {
    QStringList r;
    for (const auto& e : Journaux->Entrees)
      if (e.Categorie == QStringLiteral("Sécurité")) r << e.Genre + QStringLiteral(": ") + e.Detail;
    return r;
  }

  // Order matters here: Connecte is built from Installee.Gestion, so Installee must be declared
  // before it, and is destroyed after it.
  TBaseUtilisateursInstallee Installee;
  TJournauxFauxInstalles Journaux;
  IPtr<TGestionUtilisateurConnecte> Connecte{
      Creer<TGestionUtilisateurConnecte>(IPtr<IGestionBaseUtilisateurs>(Installee.Gestion.get()))};
  IPtr<TAdminServeurAuthentification> Admin{Creer<TAdminServeurAuthentification>()};
  uint32_t Profil = 0, Prof = 0;

 private:
  TypeDemanderConnexion FAvantDemander = nullptr;
  TypeSaisirConnexion FAvantSaisir = nullptr;
  TypeAfficherMessage FAvantMessage = nullptr;
};

const QString Incorrect = QStringLiteral("Identifiant ou mot de passe incorrect !");
// The prefix is the entry's kind as joined by Securite(), not part of the logged detail.
const QString Vide = QStringLiteral("Avertissement: Le superviseur s'est connecté avec un mot de passe vide.");

// The administrator login as a table: the supervisor with the right, a lower-case and a wrong
// password; a user whose login is "SPR" but who is not the supervisor; an empty supervisor
// password; a cancelled dialog.
TEST_F(Administration, ConnexionAdministrateurEnTable) {
  struct TCas {
    const char* Nom;
    TypeGenreUtilisateur Genre;
    QString MotDePasse;
    QStringList Saisies;
    bool Accepte;
    QStringList Messages;
    QStringList Securite;
  };
  // In "mauvais", X, Y and Z use up three attempts, so the correct fourth password is not
  // accepted. "vide" holds one empty string, which is an answer, whereas the empty list of
  // "annule" cancels the first prompt.
  const QList<TCas> cas = {
      {"superviseur", GU_SuperUtilisateur, "SECRET12", {"SECRET12"}, true, {}, {}},
      {"minuscules", GU_SuperUtilisateur, "SECRET12", {"secret12"}, true, {}, {}},
      {"mauvais puis bon", GU_SuperUtilisateur, "SECRET12", {"X", "SECRET12"}, true, {Incorrect}, {}},
      {"mauvais", GU_SuperUtilisateur, "SECRET12", {"X", "Y", "Z", "SECRET12"}, false, {Incorrect, Incorrect, Incorrect}, {}},
      {"pas superviseur",
       GU_Standard,
       "SECRET12",
       {"SECRET12"},
       false,
       {},
       {"Avertissement: Connexion de l'administrateur refusée : l'utilisateur \"Superviseur\" n'est pas le superviseur."}},
      {"vide", GU_SuperUtilisateur, "", {""}, true, {}, {Vide}},
      {"annule", GU_SuperUtilisateur, "SECRET12", {}, false, {}, {}},
  };
  for (const TCas& c : cas) {
    // The rows share one fixture, so the state is reset for each. Without this, the refusal logged
    // by "pas superviseur" would still be in the journal when "vide" is compared. Emptying the
    // base also removes the records made by SetUp.
    Installee.Base().Vider();
    Journaux->Entrees.clear();
    Messages.clear();
    Connecte->Reinitialiser();
    // Login and password are the same in "superviseur" and "pas superviseur"; only the kind of
    // user differs, so the refusal comes from it.
    const uint32_t n = CreerUtilisateurTest(Installee.Base(), QStringLiteral("Superviseur"), QStringLiteral("SPR"),
                                            c.MotDePasse, c.Genre);
    ASSERT_NE(n, 0u) << c.Nom;
    Saisies = c.Saisies;
    Titres.clear();
    LoginsProposes.clear();
    EXPECT_EQ(Admin->ConnecterAdministrateur(), c.Accepte) << c.Nom;
    EXPECT_EQ(Messages, c.Messages) << c.Nom;
    EXPECT_EQ(Securite(), c.Securite) << c.Nom;
    // A refused or cancelled login must leave nobody connected: ident 0 and no authorisation.
    EXPECT_EQ(Connecte->GetIdentUtilisateur(), c.Accepte ? Ident(n) : 0u) << c.Nom;
    EXPECT_EQ(Connecte->GetStatut(), c.Accepte ? AutoriseModif : NonAutorise) << c.Nom;
    // Even the cancelled row has a title, since the script records it before finding the queue
    // empty. The assertion protects the calls to first() below.
    ASSERT_FALSE(Titres.isEmpty()) << c.Nom;
    EXPECT_EQ(Titres.first(), QStringLiteral("Connexion de l'administrateur")) << c.Nom;
    EXPECT_EQ(LoginsProposes.first(), QStringLiteral("SPR#")) << c.Nom << ": the login is locked";
  }
}

TEST_F(Administration, MotDePasseVideJournaliseAChaqueConnexion) {
  Superviseur(QString());
  // Two empty strings are two answers, one for each login; an empty list would cancel instead.
  Saisies = QStringList{"", ""};
  EXPECT_TRUE(Admin->ConnecterAdministrateur());
  EXPECT_TRUE(Admin->ConnecterAdministrateur());
  // The journal is not cleared between the logins, so two entries show that the second one warns
  // again although the same user was already connected.
  EXPECT_EQ(Securite(), QStringList({Vide, Vide}));
  // An empty password fails the validity check, yet the administration is not locked and offers no
  // locking interface.
  EXPECT_FALSE(Admin->MotDePasseSuperviseurValide());
  EXPECT_FALSE(Admin->AdministrationVerrouillee());
  EXPECT_FALSE(Interroger<IVerrouillageAdministrationAuthentification>(
      IPtr<IAdministrationAuthentification>(Admin.get())));
}

TEST_F(Administration, MotDePasseSuperviseurValide) {
  EXPECT_FALSE(Admin->MotDePasseSuperviseurValide()) << "no supervisor";
  const uint32_t n = Superviseur(QStringLiteral("1234567"));
  EXPECT_FALSE(Admin->MotDePasseSuperviseurValide()) << "7 characters";
  // The record is copied, changed and written back under the same number, so only the password
  // differs between the 7 and 8 character checks.
  TypeUtilisateur u = Installee.Base().XiUtilisateur->Enregistrement(n);
  u.MotDePasse.AffecterValeur(QStringLiteral("12345678"));
  ASSERT_TRUE(Installee.Base().XiUtilisateur->ModifierArticle(n, u));
  EXPECT_TRUE(Admin->MotDePasseSuperviseurValide()) << "8 characters";
  ASSERT_TRUE(Installee.Base().XiUtilisateur->SupprimerArticle(n));
  EXPECT_FALSE(Admin->MotDePasseSuperviseurValide()) << "the supervisor is gone";
}

// The dialog's decisions for any user: the profile the relay works under, the remembered login,
// the default caption, the connected user left alone without the option.
TEST_F(Administration, DemanderConnexion) {
  // Starts at a value other than the expected ones, so the check below proves that the call wrote
  // the record number.
  uint32_t numero = 99;
  Saisies = QStringList{"secret"};
  // With the sixth argument false, the login succeeds but the connected user stays at 0. The empty
  // title brings the default caption.
  EXPECT_EQ(DemanderConnexion(QString(), QStringLiteral("Durand"), QString(), numero, false, false, true), Ident(Prof));
  EXPECT_EQ(numero, Prof);
  EXPECT_EQ(Connecte->GetIdentUtilisateur(), 0u);
  EXPECT_TRUE(Titres.first().startsWith(QStringLiteral("Connexion à ")));

  // Under a server profile, a user with no group in it is refused unless the check is skipped.
  Installee.Base().XiProfilServeur->SetNumeroMonoProfil(Profil);
  Saisies = QStringList{"secret"};
  // The password is right, but the last argument keeps the profile check on: the result is 0 and
  // the number is reset to 0 as well.
  EXPECT_EQ(DemanderConnexion(QStringLiteral("T"), QStringLiteral("Durand"), QString(), numero, false, true, false), 0u);
  EXPECT_EQ(numero, 0u);
  // Messages has not been cleared since SetUp, so this also shows that the first login raised
  // none.
  EXPECT_EQ(Messages, QStringList({QStringLiteral("Cet utilisateur n'est affecté à aucun profil d'utilisation.")}));
  Saisies = QStringList{"secret"};
  EXPECT_EQ(DemanderConnexion(QStringLiteral("T"), QStringLiteral("Durand"), QString(), numero, false, true, true),
            Ident(Prof));
  EXPECT_EQ(Connecte->GetIdentUtilisateur(), Ident(Prof));
  EXPECT_EQ(Connecte->GetStatut(), AutoriseModif);
  // The login was given as "Durand" and is remembered in upper case.
  EXPECT_EQ(DernierLoginConnexion(), QStringLiteral("DURAND"));

  // An empty login is replaced by the remembered one; an empty login typed is asked again and
  // is not an attempt: three of them, then a wrong password, still leave the right one its turn.
  LoginsProposes.clear();
  Messages.clear();
  Saisies = QStringList{"|x", " |y", "|z", "durand|faux", "durand|secret"};
  // A login of one space counts as empty too. The first three answers cost nothing, "durand|faux"
  // is the first failed attempt and "durand|secret" succeeds.
  EXPECT_EQ(DemanderConnexion(QStringLiteral("T"), QString(), QString(), numero, false, false, true), Ident(Prof));
  EXPECT_EQ(LoginsProposes.first(), QStringLiteral("DURAND"));
  EXPECT_TRUE(Saisies.isEmpty());
  EXPECT_EQ(Messages, QStringList({Incorrect})) << "an empty login shows no message";
  // Three failed attempts still end the request.
  Saisies = QStringList{"durand|a", "|", "durand|b", "durand|c", "durand|secret"};
  EXPECT_EQ(DemanderConnexion(QStringLiteral("T"), QString(), QString(), numero, false, false, true), 0u);
  EXPECT_EQ(Saisies, QStringList({"durand|secret"}));
}

// The password dialog hands the password upper-cased.
class TVerificateurEspion : public TObjetInterfacable, public virtual IGestionVerificationMDPReseau {
 public:
  TVerificateurEspion() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionVerificationMDPReseau)
  void LireInfos(QString& titre, QString& nom, bool& modifiable) override {
    titre = QStringLiteral("Serveur");
    nom = QStringLiteral("durand");
    modifiable = false;
  }
  // Name and password go into one entry, so a single comparison shows that the name kept its case
  // while the password was upper-cased.
  void Verifier(const QString& nom, const QString& motDePasse) override { Journal << nom + QLatin1Char('/') + motDePasse; }
  void Annuler() override { Journal << QStringLiteral("annulé"); }
  QStringList Journal;
};

// Does not own the object; it only serves to compare addresses while the test holds the verifier.
TVerificateurEspion* VerificateurRecu = nullptr;
// Plays the dialog: notes which verifier it was handed, then validates a fixed entry. Another type
// of verifier would give null here and fail the comparison in the test.
void DemanderVerificationTest(IGestionVerificationMDPReseau* verificateur) {
  VerificateurRecu = dynamic_cast<TVerificateurEspion*>(verificateur);
  (void)ValiderVerificationMDP(verificateur, QStringLiteral("durand"), QStringLiteral("éclair1"));
}

TEST(VerificationMDP, MotDePasseEnMajuscules) {
  IPtr<TVerificateurEspion> v(Creer<TVerificateurEspion>());
  EXPECT_EQ(ValiderVerificationMDP(v.get(), QStringLiteral("durand"), QStringLiteral("abc1")), QStringLiteral("ABC1"));
  // A null verifier is accepted: the upper-cased password is still returned, and nobody is told of
  // it.
  EXPECT_EQ(ValiderVerificationMDP(nullptr, QStringLiteral("durand"), QStringLiteral("abc1")), QStringLiteral("ABC1"));
  const TypeDemanderVerificationMDP avant = CrochetDemanderVerificationMDP;
  CrochetDemanderVerificationMDP = &DemanderVerificationTest;
  DemanderVerificationMDP(v.get());
  // This test has no fixture to restore the hook, so it does so itself before the checks.
  CrochetDemanderVerificationMDP = avant;
  EXPECT_EQ(VerificateurRecu, v.get());
  // One entry comes from the first direct call and one through the hook; the call with a null
  // verifier adds none. The accented letter must be upper-cased as well.
  EXPECT_EQ(v->Journal, QStringList({"durand/ABC1", "durand/ÉCLAIR1"}));
}

}  // namespace
