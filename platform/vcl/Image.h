// SPDX-License-Identifier: MIT
#pragma once
// The image control and its picture: a bitmap whose pixels live in one block
// of colour values, reached pixel by pixel through its canvas and painted
// straight from that block, 1:1 from the control's top-left corner.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "formats/MemorySurface.h"

namespace vcl {

// The drawing surface of a bitmap. Final, so the format loops call it
// without dispatch per pixel.
class TCanvas final {
 public:
  explicit TCanvas(formats::MemorySurface& pixels) : pixels_(pixels) {}

  formats::ColorValue Pixel(std::int32_t x, std::int32_t y) const { return pixels_.Pixel(x, y); }
  void SetPixel(std::int32_t x, std::int32_t y, formats::ColorValue c) { pixels_.SetPixel(x, y, c); }
  // The bitmap's rows, for the format loops: a loop over a whole picture
  // that the bitmap holds sets and reads the same pixels a row at a time,
  // in steps the compiler can widen to several pixels.
  std::int32_t Width() const { return pixels_.Width(); }
  std::int32_t Height() const { return pixels_.Height(); }
  formats::ColorValue* Row(std::int32_t y) { return pixels_.Row(y); }
  const formats::ColorValue* Row(std::int32_t y) const { return pixels_.Row(y); }

  // The surface is held for a whole drawing loop rather than per pixel.
  void Lock() { ++locks_; }
  void Unlock() { --locks_; }

 private:
  formats::MemorySurface& pixels_;
  int locks_ = 0;
};

class TBitmap {
 public:
  explicit TBitmap(formats::MemorySurface pixels) : pixels_(std::move(pixels)), canvas_(pixels_) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return pixels_.Width(); }
  std::int32_t Height() const { return pixels_.Height(); }
  TCanvas& Canvas() { return canvas_; }
  // The pixels of `area` (inside the bitmap) in an opaque screen format, for
  // painting: a colour value's fourth byte is 0, which Qt's RGBX format would
  // read as transparent (a 1 x 1 picture would not show, a grab would be
  // black).
  QImage Opaque(const QRect& area) const;

 private:
  formats::MemorySurface pixels_;
  TCanvas canvas_;
};

class TPicture {
 public:
  bool Empty() const { return !bitmap_; }
  TBitmap* Bitmap() const { return bitmap_.get(); }
  void Assign(std::unique_ptr<TBitmap> bitmap) { bitmap_ = std::move(bitmap); }

 private:
  std::unique_ptr<TBitmap> bitmap_;
};

class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent = nullptr);

  TPicture& Picture() { return picture_; }
  // The bitmap's canvas; an empty picture first gets a new white bitmap of
  // the control's own size.
  TCanvas& Canvas();
  // Repaints after the picture changed.
  void PictureChanged() { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TPicture picture_;
};

}  // namespace vcl
