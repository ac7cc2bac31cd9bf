// SPDX-License-Identifier: MIT
#pragma once
// The pictures that libraries decode: each decoder reads a file (held in
// memory, or read as it goes: PictureSource) into an RGBA canvas or RAW
// words, checking the picture's size against the converter's limit before
// any block of its size is made, and refusing a damaged, truncated or
// unsupported file with a message that says which.

#include <cstddef>
#include <cstdint>

#include "conversion/codecs/PictureSource.h"
#include "conversion/codecs/RgbaCanvas.h"

namespace conversion::codecs {

// A decoded picture and how its alpha is to be read.
struct Decoded {
  RgbaCanvas canvas;
  Alpha alpha = Alpha::kStraight;
};

// For a caller who saves RAW words (DecodeFor), every decoder but WebP's
// for a transparent picture and TIFF's for one of a single strip keeps
// words, 2 bytes a pixel, and those whose rows come out in order hand them
// over as they decode: a PNG that is not interlaced, a JPEG that is not
// turned, a GIF, a TIFF of several strips or rows of tiles, WebP and PNM.

// PNG of every colour type and depth (16-bit channels cut to their high
// byte), palette transparency applied, interlaced or not; no gamma.
Decoded DecodePNG(PictureSource& in, const DecodeFor& wanted = {});
// JPEG, baseline or progressive, colour or grey, turned as its EXIF
// orientation says.
Decoded DecodeJPEG(PictureSource& in, const DecodeFor& wanted = {});
// The first frame of a GIF, placed on its logical screen (transparent
// around it).
Decoded DecodeGIF(PictureSource& in, const DecodeFor& wanted = {});
// A still WebP picture, lossy or lossless.
Decoded DecodeWebP(PictureSource& in, const DecodeFor& wanted = {});
// The first page of a TIFF of the common kinds (8-bit RGB, RGBA, grey,
// palette; the usual compressions).
Decoded DecodeTIFF(PictureSource& in, const DecodeFor& wanted = {});
// PBM, PGM or PPM, plain or raw, any maximum value (scaled to 8 bits).
Decoded DecodePNM(PictureSource& in, const DecodeFor& wanted = {});

}  // namespace conversion::codecs
