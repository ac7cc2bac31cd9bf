// SPDX-License-Identifier: MIT
#include "formats/RAWGuess.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <limits>

#include "formats/RAW.h"
#include "formats/RAWLayout.h"

namespace formats {
namespace {

// The common displays' sizes, each either way round.
struct Panel {
  std::int32_t width, height;
  const char* name;
};
constexpr std::array<Panel, 30> kPanels{{
    {72, 40, "0.42 inch OLED (SSD1306)"},
    {64, 48, "0.66 inch OLED (SSD1306)"},
    {128, 32, "0.91 inch OLED (SSD1306)"},
    {128, 64, "0.96-1.3 inch OLED (SSD1306, SH1106)"},
    {96, 64, "0.95 inch colour OLED (SSD1331)"},
    {160, 80, "0.96 inch panels (ST7735)"},
    {128, 128, "1.44-1.5 inch panels (ST7735, SSD1351)"},
    {160, 128, "1.8 inch panels (ST7735)"},
    {240, 135, "1.14 inch panels (ST7789)"},
    {240, 240, "1.3-1.54 inch and round 1.28 inch panels (ST7789, GC9A01)"},
    {280, 240, "1.69 inch panels (ST7789)"},
    {320, 172, "1.47 inch panels (ST7789)"},
    {320, 170, "1.9 inch panels (ST7789)"},
    {320, 240, "2.0-3.2 inch panels (ILI9341, ST7789)"},
    {400, 240, "2.7 inch memory LCD"},
    {480, 320, "3.5-4 inch panels (ILI9488, ST7796, HX8357)"},
    {480, 272, "4.3 inch RGB panels"},
    {480, 480, "4 inch square RGB panels"},
    {466, 466, "1.43 inch round AMOLED"},
    {800, 480, "5-7 inch RGB panels"},
    {854, 480, "FWVGA panels"},
    {1024, 600, "7 inch RGB panels"},
    {200, 200, "1.54 inch e-paper"},
    {250, 122, "2.13 inch e-paper"},
    {296, 128, "2.9 inch e-paper"},
    {640, 480, "VGA screens"},
    {800, 600, "SVGA screens"},
    {1024, 768, "XGA screens"},
    {1280, 720, "720p screens"},
    {1920, 1080, "1080p screens"},
}};

// Pairs of pixels compared for each candidate: enough that the ranking of
// a picture's sizes no longer changes, few enough for a 64 MiB file in a
// fraction of a second.
constexpr std::size_t kPairs = 16384;
// Each format's widths are ranked at one pair in kCoarse first; the
// kRefined likeliest are measured again at every pair.
constexpr std::size_t kCoarse = 8, kRefined = 16;

// A candidate is a clear guess when it is this much smoother than the next
// (by the test set of bench/guess-accuracy), in pixels this far below
// the roughness of pixels at random.
constexpr double kClearMargin = 1.15;
constexpr double kPictureRoughness = 0.75;
// A file read after a header is taken for a panel's picture after one when
// that reads clearly (a guess of its own) and this much smoother than the
// whole file: the whole file of a frame after a header holds no size of its
// rows, while a headerless picture may have a panel's size after some bytes
// that reads a little smoother than its own (1 in 70 of bench/guess-
// accuracy's files at 1.15 times; 1 in 300 at 1.5, which still finds 5 in
// 6 of its pictures after a header).
constexpr double kHeaderMargin = 1.5;
// A size is likelier the closer it is to square, and at a common panel's
// size: a picture's rows read 4 times too short lie beside pixels of the
// same row, often as alike as the row above in drawings and screenshots.
constexpr double kStretchWeight = 0.05, kPanelBonus = 0.05;
// What a doubtful alpha, a level's bit that never changes and a channel
// whose high bits change more often than its low bits weigh against the
// roughness (by the test set of bench/guess-accuracy).
constexpr double kAlphaWeight = 0.5, kStillWeight = 0.5, kTurnedWeight = 20.0;
// What bytes whose even and odd places hold differently spread levels weigh
// against a format of one byte a pixel, per share of a channel's range
// they are moved by beyond what dithering moves them (by the test set of
// bench/guess-accuracy).
constexpr double kPairedWeight = 10.0;
// What a colour format's neighbours changing in hue rather than in light
// weighs against it, beyond the format whose neighbours change least so
// (by the test set of bench/guess-accuracy): a picture's neighbours mostly
// differ in light and shade, while channels read from another's bits
// change apart (a glyph's alpha read as green).
constexpr double kHueWeight = 4.0;

// How far apart two colour values are: their channels' differences summed.
inline unsigned Apart(ColorValue a, ColorValue b) {
  unsigned d = 0;
  for (unsigned s = 0; s < 32; s += 8) {
    const int x = static_cast<int>((a >> s) & 0xFFu) - static_cast<int>((b >> s) & 0xFFu);
    d += static_cast<unsigned>(x < 0 ? -x : x);
  }
  return d;
}

// How far two colour values are apart in red, green and blue (the length
// of their difference), and how much of it is of hue: the part of the
// difference off the line of greys, or off the line from black through the
// brighter of the two, whichever is less (an edge of saturated ink on
// black differs in light alone).
struct Change {
  double hue = 0, all = 0;
};
inline Change ChangeOf(ColorValue a, ColorValue b) {
  std::array<double, 3> x{}, y{}, d{};
  for (unsigned c = 0; c < 3; ++c) {
    x[c] = static_cast<double>((a >> (8 * c)) & 0xFFu);
    y[c] = static_cast<double>((b >> (8 * c)) & 0xFFu);
    d[c] = x[c] - y[c];
  }
  const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (length2 == 0) return {};
  const auto& bright = x[0] + x[1] + x[2] >= y[0] + y[1] + y[2] ? x : y;
  const double alongGrey = d[0] + d[1] + d[2];
  const double alongBright = d[0] * bright[0] + d[1] * bright[1] + d[2] * bright[2];
  const double bright2 = bright[0] * bright[0] + bright[1] * bright[1] + bright[2] * bright[2];
  // (The squared lengths off each line; the brighter of two colours that
  // differ is not black, bright2 > 0.)
  const double offGrey = length2 - alongGrey * alongGrey / 3;
  const double offBright = length2 - alongBright * alongBright / bright2;
  return {std::sqrt(std::max(0.0, std::min(offGrey, offBright))), std::sqrt(length2)};
}

// Levels at even places and at odd places of a file read as one byte a
// pixel (byte values counted in `even`, `odd`): a picture's pixels are spread
// alike at both, but the high and low bytes of 16-bit pixels are not. How
// far they are apart, as the share of a channel's range its levels must be
// moved by to make one spread the other (the earth mover's distance), beyond
// one level (an ordered dither's pattern moves them by less) or 4 in 255;
// the most common byte left out (a plain background holds both places
// alike), the rest when both places hold enough of them.
template <RAWLayout L>
double PairedBytesApart(std::array<std::uint32_t, 256> even, std::array<std::uint32_t, 256> odd) {
  constexpr PixelFormat f = FormatOf(L);
  static_assert(f.PixelBytes() == 1);
  constexpr std::uint32_t kEnoughBytes = 256;
  std::size_t common = 0;
  for (std::size_t v = 1; v < 256; ++v)
    if (even[v] + odd[v] > even[common] + odd[common]) common = v;
  even[common] = odd[common] = 0;
  std::uint64_t evens = 0, odds = 0;
  for (std::size_t v = 0; v < 256; ++v) {
    evens += even[v];
    odds += odd[v];
  }
  if (evens < kEnoughBytes || odds < kEnoughBytes) return 0;
  double apart = 0;
  for (std::size_t c = 0; c < f.channelCount; ++c) {
    if (f.channels[c].channel == '0' || f.channels[c].channel == '1') continue;
    const unsigned shift = detail::WordShift(f, c), levels = 1u << f.channels[c].bits;
    std::array<double, 256> spread{};  // even's share less odd's, by level
    for (std::size_t v = 0; v < 256; ++v)
      spread[(v >> shift) & (levels - 1)] += static_cast<double>(even[v]) / static_cast<double>(evens) -
                                             static_cast<double>(odd[v]) / static_cast<double>(odds);
    double moved = 0, below = 0;
    for (unsigned l = 0; l + 1 < levels; ++l) moved += std::abs(below += spread[l]);
    const double allowed = std::max(1.0, 4.0 * (levels - 1) / 255);
    apart = std::max(apart, std::max(0.0, moved - allowed) / (levels - 1));
  }
  return apart;
}

// The same fractions of the sample for every candidate, so that their
// roughness is measured at the same places (a fixed sequence: the guess
// is the same each time); the first half in order, so that the places are
// read through the file from its start (random places in a large file
// cost a cache miss each).
const std::array<std::uint32_t, 2 * kPairs>& Fractions() {
  static const auto fractions = [] {
    std::array<std::uint32_t, 2 * kPairs> f{};
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (auto& v : f) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      v = static_cast<std::uint32_t>(state >> 32);
    }
    std::sort(f.begin(), f.begin() + kPairs);
    return f;
  }();
  return fractions;
}

// The place `fraction` of the way through [from, to).
inline std::uint64_t Between(std::uint64_t from, std::uint64_t to, std::uint32_t fraction) {
  return from + (((to - from) * fraction) >> 32);
}

// The bits of a format's pixel that are always 0, and always 1.
struct FixedBits {
  std::uint32_t zeros = 0, ones = 0, alpha = 0;
};
constexpr FixedBits FixedBitsOf(const PixelFormat& f) {
  FixedBits fixed;
  for (std::size_t i = 0; i < f.channelCount; ++i) {
    const std::uint32_t mask = ((1u << f.channels[i].bits) - 1) << detail::WordShift(f, i);
    if (f.channels[i].channel == '0') fixed.zeros |= mask;
    if (f.channels[i].channel == '1') fixed.ones |= mask;
    if (f.channels[i].channel == 'a') fixed.alpha |= mask;
  }
  return fixed;
}

// The sides of the sizes of `pixels` pixels, wide side and narrow, no more
// than 32 times as wide as high and the converter can hold.
std::vector<std::int32_t> WidthsOf(std::uint64_t pixels) {
  std::vector<std::int32_t> widths;
  // (The size a converted picture's 32-bit BMP holds: PictureSize's.)
  constexpr std::uint64_t kMostPixels = (std::numeric_limits<std::int32_t>::max() - bmp::kInfoHeaderEnd) / 4u;
  if (pixels > kMostPixels) return widths;
  for (std::uint64_t s = kGuessSmallestSide; s * s <= pixels; ++s) {
    if (pixels % s != 0 || pixels / s > 32 * s) continue;
    widths.push_back(static_cast<std::int32_t>(s));
    if (pixels / s != s) widths.push_back(static_cast<std::int32_t>(pixels / s));
  }
  std::sort(widths.begin(), widths.end());
  return widths;
}

// The candidates of format L for `sample` (a whole number of its pixels
// from the file's start) in a file of `pixels` pixels; for a format of
// red, green and blue, the share of its neighbours' changes that is of hue.
template <RAWLayout L>
std::optional<double> RankFormat(std::span<const std::uint8_t> sample, std::uint64_t pixels,
                                 std::vector<SizeCandidate>& out) {
  constexpr PixelFormat f = FormatOf(L);
  constexpr std::size_t n = f.PixelBytes();
  constexpr FixedBits fixed = FixedBitsOf(f);
  constexpr bool kColour = f.BitsOf('r') > 0 && f.BitsOf('g') > 0 && f.BitsOf('b') > 0;
  const std::uint64_t have = sample.size() / n;
  if (have < std::uint64_t{2} * kGuessSmallestSide) return std::nullopt;
  const std::uint8_t* data = sample.data();
  const auto word = [data](std::uint64_t i) { return detail::LoadPixel<L>(data + i * n); };
  const auto colour = [&word](std::uint64_t i) { return detail::DecodePixel<L>(word(i)); };
  const auto& u = Fractions();
  // A small file is measured at no more pairs than it has pixels.
  const std::size_t spread = static_cast<std::size_t>(std::max<std::uint64_t>(1, kPairs / have));
  const std::size_t pairs = (kPairs + spread - 1) / spread;
  // A file that sets a bit the format keeps 0 (or clears one it keeps 1)
  // is not in it; one pixel in 200 is let pass, for a stray header.
  std::size_t broken = 0, opaque = 0, clear = 0;
  std::uint32_t anySet = 0, allSet = ~0u;
  std::array<std::uint32_t, 32> flips{};
  std::array<std::uint32_t, 256> even{}, odd{};  // byte values, of a format of one byte
  double beside = 0, random = 0;
  double hue = 0, changed = 0;
  for (std::size_t k = 0; k < kPairs; k += spread) {
    const std::uint64_t i = Between(1, have - 1, u[k]);
    const std::uint32_t w = word(i);
    broken += ((w & fixed.zeros) != 0 || (w & fixed.ones) != fixed.ones) ? 1 : 0;
    anySet |= w;
    allSet &= w;
    const std::uint32_t flipped = w ^ word(i - 1);
    for (unsigned b = 0; b < 8 * n; ++b) flips[b] += (flipped >> b) & 1u;
    if constexpr (n == 1) ++(i % 2 == 0 ? even : odd)[w];
    const ColorValue c = colour(i);
    opaque += (c >> 24) == 0xFF ? 1 : 0;
    clear += (c >> 24) == 0 ? 1 : 0;
    const ColorValue before = colour(i - 1);
    beside += Apart(c, before);
    if constexpr (kColour) {
      const Change change = ChangeOf(c, before);
      hue += change.hue;
      changed += change.all;
    }
    random += Apart(colour(Between(0, have, u[k])), colour(Between(0, have, u[kPairs + k])));
  }
  if (broken * 200 > pairs) return std::nullopt;
  // A picture's alpha is mostly opaque, or clear around a shape: alpha
  // read from bits of colour takes every level, and a file read as wholly
  // clear is no picture.
  double doubt = 1;
  if constexpr (f.HasAlpha()) {
    const double ends = static_cast<double>(opaque + clear) / static_cast<double>(pairs);
    doubt = 1 + kAlphaWeight * (1 - ends) + (opaque * 20 < pairs ? kAlphaWeight : 0);
  }
  // Bits that never change are the format's fixed bits, or an opaque
  // alpha; a level's bit that never changes in a picture is rare, and
  // likelier a sign of another format (rgb555 read as rgb565: red's top
  // bit always 0).
  constexpr std::uint32_t kWordBits = n >= 4 ? ~0u : (1u << (8 * n)) - 1;
  std::uint32_t still = ~(anySet ^ allSet) & kWordBits & ~(fixed.zeros | fixed.ones);
  if ((allSet & fixed.alpha) == fixed.alpha) still &= ~fixed.alpha;
  doubt *= 1 + kStillWeight * std::popcount(still);
  // A level's high bits change less often between neighbours than its low
  // bits; a channel that holds another's low bits above its own changes
  // more often at the top.
  double turned = 0, all = 0;
  for (std::size_t c = 0; c < f.channelCount; ++c) {
    const unsigned low = detail::WordShift(f, c), bits = f.channels[c].bits;
    if (f.channels[c].channel == '0' || f.channels[c].channel == '1') continue;
    for (unsigned b = low; b + 1 < low + bits; ++b)
      turned += std::max(0.0, static_cast<double>(flips[b + 1]) - static_cast<double>(flips[b]));
    for (unsigned b = low; b < low + bits; ++b) all += flips[b];
  }
  if (all > 0) doubt *= 1 + kTurnedWeight * turned / all;
  if constexpr (n == 1) doubt *= 1 + kPairedWeight * PairedBytesApart<L>(even, odd);
  // A picture of pixels all alike has no roughness at any size.
  const auto roughnessOf = [&](std::int32_t width, std::size_t step) {
    const auto w = static_cast<std::uint64_t>(width);
    double above = 0;
    for (std::size_t k = 0; k < kPairs; k += spread * step) {
      const std::uint64_t i = Between(w, have, u[k]);
      above += Apart(colour(i), colour(i - w));
    }
    above *= static_cast<double>(step);
    const auto height = static_cast<std::int32_t>(pixels / w);
    const double stretch = 1 + kStretchWeight * std::abs(std::log2(static_cast<double>(width) / height));
    const double panel = PanelOfSize(width, height) != nullptr ? 1 - kPanelBonus : 1;
    return random == 0 ? 0 : panel * stretch * doubt * (beside + above) / (2 * random);
  };
  // Every width measured at one place in kCoarse first, the likeliest
  // again at every place.
  const std::size_t first = out.size();
  for (const std::int32_t width : WidthsOf(pixels)) {
    if (static_cast<std::uint64_t>(width) + 1 >= have) break;
    out.push_back({width, static_cast<std::int32_t>(pixels / static_cast<std::uint64_t>(width)), L,
                   roughnessOf(width, kCoarse), false});
  }
  const auto mine = out.begin() + static_cast<std::ptrdiff_t>(first);
  const auto refined = mine + static_cast<std::ptrdiff_t>(std::min<std::size_t>(kRefined, out.size() - first));
  std::partial_sort(mine, refined, out.end(),
                    [](const SizeCandidate& a, const SizeCandidate& b) { return a.roughness < b.roughness; });
  for (auto c = mine; c != refined; ++c) c->roughness = roughnessOf(c->width, 1);
  if (!kColour || changed == 0) return std::nullopt;
  return hue / changed;
}

bool SameSize(const SizeCandidate& a, const SizeCandidate& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

NamedSize SizeInName(std::string_view path) {
  NamedSize named;
  const std::size_t slash = path.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The last "WxH" whose sides are numbers of up to 5 digits.
  const auto digit = [&name](std::size_t i) { return i < name.size() && name[i] >= '0' && name[i] <= '9'; };
  for (std::size_t x = 1; x + 1 < name.size(); ++x) {
    if (name[x] != 'x' || !digit(x - 1) || !digit(x + 1)) continue;
    std::size_t from = x, to = x + 1;
    while (from > 0 && digit(from - 1)) --from;
    while (digit(to)) ++to;
    if (x - from > 5 || to - x - 1 > 5) continue;
    named.width = std::stoi(name.substr(from, x - from));
    named.height = std::stoi(name.substr(x + 1, to - x - 1));
    if (named.width == 0 || named.height == 0) named.width = named.height = 0;
  }
  // The longest format name in it as a word of its own ("a8" is not a
  // format in "data8.raw").
  const auto word = [&name](std::size_t i) {
    return i < name.size() && std::isalnum(static_cast<unsigned char>(name[i]));
  };
  std::size_t longest = 0;
  for (const PixelFormat& f : kPixelFormats) {
    const std::string_view formatName = f.name;
    for (std::size_t at = name.find(formatName); at != std::string::npos; at = name.find(formatName, at + 1)) {
      if ((at > 0 && word(at - 1)) || word(at + formatName.size()) || formatName.size() <= longest) continue;
      longest = formatName.size();
      named.layout = f.layout;
    }
  }
  return named;
}

const char* PanelOfSize(std::int32_t width, std::int32_t height) {
  for (const Panel& p : kPanels)
    if ((p.width == width && p.height == height) || (p.width == height && p.height == width)) return p.name;
  return nullptr;
}

std::vector<PanelFit> PanelsHeldWithBytesOver(std::uint64_t fileBytes) {
  std::vector<PanelFit> fits;
  for (const Panel& p : kPanels)
    for (const std::size_t bytes : {1, 2, 3, 4}) {
      const std::uint64_t used =
          std::uint64_t{static_cast<std::uint32_t>(p.width)} * static_cast<std::uint32_t>(p.height) * bytes;
      if (used < fileBytes && (fileBytes - used) * 8 <= fileBytes)
        fits.push_back({p.width, p.height, bytes, fileBytes - used});
    }
  std::stable_sort(fits.begin(), fits.end(), [](const PanelFit& a, const PanelFit& b) { return a.over < b.over; });
  return fits;
}

std::optional<HeaderGuess> GuessAfterHeader(std::span<const std::uint8_t> file, std::uint64_t fileBytes,
                                            const RAWGuess& exact, std::optional<RAWLayout> layout) {
  std::optional<HeaderGuess> best;
  // A size the file's name gives holds where it fills the file.
  if (!exact.candidates.empty() && exact.candidates.front().named) return best;
  double smoothest = exact.candidates.empty() ? std::numeric_limits<double>::infinity()
                                              : exact.candidates.front().roughness / kHeaderMargin;
  std::uint64_t tried = 0;
  int headers = 0;
  for (const PanelFit& fit : PanelsHeldWithBytesOver(fileBytes)) {
    // Each header once (a panel's size in another format may leave the
    // same), the four shortest.
    if (fit.over > file.size() || fit.over == tried) continue;
    if (++headers > 4) break;
    tried = fit.over;
    RAWGuess rest = GuessRAW(file.subspan(static_cast<std::size_t>(fit.over)), fileBytes - fit.over, {}, layout);
    if (rest.clear && rest.candidates.front().roughness > 0 && rest.candidates.front().roughness < smoothest) {
      smoothest = rest.candidates.front().roughness / kHeaderMargin;
      best = HeaderGuess{fit.over, std::move(rest)};
    }
  }
  return best;
}

RAWGuess GuessRAW(std::span<const std::uint8_t> start, std::uint64_t fileBytes, const NamedSize& named,
                  std::optional<RAWLayout> layout) {
  RAWGuess guess;
  // Each colour format's candidates (from, to) and its hue share.
  struct Hue {
    std::size_t from, to;
    double share;
  };
  std::vector<Hue> hues;
  start = start.first(std::min({start.size(), kGuessSampleBytes, static_cast<std::size_t>(fileBytes)}));
  for (const PixelFormat& f : kPixelFormats) {
    if (!GuessableFormat(f) || (layout && *layout != f.layout)) continue;
    const std::size_t n = f.PixelBytes();
    if (fileBytes % n != 0) continue;
    WithLayout(f.layout, [&]<RAWLayout L>() {
      if constexpr (GuessableFormat(FormatOf(L))) {
        const std::size_t from = guess.candidates.size();
        const auto share = RankFormat<L>(start.first(start.size() / n * n), fileBytes / n, guess.candidates);
        if (share) hues.push_back({from, guess.candidates.size(), *share});
      }
    });
  }
  // The colour formats weighed against the one whose neighbours change
  // least in hue: a format of grey has none to weigh.
  double least = std::numeric_limits<double>::infinity();
  for (const Hue& h : hues) least = std::min(least, h.share);
  for (const Hue& h : hues)
    for (std::size_t i = h.from; i < h.to; ++i) guess.candidates[i].roughness *= 1 + kHueWeight * (h.share - least);
  auto& c = guess.candidates;
  // What the name says ranks first: its size, then its format; the table's
  // order (RGB before BGR) among those that read as well.
  const auto namedRank = [&named](const SizeCandidate& s) {
    return (s.named ? 2 : 0) + (named.layout && s.layout == *named.layout ? 1 : 0);
  };
  for (SizeCandidate& s : c) s.named = s.width == named.width && s.height == named.height;
  std::stable_sort(c.begin(), c.end(), [&namedRank](const SizeCandidate& a, const SizeCandidate& b) {
    if (namedRank(a) != namedRank(b)) return namedRank(a) > namedRank(b);
    return a.roughness < b.roughness;
  });
  if (c.empty()) {
    guess.doubt = "no size of at least " + std::to_string(kGuessSmallestSide) + " x " +
                  std::to_string(kGuessSmallestSide) + " pixels in any format fills it exactly";
    return guess;
  }
  const SizeCandidate& first = c.front();
  // Only the candidates the name ranks as high vie with the first.
  const SizeCandidate* next = nullptr;
  for (std::size_t i = 1; i < c.size() && next == nullptr && namedRank(c[i]) == namedRank(first); ++i) {
    // (The same bytes: red and blue exchanged, alpha and an unused byte
    // that is opaque.)
    if (SameSize(c[i], first) && std::abs(c[i].roughness - first.roughness) <= 1e-9 * first.roughness) {
      guess.alike.push_back(c[i].layout);
      continue;
    }
    next = &c[i];
  }
  if (first.roughness == 0 && (next == nullptr || next->roughness == 0)) {
    guess.doubt = "its pixels are all alike, at any size";
    return guess;
  }
  guess.margin =
      next == nullptr ? std::numeric_limits<double>::infinity() : next->roughness / std::max(first.roughness, 1e-9);
  if (first.roughness > kPictureRoughness) {
    guess.doubt = "no size and format makes rows that follow each other: it reads as noise";
  } else if (guess.margin < kClearMargin) {
    guess.doubt = "the likeliest candidates read almost as well as each other";
  } else {
    guess.clear = true;
  }
  return guess;
}

}  // namespace formats
