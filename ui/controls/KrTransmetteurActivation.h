#pragma once
// The activation relay: when a container is enabled or disabled its descendants follow, except
// those that relay for themselves (they implement ITransmetteurActivable and are set through
// their own enabled setter, which decides what their children do).
//
// Qt disables every child of a disabled widget: a container that lets its children keep their
// state (its relay turned off) keeps its own logical enabled flag instead of disabling its
// widget. SetActivation is that logical setter.

#include <QList>
#include <QWidget>

#include "foundation/kernel/Interfaces.h"
#include "ui/controls/ControleDialogue.h"

class ITransmetteurActivable : public virtual IInterface {
 public:
  KR_INTERFACE("{FA3FC292-502A-49F1-B424-7FA518C6347D}");
  virtual TNotifyEvent GetSurActivation() = 0;
  virtual void SetSurActivation(TNotifyEvent ASurActivation) = 0;
  virtual void MAJActivationDesDescandants(bool AActivation) = 0;
  // The control's own enabled setter (what the relay calls on it).
  virtual void SetActivation(bool AActivation) = 0;
};

// The widget's relay interface, null when it has none.
[[nodiscard]] inline ITransmetteurActivable* TransmetteurActivable(QWidget* AControl) {
  return dynamic_cast<ITransmetteurActivable*>(AControl);
}

// Owned by its control.
class TKrTransmetteurActivation {
 public:
  explicit TKrTransmetteurActivation(QWidget* AParent) : FParent(AParent) {}
  TKrTransmetteurActivation(const TKrTransmetteurActivation&) = delete;
  TKrTransmetteurActivation& operator=(const TKrTransmetteurActivation&) = delete;

  [[nodiscard]] TNotifyEvent GetSurActivationB() const { return FSurActivation; }
  void SetSurActivationB(TNotifyEvent e) { FSurActivation = std::move(e); }

  // Passes the state on to the descendants; when enabling, SurActivation fires; the control
  // repaints.
  void MAJActivationDesDescandants(bool AActivation);

  // Each child not excluded takes the state; a child that does not relay for itself has its own
  // children treated the same way.
  static void TransmettreActivation(QWidget* AControl, bool AActivation, const QList<QWidget*>& AExclusions = {});

 private:
  QWidget* FParent;
  TNotifyEvent FSurActivation;
};
