// SPDX-License-Identifier: MIT
#pragma once
// A fresh folder for one test, removed with everything in it afterwards,
// and reading and writing the files in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

// Creates a uniquely named directory under the system's temporary folder and deletes it when the
// object dies, so paths made with operator/ are good only while it lives. WriteBytes and ReadBytes
// move whole files in binary mode. A file that cannot be opened reads as an empty vector, just as
// an empty file does.
class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() / ("pixolet-" + std::to_string(random()));
      // False means the directory already existed; path_ stays empty and the loop draws another
      // number.
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
      if (attempt > 100) std::abort();
    }
#else
    std::string templ = (std::filesystem::temp_directory_path() / "pixolet-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in templ, so path_ is set afterwards.
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    path_ = templ;
#endif
  }
  ~TempDir() {
    std::error_code ec;
    // With ec given, a failed removal is ignored rather than thrown from the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in `folder`, to see what a save left there.
inline std::set<std::string> Listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}
