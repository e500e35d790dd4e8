#pragma once
// What the toolkit's own controls share with their window: the click and notify events, the
// modal results a button hands to its dialog, accelerators parsed from the "&" of captions, and
// the window's dispatcher of dialog keys (Enter, Escape, accelerator characters) and of focus
// changes to the controls that take part (IControleDialogue).
//
// A key press the focused widget does not accept travels up to its window; the dispatcher (one
// application event filter) offers it there to every participating control of that window (in
// creation order) and consumes it when one of them takes it. Alt with a character is offered to
// the accelerators before the focused widget sees it.

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

using TNotifyEvent = std::function<void(QObject* ASender)>;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// The accelerator of a caption: the character after a single "&" ("&&" is a literal "&"), upper
// case; a null character when there is none.
[[nodiscard]] QChar Accelerateur(const QString& ACaption);
// The caption as it is shown: "&&" becomes "&", a single "&" disappears.
[[nodiscard]] QString TexteSansAccelerateur(const QString& ACaption);

// A control taking part in its window's dialog keys.
class IControleDialogue {
 public:
  IControleDialogue() = default;
  IControleDialogue(const IControleDialogue&) = delete;
  IControleDialogue& operator=(const IControleDialogue&) = delete;

  // Enter or Escape that no focused widget took; true when the control took it.
  virtual bool ToucheDialogue(const QKeyEvent& AEvent) {
    (void)AEvent;
    return false;
  }
  // A character that no focused widget took; true when it was the control's accelerator.
  virtual bool CaractereDialogue(QChar ACaractere) {
    (void)ACaractere;
    return false;
  }
  // The focus moved to ANouveau (null when it left the window).
  virtual void ChangementFocus(QWidget* ANouveau) { (void)ANouveau; }

 protected:
  ~IControleDialogue() = default;
};

// The application's event filter for dialog keys; created on demand as a child of the application.
class TDispatcheurDialogue : public QObject {
 public:
  // Makes sure the dispatcher exists (the controls call it when they are shown).
  static void Installer(QWidget* AControle);
  // Tells the controls of the window of AControle where the focus is now.
  static void NotifierFocus(QWidget* AControle);

 protected:
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  TDispatcheurDialogue();
  void FocusChange(QWidget* AAncien, QWidget* ANouveau);
  static bool Touche(QWidget* AFenetre, QKeyEvent& AEvent, bool AAccelerateursSeulement);
};
