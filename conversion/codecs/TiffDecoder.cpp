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

}  // namespace

Decoded DecodeTIFF(const std::uint8_t* data, std::size_t size) {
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
  Decoded out{RgbaCanvas(width, height, RgbaCanvas::Start::kUnset), Alpha::kPremultiplied};
  if (TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<std::uint32_t*>(out.canvas.Row(0)),
                                ORIENTATION_TOPLEFT, 1) != 1)
    Refuse(source, "its pixels cannot be read");
  return out;
}

}  // namespace conversion::codecs
