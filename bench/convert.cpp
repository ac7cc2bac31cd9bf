// SPDX-License-Identifier: MIT
// Converts one file through the real main window, as a user would: the open
// command, the size dialog for a RAW input, the save command, with the file
// dialogs answered from the arguments. It times nothing; it is timed from
// outside as a whole process.
//
//   convert INPUT OUTPUT [WIDTH HEIGHT] [--repeat N]
//   convert --none     starts, shows the window and quits, converting nothing
//
// Exits 0 when the output is written, non-zero with the error box's text on
// standard error otherwise, or with a word that OUTPUT was not written (the
// dialog saved elsewhere). With --repeat the conversion runs N times in one
// process and the resident memory after the first, the second and the last
// is printed.

#include <sys/stat.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "forms/Forms.h"
#include "forms/Main.h"
#include "forms/RAWBounds.h"
#include "widgets/Application.h"
#include "widgets/FileDialogParts.h"

namespace {

QString chosenPath;  // what the next file dialog is answered with
QString errorText;   // the text of the last error box

// What tells one version of a file from the next: its number and the time
// it was written; nullopt when there is no such file.
std::optional<std::pair<ino_t, std::int64_t>> VersionOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return std::pair{st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Answers each modal window as it appears.
class Answerer : public QObject {
 public:
  Answerer(QString width, QString height) : width_(std::move(width)), height_(std::move(height)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !w->isModal()) return false;
    QTimer::singleShot(0, w, [this, w] { Answer(w); });
    return false;
  }

 private:
  void Answer(QWidget* w) {
    if (auto* d = qobject_cast<QFileDialog*>(w)) {
      // As a user types it: with the focus in the name box, the dialog no
      // longer puts the name of a listed file there over what was typed.
      // The folder first, then the name, as the user goes to a folder and
      // types the file's name there.
      const QFileInfo chosen(chosenPath);
      d->setDirectory(chosen.absolutePath());
      QLineEdit* name = widgets::FileNameBox(*d);
      QApplication::setActiveWindow(d);
      name->setFocus(Qt::OtherFocusReason);
      name->selectAll();
      QTest::keyClicks(name, chosen.fileName());
      // The completer's list, open on a name that matches listed files,
      // would take the Enter key: the accept button is clicked instead.
      if (QCompleter* c = name->completer(); c != nullptr && c->popup() != nullptr) c->popup()->hide();
      widgets::AcceptButton(*d)->click();
    } else if (w == fmRAWBounds) {
      fmRAWBounds->SpinEdit1->Edit()->setText(width_);
      fmRAWBounds->SpinEdit2->Edit()->setText(height_);
      fmRAWBounds->Button1->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      errorText = box->text();
      box->button(QMessageBox::Ok)->click();
    } else if (auto* other = qobject_cast<QDialog*>(w)) {
      other->reject();
    }
  }

  QString width_, height_;
};

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int repeat = 1;
  if (const qsizetype at = args.indexOf("--repeat"); at >= 0 && at + 1 < args.size()) {
    repeat = args[at + 1].toInt();
    args.remove(at, 2);
  }
  const bool none = args == QStringList{"--none"};
  if (!none && args.size() != 2 && args.size() != 4) {
    std::fprintf(stderr, "usage: convert INPUT OUTPUT [WIDTH HEIGHT] [--repeat N]\n");
    return 2;
  }
  const QString input = none ? QString() : QFileInfo(args[0]).absoluteFilePath();
  const QString output = none ? QString() : QFileInfo(args[1]).absoluteFilePath();

  widgets::TApplication application;
  CreateForms(application);
  fmMain->show();
  Answerer answerer(args.size() == 4 ? args[2] : "0", args.size() == 4 ? args[3] : "0");
  app.installEventFilter(&answerer);

  if (none) {
    QApplication::processEvents();
    return 0;
  }
  long first = 0, second = 0;
  for (int i = 0; i < repeat; ++i) {
    chosenPath = input;
    fmMain->Button1->click();
    if (errorText.isEmpty()) {
      QApplication::processEvents();  // the picture is painted, as on screen
      chosenPath = output;
      const auto before = VersionOf(output);
      fmMain->Button2->click();
      const auto after = VersionOf(output);
      if (errorText.isEmpty() && (!after || after == before)) {
        std::fprintf(stderr, "convert: %s was not written\n", output.toLocal8Bit().constData());
        return 1;
      }
    }
    if (!errorText.isEmpty()) {
      std::fprintf(stderr, "%s\n", errorText.toLocal8Bit().constData());
      return 1;
    }
    if (i == 0) first = ResidentKiB();
    if (i == 1) second = ResidentKiB();
  }
  if (repeat > 2)
    std::printf("resident after 1: %ld KiB, after 2: %ld KiB, after %d: %ld KiB\n", first, second, repeat,
                ResidentKiB());
  return 0;
}
