#pragma once
// The rows the package-document module registers, in order.

#include <string>
#include <vector>

#include "tests/nestio/RegistrationRow.h"

namespace tests {

inline std::vector<TExpectedRow> NestFileRows(const std::string& ANestDocDesc) {
  (void)ANestDocDesc;
  return {};
}

}  // namespace tests
