// SPDX-License-Identifier: MIT
#include "formats/RowStages.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "formats/BMPWriter.h"
#include "formats/RAW.h"

namespace formats {

void CompositeRow(RgbaPixel* row, std::int32_t width, RowAlpha alpha, ColorValue background) {
  // A row without a pixel to lay over (as most rows of most pictures with
  // alpha are) takes one plain pass, and a wholly transparent one (a GIF's
  // screen around its frame) is the background; the compositing pass costs
  // more for every pixel, opaque or not, as the compiler vectorises it.
  std::uint32_t opaque = 0xFF000000u, seen = 0;
  for (std::int32_t x = 0; x < width; ++x) {
    opaque &= row[x];
    seen |= row[x];
  }
  if (alpha == RowAlpha::kNone || opaque == 0xFF000000u) {
    for (std::int32_t x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
    return;
  }
  if (alpha == RowAlpha::kStraight && (seen & 0xFF000000u) == 0) {
    std::fill_n(row, width, background & 0x00FFFFFFu);  // OverStraight(c, 0, b) is b
    return;
  }
  for (std::int32_t x = 0; x < width; ++x) {
    std::uint8_t px[4];
    std::memcpy(px, row + x, 4);
    row[x] = Composited(px, alpha, background);
  }
}

void StraightAlphaRow(RgbaPixel* row, std::int32_t width, RowAlpha alpha) {
  if (alpha == RowAlpha::kNone) {
    for (std::int32_t x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    return;
  }
  if (alpha != RowAlpha::kPremultiplied) return;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint32_t a = row[x] >> 24;
    if (a == 255) continue;
    // Each channel back to the nearest straight level, c x 255 / a, at most 255.
    const auto straight = [a](std::uint32_t c) {
      return a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
    };
    row[x] = MakeColor(straight(RedOf(row[x])), straight(GreenOf(row[x])), straight(BlueOf(row[x]))) | (a << 24);
  }
}

std::size_t RowPacking::RowBytes(std::int32_t width) const {
  const auto w = static_cast<std::size_t>(width);
  switch (kind) {
    case Kind::kBMP:
    case Kind::kRgba:
      return 4 * w;
    case Kind::kRgb:
      return 3 * w;
    case Kind::kRAW:
      break;
  }
  return FormatOf(layout).RowBytes(w);
}

void PackRow(const RowPacking& packing, const ColorValue* row, std::int32_t width, std::uint8_t* dst) {
  switch (packing.kind) {
    case RowPacking::Kind::kRAW:
      WithLayout(packing.layout, [&]<RAWLayout L>() {
        if constexpr (FormatOf(L).Indexed()) {
          throw std::logic_error("an indexed picture is written whole, by its sink");
        } else if constexpr (FormatOf(L).Planar()) {
          // The row's colour words, then its alpha bytes: the sink puts each
          // in its plane.
          std::uint8_t* alpha = dst + 2 * static_cast<std::size_t>(width);
          for (std::int32_t x = 0; x < width; ++x)
            detail::StorePlanesPixel(dst + 2 * static_cast<std::size_t>(x), alpha + x, detail::EncodePixel<L>(row[x]));
        } else if constexpr (FormatOf(L).bits == 16) {
          auto* p = reinterpret_cast<std::uint16_t*>(dst);  // aligned for words, as every band is
          for (std::int32_t x = 0; x < width; ++x) StoreWord<L>(p + x, detail::EncodeWord<L>(row[x]));
        } else if constexpr (FormatOf(L).Paged()) {
          // Each row's levels a byte a pixel: the sink packs them in pages.
          for (std::int32_t x = 0; x < width; ++x) dst[x] = static_cast<std::uint8_t>(detail::EncodePixel<L>(row[x]));
        } else if constexpr (FormatOf(L).InBits()) {
          detail::PackLevels<L>(dst, static_cast<std::size_t>(width),
                                [row](std::size_t x) { return detail::EncodePixel<L>(row[x]); });
        } else {
          constexpr std::size_t n = FormatOf(L).PixelBytes();
          if constexpr (n == 4) {
            // Whole words, aligned as every band is: byte stores of each
            // pixel's word took twice as long.
            auto* p = reinterpret_cast<std::uint32_t*>(dst);
            for (std::int32_t x = 0; x < width; ++x) {
              const std::uint32_t w = detail::EncodePixel<L>(row[x]);
              p[x] = IsBigEndian(L) ? AsBE32(w) : AsLE32(w);
            }
          } else {
            for (std::int32_t x = 0; x < width; ++x, dst += n)
              detail::StorePixel<L>(dst, detail::EncodePixel<L>(row[x]));
          }
        }
      });
      return;
    case RowPacking::Kind::kBMP: {
      auto* p = reinterpret_cast<std::uint32_t*>(dst);
      for (std::int32_t x = 0; x < width; ++x) StoreLE32(p + x, BMPPixelWord(row[x]));
      return;
    }
    case RowPacking::Kind::kRgb:
      for (std::int32_t x = 0; x < width; ++x, dst += 3) {
        dst[0] = static_cast<std::uint8_t>(RedOf(row[x]));
        dst[1] = static_cast<std::uint8_t>(GreenOf(row[x]));
        dst[2] = static_cast<std::uint8_t>(BlueOf(row[x]));
      }
      return;
    case RowPacking::Kind::kRgba:
      for (std::int32_t x = 0; x < width; ++x, dst += 4) {
        dst[0] = static_cast<std::uint8_t>(RedOf(row[x]));
        dst[1] = static_cast<std::uint8_t>(GreenOf(row[x]));
        dst[2] = static_cast<std::uint8_t>(BlueOf(row[x]));
        dst[3] = static_cast<std::uint8_t>(row[x] >> 24);
      }
      return;
  }
}

std::vector<std::uint8_t> RedPixelBytes(RAWLayout layout) {
  const PixelFormat& f = FormatOf(layout);
  if (f.Indexed()) return {0x00, 0x00, 0xFF, 0xFF, 0x00};
  const ColorValue pixel = MakeColor(255, 0, 0) | 0xFF000000u;  // opaque
  alignas(4) std::uint8_t red[8] = {};
  PackRow({RowPacking::Kind::kRAW, layout}, &pixel, 1, red);
  return {red, red + f.RowBytes(1)};
}

namespace {

// Whether the packing has fewer levels than the rows: a RAW format of red,
// green and blue, one of them with fewer than 8 bits, or of grey with
// fewer than 8.
bool HasFewerLevels(const RowPacking& packing) {
  if (packing.kind != RowPacking::Kind::kRAW) return false;
  const PixelFormat& f = FormatOf(packing.layout);
  const unsigned r = f.BitsOf('r'), g = f.BitsOf('g'), b = f.BitsOf('b'), y = f.BitsOf('y');
  return (r > 0 && g > 0 && b > 0 && (r < 8 || g < 8 || b < 8)) || (y > 0 && y < 8);
}

// The levels dithered to: a grey format's rows are dithered once made grey,
// each channel the grey.
DitherLevels LevelsOf(const RowPacking& packing) {
  const PixelFormat& f = FormatOf(packing.layout);
  if (const unsigned y = f.BitsOf('y'); y > 0) return {{y, y, y}};
  return {{f.BitsOf('r'), f.BitsOf('g'), f.BitsOf('b')}};
}

}  // namespace

RowStages::RowStages(std::int32_t width, RowAlpha alpha, ColorValue background, Dither dither, RowPacking packing,
                     unsigned threads, LevelRule levels)
    : width_(width),
      alpha_(alpha),
      background_(background),
      // Only RAW outputs have fewer levels than the picture.
      dither_(HasFewerLevels(packing) ? dither : Dither::kNone),
      packing_(packing),
      levels_(levels),
      greyed_(packing.kind == RowPacking::Kind::kRAW && FormatOf(packing.layout).BitsOf('y') > 0 &&
              (dither_ != Dither::kNone || levels.invert || levels.threshold != 128 || levels.nearest)),
      threads_(threads),
      // In bands, one thread is the source's, which gives the next band
      // meanwhile.
      ditherer_(dither_, width, LevelsOf(packing), threads > 1 ? threads - 1 : 1) {
  if (!levels.nearest || dither_ != Dither::kNone || packing.kind != RowPacking::Kind::kRAW) return;
  const PixelFormat& f = FormatOf(packing.layout);
  const unsigned grey = f.BitsOf('y');
  const unsigned bits[4] = {grey > 0 ? grey : f.BitsOf('r'), grey > 0 ? grey : f.BitsOf('g'),
                            grey > 0 ? grey : f.BitsOf('b'), f.BitsOf('a')};
  nearest_.resize(4);
  for (std::size_t c = 0; c < 4; ++c)
    for (unsigned v = 0; v < 256; ++v) {
      const unsigned n = bits[c] == 0 || bits[c] >= 8 ? 8 : bits[c];
      const unsigned level = (v * ((1u << n) - 1) + 127) / 255;
      nearest_[c][v] = static_cast<std::uint8_t>(level << (8 - n));
    }
}

void RowStages::Prepare(RgbaPixel* row) const {
  if (packing_.KeepsAlpha())
    StraightAlphaRow(row, width_, alpha_);
  else if (alpha_ != RowAlpha::kNone)
    CompositeRow(row, width_, alpha_, background_);
  // A grey format's levels are the luma's (its pack takes the luma of the
  // grey, which is the grey); a 1-bit one's undithered, on from the
  // threshold; turned over, 255 - luma, whose cut is the cut's complement.
  if (greyed_) {
    const bool threshold = dither_ == Dither::kNone && FormatOf(packing_.layout).BitsOf('y') == 1;
    for (std::int32_t x = 0; x < width_; ++x) {
      std::uint32_t y = detail::LumaOf(row[x]);
      if (threshold) y = y >= levels_.threshold ? 255 : 0;
      if (levels_.invert) y = 255 - y;
      row[x] = y * 0x010101u | (row[x] & 0xFF000000u);
    }
  }
  if (!nearest_.empty()) {
    // Each channel moved to the value that truncates to its nearest level.
    for (std::int32_t x = 0; x < width_; ++x) {
      const ColorValue c = row[x];
      row[x] = MakeColor(nearest_[0][RedOf(c)], nearest_[1][GreenOf(c)], nearest_[2][BlueOf(c)]) |
               (std::uint32_t{nearest_[3][c >> 24]} << 24);
    }
  }
}

void RowStages::DitherBand(RgbaPixel* rows, std::size_t stride, std::int32_t count, std::int32_t y) {
  ditherer_.Rows(rows, stride, count, y);
}

void RowStages::Run(std::int32_t y, RgbaPixel* row, std::uint8_t* dst) {
  Prepare(row);
  if (dither_ != Dither::kNone) ditherer_.Row(row, y);
  PackRow(packing_, row, width_, dst);
}

}  // namespace formats
