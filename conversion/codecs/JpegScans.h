// SPDX-License-Identifier: MIT
#pragma once
// A look at a JPEG's segments that libjpeg does not take: whether a scan
// holds any coded data at all. An arithmetic-coded scan whose data is gone
// decodes without a word from the library (its decoder reads zeros after a
// marker, as the standard has it), into a picture made up.

#include "conversion/codecs/PictureSource.h"

namespace conversion::codecs {

// False when a scan of the file is followed at once by the next marker (a
// restart marker aside); true otherwise, also for a file cut short or
// damaged in ways the decoder itself refuses.
bool EveryScanHasCodedData(PictureSource& in);

}  // namespace conversion::codecs
