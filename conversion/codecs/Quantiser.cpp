// SPDX-License-Identifier: MIT
#include "conversion/codecs/Quantiser.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <string>

#include "rtl/Errors.h"

namespace conversion::codecs {
namespace {

struct AttrFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct ImageFree {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultFree {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

constexpr std::uint64_t kPanelPixels = std::uint64_t{1} << 20;

[[noreturn]] void Fail(const std::string& what) {
  throw rtl::Error("The picture's palette could not be made: " + what);
}

}  // namespace

void Quantise(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, unsigned entries, bool diffuse,
              std::uint8_t* palette, std::uint8_t* indices) {
  std::fill_n(palette, 4 * static_cast<std::size_t>(entries), std::uint8_t{0});
  if (width <= 0 || height <= 0) return;
  const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr) throw rtl::OutOfMemory();
  // Its default effort for a panel's pictures (up to a million pixels);
  // its fastest for larger ones, where the default took ten times as long
  // as the rest of the conversion (1.5 s for a 4096 x 4096 photo, against
  // 0.17 s) for a mean squared error 7 % lower at 256 colours.
  const bool large = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kPanelPixels;
  if (liq_set_max_colors(attr.get(), static_cast<int>(entries)) != LIQ_OK ||
      liq_set_speed(attr.get(), large ? 10 : 4) != LIQ_OK)
    Fail("the quantiser refused its settings");
  const std::unique_ptr<liq_image, ImageFree> image(liq_image_create_rgba(attr.get(), rgba, width, height, 0));
  // (It takes no picture larger than its own limit, which is far above
  // a panel's.)
  if (!image) Fail("the quantiser does not take a picture of this size");
  liq_result* made = nullptr;
  const liq_error quantised = liq_image_quantize(image.get(), attr.get(), &made);
  const std::unique_ptr<liq_result, ResultFree> result(made);
  if (quantised == LIQ_OUT_OF_MEMORY) throw rtl::OutOfMemory();
  if (quantised != LIQ_OK || !result) Fail("the quantiser failed");
  liq_set_dithering_level(result.get(), diffuse ? 1.0f : 0.0f);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const liq_error remapped = liq_write_remapped_image(result.get(), image.get(), indices, pixels);
  if (remapped == LIQ_OUT_OF_MEMORY) throw rtl::OutOfMemory();
  if (remapped != LIQ_OK) Fail("the quantiser failed");
  const liq_palette* colours = liq_get_palette(result.get());
  const unsigned count = std::min<unsigned>(colours->count, entries);
  for (unsigned i = 0; i < count; ++i) {
    std::uint8_t* entry = palette + 4 * static_cast<std::size_t>(i);
    entry[0] = colours->entries[i].b;
    entry[1] = colours->entries[i].g;
    entry[2] = colours->entries[i].r;
    entry[3] = colours->entries[i].a;
  }
  // An index past the palette's entries would read past it in firmware.
  for (std::size_t i = 0; i < pixels; ++i)
    if (indices[i] >= count) Fail("the quantiser gave an index past its palette");
}

}  // namespace conversion::codecs
