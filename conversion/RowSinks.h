// SPDX-License-Identifier: MIT
#pragma once
// Where a conversion's packed rows go: a RAW file, a 32-bit BMP, a PNG or a
// C header, each written to a byte sink (the replacing save's content,
// standard output, a test's memory) a band of rows at a time through reused
// buffers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conversion/Containers.h"
#include "conversion/PictureTypes.h"
#include "formats/Dither.h"
#include "formats/LvglImage.h"
#include "formats/PictureSize.h"
#include "formats/RAWLayout.h"
#include "formats/RowStages.h"
#include "rtl/ByteSink.h"
#include "rtl/HeapBlock.h"

namespace conversion {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // The form the rows come in, and whether the file holds them bottom row
  // first.
  virtual formats::RowPacking Packing() const = 0;
  virtual bool BottomUp() const { return false; }

  // Once, before Begin: how the rows' alpha is to be read. A sink that can
  // keep alpha (a PNG) packs it from then on where the rows have it.
  virtual void TakeAlpha(formats::RowAlpha) {}
  // Once, before any row: writes what comes before them.
  virtual void Begin(formats::PictureSize size) = 0;
  // The rows a band holds (1 at least; known after Begin).
  std::int32_t BandRows() const noexcept { return bandRows_; }
  // Room for the next band's packed rows, in the file's order, aligned for
  // any word; then Put hands over the first `rows` of them.
  virtual std::uint8_t* Next() = 0;
  virtual void Put(std::int32_t rows) = 0;
  // After the last row: writes what comes after them and waits until every
  // band is written.
  virtual void Finish() = 0;

 protected:
  // The rows' bytes and the band's rows for a picture of `size` (the one
  // band policy of every sink).
  void SizeBands(formats::PictureSize size);
  // Whether the rows are packed into pages of 8 (mono-pages), or lie in
  // planes (rgb565a8); and the bytes to write for `count` rows at `rows`,
  // arranged there as the file holds them: in pages, those rows' pages,
  // packed there first; in planes, their colour words, their alpha bytes
  // kept for the alpha plane, which comes after every row (AlphaPlane).
  bool PagedRows() const;
  bool PlanarRows() const;
  std::size_t Arranged(std::uint8_t* rows, std::int32_t count);
  // The alpha plane, once every row is arranged (empty unless in planes).
  const rtl::HeapBlock& AlphaPlane() const noexcept { return alphaPlane_; }
  std::size_t rowBytes_ = 0;
  std::int32_t bandRows_ = 0;
  // Where rows are padded: the multiple a row's bytes in the file are
  // padded to (before Begin), and their count (after SizeBands).
  unsigned align_ = 1;
  std::size_t stride_ = 0;

 private:
  rtl::HeapBlock alphaPlane_;
  std::size_t alphaAt_ = 0;  // the alpha plane's bytes kept so far
};

// How a picture is written when it is saved as RAW, or as a C header of
// its RAW bytes.
struct RAWEncoding {
  formats::RAWLayout layout = formats::kDefaultRAWLayout;
  // When set, the RAW bytes are written as a C header (or the text
  // container below), under this array name.
  std::string arrayName;
  // What the bytes are written as (a text container needs the array name),
  // and what goes between a C array's declarator and its bytes.
  Container container = Container::kRaw;
  std::string attribute;
  // Each row padded with 0 to a multiple of this many bytes (the GUI
  // library's images only).
  unsigned align = 1;
  // The GUI library's binary image compressed (lvgl9-bin only).
  formats::LvglCompression compression = formats::LvglCompression::kNone;
  // How an indexed format's palette is mapped to where the picture has
  // more colours than it: with the errors diffused or not.
  formats::Dither dither = formats::Dither::kNone;
};

// The sink for a `target` file (the container's bytes whatever the
// target, where `raw` names one other than raw, or an array), writing to
// `out`.
std::unique_ptr<RowSink> SinkFor(PictureType target, const RAWEncoding& raw, rtl::ByteSink& out);

}  // namespace conversion
