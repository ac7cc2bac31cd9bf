// SPDX-License-Identifier: MIT
#include "cli/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "cli/Presets.h"
#include "formats/CArray.h"
#include "formats/LvglImage.h"
#include "formats/PictureSize.h"
#include "formats/PixelFormats.h"
#include "formats/RowStages.h"
#include "rtl/FileNames.h"

namespace cli {
namespace {

// A whole decimal number in the signed 32-bit range.
std::optional<std::int32_t> Number(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, so "12a" and "176 " fail, as do an empty text and a value
  // beyond 32 bits. A minus sign is accepted, so callers check the range themselves.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// RRGGBB in hex, with or without a leading #.
std::optional<formats::ColorValue> Colour(std::string_view text) {
  // Takes off one # at most; a second one then fails as a hex digit.
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  std::uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
  // Exactly six digits are wanted: the short form "fff" parses as a number but is refused by its
  // length, and a "0x" in front stops the parse at the x.
  if (text.size() != 6 || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // For ff8040 the three arguments are 0xFF, 0xFF80 and 0xFF8040, whose low bytes are the red,
  // green and blue channels.
  return formats::MakeColor(rgb >> 16, rgb >> 8, rgb);
}

}  // namespace

// What this build reads and writes: a build without the picture libraries
// takes BMP and RAW files only, and the Windows converter's has no Netpbm.
#if defined(PIX_PICTURE_LIBRARIES) && defined(PIX_NO_NETPBM)
#define PIX_WHAT                                                                 \
  "Converts each picture FILE (BMP, PNG, JPEG, GIF, WebP, TIFF) to a RAW file\n" \
  "and each RAW FILE to a 32-bit BMP file (or a PNG file, with --to png),\n"
// These macros are joined to the usage text as adjacent string literals, so each has to stay a
// plain literal, and each kind of build has to define all five names. A note carries its own line
// end.
#define PIX_BUILD_NOTE "This build reads no PNM (PBM, PGM or PPM) picture.\n"
#define PIX_FROM_TYPES                                                              \
  "  --from TYPE      the type of standard input, read when FILE is -: bmp, raw,\n" \
  "                   png, jpeg, gif, webp or tiff\n"
#elif defined(PIX_PICTURE_LIBRARIES)
#define PIX_WHAT                                                                 \
  "Converts each picture FILE (BMP, PNG, JPEG, GIF, WebP, TIFF, PNM) to a RAW\n" \
  "file and each RAW FILE to a 32-bit BMP file (or a PNG file, with --to png),\n"
// Empty and not left undefined, so that the usage text compiles the same way and gains no blank
// line.
#define PIX_BUILD_NOTE ""
#define PIX_FROM_TYPES                                                              \
  "  --from TYPE      the type of standard input, read when FILE is -: bmp, raw,\n" \
  "                   png, jpeg, gif, webp, tiff or pnm\n"
#endif
#ifdef PIX_PICTURE_LIBRARIES
// Shared by both builds with the picture libraries, with Netpbm or without, since neither the
// output types nor the examples depend on it.
#define PIX_TO_TYPES                                                               \
  "  --to bmp|png     what RAW inputs are written as (default: bmp; also chosen\n" \
  "                   by an -o ending in .png)\n"
#define PIX_PICTURE_EXAMPLES                                                        \
  "  pixolet-convert logo.png                      logo.RAW beside it\n"            \
  "  pixolet-convert -d out photos/*.jpg           out/NAME.RAW for each\n"         \
  "  pixolet-convert -s 176x220 screen.raw         screen.BMP\n"                    \
  "  pixolet-convert -s 176x220 --to png screen.raw\n"                              \
  "  pixolet-convert --background ffffff --dither ordered -o badge.raw badge.png\n" \
  "  pixolet-convert --layout rgb565le --c-array -d src logo.png   src/logo.h\n"    \
  "  make-logo | pixolet-convert --from png -o - - > logo.raw\n"
#else
#define PIX_WHAT "Converts each BMP FILE to a RAW file and each RAW FILE to a 32-bit BMP file,\n"
#define PIX_BUILD_NOTE "This build reads and writes no PNG, JPEG, GIF, WebP, TIFF or PNM picture.\n"
#define PIX_FROM_TYPES "  --from TYPE      the type of standard input, read when FILE is -: bmp or raw\n"
#define PIX_TO_TYPES "  --to bmp         what RAW inputs are written as (this build writes no PNG)\n"
#define PIX_PICTURE_EXAMPLES                                                \
  "  pixolet-convert logo.bmp                      logo.RAW beside it\n"    \
  "  pixolet-convert -d out icons/*.bmp            out/NAME.RAW for each\n" \
  "  pixolet-convert -s 176x220 screen.raw         screen.BMP\n"            \
  "  pixolet-convert --dither ordered -o badge.raw badge.bmp\n"             \
  "  pixolet-convert --layout rgb565le --c-array -d src logo.bmp   src/logo.h\n"
#endif

namespace {

// The help is kept in two halves because the --format entry between them is generated from the
// pixel-format table. PIX_WHAT ends in a comma: the line after it, "named as FILE with...",
// finishes its sentence.
const char* const kUsageBeforeLayouts =
    "usage: pixolet-convert [-s WIDTHxHEIGHT] [-o OUTPUT | -d FOLDER] [--to TYPE]\n"
    "                       [--format NAME | --layout NAME] [--threshold N] [--invert]\n"
    "                       [--round HOW | --dither METHOD] [--background RRGGBB]\n"
    "                       [--container NAME | --c-array] [--compress HOW] [--align N]\n"
    "                       [--c-attribute TEXT] [--for PRESET] [--name NAME]\n"
    "                       [--c-bundle FILE.h] [--depfile FILE] [--preview FILE.png]\n"
    "                       [--compare FILE.png] [--max-pixels N] [-j N] [-q]\n"
    "                       [--] FILE...\n"
    "       pixolet-convert --from TYPE [options] -o OUTPUT -\n"
    "       pixolet-convert --inspect [--format NAME] FILE...\n"
    "       pixolet-convert --formats | --for list | --help | --version\n" PIX_WHAT
    "named as FILE with the output type's extension, beside FILE or in FOLDER.\n" PIX_BUILD_NOTE
    "\n"
    "  -s WIDTHxHEIGHT  the size of the RAW inputs, in pixels; -s auto guesses each\n"
    "                   one's from its bytes, or reads it from its name (--inspect)\n"
    "  -o OUTPUT        the output file, for a single FILE; - for standard output\n"
    "  -d FOLDER        the folder the outputs are written to\n" PIX_FROM_TYPES PIX_TO_TYPES
    "  --background RRGGBB\n"
    "                   the colour that transparent pixels are laid over, in hex\n"
    "                   (default: 000000, black); --background ffffff for white;\n"
    "                   formats with alpha keep it instead\n";
// These entries are wrapped by hand to the column that LayoutEntry uses for its own, so a new
// entry should keep the text starting at column 19 and the lines within 80.
const char* const kUsageAfterLayouts =
    "  --threshold N    a 1-bit format's pixels are on where the luma is N or more\n"
    "                   (0 to 256; default: 128), without dithering\n"
    "  --invert         turn a grey or 1-bit format's levels over (white to black)\n"
    "  --round truncate|nearest\n"
    "                   each channel cut to its top bits (the default, the window's\n"
    "                   bytes) or its nearest level\n"
    "  --dither METHOD  dither RAW outputs: none (the default: each channel cut to\n"
    "                   the format's bits, as the window does), ordered or diffusion\n"
    "  --container NAME what the bytes are written as: raw (the default), c (a C\n"
    "                   header, NAME.h), c-words (a header of 16- or 32-bit words),\n"
    "                   xbm (mono; set bits dark), lvgl9-bin, lvgl9-c or lvgl8-c\n"
    "                   (the GUI library's image files); an -o ending in .h, .xbm\n"
    "                   or (with a --format the GUI library names) .bin chooses too\n"
    "  --align N        pad each row of the GUI library's images to a multiple of\n"
    "                   N bytes (its stride alignment)\n"
    "  --compress rle|lz4\n"
    "                   write lvgl9-bin images compressed as the library reads them\n"
    "  --c-array        the same as --container c\n"
    "  --c-attribute TEXT\n"
    "                   put TEXT, such as PROGMEM, between a C array's name and its\n"
    "                   bytes\n"
    "  --for PRESET     the format, container and attribute for the code that reads\n"
    "                   the pictures: lvgl9, lvgl9-swapped, lvgl8, tft-espi,\n"
    "                   adafruit-gfx, adafruit-gfx-mono, u8g2, ssd1306 or esp-lcd;\n"
    "                   --for list prints what each one is\n"
    "  --name NAME      the header's array name (default: from the output's name)\n"
    "  --preview FILE.png\n"
    "                   also write what the panel will show: the output read back\n"
    "  --compare FILE.png\n"
    "                   also write the picture, the panel's and their difference\n"
    "                   (one level shows as 128) side by side\n"
    "  --c-bundle FILE.h\n"
    "                   also write FILE.h, which includes every header written and\n"
    "                   holds a table of their pictures (name, size, format, bytes)\n"
    "  --depfile FILE   write FILE, a Make rule of each output written and its\n"
    "                   input, for a build to convert what changed\n"
    "  --max-pixels N   refuse, before reading its pixels, a picture of more than\n"
    "                   N pixels (default: any whose 32-bit BMP fits 2 GiB)\n"
    "  -j N             convert on N threads (default: one per core)\n"
    "  -q               print nothing but errors\n"
    "  --               every argument after it is a FILE\n"
    "  --inspect        print what each FILE holds: a picture's type, size, depth,\n"
    "                   alpha, colours and frames; a RAW file's likeliest sizes and\n"
    "                   formats\n"
    "  --formats        print each pixel format's bits, the bytes of a pure red\n"
    "                   pixel and who takes it, and exit\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "\n"
    "Examples:\n" PIX_PICTURE_EXAMPLES
    "\n"
    "Exit status: 0 when every output was written, 1 when any failed, 2 for a usage error.\n";

// The --format entry, from the pixel-format table: each name and its note,
// wrapped as the help's other entries are; then --layout's.
std::string LayoutEntry() {
  // Works in two passes: first the whole entry as one long line of text, then that text broken at
  // its spaces into lines of at most 80 columns. A format added to the table thus appears in the
  // help without any change here.
  std::string text = "the pixels of RAW inputs and outputs:";
  for (std::size_t i = 0; i < formats::kPixelFormats.size(); ++i) {
    const formats::PixelFormat& f = formats::kPixelFormats[i];
    // The separator goes before each name, so three names read " a, b or c".
    text += i == 0 ? " " : i + 1 == formats::kPixelFormats.size() ? " or " : ", ";
    text += f.name;
    if (*f.note != '\0') text += std::string(" (") + f.note + ")";
  }
  // kIndent is the length of "  --format NAME    ", 19 characters. The first line of text follows
  // that label directly, and the later ones get as many spaces, which lines them up.
  constexpr std::size_t kIndent = 19, kWidth = 80;
  std::string entry = "  --format NAME    ", line;
  std::size_t at = 0;
  while (at < text.size()) {
    // After the last word there is no space to find, and the npos is brought down to the text's
    // length; `at` then moves past the end and stops the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    // The 1 is the space that would join the word on. With 55 characters in the line, a word of 5
    // just fits (19 + 55 + 1 + 5 = 80) and one of 6 starts a new line. The test for an empty line
    // lets a word too long for any line stand alone without a blank line before it.
    if (!line.empty() && kIndent + line.size() + 1 + word.size() > kWidth) {
      entry += line + "\n" + std::string(kIndent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  // The loop puts out a line when the next word overflows it, so the last line is still waiting
  // here.
  return entry + line + "\n" +
         "  --format auto    guess each RAW input's format from its bytes (a picture's\n"
         "                   output needs a format named)\n"
         "  --layout NAME    the same, for the 5-6-5 names alone:\n" +
         std::string(19, ' ') + formats::PixelFormatNames(" or ", true) + "\n";
}

}  // namespace

// Builds the text of --formats, one row for each entry of the pixel-format table. The widths in
// the row's format string match the heading: 10, 4 and 9 characters with the gaps between them put
// "taken by" at column 28.
std::string FormatsTable() {
  // The bytes a pure red pixel is written as show each format's order.
  std::string table = "format     bits  red pixel  taken by\n";
  for (const formats::PixelFormat& f : formats::kPixelFormats) {
    const std::vector<std::uint8_t> red = formats::RedPixelBytes(f.layout);
    const std::size_t count = red.size();
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
      char hex[8];
      // An indexed format's first four bytes are set apart from the rest by " .. ". The longest
      // piece, such as " .. FF", is six characters and its terminator, which fits the eight bytes
      // of `hex`.
      std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : f.Indexed() && i == 4 ? " .. " : " ", red[i]);
      bytes += hex;
    }
    char line[64];
    // The widths are minimums, so more than nine characters of bytes push the last column to the
    // right. The users' text is appended outside the fixed buffer, so its length is not bound by
    // the 64 bytes.
    std::snprintf(line, sizeof line, "%-10s %4u  %-9s  ", f.name, static_cast<unsigned>(f.bits), bytes.c_str());
    table += line + std::string(f.users) + "\n";
  }
  return table;
}

namespace {}  // namespace

// Put together on the first call and kept until the program ends, so the reference stays good; the
// language makes the first call safe to race from several threads.
const std::string& Usage() {
  static const std::string usage = kUsageBeforeLayouts + LayoutEntry() + kUsageAfterLayouts;
  return usage;
}

// Works in two stages. The loop takes the arguments in order, checks each value by itself and lets
// a later option replace an earlier one. Then, with everything known, the preset is applied and
// the combinations are checked, so the order in which options were typed does not matter to those
// checks. Anything refused is thrown as UsageError, and no file is opened here.
Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  // The last two remember that an option was typed, which the stored value cannot show: a
  // threshold typed as its default would look untouched, and a preset fills in the attribute too.
  bool onlyFiles = false, thresholdGiven = false, attributeGiven = false;
  // Remembered here and applied after the loop, so that --for may stand before or after the
  // options it conflicts with. Given twice, the last one counts.
  const Preset* preset = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A value may also be joined to its option, as in -j4 or -dout.
    std::optional<std::string> joined;
    // "-j4" becomes the option "-j" with the joined value "4". Long options are not touched, as
    // their second character is a dash, and neither is a bare "-s", whose value is the next
    // argument.
    if (!onlyFiles && arg.size() > 2 && arg[0] == '-' && std::strchr("sodj", arg[1]) != nullptr) {
      joined = arg.substr(2);
      arg.resize(2);
    }
    // Moves `i` on when it uses the next argument, so the loop does not see that one again. It
    // must therefore be called once for each option. The next argument is taken whatever it looks
    // like, which is what lets "-o -" name standard output.
    const auto value = [&]() -> std::string {
      if (joined) return *joined;
      if (i + 1 >= argc) throw UsageError{"option " + arg + " needs a value"};
      return argv[++i];
    };
    // The value of option `name` where `arg` is it, as "--name VALUE" or
    // "--name=VALUE"; nullopt for any other argument.
    const auto valueOf = [&](std::string_view name) -> std::optional<std::string> {
      // A long option has no joined value at this point, so this takes the next argument.
      if (arg == name) return value();
      // The character after the name has to be "=", so "--formats" is not taken for "--format" nor
      // "--format=x" for "--for". "--name=" gives an empty value, which is left to the option's
      // own check.
      if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
      return std::nullopt;
    };
    // A lone "-" is a file, standing for standard input, and after "--" so is everything else,
    // dashes or not.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      o.files.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "-q") {
      o.quiet = true;
    } else if (arg == "-s") {
      const std::string size = value();
      if (size == "auto") {
        o.sizeAuto = true;
        // Drops a size given earlier, as a later size turns sizeAuto off again: of several -s the
        // last one holds, and the two settings are never on together.
        o.width = o.height = std::nullopt;
        continue;
      }
      const std::size_t x = size.find_first_of("xX");
      // Without an x both halves are missing and the check below refuses the text. "176x220x3"
      // splits at the first x and fails too, since "220x3" is not a number.
      const auto w = x == std::string::npos ? std::nullopt : Number(std::string_view(size).substr(0, x));
      const auto h = x == std::string::npos ? std::nullopt : Number(std::string_view(size).substr(x + 1));
      if (!w || !h) throw UsageError{"-s takes WIDTHxHEIGHT, such as 176x220, not " + size};
      // A picture with no pixels cannot be written so that it reads back.
      if (*w < 1 || *h < 1) throw UsageError{"-s takes a width and a height of at least 1, not " + size};
      // A size no file can have is known before anything is read.
      try {
        // Called for its exception alone, which is turned into a usage error. By the limit in the
        // message, 23170 x 23170 passes with 2147395654 bytes and 23171 x 23171 does not.
        formats::PictureSize::Checked(*w, *h);
      } catch (const formats::PictureSizeError&) {
        throw UsageError{
            "-s takes a size the converter can hold (4 x width x height + 54 bytes at most "
            "2147483647), not " +
            size};
      }
      o.width = w;
      o.height = h;
      o.sizeAuto = false;
    } else if (arg == "-o") {
      o.output = value();
      if (o.output->empty()) throw UsageError{"-o needs a file name, not an empty one"};
    } else if (arg == "-d") {
      o.folder = value();
      if (o.folder->empty()) throw UsageError{"-d needs a folder, not an empty name"};
    } else if (arg == "--formats") {
      o.formats = true;
    } else if (arg == "--inspect") {
      o.inspect = true;
    } else if (const auto given = valueOf("--format")) {
      const std::string& name = *given;
      if (name == "auto") {
        // Undoes an earlier --format or --layout as well, so that no named format is left beside
        // the automatic one.
        o.formatAuto = true;
        o.formatGiven = false;
        o.layout = formats::kDefaultRAWLayout;
        continue;
      }
      const auto layout = formats::RAWLayoutNamed(name);
      if (!layout) throw UsageError{"--format takes one of " + formats::PixelFormatNames() + ", not " + name};
      o.layout = *layout;
      o.formatGiven = true;
      o.formatAuto = false;
    } else if (const auto given = valueOf("--layout")) {
      // Sets the same fields as --format, so the later of the two wins. The search for the name
      // comes first in the test because FormatOf needs a layout that was found.
      const std::string& name = *given;
      const auto layout = formats::RAWLayoutNamed(name);
      if (!layout || !formats::FormatOf(*layout).Is565())
        throw UsageError{"--layout takes one of " + formats::PixelFormatNames(", ", true) + ", not " + name};
      o.layout = *layout;
      o.formatGiven = true;
      o.formatAuto = false;
    } else if (const auto given = valueOf("--threshold")) {
      const std::string& text = *given;
      const auto n = Number(text);
      // 0 turns every pixel on; 256 lies above the highest 8-bit level, so it turns none on.
      if (!n || *n < 0 || *n > 256) throw UsageError{"--threshold takes a luma from 0 to 256, not " + text};
      o.threshold = static_cast<unsigned>(*n);
      thresholdGiven = true;
    } else if (arg == "--invert") {
      o.invert = true;
    } else if (const auto given = valueOf("--round")) {
      const std::string& name = *given;
      if (name != "truncate" && name != "nearest") throw UsageError{"--round takes truncate or nearest, not " + name};
      o.nearest = name == "nearest";
    } else if (const auto given = valueOf("--dither")) {
      const std::string& name = *given;
      const auto method = formats::DitherNamed(name);
      if (!method) throw UsageError{"--dither takes none, ordered or diffusion, not " + name};
      o.dither = *method;
    } else if (const auto given = valueOf("--max-pixels")) {
      const std::string& text = *given;
      // Parsed apart from Number, whose 32 bits are too few here. Being unsigned, it refuses a
      // minus sign, and zero is refused by the test below.
      std::uint64_t pixels = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pixels);
      if (error != std::errc() || end != text.data() + text.size() || text.empty() || pixels == 0)
        throw UsageError{"--max-pixels takes a number of pixels of at least 1, not " + text};
      o.maxPixels = pixels;
    } else if (arg == "--c-array") {
      o.cArray = true;
    } else if (const auto given = valueOf("--container")) {
      const std::string& name = *given;
      const auto container = conversion::ContainerNamed(name);
      if (!container) throw UsageError{"--container takes " + conversion::ContainerNames() + ", not " + name};
      o.container = container;
    } else if (const auto given = valueOf("--c-attribute")) {
      const std::string& text = *given;
      // Written into the C text as it is: one line of it, and no comment.
      if (text.empty() || std::any_of(text.begin(), text.end(), [](char c) { return c < 0x20 || c == 0x7F; }) ||
          text.find("/*") != std::string::npos || text.find("*/") != std::string::npos ||
          text.find("//") != std::string::npos)
        throw UsageError{"--c-attribute takes an attribute on one line, such as PROGMEM, not " + text};
      o.attribute = text;
      attributeGiven = true;
    } else if (const auto given = valueOf("--for")) {
      const std::string& name = *given;
      if (name == "list") {
        // Asks for the list of presets and leaves `preset` alone; the function then returns before
        // the checks on files.
        o.presets = true;
      } else {
        preset = PresetNamed(name);
        if (preset == nullptr) throw UsageError{"--for takes list, " + PresetNames() + ", not " + name};
      }
    } else if (auto given = valueOf("--preview"); given || (given = valueOf("--compare"))) {
      // One branch serves both options, so the argument itself has to tell which was given. It
      // still starts with the option's name, whether the value followed "=" or came as the next
      // argument.
      const bool preview = arg.rfind("--preview", 0) == 0;
      const std::string& path = *given;
      // Accepts the extension in all small or all capital letters; a mixed one such as ".Png" is
      // refused.
      const std::string ext = rtl::FileExtension(path);
      if (ext != ".png" && ext != ".PNG")
        throw UsageError{std::string(preview ? "--preview" : "--compare") + " writes a PNG, ending in .png, not " +
                         path};
      (preview ? o.preview : o.compare) = path;
    } else if (const auto given = valueOf("--align")) {
      const std::string& text = *given;
      const auto n = Number(text);
      // An alignment of 1 is accepted and pads nothing, which is why the checks after the loop
      // look for values above 1.
      if (!n || *n < 1 || *n > 1024) throw UsageError{"--align takes a number of bytes from 1 to 1024, not " + text};
      o.align = static_cast<unsigned>(*n);
    } else if (const auto given = valueOf("--compress")) {
      const std::string& name = *given;
      if (name == "rle")
        o.compression = formats::LvglCompression::kRle;
      else if (name == "lz4")
        o.compression = formats::LvglCompression::kLz4;
      else
        throw UsageError{"--compress takes rle or lz4, not " + name};
    } else if (const auto given = valueOf("--c-bundle")) {
      o.bundle = *given;
      const std::string ext = rtl::FileExtension(*o.bundle);
      // The second half of the test refuses a name that has nothing left once its extension is
      // taken off.
      if ((ext != ".h" && ext != ".H") || rtl::ReplaceExtension(rtl::FileNamePart(*o.bundle), "").empty())
        throw UsageError{"--c-bundle takes a header's name, ending in .h, not " + *o.bundle};
    } else if (const auto given = valueOf("--depfile")) {
      o.depfile = *given;
      // Unlike -o, this does not take "-": the rules go to a named file.
      if (o.depfile->empty() || *o.depfile == kStandardStream)
        throw UsageError{"--depfile needs a file name, not " +
                         (o.depfile->empty() ? std::string("an empty one") : *o.depfile)};
    } else if (const auto given = valueOf("--name")) {
      const std::string& name = *given;
      // Checked here because the name is written into C text as an identifier, where a wrong one
      // would surface much later, when the header is compiled.
      if (!formats::IsArrayName(name))
        throw UsageError{
            "--name takes a C name (a letter, then letters, digits or _; no keyword or name of "
            "<stdint.h>), not " +
            name};
      o.arrayName = name;
    } else if (const auto given = valueOf("--from")) {
      const std::string& type = *given;
      const auto named = conversion::TypeNamed(type);
      if (!named) throw UsageError{"--from takes " + conversion::TypeNames() + ", not " + type};
      o.from = named;
    } else if (const auto given = valueOf("--to")) {
      const std::string& type = *given;
      const auto named = conversion::TypeNamed(type);
      // An unknown type leaves `named` empty, and an empty optional equals neither value, so this
      // one test refuses unknown types along with known ones that cannot be written.
      if (named != conversion::PictureType::kBMP && named != conversion::PictureType::kPNG)
        throw UsageError{"--to takes bmp or png (what RAW inputs are written as), not " + type};
      o.to = named;
    } else if (const auto given = valueOf("--background")) {
      const std::string& colour = *given;
      const auto parsed = Colour(colour);
      if (!parsed) throw UsageError{"--background takes a colour as RRGGBB in hex, such as ffffff, not " + colour};
      o.background = *parsed;
    } else if (arg == "-j") {
      const std::string n = value();
      const auto jobs = Number(n);
      if (!jobs || *jobs < 1 || *jobs > 1024) throw UsageError{"-j takes a number of threads from 1 to 1024, not " + n};
      o.jobs = static_cast<unsigned>(*jobs);
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  // These requests need no FILE, so they leave before the checks below. A wrong value or an
  // unknown option anywhere on the line has still been refused by the loop.
  if (o.help || o.version || o.formats || o.presets) return o;
  // An inspection writes no output, so the checks on containers, formats and output names do not
  // apply to it. Its inputs must be files, because InspectFile opens each one by its path.
  if (o.inspect) {
    if (o.files.empty()) throw UsageError{"no FILE to inspect"};
    if (std::find(o.files.begin(), o.files.end(), kStandardStream) != o.files.end())
      throw UsageError{"--inspect reads files, not standard input (-)"};
    return o;
  }
  if (preset != nullptr) {
    // Refuses the conflict instead of choosing a winner. The attribute is judged by its flag, and
    // this has to run before the preset's own values go into the same fields.
    if (o.formatGiven || o.container || attributeGiven || o.cArray)
      throw UsageError{std::string("--for ") + preset->name +
                       " chooses the format, the container and the attribute: give it without --format, --layout, "
                       "--container, --c-array or --c-attribute"};
    // formatGiven stays false: a preset's layout is not one the user named.
    o.layout = preset->layout;
    o.container = preset->container;
    o.attribute = preset->attribute;
  }
  // Both together are fine when they agree, as in --c-array --container c.
  if (o.cArray && o.container && *o.container != conversion::Container::kC)
    throw UsageError{"--c-array writes a C header of bytes (--container c), not " +
                     std::string(conversion::ContainerOf(*o.container).name)};
  // Worked out after the preset has set its container and before the checks that depend on it. The
  // layout may still change in the next step, so checks on the format have to come after that.
  const conversion::Container container = ContainerOf(o);
  // XBM's bits are mono-lsb's.
  if (container == conversion::Container::kXbm && (!o.formatGiven || o.layout == formats::RAWLayout::kMono))
    o.layout = formats::RAWLayout::kMonoLsb;
  // The answer is the reason for refusing, so an empty text means that the container takes the
  // layout.
  if (const std::string why = conversion::ContainerRefuses(container, o.layout); !why.empty()) throw UsageError{why};
  if (o.compression != formats::LvglCompression::kNone && container != conversion::Container::kLvgl9Bin)
    throw UsageError{"--compress compresses the GUI library's binary images: give --container lvgl9-bin"};
  if (o.align > 1 && container != conversion::Container::kLvgl9Bin && container != conversion::Container::kLvgl9C)
    throw UsageError{"--align pads the rows of the GUI library's images: give --container lvgl9-bin or lvgl9-c"};
  // Runs after the container check, so it concerns lvgl9-bin and lvgl9-c alone.
  if (o.align > 1 && formats::FormatOf(o.layout).Planar())
    throw UsageError{"--align pads rows of one plane; rgb565a8's two planes are written unpadded"};
  if ((o.preview || o.compare) && o.files.size() != 1)
    throw UsageError{"--preview and --compare show the output of a single FILE"};
  if ((o.preview || o.compare) && !o.files.empty() && o.files[0] == kStandardStream)
    throw UsageError{"--preview and --compare read the picture again: give it as a file, not standard input"};
  if (o.bundle && container != conversion::Container::kC && container != conversion::Container::kCWords)
    throw UsageError{"--c-bundle gathers C headers: give --container c or c-words (or --c-array)"};
  // Looks at the attribute itself and not at attributeGiven, so one that came from a preset is
  // held to the same rule.
  if (!o.attribute.empty() && !conversion::ContainerOf(container).text)
    throw UsageError{"--c-attribute goes into C arrays: give --container c, c-words, xbm, lvgl9-c or lvgl8-c"};
  // Taken from the final layout, after the preset and the XBM step have had their say; taken
  // earlier, the checks below could judge a format that is not the one written.
  const formats::PixelFormat& format = formats::FormatOf(o.layout);
  // 'y' is the grey channel, and one bit of it marks the formats that a threshold applies to. The
  // flag is tested, so even typing the default value with another format is refused and not
  // quietly ignored.
  if (thresholdGiven && format.BitsOf('y') != 1)
    throw UsageError{"--threshold works on the 1-bit formats (mono, mono-lsb, mono-pages), not " +
                     std::string(format.name)};
  // Wider than the threshold's test: any number of grey bits will do, and zero means that the
  // format has no grey levels to turn over.
  if (o.invert && format.BitsOf('y') == 0)
    throw UsageError{"--invert works on the grey and 1-bit formats, not " + std::string(format.name)};
  if (format.Indexed() && o.dither == formats::Dither::kOrdered)
    throw UsageError{"--dither ordered has no palette's levels to work on: " + std::string(format.name) +
                     " takes --dither diffusion or none"};
  // Dithering does its own choosing of levels, so the two would compete for the same decision.
  if (o.nearest && o.dither != formats::Dither::kNone)
    throw UsageError{"--round nearest picks levels where nothing dithers: give one of --round and --dither"};
  if (o.files.empty()) throw UsageError{"no FILE to convert"};
  if (o.output && o.folder) throw UsageError{"-o and -d cannot be given together"};
  // Several inputs written to one name would replace each other; -d is the option for them.
  if (o.output && o.files.size() != 1) throw UsageError{"-o names the output of a single FILE"};
  // Found by looking through all the files, but together with the next check and the one on -o
  // above, "-" can stand only as the single FILE.
  const bool standardInput = std::find(o.files.begin(), o.files.end(), kStandardStream) != o.files.end();
  if (standardInput && !o.output)
    throw UsageError{"standard input (-) has no name to name its output by: give it with -o OUTPUT"};
  // The guess needs a file it can measure and read by position, and whose bytes are still there
  // for the conversion afterwards.
  if (standardInput && (o.sizeAuto || o.formatAuto))
    throw UsageError{"-s auto and --format auto read a file to guess from it: give it as a file, not standard input"};
  if (standardInput && !o.from)
    throw UsageError{"standard input (-) needs its type: give it with --from TYPE, such as --from png"};
  // The other direction of the check before it: for named files --from would have no effect, so it
  // is refused and not ignored.
  if (o.from && !standardInput) throw UsageError{"--from names the type of standard input, but no FILE is -"};
  // Goes by the container finally chosen, so an -o ending in .h or a preset that writes C text
  // satisfies it as well as --c-array does.
  if (o.arrayName && !WritesHeaders(o))
    throw UsageError{"--name names the array of a C header: give --c-array, or an -o ending in .h"};
  // Catches a line such as "--c-array -o logo.png", which would put C text into a file named as a
  // picture.
  if (o.cArray && o.output && conversion::TypeOfName(*o.output))
    throw UsageError{"-o " + *o.output + " names a picture file, but --c-array writes a C header"};
  // The same rule for a container named outright or set by a preset. Containers that are not text
  // pass here.
  if (o.container && conversion::ContainerOf(*o.container).text && o.output && conversion::TypeOfName(*o.output))
    throw UsageError{"-o " + *o.output + " names a picture file, but --container " +
                     conversion::ContainerOf(*o.container).name + " writes C text"};
  return o;
}

// Decides by the first thing that settles it: the container named or set by a preset, then
// --c-array, then the extension of the -o file. With -d or neither there is no name to go by, and
// the result is raw.
conversion::Container ContainerOf(const Options& options) {
  if (options.container) return *options.container;
  if (options.cArray) return conversion::Container::kC;
  if (!options.output) return conversion::Container::kRaw;
  std::string ext = rtl::FileExtension(*options.output);
  // Lower-cased so that ".H" and ".XBM" count too. The cast to unsigned char is needed because
  // tolower is undefined for negative values, which a char outside ASCII may have.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".h") return conversion::Container::kC;
  if (ext == ".xbm") return conversion::Container::kXbm;
  // (A .bin of the default format stays the headerless file it was.)
  if (ext == ".bin" && options.formatGiven && formats::Lvgl9ColorFormat(options.layout))
    return conversion::Container::kLvgl9Bin;
  // Everything else ends here: other extensions, names without one, "-" for standard output, and a
  // .bin whose format was not given or has no colour format in the GUI library.
  return conversion::Container::kRaw;
}

// True for each container that is written as text, whether it was named, set by a preset or chosen
// by the output's extension.
bool WritesHeaders(const Options& options) { return conversion::ContainerOf(ContainerOf(options)).text; }

}  // namespace cli
