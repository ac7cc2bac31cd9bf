#include "cli/Batch.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "conversion/Conversion.h"
#include "platform/rtl/Errors.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SaveGroup.h"

namespace cli {
namespace {

// Converts one file as the window would open it and writes its output,
// which is left in `saves` under `id`.
void ConvertOne(std::size_t id, const Options& options, Outcome& outcome, rtl::SaveGroup& saves) {
  try {
    const std::string& input = outcome.input;
    const std::optional<conversion::PictureType> type = conversion::TypeOfName(input);
    if (!type) conversion::RefuseName(input);
    if (*type == conversion::PictureType::kRAW && !options.width)
      throw rtl::Error("A RAW file does not hold its size: give it with -s WIDTHxHEIGHT");
    const rtl::HeapBlock file = conversion::ReadWholeFile(input);
    formats::MemorySurface picture;
    if (*type == conversion::PictureType::kBMP) {
      conversion::SizeOfBMP(file);
      picture = conversion::DecodeBMP(file);
    } else {
      conversion::CheckRAWSize(file, *options.width, *options.height);
      picture = conversion::DecodeRAW(file, *options.width, *options.height);
    }
    // The window saves the size the open learnt, which for a BMP is the
    // probed one: the same as the decoded picture's.
    saves.Add(id, conversion::WrittenPicture(conversion::TargetOf(*type), picture.Width(), picture.Height(), picture,
                                             outcome.output));
  } catch (const rtl::Error& e) {
    outcome.error = rtl::WithFullStop(e.Message());
  } catch (const std::bad_alloc&) {
    outcome.error = rtl::WithFullStop(rtl::OutOfMemory().Message());
  }
}

// Refuses every input after the first whose output has the same path, which
// would otherwise replace that output without a word.
void RefuseSharedOutputs(std::vector<Outcome>& outcomes) {
  std::map<std::string, std::size_t> firstFor;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const std::string key = std::filesystem::path(outcomes[i].output).lexically_normal().string();
    const auto [first, added] = firstFor.emplace(key, i);
    if (!added)
      outcomes[i].error = "The output " + outcomes[i].output + " is also the output of " + outcomes[first->second].input +
                          ": this file is not converted.";
  }
}

}  // namespace

std::string OutputPathFor(const std::string& input, const Options& options) {
  if (!options.output.empty()) return options.output;
  const conversion::PictureType type = conversion::TypeOfName(input).value_or(conversion::PictureType::kBMP);
  const std::string name = conversion::ProposedName(input, conversion::TargetOf(type));
  if (options.folder.empty()) return input.find('/') == std::string::npos ? name : rtl::FolderPart(input) + "/" + name;
  return options.folder + "/" + name;
}

std::size_t SavesHeldOpen() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 256;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return 1 << 16;
  return std::clamp<std::size_t>(limit.rlim_cur / 2, 1, 1 << 16);
}

std::vector<Outcome> ConvertAll(const Options& options, void (*progress)(std::size_t, std::size_t)) {
  const std::size_t total = options.files.size();
  std::vector<Outcome> outcomes(total);
  for (std::size_t i = 0; i < total; ++i) outcomes[i] = {options.files[i], OutputPathFor(options.files[i], options), {}};
  RefuseSharedOutputs(outcomes);

  unsigned threads = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  if (threads > total) threads = static_cast<unsigned>(total);
  const std::size_t held = SavesHeldOpen();
  std::atomic<std::size_t> done{0};
  rtl::SaveGroup saves;
  for (std::size_t begin = 0; begin < total; begin += held) {
    const std::size_t end = std::min(total, begin + held);
    std::atomic<std::size_t> next{begin};
    const auto work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < end;) {
        if (outcomes[i].error.empty()) ConvertOne(i, options, outcomes[i], saves);
        const std::size_t n = done.fetch_add(1) + 1;
        if (progress != nullptr) progress(n, total);
      }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (const rtl::SaveGroup::Failure& f : saves.Commit()) outcomes[f.id].error = rtl::WithFullStop(f.message);
  }
  for (Outcome& o : outcomes)
    if (!o.error.empty()) o.output.clear();
  return outcomes;
}

}  // namespace cli
