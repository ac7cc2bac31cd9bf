// SPDX-License-Identifier: MIT
#include "conversion/Conversion.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <limits>

#include "formats/BmpReader.h"
#include "formats/PictureErrors.h"
#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/FileNames.h"

namespace conversion {

// Takes a picture from a file or a pipe to decoded pixels. The input is first read whole into one
// heap block, with empty and oversized input refused. A BMP's size then comes from its header,
// while a RAW size given by the caller is checked against the block's length; decoding is meant to
// follow that step. The functions share no state: the caller hands the same block from one to the
// next, and a refusal leaves as an exception.
std::string ProposedName(const std::string& input, PictureType target) {
  return rtl::ReplaceExtension(rtl::FileNamePart(input), std::string(".") + TypeName(target));
}

rtl::HeapBlock ReadWholeFile(const std::string& path) {
  rtl::File in = rtl::File::OpenRead(path);
  const std::int64_t size = in.Size();
  const std::string name = rtl::FileNamePart(path);
  if (size == 0) throw rtl::Error("The file " + name + " is empty");
  // Tested before the block is allocated, so an oversized file costs no memory. The message spells
  // the limit out in digits, so the two must change together.
  if (size > std::numeric_limits<std::int32_t>::max())
    throw rtl::Error("The file " + name + " holds " + std::to_string(size) +
                     " bytes, more than the converter can open (2147483647)");
  rtl::HeapBlock bytes(static_cast<std::size_t>(size));
  in.BlockRead(bytes.Data(), bytes.Size());
  in.Close();
  return bytes;
}

rtl::HeapBlock ReadWholeStream(rtl::File& stream) {
  constexpr std::size_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::vector<std::uint8_t> bytes;
  std::size_t got = 0;
  // A full buffer means more may follow, so it doubles; a short read ends the loop. A stream of
  // 100000 bytes fills the first 65536, then gives 34464 of the next 65536 and stops.
  do {
    bytes.resize(std::max<std::size_t>(got * 2, 1 << 16));
    got += stream.ReadUpTo(bytes.data() + got, bytes.size() - got);
  } while (got == bytes.size() && got <= kLimit);
  const std::string& name = stream.Path();
  if (got == 0) throw rtl::Error("The " + name + " is empty");
  if (got > kLimit)
    throw rtl::Error("The " + name + " holds more than " + std::to_string(kLimit) +
                     " bytes, more than the converter can open");
  rtl::HeapBlock block(got);
  std::memcpy(block.Data(), bytes.data(), got);
  return block;
}

formats::PictureDims SizeOfBMP(const rtl::HeapBlock& file) {
  // Without its signature the header's fields mean nothing: no size is
  // read from them.
  if (!formats::HasBMPSignature(file.Data(), file.Size())) throw formats::InvalidGraphic("signature");
  if (file.Size() < formats::kBMPProbeBytes)
    throw rtl::Error("The file holds " + std::to_string(file.Size()) + " bytes, too few for a BMP picture's header");
  const formats::PictureDims dims = formats::ProbeBMPSize(file.Data(), file.Size());
  // Called only for its refusal; the byte count it returns is dropped.
  formats::BMPFileSize(dims.width, dims.height);  // a picture that can be saved again
  return dims;
}

void CheckRAWSize(const rtl::HeapBlock& file, std::int32_t width, std::int32_t height) {
  formats::CheckRAWBlock(file.Size(), width, height, formats::RAWByteCount(width, height));
  formats::BMPFileSize(width, height);
}

formats::MemorySurface DecodeBMP(const rtl::HeapBlock& file) { return formats::ReadBMP(file.Data(), file.Size()); }

formats::MemorySurface DecodeRAW(const rtl::HeapBlock& file, std::int32_t width, std::int32_t height,
                                 formats::RawLayout layout) {
  formats::MemorySurface surface = formats::MemorySurface::ForEveryPixelSet(width, height);
  formats::DrawRAW(file.Data(), file.Size(), width, height, surface, layout);
  return surface;
}

formats::MemorySurface DecodeLibraryPicture(const std::string& path, PictureType type, const rtl::HeapBlock& file,
                                            formats::ColorValue background) {
  // Checked ahead of the codec, so that a misnamed file is refused with its own name and the type
  // it really holds.
  CheckContentMatches(path, type, file.Data(), file.Size());
  return codecs::DecodeLibraryPicture(type, file.Data(), file.Size(), background);
}

// WrittenPicture calls this before it creates the output, so a size that cannot be written leaves
// the target untouched.
std::int32_t OutputBytes(PictureType target, std::int32_t width, std::int32_t height) {
  return target == PictureType::kRAW ? formats::RAWByteCount(width, height) : formats::BMPFileSize(width, height);
}

}  // namespace conversion
