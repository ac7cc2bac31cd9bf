// SPDX-License-Identifier: MIT
// Dithering for 5-6-5, measured: on a smooth grey ramp, every 8 x 8 block's
// mean, with the levels read back as 8 bits, stays within one level of the
// source's, where truncation falls up to 7 short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/Dither.h"
#include "formats/RAW.h"
#include "formats/RowStages.h"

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

// Every format with fewer levels than 8 bits, through its stages and back
// from its bytes (the levels read back as 8 bits by bit replication, as the
// dithering aims): the worst 8 x 8 block's mean error on the ramp, by the
// fewest bits a channel keeps. 5-6-5 is 0.125 ordered and 0.375 diffused
// (as it was before the other formats); a 1-bit format ordered stays
// within 1.5 (the 64 thresholds' step is 4), diffused 11 (its errors
// reach past a block).
TEST(Dither, EveryFormatKeepsTheRampsBlockMeans) {
  const struct {
    unsigned bits;
    double none, ordered, diffusion;  // truncation at least; the dithers at most
  } bounds[] = {{6, 3.0, 0.125, 0.375}, {5, 6.0, 0.125, 0.375}, {4, 14.0, 0.16, 0.71},
                {3, 30.0, 0.6, 2.0},    {2, 60.0, 1.16, 4.0},   {1, 120.0, 1.5, 11.0}};
  constexpr std::int32_t kWidth = 1024, kHeight = 64;
  for (const formats::PixelFormat& f : formats::kPixelFormats) {
    const unsigned grey = f.BitsOf('y');
    const unsigned bits[3] = {grey > 0 ? grey : f.BitsOf('r'), grey > 0 ? grey : f.BitsOf('g'),
                              grey > 0 ? grey : f.BitsOf('b')};
    if (bits[0] == 0 || std::min({bits[0], bits[1], bits[2]}) >= 8) continue;  // nothing to dither
    SCOPED_TRACE(f.name);
    const unsigned fewest = std::min({bits[0], bits[1], bits[2]});
    const auto* bound =
        std::find_if(std::begin(bounds), std::end(bounds), [&](const auto& b) { return b.bits == fewest; });
    ASSERT_NE(bound, std::end(bounds));
    for (const Dither method : {Dither::kNone, Dither::kOrdered, Dither::kDiffusion}) {
      const formats::RowPacking packing{formats::RowPacking::Kind::kRAW, f.layout};
      formats::RowStages stages(kWidth, formats::RowAlpha::kNone, 0, method, packing);
      std::vector<std::uint8_t> bytes(f.RowBytes(kWidth) * kHeight);
      std::vector<formats::RgbaPixel> row(kWidth);
      for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x)
          row[static_cast<std::size_t>(x)] = formats::MakeColor(x / 4, x / 4, x / 4);
        stages.Run(y, row.data(), bytes.data() + f.RowBytes(kWidth) * static_cast<std::size_t>(y));
      }
      if (f.Paged()) formats::detail::PackPages(bytes.data(), kWidth, kHeight);  // as the sinks do
      if (f.Planar()) {
        // Each row's colour words, then its alpha: the words into one plane.
        std::vector<std::uint8_t> planes(bytes.size());
        for (std::size_t y = 0; y < kHeight; ++y) {
          const std::uint8_t* packedRow = bytes.data() + 3 * kWidth * y;
          std::copy_n(packedRow, 2 * kWidth, planes.data() + 2 * kWidth * y);
          std::copy_n(packedRow + 2 * kWidth, kWidth, planes.data() + 2 * kWidth * kHeight + kWidth * y);
        }
        bytes = planes;
      }
      formats::ColorSurface back(kWidth, kHeight);
      formats::DrawRAW(bytes.data(), bytes.size(), kWidth, kHeight, back, f.layout);
      double worst = 0;
      for (std::int32_t by = 0; by < kHeight; by += 8)
        for (std::int32_t bx = 0; bx < kWidth; bx += 8)
          for (int c = 0; c < 3; ++c) {
            double want = 0, got = 0;
            for (std::int32_t y = by; y < by + 8; ++y)
              for (std::int32_t x = bx; x < bx + 8; ++x) {
                want += x / 4;
                const unsigned v = (back.Pixel(x, y) >> (8 * c)) & 0xFF;
                got += formats::LevelValue(v >> (8 - bits[c]), bits[c]);
              }
            worst = std::max(worst, std::abs(want - got) / 64);
          }
      const double limit = method == Dither::kNone      ? bound->none
                           : method == Dither::kOrdered ? bound->ordered
                                                        : bound->diffusion;
      EXPECT_TRUE(method == Dither::kNone ? worst >= limit : worst <= limit)
          << static_cast<int>(method) << ": " << worst << " against " << limit;
    }
  }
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
