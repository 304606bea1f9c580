#pragma once
// The registration table the module must leave in the host, in order. Each
// format module adds its rows here together with the classes it builds.

#include <string>
#include <vector>

namespace tests {

struct TExpectedRow {
  bool Reader;
  std::string Extension;
  std::string FormatTag;
  std::string Description;
  std::string ClassName;
  int Category;
};

inline std::vector<TExpectedRow> ExpectedRows(const std::string& ANestDocDesc) {
  (void)ANestDocDesc;
  return {};
}

}  // namespace tests
