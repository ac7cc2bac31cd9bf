// SPDX-License-Identifier: MIT
#include "widgets/WindowLimits.h"

#include <QScreen>
#include <algorithm>

namespace widgets {

// Fits windows to the available area of their screen, counting the frame: one function limits the
// height, the other moves the window up. Without a screen there is no limit and no move.
int MaxWindowHeight(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return QWIDGETSIZE_MAX;
  // The caption and borders the window manager draws around the window.
  const int frame = std::max(0, window.frameGeometry().height() - window.geometry().height());
  return std::max(1, screen->availableVirtualGeometry().height() - frame);
}

void KeepBottomOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableVirtualGeometry();
  const QRect outer = window.frameGeometry();
  if (outer.bottom() <= area.bottom()) return;
  // The top wins when the window is taller than the area.
  window.move(outer.left(), std::max(area.top(), area.bottom() + 1 - outer.height()));
}

}  // namespace widgets
