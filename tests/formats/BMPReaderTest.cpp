// SPDX-License-Identifier: MIT
// Hand-made files for what the public suite does not cover: the 32-bit files
// the converter writes, and every possible truncation of small files.

#include "formats/BMPReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "formats/BMPHeader.h"
#include "formats/BMPProbe.h"
#include "formats/BMPWriter.h"
#include "formats/PictureErrors.h"
#include "tests/formats/BMPFaultPrinter.h"
#include "tests/formats/BMPFixtures.h"
#include "tests/formats/Fixtures.h"

namespace {

// 4 x 2 RLE8 with a two-entry palette: a run, end of line, a delta that
// skips the top row's first pixel, a run, end of bitmap.
Bytes RunLength8() {
  const Bytes data = {4, 1, 0, 0, 0, 2, 1, 0, 3, 1, 0, 1};
  Bytes b = Headers(4, 2, 8, 1, 2, data.size());
  b[PaletteEntry(0)] = 0x10;      // entry 0: blue 0x10
  b[PaletteEntry(1) + 2] = 0xEE;  // entry 1: red 0xEE
  Append(b, data);
  return b;
}

// The check that refuses `file`, or nullopt when it decodes.
std::optional<F> RefusalOf(const Bytes& file) {
  try {
    formats::ReadBMP(file.data(), file.size());
  } catch (const formats::InvalidGraphic& e) {
    return e.Reason();
  } catch (const formats::StreamReadError& e) {
    return e.Reason();
  }
  return std::nullopt;
}

void ExpectPixels(const formats::ColorSurface& s, const std::vector<std::vector<formats::ColorValue>>& rows) {
  ASSERT_EQ(s.Height(), static_cast<std::int32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    ASSERT_EQ(s.Width(), static_cast<std::int32_t>(rows[y].size()));
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      EXPECT_EQ(s.Pixel(static_cast<int>(x), static_cast<int>(y)), rows[y][x]) << x << "," << y;
  }
}

TEST(BMPReader, ReadsTheFilesTheConverterWrites) {
  const formats::ColorSurface picture = AsymmetricPicture();
  const Bytes file = Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(3, 2, picture, f); });
  const formats::ColorSurface back = formats::ReadBMP(file.data(), file.size());
  ExpectPixels(back, {{0x00332211, 0x000000FF, 0x00FF0000}, {0x0000FF00, 0x00F8FCF8, 0x00102030}});
}

TEST(BMPReader, ReadsPaddedRowsInBothOrders) {
  for (bool topDown : {false, true}) {
    const Bytes file = TwentyFourBitBMP(topDown);
    const formats::ColorSurface s = formats::ReadBMP(file.data(), file.size());
    ExpectPixels(s, {{0x00112233, 0x000000FF, 0x00FF0000}, {0x0000FF00, 0x00F8FCF8, 0x00102030}});
    EXPECT_EQ(formats::ProbeBMPSize(file.data(), file.size()), (formats::PictureDims{3, 2})) << topDown;
  }
}

TEST(BMPReader, ReadsRunLengthData) {
  const Bytes file = RunLength8();
  const formats::ColorSurface s = formats::ReadBMP(file.data(), file.size());
  // The stream's first row is the picture's bottom row; the skipped pixel
  // takes palette entry 0.
  ExpectPixels(s, {{0x00100000, 0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE, 0xEE}});
}

// Sizes whose byte counts overflow 64 bits once multiplied out: refused
// before any block is taken (an undersized block was once filled past its end).
TEST(BMPReader, SizesBeyondAnyByteCountAreNotValid) {
  constexpr std::int32_t kMax = 2147483647;
  const struct {
    const char* what;
    Bytes file;
    std::int32_t width, height;
  } cases[] = {
      {"RLE8", RunLength8(), kMax, kMax},
      {"RLE8 top-down", RunLength8(), kMax, -kMax},
      {"24-bit", TwentyFourBitBMP(false), kMax, kMax},
      {"24-bit top-down", TwentyFourBitBMP(false), kMax, -kMax},
      {"RLE8 wide", RunLength8(), kMax, 2},
  };
  for (auto c : cases) {
    formats::StoreLE32(&c.file[formats::bmp::kWidth], static_cast<std::uint32_t>(c.width));
    formats::StoreLE32(&c.file[formats::bmp::kHeight], static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(RefusalOf(c.file), F::kTooLarge) << c.what;
  }
}

// RLE8 on a 3 x 2 picture with three palette entries, from the given stream.
Bytes RunLength8Of(const Bytes& data) {
  Bytes b = Headers(3, 2, 8, 1, 3, data.size());
  b[PaletteEntry(0)] = 0x10;      // entry 0: blue 0x10
  b[PaletteEntry(1) + 2] = 0xEE;  // entry 1: red 0xEE
  b[PaletteEntry(2) + 1] = 0x77;  // entry 2: green 0x77
  Append(b, data);
  return b;
}

// Writers that run each row out to its padded width (4 pixels for 3), and
// runs or absolute groups longer than the row: what lies past the row's end
// is dropped, and never reaches the next row.
TEST(BMPReader, RunLengthPixelsPastTheRowEndAreDropped) {
  constexpr formats::ColorValue B = 0x00100000, R = 0xEE, G = 0x7700;
  const struct {
    const char* what;
    Bytes stream;
    std::vector<std::vector<formats::ColorValue>> rows;  // top row first
  } cases[] = {
      {"runs to the padded width", {1, 1, 1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 1, 1, 0, 0, 0, 1}, {{G, R, R}, {R, G, R}}},
      {"a run longer than the row", {9, 2, 0, 0, 0, 1}, {{B, B, B}, {G, G, G}}},
      {"an absolute group longer than the row", {0, 5, 1, 2, 1, 2, 1, 0, 0, 0, 3, 1, 0, 1}, {{R, R, R}, {R, G, R}}},
  };
  for (const auto& c : cases) {
    const Bytes file = RunLength8Of(c.stream);
    SCOPED_TRACE(c.what);
    ExpectPixels(formats::ReadBMP(file.data(), file.size()), c.rows);
  }
  // A pixel past the last row is still not valid.
  const Bytes over = RunLength8Of({3, 1, 0, 0, 3, 1, 0, 0, 1, 1, 0, 1});
  EXPECT_EQ(RefusalOf(over), F::kRunPastLastRow);
}

TEST(BMPReader, IndexOutsideThePaletteIsNotValid) {
  Bytes file = RunLength8();
  file[PaletteEntry(2) + 1] = 2;  // the stream, after two entries: the first run now names entry 2
  EXPECT_EQ(RefusalOf(file), F::kIndexOutsidePalette);
}

// Every cut of a small file is refused by the check that should see it
// first, or, when only row padding is missing, decodes whole.
TEST(BMPReader, EveryTruncationThatCutsAPixelIsRefused) {
  const formats::ColorSurface picture = AsymmetricPicture();
  using Reasons = std::vector<std::pair<std::size_t, F>>;  // (cuts shorter than this, reason)
  struct Fixture {
    const char* what;
    Bytes file;
    std::size_t pixelsEnd;  // past the last pixel byte; only row padding follows
    Reasons reasons;
  };
  const Bytes ours = Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(3, 2, picture, f); });
  const Reasons plain = {{2, F::kSignature}, {54, F::kHeaderCutShort}, {SIZE_MAX, F::kPixelDataCutShort}};
  const Fixture fixtures[] = {
      {"32-bit", ours, ours.size(), plain},
      {"24-bit", TwentyFourBitBMP(false), 54 + 12 + 9, plain},
      {"RLE8",
       RunLength8(),
       RunLength8().size(),
       {{2, F::kSignature},
        {54, F::kHeaderCutShort},
        {62, F::kPixelDataOffset},
        {68, F::kStreamEndsBeforePicture},
        {70, F::kStreamCutShort},  // inside the delta's two bytes
        {SIZE_MAX, F::kStreamEndsBeforePicture}}},
  };
  for (const Fixture& f : fixtures) {
    const formats::ColorSurface whole = formats::ReadBMP(f.file.data(), f.file.size());
    for (std::size_t n = 0; n < f.file.size(); ++n) {
      const Bytes cut(f.file.begin(), f.file.begin() + static_cast<std::ptrdiff_t>(n));  // exactly n bytes
      const F expected =
          std::find_if(f.reasons.begin(), f.reasons.end(), [n](const auto& r) { return n < r.first; })->second;
      std::optional<F> reason;
      try {
        const formats::ColorSurface s = formats::ReadBMP(cut.data(), cut.size());
        EXPECT_GE(n, f.pixelsEnd) << f.what << " cut to " << n << " bytes was decoded";
        for (std::int32_t y = 0; y < whole.Height(); ++y)
          for (std::int32_t x = 0; x < whole.Width(); ++x) EXPECT_EQ(s.Pixel(x, y), whole.Pixel(x, y));
        continue;
      } catch (const formats::InvalidGraphic& e) {
        reason = e.Reason();
      } catch (const formats::StreamReadError& e) {
        reason = e.Reason();
      }
      EXPECT_LT(n, f.pixelsEnd) << f.what;
      EXPECT_EQ(reason, expected) << f.what << " cut to " << n << " bytes";
    }
  }
}

}  // namespace
