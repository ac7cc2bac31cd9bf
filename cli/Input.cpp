// SPDX-License-Identifier: MIT
#include "cli/Input.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

#include "conversion/PictureTypes.h"
#include "formats/FileSurfaces.h"
#include "rtl/System.h"

namespace cli {
namespace {

using conversion::PictureType;

// A file the whole-file steps refuse as empty or too large to open.
bool OpensWhole(std::int64_t size) { return size > 0 && size <= std::numeric_limits<std::int32_t>::max(); }

}  // namespace

void OpenInput(const Options& options, const PlannedFile& file, Input& in) {
  const std::string& path = file.outcome.input;
  const PictureType type = file.type;
  const std::int32_t width = options.width.value_or(0), height = options.height.value_or(0);
  // A picture held whole may be held as 5-6-5 words where nothing dithers
  // it and they hold every level the format keeps.
  const bool words = options.dither == formats::Dither::kNone && formats::FormatOf(options.layout).FitsIn565();
  if (path != kStandardStream) {
    in.file = rtl::File::OpenRead(path);
    const std::int64_t size = in.file->Size();
    in.inputBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    if (!OpensWhole(size)) conversion::ReadWholeFile(path);  // refuses it as the window would
    if (type == PictureType::kRAW) {
      in.source = conversion::RAWFileRows(
          *in.file, conversion::RAWPictureSize(static_cast<std::size_t>(size), width, height, options.layout),
          options.layout);
      return;
    }
    if (conversion::IsLibraryDecoded(type)) {
      in.picture.emplace(*in.file, static_cast<std::uint64_t>(size));
      in.source = conversion::LibraryRows(path, type, *in.picture, options.background, words);
      return;
    }
    in.source = conversion::BMPFileRows(*in.file);
    if (in.source) return;
    // A header that does not check out is the whole-file reader's to
    // refuse, with its words.
    in.file.reset();
    in.bytes = conversion::ReadWholeFile(path);
  } else {
    in.file = rtl::File::Standard(STDIN_FILENO, "standard input");
    // A RAW picture, and one whose decoder reads in order, are read as they
    // convert; the others are held whole first.
    if (type == PictureType::kRAW) {
      auto raw = std::make_unique<conversion::RAWStreamRows>(*in.file, width, height, options.layout);
      in.stream = raw.get();
      in.source = std::move(raw);
      return;
    }
    if (conversion::codecs::DecodesFromAStream(type)) {
      in.picture.emplace(*in.file, conversion::codecs::PictureSource::Streamed{});
      in.source = conversion::LibraryRows(in.file->Path(), type, *in.picture, options.background, words, true);
      return;
    }
    in.bytes = conversion::ReadWholeStream(*in.file, type);
    in.inputBytes = in.bytes.Size();
    if (conversion::IsLibraryDecoded(type)) {
      in.picture.emplace(in.bytes.Data(), in.bytes.Size());
      in.source = conversion::LibraryRows(path, type, *in.picture, options.background, words);
      return;
    }
  }
  // A BMP held whole. One holding another type's picture says so, as every
  // other type does (the window keeps the BMP reader's own words).
  conversion::CheckContentMatches(path, type, in.bytes.Data(), in.bytes.Size());
  // Its rows are read where they lie in the block where they can be; an
  // RLE picture is held as RAW words where nothing dithers it.
  in.opened = conversion::OpenPicture(path, type, in.bytes, {},
                                      {.layout = options.layout, .inFile = true, .rawWordsOnly = words});
  std::visit(
      [&in](const auto& pixels) {
        using S = std::decay_t<decltype(pixels)>;
        in.source = std::make_unique<conversion::SurfaceRows<S>>(in.opened->size, pixels);
      },
      in.opened->pixels);
}

}  // namespace cli
