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

}  // namespace

Ditherer::Ditherer(Dither method, std::int32_t width, const DitherLevels& levels) : method_(method), width_(width) {
  if (method_ == Dither::kOrdered) {
    ordered_.resize(std::size_t{3} * 64 * 256);
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned bits = levels.bits[i];
      for (unsigned t = 0; t < 64; ++t) {
        for (unsigned v = 0; v < 256; ++v) {
          unsigned q = LevelBelow(v, bits);
          if (q + 1 < (1u << bits)) {
            const unsigned low = LevelValue(q, bits), step = LevelValue(q + 1, bits) - low;
            // Up a level where the distance above `low`, in 64ths of a
            // step, passes the threshold's middle.
            if (128 * (v - low) > (2 * t + 1) * step) ++q;
          }
          ordered_[(i * 64 + t) * 256 + v] = static_cast<std::uint8_t>(Truncating(q, bits));
        }
      }
    }
  }
  if (method_ == Dither::kDiffusion) {
    constexpr int kWanted = 255 * 16 + 1;
    picks_.resize(std::size_t{3} * kWanted);
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned bits = levels.bits[i];
      for (int want16 = 0; want16 < kWanted; ++want16) {
        const int want = (want16 + 8) >> 4;
        unsigned q = LevelBelow(static_cast<unsigned>(want), bits);
        if (q + 1 < (1u << bits) && 2 * want16 >= 16 * static_cast<int>(LevelValue(q, bits) + LevelValue(q + 1, bits)))
          ++q;
        picks_[i * kWanted + static_cast<unsigned>(want16)] = {static_cast<std::uint16_t>(16 * LevelValue(q, bits)),
                                                               static_cast<std::uint8_t>(Truncating(q, bits))};
      }
    }
    here_.assign(3 * static_cast<std::size_t>(width), 0);
    next_.assign(here_.size(), 0);
  }
}

void Ditherer::Row(ColorValue* row, std::int32_t y) {
  if (method_ == Dither::kOrdered) Ordered(row, y);
  if (method_ == Dither::kDiffusion) Diffused(row);
}

void Ditherer::Ordered(ColorValue* row, std::int32_t y) const {
  const std::uint8_t* table = ordered_.data();
  const auto& thresholds = kBayer[static_cast<std::size_t>(y & 7)];
  for (std::int32_t x = 0; x < width_; ++x) {
    const std::size_t t = thresholds[static_cast<std::size_t>(x & 7)];
    const ColorValue c = row[x];
    row[x] = MakeColor(table[t * 256 + (c & 0xFFu)], table[(64 + t) * 256 + ((c >> 8) & 0xFFu)],
                       table[(128 + t) * 256 + ((c >> 16) & 0xFFu)]);
  }
}

namespace {

// What one channel carries along a row: into the next pixel, and into the
// two pixels below this one's left and this one.
struct Carried {
  int right = 0;
  int belowLeft = 0;
  int below = 0;
};

}  // namespace

void Ditherer::Diffused(ColorValue* row) {
  constexpr std::size_t kWanted = 255 * 16 + 1;
  // here[x] and next[x]: the errors carried into pixel x of this row and
  // of the next. What a pixel carries right, and what it leaves to the
  // three pixels below, are kept in registers until they are whole, so
  // that no pixel waits for a store the one before made; the three
  // channels are written out, for the processor to run side by side.
  const int* here = here_.data();
  int* next = next_.data();
  const Pick* picks = picks_.data();
  const auto width = static_cast<std::size_t>(width_);
  Carried red, green, blue;
  const auto channel = [&](std::size_t x, std::size_t i, unsigned value, Carried& c) __attribute__((always_inline)) {
    // Errors past black or white are not carried on: they cannot be paid
    // back.
    const int want16 = std::clamp(static_cast<int>(value) * 16 + here[3 * x + i] + c.right, 0, 255 * 16);
    const Pick pick = picks[i * kWanted + static_cast<std::size_t>(want16)];
    const int error = want16 - static_cast<int>(pick.value16);
    c.right = error * 7 / 16;
    if (x > 0) next[3 * (x - 1) + i] = c.belowLeft + error * 3 / 16;
    c.belowLeft = c.below + error * 5 / 16;
    c.below = error / 16;
    return static_cast<std::uint32_t>(pick.truncating);
  };
  for (std::size_t x = 0; x < width; ++x) {
    const ColorValue c = row[x];
    const std::uint32_t r = channel(x, 0, c & 0xFFu, red);
    const std::uint32_t g = channel(x, 1, (c >> 8) & 0xFFu, green);
    const std::uint32_t b = channel(x, 2, (c >> 16) & 0xFFu, blue);
    row[x] = MakeColor(r, g, b);
  }
  if (width > 0) {
    next[3 * (width - 1)] = red.belowLeft;
    next[3 * (width - 1) + 1] = green.belowLeft;
    next[3 * (width - 1) + 2] = blue.belowLeft;
  }
  std::swap(here_, next_);
}

std::optional<Dither> DitherNamed(const std::string& name) {
  if (name == "none") return Dither::kNone;
  if (name == "ordered") return Dither::kOrdered;
  if (name == "diffusion") return Dither::kDiffusion;
  return std::nullopt;
}

void DitherFor565(ColorSurface& picture, Dither method) {
  Ditherer dither(method, picture.Width());
  for (std::int32_t y = 0; y < picture.Height(); ++y) dither.Row(picture.Row(y), y);
}

}  // namespace formats
