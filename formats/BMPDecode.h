// SPDX-License-Identifier: MIT
#pragma once
// The pixel decoders of the BMP reader: each fills a surface of the header's
// size from the pixel data, reading only bytes inside the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/BMPInfo.h"
#include "formats/ColorSurface.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"

namespace formats {

// Raises StreamReadError when the file ends before the last row's pixels.
// Called before the surface is allocated.
void CheckPlainDataSize(const BMPInfo& info, std::size_t size);

// The header of a BMP file of `fileSize` bytes whose first `held` are at
// `data`, read and checked as every reader checks it before it decodes:
// its fields (ReadBMPInfo), then, for uncompressed and bit-field pixels,
// that the last row lies in the file (an RLE stream is checked as it
// decodes).
BMPInfo ReadCheckedBMPInfo(const std::uint8_t* data, std::size_t held, std::size_t fileSize);

// One uncompressed or bit-field row of `info.width` pixels from `src`,
// which holds the row's bytes. An index outside the palette raises
// InvalidGraphic.
void DecodePlainRow(const BMPInfo& info, const std::uint8_t* src, ColorValue* dst);

// The bytes from one uncompressed row's start to the next's.
std::size_t PlainRowBytes(const BMPInfo& info);

// Uncompressed and bit-field rows. An index outside the palette raises
// InvalidGraphic.
void DecodePlain(const BMPInfo& info, const std::uint8_t* data, ColorSurface& out);
void DecodePlain(const BMPInfo& info, const std::uint8_t* data, SurfaceRgb& out);

// RLE4, RLE8 and RLE24, onto a surface whose pixels are not yet set: the
// pixels the stream skips become `background`, those it puts past a row's end
// are dropped. A pixel past the last row raises InvalidGraphic, a stream that
// ends before the picture is complete StreamReadError.
void DecodeRLE(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               ColorSurface& out);
// The same as the RAW words the pixels are saved as.
void DecodeRLE(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background, Surface565& out);

// Where an RLE stream stands: the offset of its next code in the file
// (0: its start), and the cursor there.
struct RleRowStart {
  std::size_t at = 0;
  std::int32_t x = 0;
  std::int32_t row = 0;  // in stream order, the bottom row first
};

// An RLE picture a band of rows at a time, top band first or in any order,
// without the whole picture: the stream is gone through once (raising what
// DecodeRLE raises), keeping where it first reaches each band; a band is
// then decoded from there. `info` and `data` must outlive it.
class RleRows {
 public:
  RleRows(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
          std::int32_t bandRows);
  // Band `band` (the picture's rows from band × bandRows, counted from the
  // top), as DecodeRLE gives them, into `rows` (that many rows, fewer for
  // the last band, of the picture's width).
  void Band(std::size_t band, ColorSurface& rows) const;

 private:
  // The band's first row in stream order, its bottom row.
  std::int32_t FirstStreamRow(std::size_t band) const;

  const BMPInfo& info_;
  const std::uint8_t* data_;
  std::size_t size_;
  ColorValue background_;
  std::int32_t bandRows_;
  std::vector<RleRowStart> starts_;  // for each band; `at` 0 where the stream never reaches it
};

}  // namespace formats
