// SPDX-License-Identifier: MIT
#include "formats/PictureSize.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

namespace formats {
namespace {

// a * b and a + b in 64 bits, false where they would not fit.
bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
  // Dividing the maximum tests the product without forming it; b = 0 is let through first, as it
  // cannot divide and its product is 0.
  if (b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b) return false;
  product = a * b;
  return true;
}
bool Add(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
  // The subtraction cannot wrap, whereas a + b could and would then look small.
  if (a > std::numeric_limits<std::uint64_t>::max() - b) return false;
  sum = a + b;
  return true;
}

// Starts at the largest value, which no pixel count exceeds, so nothing is refused until a limit
// is set.
std::atomic<std::uint64_t> pixelLimit{std::numeric_limits<std::uint64_t>::max()};

}  // namespace

// Relaxed order is enough, since the number stands alone and publishes no other data.
void SetPixelLimit(std::uint64_t pixels) noexcept { pixelLimit.store(pixels, std::memory_order_relaxed); }

std::int32_t CheckedPictureBytes(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                                 std::int32_t header) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 0 || height < 0)
    throw PictureSizeError("The picture size " + size + " is not valid: width and height must not be negative");
  // Every step is checked: 4 x (2^31 - 1)^2 alone comes within 2^34 of the
  // 64-bit range, and the header or a wider pixel would pass it.
  std::uint64_t bytes = 0;
  // Stops at the first step that fails, leaving `bytes` incomplete; the message below then gives
  // no byte count.
  const bool overflows = !Multiply(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), bytes) ||
                         !Multiply(bytes, static_cast<std::uint64_t>(bytesPerPixel), bytes) ||
                         !Add(bytes, static_cast<std::uint64_t>(header), bytes);
  constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // At 4 bytes a pixel and a header of 54, 23170 x 23170 needs 2147395654 bytes and passes; 23171
  // x 23171 needs 2147581018 and is refused.
  if (overflows || bytes > kLimit)
    throw PictureSizeError("A " + size + " picture is too large: it needs " +
                           (overflows ? std::string() : std::to_string(bytes) + " bytes, ") + "more than 2147483647" +
                           (overflows ? " bytes" : ""));
  return static_cast<std::int32_t>(bytes);
}

PictureSize PictureSize::Checked(std::int32_t width, std::int32_t height) {
  constexpr std::int32_t kPixelBytes = 4;
  // Called only for its throw; the count it returns is not needed.
  CheckedPictureBytes(width, height, kPixelBytes, static_cast<std::int32_t>(bmp::kInfoHeaderEnd));
  const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  // The limit is read once, so the comparison and the message use the same number. A picture of
  // exactly that many pixels is accepted.
  if (const std::uint64_t limit = pixelLimit.load(std::memory_order_relaxed); pixels > limit)
    throw PictureSizeError("A " + std::to_string(width) + " x " + std::to_string(height) + " picture has " +
                           std::to_string(pixels) + " pixels, more than the " + std::to_string(limit) +
                           " that --max-pixels allows");
  return PictureSize(width, height);
}

}  // namespace formats
