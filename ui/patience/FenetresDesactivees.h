#pragma once
// The windows a wait window disables while it is shown: every other visible, enabled top-level
// window of the application. The list holds guarded pointers (a window freed meanwhile is
// skipped) and the destructor re-enables what is still disabled.

#include <QPointer>
#include <QWidget>
#include <vector>

class TFenetresDesactivees {
 public:
  TFenetresDesactivees() = default;
  TFenetresDesactivees(const TFenetresDesactivees&) = delete;
  TFenetresDesactivees& operator=(const TFenetresDesactivees&) = delete;
  ~TFenetresDesactivees() { Reactiver(); }

  // Re-enables a previous list first.
  void Desactiver(const QWidget* AExcepte);
  void Reactiver();
  [[nodiscard]] int Nombre() const { return static_cast<int>(FFenetres.size()); }

 private:
  std::vector<QPointer<QWidget>> FFenetres;
};
