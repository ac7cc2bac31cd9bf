// SPDX-License-Identifier: MIT
#pragma once
// What the window manager offers on a window's frame. A fixed-size modal
// dialog offers a close box and nothing else: minimised, it would leave the
// program waiting on a window the user cannot see.

#include <QWidget>

namespace widgets {

// Asks the window manager for a frame with a title, a window menu and a
// close box only (no minimise, maximise or resize). Only X11 window managers
// are asked; elsewhere the window's flags say what they can.
void OfferCloseOnly(QWidget& window);

}  // namespace widgets
