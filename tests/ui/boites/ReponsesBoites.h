#pragma once
// Answering the modal boxes of the tests from timers inside their modal loops.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QCoreApplication>
#include <QMetaObject>
#include <functional>

#include "ui/boites/KrBoiteDeDialogue.h"
#include "ui/controls/KrbsSkinButton.h"

using TAction = std::function<void(TKrCustomBoiteDeDialogue&)>;

// Runs the action on the modal box once one is shown (from a call queued inside its loop).
inline void QuandModale(TAction AAction, int AEssais = 20000) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), [AAction, AEssais]() {
    auto* boite = dynamic_cast<TKrCustomBoiteDeDialogue*>(QApplication::activeModalWidget());
    if (boite == nullptr || !boite->isVisible()) {
      if (AEssais > 0)
        QuandModale(AAction, AEssais - 1);
      else
        ADD_FAILURE() << "no modal box";
      return;
    }
    AAction(*boite);
  }, Qt::QueuedConnection);
}

inline void Echap(TKrCustomBoiteDeDialogue& ABoite) { QTest::keyClick(&ABoite, Qt::Key_Escape); }

inline void Presser(TKrCustomBoiteDeDialogue& ABoite, TKrBDBouton ABouton) {
  TKrbsSkinButton* bouton = ABoite.Bouton(ABouton);
  ASSERT_NE(bouton, nullptr);
  QTest::mouseClick(bouton, Qt::LeftButton);
}
