// SPDX-License-Identifier: MIT
// What the converter's bytes are written as: the GUI library's binary
// images and C sources, C words, XBM and the presets, each checked against
// the layout its reader documents by code written here from that
// documentation.

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TempDir.h"
#include "tests/cli/ToolRun.h"
#include "tests/formats/BMPFixtures.h"

namespace {

constexpr int kWidth = 5, kHeight = 3;

// A 5 x 3 picture of red, green, blue, white, black and greys, a pixel
// half transparent, as a PNG made by the converter from its RGBA bytes.
void WritePicture(const TempDir& dir) {
  const std::uint8_t rgba[kHeight][kWidth][4] = {
      {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {{0x12, 0x34, 0x56, 0x80}, {200, 200, 200, 255}, {60, 60, 60, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}},
      {{0, 0, 0, 255}, {255, 255, 255, 255}, {130, 130, 130, 255}, {120, 120, 120, 255}, {0, 0, 255, 255}},
  };
  WriteBytes(dir / "in.raw", Bytes(&rgba[0][0][0], &rgba[0][0][0] + sizeof rgba));
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 5x3 --format rgba8888 --to png -o in.png in.raw"), 0);
}

std::uint32_t LE16(const Bytes& b, std::size_t at) { return b[at] | (std::uint32_t{b[at + 1]} << 8); }

// A program built from `source` with `compiler` (its flags after it), run
// in `dir`: whether both worked; what the build said in build.txt.
bool BuildAndRun(const TempDir& dir, const std::string& compiler, const std::string& source) {
  WriteBytes(dir / "main.c", Bytes(source.begin(), source.end()));
  const std::string command = "cd '" + dir.Path().string() + "' && " + compiler +
                              " -Wall -Wextra -pedantic -Werror -I. main.c -o main 2>build.txt && ./main";
  return std::system(command.c_str()) == 0;
}

// The GUI library's headers as its documentation gives them (version 9:
// src/misc/lv_color.h, src/draw/lv_image_dsc.h; version 8:
// src/draw/lv_img_buf.h), no more than the generated files use.
constexpr const char* kLvgl9Header =
    "#ifndef LVGL_H\n#define LVGL_H\n#include <stdint.h>\n#include <stddef.h>\n#define LV_IMAGE_HEADER_MAGIC (0x19)\n"
    "typedef enum { LV_COLOR_FORMAT_L8 = 0x06, LV_COLOR_FORMAT_I1 = 0x07, LV_COLOR_FORMAT_I2 = 0x08,\n"
    "  LV_COLOR_FORMAT_I4 = 0x09, LV_COLOR_FORMAT_I8 = 0x0A, LV_COLOR_FORMAT_A1 = 0x0B, LV_COLOR_FORMAT_A2 = 0x0C,\n"
    "  LV_COLOR_FORMAT_A4 = 0x0D, LV_COLOR_FORMAT_A8 = 0x0E, LV_COLOR_FORMAT_RGB888 = 0x0F,\n"
    "  LV_COLOR_FORMAT_ARGB8888 = 0x10, LV_COLOR_FORMAT_XRGB8888 = 0x11, LV_COLOR_FORMAT_RGB565 = 0x12,\n"
    "  LV_COLOR_FORMAT_ARGB8565 = 0x13, LV_COLOR_FORMAT_RGB565A8 = 0x14, LV_COLOR_FORMAT_ARGB1555 = 0x16,\n"
    "  LV_COLOR_FORMAT_ARGB4444 = 0x17, LV_COLOR_FORMAT_RGB565_SWAPPED = 0x1B } lv_color_format_t;\n"
    "typedef struct { uint32_t magic : 8; uint32_t cf : 8; uint32_t flags : 16; uint32_t w : 16; uint32_t h : 16;\n"
    "  uint32_t stride : 16; uint32_t reserved_2 : 16; } lv_image_header_t;\n"
    "typedef struct { lv_image_header_t header; uint32_t data_size; const uint8_t* data; const void* reserved; }\n"
    "  lv_image_dsc_t;\n#endif\n";
constexpr const char* kLvgl8Header =
    "#include <stdint.h>\n#include <stddef.h>\n#ifndef LV_COLOR_DEPTH\n#define LV_COLOR_DEPTH 16\n#endif\n"
    "#ifndef LV_COLOR_16_SWAP\n#define LV_COLOR_16_SWAP 0\n#endif\n"
    "typedef enum { LV_IMG_CF_TRUE_COLOR = 4, LV_IMG_CF_TRUE_COLOR_ALPHA = 5, LV_IMG_CF_RGB565A8 = 20 } lv_img_cf_t;\n"
    "typedef struct { uint32_t cf : 5; uint32_t always_zero : 3; uint32_t reserved : 2; uint32_t w : 11;\n"
    "  uint32_t h : 11; } lv_img_header_t;\n"
    "typedef struct { lv_img_header_t header; uint32_t data_size; const uint8_t* data; } lv_img_dsc_t;\n";

}  // namespace

// The version 9 binary image: its 12-byte header (magic 0x19, the colour
// format, flags 0, width, height and stride, 16 bits each, little-endian),
// then exactly the RAW file's bytes; chosen by --container or by a .bin
// output of a format the library names (a .bin of the default format stays
// headerless); formats and sizes the header cannot hold refused.
TEST(Containers, GuiLibraryBinaryImages) {
  TempDir dir;
  WritePicture(dir);
  const struct {
    const char* format;
    std::uint8_t cf;
    std::uint32_t stride;
  } cases[] = {{"rgb565le", 0x12, 10}, {"rgb565be", 0x1B, 10}, {"bgra8888", 0x10, 20},  {"bgr888", 0x0F, 15},
               {"rgb565a8", 0x14, 10}, {"argb8565", 0x13, 15}, {"i4", 0x09, 3},         {"a8", 0x0E, 5},
               {"grey8", 0x06, 5},     {"a1", 0x0B, 1},        {"argb4444le", 0x17, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string format = std::string(" --format ") + c.format;
    ASSERT_EQ(RunTool(dir.Path(), "-q --container lvgl9-bin" + format + " -o p.out in.png"), 0);
    ASSERT_EQ(RunTool(dir.Path(), "-q" + format + " -o p.bin in.png"), 0);
    ASSERT_EQ(RunTool(dir.Path(), "-q" + format + " -o p.raw in.png"), 0);
    const Bytes file = ReadBytes(dir / "p.out"), raw = ReadBytes(dir / "p.raw");
    ASSERT_EQ(file.size(), 12 + raw.size());
    EXPECT_EQ(file[0], 0x19);
    EXPECT_EQ(file[1], c.cf);
    EXPECT_EQ(LE16(file, 2), 0u);  // flags
    EXPECT_EQ(LE16(file, 4), static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(LE16(file, 6), static_cast<std::uint32_t>(kHeight));
    EXPECT_EQ(LE16(file, 8), c.stride);
    EXPECT_EQ(LE16(file, 10), 0u);
    EXPECT_EQ(Bytes(file.begin() + 12, file.end()), raw);
    EXPECT_EQ(ReadBytes(dir / "p.bin"), file);
  }
  ASSERT_EQ(RunTool(dir.Path(), "-q -o plain.bin in.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -o plain.raw in.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "plain.bin"), ReadBytes(dir / "plain.raw"));

  ExpectUsageError(dir, "--container lvgl9-bin --format rgb444be in.png",
                   "lvgl9-bin writes the formats the GUI library names (grey8, i1 to i8, a1 to a8, bgr888, bgra8888, "
                   "bgrx8888, rgb565le, rgb565be, argb8565, rgb565a8, argb1555le, argb4444le), not rgb444be");
  WriteBytes(dir / "wide.raw", Bytes(2 * 70000, 0));
  EXPECT_EQ(RunTool(dir.Path(), "-q -s 70000x1 --to png -o wide.png wide.raw"), 0);
  EXPECT_EQ(RunTool(dir.Path(), "-q --container lvgl9-bin --format rgb565le -o wide.bin wide.png"), 1);
  EXPECT_NE(Text(dir / "err.txt").find("width (70000) is more than the GUI library's image header holds (65535)"),
            std::string::npos)
      << Text(dir / "err.txt");
}

// The version 9 and 8 C sources compile as C99 and C++20 against the
// library's declarations, and their descriptors say what the binary image
// says, over exactly the RAW file's bytes; a version 8 source built with
// another colour depth does not compile.
TEST(Containers, GuiLibrarySourcesCompile) {
  TempDir dir;
  WritePicture(dir);
  WriteBytes(dir / "lvgl.h", Bytes(kLvgl9Header, kLvgl9Header + std::string(kLvgl9Header).size()));
  std::string program = "#include <stdio.h>\n";
  std::string body;
  const char* formats[] = {"rgb565le", "rgb565be", "i4", "rgb565a8", "a8"};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "p" + std::to_string(i);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q --container lvgl9-c --format ") + formats[i] + " --name " + name +
                                      " -o " + name + ".c in.png"),
              0);
    ASSERT_EQ(RunTool(dir.Path(),
                      std::string("-q --container lvgl9-bin --format ") + formats[i] + " -o " + name + ".bin in.png"),
              0);
    program += "#include \"" + name + ".c\"\n";
    body += "  put(\"" + name + ".out\", &" + name + ");\n";
  }
  program +=
      "static void put(const char* file, const lv_image_dsc_t* d) {\n"
      "  FILE* f = fopen(file, \"wb\");\n"
      "  unsigned char h[12];\n"
      "  if (f == NULL) return;\n"
      "  h[0] = (unsigned char)d->header.magic; h[1] = (unsigned char)d->header.cf;\n"
      "  h[2] = (unsigned char)d->header.flags; h[3] = (unsigned char)(d->header.flags >> 8);\n"
      "  h[4] = (unsigned char)d->header.w; h[5] = (unsigned char)(d->header.w >> 8);\n"
      "  h[6] = (unsigned char)d->header.h; h[7] = (unsigned char)(d->header.h >> 8);\n"
      "  h[8] = (unsigned char)d->header.stride; h[9] = (unsigned char)(d->header.stride >> 8);\n"
      "  h[10] = 0; h[11] = 0;\n"
      "  fwrite(h, 1, 12, f);\n"
      "  fwrite(d->data, 1, d->data_size, f);\n"
      "  fclose(f);\n"
      "}\n"
      "int main(void) {\n" +
      body + "  return 0;\n}\n";
  for (const char* compiler :
       {"cc -std=c99 -x c -DLV_LVGL_H_INCLUDE_SIMPLE", "c++ -std=c++20 -x c++ -DLV_LVGL_H_INCLUDE_SIMPLE"}) {
    SCOPED_TRACE(compiler);
    ASSERT_TRUE(BuildAndRun(dir, compiler, program)) << Text(dir / "build.txt");
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(ReadBytes(dir / ("p" + std::to_string(i) + ".out")),
                ReadBytes(dir / ("p" + std::to_string(i) + ".bin")))
          << formats[i];
  }

  // Version 8, for LV_COLOR_DEPTH 16 without the swap: cf 4, the words.
  WriteBytes(dir / "lvgl.h", Bytes(kLvgl8Header, kLvgl8Header + std::string(kLvgl8Header).size()));
  ASSERT_EQ(RunTool(dir.Path(), "-q --container lvgl8-c --format rgb565le --name logo -o logo.c in.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb565le -o logo.raw in.png"), 0);
  const std::string v8 =
      "#include <stdio.h>\n#include \"logo.c\"\n"
      "int main(void) {\n  FILE* f = fopen(\"logo.out\", \"wb\");\n  if (f == NULL) return 1;\n"
      "  fwrite(logo.data, 1, logo.data_size, f);\n  fclose(f);\n"
      "  printf(\"%u %u %u\\n\", (unsigned)logo.header.cf, (unsigned)logo.header.w, (unsigned)logo.header.h);\n"
      "  return 0;\n}\n";
  for (const char* compiler :
       {"cc -std=c99 -x c -DLV_LVGL_H_INCLUDE_SIMPLE", "c++ -std=c++20 -x c++ -DLV_LVGL_H_INCLUDE_SIMPLE"}) {
    SCOPED_TRACE(compiler);
    ASSERT_TRUE(BuildAndRun(dir, compiler, v8)) << Text(dir / "build.txt");
    EXPECT_EQ(ReadBytes(dir / "logo.out"), ReadBytes(dir / "logo.raw"));
  }
  EXPECT_FALSE(BuildAndRun(dir, "cc -std=c99 -x c -DLV_LVGL_H_INCLUDE_SIMPLE -DLV_COLOR_DEPTH=32", v8));
  EXPECT_NE(Text(dir / "build.txt").find("logo is for LV_COLOR_DEPTH 16 and LV_COLOR_16_SWAP 0"), std::string::npos)
      << Text(dir / "build.txt");
  ExpectUsageError(dir, "--container lvgl8-c --format i4 in.png",
                   "lvgl8-c writes the GUI library's version 8 true colour (rgb565le, rgb565be, argb8565, rgb565a8, "
                   "bgrx8888, bgra8888), not i4");
}

// C words: each a pixel's value, its bytes in the file read in the
// format's byte order as one number (so that the array is right on any
// processor), for the 16- and 32-bit formats; an attribute goes between
// the array's name and its bytes, and PROGMEM means flash on AVR boards.
TEST(Containers, WordsOfEachPixel) {
  TempDir dir;
  WritePicture(dir);
  const struct {
    const char* format;
    unsigned bytes;
    bool bigEndian;
  } cases[] = {{"rgb565be", 2, true}, {"rgb565le", 2, false}, {"argb4444be", 2, true}, {"bgra8888", 4, false}};
  std::string program = "#include <stdio.h>\n", body;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "w" + std::to_string(i);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q --container c-words --c-attribute PROGMEM --format ") +
                                      cases[i].format + " --name " + name + " -o " + name + ".h in.png"),
              0);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q --format ") + cases[i].format + " -o " + name + ".raw in.png"), 0);
    program += "#include \"" + name + ".h\"\n";
    body += "  for (i = 0; i < sizeof " + name + " / sizeof " + name +
            "[0]; ++i) fprintf(f, \"%lx \", (unsigned long)" + name + "[i]);\n  fprintf(f, \"\\n\");\n";
  }
  program += "int main(void) {\n  size_t i;\n  FILE* f = fopen(\"words.txt\", \"w\");\n  if (f == NULL) return 1;\n" +
             body + "  fclose(f);\n  return 0;\n}\n";
  for (const char* compiler : {"cc -std=c99 -x c", "c++ -std=c++17 -x c++"}) {
    SCOPED_TRACE(compiler);
    ASSERT_TRUE(BuildAndRun(dir, compiler, program)) << Text(dir / "build.txt");
    std::istringstream words(Text(dir / "words.txt"));
    for (int i = 0; i < 4; ++i) {
      const Bytes raw = ReadBytes(dir / ("w" + std::to_string(i) + ".raw"));
      std::string line;
      std::getline(words, line);
      std::string want;
      for (std::size_t at = 0; at < raw.size(); at += cases[i].bytes) {
        unsigned long value = 0;
        for (unsigned k = 0; k < cases[i].bytes; ++k)
          value |= static_cast<unsigned long>(raw[at + k]) << (8 * (cases[i].bigEndian ? cases[i].bytes - 1 - k : k));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lx ", value);
        want += hex;
      }
      EXPECT_EQ(line, want) << cases[i].format;
    }
  }
  // On an AVR board the array is in flash (its .progmem section).
  if (std::system("command -v avr-gcc > /dev/null && command -v avr-objdump > /dev/null") == 0) {
    const std::string avr = "cd '" + dir.Path().string() +
                            "' && printf '#include \"w0.h\"\\nconst void* p(void) { return w0; }\\n' > avr.c && "
                            "avr-gcc -mmcu=atmega328p -std=c99 -Wall -Wextra -pedantic -Werror -Os -c avr.c -o avr.o "
                            "2>build.txt && avr-objdump -t avr.o > symbols.txt";
    ASSERT_EQ(std::system(avr.c_str()), 0) << Text(dir / "build.txt");
    const std::string symbols = Text(dir / "symbols.txt");
    EXPECT_NE(symbols.find(".progmem.data"), std::string::npos) << symbols;
  }
  // On an ARM microcontroller the const array is read-only data, which
  // its linker scripts put in flash.
  if (std::system("command -v arm-none-eabi-gcc > /dev/null && command -v arm-none-eabi-objdump > /dev/null") == 0) {
    const std::string arm = "cd '" + dir.Path().string() +
                            "' && printf '#include \"w3.h\"\\nconst void* p(void) { return w3; }\\n' > arm.c && "
                            "arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -ffreestanding -std=c99 -Wall -Wextra -pedantic "
                            "-Werror -Os -c arm.c -o arm.o 2>build.txt && arm-none-eabi-objdump -t arm.o > symbols.txt";
    ASSERT_EQ(std::system(arm.c_str()), 0) << Text(dir / "build.txt");
    const std::string symbols = Text(dir / "symbols.txt");
    EXPECT_NE(symbols.find(".rodata"), std::string::npos) << symbols;
  }
  ExpectUsageError(dir, "--container c-words --format mono in.png",
                   "c-words writes the formats of 16 or 32 bits a pixel, not mono");
  ExpectUsageError(dir, "--c-attribute PROGMEM in.png",
                   "--c-attribute goes into C arrays: give --container c, c-words, xbm, lvgl9-c or lvgl8-c");
  ExpectUsageError(dir, "--c-array --c-attribute 'a /* b' in.png",
                   "--c-attribute takes an attribute on one line, such as PROGMEM, not a /* b");
}

// XBM, as X11 defines it: NAME_width, NAME_height and NAME_bits, each
// row's bits from the low bit, a set bit dark; ImageMagick reads it back
// as the picture cut at the luma 128 (--invert turns it over).
TEST(Containers, XbmReadsBack) {
  if (std::system("command -v convert > /dev/null") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  WritePicture(dir);
  ASSERT_EQ(RunTool(dir.Path(), "-q -o p.xbm in.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --invert --container xbm --format mono -o inverted.xbm in.png"), 0);
  EXPECT_EQ(Text(dir / "p.xbm").rfind("#define p_width 5\n#define p_height 3\nstatic unsigned char p_bits[] = {", 0),
            0u)
      << Text(dir / "p.xbm");
  ASSERT_EQ(std::system(("cd '" + dir.Path().string() +
                         "' && convert p.xbm -depth 8 gray:p.grey && convert inverted.xbm -depth 8 gray:inverted.grey")
                            .c_str()),
            0);
  const Bytes rgba = ReadBytes(dir / "in.raw"), grey = ReadBytes(dir / "p.grey"),
              inverted = ReadBytes(dir / "inverted.grey");
  ASSERT_EQ(grey.size(), static_cast<std::size_t>(kWidth * kHeight));
  ASSERT_EQ(inverted.size(), grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const unsigned luma = (77 * rgba[4 * i] + 150 * rgba[4 * i + 1] + 29 * rgba[4 * i + 2] + 128) >> 8;
    EXPECT_EQ(grey[i], luma >= 128 ? 255 : 0) << i;
    EXPECT_EQ(inverted[i], luma >= 128 ? 0 : 255) << i;
  }
  ExpectUsageError(dir, "--container xbm --format grey4 in.png",
                   "xbm writes 1-bit pixels (--format mono or mono-lsb), not grey4");
}

// Each preset is its reader's format, container and attribute, as its
// documentation has them, and a header says what a red pixel's bytes are;
// a preset chooses them alone.
TEST(Containers, PresetsForTheirReaders) {
  TempDir dir;
  WritePicture(dir);
  const struct {
    const char* preset;
    const char* output;
    const char* format;  // whose RAW bytes the output holds
    std::vector<std::string> text;
  } cases[] = {
      {"lvgl9",
       "p.c",
       "rgb565le",
       {".cf = LV_COLOR_FORMAT_RGB565,", "One pure red pixel in rgb565le, its bytes: 00 F8."}},
      {"lvgl9-swapped", "p.c", "rgb565be", {".cf = LV_COLOR_FORMAT_RGB565_SWAPPED,", "its bytes: F8 00."}},
      {"lvgl8",
       "p.c",
       "rgb565le",
       {".cf = LV_IMG_CF_TRUE_COLOR,", "#if LV_COLOR_DEPTH != 16 || LV_COLOR_16_SWAP != 0"}},
      {"tft-espi", "p.h", "rgb565be", {"static const uint16_t p[15] PROGMEM = {", "    0xf800, 0x07e0, 0x001f,"}},
      {"adafruit-gfx", "p.h", "rgb565be", {"static const uint16_t p[15] PROGMEM = {"}},
      {"adafruit-gfx-mono", "p.h", "mono", {"static const uint8_t p[3] PROGMEM = {", "#include <avr/pgmspace.h>"}},
      {"u8g2", "p.xbm", "mono-lsb", {"static const unsigned char p_bits[] U8X8_PROGMEM = {"}},
      {"ssd1306", "p.h", "mono-pages", {"#define P_FORMAT \"mono-pages\"", "static const uint8_t p[5] = {"}},
      {"esp-lcd", "p.h", "rgb565be", {"#define P_FORMAT \"rgb565be\"", "its bytes: F8 00."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q --for ") + c.preset + " -o " + c.output + " in.png"), 0)
        << Text(dir / "err.txt");
    const std::string text = Text(dir / c.output);
    for (const std::string& line : c.text) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  ASSERT_EQ(RunTool(dir.Path(), "--for list"), 0);
  for (const auto& c : cases)
    EXPECT_NE(Text(dir / "out.txt").find(std::string("\n") + c.preset + " "), std::string::npos);
  ExpectUsageError(dir, "--for lvgl9 --format rgb565be in.png",
                   "--for lvgl9 chooses the format, the container and the attribute: give it without --format, "
                   "--layout, --container, --c-array or --c-attribute");
  ExpectUsageError(dir, "--for lvgl7 in.png",
                   "--for takes list, lvgl9, lvgl9-swapped, lvgl8, tft-espi, adafruit-gfx, adafruit-gfx-mono, u8g2, "
                   "ssd1306, esp-lcd, not lvgl7");
  ExpectUsageError(dir, "--container lvgl9-c -o p.png in.png",
                   "-o p.png names a picture file, but --container lvgl9-c writes C text");
  ExpectUsageError(dir, "--container zip in.png",
                   "--container takes raw, c, c-words, xbm, lvgl9-bin, lvgl9-c, lvgl8-c, not zip");
}

// --depfile writes a Make rule for each output written, its names escaped
// as Make reads them; a failed input has none, a standard stream none.
TEST(Containers, DependencyRulesForABuild) {
  TempDir dir;
  WritePicture(dir);
  ASSERT_EQ(
      std::system(("cd '" + dir.Path().string() + "' && cp in.png 'my logo$1.png' && cp in.png 'a#b.png'").c_str()), 0);
  WriteBytes(dir / "bad.png", Bytes{1, 2, 3});
  EXPECT_EQ(RunTool(dir.Path(), "-q --depfile deps.d --c-array 'my logo$1.png' a#b.png bad.png"), 1);
  EXPECT_EQ(Text(dir / "deps.d"), "my\\ logo$$1.h: my\\ logo$$1.png\na\\#b.h: a\\#b.png\n");
  ASSERT_EQ(RunTool(dir.Path(), "-q --depfile deps.d --from png -o - -", "cat in.png |"), 0);
  EXPECT_EQ(Text(dir / "deps.d"), "");
  ExpectUsageError(dir, "--depfile - in.png", "--depfile needs a file name, not -");
}

// --c-bundle: one header that includes a batch's headers (by their paths
// from its own folder) and lists their pictures, for C99 and C++ alike.
TEST(Containers, BundleOfABatch) {
  TempDir dir;
  WritePicture(dir);
  ASSERT_EQ(std::system(("cd '" + dir.Path().string() + "' && mkdir src && cp in.png logo.png").c_str()), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --container c-words -d src --c-bundle all.h in.png logo.png"), 0);
  const std::string program =
      "#include <stdio.h>\n#include \"all.h\"\n#include \"all.h\"\n"
      "int main(void) {\n  int i;\n  for (i = 0; i < ALL_COUNT; ++i)\n"
      "    printf(\"%s %d %d %s %u %d\\n\", all[i].name, (int)all[i].width, (int)all[i].height, all[i].format,\n"
      "           (unsigned)all[i].size, all[i].data != 0);\n  return 0;\n}\n";
  for (const char* compiler : {"cc -std=c99 -x c", "c++ -std=c++17 -x c++"}) {
    SCOPED_TRACE(compiler);
    const std::string command = "cd '" + dir.Path().string() + "' && printf '%s' '" + program + "' > main.c && " +
                                compiler +
                                " -Wall -Wextra -pedantic -Werror main.c -o main 2>build.txt && ./main > table.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << Text(dir / "build.txt");
    EXPECT_EQ(Text(dir / "table.txt"), "in 5 3 rgb565be 30 1\nlogo 5 3 rgb565be 30 1\n");
  }
  EXPECT_NE(Text(dir / "all.h").find("#include \"src/in.h\"\n#include \"src/logo.h\"\n"), std::string::npos);
  EXPECT_EQ(RunTool(dir.Path(), "-q --c-array -d src --c-bundle logo.h logo.png"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "logo.h: The picture logo.png has the bundle's own name, logo: name the bundle otherwise.\n");
  // An #include's name has no escapes: a header named with a quote is not bundled.
  ASSERT_EQ(std::system(("cd '" + dir.Path().string() + "' && mkdir 'q\"d'").c_str()), 0);
  EXPECT_EQ(RunTool(dir.Path(), "-q --c-array -d 'q\"d' --c-bundle quoted.h in.png"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "quoted.h: The header q\"d/in.h cannot be included by that name: it holds a quote, "
            "a backslash or a control character.\n");
  ExpectUsageError(dir, "--c-bundle all.h in.png",
                   "--c-bundle gathers C headers: give --container c or c-words (or --c-array)");
  ExpectUsageError(dir, "--c-array --c-bundle all.txt in.png",
                   "--c-bundle takes a header's name, ending in .h, not all.txt");
}

namespace {

// The library's lv_rle_decompress as its source describes it: a control
// byte; with its top bit, that many blocks as they are; without, that many
// repeats of the block after it. nullopt for bytes it would refuse.
std::optional<Bytes> LvglRleDecoded(const Bytes& in, std::size_t blockBytes, std::size_t size) {
  Bytes out;
  std::size_t at = 0;
  while (at < in.size()) {
    const std::uint8_t control = in[at++];
    const std::size_t n = control & 0x7F;
    if (control & 0x80) {
      if (at + n * blockBytes > in.size()) return std::nullopt;
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(at),
                 in.begin() + static_cast<std::ptrdiff_t>(at + n * blockBytes));
      at += n * blockBytes;
    } else {
      if (at + blockBytes > in.size()) return std::nullopt;
      for (std::size_t k = 0; k < n; ++k)
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(at),
                   in.begin() + static_cast<std::ptrdiff_t>(at + blockBytes));
      at += blockBytes;
    }
  }
  // (A last block past the bytes is the padding of a block not whole.)
  if (out.size() < size || out.size() >= size + blockBytes) return std::nullopt;
  out.resize(size);
  return out;
}

std::uint32_t LE32(const Bytes& b, std::size_t at) { return LE16(b, at) | (LE16(b, at + 2) << 16); }

}  // namespace

// --compress: the binary image's flag 0x0008, then lv_image_compressed_t
// (the method, 1 RLE or 2 LZ4, the compressed and the decompressed sizes)
// and the bytes, which the library's decompression (RLE in blocks of the
// format's bytes, 2 for RGB565A8; an LZ4 block) gives back as the RAW
// file's.
TEST(Containers, CompressedGuiLibraryImages) {
  TempDir dir;
  WritePicture(dir);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 5x3 --format rgba8888 --to png -o in.png in.raw"), 0);
  const struct {
    const char* format;
    std::size_t block;
  } cases[] = {{"rgb565le", 2}, {"rgb565a8", 2}, {"bgra8888", 4}, {"bgr888", 3}, {"i4", 1}, {"a1", 1}};
  for (const auto& c : cases) {
    for (const char* method : {"rle", "lz4"}) {
      SCOPED_TRACE(std::string(c.format) + " " + method);
      ASSERT_EQ(
          RunTool(dir.Path(), std::string("-q --format ") + c.format + " --compress " + method + " -o p.bin in.png"),
          0);
      ASSERT_EQ(RunTool(dir.Path(), std::string("-q --format ") + c.format + " -o p.raw in.png"), 0);
      const Bytes file = ReadBytes(dir / "p.bin"), raw = ReadBytes(dir / "p.raw");
      ASSERT_GE(file.size(), 24u);
      EXPECT_EQ(LE16(file, 2), 0x0008u);
      EXPECT_EQ(LE32(file, 12), method == std::string("rle") ? 1u : 2u);
      EXPECT_EQ(LE32(file, 16), file.size() - 24);
      EXPECT_EQ(LE32(file, 20), raw.size());
      const Bytes packed(file.begin() + 24, file.end());
      if (method == std::string("rle")) {
        EXPECT_EQ(LvglRleDecoded(packed, c.block, raw.size()), raw);
      } else {
        Bytes back(raw.size());
        EXPECT_EQ(
            LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(back.data()),
                                static_cast<int>(packed.size()), static_cast<int>(back.size())),
            static_cast<int>(raw.size()));
        EXPECT_EQ(back, raw);
      }
    }
  }
  // Long runs and long stretches of blocks as they are, past a control
  // byte's 127.
  Bytes words(2 * 1000);
  for (std::size_t i = 0; i < 300; ++i) words[2 * i] = static_cast<std::uint8_t>(i);
  WriteBytes(dir / "runs.raw", words);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 1000x1 --format rgb565le --to png -o runs.png runs.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb565le --compress rle -o runs.bin runs.png"), 0);
  const Bytes runs = ReadBytes(dir / "runs.bin");
  EXPECT_EQ(LvglRleDecoded(Bytes(runs.begin() + 24, runs.end()), 2, words.size()), words);
  // 300 words as they are (3 control bytes), then 700 zeros in 6 runs of
  // at most 127 (a control byte and the word each).
  EXPECT_EQ(runs.size(), 24 + 3 + 2 * 300 + 6 * 3u);
  ExpectUsageError(dir, "--compress rle -o p.raw in.png",
                   "--compress compresses the GUI library's binary images: give --container lvgl9-bin");
}

// --align pads each row of the GUI library's images with 0 to a multiple of
// its bytes: the header's stride says so, a palette stays before the rows
// as it is, and the C source's descriptor and array agree.
TEST(Containers, AlignedRowsOfGuiLibraryImages) {
  TempDir dir;
  WritePicture(dir);
  const struct {
    const char* format;
    std::size_t palette, row, stride;
  } cases[] = {{"rgb565le", 0, 10, 16}, {"i4", 64, 3, 16}, {"a1", 0, 1, 16}, {"bgr888", 0, 15, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string format = std::string(" --format ") + c.format;
    ASSERT_EQ(RunTool(dir.Path(), "-q --align 16" + format + " -o p.bin in.png"), 0);
    ASSERT_EQ(RunTool(dir.Path(), "-q" + format + " -o p.raw in.png"), 0);
    const Bytes file = ReadBytes(dir / "p.bin"), raw = ReadBytes(dir / "p.raw");
    EXPECT_EQ(LE16(file, 8), c.stride);
    ASSERT_EQ(file.size(), 12 + c.palette + kHeight * c.stride);
    Bytes want(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(c.palette));
    for (int y = 0; y < kHeight; ++y) {
      const auto at = raw.begin() + static_cast<std::ptrdiff_t>(c.palette + y * c.row);
      want.insert(want.end(), at, at + static_cast<std::ptrdiff_t>(c.row));
      want.insert(want.end(), c.stride - c.row, 0);
    }
    EXPECT_EQ(Bytes(file.begin() + 12, file.end()), want);
    ASSERT_EQ(RunTool(dir.Path(), "-q --align 16 --container lvgl9-c --name p" + format + " -o p.c in.png"), 0);
    const std::string text = Text(dir / "p.c");
    EXPECT_NE(text.find(".stride = 16,"), std::string::npos);
    EXPECT_NE(text.find("p_map[" + std::to_string(want.size()) + "]"), std::string::npos);
  }
  ExpectUsageError(dir, "--align 4 -o p.raw in.png",
                   "--align pads the rows of the GUI library's images: give --container lvgl9-bin or lvgl9-c");
  ExpectUsageError(dir, "--align 4 --format rgb565a8 -o p.bin in.png",
                   "--align pads rows of one plane; rgb565a8's two planes are written unpadded");
}
