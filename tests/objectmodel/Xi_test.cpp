/*
 * Tests the base table: how it numbers articles, reports refusals, keeps its indexes in step and
 * undoes changes through nested transactions. Creation hands out article numbers, deletion frees
 * them, and hooks can refuse an operation before it takes effect. Inside a transaction the first
 * change to an article keeps what is needed to undo it, so cancelling restores records, numbers
 * and index order, while validating an inner level passes that duty to the enclosing one. The
 * object counters are checked alongside the visible content to show when storage is given back.
 */
#include "objectmodel/tables/XiType.h"

#include <gtest/gtest.h>

namespace {
struct TFicheXi {
  QString Nom;
  uint32_t Code = 0;
  bool Affiche = false;
};
}  // namespace
KR_TYPEINFO_RECORD(TFicheXi, KR_CHAMP(TFicheXi, Nom), KR_CHAMP(TFicheXi, Code), KR_CHAMP(TFicheXi, Affiche))
namespace {

TFicheXi Fiche(const QString& nom, uint32_t code = 0, bool affiche = false) { return {nom, code, affiche}; }

using TTable = XiType::TXi<TFicheXi>;

// Expects a table that will number from 1, as an empty one does; article i gets the name "n"
// followed by i, and code i. It returns void because ASSERT_EQ requires it, and a failure leaves
// this helper without stopping the caller.
void Remplir(TTable& t, int n) {
  for (int i = 1; i <= n; ++i)
    ASSERT_EQ(t.CreerArticle(Fiche(QStringLiteral("n%1").arg(i), i)), static_cast<uint32_t>(i));
}

// Reads the names in index order, so a comparison checks both the content and the sort.
QStringList Noms(TTable& t, TIndexXi& index) {
  QStringList r;
  for (uint32_t n : index.ListeNumeros()) r.append(t.Enregistrement(n).Nom);
  return r;
}

// A hook that refuses what its flags say and records what it is told.
class THookTemoin : public THookXi {
 public:
  // The constructor registers the hook with the table, so creating one is enough to attach it.
  explicit THookTemoin(TXi* t) : THookXi(t) { t->AjouterHook(this); }
  bool RefuserCreation = false, RefuserModification = false, RefuserSuppression = false;
  QStringList Journal;
  // Returning false refuses the creation. The call is journalled first, so a refusal leaves an
  // "AC" entry with no "PC" after it.
  bool AvantCreation(uint32_t n, const void*) override {
    Journal.append(QStringLiteral("AC%1").arg(n));
    return !RefuserCreation;
  }
  void ApresCreation(uint32_t n) override { Journal.append(QStringLiteral("PC%1").arg(n)); }
  bool AvantModification(uint32_t, const void*, const void*) override { return !RefuserModification; }
  bool AvantSuppression(uint32_t, const void*) override { return !RefuserSuppression; }
  void ApresSuppression(uint32_t n) override { Journal.append(QStringLiteral("PS%1").arg(n)); }
  // Returns a non-null snapshot so that Annuler and Valider can record whether they were handed
  // one back; a null one would be logged with the suffix "-nul".
  std::unique_ptr<TObjetInstantane> DebutTransaction() override {
    Journal.append(QStringLiteral("DT"));
    return std::make_unique<TObjetInstantane>();
  }
  void Annuler(std::unique_ptr<TObjetInstantane> i) override {
    Journal.append(i ? QStringLiteral("AN") : QStringLiteral("AN-nul"));
  }
  void Valider(std::unique_ptr<TObjetInstantane> i) override {
    Journal.append(i ? QStringLiteral("VA") : QStringLiteral("VA-nul"));
  }
};
}  // namespace

TEST(Xi, NumerosLibresReutilisesDuPlusPetit) {
  struct Cas {
    std::vector<uint32_t> supprimes;
    std::vector<uint32_t> libres;
    uint32_t plusHaut;
    std::vector<uint32_t> suivants;
  };
  // Deleting the highest number lowers the top past any free numbers just below it. For 3, 1, 5,
  // 4: the free list becomes 1 and 3, then the top drops to 4, and deleting 4 skips the free 3 and
  // stops at 2. That leaves 1 as the only free number, so the next creations take 1, then 3. When
  // 1, 2 and 3 are removed below a top of 5, they are reused before 6.
  const Cas cas[] = {
      {{2, 5}, {2}, 4, {2, 5}},
      {{4, 5}, {}, 3, {4}},
      {{1, 2, 3, 4, 5}, {}, 0, {1}},
      {{3, 1, 5, 4}, {1}, 2, {1, 3}},
      {{3, 1, 2}, {1, 2, 3}, 5, {1, 2, 3, 6}},
  };
  for (const Cas& c : cas) {
    TTable t;
    Remplir(t, 5);
    for (uint32_t n : c.supprimes) ASSERT_TRUE(t.SupprimerArticle(n));
    EXPECT_EQ(t.NumerosLibres().Items(), c.libres);
    EXPECT_EQ(t.NumeroLePlusHaut(), c.plusHaut);
    for (uint32_t attendu : c.suivants) EXPECT_EQ(t.CreerArticle(Fiche(QStringLiteral("x"))), attendu);
  }
}

TEST(Xi, CodesDeStatutEtHookQuiRefuse) {
  TTable t;
  auto* hook = new THookTemoin(&t);
  EXPECT_EQ(t.CreerArticle(Fiche(QStringLiteral("a"))), 1u);
  EXPECT_EQ(t.Statut(), KStatutXiCree);
  EXPECT_EQ(hook->Journal, (QStringList{QStringLiteral("AC1"), QStringLiteral("PC1")}));

  struct Cas {
    const char* nom;
    std::function<bool()> operation;
    bool resultat;
    int statut;
    bool refusParLeHook;
  };
  // The cases share one table and run in order: article 1 must survive until the last one, which
  // deletes it.
  const Cas cas[] = {
      {"modification", [&] { return t.ModifierArticle(1, Fiche(QStringLiteral("b"))); }, true, 0, false},
      {"modification d'un absent", [&] { return t.ModifierArticle(9, Fiche(QStringLiteral("b"))); }, false,
       -4, false},
      {"suppression d'un absent", [&] { return t.SupprimerArticle(9); }, false, -3, false},
      {"suppression du numéro 0", [&] { return t.SupprimerArticle(0); }, false, -3, false},
      {"création refusée",
       [&] {
         // The flag is raised for this one call and lowered again, otherwise the hook would also
         // refuse later cases.
         hook->RefuserCreation = true;
         const bool r = t.CreerArticle(Fiche(QStringLiteral("c"))) != 0;
         hook->RefuserCreation = false;
         return r;
       },
       false, -2, true},
      {"modification refusée",
       [&] {
         hook->RefuserModification = true;
         const bool r = t.ModifierArticle(1, Fiche(QStringLiteral("d")));
         hook->RefuserModification = false;
         return r;
       },
       false, -5, true},
      {"suppression refusée",
       [&] {
         hook->RefuserSuppression = true;
         const bool r = t.SupprimerArticle(1);
         hook->RefuserSuppression = false;
         return r;
       },
       false, -6, true},
      {"suppression", [&] { return t.SupprimerArticle(1); }, true, 0, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(c.operation(), c.resultat) << c.nom;
    EXPECT_EQ(t.Statut(), c.statut) << c.nom;
    // The refusing hook is reported just for the operation it refused; a success or a missing
    // article gives null.
    EXPECT_EQ(t.HookRefus(), c.refusParLeHook ? hook : nullptr) << c.nom;
  }
  EXPECT_EQ(t.NbArticles(), 0u);
}

TEST(Xi, LectureDUnArticleAbsent) {
  TTable t;
  Remplir(t, 2);
  // The mode decides what a missing article yields: a null pointer, or the table's empty article,
  // whose number is 0.
  EXPECT_EQ(t.Article(3, TypeModeArticle::Nil), nullptr);
  EXPECT_EQ(t.Article(3, TypeModeArticle::Vide), t.ArticleVide());
  EXPECT_EQ(t.Article(3, TypeModeArticle::Vide)->Numero, 0u);
  try {
    (void)t.LireArticleExistant(3);
    FAIL();
  } catch (const EExceptionArticleInexistant& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Article inexistant"));
    EXPECT_EQ(e.Numero(), 3u);
    EXPECT_EQ(e.Table(), &t);
  }
  // Starts with non-blank values to show that a failed read still overwrites the caller's record
  // with an empty one.
  TFicheXi f = Fiche(QStringLiteral("garbage"), 9, true);
  EXPECT_FALSE(t.LireArticle(3, f));
  EXPECT_TRUE(f.Nom.isEmpty());
  EXPECT_EQ(f.Code, 0u);
  EXPECT_TRUE(t.LireArticle(2, f));
  EXPECT_EQ(f.Nom, QStringLiteral("n2"));
  // Changing the copy leaves the shared empty record alone.
  TFicheXi vide;
  t.LireArticle(7, vide);
  vide.Nom = QStringLiteral("modifié");
  EXPECT_TRUE(t.Enregistrement(7).Nom.isEmpty());
  EXPECT_EQ(t.ListeNumeros(), (std::vector<uint32_t>{1, 2}));
}

TEST(Xi, TroisTransactionsImbriqueesValideesOuAnnulees) {
  for (const bool valider : {true, false}) {
    TTable t;
    Remplir(t, 2);
    auto* hook = new THookTemoin(&t);
    t.DebutTransaction();
    t.DebutTransaction();
    t.DebutTransaction();
    EXPECT_EQ(hook->Journal, QStringList());  // nothing before the first change
    EXPECT_EQ(t.CreerArticle(Fiche(QStringLiteral("trois"))), 3u);
    // Ends the levels from the innermost outwards, one call for each of the three opened.
    for (int i = 0; i < 3; ++i) valider ? t.Valider() : t.Annuler();
    EXPECT_FALSE(t.TransactionOuverte());
    EXPECT_EQ(t.NbArticles(), valider ? 3u : 2u);
    EXPECT_EQ(t.ArticleExiste(3), valider);
    EXPECT_EQ(t.NbObjetsArticles(), valider ? 3 : 2);
    EXPECT_EQ(hook->Journal.last(), valider ? QStringLiteral("VA") : QStringLiteral("AN"));
    // Three levels were opened but the hook heard one start, because it is told when a change is
    // made and not when a level opens.
    EXPECT_EQ(hook->Journal.count(QStringLiteral("DT")), 1);
  }
}

TEST(Xi, DeuxNiveauxDeModificationsDuMemeArticle) {
  TTable t;
  Remplir(t, 3);
  // Ignoring the returned handle leaves the level open; it still has to be ended on the table, as
  // Annuler does below.
  t.DebutTransaction();
  t.ModifierArticle(3, Fiche(QStringLiteral("externe")));
  TypeTransactionXi interne = t.DebutTransaction();
  t.ModifierArticle(3, Fiche(QStringLiteral("interne")));
  t.ModifierArticle(3, Fiche(QStringLiteral("interne2")));
  // The outer level saved "n3" and the inner one saved "externe". The second inner change adds
  // nothing, since that level already has what it must restore.
  EXPECT_EQ(t.NbObjetsSauvegardes(), 2);  // once per level
  interne.Rollback();
  EXPECT_FALSE(interne.Active());
  EXPECT_EQ(t.Enregistrement(3).Nom, QStringLiteral("externe"));
  t.Annuler();
  EXPECT_EQ(t.Enregistrement(3).Nom, QStringLiteral("n3"));
  EXPECT_EQ(t.NbObjetsSauvegardes(), 0);
}

TEST(Xi, SauvegardesDUnNiveauValideRemontentDansLEnglobant) {
  TTable t;
  Remplir(t, 3);
  t.DebutTransaction();
  t.CreerArticle(Fiche(QStringLiteral("quatre")));
  t.DebutTransaction();
  t.ModifierArticle(1, Fiche(QStringLiteral("un bis")));
  t.ModifierArticle(4, Fiche(QStringLiteral("quatre bis")));
  t.SupprimerArticle(2);
  t.Valider();
  // The one save left is the former record of article 1. Article 4 was created in the enclosing
  // level, so undoing it means removing it, and the deleted article 2 is not counted as a save.
  EXPECT_EQ(t.NbObjetsSauvegardes(), 1);
  EXPECT_EQ(t.Enregistrement(1).Nom, QStringLiteral("un bis"));
  t.Annuler();
  EXPECT_EQ(t.ListeNumeros(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(t.Enregistrement(1).Nom, QStringLiteral("n1"));
  EXPECT_EQ(t.Enregistrement(2).Nom, QStringLiteral("n2"));
  EXPECT_EQ(t.NbObjetsArticles(), 3);
  EXPECT_EQ(t.NbObjetsSauvegardes(), 0);
}

TEST(Xi, CreeEtSupprimeDansLeMemeNiveauRendLObjetAussitot) {
  TTable t;
  Remplir(t, 1);
  t.DebutTransaction();
  const uint32_t n = t.CreerArticle(Fiche(QStringLiteral("éphémère")));
  EXPECT_EQ(t.NbObjetsArticles(), 2);
  // Nothing outside this level ever saw the article, so no rollback could need it and its object
  // goes at once instead of waiting for Valider.
  t.SupprimerArticle(n);
  EXPECT_EQ(t.NbObjetsArticles(), 1);
  t.Valider();
  EXPECT_EQ(t.NbObjetsArticles(), 1);
  EXPECT_EQ(t.ListeNumeros(), (std::vector<uint32_t>{1}));
}

TEST(Xi, UnArticleSupprimeRevientSousSonNumeroApresRollback) {
  TTable t;
  auto* index = t.CreerIndex(false, {QStringLiteral("Nom")});
  Remplir(t, 4);
  t.DebutTransaction();
  ASSERT_TRUE(t.SupprimerArticle(2));
  EXPECT_EQ(index->Nombre(), 3);
  // The freed number 2 is taken again inside the same transaction, so the rollback has to remove
  // the new article before the old one can have its number back.
  EXPECT_EQ(t.CreerArticle(Fiche(QStringLiteral("autre"))), 2u);
  t.Annuler();
  EXPECT_EQ(t.Enregistrement(2).Nom, QStringLiteral("n2"));
  EXPECT_EQ(t.NumerosLibres().Count(), 0);
  EXPECT_EQ(Noms(t, *index), (QStringList{QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3"),
                                          QStringLiteral("n4")}));
  EXPECT_EQ(t.IndexCreation().ListeNumeros(), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(Xi, UnRollbackRestaureDeuxTablesEtLeursIndex) {
  TTable a, b;
  auto* ia = a.CreerIndex(true, {QStringLiteral("Code")});
  auto* ib = b.CreerIndex(false, {QStringLiteral("Nom")});
  Remplir(a, 3);
  Remplir(b, 3);
  a.DebutTransaction();
  b.DebutTransaction();
  a.ModifierArticle(1, Fiche(QStringLiteral("n1"), 10));
  a.SupprimerArticle(2);
  // The new article reuses number 2 with code 0. Codes are then 0 for article 2, 3 for article 3
  // and 10 for article 1, hence the order 2, 3, 1.
  a.CreerArticle(Fiche(QStringLiteral("n4"), 0));
  b.Vider();
  b.CreerArticle(Fiche(QStringLiteral("z")));
  EXPECT_EQ(ib->Nombre(), 1);
  EXPECT_EQ(ia->ListeNumeros(), (std::vector<uint32_t>{2, 3, 1}));
  // Each table has its own levels, so both have to be cancelled.
  a.Annuler();
  b.Annuler();
  EXPECT_EQ(ia->ListeNumeros(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ib->ListeNumeros(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(b.NbArticles(), 3u);
  EXPECT_EQ(b.Enregistrement(3).Nom, QStringLiteral("n3"));
  EXPECT_EQ(a.NbObjetsArticles(), 3);
  EXPECT_EQ(b.NbObjetsArticles(), 3);
}

TEST(Xi, ViderHorsTransactionEtDestructionAvecNiveauxOuverts) {
  auto t = std::make_unique<TTable>();
  auto* index = t->CreerIndex(false, {QStringLiteral("Nom")});
  Remplir(*t, 5);
  t->Vider();
  EXPECT_EQ(t->NbArticles(), 0u);
  EXPECT_EQ(t->NbObjetsArticles(), 0);
  EXPECT_EQ(index->Nombre(), 0);
  // Numbering starts again at 1 once the table has been emptied.
  EXPECT_EQ(t->CreerArticle(Fiche(QStringLiteral("a"))), 1u);
  t->DebutTransaction();
  t->CreerArticle(Fiche(QStringLiteral("b")));
  t->DebutTransaction();
  t->ModifierArticle(1, Fiche(QStringLiteral("c")));
  t.reset();  // rolls back the open levels, then frees everything
}

TEST(Xi, TablesEtHooksNeSontPasComptes) {
  TTable t;
  auto* hook = new THookTemoin(&t);
  // A count of -1 means that references do not govern lifetime. That is what lets the smart
  // pointer below go out of scope without deleting a table that lives on the stack.
  EXPECT_EQ(t._AddRef(), -1);
  EXPECT_EQ(t._Release(), -1);
  EXPECT_EQ(hook->_Release(), -1);
  IPtr<IInterface> i = Interroger<IInterface>(&t);
  EXPECT_TRUE(i);
  // Starts non-null so that the final check proves a failed query clears the output pointer.
  void* p = &t;
  EXPECT_EQ(t.QueryInterface(IAvecConteneur::IID, &p), E_NOINTERFACE_);
  EXPECT_EQ(p, nullptr);
}
