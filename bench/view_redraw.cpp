// SPDX-License-Identifier: MIT
// How long the RAW inspector takes to show a file at a new width: the
// width set and the window's picture painted (QWidget::grab paints it as
// the screen would), on the offscreen platform. Prints the median and the
// slowest of the changes, in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bench/view_redraw FILE.raw [CHANGES]

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "view/RawCanvas.h"
#include "view/ViewWindow.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: view_redraw FILE.raw [CHANGES]\n");
    return 2;
  }
  QApplication application(argc, argv);
  view::ViewWindow window;
  window.resize(1280, 1024);
  window.show();
  window.Open(argv[1]);
  auto* width = window.findChild<QSpinBox*>("width");
  const int start = width->value(), changes = argc > 2 ? std::atoi(argv[2]) : 40;
  std::vector<double> ms;
  for (int i = 0; i < changes; ++i) {
    QElapsedTimer timer;
    timer.start();
    width->setValue(start + (i % 2 == 0 ? 1 : 0) - (i % 4 == 3 ? 1 : 0));
    (void)window.Canvas().viewport()->grab();
    ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%d width changes of a %d-wide picture: median %.2f ms, slowest %.2f ms\n", changes, start,
              ms[ms.size() / 2], ms.back());
  return 0;
}
