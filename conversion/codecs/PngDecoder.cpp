// SPDX-License-Identifier: MIT
// PNG through libspng: fast, fuzzed continuously, and strict about CRCs
// and chunk order.

#include <spng.h>

#include <memory>
#include <string>

#include "conversion/codecs/Decoders.h"

namespace conversion::codecs {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const noexcept { spng_ctx_free(ctx); }
};

void Check(int status) {
  if (status != 0) RefuseDecoding("PNG", spng_strerror(status));
}

}  // namespace

Decoded DecodePNG(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
  if (!ctx) throw std::bad_alloc();
  // Text and other side chunks are not kept beyond what one picture may
  // take; the picture itself is checked by our own limit below.
  const std::size_t limit = LibraryMemoryLimit();
  Check(spng_set_chunk_limits(ctx.get(), limit, limit));
  Check(spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD));
  Check(spng_set_png_buffer(ctx.get(), data, size));
  spng_ihdr ihdr{};
  Check(spng_get_ihdr(ctx.get(), &ihdr));
  Decoded out{RgbaCanvas(ihdr.width, ihdr.height, RgbaCanvas::Start::kUnset), Alpha::kStraight};
  std::size_t bytes = 0;
  Check(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes));
  if (bytes != out.canvas.Bytes()) RefuseDecoding("PNG", "its decoded size does not match its header");
  Check(spng_decode_image(ctx.get(), out.canvas.Row(0), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
  // The decoder stops where the compressed pixels end, before the checksum
  // of the chunk that holds them; asking for a chunk that may follow reads
  // on to the end marker, checking every checksum on the way.
  std::uint32_t texts = 0;
  if (const int status = spng_get_text(ctx.get(), nullptr, &texts); status != SPNG_ECHUNKAVAIL) Check(status);
  return out;
}

}  // namespace conversion::codecs
