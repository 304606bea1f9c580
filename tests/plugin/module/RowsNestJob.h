#pragma once
// The rows the job-ticket module registers, in order.

#include <string>
#include <vector>

#include "tests/plugin/module/RegistrationRow.h"

namespace tests {

inline std::vector<TExpectedRow> NestJobRows() {
  return {
      {true, ".qxjob", "QxJob", "Quarvix Job", "TNestJobReader", 0},
      {true, ".json", "QxJob", "Quarvix Job", "TNestJobReader", 2},
  };
}

}  // namespace tests
