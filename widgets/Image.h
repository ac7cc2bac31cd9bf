// SPDX-License-Identifier: MIT
#pragma once
// The image control and its picture: a bitmap whose pixels live in one block,
// reached pixel by pixel through its canvas and painted straight from that
// block, 1:1 from the control's top-left corner.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "formats/MemorySurface.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"

namespace widgets {

// The drawing surface of a bitmap, over the bitmap's own pixels: colour
// values, red, green and blue bytes for a BMP picture, or RAW words for a
// RAW picture. Final, so that a caller of Pixel and SetPixel pays a
// predictable branch a pixel and no dispatch; the format loops are handed
// the surface itself (Visit).
class TCanvas final {
 public:
  explicit TCanvas(formats::MemorySurface& pixels) : pixels_(&pixels) {}
  explicit TCanvas(formats::Surface565& words) : words_(&words) {}
  explicit TCanvas(formats::SurfaceRgb& bytes) : bytes_(&bytes) {}

  formats::ColorValue Pixel(std::int32_t x, std::int32_t y) const {
    if (words_ != nullptr) return words_->Pixel(x, y);
    return bytes_ != nullptr ? bytes_->Pixel(x, y) : pixels_->Pixel(x, y);
  }
  void SetPixel(std::int32_t x, std::int32_t y, formats::ColorValue c) {
    if (words_ != nullptr)
      words_->SetPixel(x, y, c);
    else if (bytes_ != nullptr)
      bytes_->SetPixel(x, y, c);
    else
      pixels_->SetPixel(x, y, c);
  }

  // Calls f with the surface the pixels live on, so that a loop over the
  // whole picture reads or writes its rows directly.
  template <class F>
  void Visit(F&& f) {
    if (words_ != nullptr)
      f(*words_);
    else if (bytes_ != nullptr)
      f(*bytes_);
    else
      f(*pixels_);
  }

 private:
  formats::MemorySurface* pixels_ = nullptr;
  formats::Surface565* words_ = nullptr;
  formats::SurfaceRgb* bytes_ = nullptr;
};

// A bitmap holds its pixels as colour values, 4 bytes each; for a BMP
// picture, as red, green and blue bytes, 3 each; for a RAW picture, as the
// RAW words themselves, 2 bytes each.
class TBitmap {
 public:
  explicit TBitmap(formats::MemorySurface pixels) : pixels_(std::move(pixels)), canvas_(pixels_) {}
  explicit TBitmap(formats::Surface565 words) : words_(std::move(words)), holds_(Holds::kWords), canvas_(words_) {}
  explicit TBitmap(formats::SurfaceRgb bytes) : bytes_(std::move(bytes)), holds_(Holds::kBytes), canvas_(bytes_) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const {
    return holds_ == Holds::kWords ? words_.Width() : holds_ == Holds::kBytes ? bytes_.Width() : pixels_.Width();
  }
  std::int32_t Height() const {
    return holds_ == Holds::kWords ? words_.Height() : holds_ == Holds::kBytes ? bytes_.Height() : pixels_.Height();
  }
  TCanvas& Canvas() { return canvas_; }
  // The pixels of `area` (inside the bitmap) in an opaque screen format, for
  // painting: a colour value's fourth byte is 0, which Qt's RGBX format would
  // read as transparent (a 1 x 1 picture would not show, a grab would be
  // black).
  QImage Opaque(const QRect& area) const;

 private:
  enum class Holds { kColourValues, kWords, kBytes };
  formats::MemorySurface pixels_;
  formats::Surface565 words_;
  formats::SurfaceRgb bytes_;
  Holds holds_ = Holds::kColourValues;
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

}  // namespace widgets
