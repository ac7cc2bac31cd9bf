// SPDX-License-Identifier: MIT
#pragma once
// The busy cursor over the program's windows while a command that may take
// long (reading, decoding and showing a file, writing a save) runs on the
// window's one thread, which answers no input meanwhile. A dialog that waits
// for the user in the middle of such a command shows the usual cursor while
// it is up.

#include <QApplication>
#include <QCursor>

namespace widgets {

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // While one lives (a dialog is up), the usual cursor.
  class Paused {
   public:
    Paused() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~Paused() { QApplication::restoreOverrideCursor(); }
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
  };
};

}  // namespace widgets
