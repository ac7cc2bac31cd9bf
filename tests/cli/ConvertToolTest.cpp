// SPDX-License-Identifier: MIT
// The command-line converter: its command line, its outputs and exit
// statuses, run as a script runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/Options.h"
#include "cli/Printable.h"
#include "cli/Wildcards.h"
#include "conversion/Save.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/BMPWriter.h"
#include "formats/PixelFormats.h"
#include "tests/TempDir.h"
#include "tests/cli/ToolRun.h"
#include "tests/formats/BMPFixtures.h"

namespace {

namespace fs = std::filesystem;

Bytes RAW(std::size_t words) {
  Bytes b(2 * words);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 73 + i / 7);
  return b;
}

TEST(ConvertTool, CommandLines) {
  const struct {
    std::vector<const char*> argv;
    const char* error;  // nullptr: parsed
  } cases[] = {
      {{"-s", "176x220", "a.raw"}, nullptr},
      {{"-d", "out", "-j", "2", "-q", "a.bmp", "b.raw"}, nullptr},
      {{"-o", "x.bmp", "a.raw"}, nullptr},
      {{"--", "-odd.bmp"}, nullptr},
      {{"--from", "RAW", "-s", "2x2", "-o", "-", "-"}, nullptr},
      {{"--from=bmp", "-o", "x.raw", "-"}, nullptr},
      {{"-s", "0x5", "a.raw"}, "-s takes a width and a height of at least 1, not 0x5"},
      {{"-s", "5x0", "a.raw"}, "-s takes a width and a height of at least 1, not 5x0"},
      {{"-s", "-5x5", "a.raw"}, "-s takes a width and a height of at least 1, not -5x5"},
      {{"-o", "", "a.raw"}, "-o needs a file name, not an empty one"},
      {{"-d", "", "a.raw"}, "-d needs a folder, not an empty name"},
      {{"-o", "x.raw", "-"}, "standard input (-) needs its type: give it with --from TYPE, such as --from png"},
      {{"--from", "bmp", "-"}, "standard input (-) has no name to name its output by: give it with -o OUTPUT"},
      {{"--from", "png", "-o", "x", "-"}, nullptr},
      {{"--from", "jpg", "-o", "x", "-"}, nullptr},
      {{"--from", "svg", "-o", "x", "-"}, "--from takes bmp, raw, png, jpeg, gif, webp, tiff or pnm, not svg"},
      {{"--to", "png", "-s", "2x2", "a.raw"}, nullptr},
      {{"--to", "raw", "-s", "2x2", "a.raw"}, "--to takes bmp or png (what RAW inputs are written as), not raw"},
      {{"--background", "#FFa000", "a.png"}, nullptr},
      {{"--dither", "ordered", "a.png"}, nullptr},
      {{"--dither=diffusion", "a.png"}, nullptr},
      {{"--dither", "random", "a.png"}, "--dither takes none, ordered or diffusion, not random"},
      {{"--background", "fff", "a.png"}, "--background takes a colour as RRGGBB in hex, such as ffffff, not fff"},
      {{"--background=-12345", "a.png"}, "--background takes a colour as RRGGBB in hex, such as ffffff, not -12345"},
      {{"--from", "bmp", "a.bmp"}, "--from names the type of standard input, but no FILE is -"},
      {{"-j0", "a.raw"}, "-j takes a number of threads from 1 to 1024, not 0"},
      {{}, "no FILE to convert"},
      {{"-s", "176", "a.raw"}, "-s takes WIDTHxHEIGHT, such as 176x220, not 176"},
      {{"-s", "1x2x3", "a.raw"}, "-s takes WIDTHxHEIGHT, such as 176x220, not 1x2x3"},
      {{"-j", "0", "a.raw"}, "-j takes a number of threads from 1 to 1024, not 0"},
      {{"-o", "x", "a.bmp", "b.bmp"}, "-o names the output of a single FILE"},
      {{"-o", "x", "-d", "y", "a.bmp"}, "-o and -d cannot be given together"},
      {{"-x", "a.bmp"}, "unknown option -x"},
      {{"a.bmp", "-d"}, "option -d needs a value"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"pixolet-convert"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    try {
      cli::ParseOptions(static_cast<int>(argv.size()), argv.data());
      EXPECT_EQ(c.error, nullptr);
    } catch (const cli::UsageError& e) {
      EXPECT_STREQ(e.what.c_str(), c.error);
    }
  }
  const char* joined[] = {"pixolet-convert", "-s176x220", "-j2", "-dout", "a.raw"};
  const cli::Options j = cli::ParseOptions(5, joined);
  EXPECT_EQ(*j.width, 176);
  EXPECT_EQ(j.jobs, 2u);
  EXPECT_EQ(j.folder, "out");
  const char* joinedOutput[] = {"pixolet-convert", "-ofile", "a.raw"};
  EXPECT_EQ(*cli::ParseOptions(3, joinedOutput).output, "file");
}

// A folder of mixed files: each is converted or refused on its own, the
// outputs are the same bytes on any number of threads, and the status says
// whether all were written.
TEST(ConvertTool, BatchOfMixedFiles) {
  TempDir dir;
  const Bytes raw = RAW(6 * 4);
  WriteBytes(dir / "a.raw", raw);
  WriteBytes(dir / "b.BMP", TwentyFourBitBMP());
  WriteBytes(dir / "short.raw", RAW(3));
  WriteBytes(dir / "notes.txt", {1, 2});
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove_all(dir / "out");
    std::filesystem::create_directory(dir / "out");
    EXPECT_EQ(RunTool(dir.Path(), std::string("-j ") + jobs + " -s 6x4 -d out a.raw b.BMP short.raw notes.txt"), 1);
    EXPECT_EQ(ReadBytes(dir / "out/a.BMP").size(), 54u + 4 * 24);
    EXPECT_EQ(ReadBytes(dir / "out/b.RAW").size(), 12u);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/short.BMP"));
    EXPECT_EQ(Text(dir / "err.txt"),
              "short.raw: The file holds 6 bytes, but a 6 x 4 RAW picture needs 48 bytes.\n"
              "notes.txt: The file notes.txt is not a picture the converter reads: its name must end in .bmp, .raw, "
              ".png, .jpg, .jpeg, .gif, .webp, .tif, .tiff, .pbm, .pgm, .ppm or .pnm.\n");
    EXPECT_EQ(Text(dir / "out.txt"), "a.raw -> out/a.BMP\nb.BMP -> out/b.RAW\n");
  }
  // Back again, beside the inputs: the RAW file comes back byte for byte.
  EXPECT_EQ(RunTool(dir.Path(), "-q -o back.raw out/a.BMP"), 0);
  EXPECT_EQ(ReadBytes(dir / "back.raw"), std::vector<unsigned char>(raw.begin(), raw.end()));
  EXPECT_EQ(Text(dir / "out.txt"), "");
}

// Inputs and outputs crossing in one batch: each input is converted as it
// was before the batch, and an output that two inputs would both write is
// written from the first only.
TEST(ConvertTool, BatchesThatNameTheirOwnFiles) {
  TempDir dir;
  fs::create_directory(dir / "one");
  fs::create_directory(dir / "two");
  fs::create_directory(dir / "out");
  const Bytes raw = RAW(3 * 2);
  WriteBytes(dir / "one/p.raw", raw);
  WriteBytes(dir / "two/p.raw", RAW(3 * 2 + 1));
  WriteBytes(dir / "x.BMP", TwentyFourBitBMP());
  WriteBytes(dir / "x.RAW", raw);
  ASSERT_EQ(RunTool(dir.Path(), "-q -o want.RAW x.BMP"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x2 -o want.BMP x.RAW"), 0);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    WriteBytes(dir / "x.BMP", TwentyFourBitBMP());
    WriteBytes(dir / "x.RAW", raw);
    EXPECT_EQ(RunTool(dir.Path(), std::string("-q -j ") + jobs + " -s 3x2 x.BMP x.RAW"), 0);
    EXPECT_EQ(ReadBytes(dir / "x.RAW"), ReadBytes(dir / "want.RAW"));
    EXPECT_EQ(ReadBytes(dir / "x.BMP"), ReadBytes(dir / "want.BMP"));

    EXPECT_EQ(RunTool(dir.Path(), std::string("-q -j ") + jobs + " -s 3x2 -d out one/p.raw two/p.raw ./one/p.raw"), 1);
    EXPECT_EQ(ReadBytes(dir / "out/p.BMP"), ReadBytes(dir / "want.BMP"));
    EXPECT_EQ(Text(dir / "err.txt"),
              "two/p.raw: The output out/p.BMP is also the output of one/p.raw: this file is not converted.\n"
              "./one/p.raw: The output out/p.BMP is also the output of one/p.raw: this file is not converted.\n");
  }
}

TEST(ConvertTool, HelpVersionAndUsageErrors) {
  TempDir dir;
  EXPECT_EQ(RunTool(dir.Path(), "--help"), 0);
  EXPECT_EQ(Text(dir / "out.txt"), cli::Usage());
  // The help and the manual name every pixel format of the table.
  const std::string manual = Text(PIX_MAN_PAGE_SOURCE);
  for (const formats::PixelFormat& f : formats::kPixelFormats) {
    EXPECT_NE(cli::Usage().find(f.name), std::string::npos) << f.name;
    EXPECT_NE(manual.find(f.name), std::string::npos) << f.name;
  }
  // Every option the help describes is in its usage lines, in the
  // manual's synopsis, and takes its value as the next argument where it
  // has one (the Windows wildcards leave such values alone).
  const std::string usage = cli::Usage(), help = usage.substr(0, usage.find("\n\n"));
  const std::string synopsis =
      manual.substr(manual.find(".SH SYNOPSIS"), manual.find(".SH DESCRIPTION") - manual.find(".SH SYNOPSIS"));
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    const std::string option = line.substr(2, line.find(' ', 2) - 2);
    std::string roff;  // as the manual writes it: each '-' as "\-"
    for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(synopsis.find("\\fB" + roff + "\\fR"), std::string::npos) << option;
    const bool value = line.size() > 2 + option.size() + 1 && line[2 + option.size()] == ' ' &&
                       std::isupper(static_cast<unsigned char>(line[3 + option.size()])) != 0;
    if (value) {
      EXPECT_NE(std::find(std::begin(cli::kOptionsWithValues), std::end(cli::kOptionsWithValues), option),
                std::end(cli::kOptionsWithValues))
          << option;
    }
  }
  EXPECT_EQ(RunTool(dir.Path(), "--version"), 0);
  EXPECT_EQ(Text(dir / "out.txt"), "pixolet-convert " PIX_VERSION "\n");
  ExpectUsageError(dir, "--bogus a.bmp", "unknown option --bogus");
}

// Command lines that cannot be run as given stop before anything is read or
// written, with one line that names the option or the path at fault.
TEST(ConvertTool, UsageErrorsWriteNothing) {
  TempDir dir;
  WriteBytes(dir / "a.raw", RAW(4));
  WriteBytes(dir / "b.bmp", TwentyFourBitBMP());
  fs::create_directory(dir / "somefolder");
  const struct {
    const char* args;
    const char* line;
  } cases[] = {
      {"-s 0x5 a.raw", "-s takes a width and a height of at least 1, not 0x5"},
      {"-s 5x0 a.raw", "-s takes a width and a height of at least 1, not 5x0"},
      {"-s -5x5 a.raw", "-s takes a width and a height of at least 1, not -5x5"},
      {"-s 23171x23170 a.raw",
       "-s takes a size the converter can hold (4 x width x height + 54 bytes at most 2147483647), not 23171x23170"},
      {"b.bmp a.raw", "-s WIDTHxHEIGHT is needed for the RAW file a.raw, which does not hold its size"},
      {"-o '' b.bmp", "-o needs a file name, not an empty one"},
      {"-d '' b.bmp", "-d needs a folder, not an empty name"},
      {"-d missing b.bmp", "-d missing/: no such folder"},
      {"-d a.raw b.bmp", "-d a.raw/: not a folder"},
      {"-o missing/x.raw b.bmp", "-o missing/x.raw: missing/: no such folder"},
      {"-o somefolder b.bmp", "-o somefolder/: a folder, not a file"},
      {"-o b.bmp b.bmp", "-o b.bmp names a BMP file, but a BMP input is written as RAW"},
      {"-o ./x.BMP b.bmp", "-o ./x.BMP names a BMP file, but a BMP input is written as RAW"},
      {"-s 2x2 -o x.raw a.raw", "-o x.raw names a RAW file, but a RAW input is written as BMP"},
  };
  const std::set<std::string> before = Listing(dir.Path());
  for (const auto& c : cases) {
    ExpectUsageError(dir, c.args, c.line);
    std::set<std::string> after = Listing(dir.Path());
    after.erase("out.txt");
    after.erase("err.txt");
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(ReadBytes(dir / "b.bmp"), TwentyFourBitBMP());
}

// An output that is its own input, by any spelling, is refused before
// anything is written, and the input stays as it was.
TEST(ConvertTool, NeverWritesOverItsOwnInput) {
  TempDir dir;
  const Bytes bmp = TwentyFourBitBMP();
  const Bytes raw = RAW(4);
  WriteBytes(dir / "a.bmp", bmp);
  WriteBytes(dir / "p.raw", raw);
  fs::create_symlink("a.bmp", dir / "link.raw");
  fs::create_hard_link(dir / "a.bmp", dir / "hard.raw");
  fs::create_hard_link(dir / "p.raw", dir / "p.BMP");  // -d . writes p.BMP, the input itself
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"-o link.raw a.bmp", "a.bmp: The output link.raw is this same file: it is not converted.\n"},
      {"-o ./hard.raw ./a.bmp", "./a.bmp: The output ./hard.raw is this same file: it is not converted.\n"},
      {"-s 2x2 -d . p.raw", "p.raw: The output ./p.BMP is this same file: it is not converted.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunTool(dir.Path(), c.args), 1);
    EXPECT_EQ(Text(dir / "err.txt"), c.error);
    EXPECT_EQ(ReadBytes(dir / "a.bmp"), bmp);
    EXPECT_EQ(ReadBytes(dir / "p.raw"), raw);
    EXPECT_TRUE(fs::is_symlink(dir / "link.raw"));
  }
}

// Each input's type is known before outputs are shared out, and outputs are
// told apart by the file they name: a refused file blocks no one, and two
// spellings of one folder are one output.
TEST(ConvertTool, OutputsAreComparedByTheFileTheyName) {
  TempDir dir;
  fs::create_directory(dir / "x");
  fs::create_directory_symlink("x", dir / "y");
  WriteBytes(dir / "a.txt", {'h', 'i', '\n'});
  WriteBytes(dir / "a.bmp", TwentyFourBitBMP());
  WriteBytes(dir / "x/p.raw", RAW(4));
  WriteBytes(dir / "x/p.RAW", RAW(5));
  EXPECT_EQ(RunTool(dir.Path(), "-q a.txt a.bmp"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "a.txt: The file a.txt is not a picture the converter reads: its name must end in .bmp, .raw, .png, .jpg, "
            ".jpeg, .gif, .webp, .tif, .tiff, .pbm, .pgm, .ppm or .pnm.\n");
  EXPECT_EQ(ReadBytes(dir / "a.RAW").size(), 12u);

  EXPECT_EQ(RunTool(dir.Path(), "-q -s 2x2 x/p.raw y/p.RAW"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "y/p.RAW: The output y/p.BMP is also the output of x/p.raw: this file is not converted.\n");
  EXPECT_EQ(ReadBytes(dir / "x/p.BMP").size(), 54u + 16);
}

// An input that another input's output writes in place (it has a second
// hard link) is read before it is written: it converts as it was.
TEST(ConvertTool, InputsAreReadBeforeOutputsWriteInPlace) {
  TempDir dir;
  WriteBytes(dir / "a.raw", RAW(9));
  WriteBytes(dir / "a.BMP", TwentyFourBitBMP());
  ASSERT_EQ(RunTool(dir.Path(), "-q -o want.RAW a.BMP"), 0);
  fs::create_hard_link(dir / "a.BMP", dir / "other-name.bmp");
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    WriteBytes(dir / "a.BMP", TwentyFourBitBMP());  // through both names
    EXPECT_EQ(RunTool(dir.Path(), std::string("-q -j") + jobs + " -s 3x3 a.raw a.BMP"), 0);
    EXPECT_EQ(ReadBytes(dir / "a.RAW"), ReadBytes(dir / "want.RAW"));
    EXPECT_EQ(ReadBytes(dir / "other-name.bmp").size(), 54u + 36) << "written in place, through both names";
  }
}

// What is wrong is said of the path it is wrong with, and a name that holds
// a newline or a terminal escape is printed escaped.
TEST(ConvertTool, MessagesNameThePathAtFault) {
  TempDir dir;
  fs::create_directory(dir / "photos.bmp");
  fs::create_directory(dir / "c.RAW");
  WriteBytes(dir / "c.bmp", TwentyFourBitBMP());
  WriteBytes(dir / "bad\nname\x1b[31m.txt", {1, 2});
  EXPECT_EQ(RunTool(dir.Path(), "-q photos.bmp c.bmp 'bad\nname\x1b[31m.txt'"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "photos.bmp/: a folder, not a file.\n"
            "c.RAW/: a folder, not a file.\n"
            "bad\\nname\\x1b[31m.txt: The file bad\\nname\\x1b[31m.txt is not a picture the converter reads: its "
            "name must end in .bmp, .raw, .png, .jpg, .jpeg, .gif, .webp, .tif, .tiff, .pbm, .pgm, .ppm or .pnm.\n");
  fs::create_directory(dir / "ro");
  ::chmod((dir / "ro").c_str(), 0555);
  // Root writes anywhere: as root the converter runs as nobody.
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(RunTool(dir.Path(), "-q -d ro c.bmp",
                    ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : ""),
            1);
  EXPECT_EQ(Text(dir / "err.txt"), "ro/c.RAW: File access denied.\n");
}

// Standard input and output, for pipes: the same bytes as files give.
TEST(ConvertTool, StandardInputAndOutput) {
  TempDir dir;
  WriteBytes(dir / "a.raw", RAW(6));
  WriteBytes(dir / "b.bmp", TwentyFourBitBMP());
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x2 a.raw b.bmp"), 0);
  EXPECT_EQ(RunTool(dir.Path(), "--from raw -s 3x2 -o - -", "cat a.raw |"), 0);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), ReadBytes(dir / "a.BMP"));
  EXPECT_EQ(RunTool(dir.Path(), "--from raw -s 3x2 -o - - <a.raw"), 0);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), ReadBytes(dir / "a.BMP"));
  EXPECT_EQ(RunTool(dir.Path(), "--from bmp -o from-stdin.raw - <b.bmp"), 0);
  EXPECT_EQ(ReadBytes(dir / "from-stdin.raw"), ReadBytes(dir / "b.RAW"));
  EXPECT_EQ(Text(dir / "out.txt"), "- -> from-stdin.raw\n");
  EXPECT_EQ(RunTool(dir.Path(), "--from bmp -o x.raw - </dev/null"), 1);
  EXPECT_EQ(Text(dir / "err.txt"), "-: The standard input is empty.\n");
  // A pipe is read in pieces of growing size: inputs that end exactly at the
  // end of the first piece and inside a later one arrive whole.
  for (const char* size : {"128x256", "400x300"}) {
    const std::string sz = size;
    const std::size_t pixels = std::stoul(sz.substr(0, 3)) * std::stoul(sz.substr(4));
    WriteBytes(dir / "big.raw", RAW(pixels));
    ASSERT_EQ(RunTool(dir.Path(), "-q -s " + sz + " big.raw"), 0) << size;
    EXPECT_EQ(RunTool(dir.Path(), "--from raw -s " + sz + " -o - -", "cat big.raw |"), 0) << size;
    EXPECT_EQ(ReadBytes(dir / "out.txt"), ReadBytes(dir / "big.BMP")) << size;
  }
}

// A C header holds exactly the RAW file's bytes in the chosen layout, with
// its size and layout beside them, and compiles cleanly as C99 and C++.
TEST(ConvertTool, CHeadersHoldTheRAWBytes) {
  TempDir dir;
  WriteBytes(dir / "splash screen.bmp", TwentyFourBitBMP());
  ASSERT_EQ(RunTool(dir.Path(), "-q --layout bgr565le -o want.raw 'splash screen.bmp'"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --layout bgr565le --c-array 'splash screen.bmp'"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --name logo -o logo.h 'splash screen.bmp'"), 0);
  const std::string program =
      "#include <stdio.h>\n"
      "#include \"splash screen.h\"\n"
      "#include \"splash screen.h\"\n"  // the guard holds
      "#include \"logo.h\"\n"
      "int main(void) {\n"
      "  FILE* f = fopen(\"got.raw\", \"wb\");\n"
      "  fwrite(splash_screen, 1, sizeof splash_screen, f);\n"
      "  fclose(f);\n"
      "  printf(\"%d %d %s %s %u\\n\", SPLASH_SCREEN_WIDTH, SPLASH_SCREEN_HEIGHT, SPLASH_SCREEN_LAYOUT, LOGO_LAYOUT,\n"
      "         (unsigned)sizeof logo);\n"
      "  return 0;\n"
      "}\n";
  WriteBytes(dir / "use.c", Bytes(program.begin(), program.end()));
  for (const char* compiler : {"cc -std=c99 -x c", "c++ -std=c++17 -x c++"}) {
    SCOPED_TRACE(compiler);
    fs::remove(dir / "got.raw");
    const std::string build = "cd '" + dir.Path().string() + "' && " + compiler +
                              " -Wall -Wextra -pedantic -Werror use.c -o use 2>build.txt && ./use >printed.txt";
    ASSERT_EQ(std::system(build.c_str()), 0) << Text(dir / "build.txt");
    EXPECT_EQ(ReadBytes(dir / "got.raw"), ReadBytes(dir / "want.raw"));
    EXPECT_EQ(Text(dir / "printed.txt"), "3 2 bgr565le rgb565be 12\n");
  }
}

// Headers whose names come from files named like <stdint.h>'s types and
// macros, or like each other, compile, all included together, as C23 (whose
// <stdint.h> defines UINT8_WIDTH) and as C++.
TEST(ConvertTool, HeadersOfABatchCompileTogether) {
  TempDir dir;
  const char* stems[] = {"a-b", "a_b", "A_B", "UINT8", "size", "int16_t", "SIZE_MAX", "typeof"};
  std::string inputs, includes;
  for (const char* stem : stems) {
    WriteBytes(dir / (std::string(stem) + ".bmp"), TwentyFourBitBMP());
    inputs += std::string(" ") + stem + ".bmp";
    includes += std::string("#include \"") + stem + ".h\"\n";
  }
  ASSERT_EQ(RunTool(dir.Path(), "-q --c-array" + inputs), 0) << Text(dir / "err.txt");
  const std::string program =
      includes + "int main(void) { return (int)(sizeof a_b + sizeof a_b_2 + sizeof A_B_3) - 36; }\n";
  WriteBytes(dir / "all.c", Bytes(program.begin(), program.end()));
  for (const char* compiler : {"cc -std=c2x -x c", "c++ -std=c++20 -x c++"}) {
    SCOPED_TRACE(compiler);
    const std::string build = "cd '" + dir.Path().string() + "' && " + compiler +
                              " -Wall -Wextra -pedantic -Werror -Wno-unused-variable all.c -o all 2>build.txt && ./all";
    EXPECT_EQ(std::system(build.c_str()), 0) << Text(dir / "build.txt");
  }
  ExpectUsageError(dir, "--c-array --name logo a-b.bmp a_b.bmp",
                   "--name names the array of one header: give one input, or let each file's name give its own");
  ExpectUsageError(dir, "--c-array --name UINT8 a-b.bmp",
                   "--name takes a C name (a letter, then letters, digits or _; no keyword or name of <stdint.h>), "
                   "not UINT8");
}

// A C header in every format compiles as C99 and as C++, and its array
// holds exactly the RAW file's bytes.
TEST(ConvertTool, HeadersOfEveryFormatHoldItsRAWBytes) {
  TempDir dir;
  WriteBytes(dir / "in.bmp", TwentyFourBitBMP());
  std::string includes = "#include <stdio.h>\n", puts;
  for (std::size_t i = 0; i < formats::kPixelFormats.size(); ++i) {
    const std::string stem = "p" + std::to_string(i), format = formats::kPixelFormats[i].name;
    ASSERT_EQ(RunTool(dir.Path(), "-q --format " + format + " -o " + stem + ".h in.bmp"), 0) << format;
    ASSERT_EQ(RunTool(dir.Path(), "-q --format " + format + " -o " + stem + ".raw in.bmp"), 0) << format;
    includes += "#include \"" + stem + ".h\"\n";
    const std::string macro = "P" + std::to_string(i);
    puts += "  put(\"" + stem + ".out\", " + stem + ", sizeof " + stem + ");\n  fprintf(macros, \"%s %d %d\\n\", " +
            macro + "_FORMAT, " + macro + "_STRIDE, " + macro + "_DATA_SIZE);\n";
  }
  const std::string program = includes +
                              "static void put(const char* name, const unsigned char* bytes, size_t count) {\n"
                              "  FILE* f = fopen(name, \"wb\");\n"
                              "  if (f != NULL) { fwrite(bytes, 1, count, f); fclose(f); }\n"
                              "}\n"
                              "int main(void) {\n  FILE* macros = fopen(\"macros.txt\", \"w\");\n"
                              "  if (macros == NULL) return 1;\n" +
                              puts + "  fclose(macros);\n  return 0;\n}\n";
  WriteBytes(dir / "all.c", Bytes(program.begin(), program.end()));
  for (const char* compiler : {"cc -std=c99 -x c", "c++ -std=c++20 -x c++"}) {
    SCOPED_TRACE(compiler);
    const std::string build = "cd '" + dir.Path().string() + "' && " + compiler +
                              " -Wall -Wextra -pedantic -Werror all.c -o all 2>build.txt && ./all";
    ASSERT_EQ(std::system(build.c_str()), 0) << Text(dir / "build.txt");
    for (std::size_t i = 0; i < formats::kPixelFormats.size(); ++i) {
      const std::string stem = "p" + std::to_string(i);
      EXPECT_EQ(ReadBytes(dir / (stem + ".out")), ReadBytes(dir / (stem + ".raw"))) << formats::kPixelFormats[i].name;
    }
    // Each header names its format and sizes its rows and its bytes: a
    // row's bytes times the rows (pages of 8 rows in mono-pages) are the
    // array's.
    std::istringstream macros(Text(dir / "macros.txt"));
    for (const formats::PixelFormat& format : formats::kPixelFormats) {
      std::string name;
      std::size_t stride = 0, size = 0;
      ASSERT_TRUE(macros >> name >> stride >> size);
      EXPECT_EQ(name, format.name);
      EXPECT_EQ(size, ReadBytes(dir / ("p" + std::to_string(static_cast<int>(format.layout)) + ".raw")).size()) << name;
      // The picture is 3 x 2: one page; a palette before the rows; the
      // stride the colour plane's, an alpha plane of 3 x 2 after it.
      EXPECT_EQ(format.PaletteBytes() + stride * (format.Paged() ? 1 : 2) + (format.Planar() ? 6 : 0), size) << name;
    }
  }
}

// The layout names how RAW inputs are read as well as written: a
// little-endian file converts as its byte-swapped twin does by default.
TEST(ConvertTool, RAWInputsInEveryLayout) {
  TempDir dir;
  const Bytes raw = RAW(6);
  Bytes swapped = raw;
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  WriteBytes(dir / "be.raw", raw);
  WriteBytes(dir / "le.raw", swapped);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x2 be.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x2 --layout=rgb565le le.raw"), 0);
  EXPECT_EQ(ReadBytes(dir / "le.BMP"), ReadBytes(dir / "be.BMP"));
  ASSERT_EQ(RunTool(dir.Path(), "-q --layout rgb565le -o again.raw be.BMP"), 0);
  EXPECT_EQ(ReadBytes(dir / "again.raw"), swapped);
  const struct {
    const char* args;
    const char* line;
  } usage[] = {
      {"--layout swap be.BMP", "--layout takes one of rgb565be, rgb565le, bgr565be, bgr565le, not swap"},
      {"--layout rgb444be be.BMP", "--layout takes one of rgb565be, rgb565le, bgr565be, bgr565le, not rgb444be"},
      {"--format rgb565 be.BMP",
       "--format takes one of rgb565be, rgb565le, bgr565be, bgr565le, rgb444be, rgb444le, rgb555be, rgb555le, "
       "argb4444be, argb4444le, argb1555be, argb1555le, rgb332, grey8, rgb888, bgr888, bgra8888, bgrx8888, "
       "rgba8888, rgb565a8, argb8565, a8, a4, a2, a1, grey4, grey2, mono, mono-lsb, mono-pages, i1, i2, i4, i8, not "
       "rgb565"},
      {"--format i4 --dither ordered be.BMP",
       "--dither ordered has no palette's levels to work on: i4 takes --dither "
       "diffusion or none"},
      {"--name 1st --c-array be.BMP",
       "--name takes a C name (a letter, then letters, digits or _; no keyword or name of <stdint.h>), not 1st"},
      {"--name logo be.BMP", "--name names the array of a C header: give --c-array, or an -o ending in .h"},
      {"--c-array -o x.raw be.BMP", "-o x.raw names a picture file, but --c-array writes a C header"},
  };
  for (const auto& c : usage) ExpectUsageError(dir, c.args, c.line);
}

// Every pixel a format can hold (where it keeps at most 16 bits; 65,536
// spread over its values where it keeps more), read as RAW and written as
// a PNG and as a BMP, comes back as the same bytes from either: the
// read-back and the cut of each channel meet exactly, in every format of
// the table (alpha through the PNG, which keeps it; a BMP lays it over the
// background).
TEST(ConvertTool, EveryFormatsPixelsComeBackThroughPngAndBMP) {
  TempDir dir;
  for (const formats::PixelFormat& f : formats::kPixelFormats) {
    SCOPED_TRACE(f.name);
    if (f.Paged()) continue;  // MonoPagesAreTheControllersPages
    // The bits the format fills itself (always 0 or 1) are as it fills them.
    unsigned used = 0;
    for (std::size_t i = 0; i < f.channelCount; ++i)
      if (f.channels[i].channel != '0' && f.channels[i].channel != '1') used += f.channels[i].bits;
    const std::uint32_t count = used <= 16 ? 1u << used : 65536;
    const std::uint32_t width = std::min(count, 256u);
    Bytes raw;
    if (f.Indexed()) {
      // A palette of distinct entries, each index once in their order:
      // the order a picture's own colours are given entries in.
      for (std::uint32_t v = 0; v < count; ++v)
        raw.insert(raw.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                               static_cast<std::uint8_t>(v * 7), static_cast<std::uint8_t>(v * 13 + 1)});
    }
    for (std::uint32_t v = 0; v < count; ++v) {
      if (f.InBits() || f.Indexed()) {
        // Levels packed from the high bits (or the low), each row whole bytes.
        const std::uint32_t x = v % width, at = x * f.bits % 8;
        if (at == 0) raw.push_back(0);
        const unsigned shift = f.packing == formats::Packing::kPixelsInByteLowFirst ? at : 8 - f.bits - at;
        raw.back() = static_cast<std::uint8_t>(raw.back() | ((v & ((1u << f.bits) - 1)) << shift));
        continue;
      }
      std::uint64_t value = used <= 16 ? v : (v * 2654435761u) & ((std::uint64_t{1} << used) - 1);
      std::uint32_t word = 0;
      for (std::size_t i = f.channelCount; i-- > 0;) {
        const formats::ChannelBits ch = f.channels[i];
        std::uint32_t bits = (1u << ch.bits) - 1;
        if (ch.channel == '0') bits = 0;
        if (ch.channel != '0' && ch.channel != '1') {
          bits &= static_cast<std::uint32_t>(value);
          value >>= ch.bits;
        }
        word = (word >> ch.bits) | (bits << (f.bits - ch.bits));
      }
      const std::size_t n = f.PixelBytes();
      for (std::size_t k = 0; k < n; ++k)
        raw.push_back(static_cast<std::uint8_t>(word >> (8 * (f.bigEndian ? n - 1 - k : k))));
    }
    if (f.Planar()) {
      // Each pixel's colour word and alpha byte into the planes.
      Bytes planes(raw.size());
      for (std::size_t i = 0; i < count; ++i) {
        planes[2 * i] = raw[3 * i];
        planes[2 * i + 1] = raw[3 * i + 1];
        planes[2 * count + i] = raw[3 * i + 2];
      }
      raw = planes;
    }
    WriteBytes(dir / "all.raw", raw);
    const std::string size =
        "-s " + std::to_string(width) + "x" + std::to_string(count / width) + " --format " + f.name;
    ASSERT_EQ(RunTool(dir.Path(), "-q " + size + " --to png -o all.png all.raw"), 0);
    ASSERT_EQ(RunTool(dir.Path(), "-q " + size + " -o all.bmp all.raw"), 0);
    for (const char* back : {"all.png", "all.bmp"}) {
      if (f.HasAlpha() && back == std::string("all.bmp")) continue;
      ASSERT_EQ(RunTool(dir.Path(), std::string("-q --format ") + f.name + " -o back.raw " + back), 0);
      EXPECT_EQ(ReadBytes(dir / "back.raw"), raw) << back;
    }
  }
}

// A picture of more colours than an indexed format's palette holds gets a
// palette made for it: every entry used comes before those left 0, no
// index points past them, the colours keep the picture's mean where the
// errors are diffused (to 3 levels, in 16 or 256 colours), and the file
// read back and written again is the same file.
TEST(ConvertTool, PalettesForPicturesOfMoreColours) {
  TempDir dir;
  constexpr int kWidth = 64, kHeight = 48;
  Bytes rgb;  // 3,072 colours: red across, blue down, green both ways
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>((x + y) * 2),
                             static_cast<std::uint8_t>(y * 5)});
  WriteBytes(dir / "in.raw", rgb);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 64x48 --format rgb888 --to png -o in.png in.raw"), 0);
  for (const char* format : {"i1", "i4", "i8"}) {
    for (const char* dither : {"none", "diffusion"}) {
      SCOPED_TRACE(std::string(format) + " " + dither);
      const unsigned bits = formats::FormatOf(*formats::RAWLayoutNamed(format)).bits, entries = 1u << bits;
      ASSERT_EQ(RunTool(dir.Path(), std::string("-q --format ") + format + " --dither " + dither + " -o p.raw in.png"),
                0);
      const Bytes file = ReadBytes(dir / "p.raw");
      const std::size_t rowBytes = (kWidth * bits + 7) / 8;
      ASSERT_EQ(file.size(), 4 * entries + rowBytes * kHeight);
      unsigned used = 0;
      while (used < entries &&
             !std::all_of(&file[4 * used], &file[4 * used + 4], [](std::uint8_t b) { return b == 0; }))
        ++used;
      EXPECT_GE(used, 2u);
      EXPECT_TRUE(
          std::all_of(file.begin() + 4 * used, file.begin() + 4 * entries, [](std::uint8_t b) { return b == 0; }));
      double sums[3] = {}, want[3] = {};
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const std::size_t at = 4 * entries + y * rowBytes + x * bits / 8;
          const unsigned index = (file[at] >> (8 - bits - x * bits % 8)) & (entries - 1);
          ASSERT_LT(index, used);
          for (int c = 0; c < 3; ++c) {
            sums[c] += file[4 * index + 2 - c];
            want[c] += rgb[3 * (y * kWidth + x) + c];
          }
        }
      // (Two colours hold the mean only where it lies between them.)
      if (dither == std::string("diffusion") && bits > 1) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(sums[c] / (kWidth * kHeight), want[c] / (kWidth * kHeight), 3.0) << c;
      }
      ASSERT_EQ(RunTool(dir.Path(), std::string("-q -s 64x48 --to png --format ") + format + " -o back.png p.raw"), 0);
      ASSERT_EQ(RunTool(dir.Path(), std::string("-q --format ") + format + " -o again.raw back.png"), 0);
      EXPECT_EQ(ReadBytes(dir / "again.raw"), file);
    }
  }
}

// rgb565a8 holds argb8565's words and alpha bytes in two planes: the
// whole picture's words, then its alpha; over bands of rows (a picture of
// several), from a file, to a C header and through pipes, and back.
TEST(ConvertTool, Rgb565A8IsTwoPlanes) {
  TempDir dir;
  constexpr std::size_t kWidth = 1024, kHeight = 700;  // 2.1 MB: bands of rows at either end
  Bytes rgba;
  for (std::size_t y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < kWidth; ++x)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                               static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x + 3 * y)});
  WriteBytes(dir / "in.raw", rgba);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 1024x700 --format rgba8888 --to png -o in.png in.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format argb8565 -o mixed.raw in.png"), 0);
  const Bytes mixed = ReadBytes(dir / "mixed.raw");
  ASSERT_EQ(mixed.size(), 3 * kWidth * kHeight);
  Bytes planes(mixed.size());
  for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
    planes[2 * i] = mixed[3 * i];
    planes[2 * i + 1] = mixed[3 * i + 1];
    planes[2 * kWidth * kHeight + i] = mixed[3 * i + 2];
  }
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb565a8 -o planes.raw in.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "planes.raw"), planes);
  ASSERT_EQ(RunTool(dir.Path(), "-q --from png --format rgb565a8 -o - -", "cat in.png |"), 0);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), planes);
  // Read back: to a PNG from the file and from a pipe, and again.
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 1024x700 --format rgb565a8 --to png -o back.png planes.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 1024x700 --from raw --format rgb565a8 --to png -o - -", "cat planes.raw |"), 0);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), ReadBytes(dir / "back.png"));
  ASSERT_EQ(RunTool(dir.Path(), "-q --format rgb565a8 -o again.raw back.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "again.raw"), planes);
  // To a BMP, its rows bottom up, as argb8565's.
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 1024x700 --format rgb565a8 -o planes.bmp planes.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 1024x700 --format argb8565 -o mixed.bmp mixed.raw"), 0);
  EXPECT_EQ(ReadBytes(dir / "planes.bmp"), ReadBytes(dir / "mixed.bmp"));
}

// mono-pages is the display RAM of the SSD1306 and SH1106 controllers in
// their page addressing: the 5 x 8 glyph "A" of the common 5 x 7 font,
// drawn as a picture, gives that font's own column bytes; a height that is
// not a multiple of 8 pads its last page with 0 bits; and the pages come
// back from a PNG and through a BMP (its rows bottom up) as they were.
TEST(ConvertTool, MonoPagesAreTheControllersPages) {
  TempDir dir;
  const std::uint8_t glyph[5] = {0x7C, 0x12, 0x11, 0x12, 0x7C};
  Bytes raw;  // the glyph as rgb565be, white on black
  for (int y = 0; y < 8; ++y)
    for (const std::uint8_t column : glyph) {
      const std::uint8_t v = (column >> y) & 1 ? 0xFF : 0x00;
      raw.insert(raw.end(), {v, v});
    }
  WriteBytes(dir / "a.raw", raw);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 5x8 --to png -o a.png a.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format mono-pages -o a-pages.raw a.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "a-pages.raw"), Bytes(std::begin(glyph), std::end(glyph)));

  // 3 x 10: two pages, the second of 2 rows; on where x + y is odd.
  Bytes odd;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t v = (x + y) % 2 ? 0xFF : 0x00;
      odd.insert(odd.end(), {v, v});
    }
  WriteBytes(dir / "odd.raw", odd);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x10 --to png -o odd.png odd.raw"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format mono-pages -o odd-pages.raw odd.png"), 0);
  const Bytes pages{0xAA, 0x55, 0xAA, 0x02, 0x01, 0x02};
  EXPECT_EQ(ReadBytes(dir / "odd-pages.raw"), pages);
  for (const char* to : {"png", "bmp"}) {
    ASSERT_EQ(RunTool(dir.Path(),
                      std::string("-q -s 3x10 --format mono-pages --to ") + to + " -o back." + to + " odd-pages.raw"),
              0);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q --format mono-pages -o again.raw back.") + to), 0);
    EXPECT_EQ(ReadBytes(dir / "again.raw"), pages) << to;
  }
}

// A 1-bit format is on from the threshold, --invert turns the levels of
// the grey and 1-bit formats over (neither is taken for other formats), and
// --round nearest takes each channel's nearest level.
TEST(ConvertTool, ThresholdAndInvert) {
  TempDir dir;
  Bytes ramp;  // 8 greys as rgb565be words: 0, 32, ..., 224 (each shifted back up exactly)
  for (unsigned v = 0; v < 256; v += 32) {
    const unsigned w = ((v >> 3) << 11) | ((v >> 2) << 5) | (v >> 3);
    ramp.insert(ramp.end(), {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
  }
  WriteBytes(dir / "ramp.raw", ramp);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 8x1 -o ramp.bmp ramp.raw"), 0);
  const struct {
    const char* args;
    Bytes bytes;
  } cases[] = {
      {"--format mono", {0x0F}},                  // on from 128
      {"--format mono --threshold 64", {0x3F}},   // from 64
      {"--format mono --threshold 0", {0xFF}},    // every pixel
      {"--format mono --threshold 256", {0x00}},  // none
      {"--format mono --invert", {0xF0}},         // off from 128
      {"--format mono-lsb --threshold 64 --invert", {0x03}},
      {"--format grey4 --invert", {0xFD, 0xB9, 0x75, 0x31}},  // 15 - (0, 2, 4, ..., 14)
      // The nearest levels, round(v x 15 / 255): 0, 2, 4, 6, 8, 9, 11, 13 (the cut: ..., 10, 12, 14).
      {"--format grey4 --round nearest", {0x02, 0x46, 0x89, 0xBD}},
      {"--format grey4 --round truncate", {0x02, 0x46, 0x8A, 0xCE}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q -o out.raw ") + c.args + " ramp.bmp"), 0) << c.args;
    EXPECT_EQ(ReadBytes(dir / "out.raw"), c.bytes) << c.args;
  }
  ExpectUsageError(dir, "--threshold 64 ramp.bmp",
                   "--threshold works on the 1-bit formats (mono, mono-lsb, mono-pages), not rgb565be");
  ExpectUsageError(dir, "--format rgb888 --invert ramp.bmp",
                   "--invert works on the grey and 1-bit formats, not rgb888");
  ExpectUsageError(dir, "--format mono --threshold 300 ramp.bmp", "--threshold takes a luma from 0 to 256, not 300");
  ExpectUsageError(dir, "--round up ramp.bmp", "--round takes truncate or nearest, not up");
  ExpectUsageError(dir, "--round nearest --dither ordered ramp.bmp",
                   "--round nearest picks levels where nothing dithers: give one of --round and --dither");
}

// A format with alpha keeps the picture's: never laid over the background,
// whatever --background says, and read back as an RGBA PNG.
TEST(ConvertTool, FormatsWithAlphaKeepIt) {
  TempDir dir;
  // Half-transparent red, transparent black, opaque green.
  WriteBytes(dir / "in.raw", {0x8F, 0x00, 0x00, 0x00, 0xF0, 0xF0});
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x1 --format argb4444be --to png -o rgba.png in.raw"), 0);
  for (const char* dither : {"none", "ordered", "diffusion"}) {
    SCOPED_TRACE(dither);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q --background ffffff --dither ") + dither +
                                      " --format argb1555le -o out.raw rgba.png"),
              0);
    // A 0x88: 1; red 0xFF: 31. Alpha 0: 0. Green 0xFF: 31, opaque.
    EXPECT_EQ(ReadBytes(dir / "out.raw"), (Bytes{0x00, 0xFC, 0x00, 0x00, 0xE0, 0x83}));
  }
  // Back through the PNG to the first format, word for word.
  ASSERT_EQ(RunTool(dir.Path(), "-q --format argb4444be -o back.raw rgba.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "back.raw"), ReadBytes(dir / "in.raw"));
  // A format without alpha lays it over the background, as before.
  ASSERT_EQ(RunTool(dir.Path(), "-q --background ffffff -o plain.raw rgba.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "plain.raw"), (Bytes{0xFB, 0xAE, 0xFF, 0xFF, 0x07, 0xE0}));
  // Pictures a decoder gives whole (WebP, TIFF, an interlaced PNG) keep it
  // too, as those that give rows do: the same picture, the same bytes, its
  // half-transparent red last.
  const std::string fixtures = PIX_CODEC_FIXTURES_DIR;
  std::vector<Bytes> outputs;
  for (const char* name : {"small.png", "small.webp", "small.tif"}) {
    ASSERT_EQ(RunTool(dir.Path(), "-q --format rgba8888 -o out.raw '" + fixtures + "/" + name + "'"), 0) << name;
    outputs.push_back(ReadBytes(dir / "out.raw"));
    EXPECT_EQ(outputs.back(), outputs.front()) << name;
  }
  ASSERT_EQ(outputs.front().size(), 32u);
  EXPECT_EQ(Bytes(outputs.front().end() - 4, outputs.front().end()), (Bytes{0xFF, 0x00, 0x00, 0x80}));
  const std::string suite = std::string(PIX_PNGSUITE_DIR) + "/png/";
  if (!std::filesystem::exists(suite + "basi6a08.png")) return;
  ASSERT_EQ(RunTool(dir.Path(), "-q --format argb4444le -o rows.raw " + suite + "basn6a08.png"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q --format argb4444le -o whole.raw " + suite + "basi6a08.png"), 0);
  EXPECT_EQ(ReadBytes(dir / "whole.raw"), ReadBytes(dir / "rows.raw"));
}

// Progress counts files finished, so it never goes backwards, on any
// number of threads.
std::vector<std::size_t> progressSeen;
void RecordProgress(std::size_t done, std::size_t) { progressSeen.push_back(done); }

TEST(ConvertTool, ProgressNeverGoesBackwards) {
  TempDir dir;
  cli::Options options;
  options.jobs = 2;
  options.width = 16;
  options.height = 16;
  options.folder = dir.Path().string();
  for (int i = 0; i < 300; ++i) {
    const std::string name = dir / ("p" + std::to_string(i) + ".raw");
    WriteBytes(name, RAW(256));
    options.files.push_back(name);
  }
  progressSeen.clear();
  const cli::BatchResult result = cli::ConvertAll(options, RecordProgress);
  ASSERT_EQ(progressSeen.size(), 300u);
  for (std::size_t i = 0; i < progressSeen.size(); ++i) EXPECT_EQ(progressSeen[i], i + 1);
  EXPECT_EQ(result.threadsMade, 2u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// With room for fewer threads than asked for, the batch runs on those it
// could start, and says so.
TEST(ConvertTool, RunsOnTheThreadsItCanStart) {
  TempDir dir;
  std::string files;
  for (int i = 0; i < 200; ++i) {
    WriteBytes(dir / ("p" + std::to_string(i) + ".bmp"), TwentyFourBitBMP());
    files += " p" + std::to_string(i) + ".bmp";
  }
  // Each thread's stack takes 8 MiB of address space: 256 MiB has room for
  // far fewer than 200 of them.
  EXPECT_EQ(RunTool(dir.Path(), "-q -j 1024" + files, "ulimit -v 262144 &&"), 0);
  const std::string err = Text(dir / "err.txt");
  EXPECT_EQ(err.rfind("pixolet-convert: the system let only ", 0), 0u) << err;
  EXPECT_NE(err.find(" of 200 threads start; converted on "), std::string::npos) << err;
  EXPECT_EQ(ReadBytes(dir / "p199.RAW").size(), 12u);
}
#endif

}  // namespace

namespace {

void CopyFixture(const std::string& name, const std::string& to) {
  fs::copy_file(std::string(PIX_CODEC_FIXTURES_DIR) + "/" + name, to, fs::copy_options::overwrite_existing);
}

// The big-endian 5-6-5 words of the 4 x 2 test picture, its last pixel (red
// at alpha 128) laid over `last`.
Bytes SmallPictureRAW(std::uint16_t last) {
  const std::uint16_t words[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8204, 0xCE59, last};
  Bytes b;
  for (const std::uint16_t w : words) {
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
  }
  return b;
}

}  // namespace

TEST(ConvertTool, PicturesOfOtherFormatsBecomeRAW) {
  TempDir dir;
  CopyFixture("small.png", dir / "logo.PNG");
  CopyFixture("small.tif", dir / "logo.tiff");
  CopyFixture("quads.jpg", dir / "photo.jpeg");
  ASSERT_EQ(RunTool(dir.Path(), "-q -d . logo.PNG photo.jpeg"), 0) << Text(dir / "err.txt");
  // (255 * 128 + 127) / 255 = 128 red over black: 5 bits 10000.
  EXPECT_EQ(ReadBytes(dir / "logo.RAW"), SmallPictureRAW(0x8000));
  EXPECT_EQ(ReadBytes(dir / "photo.RAW").size(), 16u * 16u * 2u);
  // Over white: (255, 127, 127), 11111 011111 01111.
  ASSERT_EQ(RunTool(dir.Path(), "-q --background FFFFFF -o white.raw logo.tiff"), 0) << Text(dir / "err.txt");
  EXPECT_EQ(ReadBytes(dir / "white.raw"), SmallPictureRAW(0xFBEF));
  // From a pipe, and in another layout.
  ASSERT_EQ(RunTool(dir.Path(), "-q --from png --layout rgb565le -o le.raw - < logo.PNG"), 0) << Text(dir / "err.txt");
  Bytes le = SmallPictureRAW(0x8000);
  for (std::size_t i = 0; i < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  EXPECT_EQ(ReadBytes(dir / "le.raw"), le);
  // A picture is written as RAW, never over a picture file.
  ExpectUsageError(dir, "-o x.png logo.PNG", "-o x.png names a PNG file, but a PNG input is written as RAW");
}

TEST(ConvertTool, RefusesPicturesThatAreNotWhatTheirNamesSay) {
  TempDir dir;
  CopyFixture("quads.jpg", dir / "photo.png");
  CopyFixture("small.png", dir / "logo.bmp");
  WriteBytes(dir / "cut.gif", {'G', 'I', 'F', '8', '9', 'a', 4, 0});
  EXPECT_EQ(RunTool(dir.Path(), "-q photo.png logo.bmp cut.gif"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "photo.png: The file photo.png is not a PNG picture, as its name says: it holds a JPEG picture.\n"
            "logo.bmp: The file logo.bmp is not a BMP picture, as its name says: it holds a PNG picture.\n"
            "cut.gif: The GIF picture cannot be read: No screen descriptor detected.\n");
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"photo.png", "logo.bmp", "cut.gif", "out.txt", "err.txt"}));
  // Standard input that does not start as --from says is refused from its
  // first bytes: an endless stream is not read to the converter's limit.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  const std::string limit = "ulimit -v 1048576 && ";
#else
  const std::string limit;
#endif
  EXPECT_EQ(RunTool(dir.Path(), "-q --from png -o x.raw -", limit + "yes |"), 1);
  EXPECT_EQ(Text(dir / "err.txt"), "-: The standard input is not a PNG picture, as --from says.\n");
  EXPECT_EQ(RunTool(dir.Path(), "-q --from png -o x.raw - <photo.png"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "-: The standard input is not a PNG picture, as --from says: it holds a JPEG picture.\n");
}

// Where the window's short messages leave the cause open, the command line
// says what happened; standard output that cannot be written fails the run.
TEST(ConvertTool, MessagesSayWhatHappened) {
  TempDir dir;
  CopyFixture("small.png", dir / "s.png");
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"--from png -o x.raw - <.", "-: It is a folder, not a picture.\n"},
      {"nodir/x.png", "nodir/x.png: No such folder.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunTool(dir.Path(), std::string("-q ") + c.args), 1) << c.args;
    EXPECT_EQ(Text(dir / "err.txt"), c.err) << c.args;
  }
  fs::create_directory(dir / "ro");
  if (::mount("pixolet-test", (dir / "ro").c_str(), "tmpfs", MS_RDONLY, nullptr) == 0) {
    EXPECT_EQ(RunTool(dir.Path(), "-q -d ro s.png"), 1);
    EXPECT_EQ(Text(dir / "err.txt"), "ro/s.RAW: The file system is read-only.\n");
    ::umount2((dir / "ro").c_str(), MNT_DETACH);
  }
  for (const char* args : {"--help", "--version", "--formats", "--for list", "s.png"}) {
    const std::string command =
        "cd '" + dir.Path().string() + "' && '" PIX_CONVERT_TOOL "' " + args + " >/dev/full 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args;
    EXPECT_EQ(Text(dir / "err.txt"), "pixolet-convert: standard output cannot be written: No space left on device\n")
        << args;
  }
}

// A RAW file longer than the size it is read as converts as before, and
// the command line says how much of it was used and which sizes fill it
// (not with -q, which prints errors alone: the file converted as asked).
TEST(ConvertTool, RAWInputsLongerThanTheirSizeAreSaidSo) {
  TempDir dir;
  WriteBytes(dir / "screen.raw", RAW(64 * 48));
  WriteBytes(dir / "odd.raw", RAW(3));
  EXPECT_EQ(RunTool(dir.Path(), "-s 32x48 screen.raw"), 0);
  EXPECT_EQ(Text(dir / "err.txt"),
            "screen.raw: uses 3,072 of its 6,144 bytes; it could be 64 x 48, 48 x 64, 96 x 32 or "
            "32 x 96.\n");
  EXPECT_EQ(ReadBytes(dir / "screen.BMP").size(), 54u + 4 * 32 * 48);
  EXPECT_EQ(RunTool(dir.Path(), "-s 2x1 --from raw -o x.bmp - <odd.raw"), 0);
  EXPECT_EQ(Text(dir / "err.txt"), "-: uses 4 of its 6 bytes; it could be 3 x 1 or 1 x 3.\n");
  EXPECT_EQ(RunTool(dir.Path(), "-q -s 32x48 screen.raw"), 0);
  EXPECT_EQ(Text(dir / "err.txt"), "");
  EXPECT_EQ(RunTool(dir.Path(), "-s 64x48 screen.raw"), 0);
  EXPECT_EQ(Text(dir / "err.txt"), "");
}

// --max-pixels refuses a picture of more pixels than it says, whatever
// its type and road, before its pixels are read; one at the limit converts.
TEST(ConvertTool, MaxPixelsRefusesLargerPictures) {
  TempDir dir;
  CopyFixture("small.png", dir / "s.png");        // 4 x 2
  WriteBytes(dir / "b.bmp", TwentyFourBitBMP());  // 3 x 2
  WriteBytes(dir / "r.raw", RAW(12));
  EXPECT_EQ(RunTool(dir.Path(), "-q --max-pixels 8 s.png"), 0);
  EXPECT_EQ(RunTool(dir.Path(), "-q --max-pixels=5 -s 4x3 s.png b.bmp r.raw"), 1);
  EXPECT_EQ(Text(dir / "err.txt"),
            "s.png: A 4 x 2 picture has 8 pixels, more than the 5 that --max-pixels allows.\n"
            "b.bmp: A 3 x 2 picture has 6 pixels, more than the 5 that --max-pixels allows.\n"
            "r.raw: A 4 x 3 picture has 12 pixels, more than the 5 that --max-pixels allows.\n");
  EXPECT_EQ(RunTool(dir.Path(), "-q --max-pixels 7 --from png -o x.raw - <s.png"), 1);
  EXPECT_EQ(Text(dir / "err.txt"), "-: A 4 x 2 picture has 8 pixels, more than the 7 that --max-pixels allows.\n");
  ExpectUsageError(dir, "--max-pixels 0 s.png", "--max-pixels takes a number of pixels of at least 1, not 0");
  ExpectUsageError(dir, "--max-pixels 1e6 s.png", "--max-pixels takes a number of pixels of at least 1, not 1e6");
}

// On Windows, whose shells hand wildcards over as typed, file arguments are
// expanded in name order, letter case aside; option values and what
// matches nothing stay as they are.
TEST(Wildcards, ExpandFileArgumentsAsWindowsProgramsDo) {
  const auto list = [](const std::string& folder) -> std::vector<std::string> {
    if (folder.empty()) return {"b.bmp", "A.BMP", "c.bmpx", "logo.png", "x.raw"};
    if (folder == "icons\\") return {"one.bmp", "two.bmp"};
    return {};
  };
  using Args = std::vector<std::string>;
  const std::pair<Args, Args> cases[] = {
      {{"-d", "out", "*.bmp"}, {"-d", "out", "A.BMP", "b.bmp"}},
      {{"?.bmp", "icons\\*"}, {"A.BMP", "b.bmp", "icons\\one.bmp", "icons\\two.bmp"}},
      {{"-o", "*.raw", "logo.png"}, {"-o", "*.raw", "logo.png"}},
      {{"--name=x", "*.png"}, {"--name=x", "logo.png"}},
      {{"none*.gif", "-"}, {"none*.gif", "-"}},
      {{"--", "-*", "*.raw"}, {"--", "-*", "x.raw"}},
      {{"ic*\\*.bmp"}, {"ic*\\*.bmp"}},
  };
  for (const auto& [given, expanded] : cases) EXPECT_EQ(cli::ExpandWildcards(given, list), expanded);
  EXPECT_TRUE(cli::MatchesWildcard("*a*b?", "xxaxxbz"));
  EXPECT_FALSE(cli::MatchesWildcard("*a*b?", "xxaxxb"));
  EXPECT_TRUE(cli::MatchesWildcard("*", ""));
}

// Names reach the terminal with every control escaped: C0 and DEL, the C1
// controls as UTF-8 and as lone bytes (which a terminal of 8-bit characters
// reads as controls), and the bidirectional controls that reorder a line;
// other characters, UTF-8 or not, stay as they are.
TEST(Printable, EscapesEveryControl) {
  const std::pair<std::string, std::string> cases[] = {
      {"logo.png", "logo.png"},
      {"a\nb\tc\rd\\e", "a\\nb\\tc\\rd\\\\e"},
      {"\x1b[31m\x7f", "\\x1b[31m\\x7f"},
      {"\xc2\x9b"
       "1m",
       "\\xc2\\x9b"
       "1m"},  // CSI as UTF-8
      {"a\x9b"
       "1m",
       "a\\x9b"
       "1m"},                                                            // CSI as one byte
      {"\xe9\x9b", "\xe9\\x9b"},                                         // a Latin-1 letter, then CSI
      {"evil\xe2\x80\xaegpj.exe", "evil\\xe2\\x80\\xaegpj.exe"},         // RIGHT-TO-LEFT OVERRIDE
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},  // an isolate
      {"\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x96\xbc", "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x96\xbc"},
      {"\xff\xc3", "\xff\xc3"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(cli::Printable(name), shown) << shown;
}

// A RAW file written as PNG holds the pixels that its BMP holds.
TEST(ConvertTool, RAWInputsBecomePngs) {
  TempDir dir;
  WriteBytes(dir / "screen.raw", RAW(5 * 3));
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 5x3 --to png screen.raw"), 0) << Text(dir / "err.txt");
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 5x3 -o same.png screen.raw"), 0) << Text(dir / "err.txt");
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 5x3 screen.raw"), 0) << Text(dir / "err.txt");
  EXPECT_EQ(ReadBytes(dir / "screen.PNG"), ReadBytes(dir / "same.png"));
  const Bytes png = ReadBytes(dir / "screen.PNG");
  const formats::ColorSurface fromPng =
      conversion::codecs::DecodeLibraryPicture(conversion::PictureType::kPNG, png.data(), png.size(), 0).pixels;
  const Bytes bmp = ReadBytes(dir / "screen.BMP");
  ASSERT_EQ(fromPng.Width(), 5);
  ASSERT_EQ(fromPng.Height(), 3);
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 5; ++x) {
      const std::size_t at = 54 + 4 * (static_cast<std::size_t>(2 - y) * 5 + static_cast<std::size_t>(x));
      EXPECT_EQ(fromPng.Pixel(x, y), formats::MakeColor(bmp[at + 2], bmp[at + 1], bmp[at])) << x << "," << y;
    }
  ExpectUsageError(dir, "-s 5x3 --to png -o x.bmp screen.raw",
                   "-o x.bmp names a BMP file, but a RAW input is written as PNG");
}

// Dithered outputs are the same bytes on any number of threads, and differ
// from plain truncation only where a colour lies between two levels.
TEST(ConvertTool, DitheringIsTheSameOnAnyThreads) {
  TempDir dir;
  formats::ColorSurface ramp(64, 8);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 64; ++x) ramp.SetPixel(x, y, formats::MakeColor(4 * x, 4 * x, 4 * x));
  conversion::WritePicture(conversion::PictureType::kBMP, formats::PictureSize::Checked(64, 8), ramp, dir / "ramp.bmp");
  const Bytes bmp = ReadBytes(dir / "ramp.bmp");
  std::string names;
  for (int i = 0; i < 6; ++i) {
    WriteBytes(dir / ("r" + std::to_string(i) + ".bmp"), bmp);
    names += " r" + std::to_string(i) + ".bmp";
  }
  for (const char* method : {"ordered", "diffusion"}) {
    SCOPED_TRACE(method);
    fs::create_directory(dir / "one");
    fs::create_directory(dir / "two");
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q -j 1 -d one --dither ") + method + names), 0);
    ASSERT_EQ(RunTool(dir.Path(), std::string("-q -j 2 -d two --dither ") + method + names), 0);
    ASSERT_EQ(RunTool(dir.Path(), "-q -o plain.raw r0.bmp"), 0);
    for (int i = 0; i < 6; ++i) {
      const std::string name = "r" + std::to_string(i) + ".RAW";
      EXPECT_EQ(ReadBytes(dir / ("one/" + name)), ReadBytes(dir / ("two/" + name)));
      EXPECT_EQ(ReadBytes(dir / ("one/" + name)), ReadBytes(dir / "one/r0.RAW"));
    }
    EXPECT_NE(ReadBytes(dir / "one/r0.RAW"), ReadBytes(dir / "plain.raw"));
    fs::remove_all(dir / "one");
    fs::remove_all(dir / "two");
  }
}

// Files converted a band of rows at a time give the bytes of the
// whole-picture steps, which standard input and output still take: every
// BMP of the public suite the converter reads, in each layout and with
// ordered dithering, and RAW files whose heights cross band boundaries, as
// BMP and as PNG.
TEST(ConvertTool, StreamedOutputsAreTheWholeStepsBytes) {
  TempDir dir;
  const auto same = [&](const std::string& input, const std::string& options, const std::string& output,
                        const std::string& from) {
    SCOPED_TRACE(input + " " + options);
    const int streamed = RunTool(dir.Path(), "-q " + options + " -o " + output + " '" + input + "'");
    const int whole = RunTool(dir.Path(), "-q " + options + " --from " + from + " -o whole.out - < '" + input + "'");
    ASSERT_EQ(streamed, whole) << Text(dir / "err.txt");
    if (streamed == 0) {
      EXPECT_EQ(ReadBytes(dir / output), ReadBytes(dir / "whole.out"));
    }
  };
  const fs::path suite = PIX_BMPSUITE_DIR;
  int converted = 0;
  for (const char* part : {"g", "q", "b"}) {
    if (!fs::exists(suite / part)) continue;
    for (const auto& entry : fs::directory_iterator(suite / part)) {
      if (entry.path().extension() != ".bmp") continue;
      const std::string input = entry.path().string();
      same(input, "", "s.raw", "bmp");
      same(input, "--layout bgr565le --dither ordered", "s.raw", "bmp");
      ++converted;
    }
  }
  if (converted == 0) std::printf("no BMP test suite at %s: only RAW inputs compared\n", suite.c_str());
  // Pictures that libraries decode, whose rows go out as the library
  // decodes them (or whole, interlaced and turned ones), refused alike
  // when corrupt.
  const fs::path pngs = fs::path(PIX_PNGSUITE_DIR) / "png";
  if (fs::exists(pngs)) {
    for (const auto& entry : fs::directory_iterator(pngs)) {
      if (entry.path().extension() != ".png") continue;
      same(entry.path().string(), "", "s.raw", "png");
      same(entry.path().string(), "--layout bgr565le --background 4080c0", "s.raw", "png");
    }
  }
  const struct {
    const char* file;
    const char* type;
  } pictures[] = {{"quads.jpg", "jpeg"},   {"quads-grey.jpg", "jpeg"}, {"quads-progressive.jpg", "jpeg"},
                  {"wide.jpg", "jpeg"},    {"small.gif", "gif"},       {"quads-animated.gif", "gif"},
                  {"small.tif", "tiff"},   {"small.webp", "webp"},     {"quads.webp", "webp"},
                  {"small-16.pgm", "pnm"}, {"small-plain.ppm", "pnm"}};
  for (const auto& p : pictures) {
    same(std::string(PIX_CODEC_FIXTURES_DIR) + "/" + p.file, "", "s.raw", p.type);
    same(std::string(PIX_CODEC_FIXTURES_DIR) + "/" + p.file, "--layout rgb565le --background 4080c0", "s.raw", p.type);
  }
  const struct { int w, h; } sizes[] = {{3, 400000}, {1000, 1500}, {1, 1}, {2049, 257}};
  for (const auto& s : sizes) {
    WriteBytes(dir / "in.raw", RAW(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h)));
    const std::string size = "-s " + std::to_string(s.w) + "x" + std::to_string(s.h);
    same(dir / "in.raw", size, "s.bmp", "raw");
    same(dir / "in.raw", size + " --layout rgb565le --to png", "s.png", "raw");
  }
  // A RAW file too short for its size is refused alike.
  same(dir / "in.raw", "-s 3000x3000", "s.bmp", "raw");
  EXPECT_EQ(Text(dir / "err.txt"),
            "-: The file holds 1053186 bytes, but a 3000 x 3000 RAW picture needs 18000000 bytes.\n");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A small RLE file claiming a big picture costs what the picture costs to
// write, a band at a time, not the picture held whole: a 66-byte 8192 x 8192
// BMP (a run of ten blue pixels at the bottom, the rest its first palette
// colour, red) converts in 64 MiB of address space, which its 128 MiB of
// RAW words would not fit.
TEST(ConvertTool, SmallRleFilesClaimingBigPicturesCostWhatTheyWrite) {
  TempDir dir;
  const std::int32_t side = 8192;
  Bytes bmp = {'B', 'M'};
  const auto le = [&bmp](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) bmp.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  le(66, 4), le(0, 4), le(62, 4);                                               // file header
  le(40, 4), le(side, 4), le(side, 4), le(1, 2), le(8, 2), le(1, 4), le(4, 4);  // RLE8
  le(0, 4), le(0, 4), le(2, 4), le(0, 4);
  le(0x00FF0000, 4), le(0x000000FF, 4);                         // palette: red, blue
  for (const std::uint8_t b : {10, 1, 0, 1}) bmp.push_back(b);  // ten of colour 1, the end
  WriteBytes(dir / "big.bmp", bmp);
  ASSERT_EQ(RunTool(dir.Path(), "-q big.bmp", "ulimit -v 65536 &&"), 0) << Text(dir / "err.txt");
  EXPECT_EQ(fs::file_size(dir / "big.RAW"), std::uintmax_t{2} * side * side);
  std::ifstream raw(dir / "big.RAW", std::ios::binary);
  const auto wordAt = [&raw](std::uintmax_t pixel) {
    raw.seekg(static_cast<std::streamoff>(2 * pixel));
    return raw.get() << 8 | raw.get();
  };
  const std::uintmax_t lastRow = std::uintmax_t{side} * (side - 1);
  EXPECT_EQ(wordAt(0), 0xF800);
  EXPECT_EQ(wordAt(lastRow - 1), 0xF800);
  EXPECT_EQ(wordAt(lastRow), 0x001F);
  EXPECT_EQ(wordAt(lastRow + 9), 0x001F);
  EXPECT_EQ(wordAt(lastRow + 10), 0xF800);
}
#endif

// A pixel that cannot be decoded, met while a file streams, is the input's
// fault, as when it is read whole, and leaves no output.
TEST(ConvertTool, StreamedDecodingFaultsNameTheInput) {
  TempDir dir;
  Bytes bmp = Headers(4, 1, 8, 0, 2, 4);  // two palette entries
  Append(bmp, {0, 1, 5, 0});              // index 5
  WriteBytes(dir / "bad.bmp", bmp);
  EXPECT_EQ(RunTool(dir.Path(), "-q bad.bmp"), 1);
  EXPECT_EQ(Text(dir / "err.txt"), "bad.bmp: Bitmap image is not valid.\n");
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"bad.bmp", "out.txt", "err.txt"}));

  // A PNG cut short after many bands of rows have gone out: the target
  // keeps what it held.
  WriteBytes(dir / "in.raw", RAW(600 * 600));
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 600x600 --to png -o whole.png in.raw"), 0);
  const Bytes png = ReadBytes(dir / "whole.png");
  WriteBytes(dir / "cut.png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() * 3 / 4)));
  WriteBytes(dir / "cut.RAW", {'o', 'l', 'd'});
  // Dithered, the bands before are on threads of their own when the input
  // or the output fails.
  for (const std::string dither : {"none", "ordered", "diffusion"}) {
    SCOPED_TRACE(dither);
    EXPECT_EQ(RunTool(dir.Path(), "-q --dither " + dither + " cut.png"), 1);
    EXPECT_EQ(Text(dir / "err.txt"),
              "cut.png: The PNG picture cannot be read: the file ends before the picture does.\n");
    EXPECT_EQ(ReadBytes(dir / "cut.RAW"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(RunTool(dir.Path(), "-q --dither " + dither + " -o /dev/full whole.png"), 1);
    EXPECT_EQ(Text(dir / "err.txt"), "/dev/full: Disk full.\n");
  }
  EXPECT_EQ(Listing(dir.Path()),
            (std::set<std::string>{"bad.bmp", "in.raw", "whole.png", "cut.png", "cut.RAW", "out.txt", "err.txt"}));
}
