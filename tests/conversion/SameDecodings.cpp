// SPDX-License-Identifier: MIT
#include "tests/conversion/SameDecodings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <variant>

#include "conversion/codecs/LibraryPicture.h"
#include "formats/Rgb565.h"
#include "rtl/Errors.h"
#include "rtl/File.h"
#include "tests/TempDir.h"
#include "tests/conversion/WordRows.h"

namespace {

// Lays the pixels out row by row, so pixel (x, y) lands at index y * Width() + x and two pictures
// can be compared with one vector comparison.
std::vector<formats::ColorValue> ValuesOf(const formats::ColorSurface& s) {
  std::vector<formats::ColorValue> all;
  // Each factor is widened before the multiplication, so the product is not formed in 32 bits.
  all.reserve(static_cast<std::size_t>(s.Width()) * static_cast<std::size_t>(s.Height()));
  for (std::int32_t y = 0; y < s.Height(); ++y)
    for (std::int32_t x = 0; x < s.Width(); ++x) all.push_back(s.Pixel(x, y));
  return all;
}

// Row y of the colour values as RAW words.
std::vector<std::uint16_t> WordsOfRow(const formats::ColorSurface& s, std::int32_t y) {
  std::vector<std::uint16_t> w;
  w.reserve(static_cast<std::size_t>(s.Width()));
  for (std::int32_t x = 0; x < s.Width(); ++x) w.push_back(formats::EncodeRAW(s.Pixel(x, y)));
  return w;
}

// A whole picture decoded for a RAW save against the colour values: words
// must be the values' words, colour values the very values.
void ExpectSamePicture(const std::variant<formats::ColorSurface, formats::Surface565>& got,
                       const formats::ColorSurface& colours) {
  if (const auto* values = std::get_if<formats::ColorSurface>(&got)) {
    EXPECT_EQ(ValuesOf(*values), ValuesOf(colours));
    return;
  }
  const auto& words = std::get<formats::Surface565>(got);
  EXPECT_EQ(words.Width(), colours.Width());
  EXPECT_EQ(words.Height(), colours.Height());
  // The size checks above record a failure but do not return, so the loop and the comparison stay
  // within the smaller height and width and never read past either picture.
  for (std::int32_t y = 0; y < std::min(words.Height(), colours.Height()); ++y)
    if (!std::equal(words.Words(y), words.Words(y) + std::min(words.Width(), colours.Width()),
                    WordsOfRow(colours, y).begin())) {
      // Stops at the first differing row, so a wrong picture gives one failure rather than one per
      // row.
      ADD_FAILURE() << "the words of row " << y << " are not the pixels'";
      return;
    }
}

}  // namespace

Decodings DecodeEveryWay(conversion::PictureType type, const std::vector<unsigned char>& file,
                         formats::ColorValue background) {
  Decodings d;
  try {
    // Goes first because the later decodings are judged against its result: either colours is set,
    // or refusal and refused are.
    d.colours = conversion::codecs::DecodeLibraryPicture(type, file.data(), file.size(), background).pixels;
  } catch (const rtl::Error& e) {
    d.refusal = e.Message();
    // Must be taken inside the handler; it keeps the exception alive so a caller can rethrow it
    // with its own type.
    d.refused = std::current_exception();
  }
  try {
    const auto forRAW = conversion::codecs::DecodeLibraryPictureAsWords(type, file.data(), file.size(), background);
    // Reached only when the decode returns, so a refusal leaves keptAsWords empty.
    d.keptAsWords = std::holds_alternative<formats::Surface565>(forRAW.pixels);
    EXPECT_TRUE(d.colours.has_value()) << "read for RAW, but refused as colour values: " << d.refusal;
    if (d.colours) ExpectSamePicture(forRAW.pixels, *d.colours);
  } catch (const rtl::Error& e) {
    EXPECT_EQ(e.Message(), d.refusal) << "refused for RAW only";
  }
  TempDir dir;
  WriteBytes(dir / "picture", file);
  rtl::File opened = rtl::File::OpenRead(dir / "picture");
  conversion::codecs::PictureSource inMemory(file.data(), file.size()), inFile(opened, file.size());
  for (auto* in : {&inMemory, &inFile}) {
    SCOPED_TRACE(in == &inFile ? "rows from the file" : "rows from memory");
    // Starts again for each source; the sink's callback holds it by reference and counts the rows
    // in it.
    std::int32_t next = 0;
    WordRows sink(background, [&](std::int32_t y, const std::uint16_t* w, std::int32_t width) {
      EXPECT_EQ(y, next++) << "rows out of order";
      if (!d.colours) return;  // before the fault that refuses the picture
      EXPECT_EQ(width, d.colours->Width());
      // Guards the comparison below, which reads width words from a row that must exist and be
      // that wide.
      if (y < d.colours->Height() && width == d.colours->Width()) {
        EXPECT_TRUE(std::equal(w, w + width, WordsOfRow(*d.colours, y).begin())) << "row " << y;
      }
    });
    try {
      const auto whole = conversion::codecs::DecodeLibraryPictureRows(type, *in, background, true, sink);
      EXPECT_TRUE(d.colours.has_value()) << "read row by row, but refused as colour values: " << d.refusal;
      if (in == &inMemory) d.streamed = !whole.has_value();
      // If the memory pass threw, streamed is still empty and value_or falls back to this pass's
      // own answer, so the check passes and the refusal checks report the disagreement.
      EXPECT_EQ(!whole.has_value(), d.streamed.value_or(!whole.has_value())) << "memory and file differ";
      if (!d.colours) continue;
      if (whole) {
        // A picture that is returned whole must not also have handed rows to the sink.
        EXPECT_EQ(next, 0);
        ExpectSamePicture(whole->pixels, *d.colours);
      } else {
        // Rows 0 to 4 of a 5-row picture leave next at 5, so rows missing at the end show here.
        EXPECT_EQ(next, d.colours->Height()) << "rows handed over";
      }
    } catch (const rtl::Error& e) {
      EXPECT_EQ(e.Message(), d.refusal) << "refused row by row only";
    }
  }
  return d;
}
