// SPDX-License-Identifier: MIT
// libFuzzer target over everything that reads outside input: the BMP probe,
// the BMP header read from a part of a file, the BMP reader, RLE pictures
// a band at a time, the surfaces over a file's own bytes, the RAW loops and
// the guess of a RAW file's size. Every claimed size is tried: the fuzz
// build caps heap blocks (PIX_HEAP_LIMIT), so a picture too large to
// hold ends in OutOfMemory while an undersized block, the real danger, is
// still allocated and overrun under the sanitizers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "formats/BMPDecode.h"
#include "formats/BMPInfo.h"
#include "formats/BMPProbe.h"
#include "formats/BMPReader.h"
#include "formats/ByteOrder.h"
#include "formats/ColorSurface.h"
#include "formats/FileSurfaces.h"
#include "formats/LvglImage.h"
#include "formats/Palette.h"
#include "formats/PictureSize.h"
#include "formats/PixelFormats.h"
#include "formats/RAW.h"
#include "formats/RAWGuess.h"
#include "formats/Rgb565.h"
#include "formats/RowStages.h"

namespace {

// A surface of any claimed size that holds no pixels: a pixel set outside
// the claimed size is a fault of the loop.
class BoundsSurface {
 public:
  BoundsSurface(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
  formats::ColorValue Pixel(std::int32_t, std::int32_t) const { return 0; }
  void SetPixel(std::int32_t x, std::int32_t y, formats::ColorValue) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) __builtin_trap();
  }

 private:
  std::int32_t width_, height_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<formats::ColorSurface> whole;
  bool wholeTooLarge = false;  // refused for the fuzz build's heap limit alone
  try {
    whole = formats::ReadBMP(data, size);
    // Whatever the reader accepts, the probe must size alike.
    const formats::PictureDims dims = formats::ProbeBMPSize(data, size);
    if (dims.width != whole->Width() || dims.height != whole->Height()) __builtin_trap();
  } catch (const rtl::OutOfMemory&) {
    wholeTooLarge = true;
  } catch (const rtl::Error&) {
  }
  // The compact reading accepts only what the reader does, with the same
  // pixels (it may refuse more: sizes a save cannot hold, memory; and it
  // may fit the heap limit where the reader's colour values do not).
  try {
    const auto compact = formats::ReadBMPAsRgbOrColours(data, size);
    if (!whole && !wholeTooLarge) __builtin_trap();
    if (whole)
      std::visit(
          [&whole](const auto& c) {
            if (c.Width() != whole->Width() || c.Height() != whole->Height()) __builtin_trap();
            for (std::int32_t y = 0; y < c.Height(); ++y)
              for (std::int32_t x = 0; x < c.Width(); ++x)
                if (c.Pixel(x, y) != whole->Pixel(x, y)) __builtin_trap();
          },
          compact);
  } catch (const rtl::Error&) {
  }
  // The reading for a RAW save accepts only what the reader does and holds
  // each pixel's RAW word.
  try {
    const auto forRAW = formats::ReadBMPAsRgbOrWords(data, size);
    if (!whole && !wholeTooLarge) __builtin_trap();
    const auto* words = std::get_if<formats::Surface565>(&forRAW);
    if (words != nullptr && whole) {
      if (words->Width() != whole->Width() || words->Height() != whole->Height()) __builtin_trap();
      for (std::int32_t y = 0; y < words->Height(); ++y)
        for (std::int32_t x = 0; x < words->Width(); ++x)
          if (words->Words(y)[x] != formats::EncodeRAW(whole->Pixel(x, y))) __builtin_trap();
    }
  } catch (const rtl::Error&) {
  }
  // An RLE picture a band of rows at a time, as the command line streams
  // it: taken exactly when the reader takes it, with the same rows.
  try {
    const formats::BMPInfo info = formats::ReadBMPInfo(data, size);
    if (formats::IsRLE(info.encoding)) {
      const formats::PictureSize checked = formats::PictureSize::Checked(info.width, info.height);
      const std::int32_t band = std::clamp<std::int32_t>(
          std::max<std::int32_t>(1 + static_cast<std::int32_t>(size % 7), checked.Height() / 4096), 1,
          checked.Height());
      const formats::RleRows bands(info, data, size, info.palette.empty() ? 0 : info.palette[0], band);
      if (!whole && !wholeTooLarge) __builtin_trap();
      if (whole) {
        formats::ColorSurface rows = formats::ColorSurface::ForEveryPixelSet(info.width, band);
        for (std::int32_t top = 0; top < info.height; top += band) {
          bands.Band(static_cast<std::size_t>(top / band), rows);
          for (std::int32_t r = 0; r < std::min(band, info.height - top); ++r)
            if (!std::equal(rows.Row(r), rows.Row(r) + info.width, whole->Row(top + r))) __builtin_trap();
        }
      }
    }
  } catch (const rtl::OutOfMemory&) {
  } catch (const rtl::Error& e) {
    // Refused for its stream only where the reader refuses it too.
    if (whole && dynamic_cast<const formats::PictureSizeError*>(&e) == nullptr) __builtin_trap();
  }
  // A BMP read where its rows lie in the file: taken only when the reader
  // takes it, with the same pixels, row by row as the writers read them.
  try {
    if (const auto rows = formats::BMPFileSurface::Over(data, size)) {
      if (!whole && !wholeTooLarge) __builtin_trap();
      if (whole && (rows->Width() != whole->Width() || rows->Height() != whole->Height())) __builtin_trap();
      if (whole && rows->Width() > 0) {
        std::vector<formats::ColorValue> row(static_cast<std::size_t>(rows->Width()));
        for (std::int32_t y = 0; y < rows->Height(); ++y) {
          rows->ConvertSpan(y, 0, rows->Width(), row.data(), [](formats::ColorValue c) { return c; });
          if (!std::equal(row.begin(), row.end(), whole->Row(y))) __builtin_trap();
        }
      }
    }
  } catch (const rtl::Error&) {
  }
  // The header read from the start of a file held only in part, as the
  // command line streams it: a copy of exactly the bytes held, so that a
  // read past them is caught, and the same header as from the whole file.
  if (size > 0) {
    const std::size_t held = data[size - 1] == 0 ? size : std::min<std::size_t>(size, data[size - 1] * 8u);
    const std::unique_ptr<std::uint8_t[]> prefix(new std::uint8_t[held]);
    std::memcpy(prefix.get(), data, held);
    std::optional<formats::BMPInfo> part;
    try {
      part = formats::ReadBMPInfo(prefix.get(), held, size);
    } catch (const rtl::Error&) {
    }
    if (part) {
      // A header accepted from part of the file is the whole file's.
      try {
        const formats::BMPInfo whole = formats::ReadBMPInfo(data, size);
        if (part->width != whole.width || part->height != whole.height || part->palette != whole.palette ||
            part->dataOffset != whole.dataOffset || part->topDown != whole.topDown)
          __builtin_trap();
      } catch (const rtl::Error&) {
        __builtin_trap();
      }
    }
  }
  // The RAW loops with sizes from the first eight bytes, any signed values,
  // in the layout the input's length picks, and back.
  if (size >= 8) {
    const std::int32_t w = formats::LoadLE32s(data), h = formats::LoadLE32s(data + 4);
    const formats::RAWLayout layout = formats::kPixelFormats[size % formats::kPixelFormats.size()].layout;
    BoundsSurface s(w, h);
    try {
      formats::DrawRAW(data + 8, size - 8, w, h, s, layout);
      if (formats::FormatOf(layout).Indexed()) {
        // Its pixels' colours fit its palette, and written again as the
        // sink writes them they read back the same.
        const formats::PixelFormat& f = formats::FormatOf(layout);
        const formats::RAWFileSurface file(data + 8, size - 8, formats::PictureSize::Checked(w, h), layout);
        const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::vector<std::uint8_t> rgba(4 * pixels), indices(pixels), again(f.PictureBytes(w, h));
        for (std::size_t i = 0; i < pixels; ++i) {
          const formats::ColorValue c = file.Pixel(static_cast<std::int32_t>(i % w), static_cast<std::int32_t>(i / w));
          for (int k = 0; k < 4; ++k) rgba[4 * i + k] = static_cast<std::uint8_t>(c >> (8 * k));
        }
        if (!formats::OwnColours(rgba.data(), pixels, 1u << f.bits, again.data(), indices.data())) __builtin_trap();
        const std::size_t rowBytes = f.RowBytes(static_cast<std::size_t>(w));
        // (A picture without columns has no rows to pack, however many.)
        for (std::int32_t y = 0; pixels > 0 && y < h; ++y)
          formats::PackIndices(indices.data() + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w), f.bits,
                               again.data() + f.PaletteBytes() + static_cast<std::size_t>(y) * rowBytes);
        const formats::RAWFileSurface back(again.data(), again.size(), formats::PictureSize::Checked(w, h), layout);
        for (std::size_t i = 0; i < pixels; ++i) {
          const auto x = static_cast<std::int32_t>(i % w), y = static_cast<std::int32_t>(i / w);
          if (back.Pixel(x, y) != file.Pixel(x, y)) __builtin_trap();
        }
      } else {
        const rtl::HeapBlock back = formats::EncodeRAWBlock(w, h, s, layout);
        if (back.Size() > size - 8) __builtin_trap();
        // The same words read where they lie, and written back as RAW.
        const formats::RAWFileSurface words(data + 8, size - 8, formats::PictureSize::Checked(w, h), layout);
        const rtl::HeapBlock again = formats::EncodeRAWBlock(w, h, words, layout);
        // Every bit comes back but those the format fills itself.
        const formats::PixelFormat& f = formats::FormatOf(layout);
        std::uint32_t kept = 0;
        for (std::size_t i = 0, at = 0; i < f.channelCount; ++i) {
          const formats::ChannelBits ch = f.channels[i];
          at += ch.bits;
          if (ch.channel != '0' && ch.channel != '1') kept |= ((1u << ch.bits) - 1) << (f.bits - at);
        }
        if (f.InBits()) {
          // Every bit but each row's padding.
          const std::size_t rowBytes = f.RowBytes(static_cast<std::size_t>(w)),
                            used = static_cast<std::size_t>(w) * f.bits % 8;
          std::uint8_t lastByte = 0xFF;
          if (used != 0)
            lastByte = f.packing == formats::Packing::kPixelsInByteLowFirst ? 0xFF >> (8 - used) : 0xFF << (8 - used);
          for (std::size_t i = 0; i < again.Size(); ++i) {
            const std::uint8_t keptByte = i % rowBytes == rowBytes - 1 ? lastByte : 0xFF;
            if ((again.Data()[i] & keptByte) != (data[8 + i] & keptByte)) __builtin_trap();
          }
        } else if (f.Paged()) {
          // Every bit but the last page's rows past the picture.
          const auto width = static_cast<std::size_t>(w), pages = (static_cast<std::size_t>(h) + 7) / 8;
          const auto lastRows = static_cast<unsigned>(h % 8);
          for (std::size_t i = 0; i < again.Size(); ++i) {
            const bool last = i / width + 1 == pages && lastRows != 0;
            const auto keptByte = static_cast<std::uint8_t>(last ? (1u << lastRows) - 1 : 0xFFu);
            if ((again.Data()[i] & keptByte) != (data[8 + i] & keptByte)) __builtin_trap();
          }
        } else {
          const std::size_t n = f.PixelBytes();
          for (std::size_t i = 0; i < again.Size(); ++i) {
            const std::size_t k = i % n, shift = 8 * (f.bigEndian ? n - 1 - k : k);
            const auto keptByte = static_cast<std::uint8_t>(kept >> shift);
            if ((again.Data()[i] & keptByte) != (data[8 + i] & keptByte)) __builtin_trap();
          }
        }
      }
    } catch (const rtl::Error&) {
    }
  }
  // The row stages over the input's bytes as rows of R G B A pixels, the
  // first byte picking the alpha, the dither and the background: every
  // format's packed row reads back as the pixels laid over the background
  // (or, where the format keeps alpha, with their alpha made straight) and
  // cut to its levels, exactly where nothing dithers, and near them where
  // something does (a level up or down, read back truncated; diffusion
  // also carries up to a level of its neighbours' errors).
  if (size >= 5) {
    const auto alpha = static_cast<formats::RowAlpha>(data[0] % 3);
    const auto dither = static_cast<formats::Dither>((data[0] / 3) % 3);
    const formats::ColorValue background = data[0] * 0x010305u & 0xFFFFFFu;
    const auto width = static_cast<std::int32_t>(std::min<std::size_t>((size - 1) / 4, 64));
    for (const formats::PixelFormat& f : formats::kPixelFormats) {
      // (An indexed format's rows are packed by its sink, from the whole
      // picture: above.)
      if (f.Indexed()) continue;
      const formats::RowPacking packing{formats::RowPacking::Kind::kRAW, f.layout};
      formats::RowStages stages(width, alpha, background, dither, packing);
      std::vector<formats::RgbaPixel> row(static_cast<std::size_t>(width)), laid(row.size());
      // (Words of 4 bytes, for the packing's alignment.)
      std::vector<std::uint32_t> packedWords(row.size()), cutWords(row.size());
      auto* packed = reinterpret_cast<std::uint8_t*>(packedWords.data());
      auto* cut = reinterpret_cast<std::uint8_t*>(cutWords.data());
      const std::size_t rowBytes = f.RowBytes(row.size());
      const bool grey = f.BitsOf('y') > 0;
      // A level of each channel (red, green, blue, alpha) as read back, and
      // how far dithering may move one.
      const char channels[4] = {'r', 'g', 'b', 'a'};
      int near[4] = {};
      for (int c = 0; c < 4; ++c) {
        const unsigned bits = grey && c < 3 ? f.BitsOf('y') : f.BitsOf(channels[c]);
        const int step = bits == 0 ? 0 : 256 >> bits;
        near[c] =
            c == 3 || dither == formats::Dither::kNone ? step : (dither == formats::Dither::kDiffusion ? 3 : 2) * step;
      }
      for (std::int32_t y = 0; y < 3; ++y) {
        std::memcpy(row.data(), data + 1, row.size() * 4);
        laid = row;
        if (packing.KeepsAlpha())
          formats::StraightAlphaRow(laid.data(), width, alpha);
        else
          formats::CompositeRow(laid.data(), width, alpha, background);
        formats::PackRow(packing, laid.data(), width, cut);
        stages.Run(y, row.data(), packed);
        if (dither == formats::Dither::kNone && std::memcmp(packed, cut, rowBytes) != 0) __builtin_trap();
        formats::ColorSurface back(width, 1);
        formats::DrawRAW(packed, rowBytes, width, 1, back, f.layout);
        for (std::int32_t x = 0; x < width; ++x) {
          const formats::ColorValue got = back.Pixel(x, 0);
          formats::ColorValue want = laid[static_cast<std::size_t>(x)];
          if (grey) want = formats::detail::LumaOf(want) * 0x010101u;
          for (int c = 0; c < 4; ++c) {
            if (near[c] == 0) continue;
            const int g = static_cast<int>((got >> (8 * c)) & 0xFFu), w = static_cast<int>((want >> (8 * c)) & 0xFFu);
            if (g > w + near[c] || g < w - near[c]) __builtin_trap();
          }
        }
      }
    }
  }
  // The input's first bytes as a RAW file to guess the size of, whole and
  // as the start of a longer one (the first bytes of a large file are all
  // the guess reads): every candidate fills the file exactly. (The guess
  // reads every byte alike; 512 of them keep the target fast.)
  const std::size_t guessed = std::min<std::size_t>(size, 512);
  for (const std::uint64_t fileBytes : {std::uint64_t{guessed}, std::uint64_t{size} * (1 + (size > 0 ? data[0] : 0))}) {
    const formats::RAWGuess guess = formats::GuessRAW({data, guessed}, fileBytes, formats::SizeInName("in_8x8.raw"));
    for (const formats::SizeCandidate& c : guess.candidates)
      if (c.width < formats::kGuessSmallestSide || c.height < formats::kGuessSmallestSide ||
          formats::FormatOf(c.layout).PictureBytes(static_cast<std::uint64_t>(c.width),
                                                   static_cast<std::uint64_t>(c.height)) != fileBytes)
        __builtin_trap();
    // Read after a header, the rest fills the file but for the header.
    if (const auto after = formats::GuessAfterHeader({data, guessed}, fileBytes, guess))
      for (const formats::SizeCandidate& c : after->guess.candidates)
        if (after->header > guessed ||
            formats::FormatOf(c.layout).PictureBytes(static_cast<std::uint64_t>(c.width),
                                                     static_cast<std::uint64_t>(c.height)) != fileBytes - after->header)
          __builtin_trap();
  }
  // The GUI library's RLE of the input, in blocks of 1 to 4 bytes, reads
  // back as the input (lv_rle_decompress's rules), a last block not whole
  // padded.
  for (unsigned block = 1; block <= 4; ++block) {
    const std::vector<std::uint8_t> packed = formats::LvglRle(data, size, block);
    std::vector<std::uint8_t> back;
    for (std::size_t at = 0; at < packed.size();) {
      const std::uint8_t control = packed[at++];
      const std::size_t n = control & 0x7Fu, bytes = (control & 0x80u) != 0 ? n * block : block;
      if (n == 0 || at + bytes > packed.size()) __builtin_trap();
      for (std::size_t k = 0; k < ((control & 0x80u) != 0 ? 1 : n); ++k)
        back.insert(back.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                    packed.begin() + static_cast<std::ptrdiff_t>(at + bytes));
      at += bytes;
    }
    if (back.size() < size || back.size() >= size + block || !std::equal(data, data + size, back.begin()))
      __builtin_trap();
  }
  return 0;
}
