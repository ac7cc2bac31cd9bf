// SPDX-License-Identifier: MIT
#include "conversion/Save.h"

#include "rtl/FileNames.h"

namespace conversion {

// Builds a save name without its folder, adding the dot that TypeName's result lacks.
std::string ProposedName(const std::string& input, PictureType target) {
  return rtl::ReplaceExtension(rtl::FileNamePart(input), std::string(".") + TypeName(target));
}

}  // namespace conversion
