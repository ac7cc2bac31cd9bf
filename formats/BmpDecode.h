// SPDX-License-Identifier: MIT
#pragma once
// The pixel decoders of the BMP reader: each fills a surface of the header's
// size from the pixel data, reading only bytes inside the file.

#include <cstddef>
#include <cstdint>

#include "formats/BmpInfo.h"
#include "formats/MemorySurface.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"

namespace formats {

// Raises StreamReadError when the file ends before the last row's pixels.
// Called before the surface is allocated.
void CheckPlainDataSize(const BmpInfo& info, std::size_t size);

// One uncompressed or bit-field row of `info.width` pixels from `src`,
// which holds the row's bytes. An index outside the palette raises
// InvalidGraphic.
void DecodePlainRow(const BmpInfo& info, const std::uint8_t* src, ColorValue* dst);

// The bytes from one uncompressed row's start to the next's.
std::size_t PlainRowBytes(const BmpInfo& info);

// Uncompressed and bit-field rows. An index outside the palette raises
// InvalidGraphic.
void DecodePlain(const BmpInfo& info, const std::uint8_t* data, MemorySurface& out);
void DecodePlain(const BmpInfo& info, const std::uint8_t* data, SurfaceRgb& out);

// RLE4, RLE8 and RLE24, onto a surface whose pixels are not yet set: the
// pixels the stream skips become `background`, those it puts past a row's end
// are dropped. A pixel past the last row raises InvalidGraphic, a stream that
// ends before the picture is complete StreamReadError.
void DecodeRLE(const BmpInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               MemorySurface& out);
// The same as the RAW words the pixels are saved as.
void DecodeRLE(const BmpInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               Surface565& out);

}  // namespace formats
