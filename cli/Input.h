// SPDX-License-Identifier: MIT
#pragma once
// One input of a batch opened as the road's source of rows, with what it
// holds alive.

#include <cstdint>
#include <memory>
#include <optional>

#include "cli/Options.h"
#include "cli/Plan.h"
#include "conversion/Open.h"
#include "conversion/RowSources.h"
#include "conversion/codecs/PictureSource.h"
#include "rtl/File.h"
#include "rtl/HeapBlock.h"

namespace cli {

struct Input {
  std::optional<rtl::File> file;
  rtl::HeapBlock bytes;  // the whole input, where it is read whole
  std::optional<conversion::codecs::PictureSource> picture;
  std::optional<conversion::OpenedPicture> opened;  // a picture read whole
  std::unique_ptr<conversion::RowSource> source;
  conversion::RAWStreamRows* stream = nullptr;  // the source, for a RAW picture on standard input
  std::uint64_t inputBytes = 0;
};

// Opens the input of `file` as the road's source. A file is read a band of
// rows at a time where it can be, else whole; standard input as it
// converts where its rows come in order, else whole.
void OpenInput(const Options& options, const PlannedFile& file, Input& in);

}  // namespace cli
