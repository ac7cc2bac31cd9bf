// SPDX-License-Identifier: MIT
// --preview and --compare: what the panel will show of an output, as the
// converter reads its RAW files back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/TempDir.h"
#include "tests/cli/ToolRun.h"
#include "tests/formats/BMPFixtures.h"

namespace {

constexpr int kWidth = 4, kHeight = 2;

// Red, green, blue and white over a grey ramp, the last pixel half
// transparent.
const std::uint8_t kRgba[kHeight][kWidth][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
    {{10, 10, 10, 255}, {100, 100, 100, 255}, {180, 180, 180, 255}, {0x12, 0x34, 0x56, 0x80}}};

}  // namespace

// The preview is the output read back, byte for byte the PNG the converter
// makes of the RAW file; the comparison holds the picture (over the
// background), the panel's picture and their difference, one level of
// each channel shown as 128.
TEST(Preview, WhatThePanelShows) {
  TempDir dir;
  WriteBytes(dir / "in.raw", Bytes(&kRgba[0][0][0], &kRgba[0][0][0] + sizeof kRgba));
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 4x2 --format rgba8888 --to png -o in.png in.raw"), 0);
  for (const char* format : {"rgb332", "argb4444be", "mono", "i1"}) {
    SCOPED_TRACE(format);
    const std::string f = std::string(" --format ") + format;
    ASSERT_EQ(RunTool(dir.Path(), "-q" + f + " --preview p.png --compare c.png -o out.raw in.png"), 0);
    ASSERT_EQ(RunTool(dir.Path(), "-q -s 4x2 --to png" + f + " -o back.png out.raw"), 0);
    EXPECT_EQ(ReadBytes(dir / "p.png"), ReadBytes(dir / "back.png"));
  }
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb332 --compare c.png -o out.raw in.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 4x2 --to png --format rgb332 -o back.png out.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb888 -o c.rgb c.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb888 -o back.rgb back.png"), 0);
  const Bytes c = ReadBytes(dir / "c.rgb"), back = ReadBytes(dir / "back.rgb");
  constexpr std::size_t kOut = 3 * kWidth + 8;
  ASSERT_EQ(c.size(), 3 * kOut * kHeight);
  const unsigned scale[3] = {4, 4, 2};  // 128 over a level of 3, 3 and 2 bits
  for (std::size_t y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < kWidth; ++x)
      for (std::size_t k = 0; k < 3; ++k) {
        const unsigned a = kRgba[y][x][3];
        const unsigned source = (kRgba[y][x][k] * a + 127) / 255;  // over black
        const unsigned panel = back[3 * (y * kWidth + x) + k];
        const std::size_t row = 3 * kOut * y;
        EXPECT_EQ(c[row + 3 * x + k], source) << x << "," << y;
        EXPECT_EQ(c[row + 3 * (kWidth + 4 + x) + k], panel) << x << "," << y;
        const unsigned diff = (source > panel ? source - panel : panel - source) * scale[k];
        EXPECT_EQ(c[row + 3 * (2 * kWidth + 8 + x) + k], diff > 255 ? 255 : diff) << x << "," << y;
      }
  EXPECT_EQ(c[3 * kWidth], 0x80);  // the grey between
  ExpectUsageError(dir, "--preview p.jpg in.png", "--preview writes a PNG, ending in .png, not p.jpg");
  ExpectUsageError(dir, "--compare c.png in.png in.png", "--preview and --compare show the output of a single FILE");
  ExpectUsageError(dir, "--preview p.png --from png -o o.raw -",
                   "--preview and --compare read the picture again: give it as a file, not standard input");
}
