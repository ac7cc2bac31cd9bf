// SPDX-License-Identifier: MIT
// A window that drags files the way a file manager does, for the desktop
// suite: pressing the mouse button in it starts an X drag of the local files
// named on its command line, which ends where the button is released. It
// says on standard output when the drag starts ("drag started"), what the
// window under the pointer would do with it ("action: copy" or "action:
// none", when that changes) and how it ended ("dropped: copy" or "dropped: none"). It stays until it is ended:
// the target asks it for the files' names after the drop.
//
//   pixolet_drag_source FILE...

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class Source final : public QLabel {
 public:
  explicit Source(QList<QUrl> urls) : QLabel("Drag me"), urls_(std::move(urls)) {
    setWindowTitle("Drag source");
    setAlignment(Qt::AlignCenter);
    resize(160, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* data = new QMimeData;
    data->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Said from within the drag, once it has the pointer.
    QTimer::singleShot(0, this, [] { Say("drag started"); });
    connect(drag, &QDrag::actionChanged, this,
            [](Qt::DropAction action) { Say(action == Qt::CopyAction ? "action: copy" : "action: none"); });
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    Say(done == Qt::CopyAction ? "dropped: copy" : "dropped: none");
  }

 private:
  static void Say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (const QString& file : QApplication::arguments().mid(1)) urls.append(QUrl::fromLocalFile(file));
  Source source(urls);
  source.move(900, 600);
  source.show();
  return QApplication::exec();
}
