// SPDX-License-Identifier: MIT
// Still WebP pictures through libwebp, the format's own library, decoding
// straight into the canvas.

#include <webp/decode.h>

#include <string>

#include "conversion/codecs/Decoders.h"

namespace conversion::codecs {
namespace {

const char* Reason(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "the data is damaged";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "it uses a feature the decoder does not support";
    case VP8_STATUS_SUSPENDED: return "the decoder was suspended";
    case VP8_STATUS_USER_ABORT: return "the decoder was stopped";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file ends before the picture does";
    default: return "unknown error";
  }
}

}  // namespace

Decoded DecodeWebP(const std::uint8_t* data, std::size_t size) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) RefuseDecoding("WebP", "the decoder library does not match its header");
  if (const VP8StatusCode status = WebPGetFeatures(data, size, &config.input); status != VP8_STATUS_OK)
    RefuseDecoding("WebP", Reason(status));
  if (config.input.has_animation != 0) RefuseDecoding("WebP", "animated pictures are not supported");
  Decoded out{RgbaCanvas(config.input.width, config.input.height, RgbaCanvas::Start::kUnset),
              config.input.has_alpha != 0 ? Alpha::kStraight : Alpha::kOpaque};
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.canvas.Row(0);
  config.output.u.RGBA.stride = static_cast<int>(out.canvas.RowBytes());
  config.output.u.RGBA.size = out.canvas.Bytes();
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);  // nothing of ours: the memory is external
  if (status != VP8_STATUS_OK) RefuseDecoding("WebP", Reason(status));
  return out;
}

}  // namespace conversion::codecs
