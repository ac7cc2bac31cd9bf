// SPDX-License-Identifier: MIT
// The four word layouts, on colours whose words tell a swap of bytes from a
// swap of channels: pure red, green and blue, and a colour whose word has
// two different bytes and different red and blue fields.

#include "formats/RAWLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "formats/CArray.h"
#include "formats/ColorSurface.h"
#include "formats/Palette.h"
#include "formats/RAW.h"

namespace {

using formats::RAWLayout;

// Red 248, green 252, blue 248 at most: the values a 5-6-5 word gives back.
constexpr formats::ColorValue kRed = 0x0000F8, kGreen = 0x00FC00, kBlue = 0xF80000;
// Red field 1, green 3, blue 2: RGB word 0x0862, BGR word 0x1061.
constexpr formats::ColorValue kOdd = 0x100C08;

TEST(RAWLayout, EachLayoutsBytesWorkedOutByHand) {
  const struct {
    RAWLayout layout;
    const char* name;
    std::array<std::uint8_t, 8> bytes;  // red, green, blue, odd
  } cases[] = {
      {RAWLayout::kRGB565BE, "rgb565be", {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0x08, 0x62}},
      {RAWLayout::kRGB565LE, "rgb565le", {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x62, 0x08}},
      {RAWLayout::kBGR565BE, "bgr565be", {0x00, 0x1F, 0x07, 0xE0, 0xF8, 0x00, 0x10, 0x61}},
      {RAWLayout::kBGR565LE, "bgr565le", {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0x61, 0x10}},
  };
  formats::ColorSurface picture(4, 1);
  const formats::ColorValue colours[] = {kRed, kGreen, kBlue, kOdd};
  for (std::int32_t x = 0; x < 4; ++x) picture.SetPixel(x, 0, colours[x]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(formats::RAWLayoutName(c.layout), c.name);
    EXPECT_EQ(formats::RAWLayoutNamed(c.name), c.layout);
    const rtl::HeapBlock raw = formats::EncodeRAWBlock(4, 1, picture, c.layout);
    ASSERT_EQ(raw.Size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(raw.Data(), raw.Data() + 8),
              std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    formats::ColorSurface back(4, 1);
    formats::DrawRAW(c.bytes.data(), c.bytes.size(), 4, 1, back, c.layout);
    for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(back.Pixel(x, 0), colours[x]) << x;
  }
  // Every 5-6-5 format of the table has its bytes worked out here.
  for (const formats::PixelFormat& f : formats::kPixelFormats)
    EXPECT_TRUE(!f.Is565() || std::any_of(std::begin(cases), std::end(cases), [&f](const auto& c) {
      return c.layout == f.layout;
    })) << f.name;
  EXPECT_EQ(formats::RAWLayoutNamed("BGR565LE"), RAWLayout::kBGR565LE);
  EXPECT_EQ(formats::RAWLayoutNamed("rgb565"), std::nullopt);
  EXPECT_EQ(formats::RAWLayoutNamed("swap"), std::nullopt);
}

// The other formats on opaque pure red, green, blue and white, and on a
// half-transparent colour whose channels' levels differ (alpha 0x80, red
// 0x12, green 0x34, blue 0x56, cut to each channel's bits), as written and
// as read back (their levels' bits repeated through the byte, alpha too).
TEST(PixelFormats, TheOtherFormatsBytesWorkedOutByHand) {
  const formats::ColorValue colours[5] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x80563412};
  const struct {
    RAWLayout layout;
    std::vector<std::uint8_t> bytes;
    std::array<formats::ColorValue, 5> back;
  } cases[] = {
      // 0000 RRRR GGGG BBBB: the colour's levels 1, 3, 5.
      {RAWLayout::kRGB444BE,
       {0x0F, 0x00, 0x00, 0xF0, 0x00, 0x0F, 0x0F, 0xFF, 0x01, 0x35},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x553311}},
      {RAWLayout::kRGB444LE,
       {0x00, 0x0F, 0xF0, 0x00, 0x0F, 0x00, 0xFF, 0x0F, 0x35, 0x01},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x553311}},
      // 0 RRRRR GGGGG BBBBB: the colour's levels 2, 6, 10.
      {RAWLayout::kRGB555BE,
       {0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0x7F, 0xFF, 0x08, 0xCA},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x523110}},
      {RAWLayout::kRGB555LE,
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0xCA, 0x08},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x523110}},
      // AAAA RRRR GGGG BBBB: the colour's alpha 8.
      {RAWLayout::kARGB4444BE,
       {0xFF, 0x00, 0xF0, 0xF0, 0xF0, 0x0F, 0xFF, 0xFF, 0x81, 0x35},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x88553311}},
      {RAWLayout::kARGB4444LE,
       {0x00, 0xFF, 0xF0, 0xF0, 0x0F, 0xF0, 0xFF, 0xFF, 0x35, 0x81},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x88553311}},
      // A RRRRR GGGGG BBBBB: the colour's alpha 1 (0x80 has the top bit).
      {RAWLayout::kARGB1555BE,
       {0xFC, 0x00, 0x83, 0xE0, 0x80, 0x1F, 0xFF, 0xFF, 0x88, 0xCA},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF523110}},
      {RAWLayout::kARGB1555LE,
       {0x00, 0xFC, 0xE0, 0x83, 0x1F, 0x80, 0xFF, 0xFF, 0xCA, 0x88},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF523110}},
      // RRR GGG BB: the colour's levels 0, 1, 1 (green 0x24, blue 0x55 back).
      {RAWLayout::kRGB332, {0xE0, 0x1C, 0x03, 0xFF, 0x05}, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x552400}},
      // The luma: 77, 149, 29, 255 and (77 x 0x12 + 150 x 0x34 + 29 x 0x56 + 128) >> 8 = 46.
      {RAWLayout::kGrey8, {0x4D, 0x95, 0x1D, 0xFF, 0x2E}, {0x4D4D4D, 0x959595, 0x1D1D1D, 0xFFFFFF, 0x2E2E2E}},
      {RAWLayout::kRGB888,
       {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x563412}},
      {RAWLayout::kBGR888,
       {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x563412}},
      {RAWLayout::kBGRA8888,
       {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12, 0x80},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x80563412}},
      // The fourth byte 0xFF whatever the alpha.
      {RAWLayout::kBGRX8888,
       {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12, 0xFF},
       {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x563412}},
      {RAWLayout::kRGBA8888,
       {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x80},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x80563412}},
      // The rgb565le word, then alpha: the colour's word 0x11AA.
      {RAWLayout::kARGB8565,
       {0x00, 0xF8, 0xFF, 0xE0, 0x07, 0xFF, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x11, 0x80},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x80523410}},
      // The same words' plane, then the alpha plane.
      {RAWLayout::kRGB565A8,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0xAA, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0x80},
       {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0x80523410}},
      // Alpha alone, read back as black.
      {RAWLayout::kA8, {0xFF, 0xFF, 0xFF, 0xFF, 0x80}, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0x80000000}},
      // Several pixels a byte, the first in the high bits, the row's last
      // byte padded with 0 bits.
      {RAWLayout::kA4, {0xFF, 0xFF, 0x80}, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0x88000000}},
      {RAWLayout::kA2, {0xFF, 0x80}, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xAA000000}},
      {RAWLayout::kA1, {0xF8}, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
      // The lumas 77, 149, 29, 255 and 46 cut to 4 bits: 4, 9, 1, 15, 2.
      {RAWLayout::kGrey4, {0x49, 0x1F, 0x20}, {0x444444, 0x999999, 0x111111, 0xFFFFFF, 0x222222}},
      // ... to 2 bits: 1, 2, 0, 3, 0.
      {RAWLayout::kGrey2, {0x63, 0x00}, {0x555555, 0xAAAAAA, 0x000000, 0xFFFFFF, 0x000000}},
      // On where the luma is 128 or more: green and white.
      {RAWLayout::kMono, {0x50}, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
      {RAWLayout::kMonoLsb, {0x0A}, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
      // A page of one row: each byte a column, its bit 0 the row.
      {RAWLayout::kMonoPages, {0x00, 0x01, 0x00, 0x01, 0x00}, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
  };
  formats::ColorSurface picture(5, 1);
  for (std::int32_t x = 0; x < 5; ++x) picture.SetPixel(x, 0, colours[x]);
  for (const auto& c : cases) {
    SCOPED_TRACE(formats::RAWLayoutName(c.layout));
    const rtl::HeapBlock raw = formats::EncodeRAWBlock(5, 1, picture, c.layout);
    ASSERT_EQ(raw.Size(), c.bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(raw.Data(), raw.Data() + raw.Size()), c.bytes);
    formats::ColorSurface back(5, 1);
    formats::DrawRAW(c.bytes.data(), c.bytes.size(), 5, 1, back, c.layout);
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(back.Pixel(x, 0), c.back[static_cast<std::size_t>(x)]) << x;
  }
  // (The indexed formats' bytes come from their palettes: IndexedBytesWorkedOutByHand.)
  for (const formats::PixelFormat& f : formats::kPixelFormats)
    EXPECT_TRUE(f.Is565() || f.Indexed() ||
                std::any_of(std::begin(cases), std::end(cases), [&f](const auto& c) { return c.layout == f.layout; }))
        << f.name;
}

// The indexed formats: the same five colours (opaque red, green, blue,
// white and the half-transparent one), each once and in that order, are
// the palette's first entries (blue, green, red, alpha bytes), the rest 0;
// then the indices from the high bits. Pixels of one colour share its
// entry; more colours than the entries are not the picture's own.
TEST(PixelFormats, IndexedBytesWorkedOutByHand) {
  const std::uint8_t rgba[] = {0xFF, 0,    0,    0xFF, 0,    0xFF, 0, 0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0x12, 0x34, 0x56, 0x80, 0, 0xFF, 0, 0xFF, 0xFF, 0,    0,    0xFF};
  const std::vector<std::uint8_t> entries = {0, 0,    0xFF, 0xFF, 0,    0xFF, 0,    0xFF, 0xFF, 0,
                                             0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12, 0x80};
  std::vector<std::uint8_t> palette(4 * 16, 0xEE), indices(7);
  ASSERT_TRUE(formats::OwnColours(rgba, 7, 16, palette.data(), indices.data()));
  EXPECT_EQ(std::vector<std::uint8_t>(palette.begin(), palette.begin() + 20), entries);
  EXPECT_EQ(std::vector<std::uint8_t>(palette.begin() + 20, palette.end()), std::vector<std::uint8_t>(44, 0));
  EXPECT_EQ(indices, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 1, 0}));
  EXPECT_FALSE(formats::OwnColours(rgba, 7, 4, palette.data(), indices.data()));

  // A palette made elsewhere (a quantiser's) laid out the same way: entry
  // 2 is used first, entry 0 is its colour again, entry 3 is not used.
  std::vector<std::uint8_t> made = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 9, 9, 9, 9};
  std::vector<std::uint8_t> madeIndices = {2, 1, 0, 1, 2};
  formats::InFirstUseOrder(made.data(), 4, madeIndices.data(), madeIndices.size());
  EXPECT_EQ(made, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(madeIndices, (std::vector<std::uint8_t>{0, 1, 0, 1, 0}));

  // Rows of 7 indices packed from the high bits, the last byte padded with 0.
  const struct {
    unsigned bits;
    std::vector<std::uint8_t> in, packed;
  } rows[] = {
      {8, {0, 1, 2, 3, 4, 1, 0}, {0, 1, 2, 3, 4, 1, 0}},
      {4, {0, 1, 2, 3, 4, 1, 0}, {0x01, 0x23, 0x41, 0x00}},
      {2, {0, 1, 2, 3, 0, 1, 0}, {0x1B, 0x10}},
      {1, {1, 1, 0, 1, 1, 0, 1}, {0xDA}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bits);
    std::vector<std::uint8_t> packed(r.packed.size(), 0xEE);
    formats::PackIndices(r.in.data(), 7, r.bits, packed.data());
    EXPECT_EQ(packed, r.packed);
  }

  // Read back: each pixel its entry's colour and alpha.
  std::vector<std::uint8_t> file = palette;
  formats::OwnColours(rgba, 7, 16, file.data(), indices.data());
  file.resize(4 * 16 + 4);
  formats::PackIndices(indices.data(), 7, 4, file.data() + 4 * 16);
  formats::ColorSurface back(7, 1);
  formats::DrawRAW(file.data(), file.size(), 7, 1, back, RAWLayout::kI4);
  const formats::ColorValue want[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF,
                                      0x80563412, 0xFF00FF00, 0xFF0000FF};
  for (std::int32_t x = 0; x < 7; ++x) EXPECT_EQ(back.Pixel(x, 0), want[x]) << x;
  EXPECT_THROW(formats::DrawRAW(file.data(), file.size() - 1, 7, 1, back, RAWLayout::kI4), formats::PictureSizeError);
}

TEST(CArray, NamesFromFileStems) {
  const std::pair<const char*, const char*> cases[] = {
      {"logo", "logo"},
      {"splash-screen 2", "splash_screen_2"},
      {"2logo", "image_2logo"},
      {"int", "image_int"},
      {"_hidden", "hidden"},
      {"", "image"},
      {"\xC3\xA9t\xC3\xA9", "xc3a9txc3a9"},
      {"\xC3\xA9-logo", "xc3a9_logo"},
      {"uint8_t", "image_uint8_t"},
      // No two underscores together, none last (NAME__WIDTH is reserved in C++).
      {"logo-", "logo"},
      {"a--b", "a_b"},
      {"-", "image"},
      // <stdint.h>'s types and macros, and stems whose macros are its C23
      // widths (UINT8_WIDTH, SIZE_WIDTH).
      {"int16_t", "image_int16_t"},
      {"UINT8_MAX", "image_UINT8_MAX"},
      {"SIZE_MAX", "image_SIZE_MAX"},
      {"UINT8", "image_UINT8"},
      {"size", "image_size"},
      {"typeof", "image_typeof"},
      {"uint8s", "uint8s"},
      {"sizes", "sizes"},
  };
  for (const auto& [stem, name] : cases) {
    EXPECT_EQ(formats::ArrayNameFor(stem), name) << stem;
    EXPECT_TRUE(formats::IsArrayName(formats::ArrayNameFor(stem))) << stem;
  }
  for (const char* bad :
       {"", "1x", "_x", "a-b", "class", "static", "x y", "uint_fast32_t", "INTMAX_C", "wchar", "a__b", "logo_"})
    EXPECT_FALSE(formats::IsArrayName(bad)) << bad;
  // A stem as long as a file name may be still gives a name the header takes.
  EXPECT_TRUE(formats::IsArrayName(formats::ArrayNameFor(std::string(255, '7'))));
  EXPECT_TRUE(formats::IsArrayName(formats::ArrayNameFor(std::string(255, 'a'))));
  std::string mixed;
  for (int i = 0; i < 128; ++i) mixed += i % 2 == 0 ? "1" : "\xFF";
  EXPECT_TRUE(formats::IsArrayName(formats::ArrayNameFor(mixed)));
  EXPECT_TRUE(formats::IsArrayName(formats::ArrayNameFor(std::string(255, '\xE9'))));
}

}  // namespace
