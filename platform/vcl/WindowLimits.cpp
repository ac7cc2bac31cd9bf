#include "platform/vcl/WindowLimits.h"

#include <QScreen>
#include <algorithm>

namespace vcl {

int MaxWindowHeight(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return QWIDGETSIZE_MAX;
  // The caption and borders the window manager draws around the window.
  const int frame = std::max(0, window.frameGeometry().height() - window.geometry().height());
  return std::max(1, screen->availableVirtualGeometry().height() - frame);
}

}  // namespace vcl
