// SPDX-License-Identifier: MIT
// Still WebP pictures through libwebp, the format's own library, decoding
// straight into the canvas.

#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "conversion/codecs/Decoders.h"
#include "formats/ByteOrder.h"
#include "rtl/HeapBlock.h"

namespace conversion::codecs {
namespace {

const char* Reason(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "the data is damaged";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "it uses a feature the decoder does not support";
    case VP8_STATUS_SUSPENDED:
      return "the decoder was suspended";
    case VP8_STATUS_USER_ABORT:
      return "the decoder was stopped";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the file ends before the picture does";
    default:
      return "unknown error";
  }
}

struct IDecoderDelete {
  void operator()(WebPIDecoder* d) const noexcept { WebPIDelete(d); }
};

// For a row sink: libwebp's incremental decoder fills a block of the whole
// picture's RGBA, shown more of the file at a time; after each step the
// rows it has finished go to the canvas, which hands them on, and their
// pages are given back, so that only the rows being decoded are held. Each
// step shows it enough of the file for about a million pixels, however
// densely the file is compressed. (libwebp itself holds a lossless picture
// whole, 4 bytes a pixel; a lossy one a few rows.)
Decoded DecodeRows(const std::uint8_t* data, std::size_t size, WebPDecoderConfig& config, const DecodeFor& wanted) {
  const int width = config.input.width, height = config.input.height;
  const Alpha alpha = config.input.has_alpha == 0 ? Alpha::kOpaque : Alpha::kStraight;
  Decoded out{RgbaCanvas::InRowOrder(width, height, alpha, wanted), alpha};
  const std::size_t rowBytes = out.canvas.RowBytes();
  rtl::HeapBlock picture(rowBytes * static_cast<std::size_t>(height), rtl::HeapBlock::Pages::kAsWritten);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture.Data();
  config.output.u.RGBA.stride = static_cast<int>(rowBytes);
  config.output.u.RGBA.size = picture.Size();
  const std::unique_ptr<WebPIDecoder, IDecoderDelete> decoder(WebPIDecode(nullptr, 0, &config));
  if (!decoder) RefuseDecoding("WebP", Reason(VP8_STATUS_OUT_OF_MEMORY));
  const std::uint64_t pixels = std::uint64_t{out.canvas.Size().Pixels()};
  const std::size_t step = static_cast<std::size_t>(std::clamp<std::uint64_t>(
      std::uint64_t{size} * (std::uint64_t{1} << 20) / std::max<std::uint64_t>(pixels, 1), 64, 1 << 20));
  int handed = 0;
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  for (std::size_t shown = 0; status == VP8_STATUS_SUSPENDED && shown < size;) {
    shown = std::min(size, shown + step);
    status = WebPIUpdate(decoder.get(), data, shown);
    if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) RefuseDecoding("WebP", Reason(status));
    int done = 0;
    if (WebPIDecGetRGB(decoder.get(), &done, nullptr, nullptr, nullptr) == nullptr) done = handed;
    for (done = std::min(done, height); handed < done; ++handed)
      std::memcpy(out.canvas.Row(handed), picture.Data() + static_cast<std::size_t>(handed) * rowBytes, rowBytes);
    picture.Forget(0, static_cast<std::size_t>(handed) * rowBytes);
  }
  if (status != VP8_STATUS_OK || handed != height) RefuseDecoding("WebP", Reason(VP8_STATUS_NOT_ENOUGH_DATA));
  return out;
}

}  // namespace

Decoded DecodeWebP(PictureSource& in, const DecodeFor& wanted) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) RefuseDecoding("WebP", "the decoder library does not match its header");
  // libwebp decodes a still picture from memory only.
  rtl::HeapBlock held;
  const std::uint8_t* data = in.Whole(held);
  const auto size = static_cast<std::size_t>(in.Size());
  if (const VP8StatusCode status = WebPGetFeatures(data, size, &config.input); status != VP8_STATUS_OK)
    RefuseDecoding("WebP", Reason(status));
  if (config.input.has_animation != 0) RefuseDecoding("WebP", "animated pictures are not supported");
  if (wanted.rows != nullptr) return DecodeRows(data, size, config, wanted);
  const bool opaque = config.input.has_alpha == 0;
  // An opaque picture saved as RAW words is decoded straight into them:
  // libwebp's 5-6-5 output keeps the high bits of the channels it would
  // give as RGBA, as the RAW save does, in big-endian byte order.
  const Alpha alpha = opaque ? Alpha::kOpaque : Alpha::kStraight;
  Decoded out{opaque ? RgbaCanvas::AnyOrder(config.input.width, config.input.height, alpha, wanted)
                     : RgbaCanvas(config.input.width, config.input.height, RgbaCanvas::Start::kUnset),
              alpha};
  const bool words = out.canvas.TakesWords();
  const std::size_t pixels = out.canvas.Size().Pixels();
  config.output.is_external_memory = 1;
  if (words) {
    config.output.colorspace = MODE_RGB_565;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(out.canvas.WordRow(0));
    config.output.u.RGBA.stride = static_cast<int>(2 * static_cast<std::size_t>(out.canvas.Width()));
    config.output.u.RGBA.size = 2 * pixels;
  } else {
    config.output.colorspace = MODE_RGBA;
    config.output.u.RGBA.rgba = out.canvas.Row(0);
    config.output.u.RGBA.stride = static_cast<int>(out.canvas.RowBytes());
    config.output.u.RGBA.size = out.canvas.Bytes();
  }
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);  // nothing of ours: the memory is external
  if (status != VP8_STATUS_OK) RefuseDecoding("WebP", Reason(status));
  if (words) {
    std::uint16_t* w = out.canvas.WordRow(0);
    for (std::size_t i = 0; i < pixels; ++i) w[i] = formats::AsBE16(w[i]);
  }
  return out;
}

}  // namespace conversion::codecs
