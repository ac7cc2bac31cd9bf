// SPDX-License-Identifier: MIT
#include "conversion/codecs/TiffAlpha.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace conversion::codecs {
namespace {

// Decides whether a TIFF's alpha has to be read apart from its colours and, if so, decodes it into
// a plane of one byte per stored pixel. KindOf and ReadApart rest on the same two tests, so a
// picture called kStraight is one whose alpha ReadApart fetches. ReadApart walks the strips or
// tiles, and SampleAt takes each alpha out and scales it to 8 bits. Put then copies the plane into
// RGBA rows, which must already hold their colours, since a later decode would overwrite the
// alpha.
struct AlphaSample {
  std::uint16_t index;  // among the pixel's samples
  bool associated;      // the colours are premultiplied by it
};

// The first extra sample that is an alpha, if the picture has one.
std::optional<AlphaSample> AlphaSampleOf(TIFF* tiff) {
  std::uint16_t samples = 1, extras = 0;
  std::uint16_t* types = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // With more extras than samples, samples - extras + i could go below zero and wrap in the 16-bit
  // index. The types array belongs to libtiff and is not freed here.
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extras, &types) != 1 || types == nullptr || extras > samples)
    return std::nullopt;
  // Extra samples come last in a pixel: grey with one alpha has samples 2 and extras 1, so the
  // index is 2 - 1 + 0 = 1. Extras of other types are passed over.
  for (std::uint16_t i = 0; i < extras; ++i)
    if (types[i] == EXTRASAMPLE_ASSOCALPHA || types[i] == EXTRASAMPLE_UNASSALPHA)
      return AlphaSample{static_cast<std::uint16_t>(samples - extras + i), types[i] == EXTRASAMPLE_ASSOCALPHA};
  return std::nullopt;
}

bool IsRgb(TIFF* tiff) {
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  return photometric == PHOTOMETRIC_RGB;
}

// The `bits`-bit sample at bit `offset` of `row` (most significant bit
// first, 16-bit samples in this machine's order, as libtiff decodes them),
// scaled to 8 bits as libtiff scales colours.
std::uint8_t SampleAt(const std::uint8_t* row, std::uint64_t offset, std::uint16_t bits) {
  if (bits == 8) return row[offset / 8];
  if (bits == 16) {
    std::uint16_t v = 0;
    // Copied bytewise, as the row's address need not be aligned for a 16-bit read.
    std::memcpy(&v, row + offset / 8, 2);
    // Rounds to the nearest: 128 gives 0, 129 gives 1 and 65535 gives 255.
    return static_cast<std::uint8_t>((v + 128u) / 257u);
  }
  std::uint32_t v = 0;
  // With 4 bits at offset 4, the byte 0xA7 yields its low half, 7; max is 15, and (7 * 255 + 7) /
  // 15 gives 119.
  for (std::uint16_t b = 0; b < bits; ++b, ++offset) v = v << 1 | ((row[offset / 8] >> (7 - offset % 8)) & 1u);
  const std::uint32_t max = (1u << bits) - 1;
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

}  // namespace

Alpha TiffAlpha::KindOf(TIFF* tiff) {
  const std::optional<AlphaSample> alpha = AlphaSampleOf(tiff);
  // libtiff premultiplies an RGB picture's unassociated alpha itself.
  if (!alpha || alpha->associated || IsRgb(tiff)) return Alpha::kPremultiplied;
  return Alpha::kStraight;
}

// Associated alpha of a picture that is not RGB is read here too, although KindOf calls its
// colours premultiplied.
std::optional<TiffAlpha> TiffAlpha::ReadApart(TIFF* tiff) {
  const std::optional<AlphaSample> alpha = AlphaSampleOf(tiff);
  if (!alpha || IsRgb(tiff)) return std::nullopt;
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 8, samples = 1, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  // Sizes 1 to 8 and 16 pass, the ones SampleAt is given; 12, for example, is refused.
  if (bits < 1 || bits > 16 || (bits > 8 && bits != 16)) RefuseDecoding("TIFF", "its alpha has samples of an odd size");
  const bool separate = planar == PLANARCONFIG_SEPARATE;
  // Where the alpha lies in a pixel's samples, and how many a pixel has in
  // the plane that holds it.
  const std::uint16_t perPixel = separate ? 1 : samples, sample = separate ? 0 : alpha->index;
  rtl::HeapBlock plane(std::size_t{width} * height);
  const bool tiled = TIFFIsTiled(tiff) != 0;
  std::uint32_t unitWidth = width, unitHeight = 0;
  if (tiled) {
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &unitWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unitHeight);
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unitHeight);
    // A file without the tag gets libtiff's default of 4294967295 rows, meaning one strip. Clamped
    // to a height of 100, it gives (100 + 99) / 100 = 1 strip below, where the raw value would
    // overflow the sum.
    unitHeight = std::clamp(unitHeight, 1u, std::max(height, 1u));
  }
  if (unitWidth == 0 || unitHeight == 0) RefuseDecoding("TIFF", "its alpha cannot be read");
  // Each row is padded to a whole byte: 5 pixels of two 1-bit samples are 10 bits, so 2 bytes.
  const std::uint64_t rowBytes = (std::uint64_t{unitWidth} * perPixel * bits + 7) / 8;
  const tmsize_t unitBytes = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
  // The copy loop steps through the unit by rowBytes, so a unit smaller than its rows need is
  // refused before it is allocated.
  if (unitBytes <= 0 || static_cast<std::uint64_t>(unitBytes) < rowBytes * unitHeight)
    RefuseDecoding("TIFF", "its alpha cannot be read");
  rtl::HeapBlock unit(static_cast<std::size_t>(unitBytes));
  // Rounded up to take in a partly filled edge tile: a width of 100 with tiles of 64 needs 2, and
  // the second supplies only 36 columns.
  const std::uint32_t across = tiled ? (width + unitWidth - 1) / unitWidth : 1;
  const std::uint32_t down = (height + unitHeight - 1) / unitHeight;
  for (std::uint32_t uy = 0; uy < down; ++uy) {
    for (std::uint32_t ux = 0; ux < across; ++ux) {
      const std::uint32_t x0 = ux * unitWidth, y0 = uy * unitHeight;
      // With separate planes the alpha has strips or tiles of its own, chosen by its sample index;
      // otherwise plane 0 holds all the samples together.
      const tmsize_t got =
          tiled ? TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x0, y0, 0, separate ? alpha->index : 0), unit.Data(),
                                      unitBytes)
                : TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y0, separate ? alpha->index : 0), unit.Data(),
                                       unitBytes);
      if (got < 0) RefuseDecoding("TIFF", "its alpha cannot be read");
      const std::uint32_t rows = std::min(unitHeight, height - y0), cols = std::min(unitWidth, width - x0);
      // A last strip holds only its own rows.
      if (static_cast<std::uint64_t>(got) < rowBytes * rows) RefuseDecoding("TIFF", "its alpha is cut short");
      for (std::uint32_t r = 0; r < rows; ++r) {
        // The stride is the unit's full width even in an edge tile, of which only `cols` pixels
        // are kept.
        const std::uint8_t* row = unit.Data() + rowBytes * r;
        std::uint8_t* to = plane.Data() + std::size_t{y0 + r} * width + x0;
        // For 8-bit grey with alpha, pixel 3 lies at bit (3 * 2 + 1) * 8 = 56, which is byte 7.
        for (std::uint32_t c = 0; c < cols; ++c)
          to[c] = SampleAt(row, (std::uint64_t{c} * perPixel + sample) * bits, bits);
      }
    }
  }
  return TiffAlpha(std::move(plane), width);
}

// `raster` starts at stored row `first`, so the plane is indexed by first + r and the raster by r
// alone. The rows asked for must lie within the picture's height.
void TiffAlpha::Put(std::uint8_t* raster, std::uint32_t first, std::uint32_t rows) const {
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::uint8_t* alpha = plane_.Data() + std::size_t{first + r} * width_;
    std::uint8_t* px = raster + std::size_t{r} * width_ * 4;
    for (std::uint32_t x = 0; x < width_; ++x) px[std::size_t{x} * 4 + 3] = alpha[x];
  }
}

}  // namespace conversion::codecs
