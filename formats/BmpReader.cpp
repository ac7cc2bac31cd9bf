// SPDX-License-Identifier: MIT
#include "formats/BmpReader.h"

#include "formats/BmpDecode.h"
#include "formats/BmpInfo.h"

namespace formats {

MemorySurface ReadBMP(const std::uint8_t* data, std::size_t size) {
  const BmpInfo info = ReadBmpInfo(data, size);
  if (!IsRLE(info.encoding)) {
    CheckPlainDataSize(info, size);
    MemorySurface out = MemorySurface::ForEveryPixelSet(info.width, info.height);
    DecodePlain(info, data, out);
    return out;
  }
  // Pixels an RLE stream skips take the first palette colour.
  MemorySurface out = MemorySurface::ForEveryPixelSet(info.width, info.height);
  DecodeRLE(info, data, size, info.palette.empty() ? 0 : info.palette[0], out);
  return out;
}

}  // namespace formats
