#include "cli/Batch.h"

#include <atomic>
#include <thread>

#include "conversion/Conversion.h"
#include "platform/rtl/Errors.h"
#include "platform/rtl/FileNames.h"

namespace cli {

std::string OutputPathFor(const std::string& input, const Options& options) {
  if (!options.output.empty()) return options.output;
  const conversion::PictureType type = conversion::TypeOfName(input).value_or(conversion::PictureType::kBMP);
  const std::string name = conversion::ProposedName(input, conversion::TargetOf(type));
  if (options.folder.empty()) return input.find('/') == std::string::npos ? name : rtl::FolderPart(input) + "/" + name;
  return options.folder + "/" + name;
}

Outcome ConvertOne(const std::string& input, const Options& options) {
  Outcome outcome{input, {}, {}};
  try {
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
    const std::string output = OutputPathFor(input, options);
    // The window saves the size the open learnt, which for a BMP is the
    // probed one: the same as the decoded picture's.
    conversion::WritePicture(conversion::TargetOf(*type), picture.Width(), picture.Height(), picture, output);
    outcome.output = output;
  } catch (const rtl::Error& e) {
    outcome.error = rtl::WithFullStop(e.Message());
  } catch (const std::bad_alloc&) {
    outcome.error = rtl::WithFullStop(rtl::OutOfMemory().Message());
  }
  return outcome;
}

std::vector<Outcome> ConvertAll(const Options& options, void (*progress)(std::size_t, std::size_t)) {
  const std::size_t total = options.files.size();
  std::vector<Outcome> outcomes(total);
  unsigned threads = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  if (threads > total) threads = static_cast<unsigned>(total);
  std::atomic<std::size_t> next{0}, done{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < total;) {
      outcomes[i] = ConvertOne(options.files[i], options);
      const std::size_t n = done.fetch_add(1) + 1;
      if (progress != nullptr) progress(n, total);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return outcomes;
}

}  // namespace cli
