#include "formats/PictureSize.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureSize, CountsAtTheSigned32BitEdge) {
  EXPECT_EQ(formats::CheckedPictureBytes(0, 0, 4, 54), 54);
  EXPECT_EQ(formats::CheckedPictureBytes(1, 1073741823, 2, 0), 2147483646);
  EXPECT_EQ(formats::CheckedPictureBytes(1, 536870898, 4, 54), 2147483646);
  EXPECT_THROW(formats::CheckedPictureBytes(1, 1073741824, 2, 0), formats::PictureSizeError);
  EXPECT_THROW(formats::CheckedPictureBytes(1, 536870899, 4, 54), formats::PictureSizeError);
}

TEST(PictureSize, MessagesNameTheSize) {
  try {
    formats::CheckedPictureBytes(-3, 4, 2, 0);
    FAIL();
  } catch (const formats::PictureSizeError& e) {
    EXPECT_EQ(e.Message(), "The picture size -3 x 4 is not valid: width and height must not be negative");
  }
  try {
    formats::CheckedPictureBytes(40000, 40000, 2, 0);
    FAIL();
  } catch (const formats::PictureSizeError& e) {
    EXPECT_EQ(e.Message(), "A 40000 x 40000 picture is too large: it needs 3200000000 bytes, more than 2147483647");
  }
}

}  // namespace
