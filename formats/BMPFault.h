// SPDX-License-Identifier: MIT
#pragma once
// Why the BMP reader refuses a file. The user sees the loader's message for
// each ("Bitmap image is not valid" or "Stream read error"); the fault
// tells one refusal from another, and its text names it where a developer
// reads it (a test's failure, a fuzz find).

namespace formats {

enum class BMPFault {
  kSignature,                // the file does not start with "BM"
  kHeaderCutShort,           // the file ends inside its headers
  kHeaderSize,               // the information header is of no known size
  kWidthOrHeight,            // a width of 0 or less, a height of 0, or a height that has no magnitude
  kPlanes,                   // a plane count other than 1
  kTooLarge,                 // a picture larger than the converter can save
  kBitCount,                 // a bit count the reader does not take
  kCompressionForBitCount,   // a compression that does not go with the bit count
  kCompressionNotRead,       // a compression the reader does not decode (Huffman, JPEG, PNG)
  kTopDownRle,               // run-length rows stored top row first
  kMaskWiderThanPixel,       // a bit mask with bits beyond the pixel's
  kMaskNotOneRun,            // a bit mask that is not one run of bits
  kMasksOverlap,             // two bit masks that share bits
  kNoPalette,                // a palette picture without a palette
  kPaletteSize,              // a palette whose count of entries reaches past the end of the file
  kPixelDataOffset,          // pixel data said to start inside the headers or past the end of the file
  kIndexOutsidePalette,      // a pixel's index past the last palette entry
  kRunPastLastRow,           // a run-length code past the picture's last row
  kDeltaOutsidePicture,      // a run-length move outside the picture
  kPixelDataCutShort,        // the file ends before the last row of pixels
  kStreamCutShort,           // the file ends inside a run-length code
  kStreamEndsBeforePicture,  // the run-length codes end before the picture is complete
};

// The fault's short name, such as "header cut short".
constexpr const char* BMPFaultText(BMPFault fault) {
  switch (fault) {
    case BMPFault::kSignature:
      return "signature";
    case BMPFault::kHeaderCutShort:
      return "header cut short";
    case BMPFault::kHeaderSize:
      return "header size";
    case BMPFault::kWidthOrHeight:
      return "width or height";
    case BMPFault::kPlanes:
      return "planes";
    case BMPFault::kTooLarge:
      return "too large";
    case BMPFault::kBitCount:
      return "bit count";
    case BMPFault::kCompressionForBitCount:
      return "compression for the bit count";
    case BMPFault::kCompressionNotRead:
      return "compression not read";
    case BMPFault::kTopDownRle:
      return "top-down RLE";
    case BMPFault::kMaskWiderThanPixel:
      return "mask wider than the pixel";
    case BMPFault::kMaskNotOneRun:
      return "mask not one run of bits";
    case BMPFault::kMasksOverlap:
      return "masks overlap";
    case BMPFault::kNoPalette:
      return "no palette";
    case BMPFault::kPaletteSize:
      return "palette size";
    case BMPFault::kPixelDataOffset:
      return "pixel data offset";
    case BMPFault::kIndexOutsidePalette:
      return "index outside the palette";
    case BMPFault::kRunPastLastRow:
      return "run past the last row";
    case BMPFault::kDeltaOutsidePicture:
      return "delta outside the picture";
    case BMPFault::kPixelDataCutShort:
      return "pixel data cut short";
    case BMPFault::kStreamCutShort:
      return "stream cut short";
    case BMPFault::kStreamEndsBeforePicture:
      return "stream ends before the picture";
  }
  return "?";
}

}  // namespace formats
