// SPDX-License-Identifier: MIT
#include "formats/BMPWriter.h"

#include <gtest/gtest.h>

#include "formats/BMPProbe.h"
#include "formats/BMPReader.h"
#include "formats/RAW.h"
#include "tests/formats/Fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads a header field or a pixel at a byte offset. The tests use 2 for the file size, 18 for the
// width, 22 for the height and 54 for the first pixel.
std::uint32_t Field32(const Bytes& b, std::size_t at) { return formats::LoadLE32(b.data() + at); }

TEST(BMPWriter, HeaderFields) {
  // 78 is the 54 header bytes plus 3 x 2 pixels of 4 bytes each.
  const formats::BMPHeader h = formats::BuildBMPHeader(3, 2, 78);
  const Bytes expected = {'B', 'M', 78, 0, 0,    0,    0, 0, 0,    0,    54, 0, 0, 0,  // file header
                          40,  0,   0,  0, 3,    0,    0, 0, 2,    0,    0,  0, 1, 0, 32, 0, 0, 0, 0, 0,
                          0,   0,   0,  0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(h.begin(), h.end()), expected);
}

TEST(BMPWriter, OnePixelFile) {
  formats::ColorSurface s(1, 1);
  s.SetPixel(0, 0, 0x00332211);
  const Bytes b = Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(1, 1, s, f); });
  ASSERT_EQ(b.size(), 58u);
  EXPECT_EQ(Field32(b, 2), 58u);
  // A colour value keeps red in its low byte while the file stores blue first, so 0x00332211 lands
  // as 33 22 11 00.
  EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0x33, 0x22, 0x11, 0x00}));
}

TEST(BMPWriter, RowsBottomUpPixelsLeftToRight) {
  const formats::ColorSurface s = AsymmetricPicture();  // 3 x 2
  const Bytes b = Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(3, 2, s, f); });
  ASSERT_EQ(b.size(), 54u + 24u);
  // File row 0 is picture row 1; the top-left pixel starts the last file row.
  const std::uint32_t expected[] = {0x0000FF00, 0x00F8FCF8, 0x00302010, 0x00112233, 0x00FF0000, 0x000000FF};
  // Read as a little-endian word, a file pixel is 0x00RRGGBB, with red and blue swapped against a
  // colour value. The top-left pixel, 0x00112233, is at 54 + 4 * 3 = 66.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(Field32(b, 54 + 4 * i), expected[i]) << i;
}

TEST(BMPWriter, EmptyPictureIsTheHeaderAlone) {
  formats::ColorSurface s;
  // The height of 7 must survive in the header even though no row is written.
  const Bytes b = Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(0, 7, s, f); });
  ASSERT_EQ(b.size(), 54u);
  EXPECT_EQ(Field32(b, 2), 54u);
  EXPECT_EQ(Field32(b, 18), 0u);
  EXPECT_EQ(Field32(b, 22), 7u);
}

TEST(BMPWriter, BadSizesAreRefusedBeforeAnythingIsWritten) {
  formats::ColorSurface s(1, 1);
  // 23171 x 23171 pixels take 2147580964 bytes, just past INT32_MAX; a side of 23170 would still
  // fit.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{-1, 1}, {1, -1}, {23171, 23171}, {INT32_MAX, 1}};
  for (const auto& size : sizes) {
    const std::int32_t w = size.first, h = size.second;  // plain names: lambdas capture them
    EXPECT_TRUE(Written([&](rtl::ByteSink& f) {
                  // The throw is caught inside the callback, so Written still returns whatever
                  // reached the sink.
                  EXPECT_THROW(formats::SaveAsBMP(w, h, s, f), formats::PictureSizeError) << w << "x" << h;
                }).empty());
  }
}

TEST(Conversion, RAWToBMPAndBackIsByteForByte) {
  // 5 x 3: odd width, every word different.
  std::vector<std::uint8_t> raw(30);
  // 53 is odd, so the 30 bytes all differ modulo 256 and a swapped or shifted word shows.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 53 + 7);
  formats::ColorSurface drawn(5, 3);
  formats::DrawRAW(raw.data(), raw.size(), 5, 3, drawn);
  const Bytes bmp = Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(5, 3, drawn, f); });

  const formats::PictureDims dims = formats::ProbeBMPSize(bmp.data(), bmp.size());
  ASSERT_EQ(dims, (formats::PictureDims{5, 3}));
  const formats::ColorSurface loaded = formats::ReadBMP(bmp.data(), bmp.size());
  // Widening 5-6-5 levels to 8 bits and cutting them back must lose nothing.
  EXPECT_EQ(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(5, 3, loaded, f); }), Bytes(raw.begin(), raw.end()));
}

}  // namespace
