/*
 * Checks how an enabled state is pushed down a widget tree from its root. The static call takes a
 * list of widgets to skip; the relay object is built on its root and also runs a callback when
 * enabling. A child that implements the relay interface is handed the state and left to deal with
 * its own children.
 */
#include "ui/controls/KrTransmetteurActivation.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// A child that relays for itself: it notes what it was given and leaves its children alone.
class TActivableEspion : public QWidget, public ITransmetteurActivable {
 public:
  using QWidget::QWidget;
  std::vector<bool> Recues;
  // Offers no other interface, and the reference counts are constant: the Qt parent owns the spy.
  int32_t QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE_; }
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  TNotifyEvent GetSurActivation() override { return {}; }
  void SetSurActivation(TNotifyEvent) override {}
  void MAJActivationDesDescandants(bool) override {}
  void SetActivation(bool AActivation) override { Recues.push_back(AActivation); }
};

}  // namespace

TEST(KrTransmetteurActivation, DescendantsEtExclusions) {
  QWidget racine;
  auto* edit = new QLineEdit(&racine);
  auto* boite = new QWidget(&racine);
  auto* editProfond = new QLineEdit(boite);
  auto* activable = new TActivableEspion(&racine);
  auto* enfantActivable = new QLineEdit(activable);
  auto* exclu = new QLineEdit(&racine);

  TKrTransmetteurActivation::TransmettreActivation(&racine, false, {exclu});
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(boite->isEnabled());
  EXPECT_FALSE(editProfond->isEnabled());
  EXPECT_EQ(activable->Recues, std::vector<bool>{false});
  // A child of a disabled widget reports itself disabled, so this also shows that the spy was not
  // disabled directly.
  EXPECT_TRUE(enfantActivable->isEnabled());  // its parent relays for itself
  EXPECT_TRUE(exclu->isEnabled());

  TKrTransmetteurActivation relais(&racine);
  int activations = 0;
  relais.SetSurActivationB([&](QObject* s) {
    EXPECT_EQ(s, &racine);
    ++activations;
  });
  relais.MAJActivationDesDescandants(false);
  EXPECT_EQ(activations, 0);  // only when enabling
  relais.MAJActivationDesDescandants(true);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(editProfond->isEnabled());
  EXPECT_TRUE(exclu->isEnabled());
  // One entry per pass: the static call, then the relay's two. A repeated false is passed on too.
  EXPECT_EQ(activable->Recues, (std::vector<bool>{false, false, true}));
}
