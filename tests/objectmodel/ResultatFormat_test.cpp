// Results in the binary encoding, with the complete format.
#include <gtest/gtest.h>

#include <QBuffer>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/values/Erreur.h"

namespace {

// The bytes go out least significant first. The cast to unsigned keeps the shifts of a negative
// value plain bit moves: 7 gives 07 00 00 00 and -5 gives FB FF FF FF.
QByteArray EntierResultat(int32_t v) {
  QByteArray r(4, '\0');
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return r;
}
// The count is that of the UTF-8 bytes, not of the characters: "annulé" has 6 characters but a
// count of 7.
QByteArray ChaineResultat(const QByteArray& utf8) { return EntierResultat(static_cast<int32_t>(utf8.size())) + utf8; }

// The object is only borrowed, so the caller's owner must last through the call, as the temporary
// of `Ecrire(ArbreAB().get())` does. The bytes are returned by value and outlive the local buffer.
QByteArray Ecrire(IInterface* objet) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  f.EcrireObjet(objet, TFSComplet::Classe());
  return flux.data();
}

// The bytes are taken by value because QBuffer works on a pointer to the array, which must live as
// long as the stream. `consommes` receives the position just after the object and stays untouched
// when the read throws.
IPtr<IInterface> Lire(QByteArray octets, qint64* consommes = nullptr) {
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  IPtr<IInterface> objet;
  f.LireObjet(TFSComplet::Classe(), objet);
  if (consommes) *consommes = flux.pos();
  return objet;
}

QStringList TextesResultat(const IResultats& resultats) {
  QStringList r;
  for (const auto& e : resultats) r.append(e->GetTexte());
  return r;
}

// "A" with one child "B".
IPtr<IErreur> ArbreAB() {
  // The temporary IPtr of the child ends with the call that adds it; from then on the parent keeps
  // the child alive.
  IPtr<IErreur> a(Creer<TErreur>("A"));
  a->AjouterSousResultat(IPtr<IErreur>(Creer<TErreur>("B")).get());
  return a;
}

// A node is its class name, its child count, its children as complete objects, and its own text
// last, so B comes before A. The sizes are 11 + 4 + 11 + 4 + 5 + 5 = 40 bytes.
const QByteArray OctetsAB =
    ChaineResultat("TERREUR") + EntierResultat(1) + ChaineResultat("TERREUR") + EntierResultat(0) + ChaineResultat("B") + ChaineResultat("A");

// The literal dump first proves that the helpers compose the expected bytes; the other tests then
// build their streams from the same helpers.
TEST(ResultatFormat, ErreurAvecUnEnfantOctetParOctet) {
  ASSERT_EQ(
      OctetsAB.toHex(' '),
      QByteArray(
          "07 00 00 00 54 45 52 52 45 55 52 01 00 00 00 07 00 00 00 54 45 52 52 45 55 52 00 00 00 00 01 "
          "00 00 00 42 01 00 00 00 41"));
  EXPECT_EQ(Ecrire(ArbreAB().get()).toHex(' '), OctetsAB.toHex(' '));

  qint64 consommes = 0;
  const IPtr<IErreur> lue = Interroger<IErreur>(Lire(OctetsAB, &consommes));
  ASSERT_TRUE(lue);
  // Equal sizes show that the reader stopped exactly at the end of the object.
  EXPECT_EQ(consommes, OctetsAB.size());
  EXPECT_EQ(lue->GetTexte(), QStringLiteral("A"));
  EXPECT_EQ(TextesResultat(lue->GetResultats()), QStringList({"B"}));
  EXPECT_TRUE(lue->GetResultats()[0]->EstErreur());
  EXPECT_EQ(lue->GetResultats()[0]->NombreResultats(), 0);
}

TEST(ResultatFormat, AllersRetours) {
  struct TCas {
    const char* Nom;
    IPtr<IResultat> Resultat;
    const char* Classe;
  };
  // The tree mixes an error with a child, a cancellation and a plain result, so its flattened list
  // has four entries: "A", "B", "annulé" and an empty text.
  IPtr<IResultat> melange(Creer<TResultat>());
  melange->AjouterSousResultat(ArbreAB().get());
  melange->AjouterSousResultat(IPtr<IResultat>(Creer<TErreurAnnulation>("annulé")).get());
  melange->AjouterSousResultat(IPtr<IResultat>(Creer<TResultat>()).get());
  const TCas cas[] = {
      {"résultat vide", IPtr<IResultat>(Creer<TResultat>()), "TRESULTAT"},
      {"annulation", IPtr<IResultat>(Creer<TErreurAnnulation>("stop é")), "TERREURANNULATION"},
      {"arbre mêlé", melange, "TRESULTAT"},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    const QByteArray octets = Ecrire(c.Resultat.get());
    EXPECT_TRUE(octets.startsWith(ChaineResultat(c.Classe)));
    const IPtr<IResultat> lu = Interroger<IResultat>(Lire(octets));
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->GetTexte(), c.Resultat->GetTexte());
    EXPECT_EQ(lu->EstErreur(), c.Resultat->EstErreur());
    EXPECT_EQ(lu->EstAnnulation(), c.Resultat->EstAnnulation());
    const IResultats tous = lu->GetTousLesResultats(), attendus = c.Resultat->GetTousLesResultats();
    ASSERT_EQ(tous.size(), attendus.size());
    for (qsizetype i = 0; i < tous.size(); ++i) {
      EXPECT_EQ(tous[i]->GetTexte(), attendus[i]->GetTexte());
      EXPECT_EQ(tous[i]->EstAnnulation(), attendus[i]->EstAnnulation());
      EXPECT_EQ(tous[i]->NombreResultats(), attendus[i]->NombreResultats());
    }
    // Writing the object read must give the same bytes again, which also covers what the getters
    // above don't compare, such as the class names of nested results.
    EXPECT_EQ(Ecrire(lu.get()), octets);
  }
}

TEST(ResultatFormat, EResultatAllerRetour) {
  EResultatAnnulation e(ArbreAB());
  const QByteArray octets = Ecrire(static_cast<IFSComplet*>(&e));
  // The wire form is the class name, the message, then the result as a complete object. The
  // exception took its message from the result's text, so "A" appears both as the message and at
  // the end of OctetsAB.
  EXPECT_EQ(octets, ChaineResultat("ERESULTATANNULATION") + ChaineResultat("A") + OctetsAB);

  const IPtr<IInterface> lu = Lire(octets);
  auto* relue = dynamic_cast<EResultatAnnulation*>(lu.get());
  ASSERT_NE(relue, nullptr);
  EXPECT_EQ(relue->Message(), QStringLiteral("A"));
  ASSERT_TRUE(relue->GetResultat());
  EXPECT_EQ(TextesResultat(relue->GetResultat()->GetResultats()), QStringList({"B"}));

  // Without a result: "NIL"; the message read stays.
  EResultat sans(IPtr<IResultat>{});
  sans.DefinirMessage(QStringLiteral("seul"));
  const QByteArray octetsSans = Ecrire(static_cast<IFSComplet*>(&sans));
  EXPECT_EQ(octetsSans, ChaineResultat("ERESULTAT") + ChaineResultat("seul") + ChaineResultat("NIL"));
  const IPtr<IInterface> luSans = Lire(octetsSans);
  auto* relueSans = dynamic_cast<EResultat*>(luSans.get());
  ASSERT_NE(relueSans, nullptr);
  EXPECT_EQ(relueSans->Message(), QStringLiteral("seul"));
  EXPECT_FALSE(relueSans->GetResultat());
}

// The format fills an existing object, so the bytes start at the child count, without a class
// name. Children are appended after "ancien", while the text "avant" is replaced.
TEST(ResultatFormat, LectureAjouteAuxEnfantsExistants) {
  const IPtr<IResultat> cible(Creer<TErreur>("avant"));
  cible->AjouterSousResultat(IPtr<IResultat>(Creer<TErreur>("ancien")).get());
  QByteArray octets = EntierResultat(1) + ChaineResultat("TERREUR") + EntierResultat(0) + ChaineResultat("nouveau") + ChaineResultat("après");
  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  TFSComplet::Classe().Deserialiser(cible.get(), &f);
  EXPECT_EQ(TextesResultat(cible->GetResultats()), QStringList({"ancien", "nouveau"}));
  EXPECT_EQ(cible->GetTexte(), QStringLiteral("après"));
}

// The count of 2 includes the exception: its bytes must be consumed to reach the next child, even
// though it is not kept as one.
TEST(ResultatFormat, UnObjetQuiNEstPasUnResultatEstLuPuisIgnore) {
  EExceptionSerialisable intrus(QStringLiteral("intrus"));
  const QByteArray octets = ChaineResultat("TERREUR") + EntierResultat(2) + Ecrire(static_cast<IFSComplet*>(&intrus)) +
                            Ecrire(IPtr<IResultat>(Creer<TErreur>("x")).get()) + ChaineResultat("m") + ChaineResultat("suite");
  qint64 consommes = 0;
  const IPtr<IResultat> lu = Interroger<IResultat>(Lire(octets, &consommes));
  ASSERT_TRUE(lu);
  EXPECT_EQ(TextesResultat(lu->GetResultats()), QStringList({"x"}));
  EXPECT_EQ(lu->GetTexte(), QStringLiteral("m"));
  // The 9 bytes of "suite" (a count of 4 bytes and 5 letters) lie beyond the object and stay
  // unread.
  EXPECT_EQ(consommes, octets.size() - ChaineResultat("suite").size());
}

TEST(ResultatFormat, ClassesDeclareesALEnregistrement) {
  // The errors and the exceptions are known to a reader from the start; a plain result and
  // the error base are declared by their first write.
  for (const char* nom : {"TERREUR", "TERREURANNULATION", "ERESULTAT", "ERESULTATANNULATION"})
    EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom))) << nom;
}

TEST(ResultatFormat, FluxHostiles) {
  // Every cut of a valid stream, a count beyond the bytes, an unknown class, a deep nesting:
  // a clear error, never a crash nor a huge allocation.
  for (qsizetype n = 0; n < OctetsAB.size(); ++n) {
    // The cuts run from 0 to 39 of the 40 bytes, so they fall inside counts, names and texts
    // alike; the full length is left out because it reads successfully.
    SCOPED_TRACE(n);
    EXPECT_THROW(Lire(OctetsAB.left(n)), EReadError);
  }
  EXPECT_THROW(Lire(ChaineResultat("TERREUR") + EntierResultat(0x7FFFFFFF)), EReadError);
  EXPECT_THROW(Lire(ChaineResultat("TERREUR") + EntierResultat(1) + ChaineResultat("TINCONNU") + EntierResultat(0)), Exception);
  const IPtr<IResultat> negatif = Interroger<IResultat>(Lire(ChaineResultat("TERREUR") + EntierResultat(-5) + ChaineResultat("m")));
  ASSERT_TRUE(negatif);  // a count at most 0 reads nothing more
  EXPECT_EQ(negatif->NombreResultats(), 0);

  QByteArray profond;
  // Each level announces one child and none is closed by its text, so a reader that recursed
  // without a bound could exhaust the stack.
  for (int i = 0; i < 100000; ++i) profond += ChaineResultat("TERREURANNULATION") + EntierResultat(1);
  EXPECT_THROW(Lire(profond), EReadError);
}

TEST(ResultatFormat, ImbricationAdmise) {
  // A chain a little below the formatter's nesting limit reads back whole.
  constexpr int Profondeur = TCustomFormatter::ProfondeurMaxObjets - 1;
  IPtr<IResultat> racine(Creer<TErreur>("0"));
  // A bare pointer is enough to follow the deepest node, because each parent holds the child just
  // added to it.
  IResultat* feuille = racine.get();
  for (int i = 1; i < Profondeur; ++i) {
    IPtr<IResultat> e(Creer<TErreur>(QString::number(i)));
    feuille->AjouterSousResultat(e.get());
    feuille = e.get();
  }
  const IPtr<IResultat> lu = Interroger<IResultat>(Lire(Ecrire(racine.get())));
  ASSERT_TRUE(lu);
  // Profondeur counts the root "0" too, and flattening leaves the root out, hence one entry fewer;
  // the last one is the deepest node.
  EXPECT_EQ(lu->GetTousLesResultats().size(), Profondeur - 1);
  EXPECT_EQ(lu->GetTousLesResultats().last()->GetTexte(), QString::number(Profondeur - 1));
}

}  // namespace
