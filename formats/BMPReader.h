// SPDX-License-Identifier: MIT
#pragma once
// The BMP reader behind the picture loader: decodes a whole file held in
// memory into a new picture, top-left pixel at (0, 0).

#include <cstddef>
#include <cstdint>

#include <variant>

#include "formats/ColorSurface.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"

namespace formats {

// Reads 1-, 2-, 4-, 8-bit palette files, 16-, 24- and 32-bit files, plain,
// bit-field and RLE4/RLE8/RLE24 data, with any of the common header kinds.
// Raises InvalidGraphic for a file it cannot read and StreamReadError for
// pixel data that ends before the picture is complete.
ColorSurface ReadBMP(const std::uint8_t* data, std::size_t size);

// The same pixels in the least memory that holds them exactly: 3 bytes a
// pixel for uncompressed and bit-field files (a BMP's colours have 24
// bits), colour values for RLE files, whose decoder places pixels out of
// order. Sizes beyond what a BMP save can hold raise PictureSizeError.
std::variant<SurfaceRgb, ColorSurface> ReadBMPAsRgbOrColours(const std::uint8_t* data, std::size_t size);

// The same for a picture to be saved as RAW (in any layout) without
// dithering: RLE files as the RAW words their pixels are saved as, 2 bytes
// a pixel, which save to the same bytes.
std::variant<SurfaceRgb, Surface565> ReadBMPAsRgbOrWords(const std::uint8_t* data, std::size_t size);

}  // namespace formats
