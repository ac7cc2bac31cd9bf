/*
 * Reads a picture's width and height from fixed offsets in a BMP file's first bytes, decoding no
 * pixels, and gives the height as a magnitude.
 */
#include "formats/BmpProbe.h"

#include <limits>

#include "formats/ByteOrder.h"
#include "formats/PictureErrors.h"

namespace formats {
namespace {
constexpr std::size_t kInfoSizeOffset = 14;
constexpr std::size_t kWidthOffset = 18;
constexpr std::uint32_t kCoreHeaderSize = 12;
}  // namespace

PictureDims ProbeBMPSize(const std::uint8_t* data, std::size_t size) {
  if (size < kBMPProbeBytes) throw InvalidGraphic("header cut short");
  // The 12-byte header keeps its sizes as unsigned 16-bit fields, so no sign needs handling.
  if (LoadLE32(data + kInfoSizeOffset) == kCoreHeaderSize)
    return {LoadLE16(data + kWidthOffset), LoadLE16(data + kWidthOffset + 2)};
  PictureDims dims{LoadLE32s(data + kWidthOffset), LoadLE32s(data + kWidthOffset + 4)};
  if (dims.height < 0) {
    // This value has no positive counterpart in 32 bits, so negating it would overflow.
    if (dims.height == std::numeric_limits<std::int32_t>::min()) throw InvalidGraphic("width or height");
    dims.height = -dims.height;
  }
  return dims;
}

}  // namespace formats
