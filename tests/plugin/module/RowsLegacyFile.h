#pragma once
// The rows the legacy-session module registers, in order.

#include <string>
#include <vector>

#include "tests/plugin/module/RegistrationRow.h"

namespace tests {

inline std::vector<TExpectedRow> LegacyFileRows() {
  return {{true, ".nsd", "", "Nest Session (nsd)", "TNsdReader", 2}};
}

}  // namespace tests
