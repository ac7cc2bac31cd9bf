// SPDX-License-Identifier: MIT
#include "cli/Batch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <variant>

#include "cli/Input.h"
#include "cli/Inspect.h"
#include "cli/Plan.h"
#include "cli/Preview.h"
#include "cli/RAWSizeHint.h"
#include "conversion/Open.h"
#include "conversion/PictureTypes.h"
#include "conversion/Road.h"
#include "conversion/RowSinks.h"
#include "conversion/RowSources.h"
#include "conversion/Save.h"
#include "formats/FileSurfaces.h"
#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/FileNames.h"
#include "rtl/SaveGroup.h"
#include "rtl/System.h"

namespace cli {
namespace {

using conversion::PictureType;

// What the panel will show of one planned file's output, and beside the
// picture: the picture converted again into memory, as a RAW file of the
// output's format, read back; the picture itself converted again too (not
// held as 5-6-5 words), for the comparison.
void WritePreviews(const Options& options, const PlannedFile& file, const conversion::StageSettings& stages) {
  Input in;
  OpenInput(options, file, in);
  rtl::MemorySink raw;
  formats::PictureSize size;
  conversion::RAWEncoding encoding;
  encoding.layout = options.layout;
  encoding.dither = options.dither;
  const std::unique_ptr<conversion::RowSink> sink =
      SizeNoted(conversion::SinkFor(PictureType::kRAW, encoding, raw), size);
  conversion::Convert(*in.source, *sink, stages);
  if (options.preview) WritePreview(*options.preview, options.layout, size, raw.Bytes());
  if (!options.compare) return;
  Options faithful = options;
  faithful.layout = formats::RAWLayout::kRGB888;
  Input again;
  OpenInput(faithful, file, again);
  std::vector<std::uint8_t> rgb;
  const std::unique_ptr<conversion::RowSink> picture = RgbRowsInto(rgb);
  conversion::StageSettings plain;
  plain.background = options.background;
  conversion::Convert(*again.source, *picture, plain);
  WriteComparison(*options.compare, options.layout, size, raw.Bytes(), rgb, options.background);
}

// Converts one planned file and writes its output: to standard output at
// once, or into `saves` under `id`.
void ConvertOne(std::size_t id, const Options& given, PlannedFile& file, rtl::SaveGroup& saves, unsigned stageThreads) {
  Outcome& outcome = file.outcome;
  bool outputFailed = false;
  try {
    // A RAW file's size and format may be guessed; a picture's output
    // needs its format named.
    std::string guessed;
    const bool guess = file.type == PictureType::kRAW && (given.sizeAuto || given.formatAuto);
    if (file.type != PictureType::kRAW && given.formatAuto)
      throw rtl::Error("--format auto guesses a RAW file's format: a picture is written in a format named");
    const Options options = guess ? WithGuessedSize(given, outcome.input, guessed) : given;
    Input in;
    OpenInput(options, file, in);
    // A RAW picture's colours are the output's levels already.
    // XBM's set bits are its dark ones, mono-lsb's its light ones.
    const bool xbm = ContainerOf(options) == conversion::Container::kXbm;
    const conversion::StageSettings stages{options.background,
                                           file.type == PictureType::kRAW ? formats::Dither::kNone : options.dither,
                                           stageThreads,
                                           {options.threshold, options.invert != xbm, options.nearest}};
    if (options.preview || options.compare) WritePreviews(options, file, stages);
    conversion::RAWEncoding encoding{options.layout, file.arrayName, ContainerOf(options), options.attribute};
    encoding.align = options.align;
    encoding.compression = options.compression;
    encoding.dither = options.dither;
    if (outcome.output == kStandardStream) {
      rtl::File out = rtl::File::Standard(STDOUT_FILENO, "standard output");
      const std::unique_ptr<conversion::RowSink> sink = conversion::SinkFor(file.target, encoding, out);
      conversion::Convert(*in.source, *sink, stages, &outputFailed);
      outputFailed = true;
      out.Close();
    } else {
      // A target written in place waits until every input of the group
      // is read: it may be one of them.
      outputFailed = true;
      auto out = std::make_unique<rtl::ReplacingFile>(outcome.output, rtl::InPlaceWrites::kHeldUntilPublish);
      outputFailed = false;
      const std::unique_ptr<conversion::RowSink> sink = conversion::SinkFor(file.target, encoding, out->Out());
      conversion::Convert(*in.source, *sink, stages, &outputFailed);
      saves.Add(id, std::move(out));
    }
    if (file.type == PictureType::kRAW)
      outcome.warning =
          LongerRAWWarning(in.stream != nullptr ? in.stream->Bytes() : in.inputBytes, options.width.value_or(0),
                           options.height.value_or(0), formats::FormatOf(options.layout));
    if (!guessed.empty()) outcome.warning = guessed;
  } catch (const rtl::Error& e) {
    outcome.error = rtl::WithFullStop(rtl::DetailedMessage(e));
    if (outputFailed) outcome.about = outcome.output;
  } catch (const std::bad_alloc&) {
    outcome.error = rtl::WithFullStop(rtl::OutOfMemory().Message());
  }
}

// Starts `work` on up to `count` threads besides the caller's, as many as
// the system lets it make; returns them.
std::vector<std::thread> StartThreads(unsigned count, const std::function<void()>& work) {
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < count; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // out of threads or memory for their stacks: the rest share the work
    }
  }
  return pool;
}

}  // namespace

PictureType TargetFor(PictureType type, const Options& options) {
  if (type != PictureType::kRAW) return conversion::TargetOf(type);
  if (options.to) return *options.to;
  if (options.output && conversion::TypeOfName(*options.output) == PictureType::kPNG) return PictureType::kPNG;
  return PictureType::kBMP;
}

std::string OutputPathFor(const std::string& input, PictureType type, const Options& options) {
  if (options.output) return *options.output;
  const conversion::Container container = ContainerOf(options);
  const std::string name =
      container != conversion::Container::kRaw
          ? rtl::ReplaceExtension(rtl::FileNamePart(input), conversion::ContainerOf(container).extension)
          : conversion::ProposedName(input, TargetFor(type, options));
  if (!options.folder) return rtl::HasFolderPart(input) ? rtl::JoinPath(rtl::FolderPart(input), name) : name;
  return rtl::JoinPath(*options.folder, name);
}

std::size_t SavesHeldOpen() {
  const std::size_t limit = rtl::sys::RaiseOpenFileLimit(512);
  if (limit == SIZE_MAX) return 1 << 16;
  return std::clamp<std::size_t>(limit / 2, 1, 1 << 16);
}

BatchResult ConvertAll(const Options& options, void (*progress)(std::size_t, std::size_t)) {
  const std::size_t held = SavesHeldOpen();
  std::vector<PlannedFile> files = PlanBatch(options, held);
  const std::size_t total = files.size();

  BatchResult result;
  const unsigned budget = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  result.threadsAsked = static_cast<unsigned>(std::min<std::size_t>(budget, total));
  result.threadsMade = result.threadsAsked;
  // The threads a batch of fewer files than threads leaves over share each
  // file's diffusion.
  const unsigned stageThreads = std::max(1u, budget / std::max(1u, result.threadsAsked));
  std::mutex progressLock;
  std::size_t done = 0;
  rtl::SaveGroup saves;
  for (std::size_t begin = 0; begin < total; begin += held) {
    const std::size_t end = std::min(total, begin + held);
    std::atomic<std::size_t> next{begin};
    const std::function<void()> work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < end;) {
        if (files[i].outcome.error.empty()) ConvertOne(i, options, files[i], saves, stageThreads);
        const std::lock_guard<std::mutex> lock(progressLock);
        ++done;
        if (progress != nullptr) progress(done, total);
      }
    };
    std::vector<std::thread> pool = StartThreads(result.threadsAsked - 1, work);
    result.threadsMade = std::min(result.threadsMade, static_cast<unsigned>(pool.size() + 1));
    work();
    for (std::thread& t : pool) t.join();
    for (const rtl::SaveGroup::Failure& f : saves.Commit()) {
      Outcome& o = files[f.id].outcome;
      o.about = o.output;
      o.written = f.replaced;
      o.error = rtl::WithFullStop(f.replaced ? "written, but not known to be on the disk: " + f.message : f.message);
    }
  }
  for (PlannedFile& f : files) {
    if (!f.outcome.error.empty() && !f.outcome.written) f.outcome.output.clear();
    f.outcome.arrayName = f.arrayName;
    result.outcomes.push_back(std::move(f.outcome));
  }
  return result;
}

}  // namespace cli
