// SPDX-License-Identifier: MIT
#pragma once
// Running the built converter as a script runs it, for the command line's
// tests.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/TempDir.h"

// Runs the built converter with `args` in `folder`, its output in out.txt
// and its errors in err.txt, after the shell words `before` (a pipe into it,
// a limit); its exit status.
inline int RunTool(const std::string& folder, const std::string& args, const std::string& before = "") {
  const std::string command =
      "cd '" + folder + "' && " + before + " '" PIX_CONVERT_TOOL "' " + args + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Text(const std::string& path) {
  const std::vector<unsigned char> b = ReadBytes(path);
  return {b.begin(), b.end()};
}

// A command line the converter cannot run: exit status 2, and `line` alone
// on standard error in the converter's words.
inline void ExpectUsageError(const TempDir& dir, const std::string& args, const std::string& line) {
  EXPECT_EQ(RunTool(dir.Path(), args), 2) << args;
  EXPECT_EQ(Text(dir / "err.txt"), "pixolet-convert: " + line + " (see pixolet-convert --help)\n") << args;
}
