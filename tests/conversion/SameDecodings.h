// SPDX-License-Identifier: MIT
#pragma once
// One library picture decoded every way the converter decodes one: as
// colour values; for a RAW save, whole; and for a RAW save row by row, from
// the file in memory and from the file read as it decodes. Every way must
// give the same pixels (each RAW word that of its colour value, a picture
// of colour values the same values) or the same refusal; rows handed over
// before a fault are allowed, and must come in order.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "conversion/PictureTypes.h"
#include "formats/ColorSurface.h"
#include "formats/ColorValue.h"

struct Decodings {
  std::optional<formats::ColorSurface> colours;  // nullopt when refused
  std::string refusal;                           // the refusal's message
  std::exception_ptr refused;                    // and the refusal itself
  std::optional<bool> keptAsWords;               // decoded whole for a RAW save: as words (not colour values)
  std::optional<bool> streamed;                  // decoded row by row: the rows handed over (not the picture returned)
};

// Records a failure for each way that disagrees with the colour values.
Decodings DecodeEveryWay(conversion::PictureType type, const std::vector<unsigned char>& file,
                         formats::ColorValue background);
