// SPDX-License-Identifier: MIT
#pragma once
// RAW pictures: no header, rows top to bottom, each pixel in the bytes of
// its format (PixelFormats.h). The window's RAW files are big-endian RGB
// 5-6-5, 2 * W bytes a row; the command line reads and writes the other
// formats too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/ColorValue.h"
#include "formats/Palette.h"
#include "formats/PictureSize.h"
#include "formats/RAWLayout.h"
#include "formats/Rgb565.h"
#include "formats/RowBands.h"
#include "formats/Surface.h"
#include "rtl/ByteSink.h"
#include "rtl/HeapBlock.h"

namespace formats {

// The byte count of a W x H RAW picture in `layout`; raises
// PictureSizeError for a negative size or one that does not fit a signed
// 32-bit count.
inline std::int32_t RAWByteCount(std::int32_t width, std::int32_t height, RAWLayout layout = kDefaultRAWLayout) {
  const PixelFormat& f = FormatOf(layout);
  if (!f.InBits() && !f.Paged() && !f.Indexed())
    return CheckedPictureBytes(width, height, static_cast<std::int32_t>(f.PixelBytes()), 0);
  // Rows of several pixels a byte, and pages, take at most a byte a pixel
  // (after the palette).
  CheckedPictureBytes(width, height, 1, static_cast<std::int32_t>(f.PaletteBytes()));
  return static_cast<std::int32_t>(
      f.PictureBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)));
}

// The same for a checked size, which fits.
inline std::int32_t RAWByteCount(PictureSize size, RAWLayout layout) {
  return static_cast<std::int32_t>(FormatOf(layout).PictureBytes(static_cast<std::uint64_t>(size.Width()),
                                                                 static_cast<std::uint64_t>(size.Height())));
}

// Raises PictureSizeError, naming both counts, when a block of `size` bytes
// cannot hold a W x H picture (of `needed` bytes).
void CheckRAWBlock(std::size_t size, std::int32_t width, std::int32_t height, std::int32_t needed);

namespace detail {

// The bit of a colour value where channel 'r', 'g', 'b' or 'a' starts.
constexpr unsigned ChannelShift(char channel) {
  return channel == 'r' ? 0 : channel == 'g' ? 8 : channel == 'b' ? 16 : 24;
}

// The bit of a pixel word of format f where channel i's bits start: the
// channels after it lie below.
constexpr unsigned WordShift(const PixelFormat& f, std::size_t i) {
  unsigned shift = 0;
  for (std::size_t k = i + 1; k < f.channelCount; ++k) shift += f.channels[k].bits;
  return shift;
}

// A `bits`-bit level read back as a byte: the 5-6-5 words as the window
// reads them, shifted up (31 -> 248); the others with their bits repeated
// through the byte (15 -> 255, a 1-bit alpha of 1 opaque), so that their
// white is white.
template <bool Shifted, unsigned Bits>
constexpr std::uint32_t LevelByte(std::uint32_t level) {
  if constexpr (Shifted || Bits >= 8)
    return level << (8 - Bits);
  else
    return LevelValue(level, Bits);
}

// The grey of a colour value: its luma, (77 R + 150 G + 29 B + 128) >> 8.
constexpr std::uint32_t LumaOf(ColorValue c) {
  return (77 * (c & 0xFFu) + 150 * ((c >> 8) & 0xFFu) + 29 * ((c >> 16) & 0xFFu) + 128) >> 8;
}

// Each channel's part of a pixel word of format L, and of a colour value,
// with every shift and mask a constant (a loop over the table's channels
// would be one the compiler does not unroll, at several times the cost).
template <RAWLayout L, std::size_t I>
constexpr ColorValue ChannelFromWord(std::uint32_t w) {
  constexpr ChannelBits ch = FormatOf(L).channels[I];
  if constexpr (ch.channel == '0' || ch.channel == '1') {
    return 0;
  } else {
    constexpr unsigned shift = WordShift(FormatOf(L), I);
    const std::uint32_t byte = LevelByte<FormatOf(L).Is565(), ch.bits>((w >> shift) & ((1u << ch.bits) - 1));
    if constexpr (ch.channel == 'y')
      return byte * 0x010101u;
    else
      return byte << ChannelShift(ch.channel);
  }
}
template <RAWLayout L, std::size_t I>
constexpr std::uint32_t ChannelToWord(ColorValue c) {
  constexpr ChannelBits ch = FormatOf(L).channels[I];
  constexpr unsigned shift = WordShift(FormatOf(L), I);
  if constexpr (ch.channel == '0') {
    return 0;
  } else if constexpr (ch.channel == '1') {
    return ((1u << ch.bits) - 1) << shift;
  } else if constexpr (ch.channel == 'y') {
    return (LumaOf(c) >> (8 - ch.bits)) << shift;
  } else {
    // Alpha from the top byte: what the stages left there.
    return (((c >> ChannelShift(ch.channel)) & 0xFFu) >> (8 - ch.bits)) << shift;
  }
}
template <RAWLayout L, std::size_t... I>
constexpr ColorValue DecodePixelOf(std::uint32_t w, std::index_sequence<I...>) {
  return (ChannelFromWord<L, I>(w) | ...);
}
template <RAWLayout L, std::size_t... I>
constexpr std::uint32_t EncodePixelOf(ColorValue c, std::index_sequence<I...>) {
  return (ChannelToWord<L, I>(c) | ...);
}

// The colour value a pixel word of format L stands for (its bytes read as
// one number, in the format's byte order), its channels as the table lays
// them out from the high bits down.
template <RAWLayout L>
constexpr ColorValue DecodePixel(std::uint32_t w) {
  return DecodePixelOf<L>(w, std::make_index_sequence<FormatOf(L).channelCount>());
}
// The pixel word of format L for a colour value: plain truncation of each
// channel to its top bits, no rounding. (In planes, the colour word and
// the alpha byte above it.)
template <RAWLayout L>
constexpr std::uint32_t EncodePixel(ColorValue c) {
  return EncodePixelOf<L>(c, std::make_index_sequence<FormatOf(L).channelCount>());
}

// The pixel at `p` of format L, its bytes as one number, and back.
template <RAWLayout L>
inline std::uint32_t LoadPixel(const std::uint8_t* p) {
  constexpr std::size_t n = FormatOf(L).PixelBytes();
  if constexpr (n == 2) {
    return LoadWord<L>(p);
  } else {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < n; ++i) w |= std::uint32_t{p[i]} << (8 * (IsBigEndian(L) ? n - 1 - i : i));
    return w;
  }
}
template <RAWLayout L>
inline void StorePixel(std::uint8_t* p, std::uint32_t w) {
  constexpr std::size_t n = FormatOf(L).PixelBytes();
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(w >> (8 * (IsBigEndian(L) ? n - 1 - i : i)));
}

// The 16-bit words' own: the colour value of a word of layout L, and the
// word of a colour value.
template <RAWLayout L>
constexpr ColorValue DecodeWord(std::uint16_t w) {
  static_assert(FormatOf(L).bits == 16, "a 16-bit word a pixel");
  return DecodePixel<L>(w);
}
template <RAWLayout L>
constexpr std::uint16_t EncodeWord(ColorValue c) {
  static_assert(FormatOf(L).bits == 16, "a 16-bit word a pixel");
  return static_cast<std::uint16_t>(EncodePixel<L>(c));
}

// Both are exactly the window's RAW words for its layout.
static_assert(DecodeWord<RAWLayout::kRGB565BE>(0xF81F) == DecodeRAW(0xF81F) &&
              EncodeWord<RAWLayout::kRGB565BE>(0x00C08040u) == EncodeRAW(0x00C08040u));

// `count` of the window's RAW words (as a Surface565 holds them) stored at
// `to` as layout L's file holds them.
template <RAWLayout L>
inline void StoreWordsInLayout(const std::uint16_t* from, std::int32_t count, std::uint16_t* to) {
  for (std::int32_t x = 0; x < count; ++x) StoreWord<L>(to + x, EncodeWord<L>(DecodeRAW(from[x])));
}

// The bit of its byte where pixel x's level starts, for the formats of
// several pixels a byte.
template <RAWLayout L>
constexpr unsigned LevelShift(std::size_t x) {
  constexpr unsigned bits = FormatOf(L).bits;
  const auto at = static_cast<unsigned>(x * bits % 8);
  return FormatOf(L).packing == Packing::kPixelsInByteLowFirst ? at : 8 - bits - at;
}
// Pixel x of a row, its level; and a row's levels packed (the row's bytes,
// its padding 0).
template <RAWLayout L>
inline std::uint32_t LoadLevel(const std::uint8_t* row, std::size_t x) {
  return (row[x * FormatOf(L).bits / 8] >> LevelShift<L>(x)) & ((1u << FormatOf(L).bits) - 1);
}
template <RAWLayout L, class Level>
inline void PackLevels(std::uint8_t* row, std::size_t width, Level level) {
  std::fill_n(row, FormatOf(L).RowBytes(width), std::uint8_t{0});
  for (std::size_t x = 0; x < width; ++x)
    row[x * FormatOf(L).bits / 8] |= static_cast<std::uint8_t>(level(x) << LevelShift<L>(x));
}

// The formats of other sizes than 16 bits: a pixel at a time, from its
// bytes and to them.
// A page's bit for row y: its level.
inline std::uint32_t LoadPagedLevel(const std::uint8_t* pages, std::size_t width, std::size_t x, std::size_t y) {
  return (pages[y / 8 * width + x] >> (y % 8)) & 1u;
}
// The pages of `count` rows of levels, a byte a pixel, `width` bytes a
// row, packed in place (each page's bytes where its first row's begin: a
// page is written over rows whose levels are read already).
inline void PackPages(std::uint8_t* rows, std::size_t width, std::size_t count) {
  for (std::size_t page = 0; page * 8 < count; ++page) {
    const std::uint8_t* from = rows + page * 8 * width;
    std::uint8_t* to = rows + page * width;
    const std::size_t n = std::min<std::size_t>(8, count - page * 8);
    for (std::size_t x = 0; x < width; ++x) {
      std::uint8_t byte = 0;
      for (std::size_t k = 0; k < n; ++k) byte = static_cast<std::uint8_t>(byte | ((from[k * width + x] & 1u) << k));
      to[x] = byte;
    }
  }
}

// A pixel of a picture in planes, from its colour word (low byte first)
// and its alpha byte, as one value (alpha above the word), and back.
inline std::uint32_t LoadPlanesPixel(const std::uint8_t* colour, const std::uint8_t* alpha) {
  return std::uint32_t{LoadLE16(colour)} | std::uint32_t{*alpha} << 16;
}
inline void StorePlanesPixel(std::uint8_t* colour, std::uint8_t* alpha, std::uint32_t w) {
  StoreLE16(colour, static_cast<std::uint16_t>(w));
  *alpha = static_cast<std::uint8_t>(w >> 16);
}

template <RAWLayout L, PixelSurface S>
void DrawPixelsIn(const std::uint8_t* p, std::int32_t width, std::int32_t height, S& surface) {
  if constexpr (FormatOf(L).Planar()) {
    const auto w = static_cast<std::size_t>(width);
    const std::uint8_t* alpha = p + 2 * w * static_cast<std::size_t>(height);
    for (std::int32_t y = 0; y < height; ++y, p += 2 * w, alpha += w)
      for (std::size_t x = 0; x < w; ++x)
        surface.SetPixel(static_cast<std::int32_t>(x), y, DecodePixel<L>(LoadPlanesPixel(p + 2 * x, alpha + x)));
    return;
  }
  if constexpr (FormatOf(L).Indexed()) {
    const std::uint8_t* row = p + FormatOf(L).PaletteBytes();
    const std::size_t rowBytes = FormatOf(L).RowBytes(static_cast<std::size_t>(width));
    for (std::int32_t y = 0; y < height; ++y, row += rowBytes)
      for (std::int32_t x = 0; x < width; ++x)
        surface.SetPixel(x, y, PaletteColour(p, LoadLevel<L>(row, static_cast<std::size_t>(x))));
    return;
  }
  if constexpr (FormatOf(L).Paged()) {
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x)
        surface.SetPixel(x, y,
                         DecodePixel<L>(LoadPagedLevel(p, static_cast<std::size_t>(width), static_cast<std::size_t>(x),
                                                       static_cast<std::size_t>(y))));
    return;
  }
  const std::size_t rowBytes = FormatOf(L).RowBytes(static_cast<std::size_t>(width));
  for (std::int32_t y = 0; y < height; ++y, p += rowBytes)
    for (std::int32_t x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(x);
      if constexpr (FormatOf(L).InBits())
        surface.SetPixel(x, y, DecodePixel<L>(LoadLevel<L>(p, at)));
      else
        surface.SetPixel(x, y, DecodePixel<L>(LoadPixel<L>(p + at * FormatOf(L).PixelBytes())));
    }
}
template <RAWLayout L, ReadSurface S>
void EncodePixelsIn(std::uint8_t* p, std::int32_t width, std::int32_t first, std::int32_t count, const S& surface) {
  const auto w = static_cast<std::size_t>(width);
  if constexpr (FormatOf(L).Indexed()) {
    // A palette is made from the whole picture, by its sink.
    (void)p, (void)first, (void)count, (void)surface;
    throw std::logic_error("an indexed picture is written whole, by its sink");
  } else if constexpr (FormatOf(L).Planar()) {
    // The band's colour plane, then its alpha plane.
    std::uint8_t* alpha = p + 2 * w * static_cast<std::size_t>(count);
    for (std::int32_t y = first; y < first + count; ++y, p += 2 * w, alpha += w)
      for (std::size_t x = 0; x < w; ++x)
        StorePlanesPixel(p + 2 * x, alpha + x, EncodePixel<L>(surface.Pixel(static_cast<std::int32_t>(x), y)));
    return;
  } else if constexpr (FormatOf(L).Paged()) {
    // (Bands of whole pages, from a row that begins one: the rows' levels
    // a page at a time, then packed; room for the rows there are, no more:
    // a picture of no rows takes none, whatever its width.)
    if (count <= 0) return;
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(std::min(8, count)) * w);
    for (std::int32_t y0 = first; y0 < first + count; y0 += 8) {
      const std::int32_t rows = std::min(8, first + count - y0);
      for (std::int32_t k = 0; k < rows; ++k)
        for (std::size_t x = 0; x < w; ++x)
          levels[static_cast<std::size_t>(k) * w + x] =
              static_cast<std::uint8_t>(EncodePixel<L>(surface.Pixel(static_cast<std::int32_t>(x), y0 + k)));
      PackPages(levels.data(), w, static_cast<std::size_t>(rows));
      std::copy_n(levels.data(), w, p);
      p += w;
    }
    return;
  }
  const std::size_t rowBytes = FormatOf(L).RowBytes(w);
  for (std::int32_t y = first; y < first + count; ++y, p += rowBytes) {
    if constexpr (FormatOf(L).InBits()) {
      PackLevels<L>(p, w,
                    [&](std::size_t x) { return EncodePixel<L>(surface.Pixel(static_cast<std::int32_t>(x), y)); });
    } else {
      for (std::size_t x = 0; x < w; ++x)
        StorePixel<L>(p + x * FormatOf(L).PixelBytes(), EncodePixel<L>(surface.Pixel(static_cast<std::int32_t>(x), y)));
    }
  }
}

template <RAWLayout L, PixelSurface S>
void DrawRAWIn(const std::uint8_t* p, std::int32_t width, std::int32_t height, S& surface) {
  // A picture without columns has no pixels: its rows, of which there may
  // be two thousand million, are not walked.
  if (width <= 0) return;
  if constexpr (FormatOf(L).bits != 16) {
    return DrawPixelsIn<L>(p, width, height, surface);
  } else {
    if constexpr (WordRowSurface<S>) {
      if (RowsHold(surface, width, height)) {
        for (std::int32_t y = 0; y < height; ++y) {
          std::uint16_t* row = surface.Words(y);
          for (std::int32_t x = 0; x < width; ++x, p += 2) row[x] = EncodeRAW(DecodeWord<L>(LoadWord<L>(p)));
        }
        return;
      }
    }
    if constexpr (RowSurface<S>) {
      if (RowsHold(surface, width, height)) {
        for (std::int32_t y = 0; y < height; ++y) {
          ColorValue* row = surface.Row(y);
          for (std::int32_t x = 0; x < width; ++x, p += 2) row[x] = DecodeWord<L>(LoadWord<L>(p));
        }
        return;
      }
    }
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x, p += 2) surface.SetPixel(x, y, DecodeWord<L>(LoadWord<L>(p)));
  }
}

// Rows first .. first + count - 1 of `surface` as RAW pixels at `block`.
template <RAWLayout L, ReadSurface S>
void EncodeRAWIn(std::uint8_t* block, std::int32_t width, std::int32_t first, std::int32_t count, const S& surface) {
  if (width <= 0) return;  // no pixels, as in DrawRAWIn
  if constexpr (FormatOf(L).bits != 16) {
    return EncodePixelsIn<L>(block, width, first, count, surface);
  } else {
    auto* p = reinterpret_cast<std::uint16_t*>(block);  // heap blocks are aligned for any word
    bool fromRows = false;
    if constexpr (RowSurface<S> || WordRowSurface<S> || RgbRowSurface<S> || DecodedRowSurface<S>)
      fromRows = RowsHold(surface, width, first + count);
    for (std::int32_t y = first; y < first + count; ++y) {
      if constexpr (DecodedRowSurface<S>) {
        if (fromRows) {
          surface.ConvertSpan(y, 0, width, p, [](ColorValue c) { return AsLayoutWord<L>(EncodeWord<L>(c)); });
          p += width;
          continue;
        }
      }
      if constexpr (RgbRowSurface<S>) {
        if (fromRows) {
          const std::uint8_t* row = surface.Bytes(y);
          for (std::int32_t x = 0; x < width; ++x, row += 3)
            StoreWord<L>(p++, EncodeWord<L>(MakeColor(row[0], row[1], row[2])));
          continue;
        }
      }
      if constexpr (WordRowSurface<S>) {
        if (fromRows) {
          StoreWordsInLayout<L>(surface.Words(y), width, p);
          p += width;
          continue;
        }
      }
      if constexpr (RowSurface<S>) {
        if (fromRows) {
          const ColorValue* row = surface.Row(y);
          for (std::int32_t x = 0; x < width; ++x) StoreWord<L>(p++, EncodeWord<L>(row[x]));
          continue;
        }
      }
      for (std::int32_t x = 0; x < width; ++x) StoreWord<L>(p++, EncodeWord<L>(surface.Pixel(x, y)));
    }
  }
}

}  // namespace detail

// Draws the first W * H pixels of `data`, in `layout`, onto `surface`,
// every pixel set. The size and the block are checked before any pixel is
// set; bytes past the picture are ignored.
template <PixelSurface S>
void DrawRAW(const std::uint8_t* data, std::size_t size, std::int32_t width, std::int32_t height, S& surface,
             RAWLayout layout = kDefaultRAWLayout) {
  const std::int32_t needed = RAWByteCount(width, height, layout);
  CheckRAWBlock(size, width, height, needed);
  WithLayout(layout, [&]<RAWLayout L>() { detail::DrawRAWIn<L>(data, width, height, surface); });
}

// The same for a checked size: only the block is checked.
template <PixelSurface S>
void DrawRAW(const std::uint8_t* data, std::size_t size, PictureSize picture, S& surface,
             RAWLayout layout = kDefaultRAWLayout) {
  CheckRAWBlock(size, picture.Width(), picture.Height(), RAWByteCount(picture, layout));
  WithLayout(layout, [&]<RAWLayout L>() { detail::DrawRAWIn<L>(data, picture.Width(), picture.Height(), surface); });
}

// Rows first .. first + count - 1 of `surface` as RAW pixels in `layout` at
// `dst`, which holds their bytes and is aligned for any word.
template <ReadSurface S>
void EncodeRAWBand(std::uint8_t* dst, std::int32_t width, std::int32_t first, std::int32_t count, const S& surface,
                   RAWLayout layout) {
  WithLayout(layout, [&]<RAWLayout L>() { detail::EncodeRAWIn<L>(dst, width, first, count, surface); });
}

// The whole W x H picture, as EncodeRAWBand writes a band.
template <ReadSurface S>
void EncodeRAWRows(std::uint8_t* dst, std::int32_t width, std::int32_t height, const S& surface, RAWLayout layout) {
  EncodeRAWBand(dst, width, 0, height, surface, layout);
}

// The W x H picture on `surface` as the bytes of a RAW file in `layout`.
// The size is checked before the block is taken.
template <ReadSurface S>
rtl::HeapBlock EncodeRAWBlock(std::int32_t width, std::int32_t height, const S& surface,
                              RAWLayout layout = kDefaultRAWLayout) {
  const std::int32_t bytes = RAWByteCount(width, height, layout);
  rtl::HeapBlock block(static_cast<std::size_t>(bytes));
  EncodeRAWRows(block.Data(), width, height, surface, layout);
  return block;
}

// Writes the W x H picture on `surface` to `out` as RAW in `layout`, a band
// of rows at a time. The size is checked before anything is written.
namespace detail {

// The rows of a W x H picture whose size is known to be counted.
template <ReadSurface S>
void WriteRAWBands(std::int32_t width, std::int32_t height, const S& surface, rtl::ByteSink& out, RAWLayout layout) {
  if (FormatOf(layout).Planar()) {
    // A plane runs through the whole file: written whole.
    rtl::HeapBlock whole(static_cast<std::size_t>(RAWByteCount(PictureSize::Checked(width, height), layout)));
    EncodeRAWBand(whole.Data(), width, 0, height, surface, layout);
    return out.BlockWrite(whole.Data(), whole.Size());
  }
  WriteRowBands(out, FormatOf(layout).RowBytes(static_cast<std::size_t>(width)), height,
                [&](std::int32_t first, std::int32_t count, std::uint8_t* dst) {
                  EncodeRAWBand(dst, width, first, count, surface, layout);
                });
}

}  // namespace detail

template <ReadSurface S>
void SaveAsRAW(std::int32_t width, std::int32_t height, const S& surface, rtl::ByteSink& out,
               RAWLayout layout = kDefaultRAWLayout) {
  RAWByteCount(width, height, layout);
  detail::WriteRAWBands(width, height, surface, out, layout);
}

// The same for a checked size, which needs no check.
template <ReadSurface S>
void SaveAsRAW(PictureSize size, const S& surface, rtl::ByteSink& out, RAWLayout layout = kDefaultRAWLayout) {
  detail::WriteRAWBands(size.Width(), size.Height(), surface, out, layout);
}

}  // namespace formats
