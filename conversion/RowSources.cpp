// SPDX-License-Identifier: MIT
#include "conversion/RowSources.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "conversion/Open.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/BMPDecode.h"
#include "formats/BMPProbe.h"
#include "formats/ByteOrder.h"
#include "formats/ColorSurface.h"
#include "formats/FileSurfaces.h"
#include "formats/PixelSpans.h"
#include "formats/RowBands.h"
#include "rtl/Errors.h"
#include "rtl/HeapBlock.h"

namespace conversion {
namespace {

// Calls f(first, count) for each band of `bandRows` rows of a picture of
// `height` rows, in the pipe's order.
template <class F>
void ForEachBand(const RowPipe& pipe, std::int32_t height, std::int32_t bandRows, F f) {
  for (std::int32_t done = 0; done < height; done += bandRows) {
    const std::int32_t count = std::min(bandRows, height - done);
    f(pipe.BottomUp() ? height - done - count : done, count);
  }
}

// The rows of a band, first .. first + count - 1, in the pipe's order.
template <class F>
void ForEachRow(const RowPipe& pipe, std::int32_t first, std::int32_t count, F f) {
  for (std::int32_t i = 0; i < count; ++i) f(pipe.BottomUp() ? first + count - 1 - i : first + i);
}

// The rows of a band of a RAW picture read a band at a time: whole pages
// where the format has them.
std::int32_t RAWBandRows(const formats::PixelFormat& format, std::int32_t width, std::int32_t height) {
  const std::int32_t rows = formats::BandRows(format.RowBytes(static_cast<std::size_t>(width)), height);
  return format.Paged() && rows > 0 ? std::max(8, rows / 8 * 8) : rows;
}

// A RAW format with alpha gives it straight.
formats::RowAlpha RAWAlpha(formats::RAWLayout layout) {
  return formats::FormatOf(layout).HasAlpha() ? formats::RowAlpha::kStraight : formats::RowAlpha::kNone;
}

class RAWFile final : public RowSource {
 public:
  RAWFile(rtl::File& in, formats::PictureSize size, formats::RAWLayout layout)
      : in_(in), size_(size), layout_(layout) {}

  void Run(RowPipe& pipe) override {
    pipe.Start(size_, RAWAlpha(layout_));
    if (!pipe.HasPixels()) return;
    const std::int32_t width = size_.Width();
    const formats::PixelFormat& format = formats::FormatOf(layout_);
    const auto w = static_cast<std::uint64_t>(width);
    if (format.Paged() && pipe.BottomUp()) {
      // Pages to a BMP, whose last row comes first: held whole (an eighth of
      // a byte a pixel), so that no band begins inside a page.
      rtl::HeapBlock whole(
          static_cast<std::size_t>(format.PictureBytes(w, static_cast<std::uint64_t>(size_.Height()))));
      in_.ReadAt(0, whole.Data(), whole.Size());
      const formats::RAWFileSurface pages(whole.Data(), whole.Size(), size_, layout_);
      SurfaceRows<formats::RAWFileSurface>(size_, pages).RunStarted(pipe);
      return;
    }
    const std::int32_t bandRows = RAWBandRows(format, width, size_.Height());
    rtl::HeapBlock raw(static_cast<std::size_t>(format.PictureBytes(w, static_cast<std::uint64_t>(bandRows))));
    // A palette is read once, and each band's rows after it: the band is
    // then a picture of its own.
    const std::size_t palette = format.PaletteBytes();
    in_.ReadAt(0, raw.Data(), palette);
    ForEachBand(pipe, size_.Height(), bandRows, [&](std::int32_t first, std::int32_t count) {
      const auto bytes = static_cast<std::size_t>(format.PictureBytes(w, static_cast<std::uint64_t>(count)));
      if (format.Planar()) {
        // The band's colour rows from the colour plane, its alpha rows from
        // the alpha plane after it: a picture in planes of its own.
        const auto rows = static_cast<std::uint64_t>(count), at = static_cast<std::uint64_t>(first);
        in_.ReadAt(static_cast<std::int64_t>(2 * w * at), raw.Data(), static_cast<std::size_t>(2 * w * rows));
        in_.ReadAt(static_cast<std::int64_t>(2 * w * static_cast<std::uint64_t>(size_.Height()) + w * at),
                   raw.Data() + 2 * w * rows, static_cast<std::size_t>(w * rows));
      } else {
        in_.ReadAt(static_cast<std::int64_t>(format.PictureBytes(w, static_cast<std::uint64_t>(first))),
                   raw.Data() + palette, bytes - palette);
      }
      // The band's pixels, read where they lie.
      const formats::RAWFileSurface band(raw.Data(), bytes, formats::PictureSize::Checked(width, count), layout_);
      ForEachRow(pipe, first, count, [&](std::int32_t y) { GiveSurfaceRow(pipe, band, true, y - first, y, width); });
    });
  }

 private:
  rtl::File& in_;
  formats::PictureSize size_;
  formats::RAWLayout layout_;
};

// A header longer than this is not read ahead (the whole-file reader still
// reads it).
constexpr std::size_t kMaxReadAheadHeader = std::size_t{16} << 20;

// One 24-bit or plain 32-bit BMP row (blue, green, red bytes) as RAW words,
// in one pass.
template <formats::RAWLayout L>
void PackRAWRow(const std::uint8_t* src, std::int32_t width, std::size_t pixelBytes, std::uint16_t* dst) {
  const auto to = [](formats::ColorValue c) { return formats::AsLayoutWord<L>(formats::detail::EncodeWord<L>(c)); };
  if (pixelBytes == 4)
    formats::ConvertBgrxSpan(src, width, dst, to);
  else
    formats::ConvertBgrSpan(src, width, dst, to);
}

class BMPFile final : public RowSource {
 public:
  BMPFile(rtl::File& in, std::int64_t size, formats::BMPInfo info, formats::PictureSize picture)
      : in_(in), size_(size), bmp_(std::move(info)), picture_(picture) {}

  void Run(RowPipe& pipe) override {
    pipe.Start(picture_, formats::RowAlpha::kNone);
    if (!pipe.HasPixels()) return;
    if (formats::IsRLE(bmp_.encoding)) return RleRun(pipe);
    const std::int32_t width = picture_.Width(), height = picture_.Height();
    const std::size_t stride = formats::PlainRowBytes(bmp_);
    const std::int32_t bandRows = formats::BandRows(2 * static_cast<std::size_t>(width), height);
    const auto dataOffset = static_cast<std::int64_t>(bmp_.dataOffset);
    rtl::HeapBlock pixels(stride * static_cast<std::size_t>(bandRows));
    // Blue, green and red bytes go straight to RAW words; other kinds
    // through the reader's row decoder, into rows of colour values.
    const bool direct =
        formats::HoldsPlainBgr(bmp_) && pipe.PackOnly() && pipe.Packing().kind == formats::RowPacking::Kind::kRAW;
    ForEachBand(pipe, height, bandRows, [&](std::int32_t first, std::int32_t count) {
      const std::int32_t firstFileRow = bmp_.topDown ? first : height - first - count;
      const std::int64_t at = dataOffset + static_cast<std::int64_t>(stride) * firstFileRow;
      // The last row of the file may lack its padding.
      const auto bytes =
          static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(stride) * count, size_ - at));
      in_.ReadAt(at, pixels.Data(), bytes);
      ForEachRow(pipe, first, count, [&](std::int32_t y) {
        const std::int32_t fileRow = bmp_.topDown ? y - first : first + count - 1 - y;
        const std::uint8_t* src = pixels.Data() + static_cast<std::size_t>(fileRow) * stride;
        if (direct) {
          auto* words = reinterpret_cast<std::uint16_t*>(pipe.Slot(y));
          formats::WithLayout(pipe.Packing().layout, [&]<formats::RAWLayout L>() {
            // (Only 16-bit words are packed so: PackOnly says.)
            if constexpr (formats::FormatOf(L).bits == 16) PackRAWRow<L>(src, width, bmp_.bitCount / 8, words);
          });
          return pipe.Packed();
        }
        formats::RgbaPixel* row = pipe.Scratch();
        formats::DecodePlainRow(bmp_, src, row);
        pipe.Row(y, row);
      });
    });
  }

 private:
  // An RLE stream, whose rows come bottom row first and take any room: the
  // file is held (it is read whole on the other road too), gone through
  // once, then decoded a band at a time from where the stream reaches it.
  void RleRun(RowPipe& pipe) {
    const std::int32_t width = picture_.Width(), height = picture_.Height();
    const std::int32_t bandRows = formats::BandRows(2 * static_cast<std::size_t>(width), height);
    rtl::HeapBlock file(static_cast<std::size_t>(size_));
    in_.ReadAt(0, file.Data(), file.Size());
    const formats::RleRows bands(bmp_, file.Data(), file.Size(), bmp_.palette.empty() ? 0 : bmp_.palette[0], bandRows);
    formats::ColorSurface rows = formats::ColorSurface::ForEveryPixelSet(width, bandRows);
    ForEachBand(pipe, height, bandRows, [&](std::int32_t first, std::int32_t count) {
      bands.Band(static_cast<std::size_t>(first / bandRows), rows);
      ForEachRow(pipe, first, count, [&](std::int32_t y) { pipe.Row(y, rows.Row(y - first)); });
    });
  }

  rtl::File& in_;
  std::int64_t size_;
  formats::BMPInfo bmp_;
  formats::PictureSize picture_;
};

// Hands a decoder's rows to the pipe as they come.
class PipeRows final : public codecs::RgbaRowSink {
 public:
  explicit PipeRows(RowPipe& pipe) : pipe_(pipe) {}
  void Start(formats::PictureSize size, formats::RowAlpha alpha) override { pipe_.Start(size, alpha); }
  void Row(std::int32_t y, formats::RgbaPixel* rgba) override { pipe_.Row(y, rgba); }

 private:
  RowPipe& pipe_;
};

class LibraryPicture final : public RowSource {
 public:
  LibraryPicture(const std::string& path, PictureType type, codecs::PictureSource& in, formats::ColorValue background,
                 bool words, bool stream)
      : path_(path), type_(type), in_(in), background_(background), words_(words), stream_(stream) {}

  void Run(RowPipe& pipe) override {
    // Every type's signature lies in its first 12 bytes.
    std::uint8_t head[16];
    const std::size_t headBytes = in_.Read(0, head, std::min<std::uint64_t>(sizeof head, in_.Size()));
    in_.RaiseFault();
    if (stream_ && headBytes == 0) throw rtl::Error("The " + path_ + " is empty");
    if (stream_)
      CheckStreamContentMatches(path_, type_, head, headBytes);
    else
      CheckContentMatches(path_, type_, head, headBytes);
    PipeRows rows(pipe);
    std::optional<codecs::LibraryWordsOrColours> whole =
        codecs::DecodeLibraryPictureRows(type_, in_, background_, words_, rows, pipe.SinkKeepsAlpha());
    if (!whole) return;
    std::visit(
        [&](const auto& pixels) {
          SurfaceRows picture(whole->size, pixels, whole->alpha);
          picture.Run(pipe);
        },
        whole->pixels);
  }

 private:
  std::string path_;
  PictureType type_;
  codecs::PictureSource& in_;
  formats::ColorValue background_;
  bool words_;
  bool stream_;
};

}  // namespace

std::unique_ptr<RowSource> RAWFileRows(rtl::File& in, formats::PictureSize size, formats::RAWLayout layout) {
  return std::make_unique<RAWFile>(in, size, layout);
}

std::unique_ptr<RowSource> BMPFileRows(rtl::File& in) {
  const std::int64_t fileSize = in.Size();
  if (fileSize <= 0 || fileSize > std::numeric_limits<std::int32_t>::max()) return nullptr;
  const auto size = static_cast<std::size_t>(fileSize);
  // The header, the palette and what the palette may read past the pixel
  // data offset; any fault is the whole-file reader's to report.
  if (size < formats::kBMPProbeBytes) return nullptr;
  std::vector<std::uint8_t> head(std::min(size, formats::kBMPProbeBytes));
  in.ReadAt(0, head.data(), head.size());
  if (!formats::HasBMPSignature(head.data(), head.size())) return nullptr;
  const std::size_t offBits = formats::LoadLE32(head.data() + formats::bmp::kOffBits);
  const std::size_t held = std::min(
      size, std::max(offBits, std::size_t{formats::bmp::kInfoHeaderEnd} + 256) + formats::kHeaderBytesPastPixels);
  if (held > kMaxReadAheadHeader) return nullptr;
  head.resize(held);
  in.ReadAt(0, head.data(), head.size());
  try {
    const formats::PictureDims dims = formats::ProbeBMPSize(head.data(), head.size());
    const formats::PictureSize picture = formats::PictureSize::Checked(dims.width, dims.height);
    formats::BMPInfo info = formats::ReadCheckedBMPInfo(head.data(), head.size(), size);
    if (dims.width != info.width || dims.height != info.height) return nullptr;
    return std::make_unique<BMPFile>(in, fileSize, std::move(info), picture);
  } catch (const rtl::Error&) {
    return nullptr;
  }
}

std::unique_ptr<RowSource> LibraryRows(const std::string& path, PictureType type, codecs::PictureSource& in,
                                       formats::ColorValue background, bool words, bool stream) {
  return std::make_unique<LibraryPicture>(path, type, in, background, words, stream);
}

RAWStreamRows::RAWStreamRows(rtl::File& in, std::int32_t width, std::int32_t height, formats::RAWLayout layout)
    : in_(in), width_(width), height_(height), layout_(layout) {}

void RAWStreamRows::Run(RowPipe& pipe) {
  if (pipe.BottomUp() || formats::FormatOf(layout_).Planar()) {
    // The stream is held, as its bytes: its last row comes first, or its
    // rows' alpha after every row.
    const rtl::HeapBlock whole = ReadWholeStream(in_);
    bytes_ = whole.Size();
    const formats::PictureSize size = RAWPictureSize(whole.Size(), width_, height_, layout_);
    const formats::RAWFileSurface words(whole.Data(), whole.Size(), size, layout_);
    SurfaceRows<formats::RAWFileSurface>(size, words).Run(pipe);
    return;
  }
  std::uint8_t first = 0;
  if (in_.ReadUpTo(&first, 1) == 0) throw rtl::Error("The " + in_.Path() + " is empty");
  bytes_ = 1;
  std::optional<formats::PictureSize> size;
  try {
    size = formats::PictureSize::Checked(width_, height_);
  } catch (const rtl::Error&) {
    // The stream's own fault first, as for a file: it is the one a user
    // can mend.
    Drain();
    RAWPictureSize(bytes_, width_, height_, layout_);
    throw;
  }
  pipe.Start(*size, RAWAlpha(layout_));
  if (!pipe.HasPixels()) return Drain();
  const formats::PixelFormat& format = formats::FormatOf(layout_);
  const auto w = static_cast<std::uint64_t>(width_);
  const std::int32_t bandRows = RAWBandRows(format, width_, height_);
  rtl::HeapBlock raw(
      static_cast<std::size_t>(format.PictureBytes(w, static_cast<std::uint64_t>(std::max(bandRows, 1)))));
  std::size_t at = 1;  // the first byte, read already
  raw.Data()[0] = first;
  ForEachBand(pipe, height_, bandRows, [&](std::int32_t firstRow, std::int32_t count) {
    const auto bytes = static_cast<std::size_t>(format.PictureBytes(w, static_cast<std::uint64_t>(count)));
    const std::size_t n = in_.ReadUpTo(raw.Data() + at, bytes - at);
    bytes_ += n;
    // A stream too short for the picture is refused with a file's words.
    if (at + n < bytes) RAWPictureSize(bytes_, width_, height_, layout_);
    at = format.PaletteBytes();  // the palette stays before each band's rows
    const formats::RAWFileSurface band(raw.Data(), bytes, formats::PictureSize::Checked(width_, count), layout_);
    ForEachRow(pipe, firstRow, count,
               [&](std::int32_t y) { GiveSurfaceRow(pipe, band, true, y - firstRow, y, width_); });
  });
  Drain();  // what follows the picture is counted, for the warning
}

void RAWStreamRows::Drain() {
  std::uint8_t skipped[65536];
  for (std::size_t n; (n = in_.ReadUpTo(skipped, sizeof skipped)) > 0;) bytes_ += n;
}

}  // namespace conversion
