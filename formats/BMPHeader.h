// SPDX-License-Identifier: MIT
#pragma once
// Where the fields of a BMP file's headers lie, as offsets from the start of
// the file, in file order and with the format's own field names. All fields
// are little-endian.

#include <cstddef>

namespace formats::bmp {

// The 14-byte file header (BITMAPFILEHEADER).
constexpr std::size_t kType = 0;       // bfType: the characters "BM"
constexpr std::size_t kFileSize = 2;   // bfSize
constexpr std::size_t kReserved1 = 6;  // bfReserved1
constexpr std::size_t kReserved2 = 8;  // bfReserved2
constexpr std::size_t kOffBits = 10;   // bfOffBits: where the pixel data starts
constexpr std::size_t kFileHeaderSize = 14;

// The information header that follows (BITMAPINFOHEADER and its longer kinds).
constexpr std::size_t kInfoSize = 14;       // biSize: which kind of header this is
constexpr std::size_t kWidth = 18;          // biWidth
constexpr std::size_t kHeight = 22;         // biHeight: negative for rows stored top-down
constexpr std::size_t kPlanes = 26;         // biPlanes
constexpr std::size_t kBitCount = 28;       // biBitCount
constexpr std::size_t kCompression = 30;    // biCompression
constexpr std::size_t kSizeImage = 34;      // biSizeImage
constexpr std::size_t kXPelsPerMeter = 38;  // biXPelsPerMeter
constexpr std::size_t kYPelsPerMeter = 42;  // biYPelsPerMeter
constexpr std::size_t kClrUsed = 46;        // biClrUsed
constexpr std::size_t kClrImportant = 50;   // biClrImportant
constexpr std::size_t kInfoHeaderEnd = 54;  // the end of the 40-byte kind
constexpr std::size_t kRedMask = 54;        // bV4RedMask, in the 52-byte kind and longer
constexpr std::size_t kGreenMask = 58;      // bV4GreenMask
constexpr std::size_t kBlueMask = 62;       // bV4BlueMask

// The 12-byte core header (BITMAPCOREHEADER) in its place: 16-bit fields.
constexpr std::size_t kCoreWidth = 18;     // bcWidth
constexpr std::size_t kCoreHeight = 20;    // bcHeight
constexpr std::size_t kCorePlanes = 22;    // bcPlanes
constexpr std::size_t kCoreBitCount = 24;  // bcBitCount
constexpr std::size_t kCoreInfoSize = 12;

}  // namespace formats::bmp
