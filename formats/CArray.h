// SPDX-License-Identifier: MIT
#pragma once
// A RAW picture as C source: a header, valid C99 and C++, holding the
// picture's width, height and word layout as macros and its bytes as a
// `static const uint8_t` array, exactly the RAW file's bytes, so that the
// array and the file never disagree.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/RAW.h"
#include "formats/RAWLayout.h"
#include "rtl/ByteSink.h"

namespace formats {

// Whether `name` can name the array: a C identifier that is no keyword of C
// or C++, is not reserved (no leading underscore, none last, none two
// together, which the macros would make), and neither it nor the
// header's macros made of it (NAME_WIDTH, ...) is a name of <stdint.h>.
bool IsArrayName(std::string_view name);

// An array name made from a file's stem ("splash-screen 2" gives
// splash_screen_2): other ASCII characters become '_' (never two together,
// none first or last), a run of bytes beyond ASCII "x" and their hex digits
// ("é-logo" gives xc3a9_logo, apart from logo), a leading digit or a keyword
// gains a prefix.
std::string ArrayNameFor(std::string_view stem);

// The stem of the header's include guard and macros for the array `name`:
// the name in capitals.
std::string MacroNameOf(std::string_view name);

// The text of a C file around a picture's bytes: what comes before them
// and after, and how they are written: as bytes, or as words of 2 or 4 of
// them, each the bytes read in the format's byte order (its value, right
// on any processor).
struct CText {
  std::string before, after;
  unsigned wordBytes = 1;
  bool bigEndian = false;
};

// What the texts are made of: the picture's size, format and bytes, the
// array's name (IsArrayName), and what goes between its declarator and its
// bytes (an attribute such as PROGMEM, or nothing).
struct CPicture {
  std::size_t size;  // the bytes
  std::int32_t width, height;
  RAWLayout layout;
  std::string name;
  std::string attribute;
  std::size_t stride = 0;  // a row's bytes in the file, where rows are padded past the format's
};

// A comment that shows the format's byte order at a glance, so that a
// wrong format shows before the first flash: one pure red pixel's bytes.
std::string RedPixelComment(RAWLayout layout);

// The header of the RAW bytes: macros for the size, the format, a row's
// bytes and the array's, and a `static const uint8_t` array.
CText HeaderText(const CPicture& picture);
// The same with the bytes as words of the format's pixels (16 or 32 bits),
// a `static const uint16_t` or `uint32_t` array.
CText WordsText(const CPicture& picture);
// An XBM file of mono-lsb bytes (the picture's width and height as
// NAME_width and NAME_height, its bits as NAME_bits).
CText XbmText(const CPicture& picture);

// A C file of `text` around `size` bytes, written to `out` as the bytes are
// given: the text before them at the first, the end by Finish.
class CArrayWriter {
 public:
  CArrayWriter(CText text, std::size_t size, rtl::ByteSink& out);
  // Today's header: HeaderText's.
  CArrayWriter(std::size_t size, std::int32_t width, std::int32_t height, RAWLayout layout, const std::string& name,
               rtl::ByteSink& out);
  // The next `count` of the picture's bytes.
  void Bytes(const std::uint8_t* raw, std::size_t count);
  void Finish();

 private:
  void Element(std::uint32_t value);
  // Writes the text made so far once it holds a block (about 1 MiB).
  void WriteFullBlock();
  rtl::ByteSink& out_;
  CText shape_;
  std::size_t elements_;       // the array's
  std::size_t at_ = 0;         // the elements written so far
  std::uint32_t pending_ = 0;  // a word's bytes given so far, and how many
  unsigned pendingBytes_ = 0;
  std::string text_;  // written in blocks of about 1 MiB
};

// Writes the header for the RAW bytes in `raw` (a W x H picture in
// `layout`), under the array name `name` (IsArrayName), to `out`.
void WriteCArray(const std::uint8_t* raw, std::size_t size, std::int32_t width, std::int32_t height, RAWLayout layout,
                 const std::string& name, rtl::ByteSink& out);

// Writes the picture on `surface` as a header, as WriteCArray does.
template <ReadSurface S>
void SaveAsCArray(PictureSize size, const S& surface, RAWLayout layout, const std::string& name, rtl::ByteSink& out) {
  rtl::HeapBlock raw(static_cast<std::size_t>(RAWByteCount(size, layout)));
  EncodeRAWRows(raw.Data(), size.Width(), size.Height(), surface, layout);
  WriteCArray(raw.Data(), raw.Size(), size.Width(), size.Height(), layout, name, out);
}

}  // namespace formats
