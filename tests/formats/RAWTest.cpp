// SPDX-License-Identifier: MIT
#include "formats/RAW.h"

#include <gtest/gtest.h>

#include "formats/BMPWriter.h"
#include "formats/CArray.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"
#include "tests/formats/Fixtures.h"

namespace {

using formats::ColorSurface;
using formats::ColorValue;

// White comes back as 0x00F8FCF8, not 0x00FFFFFF: each field is shifted to the top of its byte and
// the low bits stay 0. For 0x07E0 the green field is 63, and 63 << 2 = 0xFC. Red lies in the low
// byte of a colour value, so 0xF800 gives 0x000000F8.
TEST(RAWPixels, DecodeExpandsByPlainShift) {
  struct Case {
    std::uint16_t word;
    ColorValue color;
  };
  const Case cases[] = {
      {0xFFFF, 0x00F8FCF8}, {0xF800, 0x000000F8}, {0x001F, 0x00F80000}, {0x07E0, 0x0000FC00}, {0x0000, 0}};
  for (const Case& c : cases) EXPECT_EQ(formats::DecodeRAW(c.word), c.color) << std::hex << c.word;
}

TEST(RAWPixels, EncodeTruncates) {
  // The largest channels that still cut to 0: 7 >> 3 for red and blue, 3 >> 2 for green. Rounding
  // to the nearest level would give 1 in each field.
  EXPECT_EQ(formats::EncodeRAW(0x00070307), 0x0000);
  EXPECT_EQ(formats::EncodeRAW(0x000000FF), 0xF800);
  EXPECT_EQ(formats::EncodeRAW(0x00FF0000), 0x001F);
  EXPECT_EQ(formats::EncodeRAW(0x0000FF00), 0x07E0);
  // The top byte of the colour has no place in a 5-6-5 word and must not disturb it.
  EXPECT_EQ(formats::EncodeRAW(0xFFFFFFFF), 0xFFFF);
}

TEST(RAWPixels, EveryWordSurvivesARoundTrip) {
  // The counter is wider than a word: a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (std::uint32_t w = 0; w <= 0xFFFF; ++w) {
    const auto word = static_cast<std::uint16_t>(w);
    ASSERT_EQ(formats::EncodeRAW(formats::DecodeRAW(word)), word) << w;
  }
}

TEST(RAWPicture, WritesRowsTopDownHighByteFirst) {
  ColorSurface s(2, 1);
  s.SetPixel(0, 0, 0x000000FF);
  s.SetPixel(1, 0, 0x00FF0000);
  // No layout is passed, so this also fixes the default one: red in the high bits, high byte
  // first. Red is 0xF800 and blue 0x001F.
  EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(2, 1, s, f); }),
            (std::vector<unsigned char>{0xF8, 0x00, 0x00, 0x1F}));
}

TEST(RAWPicture, DrawsEveryPixelAtItsOffset) {
  // 3 x 2, the words 0x0001 .. 0x0006 in file order.
  const std::vector<std::uint8_t> file = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0xAB};  // one extra byte
  // The fill is a value no decoded word equals, as its top byte is not 0, so a pixel left undrawn
  // shows.
  ColorSurface s(3, 2, 0xDEADBEEF);
  formats::DrawRAW(file.data(), file.size(), 3, 2, s);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(s.Pixel(x, y), formats::DecodeRAW(static_cast<std::uint16_t>(y * 3 + x + 1))) << x << "," << y;
}

TEST(RAWPicture, FileSurvivesDrawAndWrite) {
  std::vector<std::uint8_t> file(2 * 5 * 3);
  // The odd step keeps all 30 bytes different, so a moved or swapped byte changes the result.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 37 + 11);
  ColorSurface s(5, 3);
  formats::DrawRAW(file.data(), file.size(), 5, 3, s);
  EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(5, 3, s, f); }),
            std::vector<unsigned char>(file.begin(), file.end()));
}

// With either side 0 a picture needs 0 bytes, so a null block of length 0 is accepted, and the
// fill value 7 shows that the surface was left alone.
TEST(RAWPicture, EmptySizesDrawNothingAndWriteNothing) {
  ColorSurface s(2, 2, 7);
  formats::DrawRAW(nullptr, 0, 0, 5, s);
  formats::DrawRAW(nullptr, 0, 5, 0, s);
  EXPECT_EQ(s.Pixel(0, 0), 7u);
  EXPECT_TRUE(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(0, 3, s, f); }).empty());
}

TEST(RAWPicture, ShortBlockIsRefusedBeforeAnyPixel) {
  // One byte short of 2 * 3 * 2 = 12: five whole pixels are there, yet not even the first may be
  // drawn. A drawn one would read 0x00F8FCF8 instead of 7.
  const std::vector<std::uint8_t> file(11, 0xFF);
  ColorSurface s(3, 2, 7);
  try {
    formats::DrawRAW(file.data(), file.size(), 3, 2, s);
    FAIL() << "a short block was drawn";
  } catch (const formats::PictureSizeError& e) {
    EXPECT_EQ(e.Message(), "The file holds 11 bytes, but a 3 x 2 RAW picture needs 12 bytes");
  }
  EXPECT_EQ(s.Pixel(0, 0), 7u);
}

TEST(RAWPicture, BadSizesAreRefusedBeforeAnythingIsWritten) {
  const std::vector<std::uint8_t> file(16);
  ColorSurface s(2, 2);
  // 32768 x 32768 needs 2^31 bytes, one more than a signed 32-bit count holds. For 46341 x 46341
  // the pixel count alone, 2147488281, is already past that limit.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {
      {-1, 2}, {2, -1}, {32768, 32768}, {46341, 46341}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 1}};
  for (const auto& size : sizes) {
    const std::int32_t w = size.first, h = size.second;  // plain names: lambdas capture them
    EXPECT_THROW(formats::DrawRAW(file.data(), file.size(), w, h, s), formats::PictureSizeError) << w << "x" << h;
    // The exception is caught inside the lambda, so Written still returns the sink's bytes, and an
    // empty result means the refusal came before the first one.
    EXPECT_TRUE(Written([&](rtl::ByteSink& f) {
                  EXPECT_THROW(formats::SaveAsRAW(w, h, s, f), formats::PictureSizeError);
                }).empty());
  }
}

}  // namespace

// A RAW picture held as its words shows and saves exactly as one held as
// colour values: every word, every layout, both written formats, and the
// surface's edges.
TEST(RAWPicture, WordSurfaceHoldsAndSavesWhatColourValuesDo) {
  constexpr std::int32_t kWidth = 256, kHeight = 257;  // every word, and a row past them
  std::vector<std::uint8_t> file(2 * kWidth * kHeight);
  for (std::size_t i = 0; i < file.size() / 2; ++i) {
    const auto word = static_cast<std::uint16_t>(i * 40503u);  // odd: each word once in 65,536
    file[2 * i] = static_cast<std::uint8_t>(word >> 8);
    file[2 * i + 1] = static_cast<std::uint8_t>(word);
  }
  for (const formats::RAWLayout layout : {formats::RAWLayout::kRGB565BE, formats::RAWLayout::kRGB565LE,
                                          formats::RAWLayout::kBGR565BE, formats::RAWLayout::kBGR565LE}) {
    SCOPED_TRACE(static_cast<int>(layout));
    ColorSurface colours(kWidth, kHeight);
    formats::Surface565 words = formats::Surface565::ForEveryPixelSet(kWidth, kHeight);
    formats::DrawRAW(file.data(), file.size(), kWidth, kHeight, colours, layout);
    formats::DrawRAW(file.data(), file.size(), kWidth, kHeight, words, layout);
    // ASSERT ends the test at the first difference, where EXPECT could report up to 65,792 of them
    // for each layout.
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) ASSERT_EQ(words.Pixel(x, y), colours.Pixel(x, y)) << x << "," << y;
    // Saved in the layout it was drawn with, the picture must give back the file itself. The BMP
    // has no such source to compare with, so the colour surface's output serves.
    EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(kWidth, kHeight, words, f, layout); }),
              std::vector<unsigned char>(file.begin(), file.end()));
    EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(kWidth, kHeight, words, f); }),
              Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(kWidth, kHeight, colours, f); }));
  }
  // Pixel (1, 0) is neither set nor read here. The colour set comes from DecodeRAW, so holding it
  // as a word loses no bits.
  formats::Surface565 s = formats::Surface565::ForEveryPixelSet(2, 1);
  s.SetPixel(0, 0, formats::DecodeRAW(0x1234));
  s.SetPixel(2, 0, 0);  // outside: dropped
  s.SetPixel(-1, 0, 0);
  EXPECT_EQ(s.Pixel(0, 0), formats::DecodeRAW(0x1234));
  // A read outside gives all ones, which cannot be mistaken for a pixel: a decoded word has a top
  // byte of 0.
  EXPECT_EQ(s.Pixel(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(s.Pixel(0, -1), 0xFFFFFFFFu);
}

// A picture held as red, green and blue bytes saves exactly as one held as
// colour values, through the byte rows: RAW in every layout, a C header, a
// BMP; the surface's edges hold as on the others.
TEST(RAWPicture, ByteSurfaceSavesWhatColourValuesDo) {
  constexpr std::int32_t kWidth = 97, kHeight = 31;
  ColorSurface colours(kWidth, kHeight);
  formats::SurfaceRgb bytes = formats::SurfaceRgb::ForEveryPixelSet(formats::PictureSize::Checked(kWidth, kHeight));
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      // The product is taken unsigned, where overflow wraps by rule. The mask clears the top byte,
      // which three bytes a pixel cannot hold, and the odd multiplier keeps the 3,007 colours
      // distinct.
      const auto c =
          static_cast<formats::ColorValue>((static_cast<std::uint32_t>(y * kWidth + x) * 2654435761u) & 0xFFFFFFu);
      colours.SetPixel(x, y, c);
      bytes.SetPixel(x, y, c);
    }
  for (const formats::RAWLayout layout : {formats::RAWLayout::kRGB565BE, formats::RAWLayout::kRGB565LE,
                                          formats::RAWLayout::kBGR565BE, formats::RAWLayout::kBGR565LE}) {
    SCOPED_TRACE(static_cast<int>(layout));
    // The colour surface's output is the measure here: these colours use all 24 bits, so a RAW
    // file cannot give them back.
    EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(kWidth, kHeight, bytes, f, layout); }),
              Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(kWidth, kHeight, colours, f, layout); }));
  }
  EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(kWidth, kHeight, bytes, f); }),
            Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(kWidth, kHeight, colours, f); }));
  const formats::PictureSize size = formats::PictureSize::Checked(kWidth, kHeight);
  EXPECT_EQ(
      Written([&](rtl::ByteSink& f) { formats::SaveAsCArray(size, bytes, formats::kDefaultRAWLayout, "a", f); }),
      Written([&](rtl::ByteSink& f) { formats::SaveAsCArray(size, colours, formats::kDefaultRAWLayout, "a", f); }));
  // With rows stored one after another, an unchecked x of kWidth would land on the first pixel of
  // the next row, and y = -1 before the start of the pixels.
  bytes.SetPixel(kWidth, 0, 0);  // outside: dropped
  bytes.SetPixel(0, -1, 0);
  EXPECT_EQ(bytes.Pixel(kWidth, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bytes.Pixel(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bytes.Pixel(0, 0), colours.Pixel(0, 0));
}
