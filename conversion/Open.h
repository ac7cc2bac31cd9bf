// SPDX-License-Identifier: MIT
#pragma once
// The open steps of one conversion, for the window's open command and the
// command-line converter alike: the type a file is opened as, the whole
// file read, its size learnt and checked once, its pixels decoded.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "conversion/PictureTypes.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/BMPProbe.h"
#include "formats/ColorSurface.h"
#include "formats/ColorValue.h"
#include "formats/FileSurfaces.h"
#include "formats/PictureSize.h"
#include "formats/RAWLayout.h"
#include "formats/Surface565.h"
#include "formats/SurfaceRgb.h"
#include "rtl/File.h"
#include "rtl/HeapBlock.h"

namespace conversion {

// The type a file is opened as: the one its name's extension names, in any
// letter case. A name that names no type is refused.
PictureType TypeToOpen(const std::string& path);

// The whole file; an empty one and one larger than a signed 32-bit count are
// refused with a message naming it.
rtl::HeapBlock ReadWholeFile(const std::string& path);

// Everything `stream` (a pipe, say) gives until its end, refused as
// ReadWholeFile refuses a file; one whose start is not a `type` picture is
// refused from its first bytes, before the rest is read.
rtl::HeapBlock ReadWholeStream(rtl::File& stream, PictureType type = PictureType::kRAW);

// The size of the BMP picture in `file`, refused unless it starts as a BMP
// file does and its size can be saved again.
formats::PictureSize SizeOfBMP(const rtl::HeapBlock& file);

// The size of a W x H RAW picture in a file of `fileBytes` bytes, refused
// when the file cannot fill it or the picture cannot be saved again.
formats::PictureSize RAWPictureSize(std::size_t fileBytes, std::int32_t width, std::int32_t height,
                                    formats::RAWLayout layout = formats::kDefaultRAWLayout);

// The picture in a file of a library-decoded `type` (PNG, JPEG, ...), whose
// content must be of that type, each pixel composited over `background`.
codecs::LibraryDecoded DecodeLibraryPicture(const std::string& path, PictureType type, const rtl::HeapBlock& file,
                                            formats::ColorValue background);

// A picture opened for conversion: its checked size and its pixels, each
// kind held in the least memory that keeps it exact: RAW words for a RAW
// file (2 bytes a pixel), red, green and blue bytes for an uncompressed BMP
// and a library picture whose rows come in order (3), colour values
// otherwise (4); or, when asked for, left in the file's own bytes
// (FileSurfaces.h).
struct OpenedPicture {
  formats::PictureSize size;
  std::variant<formats::ColorSurface, formats::Surface565, formats::SurfaceRgb, formats::RAWFileSurface,
               formats::BMPFileSurface>
      pixels;
};

// How RAW files are read and transparent pixels shown.
struct OpenSettings {
  formats::RAWLayout layout = formats::kDefaultRAWLayout;
  formats::ColorValue background = 0;  // black
  // A RAW file, and a BMP whose pixels need no palette, read where they lie
  // in the file's block, for a caller that keeps that block unchanged for
  // as long as it keeps the picture (the window's file buffer).
  bool inFile = false;
  // For a caller that saves the picture as RAW words (or a C header of
  // them) without dithering: an RLE BMP, and a picture whose decoder can
  // keep them, held as those words.
  bool rawWordsOnly = false;
};

// The width and height of a RAW file, which does not hold them: the window
// asks the user, the command line has them from its options.
using RAWSizeQuestion = std::function<formats::PictureDims()>;

// Sizes and decodes `file`, the whole file at `path`, as a picture of
// `type`: a BMP by its header, a RAW file by `askRAWSize`'s answer, any other
// type by its library. Nothing is decoded before the size is checked.
OpenedPicture OpenPicture(const std::string& path, PictureType type, const rtl::HeapBlock& file,
                          const RAWSizeQuestion& askRAWSize, const OpenSettings& settings = {});

}  // namespace conversion
