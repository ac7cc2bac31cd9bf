// The converter's entry: the application object, the three forms in their
// order (the main window first), then the message loop.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "forms/Forms.h"
#include "platform/vcl/Application.h"

namespace {

bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;  // chosen by hand, e.g. offscreen
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "PixoletConv: no display to show the window on (DISPLAY is not set).\n");
    return 1;
  }
  QApplication app(argc, argv);
  vcl::TApplication application;
  CreateForms(application);
  return application.Run();
}
