/*
 * Checks a publisher that delivers events along paths of words: subscribers sit on the nodes of a
 * tree, and a notification calls those found on its path, deepest first, each with the words that
 * remain below its node. The first tests cover the tree: order, deactivation, pruning, changes
 * made during a delivery, and hashing. The others cover the layer above it, which builds and
 * parses the usual paths and can hold notifications back. Subscribers of a test write to one
 * shared journal, so a single comparison checks both who was called and in what order.
 */
#include "objectmodel/tables/Publisher.h"

#include <gtest/gtest.h>

#include "objectmodel/tables/PublisherStd.h"

namespace {
// A subscriber that writes down what it receives.
struct TAbonne {
  // The journal is not owned and must outlive the subscriber.
  TAbonne(QString nom, QStringList* journal) : Nom(std::move(nom)), Journal(journal) {}
  QString Nom;
  QStringList* Journal;
  // Optional action run in the middle of a delivery, after the entry is written; it lets a test
  // change subscriptions while the publisher is still walking the path.
  std::function<void()> Pendant;
  void Recevoir(TPublisher*, const QStringList& evenement, void*) {
    // Writes name, colon and remaining words, such as "table:ApresCreation/12". A subscriber on
    // the last node of the path gets an empty list, hence "xics:".
    Journal->append(Nom + QLatin1Char(':') + evenement.join(QLatin1Char('/')));
    if (Pendant) Pendant();
  }
  // Two calls give equal callbacks: that is how a second Abonner is recognised and how Desabonner
  // finds its entry. The callback points at this object, which must stay where it is while
  // subscribed.
  TypeCallbackNotification Cb() { return TypeCallbackNotification::Methode(this, &TAbonne::Recevoir); }
};

// Puts the suspension under the test's control through a plain flag.
class TPublisherTest : public TPublisherStd {
 public:
  bool Suspendu = false;
  bool NotificationsSuspendues() override { return Suspendu; }
};

const QStringList KCheminUtilisateur{"XICS", "TXiUtilisateur", "ApresCreation", "12"};

TEST(Publisher, OrdreDeLivraisonEtSuffixes) {
  TPublisher p;
  QStringList journal;
  TAbonne racine{"racine", &journal}, xics{"xics", &journal}, table{"table", &journal};
  EXPECT_TRUE(p.AbonnerATout(racine.Cb()));
  EXPECT_TRUE(p.Abonner({"XICS"}, xics.Cb()));
  EXPECT_TRUE(p.Abonner({"XICS", "TXiUtilisateur"}, table.Cb()));
  EXPECT_FALSE(p.Abonner({"XICS", "TXiUtilisateur"}, table.Cb())) << "already there";
  p.Notifier(KCheminUtilisateur);
  // Deepest node first, root last. Each subscriber loses the words that led to its node: two for
  // table, one for xics, none for racine.
  EXPECT_EQ(journal, (QStringList{"table:ApresCreation/12", "xics:TXiUtilisateur/ApresCreation/12",
                                  "racine:XICS/TXiUtilisateur/ApresCreation/12"}));
  // A path that stops above a subscription, or one of another root.
  journal.clear();
  p.Notifier({"XICS"});
  p.Notifier({"xics", "TXiUtilisateur"});
  // {"XICS"} stops above table, which is not called. "xics" differs in case from the subscribed
  // word, so only the root hears the second path.
  EXPECT_EQ(journal, (QStringList{"xics:", "racine:XICS", "racine:xics/TXiUtilisateur"}));
}

// A deactivated node silences every path through it, for the subscribers above it as well: even
// the root hears nothing of XICS, while BASE still gets through.
TEST(Publisher, DesactivationDUnNoeud) {
  TPublisher p;
  QStringList journal;
  TAbonne racine{"racine", &journal}, table{"table", &journal};
  p.AbonnerATout(racine.Cb());
  p.Abonner({"XICS", "TXiUtilisateur"}, table.Cb());
  p.ActivationEvenement({"XICS"}, false);
  p.Notifier(KCheminUtilisateur);
  p.Notifier({"XICS"});
  EXPECT_TRUE(journal.isEmpty());
  p.Notifier({"BASE"});
  EXPECT_EQ(journal, QStringList{"racine:BASE"});
  p.ActivationEvenement({"XICS"}, true);
  journal.clear();
  p.Notifier(KCheminUtilisateur);
  EXPECT_EQ(journal.size(), 2);
  // An activation never counts below 0; the root can be deactivated too.
  p.ActivationEvenement({"XICS"}, true);
  // The extra activation just before was not stored up, so one deactivation is enough to silence
  // the branch again.
  p.ActivationEvenement({"XICS"}, false);
  journal.clear();
  p.Notifier(KCheminUtilisateur);
  EXPECT_TRUE(journal.isEmpty());
  p.ActivationEvenement({"XICS"}, true);
  // The empty path designates the root, and with it every event.
  p.ActivationEvenement({}, false);
  p.Notifier({"BASE"});
  EXPECT_TRUE(journal.isEmpty());
}

TEST(Publisher, DesabonnerEtElagage) {
  TPublisher p;
  QStringList journal;
  TAbonne a{"a", &journal}, b{"b", &journal};
  p.Abonner({"XICS", "T", "ApresCreation"}, a.Cb());
  p.Abonner({"BASE"}, b.Cb());
  // The path is right but b is not subscribed there: nothing is removed.
  EXPECT_FALSE(p.Desabonner({"XICS", "T", "ApresCreation"}, b.Cb()));
  // From the deepest existing node along a longer path.
  EXPECT_TRUE(p.Desabonner({"XICS", "T", "ApresCreation", "12"}, a.Cb()));
  EXPECT_EQ(p.Noeud({"XICS"}), nullptr) << "every ancestor left empty is pruned";
  // Only BASE is left below the root.
  EXPECT_EQ(p.Racine().NbSuffixes(), 1);
  // A deactivated node is kept until reactivated.
  p.ActivationEvenement({"API", "x"}, false);
  // Deactivating creates the missing nodes, as the state has to be kept somewhere. Reactivating
  // takes that reason away, and the node goes together with its empty parent API.
  EXPECT_NE(p.Noeud({"API", "x"}), nullptr);
  p.ActivationEvenement({"API", "x"}, true);
  EXPECT_EQ(p.Noeud({"API"}), nullptr);
  p.ViderAbonnes();
  p.Notifier({"BASE"});
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_NE(p.Noeud({"BASE"}), nullptr) << "emptying keeps the nodes";
}

TEST(Publisher, DesabonnementPendantUneNotification) {
  TPublisher p;
  QStringList journal;
  TAbonne feuille{"feuille", &journal}, milieu{"milieu", &journal}, racine{"racine", &journal};
  TAbonne nouveau{"nouveau", &journal};
  // The leaf removes itself (its node and the empty ancestors are freed) and the middle one;
  // it also subscribes a newcomer, which this notification does not call.
  feuille.Pendant = [&] {
    // This frees the node being served and its empty ancestor B; A follows when milieu leaves it
    // on the next line. The delivery under way must not rely on those nodes any more.
    p.Desabonner({"A", "B", "C"}, feuille.Cb());
    p.Desabonner({"A"}, milieu.Cb());
    p.Abonner({"A", "B"}, nouveau.Cb());
  };
  p.Abonner({"A", "B", "C"}, feuille.Cb());
  p.Abonner({"A"}, milieu.Cb());
  p.AbonnerATout(racine.Cb());
  p.Notifier({"A", "B", "C", "D"});
  // milieu is skipped because it was removed before its turn, and nouveau because it came after
  // the start, although its node A/B lies on the path.
  EXPECT_EQ(journal, (QStringList{"feuille:D", "racine:A/B/C/D"}));
  journal.clear();
  p.Notifier({"A", "B", "C", "D"});
  EXPECT_EQ(journal, (QStringList{"nouveau:C/D", "racine:A/B/C/D"}));
  EXPECT_EQ(p.Noeud({"A", "B", "C"}), nullptr);
}

// Words are compared exactly, case included. The hash puts the length in the high byte and adds up
// to three characters, leaving out the last one in both examples: "AB" gives 33554432 + 65 =
// 33554497, so B plays no part.
TEST(Publisher, ComparaisonExacteEtHash) {
  TPublisher p;
  QStringList journal;
  TAbonne a{"a", &journal};
  p.Abonner({"XICS"}, a.Cb());
  p.Notifier({"xics"});
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_EQ(TNoeudEvenement::HashContenu(QString()), 0);
  EXPECT_EQ(TNoeudEvenement::HashContenu(QStringLiteral("AB")), 2 * (1 << 24) + 'A');
  EXPECT_EQ(TNoeudEvenement::HashContenu(QStringLiteral("ABCD")), 4 * (1 << 24) + 'C' + 256 * 'B' + 65536 * 'A');
}

TEST(PublisherStd, CheminsEtLecture) {
  // With article 0 the generic notification is the table's path alone; a given article brings in
  // the operation word and the number.
  EXPECT_EQ(TPublisherStd::EvenementApi("TCours", cNotifGenerique, 0), (QStringList{"API", "TCours"}));
  EXPECT_EQ(TPublisherStd::EvenementApi("TCours", cNotifGenerique, 3),
            (QStringList{"API", "TCours", "NotifGenerique", "3"}));
  EXPECT_EQ(TPublisherStd::EvenementApi("TCours", cNotifApresSuppression, 0),
            (QStringList{"API", "TCours", "ApresSuppression"}));
  EXPECT_EQ(TPublisherStd::EvenementApiHebdo(cNotifAnnulationCours, 0), (QStringList{"HEBDO", "NotifAnnulation"}));
  // The article 0 is written out here, so that the 7 keeps its place after it.
  EXPECT_EQ(TPublisherStd::EvenementApiHebdo(cNotifApresSupprSubstitut, 0, 7),
            (QStringList{"HEBDO", "NotifApSupprSubst", "0", "7"}));
  EXPECT_EQ(MotOperation(cNotifApresFermeture), QStringLiteral("NotifApresFermeture"));
  EXPECT_EQ(MotOperation(cNotifApresModifSubstitut), QStringLiteral("NotifApModifSubst"));

  struct Cas {
    QString element;
    uint32_t article;
  };
  // Only a text made of digits that fits 32 bits is an article; a space, a sign, a letter or a
  // value above 4294967295 gives 0.
  for (const Cas& c : {Cas{"12", 12}, Cas{"12a", 0}, Cas{"", 0}, Cas{" 12", 0}, Cas{"-3", 0}, Cas{"99999999999", 0}})
    EXPECT_EQ(TPublisherStd::QuelArticle(c.element), c.article) << c.element.toStdString();
  EXPECT_EQ(TPublisherStd::QuelleOperation("ApresCreation"), cNotifApresCreation);
  EXPECT_EQ(TPublisherStd::QuelleOperation("aprescreation"), 0);

  // Starts at a value no case returns, so that an output left unwritten would show.
  uint32_t n = 99;
  QString nom;
  EXPECT_EQ(TPublisherStd::NetXiOpEtArticle({"TXiUtilisateur", "ApresCreation", "12"}, n, nom), cNotifApresCreation);
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(nom, QStringLiteral("TXiUtilisateur"));
  // An empty path resets both outputs instead of leaving the values of the previous call.
  EXPECT_EQ(TPublisherStd::NetXiOpEtArticle({}, n, nom), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(nom.isEmpty());
  EXPECT_EQ(TPublisherStd::OpEtArticle({"AvantModification", "5"}, n), cNotifAvantModification);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(TPublisherStd::OpEtArticle({"AvantModification"}, n), cNotifAvantModification);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(TPublisherStd::OpEtParametre({"ApresModification", "Nom"}, nom), cNotifApresModification);
  EXPECT_EQ(nom, QStringLiteral("Nom"));
  EXPECT_EQ(TPublisherStd::Article({}), 0u);
  EXPECT_EQ(TPublisherStd::Article({"8"}), 8u);
}

// Three ways of holding back are checked: inhibition and blocking, each counted, and the
// suspension decided by an override. What is held back is dropped, not delivered later.
TEST(PublisherStd, InhibitionSuspensionEtBlocage) {
  TPublisherTest p;
  QStringList journal;
  TAbonne api{"api", &journal};
  p.Abonner({"API"}, api.Cb());
  p.InhiberAffichage();
  p.InhiberAffichage();
  // Two inhibitions need two releases; after this first one the notification below is still
  // dropped.
  p.DesinhiberAffichage();
  p.NotifierApi("TCours", cNotifApresCreation, nullptr, 1);
  EXPECT_TRUE(journal.isEmpty());
  p.DesinhiberAffichage();
  p.NotifierApi("TCours", cNotifApresCreation, nullptr, 1);
  EXPECT_EQ(journal, QStringList{"api:TCours/ApresCreation/1"});
  p.DesinhiberAffichage();  // does nothing
  p.InhiberAffichage();
  p.NotifierApi("TCours", cNotifApresCreation, nullptr, 1);
  EXPECT_EQ(journal.size(), 1) << "one inhibition after an extra release still inhibits";
  p.DesinhiberAffichage();

  p.Suspendu = true;
  p.NotifierApi("TCours", cNotifGenerique, nullptr, 0);
  p.NotifierApiHebdo(cNotifAnnulationCours, 3, nullptr);
  EXPECT_EQ(journal.size(), 1);
  p.Suspendu = false;
  TAbonne hebdo{"hebdo", &journal};
  p.Abonner({"HEBDO"}, hebdo.Cb());
  int argument = 42;
  int recu = 0;
  p.Abonner({"HEBDO", "NotifAnnulation"},
            TypeCallbackNotification::Fonction(&recu, [&](TPublisher*, const QStringList&, void* a) {
              recu = *static_cast<int*>(a);
            }));
  // The callback reads the pointer during the call itself, so a local variable is enough as
  // argument.
  p.NotifierApiHebdo(cNotifAnnulationCours, 3, &argument);
  EXPECT_EQ(recu, 42);
  EXPECT_EQ(journal.last(), QStringLiteral("hebdo:NotifAnnulation/3"));

  EXPECT_FALSE(p.GetBlocageApi());
  p.BloquerApi();
  EXPECT_TRUE(p.GetBlocageApi());
  p.DebloquerApi();
  // The second release finds the counter at 0 and changes nothing, so the single BloquerApi that
  // follows blocks again.
  p.DebloquerApi();
  EXPECT_FALSE(p.GetBlocageApi());
  p.BloquerApi();
  EXPECT_TRUE(p.GetBlocageApi()) << "the counter never goes below 0";
}
}  // namespace
