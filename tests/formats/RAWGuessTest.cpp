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

// A picture as a panel's users draw them: gradients, a flat disc with an
// edge, a little noise as a camera leaves; opaque, but for a clear band at
// the top where `clearTop`.
std::vector<std::uint8_t> Picture(RAWLayout layout, std::int32_t width, std::int32_t height, bool clearTop = false) {
  const formats::PixelFormat& f = formats::FormatOf(layout);
  std::vector<std::uint32_t> words(f.RowBytes(static_cast<std::size_t>(width)) / 4 + 1);
  std::vector<std::uint8_t> bytes;
  std::vector<formats::ColorValue> row(static_cast<std::size_t>(width));
  std::uint32_t noise = 12345;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int grain = static_cast<int>((noise >> 16) % 7) - 3;
      const auto level = [grain](double v) { return static_cast<std::uint32_t>(std::clamp(v + grain, 0.0, 255.0)); };
      std::uint32_t r = level(128 + 100 * std::sin(x / 23.0 + y / 41.0));
      std::uint32_t g = level(128 + 90 * std::cos(y / 17.0 - x / 53.0));
      std::uint32_t b = level(128 + 80 * std::sin((x + y) / 31.0));
      const double dx = x - width / 2.0, dy = y - height / 2.0;
      if (dx * dx + dy * dy < 40.0 * 40.0) r = 200, g = 40, b = 60;
      const std::uint32_t a = clearTop && y < height / 4 ? 0 : 0xFF;
      row[static_cast<std::size_t>(x)] = (a << 24) | (b << 16) | (g << 8) | r;
    }
    formats::PackRow({formats::RowPacking::Kind::kRAW, layout}, row.data(), width,
                     reinterpret_cast<std::uint8_t*>(words.data()));
    const auto* packed = reinterpret_cast<const std::uint8_t*>(words.data());
    bytes.insert(bytes.end(), packed, packed + f.RowBytes(static_cast<std::size_t>(width)));
  }
  return bytes;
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
