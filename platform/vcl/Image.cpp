// SPDX-License-Identifier: MIT
#include "platform/vcl/Image.h"

#include <QPaintEvent>
#include <QPainter>

namespace vcl {

QImage TBitmap::View() const {
  if (pixels_.Width() == 0 || pixels_.Height() == 0) return {};
  // A colour value 0x00BBGGRR lies in memory as R, G, B, 0: the byte order
  // of RGBX8888, whose fourth byte is ignored.
  return QImage(reinterpret_cast<const uchar*>(pixels_.Bits()), pixels_.Width(), pixels_.Height(),
                static_cast<qsizetype>(pixels_.Width()) * 4, QImage::Format_RGBX8888);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TCanvas& TImage::Canvas() {
  if (picture_.Empty())
    picture_.Assign(std::make_unique<TBitmap>(formats::MemorySurface(width(), height(), 0x00FFFFFF)));
  return picture_.Bitmap()->Canvas();
}

void TImage::paintEvent(QPaintEvent* event) {
  if (picture_.Empty()) return;
  QPainter painter(this);
  // Only the part that needs painting is converted for the screen.
  const QRect area = event->rect();
  if (area.width() == 1 && area.height() == 1) {
    // Qt fills a one-pixel source with that pixel's colour, and takes its
    // unused fourth byte for the alpha: a 1 x 1 picture would not show.
    const formats::ColorValue c = picture_.Bitmap()->Canvas().Pixel(area.x(), area.y());
    painter.fillRect(area, QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                  static_cast<int>((c >> 16) & 0xFF)));
    return;
  }
  painter.drawImage(area.topLeft(), picture_.Bitmap()->View(), area);
}

}  // namespace vcl
