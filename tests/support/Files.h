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

}  // namespace tests
