// Article serialisers: values as golden bytes and back (article, number, number and genre),
// their own content read back through a base's context, and their errors.
#include "bases/proxies/SerialisateursArticles.h"

#include <gtest/gtest.h>

#include <vector>

#include <QtEndian>

#include "objectmodel/meta/ErreurTranstypage.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/ContexteBaseXiFactice.h"
#include "support/FluxBinaire.h"

namespace {

QByteArray Hex(const char* texte) { return QByteArray::fromHex(texte); }
std::string EnHex(const QByteArray& octets) { return octets.toHex(' ').toStdString(); }

class SerialisateursArticles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Idents 41, 42, 43; the second user is deleted.
    B.Base->XiUtilisateur->SetDernierIdent(40);
    Premier = CreerUtilisateurTest(*B.Base, QStringLiteral("Un"), QStringLiteral("UN"), QStringLiteral("MDP"));
    const uint32_t deux = CreerUtilisateurTest(*B.Base, QStringLiteral("Deux"), QStringLiteral("DEUX"), QStringLiteral("MDP"));
    Troisieme = CreerUtilisateurTest(*B.Base, QStringLiteral("Trois"), QStringLiteral("TROIS"), QStringLiteral("MDP"));
    ASSERT_TRUE(B.Base->XiUtilisateur->SupprimerArticle(deux));
    Ident3 = B.Base->XiUtilisateur->IdentDeNumero(Troisieme);
  }
  QByteArray EcrireValeur(ISerialisateurParametre* s, TConteneurParametre* c) {
    return EcrireBinaire([&](IFormatter* f) { s->SerialiserValeur(c, f, false); });
  }
  void LireValeur(ISerialisateurParametre* s, TConteneurParametre* c, const QByteArray& octets) {
    LireBinaire(octets, [&](IFormatter* f) { s->DeserialiserValeur(c, f, false); });
  }
  // Reads a serialiser's own content through the base's context.
  template <class S>
  IPtr<S> Relire(const QByteArray& octets, IContexteSerialisation* contexte = nullptr) {
    IPtr<S> s(Creer<S>());
    LireBinaire(octets, [&](IFormatter* f) {
      f->SetContexte(IPtr<IContexteSerialisation>(contexte ? contexte : B.Contexte.get()));
      s->Deserialiser(f, TFSComplet::Classe());
    });
    return s;
  }
  template <class S>
  QByteArray Contenu(S* s) {
    return EcrireBinaire([&](IFormatter* f) {
      f->SetContexte(IPtr<IContexteSerialisation>(B.Contexte.get()));
      s->Serialiser(f, TFSComplet::Classe());
    });
  }

  // Owned objects a test hands over, ended after the containers below (declared first, so
  // destroyed last).
  struct TLiberation {
    std::vector<TObjetInterfacable*> Objets;
    ~TLiberation() {
      for (TObjetInterfacable* o : Objets) o->Free();
    }
  } Liberation;
  TBaseXiContexteFactice B;
  uint32_t Premier = 0;
  uint32_t Troisieme = 0;
  uint32_t Ident3 = 0;
  TGestionnaireConteneurs Gestionnaire;
};

TEST_F(SerialisateursArticles, NumeroArticleVoyageCommeIdent) {
  const IPtr<ISerialisateurParametre> s = TSerialisateurNumeroArticle::Creer(B.Base->XiUtilisateur);
  EXPECT_EQ(s->Taille(), 4);
  auto c = s->CreerConteneur(Gestionnaire, QStringLiteral("N"));
  auto& valeur = static_cast<TConteneurParametreCardinal*>(c.get())->FValeur;
  ASSERT_EQ(c->FAdresseValeur, &valeur);
  ASSERT_EQ(Ident3, 43u);
  ASSERT_NE(Troisieme, Ident3);
  struct TCas {
    uint32_t Numero;
    QByteArray Octets;
  };
  for (const TCas& cas : {TCas{Troisieme, Hex("2B000000")}, TCas{0, Hex("00000000")}}) {
    valeur = cas.Numero;
    EXPECT_EQ(EnHex(EcrireValeur(s.get(), c.get())), EnHex(cas.Octets));
    valeur = 99;
    LireValeur(s.get(), c.get(), cas.Octets);
    EXPECT_EQ(valeur, cas.Numero);
  }
  // A number with no article, an ident with no article.
  valeur = 4242;
  EXPECT_THROW(EcrireValeur(s.get(), c.get()), EExceptionArticleInexistant);
  EXPECT_THROW(LireValeur(s.get(), c.get(), Hex("2A000000")), EExceptionArticleInexistant);
  s->LibererValeur(&valeur, true);
  EXPECT_EQ(valeur, 0u);
  uint32_t copie = 0, source = 77;
  s->CopierValeur(&source, &copie, true);
  EXPECT_EQ(copie, 77u);

  // Own content: the network table's name; read back, the table of that name.
  auto* numero = dynamic_cast<TSerialisateurNumeroArticle*>(s.get());
  const QByteArray contenu = Contenu(numero);
  EXPECT_EQ(EnHex(contenu), EnHex(Hex("0E000000") + "XiUtilisateurs"));
  EXPECT_EQ(Relire<TSerialisateurNumeroArticle>(contenu)->Xi(), B.Base->XiUtilisateur);
  EXPECT_EQ(EnHex(EcrireBinaire([&](IFormatter* f) { numero->DecrireType(f, TFSComplet::Classe()); })),
            EnHex(Hex("1B000000") + "TSerialisateurNumeroArticle" + Hex("0E000000") + "XiUtilisateurs"));
  // A name the context does not know, or knows as something else.
  EXPECT_THROW(Relire<TSerialisateurNumeroArticle>(Hex("03000000") + "Zut"), EReadError);
  EXPECT_THROW(Relire<TSerialisateurNumeroArticle>(Hex("06000000") + "BaseXi"), EInvalidCast);
}

TEST_F(SerialisateursArticles, ArticleDansLaFormeStockeeDeSaTable) {
  const IPtr<ISerialisateurParametre> s = TSerialisateurArticle::Creer(B.NetUtilisateurs.get());
  ASSERT_EQ(s->Taille(), static_cast<int32_t>(sizeof(TypeUtilisateur)));
  auto c = s->CreerConteneur(Gestionnaire, QStringLiteral("A"));
  s->CopierValeur(const_cast<TypeUtilisateur*>(&B.Base->XiUtilisateur->Enregistrement(Troisieme)), c->FAdresseValeur,
                  false);
  const QByteArray attendus = Hex("2B000000 05000000") + "Trois" + Hex("04");
  EXPECT_EQ(EnHex(EcrireValeur(s.get(), c.get())), EnHex(attendus));
  s->LibererConteneur(c.get(), true);
  EXPECT_TRUE(static_cast<TypeUtilisateur*>(c->FAdresseValeur)->NomUtilisateur.isEmpty());
  LireValeur(s.get(), c.get(), attendus);
  const auto& lu = *static_cast<TypeUtilisateur*>(c->FAdresseValeur);
  EXPECT_EQ(lu.Ident, 43u);
  EXPECT_EQ(lu.NomUtilisateur, QStringLiteral("Trois"));
  EXPECT_EQ(lu.GenreUtilisateur, GU_Standard);
  s->LibererConteneur(c.get(), true);

  // Own content: the record size as a 32-bit peer lays the user record out (128 bytes: texts
  // of 4 bytes, the login and password records of 68 and 28 bytes of bytes), then the table's
  // name; another size is refused, this program's own memory size included.
  auto* article = dynamic_cast<TSerialisateurArticle*>(s.get());
  const QByteArray contenu = Contenu(article);
  const QByteArray taille = Hex("80000000");
  QByteArray tailleMemoire(4, '\0');
  qToLittleEndian<uint32_t>(sizeof(TypeUtilisateur), tailleMemoire.data());
  EXPECT_THROW(Relire<TSerialisateurArticle>(tailleMemoire + Hex("0E000000") + "XiUtilisateurs"), EReadError);
  EXPECT_EQ(EnHex(contenu), EnHex(taille + Hex("0E000000") + "XiUtilisateurs"));
  const IPtr<TSerialisateurArticle> relu = Relire<TSerialisateurArticle>(contenu);
  EXPECT_EQ(relu->Xi(), B.Base->XiUtilisateur);
  EXPECT_EQ(relu->Taille(), static_cast<int32_t>(sizeof(TypeUtilisateur))) << "values are this program's records";
  EXPECT_EQ(EnHex(EcrireValeur(relu.get(), c.get())), EnHex(Hex("00000000 00000000 00")));
  EXPECT_THROW(Relire<TSerialisateurArticle>(Hex("08000000 0E000000") + "XiUtilisateurs"), EReadError);
  EXPECT_EQ(EnHex(EcrireBinaire([&](IFormatter* f) { article->DecrireType(f, TFSComplet::Classe()); })),
            EnHex(Hex("15000000") + "TSerialisateurArticle" + taille + Hex("0E000000") + "XiUtilisateurs"));
}

// The tables by genre [users, none]: genre 0 carries the user's ident, genre 1 the value as is.
TEST_F(SerialisateursArticles, NumeroEtGenre) {
  const IPtr<ISerialisateurParametre> s =
      TSerialisateurNumeroEtGenreArticle::Creer(QStringLiteral("M.AGenre"), {B.Base->XiUtilisateur, nullptr});
  auto* genre = Creer<TInfoParametreServiceInvocable>(QStringLiteral("AGenre"), QStringLiteral("M.AGenre"), 4, MP_Entree,
                                                      TSerialisateurParametreRaw::Creer(1));
  auto* numero = Creer<TInfoParametreServiceInvocable>(QStringLiteral("ANumero"), QStringLiteral("M.ANumero"), 8,
                                                       MP_Entree, s);
  IPtr<TListeInfoParametresServiceInvocable> parametres(Creer<TListeInfoParametresServiceInvocable>());
  Liberation.Objets.push_back(parametres.get());  // an owned list: it frees its parameters
  parametres->Ajouter(numero);
  parametres->Ajouter(genre);
  // Unresolved, it cannot make a container.
  EXPECT_THROW((void)Gestionnaire.GetOrCreate(numero), EInvalidOperation);
  TInfosParametresParNomComplet registre;
  parametres->EnregistrerParametres(registre);
  s->ParametresMethodeLus(registre);
  auto* g = dynamic_cast<TSerialisateurNumeroEtGenreArticle*>(s.get());
  ASSERT_EQ(g->ParametreGenre(), genre);

  // The container shares the genre parameter's container in the same manager.
  auto* c = static_cast<TConteneurNumeroEtGenreArticle*>(Gestionnaire.GetOrCreate(numero));
  EXPECT_EQ(c->FConteneurGenreArticle, Gestionnaire.GetOrCreate(genre));
  // The genre reaches its container from the frame before any value is written.
  TTrameVirtuelle trame(16);
  trame.Octets()[4] = 1;
  numero->AvantCopieEntree(trame, c);
  EXPECT_EQ(c->ValeurGenre(), 1);

  auto& octetGenre = *static_cast<uint8_t*>(c->FConteneurGenreArticle->FAdresseValeur);
  struct TCas {
    uint8_t Genre;
    uint32_t Valeur;
    QByteArray Octets;
  };
  for (const TCas& cas : {TCas{0, Troisieme, Hex("00 2B000000")}, TCas{1, Troisieme, Hex("01") + QByteArray(1, char(Troisieme)) + Hex("000000")},
                          TCas{0, 0, Hex("00 00000000")}}) {
    octetGenre = cas.Genre;
    c->FValeur = cas.Valeur;
    EXPECT_EQ(EnHex(EcrireValeur(s.get(), c)), EnHex(cas.Octets));
    c->FValeur = 99;
    octetGenre = 7;
    LireValeur(s.get(), c, cas.Octets);
    EXPECT_EQ(c->FValeur, cas.Valeur);
    EXPECT_EQ(octetGenre, 7) << "the genre read is not stored";
  }
  octetGenre = 2;
  EXPECT_THROW(EcrireValeur(s.get(), c), ERangeError);
  EXPECT_THROW(LireValeur(s.get(), c, Hex("02 01000000")), ERangeError);
  EXPECT_THROW(LireValeur(s.get(), c, Hex("00 2A000000")), EExceptionArticleInexistant);

  // Own content and type description.
  const QByteArray contenu = Contenu(g);
  const QByteArray attendu = Hex("08000000") + "M.AGenre" + Hex("02000000 0E000000") + "XiUtilisateurs" + Hex("00000000");
  EXPECT_EQ(EnHex(contenu), EnHex(attendu));
  const IPtr<TSerialisateurNumeroEtGenreArticle> relu = Relire<TSerialisateurNumeroEtGenreArticle>(contenu);
  EXPECT_EQ(relu->TablesParGenre(), (std::vector<TXiClientServeur_*>{B.Base->XiUtilisateur, nullptr}));
  EXPECT_FALSE(relu->ParametreGenre());
  relu->ParametresMethodeLus(registre);
  EXPECT_EQ(relu->ParametreGenre(), genre);
  EXPECT_EQ(EnHex(Contenu(relu.get())), EnHex(attendu));
  EXPECT_EQ(EnHex(EcrireBinaire([&](IFormatter* f) { g->DecrireType(f, TFSComplet::Classe()); })),
            EnHex(Hex("22000000") + "TSerialisateurNumeroEtGenreArticle" + Hex("06000000") + "AGenre" +
                  Hex("0E000000") + "XiUtilisateurs" + Hex("03000000") + "NIL"));
  // A count no stream can hold.
  EXPECT_THROW(Relire<TSerialisateurNumeroEtGenreArticle>(Hex("00000000 FFFFFFFF")), EReadError);
  EXPECT_THROW(Relire<TSerialisateurNumeroEtGenreArticle>(Hex("00000000 00010000")), EReadError);
}

}  // namespace
