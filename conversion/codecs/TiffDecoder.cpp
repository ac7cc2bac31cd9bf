// SPDX-License-Identifier: MIT
// The first page of a TIFF through libtiff, read from memory with its
// allocations capped and its messages kept for the refusal instead of
// printed.

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "conversion/codecs/Decoders.h"
#include "rtl/HeapBlock.h"

namespace conversion::codecs {
namespace {

// libtiff's RGBA words hold red in the low byte: in memory, on this byte
// order, they are the canvas's R G B A bytes.
static_assert(std::endian::native == std::endian::little);

struct Source {
  const std::uint8_t* data;
  std::size_t size;
  toff_t at = 0;
  std::string error;
};

tsize_t Read(thandle_t h, tdata_t to, tsize_t count) {
  auto* in = static_cast<Source*>(h);
  if (count <= 0 || in->at >= in->size) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->size - in->at);
  std::memcpy(to, in->data + in->at, n);
  in->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* in = static_cast<Source*>(h);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = in->at;
  if (whence == SEEK_END) base = in->size;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  in->at = base + offset;
  return in->at;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<Source*>(h)->size; }
int Map(thandle_t h, tdata_t* base, toff_t* size) {
  auto* in = static_cast<Source*>(h);
  *base = const_cast<std::uint8_t*>(in->data);  // read only: the file is opened for reading
  *size = in->size;
  return 1;
}
void Unmap(thandle_t, tdata_t, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* in = static_cast<Source*>(user);
  if (in->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    in->error = text;
  }
  return 1;
}
int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const noexcept { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
  void operator()(TIFF* t) const noexcept { TIFFClose(t); }
};

[[noreturn]] void Refuse(const Source& in, const char* fallback) {
  RefuseDecoding("TIFF", in.error.empty() ? fallback : in.error);
}

struct ImageEnd {
  void operator()(TIFFRGBAImage* img) const noexcept { TIFFRGBAImageEnd(img); }
};

// The rows a band of a picture stored top row first takes when it is read
// a band at a time for a canvas of words: whole strips (or rows of tiles),
// so that none is decoded twice, as many as fit about 1 MiB of RGBA; 0
// where the picture is one strip or stored in another orientation, which
// is read whole.
std::uint32_t BandRows(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  std::uint32_t unit = 0;
  if (TIFFIsTiled(tiff) != 0 ? TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit) != 1
                             : TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit) != 1)
    return 0;
  if (orientation != ORIENTATION_TOPLEFT || unit == 0 || unit >= height) return 0;
  constexpr std::uint64_t kBandBytes = std::uint64_t{1} << 20;
  const std::uint64_t unitBytes = std::uint64_t{unit} * width * 4;
  if (unitBytes >= kBandBytes) return unit;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(height, unit * (kBandBytes / unitBytes)));
}

// Reads the picture a band of `band` rows at a time through libtiff's RGBA
// reader, each row into the canvas of words in order.
void ReadBands(TIFF* tiff, Source& source, RgbaCanvas& canvas, std::uint32_t band) {
  char why[1024] = "";
  TIFFRGBAImage image{};
  if (TIFFRGBAImageBegin(&image, tiff, 1, why) != 1) {
    if (source.error.empty()) source.error = why;
    Refuse(source, "its pixels cannot be read");
  }
  const std::unique_ptr<TIFFRGBAImage, ImageEnd> end(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;
  const auto width = static_cast<std::uint32_t>(canvas.Width());
  const auto height = static_cast<std::uint32_t>(canvas.Height());
  rtl::HeapBlock raster(std::size_t{band} * canvas.RowBytes());
  for (std::uint32_t first = 0; first < height; first += band) {
    const std::uint32_t rows = std::min(band, height - first);
    image.row_offset = static_cast<int>(first);
    if (TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(raster.Data()), width, rows) != 1)
      Refuse(source, "its pixels cannot be read");
    for (std::uint32_t r = 0; r < rows; ++r)
      std::memcpy(canvas.Row(static_cast<std::int32_t>(first + r)), raster.Data() + r * canvas.RowBytes(),
                  canvas.RowBytes());
  }
}

}  // namespace

Decoded DecodeTIFF(const std::uint8_t* data, std::size_t size, const DecodeFor& wanted) {
  Source source{data, size, 0, {}};
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) throw std::bad_alloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(LibraryMemoryLimit()));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, nullptr);
  const std::unique_ptr<TIFF, TiffClose> tiff(
      TIFFClientOpenExt("picture", "r", &source, Read, Write, Seek, Close, Size, Map, Unmap, options.get()));
  if (!tiff) Refuse(source, "not a TIFF file");
  std::uint32_t width = 0, height = 0;
  if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1)
    Refuse(source, "it has no picture size");
  char why[1024] = "";
  if (TIFFRGBAImageOK(tiff.get(), why) != 1) RefuseDecoding("TIFF", why);
  if (const std::uint32_t band = wanted.rawWords ? BandRows(tiff.get(), width, height) : 0; band != 0) {
    Decoded out{RgbaCanvas::InRowOrder(width, height, Alpha::kPremultiplied, wanted), Alpha::kPremultiplied};
    ReadBands(tiff.get(), source, out.canvas, band);
    return out;
  }
  Decoded out{RgbaCanvas(width, height, RgbaCanvas::Start::kUnset), Alpha::kPremultiplied};
  if (TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<std::uint32_t*>(out.canvas.Row(0)),
                                ORIENTATION_TOPLEFT, 1) != 1)
    Refuse(source, "its pixels cannot be read");
  return out;
}

}  // namespace conversion::codecs
