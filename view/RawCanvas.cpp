// SPDX-License-Identifier: MIT
#include "view/RawCanvas.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace view {

RawCanvas::RawCanvas(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
}

void RawCanvas::Show(const std::uint8_t* data, std::size_t size, formats::PictureSize picture,
                     formats::RAWLayout layout) {
  // Set before the scroll bars are updated, because their ranges come from the size of surface_.
  surface_.emplace(data, size, picture, layout);
  UpdateScrollBars();
  viewport()->update();
}

void RawCanvas::Clear() {
  surface_.reset();
  UpdateScrollBars();
  viewport()->update();
}

void RawCanvas::SetZoom(int zoom) {
  // paintEvent divides by zoom_, so it must stay at 1 or more.
  zoom_ = std::clamp(zoom, 1, 32);
  UpdateScrollBars();
  viewport()->update();
}

void RawCanvas::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void RawCanvas::UpdateScrollBars() {
  // Widened to 64 bits before multiplying; range then cuts the result to what a scroll bar's int
  // holds. A picture 100 pixels wide at zoom 4 is 400 across: a viewport of 300 gives the range 0
  // to 100, one of 500 gives 0 to 0.
  const std::int64_t w = surface_ ? std::int64_t{surface_->Width()} * zoom_ : 0;
  const std::int64_t h = surface_ ? std::int64_t{surface_->Height()} * zoom_ : 0;
  const auto range = [](std::int64_t whole, int shown) {
    return static_cast<int>(std::clamp<std::int64_t>(whole - shown, 0, std::numeric_limits<int>::max()));
  };
  horizontalScrollBar()->setRange(0, range(w, viewport()->width()));
  verticalScrollBar()->setRange(0, range(h, viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
}

void RawCanvas::paintEvent(QPaintEvent*) {
  if (!surface_) return;
  // The pixels under the viewport, decoded into an image of their own.
  const int left = horizontalScrollBar()->value() / zoom_, top = verticalScrollBar()->value() / zoom_;
  // The 2 extra columns cover the pixels cut at either edge. Scrolled by 3 at zoom 4, a viewport
  // of 102 shows columns 0 to 26, which is 102 / 4 + 2 = 27.
  const int columns = std::min(surface_->Width() - left, viewport()->width() / zoom_ + 2);
  const int rows = std::min(surface_->Height() - top, viewport()->height() / zoom_ + 2);
  if (columns <= 0 || rows <= 0) return;
  QImage part(columns, rows, surface_->HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
    // A ColorValue has red in its lowest byte and alpha in its highest, so the channels are
    // reordered into a QRgb.
    surface_->ConvertSpan(top + y, left, columns, line, [](formats::ColorValue c) {
      return qRgba(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu),
                   static_cast<int>(c >> 24));
    });
    if (part.format() == QImage::Format_RGB32)
      for (int x = 0; x < columns; ++x) line[x] |= 0xFF000000u;
  }
  QPainter painter(viewport());
  // Zero or negative, so that scrolling moves by less than a zoomed pixel: at 10 with zoom 4, left
  // is 2 and dx is 8 - 10 = -2.
  const int dx = left * zoom_ - horizontalScrollBar()->value(), dy = top * zoom_ - verticalScrollBar()->value();
  painter.drawImage(QRect(dx, dy, columns * zoom_, rows * zoom_), part);
}

}  // namespace view
