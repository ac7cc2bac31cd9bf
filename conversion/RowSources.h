// SPDX-License-Identifier: MIT
#pragma once
// The sources of the road (Road.h): a picture in memory (the window's, or
// one a decoder gives whole), a RAW or BMP file read a band of rows at a
// time at the rows' offsets, and a library decoder's rows as they come.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "conversion/PictureTypes.h"
#include "conversion/Road.h"
#include "conversion/codecs/PictureSource.h"
#include "formats/BMPWriter.h"
#include "formats/PictureSize.h"
#include "formats/RAW.h"
#include "formats/RAWLayout.h"
#include "formats/Surface.h"
#include "rtl/File.h"

namespace conversion {

// Row y of a W-pixel picture on `surface` as colour values at `row`.
template <formats::ReadSurface S>
void SurfaceRowColours(const S& surface, bool fromRows, std::int32_t y, std::int32_t width, formats::ColorValue* row) {
  if constexpr (formats::DecodedRowSurface<S>) {
    if (fromRows) return surface.ConvertSpan(y, 0, width, row, [](formats::ColorValue c) { return c; });
  }
  if constexpr (formats::RowSurface<S>) {
    if (fromRows) {
      std::memcpy(row, surface.Row(y), 4 * static_cast<std::size_t>(width));
      return;
    }
  }
  if constexpr (formats::WordRowSurface<S>) {
    if (fromRows) {
      const std::uint16_t* words = surface.Words(y);
      for (std::int32_t x = 0; x < width; ++x) row[x] = formats::DecodeRAW(words[x]);
      return;
    }
  }
  if constexpr (formats::RgbRowSurface<S>) {
    if (fromRows) {
      const std::uint8_t* p = surface.Bytes(y);
      for (std::int32_t x = 0; x < width; ++x, p += 3) row[x] = formats::MakeColor(p[0], p[1], p[2]);
      return;
    }
  }
  for (std::int32_t x = 0; x < width; ++x) row[x] = surface.Pixel(x, y);
}

// Row `row` of `surface` (`width` pixels, inside its rows where
// `fromRows`) to the pipe as the picture's row y, the next in its order:
// packed by the surface's own loop where the stages only pack, else as
// colour values through them.
template <formats::ReadSurface S>
void GiveSurfaceRow(RowPipe& pipe, const S& surface, bool fromRows, std::int32_t row, std::int32_t y,
                    std::int32_t width) {
  const formats::RowPacking packing = pipe.Packing();
  if (pipe.PackOnly() && packing.kind != formats::RowPacking::Kind::kRgb) {
    std::uint8_t* slot = pipe.Slot(y);
    if (packing.kind == formats::RowPacking::Kind::kRAW)
      formats::EncodeRAWBand(slot, width, row, 1, surface, packing.layout);
    else
      formats::EncodeBMPRow(surface, row, width, fromRows, reinterpret_cast<std::uint32_t*>(slot));
    return pipe.Packed();
  }
  formats::RgbaPixel* colours = pipe.Scratch();
  SurfaceRowColours(surface, fromRows, row, width, colours);
  pipe.Row(y, colours);
}

// A picture of `size` on `surface`, which outlives the source; its rows in
// any order, their alpha read as `alpha` says (colour values with their
// alpha, from a decoder). Where the surface is smaller, the pixels outside
// read as it reads them.
template <formats::ReadSurface S>
class SurfaceRows final : public RowSource {
 public:
  SurfaceRows(formats::PictureSize size, const S& surface, formats::RowAlpha alpha = formats::RowAlpha::kNone)
      : size_(size), surface_(surface), alpha_(alpha) {}

  void Run(RowPipe& pipe) override {
    // A RAW file's words in a format with alpha carry it, straight.
    formats::RowAlpha alpha = alpha_;
    if constexpr (requires { surface_.HasAlpha(); })
      if (surface_.HasAlpha()) alpha = formats::RowAlpha::kStraight;
    pipe.Start(size_, alpha);
    RunStarted(pipe);
  }
  // The rows, into a pipe started already.
  void RunStarted(RowPipe& pipe) {
    if (!pipe.HasPixels()) return;
    const std::int32_t width = size_.Width(), height = size_.Height();
    const bool fromRows = formats::PictureInRows(surface_, width, height);
    for (std::int32_t i = 0; i < height; ++i) {
      const std::int32_t y = pipe.BottomUp() ? height - 1 - i : i;
      GiveSurfaceRow(pipe, surface_, fromRows, y, y, width);
    }
  }

 private:
  formats::PictureSize size_;
  const S& surface_;
  formats::RowAlpha alpha_;
};

// A W x H RAW picture (the size checked against the file's) in `layout`,
// read from `in` a band at a time.
std::unique_ptr<RowSource> RAWFileRows(rtl::File& in, formats::PictureSize size, formats::RAWLayout layout);

// A BMP file read a band at a time; nullptr for a file whose header the
// whole-file reader is to refuse or read (one that does not check out, or
// is too long to read ahead).
std::unique_ptr<RowSource> BMPFileRows(rtl::File& in);

// A picture of a library-decoded `type` read from `in` (whose first bytes
// are checked to be that type's, the file or, with `stream`, the stream
// named `path` in messages): its rows as the decoder hands them on, or the
// whole picture where it keeps it. `words` lets a picture kept whole be
// kept as RAW words (no dithering to come).
std::unique_ptr<RowSource> LibraryRows(const std::string& path, PictureType type, codecs::PictureSource& in,
                                       formats::ColorValue background, bool words, bool stream = false);

// A W x H RAW picture in `layout` on a stream (a pipe), refused as a file
// would be: its rows read in order for a sink that writes them top down,
// the stream held whole (2 bytes a pixel) for one that writes them bottom
// up. What follows the picture is read and counted.
class RAWStreamRows final : public RowSource {
 public:
  RAWStreamRows(rtl::File& in, std::int32_t width, std::int32_t height, formats::RAWLayout layout);
  void Run(RowPipe& pipe) override;
  // The stream's bytes, once read.
  std::uint64_t Bytes() const noexcept { return bytes_; }

 private:
  void Drain();

  rtl::File& in_;
  std::int32_t width_, height_;
  formats::RAWLayout layout_;
  std::uint64_t bytes_ = 0;
};

}  // namespace conversion
