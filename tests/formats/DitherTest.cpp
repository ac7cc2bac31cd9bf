// SPDX-License-Identifier: MIT
// Dithering for 5-6-5, measured: on a smooth grey ramp, every 8 x 8 block's
// mean, with the levels read back as 8 bits, stays within one level of the
// source's, where truncation falls up to 7 short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/Dither.h"
#include "formats/RAW.h"

namespace {

using formats::Dither;

// A ramp from black to white over 1024 columns, each value 4 columns wide.
formats::ColorSurface Ramp() {
  formats::ColorSurface s(1024, 64);
  for (std::int32_t y = 0; y < s.Height(); ++y)
    for (std::int32_t x = 0; x < s.Width(); ++x) s.SetPixel(x, y, formats::MakeColor(x / 4, x / 4, x / 4));
  return s;
}

// The largest difference, over every 8 x 8 block and channel, between the
// source's mean and the mean of the 5-6-5 levels read back as 8 bits.
double WorstBlockError(Dither method) {
  const formats::ColorSurface source = Ramp();
  formats::ColorSurface dithered = Ramp();
  formats::DitherFor565(dithered, method);
  double worst = 0;
  for (std::int32_t by = 0; by < 64; by += 8)
    for (std::int32_t bx = 0; bx < 1024; bx += 8)
      for (int channel = 0; channel < 3; ++channel) {
        const unsigned bits = channel == 1 ? 6 : 5;
        double want = 0, got = 0;
        for (std::int32_t y = by; y < by + 8; ++y)
          for (std::int32_t x = bx; x < bx + 8; ++x) {
            want += (source.Pixel(x, y) >> (8 * channel)) & 0xFF;
            // What the RAW word holds: the value cut to `bits`.
            const unsigned level = ((dithered.Pixel(x, y) >> (8 * channel)) & 0xFF) >> (8 - bits);
            got += formats::LevelValue(level, bits);
          }
        worst = std::max(worst, std::abs(want - got) / 64);
      }
  return worst;
}

TEST(Dither, KeepsEveryBlocksMeanWithinOneLevel) {
  EXPECT_GT(WorstBlockError(Dither::kNone), 5.0);  // truncation, the window's bytes
  EXPECT_LE(WorstBlockError(Dither::kOrdered), 1.0);
  EXPECT_LE(WorstBlockError(Dither::kDiffusion), 1.0);
}

TEST(Dither, LeavesExactLevelsAndTheExtremesAlone) {
  for (const Dither method : {Dither::kOrdered, Dither::kDiffusion}) {
    formats::ColorSurface s(16, 16);
    for (std::int32_t y = 0; y < 16; ++y)
      for (std::int32_t x = 0; x < 16; ++x)
        s.SetPixel(x, y,
                   (x + y) % 3 == 0   ? formats::MakeColor(255, 255, 255)
                   : (x + y) % 3 == 1 ? 0
                                      : formats::MakeColor(formats::LevelValue(9, 5), formats::LevelValue(40, 6),
                                                           formats::LevelValue(30, 5)));
    formats::ColorSurface d(16, 16);
    for (std::int32_t y = 0; y < 16; ++y)
      for (std::int32_t x = 0; x < 16; ++x) d.SetPixel(x, y, s.Pixel(x, y));
    formats::DitherFor565(d, method);
    EXPECT_EQ(formats::EncodeRAWBlock(16, 16, d, formats::RAWLayout::kRGB565BE).Size(), 512u);
    const rtl::HeapBlock a = formats::EncodeRAWBlock(16, 16, s, formats::RAWLayout::kRGB565BE);
    const rtl::HeapBlock b = formats::EncodeRAWBlock(16, 16, d, formats::RAWLayout::kRGB565BE);
    EXPECT_EQ(std::memcmp(a.Data(), b.Data(), a.Size()), 0);
  }
}

// Diffusion shared by threads, each row a chunk behind the one above, in
// bands of any size: the same levels as row after row on one thread.
TEST(Dither, DiffusionOnThreadsIsTheSameAsOnOne) {
  constexpr std::int32_t kWidth = 1300, kHeight = 90;
  formats::ColorSurface noise(kWidth, kHeight);
  std::uint32_t seed = 12345;
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise.SetPixel(x, y, (seed >> 8) & 0xFFFFFFu);
    }
  const auto copy = [&noise] {
    formats::ColorSurface c(kWidth, kHeight);
    std::memcpy(c.Bits(), noise.Bits(), 4 * std::size_t{kWidth} * kHeight);
    return c;
  };
  formats::ColorSurface one = copy();
  formats::Ditherer alone(Dither::kDiffusion, kWidth);
  for (std::int32_t y = 0; y < kHeight; ++y) alone.Row(one.Row(y), y);
  for (const unsigned threads : {2u, 3u, 8u}) {
    for (const std::int32_t band : {1, 7, 32, kHeight}) {
      formats::ColorSurface shared = copy();
      formats::Ditherer ditherer(Dither::kDiffusion, kWidth, {}, threads);
      for (std::int32_t y = 0; y < kHeight; y += band)
        ditherer.Rows(shared.Row(y), kWidth, std::min(band, kHeight - y), y);
      EXPECT_EQ(std::memcmp(shared.Bits(), one.Bits(), 4 * std::size_t{kWidth} * kHeight), 0)
          << threads << " threads, bands of " << band;
    }
  }
}

}  // namespace
