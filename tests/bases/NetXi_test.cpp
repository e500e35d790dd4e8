// The network tables of a base: the 8-byte table header and the articles with their canaries
// (golden bytes, damaged and cut blocks), the persistence delegate, the replay of "MA"
// commands, and a base of tables saved, reopened and changed through real files.
#include "bases/NetXi.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "bases/CommandeModificationArticle.h"
#include "bases/FormatFichierBase.h"
#include "bases/NetBaseMonoFichier.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/tables/XiType.h"
#include "support/BaseNetXiEssai.h"
#include "support/JournauxFaux.h"

namespace {

QByteArray LE32(uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

// The table block as its data object writes it (header, articles).
QByteArray Bloc(TNetXi& table) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  table.Serialiser(&f, TFSComplet::Classe());
  return flux.data();
}

void Relire(TNetXi& table, const QByteArray& octets) {
  QBuffer flux;
  flux.setData(octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  table.Deserialiser(&f, TFSComplet::Classe());
}

class NetXi : public ::testing::Test {
 protected:
  QString Nom() const { return FDossier.filePath(QStringLiteral("ecole.base")); }
  QTemporaryDir FDossier;
};

TEST_F(NetXi, EnteteEtArticleOctetPourOctet) {
  TBaseEssai b(Nom());
  b.Xi->Essais->SetDernierIdent(41);
  TFicheEssai f{7, QStringLiteral("Léa"), 12};
  ASSERT_NE(b.Xi->Essais->CreerArticle(f), 0u);
  // Header: last ident 41, one article; then the canary "ArTi", the ident, the name (Int32
  // length, UTF-8 bytes) and the age.
  const QByteArray attendu = QByteArray::fromHex("29000000" "01000000" "41725469" "07000000"
                                                 "04000000" "4cc3a961" "0c000000");
  EXPECT_EQ(Bloc(*b.Table).toHex(' '), attendu.toHex(' '));

  TBaseEssai relue(Nom());
  Relire(*relue.Table, attendu);
  EXPECT_EQ(relue.Xi->Essais->DernierIdent(), 41u);
  EXPECT_EQ(relue.Contenu(), QStringList{"7:Léa:12"});
}

// Damaged or cut blocks: a clear error, never a crash, and only whole articles created.
TEST_F(NetXi, CanarisEtBlocsCoupes) {
  TBaseEssai source(Nom());
  ASSERT_NE(source.Creer(QStringLiteral("Ana"), 10), 0u);
  ASSERT_NE(source.Creer(QStringLiteral("Bob"), 11), 0u);
  const QByteArray bon = Bloc(*source.Table);
  const int article1 = 8;
  const int article2 = article1 + 4 + 4 + 4 + 3 + 4;
  ASSERT_EQ(bon.mid(article2, 4), LE32(FormatFichierBase::CanariArticle));

  QByteArray canariFaux = bon;
  canariFaux.replace(article1, 4, LE32(0x12345678));
  const QByteArray annule = bon.left(article1) + LE32(FormatFichierBase::CanariArticleAnnule) + bon.mid(article2);
  QByteArray trop = bon;
  trop.replace(4, 4, LE32(3));
  QByteArray identNul = bon;
  identNul.replace(article2 + 4, 4, LE32(0));
  struct Cas {
    const char* nom;
    QByteArray octets;
    QString erreur;  // held by the error's texts; empty: read without error
    QStringList contenu;
  };
  const std::vector<Cas> cas = {
      {"bon", bon, {}, {"1:Ana:10", "2:Bob:11"}},
      {"canari faux", canariFaux, "Essais - Canary article non vérifié (décalage ?)", {}},
      {"article non écrit", annule, "Essais - Article non écrit", {"2:Bob:11"}},
      {"plus d'articles annoncés que présents", trop, "Canary article non vérifié", {"1:Ana:10", "2:Bob:11"}},
      {"ident nul", identNul, "LireArticle Essais : Ident = 0", {"1:Ana:10"}},
      {"entête coupée", bon.left(5), "Essais : Erreur lecture entête", {}},
      {"champ coupé", bon.left(article2 + 10), "Erreur", {"1:Ana:10"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TBaseEssai b(Nom());
    QString textes;
    try {
      Relire(*b.Table, c.octets);
    } catch (const EResultat& e) {
      textes = e.Message() + u'|' + TextesResultat(e.Resultat());
    }
    if (c.erreur.isEmpty()) {
      EXPECT_TRUE(textes.isEmpty()) << textes.toStdString();
    } else {
      EXPECT_TRUE(textes.contains(c.erreur)) << textes.toStdString();
    }
    EXPECT_EQ(b.Contenu(), c.contenu);
  }

  // Every cut of the block is refused cleanly.
  for (int n = 0; n < bon.size(); ++n) {
    TBaseEssai b(Nom());
    EXPECT_ANY_THROW(Relire(*b.Table, bon.left(n))) << n;
    EXPECT_LE(b.Xi->Essais->NbArticles(), 2u);
  }
}

// What the read of a block gathers (the errors that do not stop it).
TEST_F(NetXi, LesErreursRecueilliesNomment) {
  TBaseEssai source(Nom());
  ASSERT_NE(source.Creer(QStringLiteral("Ana"), 10), 0u);
  const QByteArray bon = Bloc(*source.Table);
  const QByteArray annule = bon.left(8) + LE32(FormatFichierBase::CanariArticleAnnule);
  TBaseEssai b(Nom());
  try {
    Relire(*b.Table, annule);
    FAIL();
  } catch (const EExceptionDeserializationNetDonnee& e) {
    EXPECT_TRUE(TextesResultat(e.Resultat()).contains(QStringLiteral("Essais - Article non écrit")))
        << TextesResultat(e.Resultat()).toStdString();
  }
  EXPECT_EQ(b.Xi->Essais->NbArticles(), 0u);
}

TEST_F(NetXi, LeDelegueDonneLIdentSuivantEtPrevientLaSession) {
  TBaseEssai b(Nom());
  b.Xi->Essais->SetDernierIdent(41);
  const int avant = b.Base->Modifications();
  TFicheEssai f{0, QStringLiteral("Léa"), 12};
  const uint32_t numero = b.Xi->Essais->GetPersistance()->Creer(&f);
  EXPECT_NE(numero, 0u);
  EXPECT_EQ(f.ident, 42u);  // the record comes back as the table holds it
  EXPECT_EQ(b.Xi->Essais->DernierIdent(), 42u);
  EXPECT_EQ(b.Base->Modifications(), avant + 1);

  // A refused creation (the name index is unique) raises and leaves the counter.
  TFicheEssai doublon{0, QStringLiteral("Léa"), 1};
  EXPECT_THROW(b.Xi->Essais->GetPersistance()->Creer(&doublon), EResultat);
  EXPECT_EQ(b.Xi->Essais->DernierIdent(), 42u);

  f.Age = 13;
  b.Xi->Essais->GetPersistance()->Modifier(numero, &f);
  EXPECT_EQ(b.Xi->Essais->LireArticleExistant(numero).Age, 13);
  b.Xi->Essais->GetPersistance()->Supprimer(numero);
  EXPECT_EQ(b.Xi->Essais->NbArticles(), 0u);
  EXPECT_THROW(b.Xi->Essais->GetPersistance()->Supprimer(numero), EResultat);
  EXPECT_EQ(b.Base->Modifications(), avant + 3);

  QString nom;
  b.Xi->Essais->GetPersistance()->Nom(nom);
  EXPECT_EQ(nom, "Essais");
}

TEST_F(NetXi, UneTableDUneVersionUlterieureAttend) {
  auto xi = TBaseXi::Creer<TBaseXiEssai>();
  auto* base = Creer<TNetBaseMonoFichier>(0, IPtr<IListeNetFormatterClass>(Creer<TListeGeneriqueEssai>()), Nom(),
                                          QStringLiteral(".base"), xi.get());
  base->SetVersionProgramme(KVersionEssai);
  EXPECT_EQ(base->DeclarerTable(xi->Autres, {2, 2}, QStringLiteral("Autres")), nullptr);
  QString nom;
  xi->Autres->GetPersistance()->Nom(nom);
  EXPECT_EQ(nom, "TXiAutre_tmp");
  xi->Autres->SetDernierIdent(41);
  TFicheEssai f{0, QStringLiteral("x"), 0};
  EXPECT_NE(xi->Autres->GetPersistance()->Creer(&f), 0u);
  EXPECT_EQ(f.ident, 42u);
  base->Free();
}

// "MA" commands: applied to the table, unknown idents silently nothing, a wrong command or a
// target that is no table an error result.
TEST_F(NetXi, AppliquerDesCommandesMA) {
  TBaseEssai source(Nom());
  const uint32_t n = source.Creer(QStringLiteral("Ana"), 10);
  TBaseEssai cible(Nom());

  IPtr<TCommandeModificationArticle> creation(Creer<TCommandeModificationArticle>(source.Table, OA_Creation, n));
  IPtr<IResultat> r;
  cible.Table->AppliquerCommande(creation.get(), r);
  EXPECT_FALSE(r);
  EXPECT_EQ(cible.Contenu(), QStringList{"1:Ana:10"});
  EXPECT_EQ(cible.Xi->Essais->DernierIdent(), 1u);

  TFicheEssai f = source.Xi->Essais->LireArticleExistant(n);
  f.Age = 20;
  source.Xi->Essais->GetPersistance()->Modifier(n, &f);
  IPtr<TCommandeModificationArticle> modification(Creer<TCommandeModificationArticle>(source.Table, OA_Modification, n));
  cible.Table->AppliquerCommande(modification.get(), r);
  EXPECT_FALSE(r);
  EXPECT_EQ(cible.Contenu(), QStringList{"1:Ana:20"});

  IPtr<TCommandeModificationArticle> suppression(Creer<TCommandeModificationArticle>(source.Table, OA_Suppression, n));
  cible.Table->AppliquerCommande(suppression.get(), r);
  EXPECT_FALSE(r);
  EXPECT_TRUE(cible.Contenu().isEmpty());
  // Deleting an ident the table does not hold: nothing, and no error.
  cible.Table->AppliquerCommande(suppression.get(), r);
  EXPECT_FALSE(r);

  IPtr<TCommandeModificationParametreBase> autre(Creer<TCommandeModificationParametreBase>());
  cible.Table->AppliquerCommande(autre.get(), r);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->EstErreur());
}

// A base of tables through its file: created, changed, saved, reopened; committed "MA"
// commands appended and replayed on the next opening.
TEST_F(NetXi, UneBaseAllerRetourParSesFichiers) {
  TJournauxFauxInstalles journaux;
  {
    TBaseEssai b(Nom(), true);
    b.Base->Creer(Nom());
    b.Creer(QStringLiteral("Ana"), 10);
    b.Creer(QStringLiteral("Bob"), 11);
    TFicheEssai autre{0, QStringLiteral("autre"), 1};
    b.Xi->Autres->GetPersistance()->Creer(&autre);
    b.Base->Enregistrer();

    // A change that arrives as a command, committed: appended to the file.
    b.Base->SetFlagControle(true);
    const uint32_t n = b.Creer(QStringLiteral("Cléo"), 12);
    IPtr<ITransactionBase> t;
    b.Base->NouvelleTransaction(false, t);
    TListeCommandes commandes;
    commandes.append(IPtr<TCommandeModification>(Creer<TCommandeModificationArticle>(b.Table, OA_Creation, n)));
    dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(commandes);
    t->ValiderTransaction();
    b.Base->Fermer();
  }
  TBaseEssai relue(Nom(), true);
  relue.Base->Ouvrir(Nom());
  EXPECT_EQ(relue.Contenu(), (QStringList{"1:Ana:10", "2:Bob:11", "3:Cléo:12"}));
  EXPECT_EQ(relue.Xi->Essais->DernierIdent(), 3u);
  EXPECT_EQ(relue.Xi->Autres->NbArticles(), 1u);
  EXPECT_EQ(relue.Xi->Autres->DernierIdent(), 1u);
  // The reopened table is the delegate again: new articles carry on the idents.
  EXPECT_EQ(relue.Creer(QStringLiteral("Dan"), 13) != 0, true);
  EXPECT_EQ(relue.Xi->Essais->DernierIdent(), 4u);
  relue.Base->Enregistrer();
  relue.Base->Fermer();

  TBaseEssai encore(Nom(), true);
  encore.Base->Ouvrir(Nom());
  EXPECT_EQ(encore.Contenu(), (QStringList{"1:Ana:10", "2:Bob:11", "3:Cléo:12", "4:Dan:13"}));
}

// A replayed command whose table the base no longer declares fails alone; the base opens.
TEST_F(NetXi, UneCommandeDUneTableInconnueNEmpechePasLOuverture) {
  TJournauxFauxInstalles journaux;
  {
    TBaseEssai b(Nom(), true);
    b.Base->Creer(Nom());
    b.Creer(QStringLiteral("Ana"), 10);
    TFicheEssai autre{0, QStringLiteral("autre"), 1};
    const uint32_t n = b.Xi->Autres->GetPersistance()->Creer(&autre);
    b.Base->Enregistrer();
    b.Base->SetFlagControle(true);
    IPtr<ITransactionBase> t;
    b.Base->NouvelleTransaction(false, t);
    TListeCommandes commandes;
    commandes.append(IPtr<TCommandeModification>(Creer<TCommandeModificationArticle>(b.Autres, OA_Modification, n)));
    dynamic_cast<TNetTransaction*>(t.get())->AjouterCommandes(commandes);
    t->ValiderTransaction();
    b.Base->Fermer();
  }
  TBaseEssai sansAutres(Nom());
  EXPECT_NO_THROW(sansAutres.Base->Ouvrir(Nom()));
  EXPECT_EQ(sansAutres.Contenu(), QStringList{"1:Ana:10"});
}

// A damaged base file is refused with an error and stays as it was on disk.
TEST_F(NetXi, UnFichierAbimeEstRefuseSansEtrePerdu) {
  TJournauxFauxInstalles journaux;
  {
    TBaseEssai b(Nom());
    b.Base->Creer(Nom());
    b.Creer(QStringLiteral("Ana"), 10);
    b.Base->Enregistrer();
    b.Base->Fermer();
  }
  QFile fichier(Nom());
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray bon = fichier.readAll();
  fichier.close();
  const int canari = static_cast<int>(bon.indexOf(LE32(FormatFichierBase::CanariArticle)));
  ASSERT_GT(canari, 0);
  QByteArray abime = bon;
  abime[canari] = 'X';
  for (const QByteArray& octets : {abime, bon.left(canari + 6)}) {
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write(octets);
    fichier.close();
    TBaseEssai b(Nom());
    EXPECT_THROW(b.Base->Ouvrir(Nom()), EExceptionNet);
    EXPECT_FALSE(b.Base->EstChargee());
    EXPECT_EQ(b.Xi->Essais->NbArticles(), 0u);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(fichier.readAll(), octets);
    fichier.close();
  }
}

// A table that reads and writes its articles itself: the age before the ident, then the name.
class TNetXiBrute : public TNetXiMonoFichier {
 public:
  using TNetXiMonoFichier::TNetXiMonoFichier;

 protected:
  void OptionsArticle(TypeOptionsArticle& options) override {
    TNetXiMonoFichier::OptionsArticle(options);
    options.ArticlesParLaTable = 1;
  }
  void EcrireChampsBruts(IFormatter* f, TConteneurParametre* conteneur) override {
    const auto* fiche = static_cast<const TFicheEssai*>(conteneur->FAdresseValeur);
    f->EcrireLongInt(fiche->Age);
    f->EcrireLongWord(fiche->ident);
    f->EcrireString(fiche->Nom);
  }
  void LireChampsBruts(IFormatter* f, TConteneurParametre* conteneur) override {
    auto* fiche = static_cast<TFicheEssai*>(conteneur->FAdresseValeur);
    if (f->LireLongInt(fiche->Age) == -1 || f->LireLongWord(fiche->ident) == -1 || f->LireString(fiche->Nom) == -1)
      throw Exception(QStringLiteral("article brut coupé"));
  }
};

TEST_F(NetXi, UneTableQuiLitEtEcritSesArticlesElleMeme) {
  TBaseEssai b(Nom());
  auto* brute = b.Base->DeclarerTable<TNetXiBrute>(b.Xi->Autres, {2, 1}, QStringLiteral("Autres"));
  TFicheEssai f{7, QStringLiteral("Léa"), 12};
  ASSERT_NE(b.Xi->Autres->CreerArticle(f), 0u);
  const QByteArray attendu = QByteArray::fromHex("00000000" "01000000" "41725469" "0c000000" "07000000"
                                                 "04000000" "4cc3a961");
  EXPECT_EQ(Bloc(*brute).toHex(' '), attendu.toHex(' '));

  TBaseEssai relue(Nom());
  auto* relueBrute = relue.Base->DeclarerTable<TNetXiBrute>(relue.Xi->Autres, {2, 1}, QStringLiteral("Autres"));
  Relire(*relueBrute, attendu);
  ASSERT_EQ(relue.Xi->Autres->NbArticles(), 1u);
  const TFicheEssai& lue = relue.Xi->Autres->LireArticleExistant(relue.Xi->Autres->ListeNumerosParIdent().front());
  EXPECT_EQ(lue.Nom, "Léa");
  EXPECT_EQ(lue.Age, 12);

  // Cut inside the article: a read error, no article.
  TBaseEssai coupee(Nom());
  auto* coupeeBrute = coupee.Base->DeclarerTable<TNetXiBrute>(coupee.Xi->Autres, {2, 1}, QStringLiteral("Autres"));
  EXPECT_THROW(Relire(*coupeeBrute, attendu.chopped(2)), EExceptionNet);
  EXPECT_EQ(coupee.Xi->Autres->NbArticles(), 0u);

  // Through the base's file, saved and reopened.
  b.Base->Creer(Nom());
  ASSERT_EQ(b.Xi->Autres->NbArticles(), 1u);
  b.Base->Fermer();
  TBaseEssai rouverte(Nom());
  rouverte.Base->DeclarerTable<TNetXiBrute>(rouverte.Xi->Autres, {2, 1}, QStringLiteral("Autres"));
  rouverte.Base->Ouvrir(Nom());
  EXPECT_EQ(rouverte.Xi->Autres->NbArticles(), 1u);
}

}  // namespace
