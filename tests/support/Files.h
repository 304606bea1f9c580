#pragma once
// Small file helpers every test area shares.

#include <fstream>
#include <iterator>
#include <string>

namespace tests {

// The whole content of a file, byte for byte ("" when it cannot be read).
inline std::string ReadFile(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes AText to APath byte for byte, replacing what was there.
inline void WriteFile(const std::string& APath, const std::string& AText) {
  std::ofstream(APath, std::ios::binary | std::ios::trunc) << AText;
}

}  // namespace tests
