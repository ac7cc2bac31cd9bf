// SPDX-License-Identifier: MIT
#include "tests/forms/Harness.h"

#include "widgets/FileDialogParts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "forms/Forms.h"
#include "tests/TempDir.h"

// Starts the application with its forms for a test and answers the modal dialogs that test opens.
// A test queues steps before it triggers a command, because the command does not return until its
// dialog has closed. The event filter notices the modal window being shown, takes the front step
// and posts it to run inside the dialog's own loop. The size and buffer-length globals are zeroed
// before the forms are made, so nothing carries over from an earlier test in the same process.
Program::Program() {
  ImgWidth = 0;
  ImgHeight = 0;
  FileBufSize = 0;
  app_ = std::make_unique<widgets::TApplication>();
  CreateForms(*app_);
  fmMain->show();
  fmMain->activateWindow();
  if (!QTest::qWaitForWindowActive(fmMain)) qWarning("the main window did not become active");
}

Program::~Program() {
  app_.reset();
  // The form pointers are globals that outlive this object, so they are cleared to keep later code
  // from following them to the forms of a finished run.
  fmMain = nullptr;
  fmAbout = nullptr;
  fmRAWBounds = nullptr;
}

// A filter on the application object sees the events of all widgets, so a dialog need not exist
// yet when its step is queued.
ModalScript::ModalScript() { qApp->installEventFilter(this); }

ModalScript::~ModalScript() { qApp->removeEventFilter(this); }

bool ModalScript::eventFilter(QObject* watched, QEvent* event) {
  // Each showing of a modal window takes the next step, once its own event
  // loop runs.
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isModal() && !steps_.empty()) {
      // The step leaves the queue before it runs, so a dialog opened by the step itself takes the
      // following one, and Pending() already counts this one as done.
      auto step = std::move(steps_.front());
      steps_.pop_front();
      QPointer<QWidget> target(w);
      QTimer::singleShot(0, w, [step = std::move(step), target] {
        if (target) step(target);
      });
      // A window the step failed to close is closed later, so that a
      // failing test ends instead of waiting for ever.
      QTimer::singleShot(10000, w, [target] {
        if (auto* d = qobject_cast<QDialog*>(target.data()); d != nullptr && d->isVisible()) {
          QTest::qFail("a dialog stayed open after its step", __FILE__, __LINE__);
          d->reject();
        }
      });
    }
  }
  // The event is only observed, so the window still receives its own Show.
  return false;
}

ModalScript& ModalScript::Then(std::function<void(QWidget*)> step) {
  steps_.push_back(std::move(step));
  return *this;
}

namespace {
void Record(QFileDialog* d, FileDialogSeen* seen) {
  if (seen == nullptr) return;
  seen->filter = d->selectedNameFilter();
  seen->filters = d->nameFilters();
  if (QLineEdit* edit = widgets::FileNameBox(*d)) seen->fileName = edit->text();
  seen->title = d->windowTitle();
}
}  // namespace

ModalScript& ModalScript::ChooseFile(const QString& path, FileDialogSeen* seen) {
  return Then([path, seen](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    // A failed check returns from this lambda alone, not from the test; the dialog then stays open
    // until the ten-second timer rejects it.
    QVERIFY2(d != nullptr, "a file dialog was expected");
    // Recorded before the name box is overwritten, so that `seen` holds the dialog's own proposal.
    Record(d, seen);
    // The name typed over the proposal; nothing else stays selected.
    d->selectFile(path);
    QLineEdit* name = widgets::FileNameBox(*d);
    QVERIFY(name != nullptr);
    name->setText(path);
    // The dialog's Open or Save button, as a user clicks it.
    QPushButton* accept = widgets::AcceptButton(*d);
    QVERIFY(accept != nullptr);
    accept->click();
  });
}

ModalScript& ModalScript::CancelFileDialog(FileDialogSeen* seen) {
  return Then([seen](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    QVERIFY2(d != nullptr, "a file dialog was expected");
    Record(d, seen);
    d->reject();
  });
}

ModalScript& ModalScript::EnterSize(const QString& width, const QString& height) {
  return Then([width, height](QWidget* w) {
    QVERIFY2(w == fmRAWBounds, "the size dialog was expected");
    fmRAWBounds->SpinEdit1->Edit()->setText(width);
    fmRAWBounds->SpinEdit2->Edit()->setText(height);
    QTest::keyClick(fmRAWBounds, Qt::Key_Return);
  });
}

ModalScript& ModalScript::AcknowledgeMessage(MessageSeen* seen) {
  return Then([seen](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    QVERIFY2(box != nullptr, "an error box was expected");
    if (seen != nullptr) {
      seen->text = box->text();
      seen->title = box->windowTitle();
      seen->icon = box->icon();
      seen->buttons = static_cast<int>(box->buttons().size());
      seen->buttonText = box->buttons().isEmpty() ? QString() : box->buttons().first()->text();
      seen->format = box->textFormat();
    }
    box->button(QMessageBox::Ok)->click();
  });
}

// Binary mode keeps newline bytes unchanged, and the temporary stream closes at the end of the
// statement, so the file is complete on return. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }
