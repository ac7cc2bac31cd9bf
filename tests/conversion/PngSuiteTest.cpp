// SPDX-License-Identifier: MIT
// The PNG decoder against the public PNG test suite: every valid file gives
// the suite's pixels (16-bit files within one level of their 8-bit cut, as
// the rule of the cut may differ), every corrupt one is refused.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/codecs/Decoders.h"
#include "rtl/Errors.h"
#include "tests/TempDir.h"
#include "tests/conversion/SameDecodings.h"

namespace {

namespace fs = std::filesystem;
using conversion::codecs::DecodePNG;

const fs::path kSuite = PIX_PNGSUITE_DIR;

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> values;
  for (std::size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    values.push_back(std::stoi(text.substr(i), &end));
    i += end;
  }
  return values;
}

// Whether the suite is there. CI has it: there a missing one must fail,
// not pass as skips.
bool HaveSuite() {
  if (fs::exists(kSuite / "png")) return true;
  if (const char* ci = std::getenv("CI"); ci != nullptr && *ci != '\0')
    ADD_FAILURE() << "PNG test suite not found at " << kSuite << " (CI is set, so it must be there)";
  return false;
}

TEST(PngSuite, DecodesEveryValidFileAsTheSuiteDoes) {
  if (!HaveSuite()) GTEST_SKIP() << "no PNG test suite at " << kSuite;
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kSuite / "png")) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".png" || stem[0] == 'x') continue;
    SCOPED_TRACE(stem);
    // 16-bit files: their 8-bit cut where the suite gives it, else their
    // 16-bit values' high bytes.
    const bool deep = stem.ends_with("16");
    const bool cut = fs::exists(kSuite / "json" / (stem + "_to8.json"));
    const std::vector<unsigned char> json = ReadBytes(kSuite / "json" / (stem + (cut ? "_to8.json" : ".json")));
    std::vector<int> expected = Numbers(std::string(json.begin(), json.end()));
    if (deep && !cut)
      for (int& v : expected) v >>= 8;
    const std::vector<unsigned char> file = ReadBytes(entry.path());
    conversion::codecs::PictureSource in(file.data(), file.size());
    conversion::codecs::Decoded picture = DecodePNG(in);
    const std::size_t count = picture.canvas.Bytes();
    ASSERT_EQ(count, expected.size());
    const std::uint8_t* got = picture.canvas.Row(0);
    // A picture without transparency leaves its fourth bytes clear.
    const bool cleared = picture.alpha == conversion::codecs::Alpha::kCleared;
    int worst = 0;
    for (std::size_t i = 0; i < count; ++i)
      worst = std::max(worst, std::abs((cleared && i % 4 == 3 ? 255 - got[i] : got[i]) - expected[i]));
    EXPECT_LE(worst, deep ? 1 : 0);
    ++checked;
  }
  EXPECT_GT(checked, 150);
}

// Decoded for a RAW save, whole and row by row, every file of the suite
// gives each pixel's RAW word, or is refused with the same message.
TEST(PngSuite, DecodesForRAWTheWordsOfThePixels) {
  if (!HaveSuite()) GTEST_SKIP() << "no PNG test suite at " << kSuite;
  int words = 0;
  for (const auto& entry : fs::directory_iterator(kSuite / "png")) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Decodings d =
        DecodeEveryWay(conversion::PictureType::kPNG, ReadBytes(entry.path()), formats::MakeColor(0x80, 0x40, 0xC0));
    if (d.keptAsWords.value_or(false)) ++words;
  }
  EXPECT_GT(words, 50);
}

TEST(PngSuite, RefusesEveryCorruptFile) {
  if (!HaveSuite()) GTEST_SKIP() << "no PNG test suite at " << kSuite;
  for (const auto& entry : fs::directory_iterator(kSuite / "png")) {
    if (entry.path().stem().string()[0] != 'x') continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<unsigned char> file = ReadBytes(entry.path());
    conversion::codecs::PictureSource in(file.data(), file.size());
    EXPECT_THROW(DecodePNG(in), rtl::Error);
  }
}

}  // namespace
