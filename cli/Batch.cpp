// SPDX-License-Identifier: MIT
#include "cli/Batch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "cli/Plan.h"
#include "cli/RawSizeHint.h"
#include "conversion/Open.h"
#include "conversion/PictureTypes.h"
#include "conversion/Save.h"
#include "conversion/Streamed.h"
#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/FileNames.h"
#include "rtl/SaveGroup.h"
#include "rtl/System.h"

namespace cli {
namespace {

using conversion::PictureType;

rtl::HeapBlock ReadInput(const std::string& input, PictureType type) {
  if (input != kStandardStream) return conversion::ReadWholeFile(input);
  rtl::File in = rtl::File::Standard(STDIN_FILENO, "standard input");
  return conversion::ReadWholeStream(in, type);
}

// Converts one planned file as the window would open it and writes its
// output: to standard output at once, or into `saves` under `id`.
void ConvertOne(std::size_t id, const Options& options, PlannedFile& file, rtl::SaveGroup& saves) {
  Outcome& outcome = file.outcome;
  bool writing = false;
  std::optional<conversion::StreamedInput> streamed;  // kept for the handler: it tells whose the fault was
  try {
    // A file that can be read a band of rows at a time is, into an output
    // file: memory then stays flat whatever its size.
    if (outcome.input != kStandardStream && outcome.output != kStandardStream && file.arrayName.empty()) {
      streamed = conversion::StreamedInput::Open(outcome.input, file.type, file.target, options.width.value_or(0),
                                                 options.height.value_or(0), options.layout, options.dither,
                                                 options.background);
      if (streamed) {
        writing = true;
        auto out = std::make_unique<rtl::ReplacingFile>(outcome.output, rtl::InPlaceWrites::kHeldUntilPublish);
        streamed->WriteTo(out->Out());
        saves.Add(id, std::move(out));
        if (file.type == PictureType::kRAW)
          outcome.warning = LongerRawWarning(static_cast<std::uint64_t>(streamed->InputBytes()), streamed->Width(),
                                             streamed->Height());
        return;
      }
    }
    const rtl::HeapBlock bytes = ReadInput(outcome.input, file.type);
    // A .bmp holding another type's picture says so, as every other type
    // does (the window keeps the BMP reader's own words).
    if (file.type == PictureType::kBMP)
      conversion::CheckContentMatches(outcome.input, file.type, bytes.Data(), bytes.Size());
    conversion::OpenedPicture picture = conversion::OpenPicture(
        outcome.input, file.type, bytes,
        [&options] { return formats::PictureDims{options.width.value_or(0), options.height.value_or(0)}; },
        {.layout = options.layout,
         .background = options.background,
         .colourValues = options.dither != formats::Dither::kNone,
         .rawWordsOnly = options.dither == formats::Dither::kNone &&
                         (file.target == PictureType::kRAW || !file.arrayName.empty())});
    const PictureType target = file.target;
    if (auto* colours = std::get_if<formats::MemorySurface>(&picture.pixels); colours && target == PictureType::kRAW)
      formats::DitherFor565(*colours, options.dither);
    const conversion::RawEncoding encoding{options.layout, file.arrayName};
    writing = true;
    std::visit(
        [&](const auto& pixels) {
          if (outcome.output == kStandardStream) {
            rtl::File out = rtl::File::Standard(STDOUT_FILENO, "standard output");
            conversion::WritePictureTo(target, picture.size, pixels, out, encoding);
            out.Close();
            return;
          }
          // A target written in place waits until every input of the group
          // is read: it may be one of them.
          saves.Add(id, conversion::WrittenPicture(target, picture.size, pixels, outcome.output,
                                                   rtl::InPlaceWrites::kHeldUntilPublish, encoding));
        },
        picture.pixels);
    if (file.type == PictureType::kRAW)
      outcome.warning = LongerRawWarning(bytes.Size(), picture.size.Width(), picture.size.Height());
  } catch (const rtl::Error& e) {
    outcome.error = rtl::WithFullStop(rtl::DetailedMessage(e));
    if (writing && !(streamed && streamed->InputFailed())) outcome.about = outcome.output;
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
  const std::string name = WritesHeaders(options) ? rtl::ReplaceExtension(rtl::FileNamePart(input), ".h")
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
  result.threadsAsked = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  result.threadsAsked = static_cast<unsigned>(std::min<std::size_t>(result.threadsAsked, total));
  result.threadsMade = result.threadsAsked;
  std::mutex progressLock;
  std::size_t done = 0;
  rtl::SaveGroup saves;
  for (std::size_t begin = 0; begin < total; begin += held) {
    const std::size_t end = std::min(total, begin + held);
    std::atomic<std::size_t> next{begin};
    const std::function<void()> work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < end;) {
        if (files[i].outcome.error.empty()) ConvertOne(i, options, files[i], saves);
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
    result.outcomes.push_back(std::move(f.outcome));
  }
  return result;
}

}  // namespace cli
