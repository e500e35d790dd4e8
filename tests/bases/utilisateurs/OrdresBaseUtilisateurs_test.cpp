/*
 * Checks that orders which change the user base's tables are written as exact bytes, applied on
 * the receiving side and reported to the handler lists. In the fixture, Envoyer executes an order
 * through the loop-back interlocutor, which keeps the request; the tests compare it with bytes
 * assembled by hand, then read the tables and the shared Journal. Some tests patch or cut a
 * request and hand it straight to ReceptionOrdres. Handler lists and extensions are reached
 * through free or static functions, not through the fixture, so whatever a test registers has to
 * be taken out before the objects behind it go.
 */
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

#include "communication/endpoints/I_Serveur.h"
#include "communication/endpoints/KrClientServeur.h"
#include "communication/endpoints/OrdresReservesServeurDonnees.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/InterlocuteurBouclage.h"
#include "support/ServeurTemoin.h"

namespace {

// Four bytes, low byte first, whatever the host's own order: 7 gives 07 00 00 00.
QByteArray EntierOrdres(uint32_t v) {
  QByteArray r(4, '\0');
  qToLittleEndian(v, r.data());
  return r;
}
// The length prefix counts UTF-8 bytes, not characters: "Zoé" is three characters but goes out as
// 04 00 00 00 5A 6F C3 A9.
QByteArray Texte(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return EntierOrdres(static_cast<uint32_t>(utf8.size())) + utf8;
}
// The head of a request: class name, answer flag (none expected), operation and ident.
QByteArray Entete(const char* classe, uint32_t operation, uint32_t ident) {
  // The class name is put in capitals before Texte measures and writes it, so expected requests
  // can be built from the name as it is spelled in the code.
  return Texte(QString::fromLatin1(classe).toUpper()) + QByteArray(1, '\0') + EntierOrdres(operation) + EntierOrdres(ident);
}

// Writes down every change it is told, with its own name.
struct TTemoin {
  QString Nom;
  // Not owned: several witnesses share one list, so its order shows who was told first. The list
  // has to outlive the handlers bound to the witness.
  QStringList* Journal;
  template <class TTable>
  void Changement(TypeGenreModif operation, uint32_t ident, TTable* table) {
    // An entry reads name:operation:ident:table, the last part being 1 when a table was passed and
    // 0 for null. The table is not dereferenced, which is why one template serves the four table
    // types and why a test may notify with nullptr.
    Journal->append(QStringLiteral("%1:%2:%3:%4").arg(Nom).arg(operation).arg(ident).arg(table != nullptr));
  }
};

// Works on the lists alone, without any base: registration order, removal, and the separation
// between lists. It has to leave the lists empty, because the handlers point to local objects.
TEST(NotificationBaseUtilisateurs, ListesDeGestionnaires) {
  QStringList journal;
  TTemoin a{QStringLiteral("a"), &journal}, b{QStringLiteral("b"), &journal}, c{QStringLiteral("c"), &journal};
  using N = TypeNotifierChangementUtilisateurs;
  // A handler pairs a method with an object. The three share the method and differ only in the
  // object, so removing one later shows that both parts are compared.
  const N na = N::De<&TTemoin::Changement<TXiUtilisateur>>(&a);
  const N nb = N::De<&TTemoin::Changement<TXiUtilisateur>>(&b);
  const N nc = N::De<&TTemoin::Changement<TXiUtilisateur>>(&c);
  AjouterNotifierChangementUtilisateurs(na);
  AjouterNotifierChangementUtilisateurs(nb);
  AjouterNotifierChangementUtilisateurs(nc);
  NotifierChangementUtilisateurs(nullptr, GM_Modification, 4);
  EXPECT_EQ(journal, QStringList({"a:1:4:0", "b:1:4:0", "c:1:4:0"}));

  journal.clear();
  // This witness is not registered; removing its handler has to leave the others alone although
  // they use the same method.
  TTemoin jamais{QStringLiteral("jamais"), &journal};
  EnleverNotifierChangementUtilisateurs(N::De<&TTemoin::Changement<TXiUtilisateur>>(&jamais));
  EnleverNotifierChangementUtilisateurs(nb);
  NotifierChangementUtilisateurs(nullptr, GM_Suppression, 5);
  EXPECT_EQ(journal, QStringList({"a:2:5:0", "c:2:5:0"})) << "the same method of another object stays";

  // The four lists are apart.
  journal.clear();
  using NG = TypeNotifierChangementGroupesUtilisateurs;
  // Bound to b, whose handler was just removed from the user list. An entry from b can therefore
  // come only from the group list.
  const NG ng = NG::De<&TTemoin::Changement<TXiGroupeUtilisateurs>>(&b);
  AjouterNotifierChangementGroupesUtilisateurs(ng);
  NotifierChangementGroupesUtilisateurs(nullptr, GM_Creation, 6);
  // Nobody is registered on these two lists here; an entry from either call would show up as an
  // extra line beside "b:0:6:0".
  NotifierChangementProfilsServeurs(nullptr, GM_Creation, 6);
  NotifierChangementAffectationsUtilisateurs(nullptr, GM_Creation, 6);
  EXPECT_EQ(journal, QStringList({"b:0:6:0"}));
  // The handlers point to witnesses on this function's stack, so they leave their lists before it
  // returns. The last notification then proves that nobody is left in the user list.
  EnleverNotifierChangementGroupesUtilisateurs(ng);
  EnleverNotifierChangementUtilisateurs(na);
  EnleverNotifierChangementUtilisateurs(nc);
  journal.clear();
  NotifierChangementUtilisateurs(nullptr, GM_Creation, 1);
  EXPECT_TRUE(journal.isEmpty());
}

// A registered user base with a teacher, a group, a profile and an online-service account;
// orders go through the loop-back interlocutor 8 and run on its receiving side, in this
// process, against the same base; every handler list has a witness.
class OrdresBaseUtilisateurs : public ::testing::Test {
 protected:
  // The records are created before the handlers are registered, so the preparation itself leaves
  // nothing in Journal and a test can compare the whole list.
  void SetUp() override {
    TBaseXiUtilisateurs& b = Installee.Base();
    TypeTamiro compte;
    b.XiTamiro->InitialiserArticle(&compte);
    // Ident and number are two different things: the ident is fixed at 40 so that it can be
    // predicted in a request's bytes, while Compte keeps the number under which this base files
    // the record.
    compte.Ident = 40;
    Compte = b.XiTamiro->CreerArticle(compte);
    Prof = CreerUtilisateurTest(b, QStringLiteral("Prof"), QStringLiteral("prof"), QStringLiteral("x"));
    Groupe = CreerGroupeTest(b, QStringLiteral("Profs"), GA_Modif);
    Profil = CreerProfilTest(b, QStringLiteral("MonoProfil"), QStringLiteral("49500"));
    AjouterNotifierChangementUtilisateurs(NU);
    AjouterNotifierChangementGroupesUtilisateurs(NG);
    AjouterNotifierChangementProfilsServeurs(NP);
    AjouterNotifierChangementAffectationsUtilisateurs(NA);
  }
  // The lists would otherwise keep handlers pointing to Temoin, which dies with the fixture, and
  // the next notification would call into a dead object.
  void TearDown() override {
    EnleverNotifierChangementUtilisateurs(NU);
    EnleverNotifierChangementGroupesUtilisateurs(NG);
    EnleverNotifierChangementProfilsServeurs(NP);
    EnleverNotifierChangementAffectationsUtilisateurs(NA);
  }
  // Sends the order and frees it; the request's bytes.
  QByteArray Envoyer(TOrdreReseau* ordre) {
    (void)ordre->Executer(&TComportementAsynchrone::Classe());
    // The order belongs to this method once passed in, so callers write Creer in the argument and
    // do not touch it again. The receiving side has already run at this point: the tests read the
    // tables as soon as the call returns.
    ordre->Free();
    return Bouclage->Requetes.last();
  }
  // Fills a record in memory only; nothing enters the table. InitialiserArticle comes first so
  // that fields the test does not set still have defined values. It needs the installed base, so
  // it cannot be used once the base has been dropped.
  [[nodiscard]] TypeUtilisateur NouvelUtilisateur(uint32_t ident, const QString& nom, const QString& login) {
    TypeUtilisateur u;
    Installee.Base().XiUtilisateur->InitialiserArticle(&u);
    u.Ident = ident;
    u.NomUtilisateur = nom;
    u.LoginUtilisateur.AffecterValeur(login);
    return u;
  }

  TBaseUtilisateursInstallee Installee;
  IPtr<TInterlocuteurBouclage> Bouclage{Creer<TInterlocuteurBouclage>(IdentInterlocuteurBaseUtilisateurs)};
  // Declaration order matters: Journal comes before the witnesses that hold its address, and these
  // before the handlers bound to them, so destruction runs the other way round and no holder
  // outlives what it points to.
  QStringList Journal;
  TTemoin Temoin{QStringLiteral("t"), &Journal};
  // SetUp does not register this one; a test that wants a second handler adds it and removes it
  // itself.
  TTemoin Second{QStringLiteral("s"), &Journal};
  // Kept as members because removal needs a handler equal to the one that was added: SetUp and
  // TearDown use the same values.
  TypeNotifierChangementUtilisateurs NU =
      TypeNotifierChangementUtilisateurs::De<&TTemoin::Changement<TXiUtilisateur>>(&Temoin);
  TypeNotifierChangementGroupesUtilisateurs NG =
      TypeNotifierChangementGroupesUtilisateurs::De<&TTemoin::Changement<TXiGroupeUtilisateurs>>(&Temoin);
  TypeNotifierChangementProfilsServeurs NP =
      TypeNotifierChangementProfilsServeurs::De<&TTemoin::Changement<TXiProfilServeur>>(&Temoin);
  TypeNotifierChangementAffectationsUtilisateurs NA =
      TypeNotifierChangementAffectationsUtilisateurs::De<&TTemoin::Changement<TXiAffectationUtilisateur>>(&Temoin);
  // Numbers in this base's tables, not idents. Zero stands for no record, as in the results of
  // NumeroDIdent.
  uint32_t Compte = 0, Prof = 0, Groupe = 0, Profil = 0;
};

// Follows one user through creation, modification, refused changes and deletion, checking bytes,
// table and handlers at each stage. The stages build on one another: ident 7 has to exist until
// the deletion at the end.
TEST_F(OrdresBaseUtilisateurs, Utilisateur) {
  TXiUtilisateur& t = *Installee.Base().XiUtilisateur;
  const TypeNotifierChangementUtilisateurs ns =
      TypeNotifierChangementUtilisateurs::De<&TTemoin::Changement<TXiUtilisateur>>(&Second);
  AjouterNotifierChangementUtilisateurs(ns);
  TypeUtilisateur zoe = NouvelUtilisateur(7, QStringLiteral("Zoé"), QStringLiteral("zoe"));
  zoe.MotDePasse.AffecterValeur(QStringLiteral("secret"));
  // The record holds the local number, but the request has to end with the account's ident, 40,
  // since a number means something only inside its own base.
  zoe.NumeroTamiro = Compte;
  const QByteArray requete = Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 7, GM_Creation));
  // Fields follow the head in a fixed order. Login and password travel as the text of their
  // hexadecimal form, not as typed, and the two empty texts still take four bytes each for a zero
  // length.
  const QByteArray attendue = Entete("TOrdreModificationUtilisateur", 0, 7) + EntierOrdres(7) + Texte(QStringLiteral("Zoé")) +
                              Texte(zoe.LoginUtilisateur.LireHexa()) + Texte(zoe.MotDePasse.LireHexa()) +
                              QByteArray::fromHex("00 01") + EntierOrdres(GU_Standard) + Texte({}) + Texte({}) + EntierOrdres(40);
  EXPECT_EQ(requete.toHex(' ').toStdString(), attendue.toHex(' ').toStdString());
  // NumeroDIdent gives 0 for an unknown ident, so the test stops here rather than read a record
  // that was not created.
  const uint32_t cree = t.NumeroDIdent(7);
  ASSERT_NE(cree, 0u);
  EXPECT_EQ(t.Enregistrement(cree).NomUtilisateur, QStringLiteral("Zoé"));
  // Ident 40 has been turned back into a number, the same as Compte because both sides share one
  // base.
  EXPECT_EQ(t.Enregistrement(cree).NumeroTamiro, Compte);
  // The password was given as "secret" and reads back in capitals.
  EXPECT_EQ(t.Enregistrement(cree).MotDePasse.LireValeur(), QStringLiteral("SECRET"));
  EXPECT_EQ(Journal, QStringList({"t:0:7:1", "s:0:7:1"})) << "handlers told in registration order";
  EnleverNotifierChangementUtilisateurs(ns);

  // A modification of an ident held here; then of one that is not: nothing, nobody told.
  Journal.clear();
  zoe.NomUtilisateur = QStringLiteral("Zoé B.");
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 7, GM_Modification));
  EXPECT_EQ(t.Enregistrement(cree).NomUtilisateur, QStringLiteral("Zoé B."));
  // Ident 70 is in no record. The single "t:1:7:1" expected below covers both sends: the first is
  // told, the second leaves no entry.
  zoe.Ident = 70;
  zoe.NomUtilisateur = QStringLiteral("Fantôme");
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 70, GM_Modification));
  EXPECT_EQ(Journal, QStringList({"t:1:7:1"}));

  // A creation that breaks a unique index (the teacher's login in another case) creates nothing.
  Journal.clear();
  // The count is compared as well as the ident, so a record filed under some other ident would
  // also be noticed.
  const uint32_t avant = t.NbArticles();
  Envoyer(Creer<TOrdreModificationUtilisateur>(
      Bouclage.get(), NouvelUtilisateur(8, QStringLiteral("Autre"), QStringLiteral("PROF")), 8, GM_Creation));
  EXPECT_EQ(t.NbArticles(), avant);
  EXPECT_EQ(t.NumeroDIdent(8), 0u);
  EXPECT_TRUE(Journal.isEmpty());

  // A deletion carries only the operation and the ident.
  EXPECT_EQ(Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 7, GM_Suppression)).toHex().toStdString(),
            Entete("TOrdreModificationUtilisateur", 2, 7).toHex().toStdString());
  // zoe.Ident is still 70 here, yet user 7 is the one removed: a deletion follows the ident given
  // to the order, not the one in the record.
  EXPECT_EQ(t.NumeroDIdent(7), 0u);
  EXPECT_EQ(Journal, QStringList({"t:2:7:1"}));
}

// The group and the profile are created first because the assignment refers to both, and the
// refused deletion at the end relies on that assignment still being there.
TEST_F(OrdresBaseUtilisateurs, GroupeProfilEtAffectation) {
  TBaseXiUtilisateurs& b = Installee.Base();
  TypeGroupeUtilisateurs g;
  b.XiGroupeUtilisateurs->InitialiserArticle(&g);
  g.Ident = 21;
  g.Nom = QStringLiteral("Vie scolaire");
  g.Autorisations = GA_ModifRestreinte;
  g.Droits = {1, 2, 3};
  g.DeconnexionAuto = true;
  // Set on purpose although the order leaves it out: ident 40 is not among the expected bytes, and
  // the record created on arrival has 0 here.
  g.NumeroTamiro = Compte;
  // The rights are written as a count followed by one byte for each right, so {1, 2, 3} gives 03
  // 00 00 00 01 02 03.
  EXPECT_EQ(Envoyer(Creer<TOrdreModificationGroupeUtilisateurs>(Bouclage.get(), g, 21, GM_Creation)).toHex(' ').toStdString(),
            (Entete("TOrdreModificationGroupeUtilisateurs", 0, 21) + EntierOrdres(21) + Texte(QStringLiteral("Vie scolaire")) +
             EntierOrdres(GA_ModifRestreinte) + EntierOrdres(3) + QByteArray::fromHex("010203") + QByteArray::fromHex("01") +
             EntierOrdres(900))
                .toHex(' ')
                .toStdString());
  const uint32_t groupe = b.XiGroupeUtilisateurs->NumeroDIdent(21);
  ASSERT_NE(groupe, 0u);
  EXPECT_EQ(b.XiGroupeUtilisateurs->Enregistrement(groupe).Droits, TypeDroitsGroupe({1, 2, 3}));
  EXPECT_EQ(b.XiGroupeUtilisateurs->Enregistrement(groupe).NumeroTamiro, 0u) << "the account is not carried";

  TypeProfilServeur p;
  b.XiProfilServeur->InitialiserArticle(&p);
  p.Ident = 31;
  p.Nom = QStringLiteral("Collège");
  p.PortTcpEcoute = QStringLiteral("49501");
  p.BaseAssociee = QStringLiteral("base");
  p.PosteHote = QStringLiteral("hote");
  p.AdresseHote.sin_addr.s_addr = inet_addr("10.0.0.1");
  p.AdresseHote.sin_port = htons(49501);
  p.EnService = true;
  // Sent as the eight bytes of a double, low byte first: 1.5 is 3FF8000000000000, hence 00 00 00
  // 00 00 00 F8 3F at the end of the request.
  p.HeureActivation = 1.5;
  EXPECT_EQ(Envoyer(Creer<TOrdreModificationProfilServeur>(Bouclage.get(), p, 31, GM_Creation)).toHex(' ').toStdString(),
            (Entete("TOrdreModificationProfilServeur", 0, 31) + EntierOrdres(31) + Texte(QStringLiteral("Collège")) +
             Texte(QStringLiteral("49501")) + Texte(QStringLiteral("base")) + Texte(QStringLiteral("hote")) +
             QByteArray::fromHex("0A000001 C15D 00 01 00 00 000000000000F83F"))
                .toHex(' ')
                .toStdString());
  const uint32_t profil = b.XiProfilServeur->NumeroDIdent(31);
  ASSERT_NE(profil, 0u);
  EXPECT_EQ(b.XiProfilServeur->Enregistrement(profil).AdresseHote.sin_port, htons(49501));
  EXPECT_EQ(b.XiProfilServeur->Enregistrement(profil).HeureActivation, 1.5);

  // An assignment travels as idents and arrives as this base's numbers.
  TypeAffectationUtilisateur a;
  a.Ident = 51;
  a.NumeroProfilServeur = profil;
  a.NumeroGroupeUtilisateurs = groupe;
  a.NumeroUtilisateur = Prof;
  // The test helper created this user, so its ident is looked up rather than assumed. The bytes
  // then carry 51, 31, 21 and this ident, with none of the local numbers.
  const uint32_t identProf = b.XiUtilisateur->IdentDeNumero(Prof);
  EXPECT_EQ(Envoyer(Creer<TOrdreModificationAffectationUtilisateur>(Bouclage.get(), a, 51, GM_Creation)).toHex().toStdString(),
            (Entete("TOrdreModificationAffectationUtilisateur", 0, 51) + EntierOrdres(51) + EntierOrdres(31) + EntierOrdres(21) +
             EntierOrdres(identProf))
                .toHex()
                .toStdString());
  // Looking up by user and profile shows that the three idents were turned back into the right
  // numbers, not merely that a record was added.
  EXPECT_EQ(b.XiAffectationUtilisateur->NumeroGroupe(Prof, profil), groupe);
  EXPECT_EQ(Journal, QStringList({"t:0:21:1", "t:0:31:1", "t:0:51:1"}));

  // An assignment naming a user this base does not hold is refused; a deletion of a group
  // still assigned is refused; both silently.
  Journal.clear();
  // A new ident keeps this attempt apart from assignment 51, so that finding 52 absent really
  // means the creation was refused.
  a.Ident = 52;
  a.NumeroUtilisateur = 999;
  Envoyer(Creer<TOrdreModificationAffectationUtilisateur>(Bouclage.get(), a, 52, GM_Creation));
  EXPECT_EQ(b.XiAffectationUtilisateur->NumeroDIdent(52), 0u);
  // Assignment 51 still refers to group 21, which is what holds the deletion back; the group has
  // to keep the same number afterwards.
  Envoyer(Creer<TOrdreModificationGroupeUtilisateurs>(Bouclage.get(), g, 21, GM_Suppression));
  EXPECT_EQ(b.XiGroupeUtilisateurs->NumeroDIdent(21), groupe);
  EXPECT_TRUE(Journal.isEmpty());
}

// Each change order is announced on the base of tables' publisher around the change, as a change
// made through the table's delegate is: before (with the record) and after, the handlers between.
TEST_F(OrdresBaseUtilisateurs, ChangementAnnonceAvantEtApres) {
  TPublisherBaseXi& publisher = Installee.Base().Publisher();
  publisher.TablesEcoutees().insert(nullptr, 1);
  QList<bool> avecEnregistrement;
  // Publisher events go into the same Journal as the witness entries, so one list shows how the
  // two interleave. The callback refers to a local list, so it must not be called after this test
  // has ended.
  ASSERT_TRUE(publisher.AbonnerATout(TypeCallbackNotification::Fonction(
      &Journal, [this, &avecEnregistrement](TPublisher*, const QStringList& evenement, void* arg) {
        Journal.append(evenement.join(QLatin1Char('/')));
        // One value for each publisher event and none for a handler call, so this list has six
        // entries where Journal has nine.
        avecEnregistrement.append(arg != nullptr);
      })));
  TXiUtilisateur& t = *Installee.Base().XiUtilisateur;
  const QString classe = t.NomClasse();
  TypeUtilisateur zoe = NouvelUtilisateur(7, QStringLiteral("Zoé"), QStringLiteral("zoe"));
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 7, GM_Creation));
  // Read while the user exists: after the deletion the ident leads to no number, and the expected
  // events need it.
  const uint32_t cree = t.NumeroDIdent(7);
  ASSERT_NE(cree, 0u);
  zoe.NomUtilisateur = QStringLiteral("Zoé B.");
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 7, GM_Modification));
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), zoe, 7, GM_Suppression));
  const QString n = QString::number(cree);
  const QString x = QStringLiteral("XICS/") + classe + QLatin1Char('/');
  // Three entries for each order: before, handler, after. The number is missing from the event
  // before a creation, when there is none yet, and from the one after a deletion.
  EXPECT_EQ(Journal, QStringList({x + MotOperation(cNotifAvantCreation), "t:0:7:1",
                                  x + MotOperation(cNotifApresCreation) + '/' + n,
                                  x + MotOperation(cNotifAvantModification) + '/' + n, "t:1:7:1",
                                  x + MotOperation(cNotifApresModification) + '/' + n,
                                  x + MotOperation(cNotifAvantSuppression) + '/' + n, "t:2:7:1",
                                  x + MotOperation(cNotifApresSuppression)}));
  // Pairs of before and after for creation, modification and deletion. The deletion carries no
  // record even beforehand, so a subscriber has only the number to go by.
  EXPECT_EQ(avecEnregistrement, QList<bool>({true, false, true, false, false, false}))
      << "the record goes with the announcement before a creation or a modification";
}

// Drops the base but leaves the fixture's handlers registered, so an order applied or announced by
// mistake would still reach Journal. TearDown touches only the handler lists and needs no base.
TEST_F(OrdresBaseUtilisateurs, SansBaseRienNEstApplique) {
  Installee.Gestion->Base.reset();
  // Filled in directly because NouvelUtilisateur goes through the base's table, which is gone.
  TypeUtilisateur u;
  u.Ident = 9;
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), u, 9, GM_Creation));
  EXPECT_TRUE(Journal.isEmpty());
}

TEST_F(OrdresBaseUtilisateurs, OperationEtValeursHorsLimites) {
  TOrdreModificationBaseUtilisateurs o(nullptr, 1, 1);
  EXPECT_EQ(o.GenreModif(), GM_Modification);
  EXPECT_EQ(TOrdreModificationBaseUtilisateurs(nullptr, 1, 2).GenreModif(), GM_Suppression);
  // A value outside the known operations reads as a creation here, yet the order sent with 9 below
  // creates nothing. GenreModif alone therefore does not tell whether an order may be applied.
  EXPECT_EQ(TOrdreModificationBaseUtilisateurs(nullptr, 1, 9).GenreModif(), GM_Creation);

  // Operation 9 reads a payload and changes nothing.
  TXiUtilisateur& t = *Installee.Base().XiUtilisateur;
  TypeUtilisateur u = NouvelUtilisateur(12, QStringLiteral("Neuf"), QStringLiteral("neuf"));
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), u, 12, 9));
  EXPECT_EQ(t.NumeroDIdent(12), 0u);
  EXPECT_TRUE(Journal.isEmpty());

  // A user kind out of range is refused at reading.
  Envoyer(Creer<TOrdreModificationUtilisateur>(Bouclage.get(), u, 12, GM_Creation));
  ASSERT_NE(t.NumeroDIdent(12), 0u);
  // The valid creation served to record a well-formed request. Its user is removed so that
  // replaying the request would create it again if it were accepted, and Journal is cleared for
  // the same reason.
  ASSERT_TRUE(t.SupprimerArticle(t.NumeroDIdent(12)));
  Journal.clear();
  // A copy: patching it leaves the bytes kept by the interlocutor unchanged.
  QByteArray requete = Bouclage->Requetes.last();
  // Counted back from the end: kind, two empty texts and account, four bytes each, 16 in all. The
  // sum holds only while both texts are empty, and a field added at the end would shift it; the
  // assertion below checks the position before anything is overwritten.
  const qsizetype genre = requete.size() - 4 - 4 - 4 - 4;  // before Email, LDAP and account
  ASSERT_EQ(qFromLittleEndian<uint32_t>(requete.constData() + genre), uint32_t{GU_Standard});
  qToLittleEndian<uint32_t>(200, requete.data() + genre);
  IPtr<TInterlocuteurSimple> recepteur(Creer<TInterlocuteurSimple>(IdentInterlocuteurBaseUtilisateurs));
  IPtr<TGestionnaireInterlocuteursTest> gestionnaire(Creer<TGestionnaireInterlocuteursTest>());
  gestionnaire->EnregistrerInterlocuteur({IdentInterlocuteurBaseUtilisateurs}, IPtr<IInterlocuteur>(recepteur.get()));
  // True comes back although the order is refused, so the result does not tell whether a change
  // was made; the table and Journal do.
  EXPECT_TRUE(ReceptionOrdres::RecevoirRequete(requete, IdentInterlocuteurBaseUtilisateurs, gestionnaire.get(), false, {}));
  EXPECT_EQ(t.NumeroDIdent(12), 0u);
  EXPECT_TRUE(Journal.isEmpty());
}

// Reads a request as the receiver does, without running it.
TOrdreReseau* LireRequete(QByteArray octets) {
  // The buffer works on the by-value parameter, which lives as long as this call. The order
  // returned is a separate object that the caller has to free; null means that what was read is
  // not an order.
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(QStringConverter::Utf8, nullptr, false, &flux, true);
  return dynamic_cast<TOrdreReseau*>(f.LireObjetInstanceDe(TFSModeRequete::Classe(), TOrdreReseau::Classe()));
}

// Writes each kind of order, reads it back, writes it again, then receives each shorter prefix of
// it. Nothing may reach the base during all this.
TEST_F(OrdresBaseUtilisateurs, RelectureEtRequetesTronquees) {
  TBaseXiUtilisateurs& b = Installee.Base();
  TypeUtilisateur u = NouvelUtilisateur(61, QStringLiteral("Léa"), QStringLiteral("lea"));
  u.NumeroTamiro = Compte;
  // A copy of the stored record, so changing its rights here does not alter the table.
  TypeGroupeUtilisateurs g = b.XiGroupeUtilisateurs->Enregistrement(Groupe);
  g.Droits = {9, 8};
  // Ident 63, then the numbers of profile, group and user. They point to records of the fixture
  // because writing the order turns them into idents.
  TypeAffectationUtilisateur a{63, Profil, Groupe, Prof, true};
  TypeProfilServeur p = b.XiProfilServeur->Enregistrement(Profil);
  p.HeureActivation = 45000.25;
  // No interlocutor is given, as these orders are written and read but not sent. Some values
  // exceed one byte: if 0x107 were written whole but cut to 07 on reading, the second writing
  // would differ from the first.
  TOrdreReseau* ordres[] = {
      Creer<TOrdreModificationUtilisateur>(nullptr, u, 61, GM_Creation),
      Creer<TOrdreModificationGroupeUtilisateurs>(nullptr, g, g.Ident, GM_Modification),
      Creer<TOrdreModificationAffectationUtilisateur>(nullptr, a, 63, GM_Creation),
      Creer<TOrdreModificationProfilServeur>(nullptr, p, p.Ident, 0x107),
      Creer<TOrdreModificationUtilisateur>(nullptr, u, 61, 0x102),
      Creer<TCommandeModificationChargementBase>(nullptr, 4, QStringLiteral("Base"), 0x1FF),
      Creer<TCommandeSignalerDechargementBase>(false),
  };
  IPtr<TGestionnaireInterlocuteursTest> gestionnaire(Creer<TGestionnaireInterlocuteursTest>());
  gestionnaire->EnregistrerInterlocuteur({1}, IPtr<IInterlocuteur>(Creer<TInterlocuteurSimple>(1)));
  for (TOrdreReseau* ordre : ordres) {
    const QByteArray requete = ReceptionOrdres::EcrireRequete(ordre);
    // Taken before Free, since the name is still needed for messages once the order is gone.
    const QString classe = ordre->ClasseType().Nom();
    ordre->Free();
    SCOPED_TRACE(classe.toStdString());
    // Read, it writes back the same bytes.
    TOrdreReseau* relu = LireRequete(requete);
    ASSERT_NE(relu, nullptr) << classe.toStdString();
    EXPECT_EQ(ReceptionOrdres::EcrireRequete(relu).toHex().toStdString(), requete.toHex().toStdString())
        << classe.toStdString();
    // The cuts run from the empty request to one byte short of the whole. The complete request is
    // not received here, so user 61 has to be absent at the end.
    relu->Free();
    // Cut anywhere, it is refused without harm.
    for (qsizetype n = 0; n < requete.size(); ++n)
      EXPECT_TRUE(ReceptionOrdres::RecevoirRequete(requete.left(n), 1, gestionnaire.get(), false, {})) << n;
  }
  EXPECT_TRUE(Journal.isEmpty());
  EXPECT_EQ(b.XiUtilisateur->NumeroDIdent(61), 0u);
}

TEST(ChargementBase, CommandesTransmisesAuServeur) {
  IPtr<TInterlocuteurBouclage> bouclage(Creer<TInterlocuteurBouclage>(16));
  // Without a server nothing happens.
  auto* sansServeur = Creer<TCommandeModificationChargementBase>(bouclage.get(), 5, QStringLiteral("x"), 1);
  (void)sansServeur->Executer(&TComportementLocal::Classe());
  sansServeur->Free();  // orders are owned objects

  IPtr<TServeurTemoin> serveur(Creer<TServeurTemoin>());
  // The commands find the server through this extension, not through a parameter, so it has to be
  // registered before they run and removed before another test runs.
  TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, IPtr<IServeur>(serveur.get()));
  auto* charge = Creer<TCommandeModificationChargementBase>(bouclage.get(), 5, QStringLiteral("Collège"), 3);
  (void)charge->Executer(&TComportementAsynchrone::Classe());
  charge->Free();
  // A copy to be patched: its last four bytes, the state, become 02 01 00 00. The low byte is 2,
  // which gives the second call expected below, "5:2:Collège".
  QByteArray requete = bouclage->Requetes.last();
  EXPECT_EQ(requete.toHex().toStdString(),
            (Texte(QStringLiteral("TCOMMANDEMODIFICATIONCHARGEMENTBASE")) + QByteArray(1, '\0') + EntierOrdres(5) +
             Texte(QStringLiteral("Collège")) + EntierOrdres(3))
                .toHex()
                .toStdString());
  // Only the low byte of the state is kept.
  qToLittleEndian<uint32_t>(0x0102, requete.data() + requete.size() - 4);
  IPtr<TGestionnaireInterlocuteursTest> gestionnaire(Creer<TGestionnaireInterlocuteursTest>());
  IPtr<TInterlocuteurSimple> recepteur(Creer<TInterlocuteurSimple>(16));
  gestionnaire->EnregistrerInterlocuteur({16}, IPtr<IInterlocuteur>(recepteur.get()));
  EXPECT_TRUE(ReceptionOrdres::RecevoirRequete(requete, 16, gestionnaire.get(), false, {}));

  auto* decharge = Creer<TCommandeSignalerDechargementBase>(false);
  // Run directly, without an interlocutor, so the sender's connection is set by hand; it appears
  // as the 12 in the last call, "12:0:".
  decharge->SetIdentConnexionEmetteur(12);
  (void)decharge->TraiterLocalement();
  decharge->Free();
  TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
  // Each call is noted as ident:state:name, in order: the command sent, the patched replay, then
  // the unloading with state 0 and no name.
  EXPECT_EQ(serveur->Appels, QStringList({"5:3:Collège", "5:2:Collège", "12:0:"}));
}

TEST(OrdresReserves, SeulementDuServeurDeDonnees) {
  // The second name is in small letters to show that case does not matter. The last is no known
  // class: it counts as not reserved and is admitted either way.
  const struct {
    const char* classe;
    bool reserve;
  } cas[] = {
      {"TOrdreModificationUtilisateur", true},
      {"tordremodificationprofilserveur", true},
      {"TOrdreModificationBaseUtilisateurs", true},
      {"TCommandeModificationChargementBase", true},
      {"TCommandeSignalerDechargementBase", true},
      {"TCommandeReseauBaseUtilisateurs", false},
      {"TCommandeReseau", false},
      {"TClasseInconnue", false},
  };
  for (const auto& c : cas) {
    const QString nom = QString::fromLatin1(c.classe);
    EXPECT_EQ(OrdreReserveAuServeurDeDonnees(nom), c.reserve) << c.classe;
    // Without the flag an order is admitted exactly when it is not reserved; with it, each name in
    // the table is admitted, reserved or not.
    EXPECT_EQ(OrdreAdmis(nom, false), !c.reserve) << c.classe;
    EXPECT_TRUE(OrdreAdmis(nom, true)) << c.classe;
    // The same answer for the class the server looked up once per order.
    if (const TClasse* classe = TKrClientServeur::ClasseOrdreParNom(TypeChaineCourte128::De(nom))) {
      EXPECT_EQ(OrdreReserveAuServeurDeDonnees(*classe), c.reserve) << c.classe;
      EXPECT_EQ(OrdreAdmis(*classe, false), !c.reserve) << c.classe;
      EXPECT_TRUE(OrdreAdmis(*classe, true)) << c.classe;
    } else {
      // Only the unknown name may end up here. Otherwise a class missing from the lookup would
      // skip the checks by class unnoticed.
      EXPECT_STREQ(c.classe, "TClasseInconnue");
    }
  }
}

TEST(OrdresReserves, CommandeLieeALInterlocuteurDeLaBaseUtilisateurs) {
  // With no manager registered the command can still be built and gives a null interlocutor, so
  // callers have to test for it.
  TCommandeReseauBaseUtilisateurs sansGestionnaire{TCommandeReseauBaseUtilisateurs::TLiee{}};
  EXPECT_EQ(sansGestionnaire.Interlocuteur(), nullptr);
  EXPECT_FALSE(sansGestionnaire.ReponseAttendueParDefaut());
  IPtr<TGestionnaireInterlocuteursTest> gestionnaire(Creer<TGestionnaireInterlocuteursTest>());
  IPtr<TInterlocuteurSimple> huit(Creer<TInterlocuteurSimple>(8));
  gestionnaire->EnregistrerInterlocuteur({8}, IPtr<IInterlocuteur>(huit.get()));
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID,
                                                     IPtr<IGestionnaireInterlocuteurs>(gestionnaire.get()));
  {
    // Built after the registration and given no interlocutor: it finds the one under 8 by itself.
    // The inner block destroys it before the manager's extension is removed.
    TCommandeReseauBaseUtilisateurs liee{TCommandeReseauBaseUtilisateurs::TLiee{}};
    EXPECT_EQ(liee.Interlocuteur().get(), static_cast<IInterlocuteur*>(huit.get()));
  }
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
}

}  // namespace
