// SPDX-License-Identifier: MIT
#pragma once
// The shell request of the About box: the verb "open" hands a "mailto:" or
// web address to the desktop, which starts the user's mail program or
// browser. Owner, parameters, folder and show command have no meaning here.

#include <QWidget>

namespace widgets {

constexpr int SW_HIDE = 0;

// Returns a value above 32 when the desktop took the request; callers need
// not look at it.
int ShellExecuteA(QWidget* owner, const char* verb, const char* file, const char* parameters, const char* directory,
                  int showCommand);

}  // namespace widgets
