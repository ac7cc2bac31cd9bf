// SPDX-License-Identifier: MIT
// Where the window system draws the frames itself (not X11), the fixed-size
// window's frame offers what its flags say and nothing is added.
#include "widgets/WindowManagerHints.h"

namespace widgets {

void OfferCloseOnly(QWidget&) {}

}  // namespace widgets
