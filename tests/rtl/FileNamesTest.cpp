// SPDX-License-Identifier: MIT
#include "rtl/FileNames.h"

#include <gtest/gtest.h>

namespace {

// Runs one table of paths through four name helpers, so that a row ties together the name,
// extension, replaced extension and folder of the same path, then checks joining and what POSIX
// takes for a separator. The extension starts at the last dot of the name part: logo.tar.raw gives
// .raw, while the dot in /a.dir/logo does not count and .BMP is appended there.
TEST(FileNames, NamePartExtensionAndReplacement) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
    const char* replaced;  // with ".BMP"
    // A path without a separator gives ".", and a file directly under the root keeps "/" rather
    // than an empty folder.
    const char* folder;
  };
  const Case cases[] = {
      {"/home/u/logo.raw", "logo.raw", ".raw", "/home/u/logo.BMP", "/home/u"},
      {"logo.tar.raw", "logo.tar.raw", ".raw", "logo.tar.BMP", "."},
      {"/a.dir/logo", "logo", "", "/a.dir/logo.BMP", "/a.dir"},
      {"/a/.hidden", ".hidden", ".hidden", "/a/.BMP", "/a"},
      {"name.", "name.", ".", "name.BMP", "."},
      {"/dir/", "", "", "/dir/.BMP", "/dir"},
      {"", "", "", ".BMP", "."},
      {"/logo.raw", "logo.raw", ".raw", "/logo.BMP", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtl::FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(rtl::FileExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(rtl::ReplaceExtension(c.path, ".BMP"), c.replaced) << c.path;
    EXPECT_EQ(rtl::FolderPart(c.path), c.folder) << c.path;
  }
}

// Joining keeps one separator; on POSIX systems a backslash and a colon are
// letters of a name (Windows' forms are in tests/windows).
#ifndef _WIN32
TEST(FileNames, FoldersJoinedAndShown) {
  EXPECT_EQ(rtl::JoinPath("/", "x.raw"), "/x.raw");
  EXPECT_EQ(rtl::JoinPath("out", "x.raw"), "out/x.raw");
  EXPECT_EQ(rtl::JoinPath("out/", "x.raw"), "out/x.raw");
  EXPECT_EQ(rtl::AsFolderName("/"), "/");
  EXPECT_EQ(rtl::AsFolderName("pics"), "pics/");
  EXPECT_TRUE(rtl::HasFolderPart("pics/x.raw"));
  EXPECT_FALSE(rtl::HasFolderPart("x.raw"));
  EXPECT_FALSE(rtl::HasFolderPart("C:x.raw"));
  EXPECT_EQ(rtl::FileNamePart("C:\\pics\\x.raw"), "C:\\pics\\x.raw");
}
#endif

}  // namespace
