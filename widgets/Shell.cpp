// SPDX-License-Identifier: MIT
#include "widgets/Shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstring>

namespace widgets {

// Passes an "open" request to QDesktopServices::openUrl and returns 42 on success, or 0 for
// another verb, a null argument or a failure.
int ShellExecuteA(QWidget*, const char* verb, const char* file, const char*, const char*, int) {
  constexpr int kDone = 42, kRefused = 0;
  if (verb == nullptr || std::strcmp(verb, "open") != 0 || file == nullptr) return kRefused;
  return QDesktopServices::openUrl(QUrl(QString::fromUtf8(file))) ? kDone : kRefused;
}

}  // namespace widgets
