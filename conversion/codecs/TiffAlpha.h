// SPDX-License-Identifier: MIT
#pragma once
// A TIFF's alpha, read apart from its colours where libtiff's RGBA reader
// does not give it: that reader premultiplies an RGB picture's alpha, but
// gives a grey, palette or CMYK picture's colours as stored and keeps the
// alpha only of 8-bit grey in two samples (it drops the rest).

#include <tiffio.h>

#include <cstdint>
#include <optional>

#include "conversion/codecs/RgbaCanvas.h"
#include "rtl/HeapBlock.h"

namespace conversion::codecs {

class TiffAlpha {
 public:
  // How the RGBA reader's colours relate to their alpha for `tiff`, and
  // the alpha to put in its pixels where the reader drops it (nullopt
  // where it gives it itself). Raises the refusal of a picture whose alpha
  // cannot be read.
  static Alpha KindOf(TIFF* tiff);
  static std::optional<TiffAlpha> ReadApart(TIFF* tiff);

  // Sets the alpha of `rows` stored rows from `first` in `raster`, RGBA
  // pixels in the order they are stored, `width` to a row.
  void Put(std::uint8_t* raster, std::uint32_t first, std::uint32_t rows) const;
  // The alpha of the stored pixel (x, y).
  std::uint8_t At(std::uint32_t x, std::uint32_t y) const { return plane_.Data()[std::size_t{y} * width_ + x]; }

 private:
  TiffAlpha(rtl::HeapBlock plane, std::uint32_t width) : plane_(std::move(plane)), width_(width) {}
  rtl::HeapBlock plane_;  // one byte a stored pixel
  std::uint32_t width_;
};

}  // namespace conversion::codecs
