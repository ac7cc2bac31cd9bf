// SPDX-License-Identifier: MIT
// The BMP reader against the public BMP test suite: good files decode to their
// reference pictures, questionable ones decode to theirs or are refused, bad
// ones are refused or decode without reading outside the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/BMPProbe.h"
#include "formats/BMPReader.h"
#include "formats/FileSurfaces.h"
#include "formats/PictureErrors.h"
#include "formats/Rgb565.h"
#include "tests/TempDir.h"
#include "tests/formats/BMPFaultPrinter.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = PIX_BMPSUITE_DIR;

enum class Outcome { kDecodes, kInvalid, kShort };

struct Case {
  const char* file;
  Outcome outcome;
  const char* reference;      // for kDecodes; nullptr: any picture of the probed size
  int tolerance;              // largest channel difference the reference's rounding allows
  std::optional<F> reason{};  // for a refusal: the check that refuses it
};

// The largest channel difference from the reference, or nullopt when the
// sizes differ.
std::optional<int> Difference(const formats::ColorSurface& s, const QImage& ref) {
  if (ref.width() != s.Width() || ref.height() != s.Height()) return std::nullopt;
  int worst = 0;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const QRgb r = ref.pixel(x, y);
      const formats::ColorValue c = s.Pixel(x, y);
      if (qAlpha(r) == 0) continue;  // a transparent reference pixel has no colour to compare
      worst = std::max({worst, std::abs(qRed(r) - static_cast<int>(formats::RedOf(c))),
                        std::abs(qGreen(r) - static_cast<int>(formats::GreenOf(c))),
                        std::abs(qBlue(r) - static_cast<int>(formats::BlueOf(c)))});
    }
  return worst;
}

// A refusal must come from the check the table names, not from any later
// one that happens to refuse the same file.
void ExpectReason(const Case& c, F reason) {
  ASSERT_TRUE(c.reason.has_value()) << c.file << " refused by \"" << formats::BMPFaultText(reason)
                                    << "\", which the table does not name";
  EXPECT_EQ(reason, *c.reason) << c.file;
}

// The compact reading of a file that decodes holds the same pixels.
template <class S>
bool SamePixels(const formats::ColorSurface& s, const S& compact) {
  if (compact.Width() != s.Width() || compact.Height() != s.Height()) return false;
  for (std::int32_t y = 0; y < s.Height(); ++y)
    for (std::int32_t x = 0; x < s.Width(); ++x)
      if (compact.Pixel(x, y) != s.Pixel(x, y)) return false;
  return true;
}

// A reading for a RAW save holds what the save writes: the RAW word of
// each pixel.
bool SameWords(const formats::ColorSurface& s, const formats::SurfaceRgb& bytes) { return SamePixels(s, bytes); }
bool SameWords(const formats::ColorSurface& s, const formats::Surface565& words) {
  if (words.Width() != s.Width() || words.Height() != s.Height()) return false;
  for (std::int32_t y = 0; y < s.Height(); ++y)
    for (std::int32_t x = 0; x < s.Width(); ++x)
      if (words.Words(y)[x] != formats::EncodeRAW(s.Pixel(x, y))) return false;
  return true;
}

// A file read where its rows lie gives the same rows, decoded as the
// writers read them.
bool SameRows(const formats::ColorSurface& s, const formats::BMPFileSurface& rows) {
  if (rows.Width() != s.Width() || rows.Height() != s.Height() || !SamePixels(s, rows)) return false;
  std::vector<formats::ColorValue> row(static_cast<std::size_t>(s.Width()));
  for (std::int32_t y = 0; y < s.Height(); ++y) {
    rows.ConvertSpan(y, 0, rows.Width(), row.data(), [](formats::ColorValue c) { return c; });
    if (!std::equal(row.begin(), row.end(), s.Row(y))) return false;
  }
  return true;
}

// A file the reader refuses is refused alike when read where it lies, or
// left to the decoder (a palette index outside the palette).
template <class Refusal>
void ExpectNotInFile(const Case& c, const std::vector<std::uint8_t>& bytes) {
  try {
    if (formats::BMPFileSurface::Over(bytes.data(), bytes.size())) ADD_FAILURE() << c.file << ": taken in the file";
  } catch (const Refusal&) {
  }
}

void Check(const Case& c) {
  const fs::path file = kSuite / c.file;
  if (!fs::exists(file)) {
    // CI has the suite: there a missing one must not pass as 91 skips.
    if (const char* ci = std::getenv("CI"); ci != nullptr && *ci != '\0')
      FAIL() << "BMP test suite not found at " << kSuite << " (CI is set, so it must be there)";
    GTEST_SKIP() << "BMP test suite not found: put its g/, q/, b/ and ref/ folders in " << kSuite
                 << " (or configure with -DPIX_BMPSUITE_DIR=...)";
  }
  const std::vector<std::uint8_t> bytes = ReadBytes(file.string());
  try {
    const formats::ColorSurface s = formats::ReadBMP(bytes.data(), bytes.size());
    ASSERT_EQ(c.outcome, Outcome::kDecodes) << c.file << " decoded but should be refused";
    const formats::PictureDims dims = formats::ProbeBMPSize(bytes.data(), bytes.size());
    EXPECT_EQ(dims, (formats::PictureDims{s.Width(), s.Height()})) << c.file << ": the probe disagrees";
    std::visit([&](const auto& compact) { EXPECT_TRUE(SamePixels(s, compact)) << c.file << ": compact differs"; },
               formats::ReadBMPAsRgbOrColours(bytes.data(), bytes.size()));
    std::visit([&](const auto& forRAW) { EXPECT_TRUE(SameWords(s, forRAW)) << c.file << ": read for RAW, differs"; },
               formats::ReadBMPAsRgbOrWords(bytes.data(), bytes.size()));
    if (const auto rows = formats::BMPFileSurface::Over(bytes.data(), bytes.size())) {
      EXPECT_TRUE(SameRows(s, *rows)) << c.file << ": read in the file, differs";
    }
    if (c.reference == nullptr) return;
    QImage ref(QString::fromStdString((kSuite / "ref" / c.reference).string()));
    ASSERT_FALSE(ref.isNull()) << c.reference;
    const std::optional<int> diff = Difference(s, ref.convertToFormat(QImage::Format_ARGB32));
    ASSERT_TRUE(diff.has_value()) << c.file << ": size differs from " << c.reference;
    EXPECT_LE(*diff, c.tolerance) << c.file << " against " << c.reference;
  } catch (const formats::InvalidGraphic& e) {
    EXPECT_THROW(formats::ReadBMPAsRgbOrColours(bytes.data(), bytes.size()), formats::InvalidGraphic) << c.file;
    EXPECT_THROW(formats::ReadBMPAsRgbOrWords(bytes.data(), bytes.size()), formats::InvalidGraphic) << c.file;
    ExpectNotInFile<formats::InvalidGraphic>(c, bytes);
    EXPECT_EQ(c.outcome, Outcome::kInvalid) << c.file << " refused as not valid: " << formats::BMPFaultText(e.Reason());
    ExpectReason(c, e.Reason());
  } catch (const formats::StreamReadError& e) {
    EXPECT_THROW(formats::ReadBMPAsRgbOrColours(bytes.data(), bytes.size()), formats::StreamReadError) << c.file;
    EXPECT_THROW(formats::ReadBMPAsRgbOrWords(bytes.data(), bytes.size()), formats::StreamReadError) << c.file;
    ExpectNotInFile<formats::StreamReadError>(c, bytes);
    EXPECT_EQ(c.outcome, Outcome::kShort) << c.file << " refused as cut short: " << formats::BMPFaultText(e.Reason());
    ExpectReason(c, e.Reason());
  }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

class BMPSuite : public ::testing::TestWithParam<Case> {};
TEST_P(BMPSuite, File) { Check(GetParam()); }

constexpr Outcome D = Outcome::kDecodes, I = Outcome::kInvalid, S = Outcome::kShort;

const Case kGood[] = {
    {"g/pal1.bmp", D, "pal1.png", 0},
    {"g/pal1wb.bmp", D, "pal1.png", 0},
    {"g/pal1bg.bmp", D, "pal1bg.png", 0},
    {"g/pal4.bmp", D, "pal4.png", 0},
    {"g/pal4gs.bmp", D, "pal4gs.png", 0},
    {"g/pal4rle.bmp", D, "pal4.png", 0},
    {"g/pal8.bmp", D, "pal8.png", 0},
    {"g/pal8-0.bmp", D, "pal8.png", 0},
    {"g/pal8gs.bmp", D, "pal8gs.png", 0},
    {"g/pal8rle.bmp", D, "pal8.png", 0},
    {"g/pal8w126.bmp", D, "pal8w126.png", 0},
    {"g/pal8w125.bmp", D, "pal8w125.png", 0},
    {"g/pal8w124.bmp", D, "pal8w124.png", 0},
    {"g/pal8topdown.bmp", D, "pal8.png", 0},
    {"g/pal8nonsquare.bmp", D, "pal8nonsquare-e.png", 0},
    {"g/pal8os2.bmp", D, "pal8.png", 0},
    {"g/pal8v4.bmp", D, "pal8.png", 0},
    {"g/pal8v5.bmp", D, "pal8.png", 0},
    {"g/rgb16.bmp", D, "rgb16.png", 0},
    {"g/rgb16bfdef.bmp", D, "rgb16.png", 0},
    {"g/rgb16-565.bmp", D, "rgb16-565.png", 0},
    {"g/rgb16-565pal.bmp", D, "rgb16-565.png", 0},
    {"g/rgb24.bmp", D, "rgb24.png", 0},
    {"g/rgb24pal.bmp", D, "rgb24.png", 0},
    {"g/rgb32.bmp", D, "rgb24.png", 0},
    {"g/rgb32bfdef.bmp", D, "rgb24.png", 0},
    {"g/rgb32bf.bmp", D, "rgb24.png", 0},
};

const Case kQuestionable[] = {
    {"q/pal1p1.bmp", D, "pal1p1.png", 0},
    {"q/pal2.bmp", D, "pal2.png", 0},
    {"q/pal2color.bmp", D, "pal2color.png", 0},
    {"q/pal4rletrns.bmp", D, "pal4rletrns-0.png", 0},
    {"q/pal4rlecut.bmp", D, "pal4rlecut-0.png", 0},
    {"q/pal8rletrns.bmp", D, "pal8rletrns-0.png", 0},
    {"q/pal8rlecut.bmp", D, "pal8rlecut-0.png", 0},
    {"q/pal8offs.bmp", D, "pal8.png", 0},
    {"q/pal8oversizepal.bmp", D, "pal8.png", 0},
    {"q/pal8os2-sz.bmp", D, "pal8.png", 0},
    {"q/pal8os2-hs.bmp", D, "pal8.png", 0},
    {"q/pal8os2sp.bmp", D, "pal8.png", 0},
    {"q/pal8os2v2.bmp", D, "pal8.png", 0},
    {"q/pal8os2v2-16.bmp", D, "pal8.png", 0},
    {"q/pal8os2v2-sz.bmp", D, "pal8.png", 0},
    {"q/pal8os2v2-40sz.bmp", D, "pal8.png", 0},
    {"q/rgb24rle24.bmp", D, "pal8.png", 0},
    {"q/pal1huffmsb.bmp", I, nullptr, 0, F::kCompressionNotRead},
    {"q/rgb16faketrns.bmp", D, "rgb16.png", 0},
    {"q/rgb16-231.bmp", D, "rgb16-231.png", 0},
    {"q/rgb16-3103.bmp", D, "rgb16-3103.png", 0},
    {"q/rgba16-4444.bmp", D, "rgba16-4444.png", 0},
    {"q/rgba16-5551.bmp", D, "rgba16-5551.png", 0},
    {"q/rgba16-1924.bmp", D, "rgba16-1924.png", 0},
    {"q/rgb24largepal.bmp", D, "rgb24.png", 0},
    {"q/rgb24prof.bmp", D, "rgb24.png", 0},
    {"q/rgb24prof2.bmp", D, nullptr, 0},
    {"q/rgb24lprof.bmp", D, "rgb24.png", 0},
    {"q/rgb24jpeg.bmp", I, nullptr, 0, F::kCompressionNotRead},
    {"q/rgb24png.bmp", I, nullptr, 0, F::kCompressionNotRead},
    {"q/rgb32h52.bmp", D, "rgb24.png", 0},
    {"q/rgb32-xbgr.bmp", D, "rgb24.png", 0},
    {"q/rgb32fakealpha.bmp", D, "rgb24.png", 0},
    {"q/rgb32-111110.bmp", D, "rgb24.png", 1},  // 11-bit values made from the 8-bit reference
    {"q/rgb32-7187.bmp", D, "rgb32-7187.png", 0},
    {"q/rgba32-1.bmp", D, "rgba32.png", 0},
    {"q/rgba32-2.bmp", D, "rgba32.png", 0},
    {"q/rgba32-1010102.bmp", D, "rgba32-1010102.png", 0},
    {"q/rgba32-81284.bmp", D, "rgba32-81284.png", 0},
    {"q/rgba32-61754.bmp", D, "rgba32-61754.png", 0},
    {"q/rgba32abf.bmp", D, "rgba32.png", 0},
    {"q/rgba32h56.bmp", D, "rgba32.png", 0},
    {"q/rgba64.bmp", I, nullptr, 0, F::kBitCount},
    {"x/ba-bm.bmp", I, nullptr, 0, F::kSignature},
};

const Case kBad[] = {
    {"b/badbitcount.bmp", I, nullptr, 0, F::kBitCount},
    {"b/badbitssize.bmp", D, "pal1.png", 0},  // a field the reader does not use is wrong
    {"b/baddens1.bmp", D, "pal1.png", 0},     // a field the reader does not use is wrong
    {"b/baddens2.bmp", D, "pal1.png", 0},     // a field the reader does not use is wrong
    {"b/badfilesize.bmp", D, "pal1.png", 0},  // a field the reader does not use is wrong
    {"b/badheadersize.bmp", I, nullptr, 0, F::kHeaderSize},
    {"b/badpalettesize.bmp", I, nullptr, 0, F::kPaletteSize},
    {"b/badplanes.bmp", I, nullptr, 0, F::kPlanes},
    {"b/badrle4.bmp", I, nullptr, 0, F::kDeltaOutsidePicture},
    {"b/badrle4bis.bmp", I, nullptr, 0, F::kDeltaOutsidePicture},
    {"b/badrle4ter.bmp", I, nullptr, 0, F::kDeltaOutsidePicture},
    {"b/badrle.bmp", I, nullptr, 0, F::kDeltaOutsidePicture},
    {"b/badrlebis.bmp", I, nullptr, 0, F::kDeltaOutsidePicture},
    {"b/badrleter.bmp", I, nullptr, 0, F::kDeltaOutsidePicture},
    {"b/badwidth.bmp", I, nullptr, 0, F::kWidthOrHeight},
    {"b/pal8badindex.bmp", I, nullptr, 0, F::kIndexOutsidePalette},
    {"b/reallybig.bmp", I, nullptr, 0, F::kTooLarge},
    {"b/rgb16-880.bmp", D, "rgb16-880.png", 0},
    {"b/rletopdown.bmp", I, nullptr, 0, F::kTopDownRle},
    {"b/shortfile.bmp", S, nullptr, 0, F::kPixelDataCutShort},
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  std::string n = info.param.file;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Good, BMPSuite, ::testing::ValuesIn(kGood), Name);
INSTANTIATE_TEST_SUITE_P(Questionable, BMPSuite, ::testing::ValuesIn(kQuestionable), Name);
INSTANTIATE_TEST_SUITE_P(Bad, BMPSuite, ::testing::ValuesIn(kBad), Name);

}  // namespace
