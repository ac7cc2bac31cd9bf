// SPDX-License-Identifier: MIT
// --inspect, -s auto and --format auto: what a file holds, and a RAW file
// converted at its guessed size and format, or refused where the guess is
// not clear.

#include <gtest/gtest.h>

#include <bitset>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/PanelPicture.h"
#include "tests/TempDir.h"
#include "tests/cli/ToolRun.h"

namespace {

// The suite's RGBA pixels of a picture, from its json file.
std::vector<unsigned> SuitePixels(const std::string& name) {
  std::ifstream in(std::string(PIX_PNGSUITE_DIR) + "/json/" + name + ".json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char& c : text)
    if (c == '[' || c == ']' || c == ',') c = ' ';
  std::vector<unsigned> values;
  std::istringstream numbers(text);
  for (unsigned v; numbers >> v;) values.push_back(v);
  return values;
}

// 1021 as "1,021", as the report writes counts.
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

// A picture's report: its type, size, alpha and colours, as the suite's
// own pixels count them.
TEST(Inspect, APicturesAlphaAndColours) {
  if (!std::filesystem::exists(std::string(PIX_PNGSUITE_DIR) + "/json")) GTEST_SKIP() << "no PNG suite";
  TempDir dir;
  for (const char* name : {"basn2c08", "basn6a08", "tbrn2c08", "basn0g04"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned> rgba = SuitePixels(name);
    ASSERT_EQ(rgba.size(), 32u * 32u * 4u);
    std::set<unsigned> colours;
    std::bitset<256> alphas;
    unsigned translucent = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      colours.insert(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16);
      alphas.set(rgba[i + 3]);
      translucent += rgba[i + 3] != 255 ? 1 : 0;
    }
    std::filesystem::copy_file(std::string(PIX_PNGSUITE_DIR) + "/png/" + name + ".png", dir / "in.png",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(RunTool(dir.Path(), "--inspect in.png"), 0);
    const std::string report = Text(dir / "out.txt");
    EXPECT_NE(report.find("in.png: PNG picture, "), std::string::npos) << report;
    EXPECT_NE(report.find("  size: 32 x 32\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  colours: " + Grouped(colours.size()) + "\n"), std::string::npos) << report;
    if (translucent == 0)
      EXPECT_TRUE(report.find("  alpha: none\n") != std::string::npos ||
                  report.find("  alpha: every pixel opaque\n") != std::string::npos)
          << report;
    else
      EXPECT_NE(report.find("  alpha: " + std::to_string(alphas.count()) + " levels, " + std::to_string(translucent) +
                            " pixels not opaque\n"),
                std::string::npos)
          << report;
  }
}

// What a picture's header and structure say: its pixels' kind and depth,
// its frames; read from each type's fields.
TEST(Inspect, WhatAPictureFileSaysOfItself) {
  TempDir dir;
  const struct {
    const char* file;
    const char* lines;
  } cases[] = {
      {"quads-animated.gif", "  pixels: a palette of 2 bits\n  frames: 2 (the first converted)\n"},
      {"quads-progressive.jpg", "  pixels: 8-bit colour (3 channels), progressive\n"},
      {"quads-grey.jpg", "  pixels: 8-bit grey\n"},
      {"small-palette.tif", "  pixels: a palette of 4 bits\n"},
      {"small-grey.tif", "  pixels: 8-bit grey, 1 sample a pixel\n"},
      {"small.webp", "  pixels: lossless 8-bit RGB with alpha\n"},
      {"small.png", "  pixels: a palette of 4 bits\n"},
      {"small-16.pgm", "  pixels: grey, levels 0 to 1000\n"},
      {"small.pbm", "  pixels: 1-bit black and white\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunTool(dir.Path(), std::string("--inspect '") + PIX_CODEC_FIXTURES_DIR + "/" + c.file + "'"), 0);
    EXPECT_NE(Text(dir / "out.txt").find(c.lines), std::string::npos) << c.file << ":\n" << Text(dir / "out.txt");
  }
}

// A screenshot written as RAW is found at its size and format, and -s auto
// --format auto converts it as -s and --format would; a size in the name
// ranks first.
TEST(Inspect, ARAWFilesGuessUsed) {
  TempDir dir;
  std::filesystem::copy_file(PIX_SCREENSHOT, dir / "shot.png");
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb565le -o shot.raw shot.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "--inspect shot.raw"), 0);
  const std::string report = Text(dir / "out.txt");
  EXPECT_NE(
      report.find("shot.raw: no picture type's signature: read as RAW, 426,664 bytes\n  guess: 532 x 401 rgb565le"),
      std::string::npos)
      << report;
  EXPECT_NE(report.find("  bgr565le reads exactly as well"), std::string::npos) << report;
  ASSERT_EQ(RunTool(dir.Path(), "-s auto --format auto -o auto.bmp shot.raw"), 0) << Text(dir / "err.txt");
  EXPECT_NE(Text(dir / "err.txt").find("shot.raw: read as 532 x 401 rgb565le, guessed"), std::string::npos);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 532x401 --format rgb565le -o given.bmp shot.raw"), 0);
  EXPECT_EQ(ReadBytes(dir / "auto.bmp"), ReadBytes(dir / "given.bmp"));
  // The size in the name first, where the bytes alone would not have it.
  std::filesystem::copy_file(dir / "shot.raw", dir / "shot_401x532.raw");
  ASSERT_EQ(RunTool(dir.Path(), "--inspect shot_401x532.raw"), 0);
  EXPECT_NE(Text(dir / "out.txt").find("\n    401 x 532     rgb565le    "), std::string::npos) << Text(dir / "out.txt");
}

// A panel's picture after a header: read after it, it is smoother than any
// size of the whole file, and said so; -s auto refuses it, unless its name
// gives a size.
TEST(Inspect, APanelsPictureAfterAHeader) {
  TempDir dir;
  const std::vector<char> file = PanelPictureAfterAHeader();
  WriteBytes(dir / "frame.bin", std::vector<unsigned char>(file.begin(), file.end()));
  ASSERT_EQ(RunTool(dir.Path(), "--inspect frame.bin"), 0);
  const std::string report = Text(dir / "out.txt");
  EXPECT_NE(report.find("\n  after a header of 12 bytes, 240 x 320 rgb565be reads smoother ("), std::string::npos)
      << report;
  // -s auto, which reads the file from its first byte, does not convert it
  // at the whole file's likeliest size.
  std::filesystem::copy_file(dir / "frame.bin", dir / "frame.raw");
  EXPECT_EQ(RunTool(dir.Path(), "-s auto frame.raw"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "frame.raw: no clear guess of its size: after a header of 12 bytes, 240 x 320 rgb565be reads smoother "
            "than any size of the whole file, which the converter reads from its first byte; pixolet-view opens it "
            "after the header.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "frame.BMP"));
  // A size its name gives that fills it holds.
  std::filesystem::copy_file(dir / "frame.bin", dir / "frame_251x306.raw");
  ASSERT_EQ(RunTool(dir.Path(), "--inspect frame_251x306.raw"), 0);
  EXPECT_EQ(Text(dir / "out.txt").find("after a header"), std::string::npos) << Text(dir / "out.txt");
  EXPECT_EQ(RunTool(dir.Path(), "-q -s auto frame_251x306.raw"), 0) << Text(dir / "err.txt");
}

// No clear guess: exit status 1 for that file, the likeliest candidates in
// its message, nothing written; the others of the batch still converted.
TEST(Inspect, NoClearGuessRefused) {
  TempDir dir;
  std::vector<unsigned char> noise(std::size_t{240} * 320 * 2);
  unsigned state = 7;
  for (unsigned char& b : noise) b = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 24);
  WriteBytes(dir / "noise.raw", noise);
  std::filesystem::copy_file(PIX_SCREENSHOT, dir / "shot.png");
  ASSERT_EQ(RunTool(dir.Path(), "-q -o shot.raw shot.png"), 0);
  EXPECT_EQ(RunTool(dir.Path(), "-q -s auto noise.raw shot.raw"), 1);
  const std::string err = Text(dir / "err.txt");
  EXPECT_EQ(err.rfind("noise.raw: no clear guess of its size in rgb565be (--format auto guesses the format too): no "
                      "size and format makes rows that follow each other: it reads as noise; it could be ",
                      0),
            0u)
      << err;
  EXPECT_NE(err.find(", as --inspect lists.\n"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir / "noise.BMP"));
  // With a header before it, no size fills it: the panels' sizes it holds
  // are named with the bytes over.
  noise.insert(noise.begin(), {'H', 'D', 'R', '1'});
  WriteBytes(dir / "header.raw", noise);
  ASSERT_EQ(RunTool(dir.Path(), "--inspect header.raw"), 0);
  EXPECT_NE(Text(dir / "out.txt").find("\n    320 x 240 or 240 x 320 of 2 bytes a pixel, 4 bytes over\n"),
            std::string::npos)
      << Text(dir / "out.txt");
  EXPECT_TRUE(std::filesystem::exists(dir / "shot.BMP"));
  // A size given that no format fills; a picture under --format auto.
  EXPECT_EQ(RunTool(dir.Path(), "-q -s 100x100 --format auto shot.raw"), 1);
  EXPECT_EQ(Text(dir / "err.txt"), "shot.raw: no format of whole bytes makes 100 x 100 fill it exactly.\n");
  EXPECT_EQ(RunTool(dir.Path(), "-q --format auto -o x.raw shot.png"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "shot.png: --format auto guesses a RAW file's format: a picture is written in a format named.\n");
  ExpectUsageError(dir, "--inspect", "no FILE to inspect");
  ExpectUsageError(dir, "--inspect -", "--inspect reads files, not standard input (-)");
  ExpectUsageError(dir, "-s auto --from raw -o x.bmp -",
                   "-s auto and --format auto read a file to guess from it: give it as a file, not standard input");
}
