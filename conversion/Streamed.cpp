// SPDX-License-Identifier: MIT
#include "conversion/Streamed.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "conversion/Open.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/BmpDecode.h"
#include "formats/BmpProbe.h"
#include "formats/BmpWriter.h"
#include "formats/ByteOrder.h"
#include "formats/MemorySurface.h"
#include "formats/PixelSpans.h"
#include "formats/Raw.h"
#include "formats/RowBands.h"
#include "rtl/Errors.h"
#include "rtl/HeapBlock.h"

namespace conversion {
namespace {

// About this many pixels a band: its buffers then stay in the processor's
// cache (a band of 2^19 pixels, 5 MiB of buffers, took 1.4 times as long),
// and its reads and writes are still large.
constexpr std::int64_t kBandPixels = std::int64_t{1} << 16;

// A header longer than this is not streamed (the whole-picture steps still
// read it).
constexpr std::size_t kMaxStreamedHeader = std::size_t{16} << 20;

std::int32_t BandRows(std::int32_t width, std::int32_t height) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(kBandPixels / width, 1, height));
}

// The RAW rows of a band as BMP pixel words, bottom row first, in one pass.
template <formats::RawLayout L>
void PackBmpRows(const std::uint8_t* raw, std::int32_t width, std::int32_t count, std::uint32_t* dst) {
  const auto rowBytes = 2 * static_cast<std::size_t>(width);
  for (std::int32_t y = count - 1; y >= 0; --y, dst += width)
    formats::ConvertRawSpan<L>(raw + static_cast<std::size_t>(y) * rowBytes, width, dst,
                               [](formats::ColorValue c) { return formats::AsLE32(formats::BMPPixelWord(c)); });
}

// One 24-bit or plain 32-bit BMP row (blue, green, red bytes) as RAW words,
// in one pass.
template <formats::RawLayout L>
void PackRawRow(const std::uint8_t* src, std::int32_t width, std::size_t pixelBytes, std::uint16_t* dst) {
  const auto to = [](formats::ColorValue c) { return formats::AsLayoutWord<L>(formats::detail::EncodeWord<L>(c)); };
  if (pixelBytes == 4)
    formats::ConvertBgrxSpan(src, width, dst, to);
  else
    formats::ConvertBgrSpan(src, width, dst, to);
}

// Whether a BMP's rows hold blue, green and red bytes that need no scaling.
bool IsPlainBgr(const formats::BmpInfo& info) {
  if (info.bitCount == 24) return true;
  return info.bitCount == 32 && info.red.bits == 8 && info.green.bits == 8 && info.blue.bits == 8 &&
         info.red.shift == 16 && info.green.shift == 8 && info.blue.shift == 0;
}

// A file the whole-picture steps refuse as empty or too large to open.
bool OpensWhole(std::int64_t size) { return size > 0 && size <= std::numeric_limits<std::int32_t>::max(); }

}  // namespace

std::optional<StreamedInput> StreamedInput::Open(const std::string& path, PictureType type, PictureType target,
                                                 std::int32_t width, std::int32_t height, formats::RawLayout layout,
                                                 formats::Dither dither, formats::ColorValue background) {
  const bool rawToPicture = type == PictureType::kRAW && (target == PictureType::kBMP || target == PictureType::kPNG);
  const bool bmpToRaw =
      type == PictureType::kBMP && target == PictureType::kRAW && dither != formats::Dither::kDiffusion;
  const bool libraryToRaw =
      IsLibraryDecoded(type) && target == PictureType::kRAW && dither == formats::Dither::kNone;
  if (!rawToPicture && !bmpToRaw && !libraryToRaw) return std::nullopt;
  StreamedInput s(rtl::File::OpenRead(path), type, target);
  s.size_ = s.in_.Size();
  s.layout_ = layout;
  s.dither_ = dither;
  s.path_ = path;
  s.background_ = background;
  if (!OpensWhole(s.size_)) return std::nullopt;
  if (libraryToRaw) return s;
  const auto size = static_cast<std::size_t>(s.size_);
  if (rawToPicture) {
    s.picture_ = RawPictureSize(size, width, height);  // as the whole-picture steps check it
    return s;
  }
  // The header, the palette and what the palette may read past the pixel
  // data offset; any fault is the whole-picture steps' to report.
  if (size < formats::kBMPProbeBytes) return std::nullopt;
  std::vector<std::uint8_t> head(std::min(size, formats::kBMPProbeBytes));
  s.in_.ReadAt(0, head.data(), head.size());
  if (!formats::HasBMPSignature(head.data(), head.size())) return std::nullopt;
  const std::size_t offBits = formats::LoadLE32(head.data() + formats::bmp::kOffBits);
  const std::size_t held = std::min(size, std::max(offBits, std::size_t{formats::bmp::kInfoHeaderEnd} + 256) +
                                              formats::kHeaderBytesPastPixels);
  if (held > kMaxStreamedHeader) return std::nullopt;
  head.resize(held);
  s.in_.ReadAt(0, head.data(), head.size());
  try {
    const formats::PictureDims dims = formats::ProbeBMPSize(head.data(), head.size());
    const formats::PictureSize picture = formats::PictureSize::Checked(dims.width, dims.height);
    s.bmp_ = formats::ReadBmpInfo(head.data(), head.size(), size);
    if (!formats::IsRLE(s.bmp_.encoding)) formats::CheckPlainDataSize(s.bmp_, size);
    if (dims.width != s.bmp_.width || dims.height != s.bmp_.height) return std::nullopt;
    s.picture_ = picture;
  } catch (const rtl::Error&) {
    return std::nullopt;
  }
  return s;
}

void StreamedInput::WriteTo(rtl::ByteSink& out) {
  if (IsLibraryDecoded(type_)) return LibraryToRaw(out);
  if (type_ == PictureType::kBMP) return BmpToRaw(out);
  if (target_ == PictureType::kPNG) return RawToPng(out);
  RawToBmp(out);
}

// A BMP is stored bottom row first: the bands are read from the end of the
// RAW file, so that the output is written in order.
void StreamedInput::RawToBmp(rtl::ByteSink& out) {
  const formats::BMPHeader header = formats::BuildBMPHeader(Width(), Height(), picture_.BmpFileBytes());
  out.BlockWrite(header.data(), header.size());
  const auto rowWords = static_cast<std::size_t>(Width());
  rtl::HeapBlock raw(2 * rowWords * static_cast<std::size_t>(formats::BandRows(4 * rowWords, Height())));
  // The file's rows first .. first + count - 1 are the picture's, bottom up.
  formats::WriteRowBands(out, 4 * rowWords, Height(), [&](std::int32_t first, std::int32_t count, std::uint8_t* dst) {
    const std::int32_t begin = Height() - first - count;
    inputFailed_ = true;
    in_.ReadAt(2 * static_cast<std::int64_t>(rowWords) * begin, raw.Data(),
               2 * rowWords * static_cast<std::size_t>(count));
    inputFailed_ = false;
    formats::WithLayout(layout_, [&]<formats::RawLayout L>() {
      PackBmpRows<L>(raw.Data(), Width(), count, reinterpret_cast<std::uint32_t*>(dst));  // aligned blocks
    });
  });
}

void StreamedInput::RawToPng(rtl::ByteSink& out) {
  const std::int32_t band = BandRows(Width(), Height());
  const auto rowWords = static_cast<std::size_t>(Width());
  rtl::HeapBlock raw(2 * rowWords * static_cast<std::size_t>(band));
  formats::MemorySurface rows = formats::MemorySurface::ForEveryPixelSet(Width(), band);
  std::int32_t first = 0, count = 0;  // the rows held
  codecs::SaveAsPNG(Width(), Height(), [&](std::int32_t y, std::uint8_t* rgb) {
    if (y >= first + count) {
      first = y;
      count = std::min(band, Height() - y);
      const std::size_t bytes = 2 * rowWords * static_cast<std::size_t>(count);
      inputFailed_ = true;
      in_.ReadAt(2 * static_cast<std::int64_t>(rowWords) * y, raw.Data(), bytes);
      formats::DrawRAW(raw.Data(), bytes, Width(), count, rows, layout_);
      inputFailed_ = false;
    }
    const formats::ColorValue* row = rows.Row(y - first);
    for (std::int32_t x = 0; x < Width(); ++x, rgb += 3) codecs::PutRgb(row[x], rgb);
  }, out);
}

// An RLE stream, whose rows come bottom row first and take any room: the
// file is held (it is read whole on the other road too), gone through once,
// then decoded a band at a time from where the stream reaches the band.
void StreamedInput::RleToRaw(rtl::ByteSink& out) {
  const std::int32_t band = BandRows(Width(), Height());
  inputFailed_ = true;
  rtl::HeapBlock file(static_cast<std::size_t>(size_));
  in_.ReadAt(0, file.Data(), file.Size());
  const formats::RleRows bands(bmp_, file.Data(), file.Size(), bmp_.palette.empty() ? 0 : bmp_.palette[0], band);
  inputFailed_ = false;
  formats::MemorySurface rows = formats::MemorySurface::ForEveryPixelSet(Width(), band);
  rtl::HeapBlock raw(2 * static_cast<std::size_t>(Width()) * static_cast<std::size_t>(band));
  for (std::int32_t begin = 0; begin < Height(); begin += band) {
    const std::int32_t count = std::min(band, Height() - begin);
    bands.Band(static_cast<std::size_t>(begin / band), rows);
    if (dither_ == formats::Dither::kOrdered)
      for (std::int32_t i = 0; i < count; ++i) formats::DitherRowOrdered(rows.Row(i), Width(), begin + i);
    formats::EncodeRAWRows(raw.Data(), Width(), count, rows, layout_);
    out.BlockWrite(raw.Data(), 2 * static_cast<std::size_t>(Width()) * static_cast<std::size_t>(count));
  }
}

// The picture's rows top to bottom; in a bottom-up file a band's rows lie
// together in reverse.
void StreamedInput::BmpToRaw(rtl::ByteSink& out) {
  if (formats::IsRLE(bmp_.encoding)) return RleToRaw(out);
  const std::int32_t band = BandRows(Width(), Height());
  const std::size_t stride = formats::PlainRowBytes(bmp_);
  const auto dataOffset = static_cast<std::int64_t>(bmp_.dataOffset);
  rtl::HeapBlock pixels(stride * static_cast<std::size_t>(band));
  rtl::HeapBlock raw(2 * static_cast<std::size_t>(Width()) * static_cast<std::size_t>(band));
  // Blue, green and red bytes go straight to words; other kinds through
  // the reader's row decoder, into rows of colour values.
  const bool direct = IsPlainBgr(bmp_) && dither_ == formats::Dither::kNone;
  formats::MemorySurface rows =
      direct ? formats::MemorySurface() : formats::MemorySurface::ForEveryPixelSet(Width(), band);
  for (std::int32_t begin = 0; begin < Height(); begin += band) {
    const std::int32_t count = std::min(band, Height() - begin);
    const std::int32_t firstFileRow = bmp_.topDown ? begin : Height() - begin - count;
    const std::int64_t at = dataOffset + static_cast<std::int64_t>(stride) * firstFileRow;
    // The last row of the file may lack its padding.
    const auto bytes = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(stride) * count, size_ - at));
    inputFailed_ = true;
    in_.ReadAt(at, pixels.Data(), bytes);
    inputFailed_ = false;
    if (direct) {
      auto* words = reinterpret_cast<std::uint16_t*>(raw.Data());  // heap blocks are aligned for any word
      for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t fileRow = bmp_.topDown ? i : count - 1 - i;
        formats::WithLayout(layout_, [&]<formats::RawLayout L>() {
          PackRawRow<L>(pixels.Data() + static_cast<std::size_t>(fileRow) * stride, Width(), bmp_.bitCount / 8,
                        words + static_cast<std::size_t>(i) * static_cast<std::size_t>(Width()));
        });
      }
      out.BlockWrite(raw.Data(), 2 * static_cast<std::size_t>(Width()) * static_cast<std::size_t>(count));
      continue;
    }
    inputFailed_ = true;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t fileRow = bmp_.topDown ? i : count - 1 - i;
      formats::DecodePlainRow(bmp_, pixels.Data() + static_cast<std::size_t>(fileRow) * stride, rows.Row(i));
      if (dither_ == formats::Dither::kOrdered) formats::DitherRowOrdered(rows.Row(i), Width(), begin + i);
    }
    inputFailed_ = false;
    formats::EncodeRAWRows(raw.Data(), Width(), count, rows, layout_);
    out.BlockWrite(raw.Data(), 2 * static_cast<std::size_t>(Width()) * static_cast<std::size_t>(count));
  }
}

// The library reads the compressed file as it decodes (WebP's, which
// decodes from memory only, has it read whole); the picture's rows go out
// a band at a time as they decode.
void StreamedInput::LibraryToRaw(rtl::ByteSink& out) {
  inputFailed_ = true;
  // Every type's signature lies in its first 12 bytes.
  std::uint8_t head[16];
  const std::size_t headBytes = std::min(sizeof head, static_cast<std::size_t>(size_));
  in_.ReadAt(0, head, headBytes);
  CheckContentMatches(path_, type_, head, headBytes);
  codecs::PictureSource file(in_, static_cast<std::uint64_t>(size_));
  rtl::HeapBlock band;
  std::size_t rowBytes = 0, bandRows = 0, held = 0;  // the band's rows: how many it takes and holds
  const auto flush = [&] {
    if (held == 0) return;
    inputFailed_ = false;
    out.BlockWrite(band.Data(), held * rowBytes);
    inputFailed_ = true;
    held = 0;
  };
  const codecs::RawRowSink rows = [&](std::int32_t, const std::uint16_t* words, std::int32_t width) {
    if (band.Size() == 0) {  // the first row: the width the library checked
      rowBytes = 2 * static_cast<std::size_t>(width);
      bandRows = std::max<std::size_t>(1, formats::kBandBytes / rowBytes);
      band = rtl::HeapBlock(bandRows * rowBytes);
    }
    auto* dst = reinterpret_cast<std::uint16_t*>(band.Data()) + held * static_cast<std::size_t>(width);
    formats::WithLayout(layout_,
                        [&]<formats::RawLayout L>() { formats::detail::StoreWordsInLayout<L>(words, width, dst); });
    if (++held == bandRows) flush();
  };
  std::optional<codecs::LibraryDecodedForRaw> whole =
      codecs::DecodeLibraryPictureRows(type_, file, background_, rows);
  flush();
  if (!whole) return;
  inputFailed_ = false;
  std::visit([&](const auto& pixels) { formats::SaveAsRAW(whole->size, pixels, out, layout_); }, whole->pixels);
}

}  // namespace conversion
