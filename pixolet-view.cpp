// SPDX-License-Identifier: MIT
// The RAW inspector's entry: its window, and a file named on the command
// line opened in it.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "rtl/Errors.h"
#include "view/ViewWindow.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("usage: pixolet-view [FILE]\nShows FILE read as a RAW picture, at its likeliest size and format.");
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("pixolet-view " PIX_VERSION);
      return 0;
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("pixolet-view");
  view::ViewWindow window;
  window.show();
  if (argc > 1) {
    try {
      window.Open(QString::fromLocal8Bit(argv[1]));
    } catch (const rtl::Error& e) {
      QMessageBox::critical(&window, "Pixolet RAW inspector", QString::fromStdString(rtl::WithFullStop(e.Message())));
    }
  }
  return QApplication::exec();
}
