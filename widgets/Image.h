// SPDX-License-Identifier: MIT
#pragma once
// The image control and its picture: a bitmap whose pixels live in one block,
// reached pixel by pixel through its canvas and painted straight from that
// block, 1:1 from the control's top-left corner.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "formats/ColorSurface.h"
#include "formats/FileSurfaces.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"

namespace widgets {

class TBitmap;

// The drawing surface of a bitmap, over the bitmap's own pixels. Final, so
// that a caller of Pixel and SetPixel pays one dispatch a pixel and no
// virtual call; the format loops are handed the surface itself (Visit).
class TCanvas final {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(&bitmap) {}

  formats::ColorValue Pixel(std::int32_t x, std::int32_t y) const;
  // A bitmap whose pixels are still a file's bytes first takes a copy of
  // its own to draw on.
  void SetPixel(std::int32_t x, std::int32_t y, formats::ColorValue c);

  // Calls f with the surface the pixels live on, so that a loop over the
  // whole picture reads or writes its rows directly.
  template <class F>
  void Visit(F&& f);

 private:
  TBitmap* bitmap_;
};

// A bitmap holds its pixels as colour values, 4 bytes each; for a BMP
// picture, as red, green and blue bytes, 3 each; for a RAW picture, as the
// RAW words themselves, 2 bytes each; or in the bytes of the file it was
// opened from (FileSurfaces.h), which the owner keeps unchanged for as
// long as the bitmap shows them.
class TBitmap {
 public:
  using Pixels = std::variant<formats::ColorSurface, formats::Surface565, formats::SurfaceRgb, formats::RAWFileSurface,
                              formats::BMPFileSurface>;

  template <class Surface>
  explicit TBitmap(Surface pixels) : pixels_(std::move(pixels)), canvas_(*this) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const {
    return std::visit([](const auto& p) { return p.Width(); }, pixels_);
  }
  std::int32_t Height() const {
    return std::visit([](const auto& p) { return p.Height(); }, pixels_);
  }
  TCanvas& Canvas() { return canvas_; }
  // The pixels of `area` (inside the bitmap) in an opaque screen format, for
  // painting: a colour value's fourth byte is 0, which Qt's RGBX format would
  // read as transparent (a 1 x 1 picture would not show, a grab would be
  // black).
  QImage Opaque(const QRect& area) const;

 private:
  friend class TCanvas;
  // Replaces pixels that lie in a file's bytes with a copy of their own.
  void OwnPixels();

  Pixels pixels_;
  TCanvas canvas_;
};

inline formats::ColorValue TCanvas::Pixel(std::int32_t x, std::int32_t y) const {
  return std::visit([x, y](const auto& p) { return p.Pixel(x, y); }, bitmap_->pixels_);
}

inline void TCanvas::SetPixel(std::int32_t x, std::int32_t y, formats::ColorValue c) {
  bitmap_->OwnPixels();
  std::visit(
      [x, y, c](auto& p) {
        if constexpr (formats::PixelSurface<std::remove_cvref_t<decltype(p)>>) p.SetPixel(x, y, c);
      },
      bitmap_->pixels_);
}

template <class F>
void TCanvas::Visit(F&& f) {
  std::visit(std::forward<F>(f), bitmap_->pixels_);
}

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

}  // namespace widgets
