// SPDX-License-Identifier: MIT
#include "cli/Presets.h"

#include <cstdio>

#include "formats/PixelFormats.h"
#include "rtl/Listing.h"

namespace cli {
namespace {

using conversion::Container;
using formats::RAWLayout;

// Each checked against its reader's own documentation: the GUI library's
// native RGB565 (little-endian words) and RGB565_SWAPPED, its version 8
// TRUE_COLOR at LV_COLOR_DEPTH 16; TFT_eSPI's pushImage() and Adafruit
// GFX's drawRGBBitmap() read const uint16_t arrays of 5-6-5 values (from
// flash on AVR, through pgm_read_word), drawBitmap() rows of bytes, the
// first pixel in the high bit; u8g2's drawXBMP() reads XBM bits from
// flash (U8X8_PROGMEM); the SSD1306's display RAM is its pages; ESP-IDF's
// esp_lcd_panel_draw_bitmap() sends the buffer's bytes as they lie, which
// the SPI panels take high byte first.
constexpr Preset kPresets[] = {
    {"lvgl9", RAWLayout::kRGB565LE, Container::kLvgl9C, "", "LVGL 9 (lv_image_dsc_t, LV_COLOR_FORMAT_RGB565)"},
    {"lvgl9-swapped", RAWLayout::kRGB565BE, Container::kLvgl9C, "",
     "LVGL 9 on SPI panels (LV_COLOR_FORMAT_RGB565_SWAPPED)"},
    {"lvgl8", RAWLayout::kRGB565LE, Container::kLvgl8C, "",
     "LVGL 8 (lv_img_dsc_t, LV_COLOR_DEPTH 16, LV_COLOR_16_SWAP 0)"},
    {"tft-espi", RAWLayout::kRGB565BE, Container::kCWords, "PROGMEM",
     "TFT_eSPI's pushImage() (uint16_t 5-6-5 values; setSwapBytes(true) for SPI panels)"},
    {"adafruit-gfx", RAWLayout::kRGB565BE, Container::kCWords, "PROGMEM",
     "Adafruit GFX's drawRGBBitmap() (uint16_t 5-6-5 values in flash)"},
    {"adafruit-gfx-mono", RAWLayout::kMono, Container::kC, "PROGMEM",
     "Adafruit GFX's drawBitmap() (rows of bytes, the first pixel in the high bit)"},
    {"u8g2", RAWLayout::kMonoLsb, Container::kXbm, "U8X8_PROGMEM", "u8g2's drawXBMP() (XBM bits, set bits drawn)"},
    {"ssd1306", RAWLayout::kMonoPages, Container::kC, "", "an SSD1306 or SH1106's display RAM (pages of 8 rows)"},
    {"esp-lcd", RAWLayout::kRGB565BE, Container::kC, "",
     "ESP-IDF's esp_lcd_panel_draw_bitmap() on SPI panels (5-6-5, high byte first)"},
};

}  // namespace

const Preset* PresetNamed(std::string_view name) {
  for (const Preset& p : kPresets)
    if (name == p.name) return &p;
  return nullptr;
}

std::string PresetNames() {
  return rtl::Listed(kPresets, [](const Preset& p) { return p.name; });
}

std::string PresetsTable() {
  std::string table = "preset             format      container  for\n";
  for (const Preset& p : kPresets) {
    char line[96];
    std::snprintf(line, sizeof line, "%-18s %-11s %-10s ", p.name, formats::FormatOf(p.layout).name,
                  conversion::ContainerOf(p.container).name);
    table += line + std::string(p.reads) + (*p.attribute != '\0' ? std::string(", arrays ") + p.attribute : "") + "\n";
  }
  return table;
}

}  // namespace cli
