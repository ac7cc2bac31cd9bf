// SPDX-License-Identifier: MIT
#pragma once
// BMP faults as GoogleTest prints them: by their names.

#include <ostream>

#include "formats/BMPFault.h"

namespace formats {

inline void PrintTo(BMPFault fault, std::ostream* os) { *os << BMPFaultText(fault); }

}  // namespace formats

using F = formats::BMPFault;
