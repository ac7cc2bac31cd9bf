// SPDX-License-Identifier: MIT
#include "cli/Inspect.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "cli/Input.h"
#include "cli/Plan.h"
#include "cli/Printable.h"
#include "conversion/Open.h"
#include "conversion/PictureFacts.h"
#include "conversion/PictureTypes.h"
#include "conversion/Road.h"
#include "conversion/RowSinks.h"
#include "formats/RAWLayout.h"
#include "rtl/File.h"
#include "rtl/Listing.h"

namespace cli {
namespace {

std::string SizeText(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Formats through a 32-byte buffer, so a text longer than 31 characters is cut there instead of
// overrunning it. Fixed(1.366, 2) gives "1.37".
std::string Fixed(double value, int decimals) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

// Counts a picture's colours and alpha levels from its rows, red, green,
// blue and alpha bytes, alpha straight.
class ColourCount final : public conversion::RowSink {
 public:
  // Put steps through the band four bytes at a time and takes the fourth as alpha, so it depends
  // on this packing. A different one needs a different Put.
  formats::RowPacking Packing() const override { return {formats::RowPacking::Kind::kRgba}; }
  void TakeAlpha(formats::RowAlpha alpha) override { alpha_ = alpha; }
  // The band is allocated after SizeBands, since its length is the base class's bytes in a row
  // times its rows in a band.
  void Begin(formats::PictureSize size) override {
    size_ = size;
    SizeBands(size);
    band_.assign(rowBytes_ * static_cast<std::size_t>(bandRows_), 0);
  }
  // Hands out the same buffer for each band. That works because Put takes what it needs from the
  // bytes before it returns and keeps no pointer into them.
  std::uint8_t* Next() override { return band_.data(); }
  // `rows` may be fewer than the band holds, as at the foot of a picture, so the count comes from
  // it and not from the buffer's length, whose tail may still hold an earlier band.
  void Put(std::int32_t rows) override {
    const std::size_t pixels = static_cast<std::size_t>(rows) * static_cast<std::size_t>(size_.Width());
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* p = band_.data() + 4 * i;
      // Each colour is one bit in a set of 2^24, with red in the low byte: red 0x12, green 0x34,
      // blue 0x56 sets bit 0x563412. Setting a bit twice changes nothing, so the set's count is
      // the number of distinct colours. Alpha is left out: pixels that differ in alpha alone are
      // one colour.
      colours_->set(p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16));
      alphas_.set(p[3]);
      // Partly and wholly transparent pixels both count here; 255 alone is opaque.
      translucent_ += p[3] != 255 ? 1 : 0;
    }
  }
  void Finish() override {}

  formats::PictureSize Size() const { return size_; }
  formats::RowAlpha Alpha() const { return alpha_; }
  std::uint64_t Colours() const { return colours_->count(); }
  std::size_t AlphaLevels() const { return alphas_.count(); }
  std::uint64_t Translucent() const { return translucent_; }

 private:
  formats::PictureSize size_;
  formats::RowAlpha alpha_ = formats::RowAlpha::kNone;
  std::vector<std::uint8_t> band_;
  // One bit for each 24-bit colour takes 2 MiB, which is kept on the heap because the ColourCount
  // itself is a local variable. make_unique starts it with every bit clear.
  std::unique_ptr<std::bitset<std::size_t{1} << 24>> colours_ = std::make_unique<std::bitset<std::size_t{1} << 24>>();
  std::bitset<256> alphas_;
  std::uint64_t translucent_ = 0;
};

// Sends the picture down the same road as a conversion, OpenInput and then Convert, but into a
// ColourCount that writes nothing. What the decoded rows cannot tell, the stored pixel kind and
// the number of frames, comes from a second reading of the file's own bytes.
std::string InspectPicture(const std::string& path, conversion::PictureType type, const Options& options) {
  PlannedFile file;
  file.outcome.input = path;
  file.type = type;
  Options plain = options;
  // OpenInput may hold a picture as 5-6-5 words when the output format needs no more levels, which
  // would merge colours before they are counted. Asking for eight bits a channel prevents that,
  // whatever --format says.
  plain.layout = formats::RAWLayout::kRGBA8888;
  plain.dither = formats::Dither::kNone;
  // Must outlive the Convert call: it owns the open file, the bytes and the decoder that its row
  // source draws on.
  Input in;
  OpenInput(plain, file, in);
  ColourCount count;
  // The size, alpha and counts read from `count` below are filled in by this call, so nothing may
  // ask for them earlier.
  conversion::Convert(*in.source, count, {});
  std::string text =
      Printable(path) + ": " + conversion::TypeName(type) + " picture, " + rtl::Grouped(in.inputBytes) + " bytes\n";
  text += "  size: " + SizeText(count.Size().Width(), count.Size().Height()) + "\n";
  const rtl::HeapBlock bytes = conversion::ReadWholeFile(path);
  const conversion::PictureFacts facts = conversion::FactsOf(type, bytes.Data(), bytes.Size());
  if (!facts.pixels.empty()) text += "  pixels: " + facts.pixels + "\n";
  if (facts.frames > 1)
    text += "  frames: " + rtl::Grouped(facts.frames) + (type == conversion::PictureType::kTIFF ? " pages" : "") +
            " (the first converted)\n";
  // Two cases need no numbers: a picture without alpha says "none", and one whose alpha is 255
  // throughout says "every pixel opaque". Otherwise, pixels with alpha 255, 255 and 128 give "2
  // levels, 1 pixel not opaque".
  if (count.Alpha() == formats::RowAlpha::kNone || count.Translucent() == 0)
    text +=
        std::string("  alpha: ") + (count.Alpha() == formats::RowAlpha::kNone ? "none" : "every pixel opaque") + "\n";
  else
    text += "  alpha: " + rtl::Grouped(count.AlphaLevels()) + " levels, " + rtl::Grouped(count.Translucent()) +
            (count.Translucent() == 1 ? " pixel" : " pixels") + " not opaque\n";
  text += "  colours: " + rtl::Grouped(count.Colours()) + "\n";
  return text;
}

// "bgr565be reads", "bgrx8888 and rgba8888 read".
std::string AlikeText(const formats::RAWGuess& guess) {
  // Callers check that `alike` is not empty first; with no names the text would be a bare " read".
  return rtl::Listed(guess.alike, formats::RAWLayoutName, " and ") + (guess.alike.size() == 1 ? " reads" : " read");
}

// " (the next candidate is 1.37 times as rough)", or "" where none is.
std::string MarginText(const formats::RAWGuess& guess) {
  return std::isfinite(guess.margin) ? " (the next candidate is " + Fixed(guess.margin, 2) + " times as rough)" : "";
}

std::string CandidateName(const formats::SizeCandidate& c) {
  return SizeText(c.width, c.height) + " " + formats::RAWLayoutName(c.layout);
}

// A dump with a header or a tail fills no size exactly: the common panels'
// sizes it holds with bytes over.
std::string NearFits(std::uint64_t bytes) {
  std::string text;
  const std::vector<formats::PanelFit> near = formats::PanelsHeldWithBytesOver(bytes);
  // At most four sizes are listed. The heading is tied to the first of them, so a file with no
  // such size adds no text at all. A size that is not square is shown both ways round, as the
  // bytes over are the same for either.
  for (std::size_t i = 0; i < near.size() && i < 4; ++i)
    text += std::string(i == 0 ? "  common panels' sizes it holds with bytes over (a header or a tail; pixolet-view "
                                 "skips a header):\n"
                               : "") +
            "    " + SizeText(near[i].width, near[i].height) +
            (near[i].width != near[i].height ? " or " + SizeText(near[i].height, near[i].width) : "") + " of " +
            std::to_string(near[i].pixelBytes) + (near[i].pixelBytes == 1 ? " byte" : " bytes") + " a pixel, " +
            rtl::Grouped(near[i].over) + " bytes over\n";
  return text;
}

// The guess for the RAW file `file`, open at `path`.
// (`start` keeps the first bytes read, where given.)
formats::RAWGuess GuessRAWIn(rtl::File& file, const std::string& path, std::optional<formats::RAWLayout> layout,
                             const std::optional<formats::NamedSize>& size,
                             std::vector<std::uint8_t>* start = nullptr) {
  // Reads one sample from the start of the file and guesses from that, while the file's full
  // length is passed along too, because a candidate size has to account for all the bytes and not
  // for the sample's alone. A size given by the caller takes the place of one found in the file's
  // name.
  const std::int64_t bytes = std::max<std::int64_t>(file.Size(), 0);
  std::vector<std::uint8_t> read(
      static_cast<std::size_t>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(formats::kGuessSampleBytes))));
  // Reads at offset 0 and not at the current position, since InspectFile has already taken the
  // first bytes from this same open file.
  file.ReadAt(0, read.data(), read.size());
  formats::RAWGuess guess =
      formats::GuessRAW(read, static_cast<std::uint64_t>(bytes), size ? *size : formats::SizeInName(path), layout);
  // Moved out after the guess has used it, so that the callers can try GuessAfterHeader on the
  // same bytes without reading the file again.
  if (start != nullptr) *start = std::move(read);
  return guess;
}

std::string InspectRAW(rtl::File& file, const std::string& path, const Options& options) {
  // A format narrows the guess when one was named; the default layout does not count as named and
  // leaves every format open. No size is passed on, so -s has no part in the report.
  const std::optional<formats::RAWLayout> layout = options.formatGiven ? std::optional(options.layout) : std::nullopt;
  std::vector<std::uint8_t> start;
  const formats::RAWGuess guess = GuessRAWIn(file, path, layout, std::nullopt, &start);
  const std::int64_t bytes = file.Size();
  std::string text = Printable(path) + ": no picture type's signature: read as RAW, " +
                     rtl::Grouped(static_cast<std::uint64_t>(bytes)) + " bytes\n";
  // `clear` also promises at least one candidate, which front() relies on.
  if (guess.clear) {
    const formats::SizeCandidate& best = guess.candidates.front();
    text += "  guess: " + CandidateName(best) + MarginText(guess) + "\n";
  } else {
    text += "  no clear guess: " + guess.doubt + "\n";
  }
  if (!guess.alike.empty()) text += "  " + AlikeText(guess) + " exactly as well: the bytes cannot tell them apart\n";
  if (const std::optional<formats::HeaderGuess> after =
          formats::GuessAfterHeader(start, static_cast<std::uint64_t>(bytes), guess, layout)) {
    const formats::SizeCandidate& rest = after->guess.candidates.front();
    text += "  after a header of " + rtl::Grouped(after->header) + " bytes, " + CandidateName(rest) +
            " reads smoother (" + Fixed(rest.roughness, 3) +
            (guess.candidates.empty() ? std::string() : " against " + Fixed(guess.candidates.front().roughness, 3)) +
            "): pixolet-view opens it so\n";
  }
  // With no candidate there is no table to print, so the report ends with the near fits.
  if (guess.candidates.empty()) return text + NearFits(static_cast<std::uint64_t>(bytes));
  const std::size_t shown = std::min<std::size_t>(guess.candidates.size(), 12);
  text += "  candidates, likeliest first (" + std::to_string(shown) + " of " + rtl::Grouped(guess.candidates.size()) +
          "; roughness 0 smooth, 1 noise):\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const formats::SizeCandidate& c = guess.candidates[i];
    std::string line = "    " + SizeText(c.width, c.height);
    // Pads to column 18, or by one space where the text is already that long, so columns never run
    // together and nothing is cut. "    176 x 220" is 13 characters and gets five spaces; the next
    // resize does the same for column 30.
    line.resize(std::max<std::size_t>(line.size() + 1, 18), ' ');
    line += formats::RAWLayoutName(c.layout);
    line.resize(std::max<std::size_t>(line.size() + 1, 30), ' ');
    line += Fixed(c.roughness, 3);
    if (c.named) line += "  the size in its name";
    if (const char* panel = formats::PanelOfSize(c.width, c.height)) line += std::string("  ") + panel;
    text += line + "\n";
  }
  return text + NearFits(static_cast<std::uint64_t>(bytes));
}

}  // namespace

// Turns the guess into a copy of the options that the conversion can use, or throws. `said` is
// written just before the return, so it is untouched when this throws, and the caller's options
// stay as they were for the next file.
Options WithGuessedSize(const Options& options, const std::string& path, std::string& said) {
  std::optional<formats::NamedSize> given;
  // Without -s auto, both width and height must be set by now: they are read unchecked.
  if (!options.sizeAuto) given = formats::NamedSize{*options.width, *options.height, std::nullopt};
  // Unlike the report of --inspect, the default layout binds here: unless --format auto was given,
  // sizes are guessed for options.layout alone.
  const std::optional<formats::RAWLayout> layout = options.formatAuto ? std::nullopt : std::optional(options.layout);
  rtl::File file = rtl::File::OpenRead(path);
  std::vector<std::uint8_t> start;
  const formats::RAWGuess guess = GuessRAWIn(file, path, layout, given, &start);
  // A panel's frame after a header reads better than any size of the whole
  // file, whose best size is then a wrong one however clear; RAW inputs are
  // read from their first byte.
  if (!given) {
    if (const std::optional<formats::HeaderGuess> after =
            formats::GuessAfterHeader(start, static_cast<std::uint64_t>(file.Size()), guess, layout))
      throw rtl::Error("no clear guess of its size: after a header of " + rtl::Grouped(after->header) + " bytes, " +
                       CandidateName(after->guess.candidates.front()) +
                       " reads smoother than any size of the whole file, which the converter reads from its "
                       "first byte; pixolet-view opens it after the header");
  }
  // The given size went into GuessRAW as the named one. A first candidate without that mark has
  // some other size, which is no answer to a user who stated theirs.
  if (given && (guess.candidates.empty() || !guess.candidates.front().named))
    throw rtl::Error("no format of whole bytes makes " + SizeText(given->width, given->height) + " fill it exactly");
  if (!guess.clear) {
    std::string why = "no clear guess of its " + std::string(options.sizeAuto ? "size" : "format");
    if (!options.formatAuto)
      why += std::string(" in ") + formats::RAWLayoutName(options.layout) + " (--format auto guesses the format too)";
    why += ": " + guess.doubt;
    if (!guess.candidates.empty()) why += "; it could be " + CandidateList(guess, 4) + ", as --inspect lists";
    throw rtl::Error(why);
  }
  const formats::SizeCandidate& best = guess.candidates.front();
  Options guessed = options;
  guessed.width = best.width;
  guessed.height = best.height;
  guessed.layout = best.layout;
  said = "read as " + CandidateName(best) + ", guessed" + MarginText(guess);
  if (!guess.alike.empty()) said += "; " + AlikeText(guess) + " exactly as well";
  return guessed;
}

// `count` is a ceiling: it is lowered to the number of candidates, since taking more elements than
// a span holds is undefined.
std::string CandidateList(const formats::RAWGuess& guess, std::size_t count) {
  return rtl::Listed(std::span(guess.candidates).first(std::min(count, guess.candidates.size())), CandidateName,
                     " or ");
}

// The content decides, not the file's name: the first 64 bytes are matched against the picture
// types, and a file that matches none is treated as RAW. A shorter file passes the length really
// read, so the zeros after it are not taken for content. The picture branch opens the path anew;
// the RAW branch goes on with this open file.
std::string InspectFile(const std::string& path, const Options& options) {
  rtl::File file = rtl::File::OpenRead(path);
  std::array<std::uint8_t, 64> head{};
  const std::size_t got = file.ReadUpTo(head.data(), head.size());
  const std::optional<conversion::PictureType> type = conversion::TypeOfContent(head.data(), got);
  if (type) return InspectPicture(path, *type, options);
  return InspectRAW(file, path, options);
}

}  // namespace cli
