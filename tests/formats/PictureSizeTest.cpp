// SPDX-License-Identifier: MIT
#include "formats/PictureSize.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <utility>

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(PictureSize, CountsAtTheSigned32BitEdge) {
  EXPECT_EQ(formats::CheckedPictureBytes(0, 0, 4, 54), 54);
  EXPECT_EQ(formats::CheckedPictureBytes(kMax, 0, 4, 54), 54);
  EXPECT_EQ(formats::CheckedPictureBytes(1, 1073741823, 2, 0), 2147483646);
  EXPECT_EQ(formats::CheckedPictureBytes(1, 536870898, 4, 54), 2147483646);
  EXPECT_THROW(formats::CheckedPictureBytes(1, 1073741824, 2, 0), formats::PictureSizeError);
  EXPECT_THROW(formats::CheckedPictureBytes(1, 536870899, 4, 54), formats::PictureSizeError);
}

// Sizes whose product does not fit 64 bits, or fits only before the pixel
// size or the header is added: each must be refused, never wrap to a small
// count.
TEST(PictureSize, HugeSizesAreRefusedWithoutWrapping) {
  const struct {
    std::int32_t width, height, bytesPerPixel, header;
  } cases[] = {
      {kMax, kMax, 4, 54}, {kMax, kMax, 4, 0},   {kMax, kMax, 2, 0}, {kMax, kMax, 1, 0},
      {kMax, 2, 4, 54},    {65536, 65536, 4, 0}, {2, kMax, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_THROW(formats::CheckedPictureBytes(c.width, c.height, c.bytesPerPixel, c.header), formats::PictureSizeError)
        << c.width << " x " << c.height << " x " << c.bytesPerPixel << " + " << c.header;
}

TEST(PictureSize, MessagesNameTheSize) {
  const struct {
    std::int32_t width, height, bytesPerPixel;
    const char* message;
  } cases[] = {
      {-3, 4, 2, "The picture size -3 x 4 is not valid: width and height must not be negative"},
      {40000, 40000, 2, "A 40000 x 40000 picture is too large: it needs 3200000000 bytes, more than 2147483647"},
      {kMax, kMax, 4,
       "A 2147483647 x 2147483647 picture is too large: it needs 18446744056529682436 bytes, more than 2147483647"},
  };
  for (const auto& c : cases) {
    try {
      formats::CheckedPictureBytes(c.width, c.height, c.bytesPerPixel, 0);
      ADD_FAILURE() << c.message;
    } catch (const formats::PictureSizeError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// A checked size is made only by its check (or is 0 x 0), and its counts
// are those of the files it is written as, up to the largest BMP.
static_assert(!std::is_constructible_v<formats::PictureSize, std::int32_t, std::int32_t>);
static_assert(formats::PictureSize().Width() == 0 && formats::PictureSize().BMPFileBytes() == 54);

TEST(PictureSize, CheckedSizesCountTheirFiles) {
  const formats::PictureSize logo = formats::PictureSize::Checked(176, 220);
  EXPECT_EQ(logo.RAWBytes(), 2 * 176 * 220);
  EXPECT_EQ(logo.BMPFileBytes(), 54 + 4 * 176 * 220);
  const formats::PictureSize largest = formats::PictureSize::Checked(536870898, 1);
  EXPECT_EQ(largest.BMPFileBytes(), 2147483646);
  EXPECT_EQ(largest.RAWBytes(), 1073741796);
  for (const auto& [w, h] : {std::pair{536870899, 1}, {1, 536870899}, {-1, 0}, {0, -1}, {kMax, kMax}, {46341, 46341}})
    EXPECT_THROW(formats::PictureSize::Checked(w, h), formats::PictureSizeError) << w << " x " << h;
}

}  // namespace
