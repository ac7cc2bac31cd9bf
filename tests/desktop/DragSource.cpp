// SPDX-License-Identifier: MIT
// A window that drags files the way a file manager does, for the desktop
// suite: pressing the mouse button in it starts an X drag of the local files
// named on its command line, which ends where the button is released.
//
//   pixolet_drag_source FILE...

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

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
    drag->exec(Qt::CopyAction);
  }

 private:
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
