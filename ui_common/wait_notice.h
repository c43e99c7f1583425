// What the environment link waits for, shown in the window that asked for it (the
// tool window over the main window, or the main window) with a Cancel that ends
// the wait: the window's own controls may all be disabled while it runs.
#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace lumetra {

class WaitNotice {
 public:
  // Shows the text over window's controls (again with the new text when shown).
  void Show(QWidget* window, const QString& awaited);
  void Hide();
  bool Shown() const { return !panel_.isNull(); }
  // Whether Cancel was pressed since the notice was last shown.
  bool Cancelled() const { return cancelled_; }

 private:
  QPointer<QWidget> panel_;
  QPointer<QWidget> focusBefore_;
  bool cancelled_ = false;
};

}  // namespace lumetra
