// SPDX-License-Identifier: MIT
#include "formats/Dither.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "rtl/Worker.h"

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

Ditherer::Ditherer(Dither method, std::int32_t width, const DitherLevels& levels, unsigned threads)
    : method_(method), width_(width), threads_(std::max(1u, threads)) {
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
    constexpr int kTop = 255 * 16;
    struct Level {
      int value16;
      unsigned truncating;
    };
    std::vector<Level> nearest(std::size_t{3} * (kTop + 1));
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned bits = levels.bits[i];
      for (int want16 = 0; want16 <= kTop; ++want16) {
        const int want = (want16 + 8) >> 4;
        unsigned q = LevelBelow(static_cast<unsigned>(want), bits);
        if (q + 1 < (1u << bits) && 2 * want16 >= 16 * static_cast<int>(LevelValue(q, bits) + LevelValue(q + 1, bits)))
          ++q;
        const Level level{16 * static_cast<int>(LevelValue(q, bits)), Truncating(q, bits)};
        nearest[i * (kTop + 1) + static_cast<unsigned>(want16)] = level;
        margin_ = std::max(margin_, std::abs(want16 - level.value16));
      }
    }
    // The shares carried into a pixel are of three errors above (3, 5 and
    // 1 sixteenths) and one before it (7): at most the largest error.
    span_ = std::size_t{kTop} + 1 + 2 * static_cast<std::size_t>(margin_);
    picks_.resize(3 * span_);
    rights_.resize(3 * span_);
    for (unsigned i = 0; i < 3; ++i) {
      for (std::size_t k = 0; k < span_; ++k) {
        const int want16 = std::clamp(static_cast<int>(k) - margin_, 0, kTop);
        const Level level = nearest[i * (kTop + 1) + static_cast<unsigned>(want16)];
        const int error = want16 - level.value16;
        picks_[i * span_ + k] = {static_cast<std::int16_t>(error * 3 / 16), static_cast<std::int16_t>(error * 5 / 16),
                                 static_cast<std::int8_t>(error / 16), static_cast<std::uint8_t>(level.truncating)};
        rights_[i * span_ + k] = static_cast<std::int16_t>(error * 7 / 16);
      }
    }
    for (std::vector<int>& errors : errors_) errors.assign(static_cast<std::size_t>(std::max(width, 0)), 0);
  }
}

void Ditherer::Row(ColorValue* row, std::int32_t y) {
  if (method_ == Dither::kOrdered) Ordered(row, y);
  if (method_ == Dither::kDiffusion) Diffused(row, static_cast<std::size_t>(width_), 1, 1);
}

void Ditherer::Rows(ColorValue* rows, std::size_t stride, std::int32_t count, std::int32_t y) {
  if (method_ == Dither::kOrdered) {
    for (std::int32_t i = 0; i < count; ++i) Ordered(rows + static_cast<std::size_t>(i) * stride, y + i);
    return;
  }
  // A channel's errors never reach another's: the three are diffused on
  // threads of their own where there are threads to share, with nothing
  // to wait for but the end.
  if (method_ == Dither::kDiffusion) Diffused(rows, stride, count, threads_);
}

Ditherer::~Ditherer() = default;

void Ditherer::Diffused(ColorValue* rows, std::size_t stride, std::int32_t count, unsigned threads) {
  if (count <= 0 || width_ <= 0) return;
  const auto width = static_cast<std::size_t>(width_);
  const std::size_t pixels = width * static_cast<std::size_t>(count);
  levels_.resize(3 * pixels);
  const auto channel = [this, rows, stride, count, pixels](std::size_t i) {
    Channel(i, rows, stride, count, levels_.data() + i * pixels);
  };
  // (A worker that gets no thread runs its channel where it is given.)
  if (threads > 1)
    while (crew_.size() + 1 < std::min<std::size_t>(threads, 3)) crew_.push_back(std::make_unique<rtl::Worker>());
  // Channels from the last are the crew's; the rest are diffused here.
  const std::size_t shared = threads > 1 ? crew_.size() : 0;
  for (std::size_t k = 0; k < shared; ++k) crew_[k]->Post([&channel, k] { channel(2 - k); });
  for (std::size_t i = 0; i + shared < 3; ++i) channel(i);
  for (std::size_t k = 0; k < shared; ++k) crew_[k]->Wait();
  const std::uint8_t* reds = levels_.data();
  const std::uint8_t* greens = reds + pixels;
  const std::uint8_t* blues = greens + pixels;
  for (std::int32_t k = 0; k < count; ++k) {
    ColorValue* row = rows + static_cast<std::size_t>(k) * stride;
    const std::size_t at = static_cast<std::size_t>(k) * width;
    for (std::size_t x = 0; x < width; ++x)
      row[x] = MakeColor(reds[at + x], greens[at + x], blues[at + x]) | (row[x] & 0xFF000000u);
  }
}

void Ditherer::Channel(std::size_t i, const ColorValue* rows, std::size_t stride, std::int32_t count,
                       std::uint8_t* levels) {
  // errors[x]: the error carried into pixel x of this row, until the pixel
  // after it is done; then into pixel x of the row below. What a pixel
  // carries right, and what it leaves to the three pixels below, are kept
  // in registers until they are whole, so that a pixel waits on the one
  // before only for an add and the lookup of its share.
  const auto width = static_cast<std::size_t>(width_);
  int* const errors = errors_[i].data();
  const auto m = static_cast<std::size_t>(margin_);
  const Pick* const picks = picks_.data() + i * span_ + m;
  const std::int16_t* const rights = rights_.data() + i * span_ + m;
  for (std::int32_t k = 0; k < count; ++k) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(rows + static_cast<std::size_t>(k) * stride) + i;
    std::uint8_t* out = levels + static_cast<std::size_t>(k) * width;
    int right = 0, belowLeft = 0, below = 0;
    for (std::size_t x = 0; x < width; ++x) {
      // What the pixel wants, but for the share from the one before: the
      // one add the next pixel waits for is that share's.
      const std::ptrdiff_t wants = static_cast<std::ptrdiff_t>(in[4 * x]) * 16 + errors[x];
      const Pick pick = (picks + wants)[right];
      right = (rights + wants)[right];
      if (x > 0) errors[x - 1] = belowLeft + pick.belowLeft;
      belowLeft = below + pick.below;
      below =
          static_cast<int>(pick.belowRight);  // NOLINT(bugprone-signed-char-misuse): a signed share, not a character
      out[x] = pick.truncating;
    }
    errors[width - 1] = belowLeft;
  }
}

void Ditherer::Ordered(ColorValue* row, std::int32_t y) const {
  const std::uint8_t* table = ordered_.data();
  const auto& thresholds = kBayer[static_cast<std::size_t>(y & 7)];
  for (std::int32_t x = 0; x < width_; ++x) {
    const std::size_t t = thresholds[static_cast<std::size_t>(x & 7)];
    const ColorValue c = row[x];
    row[x] = MakeColor(table[t * 256 + (c & 0xFFu)], table[(64 + t) * 256 + ((c >> 8) & 0xFFu)],
                       table[(128 + t) * 256 + ((c >> 16) & 0xFFu)]) |
             (c & 0xFF000000u);  // alpha, for a format that keeps it
  }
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
