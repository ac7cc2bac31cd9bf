// SPDX-License-Identifier: MIT
#include "formats/BMPProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "formats/BMPHeader.h"
#include "formats/ByteOrder.h"
#include "formats/PictureErrors.h"

namespace {

namespace bmp = formats::bmp;

// Builds at least 18 bytes so that the four-byte size field can be stored, then cuts to the wanted
// length: length 1 leaves just 'B'. Fields not set stay zero.
std::vector<std::uint8_t> Header(std::uint32_t infoSize, std::size_t length = 54) {
  std::vector<std::uint8_t> b(std::max<std::size_t>(length, 18));
  b[0] = 'B';
  b[1] = 'M';
  formats::StoreLE32(&b[bmp::kInfoSize], infoSize);
  b.resize(length);
  return b;
}

TEST(BMPProbe, ReadsTheSizeOfEachHeaderKind) {
  auto v40 = Header(40);
  formats::StoreLE32(&v40[bmp::kWidth], 16);
  formats::StoreLE32(&v40[bmp::kHeight], 220);
  EXPECT_EQ(formats::ProbeBMPSize(v40.data(), v40.size()), (formats::PictureDims{16, 220}));

  // Gives only 54 bytes of a header that declares 124, which is enough to hold the width and
  // height.
  auto topDown = Header(124);
  formats::StoreLE32(&topDown[bmp::kWidth], 3);
  // Stored as 0xFFFFFFFB; the probe must report the height as 5, without the sign.
  formats::StoreLE32(&topDown[bmp::kHeight], static_cast<std::uint32_t>(-5));
  EXPECT_EQ(formats::ProbeBMPSize(topDown.data(), topDown.size()), (formats::PictureDims{3, 5}));

  auto core = Header(12, 26);  // 16-bit fields; bytes 22-25 belong to planes and bit count
  formats::StoreLE16(&core[bmp::kCoreWidth], 300);
  // Above 32767, so a signed 16-bit read would give -25536 instead.
  formats::StoreLE16(&core[bmp::kCoreHeight], 40000);
  formats::StoreLE16(&core[bmp::kCorePlanes], 1);
  formats::StoreLE16(&core[bmp::kCoreBitCount], 24);
  EXPECT_EQ(formats::ProbeBMPSize(core.data(), core.size()), (formats::PictureDims{300, 40000}));
}

TEST(BMPProbe, ShortOrImpossibleHeadersAreNotValid) {
  // 17 ends inside the header size field, 18 just after it, and 25 one byte before the end of the
  // height.
  for (std::size_t length : {0, 1, 17, 18, 25}) {
    const auto b = Header(40, length);
    EXPECT_THROW(formats::ProbeBMPSize(b.data(), b.size()), formats::InvalidGraphic) << length;
  }
  auto minHeight = Header(40);
  // This is -2147483648, whose magnitude does not fit in a signed 32-bit integer, so it cannot be
  // made positive as -5 is.
  formats::StoreLE32(&minHeight[bmp::kHeight], 0x80000000u);
  EXPECT_THROW(formats::ProbeBMPSize(minHeight.data(), minHeight.size()), formats::InvalidGraphic);
}

}  // namespace
