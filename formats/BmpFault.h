// SPDX-License-Identifier: MIT
#pragma once
// Why the BMP reader refuses a file. The user sees the loader's message for
// each ("Bitmap image is not valid" or "Stream read error"); the fault
// tells one refusal from another, and its text names it where a developer
// reads it (a test's failure, a fuzz find).

namespace formats {

enum class BmpFault {
  kSignature,  // the file does not start with "BM"
  kHeaderCutShort,  // the file ends inside its headers
  kHeaderSize,  // the information header is of no known size
  kWidthOrHeight,  // a width of 0 or less, a height of 0, or a height that has no magnitude
  kPlanes,  // a plane count other than 1
  kTooLarge,  // a picture larger than the converter can save
  kBitCount,  // a bit count the reader does not take
  kCompressionForBitCount,  // a compression that does not go with the bit count
  kCompressionNotRead,  // a compression the reader does not decode (Huffman, JPEG, PNG)
  kTopDownRle,  // run-length rows stored top row first
  kMaskWiderThanPixel,  // a bit mask with bits beyond the pixel's
  kMaskNotOneRun,  // a bit mask that is not one run of bits
  kMasksOverlap,  // two bit masks that share bits
  kNoPalette,  // a palette picture without a palette
  kPaletteSize,  // a palette whose count of entries reaches past the end of the file
  kPixelDataOffset,  // pixel data said to start inside the headers or past the end of the file
  kIndexOutsidePalette,  // a pixel's index past the last palette entry
  kRunPastLastRow,  // a run-length code past the picture's last row
  kDeltaOutsidePicture,  // a run-length move outside the picture
  kPixelDataCutShort,  // the file ends before the last row of pixels
  kStreamCutShort,  // the file ends inside a run-length code
  kStreamEndsBeforePicture,  // the run-length codes end before the picture is complete
};

// The fault's short name, such as "header cut short".
constexpr const char* BmpFaultText(BmpFault fault) {
  switch (fault) {
    case BmpFault::kSignature: return "signature";
    case BmpFault::kHeaderCutShort: return "header cut short";
    case BmpFault::kHeaderSize: return "header size";
    case BmpFault::kWidthOrHeight: return "width or height";
    case BmpFault::kPlanes: return "planes";
    case BmpFault::kTooLarge: return "too large";
    case BmpFault::kBitCount: return "bit count";
    case BmpFault::kCompressionForBitCount: return "compression for the bit count";
    case BmpFault::kCompressionNotRead: return "compression not read";
    case BmpFault::kTopDownRle: return "top-down RLE";
    case BmpFault::kMaskWiderThanPixel: return "mask wider than the pixel";
    case BmpFault::kMaskNotOneRun: return "mask not one run of bits";
    case BmpFault::kMasksOverlap: return "masks overlap";
    case BmpFault::kNoPalette: return "no palette";
    case BmpFault::kPaletteSize: return "palette size";
    case BmpFault::kPixelDataOffset: return "pixel data offset";
    case BmpFault::kIndexOutsidePalette: return "index outside the palette";
    case BmpFault::kRunPastLastRow: return "run past the last row";
    case BmpFault::kDeltaOutsidePicture: return "delta outside the picture";
    case BmpFault::kPixelDataCutShort: return "pixel data cut short";
    case BmpFault::kStreamCutShort: return "stream cut short";
    case BmpFault::kStreamEndsBeforePicture: return "stream ends before the picture";
  }
  return "?";
}

}  // namespace formats
