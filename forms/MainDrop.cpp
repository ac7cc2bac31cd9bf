// Opening a file dropped on the main window: one local file, taken as the
// open dialog's answer, and only while no dialog is on show.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <utility>

#include "forms/Main.h"
#include "platform/vcl/Application.h"

namespace {

// The path of the one local file `data` carries, or an empty string.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (QApplication::activeModalWidget() == nullptr && !DroppedFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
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
  if (!path.isEmpty()) vcl::Application->Guarded([this, &path] { OpenNamed(path); });
}
