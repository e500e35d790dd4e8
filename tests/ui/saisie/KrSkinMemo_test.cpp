/*
 * Checks how TKrSkinMemo cooperates with a separate scroll bar and which entries its context menu
 * enables. The memo and the bar update each other in both directions, and the bar may disappear
 * first. The menu depends on the selection, the read-only state and the undo history, unless the
 * owner supplies a menu of its own.
 */
#include "ui/saisie/KrSkinMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

// A memo three lines high driving a bar beside it.
struct TMemoAvecBarre {
  // Declared first because the memo and the bar are created as its children; it also deletes them.
  QWidget Fenetre;
  TKrSkinMemo* Memo = new TKrSkinMemo(&Fenetre);
  TKrbsSkinScrollBar* Barre = new TKrbsSkinScrollBar(Qt::Vertical, &Fenetre);
  TMemoAvecBarre() {
    const int ligne = Memo->fontMetrics().boundingRect(QStringLiteral("Wq")).height();
    // Three lines and a half: with 16-pixel lines, 48 + 8 = 56. The spare half line leaves room
    // around the text without letting a fourth line count as visible.
    Memo->setGeometry(0, 0, 200, 3 * ligne + ligne / 2);
    Barre->setGeometry(200, 0, 18, Memo->height());
    Memo->SetVScrollBar(Barre);
    Fenetre.show();
  }
};

QStringList ItemsActifs(QMenu* AMenu) {
  QStringList t;
  for (QAction* a : AMenu->actions())
    if (!a->isSeparator() && a->isEnabled()) t << a->text();
  return t;
}

}  // namespace

TEST(KrSkinMemo, BarreSuitLesLignes) {
  TMemoAvecBarre m;
  ASSERT_EQ(m.Memo->LignesVisibles(), 3);
  m.Memo->setPlainText(QStringLiteral("1\n2"));
  EXPECT_TRUE(m.Barre->isHidden());
  EXPECT_EQ(m.Barre->maximum(), 0);

  m.Memo->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
  EXPECT_FALSE(m.Barre->isHidden());
  EXPECT_EQ(m.Barre->minimum(), 0);
  EXPECT_EQ(m.Barre->maximum(), 5);
  EXPECT_EQ(m.Barre->pageStep(), 4);
  EXPECT_EQ(m.Barre->value(), 0);

  // The user moves the bar: the memo scrolls; the memo scrolls: the bar follows.
  m.Barre->setValue(2);
  // With three of the five lines in view, 5 - 3 = 2 is the furthest first line, counted from zero.
  EXPECT_EQ(m.Memo->PremiereLigneVisible(), 2);
  m.Memo->verticalScrollBar()->setValue(1);
  EXPECT_EQ(m.Barre->value(), 1);

  // Hidden memo, hidden bar.
  m.Memo->hide();
  EXPECT_TRUE(m.Barre->isHidden());
}

TEST(KrSkinMemo, BarreDetruiteAvantLeMemo) {
  TMemoAvecBarre m;
  // The memo still refers to the bar here, so it must forget it before the next text change
  // updates the bar.
  delete m.Barre;
  m.Memo->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
  EXPECT_EQ(m.Memo->VScrollBar(), nullptr);
}

TEST(KrSkinMemo, MenuContextuel) {
  struct TCas {
    bool LectureSeule;
    bool AvecAnnulation;
    QStringList Attendus;
  };
  const QString annuler = QStringLiteral("Annuler");
  const QStringList lecture{QStringLiteral("Copier"), QStringLiteral("Sélectionner tout")};
  const QStringList ecriture{QStringLiteral("Couper"), QStringLiteral("Copier"), QStringLiteral("Supprimer"),
                             QStringLiteral("Sélectionner tout")};
  const TCas cas[] = {{true, false, lecture}, {true, true, QStringList{annuler} + lecture}, {false, false, ecriture}};
  // An empty clipboard leaves nothing to paste, whatever ran before, which is why no expected list
  // has a paste entry.
  QApplication::clipboard()->clear();
  for (const TCas& c : cas) {
    TKrSkinMemo memo;
    memo.setPlainText(QStringLiteral("abc def"));
    // Switching undo off empties its history, so only the insertion below can enable "Annuler".
    memo.setUndoRedoEnabled(false);
    memo.setUndoRedoEnabled(true);
    if (c.AvecAnnulation) memo.insertPlainText(QStringLiteral("x"));
    memo.setReadOnly(c.LectureSeule);
    QTextCursor curseur = memo.textCursor();
    curseur.setPosition(0);
    // Selects three characters: enough to enable copying, yet not the whole text, which would turn
    // "Sélectionner tout" off.
    curseur.setPosition(3, QTextCursor::KeepAnchor);
    memo.setTextCursor(curseur);
    TKrSkinPopupMenu* recu = nullptr;
    memo.OnPopup = [&](TKrSkinPopupMenu* m) { recu = m; };
    TKrSkinPopupMenu* menu = memo.CreerMenuContextuel();
    EXPECT_EQ(recu, menu);
    EXPECT_EQ(menu->actions().size(), 8);
    EXPECT_EQ(ItemsActifs(menu), c.Attendus) << c.LectureSeule << c.AvecAnnulation;
  }

  // The whole text selected: "Sélectionner tout" is off.
  TKrSkinMemo memo;
  memo.setPlainText(QStringLiteral("abc"));
  memo.selectAll();
  EXPECT_FALSE(ItemsActifs(memo.CreerMenuContextuel()).contains(QStringLiteral("Sélectionner tout")));
}

TEST(KrSkinMemo, MenuDuProprietaire) {
  TKrSkinMemo memo;
  QMenu menu;
  memo.PopupMenu = &menu;
  memo.show();
  QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(1, 1), memo.mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(&memo, &e);
  EXPECT_EQ(memo.MenuContextuel(), nullptr);
  EXPECT_TRUE(menu.isVisible());
  // The menu opens without blocking, so it has to be closed here.
  menu.hide();
}
