// SPDX-License-Identifier: MIT
#pragma once
// Presets named after the code that reads the pictures (--for NAME): each
// a pixel format, a container and an attribute for its arrays.

#include <optional>
#include <string>
#include <string_view>

#include "conversion/Containers.h"
#include "formats/RAWLayout.h"

namespace cli {

struct Preset {
  const char* name;
  formats::RAWLayout layout;
  conversion::Container container;
  const char* attribute;  // between a C array's declarator and its bytes, or ""
  const char* reads;      // what reads it, and where the mapping comes from
};

const Preset* PresetNamed(std::string_view name);
// Every preset's name joined: "lvgl9, lvgl9-swapped, ...".
std::string PresetNames();
// What --for list prints: each preset, its format, container and reader.
std::string PresetsTable();

}  // namespace cli
