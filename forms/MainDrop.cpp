// SPDX-License-Identifier: MIT
// Opening a file dropped on the main window: one local file, taken as the
// open dialog's answer, and only while no dialog is on show.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <utility>

#include "forms/Main.h"
#include "widgets/Application.h"

namespace {

// The path of the one local file `data` carries, or an empty string.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool TakesDrop(const QMimeData* data) {
  return QApplication::activeModalWidget() == nullptr && !DroppedFile(data).isEmpty();
}

}  // namespace

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (TakesDrop(event->mimeData())) event->acceptProposedAction();
}

// The input box takes drags of its own (text), and Qt gives a drag to the
// widget under the pointer without asking the window: a file dragged there
// would be refused, or its path typed into the box. Text is left to the box.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == Edit1 && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
    auto* drag = static_cast<QDropEvent*>(event);  // enter and move events are drop events too
    if (!DroppedFile(drag->mimeData()).isEmpty()) {
      if (type == QEvent::Drop)
        dropEvent(drag);
      else if (TakesDrop(drag->mimeData()))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfmMain::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (QApplication::activeModalWidget() != nullptr || path.isEmpty()) return;
  event->acceptProposedAction();
  // Once the drop is over: the open may show dialogs of its own.
  dropped_ = path;
  QMetaObject::invokeMethod(this, "OpenDropped", Qt::QueuedConnection);
}

void TfmMain::OpenDropped() {
  const QString path = std::exchange(dropped_, QString());
  if (!path.isEmpty()) widgets::Application->Guarded([this, &path] { OpenNamed(path); });
}
