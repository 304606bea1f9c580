#pragma once
// The registration table the module must leave in the host, in order: the rows
// of each format module, from the file that module's work owns.

#include <string>
#include <vector>

#include "tests/plugin/module/RegistrationRow.h"
#include "tests/plugin/module/RowsLegacyFile.h"
#include "tests/plugin/module/RowsNestFile.h"
#include "tests/plugin/module/RowsNestJob.h"

namespace tests {

inline std::vector<TExpectedRow> ExpectedRows(const std::string& ANestDocDesc) {
  std::vector<TExpectedRow> rows = NestFileRows(ANestDocDesc);
  for (auto* more : {&LegacyFileRows, &NestJobRows}) {
    const auto add = (*more)();
    rows.insert(rows.end(), add.begin(), add.end());
  }
  return rows;
}

}  // namespace tests
