// SPDX-License-Identifier: MIT
#include "conversion/RowSinks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "conversion/codecs/LibraryPicture.h"
#include "conversion/codecs/Lz4.h"
#include "conversion/codecs/Quantiser.h"
#include "formats/BMPWriter.h"
#include "formats/CArray.h"
#include "formats/Palette.h"
#include "formats/RAW.h"
#include "formats/RowBands.h"
#include "rtl/BandWriter.h"
#include "rtl/HeapBlock.h"
#include "rtl/Worker.h"

namespace conversion {

void RowSink::SizeBands(formats::PictureSize size) {
  rowBytes_ = Packing().RowBytes(size.Width());
  stride_ = (rowBytes_ + align_ - 1) / align_ * align_;
  bandRows_ = formats::BandRows(rowBytes_, size.Height());
  // Pages of 8 rows are packed a band at a time: whole pages but the last.
  if (bandRows_ > 0 && PagedRows()) bandRows_ = std::max(8, bandRows_ / 8 * 8);
  // The alpha plane follows every row's colour: held until then (a byte a
  // pixel).
  if (PlanarRows() && bandRows_ > 0)
    alphaPlane_ = rtl::HeapBlock(static_cast<std::size_t>(size.Width()) * static_cast<std::size_t>(size.Height()));
}

bool RowSink::PlanarRows() const {
  const formats::RowPacking packing = Packing();
  return packing.kind == formats::RowPacking::Kind::kRAW && formats::FormatOf(packing.layout).Planar();
}

// The kind is tested first, as the layout counts only for RAW packing.
bool RowSink::PagedRows() const {
  const formats::RowPacking packing = Packing();
  return packing.kind == formats::RowPacking::Kind::kRAW && formats::FormatOf(packing.layout).Paged();
}

std::size_t RowSink::Arranged(std::uint8_t* rows, std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  if (PlanarRows()) {
    // Each row is its colour words (2 bytes a pixel), then its alpha: the
    // alpha is kept, the colour moved down to follow the row before's.
    const std::size_t width = rowBytes_ / 3;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint8_t* row = rows + k * rowBytes_;
      std::memcpy(alphaPlane_.Data() + alphaAt_, row + 2 * width, width);
      alphaAt_ += width;
      std::memmove(rows + k * 2 * width, row, 2 * width);
    }
    return n * 2 * width;
  }
  if (stride_ != rowBytes_) {
    // Each row moved to its padded place, the last first, and padded.
    for (std::size_t k = n; k-- > 0;) {
      std::memmove(rows + k * stride_, rows + k * rowBytes_, rowBytes_);
      std::memset(rows + k * stride_ + rowBytes_, 0, stride_ - rowBytes_);
    }
    return n * stride_;
  }
  if (!PagedRows()) return n * rowBytes_;
  formats::detail::PackPages(rows, rowBytes_, n);
  return rowBytes_ * ((n + 7) / 8);
}

namespace {

// Rows written as they are packed, through the band writer: RAW, and BMP
// after its header.
class PackedRowsSink : public RowSink {
 public:
  PackedRowsSink(rtl::ByteSink& out, formats::RowPacking packing, Container container = Container::kRaw,
                 unsigned align = 1)
      : out_(out), packing_(packing), container_(container) {
    align_ = align;
  }
  formats::RowPacking Packing() const override { return packing_; }
  void Begin(formats::PictureSize size) override {
    SizeBands(size);
    // A container's header, such as the GUI library's binary image's.
    const std::vector<std::uint8_t> prefix =
        ContainerPrefix(container_, packing_.layout, size.Width(), size.Height(), align_ > 1 ? stride_ : 0);
    if (!prefix.empty()) out_.BlockWrite(prefix.data(), prefix.size());
    if (bandRows_ == 0) return;  // a picture without pixels: no rows to write
    writer_.emplace(out_, static_cast<std::size_t>(bandRows_) * stride_,
                    formats::BandsOnOwnThread(size.Height(), bandRows_));
  }
  std::uint8_t* Next() override { return band_ = writer_->Next(); }
  void Put(std::int32_t rows) override { writer_->Write(Arranged(band_, rows)); }
  void Finish() override {
    if (!writer_) return;
    writer_->Finish();
    if (AlphaPlane().Size() > 0) out_.BlockWrite(AlphaPlane().Data(), AlphaPlane().Size());
  }

 protected:
  // Held by reference, so it must outlive the sink.
  rtl::ByteSink& out_;

 private:
  formats::RowPacking packing_;
  Container container_;
  std::optional<rtl::BandWriter> writer_;
  std::uint8_t* band_ = nullptr;  // the band being filled
};

class BMPSink final : public PackedRowsSink {
 public:
  explicit BMPSink(rtl::ByteSink& out) : PackedRowsSink(out, {formats::RowPacking::Kind::kBMP}) {}
  bool BottomUp() const override { return true; }
  void Begin(formats::PictureSize size) override {
    const formats::BMPHeader header = formats::BuildBMPHeader(size.Width(), size.Height(), size.BMPFileBytes());
    // Goes straight to the output before the band writer exists, so it precedes every row; a
    // picture without rows still gets its header.
    out_.BlockWrite(header.data(), header.size());
    PackedRowsSink::Begin(size);
  }
};

// Rows a writer of their own takes from one reused band.
class BufferedSink : public RowSink {
 public:
  explicit BufferedSink(formats::RowPacking packing) : packing_(packing) {}
  formats::RowPacking Packing() const override { return packing_; }
  // The same memory every time: Put must be done with the rows before it returns.
  std::uint8_t* Next() override { return band_.Data(); }

 protected:
  formats::RowPacking packing_;
  void MakeBand(formats::PictureSize size) {
    SizeBands(size);
    band_ = rtl::HeapBlock(static_cast<std::size_t>(bandRows_) * rowBytes_);
  }
  rtl::HeapBlock band_;
};

class PngSink final : public BufferedSink {
 public:
  explicit PngSink(rtl::ByteSink& out) : BufferedSink({formats::RowPacking::Kind::kRgb}), out_(out) {}
  // Rows with alpha (a RAW format's that keeps it) make an RGBA PNG.
  void TakeAlpha(formats::RowAlpha alpha) override {
    // Has to happen before Begin, where both the PNG writer's RGBA flag and the band's row size
    // are taken from this kind.
    if (alpha != formats::RowAlpha::kNone) packing_.kind = formats::RowPacking::Kind::kRgba;
  }
  void Begin(formats::PictureSize size) override {
    png_.emplace(size.Width(), size.Height(), out_, packing_.kind == formats::RowPacking::Kind::kRgba);
    MakeBand(size);
  }
  void Put(std::int32_t rows) override {
    // The index is widened before multiplying, so the offset is not computed in 32 bits.
    for (std::int32_t i = 0; i < rows; ++i) png_->Row(band_.Data() + static_cast<std::size_t>(i) * rowBytes_);
  }
  void Finish() override { png_->Finish(); }

 private:
  rtl::ByteSink& out_;
  std::optional<codecs::PngWriter> png_;
};

// A row's bytes in the file as a firmware's stride counts them (the
// colour plane's, in planes), padded to `raw.align`; and the file's bytes.
std::size_t FileStride(const RAWEncoding& raw, std::int32_t width) {
  const std::size_t row = formats::FormatOf(raw.layout).Stride(static_cast<std::size_t>(width));
  return (row + raw.align - 1) / raw.align * raw.align;
}
std::size_t FileBytes(const RAWEncoding& raw, formats::PictureSize size) {
  if (raw.align <= 1) return static_cast<std::size_t>(formats::RAWByteCount(size, raw.layout));
  return formats::FormatOf(raw.layout).PaletteBytes() +
         FileStride(raw, size.Width()) * static_cast<std::size_t>(size.Height());
}

// The text a text container writes around a picture's bytes.
formats::CText TextFor(const RAWEncoding& raw, Container container, formats::PictureSize size) {
  return ContainerText(container, {FileBytes(raw, size), size.Width(), size.Height(), raw.layout, raw.arrayName,
                                   raw.attribute, FileStride(raw, size.Width())});
}

// C text: each band's bytes written as text on a thread of its own while
// the next band is converted (on the converting thread the text took as
// long as decoding a PNG), from two bands in turn.
class CArraySink final : public RowSink {
 public:
  CArraySink(rtl::ByteSink& out, const RAWEncoding& raw, Container container)
      : out_(out), raw_(raw), container_(container) {
    align_ = raw.align;
  }
  formats::RowPacking Packing() const override { return {formats::RowPacking::Kind::kRAW, raw_.layout}; }
  void Begin(formats::PictureSize size) override {
    writer_.emplace(TextFor(raw_, container_, size), FileBytes(raw_, size), out_);
    SizeBands(size);
    for (rtl::HeapBlock& band : bands_) band = rtl::HeapBlock(static_cast<std::size_t>(bandRows_) * stride_);
    writing_.emplace();
  }
  std::uint8_t* Next() override { return bands_[current_].Data(); }
  void Put(std::int32_t rows) override {
    const std::uint8_t* bytes = bands_[current_].Data();
    const std::size_t count = Arranged(bands_[current_].Data(), rows);
    writing_->Wait();
    writing_->Post([this, bytes, count] { writer_->Bytes(bytes, count); });
    current_ ^= 1;
  }
  void Finish() override {
    writing_->Wait();
    writer_->Bytes(AlphaPlane().Data(), AlphaPlane().Size());
    writer_->Finish();
  }

 private:
  rtl::ByteSink& out_;
  RAWEncoding raw_;
  Container container_;
  std::optional<formats::CArrayWriter> writer_;
  rtl::HeapBlock bands_[2];
  int current_ = 0;
  // Last, so that its task is waited for before the bands and the writer go.
  std::optional<rtl::Worker> writing_;
};

// An indexed format's file: the picture held whole as red, green, blue
// and straight alpha bytes (4 a pixel), for its palette is made from every
// pixel; its own colours where they fit, else the quantiser's. The bytes
// go to a RAW file, or to a C header where it names an array.
class IndexedSink final : public RowSink {
 public:
  IndexedSink(rtl::ByteSink& out, const RAWEncoding& raw, Container container)
      : out_(out), raw_(raw), container_(container) {}
  formats::RowPacking Packing() const override { return {formats::RowPacking::Kind::kRgba}; }
  void Begin(formats::PictureSize size) override {
    size_ = size;
    SizeBands(size);
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.Width()) * static_cast<std::uint64_t>(size.Height());
    if (pixels > SIZE_MAX / 5) throw rtl::OutOfMemory();
    picture_ = rtl::HeapBlock(static_cast<std::size_t>(pixels) * 4);
    if (ContainerOf(container_).text) {
      header_.emplace(TextFor(raw_, container_, size), FileBytes(raw_, size), out_);
    } else {
      const std::vector<std::uint8_t> prefix =
          ContainerPrefix(container_, raw_.layout, size.Width(), size.Height(), FileStride(raw_, size.Width()));
      if (!prefix.empty()) out_.BlockWrite(prefix.data(), prefix.size());
    }
  }
  std::uint8_t* Next() override { return picture_.Data() + static_cast<std::size_t>(rows_) * rowBytes_; }
  void Put(std::int32_t rows) override { rows_ += rows; }
  void Finish() override {
    const formats::PixelFormat& format = formats::FormatOf(raw_.layout);
    const unsigned entries = 1u << format.bits;
    const std::size_t pixels = picture_.Size() / 4;
    std::uint8_t palette[4 * 256];
    rtl::HeapBlock indices(pixels);
    if (!formats::OwnColours(picture_.Data(), pixels, entries, palette, indices.Data())) {
      codecs::Quantise(picture_.Data(), size_.Width(), size_.Height(), entries,
                       raw_.dither == formats::Dither::kDiffusion, palette, indices.Data());
      // The quantiser's colours laid out as the picture's own would be (in
      // the order they first come, each once), so that the file read back
      // and written again is the same file.
      formats::InFirstUseOrder(palette, entries, indices.Data(), pixels);
    }
    picture_ = rtl::HeapBlock();
    Write(palette, format.PaletteBytes());
    // The indices packed a band of rows at a time.
    const auto width = static_cast<std::size_t>(size_.Width());
    const std::size_t packedRow = FileStride(raw_, size_.Width());
    const std::size_t bandRows = std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(packedRow, 1));
    rtl::HeapBlock band(bandRows * packedRow);
    std::fill_n(band.Data(), band.Size(), std::uint8_t{0});  // each row's padding
    for (std::size_t y = 0; y < static_cast<std::size_t>(size_.Height()); y += bandRows) {
      const std::size_t count = std::min(bandRows, static_cast<std::size_t>(size_.Height()) - y);
      for (std::size_t k = 0; k < count; ++k)
        formats::PackIndices(indices.Data() + (y + k) * width, width, format.bits, band.Data() + k * packedRow);
      Write(band.Data(), count * packedRow);
    }
    if (header_) header_->Finish();
  }

 private:
  void Write(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    if (header_)
      header_->Bytes(bytes, count);
    else
      out_.BlockWrite(bytes, count);
  }
  rtl::ByteSink& out_;
  RAWEncoding raw_;
  Container container_;
  formats::PictureSize size_;
  rtl::HeapBlock picture_;
  std::int32_t rows_ = 0;
  std::optional<formats::CArrayWriter> header_;
};

// The GUI library's compressed binary image: the bytes of the sink for
// the image's pixels (`inner`, writing to `held`) held whole, for the
// compressed header gives their compressed size before them; compressed
// once all are written.
class CompressedSink final : public RowSink {
 public:
  CompressedSink(std::unique_ptr<rtl::MemorySink> held, std::unique_ptr<RowSink> inner, rtl::ByteSink& out,
                 const RAWEncoding& raw)
      : held_(std::move(held)), inner_(std::move(inner)), out_(out), raw_(raw) {}
  formats::RowPacking Packing() const override { return inner_->Packing(); }
  bool BottomUp() const override { return inner_->BottomUp(); }
  void TakeAlpha(formats::RowAlpha alpha) override { inner_->TakeAlpha(alpha); }
  void Begin(formats::PictureSize size) override {
    // (Sizes the header cannot hold are refused before the pixels come.)
    header_ = formats::Lvgl9BinHeader(raw_.layout, size.Width(), size.Height(), formats::kLvglCompressedFlag,
                                      FileStride(raw_, size.Width()));
    inner_->Begin(size);
    bandRows_ = inner_->BandRows();
  }
  std::uint8_t* Next() override { return inner_->Next(); }
  void Put(std::int32_t rows) override { inner_->Put(rows); }
  void Finish() override {
    inner_->Finish();
    const std::vector<std::uint8_t>& bytes = held_->Bytes();
    const std::vector<std::uint8_t> packed =
        raw_.compression == formats::LvglCompression::kRle
            ? formats::LvglRle(bytes.data(), bytes.size(), formats::LvglRleBlock(raw_.layout))
            : codecs::Lz4Block(bytes.data(), bytes.size());
    const auto compressed = formats::Lvgl9CompressedHeader(raw_.compression, packed.size(), bytes.size());
    out_.BlockWrite(header_.data(), header_.size());
    out_.BlockWrite(compressed.data(), compressed.size());
    out_.BlockWrite(packed.data(), packed.size());
  }

 private:
  std::unique_ptr<rtl::MemorySink> held_;
  std::unique_ptr<RowSink> inner_;
  rtl::ByteSink& out_;
  RAWEncoding raw_;
  std::array<std::uint8_t, 12> header_{};
};

}  // namespace

std::unique_ptr<RowSink> SinkFor(PictureType target, const RAWEncoding& raw, rtl::ByteSink& out) {
  if (raw.container == Container::kLvgl9Bin && raw.compression != formats::LvglCompression::kNone) {
    auto held = std::make_unique<rtl::MemorySink>();
    RAWEncoding pixels = raw;
    pixels.container = Container::kRaw;
    pixels.compression = formats::LvglCompression::kNone;
    std::unique_ptr<RowSink> inner = SinkFor(PictureType::kRAW, pixels, *held);
    return std::make_unique<CompressedSink>(std::move(held), std::move(inner), out, raw);
  }
  // (An array name alone asks for a C header, as it did before containers.)
  const Container container =
      raw.container == Container::kRaw && !raw.arrayName.empty() ? Container::kC : raw.container;
  const bool rawBytes = container != Container::kRaw || (target != PictureType::kBMP && target != PictureType::kPNG);
  if (rawBytes && formats::FormatOf(raw.layout).Indexed()) return std::make_unique<IndexedSink>(out, raw, container);
  if (ContainerOf(container).text) return std::make_unique<CArraySink>(out, raw, container);
  if (!rawBytes && target == PictureType::kBMP) return std::make_unique<BMPSink>(out);
  if (!rawBytes && target == PictureType::kPNG) return std::make_unique<PngSink>(out);
  return std::make_unique<PackedRowsSink>(out, formats::RowPacking{formats::RowPacking::Kind::kRAW, raw.layout},
                                          container, raw.align);
}

}  // namespace conversion
