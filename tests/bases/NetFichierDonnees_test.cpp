// The base file and the network data objects that live in it as tables: their blocks written
// and read back, and a datum that leaves the file with its deletion.
#include "bases/NetFichier.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "objectmodel/tables/NetException.h"
#include "platform/FichierPartage.h"
#include "support/BaseFichierFausse.h"
#include "support/FichiersTest.h"
#include "support/JournauxFaux.h"

#include "bases/ListesFormatterEssai.h"

namespace {

// A network data object of test: a counter and a text; `Refuser` makes its content step fail.
class TDonneeEssai : public TCustomNetDonnee {
  KR_OBJET_SERIALISABLE(TDonneeEssai, TCustomNetDonnee)
 public:
  explicit TDonneeEssai(bool = false) : TDonneeEssai(QStringLiteral("Essai")) {}
  explicit TDonneeEssai(const QString& nom) : TCustomNetDonnee(nullptr, nom) { DefinirVersion({2, 1}); }
  uint32_t Compteur = 0;
  QString Texte;
  bool Refuser = false;

 protected:
  void LireEntete(IFormatter* f, IPtr<IResultat>& r) override {
    r = nullptr;
    f->LireLongWord(Compteur);
  }
  void LireContenu(IFormatter* f, IPtr<IResultat>& r) override {
    r = nullptr;
    f->LireString(Texte);
  }
  void EcrireEntete(IFormatter* f, IPtr<IResultat>& r) override {
    r = nullptr;
    f->EcrireLongWord(Compteur);
  }
  void EcrireContenu(IFormatter* f, IPtr<IResultat>& r) override {
    f->EcrireString(Texte);
    r = Refuser ? IPtr<IResultat>(Creer<TErreur>(QStringLiteral("refusé"))) : nullptr;
  }
};

// The base file `nom` opened over a base that knows one data object "Parametres".
struct TRelecture {
  explicit TRelecture(const QString& nom)
      : Vue(Creer<TDonneeNetFichier>(&Lue)),
        Fichier(Creer<TNetFichierParametres>(&Base, Generique(), nom, QStringLiteral(".base"))) {
    Base.Tables.insert(QStringLiteral("Parametres"), Vue.get());
    Ouverture = Fichier->Ouvrir(GOF_LectureEcriture, false);
  }
  ~TRelecture() { Fichier->Free(); }
  TRelecture(const TRelecture&) = delete;
  TRelecture& operator=(const TRelecture&) = delete;

  TDonneeEssai Lue{QStringLiteral("Parametres")};
  TBaseFausse Base;
  IPtr<TDonneeNetFichier> Vue;
  TNetFichierParametres* Fichier;
  IPtr<IResultat> Ouverture;
};

TEST(NetFichierNetDonnees, DonneesDuReseauDansLeFichier) {
  QTemporaryDir dossier;
  const QString nom = dossier.filePath(QStringLiteral("ecole.base"));
  TDonneeEssai ecrite(QStringLiteral("Parametres"));
  ecrite.Compteur = 41;
  ecrite.Texte = QStringLiteral("année");
  TBaseFausse base;
  auto* f = Creer<TNetFichierParametres>(&base, Generique(), nom, QStringLiteral(".base"));
  f->AjouterNetDonnee(&ecrite);
  f->AjouterNetDonnee(&ecrite);
  EXPECT_EQ(f->NombreNetDonnees(), 1);
  EXPECT_EQ(f->NetDonnee(0)->NomClasseDonnee(), "TDonneeEssai");
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  f->Ecrire();
  // A refused content is the save's error, and the file keeps its image.
  const QByteArray image = LireFichier(nom);
  ecrite.Refuser = true;
  try {
    f->Ecrire();
    ADD_FAILURE();
  } catch (const EExceptionEcritureFichier& e) {
    QStringList textes;
    for (const auto& r : e.Resultat()->GetTousLesResultats()) textes << r->GetTexte();
    EXPECT_TRUE(textes.contains("Erreur de sérialisation NetDonnee Parametres")) << textes.join('|').toStdString();
  }
  EXPECT_EQ(LireFichier(nom), image);
  f->Free();

  // Read back into another object of the same name.
  TRelecture relu(nom);
  ASSERT_FALSE(relu.Ouverture);
  QStringList noms;
  EXPECT_FALSE(relu.Fichier->Lire(noms));
  EXPECT_EQ(relu.Lue.Compteur, 41u);
  EXPECT_EQ(relu.Lue.Texte, "année");
}

TEST(NetFichierNetDonnees, UneDonneeSupprimeeQuitteLeFichier) {
  TBaseFausse base;
  auto* f = Creer<TNetFichier>(&base, Generique(), QStringLiteral("/tmp/x.base"), QStringLiteral(".base"));
  auto* a = Creer<TDonneeEssai>(QStringLiteral("A"));
  TDonneeEssai b(QStringLiteral("B"));
  f->AjouterNetDonnee(a);
  f->AjouterNetDonnee(&b);
  ASSERT_EQ(f->NombreNetDonnees(), 2);
  a->Free();
  ASSERT_EQ(f->NombreNetDonnees(), 1);
  EXPECT_EQ(f->NetDonnee(0)->NomDonnee(), "B");
  // Partial sending reaches the file's data objects, once per change.
  f->SetEnvoiPartiel(true);
  EXPECT_TRUE(b.GetEnvoiPartiel());
  b.SetEnvoiPartiel(false);
  f->SetEnvoiPartiel(true);  // the same value: nothing
  EXPECT_FALSE(b.GetEnvoiPartiel());
  f->SetEnvoiPartiel(false);
  b.SetEnvoiPartiel(true);
  f->SetEnvoiPartiel(true);
  f->SetEnvoiPartiel(false);
  EXPECT_FALSE(b.GetEnvoiPartiel());
  f->RetirerNetDonnee(&b);
  EXPECT_EQ(f->NombreNetDonnees(), 0);
  f->AjouterNetDonnee(&b);
  f->Free();  // the file goes first: b's deletion no longer reaches it
}

}  // namespace

namespace {


// The base formatter as the network formatter's classes and interface see it.
TEST(NetFichierNetDonnees, CommeFormatterReseau) {
  TCommandeFausse::DeclarerMetaInfoClasse();
  QTemporaryDir dossier;
  const QString nom = dossier.filePath(QStringLiteral("ecole.base"));
  TDonneeEssai ecrite(QStringLiteral("Parametres"));
  ecrite.Texte = QStringLiteral("année");
  TBaseFausse base;
  auto* f = Creer<TNetFichierParametres>(&base, Generique(), nom, QStringLiteral(".base"));
  f->AjouterNetDonnee(&ecrite);
  ASSERT_FALSE(f->CreerFichier(GOF_LectureEcriture));
  f->Ecrire();
  f->EcrireCommandes({TCommandeFausse::Nouvelle(QStringLiteral("c1")).get()});
  f->Free();

  IPtr<IListeNetFormatterClass> liste(Creer<TListeDe<TNetDatabaseFormatter, TFormatterSignature341>>());
  const TClasseNetFormatter* classe = nullptr;
  int versionFormat = -1;
  TypeVersion version;
  EXPECT_EQ(liste->LireVersionFichier(nom, classe, versionFormat, version), 1);
  EXPECT_EQ(classe, &TNetDatabaseFormatter::ClasseNet());
  EXPECT_EQ(versionFormat, 0);
  EXPECT_EQ(TypeVersion::EnChaine(version), "2.1.0.5");

  TRelecture relu(nom);
  ASSERT_FALSE(relu.Ouverture);
  TDonneeEssai& lue = relu.Lue;
  {
    INetFichier* g = relu.Fichier;
    const IPtr<TNetFormatter> formatter = liste->ClassePourFichier(g)->Creer(g);
    INetFormatter* reseau = formatter.get();
    IPtr<IResultat> r;
    reseau->LireEnteteFichier(r);
    EXPECT_FALSE(r);
    ASSERT_TRUE(reseau->DonneeSuivante());
    TCustomNetDonnee* donnee = nullptr;
    reseau->LireNetDonnee(donnee, r);
    EXPECT_EQ(donnee, &lue);
    EXPECT_EQ(lue.Texte, "année");
    EXPECT_FALSE(reseau->DonneeSuivante());
    ASSERT_TRUE(reseau->CommandeSuivante());
    TCommandeModification* commande = nullptr;
    reseau->LireCommande(commande, r);
    ASSERT_TRUE(dynamic_cast<TCommandeFausse*>(commande));
    EXPECT_EQ(dynamic_cast<TCommandeFausse*>(commande)->Texte, "c1");
    commande->Free();  // the caller's
    EXPECT_FALSE(reseau->CommandeSuivante());
  }
}

}  // namespace
