// SPDX-License-Identifier: MIT
#pragma once
// The stages every conversion's rows go through, chosen once per picture:
// lay transparent pixels over the background (only where the output has
// no alpha; where it has, the alpha is made straight), dither to the
// output's levels, and pack into the output's
// form. A row is one pixel type throughout: red, green, blue and alpha
// bytes in memory order, read as a word 0xAABBGGRR (a colour value with
// alpha in its top byte).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ColorValue.h"
#include "formats/Dither.h"
#include "formats/RAWLayout.h"

namespace formats {

using RgbaPixel = std::uint32_t;

// How a row's fourth bytes are read.
enum class RowAlpha {
  kNone,           // every pixel opaque; the fourth bytes mean nothing
  kStraight,       // the colour as it is, alpha beside it (PNG, GIF, WebP)
  kPremultiplied,  // the colour already multiplied by alpha (libtiff's RGBA reader)
};

// One channel of a pixel laid over the background's, rounded to the
// nearest level: (c * a + b * (255 - a) + 127) / 255 for straight alpha,
// c + (b * (255 - a) + 127) / 255 (at most 255) for premultiplied.
constexpr std::uint32_t OverStraight(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
  return (c * a + b * (255 - a) + 127) / 255;
}
constexpr std::uint32_t OverPremultiplied(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t v = c + (b * (255 - a) + 127) / 255;
  return v > 255 ? 255 : v;
}

// The colour of one R G B A pixel laid over `background`, its alpha read as
// `alpha` says; an opaque pixel is its own colour.
inline ColorValue Composited(const std::uint8_t* px, RowAlpha alpha, ColorValue background) {
  const std::uint32_t a = px[3];
  if (alpha == RowAlpha::kNone || a == 255) return MakeColor(px[0], px[1], px[2]);
  const std::uint32_t br = RedOf(background), bg = GreenOf(background), bb = BlueOf(background);
  if (alpha == RowAlpha::kStraight)
    return MakeColor(OverStraight(px[0], a, br), OverStraight(px[1], a, bg), OverStraight(px[2], a, bb));
  return MakeColor(OverPremultiplied(px[0], a, br), OverPremultiplied(px[1], a, bg), OverPremultiplied(px[2], a, bb));
}

// Lays a row of `width` pixels over `background` in place; the fourth
// bytes are left cleared.
void CompositeRow(RgbaPixel* row, std::int32_t width, RowAlpha alpha, ColorValue background);

// The forms rows are packed into: a RAW pixel format, a 32-bit BMP's pixel
// words (blue, green, red, 0), or red, green and blue bytes, with alpha
// after them or not (a PNG's rows).
struct RowPacking {
  enum class Kind { kRAW, kBMP, kRgb, kRgba };
  Kind kind = Kind::kRAW;
  RAWLayout layout = kDefaultRAWLayout;  // for kRAW

  std::size_t RowBytes(std::int32_t width) const;
  // Whether the packed pixels keep alpha: the rows are then never laid
  // over the background.
  bool KeepsAlpha() const { return kind == Kind::kRgba || (kind == Kind::kRAW && FormatOf(layout).HasAlpha()); }
  bool operator==(const RowPacking&) const = default;
};

// Makes every alpha of a row straight (not premultiplied), the colour of a
// wholly transparent pixel 0 where it was premultiplied; opaque where the
// row has none.
void StraightAlphaRow(RgbaPixel* row, std::int32_t width, RowAlpha alpha);

// Packs a row of `width` colour values (the top bytes read only where the
// packing keeps alpha) at `dst`, which is aligned for the packing's words.
void PackRow(const RowPacking& packing, const ColorValue* row, std::int32_t width, std::uint8_t* dst);

// The bytes one opaque pure red pixel is written as in `layout`: its
// row's (in pages, a page's; in planes, its word and alpha); for an indexed
// format, its palette entry and its index.
std::vector<std::uint8_t> RedPixelBytes(RAWLayout layout);

// How an output's levels are picked where nothing dithers: each channel
// cut to its top bits, or (`nearest`) the nearest level, round(c x (2^n -
// 1) / 255), colour and alpha alike; a 1-bit grey format is on where the
// luma is at least `threshold`; and `invert` turns a grey or 1-bit
// format's levels over (white becomes black), dithered or not.
struct LevelRule {
  unsigned threshold = 128;
  bool invert = false;
  bool nearest = false;
};

// The stages of one picture's rows.
class RowStages {
 public:
  // `threads`: how many may share the diffusion of a band of rows.
  RowStages(std::int32_t width, RowAlpha alpha, ColorValue background, Dither dither, RowPacking packing,
            unsigned threads = 1, LevelRule levels = {});

  // Whether the rows are only packed: a source with a loop of its own from
  // its bytes to the packing's may use it instead.
  // (Not where alpha is kept, which those loops leave out, nor for RAW
  // formats of other sizes than their 16-bit words.)
  bool PackOnly() const noexcept {
    return alpha_ == RowAlpha::kNone && dither_ == Dither::kNone && !packing_.KeepsAlpha() &&
           (packing_.kind != RowPacking::Kind::kRAW || FormatOf(packing_.layout).bits == 16);
  }
  // Whether the rows must come top down, each once (diffusion carries
  // errors down).
  bool NeedsRowOrder() const noexcept { return dither_ == Dither::kDiffusion; }
  const RowPacking& Packing() const noexcept { return packing_; }

  // Row y of the picture, changed in place, packed at `dst`.
  void Run(std::int32_t y, RgbaPixel* row, std::uint8_t* dst);

  // Where dithering has threads to share, rows go in bands: each row laid
  // over the background (Prepare), a band of the picture's next rows
  // dithered together (DitherBand), then each packed (Pack).
  bool InBands() const noexcept { return dither_ != Dither::kNone && threads_ > 1; }
  void Prepare(RgbaPixel* row) const;
  void DitherBand(RgbaPixel* rows, std::size_t stride, std::int32_t count, std::int32_t y);
  void Pack(const RgbaPixel* row, std::uint8_t* dst) const { PackRow(packing_, row, width_, dst); }

 private:
  std::int32_t width_;
  RowAlpha alpha_;
  ColorValue background_;
  Dither dither_;
  RowPacking packing_;
  LevelRule levels_;
  bool greyed_;  // rows made grey (and thresholded, inverted) before they are dithered and packed
  // Where levels are the nearest: for each channel (red, green, blue,
  // alpha), the value that truncates to the level nearest each value.
  std::vector<std::array<std::uint8_t, 256>> nearest_;
  unsigned threads_;
  Ditherer ditherer_;
};

}  // namespace formats
