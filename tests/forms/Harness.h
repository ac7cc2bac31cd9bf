// SPDX-License-Identifier: MIT
#pragma once
// Runs the program's windows inside a test: the application object and the
// three forms made as start-up makes them, and a script that answers the
// modal dialogs a command opens, one after another, as a user would.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "forms/About.h"
#include "forms/Main.h"
#include "forms/RAWBounds.h"
#include "widgets/Application.h"

// The three forms of a freshly started program, the main window on show.
class Program {
 public:
  Program();
  ~Program();
  widgets::TApplication& App() { return *app_; }

 private:
  std::unique_ptr<widgets::TApplication> app_;
};

// What a file dialog showed when it was answered.
struct FileDialogSeen {
  QString filter;       // the filter entry selected
  QStringList filters;  // every entry, in order
  QString fileName;     // the name proposed in its name box
  QString title;
};

// What an error box showed.
struct MessageSeen {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QString buttonText;
  Qt::TextFormat format = Qt::AutoText;  // how the box renders its text
};

class ModalScript : public QObject {
 public:
  ModalScript();
  ~ModalScript();

  // Types `path` into the next file dialog and presses Enter.
  ModalScript& ChooseFile(const QString& path, FileDialogSeen* seen = nullptr);
  ModalScript& CancelFileDialog(FileDialogSeen* seen = nullptr);
  // Types the sizes into the size dialog and presses Enter.
  ModalScript& EnterSize(const QString& width, const QString& height);
  // Closes the next error box with its button, recording what it showed.
  ModalScript& AcknowledgeMessage(MessageSeen* seen);
  // Runs `step` on the next modal window.
  ModalScript& Then(std::function<void(QWidget*)> step);

  // Steps not yet run (a dialog the test expected did not appear).
  std::size_t Pending() const { return steps_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::deque<std::function<void(QWidget*)>> steps_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
