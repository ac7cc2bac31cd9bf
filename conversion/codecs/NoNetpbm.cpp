// SPDX-License-Identifier: MIT
// PBM, PGM and PPM in a build without libnetpbm (the Windows converter:
// libnetpbm reads through a C stream made over the picture's source, which
// the Windows C library has no way to make): such pictures are refused with
// a message saying so.
#include "conversion/codecs/Decoders.h"
#include "rtl/Errors.h"

namespace conversion::codecs {

Decoded DecodePNM(PictureSource&, const DecodeFor&) {
  throw rtl::Error("The PNM picture cannot be read: this build of the converter reads no PBM, PGM or PPM picture");
}

}  // namespace conversion::codecs
