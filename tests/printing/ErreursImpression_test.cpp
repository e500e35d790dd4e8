/*
 * Throws exceptions of several families and checks which ones the print handler claims and what
 * message it asks for, then checks that boxes ticked from code raise no click and that a font
 * guard restores its font. No message box opens, because a recorder takes over the message hook
 * for as long as it lives. Its lists are static, as the recording function is, so a recorder
 * empties them when it is built.
 */
#include "printing/ErreursImpression.h"

#include <gtest/gtest.h>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "ui/controls/KrCheckBox.h"

namespace {

// Records the boxes asked for instead of showing them.
struct BoitesNoteesErreurs {
  // The three lists grow together: the same index in each describes the same box.
  static inline QStringList textes;
  static inline QList<int> genres;
  static inline QList<int> boutons;
  static int Noter(bool, const QString& texte, const QString&, TypeGenreMessage genre, TypeBoutonsMessage b,
                   QObject*, int32_t, int32_t, int32_t, bool) {
    textes << texte;
    genres << genre;
    boutons << b;
    return MR_Ok;
  }
  // Read before the constructor body replaces the hook, so the destructor can put it back even
  // when an ASSERT leaves the test early.
  TypeAfficherMessage ancien = CrochetAfficherMessage;
  BoitesNoteesErreurs() {
    textes.clear();
    genres.clear();
    boutons.clear();
    CrochetAfficherMessage = &Noter;
  }
  ~BoitesNoteesErreurs() { CrochetAfficherMessage = ancien; }
};

TEST(ExceptionImpression, TraiterSelonLaFamille) {
  struct Cas {
    std::function<void()> lever;
    bool traitee;
    QString montre;  // empty: nothing shown
  };
  const std::vector<Cas> cas = {
      {[] { throw EExceptionImpressionInterruption("stop"); }, true, ""},
      {[] { throw EExceptionImpressionAucuneDonnee(); }, true, "Aucune donnée à imprimer !"},
      {[] { throw EExceptionImpressionErreur("déjà dit"); }, true, ""},
      {[] { throw EExceptionImpressionAnnoncee("à dire"); }, true, "à dire"},
      {[] { throw EExceptionImpression("base"); }, false, ""},
      {[] { throw Exception("autre"); }, false, ""},
      {[] { throw std::runtime_error("c++"); }, false, ""},
  };
  for (size_t i = 0; i < cas.size(); ++i) {
    // A new recorder for each row, so that a box from one row cannot count in the next.
    BoitesNoteesErreurs boites;
    bool r = false;
    try {
      cas[i].lever();
    } catch (const std::exception& e) {
      // Caught by reference, which keeps the thrown type that the answer depends on.
      r = TExceptionImpression::Traiter(e);
    }
    EXPECT_EQ(r, cas[i].traitee) << i;
    if (cas[i].montre.isEmpty()) {
      EXPECT_TRUE(BoitesNoteesErreurs::textes.isEmpty()) << i;
    } else {
      ASSERT_EQ(BoitesNoteesErreurs::textes.size(), 1) << i;
      EXPECT_EQ(BoitesNoteesErreurs::textes[0], cas[i].montre);
      EXPECT_EQ(BoitesNoteesErreurs::genres[0], GB_InformationOk);
      EXPECT_EQ(BoitesNoteesErreurs::boutons[0], BM_Ok);
    }
  }
}

TEST(ExceptionImpression, CasesCocheesSansLeurEvenement) {
  TKrCustomCheckBox c;
  int clics = 0;
  c.OnClick = [&](QObject*) { ++clics; };
  AffecterEtatCaseSansEvenement(c, true);
  EXPECT_TRUE(CaseCochee(c));
  EXPECT_EQ(clics, 0);
  c.SetState(cbUnchecked);  // the handler is back in place
  EXPECT_EQ(clics, 1);
  TKrCustomRadioButton r;
  r.OnClick = [&](QObject*) { ++clics; };
  AffecterCocheSansEvenement(r, true);
  EXPECT_TRUE(r.Checked());
  // Still 1, the click counted for the check box above: the radio button added none.
  EXPECT_EQ(clics, 1);

  QFont f("Liberation Sans");
  f.setPixelSize(12);
  {
    // The guard ends with the inner block, undoing both changes made within it: the size goes from
    // 40 back to 12 and bold is off again.
    TFontSauvegarde garde(&f);
    f.setPixelSize(40);
    f.setBold(true);
  }
  EXPECT_EQ(f.pixelSize(), 12);
  EXPECT_FALSE(f.bold());
}

}  // namespace
