// SPDX-License-Identifier: MIT
#pragma once
// The cursor over the program's windows while a command that may take long
// (reading, decoding and showing a file, writing a save) runs on the
// window's one thread, which answers no input meanwhile: the busy one, and
// the usual one again while a dialog in the middle of such a command waits
// for the user.

#include <QApplication>
#include <QCursor>

namespace widgets {

// While one lives, `shape` over every window; the cursor before it after.
class OverriddenCursor {
 public:
  explicit OverriddenCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(QCursor(shape)); }
  ~OverriddenCursor() { QApplication::restoreOverrideCursor(); }
  OverriddenCursor(const OverriddenCursor&) = delete;
  OverriddenCursor& operator=(const OverriddenCursor&) = delete;
};

struct BusyCursor : OverriddenCursor {
  BusyCursor() : OverriddenCursor(Qt::WaitCursor) {}
};

// A dialog's, while it is up in the middle of a busy command.
struct UsualCursor : OverriddenCursor {
  UsualCursor() : OverriddenCursor(Qt::ArrowCursor) {}
};

}  // namespace widgets
