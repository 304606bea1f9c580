#pragma once
// The rows the package-document module registers, in order.

#include <string>
#include <vector>

#include "tests/plugin/module/RegistrationRow.h"

namespace tests {

inline std::vector<TExpectedRow> NestFileRows(const std::string& ANestDocDesc) {
  return {
      {true, ".lxds", "", "Laser Cut Document V2", "TLxdsReader", 1},
      {true, ".nsds", "", ANestDocDesc, "TNsdsReader", 2},
      {true, ".qdp", "", "Quarvix Drawing Paper", "TQdpReader", 3},
      {true, ".qpe", "", "Quarvix Part Edit", "TQpeReader", 5},
      {true, ".qpt", "", "Quarvix Part", "TQptReader", 4},
      {false, ".lxds", "", "Laser Cut Document V2", "TLxdsWriter", 1},
      {false, ".nsds", "", ANestDocDesc, "TNsdsWriter", 2},
      {false, ".qdp", "", "Quarvix Drawing Paper", "TQdpWriter", 3},
      {false, ".qpe", "", "Quarvix Part Edit", "TQpeWriter", 5},
      {false, ".qpt", "", "Quarvix Part", "TQptWriter", 4},
  };
}

}  // namespace tests
