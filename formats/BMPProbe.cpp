// SPDX-License-Identifier: MIT
#include "formats/BMPProbe.h"

#include <limits>

#include "formats/BMPHeader.h"
#include "formats/ByteOrder.h"
#include "formats/PictureErrors.h"

namespace formats {
PictureDims ProbeBMPSize(const std::uint8_t* data, std::size_t size) {
  if (size < kBMPProbeBytes) throw InvalidGraphic(BMPFault::kHeaderCutShort);
  // The 12-byte header kind has no signed height, so it returns before the top-down handling
  // below.
  if (LoadLE32(data + bmp::kInfoSize) == bmp::kCoreInfoSize)
    return {LoadLE16(data + bmp::kCoreWidth), LoadLE16(data + bmp::kCoreHeight)};
  PictureDims dims{LoadLE32s(data + bmp::kWidth), LoadLE32s(data + bmp::kHeight)};
  if (dims.height < 0) {
    // The lowest 32-bit value has no positive counterpart, so negating it would overflow. The
    // width is returned as stored, whatever its sign.
    if (dims.height == std::numeric_limits<std::int32_t>::min()) throw InvalidGraphic(BMPFault::kWidthOrHeight);
    dims.height = -dims.height;
  }
  return dims;
}

}  // namespace formats
