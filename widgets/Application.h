// SPDX-License-Identifier: MIT
#pragma once
// The application object: the program's title, the forms it owns, and the
// one default handler that shows every error that ends an event handler.

#include <QApplication>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgets {

// The title the program shows: the executable's name without folder and
// without everything from the first '.', every character after the first in
// lower case ("PixoletConv" gives "Pixoletconv").
QString TitleFromExecutable(const QString& path);

// A message as the error box shows it: a full stop is added to a non-empty
// message whose last character comes after '.' in character order.
QString WithFullStop(const QString& message);

class TApplication {
 public:
  // Takes the title from the running executable and registers the stand-ins
  // for the fonts the forms were designed with.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // Creates a form owned by the application; the first becomes the main form.
  template <class Form>
  void CreateForm(Form*& ref) {
    auto form = std::make_unique<Form>();
    ref = form.get();
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
  }
  QWidget* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes; then the
  // forms are destroyed, the last created first.
  int Run();
  void DestroyForms();

  // Runs one event handler; whatever it raises is shown by ShowException and
  // the program carries on.
  void Guarded(const std::function<void()>& handler) noexcept;

  // The error box: error icon, one "OK" button, the title as caption, owned
  // by the main form.
  void ShowException(const QString& message);

 private:
  QString title_;
  std::vector<std::unique_ptr<QWidget>> forms_;
  QWidget* mainForm_ = nullptr;
};

// The one application object, set while a TApplication exists.
extern TApplication* Application;

// Connects a Qt signal to a handler of ours that runs inside the guard.
template <class Sender, class Signal, class Handler>
void Connect(Sender* sender, Signal signal, Handler handler) {
  QObject::connect(sender, signal, sender, [handler](auto&&...) { Application->Guarded(handler); });
}

}  // namespace widgets
