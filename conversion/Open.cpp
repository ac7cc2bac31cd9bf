// SPDX-License-Identifier: MIT
#include "conversion/Open.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "conversion/codecs/LibraryPicture.h"
#include "formats/BMPReader.h"
#include "formats/PictureErrors.h"
#include "formats/RAW.h"
#include "formats/RowStages.h"
#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/WholeRead.h"

namespace conversion {

PictureType TypeToOpen(const std::string& path) {
  const std::optional<PictureType> type = TypeOfName(path);
  if (!type) RefuseName(path);
  return *type;
}

rtl::HeapBlock ReadWholeFile(const std::string& path) {
  rtl::File in = rtl::File::OpenRead(path);
  const std::int64_t size = in.Size();
  const std::string name = rtl::FileNamePart(path);
  if (size == 0) throw rtl::Error("The file " + name + " is empty");
  if (size > std::numeric_limits<std::int32_t>::max())
    throw rtl::Error("The file " + name + " holds " + std::to_string(size) +
                     " bytes, more than the converter can open (2147483647)");
  // The block's pages are made by the threads that fill it.
  rtl::HeapBlock bytes(static_cast<std::size_t>(size), rtl::HeapBlock::Pages::kAsWritten);
  rtl::ReadWhole(in, bytes.Data(), bytes.Size());
  in.Close();
  return bytes;
}

rtl::HeapBlock ReadWholeStream(rtl::File& stream, PictureType type) {
  constexpr std::size_t kLimit = std::numeric_limits<std::int32_t>::max();
  // A stream does not say its size: it is read into pieces that grow up to
  // 16 MiB, then copied once into a block of the size read, so that the
  // whole input is held twice at most, never in a vector grown past it.
  constexpr std::size_t kFirstPiece = std::size_t{64} << 10, kLargestPiece = std::size_t{16} << 20;
  std::vector<rtl::HeapBlock> pieces;
  std::size_t got = 0, inLast = 0;
  for (std::size_t piece = kFirstPiece; got <= kLimit; piece = std::min(2 * piece, kLargestPiece)) {
    pieces.emplace_back(piece);
    inLast = stream.ReadUpTo(pieces.back().Data(), piece);
    if (got == 0 && inLast > 0) CheckStreamContentMatches(stream.Path(), type, pieces.back().Data(), inLast);
    got += inLast;
    if (inLast < piece) break;  // the stream's end
  }
  const std::string& name = stream.Path();
  if (got == 0) throw rtl::Error("The " + name + " is empty");
  if (got > kLimit)
    throw rtl::Error("The " + name + " holds more than " + std::to_string(kLimit) +
                     " bytes, more than the converter can open");
  rtl::HeapBlock block(got);
  std::size_t at = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t n = i + 1 < pieces.size() ? pieces[i].Size() : inLast;
    std::memcpy(block.Data() + at, pieces[i].Data(), n);
    at += n;
  }
  return block;
}

formats::PictureSize SizeOfBMP(const rtl::HeapBlock& file) {
  // Without its signature the header's fields mean nothing: no size is
  // read from them.
  if (!formats::HasBMPSignature(file.Data(), file.Size())) throw formats::InvalidGraphic(formats::BMPFault::kSignature);
  if (file.Size() < formats::kBMPProbeBytes)
    throw rtl::Error("The file holds " + std::to_string(file.Size()) + " bytes, too few for a BMP picture's header");
  const formats::PictureDims dims = formats::ProbeBMPSize(file.Data(), file.Size());
  return formats::PictureSize::Checked(dims.width, dims.height);  // a picture that can be saved again
}

formats::PictureSize RAWPictureSize(std::size_t fileBytes, std::int32_t width, std::int32_t height,
                                    formats::RAWLayout layout) {
  // The file's own fault first: it is the one a user can mend.
  formats::CheckRAWBlock(fileBytes, width, height, formats::RAWByteCount(width, height, layout));
  return formats::PictureSize::Checked(width, height);
}

codecs::LibraryDecoded DecodeLibraryPicture(const std::string& path, PictureType type, const rtl::HeapBlock& file,
                                            formats::ColorValue background) {
  CheckContentMatches(path, type, file.Data(), file.Size());
  return codecs::DecodeLibraryPicture(type, file.Data(), file.Size(), background);
}

namespace {

// The rows a library hands on in order, laid over the background and kept
// as red, green and blue bytes, which hold a composited picture exactly:
// 3 bytes a pixel where its colour values take 4, beside the decoder's own
// memory (a progressive JPEG's coefficients).
class RgbRows final : public codecs::RgbaRowSink {
 public:
  explicit RgbRows(formats::ColorValue background) : background_(background) {}
  void Start(formats::PictureSize size, formats::RowAlpha alpha) override {
    size_ = size;
    alpha_ = alpha;
    rgb_ = formats::SurfaceRgb::ForEveryPixelSet(size, rtl::HeapBlock::Pages::kAsWritten);
  }
  void Row(std::int32_t y, formats::RgbaPixel* rgba) override {
    // (The packing reads the colour alone: an opaque row needs no pass.)
    if (alpha_ != formats::RowAlpha::kNone) formats::CompositeRow(rgba, size_.Width(), alpha_, background_);
    formats::PackRow({formats::RowPacking::Kind::kRgb}, rgba, size_.Width(), rgb_.Bytes(y));
  }
  OpenedPicture Opened() && { return {size_, std::move(rgb_)}; }

 private:
  formats::ColorValue background_;
  formats::PictureSize size_;
  formats::RowAlpha alpha_ = formats::RowAlpha::kNone;
  formats::SurfaceRgb rgb_;
};

}  // namespace

OpenedPicture OpenPicture(const std::string& path, PictureType type, const rtl::HeapBlock& file,
                          const RAWSizeQuestion& askRAWSize, const OpenSettings& settings) {
  if (type == PictureType::kBMP) {
    const formats::PictureSize size = SizeOfBMP(file);
    // The size the header's probe gives is the one saved; the decoder reads
    // the same fields.
    if (settings.inFile) {
      if (std::optional<formats::BMPFileSurface> rows = formats::BMPFileSurface::Over(file.Data(), file.Size()))
        return {size, std::move(*rows)};
    }
    const auto opened = [size](auto&& pixels) { return OpenedPicture{size, std::forward<decltype(pixels)>(pixels)}; };
    if (settings.rawWordsOnly) return std::visit(opened, formats::ReadBMPAsRgbOrWords(file.Data(), file.Size()));
    return std::visit(opened, formats::ReadBMPAsRgbOrColours(file.Data(), file.Size()));
  }
  if (type == PictureType::kRAW) {
    const formats::PictureDims asked = askRAWSize();
    const formats::PictureSize size = RAWPictureSize(file.Size(), asked.width, asked.height, settings.layout);
    if (settings.inFile) return {size, formats::RAWFileSurface(file.Data(), file.Size(), size, settings.layout)};
    formats::Surface565 words = formats::Surface565::ForEveryPixelSet(size);
    formats::DrawRAW(file.Data(), file.Size(), size, words, settings.layout);
    return {size, std::move(words)};
  }
  if (settings.rawWordsOnly) {
    CheckContentMatches(path, type, file.Data(), file.Size());
    codecs::LibraryWordsOrColours decoded =
        codecs::DecodeLibraryPictureAsWords(type, file.Data(), file.Size(), settings.background);
    return std::visit(
        [&decoded](auto&& pixels) {
          return OpenedPicture{decoded.size, std::forward<decltype(pixels)>(pixels)};
        },
        std::move(decoded.pixels));
  }
  // A picture whose decoder gives its rows in order is kept as they come,
  // 3 bytes a pixel; any other is returned whole as colour values. (WebP's
  // rows come out of a block of the whole picture's RGBA that libwebp
  // fills: decoded into the picture itself it takes a pass less, 1.07 to
  // 1.18 times as fast at 8192 x 8192.)
  if (type == PictureType::kWebP) {
    codecs::LibraryDecoded decoded = DecodeLibraryPicture(path, type, file, settings.background);
    return {decoded.size, std::move(decoded.pixels)};
  }
  CheckContentMatches(path, type, file.Data(), file.Size());
  codecs::PictureSource in(file.Data(), file.Size());
  RgbRows rows(settings.background);
  std::optional<codecs::LibraryWordsOrColours> whole =
      codecs::DecodeLibraryPictureRows(type, in, settings.background, false, rows);
  if (!whole) return std::move(rows).Opened();
  return std::visit(
      [&whole](auto&& pixels) {
        return OpenedPicture{whole->size, std::forward<decltype(pixels)>(pixels)};
      },
      std::move(whole->pixels));
}

}  // namespace conversion
