// SPDX-License-Identifier: MIT
// Each library decoder on small pictures made for it, whose pixels are
// known: the colours, the transparency laid over a background, the first
// frame of an animation, the EXIF turns of a JPEG, and the refusals of a
// file that is not what its name says, truncated, or claims a huge size.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "conversion/Open.h"
#include "conversion/codecs/LibraryPicture.h"
#include "conversion/codecs/RgbaCanvas.h"
#include "formats/PictureSize.h"
#include "rtl/Errors.h"
#include "tests/TempDir.h"
#include "tests/conversion/SameDecodings.h"

namespace {

using conversion::PictureType;
using formats::ColorValue;
using formats::MakeColor;

const std::string kFixtures = PIX_CODEC_FIXTURES_DIR;

std::vector<unsigned char> Fixture(const std::string& name) {
  std::vector<unsigned char> bytes = ReadBytes(kFixtures + "/" + name);
  if (bytes.empty()) ADD_FAILURE() << "no fixture " << name;
  return bytes;
}

std::vector<ColorValue> Pixels(const formats::ColorSurface& s) {
  std::vector<ColorValue> all;
  for (std::int32_t y = 0; y < s.Height(); ++y)
    for (std::int32_t x = 0; x < s.Width(); ++x) all.push_back(s.Pixel(x, y));
  return all;
}

// The picture as colour values; on the way, the same file decoded for a
// RAW save, whole and row by row, must give each pixel's RAW word, or be
// refused with the same message.
formats::ColorSurface Decode(PictureType type, const std::vector<unsigned char>& file, ColorValue background = 0) {
  Decodings d = DecodeEveryWay(type, file, background);
  if (d.refused) std::rethrow_exception(d.refused);
  return std::move(*d.colours);
}

int Distance(ColorValue a, ColorValue b) {
  return std::max({std::abs(int(formats::RedOf(a)) - int(formats::RedOf(b))),
                   std::abs(int(formats::GreenOf(a)) - int(formats::GreenOf(b))),
                   std::abs(int(formats::BlueOf(a)) - int(formats::BlueOf(b)))});
}

const ColorValue kRed = MakeColor(255, 0, 0), kGreen = MakeColor(0, 255, 0), kBlue = MakeColor(0, 0, 255),
                 kWhite = MakeColor(255, 255, 255), kBlack = 0;
ColorValue Grey(std::uint32_t v) { return MakeColor(v, v, v); }

// The small picture's first seven pixels; the eighth is red at alpha 128
// (0 in the GIF), or opaque red where the format has no alpha.
const std::vector<ColorValue> kSmall = {kRed, kGreen, kBlue, kWhite, kBlack, MakeColor(128, 64, 32), Grey(200)};

// 16 x 16 in four 8 x 8 quarters: red, green / blue, white.
std::vector<ColorValue> Quarters(ColorValue tl, ColorValue tr, ColorValue bl, ColorValue br, int w = 16, int h = 16) {
  std::vector<ColorValue> all;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) all.push_back(y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br));
  return all;
}

TEST(Decoders, GiveEachFormatsPixels) {
  const ColorValue halfRed = MakeColor(128, 0, 0);  // (255 * 128 + 127) / 255 over black
  std::vector<ColorValue> small = kSmall, smallOpaque = kSmall, smallClear = kSmall;
  small.push_back(halfRed);
  smallOpaque.push_back(kRed);
  smallClear.push_back(kBlack);
  const struct {
    const char* file;
    PictureType type;
    std::vector<ColorValue> pixels;
    int tolerance;  // lossy formats
  } cases[] = {
      {"small.png", PictureType::kPNG, small, 0},
      {"small.webp", PictureType::kWebP, small, 0},
      {"small.tif", PictureType::kTIFF, small, 0},
      {"small-palette.tif", PictureType::kTIFF, smallOpaque, 0},
      {"small-grey.tif",
       PictureType::kTIFF,
       {Grey(0), Grey(51), Grey(102), Grey(153), Grey(204), Grey(255), Grey(17), Grey(34)},
       0},
      {"small.gif", PictureType::kGIF, smallClear, 0},
      {"quads-animated.gif", PictureType::kGIF, Quarters(kRed, kGreen, kBlue, kWhite), 0},
      {"small.ppm", PictureType::kPNM, smallOpaque, 0},
      {"small-plain.ppm", PictureType::kPNM, smallOpaque, 0},
      {"small.pgm",
       PictureType::kPNM,
       {Grey(0), Grey(51), Grey(102), Grey(153), Grey(204), Grey(255), Grey(17), Grey(34)},
       0},
      {"small-16.pgm",
       PictureType::kPNM,
       {Grey(0), Grey(128), Grey(255), Grey(64), Grey(255), Grey(0), Grey(128), Grey(64)},
       0},
      {"small.pbm", PictureType::kPNM, {kBlack, kWhite, kBlack, kWhite, kWhite, kBlack, kWhite, kBlack}, 0},
      {"quads.jpg", PictureType::kJPEG, Quarters(kRed, kGreen, kBlue, kWhite), 3},
      {"quads-progressive.jpg", PictureType::kJPEG, Quarters(kRed, kGreen, kBlue, kWhite), 3},
      {"quads-arith.jpg", PictureType::kJPEG, Quarters(kRed, kGreen, kBlue, kWhite), 3},
      // Uncompressed 16 x 16 tiles, whose size is no multiple of 1 KiB.
      {"quads-tiled.tif", PictureType::kTIFF, Quarters(kRed, kGreen, kBlue, kWhite, 64, 48), 0},
      {"quads.webp", PictureType::kWebP, Quarters(kRed, kGreen, kBlue, kWhite), 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const formats::ColorSurface s = Decode(c.type, Fixture(c.file));
    const std::vector<ColorValue> got = Pixels(s);
    ASSERT_EQ(got.size(), c.pixels.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_LE(Distance(got[i], c.pixels[i]), c.tolerance) << "pixel " << i << ": " << std::hex << got[i];
  }
  // A grey JPEG gives grey pixels (the quarters' luma).
  for (const ColorValue c : Pixels(Decode(PictureType::kJPEG, Fixture("quads-grey.jpg"))))
    EXPECT_TRUE(formats::RedOf(c) == formats::GreenOf(c) && formats::GreenOf(c) == formats::BlueOf(c));
}

// Rounded to the nearest level, worked out by hand.
TEST(Decoders, LayTransparencyOverTheBackground) {
  using conversion::codecs::OverPremultiplied;
  using conversion::codecs::OverStraight;
  EXPECT_EQ(OverStraight(255, 128, 0), 128u);         // 32640 / 255 = 128
  EXPECT_EQ(OverStraight(0, 128, 255), 127u);         // 32385 / 255 = 127
  EXPECT_EQ(OverStraight(200, 100, 50), 109u);        // (20000 + 7750) / 255 = 108.8
  EXPECT_EQ(OverStraight(10, 1, 20), 20u);            // 19.96
  EXPECT_EQ(OverStraight(77, 0, 13), 13u);            // transparent: the background
  EXPECT_EQ(OverStraight(77, 255, 13), 77u);          // opaque: the pixel
  EXPECT_EQ(OverPremultiplied(128, 128, 255), 255u);  // 128 + 127
  EXPECT_EQ(OverPremultiplied(50, 100, 50), 80u);     // 50 + 30.4
  // The half-transparent red over white, from a straight and a
  // premultiplied file alike.
  const ColorValue white = MakeColor(255, 255, 255), pink = MakeColor(255, 127, 127);
  EXPECT_EQ(Pixels(Decode(PictureType::kPNG, Fixture("small.png"), white))[7], pink);
  EXPECT_EQ(Pixels(Decode(PictureType::kTIFF, Fixture("small.tif"), white))[7], pink);
  EXPECT_EQ(Pixels(Decode(PictureType::kGIF, Fixture("small.gif"), MakeColor(1, 2, 3)))[7], MakeColor(1, 2, 3));
}

// A TIFF one row high of `photometric` pixels, each its samples then its
// alpha (`extra`: associated with the colours or not, 0 for none), `bits`
// to a sample, in strips or in tiles, as libtiff writes it.
std::vector<unsigned char> AlphaTiff(std::uint16_t photometric, const std::vector<std::vector<std::uint16_t>>& pixels,
                                     std::uint16_t bits, std::uint16_t extra, bool tiled = false) {
  TempDir dir;
  const std::string path = dir / "a.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  const auto samples = static_cast<std::uint16_t>(pixels[0].size());
  const auto width = static_cast<std::uint32_t>(pixels.size());
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  if (extra != 0) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  std::vector<std::uint16_t> map(std::size_t{3} * 256, 0);
  if (photometric == PHOTOMETRIC_PALETTE) {
    map[1] = 0xFFFF;        // index 1: red
    map[512 + 2] = 0xFFFF;  // index 2: blue
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
  }
  std::vector<unsigned char> row;
  for (const auto& px : pixels)
    for (const std::uint16_t v : px) {
      if (bits == 16) {
        row.push_back(static_cast<unsigned char>(v));  // this machine's order, as libtiff takes samples
        row.push_back(static_cast<unsigned char>(v >> 8));
      } else {
        row.push_back(static_cast<unsigned char>(v));
      }
    }
  if (tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    row.resize(std::size_t{16} * 16 * samples * bits / 8, 0);
    EXPECT_NE(TIFFWriteTile(tiff, row.data(), 0, 0, 0, 0), -1);
  } else {
    EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), 0, 0), 1);
  }
  TIFFClose(tiff);
  return ReadBytes(path);
}

// Every kind of TIFF alpha is laid over the background as the file says:
// straight where the colours are as stored, premultiplied where the file
// says they are; for grey, palette and CMYK pictures as for RGB ones.
TEST(Decoders, LayEveryKindOfTiffAlphaOverTheBackground) {
  const ColorValue bg = MakeColor(10, 20, 30);
  // Over (10, 20, 30): a colour c at alpha 128 straight, and the same
  // premultiplied (c * 128 / 255 stored).
  const auto half = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    using conversion::codecs::OverStraight;
    return MakeColor(OverStraight(r, 128, 10), OverStraight(g, 128, 20), OverStraight(b, 128, 30));
  };
  const std::uint16_t un = EXTRASAMPLE_UNASSALPHA, as = EXTRASAMPLE_ASSOCALPHA;
  const struct {
    const char* what;
    std::vector<unsigned char> file;
    std::vector<ColorValue> shown;
  } cases[] = {
      {"grey",
       AlphaTiff(PHOTOMETRIC_MINISBLACK, {{200, 0}, {200, 255}, {200, 128}, {0, 0}}, 8, un),
       {bg, Grey(200), half(200, 200, 200), bg}},
      {"grey, tiled",
       AlphaTiff(PHOTOMETRIC_MINISBLACK, {{200, 0}, {200, 255}, {200, 128}, {0, 0}}, 8, un, true),
       {bg, Grey(200), half(200, 200, 200), bg}},
      {"grey, 16 bits",
       AlphaTiff(PHOTOMETRIC_MINISBLACK, {{51400, 0}, {51400, 65535}, {51400, 32896}, {0, 0}}, 16, un),
       {bg, Grey(200), half(200, 200, 200), bg}},
      {"grey, premultiplied",
       AlphaTiff(PHOTOMETRIC_MINISBLACK, {{0, 0}, {200, 255}, {100, 128}, {0, 0}}, 8, as),
       {bg, Grey(200), MakeColor(100 + 5, 100 + 10, 100 + 15), bg}},
      {"palette",
       AlphaTiff(PHOTOMETRIC_PALETTE, {{1, 0}, {1, 255}, {2, 128}, {2, 0}}, 8, un),
       {bg, kRed, half(0, 0, 255), bg}},
      {"CMYK",
       AlphaTiff(PHOTOMETRIC_SEPARATED, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 255}, {0, 0, 0, 0, 128}, {0, 0, 0, 255, 0}}, 8,
                 un),
       {bg, kWhite, half(255, 255, 255), bg}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pixels(Decode(PictureType::kTIFF, c.file, bg)), c.shown);
  }
  // A CIELab picture's white (L* = 100, of the D50 white point most files
  // name) is white, its black black.
  EXPECT_EQ(Pixels(Decode(PictureType::kTIFF, AlphaTiff(PHOTOMETRIC_CIELAB, {{255, 0, 0}, {0, 0, 0}}, 8, 0))),
            (std::vector<ColorValue>{kWhite, kBlack}));
}

// A JPEG with an EXIF block holding `orientation` after its start marker.
std::vector<unsigned char> WithOrientation(std::vector<unsigned char> jpeg, int orientation) {
  const std::vector<unsigned char> app1 = {
      0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0,
      0,    'I',  'I',  42,   0,   8,   0,   0,   0,  // little-endian TIFF, IFD at 8
      1,    0,                                        // one entry
      0x12, 0x01, 3,    0,    1,   0,   0,   0,   static_cast<unsigned char>(orientation),
      0,    0,    0,         // orientation, SHORT
      0,    0,    0,    0};  // no next IFD
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

// The red, green / blue, white quarters of a w x h picture as stored,
// shown as `orientation` turns them (EXIF's and TIFF's alike; 9 is none: as
// stored).
std::vector<ColorValue> TurnedQuarters(int orientation, int w, int h) {
  const ColorValue r = kRed, g = kGreen, b = kBlue, wh = kWhite;
  const bool sideways = orientation >= 5 && orientation <= 8;
  const int sw = sideways ? h : w, sh = sideways ? w : h;
  switch (orientation) {
    case 2:
      return Quarters(g, r, wh, b, sw, sh);
    case 3:
      return Quarters(wh, b, g, r, sw, sh);
    case 4:
      return Quarters(b, wh, r, g, sw, sh);
    case 5:
      return Quarters(r, b, g, wh, sw, sh);
    case 6:
      return Quarters(b, r, wh, g, sw, sh);
    case 7:
      return Quarters(wh, g, b, r, sw, sh);
    case 8:
      return Quarters(g, wh, r, b, sw, sh);
    default:
      return Quarters(r, g, b, wh, sw, sh);
  }
}

TEST(Decoders, TurnJpegsAsTheirExifSays) {
  for (int orientation = 1; orientation <= 9; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::vector<ColorValue> shown = TurnedQuarters(orientation, 16, 16);
    const std::vector<ColorValue> got =
        Pixels(Decode(PictureType::kJPEG, WithOrientation(Fixture("quads.jpg"), orientation)));
    ASSERT_EQ(got.size(), shown.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_LE(Distance(got[i], shown[i]), 3) << "pixel " << i;
  }
}

// `tiff` (little-endian, its Orientation tag present) with that tag set to
// `orientation`.
std::vector<unsigned char> WithTiffOrientation(std::vector<unsigned char> tiff, int orientation) {
  const std::size_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | static_cast<std::size_t>(tiff[7]) << 24;
  for (std::size_t e = ifd + 2; e + 12 <= tiff.size() && e < ifd + 2 + 12 * std::size_t{tiff[ifd]}; e += 12)
    if ((tiff[e] | tiff[e + 1] << 8) == 274) tiff[e + 8] = static_cast<unsigned char>(orientation);
  return tiff;
}

// A TIFF is shown as its Orientation tag says, turned as a JPEG's EXIF
// turns it: 5 to 8 swap the rows for the columns, on every road.
TEST(Decoders, TurnTiffsAsTheirTagSays) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const formats::ColorSurface shown =
        Decode(PictureType::kTIFF, WithTiffOrientation(Fixture("quads-tiled.tif"), orientation));
    EXPECT_EQ(shown.Width(), orientation >= 5 ? 48 : 64);
    EXPECT_EQ(Pixels(shown), TurnedQuarters(orientation, 64, 48));
  }
}

// A sideways turn swaps the width and the height.
TEST(Decoders, TurnSwapsTheSidesOfAWidePicture) {
  const std::vector<unsigned char> wide = Fixture("wide.jpg");  // 16 x 8: red | blue
  const formats::ColorSurface upright = Decode(PictureType::kJPEG, wide);
  EXPECT_EQ(upright.Width(), 16);
  EXPECT_EQ(upright.Height(), 8);
  const formats::ColorSurface turned = Decode(PictureType::kJPEG, WithOrientation(wide, 6));
  EXPECT_EQ(turned.Width(), 8);
  EXPECT_EQ(turned.Height(), 16);
  EXPECT_LE(Distance(turned.Pixel(0, 0), kRed), 3);  // the left half is now on top
  EXPECT_LE(Distance(turned.Pixel(7, 15), kBlue), 3);
}

// A cut file is refused, or, where only bytes after the pixels are cut,
// gives the whole file's picture: never a picture made up.
TEST(Decoders, RefuseTruncatedFilesOrGiveTheWholePicture) {
  const struct {
    const char* file;
    PictureType type;
  } cases[] = {
      {"small.png", PictureType::kPNG},
      {"quads.jpg", PictureType::kJPEG},
      {"quads-progressive.jpg", PictureType::kJPEG},
      {"small.gif", PictureType::kGIF},
      {"small.webp", PictureType::kWebP},
      {"small.tif", PictureType::kTIFF},
      {"small.ppm", PictureType::kPNM},
      {"small-16.pgm", PictureType::kPNM},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> whole = Fixture(c.file);
    for (const std::size_t keep : {std::size_t{1}, whole.size() / 2, whole.size() - 3}) {
      SCOPED_TRACE(std::string(c.file) + " cut to " + std::to_string(keep));
      const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
      try {
        EXPECT_EQ(Pixels(Decode(c.type, cut)), Pixels(Decode(c.type, whole)));
        EXPECT_GT(keep, whole.size() / 2);
      } catch (const rtl::Error&) {
      }
    }
  }
}

// The CRC-32 a PNG chunk ends with, of its type and data.
std::uint32_t ChunkChecksum(const unsigned char* begin, const unsigned char* end) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (; begin != end; ++begin) {
    crc ^= *begin;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// small.png claiming another size (and, with `interlaced`, Adam7
// interlacing), its header's checksum made anew so that the size is what is
// refused.
std::vector<unsigned char> PngClaiming(std::uint32_t width, std::uint32_t height, bool interlaced = false) {
  std::vector<unsigned char> png = Fixture("small.png");
  for (int k = 0; k < 4; ++k) {
    png[16 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(width >> (24 - 8 * k));
    png[20 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(height >> (24 - 8 * k));
  }
  png[28] = interlaced ? 1 : 0;
  const std::uint32_t crc = ChunkChecksum(png.data() + 12, png.data() + 29);
  for (int k = 0; k < 4; ++k) png[29 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(crc >> (24 - 8 * k));
  return png;
}

TEST(Decoders, RefuseHugeClaimedSizesBeforeMakingThePicture) {
  // PNG headers claiming 60000 x 60000 (14 GB of pixels), the longest row
  // the converter takes (whose library rows alone need gigabytes), a row
  // past it, and interlaced forms of them, in files of a few bytes: each is
  // refused as too large before any row is allocated for it. A PNM header
  // claiming as much, and a PNM with 2^31 - 1 columns.
  const struct {
    std::uint32_t width, height;
  } claims[] = {{60000, 60000}, {536870898, 1}, {536870898, 4}, {536870899, 1}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : claims) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (interlaced ? " interlaced" : ""));
      try {
        Decode(PictureType::kPNG, PngClaiming(c.width, c.height, interlaced));
        ADD_FAILURE() << "decoded";
      } catch (const formats::PictureSizeError& e) {
        EXPECT_NE(e.Message().find("too large"), std::string::npos) << e.Message();
      }
    }
  }
  const std::string pnm = "P6\n60000 60000\n255\n\x01\x02\x03";
  EXPECT_THROW(Decode(PictureType::kPNM, std::vector<unsigned char>(pnm.begin(), pnm.end())),
               formats::PictureSizeError);
  const std::string wide = "P6\n2147483647 2\n255\n\x01\x02\x03";
  EXPECT_THROW(Decode(PictureType::kPNM, std::vector<unsigned char>(wide.begin(), wide.end())), rtl::Error);
  const std::string zero = "P5\n0 5\n255\n";
  EXPECT_THROW(Decode(PictureType::kPNM, std::vector<unsigned char>(zero.begin(), zero.end())), rtl::Error);
}

// Files whose data is missing where the library would make pixels up, or
// that would decode far more than their pixels, and frames that hold no
// pixel: refused, or read for what they hold, the same on every road.
TEST(Decoders, RefuseMissingDataAndIgnoreEmptyFrames) {
  // An arithmetic-coded JPEG whose scan's data is gone, the end marker
  // kept: its decoder would read zeros.
  const std::vector<unsigned char> arith = Fixture("quads-arith.jpg");
  const std::vector<unsigned char> sos = {0xFF, 0xDA};
  const auto scan = std::search(arith.begin(), arith.end(), sos.begin(), sos.end());
  ASSERT_NE(scan, arith.end());
  std::vector<unsigned char> noData(arith.begin(), scan + 2 + (scan[2] << 8 | scan[3]));
  noData.insert(noData.end(), {0xFF, 0xD9});
  Decodings jpeg = DecodeEveryWay(PictureType::kJPEG, noData, 0);
  EXPECT_EQ(jpeg.refusal, "The JPEG picture cannot be read: a scan holds no coded data");

  // A progression of 442 legal scans, one bit of one coefficient each, that
  // would pass over the picture's blocks 442 times (an encoder's makes
  // about 6, and is read: quads-progressive.jpg).
  Decodings scans = DecodeEveryWay(PictureType::kJPEG, Fixture("many-scans.jpg"), 0);
  EXPECT_EQ(scans.refusal, "The JPEG picture cannot be read: its scans pass over its blocks more than 48 times");

  // A TIFF of strips whose height was made larger than its strips hold.
  std::vector<unsigned char> tiff = Fixture("red-strips.tif");
  ASSERT_EQ(tiff[0], 'I');
  const std::size_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | static_cast<std::size_t>(tiff[7]) << 24;
  bool patched = false;
  for (std::size_t e = ifd + 2; e + 12 <= tiff.size() && e < ifd + 2 + 12 * tiff[ifd]; e += 12) {
    if ((tiff[e] | tiff[e + 1] << 8) != 257) continue;  // ImageLength
    tiff[e + 8] = 64;
    tiff[e + 9] = 0;
    patched = true;
  }
  ASSERT_TRUE(patched);
  Decodings strips = DecodeEveryWay(PictureType::kTIFF, tiff, 0);
  EXPECT_EQ(strips.refusal, "The TIFF picture cannot be read: its strip 4 is missing");

  // A GIF whose only frame has no rows, far outside its 16 x 16 screen:
  // the picture is the screen, clear.
  const std::vector<unsigned char> gif = {
      'G',  'I',  'F',  '8',  '9',  'a', 16, 0, 16, 0, 0x80, 0, 0,  // screen, a table of two colours
      0,    0,    0,    255,  255,  255,                            // the table
      0x2C, 0x20, 0x4E, 0x20, 0x4E, 16,  0,  0, 0,  0,              // the frame at (20000, 20000), 16 x 0
      2,    0,    0x3B};
  const formats::ColorSurface screen = Decode(PictureType::kGIF, gif);
  EXPECT_EQ(screen.Width(), 16);
  EXPECT_EQ(screen.Height(), 16);
}

// `png` with a chunk of `type` after its header, holding `data` but
// claiming `length` bytes.
std::vector<unsigned char> WithChunk(std::vector<unsigned char> png, const char* type, const std::string& data,
                                     std::uint32_t length) {
  std::vector<unsigned char> chunk;
  for (int k = 0; k < 4; ++k) chunk.push_back(static_cast<unsigned char>(length >> (24 - 8 * k)));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const std::uint32_t crc = ChunkChecksum(chunk.data() + 4, chunk.data() + chunk.size());
  for (int k = 0; k < 4; ++k) chunk.push_back(static_cast<unsigned char>(crc >> (24 - 8 * k)));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // after the signature and the header
  return png;
}

// Chunks and segments beside the pixels: a PNG's side chunks are skipped
// whatever size they claim (a few bytes claiming 1 GiB cost nothing), and a
// JPEG with stray bytes between its segments is the picture without them.
TEST(Decoders, SkipWhatIsBesideThePixels) {
  const std::vector<unsigned char> png = Fixture("small.png");
  const std::vector<ColorValue> shown = Pixels(Decode(PictureType::kPNG, png));
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "prVt"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Pixels(Decode(PictureType::kPNG, WithChunk(png, type, std::string(100000, 'x'), 100000))), shown);
    // Cut after its first bytes: refused at once, as a cut file, however
    // little memory there is.
    std::vector<unsigned char> huge = WithChunk(png, type, "abcd", 1u << 30);
    huge.resize(33 + 12 + 4);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit limit{std::size_t{256} << 20, std::size_t{256} << 20};
      ::setrlimit(RLIMIT_AS, &limit);
      try {
        Decode(PictureType::kPNG, huge);
      } catch (const rtl::Error& e) {
        ::_exit(e.Message() == "The PNG picture cannot be read: the file ends before the picture does" ? 0 : 1);
      } catch (...) {
      }
      ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#else
    EXPECT_THROW(Decode(PictureType::kPNG, huge), rtl::Error);
#endif
  }
  // Stray bytes before the quantisation tables and before the pixels.
  const std::vector<unsigned char> jpeg = Fixture("quads.jpg");
  std::vector<unsigned char> stray = jpeg;
  for (const unsigned char marker : {0xDB, 0xC0}) {
    const std::vector<unsigned char> at = {0xFF, marker};
    const auto where = std::search(stray.begin(), stray.end(), at.begin(), at.end());
    ASSERT_NE(where, stray.end());
    stray.insert(where, {0x00, 0x12, 0x34});
  }
  EXPECT_EQ(Pixels(Decode(PictureType::kJPEG, stray)), Pixels(Decode(PictureType::kJPEG, jpeg)));
}

TEST(Decoders, RefuseAFileWhoseContentIsNotItsNamesType) {
  rtl::HeapBlock gif(4);
  std::memcpy(gif.Data(), "GIF8", 4);
  const struct {
    const char* name;
    PictureType type;
    const char* message;
  } cases[] = {
      {"a.png", PictureType::kPNG, "The file a.png is not a PNG picture, as its name says"},
      {"dir/b.JPG", PictureType::kJPEG, "The file b.JPG is not a JPEG picture, as its name says"},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> jpeg = Fixture("quads.jpg");
    rtl::HeapBlock block(jpeg.size());
    std::memcpy(block.Data(), jpeg.data(), jpeg.size());
    try {
      conversion::DecodeLibraryPicture(c.name, c.type, c.type == PictureType::kJPEG ? gif : block, 0);
      ADD_FAILURE() << c.name << " was decoded";
    } catch (const rtl::Error& e) {
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
    }
  }
}

}  // namespace
