// SPDX-License-Identifier: MIT
#include "conversion/codecs/Lz4.h"

#include <lz4.h>

#include "rtl/Errors.h"

namespace conversion::codecs {

// Compresses a buffer into one bare LZ4 block, without frame header or stored length, so whoever
// unpacks it must learn the original size elsewhere.
std::vector<std::uint8_t> Lz4Block(const std::uint8_t* bytes, std::size_t count) {
  if (count > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
    throw rtl::Error("The picture's " + std::to_string(count) + " bytes are more than LZ4 compresses as one block");
  // Cannot overflow: the limit checked above fits an int.
  const int size = static_cast<int>(count);
  // Room for the worst case, count + count/255 + 16: 1000 bytes get 1019, so incompressible input
  // still fits.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(LZ4_compressBound(size)));
  const int written = LZ4_compress_default(reinterpret_cast<const char*>(bytes), reinterpret_cast<char*>(out.data()),
                                           size, static_cast<int>(out.size()));
  if (written <= 0 && count > 0) throw rtl::Error("The picture's bytes could not be compressed with LZ4");
  out.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
  return out;
}

}  // namespace conversion::codecs
