// SPDX-License-Identifier: MIT
#pragma once
// How large a window may grow. As on the desktop the forms were designed for,
// a window never becomes taller than the screen it is on: a form that asks
// for more is cut to the screen, its controls laid out in what it gets. A
// window that grows past the bottom of the screen moves up, so that the
// controls aligned to its bottom stay where the user can reach them.

#include <QWidget>

namespace widgets {

// The largest height, without the window manager's frame, that `window` may
// take on its screen.
int MaxWindowHeight(const QWidget& window);

// Moves `window` up as far as needed for its bottom edge to be on its screen,
// never above the screen's top.
void KeepBottomOnScreen(QWidget& window);

}  // namespace widgets
