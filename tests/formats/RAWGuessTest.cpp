// SPDX-License-Identifier: MIT
// Guessing a RAW file's size and format: a picture written in each format
// of whole bytes is found at its size and format (or one whose bytes read
// exactly alike, red and blue exchanged); noise, a file of one
// colour and a length no size fills get no guess; what a file's name says
// ranks first.

#include "formats/RAWGuess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/RAWLayout.h"
#include "formats/RowStages.h"

namespace {

using formats::RAWLayout;

// The bytes of a picture whose pixel (x, y) is `pixel(x, y)`, in `layout`.
template <class Pixel>
std::vector<std::uint8_t> Drawn(RAWLayout layout, std::int32_t width, std::int32_t height, Pixel pixel) {
  const formats::PixelFormat& f = formats::FormatOf(layout);
  std::vector<std::uint32_t> words(f.RowBytes(static_cast<std::size_t>(width)) / 4 + 1);
  std::vector<std::uint8_t> bytes;
  std::vector<formats::ColorValue> row(static_cast<std::size_t>(width));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = pixel(x, y);
    formats::PackRow({formats::RowPacking::Kind::kRAW, layout}, row.data(), width,
                     reinterpret_cast<std::uint8_t*>(words.data()));
    const auto* packed = reinterpret_cast<const std::uint8_t*>(words.data());
    bytes.insert(bytes.end(), packed, packed + f.RowBytes(static_cast<std::size_t>(width)));
  }
  return bytes;
}

formats::ColorValue Colour(double r, double g, double b, std::uint32_t a = 0xFF) {
  const auto level = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)); };
  return (a << 24) | (level(b) << 16) | (level(g) << 8) | level(r);
}

// A picture as a panel's users draw them: gradients, a flat disc with an
// edge, a little noise as a camera leaves; opaque, but for a clear band at
// the top where `clearTop`; `dither` moves each level by up to a step of
// `ditherBits` bits, in a 4 x 4 ordered pattern.
std::vector<std::uint8_t> Picture(RAWLayout layout, std::int32_t width, std::int32_t height, bool clearTop = false,
                                  int ditherBits = 0) {
  std::uint32_t noise = 12345;
  return Drawn(layout, width, height, [&](std::int32_t x, std::int32_t y) {
    noise = noise * 1103515245u + 12345u;
    static constexpr int kPattern[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double dither = ditherBits == 0 ? 0 : (kPattern[y % 4][x % 4] + 0.5) / 16 * (256 >> ditherBits);
    const double grain = static_cast<int>((noise >> 16) % 7) - 3 + dither;
    const double dx = x - width / 2.0, dy = y - height / 2.0;
    const std::uint32_t a = clearTop && y < height / 4 ? 0 : 0xFF;
    if (dx * dx + dy * dy < 40.0 * 40.0) return Colour(200 + dither, 40 + dither, 60 + dither, a);
    return Colour(128 + 100 * std::sin(x / 23.0 + y / 41.0) + grain, 128 + 90 * std::cos(y / 17.0 - x / 53.0) + grain,
                  128 + 80 * std::sin((x + y) / 31.0) + grain, a);
  });
}

// Lines of small figures, smooth at their edges, in `ink` on `paper`: a
// strip of the numbers a screen shows; where `inAlpha`, a sheet of glyphs
// whose shapes are in their alpha alone (ink wherever they cover a pixel,
// clear black elsewhere). Each figure is 3 x 5 dots of 1.5 pixels.
std::vector<std::uint8_t> Text(RAWLayout layout, std::int32_t width, std::int32_t height, formats::ColorValue ink,
                               formats::ColorValue paper, bool inAlpha = false) {
  constexpr int kCellWidth = 12, kCellHeight = 20, kSamples = 4;
  constexpr double kDot = 3;
  // The dots of 0 to 9, row by row from the top left.
  static constexpr std::uint16_t kFigures[10] = {31599, 29850, 29671, 31207, 18925, 31183, 31695, 9383, 31727, 31215};
  const int across = width / kCellWidth + 1;
  std::vector<std::uint16_t> figures(static_cast<std::size_t>(across * (height / kCellHeight + 1)));
  std::uint32_t state = 7;
  for (std::uint16_t& f : figures) f = kFigures[((state = state * 1103515245u + 12345u) >> 16) % 10];
  const auto on = [&](double x, double y) {
    const int cx = static_cast<int>(x) / kCellWidth, cy = static_cast<int>(y) / kCellHeight;
    const double dx = (x - cx * kCellWidth - 1.3) / kDot, dy = (y - cy * kCellHeight - 2.3) / kDot;
    if (dx < 0 || dy < 0 || dx >= 3 || dy >= 5) return false;
    const std::uint16_t figure =
        figures[static_cast<std::size_t>(cy) * static_cast<std::size_t>(across) + static_cast<std::size_t>(cx)];
    return ((figure >> (static_cast<int>(dy) * 3 + static_cast<int>(dx))) & 1u) != 0;
  };
  return Drawn(layout, width, height, [&](std::int32_t x, std::int32_t y) {
    int cover = 0;
    for (int sy = 0; sy < kSamples; ++sy)
      for (int sx = 0; sx < kSamples; ++sx) cover += on(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
    const double c = static_cast<double>(cover) / (kSamples * kSamples);
    if (inAlpha) return cover == 0 ? 0u : (ink & 0xFFFFFFu) | static_cast<std::uint32_t>(c * 255) << 24;
    const auto mix = [c](formats::ColorValue a, formats::ColorValue b, unsigned s) {
      return ((b >> s) & 0xFF) + c * (static_cast<double>((a >> s) & 0xFF) - static_cast<double>((b >> s) & 0xFF));
    };
    return Colour(mix(ink, paper, 0), mix(ink, paper, 8), mix(ink, paper, 16));
  });
}

formats::RAWGuess Guess(const std::vector<std::uint8_t>& bytes, const formats::NamedSize& named = {},
                        std::optional<RAWLayout> layout = std::nullopt) {
  return formats::GuessRAW(bytes, bytes.size(), named, layout);
}

TEST(RAWGuess, EachFormatOfWholeBytesFoundAtItsSize) {
  for (const formats::PixelFormat& f : formats::kPixelFormats) {
    // (An alpha-only format of a picture holds one or two levels in
    // rows that are alike at any width.)
    if (!formats::GuessableFormat(f) || f.layout == RAWLayout::kA8) continue;
    for (const bool clearTop : {false, true}) {
      if (clearTop && !f.HasAlpha()) continue;
      SCOPED_TRACE(std::string(f.name) + (clearTop ? ", a clear band at the top" : ""));
      const formats::RAWGuess guess = Guess(Picture(f.layout, 176, 220, clearTop));
      ASSERT_FALSE(guess.candidates.empty());
      const formats::SizeCandidate& first = guess.candidates.front();
      EXPECT_EQ(first.width, 176);
      EXPECT_EQ(first.height, 220);
      EXPECT_TRUE(first.layout == f.layout || std::ranges::count(guess.alike, f.layout) == 1)
          << "guessed " << formats::RAWLayoutName(first.layout);
      EXPECT_TRUE(guess.clear) << guess.doubt;
      EXPECT_LT(first.roughness, 0.5);
    }
  }
}

TEST(RAWGuess, RedAndBlueExchangedReadAsWellAndAreSaidToBe) {
  const formats::RAWGuess guess = Guess(Picture(RAWLayout::kBGR565BE, 128, 160));
  ASSERT_FALSE(guess.candidates.empty());
  EXPECT_EQ(guess.candidates.front().layout, RAWLayout::kRGB565BE);
  EXPECT_EQ(guess.alike, std::vector{RAWLayout::kBGR565BE});
  EXPECT_TRUE(guess.clear);
}

// A byte a pixel read from 16-bit pixels at twice their width can be as
// smooth (a plain ground reads so whatever the format), but its high and
// low bytes spread differently; a dithered picture of bytes, whose pattern
// alternates too, stays one (at twice its width: an ordered pattern's rows
// two apart are more alike than rows one apart).
TEST(RAWGuess, TwoBytesOfAPixelAreNotTakenForTwoPixels) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t width, height;       // 0: not checked
    std::optional<RAWLayout> layout;  // (amber on black reads as well with a 1-bit alpha)
  } cases[] = {
      {"blue figures on white in rgb565le", Text(RAWLayout::kRGB565LE, 230, 150, 0xB4771F, 0xFFFFFF), 230, 150,
       RAWLayout::kRGB565LE},
      {"amber figures on black in rgb565be", Text(RAWLayout::kRGB565BE, 230, 150, 0x00BFFF, 0), 230, 150, std::nullopt},
      {"a dithered picture in rgb332", Picture(RAWLayout::kRGB332, 230, 150, false, 3), 0, 0, RAWLayout::kRGB332},
  };
  for (const auto& c : cases) {
    const formats::RAWGuess guess = Guess(c.bytes);
    ASSERT_FALSE(guess.candidates.empty());
    const formats::SizeCandidate& first = guess.candidates.front();
    if (c.width != 0) {
      EXPECT_EQ(first.width, c.width) << c.what;
      EXPECT_EQ(first.height, c.height) << c.what;
    }
    if (c.layout) {
      EXPECT_TRUE(first.layout == *c.layout || std::ranges::count(guess.alike, *c.layout) == 1)
          << c.what << ": guessed " << formats::RAWLayoutName(first.layout);
    }
  }
}

// A glyph's alpha read as a colour channel and its ink's bits as alpha
// (argb4444 in the other byte order) reads as smoothly, and more opaque,
// but its neighbours then change in one channel alone, not in light.
TEST(RAWGuess, ShapesInTheAlphaAreNotReadAsAColour) {
  for (const RAWLayout layout : {RAWLayout::kARGB4444LE, RAWLayout::kARGB4444BE}) {
    const formats::RAWGuess guess = Guess(Text(layout, 230, 150, 0xFFFFFF, 0, true));
    ASSERT_FALSE(guess.candidates.empty());
    const formats::SizeCandidate& first = guess.candidates.front();
    EXPECT_EQ(first.width, 230);
    EXPECT_EQ(first.height, 150);
    EXPECT_EQ(first.layout, layout) << "guessed " << formats::RAWLayoutName(first.layout);
  }
}

TEST(RAWGuess, NoGuessWithoutAPicture) {
  std::vector<std::uint8_t> noise(std::size_t{240} * 320 * 2);
  std::uint32_t state = 1;
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* doubt;
  } cases[] = {
      {"noise", noise, "it reads as noise"},
      {"one colour", std::vector<std::uint8_t>(std::size_t{240} * 320 * 2, 0x5A),
       "its pixels are all alike, at any size"},
      {"a length no size fills", std::vector<std::uint8_t>(37, 1), "no size of at least 4 x 4"},
  };
  for (const auto& c : cases) {
    const formats::RAWGuess guess = Guess(c.bytes);
    EXPECT_FALSE(guess.clear) << c.what;
    EXPECT_NE(guess.doubt.find(c.doubt), std::string::npos) << c.what << ": " << guess.doubt;
  }
}

TEST(RAWGuess, WhatTheNameSaysRanksFirstWhereItFits) {
  const std::vector<std::uint8_t> bytes = Picture(RAWLayout::kRGB565LE, 176, 220);
  // A size the name gives first, even where another reads more smoothly;
  // and its format first among its formats.
  formats::RAWGuess guess = Guess(bytes, {220, 176, std::nullopt});
  EXPECT_EQ(guess.candidates.front().width, 220);
  EXPECT_TRUE(guess.candidates.front().named);
  guess = Guess(bytes, {220, 176, RAWLayout::kRGB565LE});
  EXPECT_EQ(guess.candidates.front().layout, RAWLayout::kRGB565LE);
  EXPECT_TRUE(guess.clear);
  guess = Guess(bytes, {0, 0, RAWLayout::kARGB4444BE});
  EXPECT_EQ(guess.candidates.front().layout, RAWLayout::kARGB4444BE);
  // One that does not fit is passed over.
  guess = Guess(bytes, {100, 100, std::nullopt});
  EXPECT_EQ(guess.candidates.front().width, 176);
  EXPECT_FALSE(guess.candidates.front().named);
  // Only the format asked for.
  guess = Guess(bytes, {}, RAWLayout::kRGB565BE);
  for (const formats::SizeCandidate& c : guess.candidates) EXPECT_EQ(c.layout, RAWLayout::kRGB565BE);
}

TEST(RAWGuess, SizeAndFormatInAName) {
  const struct {
    const char* name;
    std::int32_t width, height;
    std::optional<RAWLayout> layout;
  } cases[] = {
      {"logo_176x220.raw", 176, 220, std::nullopt},
      {"dir_8x8/screen-240X320-rgb565le.bin", 240, 320, RAWLayout::kRGB565LE},
      {"frame.argb1555be.raw", 0, 0, RAWLayout::kARGB1555BE},
      {"data8.raw", 0, 0, std::nullopt},  // "a8", but inside a word
      {"0x1234.raw", 0, 0, std::nullopt},
      {"big_123456x2.raw", 0, 0, std::nullopt},
      {"a_16x16_then_64x48.raw", 64, 48, std::nullopt},
  };
  for (const auto& c : cases) {
    const formats::NamedSize named = formats::SizeInName(c.name);
    EXPECT_EQ(named.width, c.width) << c.name;
    EXPECT_EQ(named.height, c.height) << c.name;
    EXPECT_EQ(named.layout, c.layout) << c.name;
  }
}

}  // namespace
