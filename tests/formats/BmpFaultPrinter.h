// SPDX-License-Identifier: MIT
#pragma once
// BMP faults as GoogleTest prints them: by their names.

#include <ostream>

#include "formats/BmpFault.h"

namespace formats {

inline void PrintTo(BmpFault fault, std::ostream* os) { *os << BmpFaultText(fault); }

}  // namespace formats

using F = formats::BmpFault;
