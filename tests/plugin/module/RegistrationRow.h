#pragma once
// One registration a module makes with the host: which registry and the five values.

#include <string>

namespace tests {

struct TExpectedRow {
  bool Reader;
  std::string Extension;
  std::string FormatTag;
  std::string Description;
  std::string ClassName;
  int Category;
};

}  // namespace tests
