// SPDX-License-Identifier: MIT
#pragma once
// The one road every conversion takes: a source gives the picture's rows,
// the stages chosen for the picture change them (formats/RowStages.h), and
// a sink writes them (RowSinks.h). The pipe between source and sink takes
// each row, in the order the sink's file holds them, runs the stages and
// packs it into the sink's band.

#include <cstdint>
#include <optional>

#include "conversion/RowSinks.h"
#include "formats/ColorValue.h"
#include "formats/Dither.h"
#include "formats/PictureSize.h"
#include "formats/RowStages.h"
#include "rtl/HeapBlock.h"
#include "rtl/Worker.h"

namespace conversion {

// What the stages do beyond packing: the colour under transparent pixels,
// and the dithering of RAW outputs.
struct StageSettings {
  formats::ColorValue background = 0;
  formats::Dither dither = formats::Dither::kNone;
  // How many threads may share the diffusion of a band of rows.
  unsigned threads = 1;
  formats::LevelRule levels;  // how an output's levels are picked
};

class RowPipe {
 public:
  RowPipe(RowSink& sink, const StageSettings& settings) : sink_(sink), settings_(settings) {}

  // Once, when the source knows its picture's size and alpha: the sink
  // writes what comes before the rows, the stages are chosen.
  void Start(formats::PictureSize size, formats::RowAlpha alpha);
  formats::PictureSize Size() const noexcept { return size_; }
  // Whether the picture has rows to walk: one without columns has none.
  bool HasPixels() const noexcept { return size_.Width() > 0 && size_.Height() > 0; }

  // Whether the rows are to come bottom row first (a BMP's), and whether
  // they are only packed, so that a source may pack them itself.
  bool BottomUp() const noexcept { return sink_.BottomUp(); }
  bool PackOnly() const noexcept { return stages_->PackOnly(); }
  // Whether the output keeps alpha (known before Start).
  bool SinkKeepsAlpha() const { return sink_.Packing().KeepsAlpha(); }
  const formats::RowPacking& Packing() const noexcept { return stages_->Packing(); }

  // Row y, the next in the sink's order: run through the stages (changed
  // in place) and packed.
  void Row(std::int32_t y, formats::RgbaPixel* row);
  // A row of the picture's width for a source to decode into.
  formats::RgbaPixel* Scratch() noexcept { return reinterpret_cast<formats::RgbaPixel*>(scratch_.Data()); }
  // Where row y, the next in the sink's order, is packed by a source that
  // packs it itself; Packed then hands it on.
  std::uint8_t* Slot(std::int32_t y);
  void Packed();

  // After the last row: the sink finishes the file.
  void Finish();

  // After a fault: whether it was the sink's (the output's) rather than the
  // source's, once the bands on threads of their own are done.
  bool SinkFailed() noexcept;

 private:
  RowSink& sink_;
  StageSettings settings_;
  formats::PictureSize size_;
  std::optional<formats::RowStages> stages_;
  rtl::HeapBlock scratch_;
  std::size_t rowBytes_ = 0;
  void FlushRows();
  void FinishDithering();
  formats::RgbaPixel* Band(int band) noexcept { return reinterpret_cast<formats::RgbaPixel*>(rows_[band].Data()); }

  std::uint8_t* band_ = nullptr;
  std::int32_t held_ = 0;  // rows in the band
  // A diffusion shared by threads: a band of rows gathered, the one before
  // dithered and the one before that packed, each on a thread of its own.
  void PackDithered();
  static constexpr int kBands = 3;
  rtl::HeapBlock rows_[kBands];
  int gathering_ = 0;  // the band being gathered
  std::int32_t rowsHeld_ = 0, rowsFirst_ = 0, rowsBand_ = 0;
  struct Dithered {
    int band;
    std::int32_t first, count;
  };
  std::optional<Dithered> dithered_;  // the band being dithered, to be packed once done
  std::int32_t given_ = 0;            // rows so far
  bool sinkFailed_ = false;
  // Last, so that they are waited for before the bands go; made only for
  // a picture dithered in bands.
  std::optional<rtl::Worker> packing_;    // packs a band
  std::optional<rtl::Worker> dithering_;  // dithers a band
};

// What gives a picture's rows: each source starts the pipe with its size
// and hands it every row, in the order the pipe asks for where the source
// can give any (a file read at the rows' offsets, a picture in memory), top
// down otherwise (a decoder's rows as they come).
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual void Run(RowPipe& pipe) = 0;
};

// Converts `source`'s picture into `sink`: the whole road. After a fault,
// `sinkFailed` (where given) says whether it was the output's.
void Convert(RowSource& source, RowSink& sink, const StageSettings& settings, bool* sinkFailed = nullptr);

}  // namespace conversion
