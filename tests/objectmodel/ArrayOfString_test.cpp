// Arrays of texts: the exact bytes of an empty array, round trips of filled ones, growth,
// always-sorted insertion and searches, the operations refused on sorted arrays, hostile
// streams, copies and casts, the trace and the meta-information links.
#include <gtest/gtest.h>

#include <QBuffer>

#include "foundation/trace/Trace.h"
#include "objectmodel/values/ArrayOfString.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Parametres.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A second array class of texts, for the casts between classes.
class TArrayAutre final : public TArrayOfString {
  KR_ARRAY(TArrayAutre, TArrayOfString)
 public:
  explicit TArrayAutre(bool libererSurZero = false) : TArrayOfString(libererSurZero) {}
};

int GVivantsParametres = 0;  // TParametreCompte instances alive

// A comparison parameter that counts its instances.
class TParametreCompte final : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TParametreCompte, TObjetSerialisable)
 public:
  // The count rises in the constructors and falls in the destructor, so a test can tell when the
  // last holder lets an instance go.
  explicit TParametreCompte(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) { ++GVivantsParametres; }
  ~TParametreCompte() override { --GVivantsParametres; }
};

// Frees an owned array at the end of a scope.
struct TLibereTableau {
  // unique_ptr would call delete by default; this gives the array up through its own Free instead.
  void operator()(TCustomArray* a) const { a->Free(); }
};
using TTableau = std::unique_ptr<TArrayOfString, TLibereTableau>;

// The defaults, no capacity and a step of 100, are those that the class's plain Instancier also
// produces, as the meta-information test checks.
TTableau Nouveau(int32_t capacite = 0, int32_t increment = 100) {
  return TTableau(Creer<TArrayOfString>(capacite, increment));
}

QByteArray Ecrire(TCustomArray* a) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  a->Serialiser(&f, TFSComplet::Classe());
  return flux.data();
}

// Reads the bytes into the array; they must be consumed exactly.
void Lire(TCustomArray* a, QByteArray octets) {
  // QBuffer works on octets itself rather than on a copy. As octets is a by-value parameter, it
  // lives until reading is done.
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  a->Deserialiser(&f, TFSComplet::Classe());
  EXPECT_TRUE(flux.atEnd());
}

QStringList Valeurs(const TArrayOfString& a) {
  QStringList l;
  auto it = a.GetEnumerator();
  while (it.MoveNext()) l << it.GetCurrent();
  return l;
}

QByteArray Octets(const char* hex) { return QByteArray::fromHex(hex); }

}  // namespace

// The fields add up to 4+4+1+1+4+7+1+1+1+4 = 28 bytes. Integers are stored low byte first, so
// 64000000 is 0x64, or 100. An absent comparison parameter is written as the text "NIL" after its
// length, 3, and an empty array counts as sorted.
TEST(ArrayOfString, TableauVideCreeAvec0Et100SurVingtHuitOctets) {
  auto a = Nouveau(0, 100);
  const QByteArray attendu = Octets(
      "00000000"         // capacity
      "64000000"         // growth step
      "00"               // release
      "01"               // sorted
      "00000000"         // mode
      "030000004e494c"   // "NIL"
      "00"               // always sorted
      "01"               // duplicates
      "01"               // tracing
      "00000000");       // count
  const QByteArray octets = Ecrire(a.get());
  EXPECT_EQ(octets.size(), 28);
  EXPECT_EQ(octets.toHex(), attendu.toHex());
}

TEST(ArrayOfString, AllerRetourDeTableauxRemplis) {
  struct Cas {
    bool toujoursTrie;
    int32_t mode;
    QStringList valeurs;
  };
  // The first case keeps the order of insertion and includes an empty text. The third sorts in
  // descending order and holds "b" and "B", which compare equal, so their relative order must
  // survive the stream.
  const Cas cas[] = {
      {false, 0, {u"un"_s, QString(), u"élève"_s, u"deux"_s}},
      {true, 0, {u"c"_s, u"a"_s, u"b"_s}},
      {true, 1, {u"a"_s, u"c"_s, u"b"_s, u"B"_s}},
  };
  for (const Cas& c : cas) {
    auto a = Nouveau(3, 7);
    a->SetToujoursTrie(c.toujoursTrie);
    a->SetModeComparaison(c.mode);
    // Tracing is on by default, so switching it off shows that the flag is really read back.
    a->SetTracageActif(false);
    for (const QString& v : c.valeurs) a->Ajouter(v);
    const QByteArray octets = Ecrire(a.get());

    // The target starts with another capacity, another step and an element of its own, so whatever
    // reading fails to replace shows up. Comparing the rewritten bytes at the end also covers
    // fields that are not compared one by one.
    auto relu = Nouveau(50, 1);
    relu->Ajouter(u"ancien"_s);
    Lire(relu.get(), octets);
    EXPECT_EQ(Valeurs(*relu), Valeurs(*a));
    EXPECT_EQ(relu->Taille(), a->Taille());
    EXPECT_EQ(relu->IncrementTaille(), 7);
    EXPECT_EQ(relu->ToujoursTrie(), c.toujoursTrie);
    EXPECT_EQ(relu->ModeComparaison(), c.mode);
    EXPECT_EQ(relu->Trie(), a->Trie());
    EXPECT_FALSE(relu->GetTracageActif());
    EXPECT_EQ(Ecrire(relu.get()), octets);
  }
}

TEST(ArrayOfString, AllerRetourParLeNomDeClasse) {
  auto a = Nouveau();
  a->Ajouter(u"x"_s);
  a->Ajouter(u"y"_s);
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  // EcrireObjet stores the object under its class name, unlike the direct Serialiser call in
  // Ecrire, so LireObjet can build the array without being given one.
  f.EcrireObjet(static_cast<IFSComplet*>(a.get()), TFSComplet::Classe());
  flux.seek(0);
  IPtr<IInterface> lu;
  f.LireObjet(TFSComplet::Classe(), lu);
  auto* relu = dynamic_cast<TArrayOfString*>(lu.get());
  ASSERT_NE(relu, nullptr);
  EXPECT_EQ(Valeurs(*relu), (QStringList{u"x"_s, u"y"_s}));
  // lu frees the array with its last reference.
}

TEST(ArrayOfString, CroissanceParPasEtTaille) {
  auto a = Nouveau(2, 3);
  EXPECT_EQ(a->Taille(), 2);
  for (int i = 0; i < 3; ++i) a->Ajouter(QString::number(i));
  EXPECT_EQ(a->Taille(), 5);  // 2 full, then grown by 3
  a->SetTaille(4);            // above the count: shrinks to 4
  EXPECT_EQ(a->Taille(), 4);
  a->SetTaille(2);            // not above the count: nothing
  EXPECT_EQ(a->Taille(), 4);

  auto b = Nouveau(0, 0);  // a step below one grows by one
  b->Ajouter(u"a"_s);
  b->Ajouter(u"b"_s);
  EXPECT_EQ(b->Taille(), 2);

  auto c = Nouveau(0, std::numeric_limits<int32_t>::max());  // capacity is a number, not memory
  // The first addition takes the capacity from 0 to exactly the int32 maximum, without overflow,
  // and the second fits without further growth.
  c->Ajouter(u"a"_s);
  c->Ajouter(u"b"_s);
  EXPECT_EQ(c->Taille(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Valeurs(*c), (QStringList{u"a"_s, u"b"_s}));
}

TEST(ArrayOfString, InsertionTriee) {
  struct Cas {
    bool doublons;
    int32_t mode;
    QStringList ajouts;
    // What Ajouter answers at the moment of each addition. A refused duplicate answers the place
    // of its equal: "b", "a", "b" gives 0, 0, 1 with or without duplicates, but leaves two texts
    // or three.
    QList<int32_t> positions;
    QStringList attendu;
  };
  // Mode 1 sorts in descending order: "a", "c", "b", "d" go to 0, 0, 1 and 0, which gives d, c, b,
  // a. The last case puts "d" at 2 between c and e, then "b" at 1 between a and c.
  const Cas cas[] = {
      {false, 0, {u"b"_s, u"a"_s, u"b"_s}, {0, 0, 1}, {u"a"_s, u"b"_s}},
      {true, 0, {u"b"_s, u"a"_s, u"b"_s}, {0, 0, 1}, {u"a"_s, u"b"_s, u"b"_s}},
      {false, 0, {u"b"_s, u"B"_s}, {0, 0}, {u"b"_s}},  // equal without regard to case
      {true, 1, {u"a"_s, u"c"_s, u"b"_s, u"d"_s}, {0, 0, 1, 0}, {u"d"_s, u"c"_s, u"b"_s, u"a"_s}},
      {true, 0, {u"e"_s, u"c"_s, u"a"_s, u"d"_s, u"b"_s}, {0, 0, 0, 2, 1},
       {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}},
  };
  for (const Cas& c : cas) {
    auto a = Nouveau();
    a->SetToujoursTrie(true);
    a->SetDoublonsAutorises(c.doublons);
    a->SetModeComparaison(c.mode);
    QList<int32_t> positions;
    for (const QString& v : c.ajouts) positions << a->Ajouter(v);
    EXPECT_EQ(positions, c.positions) << c.ajouts.join(u',').toStdString();
    EXPECT_EQ(Valeurs(*a), c.attendu);
    EXPECT_TRUE(a->Trie());
  }
}

TEST(ArrayOfString, UnTableauToujoursTrieRefuseLesEcrituresAUnePosition) {
  auto a = Nouveau();
  a->SetToujoursTrie(true);
  for (const char16_t* v : {u"a", u"b", u"c"}) a->Ajouter(QString::fromUtf16(v));
  const QStringList avant = Valeurs(*a);
  // These four calls choose a position themselves and could break the order, so they are ignored
  // without an exception.
  a->SetValeur(0, u"z"_s);
  a->Inserer(u"z"_s, 0);
  a->Deplacer(0, 2);
  a->Echanger(0, 2);
  EXPECT_EQ(Valeurs(*a), avant);
  EXPECT_TRUE(a->Trie());
}

TEST(ArrayOfString, PositionsEtSuppressions) {
  auto a = Nouveau();
  for (const char16_t* v : {u"x", u"y", u"x"}) a->Ajouter(QString::fromUtf16(v));
  EXPECT_FALSE(a->Trie());
  EXPECT_EQ(a->GetValeur(-1), QString());
  EXPECT_EQ(a->GetValeur(3), QString());
  EXPECT_TRUE(a->EstNul(-1));
  EXPECT_TRUE(a->EstNul(3));
  EXPECT_FALSE(a->EstNul(0));
  // Writes outside the range are ignored silently, just as reads there give an empty text. With 3
  // elements, 4 is too far for Inserer, while 3 is accepted further down and appends.
  a->SetValeur(5, u"hors"_s);
  a->Inserer(u"hors"_s, 4);
  a->Inserer(u"hors"_s, -1);
  a->SupprimerA(3);
  EXPECT_EQ(a->NombreElements(), 3);

  // Retirer removes all equal texts, not just the first: both "x" go and "y" is left.
  EXPECT_TRUE(a->Retirer(u"x"_s));
  EXPECT_EQ(Valeurs(*a), QStringList{u"y"_s});
  EXPECT_FALSE(a->Retirer(u"x"_s));

  for (const char16_t* v : {u"a", u"y", u"a", u"a"}) a->Ajouter(QString::fromUtf16(v));
  // The number limits how many are removed, starting from the front: y, a, y, a, a becomes y, y,
  // a. A limit of 0 removes nothing.
  EXPECT_EQ(a->Supprimer(u"a"_s, 2), 2);
  EXPECT_EQ(a->Supprimer(u"a"_s, 0), 0);
  EXPECT_EQ(Valeurs(*a), (QStringList{u"y"_s, u"y"_s, u"a"_s}));

  a->Inserer(u"z"_s, 3);
  // y, y, a, z becomes z, y, y, a: the elements in between shift by one, whereas Echanger touches
  // just the two it names.
  a->Deplacer(3, 0);
  EXPECT_EQ(Valeurs(*a), (QStringList{u"z"_s, u"y"_s, u"y"_s, u"a"_s}));
  a->Echanger(0, 3);
  EXPECT_EQ(Valeurs(*a), (QStringList{u"a"_s, u"y"_s, u"y"_s, u"z"_s}));
}

TEST(ArrayOfString, Recherches) {
  // Sorted (binary search) and unsorted (linear) over the same texts.
  struct Cas {
    bool trie;
    QString valeur;
    bool premier;
    int32_t debut;
    bool trouve;
    int32_t position;
  };
  // With premier the search runs forward from debut to the first match, otherwise backward to the
  // last. On failure in a sorted array, position tells where the text would fall: "c" gives 3
  // forward, the place of "d", and 2 backward, the "b" before it. Unsorted, it is the end that was
  // passed: 5 forward, -1 backward. A start outside the range, 5 or -1, finds nothing and comes
  // back as the position.
  const Cas cas[] = {
      {true, u"b"_s, true, 0, true, 1},    {true, u"b"_s, false, 4, true, 2},
      {true, u"c"_s, true, 0, false, 3},   {true, u"c"_s, false, 4, false, 2},
      {true, u"z"_s, true, 0, false, 5},   {true, u"0"_s, false, 4, false, -1},
      {true, u"b"_s, true, 5, false, 5},   {true, u"b"_s, true, -1, false, -1},
      {false, u"b"_s, true, 0, true, 1},   {false, u"b"_s, true, 2, true, 2},
      {false, u"c"_s, true, 0, false, 5},  {false, u"c"_s, false, 4, false, -1},
      {false, u"b"_s, false, 4, true, 2},  {false, u"a"_s, true, 1, false, 5},
  };
  for (const Cas& c : cas) {
    auto a = Nouveau();
    for (const char16_t* v : {u"a", u"b", u"b", u"d", u"e"}) a->Ajouter(QString::fromUtf16(v));
    // The texts were added in order, so the flag changes how they are searched and not what the
    // array holds.
    a->SetTrie(c.trie);
    // 1234 is not a possible answer, so it shows that position is written on failure too.
    int32_t position = 1234;
    EXPECT_EQ(a->Chercher(c.valeur, 0, c.premier, c.debut, position, nullptr), c.trouve)
        << c.valeur.toStdString() << " " << c.debut;
    EXPECT_EQ(position, c.position) << c.valeur.toStdString() << " " << c.premier << " " << c.debut;
  }
  // Unsorted: found anywhere at or after the start.
  auto b = Nouveau();
  for (const char16_t* v : {u"q", u"a", u"m"}) b->Ajouter(QString::fromUtf16(v));
  int32_t position = 0;
  EXPECT_TRUE(b->Chercher(u"M"_s, 0, true, 0, position, nullptr));
  EXPECT_EQ(position, 2);
}

TEST(ArrayOfString, FluxHostilesRefusesSansAllocation) {
  auto modele = Nouveau();
  modele->Ajouter(u"abc"_s);
  const QByteArray bon = Ecrire(modele.get());
  // An empty array takes 28 bytes and "abc" adds 7, so the size is 35 and the count sits at offset
  // 24, the last field before the elements.
  const int decalageCompte = bon.size() - 4 - 7;  // count, then the one element (4 + 3 bytes)

  struct Cas {
    const char* nom;
    QByteArray compte;
  };
  // Read low byte first, these counts are -1, 2147483647 and 8. The last is small but still more
  // than the 7 bytes that follow, so even one byte per element could not satisfy it.
  const Cas cas[] = {
      {"negatif", Octets("ffffffff")},
      {"enorme", Octets("ffffff7f")},
      {"plus que les octets restants", Octets("08000000")},
  };
  for (const Cas& c : cas) {
    QByteArray octets = bon;
    octets.replace(decalageCompte, 4, c.compte);
    auto a = Nouveau();
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    EXPECT_THROW(a->Deserialiser(&f, TFSComplet::Classe()), EReadError) << c.nom;
    EXPECT_EQ(a->NombreElements(), 0) << c.nom;
  }

  // A capacity and a growth step at the top of the range are numbers, not allocations.
  QByteArray grand = Ecrire(Nouveau().get());
  // The first 8 bytes hold the capacity and the growth step; both become 2147483647.
  grand.replace(0, 8, Octets("ffffff7fffffff7f"));
  auto a = Nouveau();
  Lire(a.get(), grand);
  EXPECT_EQ(a->Taille(), std::numeric_limits<int32_t>::max());
  a->Ajouter(u"x"_s);
  EXPECT_EQ(a->NombreElements(), 1);

  // Cut at every offset: a read error, never a crash.
  for (int n = 0; n < bon.size(); ++n) {
    QByteArray court = bon.left(n);
    auto b = Nouveau();
    QBuffer flux(&court);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    EXPECT_THROW(b->Deserialiser(&f, TFSComplet::Classe()), EReadError) << n;
  }
}

TEST(ArrayOfString, CopiesEtTranstypages) {
  auto a = Nouveau(10, 4);
  a->SetToujoursTrie(true);
  a->SetDoublonsAutorises(false);
  a->SetModeComparaison(1);
  a->Ajouter(u"a"_s);
  a->Ajouter(u"b"_s);

  TTableau copie(static_cast<TArrayOfString*>(a->Cloner()));
  EXPECT_EQ(Valeurs(*copie), (QStringList{u"b"_s, u"a"_s}));
  EXPECT_EQ(copie->Taille(), 2);  // sized to its elements
  EXPECT_EQ(copie->IncrementTaille(), 4);
  EXPECT_TRUE(copie->ToujoursTrie());
  EXPECT_FALSE(copie->DoublonsAutorises());
  EXPECT_EQ(copie->ModeComparaison(), 1);

  copie->Assigner(copie.get());  // itself: nothing
  EXPECT_EQ(copie->NombreElements(), 2);

  copie->AjouterTout(a.get());  // duplicates refused
  EXPECT_EQ(copie->NombreElements(), 2);
  // The array is both source and target here, so the removal has to cope with a source that
  // shrinks as it goes.
  copie->SupprimerTout(copie.get());
  EXPECT_EQ(copie->NombreElements(), 0);

  std::unique_ptr<TArrayAutre, TLibereTableau> autre(Creer<TArrayAutre>());
  autre->Ajouter(u"z"_s);
  // The class decides, not the element type: TArrayAutre also holds texts, yet it is refused, and
  // before anything in the target is changed.
  EXPECT_THROW(a->Assigner(autre.get()), EInvalidCast);
  EXPECT_EQ(Valeurs(*a), (QStringList{u"b"_s, u"a"_s}));  // unchanged

  const IPtr<TParametreString> texte(Creer<TParametreString>(u"p"_s, true));
  const IPtr<TParametreInteger> entier(Creer<TParametreInteger>(u"i"_s, true));
  a->LireDansParametre(1, static_cast<ICustomParametre*>(texte.get()));
  EXPECT_EQ(texte->GetValeur(), u"a"_s);
  texte->SetValeur(u"c"_s);
  EXPECT_EQ(a->AjouterParametre(static_cast<ICustomParametre*>(texte.get())), 0);
  int32_t position = -1;
  EXPECT_TRUE(a->ChercherParametre(static_cast<ICustomParametre*>(texte.get()), 1, true, 0, position, nullptr));
  EXPECT_EQ(a->SupprimerParametre(static_cast<ICustomParametre*>(texte.get()), -1), 1);
  // The parameter's type is checked at run time: an integer is not converted to text, either when
  // adding or when reading an element out.
  EXPECT_THROW(a->AjouterParametre(static_cast<ICustomParametre*>(entier.get())), EInvalidCast);
  EXPECT_THROW(a->LireDansParametre(0, static_cast<ICustomParametre*>(entier.get())), EInvalidCast);
}

TEST(ArrayOfString, Trace) {
  auto a = Nouveau(4, 2);
  a->Ajouter(u"élève"_s);
  TCustomTraceur traceur;
  const QString entete = a->TracerEntete(&traceur);
  for (const char* attendu : {"NombreElements = 1", "Taille = 4", "IncrementTaille = 2", "LibererElements = 0",
                              "Trie = 0", "ModeComparaison = 0", "ToujoursTrie = 0", "DoublonsAutorises = 1"})
    EXPECT_TRUE(entete.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_LT(entete.indexOf(u"NombreElements"), entete.indexOf(u"DoublonsAutorises"));

  const QString trace = a->Tracer(true, &traceur);
  for (const char* attendu : {"TArrayOfString", "ParamComparaison", "NIL", "Elements", "STRING",
                              "Valeur = élève"})
    EXPECT_TRUE(trace.contains(QString::fromUtf8(attendu))) << attendu << "\n" << trace.toStdString();
  EXPECT_EQ(traceur.Indentation(), 0);

  // Once tracing is off, all three trace methods give an empty text, not a header without
  // elements.
  a->SetTracageActif(false);
  EXPECT_EQ(a->Tracer(true, &traceur), QString());
  EXPECT_EQ(a->TracerEntete(&traceur), QString());
  EXPECT_EQ(a->TexteTrace(), QString());
}

TEST(ArrayOfString, MetaInformationEtInstanciateurs) {
  const IPtr<IMetaInfoClasse> meta = TArrayOfString::DeclarerMetaInfoClasse();
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->GetNom(), u"TARRAYOFSTRING"_s);
  // The link is followed both ways: from the array class to its element type, then from that type
  // back to the array class.
  const auto versType = Interroger<IAvecMetaInfoTypeElements>(meta);
  ASSERT_TRUE(versType);
  EXPECT_EQ(versType->GetMetaInfoTypeElements()->GetNom(), u"STRING"_s);
  const auto versClasse = Interroger<IAvecClasseArray>(versType->GetMetaInfoTypeElements());
  ASSERT_TRUE(versClasse);
  EXPECT_EQ(versClasse->GetMetaInfoClasseArray().get(), meta.get());

  // A second class for texts leaves the type's link to the first.
  TArrayAutre::DeclarerMetaInfoClasse();
  EXPECT_EQ(versClasse->GetMetaInfoClasseArray().get(), meta.get());

  const auto instanciateur = Interroger<IInstanciateurArray>(meta);
  ASSERT_TRUE(instanciateur);
  TTableau a(static_cast<TArrayOfString*>(instanciateur->Instancier(7, 3)));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Taille(), 7);
  EXPECT_EQ(a->IncrementTaille(), 3);
  const auto general = Interroger<IInstanciateur>(meta);
  ASSERT_TRUE(general);
  TTableau b(dynamic_cast<TArrayOfString*>(general->Instancier()));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Taille(), 0);
  EXPECT_EQ(b->IncrementTaille(), 100);
}

TEST(ArrayOfString, ParametreDeComparaisonLuTenuParLeTableau) {
  // Declared before any reading, because the stream carries the parameter under its class name,
  // TPARAMETRECOMPTE, and the reader has to build a new instance from it.
  TParametreCompte::DeclarerMetaInfoClasse();
  const int avant = GVivantsParametres;
  {
    const IPtr<TParametreCompte> parametre(Creer<TParametreCompte>(true));
    auto a = Nouveau();
    a->SetParamComparaison(static_cast<IFSComplet*>(parametre.get()));
    a->Ajouter(u"x"_s);
    const QByteArray octets = Ecrire(a.get());
    EXPECT_TRUE(octets.contains("TPARAMETRECOMPTE"));

    auto relu = Nouveau();
    Lire(relu.get(), octets);
    ASSERT_NE(relu->ParamComparaison(), nullptr);
    EXPECT_NE(relu->ParamComparaison(), static_cast<IInterface*>(static_cast<IFSComplet*>(parametre.get())));
    EXPECT_EQ(GVivantsParametres, avant + 2);
    EXPECT_EQ(Ecrire(relu.get()), octets);

    // A copy shares the parameter read; reading again replaces it.
    TTableau copie(static_cast<TArrayOfString*>(relu->Cloner()));
    EXPECT_EQ(copie->ParamComparaison(), relu->ParamComparaison());
    // The stream of a fresh array carries "NIL", so relu drops its parameter, but copie still
    // holds it. The count therefore stays at two, the original and the one read, until copie is
    // released.
    Lire(relu.get(), Ecrire(Nouveau().get()));
    EXPECT_EQ(relu->ParamComparaison(), nullptr);
    EXPECT_EQ(GVivantsParametres, avant + 2);
    copie.reset();
    EXPECT_EQ(GVivantsParametres, avant + 1);  // the one read is freed with its last holder
  }
  EXPECT_EQ(GVivantsParametres, avant);
}
