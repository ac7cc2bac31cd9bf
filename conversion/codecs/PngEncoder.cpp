// SPDX-License-Identifier: MIT
// 8-bit RGB PNG output through libpng, written row by row through one
// reused row buffer, straight to the file.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "conversion/codecs/LibraryPicture.h"
#include "conversion/codecs/PngErrors.h"
#include "conversion/codecs/RgbaCanvas.h"
#include "rtl/Errors.h"

namespace conversion::codecs {
namespace {

// The file's errors are exceptions, which must not cross libpng's frames:
// the first is kept, libpng is stopped, and it is raised again after.
struct State {
  rtl::ByteSink* out;
  std::exception_ptr failure;
  PngMessage message;
};

void WriteBytes(png_structp png, png_bytep bytes, png_size_t length) {
  auto* state = static_cast<State*>(png_get_io_ptr(png));
  try {
    state->out->BlockWrite(bytes, length);
  } catch (...) {
    state->failure = std::current_exception();
    png_error(png, "the file cannot be written");
  }
}
void Flush(png_structp) {}


struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Writer() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

bool WriteAll(Writer& w, std::int32_t width, std::int32_t height, const RgbRow& row, png_bytep rgb) {
  if (setjmp(png_jmpbuf(w.png)) != 0) return false;
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  for (std::int32_t y = 0; y < height; ++y) {
    // An exception from the row callback (a streamed input's read) leaves
    // through this frame, never through libpng's.
    row(y, rgb);
    png_write_row(w.png, rgb);
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

void SaveAsPNG(std::int32_t width, std::int32_t height, const RgbRow& row, rtl::ByteSink& out) {
  CheckDecodedSize(width, height);
  State state{&out, nullptr, {}};
  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.message, KeepPngError, DropPngWarning);
  if (w.png == nullptr) throw std::bad_alloc();
  w.info = png_create_info_struct(w.png);
  if (w.info == nullptr) throw std::bad_alloc();
  png_set_write_fn(w.png, &state, WriteBytes, Flush);
  std::vector<png_byte> rgb(static_cast<std::size_t>(width) * 3);
  if (!WriteAll(w, width, height, row, rgb.data())) {
    if (state.failure) std::rethrow_exception(state.failure);
    throw rtl::Error(std::string("The PNG picture cannot be written: ") + state.message.text);
  }
}

}  // namespace conversion::codecs
