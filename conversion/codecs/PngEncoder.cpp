// SPDX-License-Identifier: MIT
// 8-bit RGB PNG output through libspng, written row by row through one
// reused row buffer, straight to the file.

#include <spng.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "conversion/codecs/LibraryPicture.h"
#include "conversion/codecs/RgbaCanvas.h"
#include "platform/rtl/Errors.h"

namespace conversion::codecs {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const noexcept { spng_ctx_free(ctx); }
};

// The file's errors are exceptions, which must not cross libspng's frames:
// the first is kept and raised again once libspng has returned.
struct Sink {
  rtl::File* out;
  std::exception_ptr failure;
};

int Write(spng_ctx*, void* user, void* bytes, std::size_t length) {
  auto* sink = static_cast<Sink*>(user);
  try {
    sink->out->BlockWrite(bytes, length);
    return 0;
  } catch (...) {
    sink->failure = std::current_exception();
    return SPNG_IO_ERROR;
  }
}

}  // namespace

void SaveAsPNG(std::int32_t width, std::int32_t height, const RgbRow& row, rtl::File& out) {
  CheckDecodedSize(width, height);
  const std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw std::bad_alloc();
  Sink sink{&out, nullptr};
  const auto check = [&](int status) {
    if (sink.failure) std::rethrow_exception(sink.failure);
    if (status != 0 && status != SPNG_EOI) throw rtl::Error(std::string("The PNG picture cannot be written: ") + spng_strerror(status));
  };
  check(spng_set_png_stream(ctx.get(), Write, &sink));
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(width);
  ihdr.height = static_cast<std::uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  check(spng_set_ihdr(ctx.get(), &ihdr));
  check(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3);
  for (std::int32_t y = 0; y < height; ++y) {
    row(y, rgb.data());
    check(spng_encode_row(ctx.get(), rgb.data(), rgb.size()));
  }
}

}  // namespace conversion::codecs
