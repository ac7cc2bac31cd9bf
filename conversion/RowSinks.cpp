// SPDX-License-Identifier: MIT
#include "conversion/RowSinks.h"

#include <algorithm>
#include <optional>

#include "conversion/codecs/LibraryPicture.h"
#include "formats/BMPWriter.h"
#include "formats/CArray.h"
#include "formats/RAW.h"
#include "formats/RowBands.h"
#include "rtl/BandWriter.h"
#include "rtl/HeapBlock.h"

namespace conversion {

// Reads Packing() at the time of the call, so whatever changes the packing has to come first.
// Where rows are paged, the band is rounded down to a multiple of 8 but never below 8: 20 rows
// become 16, 5 become 8. A band of 0 rows stays 0, which tells Begin there is nothing to write.
void RowSink::SizeBands(formats::PictureSize size) {
  rowBytes_ = Packing().RowBytes(size.Width());
  bandRows_ = formats::BandRows(rowBytes_, size.Height());
  // Pages of 8 rows are packed a band at a time: whole pages but the last.
  if (bandRows_ > 0 && PagedRows()) bandRows_ = std::max(8, bandRows_ / 8 * 8);
}

// The kind is tested first, as the layout counts only for RAW packing.
bool RowSink::PagedRows() const {
  const formats::RowPacking packing = Packing();
  return packing.kind == formats::RowPacking::Kind::kRAW && formats::FormatOf(packing.layout).Paged();
}

// Packing overwrites the rows where they lie, so call it once for a filled band. A page takes
// rowBytes_ bytes and a short last page counts whole: 20 rows make (20 + 7) / 8 = 3 pages.
std::size_t RowSink::Paged(std::uint8_t* rows, std::int32_t count) const {
  if (!PagedRows()) return static_cast<std::size_t>(count) * rowBytes_;
  formats::detail::PackPages(rows, rowBytes_, static_cast<std::size_t>(count));
  return rowBytes_ * ((static_cast<std::size_t>(count) + 7) / 8);
}

namespace {

// Rows written as they are packed, through the band writer: RAW, and BMP
// after its header.
class PackedRowsSink : public RowSink {
 public:
  PackedRowsSink(rtl::ByteSink& out, formats::RowPacking packing) : out_(out), packing_(packing) {}
  formats::RowPacking Packing() const override { return packing_; }
  void Begin(formats::PictureSize size) override {
    SizeBands(size);
    if (bandRows_ == 0) return;  // a picture without pixels: no rows to write
    // Made only now, since the writer needs the band's size, which SizeBands has just set.
    writer_.emplace(out_, static_cast<std::size_t>(bandRows_) * rowBytes_,
                    formats::BandsOnOwnThread(size.Height(), bandRows_));
  }
  // Asked for anew for each band; the pointer is kept because Put is given only a row count.
  std::uint8_t* Next() override { return band_ = writer_->Next(); }
  void Put(std::int32_t rows) override { writer_->Write(Paged(band_, rows)); }
  // The writer is missing when Begin found no rows. Next and Put do not test for that, so they
  // must not be called then.
  void Finish() override {
    if (writer_) writer_->Finish();
  }

 protected:
  // Held by reference, so it must outlive the sink.
  rtl::ByteSink& out_;

 private:
  formats::RowPacking packing_;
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

class CArraySink final : public BufferedSink {
 public:
  CArraySink(rtl::ByteSink& out, formats::RAWLayout layout, std::string name)
      : BufferedSink({formats::RowPacking::Kind::kRAW, layout}), out_(out), name_(std::move(name)) {}
  void Begin(formats::PictureSize size) override {
    writer_.emplace(static_cast<std::size_t>(formats::RAWByteCount(size, Packing().layout)), size.Width(),
                    size.Height(), Packing().layout, name_, out_);
    MakeBand(size);
  }
  // Paged packs in place while the arguments are evaluated, so the pointer stays right in either
  // order and Bytes sees finished pages.
  void Put(std::int32_t rows) override { writer_->Bytes(band_.Data(), Paged(band_.Data(), rows)); }
  void Finish() override { writer_->Finish(); }

 private:
  rtl::ByteSink& out_;
  std::string name_;
  std::optional<formats::CArrayWriter> writer_;
};

}  // namespace

// The array name is tested first, so it wins over a BMP or PNG target; any target but those two
// gets plain RAW rows.
std::unique_ptr<RowSink> SinkFor(PictureType target, const RAWEncoding& raw, rtl::ByteSink& out) {
  if (!raw.arrayName.empty()) return std::make_unique<CArraySink>(out, raw.layout, raw.arrayName);
  if (target == PictureType::kBMP) return std::make_unique<BMPSink>(out);
  if (target == PictureType::kPNG) return std::make_unique<PngSink>(out);
  return std::make_unique<PackedRowsSink>(out, formats::RowPacking{formats::RowPacking::Kind::kRAW, raw.layout});
}

}  // namespace conversion
