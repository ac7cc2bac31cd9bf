// SPDX-License-Identifier: MIT
#include "formats/Dither.h"

#include <algorithm>
#include <array>
#include <vector>

namespace formats {
namespace {

// The 8 x 8 Bayer matrix, thresholds 0 to 63.
constexpr std::array<std::array<unsigned, 8>, 8> kBayer{{{0, 32, 8, 40, 2, 34, 10, 42},
                                                         {48, 16, 56, 24, 50, 18, 58, 26},
                                                         {12, 44, 4, 36, 14, 46, 6, 38},
                                                         {60, 28, 52, 20, 62, 30, 54, 22},
                                                         {3, 35, 11, 43, 1, 33, 9, 41},
                                                         {51, 19, 59, 27, 49, 17, 57, 25},
                                                         {15, 47, 7, 39, 13, 45, 5, 37},
                                                         {63, 31, 55, 23, 61, 29, 53, 21}}};

// The highest level whose value is at most v (0 to 255).
unsigned LevelBelow(unsigned v, unsigned bits) {
  unsigned q = v >> (8 - bits);
  if (q > 0 && LevelValue(q, bits) > v) --q;
  return q;
}

// The 8-bit value that truncates to `level`.
unsigned Truncating(unsigned level, unsigned bits) { return level << (8 - bits); }

unsigned Channel(ColorValue c, int i) { return (c >> (8 * i)) & 0xFFu; }

ColorValue Compose(const unsigned (&v)[3]) { return MakeColor(v[0], v[1], v[2]); }

}  // namespace

// Errors in 16ths of a level, for this row and the next, one pixel of
// margin on each side.
void DiffuseRow(ColorValue* row, std::int32_t width, const DitherLevels& levels, std::vector<int>& here,
                std::vector<int>& next) {
  std::fill(next.begin(), next.end(), 0);
  for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
      unsigned out[3];
      for (int i = 0; i < 3; ++i) {
        const unsigned bits = levels.bits[i];
        const std::size_t at = 3 * (x + 1) + static_cast<std::size_t>(i);
        // Errors past black or white are not carried on: they cannot be
        // paid back.
        const int want16 = std::clamp(static_cast<int>(Channel(row[x], i)) * 16 + here[at], 0, 255 * 16);
        const int want = (want16 + 8) >> 4;
        unsigned q = LevelBelow(static_cast<unsigned>(want), bits);
        if (q + 1 < (1u << bits) &&
            2 * want16 >= 16 * static_cast<int>(LevelValue(q, bits) + LevelValue(q + 1, bits)))
          ++q;
        const int error = want16 - 16 * static_cast<int>(LevelValue(q, bits));
        here[at + 3] += error * 7 / 16;
        next[at - 3] += error * 3 / 16;
        next[at] += error * 5 / 16;
        next[at + 3] += error / 16;
        out[i] = Truncating(q, bits);
      }
      row[x] = Compose(out);
  }
}

void DitherRowOrdered(ColorValue* row, std::int32_t width, std::int32_t y, const DitherLevels& levels) {
  for (std::int32_t x = 0; x < width; ++x) {
    const unsigned t = kBayer[static_cast<std::size_t>(y & 7)][static_cast<std::size_t>(x & 7)];
    unsigned out[3];
    for (int i = 0; i < 3; ++i) {
      const unsigned bits = levels.bits[i], v = Channel(row[x], i);
      unsigned q = LevelBelow(v, bits);
      if (q + 1 < (1u << bits)) {
        const unsigned low = LevelValue(q, bits), step = LevelValue(q + 1, bits) - low;
        // Up a level where the distance above `low`, in 64ths of a step,
        // passes the threshold's middle.
        if (128 * (v - low) > (2 * t + 1) * step) ++q;
      }
      out[i] = Truncating(q, bits);
    }
    row[x] = Compose(out);
  }
}

std::optional<Dither> DitherNamed(const std::string& name) {
  if (name == "none") return Dither::kNone;
  if (name == "ordered") return Dither::kOrdered;
  if (name == "diffusion") return Dither::kDiffusion;
  return std::nullopt;
}

void DitherFor565(MemorySurface& picture, Dither method) {
  const auto width = static_cast<std::size_t>(picture.Width());
  std::vector<int> here(3 * (width + 2)), next(3 * (width + 2));
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    if (method == Dither::kOrdered) DitherRowOrdered(picture.Row(y), picture.Width(), y);
    if (method == Dither::kDiffusion) {
      DiffuseRow(picture.Row(y), picture.Width(), {}, here, next);
      std::swap(here, next);
    }
  }
}

}  // namespace formats
