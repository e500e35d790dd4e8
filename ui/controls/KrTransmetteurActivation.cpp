/*
 * Pushes an enabled state down a widget tree, stopping at children that relay for themselves and
 * at windows.
 */
#include "ui/controls/KrTransmetteurActivation.h"

#include <QPointer>

void TKrTransmetteurActivation::MAJActivationDesDescandants(bool AActivation) {
  // Setters or the handler may delete the control; the guarded pointer then turns null and the
  // repaint is skipped.
  QPointer<QWidget> parent(FParent);
  TransmettreActivation(FParent, AActivation);
  if (AActivation && FSurActivation && parent != nullptr) FSurActivation(parent);
  if (parent != nullptr) parent->update();
}

void TKrTransmetteurActivation::TransmettreActivation(QWidget* AControl, bool AActivation,
                                                      const QList<QWidget*>& AExclusions) {
  if (AControl == nullptr) return;
  for (QWidget* enfant : AControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Skipping a child leaves its whole subtree as it was.
    if (enfant->isWindow() || AExclusions.contains(enfant)) continue;
    if (ITransmetteurActivable* t = TransmetteurActivable(enfant)) {
      t->SetActivation(AActivation);
    } else {
      enfant->setEnabled(AActivation);
      TransmettreActivation(enfant, AActivation, AExclusions);
    }
  }
}
