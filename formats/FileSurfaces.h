// SPDX-License-Identifier: MIT
#pragma once
// Surfaces over pixels that stay in the bytes of a file held whole in
// memory: a RAW file's words and an uncompressed BMP's rows are read where
// they lie, a row or a pixel at a time, instead of being copied into a
// picture of their own. Each refers to the file's block, which must outlive
// it and stay unchanged; each is read-only (a caller that would draw on the
// picture first makes it an owned surface with OwnedCopy).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/BMPChannel.h"
#include "formats/BMPInfo.h"
#include "formats/ByteOrder.h"
#include "formats/ColorValue.h"
#include "formats/PictureSize.h"
#include "formats/PixelSpans.h"
#include "formats/RAW.h"
#include "formats/RAWLayout.h"
#include "formats/Surface.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"

namespace formats {

// The words of a RAW file, rows top to bottom, in one of the layouts.
class RAWFileSurface final {
 public:
  // Over the picture's first bytes of the `size` at `data`; a block too
  // short for the picture raises PictureSizeError as DrawRAW does.
  RAWFileSurface(const std::uint8_t* data, std::size_t size, PictureSize picture, RAWLayout layout);

  std::int32_t Width() const noexcept { return picture_.Width(); }
  std::int32_t Height() const noexcept { return picture_.Height(); }
  // Whether its words carry alpha (in the colour values' top bytes).
  bool HasAlpha() const noexcept { return FormatOf(layout_).HasAlpha(); }

  // Outside the picture a read gives white with every bit set, as on the
  // owned surfaces.
  ColorValue Pixel(std::int32_t x, std::int32_t y) const;
  // Stores to(colour) at dst for each pixel first .. first + count - 1 of
  // row y, which lie in the picture, in order: a writer's conversion and the
  // decoding become one pass, with both pointers the loop's own.
  template <class T, class F>
  void ConvertSpan(std::int32_t y, std::int32_t first, std::int32_t count, T* dst, F to) const {
    const std::uint8_t* row =
        data_ + FormatOf(layout_).PaletteBytes() +
        FormatOf(layout_).RowBytes(static_cast<std::size_t>(Width())) * static_cast<std::size_t>(y);
    WithLayout(layout_, [&]<RAWLayout L>() {
      if constexpr (FormatOf(L).Planar()) {
        const auto w = static_cast<std::size_t>(Width()), at = static_cast<std::size_t>(first);
        const std::uint8_t* colour = data_ + 2 * (w * static_cast<std::size_t>(y) + at);
        const std::uint8_t* alpha =
            data_ + 2 * w * static_cast<std::size_t>(Height()) + w * static_cast<std::size_t>(y) + at;
        for (std::int32_t i = 0; i < count; ++i)
          dst[i] =
              to(detail::DecodePixel<L>(detail::LoadPlanesPixel(colour + 2 * static_cast<std::size_t>(i), alpha + i)));
      } else if constexpr (FormatOf(L).Indexed()) {
        for (std::int32_t i = 0; i < count; ++i)
          dst[i] = to(PaletteColour(
              data_, detail::LoadLevel<L>(row, static_cast<std::size_t>(first) + static_cast<std::size_t>(i))));
      } else if constexpr (FormatOf(L).Paged()) {
        const auto w = static_cast<std::size_t>(Width());
        for (std::int32_t i = 0; i < count; ++i)
          dst[i] = to(detail::DecodePixel<L>(detail::LoadPagedLevel(
              data_, w, static_cast<std::size_t>(first) + static_cast<std::size_t>(i), static_cast<std::size_t>(y))));
      } else if constexpr (FormatOf(L).InBits()) {
        for (std::int32_t i = 0; i < count; ++i)
          dst[i] = to(detail::DecodePixel<L>(
              detail::LoadLevel<L>(row, static_cast<std::size_t>(first) + static_cast<std::size_t>(i))));
      } else {
        ConvertRAWSpan<L>(row + FormatOf(L).PixelBytes() * static_cast<std::size_t>(first), count, dst, to);
      }
    });
  }

  // The same pixels on a surface of their own.
  Surface565 OwnedCopy() const;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  PictureSize picture_;
  RAWLayout layout_;
};

// The rows of an uncompressed or bit-field BMP of 16, 24 or 32 bits a
// pixel: the kinds whose every pixel value decodes to a colour, so that a
// file taken here is refused or read exactly as ReadBMPAsRgbOrColours would.
class BMPFileSurface final {
 public:
  // Over the BMP file of `size` bytes at `data`; nullopt for a file of
  // another kind (palette or RLE pixels), which is to be decoded. A file of
  // these kinds that ReadBMPAsRgbOrColours refuses raises the same error.
  static std::optional<BMPFileSurface> Over(const std::uint8_t* data, std::size_t size);

  std::int32_t Width() const noexcept { return info_.width; }
  std::int32_t Height() const noexcept { return info_.height; }

  ColorValue Pixel(std::int32_t x, std::int32_t y) const;
  template <class T, class F>
  void ConvertSpan(std::int32_t y, std::int32_t first, std::int32_t count, T* dst, F to) const {
    const std::size_t pixelBytes = info_.bitCount / 8;
    const std::uint8_t* src = RowStart(y) + static_cast<std::size_t>(first) * pixelBytes;
    if (bgrBytes_ && pixelBytes == 3) {
      ConvertBgrSpan(src, count, dst, to);
    } else if (bgrBytes_) {
      ConvertBgrxSpan(src, count, dst, to);
    } else if (pixelBytes == 4) {
      for (std::int32_t x = 0; x < count; ++x, src += 4) {
        const std::uint32_t px = LoadLE32(src);
        dst[x] = to(MakeColor(red_(px), green_(px), blue_(px)));
      }
    } else {
      for (std::int32_t x = 0; x < count; ++x, src += 2) {
        const std::uint32_t px = LoadLE16(src);
        dst[x] = to(MakeColor(red_(px), green_(px), blue_(px)));
      }
    }
  }

  SurfaceRgb OwnedCopy() const;

 private:
  BMPFileSurface(const BMPInfo& info, const std::uint8_t* data);
  // The first byte of row y (0 at the top), wherever the file puts it.
  const std::uint8_t* RowStart(std::int32_t y) const noexcept;

  BMPInfo info_;
  const std::uint8_t* data_;
  std::size_t stride_;
  bool bgrBytes_;  // 24-bit, or 32-bit with 8-bit channels in the usual places
  ChannelScale red_, green_, blue_;
};

static_assert(DecodedRowSurface<RAWFileSurface> && DecodedRowSurface<BMPFileSurface>);

}  // namespace formats
