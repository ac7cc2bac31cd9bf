// SPDX-License-Identifier: MIT
#include "formats/LvglImage.h"

#include <algorithm>

#include "formats/ByteOrder.h"
#include "formats/PixelFormats.h"
#include "rtl/Errors.h"

namespace formats {
namespace {

// Version 9's lv_color_format_t (src/misc/lv_color.h: L8 0x06, I1-I8
// 0x07-0x0A, A1-A8 0x0B-0x0E, RGB888 0x0F, ARGB8888 0x10, XRGB8888 0x11,
// RGB565 0x12, ARGB8565 0x13, RGB565A8 0x14, ARGB1555 0x16, ARGB4444
// 0x17, RGB565_SWAPPED 0x1B), and the pixel format each one's bytes are
// in: its 16-bit words little-endian, RGB888 and the 32-bit ones blue
// first (lv_color_t, lv_color32_t), RGB565_SWAPPED high byte first.
struct Named {
  RAWLayout layout;
  LvglColorFormat format;
};
constexpr Named kLvgl9[] = {
    {RAWLayout::kGrey8, {"LV_COLOR_FORMAT_L8", 0x06}},
    {RAWLayout::kI1, {"LV_COLOR_FORMAT_I1", 0x07}},
    {RAWLayout::kI2, {"LV_COLOR_FORMAT_I2", 0x08}},
    {RAWLayout::kI4, {"LV_COLOR_FORMAT_I4", 0x09}},
    {RAWLayout::kI8, {"LV_COLOR_FORMAT_I8", 0x0A}},
    {RAWLayout::kA1, {"LV_COLOR_FORMAT_A1", 0x0B}},
    {RAWLayout::kA2, {"LV_COLOR_FORMAT_A2", 0x0C}},
    {RAWLayout::kA4, {"LV_COLOR_FORMAT_A4", 0x0D}},
    {RAWLayout::kA8, {"LV_COLOR_FORMAT_A8", 0x0E}},
    {RAWLayout::kBGR888, {"LV_COLOR_FORMAT_RGB888", 0x0F}},
    {RAWLayout::kBGRA8888, {"LV_COLOR_FORMAT_ARGB8888", 0x10}},
    {RAWLayout::kBGRX8888, {"LV_COLOR_FORMAT_XRGB8888", 0x11}},
    {RAWLayout::kRGB565LE, {"LV_COLOR_FORMAT_RGB565", 0x12}},
    {RAWLayout::kARGB8565, {"LV_COLOR_FORMAT_ARGB8565", 0x13}},
    {RAWLayout::kRGB565A8, {"LV_COLOR_FORMAT_RGB565A8", 0x14}},
    {RAWLayout::kARGB1555LE, {"LV_COLOR_FORMAT_ARGB1555", 0x16}},
    {RAWLayout::kARGB4444LE, {"LV_COLOR_FORMAT_ARGB4444", 0x17}},
    {RAWLayout::kRGB565BE, {"LV_COLOR_FORMAT_RGB565_SWAPPED", 0x1B}},
};

// lv_image_header_t's width, height and stride are 16 bits each.
void CheckFits(const char* what, std::uint64_t value, std::uint64_t most) {
  if (value > most)
    throw rtl::Error("The picture's " + std::string(what) + " (" + std::to_string(value) +
                     ") is more than the GUI library's image header holds (" + std::to_string(most) + ")");
}

std::string LvglIncludes() {
  // As the library's own generated files include it.
  return "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#elif defined(LV_BUILD_TEST)\n"
         "#include \"../lvgl.h\"\n#else\n#include \"lvgl/lvgl.h\"\n#endif\n\n";
}

// The map's declaration with the attribute macros the library's own
// generated files use (LV_ATTRIBUTE_MEM_ALIGN, LV_ATTRIBUTE_LARGE_CONST,
// and one of the picture's own), and an attribute given.
std::string MapDeclaration(const CPicture& p, const std::string& imageAttribute) {
  return "#ifndef LV_ATTRIBUTE_MEM_ALIGN\n#define LV_ATTRIBUTE_MEM_ALIGN\n#endif\n\n#ifndef LV_ATTRIBUTE_LARGE_CONST\n"
         "#define LV_ATTRIBUTE_LARGE_CONST\n#endif\n\n#ifndef " +
         imageAttribute + "\n#define " + imageAttribute + "\n#endif\n\nstatic const\nLV_ATTRIBUTE_MEM_ALIGN " +
         "LV_ATTRIBUTE_LARGE_CONST " + imageAttribute + "\nuint8_t " + p.name + "_map[" + std::to_string(p.size) + "]" +
         (p.attribute.empty() ? "" : " " + p.attribute) + " = {\n";
}

// The opening comment of a C source for the library's `version`, its
// colour format named, and the red pixel's bytes, then its includes.
std::string SourceOpening(const CPicture& p, const char* colourFormat, const char* version) {
  return "/* A " + std::to_string(p.width) + " x " + std::to_string(p.height) + " picture, " + FormatOf(p.layout).name +
         " (" + colourFormat + "), for the GUI library's version " + version + ". Made by pixolet-convert. */\n" +
         RedPixelComment(p.layout) + LvglIncludes();
}

}  // namespace

std::optional<LvglColorFormat> Lvgl9ColorFormat(RAWLayout layout) {
  for (const Named& n : kLvgl9)
    if (n.layout == layout) return n.format;
  return std::nullopt;
}

namespace {

// A version 9 header's colour format and stride (`padded`, or the
// format's), each checked to fit its field.
struct Lvgl9Fields {
  LvglColorFormat cf;
  std::size_t stride;
};
Lvgl9Fields CheckedLvgl9Fields(RAWLayout layout, std::int32_t width, std::int32_t height, std::size_t padded) {
  const std::optional<LvglColorFormat> cf = Lvgl9ColorFormat(layout);
  if (!cf) throw rtl::Error("The GUI library has no colour format for " + std::string(FormatOf(layout).name));
  const std::size_t stride = padded != 0 ? padded : FormatOf(layout).Stride(static_cast<std::size_t>(width));
  CheckFits("width", static_cast<std::uint64_t>(width), 0xFFFF);
  CheckFits("height", static_cast<std::uint64_t>(height), 0xFFFF);
  CheckFits("stride", stride, 0xFFFF);
  return {*cf, stride};
}

}  // namespace

std::array<std::uint8_t, 12> Lvgl9BinHeader(RAWLayout layout, std::int32_t width, std::int32_t height,
                                            std::uint16_t flags, std::size_t padded) {
  const Lvgl9Fields fields = CheckedLvgl9Fields(layout, width, height, padded);
  // lv_image_header_t (src/draw/lv_image_dsc.h): magic (LV_IMAGE_HEADER_MAGIC,
  // 0x19) and cf a byte each, flags, w, h, stride and a reserved field 16
  // bits each, little-endian.
  std::array<std::uint8_t, 12> h{};
  h[0] = 0x19;
  h[1] = fields.cf.value;
  StoreLE16(&h[2], flags);
  StoreLE16(&h[4], static_cast<std::uint16_t>(width));
  StoreLE16(&h[6], static_cast<std::uint16_t>(height));
  StoreLE16(&h[8], static_cast<std::uint16_t>(fields.stride));
  return h;
}

CText Lvgl9SourceText(const CPicture& p) {
  const Lvgl9Fields fields = CheckedLvgl9Fields(p.layout, p.width, p.height, p.stride);
  const std::size_t stride = fields.stride;
  return {SourceOpening(p, fields.cf.name, "9") + MapDeclaration(p, "LV_ATTRIBUTE_IMAGE_" + MacroNameOf(p.name)),
          "};\n\nconst lv_image_dsc_t " + p.name +
              " = {\n    .header = {\n        .magic = LV_IMAGE_HEADER_MAGIC,\n        .cf = " + fields.cf.name +
              ",\n        .flags = 0,\n        .w = " + std::to_string(p.width) +
              ",\n        .h = " + std::to_string(p.height) + ",\n        .stride = " + std::to_string(stride) +
              ",\n        .reserved_2 = 0,\n    },\n    .data_size = sizeof(" + p.name +
              "_map),\n    .data = " + p.name + "_map,\n    .reserved = NULL,\n};\n"};
}

std::array<std::uint8_t, 12> Lvgl9CompressedHeader(LvglCompression method, std::size_t compressed,
                                                   std::size_t decompressed) {
  CheckFits("compressed bytes", compressed, 0xFFFFFFFFu);
  CheckFits("bytes", decompressed, 0xFFFFFFFFu);
  std::array<std::uint8_t, 12> h{};
  StoreLE32(&h[0], static_cast<std::uint32_t>(method));
  StoreLE32(&h[4], static_cast<std::uint32_t>(compressed));
  StoreLE32(&h[8], static_cast<std::uint32_t>(decompressed));
  return h;
}

unsigned LvglRleBlock(RAWLayout layout) {
  // As the library's binary image decoder takes them (lv_bin_decoder.c).
  if (layout == RAWLayout::kRGB565A8) return 2;
  return (FormatOf(layout).bits + 7u) / 8u;
}

std::vector<std::uint8_t> LvglRle(const std::uint8_t* bytes, std::size_t count, unsigned block) {
  std::vector<std::uint8_t> padded;
  if (count % block != 0) {
    padded.assign(bytes, bytes + count);
    padded.resize(count + block - count % block, 0);
    bytes = padded.data();
    count = padded.size();
  }
  const std::size_t blocks = count / block;
  const auto same = [&](std::size_t a, std::size_t b) {
    return std::equal(bytes + a * block, bytes + (a + 1) * block, bytes + b * block);
  };
  std::vector<std::uint8_t> out;
  out.reserve(count / 2);
  constexpr std::size_t kMost = 127;  // a control byte's count
  std::size_t i = 0;
  while (i < blocks) {
    std::size_t run = 1;
    while (i + run < blocks && run < kMost && same(i, i + run)) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.insert(out.end(), bytes + i * block, bytes + (i + 1) * block);
      i += run;
      continue;
    }
    // Blocks as they are, up to the next run of two.
    std::size_t n = 1;
    while (i + n < blocks && n < kMost && !(i + n + 1 < blocks && same(i + n, i + n + 1))) ++n;
    out.push_back(static_cast<std::uint8_t>(0x80 | n));
    out.insert(out.end(), bytes + i * block, bytes + (i + n) * block);
    i += n;
  }
  return out;
}

std::optional<Lvgl8Form> Lvgl8FormOf(RAWLayout layout) {
  // Version 8's lv_img_cf_t (src/draw/lv_img_buf.h): TRUE_COLOR 4 (the
  // configured lv_color_t: 16-bit words little-endian, or swapped with
  // LV_COLOR_16_SWAP; at 32 bits blue, green, red and a byte),
  // TRUE_COLOR_ALPHA 5 (the same, then an alpha byte), RGB565A8 20.
  switch (layout) {
    case RAWLayout::kRGB565LE:
      return Lvgl8Form{"LV_IMG_CF_TRUE_COLOR", 16, false};
    case RAWLayout::kRGB565BE:
      return Lvgl8Form{"LV_IMG_CF_TRUE_COLOR", 16, true};
    case RAWLayout::kARGB8565:
      return Lvgl8Form{"LV_IMG_CF_TRUE_COLOR_ALPHA", 16, false};
    case RAWLayout::kRGB565A8:
      return Lvgl8Form{"LV_IMG_CF_RGB565A8", 16, false};
    case RAWLayout::kBGRX8888:
      return Lvgl8Form{"LV_IMG_CF_TRUE_COLOR", 32, false};
    case RAWLayout::kBGRA8888:
      return Lvgl8Form{"LV_IMG_CF_TRUE_COLOR_ALPHA", 32, false};
    default:
      return std::nullopt;
  }
}

CText Lvgl8SourceText(const CPicture& p) {
  const std::optional<Lvgl8Form> form = Lvgl8FormOf(p.layout);
  if (!form)
    throw rtl::Error("The GUI library's version 8 has no true-colour form for " + std::string(FormatOf(p.layout).name));
  // lv_img_header_t's w and h are 11 bits each.
  CheckFits("width", static_cast<std::uint64_t>(p.width), 2047);
  CheckFits("height", static_cast<std::uint64_t>(p.height), 2047);
  // A library built for other colours would read these bytes wrong: it
  // refuses to compile them instead.
  const std::string check =
      form->depth == 16
          ? "#if LV_COLOR_DEPTH != 16 || LV_COLOR_16_SWAP != " + std::string(form->swap ? "1" : "0") + "\n#error \"" +
                p.name + " is for LV_COLOR_DEPTH 16 and LV_COLOR_16_SWAP " + (form->swap ? "1" : "0") + "\"\n#endif\n\n"
          : "#if LV_COLOR_DEPTH != 32\n#error \"" + p.name + " is for LV_COLOR_DEPTH 32\"\n#endif\n\n";
  return {SourceOpening(p, form->name, "8") + check + MapDeclaration(p, "LV_ATTRIBUTE_IMG_" + MacroNameOf(p.name)),
          "};\n\nconst lv_img_dsc_t " + p.name + " = {\n    .header = {\n        .cf = " + form->name +
              ",\n        .always_zero = 0,\n        .reserved = 0,\n        .w = " + std::to_string(p.width) +
              ",\n        .h = " + std::to_string(p.height) + ",\n    },\n    .data_size = sizeof(" + p.name +
              "_map),\n    .data = " + p.name + "_map,\n};\n"};
}

}  // namespace formats
