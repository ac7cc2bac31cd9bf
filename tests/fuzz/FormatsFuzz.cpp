// libFuzzer target over everything that reads outside input: the BMP probe,
// the BMP reader and the RAW drawing loop. The first two bytes choose the RAW
// picture's size so that short and long blocks are both reached.

#include <cstddef>
#include <cstdint>

#include "formats/BmpProbe.h"
#include "formats/BmpReader.h"
#include "formats/MemorySurface.h"
#include "formats/Raw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::PictureDims probed;
  try {
    probed = formats::ProbeBMPSize(data, size);
  } catch (const rtl::Error&) {
  }
  // Huge pictures (an RLE stream may claim one in a few bytes) only cost time
  // to fill; the reader's checks are the same at any size.
  if (std::int64_t{probed.width} * probed.height > (1 << 20)) return 0;
  try {
    const formats::MemorySurface s = formats::ReadBMP(data, size);
    // Whatever the reader accepts, the probe must size alike.
    const formats::PictureDims dims = formats::ProbeBMPSize(data, size);
    if (dims.width != s.Width() || dims.height != s.Height()) __builtin_trap();
  } catch (const rtl::Error&) {
  }
  if (size >= 2) {
    const std::int32_t w = data[0] % 64, h = data[1] % 64;
    formats::MemorySurface s(w, h);
    try {
      formats::DrawRAW(data + 2, size - 2, w, h, s);
    } catch (const rtl::Error&) {
    }
  }
  return 0;
}
