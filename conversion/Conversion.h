// SPDX-License-Identifier: MIT
#pragma once
// The steps of one conversion that need no window: read the whole file,
// refuse it or learn its size, decode it, and write the other format through
// the replacing save. The window's open and save commands and the
// command-line converter run these same steps.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "conversion/PictureTypes.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/BmpProbe.h"
#include "formats/BmpWriter.h"
#include "formats/CArray.h"
#include "formats/MemorySurface.h"
#include "formats/Raw.h"
#include "formats/Surface.h"
#include "rtl/HeapBlock.h"
#include "rtl/ReplacingFile.h"

namespace conversion {

// The name a saved picture of `input` gets: its name part with the
// extension replaced by the target type's, in upper case ("logo.BMP").
std::string ProposedName(const std::string& input, PictureType target);

// The whole file; an empty one and one larger than a signed 32-bit count are
// refused with a message naming it.
rtl::HeapBlock ReadWholeFile(const std::string& path);

// Everything `stream` (a pipe, say) gives until its end, refused as
// ReadWholeFile refuses a file.
rtl::HeapBlock ReadWholeStream(rtl::File& stream);

// The size of the BMP picture in `file`, refused unless it starts as a BMP
// file does and its size can be saved again.
formats::PictureDims SizeOfBMP(const rtl::HeapBlock& file);

// Refuses a RAW size that `file` cannot fill or that cannot be saved again.
void CheckRAWSize(const rtl::HeapBlock& file, std::int32_t width, std::int32_t height);

// The BMP picture in `file` (sized by SizeOfBMP) on a new surface, as the
// window's picture loader decodes it.
formats::MemorySurface DecodeBMP(const rtl::HeapBlock& file);

// The RAW picture in `file` (sized by CheckRAWSize), its words in
// `layout`, on a new surface.
formats::MemorySurface DecodeRAW(const rtl::HeapBlock& file, std::int32_t width, std::int32_t height,
                                 formats::RawLayout layout = formats::kDefaultRawLayout);

// The picture in a file of a library-decoded `type` (PNG, JPEG, ...), whose
// content must be of that type, each pixel composited over `background`.
formats::MemorySurface DecodeLibraryPicture(const std::string& path, PictureType type, const rtl::HeapBlock& file,
                                            formats::ColorValue background);

// The byte count of a `target` file of a W x H picture (for a PNG, whose
// size the compression decides, that of the BMP); raises PictureSizeError
// for sizes that cannot be written.
std::int32_t OutputBytes(PictureType target, std::int32_t width, std::int32_t height);

// How a RAW output is written (the window's: big-endian RGB 5-6-5, as a
// file), and how a RAW input is read.
struct RawEncoding {
  formats::RawLayout layout = formats::kDefaultRawLayout;
  // When set, the RAW bytes are written as a C header, under this array name.
  std::string arrayName;
};

// Writes the W x H picture on `surface` as a `target` file to `out`, at its
// current position; the size is checked first. A C header holds the RAW
// bytes whatever the target.
template <formats::PixelSurface S>
void WritePictureTo(PictureType target, std::int32_t width, std::int32_t height, const S& surface, rtl::ByteSink& out,
                    const RawEncoding& raw = {}) {
  if (!raw.arrayName.empty()) {
    formats::SaveAsCArray(width, height, surface, raw.layout, raw.arrayName, out);
    return;
  }
  OutputBytes(target, width, height);
  if (target == PictureType::kBMP) {
    formats::SaveAsBMP(width, height, surface, out);
  } else if (target == PictureType::kPNG) {
    codecs::SaveAsPNG(width, height, [&surface, width](std::int32_t y, std::uint8_t* rgb) {
      for (std::int32_t x = 0; x < width; ++x, rgb += 3) codecs::PutRgb(surface.Pixel(x, y), rgb);
    }, out);
  } else {
    formats::SaveAsRAW(width, height, surface, out, raw.layout);
  }
}

// Writes the W x H picture on `surface` as a `target` file for `path`: the
// size is checked first, and the content is complete but not yet in the
// target's place (Commit it, or finish it in a SaveGroup). `inPlace` says
// when a target written in place is touched.
template <formats::PixelSurface S>
std::unique_ptr<rtl::ReplacingFile> WrittenPicture(PictureType target, std::int32_t width, std::int32_t height,
                                                   const S& surface, const std::string& path,
                                                   rtl::InPlaceWrites inPlace = rtl::InPlaceWrites::kAtOnce,
                                                   const RawEncoding& raw = {}) {
  OutputBytes(target, width, height);  // refused before the target is touched
  auto out = std::make_unique<rtl::ReplacingFile>(path, inPlace);
  WritePictureTo(target, width, height, surface, out->Out(), raw);
  return out;
}

// Writes the picture as WrittenPicture does and saves it: the file at `path`
// appears or is replaced only whole.
template <formats::PixelSurface S>
void WritePicture(PictureType target, std::int32_t width, std::int32_t height, const S& surface,
                  const std::string& path) {
  WrittenPicture(target, width, height, surface, path)->Commit();
}

}  // namespace conversion
