// SPDX-License-Identifier: MIT
#include "conversion/Road.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace conversion {
namespace {

// Runs a call into the sink, noting a fault as the output's.
template <class F>
auto IntoSink(bool& failed, F&& f) {
  try {
    return f();
  } catch (...) {
    failed = true;
    throw;
  }
}

}  // namespace

void RowPipe::Start(formats::PictureSize size, formats::RowAlpha alpha) {
  size_ = size;
  IntoSink(sinkFailed_, [&] {
    sink_.TakeAlpha(alpha);
    sink_.Begin(size);
  });
  stages_.emplace(size.Width(), alpha, settings_.background, settings_.dither, sink_.Packing(), settings_.threads,
                  settings_.levels);
  if (stages_->NeedsRowOrder() && sink_.BottomUp()) throw std::logic_error("diffused rows must be written top down");
  rowBytes_ = stages_->Packing().RowBytes(size.Width());
  scratch_ = rtl::HeapBlock(4 * static_cast<std::size_t>(size.Width()));
  if (stages_->InBands() && size.Width() > 0) {
    // About 2 MiB of rows, 8 to 256 of them: three bands are held (larger
    // ones took more memory for no more speed).
    rowsBand_ = static_cast<std::int32_t>(
        std::clamp<std::size_t>((std::size_t{2} << 20) / (4 * static_cast<std::size_t>(size.Width())), 8, 256));
    for (rtl::HeapBlock& band : rows_)
      band = rtl::HeapBlock(4 * static_cast<std::size_t>(size.Width()) * static_cast<std::size_t>(rowsBand_));
    packing_.emplace();
    dithering_.emplace();
  }
}

std::uint8_t* RowPipe::Slot(std::int32_t y) {
  // Each row once, in the sink's order: a source that broke it would
  // write a wrong file, not a refusal.
  const std::int32_t expected = BottomUp() ? size_.Height() - 1 - given_ : given_;
  if (y != expected) throw std::logic_error("rows out of the sink's order");
  if (held_ == 0) band_ = IntoSink(sinkFailed_, [&] { return sink_.Next(); });
  return band_ + static_cast<std::size_t>(held_) * rowBytes_;
}

void RowPipe::Packed() {
  ++given_;
  if (++held_ == sink_.BandRows()) {
    IntoSink(sinkFailed_, [&] { sink_.Put(held_); });
    held_ = 0;
  }
}

void RowPipe::FlushRows() {
  // Three stages a band, each on a thread of its own: the source gathers
  // a band while the one before is dithered and the one before that is
  // packed (packed after its dithering on the same thread, a band took as
  // long as its dithering on three threads). The band before is dithered
  // first, for its errors run into this one; the band the next gathering
  // takes is packed first.
  dithering_->Wait();
  PackDithered();
  formats::RgbaPixel* rows = Band(gathering_);
  const std::int32_t count = rowsHeld_, first = rowsFirst_;
  dithering_->Post(
      [this, rows, count, first] { stages_->DitherBand(rows, static_cast<std::size_t>(size_.Width()), count, first); });
  dithered_ = Dithered{gathering_, first, count};
  gathering_ = (gathering_ + 1) % kBands;
  rowsHeld_ = 0;
}

void RowPipe::PackDithered() {
  packing_->Wait();
  if (!dithered_) return;
  // The sink is called by one thread at a time: the packing ones, each
  // after the one before, and the source's once the last is done.
  const Dithered band = *dithered_;
  dithered_.reset();
  packing_->Post([this, band] {
    const auto width = static_cast<std::size_t>(size_.Width());
    for (std::int32_t k = 0; k < band.count; ++k) {
      stages_->Pack(Band(band.band) + static_cast<std::size_t>(k) * width, Slot(band.first + k));
      Packed();
    }
  });
}

bool RowPipe::SinkFailed() noexcept {
  if (dithering_) dithering_->Settle();
  if (packing_) packing_->Settle();
  return sinkFailed_;
}

void RowPipe::FinishDithering() {
  if (!dithering_) return;
  dithering_->Wait();
  PackDithered();
  packing_->Wait();
}

void RowPipe::Row(std::int32_t y, formats::RgbaPixel* row) {
  if (rowsBand_ > 0) {
    // Gathered, each laid over the background, and dithered a band at a
    // time; the order is checked as each is packed.
    const auto width = static_cast<std::size_t>(size_.Width());
    if (rowsHeld_ == 0) rowsFirst_ = y;
    formats::RgbaPixel* held = Band(gathering_) + static_cast<std::size_t>(rowsHeld_) * width;
    std::memcpy(held, row, 4 * width);
    stages_->Prepare(held);
    if (++rowsHeld_ == rowsBand_ || rowsFirst_ + rowsHeld_ == size_.Height()) FlushRows();
    return;
  }
  // A decoder's row is copied into the pipe's own first: read where
  // libjpeg had just put it, the stages took longer than the copy and the
  // stages together (0.127 s against 0.094 for a 4096² JPEG to RAW), and
  // the others' rows cost the same either way.
  if (row != Scratch()) {
    std::memcpy(Scratch(), row, 4 * static_cast<std::size_t>(size_.Width()));
    row = Scratch();
  }
  std::uint8_t* slot = Slot(y);
  stages_->Run(y, row, slot);
  Packed();
}

void RowPipe::Finish() {
  if (rowsHeld_ > 0) FlushRows();
  FinishDithering();
  // A picture without columns has no pixels: its rows, of which there may
  // be two thousand million, are not walked.
  if (given_ != size_.Height() && size_.Width() > 0)
    throw std::logic_error("a source gave fewer rows than its picture has");
  IntoSink(sinkFailed_, [&] {
    if (held_ > 0) sink_.Put(held_);
    held_ = 0;
    sink_.Finish();
  });
}

void Convert(RowSource& source, RowSink& sink, const StageSettings& settings, bool* sinkFailed) {
  RowPipe pipe(sink, settings);
  try {
    source.Run(pipe);
    pipe.Finish();
  } catch (...) {
    if (sinkFailed != nullptr) *sinkFailed = pipe.SinkFailed();
    throw;
  }
}

}  // namespace conversion
