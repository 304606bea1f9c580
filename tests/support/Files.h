#pragma once
// Small file helpers every test area shares.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace tests {

// The whole content of a file, byte for byte ("" when it cannot be read).
inline std::string ReadFile(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the entries of folder ADir.
inline std::set<std::string> FileNames(const std::string& ADir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(ADir)) names.insert(e.path().filename().string());
  return names;
}

// Writes AText to APath byte for byte, replacing what was there.
inline void WriteFile(const std::string& APath, const std::string& AText) {
  std::ofstream(APath, std::ios::binary | std::ios::trunc) << AText;
}

namespace detail {

// The folders MakeTempDir made in this process, removed when it ends so that
// runs of the suite leave nothing behind in the temporary folder; set
// NESTIO_KEEP_TEST_FILES to keep them for a look after a failure.
struct TTempDirs {
  std::vector<std::filesystem::path> Dirs;
  ~TTempDirs() {
    if (std::getenv("NESTIO_KEEP_TEST_FILES")) return;
    std::error_code ignored;
    for (const auto& dir : Dirs) std::filesystem::remove_all(dir, ignored);
  }
};

inline TTempDirs& TempDirs() {
  static TTempDirs dirs;
  return dirs;
}

}  // namespace detail

// A fresh, empty folder under the temporary directory, named after this
// process and AName (so that parallel test processes and builds never share
// one), removed when the process ends.
inline std::string MakeTempDir(const std::string& AName) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("nestio-test-" + std::to_string(::getpid()) + "-" + AName);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  detail::TempDirs().Dirs.push_back(dir);
  return dir.string();
}

}  // namespace tests
