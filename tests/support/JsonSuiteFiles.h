#pragma once
// The files of the public JSON parsing suite in the test vectors, with their
// bytes: "y_" files must parse, "n_" files must not, "i_" files may do either.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tests {

// Every file's name and bytes, in name order; empty when the folder is missing.
inline std::vector<std::pair<std::string, std::string>> JsonSuiteFiles() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(NESTIO_VECTORS_DIR) / "json" / "JSONTestSuite" / "test_parsing";
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace tests
