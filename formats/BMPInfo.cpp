// SPDX-License-Identifier: MIT
#include "formats/BMPInfo.h"

#include <bit>
#include <limits>

#include "formats/BMPHeader.h"
#include "formats/BMPProbe.h"
#include "formats/ByteOrder.h"
#include "formats/PictureErrors.h"
#include "formats/PictureSize.h"

namespace formats {
namespace {

// Compression codes of the information header.
constexpr std::uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFieldsCode = 3, kJpegOrRLE24 = 4, kAlphaBitFields = 6;

void Require(bool ok, BMPFault reason) {
  if (!ok) throw InvalidGraphic(reason);
}

bool KnownHeaderSize(std::uint32_t n) {
  switch (n) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

// A mask must be one run of bits inside the pixel.
BitChannel ChannelOf(std::uint32_t mask, std::uint32_t bitCount) {
  if (mask == 0) return {};
  Require(bitCount == 32 || mask >> bitCount == 0, BMPFault::kMaskWiderThanPixel);
  const auto shift = static_cast<std::uint32_t>(std::countr_zero(mask));
  const auto bits = static_cast<std::uint32_t>(std::popcount(mask));
  Require(bits == 32 || (mask >> shift) == (std::uint32_t{1} << bits) - 1, BMPFault::kMaskNotOneRun);
  return {shift, bits};
}

struct Masks {
  std::uint32_t red, green, blue;
};

}  // namespace

BMPInfo ReadBMPInfo(const std::uint8_t* data, std::size_t size) { return ReadBMPInfo(data, size, size); }

// Every field is checked against the file's size, and every read against
// the bytes held; for a whole file the two are one.
BMPInfo ReadBMPInfo(const std::uint8_t* data, std::size_t held, std::size_t size) {
  Require(held <= size, BMPFault::kHeaderCutShort);
  Require(HasBMPSignature(data, held), BMPFault::kSignature);
  Require(held >= bmp::kInfoSize + 4, BMPFault::kHeaderCutShort);
  const std::uint32_t headerSize = LoadLE32(data + bmp::kInfoSize);
  Require(KnownHeaderSize(headerSize), BMPFault::kHeaderSize);
  Require(bmp::kFileHeaderSize + headerSize <= size, BMPFault::kHeaderCutShort);
  Require(bmp::kFileHeaderSize + headerSize <= held, BMPFault::kHeaderCutShort);

  BMPInfo info;
  std::uint32_t planes, compression = kRGB, colorsUsed = 0;
  std::int64_t height;
  if (headerSize == bmp::kCoreInfoSize) {
    info.width = LoadLE16(data + bmp::kCoreWidth);
    height = LoadLE16(data + bmp::kCoreHeight);
    planes = LoadLE16(data + bmp::kCorePlanes);
    info.bitCount = LoadLE16(data + bmp::kCoreBitCount);
  } else {
    info.width = LoadLE32s(data + bmp::kWidth);
    height = LoadLE32s(data + bmp::kHeight);
    planes = LoadLE16(data + bmp::kPlanes);
    info.bitCount = LoadLE16(data + bmp::kBitCount);
    if (headerSize >= 40) {
      compression = LoadLE32(data + bmp::kCompression);
      colorsUsed = LoadLE32(data + bmp::kClrUsed);
    }
  }
  Require(info.width > 0 && height != 0, BMPFault::kWidthOrHeight);
  Require(planes == 1, BMPFault::kPlanes);
  info.topDown = height < 0;
  Require(height > std::numeric_limits<std::int32_t>::min(), BMPFault::kWidthOrHeight);
  info.height = static_cast<std::int32_t>(info.topDown ? -height : height);
  // The picture must fit the byte counts the converter's own files allow.
  try {
    BMPFileSize(info.width, info.height);
  } catch (const rtl::Error&) {
    throw InvalidGraphic(BMPFault::kTooLarge);
  }

  const std::uint32_t bpp = info.bitCount;
  // The 16- and 64-byte kinds number their compressions their own way.
  const bool twoPart = headerSize == 16 || headerSize == 64;
  std::size_t maskBytes = 0;  // bit fields stored between a 40-byte header and the palette
  switch (compression) {
    case kRGB:
      info.encoding = BMPEncoding::kPlain;
      break;
    case kRLE8:
      Require(bpp == 8, BMPFault::kCompressionForBitCount);
      info.encoding = BMPEncoding::kRLE8;
      break;
    case kRLE4:
      Require(bpp == 4, BMPFault::kCompressionForBitCount);
      info.encoding = BMPEncoding::kRLE4;
      break;
    case kBitFieldsCode:
    case kAlphaBitFields:
      Require(!twoPart, BMPFault::kCompressionNotRead);  // two-part code 3 is Huffman
      Require(bpp == 16 || bpp == 32, BMPFault::kCompressionForBitCount);
      info.encoding = BMPEncoding::kBitFields;
      if (headerSize == 40) maskBytes = compression == kBitFieldsCode ? 12 : 16;
      break;
    case kJpegOrRLE24:
      Require(twoPart, BMPFault::kCompressionNotRead);
      Require(bpp == 24, BMPFault::kCompressionForBitCount);
      info.encoding = BMPEncoding::kRLE24;
      break;
    default:
      Require(false, BMPFault::kCompressionNotRead);  // JPEG, PNG and anything unknown
  }
  // After the compression: an embedded JPEG or PNG has no bit count of its own.
  Require(bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32, BMPFault::kBitCount);
  Require(!(IsRLE(info.encoding) && info.topDown), BMPFault::kTopDownRle);

  const std::size_t headersEnd = bmp::kFileHeaderSize + headerSize;
  Require(headersEnd + maskBytes <= size, BMPFault::kHeaderCutShort);
  Require(headersEnd + maskBytes <= held, BMPFault::kHeaderCutShort);
  Masks masks = bpp == 16 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xFF0000, 0xFF00, 0xFF};
  if (info.encoding == BMPEncoding::kBitFields) {
    // After a 40-byte header the masks follow it; the longer kinds hold them.
    const std::size_t at = headerSize == 40 ? headersEnd : bmp::kRedMask;
    masks = {LoadLE32(data + at), LoadLE32(data + at + (bmp::kGreenMask - bmp::kRedMask)),
             LoadLE32(data + at + (bmp::kBlueMask - bmp::kRedMask))};
  }
  if (bpp >= 16) {
    info.red = ChannelOf(masks.red, bpp);
    info.green = ChannelOf(masks.green, bpp);
    info.blue = ChannelOf(masks.blue, bpp);
    const std::uint32_t r = masks.red, g = masks.green, b = masks.blue;
    Require((r & g) == 0 && (r & b) == 0 && (g & b) == 0, BMPFault::kMasksOverlap);
  }

  const std::uint64_t offBits = LoadLE32(data + bmp::kOffBits);
  const std::size_t paletteStart = headersEnd + maskBytes;
  Require(offBits >= paletteStart && offBits <= size, BMPFault::kPixelDataOffset);
  info.dataOffset = static_cast<std::size_t>(offBits);

  const std::size_t entryBytes = headerSize == bmp::kCoreInfoSize ? 3 : 4;
  std::uint64_t entries = colorsUsed;
  if (entries == 0 && bpp <= 8) {
    // No count given: the full palette, or as much of it as lies before the
    // pixel data (short palettes are seen in old files).
    entries = std::min<std::uint64_t>(std::uint64_t{1} << bpp, (offBits - paletteStart) / entryBytes);
  }
  Require(paletteStart + entries * entryBytes <= size, BMPFault::kPaletteSize);
  if (bpp <= 8) {
    entries = std::min<std::uint64_t>(entries, std::uint64_t{1} << bpp);
    Require(entries > 0, BMPFault::kNoPalette);
    Require(paletteStart + entries * entryBytes <= held, BMPFault::kHeaderCutShort);
    info.palette.reserve(static_cast<std::size_t>(entries));
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = data + paletteStart + i * entryBytes;
      info.palette.push_back(MakeColor(e[2], e[1], e[0]));
    }
  }
  return info;
}

bool HoldsPlainBgr(const BMPInfo& info) {
  if (info.bitCount == 24) return true;
  return info.bitCount == 32 && info.red.bits == 8 && info.green.bits == 8 && info.blue.bits == 8 &&
         info.red.shift == 16 && info.green.shift == 8 && info.blue.shift == 0;
}

}  // namespace formats
