// The command-line converter: its command line, its outputs and exit
// statuses, run as a script runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/Options.h"
#include "formats/BmpWriter.h"
#include "tests/TempDir.h"
#include "tests/formats/BmpFixtures.h"

namespace {

namespace fs = std::filesystem;

// Runs the built converter with `args` in `folder`; its exit status.
int RunTool(const std::string& folder, const std::string& args) {
  const std::string command = "cd '" + folder + "' && '" PIX_CONVERT_TOOL "' " + args + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Text(const std::string& path) {
  const std::vector<unsigned char> b = ReadBytes(path);
  return {b.begin(), b.end()};
}

Bytes Raw(std::size_t words) {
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
  const char* sized[] = {"pixolet-convert", "-s", "-3x40", "a.raw"};
  const cli::Options o = cli::ParseOptions(4, sized);
  EXPECT_EQ(*o.width, -3);  // refused later, with the window's message
  EXPECT_EQ(*o.height, 40);
  const char* joined[] = {"pixolet-convert", "-s176x220", "-j2", "-dout", "a.raw"};
  const cli::Options j = cli::ParseOptions(5, joined);
  EXPECT_EQ(*j.width, 176);
  EXPECT_EQ(j.jobs, 2u);
  EXPECT_EQ(j.folder, "out");
  const char* joinedOutput[] = {"pixolet-convert", "-ofile", "a.raw"};
  EXPECT_EQ(cli::ParseOptions(3, joinedOutput).output, "file");
}

// A folder of mixed files: each is converted or refused on its own, the
// outputs are the same bytes on any number of threads, and the status says
// whether all were written.
TEST(ConvertTool, BatchOfMixedFiles) {
  TempDir dir;
  const Bytes raw = Raw(6 * 4);
  WriteBytes(dir / "a.raw", raw);
  WriteBytes(dir / "b.BMP", TwentyFourBitBmp());
  WriteBytes(dir / "short.raw", Raw(3));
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
              "notes.txt: The file notes.txt is neither a BMP nor a RAW picture: its name must end in .bmp or .raw.\n");
    EXPECT_EQ(Text(dir / "out.txt"), "a.raw -> out/a.BMP\nb.BMP -> out/b.RAW\n");
  }
  // Back again, beside the inputs: the RAW file comes back byte for byte.
  EXPECT_EQ(RunTool(dir.Path(), "-q -o back.raw out/a.BMP"), 0);
  EXPECT_EQ(ReadBytes(dir / "back.raw"), std::vector<unsigned char>(raw.begin(), raw.end()));
  EXPECT_EQ(Text(dir / "out.txt"), "");
  EXPECT_EQ(RunTool(dir.Path(), "a.raw"), 1);
  EXPECT_EQ(Text(dir / "err.txt"), "a.raw: A RAW file does not hold its size: give it with -s WIDTHxHEIGHT.\n");
}

// Inputs and outputs crossing in one batch: each input is converted as it
// was before the batch, and an output that two inputs would both write is
// written from the first only.
TEST(ConvertTool, BatchesThatNameTheirOwnFiles) {
  TempDir dir;
  fs::create_directory(dir / "one");
  fs::create_directory(dir / "two");
  fs::create_directory(dir / "out");
  const Bytes raw = Raw(3 * 2);
  WriteBytes(dir / "one/p.raw", raw);
  WriteBytes(dir / "two/p.raw", Raw(3 * 2 + 1));
  WriteBytes(dir / "x.BMP", TwentyFourBitBmp());
  WriteBytes(dir / "x.RAW", raw);
  ASSERT_EQ(RunTool(dir.Path(), "-q -o want.RAW x.BMP"), 0);
  ASSERT_EQ(RunTool(dir.Path(), "-q -s 3x2 -o want.BMP x.RAW"), 0);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    WriteBytes(dir / "x.BMP", TwentyFourBitBmp());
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
  EXPECT_EQ(Text(dir / "out.txt"), cli::kUsage);
  EXPECT_EQ(RunTool(dir.Path(), "--version"), 0);
  EXPECT_EQ(Text(dir / "out.txt"), "pixolet-convert 1.0\n");
  EXPECT_EQ(RunTool(dir.Path(), "--bogus a.bmp"), 2);
  EXPECT_EQ(Text(dir / "err.txt"), std::string("pixolet-convert: unknown option --bogus\n") + cli::kUsage);
}

}  // namespace
