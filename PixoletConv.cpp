// SPDX-License-Identifier: MIT
// The converter's entry: the application object, the three forms in their
// order (the main window first), then the message loop. A file named on the
// command line is opened once the window is up, as if chosen in the open
// dialog.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "forms/Forms.h"
#include "forms/Main.h"
#include "widgets/Application.h"

namespace {

constexpr const char* kUsage =
    "usage: PixoletConv [FILE]\n"
    "Shows the converter's window; with FILE, opens it as the open command would.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

// X11 and Wayland are found through the environment; elsewhere there is a
// display whenever there is a desktop to start from.
bool DisplayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;  // chosen by hand, e.g. offscreen
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#else
  return true;
#endif
}

// Opens `file` once the main window is on screen and active, so that the
// dialogs the open shows come up over it and take the keyboard; where no
// window manager activates it, a moment after the start.
void OpenWhenShown(widgets::TApplication& application, const QString& file) {
  auto* opener = new QTimer(fmMain);  // the window owns it
  opener->setSingleShot(true);
  QObject::connect(opener, &QTimer::timeout, fmMain,
                   [&application, file] { application.Guarded([file] { fmMain->OpenNamed(file); }); });
  opener->start(2000);
  fmMain->winId();  // the window's handle, before it is first shown
  // Activated: open at once (from the event loop, once the activation is done).
  QObject::connect(fmMain->windowHandle(), &QWindow::activeChanged, fmMain, [opener] {
    if (fmMain->isActiveWindow() && opener->isActive()) opener->start(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is read before there is any window, so that --help and
  // --version work without a display. Qt's own options (-platform, ...) are
  // left to the application object.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{"h", "help"}), version("version");
  parser.addOption(help);
  parser.addOption(version);
  // Qt's own options, which the application object reads.
  for (const char* qt : {"platform", "display", "style", "stylesheet", "geometry", "qwindowgeometry", "name", "title"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(qt), QString(), QStringLiteral("value")));
  parser.addOption(QCommandLineOption(QStringLiteral("reverse")));
  parser.addPositionalArgument("FILE", "the picture to open");
  const bool parsed = parser.parse(arguments);
  if (parsed && parser.isSet(help)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed && parser.isSet(version)) {
    std::puts("PixoletConv " PIX_VERSION);
    return 0;
  }
  if (!parsed || parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "PixoletConv: %s\n%s",
                 parsed ? "name one FILE at most" : parser.errorText().toLocal8Bit().constData(), kUsage);
    return 2;
  }
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "PixoletConv: no display to show the window on (DISPLAY is not set).\n");
    return 1;
  }
  QApplication app(argc, argv);
  // The icon the desktop's menu shows, in the window's frame too.
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/icons/org.example.PixoletConverter-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.PixoletConverter"));
  widgets::TApplication application;
  CreateForms(application);
  if (!parser.positionalArguments().isEmpty()) OpenWhenShown(application, parser.positionalArguments().first());
  return application.Run();
}
