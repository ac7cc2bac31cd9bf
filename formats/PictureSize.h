// SPDX-License-Identifier: MIT
#pragma once
// Size checks shared by the formats: a picture is handled only when its width
// and height are not negative and its byte count fits a signed 32-bit count.

#include <cstddef>
#include <cstdint>

#include "formats/BMPHeader.h"
#include "rtl/Errors.h"

namespace formats {

class PictureSizeError : public rtl::Error {
 public:
  using rtl::Error::Error;
};

// The size of a picture the converter handles: width and height not
// negative, and every block a conversion makes of it within a signed 32-bit
// count, the largest being the BMP file it can be saved as (54 + 4 * W * H
// bytes). Only Checked makes one (besides 0 x 0), so a step that is given a
// PictureSize has its proof and checks nothing again.
class PictureSize {
 public:
  constexpr PictureSize() = default;
  // Raises PictureSizeError, naming the size, unless a W x H picture can be
  // held and saved, and has no more pixels than SetPixelLimit allows.
  static PictureSize Checked(std::int32_t width, std::int32_t height);

  constexpr std::int32_t Width() const noexcept { return width_; }
  constexpr std::int32_t Height() const noexcept { return height_; }
  constexpr std::size_t Pixels() const noexcept {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }
  // The counts below fit: Checked refused every size whose BMP file does not.
  constexpr std::int32_t RAWBytes() const noexcept { return static_cast<std::int32_t>(2 * Pixels()); }

  constexpr std::int32_t BMPFileBytes() const noexcept {
    return static_cast<std::int32_t>(bmp::kInfoHeaderEnd + 4 * Pixels());
  }
  friend constexpr bool operator==(const PictureSize&, const PictureSize&) = default;

 private:
  constexpr PictureSize(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

// The most pixels a picture may have in this process, which Checked
// refuses more of: by default every size it takes otherwise. Set once,
// before any picture is read (the command line's --max-pixels).
void SetPixelLimit(std::uint64_t pixels) noexcept;

// header + bytesPerPixel * width * height, computed without overflow; raises
// PictureSizeError when a size is negative or the count exceeds 2147483647.
std::int32_t CheckedPictureBytes(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                                 std::int32_t header);

// The size 54 + 4 * W * H of the 32-bit BMP file the converter writes;
// raises PictureSizeError for a negative size or one that does not fit a
// signed 32-bit count.
inline std::int32_t BMPFileSize(std::int32_t width, std::int32_t height) {
  return PictureSize::Checked(width, height).BMPFileBytes();
}

}  // namespace formats
