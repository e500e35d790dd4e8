/*
 * Checks a tree of typed values addressed by dotted paths, from single reads and writes up to
 * copying, detaching and merging whole trees. The tests build their own trees, so they share no
 * state and can run in any order. Feuilles and MessageDe turn an enumeration and a raised
 * exception into plain values that can be compared. Much of the weight lies on ownership: blobs
 * and sub-trees must belong to one tree at a time, and a refused write must leave the tree as it
 * was.
 */
#include "printing/Proprietes.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

using V = TProprietes::TypeValeurProp;

// MoveNext runs before the first Current, so the enumerator starts ahead of the first leaf and an
// empty tree gives an empty list.
QStringList Feuilles(const TProprietes& p) {
  QStringList r;
  for (auto e = p.GetEnumerator(); e->MoveNext();) r.append(e->Current().PathProp);
  return r;
}

// Only E and classes derived from it are caught; another exception escapes and fails the test.
// When nothing is raised, the returned marker text makes the comparison fail readably.
template <class E, class F>
QString MessageDe(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("<rien levé>");
}

TEST(Proprietes, AjouterUnCheminCreeLesSousArbresEtLEnumerateurNeDonneQueLaFeuille) {
  TProprietes p;
  p.Ajouter("Page.Marges.Haut", V::DeExtended(1.0));
  // The path made three nested nodes, yet the count is 1.
  EXPECT_EQ(p.NbProprietes(), 1);
  // The typed null selects the sub-tree form of Get and is also the default, so a non-null result
  // proves that the node exists.
  EXPECT_NE(p.Get("Page", static_cast<TProprietes*>(nullptr)), nullptr);
  EXPECT_NE(p.Get("Page.Marges", static_cast<TProprietes*>(nullptr)), nullptr);
  EXPECT_EQ(Feuilles(p), QStringList{"Page.Marges.Haut"});
  // Keys without regard to case.
  EXPECT_DOUBLE_EQ(p.Get("page.marges.haut", 0.0), 1.0);
  EXPECT_TRUE(p.ProprieteExiste("PAGE.MARGES"));
}

TEST(Proprietes, UnSecondAjouterEstRefuseEtGardeLaPremiereValeurAffecterRemplace) {
  TProprietes p;
  p.Ajouter("A.B", V::DeInteger(1));
  // The path differs from the first only by case, so it is a duplicate. This raises EListError,
  // not the EExceptionPropriete used for bad paths.
  EXPECT_THROW(p.Ajouter("a.b", V::DeInteger(2)), EListError);
  EXPECT_EQ(p.Get("A.B", 0), 1);
  p.Affecter("A.B", V::DeInteger(3));
  EXPECT_EQ(p.Get("A.B", 0), 3);
  p.Affecter("A.C", V::DeString("x"));  // replacing an absent key adds it
  EXPECT_EQ(p.Get("A.C", ""), "x");
}

TEST(Proprietes, MessagesDErreurDesLecturesEtDesChemins) {
  TProprietes p;
  p.Ajouter("Orientation", V::DeBoolean(true));
  p.Ajouter("A", V::DeInteger(4));
  struct Cas {
    const char* nom;
    std::function<void()> action;
    QString attendu;
  };
  // All actions work on the same p in turn, so a refused one must not change it. Messages are
  // compared exactly, and the read and write texts for a path below a leaf differ by their
  // accents.
  const std::vector<Cas> cas = {
      {"type", [&] { (void)p.Get("Orientation", 1); }, "Type mismatch : 0 attendu 5 trouvé"},
      {"lecture sous une feuille",
       [&] {
         V v;
         p.TryGet("A.B", v);
       },
       "Path invalide : sous-propriété de type 0 et non 6 (tvProprietes)"},
      {"écriture sous une feuille", [&] { p.Ajouter("A.B", V::DeInteger(1)); },
       "Path invalide : sous-propriete de type 0 et non 6 (tvProprietes)"},
      {"séparateur", [&] { (void)p.ProprieteExiste(".A"); }, "Séparateur \".\" mal placé dans \".A\""},
      {"absente", [&] { (void)p.GetAvecException("Z"); }, "Propriété non trouvée : Z"},
      {"position", [&] {
         QString n;
         V v;
         // Positions count from 0, so with two entries 2 is the first one out of range.
         p.GetPropNumero(2, n, v);
       },
       "Index propriété hors limites (2)"},
      {"position négative", [&] {
         QString n;
         V v;
         p.GetPropNumero(-1, n, v);
       },
       "Index propriété hors limites (-1)"},
  };
  // The concrete exceptions are caught here through their common base; the two checks further down
  // pin the exact classes.
  for (const Cas& c : cas) EXPECT_EQ(MessageDe<EExceptionPropriete>(c.action), c.attendu) << c.nom;
  // Asking whether a path below a leaf exists answers false, while TryGet on the same path raises.
  EXPECT_FALSE(p.ProprieteExiste("A.B"));
  EXPECT_THROW((void)p.Get("Orientation", 1), EExceptionProprieteTypeMismatch);
  EXPECT_THROW(p.Ajouter(".A", V::DeInteger(1)), EExceptionProprietePathInvalide);
  // "A." names the key "A".
  EXPECT_EQ(p.Get("A.", 0), 4);
  // A failed set leaves the tree as it was.
  EXPECT_EQ(p.NbProprietes(), 2);
}

TEST(Proprietes, TableauxNumerotesReviennentDansLOrdre) {
  TProprietes p;
  QList<int32_t> douze;
  // Twelve items go past nine, so numbered keys sorted as text (1, 10, 11, 2) would come back in
  // the wrong order. The values fall from 100 to 89, so sorting by value would show as well.
  for (int i = 0; i < 12; ++i) douze.append(100 - i);
  p.AjouterIntegers("T", douze);
  EXPECT_EQ(p.GetAvecException("T").AsIntegers(), douze);
  EXPECT_EQ(p.GetIntegers("T", {}), douze);
  EXPECT_EQ(p.GetIntegers("absent", {7}), QList<int32_t>{7});
  const QStringList textes = {"un", "deux", "trois"};
  p.AjouterStrings("S", textes);
  EXPECT_EQ(p.GetStrings("S", {}), textes);
  QStringList lu;
  p.Lier("S", lu, TypeSensLiaison::sLire);
  EXPECT_EQ(lu, textes);
}

TEST(Proprietes, SupprimerAvecSousArbresVides) {
  TProprietes p;
  p.Ajouter("A.B", V::DeInteger(1));
  p.Ajouter("C.D", V::DeInteger(1));
  p.Ajouter("C.E", V::DeInteger(1));
  // With true, parents left empty by the removal go too: A held only B, so A disappears.
  EXPECT_TRUE(p.Supprimer("A.B", true));
  EXPECT_FALSE(p.ProprieteExiste("A"));
  EXPECT_TRUE(p.Supprimer("C.D", true));
  EXPECT_TRUE(p.ProprieteExiste("C"));  // not empty
  EXPECT_FALSE(p.Supprimer("C.E.F", true));  // a step that is not a sub-tree
  EXPECT_TRUE(p.Supprimer("C.E", false));
  EXPECT_TRUE(p.ProprieteExiste("C"));  // left empty
  EXPECT_FALSE(p.Supprimer("absent", true));
}

TEST(Proprietes, CopieProfondeEtBlobs) {
  auto source = std::make_unique<TProprietes>();
  const char octets[] = {1, 2, 3, 4};
  source->AjouterBlob("X.Blob", octets, 4);
  source->Ajouter("X.N", V::DeInteger(5));
  auto copie = source->CreerCopie();
  source.reset();  // the copy keeps its own bytes
  EXPECT_EQ(copie->GetBlob("X.Blob"), QByteArray(octets, 4));
  EXPECT_EQ(copie->Get("X.N", 0), 5);
  // And the source survives freeing the copy.
  auto source2 = copie->CreerCopie();
  copie.reset();
  EXPECT_EQ(source2->GetBlob("X.Blob"), QByteArray(octets, 4));

  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  source2->BlobToStream("X.Blob", flux);
  // The stream is rewound after writing, so a caller can read the blob at once.
  EXPECT_EQ(flux.pos(), 0);
  EXPECT_EQ(flux.data(), QByteArray(octets, 4));
  // A blob read from the tree and added again is its own copy.
  source2->Ajouter("Y", source2->GetAvecException("X.Blob"));
  source2->Supprimer("X", false);
  EXPECT_EQ(source2->GetBlob("Y"), QByteArray(octets, 4));
}

TEST(Proprietes, LecturesTypeesNeLisentQueLeurPropreGenre) {
  TProprietes p;
  p.Ajouter("I", V::DeInteger(0x1234));
  p.AjouterSet("E", "\x05\x06", 2);
  // Filled with 9 so that the zeroing of the bytes beyond the stored two can be seen.
  uint8_t ensemble[4] = {9, 9, 9, 9};
  EXPECT_TRUE(p.GetSet("E", ensemble, 4));
  EXPECT_EQ(ensemble[0], 5);
  EXPECT_EQ(ensemble[1], 6);
  EXPECT_EQ(ensemble[2], 0);
  // Another kind raises instead of copying foreign bytes.
  EXPECT_THROW(p.GetSet("I", ensemble, 4), EExceptionProprieteTypeMismatch);
  EXPECT_THROW((void)p.GetBlob("I"), EExceptionProprieteTypeMismatch);
  p.Ajouter("B", V::DeBoolean(true));
  uint8_t octet = 0;
  EXPECT_THROW(p.LierEnum("B", octet, TypeSensLiaison::sLire), EExceptionProprieteTypeMismatch);
  // Only the low byte fits the one-byte variable: 0x1234 gives 0x34.
  p.LierEnum("I", octet, TypeSensLiaison::sLire);
  EXPECT_EQ(octet, 0x34);
  // Sizes outside the set area and negative blob sizes are refused.
  uint8_t grand[40] = {};
  // The buffer holds 40 bytes, so 33 is refused for the size of a set, not for lack of room.
  EXPECT_THROW(p.AjouterSet("E2", grand, 33), EExceptionPropriete);
  EXPECT_THROW(p.GetSet("E", grand, 33), EExceptionPropriete);
  EXPECT_THROW(p.AjouterBlob("B2", grand, -1), EExceptionPropriete);
  EXPECT_FALSE(p.ProprieteExiste("E2"));
}

TEST(Proprietes, UnSousArbreLuDUnArbreNePeutEntrerDansUnAutre) {
  TProprietes a;
  a.Ajouter("S.X", V::DeInteger(1));
  TProprietes b;
  // lu still refers to the sub-tree held by a. Storing it a second time would give it two owners
  // and free it twice, so both b and a itself refuse it.
  const V lu = a.GetAvecException("S");
  EXPECT_THROW(b.Ajouter("S", lu), EExceptionPropriete);
  EXPECT_THROW(a.Affecter("T", lu), EExceptionPropriete);
  EXPECT_EQ(b.NbProprietes(), 0);
  EXPECT_EQ(a.Get("S.X", 0), 1);  // still whole, owned once

  // Detaching: the caller owns the sub-tree; a leaf is freed and nothing is returned.
  std::unique_ptr<TProprietes> detache = a.DetacherSousPropriete("S");
  ASSERT_NE(detache, nullptr);
  EXPECT_EQ(detache->Get("X", 0), 1);
  EXPECT_FALSE(a.ProprieteExiste("S"));
  a.Ajouter("F", V::DeInteger(2));
  // Null is returned for a leaf and for an absent key alike; only the leaf case changes the tree.
  EXPECT_EQ(a.DetacherSousPropriete("F"), nullptr);
  EXPECT_FALSE(a.ProprieteExiste("F"));
  EXPECT_EQ(a.DetacherSousPropriete("absent"), nullptr);
  // A detached sub-tree is fresh again and may be added.
  b.Ajouter("S", V::DeProprietes(detache.release()));
  EXPECT_EQ(b.Get("S.X", 0), 1);
}

TEST(Proprietes, UpdateEtPurge) {
  TProprietes cible;
  cible.Ajouter("A.X", V::DeInteger(1));
  cible.Ajouter("A.Y", V::DeInteger(2));
  cible.Ajouter("Z", V::DeString("z"));
  TProprietes source;
  source.Ajouter("A.X", V::DeInteger(10));
  source.Ajouter("Z", V::DeString("zz"));
  source.Ajouter("Autre", V::DeInteger(3));
  // With true, what the target takes is removed from the source. A.X and Z move over and the
  // emptied A goes with them, Autre has no counterpart and stays behind, and A.Y keeps its value
  // because the source does not have it.
  cible.Update(source, true);
  EXPECT_EQ(cible.Get("A.X", 0), 10);
  EXPECT_EQ(cible.Get("A.Y", 0), 2);
  EXPECT_EQ(cible.Get("Z", ""), "zz");
  EXPECT_FALSE(source.ProprieteExiste("A"));
  EXPECT_FALSE(source.ProprieteExiste("Z"));
  EXPECT_TRUE(source.ProprieteExiste("Autre"));
}

TEST(Proprietes, LiaisonsDansLesDeuxSens) {
  TProprietes p;
  int32_t i = 4;
  QString t = "texte";
  double d = 2.5;
  bool b = true;
  uint32_t c = 7;
  // Needs more than 32 bits and is negative, so a value cut or read without its sign would not
  // come back equal.
  int64_t l = -1LL << 40;
  TDateTime date = 40000.5;
  p.Lier("i", i, TypeSensLiaison::sEcrire);
  p.Lier("t", t, TypeSensLiaison::sEcrire);
  p.Lier("d", d, TypeSensLiaison::sEcrire);
  p.Lier("b", b, TypeSensLiaison::sEcrire);
  p.Lier("c", c, TypeSensLiaison::sEcrire);
  p.Lier("l", l, TypeSensLiaison::sEcrire);
  p.LierDateTime("date", date, TypeSensLiaison::sEcrire);
  // The receiving variables start with values other than the written ones, so a read that does
  // nothing is noticed.
  int32_t i2 = 0;
  QString t2;
  double d2 = 0;
  bool b2 = false;
  uint32_t c2 = 0;
  int64_t l2 = 0;
  TDateTime date2 = 0;
  // Reading an absent key must leave the variable alone, which lets callers preset their defaults.
  int32_t absent = 99;
  p.Lier("i", i2, TypeSensLiaison::sLire);
  p.Lier("t", t2, TypeSensLiaison::sLire);
  p.Lier("d", d2, TypeSensLiaison::sLire);
  p.Lier("b", b2, TypeSensLiaison::sLire);
  p.Lier("c", c2, TypeSensLiaison::sLire);
  p.Lier("l", l2, TypeSensLiaison::sLire);
  p.LierDateTime("date", date2, TypeSensLiaison::sLire);
  p.Lier("absent", absent, TypeSensLiaison::sLire);
  EXPECT_EQ(i2, 4);
  EXPECT_EQ(t2, "texte");
  EXPECT_DOUBLE_EQ(d2, 2.5);
  EXPECT_TRUE(b2);
  EXPECT_EQ(c2, 7u);
  EXPECT_EQ(l2, l);
  EXPECT_DOUBLE_EQ(date2, 40000.5);
  EXPECT_EQ(absent, 99);

  QBuffer entree;
  entree.setData("octets");
  entree.open(QIODevice::ReadOnly);
  p.LierBlob("blob", entree, TypeSensLiaison::sEcrire);
  entree.seek(2);
  p.LierBlob("blob", entree, TypeSensLiaison::sEcrire);  // replaces, from the stream's position
  QBuffer sortie;
  sortie.open(QIODevice::ReadWrite);
  p.LierBlob("blob", sortie, TypeSensLiaison::sLire);
  EXPECT_EQ(sortie.data(), QByteArray("tets"));
}

TEST(Proprietes, EnumerationEnProfondeurDansLOrdreDesCles) {
  TProprietes p;
  p.Ajouter("b.z", V::DeInteger(1));
  p.Ajouter("a", V::DeInteger(1));
  // B joins the existing b sub-tree, and the first spelling is the one that the enumeration
  // reports.
  p.Ajouter("B.y.k", V::DeInteger(1));
  // An empty sub-tree holds no leaf, so it is missing from the expected list.
  p.Ajouter("c.vide", V::DeProprietes(new TProprietes));
  p.Ajouter("d", V::DeInteger(1));
  EXPECT_EQ(Feuilles(p), (QStringList{"a", "b.y.k", "b.z", "d"}));
  QString nom;
  V v;
  // Positions follow key order, not insertion order: a was added second but stands at 0.
  p.GetPropNumero(0, nom, v);
  EXPECT_EQ(nom, "a");
}

}  // namespace
