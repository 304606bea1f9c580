#pragma once
// Small file helpers every test area shares.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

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

}  // namespace tests
