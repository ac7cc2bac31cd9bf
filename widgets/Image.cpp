// SPDX-License-Identifier: MIT
#include "widgets/Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <type_traits>

namespace widgets {

// Converts a bitmap's pixels to screen colours and paints them, whichever surface type holds them.
// paintEvent clips the area to repaint to the bitmap and hands it to Opaque, which selects its row
// loop by surface type at compile time. Drawing starts at TImage::Canvas, which makes a bitmap if
// there is none, and SetPixel calls OwnPixels before it writes.
QImage TBitmap::Opaque(const QRect& area) const {
  QImage shown(area.size(), QImage::Format_RGB32);
  // Swaps red and blue for Qt: 0x00FF8000 becomes red 0, green 128, blue 255.
  const auto screen = [](formats::ColorValue c) {  // c is 0x00BBGGRR
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
  };
  std::visit(
      [&](const auto& pixels) {
        using S = std::remove_cvref_t<decltype(pixels)>;
        for (int y = 0; y < area.height(); ++y) {
          auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
          if constexpr (formats::WordRowSurface<S>) {
            const std::uint16_t* from = pixels.Words(area.y() + y) + area.x();
            for (int x = 0; x < area.width(); ++x) to[x] = screen(formats::DecodeRAW(from[x]));
          } else if constexpr (formats::RgbRowSurface<S>) {
            const std::uint8_t* from = pixels.Bytes(area.y() + y) + 3 * static_cast<std::size_t>(area.x());
            for (int x = 0; x < area.width(); ++x, from += 3) to[x] = qRgb(from[0], from[1], from[2]);
          } else if constexpr (formats::DecodedRowSurface<S>) {
            pixels.ConvertSpan(area.y() + y, area.x(), area.width(), to, screen);
          } else {
            const formats::ColorValue* from = pixels.Row(area.y() + y) + area.x();
            for (int x = 0; x < area.width(); ++x) to[x] = screen(from[x]);
          }
        }
      },
      pixels_);
  return shown;
}

// Surfaces other than the two file-backed ones stay as they are.
void TBitmap::OwnPixels() {
  if (auto* words = std::get_if<formats::RAWFileSurface>(&pixels_))
    pixels_ = words->OwnedCopy();
  else if (auto* rows = std::get_if<formats::BMPFileSurface>(&pixels_))
    pixels_ = rows->OwnedCopy();
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TCanvas& TImage::Canvas() {
  // The bitmap takes the control's size at this moment; resizing the control later does not resize
  // it.
  if (picture_.Empty())
    picture_.Assign(std::make_unique<TBitmap>(formats::ColorSurface(width(), height(), 0x00FFFFFF)));
  return picture_.Bitmap()->Canvas();
}

void TImage::paintEvent(QPaintEvent* event) {
  if (picture_.Empty()) return;
  QPainter painter(this);
  // Only the part that needs painting is converted for the screen.
  const TBitmap& bitmap = *picture_.Bitmap();
  // Opaque does no clipping of its own: a 200 x 200 repaint over a 64 x 48 bitmap must shrink to
  // 64 x 48.
  const QRect area = event->rect() & QRect(0, 0, bitmap.Width(), bitmap.Height());
  if (area.isEmpty()) return;
  painter.drawImage(area.topLeft(), bitmap.Opaque(area));
}

}  // namespace widgets
