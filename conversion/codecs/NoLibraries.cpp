// SPDX-License-Identifier: MIT
// The entry to the library decoders and the PNG writer in a build without
// the picture libraries (the Windows converter, for which Debian has no
// builds of them): such pictures are refused with a message saying so.
#include <string>

#include "conversion/codecs/LibraryPicture.h"
#include "conversion/codecs/Lz4.h"
#include "conversion/codecs/Quantiser.h"
#include "rtl/Errors.h"

namespace conversion::codecs {

namespace {

[[noreturn]] void RefuseType(PictureType type) {
  throw rtl::Error(std::string("The ") + TypeName(type) +
                   " picture cannot be read: this build of the converter reads BMP and RAW files only");
}

}  // namespace

LibraryDecoded DecodeLibraryPicture(PictureType type, const std::uint8_t*, std::size_t, formats::ColorValue) {
  RefuseType(type);
}

LibraryWordsOrColours DecodeLibraryPictureAsWords(PictureType type, const std::uint8_t*, std::size_t,
                                                  formats::ColorValue) {
  RefuseType(type);
}

std::optional<LibraryWordsOrColours> DecodeLibraryPictureRows(PictureType type, PictureSource&, formats::ColorValue,
                                                              bool, RgbaRowSink&, bool) {
  RefuseType(type);
}

bool DecodesFromAStream(PictureType) { return false; }

struct PngWriter::State {};

PngWriter::PngWriter(std::int32_t, std::int32_t, rtl::ByteSink&, bool) { Fail(); }
PngWriter::~PngWriter() = default;
void PngWriter::Row(const std::uint8_t*) { Fail(); }
void PngWriter::Finish() { Fail(); }
void PngWriter::Fail() {
  throw rtl::Error("PNG pictures cannot be written: this build of the converter writes BMP, RAW and C files only");
}

// A picture of more colours than its indexed format's palette holds has
// none made: the quantiser is one of the libraries.
void Quantise(const std::uint8_t*, std::int32_t, std::int32_t, unsigned entries, bool, std::uint8_t*, std::uint8_t*) {
  throw rtl::Error("The picture has more than " + std::to_string(entries) +
                   " colours: this build of the converter makes no palette for it");
}

std::vector<std::uint8_t> Lz4Block(const std::uint8_t*, std::size_t) {
  throw rtl::Error("LZ4 cannot be written: this build of the converter compresses with RLE only");
}

}  // namespace conversion::codecs
