/*
 * These tests check a tracer that formats lines, returns them and writes them as UTF-8 to a file
 * or, without one, to a memory buffer. A line is built from an optional number, an optional date
 * and time, the indentation and the text. Tracable objects sit on top: they write their class
 * name, then their header and detail one level deeper, through the tracer they are given or the
 * global one. Most tests compare the returned string with the stream's bytes, which also begin
 * with a byte order mark.
 */
#include "foundation/trace/Trace.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "platform/FichierPartage.h"
#include "support/HorlogeManuelle.h"
#include "support/LocaleTest.h"

namespace {

// The UTF-8 byte order mark. It belongs to the stream only; the strings returned by the tracing
// calls do not carry it.
const QByteArray Bom("\xEF\xBB\xBF");

// Works only for a tracer writing to memory; for one writing to a file the cast fails and the
// result is empty.
QByteArray Contenu(const TCustomTraceur& t) {
  auto* tampon = qobject_cast<QBuffer*>(t.Stream());
  return tampon ? tampon->data() : QByteArray();
}

// An unreadable file and an empty one both give an empty array.
QByteArray LireTrace(const QString& nom) {
  QFile f(nom);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Traceur, LignesSelonLesOptions) {
  struct Cas {
    const char* nom;
    bool numeros;
    int niveau;
    int taille;
    QString texte;
    QString attendu;
  };
  const Cas cas[] = {
      {"simple", false, 0, 2, QStringLiteral("a"), QStringLiteral("a\r\n")},
      {"numerotee", true, 0, 2, QStringLiteral("a"), QStringLiteral("[     1 ] a\r\n")},
      {"indentee", false, 1, 3, QStringLiteral("a"), QStringLiteral("   a\r\n")},
      {"multiligne", false, 2, 2, QStringLiteral("a\r\nb"), QStringLiteral("    a\r\n    b\r\n")},
      {"multiligne au niveau 0", false, 0, 2, QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb\r\n")},
      {"numerotee et indentee", true, 1, 2, QStringLiteral("x"), QStringLiteral("[     1 ]   x\r\n")},
  };
  // A new tracer for each row restarts the numbering at 1. The indentation is the level times the
  // size, placed after the number and repeated on each line of the text: level 2 with size 2 puts
  // four spaces before both a and b.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TCustomTraceur t;
    t.SetAvecNumerosDeLigne(c.numeros);
    t.SetIndentation(c.niveau);
    t.SetTailleIndent(c.taille);
    EXPECT_EQ(t.TracerChaine(c.texte), c.attendu);
    EXPECT_EQ(Contenu(t), Bom + c.attendu.toUtf8());
    // The counter goes up once per call, so the two-line texts also count as 1.
    EXPECT_EQ(t.LigneCourante(), 1);
  }
}

TEST(Traceur, AttributsParagraphesEtFormat) {
  TCustomTraceur t;
  t.SetAvecNumerosDeLigne(true);
  EXPECT_EQ(t.TracerDebutParagraphe(QStringLiteral("classe"), QStringLiteral("TObjet")),
            QStringLiteral("[     1 ] TObjet\r\n"));
  EXPECT_EQ(t.TracerAttribut(QStringLiteral("Valeur"), QStringLiteral("été")),
            QStringLiteral("[     2 ] Valeur = été\r\n"));
  // Closing a paragraph writes nothing and uses no number, which is why the next line is 3.
  EXPECT_EQ(t.TracerFinParagraphe(QStringLiteral("classe")), QString());
  EXPECT_EQ(t.TracerChaine(QStringLiteral("%s: %d"), {QStringLiteral("n"), 12345}),
            QStringLiteral("[     3 ] n: 12345\r\n"));
  EXPECT_EQ(t.TracerChaine(QStringLiteral("%d"), {123456}), QStringLiteral("[     4 ] 123456\r\n"));
  EXPECT_EQ(Contenu(t), Bom + QStringLiteral("[     1 ] TObjet\r\n[     2 ] Valeur = été\r\n"
                                             "[     3 ] n: 12345\r\n[     4 ] 123456\r\n")
                                  .toUtf8());
}

TEST(Traceur, MarqueUniquementEnTeteDeFluxVide) {
  TCustomTraceur t;
  t.SetAvecNumerosDeLigne(true);
  t.TracerChaine(QStringLiteral("un"));
  t.TracerChaine(QStringLiteral("deux"));
  EXPECT_EQ(Contenu(t), Bom + "[     1 ] un\r\n[     2 ] deux\r\n");
  // Clearing removes the mark as well, so the next line finds an empty stream and writes the mark
  // again.
  t.Effacer();
  EXPECT_TRUE(Contenu(t).isEmpty());
  t.TracerChaine(QStringLiteral("trois"));
  EXPECT_EQ(Contenu(t), Bom + "[     3 ] trois\r\n");  // the count goes on
}

TEST(Traceur, InactifOuTexteVideNEcritRien) {
  TCustomTraceur t;
  QStringList vus;
  t.SetOnTraceChangeEvent([&](TCustomTraceur* s, const QString& l) {
    EXPECT_EQ(s, &t);
    vus.append(l);
  });
  t.SetActif(false);
  EXPECT_EQ(t.TracerChaine(QStringLiteral("a")), QString());
  EXPECT_EQ(t.TracerAttribut(QStringLiteral("a"), QStringLiteral("b")), QString());
  t.SetActif(true);
  // Empty text is ignored even when the tracer is active: no number is used, no mark is written
  // and the event is not raised.
  EXPECT_EQ(t.TracerChaine(QString()), QString());
  EXPECT_EQ(t.LigneCourante(), 0);
  EXPECT_TRUE(Contenu(t).isEmpty());
  EXPECT_TRUE(vus.isEmpty());
  t.TracerChaine(QStringLiteral("b"));
  EXPECT_EQ(vus, QStringList{QStringLiteral("b\r\n")});  // the event's line has no mark
}

TEST(Traceur, BornesDuNiveauEtDeLaTailleDIndentation) {
  // Pairs of given and expected sizes. The size is held between 1 and 8, so -5 becomes 1 and 12
  // becomes 8.
  const std::pair<int, int> tailles[] = {{0, 1}, {-5, 1}, {1, 1}, {8, 8}, {12, 8}, {4, 4}};
  for (auto [donnee, attendue] : tailles) {
    TCustomTraceur t;
    t.SetTailleIndent(donnee);
    EXPECT_EQ(t.TailleIndent(), attendue) << donnee;
  }
  TCustomTraceur t;
  EXPECT_EQ(t.TailleIndent(), 2);
  EXPECT_EQ(t.Indentation(), 0);
  // A negative level is brought up to 0.
  t.SetIndentation(-3);
  EXPECT_EQ(t.Indentation(), 0);
  t.SetIndentation(5);
  EXPECT_EQ(t.Indentation(), 5);
}

TEST(Traceur, DateEtHeureAuxSeparateursDeLaLocale) {
  const TLocaleTest francais;
  const THorlogeManuelleInstallee horloge(QDateTime(QDate(2012, 9, 3), QTime(7, 5, 9)));
  TCustomTraceur t;
  t.SetAvecNumerosDeLigne(true);
  t.SetAvecDateEtHeure(true);
  EXPECT_EQ(t.TracerChaine(QStringLiteral("a")), QStringLiteral("[     1 ] 03/09/12 07:05:09 | a\r\n"));
  t.SetAvecNumerosDeLigne(false);
  t.SetIndentation(1);
  // 61 seconds after 07:05:09 is 07:06:10. The stamp comes before the indentation, so the two
  // spaces of level 1 follow the bar.
  horloge->Avancer(61000);
  EXPECT_EQ(t.TracerChaine(QStringLiteral("b")), QStringLiteral("03/09/12 07:06:10 |   b\r\n"));
}

TEST(Traceur, FichierEcritALaSuiteEtPartageEnLecture) {
  QTemporaryDir dossier;
  const QString nom = dossier.filePath(QStringLiteral("t.traces"));
  {
    TCustomTraceur t(nom);
    // A stream that is not a buffer shows that the file was really opened and that the tracer did
    // not fall back to memory.
    EXPECT_FALSE(qobject_cast<QBuffer*>(t.Stream()));
    t.TracerChaine(QStringLiteral("un"));
    // Others may read the file, not write it.
    TFichierPartage lecteur(nom);
    EXPECT_EQ(lecteur.OuvrirPartage({false, true, true}), TypeResultatOuverture::Ouvert);
    lecteur.close();
    // Both attempts must stay inside this block: the sharing violation exists only while the
    // tracer holds the file open.
    TFichierPartage ecrivain(nom);
    EXPECT_EQ(ecrivain.OuvrirPartage({true, true, true}), TypeResultatOuverture::ViolationPartage);
  }
  EXPECT_EQ(LireTrace(nom), Bom + "un\r\n");
  {
    TCustomTraceur t(nom);  // an existing file goes on at its end, without a second mark
    t.TracerChaine(QStringLiteral("deux"));
  }
  EXPECT_EQ(LireTrace(nom), Bom + "un\r\ndeux\r\n");
  {
    TCustomTraceur t(nom);
    t.Effacer();
    // Read while the tracer is still open, so clearing must reach the file at once and not wait
    // for the destructor.
    EXPECT_EQ(LireTrace(nom), QByteArray());
    t.TracerChaine(QStringLiteral("trois"));
  }
  EXPECT_EQ(LireTrace(nom), Bom + "trois\r\n");
}

TEST(Traceur, FichierImpossibleEcritEnMemoire) {
  QTemporaryDir dossier;
  // The folder "absent" is never created, so the file cannot be opened. The tracer then writes to
  // memory, and the caller gets its lines as usual.
  TCustomTraceur t(dossier.filePath(QStringLiteral("absent/t.traces")));
  ASSERT_TRUE(qobject_cast<QBuffer*>(t.Stream()));
  EXPECT_EQ(t.TracerChaine(QStringLiteral("a")), QStringLiteral("a\r\n"));
  EXPECT_EQ(Contenu(t), Bom + "a\r\n");
}

TEST(Traceur, TraceurNulNEcritRien) {
  // These free functions take the tracer as first argument and accept null, so a caller without a
  // tracer needs no test of its own.
  EXPECT_EQ(Traceur::TracerChaine(nullptr, QStringLiteral("a")), QString());
  EXPECT_EQ(Traceur::TracerChaine(nullptr, QStringLiteral("%d"), {1}), QString());
  EXPECT_EQ(Traceur::TracerAttribut(nullptr, QStringLiteral("a"), QStringLiteral("b")), QString());
  EXPECT_EQ(Traceur::TracerDebutParagraphe(nullptr, QStringLiteral("c"), QStringLiteral("n")), QString());
  EXPECT_EQ(Traceur::TracerFinParagraphe(nullptr, QStringLiteral("c")), QString());
  TCustomTraceur t;
  EXPECT_EQ(Traceur::TracerAttribut(&t, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a = b\r\n"));
}

// A traced object with a header and, complete, a nested traced child.
class TNoeud : public TCustomTracable {
 public:
  explicit TNoeud(TNoeud* enfant = nullptr) : FEnfant(enfant) {}
  QString NomClasse() const override { return QStringLiteral("TNoeud"); }
  QString TracerEntete(TCustomTraceur* t) override { return t->TracerAttribut(QStringLiteral("Nom"), QStringLiteral("n")); }
  QString TracerDetail(bool complet, TCustomTraceur* t) override {
    // The child is traced only in complete mode, with the same tracer, so it starts from the level
    // its parent has already raised.
    return complet && FEnfant ? FEnfant->Tracer(complet, t) : QString();
  }

 private:
  // Not owned: the child must outlive its parent, which is why the tests declare it first.
  TNoeud* FEnfant;
};

// Only the detail raises, so the exception comes after the indentation has been increased.
class TNoeudQuiLeve : public TNoeud {
 public:
  QString TracerDetail(bool, TCustomTraceur*) override { throw std::runtime_error("detail"); }
};

TEST(Tracable, ParagrapheClasseIndenteUnNiveau) {
  TNoeud enfant;
  TNoeud parent(&enfant);
  TCustomTraceur t;
  EXPECT_EQ(parent.Tracer(false, &t), QStringLiteral("TNoeud\r\n  Nom = n\r\n"));
  // The nested call adds its own level: the child's class name has two spaces and its header four.
  // Its text is also part of the string the parent returns.
  EXPECT_EQ(parent.Tracer(true, &t), QStringLiteral("TNoeud\r\n  Nom = n\r\n  TNoeud\r\n    Nom = n\r\n"));
  EXPECT_EQ(t.Indentation(), 0);
  TNoeudQuiLeve leve;
  EXPECT_THROW(leve.Tracer(true, &t), std::runtime_error);
  EXPECT_EQ(t.Indentation(), 0);  // the level comes back even when the content raises
}

TEST(Tracable, DrapeauEteintOuTraceurGlobal) {
  TNoeud n;
  TCustomTraceur t;
  n.SetTracageActif(false);
  EXPECT_FALSE(n.GetTracageActif());
  EXPECT_EQ(n.Tracer(true, &t), QString());
  // With its flag off, the object leaves the tracer untouched, line counter included.
  EXPECT_EQ(t.LigneCourante(), 0);
  n.SetTracageActif(true);

  TCustomTraceur* global = TraceurGlobal();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(TraceurGlobal(), global);
  // The global tracer is shared and may already hold lines, so the test compares the counter with
  // its earlier value and looks only at the end of the content. The class name and the header make
  // the 2 new lines.
  const int32_t avant = global->LigneCourante();
  EXPECT_EQ(n.Tracer(false, nullptr), QStringLiteral("TNoeud\r\n  Nom = n\r\n"));
  EXPECT_EQ(global->LigneCourante(), avant + 2);
  EXPECT_TRUE(Contenu(*global).endsWith("TNoeud\r\n  Nom = n\r\n"));

  // Used directly, the base class has an empty header and detail, so only its class name is
  // written.
  TCustomTracable base;
  EXPECT_EQ(base.TracerEntete(&t), QString());
  EXPECT_EQ(base.TracerDetail(true, &t), QString());
  EXPECT_EQ(base.TexteTrace(), QString());
  EXPECT_EQ(base.Tracer(false, &t), QStringLiteral("TCustomTracable\r\n"));
}

// A container answering ITracable through an aggregated tracing object whose flag it keeps
// off: the aggregated object reads the flag through the container.
class TConteneur : public TObjetInterfacable, public virtual ITracable {
 public:
  // The container passes itself to the aggregated object as the interface to ask for the flag.
  // FActif is declared before FTracable, so it is already false when that object is created.
  TConteneur() : TObjetInterfacable(true), FTracable(Creer<TCustomTracable>(static_cast<IInterface*>(this))) {}
  // FTracable is a plain pointer, so the container must free it itself.
  ~TConteneur() override { FTracable->Free(); }
  KR_INTERFACES(TObjetInterfacable, ITracable)
  bool GetTracageActif() override { return FActif; }
  void SetTracageActif(bool v) override { FActif = v; }
  QString TracerEntete(TCustomTraceur* t) override { return FTracable->TracerEntete(t); }
  QString TracerDetail(bool c, TCustomTraceur* t) override { return FTracable->TracerDetail(c, t); }
  // The call goes to the aggregated object, which comes back to GetTracageActif of the container
  // before writing.
  QString Tracer(bool c, TCustomTraceur* t) override { return FTracable->Tracer(c, t); }
  QString TexteTrace() override { return FTracable->TexteTrace(); }
  bool FActif = false;
  TCustomTracable* FTracable;
};

TEST(Tracable, DrapeauLuAuTraversDeLInterface) {
  IPtr<TConteneur> c(Creer<TConteneur>());
  TCustomTraceur t;
  EXPECT_EQ(c->Tracer(false, &t), QString());
  // Only the container's field changes; the aggregated object is never told, yet the next call
  // writes its line.
  c->FActif = true;
  EXPECT_EQ(c->Tracer(false, &t), QStringLiteral("TCustomTracable\r\n"));
}

}  // namespace
