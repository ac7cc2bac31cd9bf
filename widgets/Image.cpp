// SPDX-License-Identifier: MIT
#include "widgets/Image.h"

#include <QPaintEvent>
#include <QPainter>

namespace widgets {

QImage TBitmap::Opaque(const QRect& area) const {
  QImage shown(area.size(), QImage::Format_RGB32);
  for (int y = 0; y < area.height(); ++y) {
    auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
    const auto put = [to](int x, formats::ColorValue c) {  // c is 0x00BBGGRR
      to[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    };
    if (holds_ == Holds::kWords) {
      const std::uint16_t* from = words_.Words(area.y() + y) + area.x();
      for (int x = 0; x < area.width(); ++x) put(x, formats::DecodeRAW(from[x]));
    } else if (holds_ == Holds::kBytes) {
      const std::uint8_t* from = bytes_.Bytes(area.y() + y) + 3 * static_cast<std::size_t>(area.x());
      for (int x = 0; x < area.width(); ++x, from += 3) to[x] = qRgb(from[0], from[1], from[2]);
    } else {
      const formats::ColorValue* from = pixels_.Row(area.y() + y) + area.x();
      for (int x = 0; x < area.width(); ++x) put(x, from[x]);
    }
  }
  return shown;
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
  const TBitmap& bitmap = *picture_.Bitmap();
  const QRect area = event->rect() & QRect(0, 0, bitmap.Width(), bitmap.Height());
  if (area.isEmpty()) return;
  painter.drawImage(area.topLeft(), bitmap.Opaque(area));
}

}  // namespace widgets
