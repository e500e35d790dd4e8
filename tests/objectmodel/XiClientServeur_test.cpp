/*
 * Exercises tables whose records carry an ident and refer to other records by number or by ident.
 * A record is filled first, usually with an ident drawn from the table's counter, then stored
 * under an article number that may differ from that ident. References are declared in a separate
 * call once both tables exist; from then on the destination table can count its referrers and
 * refuse a checked deletion. The remaining tests cover how transactions give idents back, how
 * deletion is handed to a delegate, and what happens when either table is destroyed first.
 */
#include "objectmodel/tables/XiClientServeur.h"

#include <gtest/gtest.h>

#include "objectmodel/tables/XiType.h"

namespace {
struct TFicheB {
  uint32_t ident = 0;
  QString Nom;
};
struct TFicheA {
  uint32_t ident = 0;
  uint32_t RefB = 0;
  uint32_t Parent = 0;
};
struct TFicheSansIdent {
  int32_t ident = 0;  // not a Cardinal
  QString Nom;
};
}  // namespace
KR_TYPEINFO_RECORD(TFicheB, KR_CHAMP(TFicheB, ident), KR_CHAMP(TFicheB, Nom))
KR_TYPEINFO_RECORD(TFicheA, KR_CHAMP(TFicheA, ident), KR_CHAMP(TFicheA, RefB), KR_CHAMP(TFicheA, Parent))
KR_TYPEINFO_RECORD(TFicheSansIdent, KR_CHAMP(TFicheSansIdent, ident), KR_CHAMP(TFicheSansIdent, Nom))
namespace {

class TXiB : public XiType::TXiClientServeur<TFicheB> {};

class TXiA : public XiType::TXiClientServeur<TFicheA> {
 public:
  explicit TXiA(TXiB* b) : FB(b) {}
  // The order matters to the tests: RefB becomes Referencements()[0] and Parent becomes [1]. The
  // last argument says whether 0 is accepted as "no reference", which is refused for RefB and
  // allowed for Parent.
  void DeclarerReferences() override {
    Referencer(QStringLiteral("RefB"), FB, false);
    Referencer(QStringLiteral("Parent"), this, true);
  }

 private:
  TXiB* FB;
};

// Returns the article number, not the ident, or 0 when the table refuses the record. The ident is
// drawn before the creation is attempted.
uint32_t CreerB(TXiB& b, const QString& nom) {
  TFicheB f{b.NouvelIdent(), nom};
  return b.CreerArticle(f);
}

// Records the delegate calls and deletes directly.
class TPersistanceTemoin : public TObjetInterfacable, public virtual IPersistanceXi {
 public:
  explicit TPersistanceTemoin(TXiClientServeur_* t) : FTable(t) {}
  KR_INTERFACES(TObjetInterfacable, IPersistanceXi)
  uint32_t Creer(void*) override { return 0; }
  void Modifier(uint32_t, const void*) override {}
  // Uses the plain deletion because SupprimerArticleVerifie is the call that leads here; calling
  // it again would come back to this delegate.
  void Supprimer(uint32_t numero) override {
    Supprimes.push_back(numero);
    FTable->SupprimerArticle(numero);
  }
  void Nom(QString& nom) override { nom = FTable->NomClasse() + QStringLiteral("_tmp"); }
  std::vector<uint32_t> Supprimes;

 private:
  TXiClientServeur_* FTable;
};

TEST(XiClientServeur, IdentsEtIndexIdent) {
  TXiB b;
  ASSERT_NE(b.IndexIdent(), nullptr);
  for (int i = 1; i <= 3; ++i) CreerB(b, QStringLiteral("b%1").arg(i));
  EXPECT_EQ(b.DernierIdent(), 3u);
  EXPECT_EQ(b.NumeroDIdent(2), 2u);
  EXPECT_EQ(b.IdentDeNumero(3), 3u);
  EXPECT_EQ(b.IdentDeNumero(9), 0u);
  // Zero means "none" and passes through the strict lookups as 0, while an unknown non-zero value
  // such as 77 throws.
  EXPECT_EQ(b.NumeroDIdentExistant(0), 0u);
  EXPECT_EQ(b.IdentDeNumeroExistant(0), 0u);
  EXPECT_THROW((void)b.NumeroDIdentExistant(77), EExceptionArticleInexistant);
  EXPECT_THROW((void)b.IdentDeNumeroExistant(77), EExceptionArticleInexistant);
  // Idents out of creation order; a duplicate ident is refused by the unique index.
  TFicheB f = b.Enregistrement(1);
  // SetIdent changes the local copy, so ModifierArticle is needed to store it. The idents are then
  // 10, 2 and 3 for articles 1, 2 and 3, which gives the order 2, 3, 1.
  b.SetIdent(&f, 10);
  ASSERT_TRUE(b.ModifierArticle(1, f));
  EXPECT_EQ(b.ListeNumerosParIdent(), (std::vector<uint32_t>{2, 3, 1}));
  // Winding the counter back to 1 makes the next ident 2, which article 2 already holds, so the
  // creation returns 0.
  b.SetDernierIdent(1);
  EXPECT_EQ(CreerB(b, QStringLiteral("double")), 0u);
  EXPECT_EQ(b.NomClasse(), QStringLiteral("TXiB"));
  EXPECT_TRUE(b.ClasseTable() == TClassXiCS(typeid(TXiB)));
  EXPECT_NE(b.Courant(), nullptr) << "client/server tables have a window";
}

TEST(XiClientServeur, SansChampIdentCardinal) {
  XiType::TXiClientServeur<TFicheSansIdent> t;
  EXPECT_EQ(t.IndexIdent(), nullptr);
  TFicheSansIdent f{5, QStringLiteral("x")};
  // With a signed ident field the table treats the record as having no ident: setting it does
  // nothing and reading it gives 0, although the field holds 5.
  t.SetIdent(&f, 9);
  EXPECT_EQ(f.ident, 5);
  EXPECT_EQ(t.GetIdent(&f), 0u);
  t.CreerArticle(f);
  EXPECT_EQ(t.NumeroDIdent(5), 0u);
  EXPECT_TRUE(t.ListeNumerosParIdent().empty());
  // Without ident index on demand either.
  TXiB sansIndex;
  // Mode 0 leaves out the ident index even though TFicheB has a suitable field.
  XiType::TXiClientServeur<TFicheB> mode0(0);
  EXPECT_EQ(mode0.IndexIdent(), nullptr);
  EXPECT_EQ(mode0.ModeIndexIdent(), 0);
}

TEST(XiClientServeur, UneTransactionAnnuleeRendSesIdents) {
  TXiB b;
  CreerB(b, QStringLiteral("hors"));
  b.DebutTransaction();
  // Draws 2 then 3 after the first article took 1. Cancelling puts the counter back to 1, so 2 is
  // handed out again.
  const uint32_t premier = b.NouvelIdent();
  b.NouvelIdent();
  b.Annuler();
  EXPECT_EQ(b.NouvelIdent(), premier);

  // Nested: the inner level's idents go back, the outer level's stay until it is cancelled.
  b.SetDernierIdent(10);
  b.DebutTransaction();
  // The ident drawn here is 11, but the article number is 2 because one article exists. The inner
  // level then draws 12, and cancelling it brings the counter back to 11.
  EXPECT_EQ(CreerB(b, QStringLiteral("externe")), 2u);
  b.DebutTransaction();
  EXPECT_EQ(b.NouvelIdent(), 12u);
  b.Annuler();
  EXPECT_EQ(b.DernierIdent(), 11u);
  b.Valider();
  EXPECT_EQ(b.DernierIdent(), 11u);
}

// B must be declared before A, whose initializer takes its address; destruction then runs in the
// reverse order, A first.
struct TDeuxTables {
  TXiB B;
  TXiA A{&B};
  // Fills B with five articles whose numbers and idents are both 1 to 5, so the tests can use
  // either until they change one.
  TDeuxTables() {
    A.DeclarerReferences();
    for (int i = 1; i <= 5; ++i) CreerB(B, QStringLiteral("b%1").arg(i));
  }
  uint32_t CreerA(uint32_t refB, uint32_t parent = 0) {
    TFicheA f{A.NouvelIdent(), refB, parent};
    return A.CreerArticle(f);
  }
};

TEST(XiClientServeur, SuppressionVerifieeDesArticlesReferences) {
  TDeuxTables t;
  t.CreerA(1);
  EXPECT_EQ(t.CreerA(5), 2u);
  EXPECT_EQ(t.B.NombreReferencements(5), 1);
  try {
    t.B.SupprimerArticleVerifie(5);
    FAIL() << "a referenced article was deleted";
  } catch (const EExceptionReferencementArticleSurSuppression& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Tentative de suppression d'un article référencé"));
    EXPECT_EQ(e.Table(), &t.B);
    EXPECT_EQ(e.NumeroArticle(), 5u);
  }
  EXPECT_TRUE(t.B.ArticleExiste(5));
  // Deleting the referring article lowers the count for article 5 from 1 to 0, which is what lets
  // the next checked deletion succeed.
  t.A.SupprimerArticleVerifie(2);
  EXPECT_EQ(t.B.NombreReferencements(5), 0);
  t.B.SupprimerArticleVerifie(5);
  EXPECT_FALSE(t.B.ArticleExiste(5));
  EXPECT_THROW(t.B.SupprimerArticleVerifie(5), EExceptionArticleInexistant);
}

TEST(XiClientServeur, AutoReference) {
  TDeuxTables t;
  const uint32_t racine = t.CreerA(1);
  // An article designating itself can be deleted; one designated by another cannot.
  TFicheA f = t.A.Enregistrement(racine);
  f.Parent = racine;
  ASSERT_TRUE(t.A.ModifierArticle(racine, f));
  const uint32_t enfant = t.CreerA(1, racine);
  // Two articles now have racine as Parent, racine itself and enfant, but the self-reference is
  // left out of the count.
  EXPECT_EQ(t.A.NombreReferencements(racine), 1);
  EXPECT_THROW(t.A.SupprimerArticleVerifie(racine), EExceptionReferencementArticleSurSuppression);
  t.A.SupprimerArticleVerifie(enfant);
  t.A.SupprimerArticleVerifie(racine);
  EXPECT_EQ(t.A.NbArticles(), 0u);
}

TEST(XiClientServeur, TexteEtValiditeDesReferences) {
  TDeuxTables t;
  ASSERT_EQ(t.A.Referencements().size(), 2u);
  ASSERT_EQ(t.B.ReferencementsVersMoi().size(), 1u);
  TReferencement* versB = t.A.Referencements()[0];
  EXPECT_EQ(versB->ToString(), QStringLiteral("TXiA : RefB -> TXiB"));
  EXPECT_EQ(t.A.Referencements()[1]->ToStringAvecNumeros({3, 4}),
            QStringLiteral("TXiA : (null_ok) Parent -> TXiA[3, 4]"));
  EXPECT_TRUE(t.A.Referencements()[1]->EstAutoReference());
  EXPECT_FALSE(versB->EstAutoReference());

  // This record is never stored: validity is judged from the field values alone, against the five
  // articles present in B.
  TFicheA f{0, 3, 0};
  EXPECT_TRUE(versB->EstValide(&f));
  f.RefB = 0;
  EXPECT_FALSE(versB->EstValide(&f)) << "null not allowed";
  EXPECT_TRUE(t.A.Referencements()[1]->EstValide(&f)) << "null allowed";
  f.RefB = 9;
  EXPECT_FALSE(versB->EstValide(&f));
  f.RefB = 3;
  // Article 3 exists, so the refusal that follows comes from the forbidden list and not from a
  // missing destination.
  static_cast<TReferencementSimple*>(versB)->AjouterValeurInterdite(3);
  EXPECT_FALSE(versB->EstValide(&f));
  // The callback receives the current number, 3, and its result, 4, is written back into the
  // field.
  versB->RemplacerReference(
      &f, [](void*, TXiClientServeur_*, uint32_t numero, bool) -> uint32_t { return numero + 1; }, nullptr);
  EXPECT_EQ(f.RefB, 4u);

  // The reference by ident reads the destination's ident.
  std::unique_ptr<TReferencementSimple> parIdent(TReferencementSimple::CreateParIdent(
      versB->Champ(), &t.A, false, &t.B, static_cast<TImplReferencement*>(versB)->IndexRecherche()));
  EXPECT_EQ(parIdent->ToString(), QStringLiteral("TXiA : (par_ident) RefB -> TXiB"));
  TFicheB b5 = t.B.Enregistrement(5);
  // Separates ident from number: article 5 now has ident 50, so a RefB of 50 resolves to number 5
  // when read by ident.
  b5.ident = 50;
  t.B.ModifierArticle(5, b5);
  f.RefB = 50;
  EXPECT_EQ(parIdent->NumeroReference(&f), 5u);
  // This is the first article stored in A, hence the single number 1 in the list of referrers.
  t.CreerA(50);
  std::vector<uint32_t> liste;
  parIdent->ListeNumerosReferencant(&t.B, 5, liste, true);
  EXPECT_EQ(liste, std::vector<uint32_t>{1});
}

TEST(XiClientServeur, PersistanceDeleguee) {
  TDeuxTables t;
  auto* p = Creer<TPersistanceTemoin>(&t.B);
  // The smart pointer holds the delegate, while p stays a plain pointer used to read Supprimes and
  // is valid as long as the delegate lives.
  IPtr<IPersistanceXi> persistance(p);
  IPtr<IXiClientServeur> cs = Interroger<IXiClientServeur>(static_cast<IInterface*>(static_cast<TXiCourant*>(&t.B)));
  ASSERT_TRUE(cs);
  cs->SetPersistance(persistance);
  EXPECT_EQ(t.B.GetPersistance().get(), persistance.get());
  t.B.SupprimerArticleVerifie(4);
  EXPECT_EQ(p->Supprimes, std::vector<uint32_t>{4});
  EXPECT_FALSE(t.B.ArticleExiste(4));
  QString nom;
  persistance->Nom(nom);
  EXPECT_EQ(nom, QStringLiteral("TXiB_tmp"));
  cs->SetPersistance(nullptr);
  EXPECT_FALSE(t.B.GetPersistance());
}

TEST(XiClientServeur, TablesLibereesDansLOrdreQuelconque) {
  {
    auto b = std::make_unique<TXiB>();
    auto a = std::make_unique<TXiA>(b.get());
    a->DeclarerReferences();
    CreerB(*b, QStringLiteral("b"));
    // Destroying the referring table withdraws its reference from B, so B no longer consults it
    // when deleting.
    a.reset();
    EXPECT_TRUE(b->ReferencementsVersMoi().empty());
    b->SupprimerArticleVerifie(1);
  }
  {
    auto b = std::make_unique<TXiB>();
    auto a = std::make_unique<TXiA>(b.get());
    a->DeclarerReferences();
    // Destroying the destination first leaves the reference in A but detaches it, and its
    // destination name becomes NIL.
    b.reset();
    EXPECT_EQ(a->Referencements()[0]->NomDestination(), QStringLiteral("NIL"));
  }
}

TEST(XiClientServeur, ExceptionsDeCreationEtModification) {
  EXPECT_EQ(EExceptionCreationImpossible(QStringLiteral("TXiB")).Message(),
            QStringLiteral("Erreur : création de l'article impossible\n\rTXiB"));
  EXPECT_EQ(EExceptionModificationImpossible().Message(),
            QStringLiteral("Erreur : modification de l'article impossible"));
}
}  // namespace
