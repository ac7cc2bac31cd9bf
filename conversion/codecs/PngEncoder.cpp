// SPDX-License-Identifier: MIT
// 8-bit RGB or RGBA PNG output through libpng, written row by row as the rows are
// given, straight to the file.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <string>

#include "conversion/codecs/LibraryPicture.h"
#include "conversion/codecs/PngErrors.h"
#include "conversion/codecs/RgbaCanvas.h"
#include "rtl/Errors.h"

namespace conversion::codecs {

// libpng's write state, the file's first fault and libpng's message.
struct PngWriter::State {
  rtl::ByteSink* out;
  std::exception_ptr failure;
  PngMessage message;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~State() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

namespace {

void WriteBytes(png_structp png, png_bytep bytes, png_size_t length) {
  auto* state = static_cast<PngWriter::State*>(png_get_io_ptr(png));
  try {
    state->out->BlockWrite(bytes, length);
  } catch (...) {
    state->failure = std::current_exception();
    png_error(png, "the file cannot be written");
  }
}
void Flush(png_structp) {}

// Each step sets the jump point of its own: no object with a destructor
// lives in these frames.
bool WriteHeader(PngWriter::State& s, std::int32_t width, std::int32_t height, int colorType) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s.png, s.info);
  return true;
}
bool WriteRow(PngWriter::State& s, const std::uint8_t* rgb) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  png_write_row(s.png, rgb);
  return true;
}
bool WriteEnd(PngWriter::State& s) {
  if (setjmp(png_jmpbuf(s.png)) != 0) return false;
  png_write_end(s.png, nullptr);
  return true;
}

}  // namespace

PngWriter::PngWriter(std::int32_t width, std::int32_t height, rtl::ByteSink& out, bool alpha)
    : state_(std::make_unique<State>()) {
  CheckDecodedSize(width, height);
  state_->out = &out;
  state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state_->message, KeepPngError, DropPngWarning);
  if (state_->png == nullptr) throw std::bad_alloc();
  state_->info = png_create_info_struct(state_->png);
  if (state_->info == nullptr) throw std::bad_alloc();
  png_set_write_fn(state_->png, state_.get(), WriteBytes, Flush);
  if (!WriteHeader(*state_, width, height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)) Fail();
}

PngWriter::~PngWriter() = default;

void PngWriter::Row(const std::uint8_t* rgb) {
  if (!WriteRow(*state_, rgb)) Fail();
}

void PngWriter::Finish() {
  if (!WriteEnd(*state_)) Fail();
}

void PngWriter::Fail() {
  if (state_->failure) std::rethrow_exception(state_->failure);
  throw rtl::Error(std::string("The PNG picture cannot be written: ") + state_->message.text);
}

}  // namespace conversion::codecs
