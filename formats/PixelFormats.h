// SPDX-License-Identifier: MIT
#pragma once
// The pixel formats the converter writes and reads as RAW, in one table:
// each one's name, bits a pixel, channels (high bits first), byte order,
// alpha and packing. The options' names, the help, the messages, the C
// header's macros and the tests' lists all come from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formats {

// A RAW file's pixel format, by its row in the table below.
enum class RAWLayout {
  kRGB565BE,
  kRGB565LE,
  kBGR565BE,
  kBGR565LE,
  kRGB444BE,
  kRGB444LE,
  kRGB555BE,
  kRGB555LE,
  kARGB4444BE,
  kARGB4444LE,
  kARGB1555BE,
  kARGB1555LE,
  kRGB332,
  kGrey8,
  kRGB888,
  kBGR888,
  kBGRA8888,
  kBGRX8888,
  kRGBA8888,
  kRGB565A8,
  kARGB8565,
  kA8,
  kA4,
  kA2,
  kA1,
  kGrey4,
  kGrey2,
  kMono,
  kMonoLsb,
  kMonoPages,
  kI1,
  kI2,
  kI4,
  kI8,
};

// How a row's pixels lie in its bytes.
enum class Packing {
  kWholeBytes,            // each pixel one or more whole bytes
  kPixelsInByte,          // several pixels to a byte, the first in the high bits; rows padded to a byte
  kPixelsInByteLowFirst,  // the same, the first pixel in the low bits
  kPages,                 // 1-bit pixels, each byte 8 rows of a column (bit 0 on top), in pages of 8 rows
  kPlanes,                // the colour words' plane (a row 2 bytes a pixel), then the alpha bytes' plane
  kIndexed,               // a palette of 2^bits entries (B G R A) first, then the indices as kPixelsInByte packs them
};

// One channel of a pixel: which ('r', 'g', 'b', 'a', 'y' for grey, 'i' for
// an index into the palette, or '0' and '1' for bits always 0 or always 1)
// and how many bits it takes.
struct ChannelBits {
  char channel;
  std::uint8_t bits;
};

struct PixelFormat {
  RAWLayout layout;
  const char* name;   // as --format takes it
  const char* note;   // the help's words beside the name, or ""
  const char* users;  // who takes it, for --formats and the manual
  std::uint8_t bits;  // a pixel
  std::uint8_t channelCount;
  std::array<ChannelBits, 4> channels;  // from the high bits down
  bool bigEndian;                       // a word's high byte (its first channel's) first
  Packing packing;

  // (A palette's entries have alpha.)
  constexpr bool HasAlpha() const {
    for (std::size_t i = 0; i < channelCount; ++i)
      if (channels[i].channel == 'a' || channels[i].channel == 'i') return true;
    return false;
  }
  // Whether its pixels are indices into a palette before them, and that
  // palette's bytes.
  constexpr bool Indexed() const { return packing == Packing::kIndexed; }
  constexpr std::size_t PaletteBytes() const { return Indexed() ? std::size_t{4} << bits : 0; }
  // The bits of channel 'r', 'g' or 'b' (0 where the format has none).
  constexpr unsigned BitsOf(char channel) const {
    for (std::size_t i = 0; i < channelCount; ++i)
      if (channels[i].channel == channel) return channels[i].bits;
    return 0;
  }
  // The bytes of a pixel, for the formats of whole bytes.
  constexpr std::size_t PixelBytes() const { return bits / 8u; }
  // Whether several pixels share a byte.
  constexpr bool InBits() const {
    return packing == Packing::kPixelsInByte || packing == Packing::kPixelsInByteLowFirst;
  }
  // Whether its bytes hold pages of 8 rows.
  constexpr bool Paged() const { return packing == Packing::kPages; }
  // The bytes of a picture of `width` x `height` pixels (a height that is
  // not a multiple of 8 padded to one, in pages).
  constexpr std::uint64_t PictureBytes(std::uint64_t width, std::uint64_t height) const {
    if (Paged()) return width * ((height + 7) / 8);
    return PaletteBytes() + (width * bits + 7) / 8 * height;
  }
  // Whether a 5-6-5 word holds every level it keeps (colour alone, at most
  // 5, 6 and 5 bits): a picture may then be held as 5-6-5 words for it.
  constexpr bool FitsIn565() const {
    for (std::size_t i = 0; i < channelCount; ++i)
      if (channels[i].channel == 'a' || channels[i].channel == 'y' || channels[i].channel == 'i') return false;
    return BitsOf('r') <= 5 && BitsOf('g') <= 6 && BitsOf('b') <= 5;
  }
  // Whether it is one of the 5-6-5 words, the names --layout takes.
  constexpr bool Is565() const {
    return bits == 16 && channelCount == 3 && BitsOf('r') == 5 && BitsOf('g') == 6 && BitsOf('b') == 5;
  }
  // The bytes of a row of `width` pixels (in pages: of a row's levels, a
  // byte each, as the stages hand them to the page packing; a page's
  // bytes too).
  constexpr std::size_t RowBytes(std::size_t width) const { return Paged() ? width : (width * bits + 7) / 8; }
  // Whether its colour and alpha lie in planes of their own.
  constexpr bool Planar() const { return packing == Packing::kPlanes; }
  // The bytes of a row in the file (of the colour plane's, in planes; of
  // a row of pages, in pages), as a firmware's stride counts them.
  constexpr std::size_t Stride(std::size_t width) const { return Planar() ? 2 * width : RowBytes(width); }
};

// The words' layouts were checked against their consumers' documentation:
// the panel controllers (ILI9341, ST7735, ST7789) take 5-6-5 words high
// byte first on their serial bus, and their BGR order by a bit of the
// memory access control register; little-endian processors hold uint16_t
// words low byte first, as a GUI library's RGB565 buffers are.
inline constexpr std::array<PixelFormat, 34> kPixelFormats{{
    {RAWLayout::kRGB565BE,
     "rgb565be",
     "the default",
     "SPI and parallel panels (ILI9341, ST7735, ST7789), high byte first; a GUI library's RGB565_SWAPPED",
     16,
     3,
     {{{'r', 5}, {'g', 6}, {'b', 5}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kRGB565LE,
     "rgb565le",
     "",
     "uint16_t arrays on little-endian processors; a GUI library's RGB565 buffers",
     16,
     3,
     {{{'r', 5}, {'g', 6}, {'b', 5}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kBGR565BE,
     "bgr565be",
     "",
     "panels set to BGR order (the controller's BGR bit), high byte first",
     16,
     3,
     {{{'b', 5}, {'g', 6}, {'r', 5}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kBGR565LE,
     "bgr565le",
     "blue in the high bits",
     "BGR panels fed from uint16_t arrays on little-endian processors",
     16,
     3,
     {{{'b', 5}, {'g', 6}, {'r', 5}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kRGB444BE,
     "rgb444be",
     "",
     "12-bit colour in a 16-bit word, the top four bits 0, high byte first",
     16,
     4,
     {{{'0', 4}, {'r', 4}, {'g', 4}, {'b', 4}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kRGB444LE,
     "rgb444le",
     "",
     "12-bit colour in uint16_t words on little-endian processors",
     16,
     4,
     {{{'0', 4}, {'r', 4}, {'g', 4}, {'b', 4}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kRGB555BE,
     "rgb555be",
     "",
     "15-bit colour, the top bit 0, high byte first",
     16,
     4,
     {{{'0', 1}, {'r', 5}, {'g', 5}, {'b', 5}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kRGB555LE,
     "rgb555le",
     "",
     "15-bit colour in uint16_t words on little-endian processors (X1R5G5B5)",
     16,
     4,
     {{{'0', 1}, {'r', 5}, {'g', 5}, {'b', 5}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kARGB4444BE,
     "argb4444be",
     "",
     "colour with 4-bit alpha in a 16-bit word, high byte first",
     16,
     4,
     {{{'a', 4}, {'r', 4}, {'g', 4}, {'b', 4}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kARGB4444LE,
     "argb4444le",
     "",
     "a GUI library's ARGB4444 images (uint16_t words on little-endian processors)",
     16,
     4,
     {{{'a', 4}, {'r', 4}, {'g', 4}, {'b', 4}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kARGB1555BE,
     "argb1555be",
     "",
     "15-bit colour with a 1-bit alpha, high byte first",
     16,
     4,
     {{{'a', 1}, {'r', 5}, {'g', 5}, {'b', 5}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kARGB1555LE,
     "argb1555le",
     "",
     "a GUI library's ARGB1555 images (uint16_t words on little-endian processors)",
     16,
     4,
     {{{'a', 1}, {'r', 5}, {'g', 5}, {'b', 5}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kRGB332,
     "rgb332",
     "",
     "8-bit colour, RRRGGGBB: small colour OLEDs and 256-colour displays",
     8,
     3,
     {{{'r', 3}, {'g', 3}, {'b', 2}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kGrey8,
     "grey8",
     "",
     "8-bit grey, the luma (77 R + 150 G + 29 B + 128) >> 8: grey OLEDs, a GUI library's L8",
     8,
     1,
     {{{'y', 8}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kRGB888,
     "rgb888",
     "",
     "24-bit colour, bytes R G B: 18/24-bit panels (ILI9488 over SPI takes its top 6 bits)",
     24,
     3,
     {{{'r', 8}, {'g', 8}, {'b', 8}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kBGR888,
     "bgr888",
     "",
     "24-bit colour, bytes B G R: a GUI library's RGB888 (a little-endian word)",
     24,
     3,
     {{{'r', 8}, {'g', 8}, {'b', 8}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kBGRA8888,
     "bgra8888",
     "",
     "32-bit colour with alpha, bytes B G R A: a GUI library's ARGB8888 (a little-endian word)",
     32,
     4,
     {{{'a', 8}, {'r', 8}, {'g', 8}, {'b', 8}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kBGRX8888,
     "bgrx8888",
     "",
     "32-bit colour, bytes B G R and 0xFF: a GUI library's XRGB8888",
     32,
     4,
     {{{'1', 8}, {'r', 8}, {'g', 8}, {'b', 8}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kRGBA8888,
     "rgba8888",
     "",
     "32-bit colour with alpha, bytes R G B A: frame buffers and textures in byte order",
     32,
     4,
     {{{'r', 8}, {'g', 8}, {'b', 8}, {'a', 8}}},
     true,
     Packing::kWholeBytes},
    // A GUI library's RGB565A8: the picture's rgb565le words, then its
    // alpha bytes, each a plane of its own (the pixel's value as
    // argb8565's: alpha above the word).
    {RAWLayout::kRGB565A8,
     "rgb565a8",
     "",
     "the rgb565le words' plane, then the alpha bytes' plane: a GUI library's RGB565A8",
     24,
     4,
     {{{'a', 8}, {'r', 5}, {'g', 6}, {'b', 5}}},
     false,
     Packing::kPlanes},
    // Three bytes, low first: the rgb565le word, then the alpha byte.
    {RAWLayout::kARGB8565,
     "argb8565",
     "",
     "the rgb565le word, then an alpha byte: a GUI library's ARGB8565",
     24,
     4,
     {{{'a', 8}, {'r', 5}, {'g', 6}, {'b', 5}}},
     false,
     Packing::kWholeBytes},
    {RAWLayout::kA8,
     "a8",
     "",
     "8-bit alpha alone (read back as black): a GUI library's A8 masks and font glyphs",
     8,
     1,
     {{{'a', 8}}},
     true,
     Packing::kWholeBytes},
    // Pixels sharing a byte, the first in the high bits, each row padded
    // to a whole byte.
    {RAWLayout::kA4,
     "a4",
     "",
     "4-bit alpha alone, two pixels a byte: a GUI library's A4 masks",
     4,
     1,
     {{{'a', 4}}},
     true,
     Packing::kPixelsInByte},
    {RAWLayout::kA2,
     "a2",
     "",
     "2-bit alpha alone, four pixels a byte: A2 masks",
     2,
     1,
     {{{'a', 2}}},
     true,
     Packing::kPixelsInByte},
    {RAWLayout::kA1,
     "a1",
     "",
     "1-bit alpha alone, eight pixels a byte: A1 masks",
     1,
     1,
     {{{'a', 1}}},
     true,
     Packing::kPixelsInByte},
    {RAWLayout::kGrey4,
     "grey4",
     "",
     "4-bit grey, two pixels a byte, the first in the high nibble: 16-grey OLEDs (SSD1322, SSD1327)",
     4,
     1,
     {{{'y', 4}}},
     true,
     Packing::kPixelsInByte},
    {RAWLayout::kGrey2,
     "grey2",
     "",
     "2-bit grey, four pixels a byte: 4-grey displays and e-paper",
     2,
     1,
     {{{'y', 2}}},
     true,
     Packing::kPixelsInByte},
    {RAWLayout::kMono,
     "mono",
     "",
     "1 bit (on where the luma is 128 or more), eight pixels a byte, the first in the high bit: drawBitmap",
     1,
     1,
     {{{'y', 1}}},
     true,
     Packing::kPixelsInByte},
    {RAWLayout::kMonoLsb,
     "mono-lsb",
     "",
     "1 bit, eight pixels a byte, the first in the low bit: XBM's order",
     1,
     1,
     {{{'y', 1}}},
     true,
     Packing::kPixelsInByteLowFirst},
    // The page order of the SSD1306 and SH1106 controllers' display RAM
    // (their datasheets' "page addressing"): each byte is a column of 8
    // rows, bit 0 the top one, the pages from the top, their columns left
    // to right.
    {RAWLayout::kMonoPages,
     "mono-pages",
     "",
     "1 bit in pages of 8 rows, each byte a column, bit 0 on top: SSD1306, SH1106 and other OLED controllers",
     1,
     1,
     {{{'y', 1}}},
     true,
     Packing::kPages},
    // A GUI library's indexed images: the palette's entries are its 32-bit
    // colours, blue first, and the indices are packed from the high bits.
    {RAWLayout::kI1,
     "i1",
     "",
     "2 colours: a palette of 2 entries of 4 bytes (B G R A), then the indices, eight a byte: a GUI library's I1",
     1,
     1,
     {{{'i', 1}}},
     true,
     Packing::kIndexed},
    {RAWLayout::kI2,
     "i2",
     "",
     "4 colours from a palette of 4 entries (B G R A), four indices a byte: a GUI library's I2",
     2,
     1,
     {{{'i', 2}}},
     true,
     Packing::kIndexed},
    {RAWLayout::kI4,
     "i4",
     "",
     "16 colours from a palette of 16 entries (B G R A), two indices a byte: a GUI library's I4",
     4,
     1,
     {{{'i', 4}}},
     true,
     Packing::kIndexed},
    {RAWLayout::kI8,
     "i8",
     "",
     "256 colours from a palette of 256 entries (B G R A), an index a byte: a GUI library's I8",
     8,
     1,
     {{{'i', 8}}},
     true,
     Packing::kIndexed},
}};

// The 8-bit value that a `bits`-bit level (1 to 8 bits) stands for: its
// bits repeated through the byte (31 -> 255, 16 -> 132 for 5 bits; 1 ->
// 0x55 for 2). The levels every format but the 5-6-5 words reads back as,
// and the ones dithering aims at.
constexpr unsigned LevelValue(unsigned level, unsigned bits) {
  unsigned value = 0;
  for (int at = 8 - static_cast<int>(bits); at > -static_cast<int>(bits); at -= static_cast<int>(bits))
    value |= at >= 0 ? level << at : level >> -at;
  return value & 0xFFu;
}
static_assert(LevelValue(31, 5) == 255 && LevelValue(16, 5) == 132 && LevelValue(63, 6) == 255 &&
              LevelValue(1, 2) == 0x55 && LevelValue(1, 1) == 0xFF && LevelValue(5, 3) == 0xB6);

// The table's rows are in the enum's order, so that a layout's row is
// found by its value (the stages ask for it on every row).
constexpr bool InLayoutOrder() {
  for (std::size_t i = 0; i < kPixelFormats.size(); ++i)
    if (static_cast<std::size_t>(kPixelFormats[i].layout) != i) return false;
  return true;
}
static_assert(InLayoutOrder(), "one row a layout, in the enum's order");

// The table's row for `layout`.
constexpr const PixelFormat& FormatOf(RAWLayout layout) {
  const auto i = static_cast<std::size_t>(layout);
  return i < kPixelFormats.size() ? kPixelFormats[i] : kPixelFormats[0];
}

// Every format's name joined: "rgb565be, rgb565le, ...", or with `last`
// before the last one ("rgb565be, ... or rgb555le"); only the 5-6-5 ones
// where `only565` says.
std::string PixelFormatNames(std::string_view last = ", ", bool only565 = false);

}  // namespace formats
