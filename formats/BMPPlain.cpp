// SPDX-License-Identifier: MIT
// Uncompressed and bit-field BMP rows.

#include "formats/BMPChannel.h"
#include "formats/BMPDecode.h"
#include "formats/ByteOrder.h"
#include "formats/PictureErrors.h"
#include "rtl/HeapBlock.h"

namespace formats {
namespace {

// Rows are padded to a multiple of 4 bytes, so the bits are rounded up to whole 32-bit words:
// width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, 16 bytes. The product is taken in 64
// bits because width times bit count can pass 32.
std::size_t RowBytes(const BMPInfo& info) {
  return static_cast<std::size_t>((std::uint64_t{static_cast<std::uint32_t>(info.width)} * info.bitCount + 31) / 32 *
                                  4);
}

// Bytes of a row that hold pixels, without the padding.
std::size_t UsedRowBytes(const BMPInfo& info) {
  return static_cast<std::size_t>((std::uint64_t{static_cast<std::uint32_t>(info.width)} * info.bitCount + 7) / 8);
}

// Maps a row in file order to its place on the surface: in a bottom-up picture of height 10, file
// row 0 is surface row 9.
ColorValue* SurfaceRow(const BMPInfo& info, ColorSurface& out, std::int32_t fileRow) {
  return out.Row(info.topDown ? fileRow : info.height - 1 - fileRow);
}

// Needs a bit count of 1, 2, 4 or 8, so that whole pixels fit a byte and the division below is
// exact.
void DecodeIndexed(const BMPInfo& info, const std::uint8_t* src, ColorValue* dst) {
  const std::uint32_t bpp = info.bitCount;
  const std::uint32_t perByte = 8 / bpp;
  const std::uint32_t valueMask = (1u << bpp) - 1;
  const std::size_t entries = info.palette.size();
  for (std::int32_t x = 0; x < info.width; ++x) {
    const std::uint32_t byte = src[static_cast<std::size_t>(x) / perByte];
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0; at
    // 1 bit, x = 0 shifts by 7.
    const std::uint32_t shift = 8 - bpp * (static_cast<std::uint32_t>(x) % perByte + 1);
    const std::uint32_t index = (byte >> shift) & valueMask;
    // The palette may have fewer entries than the bits can name, so each index is tested before it
    // is used.
    if (index >= entries) throw InvalidGraphic(BMPFault::kIndexOutsidePalette);
    dst[x] = info.palette[index];
  }
}

}  // namespace

// The last row may lack its padding, so it counts only its pixel bytes: a 5 x 2 picture at 24 bits
// needs 16 + 15 = 31 bytes, not 32.
void CheckPlainDataSize(const BMPInfo& info, std::size_t size) {
  const std::uint64_t needed =
      std::uint64_t{RowBytes(info)} * static_cast<std::uint32_t>(info.height - 1) + UsedRowBytes(info);
  // The offset is tested first; otherwise the unsigned subtraction could wrap round to a huge size
  // and pass.
  if (info.dataOffset > size || size - info.dataOffset < needed) throw StreamReadError(BMPFault::kPixelDataCutShort);
}

// The length of RLE data does not follow from the picture's size, so DecodeRLE finds a short
// stream as it goes. Plain rows are measured against the whole file, not against the bytes held.
BMPInfo ReadCheckedBMPInfo(const std::uint8_t* data, std::size_t held, std::size_t fileSize) {
  BMPInfo info = ReadBMPInfo(data, held, fileSize);
  if (!IsRLE(info.encoding)) CheckPlainDataSize(info, fileSize);
  return info;
}

// Reads only the bytes that hold pixels, never the padding, so the last row may end without it.
// `dst` must have room for `width` values.
void DecodePlainRow(const BMPInfo& info, const std::uint8_t* src, ColorValue* dst) {
  const ChannelScale red(info.red), green(info.green), blue(info.blue);
  // A local copy: pixel stores could alias the header's fields.
  const std::int32_t width = info.width;
  switch (info.bitCount) {
    case 24:
      for (std::int32_t x = 0; x < width; ++x, src += 3) dst[x] = MakeColor(src[2], src[1], src[0]);
      break;
    case 32:
      // Here the fourth byte of each pixel is ignored and the channels need no shifting or
      // scaling.
      if (HoldsPlainBgr(info)) {
        for (std::int32_t x = 0; x < width; ++x, src += 4) dst[x] = MakeColor(src[2], src[1], src[0]);
      } else {
        for (std::int32_t x = 0; x < width; ++x, src += 4) {
          const std::uint32_t px = LoadLE32(src);
          dst[x] = MakeColor(red(px), green(px), blue(px));
        }
      }
      break;
    case 16:
      for (std::int32_t x = 0; x < width; ++x, src += 2) {
        const std::uint32_t px = LoadLE16(src);
        dst[x] = MakeColor(red(px), green(px), blue(px));
      }
      break;
    default:
      DecodeIndexed(info, src, dst);
  }
}

std::size_t PlainRowBytes(const BMPInfo& info) { return RowBytes(info); }

// 24-bit rows are the surface's bytes in the other order; the other kinds
// go through one reused row of colour values.
void DecodePlain(const BMPInfo& info, const std::uint8_t* data, SurfaceRgb& out) {
  const std::size_t stride = RowBytes(info);
  const std::uint8_t* rows = data + info.dataOffset;
  const std::int32_t width = info.width, height = info.height;
  const bool direct = info.bitCount == 24;
  // 24-bit rows never touch the staging row, so no room is asked for it.
  rtl::HeapBlock staging(direct ? 0 : static_cast<std::size_t>(width) * sizeof(ColorValue));
  auto* values = reinterpret_cast<ColorValue*>(staging.Data());  // heap blocks are aligned for any word
  for (std::int32_t r = 0; r < height; ++r) {
    // The offset is worked out in std::size_t, since row times stride can exceed 32 bits in a
    // large picture.
    const std::uint8_t* src = rows + static_cast<std::size_t>(r) * stride;
    std::uint8_t* dst = out.Bytes(info.topDown ? r : height - 1 - r);
    if (direct) {
      for (std::int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      continue;
    }
    DecodePlainRow(info, src, values);
    for (std::int32_t x = 0; x < width; ++x, dst += 3) {
      dst[0] = static_cast<std::uint8_t>(RedOf(values[x]));
      dst[1] = static_cast<std::uint8_t>(GreenOf(values[x]));
      dst[2] = static_cast<std::uint8_t>(BlueOf(values[x]));
    }
  }
}

// Rows are decoded straight into the surface, with no staging row. Nothing here checks `data` for
// length, so CheckPlainDataSize must have passed first.
void DecodePlain(const BMPInfo& info, const std::uint8_t* data, ColorSurface& out) {
  const std::size_t stride = RowBytes(info);
  const std::uint8_t* rows = data + info.dataOffset;
  for (std::int32_t r = 0; r < info.height; ++r)
    DecodePlainRow(info, rows + static_cast<std::size_t>(r) * stride, SurfaceRow(info, out, r));
}

}  // namespace formats
