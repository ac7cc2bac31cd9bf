// SPDX-License-Identifier: MIT
// The run-time layer on Windows: the replacing save by the system's own
// means (what the target and its folder hold after a save, a failure and a
// killed save), names in UTF-8 reaching the system as they are, paths with
// backslashes and drives, and the system's errors as the user's codes.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/FileNames.h"
#include "rtl/ReplacingFile.h"
#include "rtl/WindowsText.h"
#include "tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The test program started again with this set saves over the file it
// names and is killed before the save ends.
constexpr const char* kKilledSaveTarget = "PIX_KILLED_SAVE_TARGET";
// The exit code of a child that reached its own kill. It differs from the 0 that KilledSaveOver
// returns when no child started and that a run of no tests ends with, so a match proves that the
// save got as far as the kill.
constexpr UINT kKilled = 9;

// The initializer runs before main, so a child with the variable set saves and dies before any
// test can start. In an ordinary run the variable is unset and this only yields false.
const bool killedSaveRan = [] {
  if (const char* target = std::getenv(kKilledSaveTarget)) {
    rtl::ReplacingFile out(target);
    const std::string content(1 << 20, 'k');
    out.Out().BlockWrite(content.data(), content.size());
    // The whole 1 MiB is written and synced, but Commit is not called. TerminateProcess then runs
    // no destructors, so whatever clears the unfinished content away cannot be ReplacingFile's own
    // cleanup.
    out.Out().Sync();
    ::TerminateProcess(::GetCurrentProcess(), kKilled);
  }
  return false;
}();

// A path built from a plain std::string would be read in the process's code page on Windows; a
// u8string is taken as UTF-8.
fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string PathIn(const TempDir& dir, const std::string& name) { return Utf8(dir.Path() / FromUtf8(name)); }

// A set, because a folder is listed in no promised order. Hidden entries are listed too, so a
// leftover content shows up whatever its attributes.
std::set<std::string> Entries(const TempDir& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.Path())) names.insert(Utf8(e.path().filename()));
  return names;
}

// Binary mode keeps line ends as they are. A file that cannot be opened reads as "", and the
// handle is closed on return, so it does not stand in the way of a later save.
std::string Content(const std::string& path) {
  std::ifstream in(FromUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& content) {
  std::ofstream(FromUtf8(path), std::ios::binary) << content;
}

// For a missing file the system returns a value with all bits set, which looks hidden as well; the
// tests check the content first.
DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(rtl::win::Wide(path).c_str()); }

// When a step throws, `out` is destroyed without a Commit and the exception reaches the caller.
void Save(const std::string& target, const std::string& content) {
  rtl::ReplacingFile out(target);
  out.Out().BlockWrite(content.data(), content.size());
  out.Commit();
}

// Runs this program again to save over `target` and be killed; its exit code.
DWORD KilledSaveOver(const std::string& target) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The child inherits this process's environment, as CreateProcessW gets none of its own. The
  // variable is therefore set just before the start and removed right after, so that nothing
  // started later saves and dies too.
  const std::wstring name = rtl::win::Wide(kKilledSaveTarget);
  ::SetEnvironmentVariableW(name.c_str(), rtl::win::Wide(target).c_str());
  // The quotes keep a program path with spaces in one piece. The filter matches no test, so a
  // child that missed the variable would not start children in turn. The string is not const
  // because CreateProcessW may write into its command line.
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_filter=None";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started =
      ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableW(name.c_str(), nullptr);
  if (!started) return 0;
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  return code;
}

TEST(WindowsReplacingSave, ReplacesOnlyWhenWholeAndLeavesNothingBeside) {
  TempDir dir;
  const std::string target = PathIn(dir, "pic.raw");
  Put(target, "old");
  {
    rtl::ReplacingFile out(target);
    out.Out().BlockWrite("new content", 11);
    // Until Commit the target's name still gives the old content, even with all the new bytes
    // written.
    EXPECT_EQ(Content(target), "old");
    EXPECT_EQ(Entries(dir).size(), 2u) << "the content is written beside the target";
    out.Commit();
  }
  EXPECT_EQ(Content(target), "new content");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"pic.raw"});
  EXPECT_EQ(Attributes(target) & FILE_ATTRIBUTE_HIDDEN, 0u);

  {
    rtl::ReplacingFile out(target);  // a save that fails before it ends
    out.Out().BlockWrite("lost", 4);
  }
  EXPECT_EQ(Content(target), "new content");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"pic.raw"});

  // A target that does not exist yet takes the same way, with nothing to replace.
  Save(PathIn(dir, "new.raw"), "fresh");
  EXPECT_EQ(Content(PathIn(dir, "new.raw")), "fresh");
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"new.raw", "pic.raw"}));
}

TEST(WindowsReplacingSave, KilledSaveLeavesTheTargetAndNothingElse) {
  TempDir dir;
  const std::string target = PathIn(dir, "pic.raw");
  Put(target, "old");
  // Checked first and fatal: the folder's state says something about a killed save only if the
  // child really died in one.
  ASSERT_EQ(KilledSaveOver(target), kKilled);
  EXPECT_EQ(Content(target), "old");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"pic.raw"});

  // With no earlier file, the killed save must not leave the new name behind either.
  ASSERT_EQ(KilledSaveOver(PathIn(dir, "new.raw")), kKilled);
  EXPECT_EQ(Entries(dir), std::set<std::string>{"pic.raw"});
}

TEST(WindowsReplacingSave, KeepsAttributesAndRefusesWhatADirectWriteWould) {
  TempDir dir;
  const std::string hidden = PathIn(dir, "hidden.raw");
  Put(hidden, "old");
  ::SetFileAttributesW(rtl::win::Wide(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
  Save(hidden, "new");
  EXPECT_EQ(Content(hidden), "new");
  EXPECT_NE(Attributes(hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);

  const std::string readOnly = PathIn(dir, "locked.raw");
  Put(readOnly, "kept");
  ::SetFileAttributesW(rtl::win::Wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
  try {
    Save(readOnly, "new");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const rtl::IoError& e) {
    EXPECT_EQ(e.Code(), rtl::kAccessDenied);
  }
  EXPECT_EQ(Content(readOnly), "kept");
  ::SetFileAttributesW(rtl::win::Wide(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

  try {
    Save(Utf8(dir.Path()), "new");
    ADD_FAILURE() << "a folder was written";
  } catch (const rtl::IoError& e) {
    EXPECT_EQ(e.Code(), rtl::kAccessDenied);
  }
  // Neither refused save left a content beside the targets.
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"hidden.raw", "locked.raw"}));
}

// Putting a new file in the target's place would leave the other link on the old content. Reading
// through that other name shows that both still share one file.
TEST(WindowsReplacingSave, FileWithAnotherLinkIsWrittenInPlace) {
  TempDir dir;
  const std::string target = PathIn(dir, "pic.raw"), other = PathIn(dir, "other.raw");
  Put(target, "old");
  if (!::CreateHardLinkW(rtl::win::Wide(other).c_str(), rtl::win::Wide(target).c_str(), nullptr))
    GTEST_SKIP() << "the file system has no hard links";
  rtl::ReplacingFile out(target);
  EXPECT_TRUE(out.InPlace());
  out.Out().BlockWrite("new", 3);
  out.Commit();
  EXPECT_EQ(Content(other), "new");
}

TEST(WindowsNames, NamesInUtf8ReachTheSystemAsTheyAre) {
  TempDir dir;
  // Characters of two, three and four bytes in UTF-8; the last needs a surrogate pair in the
  // system's UTF-16.
  const std::string name = "Bildschirm-\xc3\xa4\xc3\xb6\xc3\xbc-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x98\x80.raw";
  const std::string path = PathIn(dir, name);
  Save(path, "content");
  EXPECT_EQ(Entries(dir), std::set<std::string>{name});
  rtl::File in = rtl::File::OpenRead(path);
  char got[7];
  in.BlockRead(got, sizeof got);
  EXPECT_EQ(std::string(got, sizeof got), "content");
}

TEST(WindowsNames, BackslashesAndDrives) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    bool hasFolder;
  };
  // The last separator of either kind splits the path. A root keeps its backslash, since "C:"
  // alone means the current folder of that drive, which is also why "C:logo.bmp" gives "C:.". A
  // bare name gives "." yet counts as having no folder.
  for (const Case& c : {
           Case{"C:\\pictures\\logo.bmp", "logo.bmp", "C:\\pictures", true},
           Case{"C:\\logo.bmp", "logo.bmp", "C:\\", true},
           Case{"C:logo.bmp", "logo.bmp", "C:.", true},
           Case{"\\logo.bmp", "logo.bmp", "\\", true},
           Case{"pictures/sub\\logo.bmp", "logo.bmp", "pictures/sub", true},
           Case{"C:\\dir.d\\logo", "logo", "C:\\dir.d", true},
           Case{"logo.bmp", "logo.bmp", ".", false},
       }) {
    EXPECT_EQ(rtl::FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(rtl::FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(rtl::HasFolderPart(c.path), c.hasFolder) << c.path;
  }
  EXPECT_EQ(rtl::FileExtension("C:\\dir.d\\logo"), "");
  EXPECT_EQ(rtl::ReplaceExtension("C:\\dir.d\\logo", ".RAW"), "C:\\dir.d\\logo.RAW");
  EXPECT_EQ(rtl::JoinPath("C:\\", "x.raw"), "C:\\x.raw");
  EXPECT_EQ(rtl::JoinPath("out", "x.raw"), "out\\x.raw");
  // No backslash is added after a bare drive: "C:\x.raw" would name a file in the root instead.
  EXPECT_EQ(rtl::JoinPath("C:", "x.raw"), "C:x.raw");

  // The same file by either separator.
  TempDir dir;
  const std::string folder = Utf8(fs::path(dir.Path()).make_preferred());
  ASSERT_EQ(folder[1], ':') << "a temporary folder on a drive";
  Save(folder + "\\a.raw", "by backslash");
  EXPECT_EQ(Content(folder + "/a.raw"), "by backslash");
}

TEST(WindowsErrors, SystemErrorsAreTheUsersCodes) {
  TempDir dir;
  // Gives 0 when the call raises nothing; exceptions other than IoError pass through and fail the
  // test.
  const auto codeOf = [](auto&& call) {
    try {
      call();
    } catch (const rtl::IoError& e) {
      return e.Code();
    }
    return 0;
  };
  // One name is missing from a folder that exists, the other lies in a folder that does not; the
  // two cases have different codes.
  const std::string missing = PathIn(dir, "missing.bmp"), inNoFolder = PathIn(dir, "none\\x.bmp");
  EXPECT_EQ(codeOf([&] { rtl::File::OpenRead(missing); }), rtl::kFileNotFound);
  EXPECT_EQ(codeOf([&] { rtl::File::OpenRead(inNoFolder); }), rtl::kInvalidFilename);
  EXPECT_EQ(codeOf([&] { rtl::File::Create(inNoFolder); }), rtl::kInvalidFilename);
  EXPECT_EQ(codeOf([&] { Save(inNoFolder, "x"); }), rtl::kInvalidFilename);
  EXPECT_EQ(codeOf([&] { rtl::File::OpenRead(Utf8(dir.Path())); }), rtl::kAccessDenied);
  EXPECT_EQ(codeOf([&] { rtl::File::Create(PathIn(dir, "what?.raw")); }), rtl::kInvalidFilename);

  // ERROR_CRC is 23. The text in the parentheses is the system's and depends on its language, so
  // the test checks the start of the message and that the parentheses are not empty.
  const std::string detailed = rtl::DetailedMessage(rtl::IoError(rtl::kSystemError, ERROR_CRC));
  EXPECT_EQ(detailed.rfind("I/O error 23 (", 0), 0u) << detailed;
  EXPECT_GT(detailed.size(), std::string("I/O error 23 ()").size()) << detailed;
}

}  // namespace
